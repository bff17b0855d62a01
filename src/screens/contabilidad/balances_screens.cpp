/*
 * Describes the balance screens as data: list, forms, detail and the service calls behind them.
 * The part that needs care is "datos", free JSON that the user edits as text: sangrado writes the
 * stored value out indented for the form and the detail, and datos parses the typed text back. The
 * form's check and cuerpo both go through datos, so what the check accepts is what gets sent.
 */
#include "screens/contabilidad/balances_screens.h"

#include "core/clock.h"
#include "data/json_cast.h"
#include "screens/contabilidad/contabilidad_comun.h"
#include "screens/contabilidad/fecha_texto.h"
#include "services/balances_service.h"

#include <QFontDatabase>
#include <QPlainTextEdit>

using contabilidad::texto;

namespace balances {

// Gives no value when the text is not valid JSON, which the form's check turns into its message.
std::optional<Json> datos(const QString &typed)
{
    const QString text = typed.trimmed();
    // Blank text counts as an empty object, so clearing the box is allowed. The kind of JSON is
    // not tested: a list such as [1, 2] is accepted and sent as a list.
    return parseJson(text.isEmpty() ? QByteArray("{}") : text.toUtf8());
}

QString sangrado(const Json &datos)
{
    // A missing "datos" is shown as {} rather than null. Other values are indented by two spaces a
    // level, so {"a":1} takes three lines.
    return QString::fromStdString((datos.is_null() ? Json::object() : datos).dump(2));
}

Json cuerpo(const ModuleValues &values)
{
    Json body = Json::object();
    body["tipo"] = toStd(values.text(QStringLiteral("tipo")));
    body["fecha"] = toStd(values.text(QStringLiteral("fecha")));
    // The check has already refused text that does not parse, so the empty object is only a
    // fallback for a call made without it.
    body["datos"] = datos(values.raw(QStringLiteral("datos"))).value_or(Json::object());
    return body;
}

} // namespace balances

namespace {

// Takes reply by value so that it lives in the coroutine while it waits, then hands the result to
// contabilidad::registro to get the record out.
QCoro::Task<Json> balancesRegistroDe(QCoro::Task<Json> reply)
{
    co_return contabilidad::registro(co_await std::move(reply));
}

QPlainTextEdit *datosBox(const QString &text)
{
    auto *box = new QPlainTextEdit(text);
    // Tab moves on to the next field instead of typing a tab into the JSON, so the form can be
    // walked through with the keyboard.
    box->setTabChangesFocus(true);
    box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Room for ten lines of text plus 16 pixels: a line spacing of 17 gives 186. The font has to
    // be set first, because the line spacing is taken from it.
    box->setFixedHeight(10 * box->fontMetrics().lineSpacing() + 16);
    return box;
}

} // namespace

// The service is only used when a call runs, and each lambda keeps its own shared_ptr to it.
// Create and update send the same body; only the id passed beside it differs.
ModuleDescription balancesModulo(std::shared_ptr<BalancesService> service)
{
    ModuleDescription m;
    m.name = QStringLiteral("balances");
    m.paths = { QStringLiteral("/balances"), QStringLiteral("/balances/nuevo"), QStringLiteral("/balances/editar/"),
        QStringLiteral("/balances/ver/") };
    m.permissions = ModulePermissions::of(QStringLiteral("balances"));
    m.replaces = true;
    m.list.form = contabilidad::pagina;
    contabilidad::tablaPaginada(m.list);
    m.list.cardTitle = 1;
    // One width for each of the three columns below.
    m.list.widths = { 60, 260, 200 };
    m.list.commandsAtRight = true;

    ModuleTexts &t = m.texts;
    t.listTitle = QStringLiteral("Balances");
    t.totalNoun = QStringLiteral("balances");
    t.listFailure = QStringLiteral("Error al obtener balances: ");
    t.addText = QStringLiteral("Nuevo");
    t.confirmTitle = QStringLiteral("Eliminar balance");
    t.confirmText = QStringLiteral("¿Seguro que deseas eliminar este balance?");
    t.deleted = QStringLiteral("Balance eliminado");
    t.createTitle = QStringLiteral("Nuevo Balance");
    t.editTitle = QStringLiteral("Editar Balance");
    t.leaveText = QStringLiteral("Volver");
    t.created = QStringLiteral("Balance creado");
    t.updated = QStringLiteral("Balance actualizado");
    t.createFailure = QStringLiteral("Error al crear: ");
    t.updateFailure = QStringLiteral("Error al actualizar: ");
    t.savedMaybe = QStringLiteral("el balance pudo haberse guardado");
    t.loadFailure = QStringLiteral("Error al cargar: ");
    t.detailTitle = QStringLiteral("Ver Balance");
    t.notFound = QStringLiteral("No se pudo cargar el balance");
    t.detailFailure = QStringLiteral("Error al cargar: ");

    m.columns = {
        { QStringLiteral("#"),
            [](const Json &b) {
                const std::optional<qint64> id = readInt(valueAt(b, "id"));
                return id ? QString::number(*id) : QStringLiteral("-");
            } },
        { QStringLiteral("Tipo"), texto("tipo") },
        { QStringLiteral("Fecha"), texto("fecha") },
    };
    m.fields = {
        { .key = QStringLiteral("tipo"),
            .label = QStringLiteral("Tipo"),
            .checks = { validators::required(QStringLiteral("Requerido")) } },
        { .key = QStringLiteral("fecha"),
            .label = QStringLiteral("Fecha (YYYY-MM-DD)"),
            .kind = ModuleField::Kind::Custom,
            .checks = { validators::required(QStringLiteral("Requerido")) },
            .make = [](bool edit) -> QWidget * {
                auto *fecha = new FechaTexto;
                // Only a new balance starts with a date, and it comes from localToday, whereas the
                // journal entries use hondurasToday. The edit form gets the stored date through
                // read.
                if (!edit)
                    fecha->setText(Clock::system()->localToday().toString(QStringLiteral("yyyy-MM-dd")));
                return fecha;
            },
            .read = [](const Json &b) { return QVariant(readString(valueAt(b, "fecha"))); } },
        { .key = QStringLiteral("datos"),
            .label = QStringLiteral("Datos (JSON)"),
            .kind = ModuleField::Kind::Custom,
            .make = [](bool edit) -> QWidget * { return datosBox(edit ? QString() : QStringLiteral("{}")); },
            .read = [](const Json &b) { return QVariant(balances::sangrado(valueAt(b, "datos"))); } },
    };
    m.checkField = QStringLiteral("datos");
    m.check = [](const ModuleValues &v) {
        // An empty text lets the form go on. Only the syntax is judged here, not which keys the
        // JSON holds.
        return balances::datos(v.raw(QStringLiteral("datos"))) ? QString()
                                                               : QStringLiteral("JSON inválido en \"datos\"");
    };

    m.detail.rows = {
        { QStringLiteral("ID"), texto("id") },
        { QStringLiteral("Tipo"), texto("tipo") },
        { QStringLiteral("Fecha"), texto("fecha") },
    };
    // Uses the same sangrado as the form field, so the detail shows the JSON laid out just as the
    // edit form does.
    m.detail.note = ModuleDetailNote { .title = QStringLiteral("Datos (JSON)"),
        .value = [](const Json &b) { return balances::sangrado(valueAt(b, "datos")); } };
    m.detail.backButton = true;

    // Only the page is passed on; this list has no search.
    m.calls.list = [service](ListRequest r) { return service->obtenerBalances(r.page); };
    m.calls.read = [service](qint64 id) { return balancesRegistroDe(service->obtenerBalance(id)); };
    m.calls.create = [service](ModuleValues v) { return service->crearBalance(balances::cuerpo(v)); };
    m.calls.update = [service](qint64 id, ModuleValues v) { return service->editarBalance(id, balances::cuerpo(v)); };
    m.calls.remove = [service](qint64 id) { return service->eliminarBalance(id); };
    return m;
}
