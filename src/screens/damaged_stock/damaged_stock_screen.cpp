/*
 * Lists the damaged stock records page by page with four filters and a text search, and starts the
 * work on a row: detail, resolving, editing, deleting. The rows stay raw JSON in m_list, and
 * recordOf turns one into a DamagedStock wherever a cell or an action needs it. Editing and
 * deleting reload the list from their own callbacks, while the intake and resolve screens are
 * reached through m_nav, so the page to reload is left in m_reloadOnReturn for showEvent to pick
 * up.
 */
#include "screens/damaged_stock/damaged_stock_screen.h"

#include "core/auth_service.h"
#include "core/guarded_launch.h"
#include "data/json_cast.h"
#include "data/write_outcome.h"
#include "screens/damaged_stock/damaged_stock_dialogs.h"
#include "screens/damaged_stock/damaged_stock_state.h"
#include "services/damaged_stock_service.h"
#include "ui/confirm_dialog.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/paged_list_view.h"
#include "ui/frames/standard_actions.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

const QString todos = QStringLiteral("all");

// The requested page is also handed to pagina, which shapes the reply for the list.
QCoro::Task<Json> listar(std::shared_ptr<DamagedStockService> service, ListRequest r)
{
    const Json reply = co_await service->obtenerDamagedStock(r.search, r.filter(QStringLiteral("etapa")),
        r.filter(QStringLiteral("item_type")), r.page, r.filter(QStringLiteral("resultado")),
        r.filter(QStringLiteral("sucursal_id")));
    co_return damaged::pagina(reply, r.page);
}

QCoro::Task<Json> eliminar(std::shared_ptr<DamagedStockService> service, qint64 id)
{
    co_return co_await damaged::strict(service->eliminarDamagedStock(id), QStringLiteral("DELETE"),
        QStringLiteral("/damaged-stock/") + QString::number(id));
}

DamagedStock recordOf(const Json &json)
{
    return DamagedStock::fromJson(json);
}

// The first option given becomes the current one, as Qt selects the first item added to an empty
// box. The filters rely on this: their first option is the one that means no filter.
QComboBox *choice(const QString &name, const QList<QPair<QString, QString>> &options, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    for (const auto &[label, value] : options)
        box->addItem(label, value);
    return box;
}

CellLook chip(const QString &hex)
{
    return CellLook { damaged::chipColor(hex), true };
}

} // namespace

// session may be null; the edit and delete actions are then not offered. The filters must be set
// before the load at the end, because that request already carries them.
DamagedStockScreen::DamagedStockScreen(
    std::shared_ptr<DamagedStockService> service, const AuthService *session, Navigator nav, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_nav(std::move(nav))
{
    setObjectName(QStringLiteral("damagedStock"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(QStringLiteral("Inventario Dañado"), this);
    layout->addWidget(m_bar);

    PagedListView::Options options;
    // Every filter goes out, "all" included: the backend reads "all" as no filter.
    options.state.allValue = QStringLiteral("\x1f");
    options.state.searchKey = QStringLiteral("busqueda");
    options.texts.searchHint = QStringLiteral("ID o notas...");
    options.texts.emptyText = QStringLiteral("No hay registros de inventario dañado");
    options.texts.failurePrefix = QStringLiteral("Error cargando inventario dañado: ");
    options.texts.totalNoun = QStringLiteral("registros");
    options.search = PagedListView::SearchTrigger::Enter;
    // Counted from 0: "ID" is 0, "Fecha" is 7 and "Acciones" is 8. A column added before it means
    // changing this number too.
    options.actionsColumn = 8;
    options.alwaysShowScrollBars = true;
    options.narrowOptions = true;
    options.pager = PagedListView::Options::Pager::FirstToLast;
    const QList<JsonColumn> columns = {
        { QStringLiteral("ID"), [](const Json &r) { return damaged::idText(recordOf(r)); } },
        { QStringLiteral("Tipo"), [](const Json &r) { return recordOf(r).itemTypeDisplay(); } },
        { QStringLiteral("Item"), [](const Json &r) { return recordOf(r).itemNombreDisplay(); } },
        { QStringLiteral("Cantidad"), [](const Json &r) { return damaged::cantidad(recordOf(r).cantidad); },
            Qt::AlignRight | Qt::AlignVCenter },
        { QStringLiteral("Sucursal"), [](const Json &r) { return recordOf(r).sucursalDisplay(); } },
        { QStringLiteral("Etapa"), [](const Json &r) { return recordOf(r).etapaDisplay(); },
            Qt::AlignLeft | Qt::AlignVCenter, [](const Json &r) { return chip(recordOf(r).etapaColor()); } },
        { QStringLiteral("Resultado"), [](const Json &r) { return recordOf(r).resultadoDisplay(); },
            Qt::AlignLeft | Qt::AlignVCenter, [](const Json &r) { return chip(recordOf(r).resultadoColor()); } },
        { QStringLiteral("Fecha"), [](const Json &r) { return damaged::fecha(recordOf(r).createdAt); } },
        { QStringLiteral("Acciones"), nullptr },
    };
    // The loader holds its own share of the service instead of reaching it through the screen.
    m_list = new PagedListView(
        columns, options, [service = m_service](ListRequest request) { return listar(service, std::move(request)); },
        this);
    m_bar->addAction(m_list->refreshAction());

    // The two permissions are read once, here, and decide whether an action exists at all; the
    // offered functions then decide row by row from the state of the record.
    const bool mayEdit = session && session->hasPermission(QStringLiteral("damaged_stock.editar"));
    const bool mayDelete = session && session->hasPermission(QStringLiteral("damaged_stock.eliminar"));
    QList<RowAction> actions;
    actions.append({ .icon = QStringLiteral("visibility"),
        .text = QStringLiteral("Ver detalle"),
        .run = [this](const Json &r) { mostrarDetalle(recordOf(r)); },
        .role = RowRole::Open });
    actions.append({ .icon = QStringLiteral("check_circle"),
        .text = QStringLiteral("Resolver"),
        .run =
            [this](const Json &r) {
                // Set before navigating, so that the page to load is already known when this
                // screen is shown again.
                m_reloadOnReturn = 1;
                m_nav.open(QStringLiteral("/damaged-stock/resolver/") + QString::number(recordOf(r).id));
            },
        .offered = [](const Json &r) { return recordOf(r).puedeResolver(); },
        .tone = style_roles::Tone::Success });
    if (mayEdit)
        actions.append({ .icon = QStringLiteral("edit"),
            .text = QStringLiteral("Editar"),
            .run = [this](const Json &r) { editarItem(recordOf(r)); },
            .offered = [](const Json &r) { return !recordOf(r).estaFinalizado(); },
            .tone = style_roles::Tone::Info });
    if (mayDelete)
        actions.append({ .icon = QStringLiteral("delete"),
            .text = QStringLiteral("Eliminar"),
            .run = [this](const Json &r) { eliminarItem(recordOf(r)); },
            .offered = [](const Json &r) { return recordOf(r).puedeEditar(); },
            .role = RowRole::Delete,
            .tone = style_roles::Tone::Danger });
    m_list->setRowActions(actions);

    FiltersPanel *filters = m_list->filtersPanel();
    m_sucursal = choice(QStringLiteral("sucursalFilter"), { { QStringLiteral("Todas"), todos } }, this);
    m_tipo = choice(QStringLiteral("tipoFilter"),
        { { QStringLiteral("Todos"), todos }, { QStringLiteral("Producto"), QStringLiteral("PRODUCTO") },
            { QStringLiteral("Ingrediente"), QStringLiteral("INGREDIENTE") } },
        this);
    m_etapa = choice(QStringLiteral("etapaFilter"),
        { { QStringLiteral("Todas"), todos }, { QStringLiteral("Recibido"), QStringLiteral("RECIBIDO") },
            { QStringLiteral("En Reclamo"), QStringLiteral("EN_RECLAMO") },
            { QStringLiteral("Finalizado"), QStringLiteral("FINALIZADO") } },
        this);
    m_resultado = choice(QStringLiteral("resultadoFilter"),
        { { QStringLiteral("Todos"), todos }, { QStringLiteral("Pendiente"), QStringLiteral("PENDIENTE") },
            { QStringLiteral("Recuperado"), QStringLiteral("RECUPERADO") },
            { QStringLiteral("Desechado"), QStringLiteral("DESECHADO") } },
        this);
    const QList<QPair<QString, QComboBox *>> boxes { { QStringLiteral("sucursal_id"), m_sucursal },
        { QStringLiteral("item_type"), m_tipo }, { QStringLiteral("etapa"), m_etapa },
        { QStringLiteral("resultado"), m_resultado } };
    // Matched to boxes by position, so both lists have to keep the same order and length.
    const QStringList labels { QStringLiteral("Sucursal"), QStringLiteral("Tipo"), QStringLiteral("Etapa"),
        QStringLiteral("Resultado") };
    for (int i = 0; i < boxes.size(); ++i) {
        const auto &[key, box] = boxes[i];
        // Each choice under its own label, so "Todas" says of what.
        auto *labelled = new QWidget(this);
        auto *column = new QVBoxLayout(labelled);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        auto *label = new QLabel(labels[i], labelled);
        style_roles::apply(label, StyleRole::Caption);
        column->addWidget(label);
        column->addWidget(box);
        // Written into the state directly, for each key, so the first request sends "all" for a
        // filter nobody has touched.
        m_list->state().setFilter(key, todos);
        filters->addFilter(labelled, 150);
        // key and box are copied into the handler because they refer to elements of boxes, a local
        // list that is gone once the constructor returns.
        connect(box, &QComboBox::activated, this, [this, key = key, box = box] { setFiltro(key, box); });
    }
    m_buscar = new QPushButton(material_icons::themedIcon(QStringLiteral("search")), QStringLiteral("Buscar"), this);
    m_buscar->setObjectName(QStringLiteral("buscarButton"));
    // A new search starts from page 1, since the page shown may not exist in the new result.
    connect(m_buscar, &QPushButton::clicked, this, [this] { m_list->load(1); });
    filters->addOption(m_buscar);
    m_nuevo = standard_actions::make(StandardCommand::Nuevo, this, { session, QStringLiteral("damaged_stock.crear") },
        QStringLiteral("Nuevo Ingreso"));
    // From page 3 this stores 3 when the list shows cards and 1 when it shows the table.
    connect(m_nuevo, &QAction::triggered, this, [this] {
        // Back from the intake: the first page when wide, the same page on cards.
        m_reloadOnReturn = m_list->showsCards() ? m_list->state().page() : 1;
        m_nav.open(QStringLiteral("/damaged-stock/crear"));
    });
    // The visibility of the action decides whether the button is made. The button only triggers
    // the action, so both take the same path and set the page to reload.
    if (m_nuevo->isVisible()) {
        auto *nuevo = new QPushButton(
            material_icons::themedIcon(QStringLiteral("add"), QPalette::ButtonText), m_nuevo->text(), this);
        nuevo->setObjectName(QStringLiteral("nuevoIngresoButton"));
        style_roles::apply(nuevo, StyleRole::PrimaryButton);
        connect(nuevo, &QPushButton::clicked, m_nuevo, &QAction::trigger);
        filters->addOption(nuevo);
    }
    // "Total: 1 registro", "Total: 12 registros".
    connect(m_list, &PagedListView::pageShown, this,
        [this] { m_list->totalLabel()->setText(damaged::totalText(m_list->state().total())); });
    layout->addWidget(m_list, 1);

    // The list does not wait for the branches: its branch filter already holds "all".
    cargarSucursales();
    m_list->load(1);
}

// Appends the branches after "Todas", which stays selected because adding items does not move the
// current one. If the request fails, the box keeps "Todas" alone and the list can still be used.
// branchesLoaded is emitted either way.
void DamagedStockScreen::cargarSucursales()
{
    launchGuarded(this, m_service->obtenerSucursales(), [this](Outcome<Json> outcome) {
        if (!outcome.ok()) {
            ToastService::show(
                this, QStringLiteral("Error cargando sucursales: ") + printedText(outcome.error()), ToastKind::Error);
            emit branchesLoaded();
            return;
        }
        for (const Json &s : outcome.get())
            m_sucursal->addItem(readString(valueAt(s, "nombre")), readString(valueAt(s, "id")));
        emit branchesLoaded();
    });
}

// An entry without data, such as a branch whose id reads as empty text, filters like "all" instead
// of sending an empty value.
void DamagedStockScreen::setFiltro(const QString &key, QComboBox *box)
{
    const QString value = box->currentData().toString();
    m_list->setFilter(key, value.isEmpty() ? todos : value);
}

// Pages count from 1, so 0 means that nothing is waiting. The value is reset before loading, so
// one return causes one reload and later shows cause none.
void DamagedStockScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_reloadOnReturn > 0) {
        const int page = m_reloadOnReturn;
        m_reloadOnReturn = 0;
        m_list->load(page);
    }
}

// open() returns at once and the dialog deletes itself when closed, so no pointer is kept.
void DamagedStockScreen::mostrarDetalle(const DamagedStock &record)
{
    (new DamagedStockDetailDialog(record, this))->open();
}

// The callback runs only after an accepted change, so a cancelled dialog neither reloads nor emits
// writeFinished. The dialog is a child of this screen, which keeps the captured this valid while
// it is open.
void DamagedStockScreen::editarItem(const DamagedStock &record)
{
    auto *dialog = new DamagedStockEditDialog(
        record, m_service,
        [this](std::optional<QString> message) {
            // Without a message from the backend there is no toast, but the list is reloaded all
            // the same.
            if (message)
                ToastService::show(this, *message, ToastKind::Plain);
            m_list->load(1);
            emit writeFinished();
        },
        this);
    dialog->open();
}

// m_deleting is held from the question until the reply, so a second press opens no second question
// and sends no second request. Both handlers release it on each way out.
void DamagedStockScreen::eliminarItem(const DamagedStock &record)
{
    if (m_deleting)
        return;
    m_deleting = true;
    // Copied because record refers to a temporary made by the row action, which is gone by the
    // time the question is answered.
    const qint64 id = record.id;
    const ConfirmTexts texts { QStringLiteral("Confirmar Eliminación"),
        QStringLiteral("¿Está seguro de eliminar el registro #") + QString::number(id)
            + QStringLiteral("?\n\nEl inventario será restaurado automáticamente."),
        QStringLiteral("Eliminar"), QStringLiteral("Cancelar"), true };
    launchGuarded(this, confirm(this, texts), [this, id](Outcome<bool> yes) {
        // A question that failed is treated like a no, and nothing is deleted.
        if (!yes.ok() || !yes.get()) {
            m_deleting = false;
            emit writeFinished();
            return;
        }
        launchGuarded(this, eliminar(m_service, id), [this](Outcome<Json> outcome) {
            m_deleting = false;
            if (outcome.ok()) {
                if (const auto message = damaged::mensaje(outcome.get()))
                    ToastService::show(this, *message, ToastKind::Plain);
                m_list->load(1);
            } else {
                // After a refusal the list is left as it is, since the record was not deleted;
                // only an unknown outcome causes a reload.
                const write_outcome::Told told = write_outcome::tell(
                    outcome.error(), write_outcome::deletedWords, QStringLiteral("Error al eliminar: "), QString());
                ToastService::show(this, told.text, ToastKind::Error);
                // What the backend holds now is not known: the list shows it.
                if (told.kind == write_outcome::Kind::Unknown)
                    m_list->load(1);
            }
            // Reached after success, refusal and unknown outcome alike, once the reload, if there
            // is one, has been started.
            emit writeFinished();
        });
    });
}
