/*
 * Describes the vacation module, whose records belong to an employee. registroDeEmpleado gives the
 * base from the names, the row texts and the check on the dates; the dates, the state and the
 * comments are then appended to its columns, fields and detail rows. The calls at the end take the
 * form's values by the same keys that the fields declare.
 */
#include "data/json_cast.h"
#include "screens/personal/personal_descripciones.h"
#include "screens/personal/personal_reglas.h"
#include "services/vacaciones_service.h"

ModuleDescription vacacionesModulo(const PersonalServicios &s, const PersonalContexto &c)
{
    using namespace personal;
    ModuleDescription m = registroDeEmpleado(
        { QStringLiteral("/vacaciones"), QStringLiteral("vacación"), QStringLiteral("vacaciones"),
            QStringLiteral("Vacación"), Genero::Femenino, Alcance::PorEmpleado },
        s, c,
        [](const Json &r) {
            return QStringList { nombreSolo(valueAt(r, "empleado")), fechaDeLista(valueAt(r, "fecha_inicio"), true),
                fechaDeLista(valueAt(r, "fecha_fin"), true), texto(valueAt(r, "estado")) };
        },
        [](const ModuleValues &v) {
            // Both dates are needed, and one message covers either of them missing; an empty
            // string lets the save go on.
            if (v.text(QStringLiteral("fecha_inicio")).isEmpty() || v.text(QStringLiteral("fecha_fin")).isEmpty())
                return QStringLiteral("Seleccione fechas");
            return QString();
        });

    // Appended to the base's columns. The list passes its dates through fechaDeLista, while the
    // detail rows below show them through crudo.
    m.columns += {
        { QStringLiteral("Inicio"), [](const Json &r) { return fechaDeLista(valueAt(r, "fecha_inicio"), true); } },
        { QStringLiteral("Fin"), [](const Json &r) { return fechaDeLista(valueAt(r, "fecha_fin"), true); } },
        { QStringLiteral("Estado"), crudo("estado") },
    };
    // "empleado_id", which the create call reads, is not among these fields, so it has to come
    // from the base.
    m.fields += {
        campoFecha(QStringLiteral("fecha_inicio"), QStringLiteral("Fecha inicio *"), QStringLiteral("Seleccione"), 5),
        campoFecha(QStringLiteral("fecha_fin"), QStringLiteral("Fecha fin *"), QStringLiteral("Seleccione"), 5,
            QStringLiteral("fecha_inicio")),
        campoFijo(QStringLiteral("estado"), QStringLiteral("Estado"),
            { QStringLiteral("Solicitada"), QStringLiteral("Aprobada"), QStringLiteral("Rechazada") },
            QStringLiteral("Solicitada")),
        { .key = QStringLiteral("comentarios"),
            .label = QStringLiteral("Comentarios"),
            .kind = ModuleField::Kind::Text },
    };
    m.detail.rows += {
        { QStringLiteral("Inicio: "), crudo("fecha_inicio") },
        { QStringLiteral("Fin: "), crudo("fecha_fin") },
        { QStringLiteral("Estado: "), crudo("estado") },
        { QStringLiteral("Comentarios: "), crudo("comentarios") },
    };

    auto service = s.vacaciones;
    llamadasDe(m.calls, service, &VacacionesService::listarVacaciones, &VacacionesService::obtenerVacacion,
        &VacacionesService::eliminarVacacion);
    // Without a chosen employee 0 is sent as the id. The comments travel as an optional, unlike
    // the state, which is a choice.
    m.calls.create = [service](ModuleValues v) {
        return service->crearVacacion(idElegido(v, QStringLiteral("empleado_id")).value_or(0),
            siHay(v.text("fecha_inicio")), siHay(v.text("fecha_fin")), v.choice("estado"), v.optional("comentarios"));
    };
    // No employee is passed here, so an edit sends only the dates, the state and the comments.
    m.calls.update = [service](qint64 id, ModuleValues v) {
        return service->actualizarVacacion(id, siHay(v.text("fecha_inicio")), siHay(v.text("fecha_fin")),
            v.choice("estado"), v.optional("comentarios"));
    };
    return m;
}
