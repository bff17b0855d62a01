/*
 * Describes the CAI screens as data: caiModulo fills one ModuleDescription with texts, columns,
 * fields, detail rows and calls, and the list, form and detail screens are instantiated on it.
 * Records travel as JSON: the calls turn each Cai into JSON, and the column, field and row readers
 * pick it apart by key. On saving, the form's values go through datosDe into a DatosCai and from
 * there into the create or edit form handed to the service. A refused save passes through
 * textoRechazo, so that its message can name the field.
 */
#include "screens/contabilidad/cai_screens.h"

#include "core/api_client.h"
#include "core/clock.h"
#include "data/api_error.h"
#include "data/app_error.h"
#include "data/json_cast.h"
#include "screens/contabilidad/fecha_texto.h"
#include "services/cai_service.h"
#include "services/sucursales_service.h"
#include "ui/frames/form_view.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

// Both services work on the one client; it is copied into each and not moved, since the second
// still needs it.
CaiServicios::CaiServicios(std::shared_ptr<ApiClient> client)
    : cai(std::make_shared<CaiService>(client))
    , sucursales(std::make_shared<SucursalesService>(client))
{
}

namespace cai {

QString fechaTexto(const QString &stored)
{
    if (stored.isEmpty())
        return stored;
    // A date alone; a date-time (which QDate would read by its first part) below.
    const QDate day = stored.size() == 10 ? QDate::fromString(stored, Qt::ISODate) : QDate();
    if (day.isValid())
        return day.toString(QStringLiteral("dd/MM/yyyy"));
    // Reached by any text that is not ten characters long and by ten characters that are no date.
    // What cannot be read as a date-time either comes back untouched.
    const QDateTime moment = QDateTime::fromString(stored, Qt::ISODate);
    if (!moment.isValid())
        return stored;
    // A time without a zone is read as local and keeps the day it was written with. One with "Z"
    // or an offset moves to UTC first, which can change the day: "2025-03-01T23:00:00-06:00" is
    // 05:00 UTC of the next day and shows as 02/03/2025.
    const QDate shown = moment.timeSpec() == Qt::LocalTime ? moment.date() : moment.toUTC().date();
    return shown.toString(QStringLiteral("dd/MM/yyyy"));
}

QString inicialError(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return QStringLiteral("Ingrese el número inicial");
    // Text that is no integer yields no value and shares its message with zero and the negatives.
    const std::optional<qint64> value = parseIntText(text);
    if (!value || *value < 1)
        return QStringLiteral("Debe ser un entero mayor o igual a 1");
    return QString();
}

QString finalError(const QString &typed, const QString &inicial)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return QStringLiteral("Ingrese el número final");
    const std::optional<qint64> value = parseIntText(text);
    if (!value || *value <= 0)
        return QStringLiteral("Debe ser un entero positivo");
    // A first number that cannot be read is not reported here, because inicialError reports it on
    // its own field; the last number is then only tested for being positive.
    const std::optional<qint64> first = parseIntText(inicial.trimmed());
    // Equal numbers are refused too: after an initial 100, a final 100 fails and 101 passes.
    if (first && *value <= *first)
        return QStringLiteral("Debe ser mayor que el número inicial");
    return QString();
}

namespace {

    QString etiqueta(const QString &key)
    {
        // Built once, on the first call, and shared by later ones. The keys are the field names as
        // they appear under "errors" in a refusal.
        static const QHash<QString, QString> labels = {
            { QStringLiteral("sucursal_id"), QStringLiteral("Sucursal") },
            { QStringLiteral("cai"), QStringLiteral("CAI") },
            { QStringLiteral("fecha_limite"), QStringLiteral("Fecha límite") },
            { QStringLiteral("prefijo"), QStringLiteral("Prefijo") },
            { QStringLiteral("numero_inicial"), QStringLiteral("Número inicial") },
            { QStringLiteral("numero_final"), QStringLiteral("Número final") },
            { QStringLiteral("estado"), QStringLiteral("Estado") },
        };
        // A field without a label here is shown under its own key, so its message is not lost.
        return labels.value(key, key);
    }

} // namespace

std::optional<QString> textoRechazo(const HttpError &error)
{
    // A 401 or a 403 is answered by its status alone, whatever its body says.
    if (error.status() == 401)
        return QStringLiteral("No autorizado. Inicie sesión nuevamente.");
    if (error.status() == 403)
        return QStringLiteral("No tiene permisos para realizar esta acción.");
    // From here on only a 422 whose body is a JSON object counts. For the rest the empty result
    // makes guardado throw the original error again.
    if (error.status() != 422 || !error.response() || !error.response()->body.is_object())
        return std::nullopt;
    const Json &body = error.response()->body;
    const Json &errors = valueAt(body, "errors");
    if (errors.is_object()) {
        for (const auto &entry : errors.items()) {
            const QString label = etiqueta(QString::fromStdString(entry.key()));
            const Json &value = entry.value();
            // Only the first message of a list is looked at. An empty list, or a first message
            // that is null or empty, passes the turn to the next field: with "cai" holding [] and
            // "prefijo" holding ["Ya existe"], the result is "Prefijo: Ya existe".
            if (value.is_array() && !value.empty()) {
                const QString first = value.front().is_null() ? QString() : readString(value.front());
                if (!first.isEmpty())
                    return label + QStringLiteral(": ") + first;
            } else if (value.is_string()) {
                // Trimmed before the test, so a text of blanks alone is passed over.
                const QString text = readString(value).trimmed();
                if (!text.isEmpty())
                    return label + QStringLiteral(": ") + text;
            }
        }
    }
    // Reached when "errors" is missing, is no object or has no usable entry.
    const QString message = readString(valueAt(body, "message")).trimmed();
    if (!message.isEmpty())
        return message;
    return std::nullopt;
}

} // namespace cai

namespace {

// The one step from Cai to the JSON that the columns, fields and detail rows read; the list, the
// single read and both saves go through it, so their records have the same keys.
Json caiRegistroDe(const Cai &c)
{
    return c.toJson();
}

QCoro::Task<Json> lista(std::shared_ptr<CaiService> service, QString busqueda)
{
    const QList<Cai> cais = co_await service->obtenerCai(busqueda);
    // Started as an array so that a search without results gives an empty list and not a null
    // value.
    Json rows = Json::array();
    for (const Cai &c : cais)
        rows.push_back(caiRegistroDe(c));
    co_return rows;
}

QCoro::Task<Json> uno(std::shared_ptr<CaiService> service, qint64 id)
{
    co_return caiRegistroDe(co_await service->obtenerCaiPorId(id));
}

// A refused save says which field the backend refused, by its label, in
// the words as they stand (the general reading would trim them).
QCoro::Task<Json> guardado(QCoro::Task<Cai> write)
{
    // Filled inside the handler, while the caught error is still alive, and thrown after the
    // handler has ended.
    std::optional<WordedRefusal> reworded;
    try {
        // An exception of the write comes out at this co_await, within the try. The task is moved
        // because it cannot be copied.
        co_return caiRegistroDe(co_await std::move(write));
    } catch (const HttpError &error) {
        const std::optional<QString> text = cai::textoRechazo(error);
        // The bare throw passes on the caught error itself, with its type and contents unchanged.
        if (!text)
            throw;
        reworded.emplace(error, *text);
    }
    // Reached only with the refusal filled: a successful write has returned, and an error without
    // words of its own has been thrown again.
    throw *reworded;
}

QCoro::Task<Json> sucursalesLookup(std::shared_ptr<SucursalesService> sucursales)
{
    const Loaded<Json> page = co_await sucursales->obtenerSucursales();
    Json options = Json::array();
    for (const Json &s : asDynamicList(valueAt(*page, "data"))) {
        // Entries that are no objects are dropped, since the choices are read from them by key.
        if (s.is_object())
            options.push_back(s);
    }
    // sucursalChoices looks for the list under this same key; the two must change together.
    co_return Json { { "sucursales", options } };
}

QList<ModuleChoice> sucursalChoices(const Json &lookups)
{
    QList<ModuleChoice> choices;
    for (const Json &s : asDynamicList(valueAt(lookups, "sucursales"))) {
        // The id is kept as text, the form a choice holds it in; datosDe turns it back into an
        // integer. A branch without an id is skipped, as choosing it would give nothing to save.
        const std::optional<QString> id = readText(valueAt(s, "id"));
        if (!id)
            continue;
        const Json &nombre = valueAt(s, "nombre");
        // A branch whose name is missing or null is still offered, for id 7 as "Sucursal 7".
        choices.append({ *id, nombre.is_null() ? QStringLiteral("Sucursal ") + *id : readString(nombre) });
    }
    return choices;
}

QString sucursalDe(const Json &c)
{
    // The branch's name comes from the nested "sucursal" object; when that gives no name, the bare
    // "sucursal_id" is shown in its place.
    const QString nombre = readString(valueAt(valueAt(c, "sucursal"), "nombre"));
    return nombre.isEmpty() ? readString(valueAt(c, "sucursal_id")) : nombre;
}

std::function<QString(const Json &)> caiTexto(std::string key)
{
    // The key is moved into the closure, so the returned reader owns it and stays valid after this
    // call has ended.
    return [key = std::move(key)](const Json &c) { return readString(valueAt(c, key)); };
}

QString rango(const Json &c)
{
    // Both ends are shown as stored, 1 and 500 as "1 - 500".
    return readString(valueAt(c, "numero_inicial")) + QStringLiteral(" - ") + readString(valueAt(c, "numero_final"));
}

QString fechaDe(const Json &c)
{
    // The list and the detail show the date through this; the form's own reader hands over the
    // stored text instead.
    return cai::fechaTexto(readString(valueAt(c, "fecha_limite")));
}

DatosCai datosDe(const ModuleValues &v)
{
    DatosCai d;
    // The choice holds the branch id as text, and it is saved as an integer.
    d.sucursalId = parseIntText(v.choice(QStringLiteral("sucursal_id")).value_or(QString()));
    // These texts are handed on just as raw gives them; nothing is trimmed or converted here. The
    // current number is not read at all, so what its box shows in the edit form never gets into
    // DatosCai.
    d.cai = v.raw(QStringLiteral("cai"));
    d.fechaLimite = v.raw(QStringLiteral("fecha_limite"));
    d.prefijo = v.raw(QStringLiteral("prefijo"));
    d.numeroInicial = v.raw(QStringLiteral("numero_inicial"));
    d.numeroFinal = v.raw(QStringLiteral("numero_final"));
    // The same default as the field's startChoice; the two should stay equal.
    d.estado = v.choice(QStringLiteral("estado")).value_or(QStringLiteral("Activo"));
    return d;
}

QLineEdit *numberBox(bool readOnly = false)
{
    auto *box = new QLineEdit;
    // Only a hint for on-screen keyboards: letters can still be typed or pasted, so the fields'
    // checks have to test the text.
    box->setInputMethodHints(Qt::ImhDigitsOnly);
    box->setReadOnly(readOnly);
    return box;
}

} // namespace

// Puts the description together without starting any request; the services are reached only when
// one of m.calls is run.
ModuleDescription caiModulo(std::shared_ptr<CaiServicios> services)
{
    ModuleDescription m;
    m.name = QStringLiteral("cai");
    m.paths = { QStringLiteral("/cai"), QStringLiteral("/cai/nuevo"), QStringLiteral("/cai/editar/"),
        QStringLiteral("/cai/ver/") };
    m.permissions = ModulePermissions::of(QStringLiteral("cai"));
    m.replaces = true;
    m.list.search = PagedListView::SearchTrigger::Enter;
    m.list.refreshCommand = true;
    // Column positions count from 0 in m.columns: 1 is "CAI" and 0 is "#". The widths follow the
    // same order, one for each of the eight columns, so moving a column means changing all three
    // settings.
    m.list.cardTitle = 1;
    m.list.cardHidden = { 0 };
    m.list.widths = { 50, 250, 150, 150, 130, 80, 110, 90 };
    // A card: "Ver" outlined and "Editar" filled, and no bar under the cards.
    m.list.cardButtons = true;
    m.list.footerOnCards = false;

    ModuleTexts &t = m.texts;
    t.listTitle = QStringLiteral("CAI");
    t.searchHint = QStringLiteral("Buscar CAI");
    t.totalNoun = QStringLiteral("CAI");
    t.emptyText = QStringLiteral("Sin registros de CAI");
    t.listFailure = QStringLiteral("Error cargando CAI: ");
    t.addText = QStringLiteral("Nuevo");
    t.createTitle = QStringLiteral("Crear CAI");
    t.editTitle = QStringLiteral("Editar CAI");
    t.saveText = QStringLiteral("Guardar");
    t.updateText = QStringLiteral("Guardar");
    t.leaveText = QStringLiteral("Volver");
    t.created = QStringLiteral("CAI creado correctamente");
    t.updated = QStringLiteral("CAI actualizado");
    // No lead-in for a failed save: the words from textoRechazo already begin with the field's
    // label where one was refused.
    t.createFailure = QString();
    t.updateFailure = QString();
    t.savedMaybe = QStringLiteral("el CAI pudo haberse guardado");
    t.loadFailure = QStringLiteral("Error cargando CAI: ");
    t.lookupFailure = QStringLiteral("Error cargando sucursales: ");
    t.detailTitle = QStringLiteral("Detalle CAI");
    t.notFound = QStringLiteral("No se pudo cargar el CAI");
    t.detailFailure = QStringLiteral("Error cargando CAI: ");

    m.columns = {
        { QStringLiteral("#"), caiTexto("id") },
        { QStringLiteral("CAI"), caiTexto("cai") },
        { QStringLiteral("Sucursal"), sucursalDe },
        { QStringLiteral("Prefijo"), caiTexto("prefijo") },
        { QStringLiteral("Rango"), rango },
        { QStringLiteral("Actual"), caiTexto("numero_actual") },
        { QStringLiteral("Fecha límite"), fechaDe },
        { QStringLiteral("Estado"), caiTexto("estado") },
    };

    // The last number is checked against what the first one holds: both
    // boxes of one form share this.
    const auto inicial = std::make_shared<QPointer<QLineEdit>>();
    m.fields = {
        { .key = QStringLiteral("sucursal_id"),
            .label = QStringLiteral("Sucursal"),
            .kind = ModuleField::Kind::Choice,
            .checks = { validators::required(QStringLiteral("Seleccione una sucursal")) },
            .options = sucursalChoices,
            .read = [](const Json &c) { return QVariant(readString(valueAt(c, "sucursal_id"))); } },
        { .key = QStringLiteral("cai"),
            .label = QStringLiteral("CAI"),
            .checks = { validators::required(QStringLiteral("Ingrese CAI")) } },
        { .key = QStringLiteral("fecha_limite"),
            .label = QStringLiteral("Fecha límite"),
            .kind = ModuleField::Kind::Custom,
            .checks = { validators::required(QStringLiteral("Seleccione la fecha límite")) },
            .make = [](bool) -> QWidget * {
                auto *fecha = new FechaTexto;
                fecha->setReadOnly(true);
                fecha->setOpensOnToday(true);
                // The year is that of today in Honduras, whatever zone the machine is set to, and
                // is taken anew each time a form is made. In 2025 the limits are 1 January 2024
                // and 1 January 2030.
                const int year = Clock::system()->hondurasToday().year();
                fecha->setLimits(QDate(year - 1, 1, 1), QDate(year + 5, 1, 1));
                return fecha;
            },
            .read = [](const Json &c) { return QVariant(readString(valueAt(c, "fecha_limite"))); } },
        { .key = QStringLiteral("prefijo"),
            .label = QStringLiteral("Prefijo"),
            .checks = { validators::required(QStringLiteral("Ingrese el prefijo")) } },
        { .key = QStringLiteral("numero_inicial"),
            .label = QStringLiteral("Número inicial"),
            .kind = ModuleField::Kind::Custom,
            .checks = { cai::inicialError },
            .make = [inicial](bool) -> QWidget * {
                // Each new form's box takes the place of the one before it in the shared pointer.
                // The QPointer turns null when its box is destroyed, so the check on the last
                // number never reads a dead widget.
                QLineEdit *box = numberBox();
                *inicial = box;
                return box;
            },
            .read = [](const Json &c) { return QVariant(readString(valueAt(c, "numero_inicial"))); } },
        { .key = QStringLiteral("numero_final"),
            .label = QStringLiteral("Número final"),
            .kind = ModuleField::Kind::Custom,
            .checks = { [inicial](const QString &typed) {
                // The first box is read when the check runs, so a later change to it counts.
                // Without a living box an empty text stands in, and only the test for a positive
                // number remains.
                return cai::finalError(typed, *inicial ? (*inicial)->text() : QString());
            } },
            .make = [](bool) -> QWidget * { return numberBox(); },
            .read = [](const Json &c) { return QVariant(readString(valueAt(c, "numero_final"))); } },
        { .key = QStringLiteral("numero_actual"),
            .label = QStringLiteral("Número actual"),
            .kind = ModuleField::Kind::Custom,
            .editOnly = true,
            .make = [](bool) -> QWidget * { return numberBox(true); },
            .read = [](const Json &c) { return QVariant(readString(valueAt(c, "numero_actual"))); } },
        { .key = QStringLiteral("estado"),
            .label = QStringLiteral("Estado"),
            .kind = ModuleField::Kind::Choice,
            .choices = { QStringLiteral("Activo"), QStringLiteral("Inactivo") },
            .startChoice = QStringLiteral("Activo"),
            .read = [](const Json &c) { return QVariant(readString(valueAt(c, "estado"))); } },
    };
    m.form.buttonsCentred = true;
    m.form.busyWhileSaving = true;

    m.detail.rows = {
        { QStringLiteral("ID"), caiTexto("id") },
        { QStringLiteral("Sucursal"), sucursalDe },
        { QStringLiteral("CAI"), caiTexto("cai") },
        { QStringLiteral("Fecha límite"), fechaDe },
        { QStringLiteral("Prefijo"), caiTexto("prefijo") },
        { QStringLiteral("Número inicial"), caiTexto("numero_inicial") },
        { QStringLiteral("Número final"), caiTexto("numero_final") },
        { QStringLiteral("Número actual"), caiTexto("numero_actual") },
        { QStringLiteral("Estado"), caiTexto("estado") },
    };

    // The calls hold the two services themselves and not the CaiServicios around them. Without
    // services the description still comes out whole, with its texts and fields, but its calls
    // hold null pointers and must not be run.
    const auto service = services ? services->cai : nullptr;
    const auto sucursales = services ? services->sucursales : nullptr;
    // These lambdas are plain functions that pass copies of their pointers to coroutines. A lambda
    // that was itself a coroutine would reach its captures through the closure, which may be gone
    // when it resumes. Only the search text is used, as the list has no pages.
    m.calls.list = [service](ListRequest r) { return lista(service, r.search); };
    m.calls.read = [service](qint64 id) { return uno(service, id); };
    m.calls.lookups = [sucursales] { return sucursalesLookup(sucursales); };
    // Both saves go through guardado, which gives back the stored record or throws the refusal in
    // its own words.
    m.calls.create = [service](ModuleValues v) { return guardado(service->crearCai(formularioCrearCai(datosDe(v)))); };
    m.calls.update = [service](qint64 id, ModuleValues v) {
        return guardado(service->editarCai(id, formularioEditarCai(datosDe(v))));
    };
    return m;
}

// Adds nothing of its own; the form's behaviour comes from ModuleCreate, driven by caiModulo.
CrearCaiScreen::CrearCaiScreen(std::shared_ptr<CaiServicios> services, Navigator navigator, QWidget *parent)
    : ModuleCreate(std::move(services), std::move(navigator), parent)
{
}

EditarCaiScreen::EditarCaiScreen(
    std::shared_ptr<CaiServicios> services, qint64 id, Navigator navigator, QWidget *parent)
    : ModuleEdit(std::move(services), id, std::move(navigator), parent)
{
}
