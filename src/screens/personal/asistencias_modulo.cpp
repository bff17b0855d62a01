/*
 * Builds the description of the attendance module: its list, form, detail rows and service calls.
 * registroDeEmpleado supplies the common part for records that belong to an employee, and the
 * function then appends the date, times and status to it. The form fields, the date check and the
 * create and update calls are tied together only by key strings such as "hora_entrada", so a
 * renamed key must change in all of them.
 */
#include "data/json_cast.h"
#include "screens/personal/personal_descripciones.h"
#include "screens/personal/personal_reglas.h"
#include "services/asistencias_service.h"

ModuleDescription asistenciasModulo(const PersonalServicios &s, const PersonalContexto &c)
{
    using namespace personal;
    ModuleDescription m = registroDeEmpleado(
        { QStringLiteral("/asistencias"), QStringLiteral("asistencia"), QStringLiteral("asistencias"),
            QStringLiteral("asistencia"), Genero::Femenino, Alcance::PorEmpleado },
        s, c,
        [](const Json &r) {
            return QStringList { nombreSolo(valueAt(r, "empleado")), fechaDeLista(valueAt(r, "fecha"), true),
                texto(valueAt(r, "estado")) };
        },
        [](const ModuleValues &v) {
            // Returns the message to show when the date is empty, and an empty string when there
            // is nothing to object to.
            return v.text(QStringLiteral("fecha")).isEmpty() ? QStringLiteral("Seleccione fecha") : QString();
        });

    // Narrow enough for the row commands to show whole at 800 pixels.
    m.list.widths = { 40, 150, 90, 70, 70, 90 };
    // Appended rather than assigned, so the columns already set by registroDeEmpleado stay in
    // front of these; the fields and detail rows below are extended in the same way.
    m.columns += {
        { QStringLiteral("Fecha"), [](const Json &r) { return fechaDeLista(valueAt(r, "fecha"), true); } },
        { QStringLiteral("Entrada"), [](const Json &r) { return horaDeLista(valueAt(r, "hora_entrada")); } },
        { QStringLiteral("Salida"), [](const Json &r) { return horaDeLista(valueAt(r, "hora_salida")); } },
        { QStringLiteral("Estado"), crudo("estado") },
    };
    m.fields += {
        campoFecha(QStringLiteral("fecha"), QStringLiteral("Fecha *"), QStringLiteral("Seleccione"), 5),
        campoHora(QStringLiteral("hora_entrada"), QStringLiteral("Hora entrada"), QTime(8, 0)),
        campoHora(QStringLiteral("hora_salida"), QStringLiteral("Hora salida"), QTime(17, 0)),
        campoFijo(QStringLiteral("estado"), QStringLiteral("Estado *"),
            { QStringLiteral("presente"), QStringLiteral("ausente"), QStringLiteral("permiso"),
                QStringLiteral("vacaciones") },
            QStringLiteral("presente")),
    };
    m.detail.rows += {
        { QStringLiteral("Fecha: "), crudo("fecha") },
        { QStringLiteral("Entrada: "), crudo("hora_entrada") },
        { QStringLiteral("Salida: "), crudo("hora_salida") },
        { QStringLiteral("Estado: "), crudo("estado") },
    };

    // A local copy of the service handle, which the lambdas below capture by value so that they do
    // not refer to s after this function returns.
    auto service = s.asistencias;
    llamadasDe(m.calls, service, &AsistenciasService::listarAsistencias, &AsistenciasService::obtenerAsistencia,
        &AsistenciasService::eliminarAsistencia);
    m.calls.create = [service](ModuleValues v) {
        return service->crearAsistencia(idElegido(v, QStringLiteral("empleado_id")), siHay(v.text("fecha")),
            siHay(v.text("hora_entrada")), siHay(v.text("hora_salida")), v.choice("estado"));
    };
    // Unlike create, update sends no empleado_id: an existing attendance record keeps its
    // employee.
    m.calls.update = [service](qint64 id, ModuleValues v) {
        return service->actualizarAsistencia(id, siHay(v.text("fecha")), siHay(v.text("hora_entrada")),
            siHay(v.text("hora_salida")), v.choice("estado"));
    };
    return m;
}
