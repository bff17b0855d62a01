/*
 * Describes the screens for the chart of accounts: cuentasContablesModulo fills one
 * ModuleDescription that the list, form and detail screens work from. List replies pass through
 * contabilidad::pagina and single records through contabilidad::registro, so the readers meet one
 * shape. For the forms, catalogos fetches the currencies and accounts that padres and monedasDe
 * turn into choices, where an empty id stands for none. On saving, nivelError judges the level and
 * cuerpo builds the body, the same one for a new account and an edited one.
 */
#include "screens/contabilidad/cuentas_contables_screens.h"

#include "core/api_client.h"
#include "data/json_cast.h"
#include "screens/contabilidad/contabilidad_comun.h"
#include "services/cuentas_contables_service.h"
#include "services/monedas_service.h"

#include <QLineEdit>

using contabilidad::texto;

// Both services work on the one client, copied into each because the second still needs it after
// the first.
CuentasServicios::CuentasServicios(std::shared_ptr<ApiClient> client)
    : cuentas(std::make_shared<CuentasContablesService>(client))
    , monedas(std::make_shared<MonedasService>(client))
{
}

namespace cuentas_contables {

// Passes whole numbers from 1 up; "0", "-1" and a text that is no integer all get the same
// message.
QString nivelError(const ModuleValues &values)
{
    const std::optional<qint64> nivel = parseIntText(values.text(QStringLiteral("nivel")));
    return nivel && *nivel >= 1 ? QString() : QStringLiteral("Nivel inválido");
}

Json cuerpo(const ModuleValues &values)
{
    Json body = Json::object();
    body["codigo"] = toStd(values.text(QStringLiteral("codigo")));
    body["nombre"] = toStd(values.text(QStringLiteral("nombre")));
    body["tipo"] = toStd(values.choice(QStringLiteral("tipo")).value_or(QStringLiteral("Activo")));
    // nivelError refuses a level that cannot be read, so the 1 only matters for a body built
    // without that check.
    body["nivel"] = parseIntText(values.text(QStringLiteral("nivel"))).value_or(1);
    body["activa"] = values.flag(QStringLiteral("activa"));
    // The two optional ids. An empty choice, "Sin padre" or "Sin moneda", leaves its key out of
    // the body altogether; a chosen "12" goes out as the integer 12.
    for (const char *key : { "cuenta_padre_id", "moneda_id" }) {
        const QString chosen = values.choice(QString::fromLatin1(key)).value_or(QString());
        if (!chosen.isEmpty())
            body[key] = orNull(parseIntText(chosen));
    }
    return body;
}

} // namespace cuentas_contables

namespace {

// The currencies, then the first 200 accounts, for the two drop-downs.
QCoro::Task<Json> catalogos(std::shared_ptr<MonedasService> monedas, std::shared_ptr<CuentasContablesService> cuentas)
{
    // The two requests run one after the other, and a failure of either ends the whole lookup, so
    // the form gets both lists or neither.
    const Json listadas = co_await monedas->listarMonedas();
    // An account beyond these 200 is not offered as a parent.
    const Json page = co_await cuentas->obtenerCuentas(1, 200);
    // The currencies are taken from the reply itself, the accounts from its "data". padres and
    // monedasDe read the lists back under these same two keys.
    co_return Json { { "monedas", asDynamicList(listadas) }, { "cuentas", asDynamicList(valueAt(page, "data")) } };
}

// Waits for the reply and takes the record out of its "data" wrapper when there is one. The task
// comes by value and is moved, since it cannot be copied.
QCoro::Task<Json> cuentasRegistroDe(QCoro::Task<Json> reply)
{
    co_return contabilidad::registro(co_await std::move(reply));
}

QList<ModuleChoice> padres(const Json &lookups)
{
    // The empty id of the first choice is what cuerpo takes to mean no parent. It is there even
    // when no accounts came back.
    QList<ModuleChoice> choices { { QString(), QStringLiteral("Sin padre") } };
    for (const Json &c : asDynamicList(valueAt(lookups, "cuentas"))) {
        // An account without an id is left out, as there would be nothing to save for it. The
        // label joins code and name, as in "1101 - Caja".
        if (const std::optional<QString> id = readText(valueAt(c, "id")))
            choices.append(
                { *id, readString(valueAt(c, "codigo")) + QStringLiteral(" - ") + readString(valueAt(c, "nombre")) });
    }
    return choices;
}

QList<ModuleChoice> monedasDe(const Json &lookups)
{
    QList<ModuleChoice> choices { { QString(), QStringLiteral("Sin moneda") } };
    for (const Json &m : asDynamicList(valueAt(lookups, "monedas"))) {
        const std::optional<QString> id = readText(valueAt(m, "id"));
        if (!id)
            continue;
        // The label is the name, else the code, else the id, so a currency with an id never shows
        // as a blank choice.
        QString label = readString(valueAt(m, "nombre"));
        if (label.isEmpty())
            label = readString(valueAt(m, "codigo"));
        choices.append({ *id, label.isEmpty() ? *id : label });
    }
    return choices;
}

QString activaText(const Json &cuenta)
{
    // An account that does not say whether it is active shows as "Activa", in the list and in the
    // detail alike.
    return contabilidad::activo(valueAt(cuenta, "activa")) ? QStringLiteral("Activa") : QStringLiteral("Inactiva");
}

// An id the record names, as its text; the empty text ("Sin ...") when none.
std::function<QVariant(const Json &)> idText(std::string key)
{
    // The empty text equals the id of the first choice in padres and monedasDe, so a record
    // without a parent or currency opens on "Sin padre" or "Sin moneda".
    return [key = std::move(key)](const Json &c) { return QVariant(readText(valueAt(c, key)).value_or(QString())); };
}

} // namespace

// Puts the description together without starting a request; the services are used only when one of
// m.calls is run.
ModuleDescription cuentasContablesModulo(std::shared_ptr<CuentasServicios> services)
{
    ModuleDescription m;
    m.name = QStringLiteral("cuentasContables");
    m.paths = { QStringLiteral("/cuentas-contables"), QStringLiteral("/cuentas-contables/nueva"),
        QStringLiteral("/cuentas-contables/editar/"), QStringLiteral("/cuentas-contables/ver/") };
    m.permissions = ModulePermissions::of(QStringLiteral("cuentas_contables"));
    m.replaces = true;
    m.list.search = PagedListView::SearchTrigger::EachChange;
    // Evens out each list reply before the table reads it, so the rows and the page counts are
    // there even when the reply lacks them.
    m.list.form = contabilidad::pagina;
    contabilidad::tablaPaginada(m.list);
    m.list.cardTitle = 2;
    // One width for each of the six columns, in the order of m.columns below.
    m.list.widths = { 60, 110, 260, 110, 70, 90 };

    ModuleTexts &t = m.texts;
    t.listTitle = QStringLiteral("Cuentas Contables");
    t.searchHint = QStringLiteral("Buscar cuenta... (código o nombre)");
    t.totalNoun = QStringLiteral("cuentas");
    t.emptyText = QStringLiteral("No hay cuentas");
    t.listFailure = QStringLiteral("Error al obtener cuentas: ");
    t.addText = QStringLiteral("Nueva");
    t.confirmTitle = QStringLiteral("Eliminar cuenta contable");
    t.confirmFor = module_frame::questionNaming("nombre");
    t.deleted = QStringLiteral("Cuenta eliminada");
    t.createTitle = QStringLiteral("Nueva Cuenta Contable");
    t.editTitle = QStringLiteral("Editar Cuenta Contable");
    t.leaveText = QStringLiteral("Volver");
    t.created = QStringLiteral("Cuenta creada");
    t.updated = QStringLiteral("Cuenta actualizada");
    t.createFailure = QStringLiteral("Error al crear: ");
    t.updateFailure = QStringLiteral("Error al actualizar: ");
    t.savedMaybe = QStringLiteral("la cuenta pudo haberse guardado");
    t.loadFailure = QStringLiteral("Error al cargar: ");
    t.lookupFailure = QStringLiteral("Error cargando catálogos: ");
    t.detailTitle = QStringLiteral("Ver Cuenta Contable");
    t.notFound = QStringLiteral("No se pudo cargar la cuenta");
    t.detailFailure = QStringLiteral("Error al cargar: ");

    m.columns = {
        { QStringLiteral("#"),
            [](const Json &c) {
                // Unlike the other columns this one accepts only an integer; any other id shows as
                // "-".
                const std::optional<qint64> id = readInt(valueAt(c, "id"));
                return id ? QString::number(*id) : QStringLiteral("-");
            } },
        { QStringLiteral("Código"), texto("codigo") },
        { QStringLiteral("Nombre"), texto("nombre") },
        { QStringLiteral("Tipo"), texto("tipo") },
        { QStringLiteral("Nivel"), texto("nivel") },
        { QStringLiteral("Activa"), activaText },
    };
    m.fields = {
        { .key = QStringLiteral("codigo"),
            .label = QStringLiteral("Código"),
            .checks = { validators::required(QStringLiteral("Requerido")) } },
        { .key = QStringLiteral("nombre"),
            .label = QStringLiteral("Nombre"),
            .checks = { validators::required(QStringLiteral("Requerido")) } },
        { .key = QStringLiteral("tipo"),
            .label = QStringLiteral("Tipo"),
            .kind = ModuleField::Kind::Choice,
            .choices = { QStringLiteral("Activo"), QStringLiteral("Pasivo"), QStringLiteral("Capital"),
                QStringLiteral("Ingresos"), QStringLiteral("Gastos") },
            .startChoice = QStringLiteral("Activo"),
            .read =
                [](const Json &c) {
                    const std::optional<QString> tipo = readText(valueAt(c, "tipo"));
                    // A record without a type opens as "Activo", the same default as startChoice
                    // and cuerpo.
                    return QVariant(tipo.value_or(QStringLiteral("Activo")));
                } },
        { .key = QStringLiteral("nivel"),
            .label = QStringLiteral("Nivel"),
            .kind = ModuleField::Kind::Custom,
            .make = [](bool edit) -> QWidget * {
                // A new account starts at level 1. The edit form's box starts empty, as its value
                // comes from the record through the reader below.
                auto *nivel = new QLineEdit(edit ? QString() : QStringLiteral("1"));
                // Only a hint for on-screen keyboards; other characters can still be typed, and
                // nivelError is what refuses them.
                nivel->setInputMethodHints(Qt::ImhDigitsOnly);
                return nivel;
            },
            .read =
                [](const Json &c) {
                    const std::optional<QString> nivel = readText(valueAt(c, "nivel"));
                    // A record without a level is edited as level 1.
                    return QVariant(nivel.value_or(QStringLiteral("1")));
                } },
        { .key = QStringLiteral("cuenta_padre_id"),
            .label = QStringLiteral("Cuenta padre (opcional)"),
            .kind = ModuleField::Kind::Choice,
            .options = padres,
            .read = idText("cuenta_padre_id") },
        { .key = QStringLiteral("moneda_id"),
            .label = QStringLiteral("Moneda (opcional)"),
            .kind = ModuleField::Kind::Choice,
            .options = monedasDe,
            .read = idText("moneda_id") },
        { .key = QStringLiteral("activa"),
            .kind = ModuleField::Kind::Check,
            .checkText = QStringLiteral("Activa"),
            .read = [](const Json &c) { return QVariant(contabilidad::activo(valueAt(c, "activa"))); } },
    };
    // The level has no checks of its own in m.fields: it is judged here with the form's values as
    // a whole, and checkField ties the message to its field.
    m.check = cuentas_contables::nivelError;
    m.checkField = QStringLiteral("nivel");

    m.detail.rows = {
        { QStringLiteral("ID"), texto("id") },
        { QStringLiteral("Código"), texto("codigo") },
        { QStringLiteral("Nombre"), texto("nombre") },
        { QStringLiteral("Tipo"), texto("tipo") },
        { QStringLiteral("Nivel"), texto("nivel") },
        { QStringLiteral("Cuenta padre"), texto("cuenta_padre_id") },
        { QStringLiteral("Moneda"), texto("moneda_id") },
        { QStringLiteral("Estado"), activaText },
    };
    m.detail.backButton = true;

    // Without services the description still comes out whole, but its calls then hold null
    // pointers and must not be run.
    const auto cuentas = services ? services->cuentas : nullptr;
    const auto monedas = services ? services->monedas : nullptr;
    // The table asks for 50 accounts a page, apart from the 200 that catalogos asks for at once.
    m.calls.list = [cuentas](ListRequest r) { return cuentas->obtenerCuentas(r.page, 50, r.search); };
    m.calls.lookups = [monedas, cuentas] { return catalogos(monedas, cuentas); };
    // The reply is unwrapped here so that the field readers and detail rows find their keys at the
    // top level.
    m.calls.read = [cuentas](qint64 id) { return cuentasRegistroDe(cuentas->obtenerCuenta(id)); };
    m.calls.create = [cuentas](ModuleValues v) { return cuentas->crearCuenta(cuentas_contables::cuerpo(v)); };
    m.calls.update
        = [cuentas](qint64 id, ModuleValues v) { return cuentas->editarCuenta(id, cuentas_contables::cuerpo(v)); };
    m.calls.remove = [cuentas](qint64 id) { return cuentas->eliminarCuenta(id); };
    return m;
}
