/*
 * Describes the taxes module as data: paths, texts, columns, form fields and service calls are
 * gathered in one ModuleDescription from which the list and form screens are made. A list reply is
 * reshaped by pagina(), while a single tax is unwrapped by impuestosRegistroDe() before the edit
 * form reads its fields. The percentage travels both ways: porcentajeTexto() turns the stored
 * value into text for the table, the cards and the form, and porcentaje() turns typed text into a
 * number, first as the form's check and then as the value sent.
 */
#include "screens/contabilidad/impuestos_screens.h"

#include "data/app_error.h"
#include "data/json_cast.h"
#include "screens/common/lineas_editor.h"
#include "screens/contabilidad/contabilidad_comun.h"
#include "services/impuestos_service.h"

#include <cmath>

namespace impuestos {

// Takes the rows over unchanged and builds a new "meta" with the three paging keys. Seven rows
// without paging keys give page 1 of 1 with a total of 7. A reply whose "data" is no array throws,
// so that it is not taken for an empty list.
Json pagina(const Json &servicePage)
{
    const Json &data = valueAt(servicePage, "data");
    if (!data.is_array())
        throw DataError(QStringLiteral("La respuesta no trae una lista"));
    const Json &meta = valueAt(servicePage, "meta");
    const auto entero = [&meta](std::string_view key, qint64 fallback) -> qint64 {
        const Json &value = valueAt(meta, key);
        if (value.is_null())
            return fallback;
        // The JSON type decides, not the value: 2 passes, while 2.0 and the text "2" both throw.
        if (!value.is_number_integer())
            throw DataError(QStringLiteral("La paginación no trae números enteros"));
        return value.get<qint64>();
    };
    Json page = Json::object();
    page["data"] = data;
    page["meta"] = Json { { "current_page", entero("current_page", 1) }, { "last_page", entero("last_page", 1) },
        { "total", entero("total", qint64(data.size())) } };
    return page;
}

// Trims, turns commas into points and parses, so " 12,5 " is read as 12.5. Infinity and NaN are
// turned away after parsing because JSON has no number for them.
std::optional<double> porcentaje(const QString &typed)
{
    QString text = typed.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<double> value = parseDoubleText(text);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

// A JSON float goes through the decimal formatter; integers and texts go through readString(), so
// a stored "15.00" keeps its zeros.
QString porcentajeTexto(const Json &value)
{
    if (value.is_number_float())
        return lineas_editor::decimalText(value.get<double>());
    return readString(value);
}

} // namespace impuestos

namespace {

QString porcentajeColumna(const Json &impuesto)
{
    // Null is tested before the sign is added; otherwise a tax without a percentage would not show
    // as a plain "-".
    const Json &value = valueAt(impuesto, "porcentaje");
    return value.is_null() ? QStringLiteral("-") : impuestos::porcentajeTexto(value) + QLatin1Char('%');
}

QString activoTexto(const Json &impuesto)
{
    return contabilidad::activo(valueAt(impuesto, "activo")) ? QStringLiteral("Activo") : QStringLiteral("Inactivo");
}

// A green check for an active tax, a red cancel mark for any other.
std::optional<CellIcon> activoIcono(const Json &impuesto)
{
    if (contabilidad::activo(valueAt(impuesto, "activo")))
        return CellIcon { QStringLiteral("check_circle"), style_roles::Tone::Success };
    return CellIcon { QStringLiteral("cancel"), style_roles::Tone::Danger };
}

// The tax of a show reply: the record itself, or the one wrapped in "data".
QCoro::Task<Json> impuestosRegistroDe(QCoro::Task<Json> reply)
{
    // The task is a by-value parameter, so the coroutine's frame owns it for as long as the wait
    // lasts.
    co_return contabilidad::registro(co_await std::move(reply));
}

} // namespace

// The call lambdas each hold a copy of the shared pointer, which keeps the service alive as long
// as the description or a copy of it exists.
ModuleDescription impuestosModulo(std::shared_ptr<ImpuestosService> service)
{
    ModuleDescription m;
    m.name = QStringLiteral("impuestos");
    // The paths go list, create, edit, detail; the empty last one stands for the detail that taxes
    // do not have.
    m.paths = { QStringLiteral("/impuestos"), QStringLiteral("/impuestos/nuevo"), QStringLiteral("/impuestos/editar/"),
        QString() };
    m.permissions = ModulePermissions::of(QStringLiteral("impuestos"));
    m.replaces = true;
    m.list.form = impuestos::pagina;
    // Column numbers count from 0 in the order of m.columns: 1 is the name, 2 the percentage, 3
    // the state. Moving a column means changing these numbers and the widths too.
    m.list.cardTitle = 1;
    // The state is the icon at the end of the name's line.
    m.list.cardHidden = { 0, 3 };
    m.list.cardTitleIcon = 3;
    m.list.cardLines = { { .column = 2, .label = QStringLiteral("Porcentaje: "), .value = porcentajeColumna } };
    m.list.widths = { 60, 260, 90, 90 };
    // The heading row in the brand's indigo; the cards with the buttons
    // "Editar" and "Eliminar" show the page loaded without total or pager.
    m.list.headerTint = PagedListView::Options::Tint::Brand;
    m.list.cardButtons = true;
    m.list.footerOnCards = false;
    m.list.commandsAtRight = true;

    ModuleTexts &t = m.texts;
    t.listTitle = QStringLiteral("Impuestos");
    t.totalNoun = QStringLiteral("impuestos");
    t.listFailure = QStringLiteral("Error al obtener impuestos: ");
    t.addText = QStringLiteral("Nuevo Impuesto");
    t.addTextNarrow = QStringLiteral("Nuevo");
    t.confirmText = QStringLiteral("¿Seguro que deseas eliminar este impuesto? Puede estar relacionado a productos.");
    t.deleted = QStringLiteral("Impuesto eliminado");
    t.createTitle = QStringLiteral("Nuevo Impuesto");
    t.editTitle = QStringLiteral("Editar Impuesto");
    t.created = QStringLiteral("Impuesto creado");
    t.updated = QStringLiteral("Impuesto actualizado");
    t.createFailure = QStringLiteral("Error al crear impuesto: ");
    t.updateFailure = QStringLiteral("Error al actualizar impuesto: ");
    t.savedMaybe = QStringLiteral("el impuesto pudo haberse guardado");
    t.loadFailure = QStringLiteral("Error al cargar impuesto: ");

    m.columns = {
        { QStringLiteral("#"), [](const Json &i) { return readString(valueAt(i, "id")); } },
        { QStringLiteral("Nombre"), [](const Json &i) { return readString(valueAt(i, "nombre")); } },
        { QStringLiteral("%"), porcentajeColumna, Qt::AlignRight | Qt::AlignVCenter },
        { .header = QStringLiteral("Activo"), .display = activoTexto, .icon = activoIcono, .iconAlone = true },
    };
    m.fields = {
        { .key = QStringLiteral("nombre"),
            .label = QStringLiteral("Nombre"),
            .checks = { validators::required(QStringLiteral("Requerido")) } },
        { .key = QStringLiteral("porcentaje"),
            .label = QStringLiteral("Porcentaje (%)"),
            .checks = { validators::required(QStringLiteral("Requerido")) },
            .hints = Qt::ImhFormattedNumbersOnly,
            .read = [](const Json &i) { return QVariant(impuestos::porcentajeTexto(valueAt(i, "porcentaje"))); } },
        { .key = QStringLiteral("activo"),
            .kind = ModuleField::Kind::Check,
            .checkText = QStringLiteral("Activo"),
            .read = [](const Json &i) { return QVariant(contabilidad::activo(valueAt(i, "activo"))); } },
    };
    // The message returned by m.check belongs to this field; an empty string means that the
    // percentage can be read.
    m.checkField = QStringLiteral("porcentaje");
    m.check = [](const ModuleValues &v) {
        return impuestos::porcentaje(v.raw(QStringLiteral("porcentaje"))) ? QString()
                                                                          : QStringLiteral("Porcentaje inválido");
    };

    // The 0 stands in only for text that porcentaje() cannot read, which m.check has already
    // answered with "Porcentaje inválido".
    const auto porcentajeDe
        = [](const ModuleValues &v) { return impuestos::porcentaje(v.raw(QStringLiteral("porcentaje"))).value_or(0); };
    m.calls.list = [service](ListRequest r) { return service->listarImpuestos(r.page); };
    m.calls.read = [service](qint64 id) { return impuestosRegistroDe(service->obtenerImpuesto(id)); };
    m.calls.create = [service, porcentajeDe](ModuleValues v) {
        return service->crearImpuesto(
            v.text(QStringLiteral("nombre")), porcentajeDe(v), v.flag(QStringLiteral("activo")));
    };
    m.calls.update = [service, porcentajeDe](qint64 id, ModuleValues v) {
        return service->actualizarImpuesto(
            id, v.text(QStringLiteral("nombre")), porcentajeDe(v), v.flag(QStringLiteral("activo")));
    };
    m.calls.remove = [service](qint64 id) { return service->eliminarImpuesto(id); };
    return m;
}
