/*
 * Describes the positions module: catalogoDePersonal gives the base, and the department is added
 * to its columns, form and detail. The department choices are loaded by departamentosLookup, whose
 * result is the object that the field's options read from. Creating and updating then send the
 * chosen department id together with the name and the description.
 */
#include "data/json_cast.h"
#include "screens/personal/personal_descripciones.h"
#include "screens/personal/personal_reglas.h"
#include "services/departamentos_service.h"
#include "services/puestos_service.h"

namespace {

// The service is taken by value, so the coroutine's frame keeps it alive while the request is
// awaited.
QCoro::Task<Json> departamentosLookup(std::shared_ptr<DepartamentosService> departamentos)
{
    Json lookups = Json::object();
    // The options of the department field look under this same key; the two must stay equal.
    lookups["departamentos"] = co_await personal::todo(departamentos->listarDepartamentos());
    co_return lookups;
}

// The position's department name; empty when "departamento" is no object.
QString departamentoDelPuesto(const Json &r)
{
    const Json &d = valueAt(r, "departamento");
    return d.is_object() ? personal::texto(valueAt(d, "nombre")) : QString();
}

} // namespace

ModuleDescription puestosModulo(const PersonalServicios &s, const PersonalContexto &)
{
    using namespace personal;
    ModuleDescription m = catalogoDePersonal(
        { QStringLiteral("/puestos"), QStringLiteral("puesto"), QStringLiteral("puestos"), QStringLiteral("Puesto") },
        [](const Json &r) {
            return QStringList { texto(valueAt(r, "nombre")), texto(valueAt(r, "descripcion")),
                departamentoDelPuesto(r) };
        });
    m.texts.lookupFailure = QStringLiteral("Error cargando departamentos: ");

    // Appended, so these two follow the columns of the base.
    m.columns += {
        { QStringLiteral("Departamento"), [](const Json &r) { return guion(departamentoDelPuesto(r)); } },
        { QStringLiteral("Descripción"), [](const Json &r) { return guion(texto(valueAt(r, "descripcion"))); } },
    };
    ModuleField depto;
    depto.key = QStringLiteral("departamento_id");
    depto.label = QStringLiteral("Departamento");
    depto.kind = ModuleField::Kind::Choice;
    depto.checks = { validators::required(QStringLiteral("Seleccione un departamento")) };
    depto.options = [](const Json &lookups) {
        return opcionesDe(valueAt(lookups, "departamentos"),
            [](const Json &d, const QString &) { return guion(texto(valueAt(d, "nombre"))); });
    };
    // An id the options lack stays the value and is sent back.
    depto.read = [](const Json &r) { return idLeido(r, "departamento_id", "departamento"); };
    // Prepended, so the department is asked for before the fields of the base; the detail rows
    // below follow the same order.
    m.fields.prepend(depto);
    m.detail.rows.prepend(
        { QStringLiteral("Departamento"), [](const Json &r) { return guion(departamentoDelPuesto(r)); } });

    auto service = s.puestos;
    // The service pointer is copied into the lambda, so a later lookup does not depend on s still
    // existing.
    m.calls.lookups = [departamentos = s.departamentos] { return departamentosLookup(departamentos); };
    llamadasDe(m.calls, service, &PuestosService::listarPuestos, &PuestosService::obtenerPuesto,
        &PuestosService::eliminarPuesto);
    // With no id chosen, 0 is sent here. The update below passes the optional on instead, so there
    // a missing choice stays different from an id.
    m.calls.create = [service](ModuleValues v) {
        return service->crearPuesto(
            v.text("nombre"), v.optional("descripcion"), idElegido(v, QStringLiteral("departamento_id")).value_or(0));
    };
    m.calls.update = [service](qint64 id, ModuleValues v) {
        return service->actualizarPuesto(
            id, v.text("nombre"), v.optional("descripcion"), idElegido(v, QStringLiteral("departamento_id")));
    };
    return m;
}
