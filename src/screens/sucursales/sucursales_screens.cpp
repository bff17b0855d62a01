/*
 * Describes the branches module once, as texts, columns, form fields and service calls, and builds
 * the list and detail screens. The list screen takes its texts, columns, paths and permissions
 * from that description and fetches pages through a coroutine that normalises each reply. Typing
 * in the search only refilters the page held, while a new page size loads page 1 again. The detail
 * screen reads one record, rebuilds its tiles from it and places them in one or two columns as the
 * width changes. Both screens open the same dialog for a branch's authorisation.
 */
#include "screens/sucursales/sucursales_screens.h"

#include "core/auth_service.h"
#include "data/json_cast.h"
#include "screens/sucursales/cai_detalle_dialog.h"
#include "screens/sucursales/sucursales_state.h"
#include "services/sucursales_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/paged_list_view.h"
#include "ui/frames/standard_actions.h"
#include "ui/frames/width_switch.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kList = QStringLiteral("/sucursales");

// Keeps a card line from ending after its label when the branch has no value for it.
QString dash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// The parameters are taken by value because the coroutine outlives the call that starts it:
// references could dangle by the time the reply arrives. The copied scope also fixes the page size
// for this request, even if the user picks another one meanwhile.
QCoro::Task<Json> listarSucursales(
    std::shared_ptr<SucursalesService> service, SucursalesScreen::Scope scope, ListRequest request)
{
    // The search goes as typed, blanks and all; a failed request is an empty page.
    const Loaded<Json> reply
        = co_await service->obtenerSucursales({ request.page, scope.perPage, request.typedSearch });
    // The page asked for goes along so that it can stand in when the reply does not name its
    // current page.
    co_return sucursales::pagina(*reply, request.page);
}

// The shared pointer is copied into the coroutine, which keeps the service alive while the read is
// suspended.
QCoro::Task<Json> leerSucursal(std::shared_ptr<SucursalesService> service, qint64 id)
{
    co_return co_await service->obtenerSucursal(id);
}

} // namespace

// The call lambdas hold their own copy of the service. A description built with a null service is
// good for its texts, columns, paths and permissions only, and its calls must not be run.
ModuleDescription sucursalesModulo(std::shared_ptr<SucursalesService> service)
{
    ModuleDescription m;
    m.name = QStringLiteral("sucursales");
    // The edit and view paths end in a slash because the branch's id is appended to them.
    m.paths = { kList, QStringLiteral("/sucursales/nuevo"), QStringLiteral("/sucursales/editar/"),
        QStringLiteral("/sucursales/ver/") };
    m.permissions = ModulePermissions::of(QStringLiteral("sucursales"));
    m.replaces = true;
    m.form.twoColumnsAbove = 900;

    ModuleTexts &t = m.texts;
    t.listTitle = QStringLiteral("Sucursales");
    t.searchHint = QStringLiteral("Buscar sucursal...");
    t.totalNoun = QStringLiteral("sucursales");
    t.emptyText = QStringLiteral("Sin sucursales");
    t.listFailure = QStringLiteral("Error al obtener sucursales: ");
    t.addText = QStringLiteral("Agregar");
    t.createTitle = QStringLiteral("Crear Sucursal");
    t.editTitle = QStringLiteral("Editar Sucursal");
    t.saveText = QStringLiteral("Guardar");
    t.updateText = QStringLiteral("Guardar cambios");
    t.leaveText = QStringLiteral("Volver");
    t.created = QStringLiteral("Sucursal creada");
    t.updated = QStringLiteral("Sucursal actualizada");
    // A refused create is told in the backend's words alone.
    t.createFailure = QString();
    t.updateFailure = QStringLiteral("Error al actualizar: ");
    t.savedMaybe = QStringLiteral("la sucursal pudo haberse guardado");
    t.loadFailure = QStringLiteral("Error cargando sucursal: ");
    t.detailTitle = QStringLiteral("Detalle de Sucursal");

    // The order is relied on elsewhere: caiColumn is 5, the card's title is column 1 and the list
    // screen's widths follow the same sequence. A column inserted here moves all of them. The CAI
    // cell shows a fixed text whatever the record holds, and the list screen reacts to the click
    // on it.
    m.columns = {
        { QStringLiteral("ID"), [](const Json &s) { return readString(valueAt(s, "id")); } },
        { QStringLiteral("Nombre"), [](const Json &s) { return readString(valueAt(s, "nombre")); } },
        { QStringLiteral("Dirección"), [](const Json &s) { return readString(valueAt(s, "direccion")); } },
        { QStringLiteral("Teléfono"), [](const Json &s) { return readString(valueAt(s, "telefono")); } },
        { QStringLiteral("Email"), [](const Json &s) { return readString(valueAt(s, "email")); } },
        { QStringLiteral("CAI"), [](const Json &) { return QStringLiteral("Ver CAI"); } },
    };
    // Only the address and the telephone carry a check, so the form accepts a blank name or
    // e-mail. The keys are the names under which the calls below fetch the values, so both have to
    // change together.
    m.fields = {
        { .key = QStringLiteral("nombre"), .label = QStringLiteral("Nombre") },
        { .key = QStringLiteral("direccion"),
            .label = QStringLiteral("Dirección *"),
            .kind = ModuleField::Kind::Text,
            .checks = { validators::required(QStringLiteral("Ingrese dirección")) },
            .lines = 2 },
        { .key = QStringLiteral("telefono"),
            .label = QStringLiteral("Teléfono *"),
            .checks = { validators::required(QStringLiteral("Ingrese teléfono")) },
            .hints = Qt::ImhDialableCharactersOnly },
        { .key = QStringLiteral("email"), .label = QStringLiteral("Email"), .hints = Qt::ImhEmailCharactersOnly },
    };

    // A name or e-mail left blank is not sent: a cleared one stays stored.
    m.calls.read = [service](qint64 id) { return service->obtenerSucursal(id); };
    // text() serves the two required fields and optional() the two that may be blank. The
    // arguments go by position: name, address, telephone, e-mail.
    m.calls.create = [service](ModuleValues v) {
        return service->crearSucursal(v.optional(QStringLiteral("nombre")), v.text(QStringLiteral("direccion")),
            v.text(QStringLiteral("telefono")), v.optional(QStringLiteral("email")));
    };
    m.calls.update = [service](qint64 id, ModuleValues v) {
        return service->editarSucursal(id, v.optional(QStringLiteral("nombre")), v.text(QStringLiteral("direccion")),
            v.text(QStringLiteral("telefono")), v.optional(QStringLiteral("email")));
    };
    return m;
}

// --- the list ---------------------------------------------------------------

SucursalesScreen::SucursalesScreen(std::shared_ptr<SucursalesService> service, const AuthService *session,
    Navigator navigator, const QVariant &, QWidget *parent)
    : QWidget(parent)
    , m_scope(std::make_shared<Scope>())
{
    setObjectName(QStringLiteral("SucursalesScreen"));
    // Only the descriptive parts are used here, so no service is passed. Fetching goes through
    // listarSucursales with the real one.
    const ModuleDescription m = sucursalesModulo(nullptr);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(m.texts.listTitle, this);
    layout->addWidget(bar);

    QList<JsonColumn> columns = m.columns;
    // This column has no value function, as its cells hold the row actions set further down.
    columns.append({ QStringLiteral("Acciones"), nullptr });
    PagedListView::Options options;
    options.texts.totalNoun = m.texts.totalNoun;
    options.texts.failurePrefix = m.texts.listFailure;
    options.texts.emptyText = m.texts.emptyText;
    // The last column: six from the module plus this one make 7, so the index is 6.
    options.actionsColumn = int(columns.size()) - 1;
    options.alwaysShowScrollBars = true;
    options.pagerIdle = true;
    options.tableWhenEmpty = true;
    options.state.lastPageAsSent = true;
    // The loader below captures this pointer and not the screen. It reads the scope anew at each
    // fetch, so a page size chosen later applies from the next request on.
    const auto scope = m_scope;
    m_list = new PagedListView(
        columns, options, [service, scope](ListRequest r) { return listarSucursales(service, *scope, std::move(r)); },
        this);
    QTableView *table = m_list->table();
    // Narrow enough for "Acciones" to show whole at 800 pixels; wider
    // windows give the rest to the name.
    const int widths[] = { 40, 120, 180, 95, 155, 80 };
    // Covers the six data columns, 670 pixels in all. "Acciones" at index 6 gets no width here,
    // and the bound has to match the length of the array.
    for (int column = 0; column < 6; ++column)
        table->setColumnWidth(column, widths[column]);
    // The heading row keeps the brand's colour in either theme.
    style_roles::apply(table->horizontalHeader(), StyleRole::BrandHeader);
    // The clicked row is passed on as a row of the list's model, which is how verCai looks up its
    // record.
    connect(table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == caiColumn)
            verCai(index.row());
    });
    CardDelegate *cards = m_list->cardDelegate();
    cards->setTitleColumn(1);
    // The lambda keeps only a view of the key. That holds for string literals, which live as long
    // as the program, but a key taken from a temporary string would dangle.
    const auto line = [](const QString &label, std::string_view key) {
        return CardDelegate::CardLine { label, [key](const Json &s) { return dash(readString(valueAt(s, key))); } };
    };
    cards->setOwnLines({ line(QStringLiteral("Dirección: "), "direccion"),
        line(QStringLiteral("Teléfono: "), "telefono"), line(QStringLiteral("Email: "), "email") });

    // The search narrows the page shown; the backend gets it with the next page asked for.
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(m.texts.searchHint);
    m_search->setClearButtonEnabled(true);
    m_search->addAction(material_icons::icon(QStringLiteral("search"), palette().color(QPalette::PlaceholderText), 18),
        QLineEdit::LeadingPosition);
    m_list->filtersPanel()->addFilter(m_search, 280);
    // The search must be stored before refiltering, since the local filter reads it from the
    // list's state and would otherwise test against the previous text.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_list->state().setSearch(text);
        m_list->refilter();
    });
    m_list->setLocalFilter([this](const Json &s) { return sucursales::pasaFiltro(s, m_list->state().search()); });
    QAction *find = standard_actions::make(StandardCommand::Buscar, this);
    // Selecting the old text lets the next keystroke replace it.
    connect(find, &QAction::triggered, this, [this] {
        m_search->setFocus(Qt::ShortcutFocusReason);
        m_search->selectAll();
    });

    m_pageSize = new QComboBox(this);
    m_pageSize->setObjectName(QStringLiteral("pageSize"));
    // The number travels as item data, so the visible wording can change without touching the
    // handler.
    for (int size : { 10, 20, 50 })
        m_pageSize->addItem(QString::number(size) + QStringLiteral(" por página"), size);
    m_list->filtersPanel()->addFilter(m_pageSize, 150);
    // activated answers the user's choice only, not changes made by code, and also fires when the
    // same entry is picked again, which then reloads.
    connect(m_pageSize, &QComboBox::activated, this, [this](int index) {
        const int size = m_pageSize->itemData(index).toInt();
        // Item data that is missing converts to 0 and falls back to 10. The size is set before the
        // load that uses it, and loading restarts at page 1 because the old page may no longer
        // exist: 45 branches fill five pages of 10 but only one of 50.
        m_scope->perPage = size > 0 ? size : 10;
        m_list->load(1);
    });

    m_add = standard_actions::make(StandardCommand::Nuevo, this, { session, m.permissions.crear }, m.texts.addText);
    connect(m_add, &QAction::triggered, this, [navigator, m] { navigator.replace(m.paths.create); });
    // The button exists only when the action is visible at this moment. It takes its text, icon
    // and trigger from the action.
    if (m_add->isVisible()) {
        auto *add = new QToolButton(this);
        add->setObjectName(QStringLiteral("agregarButton"));
        add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        add->setDefaultAction(m_add);
        m_list->filtersPanel()->addOption(add);
    }
    bar->addAction(m_list->refreshAction());

    // Both row actions do nothing for a record without a usable id, as there would be no path to
    // go to.
    QList<RowAction> actions;
    actions.append({ .icon = QStringLiteral("visibility"),
        .text = QStringLiteral("Ver"),
        .run =
            [navigator, m](const Json &s) {
                if (const auto id = module_frame::idOf(s))
                    navigator.replace(m.paths.viewPath(*id));
            },
        .role = RowRole::Open });
    // The permission is checked once, while the screen is being built, so a later change shows
    // only in a new screen.
    if (standard_actions::Gate { session, m.permissions.editar }.allows())
        actions.append(
            { .icon = QStringLiteral("edit"), .text = QStringLiteral("Editar"), .run = [navigator, m](const Json &s) {
                 if (const auto id = module_frame::idOf(s))
                     navigator.replace(m.paths.editPath(*id));
             } });
    m_list->setRowActions(actions);
    layout->addWidget(m_list, 1);
    // The first load comes last, when the filter and the row actions are in place.
    m_list->load(1);
}

// Public and callable with any number, hence the range check before the record is read.
void SucursalesScreen::verCai(int row)
{
    if (row < 0 || row >= m_list->model()->rowCount())
        return;
    // Every row reads "Ver CAI", but for a branch without an authorisation mostrar opens nothing
    // and the click has no effect.
    CaiDetalleDialog::mostrar(valueAt(m_list->model()->record(row), "cai"), this);
}

// --- the detail -------------------------------------------------------------

namespace {

// Builds a card that has no parent yet: the caller must place it in a layout or delete it. An
// action button passed in becomes the card's child through the layout and is destroyed with it.
// The card's object name carries the label, which is how tileText finds it.
QWidget *tile(const QString &label, const QString &value, QToolButton *action = nullptr)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("tile:") + label);
    style_roles::apply(card, StyleRole::Card, QStringLiteral("padding: 4px; border-radius: 8px;"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    auto *name = new QLabel(label, card);
    style_roles::apply(name, StyleRole::Strong);
    auto *text = new QLabel(value, card);
    // The name is the same in each tile, so it has to be searched for within one tile and not
    // across the screen.
    text->setObjectName(QStringLiteral("tileValue"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(name);
    column->addWidget(text);
    if (action)
        column->addWidget(action, 0, Qt::AlignLeft);
    return card;
}

} // namespace

// The navigator is moved into m_nav before the body runs, so the handlers below copy m_nav; the
// parameter is no longer usable there.
VerSucursalScreen::VerSucursalScreen(std::shared_ptr<SucursalesService> service, const AuthService *session, qint64 id,
    Navigator navigator, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_id(id)
    , m_nav(std::move(navigator))
{
    setObjectName(QStringLiteral("VerSucursalScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(QStringLiteral("Detalle de Sucursal"), this);
    m_bar->setBackAction([nav = m_nav] { nav.replace(kList); });
    // Without the permission m_edit stays null, so users of editAction() must check it.
    if (standard_actions::Gate { session, QStringLiteral("sucursales.editar") }.allows()) {
        m_edit = m_bar->addCommand(QStringLiteral("edit"), QStringLiteral("Editar"), QStringLiteral("editar"));
        connect(m_edit, &QAction::triggered, this,
            [nav = m_nav, id] { nav.replace(QStringLiteral("/sucursales/editar/") + QString::number(id)); });
    }
    layout->addWidget(m_bar);

    m_stack = new LoadStateStack(this);
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("detalleBody"));
    m_grid = new QGridLayout(m_body);
    m_grid->setContentsMargins(16, 16, 16, 16);
    m_grid->setSpacing(12);
    area->setWidget(m_body);
    m_stack->setContent(area);
    layout->addWidget(m_stack, 1);
    // Two tiles a row once the body is wider than 800.
    auto *widths = new WidthSwitch(m_body, { 801 });
    // The tiles are only placed anew when the width crosses the limit. They are not rebuilt, and
    // the record is not read again.
    connect(widths, &WidthSwitch::wideChanged, this, [this](bool wide) {
        m_twoColumns = wide;
        relayout();
    });
    // Taken before the first load so that the first layout already has the right number of
    // columns.
    m_twoColumns = widths->isWide();
    cargar();
}

bool VerSucursalScreen::isLoading() const
{
    return m_stack->state() == LoadStateStack::State::Loading;
}

// Shows the loading state, reads the branch and hands the outcome to the callback. On failure
// m_record is left untouched, so after the first read it is still the empty object it started as.
void VerSucursalScreen::cargar()
{
    m_stack->showLoading();
    m_loader.run(leerSucursal(m_service, m_id), [this](Outcome<Json> outcome) {
        if (outcome.ok())
            m_record = outcome.get();
        else
            failure_report::toastPrefixed(this, QStringLiteral("Error cargando sucursal: "), outcome.error());
        // A failed read shows the tiles empty.
        mostrar();
        // Comes after mostrar so that the tiles are in place when the content replaces the loading
        // state. It runs on failure too, or the screen would stay loading.
        m_stack->showContent();
    });
}

// Discards the old tiles and makes new ones from m_record, in the order in which relayout numbers
// them.
void VerSucursalScreen::mostrar()
{
    qDeleteAll(m_tiles);
    m_tiles.clear();
    // The button was a child of the CAI tile and has just been deleted with it, so the pointer
    // must not survive.
    m_verCai = nullptr;
    const auto text = [this](std::string_view key) { return readString(valueAt(m_record, key)); };
    m_tiles << tile(QStringLiteral("ID"), text("id")) << tile(QStringLiteral("Nombre"), text("nombre"))
            << tile(QStringLiteral("Dirección"), text("direccion"))
            << tile(QStringLiteral("Teléfono"), text("telefono")) << tile(QStringLiteral("Email"), text("email"));
    // A copy, because the click handler below keeps it beyond this call and independently of
    // m_record.
    const Json cai = valueAt(m_record, "cai");
    if (sucursales::caiMostrado(cai)) {
        const QString resumen = sucursales::caiResumen(cai);
        m_verCai = new QToolButton;
        m_verCai->setObjectName(QStringLiteral("verCai"));
        m_verCai->setAutoRaise(true);
        m_verCai->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_verCai->setIcon(material_icons::themedIcon(QStringLiteral("visibility"), QPalette::ButtonText));
        m_verCai->setText(QStringLiteral("Ver CAI"));
        connect(m_verCai, &QToolButton::clicked, this, [this, cai] { CaiDetalleDialog::mostrar(cai, this); });
        // The summary can be empty although there is an authorisation, for instance an object with
        // neither code nor limit date. The tile then shows the placeholder but still offers the
        // button.
        m_tiles << tile(QStringLiteral("CAI"), resumen.isEmpty() ? sucursales::sinValor : resumen, m_verCai);
    } else {
        m_tiles << tile(QStringLiteral("CAI"), sucursales::sinValor);
    }
    relayout();
}

// Places the existing tiles again for the current number of columns. removeWidget only takes them
// out of the grid and does not delete them.
void VerSucursalScreen::relayout()
{
    for (QWidget *t : std::as_const(m_tiles))
        m_grid->removeWidget(t);
    const int perRow = m_twoColumns ? 2 : 1;
    // A grid remembers its stretch factors, so the row that took the spare height in the previous
    // arrangement has to be cleared. With six tiles that is row 6 in one column and row 3 in two,
    // both within this loop.
    for (int r = 0; r <= m_tiles.size(); ++r)
        m_grid->setRowStretch(r, 0);
    // With two a row, tile 3 goes to row 3 / 2 = 1, column 3 % 2 = 1. With one a row it goes to
    // row 3, column 0.
    for (int i = 0; i < m_tiles.size(); ++i)
        m_grid->addWidget(m_tiles[i], i / perRow, i % perRow, Qt::AlignTop);
    // In one column the second gets no stretch, or it would claim half the width while empty.
    for (int c = 0; c < 2; ++c)
        m_grid->setColumnStretch(c, c < perRow ? 1 : 0);
    // The first row below the tiles takes the spare height. Rounding up counts a half-filled row:
    // five tiles in twos give (5 + 1) / 2 = 3, after rows 0 to 2.
    m_grid->setRowStretch(int(m_tiles.size() + perRow - 1) / perRow, 1);
}

// The label must match exactly, accents included. An unknown label gives an empty string, and so
// does any label before the first load has ended, when there are no tiles.
QString VerSucursalScreen::tileText(const QString &label) const
{
    for (QWidget *t : m_tiles) {
        if (t->objectName() == QStringLiteral("tile:") + label) {
            const auto *value = t->findChild<QLabel *>(QStringLiteral("tileValue"));
            return value ? value->text() : QString();
        }
    }
    return QString();
}
