/*
 * Describes the currencies module as data, one ModuleDescription holding the paths, texts,
 * columns, form fields, detail rows and service calls from which its screens are made. The form's
 * values become a DatosMoneda in datos(), which create and update share, so both send the same
 * fields. The exchange rate is parsed by the same helper in its check and in datos(), so a text
 * accepted by the first is a number for the second. The default flag goes through predeterminada()
 * wherever it is shown or loaded, so the table, the detail and the edit form agree on it.
 */
#include "screens/contabilidad/monedas_screens.h"

#include "data/json_cast.h"
#include "screens/contabilidad/contabilidad_comun.h"
#include "services/monedas_service.h"

#include <QLineEdit>

using contabilidad::texto;

namespace monedas {

// The backend's flag may come in several JSON types, tested here from the strictest to the
// loosest. So true, 1 and "1" count as default, while false, 0 and the text "true" do not.
bool predeterminada(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() != 0;
    return readString(value) == QLatin1String("1");
}

// Returns the message to show, or an empty string when the rate is good. It answers for empty text
// as well, which is why the field lists no separate required check.
QString tasaError(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return QStringLiteral("Requerido");
    const std::optional<Json> tasa = contabilidad::numeroTecleado(text);
    if (!tasa)
        return QStringLiteral("Número inválido");
    // Written as "not above 0" rather than "0 or less" so that a NaN, for which each comparison is
    // false, would be refused too. A typed 0 stops here and 0.5 passes.
    if (!(tasa->get<double>() > 0))
        return QStringLiteral("Debe ser mayor a 0");
    return QString();
}

DatosMoneda datos(const ModuleValues &values)
{
    DatosMoneda d;
    d.nombre = values.text(QStringLiteral("nombre"));
    d.nombrePlural = values.text(QStringLiteral("nombre_plural"));
    d.simbolo = values.text(QStringLiteral("simbolo"));
    d.codigo = values.text(QStringLiteral("codigo"));
    // Kept as the Json that numeroTecleado() gives, not forced to a double, so an integer stays an
    // integer. Null stands for text that is no number, which tasaError() refuses in the form.
    d.tasaCambio = contabilidad::numeroTecleado(values.text(QStringLiteral("tasa_cambio"))).value_or(Json(nullptr));
    d.esPredeterminada = values.flag(QStringLiteral("es_predeterminada"));
    return d;
}

} // namespace monedas

namespace {

QString siNo(const Json &moneda)
{
    return monedas::predeterminada(valueAt(moneda, "es_predeterminada")) ? QStringLiteral("Sí") : QStringLiteral("No");
}

} // namespace

// The service is captured by value in each call, so the description keeps it alive for the
// screens.
ModuleDescription monedasModulo(std::shared_ptr<MonedasService> service)
{
    ModuleDescription m;
    m.name = QStringLiteral("monedas");
    m.paths = { QStringLiteral("/monedas"), QStringLiteral("/monedas/nueva"), QStringLiteral("/monedas/editar/"),
        QStringLiteral("/monedas/ver/") };
    m.permissions = ModulePermissions::of(QStringLiteral("monedas"));
    m.replaces = true;
    m.list.search = PagedListView::SearchTrigger::EachChange;
    m.list.form = contabilidad::pagina;
    // Runs before the module's own list settings; the clearing of editLocked below has to stay
    // after it, or whatever this call sets there would remain.
    contabilidad::tablaPaginada(m.list);
    // "Editar" only for a user who may edit.
    m.list.editLocked.clear();
    // Columns count from 0, so 2 is "Nombre", the title of a card. The widths below follow the
    // same order, one for each of the seven columns.
    m.list.cardTitle = 2;
    m.list.widths = { 60, 80, 160, 160, 80, 110, 120 };

    ModuleTexts &t = m.texts;
    t.listTitle = QStringLiteral("Monedas");
    t.searchHint = QStringLiteral("Buscar moneda... (código o nombre)");
    t.totalNoun = QStringLiteral("monedas");
    // The footer says "Total: 3", without the noun.
    t.footerNoun = QString();
    t.previousTip = QStringLiteral("Anterior");
    t.nextTip = QStringLiteral("Siguiente");
    t.listFailure = QStringLiteral("Error al obtener monedas: ");
    t.addText = QStringLiteral("Nueva");
    t.confirmTitle = QStringLiteral("Eliminar moneda");
    t.confirmFor = module_frame::questionNaming("nombre");
    t.deleted = QStringLiteral("Moneda eliminada");
    t.createTitle = QStringLiteral("Nueva Moneda");
    t.editTitle = QStringLiteral("Editar Moneda");
    t.created = QStringLiteral("Moneda creada");
    t.updated = QStringLiteral("Moneda actualizada");
    t.createFailure = QStringLiteral("Error al crear: ");
    t.updateFailure = QStringLiteral("Error al actualizar: ");
    t.savedMaybe = QStringLiteral("la moneda pudo haberse guardado");
    t.loadFailure = QStringLiteral("Error al cargar: ");
    t.detailTitle = QStringLiteral("Ver Moneda");
    t.notFound = QStringLiteral("No se pudo cargar la moneda");
    t.detailFailure = QStringLiteral("Error al cargar: ");

    m.columns = {
        { QStringLiteral("#"),
            [](const Json &c) {
                // An id that does not read as an integer shows "-" instead of a misleading number.
                const std::optional<qint64> id = readInt(valueAt(c, "id"));
                return id ? QString::number(*id) : QStringLiteral("-");
            } },
        { QStringLiteral("Código"), texto("codigo") },
        { QStringLiteral("Nombre"), texto("nombre") },
        { QStringLiteral("Plural"), texto("nombre_plural") },
        { QStringLiteral("Símbolo"), texto("simbolo") },
        { QStringLiteral("Tasa Cambio"), texto("tasa_cambio"), Qt::AlignRight | Qt::AlignVCenter },
        { QStringLiteral("Predeterminada"), siNo },
    };
    m.fields = {
        { .key = QStringLiteral("nombre"),
            .label = QStringLiteral("Nombre (singular)"),
            .checks = { validators::required(QStringLiteral("Requerido")) } },
        { .key = QStringLiteral("nombre_plural"), .label = QStringLiteral("Nombre en plural (ej: Lempiras, Dólares)") },
        { .key = QStringLiteral("simbolo"), .label = QStringLiteral("Símbolo (ej: L, $, US$)") },
        { .key = QStringLiteral("codigo"),
            .label = QStringLiteral("Código (ej: HNL, USD)"),
            .checks = { validators::required(QStringLiteral("Requerido")) } },
        { .key = QStringLiteral("tasa_cambio"),
            .label = QStringLiteral("Tasa de cambio"),
            .kind = ModuleField::Kind::Custom,
            .checks = { monedas::tasaError },
            .make = [](bool edit) -> QWidget * {
                // Only a new currency starts at a proposed rate; in the edit form the field starts
                // empty and gets the stored rate through the read function below.
                auto *tasa = new QLineEdit(edit ? QString() : QStringLiteral("1.00"));
                tasa->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
                return tasa;
            },
            .read = [](const Json &c) { return QVariant(readString(valueAt(c, "tasa_cambio"))); } },
        { .key = QStringLiteral("es_predeterminada"),
            .kind = ModuleField::Kind::Check,
            .checkText = QStringLiteral("Es predeterminada"),
            .checkedAtStart = false,
            .read = [](const Json &c) { return QVariant(monedas::predeterminada(valueAt(c, "es_predeterminada"))); } },
    };
    m.form.buttonsCentred = true;

    m.detail.rows = {
        { QStringLiteral("Nombre (singular)"), texto("nombre") },
        { QStringLiteral("Nombre (plural)"), texto("nombre_plural") },
        { QStringLiteral("Símbolo"), texto("simbolo") },
        { QStringLiteral("Código"), texto("codigo") },
        { QStringLiteral("Tasa de cambio"), texto("tasa_cambio") },
        { QStringLiteral("Predeterminada"), siNo },
    };
    m.detail.backButton = true;

    // The search text goes to the service together with the page, so the filtering covers the
    // whole list and not just the rows on screen.
    m.calls.list = [service](ListRequest r) { return service->obtenerMonedas(r.search, r.page); };
    m.calls.read = [service](qint64 id) { return service->obtenerMoneda(id); };
    m.calls.create = [service](ModuleValues v) { return service->crearMoneda(monedas::datos(v)); };
    m.calls.update = [service](qint64 id, ModuleValues v) { return service->actualizarMoneda(id, monedas::datos(v)); };
    m.calls.remove = [service](qint64 id) { return service->eliminarMoneda(id); };
    return m;
}
