/*
 * Builds the product list in its plain and its global form and keeps the filters, the list and the
 * row actions in step. The constructor works out who is looking, turns the link into m_filtros,
 * copies those into the list's state and then asks for the lookups, so the first page is requested
 * with the right branch. m_filtros is the shared record: setFiltro and the search field write it,
 * while the stock totals, the detail link, the export and the projection read it. Row actions are
 * rebuilt from the current rights after a page is shown, and replies arrive through launchGuarded
 * callbacks.
 */
#include "screens/productos/productos_screen.h"

#include "core/auth_service.h"
#include "core/guarded_launch.h"
#include "data/formatters.h"
#include "data/json_cast.h"
#include "screens/common/history_dialog.h"
#include "screens/productos/producto_form_parts.h"
#include "screens/productos/productos_dialogs.h"
#include "screens/productos/stock_dialogs.h"
#include "services/empresa_service.h"
#include "services/productos_service.h"
#include "ui/confirm_dialog.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/confirm_delete.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/paged_list_view.h"
#include "ui/frames/standard_actions.h"
#include "ui/frames/table_cells.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace productos;

namespace {

// An empty filter is sent as "all", so a cleared choice asks for the whole list instead of passing
// an empty value.
QString orAll(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("all") : value;
}

// A page of products with the list's filters; holds the service by value.
QCoro::Task<Json> fetchProductos(std::shared_ptr<ProductosService> service, ListRequest r)
{
    // The order is passed without orAll because "all" is not one of the orders. The shared pointer
    // and the request are coroutine parameters taken by value, so they live in the coroutine frame
    // while the reply is awaited.
    co_return co_await service->obtenerProductos(orAll(r.filter(QStringLiteral("categoria"))),
        r.filter(QStringLiteral("orden")), r.page, orAll(r.filter(QStringLiteral("sucursal"))), r.typedSearch,
        orAll(r.filter(QStringLiteral("marca"))));
}

// As with the other fetches here, the service is a by-value parameter: the frame keeps it alive
// across the await even if the screen goes first.
QCoro::Task<Json> fetchEmpresa(std::shared_ptr<EmpresaService> service)
{
    co_return co_await service->obtenerEmpresa();
}

QCoro::Task<void> deleteProducto(std::shared_ptr<ProductosService> service, qint64 id)
{
    co_await service->eliminarProducto(id);
}

// The id is taken as text by value, since the caller passes a temporary that is gone by the time
// the reply comes.
QCoro::Task<QList<HistoryEntry>> fetchHistorial(std::shared_ptr<ProductosService> service, QString id)
{
    co_return co_await service->listarHistorial(id);
}

// The box is made without a parent; the filters panel receives it right after in each use. The
// object name is the filter's key, or "vista" for the view box, which filters nothing.
QComboBox *choiceBox(const QString &name)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    return box;
}

// The list a lookup reply holds under `key`: empty when missing, a failure
// when it is there and no list.
Json listIn(const Json &reply, const char *key)
{
    // Missing and null both count as "no entries", so a reply lacking one list still fills the
    // other boxes. Another type, such as a text or an object, throws, and loadLookups turns that
    // into its message.
    const Json &value = valueAt(reply, key);
    if (value.is_null())
        return Json::array();
    if (!value.is_array())
        throw PlainError(QStringLiteral("Respuesta invalida del servidor"));
    return value;
}

// Low leaves the switch by break and gets the Danger tone at the end. With no default label, the
// compiler can point out a state added later and not handled here.
style_roles::Tone toneOf(StockState state)
{
    switch (state) {
    case StockState::Unlimited:
        return style_roles::Tone::Info;
    case StockState::NotCounted:
        return style_roles::Tone::Muted;
    case StockState::Enough:
        return style_roles::Tone::Success;
    case StockState::Low:
        break;
    }
    return style_roles::Tone::Danger;
}

// A product's card: the stock tile, the name cut at 60 and the description,
// then the chips, wrapping; the ones without a name to show are left out.
void describeCards(CardDelegate *cards, int columns, bool global, const std::function<bool()> &totals)
{
    cards->setTile([](const Json &r) {
        // The icon tells services from goods, while the tile's colour follows the stock state.
        const StockState state = stockStateOf(r);
        CardDelegate::Tile tile { tipoOf(r) == QLatin1String("Servicio") ? QStringLiteral("build")
                                                                         : QStringLiteral("inventory_2"),
            toneOf(state) };
        // An uncounted product has a muted tile, but its icon still takes a colour from the raw
        // figure: a service with existencias 12 gets the Success tone, a product holding -1 gets
        // Danger.
        if (state == StockState::NotCounted)
            tile.iconTone = existencias(r) >= 10 ? style_roles::Tone::Success : style_roles::Tone::Danger;
        return tile;
    });
    cards->setTitle([](const Json &r) { return limitChars(readString(valueAt(r, "nombre")), 60); });
    cards->setSubtitle([](const Json &r) { return readString(valueAt(r, "descripcion")).trimmed(); });
    // No line per column: the chips follow the title, without a divider.
    QList<int> hidden;
    // Each column index is hidden, so the count passed in must include the columns added at the
    // end, the actions column among them.
    for (int column = 0; column < columns; ++column)
        hidden << column;
    cards->setHiddenColumns(hidden);
    cards->setChipsDivider(false);
    // totals is copied into the lambda. The parameter is a reference to a temporary std::function
    // made at the call, and the cards ask for their chips long after that call has returned.
    cards->setChips([global, totals](const Json &r) {
        QList<CardDelegate::Chip> chips = {
            { QStringLiteral("sell"), QStringLiteral("Precio"),
                QStringLiteral("L. ") + Formatters::formatMoney(valueAt(r, "precio")) },
            { QStringLiteral("shopping_cart"), QStringLiteral("Costo"),
                QStringLiteral("L. ") + Formatters::formatMoney(valueAt(r, "precio_compra")) },
            { QStringLiteral("inventory"), totals() ? QStringLiteral("Stock total") : QStringLiteral("Stock"),
                stockChip(r, totals()) },
        };
        // Outside the global lookup the branch chip is left out, just as the table has no branch
        // column there.
        if (global)
            chips.append({ QStringLiteral("store"), QStringLiteral("Sucursales"), branchSummary(r) });
        // The name functions give "-" when a record has no name, and that mark is what drops the
        // chip. A change to the mark in nameOr has to be made here too. Labels are read as UTF-8
        // because of "Categoría".
        const auto named = [&chips, &r](const char *icon, const char *label, QString (*name)(const Json &)) {
            if (const QString text = name(r); text != QLatin1String("-"))
                chips.append({ QLatin1String(icon), QString::fromUtf8(label), text });
        };
        named("category", "Categoría", &categoryName);
        named("label", "Marca", &brandName);
        named("percent", "Impuesto", &taxName);
        return chips;
    });
}

} // namespace

ProductosScreen::ProductosScreen(Deps deps, bool global, const QUrlQuery &link, QWidget *parent)
    : QWidget(parent)
    , m_deps(std::move(deps))
    , m_global(global)
{
    setObjectName(global ? QStringLiteral("productosConsultaGlobal") : QStringLiteral("productos"));
    // Without a session the viewer stays a non-administrator with no branch, the case in which
    // holdsFirstLoad makes the plain list wait for the lookups.
    if (m_deps.session) {
        m_viewer.admin = m_deps.session->hasRole(QStringLiteral("Admin"));
        const auto &user = m_deps.session->user();
        // Branch ids are compared and sent as text throughout the filters, so the number is
        // converted once here.
        if (user && user->sucursalId)
            m_viewer.branch = QString::number(*user->sucursalId);
    }
    m_viewer.global = global;
    // m_viewer must be complete by now: startFilters reads its admin, branch and global fields to
    // decide whether the link's branch counts at all.
    m_link = linkOf(link);
    m_filtros = startFilters(m_viewer, m_link);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(global ? QStringLiteral("Consulta Global de Productos") : QStringLiteral("Productos"), this);
    if (global) {
        // The navigator is captured by value, so the action does not reach through the screen
        // while the navigation is replacing it.
        bar->setBackAction([nav = m_deps.nav] { nav.replace(QStringLiteral("/productos")); });
        bar->backAction()->setToolTip(QStringLiteral("Volver a productos"));
    }
    layout->addWidget(bar);

    PagedListView::Options options;
    options.state.searchKey = QStringLiteral("busqueda");
    options.texts.searchHint = QStringLiteral("Buscar producto...");
    options.texts.emptyText = QStringLiteral("No hay productos disponibles");
    options.texts.totalNoun = QStringLiteral("productos");
    options.texts.failurePrefix = QStringLiteral("Error al obtener productos: ");
    options.search = PagedListView::SearchTrigger::Enter;
    options.searchAsSubmitted = true;
    options.searchWidth = 250;
    options.alwaysShowScrollBars = true;
    options.cardActionsMenu = true;
    // The table's heading row on the secondary colour, its footer's pager in
    // the middle; under the cards the total, its buttons and the pager stand
    // one under the other.
    options.headerTint = PagedListView::Options::Tint::Secondary;
    options.pagerInMiddle = true;
    options.stackFooterOnCards = true;

    // Decides whether stock is shown summed over the branches. It reads m_filtros each time a cell
    // or card is drawn, so choosing another branch changes the figures without rebuilding the
    // columns.
    const auto totals = [this] { return m_global || m_filtros.sucursal == QLatin1String(todas); };
    // The positions matter further down: the subtitle delegate is set on column 1, the name, and
    // the widths cover columns 0 to 5. A column put in before these shifts both.
    QList<JsonColumn> columns = {
        { QStringLiteral("#"), [](const Json &r) { return readString(valueAt(r, "id")); } },
        { QStringLiteral("Nombre"), [](const Json &r) { return limitChars(readString(valueAt(r, "nombre")), 255); } },
        { QStringLiteral("Código"), [](const Json &r) { return readString(valueAt(r, "codigo_barra")); } },
        { QStringLiteral("Costo"),
            [](const Json &r) { return QStringLiteral("L. ") + Formatters::formatMoney(valueAt(r, "precio_compra")); },
            Qt::AlignRight | Qt::AlignVCenter },
        { QStringLiteral("Precio"),
            [](const Json &r) { return QStringLiteral("L. ") + Formatters::formatMoney(valueAt(r, "precio")); },
            Qt::AlignRight | Qt::AlignVCenter },
        { .header = QStringLiteral("Existencias"),
            .display = [totals](const Json &r) { return stockDisplay(r, totals()); },
            .look =
                [](const Json &r) {
                    return CellLook { style_roles::color(toneOf(stockStateOf(r))), true };
                },
            .whole = true },
    };
    if (global)
        columns.append({ QStringLiteral("Sucursal"), [](const Json &r) { return branchSummary(r); } });
    columns.append({ QStringLiteral("Categoría"), [](const Json &r) { return categoryName(r); } });
    columns.append({ QStringLiteral("Marca"), [](const Json &r) { return brandName(r); } });
    columns.append({ QStringLiteral("Impuesto"), [](const Json &r) { return taxName(r); } });
    if (!global) {
        // The index is taken before the append, so it names the column about to be added: nine
        // columns stand at 0 to 8 and the actions get 9. buildRowActions relies on this column
        // being the last.
        options.actionsColumn = int(columns.size());
        columns.append({ QStringLiteral("Acciones"), nullptr });
    }
    const std::shared_ptr<ProductosService> service = m_deps.productos;
    // The loader captures the service, not the screen, so a fetch in flight does not depend on the
    // screen's members.
    m_list = new PagedListView(
        columns, options, [service](ListRequest r) { return fetchProductos(service, std::move(r)); }, this);
    describeCards(m_list->cardDelegate(), int(columns.size()), global, totals);
    // A card has as many lines as its record has names to show.
    m_list->cards()->setUniformItemSizes(false);
    // The name's cell keeps the description under it, and the rows room for both.
    m_list->table()->setItemDelegateForColumn(
        1, new SubtitleDelegate([](const Json &r) { return readString(valueAt(r, "descripcion")).trimmed(); }, m_list));
    m_list->table()->verticalHeader()->setDefaultSectionSize(44);
    const int widths[] = { 60, 250, 130, 100, 100, 120 };
    // Sizes the first six columns, "#" to "Existencias"; those after them keep the header's
    // default width.
    for (int c = 0; c < int(std::size(widths)); ++c)
        m_list->table()->horizontalHeader()->resizeSection(c, widths[c]);
    bar->addAction(m_list->refreshAction());

    // The filters, set before the first load.
    PagedListState &state = m_list->state();
    // The state holds what is sent and the field what is seen. Both are set, so a search from the
    // link shows in the field and a later Enter starts from the same text.
    state.setSearch(m_filtros.busqueda);
    m_list->searchField()->setText(m_filtros.busqueda);
    state.setFilter(QStringLiteral("sucursal"), m_filtros.sucursal);
    state.setFilter(QStringLiteral("categoria"), m_filtros.categoria);
    state.setFilter(QStringLiteral("marca"), m_filtros.marca);
    state.setFilter(QStringLiteral("orden"), m_filtros.orden);
    // Text typed but not confirmed with Enter stays out of m_filtros, so the export, the
    // projection and the detail link use the search the list was last asked for.
    connect(m_list->searchField(), &QLineEdit::returnPressed, this,
        [this] { m_filtros.busqueda = m_list->searchField()->text(); });

    FiltersPanel *panel = m_list->filtersPanel();
    // The branch box exists for an administrator on the plain list. Elsewhere m_sucursal stays
    // null, and loadLookups tests it before use.
    if (!global && m_viewer.admin) {
        m_sucursal = choiceBox(QStringLiteral("sucursal"));
        // No names are known yet, so the box holds "all" and, if the link chose a branch, that
        // bare id: "7" is shown as "7" until loadLookups fills in the names.
        fillChoices(m_sucursal, QStringLiteral("Todas las Sucursales"), Json::array(), m_filtros.sucursal);
        panel->addFilter(m_sucursal, 200);
        // activated is emitted for a choice made by the user, not for setCurrentIndex or addItem.
        // Filling the boxes from code therefore does not start a load; currentIndexChanged would.
        connect(m_sucursal, &QComboBox::activated, this,
            [this] { setFiltro(QStringLiteral("sucursal"), m_sucursal->currentData().toString()); });
    }
    m_categoria = choiceBox(QStringLiteral("categoria"));
    fillChoices(m_categoria, QStringLiteral("Todas las Categorías"), Json::array(), m_filtros.categoria);
    panel->addFilter(m_categoria, 200);
    connect(m_categoria, &QComboBox::activated, this,
        [this] { setFiltro(QStringLiteral("categoria"), m_categoria->currentData().toString()); });
    m_marca = choiceBox(QStringLiteral("marca"));
    fillChoices(m_marca, QStringLiteral("Todas las Marcas"), Json::array(), m_filtros.marca);
    panel->addFilter(m_marca, 200);
    connect(m_marca, &QComboBox::activated, this,
        [this] { setFiltro(QStringLiteral("marca"), m_marca->currentData().toString()); });
    m_orden = choiceBox(QStringLiteral("orden"));
    for (const QString &orden : ordenes())
        m_orden->addItem(orden, orden);
    // findData gives -1 for an order that is not among the entries, and max turns that into the
    // first entry, so the box is not left blank.
    m_orden->setCurrentIndex(std::max(0, m_orden->findData(m_filtros.orden)));
    panel->addFilter(m_orden, 180);
    connect(m_orden, &QComboBox::activated, this,
        [this] { setFiltro(QStringLiteral("orden"), m_orden->currentData().toString()); });
    m_vista = choiceBox(QStringLiteral("vista"));
    m_vista->addItem(QStringLiteral("Automatica"), QStringLiteral("auto"));
    m_vista->addItem(QStringLiteral("Vista movil (cards)"), QStringLiteral("movil"));
    m_vista->addItem(QStringLiteral("Tabla con scroll horizontal"), QStringLiteral("tabla"));
    panel->addFilter(m_vista, 180);
    // The view mode is a matter of display: it goes straight to the list, and m_filtros and the
    // links do not carry it.
    connect(m_vista, &QComboBox::activated, this, [this] {
        const QString mode = m_vista->currentData().toString();
        m_list->setViewMode(mode == QLatin1String("movil") ? PagedListView::ViewMode::Cards
                : mode == QLatin1String("tabla")           ? PagedListView::ViewMode::Table
                                                           : PagedListView::ViewMode::Auto);
    });
    if (!global) {
        m_consultaGlobal = new QPushButton(
            material_icons::themedIcon(QStringLiteral("public")), QStringLiteral("Consulta Global"), this);
        m_consultaGlobal->setObjectName(QStringLiteral("consultaGlobal"));
        style_roles::apply(m_consultaGlobal, StyleRole::OutlineButton);
        panel->addFilter(m_consultaGlobal);
        connect(m_consultaGlobal, &QPushButton::clicked, this,
            [nav = m_deps.nav] { nav.replace(QStringLiteral("/productos/consulta-global")); });
        // The button and Ctrl+N, for a user who may create products.
        QAction *nuevo = standard_actions::make(StandardCommand::Nuevo, this,
            { m_deps.session, QStringLiteral("productos.crear") }, QStringLiteral("Agregar Producto"));
        connect(
            nuevo, &QAction::triggered, this, [nav = m_deps.nav] { nav.replace(QStringLiteral("/productos/nuevo")); });
        // The right is tested once, while the screen is built. The button passes its click to the
        // same action as the shortcut, so both ways lead through one navigation.
        if (holds(QStringLiteral("productos.crear"))) {
            m_agregar = new QPushButton(
                material_icons::themedIcon(QStringLiteral("add")), QStringLiteral("Agregar Producto"), this);
            m_agregar->setObjectName(QStringLiteral("agregarProducto"));
            style_roles::apply(m_agregar, StyleRole::PrimaryButton);
            panel->addFilter(m_agregar);
            connect(m_agregar, &QPushButton::clicked, nuevo, &QAction::trigger);
        }
    }

    m_ganancia
        = new QPushButton(material_icons::themedIcon(QStringLiteral("calculate")), QStringLiteral("Ganancia"), this);
    m_ganancia->setObjectName(QStringLiteral("ganancia"));
    style_roles::apply(m_ganancia, StyleRole::LinkButton);
    // "Ganancia" and "Exportar" share a row of the footer, beside the total or under it.
    auto *botones = new QWidget(this);
    botones->setObjectName(QStringLiteral("footerButtons"));
    auto *fila = new QHBoxLayout(botones);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->addWidget(m_ganancia);
    m_list->addFooterWidget(botones);
    // show takes the filters by value, so the projection works on the choice as it stood at the
    // click, even if a filter changes while its pages are read.
    connect(m_ganancia, &QPushButton::clicked, this,
        [this] { GananciaProyeccionDialog::show(this, m_deps.productos, m_filtros); });
    m_exportar
        = new QPushButton(material_icons::themedIcon(QStringLiteral("download")), QStringLiteral("Exportar"), this);
    m_exportar->setObjectName(QStringLiteral("exportar"));
    style_roles::apply(m_exportar, StyleRole::LinkButton);
    fila->addWidget(m_exportar);
    connect(m_exportar, &QPushButton::clicked, this, [this] {
        // The folders and the day keep the defaults from ExportDeps, the system's folders and the
        // current date.
        ExportDeps deps;
        deps.service = m_deps.productos;
        deps.opener = m_deps.opener;
        ExportProductosDialog::show(this, std::move(deps), m_filtros);
    });

    layout->addWidget(m_list, 1);
    // Set once before any page arrives, with m_restaurante still false, so producing is not
    // offered until the company's reply says otherwise.
    buildRowActions();
    // The actions follow the rights as they stand at each page.
    connect(m_list, &PagedListView::pageShown, this, [this] { buildRowActions(); });

    loadLookups();
    // The company service is optional; without it m_restaurante stays false and "Producir" is not
    // offered.
    if (m_deps.empresa) {
        launchGuarded(this, fetchEmpresa(m_deps.empresa), [this](Outcome<Json> outcome) {
            // A failure leaves producing off, silently.
            if (!outcome.ok() || !isRestaurante(outcome.get()))
                return;
            // The flag goes first because buildRowActions reads it through rights(). The reply can
            // come after the first page, so the actions are rebuilt at once and not left to the
            // next pageShown.
            m_restaurante = true;
            buildRowActions();
        });
    }
    // A user held to a branch the lookups give waits for them: no page of
    // every branch is asked first.
    if (!holdsFirstLoad(m_viewer))
        m_list->load(m_link.page);
}

// Brings the names for the filter boxes, settles the branch and, for a viewer held back in the
// constructor, asks for the first page. The outcome is unwrapped inside the try, so a failed
// request and a malformed reply end in the same message.
void ProductosScreen::loadLookups()
{
    launchGuarded(this, producto_form::cargarLookups(m_deps.productos), [this](Outcome<Json> outcome) {
        const bool held = holdsFirstLoad(m_viewer);
        // Kept to tell afterwards whether the lookups moved the viewer to another branch, which
        // makes the link's page number meaningless.
        const QString before = m_filtros.sucursal;
        try {
            if (!outcome.ok())
                std::rethrow_exception(outcome.error());
            const Json &reply = outcome.get();
            if (!reply.is_object())
                throw PlainError(QStringLiteral("Respuesta invalida del servidor"));
            // All three lists are checked before anything is stored. If "marcas" is malformed,
            // listIn throws here and the boxes, the branch and m_sucursales stay as they were.
            Json sucursales = listIn(reply, "sucursales");
            const Json categorias = listIn(reply, "categorias");
            const Json marcas = listIn(reply, "marcas");
            m_sucursales = std::move(sucursales);
            // The branch is settled before the boxes are refilled, and the list's state gets the
            // same value, so the next request and the selector agree.
            m_filtros.sucursal = branchAfterLookups(m_viewer, m_filtros.sucursal, m_sucursales);
            m_list->state().setFilter(QStringLiteral("sucursal"), m_filtros.sucursal);
            if (m_sucursal)
                fillChoices(m_sucursal, QStringLiteral("Todas las Sucursales"), m_sucursales, m_filtros.sucursal);
            fillChoices(m_categoria, QStringLiteral("Todas las Categorías"), categorias, m_filtros.categoria);
            fillChoices(m_marca, QStringLiteral("Todas las Marcas"), marcas, m_filtros.marca);
            m_lookupsLoaded = true;
        } catch (...) {
            failure_report::toastPrefixed(this, QStringLiteral("Error cargando filtros: "), std::current_exception());
        }
        // A held viewer loads here after success and failure alike, since the constructor asked
        // for nothing. With a link to page 4, a branch moving from "all" to "3" loads page 1; an
        // unchanged branch loads page 4.
        if (held)
            m_list->load(m_filtros.sucursal != before ? 1 : m_link.page);
        else if (!m_global && !m_viewer.admin && m_filtros.sucursal != before)
            m_list->load(1);
    });
}

// Refills a box from scratch and puts the current choice back. It runs twice per box, first with
// no records and again with the lookups, and the clear() drops the bare id entry the first run may
// have added.
void ProductosScreen::fillChoices(QComboBox *box, const QString &allText, const Json &records, const QString &current)
{
    box->clear();
    box->addItem(allText, QStringLiteral("all"));
    // The name is what is shown and the id, as text, is the item's data. findData below compares
    // text with text, so a numeric id left unconverted might not match.
    for (const Json &record : records)
        box->addItem(readString(valueAt(record, "nombre")), readString(valueAt(record, "id")));
    const int at = box->findData(current);
    if (at >= 0) {
        box->setCurrentIndex(at);
    } else {
        // A filter from the link that the lists do not name yet stays shown.
        box->addItem(current, current);
        box->setCurrentIndex(box->count() - 1);
    }
}

// Stores a choice from a box and hands it to the list. A key other than "sucursal", "categoria" or
// "marca" is taken as the order, so a new filter needs its own branch here.
void ProductosScreen::setFiltro(const QString &key, const QString &value)
{
    // An item without data reads as an empty text. It becomes the first order for "orden" and
    // "all" for the rest, so m_filtros gets no blank from here.
    const QString v
        = value.isEmpty() ? (key == QLatin1String("orden") ? ordenes().front() : QStringLiteral("all")) : value;
    if (key == QLatin1String("sucursal"))
        m_filtros.sucursal = v;
    else if (key == QLatin1String("categoria"))
        m_filtros.categoria = v;
    else if (key == QLatin1String("marca"))
        m_filtros.marca = v;
    else
        m_filtros.orden = v;
    // Comes after m_filtros is updated, because rows drawn from now on read the branch from there
    // to choose between total and own stock.
    m_list->setFilter(key, v);
}

bool ProductosScreen::holds(const QString &permission) const
{
    // Without a session no permission is held, which hides the actions that need one.
    return m_deps.session && m_deps.session->hasPermission(permission);
}

// Permissions are asked of the session at each call, so a change shows at the next rebuild. The
// admin flag is the one read in the constructor, and restaurante turns true once the company's
// reply has come.
Rights ProductosScreen::rights() const
{
    Rights r;
    r.ver = holds(QStringLiteral("productos.ver"));
    r.editar = holds(QStringLiteral("productos.editar"));
    r.crear = holds(QStringLiteral("productos.crear"));
    r.eliminar = holds(QStringLiteral("productos.eliminar"));
    r.transferir = holds(QStringLiteral("transferencias.crear"));
    r.admin = m_viewer.admin;
    r.restaurante = m_restaurante;
    r.global = m_global;
    return r;
}

QString ProductosScreen::verUri(qint64 id) const
{
    // Carries the filters and the page now shown, so the detail's link holds what linkOf needs to
    // restore this view.
    return verProductoUri(id, m_filtros, m_list->state().page(), m_global);
}

void ProductosScreen::reload()
{
    m_list->reload();
}

void ProductosScreen::buildRowActions()
{
    // The global lookup has no actions column, so the actions are emptied before any rights are
    // read.
    if (m_global)
        return m_list->setRowActions({});
    // The row conditions below copy these rights. They stay fixed for the actions built now, and a
    // change of rights takes effect when this method runs again.
    const Rights r = rights();
    // Every action acts on one product: a record without a readable id
    // shows it greyed.
    const auto withId = [](const Json &p) { return idOf(p) > 0; };
    const auto noId = [](const Json &) { return QStringLiteral("Producto sin identificador"); };
    const auto id = [](const Json &p) { return QString::number(idOf(p)); };
    const Navigator nav = m_deps.nav;
    QList<RowAction> actions;
    // Builds one action and appends it, or drops it when the rights rule it out. The calls below
    // therefore set the order of the actions in a row.
    const auto add = [&](Action action, const QString &icon, std::function<void(const Json &)> run,
                         RowRole role = RowRole::Other) {
        // Shown on every record when the rights allow it for any; the
        // record's own conditions (producible, stock kind) decide the rest.
        const bool perRecord = action == Action::Producir || action == Action::Transferir;
        RowAction a { icon, actionText(action), std::move(run) };
        a.role = role;
        // Asks for the rights alone, before any record is known: without the transfer right the
        // action is not added, while with it a row of type "Servicio" merely does not offer it.
        if (perRecord && !(action == Action::Producir ? r.editar && r.restaurante : r.transferir))
            return;
        if (perRecord) {
            a.offered = [r, action, withId](const Json &p) { return shows(action, r, p) && withId(p); };
        } else {
            // An empty object will do as the product, because the actions reaching this line are
            // decided in shows() by rights alone. One that looks at the record has to be listed in
            // perRecord.
            if (!shows(action, r, Json::object()))
                return;
            a.offered = withId;
            a.notOffered = noId;
        }
        actions.append(std::move(a));
    };
    // Captures the screen, unlike the plain navigations below, since the link is built when the
    // row is opened, from the filters and page of that moment.
    add(
        Action::Ver, QStringLiteral("visibility"), [this](const Json &p) { m_deps.nav.replace(verUri(idOf(p))); },
        RowRole::Open);
    add(Action::Movimientos, QStringLiteral("swap_vert"), [nav, id](const Json &p) {
        nav.replace(QStringLiteral("/productos/") + id(p) + QStringLiteral("/movimientos"));
    });
    add(Action::Editar, QStringLiteral("edit"),
        [nav, id](const Json &p) { nav.replace(QStringLiteral("/productos/editar/") + id(p)); });
    add(Action::Duplicar, QStringLiteral("content_copy"),
        [nav, id](const Json &p) { nav.replace(QStringLiteral("/productos/nuevo?duplicar=") + id(p)); });
    add(
        Action::Eliminar, QStringLiteral("delete"), [this](const Json &p) { eliminar(p); }, RowRole::Delete);
    add(Action::Producir, QStringLiteral("precision_manufacturing"), [this](const Json &p) { producir(p); });
    add(Action::Transferir, QStringLiteral("local_shipping"), [this](const Json &p) { transferir(p); });
    add(Action::Historial, QStringLiteral("history"), [this](const Json &p) {
        // A product without a name is titled by its id: 42 gives "Producto #42".
        const QString name = readString(valueAt(p, "nombre"));
        const QString title = name.isEmpty() ? QStringLiteral("Producto #") + QString::number(idOf(p)) : name;
        HistoryDialog::show(
            this, fetchHistorial(m_deps.productos, QString::number(idOf(p))), QStringLiteral("Historial de ") + title);
    });
    if (actions.isEmpty())
        m_list->setRowActions({});
    else
        m_list->setRowActions(actions);
    // The width follows the number of actions, so it is set again at each rebuild: five actions
    // take five cells plus 16 pixels. The last model column is the actions column.
    if (m_list->actionsDelegate() && !actions.isEmpty())
        m_list->table()->horizontalHeader()->resizeSection(
            m_list->model()->columnCount() - 1, int(actions.size()) * row_actions::cellSize + 16);
}

void ProductosScreen::eliminar(const Json &product)
{
    // One deletion at a time: a second press while one is asked or sent does nothing.
    const qint64 id = idOf(product);
    // The id is tested along with the flag, and the flag is raised afterwards, so a record without
    // an id cannot leave it set.
    if (m_deleting || id <= 0)
        return;
    m_deleting = true;
    const QString name = readString(valueAt(product, "nombre")).trimmed();
    DeleteTexts texts;
    texts.question = ConfirmTexts { QStringLiteral("Confirmar eliminación"),
        name.isEmpty() ? QStringLiteral("¿Seguro que deseas eliminar este producto? Esta acción no se puede deshacer.")
                       : QStringLiteral("¿Seguro que deseas eliminar \"") + name
                + QStringLiteral("\"? Esta acción no se puede deshacer."),
        QStringLiteral("Eliminar"), QStringLiteral("Cancelar"), true };
    texts.deleted = QStringLiteral("Producto eliminado");
    // Page and row count are read before the deletion, while the product still counts, as
    // pageAfterDelete expects. The last row of page 3 leads to page 2, and one of several rows
    // keeps page 3.
    const int page = m_list->state().page();
    const int rows = int(m_list->state().rows().size());
    QCoro::Task<void> asked = confirmAndDelete(
        this, std::move(texts), [service = m_deps.productos, id] { return deleteProducto(service, id); },
        [this, page, rows] { m_list->load(pageAfterDelete(page, rows)); });
    // The outcome is not looked at: whichever way the task ended, the flag is lowered so that
    // another product can be deleted.
    launchGuarded(this, std::move(asked), [this](Outcome<void>) { m_deleting = false; });
}

void ProductosScreen::transferir(const Json &product)
{
    if (idOf(product) <= 0)
        return;
    // The product is copied into the lambda. It may run after a network reply, when the row's
    // reference passed in need no longer be valid.
    const auto open = [this, product] {
        TransferStockDialog::show(this, product, m_deps.productos, m_sucursales, [this] { reload(); });
    };
    if (!m_sucursales.empty())
        return open();
    // Without the branch list yet, it is asked first; a failure opens the dialog with what there is.
    launchGuarded(this, producto_form::cargarLookups(m_deps.productos), [this, open](Outcome<Json> outcome) {
        // The list is kept for later transfers, which then open at once. A reply without an array
        // leaves m_sucursales empty, and the next transfer asks again.
        if (outcome.ok() && valueAt(outcome.get(), "sucursales").is_array())
            m_sucursales = valueAt(outcome.get(), "sucursales");
        open();
    });
}

void ProductosScreen::producir(const Json &product)
{
    // There is no id check here: the row action is offered for records whose id is above zero. The
    // callback reloads the list so that it shows the stock as the service then gives it.
    ProduceProductDialog::show(
        this, [this] { reload(); }, asStringKeyedMap(product), m_deps.productos);
}
