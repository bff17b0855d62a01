/*
 * Describes the accounting periods module as data: one ModuleDescription carries the paths, texts,
 * columns, form fields, detail rows and service calls its screens are made from. The two dates use
 * a custom widget built by fecha(), which on the create form already holds the ends of the current
 * year from anioDe(). On saving, cuerpo() turns the form's values into the JSON body for both
 * create and update. A single period comes back through periodosRegistroDe(), which unwraps the
 * record before the form or the detail reads it.
 */
#include "screens/contabilidad/periodos_contables_screens.h"

#include "core/clock.h"
#include "data/json_cast.h"
#include "screens/contabilidad/contabilidad_comun.h"
#include "screens/contabilidad/fecha_texto.h"
#include "services/periodos_contables_service.h"

using contabilidad::texto;

namespace periodos_contables {

// Uses just the year of the given day: 10 May 2024 gives "2024-01-01" and "2024-12-31". The day is
// passed in rather than read from a clock, so the result depends on the argument alone.
std::pair<QString, QString> anioDe(const QDate &today)
{
    const QString format = QStringLiteral("yyyy-MM-dd");
    return { QDate(today.year(), 1, 1).toString(format), QDate(today.year(), 12, 31).toString(format) };
}

// The dates are sent as the text typed; they are neither parsed nor reformatted here, so what the
// backend gets is what the field shows, trimmed.
Json cuerpo(const ModuleValues &values)
{
    Json body = Json::object();
    body["fecha_inicio"] = toStd(values.text(QStringLiteral("fecha_inicio")));
    body["fecha_fin"] = toStd(values.text(QStringLiteral("fecha_fin")));
    // Without a chosen state the period is sent as "Abierto", the same value the form starts on
    // and the read function falls back to.
    body["estado"] = toStd(values.choice(QStringLiteral("estado")).value_or(QStringLiteral("Abierto")));
    return body;
}

} // namespace periodos_contables

namespace {

QCoro::Task<Json> periodosRegistroDe(QCoro::Task<Json> reply)
{
    // The record is taken out after the reply has arrived; an exception from the service passes
    // through this wait to the caller.
    co_return contabilidad::registro(co_await std::move(reply));
}

// A date field with its "Inicio" or "Fin" calendar button; the create form
// proposes the current year's first or last day.
std::function<QWidget *(bool)> fecha(bool inicio)
{
    // Returns a factory rather than a widget, because each form needs a field of its own. The flag
    // is captured by value, since the factory is called long after fecha() has returned.
    return [inicio](bool edit) -> QWidget * {
        // Both buttons as wide as the wider one, so that the two fields line up.
        auto *field = new FechaConBoton(QStringLiteral("Inicio"));
        // Measured while the button still reads "Inicio", so this must come before the text is
        // changed. Both fields thus get the same minimum width whichever label they end with.
        field->button()->setMinimumWidth(field->button()->sizeHint().width());
        field->button()->setText(inicio ? QStringLiteral("Inicio") : QStringLiteral("Fin"));
        field->button()->setToolTip(field->button()->text());
        if (!edit) {
            // The clock is read when the field is made, not when the module is described, so a
            // form opened after New Year proposes the new year. An edit form skips this and takes
            // its dates from the stored period.
            const auto [first, last] = periodos_contables::anioDe(Clock::system()->localToday());
            field->setText(inicio ? first : last);
        }
        return field;
    };
}

} // namespace

// Each service call captures the shared pointer by value, so the service lives as long as the
// description does.
ModuleDescription periodosContablesModulo(std::shared_ptr<PeriodosContablesService> service)
{
    ModuleDescription m;
    m.name = QStringLiteral("periodosContables");
    m.paths = { QStringLiteral("/periodos-contables"), QStringLiteral("/periodos-contables/nuevo"),
        QStringLiteral("/periodos-contables/editar/"), QStringLiteral("/periodos-contables/ver/") };
    m.permissions = ModulePermissions::of(QStringLiteral("periodos_contables"));
    m.replaces = true;
    m.list.form = contabilidad::pagina;
    contabilidad::tablaPaginada(m.list);
    m.list.actionTones = true;
    m.list.commandsAtRight = true;
    // Counting from 0, column 1 is the start date, which heads each card.
    m.list.cardTitle = 1;
    m.list.widths = { 60, 180, 180, 140 };

    ModuleTexts &t = m.texts;
    t.listTitle = QStringLiteral("Períodos Contables");
    t.totalNoun = QStringLiteral("períodos");
    t.listFailure = QStringLiteral("Error al obtener períodos: ");
    t.addText = QStringLiteral("Nuevo");
    t.confirmTitle = QStringLiteral("Eliminar período contable");
    t.confirmText = QStringLiteral("¿Seguro que deseas eliminar este período?");
    t.deleted = QStringLiteral("Período eliminado");
    t.createTitle = QStringLiteral("Nuevo Período Contable");
    t.editTitle = QStringLiteral("Editar Período Contable");
    t.leaveText = QStringLiteral("Volver");
    t.created = QStringLiteral("Período creado");
    t.updated = QStringLiteral("Período actualizado");
    t.createFailure = QStringLiteral("Error al crear: ");
    t.updateFailure = QStringLiteral("Error al actualizar: ");
    t.savedMaybe = QStringLiteral("el período pudo haberse guardado");
    t.loadFailure = QStringLiteral("Error al cargar: ");
    t.detailTitle = QStringLiteral("Ver Período Contable");
    t.notFound = QStringLiteral("No se pudo cargar el período");
    t.detailFailure = QStringLiteral("Error al cargar: ");

    m.columns = {
        { QStringLiteral("#"),
            [](const Json &p) {
                // A missing or unreadable id shows as "-", so the row still appears.
                const std::optional<qint64> id = readInt(valueAt(p, "id"));
                return id ? QString::number(*id) : QStringLiteral("-");
            } },
        { QStringLiteral("Inicio"), texto("fecha_inicio") },
        { QStringLiteral("Fin"), texto("fecha_fin") },
        { QStringLiteral("Estado"), texto("estado") },
    };
    m.fields = {
        { .key = QStringLiteral("fecha_inicio"),
            .label = QStringLiteral("Fecha inicio (YYYY-MM-DD)"),
            .kind = ModuleField::Kind::Custom,
            .checks = { validators::required(QStringLiteral("Requerido")) },
            .make = fecha(true),
            .read = [](const Json &p) { return QVariant(readString(valueAt(p, "fecha_inicio"))); } },
        { .key = QStringLiteral("fecha_fin"),
            .label = QStringLiteral("Fecha fin (YYYY-MM-DD)"),
            .kind = ModuleField::Kind::Custom,
            .checks = { validators::required(QStringLiteral("Requerido")) },
            .make = fecha(false),
            .read = [](const Json &p) { return QVariant(readString(valueAt(p, "fecha_fin"))); } },
        { .key = QStringLiteral("estado"),
            .label = QStringLiteral("Estado"),
            .kind = ModuleField::Kind::Choice,
            .choices = { QStringLiteral("Abierto"), QStringLiteral("Cerrado") },
            .startChoice = QStringLiteral("Abierto"),
            .read =
                [](const Json &p) {
                    // A stored period whose state is null opens as "Abierto"; saving the form then
                    // writes that state.
                    const Json &estado = valueAt(p, "estado");
                    return QVariant(estado.is_null() ? QStringLiteral("Abierto") : readString(estado));
                } },
    };
    m.form.buttonsCentred = true;

    m.detail.rows = {
        { QStringLiteral("ID"), texto("id") },
        { QStringLiteral("Inicio"), texto("fecha_inicio") },
        { QStringLiteral("Fin"), texto("fecha_fin") },
        { QStringLiteral("Estado"), texto("estado") },
    };
    m.detail.backButton = true;

    // Only the page is passed on: this list has no search.
    m.calls.list = [service](ListRequest r) { return service->obtenerPeriodos(r.page); };
    m.calls.read = [service](qint64 id) { return periodosRegistroDe(service->obtenerPeriodo(id)); };
    m.calls.create = [service](ModuleValues v) { return service->crearPeriodo(periodos_contables::cuerpo(v)); };
    m.calls.update
        = [service](qint64 id, ModuleValues v) { return service->editarPeriodo(id, periodos_contables::cuerpo(v)); };
    m.calls.remove = [service](qint64 id) { return service->eliminarPeriodo(id); };
    return m;
}
