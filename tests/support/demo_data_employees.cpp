/*
 * Gives the demo company its staff and the personnel records that go with them. addDemoEmployees
 * completes the stored employees, appends twenty more with details computed from their position in
 * a table, adds two user accounts, and then calls addDemoPersonnelRecords for departments,
 * positions, contracts, attendance and the other lists. The two parts are tied only by fixed ids:
 * contracts, attendance and vacations name employees, positions and departments by number, so
 * reordering the table or changing the stored records changes whom they belong to.
 */
#include "demo_data_employees.h"

#include "support/fake_kit.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

namespace {

// Positions, contracts, attendance, vacations, deductions and benefits of
// the demo staff, so that each personnel list has records and a payroll
// has something to compute.
void addDemoPersonnelRecords(FakeBackend &backend)
{
    const std::string stamp = "2024-06-01T15:00:00.000000Z";
    // Id 3 is a literal, as are 3 and 4 for the positions below, so these must be free in the
    // stored lists. This department is inactive, and no position or employee added here uses it.
    Json departamentos = backend.records("departamentos");
    departamentos.push_back(Json { { "id", 3 }, { "nombre", "Cocina" }, { "descripcion", nullptr }, { "activo", 0 },
        { "created_at", stamp }, { "updated_at", stamp } });
    backend.seedResource("departamentos", departamentos);
    Json puestos = backend.records("puestos");
    puestos.push_back(Json { { "id", 3 }, { "nombre", "Vendedor" }, { "descripcion", "Atiende en sala" },
        { "departamento_id", 2 }, { "created_at", stamp }, { "updated_at", stamp } });
    puestos.push_back(Json { { "id", 4 }, { "nombre", "Contador" }, { "descripcion", nullptr },
        { "departamento_id", 1 }, { "created_at", stamp }, { "updated_at", stamp } });
    backend.seedResource("puestos", puestos);

    // One contract row; a null fin means that it has no end date.
    struct Contrato {
        int empleado, puesto;
        const char *inicio, *fin, *tipo, *jornada;
        double salario;
    };
    // Employees 3 and 4 are the first two rows of the people table, provided that the highest
    // stored id was 2: Beatriz with 18500 and Daniel with 12000. The salaries here repeat their
    // base salaries, and positions 4 and 3 belong to their departments, 1 and 2. Change both
    // tables together.
    static const Contrato contratos[] = {
        { 1, 1, "2019-02-01", nullptr, "Indefinido", "Completa", 35000 },
        { 2, 2, "2022-06-15", "2025-06-14", "Temporal", "Completa", 14500 },
        { 3, 4, "2023-01-09", nullptr, "Indefinido", "Completa", 18500 },
        { 4, 3, "2024-03-01", "2024-12-31", "Por obra", "Media", 12000 },
    };
    Json contratoRecords = Json::array();
    int id = 0;
    // The end date is tested before it is turned into Json, because a null char pointer cannot be
    // read as text; an open contract stores null instead.
    for (const Contrato &c : contratos)
        contratoRecords.push_back(Json { { "id", ++id }, { "empleado_id", c.empleado }, { "puesto_id", c.puesto },
            { "moneda_id", 1 }, { "fecha_inicio", c.inicio }, { "fecha_fin", c.fin ? Json(c.fin) : Json() },
            { "salario", fakekit::money(c.salario) }, { "tipo_contrato", c.tipo }, { "jornada", c.jornada },
            { "created_at", stamp }, { "updated_at", stamp } });
    backend.seedResource("contratos", contratoRecords);

    Json asistencias = Json::array();
    // Employee 2's state on each of the five days. The loop indexes it by day, so it needs at
    // least as many entries as there are days.
    const char *estados[] = { "presente", "presente", "ausente", "permiso", "presente" };
    // The counter was used for the contracts and starts again, so attendance ids run from 1 to 15:
    // five days of three employees.
    id = 0;
    for (int dia = 0; dia < 5; ++dia) {
        for (int empleado : { 1, 2, 3 }) {
            char fecha[16];
            // Days 0 to 4 become 2024-06-03 to 2024-06-07, Monday to Friday.
            std::snprintf(fecha, sizeof fecha, "2024-06-%02d", 3 + dia);
            const char *estado = empleado == 2 ? estados[dia] : "presente";
            const bool presente = std::string(estado) == "presente";
            // Times are stored only for someone present. Employee 2 has null for both on 5 June
            // (ausente) and 6 June (permiso); employee 3 comes in at 08:10 and the other two at
            // 07:55.
            asistencias.push_back(Json { { "id", ++id }, { "empleado_id", empleado }, { "fecha", fecha },
                { "hora_entrada", presente ? Json(empleado == 3 ? "08:10:00" : "07:55:00") : Json() },
                { "hora_salida", presente ? Json("17:05:00") : Json() }, { "estado", estado }, { "created_at", stamp },
                { "updated_at", stamp } });
        }
    }
    backend.seedResource("asistencias", asistencias);

    backend.seedResource("vacaciones",
        Json::array({ Json { { "id", 1 }, { "empleado_id", 1 }, { "fecha_inicio", "2024-07-01" },
                          { "fecha_fin", "2024-07-12" }, { "estado", "Aprobada" }, { "comentarios", "Viaje familiar" },
                          { "created_at", stamp }, { "updated_at", stamp } },
            Json { { "id", 2 }, { "empleado_id", 2 }, { "fecha_inicio", "2024-08-05" }, { "fecha_fin", "2024-08-09" },
                { "estado", "Solicitada" }, { "comentarios", nullptr }, { "created_at", stamp },
                { "updated_at", stamp } } }));
    // Each deduction sets either a percentage or a fixed amount and leaves the other null. The
    // activo values come as true, 1 and 0 here and also as "1" among the benefits, so whatever
    // reads these lists must accept every form.
    backend.seedResource("deducciones",
        Json::array({ Json { { "id", 1 }, { "nombre", "IHSS" }, { "porcentaje", 3.5 }, { "monto_fijo", nullptr },
                          { "activo", true } },
            Json {
                { "id", 2 }, { "nombre", "RAP" }, { "porcentaje", 1.5 }, { "monto_fijo", nullptr }, { "activo", 1 } },
            Json { { "id", 3 }, { "nombre", "Préstamo cooperativa" }, { "porcentaje", nullptr },
                { "monto_fijo", "500.00" }, { "activo", 0 } } }));
    // The payroll forms offer and store "Quincenal" and "Borrador": the
    // fixture's "quincenal" would open its edit form with no choice made.
    Json planillas = backend.records("planillas");
    for (Json &planilla : planillas) {
        for (const char *key : { "tipo", "estado" }) {
            std::string value = planilla.value(key, "");
            // Raises only the first byte, "quincenal" to "Quincenal", and leaves a value that is
            // already capitalised unchanged. The cast matters because toupper is undefined for
            // negative values, which a plain char can hold.
            if (!value.empty())
                value[0] = char(std::toupper(static_cast<unsigned char>(value[0])));
            // Without this check, a payroll lacking the key would gain an empty one, since
            // assigning through [] creates it.
            if (planilla.contains(key) && planilla[key].is_string())
                planilla[key] = value;
        }
    }
    backend.seedResource("planillas", planillas);
    backend.seedResource("beneficios",
        Json::array({ Json {
                          { "id", 1 }, { "nombre", "Bono de transporte" }, { "monto", "800.00" }, { "activo", true } },
            Json { { "id", 2 }, { "nombre", "Bono de alimentación" }, { "monto", "600.00" }, { "activo", "1" } } }));
}

} // namespace

void addDemoEmployees(FakeBackend &backend)
{
    struct Person {
        const char *nombre, *apellido, *estado;
        int sucursal, departamento;
        double salario;
    };
    // The order counts: a row's position fixes its id and all its computed details, so new people
    // belong at the end.
    static const Person people[] = {
        { "Beatriz", "Zelaya", "Activo", 1, 1, 18500 },
        { "Daniel", "Mejía", "Activo", 2, 2, 12000 },
        { "Elena", "Castillo", "Inactivo", 1, 2, 11500 },
        { "Fernando", "Aguilar", "Activo", 2, 2, 12500.5 },
        { "Gabriela", "Paz", "Suspendido", 1, 1, 16000 },
        { "Héctor", "Rivera", "Activo", 2, 2, 11800 },
        { "Isabel", "Ordóñez", "Activo", 1, 2, 12200 },
        { "Jorge", "Lagos", "Activo", 2, 1, 21000 },
        { "Karla", "Bonilla", "Activo", 1, 2, 11900 },
        { "Luis", "Fúnez", "Inactivo", 2, 2, 11000 },
        { "Mariela", "Cruz", "Activo", 1, 1, 17250 },
        { "Nelson", "Sánchez", "Activo", 2, 2, 12100 },
        { "Olga", "Maldonado", "Activo", 1, 2, 11700 },
        { "Pedro", "Velásquez", "Suspendido", 2, 2, 11600 },
        { "Rosa", "Turcios", "Activo", 1, 1, 19800 },
        { "Samuel", "Mendoza", "Activo", 2, 2, 12300 },
        { "Teresa", "Amador", "Activo", 1, 2, 12400 },
        { "Víctor", "Escobar", "Activo", 2, 1, 15500 },
        { "Wendy", "Nolasco", "Activo", 1, 2, 11850 },
        { "Yolanda", "Pineda", "Activo", 2, 2, 12050 },
    };
    Json empleados = backend.records("empleados");
    // The fixtures' two: the manager and the cashier.
    for (Json &e : empleados) {
        // Any id other than 1 gets the cashier's values, so a further stored employee would be
        // given them too.
        const long long id = e.value("id", 0LL);
        e["identidad"] = e.value("dni", "");
        e["estado"] = "Activo";
        e["direccion"] = id == 1 ? "Colonia Palmira, Tegucigalpa" : "Barrio Guamilito, San Pedro Sula";
        e["fecha_ingreso"] = id == 1 ? "2019-02-01" : "2022-06-15";
        e["fecha_nacimiento"] = id == 1 ? "1990-04-12" : "1995-09-30";
        e["salario_base"] = fakekit::money(id == 1 ? 35000 : 14500);
        e["comision"] = fakekit::money(0);
        e["departamento_id"] = id == 1 ? 1 : 2;
    }
    // Ids go on from the highest stored one, while n counts the table's rows from 1 and drives the
    // made-up details.
    long long id = 0;
    for (const Json &e : empleados)
        id = std::max(id, e.value("id", 0LL));
    int n = 0;
    for (const Person &p : people) {
        ++id;
        ++n;
        char identidad[64], telefono[64], creado[64], ingreso[64], nacimiento[64];
        std::snprintf(identidad, sizeof identidad, "0801-19%02d-%05lld", 80 + n % 20, 100 + id);
        std::snprintf(telefono, sizeof telefono, "9%03d-%04d", 300 + n, 1000 + n * 37);
        // Days stop at 27 here and in the two dates below, so that they exist in any month. For n
        // = 1 the results are 2024-02-04, then 2016-02-06 for joining and 1976-08-03 for birth.
        std::snprintf(creado, sizeof creado, "2024-%02d-%02dT15:00:00.000000Z", 2 + n / 7, 1 + (n * 3) % 27);
        std::snprintf(ingreso, sizeof ingreso, "20%02d-%02d-%02d", 15 + n % 9, 1 + n % 12, 1 + (n * 5) % 27);
        std::snprintf(
            nacimiento, sizeof nacimiento, "19%02d-%02d-%02d", 75 + n % 25, 1 + (n * 7) % 12, 1 + (n * 2) % 27);
        std::string email = std::string(p.nombre) + "@demo.test";
        std::transform(
            email.begin(), email.end(), email.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        empleados.push_back(Json { { "id", id }, { "nombre", p.nombre }, { "apellido", p.apellido },
            { "identidad", identidad }, { "dni", identidad }, { "telefono", telefono }, { "email", email },
            { "direccion", p.sucursal == 1 ? "Tegucigalpa" : "San Pedro Sula" }, { "fecha_ingreso", ingreso },
            { "fecha_nacimiento", nacimiento }, { "salario_base", fakekit::money(p.salario) },
            { "comision", fakekit::money(0) }, { "estado", p.estado }, { "sucursal_id", p.sucursal },
            { "departamento_id", p.departamento }, { "observaciones", nullptr }, { "foto", nullptr },
            { "created_at", creado }, { "updated_at", creado } });
    }
    backend.seedResource("empleados", empleados);

    // Two accounts without an employee yet (they cannot sign in to the demo).
    Json users = backend.records("users");
    // As with the employees, the new accounts continue after the highest stored id.
    long long userId = 0;
    for (const Json &u : users)
        userId = std::max(userId, u.value("id", 0LL));
    for (const char *name : { "Luis Ortega", "Marta Flores" }) {
        users.push_back(Json { { "id", ++userId }, { "name", name }, { "username", "" }, { "email", nullptr },
            { "empleado_id", nullptr }, { "sucursal_id", 1 }, { "roles", Json::array() } });
    }
    backend.seedResource("users", users);

    // Comes last, when the employees its records name by id are stored. It does not look them up,
    // so a wrong id would go unnoticed here.
    addDemoPersonnelRecords(backend);
}
