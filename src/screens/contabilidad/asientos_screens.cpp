/*
 * Describes the journal entry screens as data: texts, columns, form fields, checks and the service
 * calls behind them. A stored entry passes through leido or asientosRegistroDe; for the form,
 * lineasDe then turns its lines into the JSON text that AsientoLineas edits. On the way out,
 * verificar judges that same text and cuerpo builds the request body from it. The list and forms
 * share one description with the detail, which differs only in how it reads an entry.
 */
#include "screens/contabilidad/asientos_screens.h"

#include "core/api_client.h"
#include "core/clock.h"
#include "data/app_error.h"
#include "data/json_cast.h"
#include "screens/contabilidad/asiento_lineas.h"
#include "screens/contabilidad/contabilidad_comun.h"
#include "screens/contabilidad/fecha_texto.h"
#include "services/asientos_service.h"
#include "services/cuentas_contables_service.h"
#include "ui/style_roles.h"

#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

using contabilidad::oGuion;
using contabilidad::texto;

// Both services are built on the same client, and each is shared so that the call lambdas made
// later can hold on to it.
AsientosServicios::AsientosServicios(std::shared_ptr<ApiClient> client)
    : asientos(std::make_shared<AsientosService>(client))
    , cuentas(std::make_shared<CuentasContablesService>(client))
{
}

namespace asientos {

Totales totales(const Json &lineas)
{
    Totales t;
    for (const Json &linea : asDynamicList(lineas)) {
        // A null or unreadable amount adds 0. The sums are plain doubles, so 0.1 + 0.2 does not
        // come out as exactly 0.3, which is why verificar compares with a margin.
        t.debe += readDouble(valueAt(linea, "debe")).value_or(0);
        t.haber += readDouble(valueAt(linea, "haber")).value_or(0);
    }
    return t;
}

// The tests run from the simplest to the one that needs all lines, and the first that fails gives
// the message. Only the sums are compared, not the two sides of a line: a single line with 50 in
// both "debe" and "haber" passes.
QString verificar(const Json &lineas)
{
    const Json list = asDynamicList(lineas);
    if (list.empty())
        return QStringLiteral("Agrega al menos un detalle");
    for (const Json &linea : list) {
        if (readString(valueAt(linea, "cuenta_contable_id")).isEmpty())
            return QStringLiteral("Selecciona una cuenta en cada línea");
    }
    const Totales t = totales(list);
    // Without this test an entry of zeros would pass as balanced, since 0 equals 0. Written with a
    // negation, it also refuses a sum that is not a number, because every comparison with NaN is
    // false.
    if (!(t.debe > 0) || !(t.haber > 0))
        return QStringLiteral("Debe y Haber deben ser mayores a 0");
    // The margin absorbs rounding in the double sums but not a missing cent: 100 against 99.9995
    // differs by 0.0005 and passes, while three lines of 33.33 make 99.99 and are refused against
    // 100.
    if (std::fabs(t.debe - t.haber) > 0.001)
        return QStringLiteral("El asiento no está cuadrado (Debe ≠ Haber)");
    return QString();
}

// Used by both create and update; edit only decides whether line ids are sent. The keys read from
// values must match the field keys set in describir.
Json cuerpo(const ModuleValues &values, bool edit)
{
    Json detalles = Json::array();
    for (const Json &linea :
        asDynamicList(parseJson(values.raw(QStringLiteral("detalles")).toUtf8()).value_or(Json()))) {
        Json entry = Json::object();
        // On the create form every line is new, so an id is never sent there. On the edit form a
        // line added by hand has no id and goes out without one, next to the stored lines that
        // carry theirs.
        if (edit && !valueAt(linea, "id").is_null())
            entry["id"] = valueAt(linea, "id");
        // The form holds the account as text because the drop-down matches on text; here it goes
        // back to an integer, so "12" is sent as 12.
        entry["cuenta_contable_id"] = orNull(parseIntText(readString(valueAt(linea, "cuenta_contable_id"))));
        entry["debe"] = readDouble(valueAt(linea, "debe")).value_or(0);
        entry["haber"] = readDouble(valueAt(linea, "haber")).value_or(0);
        const QString descripcion = readString(valueAt(linea, "descripcion")).trimmed();
        if (!descripcion.isEmpty())
            entry["descripcion"] = toStd(descripcion);
        detalles.push_back(std::move(entry));
    }
    Json body = Json::object();
    body["fecha"] = toStd(values.text(QStringLiteral("fecha")));
    body["descripcion"] = toStd(values.text(QStringLiteral("descripcion")));
    body["tipo"] = toStd(values.choice(QStringLiteral("tipo")).value_or(QStringLiteral("Manual")));
    body["detalles"] = std::move(detalles);
    return body;
}

namespace {

    // The starting line for an entry that has none. It has no "id", so cuerpo sends it as a new
    // line if the user fills it in.
    Json emptyLine()
    {
        return Json { { "cuenta_contable_id", nullptr }, { "debe", 0.0 }, { "haber", 0.0 }, { "descripcion", "" } };
    }

} // namespace

QString lineasDe(const Json &asiento)
{
    Json lineas = Json::array();
    for (const Json &element : asDynamicList(valueAt(asiento, "detalles"))) {
        // An element that is not an object is treated as an empty one, so it still gives a line,
        // with no account and zero amounts.
        const Json &d = element.is_object() ? element : Json::object();
        Json linea = Json::object();
        if (!valueAt(d, "id").is_null())
            linea["id"] = valueAt(d, "id");
        std::optional<QString> cuenta = readText(valueAt(d, "cuenta_contable_id"));
        // The next key is tried only when readText gives nothing. An account that reads as empty
        // text stops the search, and setLineas later turns it into null.
        if (!cuenta)
            cuenta = readText(valueAt(valueAt(d, "cuenta"), "id"));
        if (!cuenta)
            cuenta = readText(valueAt(d, "cuenta_id"));
        linea["cuenta_contable_id"] = orNull(cuenta);
        linea["debe"] = readDouble(valueAt(d, "debe")).value_or(0);
        linea["haber"] = readDouble(valueAt(d, "haber")).value_or(0);
        linea["descripcion"] = toStd(readString(valueAt(d, "descripcion")));
        lineas.push_back(std::move(linea));
    }
    if (lineas.empty())
        lineas.push_back(emptyLine());
    return QString::fromUtf8(dumpJson(lineas));
}

QString tipoDe(const Json &asiento)
{
    const QString tipo = readString(valueAt(asiento, "tipo"));
    // The match is exact, case included: "Ajuste" stays, while "ajuste" becomes "Manual". The
    // choice field is thus given only values from its own list.
    return tipos.contains(tipo) ? tipo : QStringLiteral("Manual");
}

// Reads an entry strictly before it is edited. lineasDe would turn an unreadable amount into 0,
// and saving the form would then send that 0 in place of the stored value; throwing here stops the
// load instead. reply is taken by value so that it lives in the coroutine while it waits.
QCoro::Task<Json> leido(QCoro::Task<Json> reply)
{
    const Json asiento = contabilidad::registro(co_await std::move(reply));
    const Json &detalles = valueAt(asiento, "detalles");
    // A null "detalles" is accepted, and lineasDe then gives the form one empty line.
    if (!detalles.is_null() && !detalles.is_array())
        throw DataError(QStringLiteral("Los detalles del asiento no son una lista"));
    for (const Json &linea : detalles.is_array() ? detalles : Json::array()) {
        for (const char *key : { "debe", "haber" }) {
            const Json &amount = valueAt(linea, key);
            // Null counts as a missing amount and passes, to be read as 0 later; only a value that
            // is present and cannot be read as a number is refused.
            if (!amount.is_null() && !readDouble(amount))
                throw DataError(QStringLiteral("Una línea del asiento no trae un número en ") + QLatin1String(key));
        }
    }
    co_return asiento;
}

QList<ModuleChoice> cuentaChoices(const Json &lookups)
{
    QList<ModuleChoice> choices;
    for (const Json &c : asDynamicList(valueAt(lookups, "cuentas"))) {
        const std::optional<QString> id = readText(valueAt(c, "id"));
        // Without an id there would be nothing to store in the line or to match on, so the account
        // is left out of the choices.
        if (!id)
            continue;
        // The id is the value that fillCuentaBox searches for and the rest is the label: codigo
        // "1101" and nombre "Caja" show as "1101 - Caja".
        choices.append(
            { *id, readString(valueAt(c, "codigo")) + QStringLiteral(" - ") + readString(valueAt(c, "nombre")) });
    }
    return choices;
}

} // namespace asientos

namespace {

// The first 200 accounts the backend gives, for the lines' drop-downs.
QCoro::Task<Json> cuentasLookup(std::shared_ptr<CuentasContablesService> cuentas)
{
    // An account beyond these 200 cannot be picked. A stored line that uses one keeps its id, but
    // its box shows no choice.
    const Json page = co_await cuentas->obtenerCuentas(1, 200);
    // Repacked under "cuentas", the key that cuentaChoices reads.
    co_return Json { { "cuentas", asDynamicList(valueAt(page, "data")) } };
}

QString usuarioDe(const Json &asiento)
{
    const Json &usuario = valueAt(asiento, "usuario");
    for (const char *key : { "name", "nombre" }) {
        const Json &value = valueAt(usuario, key);
        // Only null moves on to the next key, so an empty "name" is shown as it is, even when
        // "nombre" has text.
        if (!value.is_null())
            return readString(value);
    }
    return QStringLiteral("-");
}

// The entry's lines as they came: account, amounts as received, description.
QWidget *detallesCard(const Json &asiento)
{
    // Built without a parent: whoever calls this takes over the card, and the card owns the
    // widgets inside it.
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("detallesCard"));
    style_roles::apply(card, StyleRole::Card);
    auto *column = new QVBoxLayout(card);
    auto *title = new QLabel(QStringLiteral("Detalles"), card);
    style_roles::apply(title, StyleRole::Band);
    column->addWidget(title);
    const Json lineas = asDynamicList(valueAt(asiento, "detalles"));
    // The rows are created up front, so the loop below must fill one for each element, odd ones
    // included.
    auto *table = new QTableWidget(int(lineas.size()), 4, card);
    table->setObjectName(QStringLiteral("detallesTable"));
    table->setHorizontalHeaderLabels(
        { QStringLiteral("Cuenta"), QStringLiteral("Debe"), QStringLiteral("Haber"), QStringLiteral("Descripción") });
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    style_roles::apply(table->horizontalHeader(), StyleRole::BrandHeader);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->setMinimumHeight(180);
    int row = 0;
    for (const Json &linea : lineas) {
        const Json &l = linea.is_object() ? linea : Json::object();
        const Json &nombre = valueAt(valueAt(l, "cuenta"), "nombre");
        // The account's name is shown when the reply carries it, otherwise the account id.
        const QString cuenta = oGuion(nombre.is_null() ? valueAt(l, "cuenta_contable_id") : nombre);
        // Amounts are not passed through readDouble: a value that is no number stays visible here,
        // where the totals would count it as 0. Only null is replaced, by "0".
        const auto amount = [&l](const char *key) {
            const Json &value = valueAt(l, key);
            return value.is_null() ? QStringLiteral("0") : readString(value);
        };
        const QStringList cells = { cuenta, amount("debe"), amount("haber"), oGuion(valueAt(l, "descripcion")) };
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // Columns 1 and 2 are "Debe" and "Haber", aligned right like figures.
            if (c == 1 || c == 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table->setItem(row, c, item);
        }
        ++row;
    }
    // Must come after the loop, since the widths are measured from the cells' contents.
    table->resizeColumnsToContents();
    column->addWidget(table);
    return card;
}

// Builds what both modules share. It leaves m.calls.read unset, so each caller has to set it.
ModuleDescription describir(std::shared_ptr<AsientosServicios> services)
{
    ModuleDescription m;
    m.name = QStringLiteral("asientos");
    m.paths = { QStringLiteral("/asientos"), QStringLiteral("/asientos/nuevo"), QStringLiteral("/asientos/editar/"),
        QStringLiteral("/asientos/ver/") };
    m.permissions = ModulePermissions::of(QStringLiteral("asientos"));
    m.replaces = true;
    m.list.search = PagedListView::SearchTrigger::EachChange;
    m.list.form = contabilidad::pagina;
    contabilidad::tablaPaginada(m.list);
    m.list.actionTones = true;
    m.list.cardTitle = 2;
    // Six widths for the six columns defined below; keep the two lists in step.
    m.list.widths = { 60, 110, 300, 110, 110, 160 };

    ModuleTexts &t = m.texts;
    t.listTitle = QStringLiteral("Asientos");
    t.searchHint = QStringLiteral("Buscar asiento...");
    t.totalNoun = QStringLiteral("asientos");
    t.emptyText = QStringLiteral("No hay asientos");
    t.listFailure = QStringLiteral("Error al obtener asientos: ");
    t.addText = QStringLiteral("Nuevo");
    t.confirmTitle = QStringLiteral("Eliminar asiento");
    t.confirmText = QStringLiteral("¿Seguro que deseas eliminar este asiento?");
    t.deleted = QStringLiteral("Asiento eliminado");
    t.createTitle = QStringLiteral("Nuevo Asiento");
    t.editTitle = QStringLiteral("Editar Asiento");
    t.leaveText = QStringLiteral("Volver");
    t.created = QStringLiteral("Asiento creado");
    t.updated = QStringLiteral("Asiento actualizado");
    t.createFailure = QStringLiteral("Error al crear: ");
    t.updateFailure = QStringLiteral("Error al actualizar: ");
    t.savedMaybe = QStringLiteral("el asiento pudo haberse guardado");
    t.loadFailure = QStringLiteral("Error al cargar: ");
    t.lookupFailure = QStringLiteral("Error cargando cuentas: ");
    t.detailTitle = QStringLiteral("Ver Asiento");
    t.notFound = QStringLiteral("No se pudo cargar el asiento");
    t.detailFailure = QStringLiteral("Error al cargar: ");

    m.columns = {
        { QStringLiteral("#"),
            [](const Json &a) {
                const std::optional<qint64> id = readInt(valueAt(a, "id"));
                return id ? QString::number(*id) : QStringLiteral("-");
            } },
        { QStringLiteral("Fecha"), texto("fecha") },
        { QStringLiteral("Descripción"), texto("descripcion") },
        { QStringLiteral("Tipo"), texto("tipo") },
        { QStringLiteral("Estado"), texto("estado") },
        { QStringLiteral("Usuario"), usuarioDe },
    };
    m.fields = {
        { .key = QStringLiteral("fecha"),
            .label = QStringLiteral("Fecha (YYYY-MM-DD)"),
            .kind = ModuleField::Kind::Custom,
            .checks = { validators::required(QStringLiteral("Requerido")) },
            .make = [](bool edit) -> QWidget * {
                auto *fecha = new FechaTexto;
                // Only a new entry starts with today's date, written in the form the label asks
                // for. An edited one gets its stored date through read.
                if (!edit)
                    fecha->setText(Clock::system()->hondurasToday().toString(QStringLiteral("yyyy-MM-dd")));
                return fecha;
            },
            .read = [](const Json &a) { return QVariant(readString(valueAt(a, "fecha"))); } },
        { .key = QStringLiteral("descripcion"),
            .label = QStringLiteral("Descripción"),
            .kind = ModuleField::Kind::Text,
            .lines = 2 },
        { .key = QStringLiteral("tipo"),
            .label = QStringLiteral("Tipo"),
            .kind = ModuleField::Kind::Choice,
            .choices = asientos::tipos,
            .startChoice = QStringLiteral("Manual"),
            .read = [](const Json &a) { return QVariant(asientos::tipoDe(a)); } },
        { .key = QStringLiteral("detalles"),
            .kind = ModuleField::Kind::Custom,
            .make = [](bool edit) -> QWidget * {
                auto *lineas = new AsientoLineas;
                // Clicking the add button gives a new entry its first line by the same route as
                // the user. The edit form does not need it, as lineasDe gives at least one line.
                if (!edit)
                    lineas->agregar()->click();
                return lineas;
            },
            .fill =
                [](QWidget *field, const Json &lookups) {
                    if (auto *lineas = qobject_cast<AsientoLineas *>(field))
                        lineas->setCuentas(asientos::cuentaChoices(lookups));
                },
            .read = [](const Json &a) { return QVariant(asientos::lineasDe(a)); } },
    };
    m.form.buttonsCentred = true;
    // Ties the result of m.check to the lines' field. An empty text from verificar means the form
    // may be sent.
    m.checkField = QStringLiteral("detalles");
    m.check = [](const ModuleValues &v) {
        return asientos::verificar(parseJson(v.raw(QStringLiteral("detalles")).toUtf8()).value_or(Json()));
    };

    m.detail.rows = {
        { QStringLiteral("ID"), texto("id") },
        { QStringLiteral("Fecha"), texto("fecha") },
        { QStringLiteral("Tipo"), texto("tipo") },
        { QStringLiteral("Estado"), texto("estado") },
        { QStringLiteral("Descripción"), texto("descripcion") },
    };
    m.detail.below = detallesCard;
    m.detail.backButton = true;

    // With null services the texts, columns and fields are still built, but the calls below
    // dereference these pointers when they run and so need real ones. Each lambda holds its own
    // shared_ptr, which keeps the service alive as long as the description.
    const auto asientosService = services ? services->asientos : nullptr;
    const auto cuentas = services ? services->cuentas : nullptr;
    m.calls.list = [asientosService](ListRequest r) { return asientosService->obtenerAsientos(r.search, r.page); };
    m.calls.lookups = [cuentas] { return cuentasLookup(cuentas); };
    m.calls.create
        = [asientosService](ModuleValues v) { return asientosService->crearAsiento(asientos::cuerpo(v, false)); };
    m.calls.update = [asientosService](qint64 id, ModuleValues v) {
        return asientosService->editarAsiento(id, asientos::cuerpo(v, true));
    };
    m.calls.remove = [asientosService](qint64 id) { return asientosService->eliminarAsiento(id); };
    return m;
}

// The record of a show reply, whether it came wrapped in "data" or not.
QCoro::Task<Json> asientosRegistroDe(QCoro::Task<Json> reply)
{
    // Unlike leido, this checks no amounts, so an entry with an unreadable amount still opens in
    // the detail and shows it as received.
    co_return contabilidad::registro(co_await std::move(reply));
}

} // namespace

// Serves the list and both forms. Its read goes through leido, so an entry whose lines cannot be
// read properly fails to load instead of being edited.
ModuleDescription asientosModulo(std::shared_ptr<AsientosServicios> services)
{
    ModuleDescription m = describir(services);
    const auto asientosService = services ? services->asientos : nullptr;
    m.calls.read = [asientosService](qint64 id) { return asientos::leido(asientosService->obtenerAsiento(id)); };
    return m;
}

// Differs from asientosModulo only in its read, which skips the checks on the lines because
// nothing is saved from the detail.
ModuleDescription asientoVistaModulo(std::shared_ptr<AsientosServicios> services)
{
    ModuleDescription m = describir(services);
    const auto asientosService = services ? services->asientos : nullptr;
    m.calls.read = [asientosService](qint64 id) { return asientosRegistroDe(asientosService->obtenerAsiento(id)); };
    return m;
}
