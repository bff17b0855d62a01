/*
 * Describes the departments module on top of the shared catalogue description, which already
 * brings the ID, name and description parts. To these it adds the active state and the
 * department's positions, shown as a count in the list and as a block of labels under the detail.
 * One predicate, departamentoActivo, feeds the chip, the check box and the detail row, so the
 * three agree for any record. The service calls are bound last, with create and update reading the
 * form by its field keys.
 */
#include "data/json_cast.h"
#include "screens/personal/personal_descripciones.h"
#include "screens/personal/personal_reglas.h"
#include "services/departamentos_service.h"
#include "ui/style_roles.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// The detail's positions: "Puestos (N)" and each one's name and description.
QWidget *puestosDelDepartamento(const Json &departamento)
{
    using namespace personal;
    // Created without a parent, so the caller takes it over and has to place or delete it. The
    // labels added below become its children through the layout.
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("puestosDelDepartamento"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    // Holds pointers into the record's JSON, not copies. They are used within this call alone; the
    // labels keep their own text, so the finished widget doesn't depend on the record.
    QList<const Json *> puestos;
    const Json &list = valueAt(departamento, "puestos");
    if (list.is_array()) {
        for (const Json &p : list) {
            // Entries that aren't objects are dropped before counting, so the number in the
            // heading equals the rows below it: one object and one bare string give "Puestos (1)".
            if (p.is_object())
                puestos.append(&p);
        }
    }
    auto *heading = new QLabel(QStringLiteral("Puestos (%1)").arg(puestos.size()));
    heading->setObjectName(QStringLiteral("puestosTitulo"));
    style_roles::apply(heading, StyleRole::Strong);
    column->addWidget(heading);
    if (puestos.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Sin puestos asignados"));
        style_roles::apply(none, StyleRole::Muted);
        column->addWidget(none);
    }
    for (const Json *p : puestos) {
        const QString nombre = guion(texto(valueAt(*p, "nombre")));
        const QString descripcion = texto(valueAt(*p, "descripcion"));
        // Name and description share one label on two lines, so both can be selected with a single
        // drag. Without a description there is no trailing blank line.
        auto *row = new QLabel(descripcion.isEmpty() ? nombre : nombre + QLatin1Char('\n') + descripcion);
        row->setObjectName(QStringLiteral("puesto"));
        row->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(row);
    }
    return box;
}

} // namespace

ModuleDescription departamentosModulo(const PersonalServicios &s, const PersonalContexto &)
{
    using namespace personal;
    ModuleDescription m = catalogoDePersonal({ QStringLiteral("/departamentos"), QStringLiteral("departamento"),
                                                 QStringLiteral("departamentos"), QStringLiteral("Departamento") },
        [](const Json &r) {
            return QStringList { texto(valueAt(r, "nombre")), texto(valueAt(r, "descripcion")) };
        });

    // Added after the catalogue's ID and name columns, whose positions 0 and 1 the card settings
    // refer to. New columns belong at the end for the same reason.
    m.columns += {
        { QStringLiteral("Descripción"), [](const Json &r) { return guion(texto(valueAt(r, "descripcion"))); } },
        chipActivo(departamentoActivo),
        { QStringLiteral("Puestos"),
            [](const Json &r) {
                // A missing list, or a value that is not an array, counts as 0.
                const Json &puestos = valueAt(r, "puestos");
                return QString::number(puestos.is_array() ? puestos.size() : 0);
            } },
    };
    m.fields.append({ .key = QStringLiteral("activo"),
        .kind = ModuleField::Kind::Check,
        .checkText = QStringLiteral("Activo"),
        .read = [](const Json &r) { return QVariant(departamentoActivo(r)); } });
    // Prepended so that the state stands above the description row the catalogue has already put
    // there.
    m.detail.rows.prepend({ QStringLiteral("Estado"),
        [](const Json &r) { return departamentoActivo(r) ? QStringLiteral("Activo") : QStringLiteral("Inactivo"); } });
    m.detail.below = puestosDelDepartamento;

    auto service = s.departamentos;
    llamadasDe(m.calls, service, &DepartamentosService::listarDepartamentos, &DepartamentosService::obtenerDepartamento,
        &DepartamentosService::eliminarDepartamento);
    m.calls.create = [service](ModuleValues v) {
        return service->crearDepartamento(v.text("nombre"), v.optional("descripcion"), v.flag("activo"));
    };
    m.calls.update = [service](qint64 id, ModuleValues v) {
        return service->actualizarDepartamento(id, v.text("nombre"), v.optional("descripcion"), v.flag("activo"));
    };
    return m;
}
