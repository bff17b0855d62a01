/*
 * Describes the supplies list and its create and edit forms as data and functions for the module
 * pages. Small coroutines wrap the services and check replies with the rules of insumos_lectura;
 * insumosModulo puts them in m.calls beside the texts, columns and card settings. The two form
 * descriptions start from that same one and add their own texts and fields. A save goes from the
 * field values through mapaInsumo to the create or update request, and raises unless the reply is
 * a success.
 */
#include "screens/insumos/insumos_screens.h"

#include "data/json_cast.h"
#include "screens/insumos/insumos_lectura.h"
#include "services/categorias_service.h"
#include "services/insumos_service.h"
#include "services/unidades_service.h"
#include "ui/frames/card_delegate.h"
#include "ui/style_roles.h"

#include <QLineEdit>

InsumosServicios::InsumosServicios(std::shared_ptr<ApiClient> client)
    : insumos(std::make_shared<InsumosService>(client))
    , categorias(std::make_shared<CategoriasService>(client))
    , unidades(std::make_shared<UnidadesService>(client))
{
}

namespace {

const QString requerido = QStringLiteral("Campo requerido");

// These coroutines take their parameters by value: the copies live in the coroutine across the
// wait, where an object referred to in the caller could be gone. The reply goes back unchecked
// here; insumos::pagina, set as m.list.form, is what gives it the list's shape.
QCoro::Task<Json> listar(std::shared_ptr<InsumosService> service, ListRequest request)
{
    co_return co_await service->obtenerInsumos(request.typedSearch, request.page, insumos::porPagina);
}

QCoro::Task<Json> leer(std::shared_ptr<InsumosService> service, qint64 id)
{
    co_return insumos::registroDe(co_await service->obtenerInsumo(id));
}

// The two catalogs, one after the other, each its first 500 entries.
QCoro::Task<Json> catalogos(std::shared_ptr<CategoriasService> categorias, std::shared_ptr<UnidadesService> unidades)
{
    // The second request is sent after the first has ended, so a failure of the first leaves the
    // second unsent.
    const Json cats = co_await categorias->listarCategorias(insumos::catalogoMaximo);
    const Json units = co_await unidades->listarUnidades(insumos::catalogoMaximo);
    const auto listOf = [](const Json &page) {
        const Json &data = valueAt(page, "data");
        return data.is_array() ? data : Json::array();
    };
    // The keys are the ones insumos::categorias and insumos::unidades look up. The lists are
    // copies, since cats and units end with this coroutine.
    co_return Json { { "categorias", listOf(cats) }, { "unidades", listOf(units) } };
}

QCoro::Task<Json> crear(std::shared_ptr<InsumosService> service, Json map)
{
    // A refused write comes back from the service as a reply too, so exigirExito has to turn it
    // into an error; without it a refusal would pass for a save. The method and path given here
    // serve that error.
    co_return insumos::exigirExito(
        co_await service->crearInsumo(map), QStringLiteral("POST"), QStringLiteral("/insumos/store"));
}

QCoro::Task<Json> actualizar(std::shared_ptr<InsumosService> service, qint64 id, Json map)
{
    co_return insumos::exigirExito(co_await service->actualizarInsumo(id, map), QStringLiteral("POST"),
        QStringLiteral("/insumos/update/") + QString::number(id));
}

// The reply's body is dropped: ending without an error is the only sign of success.
QCoro::Task<void> eliminar(std::shared_ptr<InsumosService> service, qint64 id)
{
    insumos::exigirExito(co_await service->eliminarInsumo(id), QStringLiteral("DELETE"),
        QStringLiteral("/insumos/") + QString::number(id));
}

// The map is built before the first wait: a chosen id that is not whole fails the save.
QCoro::Task<Json> guardar(std::shared_ptr<InsumosService> service, std::optional<qint64> id, ModuleValues values)
{
    Json map = insumos::mapaInsumo(values);
    if (id)
        co_return co_await actualizar(std::move(service), *id, std::move(map));
    co_return co_await crear(std::move(service), std::move(map));
}

// The widget is built later by field.make, so the lambda owns copies of the hint and the starting
// text. Both apply to a new record; for an edit the line is made empty, and the record's value
// comes through the field's read function, which campos sets.
ModuleField lineField(const QString &key, const QString &label, QString hint, QString start, QList<Validator> checks,
    Qt::InputMethodHints hints = Qt::ImhNone)
{
    ModuleField field { .key = key, .label = label, .kind = ModuleField::Kind::Custom, .checks = std::move(checks) };
    field.make = [hint = std::move(hint), start = std::move(start), hints](bool edit) -> QWidget * {
        auto *line = new QLineEdit;
        line->setInputMethodHints(hints);
        if (!edit) {
            line->setPlaceholderText(hint);
            line->setText(start);
        }
        return line;
    };
    return field;
}

// An empty result means valid. Blank text passes because the required check beside it reports that
// case in its own words. The test uses the same insumos::numero that mapaInsumo converts with, so
// "12.5" is accepted and sent as 12.5, while "12,5" is refused.
Validator numeroValido()
{
    return [](const QString &value) {
        return value.trimmed().isEmpty() || insumos::numero(value) ? QString()
                                                                   : QStringLiteral("Ingresa un número válido");
    };
}

// The form's fields; the stock's label is the form's own.
QList<ModuleField> campos(const QString &stockLabel)
{
    // The field keys are also what mapaInsumo reads the values by, so a key changed here has to
    // change there.
    ModuleField nombre = lineField(QStringLiteral("nombre"), QStringLiteral("Nombre del Insumo"),
        QStringLiteral("Ej: Bolsas plásticas pequeñas"), QString(), { validators::required(requerido) });
    nombre.read = [](const Json &record) { return QVariant(readString(valueAt(record, "nombre"))); };
    ModuleField categoria { .key = QStringLiteral("categoria_id"),
        .label = QStringLiteral("Categoría"),
        .kind = ModuleField::Kind::Choice,
        .checks = { validators::required(requerido) },
        .firstByDefault = true,
        .options = insumos::categorias };
    ModuleField unidad { .key = QStringLiteral("unidad_id"),
        .label = QStringLiteral("Unidad de Medida"),
        .kind = ModuleField::Kind::Choice,
        .checks = { validators::required(requerido) },
        .firstByDefault = true,
        .options = insumos::unidades };
    ModuleField stock = lineField(QStringLiteral("stock_actual"), stockLabel, QStringLiteral("0"), QStringLiteral("0"),
        { validators::required(requerido), numeroValido() }, Qt::ImhFormattedNumbersOnly);
    // A record without a stock gives "0", the same as a new form, so the required check doesn't
    // stop an edit that leaves it alone.
    stock.read = [](const Json &record) {
        const Json &value = valueAt(record, "stock_actual");
        return QVariant(value.is_null() ? QStringLiteral("0") : readString(value));
    };
    return { nombre, categoria, unidad, stock };
}

// Asks the same rule as pillTexto, so the colour and the words agree.
CellLook pillLook(const Json &row)
{
    return { style_roles::color(insumos::esStockBajo(row) ? style_roles::Tone::Warning : style_roles::Tone::Success),
        true };
}

} // namespace

ModuleDescription insumosModulo(std::shared_ptr<InsumosServicios> services)
{
    ModuleDescription m;
    m.name = QStringLiteral("insumos");
    m.paths = { QStringLiteral("/insumos"), QStringLiteral("/insumos/nuevo"), QStringLiteral("/insumos/editar/"),
        QString() };
    m.permissions = ModulePermissions::of(QStringLiteral("insumos"));
    // Every user who can open the list may ask to delete: the backend decides.
    m.permissions.eliminar.clear();
    m.list.search = PagedListView::SearchTrigger::EachChange;
    m.list.form = insumos::pagina;
    m.list.strictPaging = false;
    m.list.refreshCommand = true;
    m.list.stepBackWhenEmptied = true;
    m.list.editLocked = QStringLiteral("Sin permiso para editar insumos");
    // The column numbers count from 0 in m.columns below: 1 is Categoría, 2 Unidad, 3 Stock.
    // Adding or moving a column shifts them, and cardHidden and the widths with them.
    m.list.cardLines = {
        { .column = 1, .label = QStringLiteral("Categoria: "), .value = insumos::categoriaDe },
        { .column = 2, .label = QStringLiteral("Unidad: "), .value = insumos::unidadChip },
        { .column = 3, .label = QString(), .value = insumos::pillTexto },
    };
    m.list.cardHidden = { 4 }; // the date goes under the name
    m.list.widths = { 180, 120, 90, 165, 95 };
    // A card per supply at every width; the pagination bar, its pager in the
    // middle (under the total below 640 pixels), only while the page has rows.
    m.list.body = ModuleListLook::Body::Cards;
    m.list.pagerInMiddle = true;
    m.list.stackFooterBelow = 640;
    m.list.footerWithoutRows = false;
    m.list.cardActionsMenu = true;

    ModuleTexts &t = m.texts;
    t.listTitle = QStringLiteral("Gestión de Insumos");
    t.searchHint = QStringLiteral("Buscar insumo...");
    t.totalNoun = QStringLiteral("insumos");
    t.emptyText = QStringLiteral("No hay insumos disponibles");
    t.listFailure = QStringLiteral("Error al cargar insumos: ");
    t.addText = QStringLiteral("Nuevo Insumo");
    t.confirmTitle = QStringLiteral("Eliminar Insumo");
    t.confirmText = QStringLiteral("¿Estás seguro de que deseas eliminar este insumo?");
    t.deleted = QStringLiteral("Insumo eliminado");
    t.deleteFailure = QStringLiteral("Error al eliminar: ");
    t.savedMaybe = QStringLiteral("el insumo pudo haberse guardado");
    t.loadFailure = QStringLiteral("Error al cargar insumo: ");
    t.lookupFailure = QStringLiteral("Error cargando catálogos: ");

    m.columns = {
        { QStringLiteral("Nombre"), [](const Json &r) { return readString(valueAt(r, "nombre")); } },
        { QStringLiteral("Categoría"), insumos::categoriaDe },
        { QStringLiteral("Unidad"), insumos::unidadChip },
        { QStringLiteral("Stock"), insumos::pillTexto, Qt::AlignLeft | Qt::AlignVCenter, pillLook },
        { QStringLiteral("Actualizado"), insumos::fechaDe },
    };

    if (!services)
        return m; // read for its paths and names only
    const std::shared_ptr<InsumosService> insumosService = services->insumos;
    // Each lambda just starts a coroutine and gives it its own copy of the service, so the work
    // doesn't depend on the lambda or on services still existing while it waits.
    m.calls.list = [insumosService](ListRequest r) { return listar(insumosService, std::move(r)); };
    m.calls.read = [insumosService](qint64 id) { return leer(insumosService, id); };
    m.calls.create = [insumosService](ModuleValues v) { return guardar(insumosService, std::nullopt, std::move(v)); };
    m.calls.update = [insumosService](qint64 id, ModuleValues v) { return guardar(insumosService, id, std::move(v)); };
    m.calls.remove = [insumosService](qint64 id) { return eliminar(insumosService, id); };
    m.calls.lookups = [categorias = services->categorias, unidades = services->unidades] {
        return catalogos(categorias, unidades);
    };
    return m;
}

InsumosScreen::InsumosScreen(std::shared_ptr<InsumosServicios> services, const AuthService *session,
    Navigator navigator, const QVariant &extra, QWidget *parent)
    : ModuleList(std::move(services), session, std::move(navigator), extra, parent)
{
    CardDelegate *cards = list()->cardDelegate();
    // The tile follows the same low-stock rule as the pill, but in the Danger tone where the pill
    // uses Warning.
    cards->setTile([](const Json &row) {
        return insumos::esStockBajo(row)
            ? CardDelegate::Tile { QStringLiteral("warning"), style_roles::Tone::Danger }
            : CardDelegate::Tile { QStringLiteral("inventory"), style_roles::Tone::Success };
    });
    cards->setSubtitle([](const Json &row) { return QStringLiteral("Actualizado: ") + insumos::fechaDe(row); });
}

// Null services are allowed here too and give the texts and fields without the calls. "Stock
// Inicial" is just the label: the value is sent as "stock_actual", as in the edit form.
ModuleDescription crearInsumoModulo(std::shared_ptr<InsumosServicios> services)
{
    ModuleDescription m = insumosModulo(std::move(services));
    m.texts.createTitle = QStringLiteral("Crear Insumo");
    m.texts.saveText = QStringLiteral("Guardar Insumo");
    m.texts.created = QStringLiteral("Insumo creado correctamente");
    m.texts.createFailure = QStringLiteral("Error al crear insumo: ");
    m.fields = campos(QStringLiteral("Stock Inicial"));
    return m;
}

// Differs from the create form in its texts and the stock's label; the field keys, the checks and
// the calls are the same.
ModuleDescription editarInsumoModulo(std::shared_ptr<InsumosServicios> services)
{
    ModuleDescription m = insumosModulo(std::move(services));
    m.texts.editTitle = QStringLiteral("Editar Insumo");
    m.texts.updateText = QStringLiteral("Guardar Cambios");
    m.texts.updated = QStringLiteral("Insumo actualizado");
    m.texts.updateFailure = QStringLiteral("Error al actualizar: ");
    m.fields = campos(QStringLiteral("Stock Actual"));
    return m;
}
