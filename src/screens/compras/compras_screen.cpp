/*
 * Shows the purchases as a paged table and starts what a user may do with a row. A choice in one
 * of the three filter boxes goes into m_filters, from there through filtersToList into the list's
 * own state, and load(1) then makes the list ask the service for a page. A load before
 * filtersToList would still ask with the old filters. Row actions navigate by the purchase's id,
 * open the proof viewer or open the void dialog, whose callback reloads the page before it tells
 * the result. The new-purchase button follows the list's busy state throughout.
 */
#include "screens/compras/compras_screen.h"

#include "core/auth_service.h"
#include "core/guarded_launch.h"
#include "screens/common/comprobante_viewer.h"
#include "screens/common/record_texts.h"
#include "screens/common/venta_accion_dialog.h"
#include "screens/compras/anular_compra.h"
#include "screens/compras/compras_state.h"
#include "services/compras_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/paged_list_view.h"
#include "ui/frames/standard_actions.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using document_list::Choice;

namespace {

// Service and arguments are taken by value, so they live in the coroutine's frame until the reply
// arrives, even if the caller's copies are gone.
QCoro::Task<Json> fetchPage(std::shared_ptr<ComprasService> service, document_list::ListaArgs args)
{
    co_return co_await service->obtenerCompras(args.busqueda, args.estado, args.orden, args.page, args.sucursal);
}

QCoro::Task<Json> fetchSucursales(std::shared_ptr<ComprasService> service)
{
    co_return co_await service->obtenerSucursales();
}

// The label is what the user reads; the value goes in as item data, which chosen() reads back. The
// box has no parent yet and gets its place through addFilter.
QComboBox *choiceBox(const QList<Choice> &choices, const QString &name)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    for (const Choice &c : choices)
        box->addItem(c.label, c.value);
    return box;
}

// With no entry selected the result is nullopt. A selected entry without data gives an empty
// string instead, so the two cases stay apart.
std::optional<QString> chosen(const QComboBox *box)
{
    return box->currentIndex() >= 0 ? std::optional(box->currentData().toString()) : std::nullopt;
}

} // namespace

// Builds the widgets, connects them, then starts two independent requests: the branches and the
// first page. The page does not wait for the branches.
ComprasScreen::ComprasScreen(std::shared_ptr<ComprasService> service, std::shared_ptr<ApiClient> client,
    const AuthService *session, Navigator nav, std::shared_ptr<PrintPlatform> platform, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_client(std::move(client))
    , m_platform(std::move(platform))
    , m_nav(std::move(nav))
    , m_filters(std::make_shared<document_list::ListaState>())
{
    setObjectName(QStringLiteral("ComprasScreen"));
    // Without a session no right is held. Rights are read while the screen is built, so the row
    // actions keep what was true at that moment.
    const auto holds
        = [session](const char *name) { return session && session->hasPermission(QString::fromLatin1(name)); };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(QStringLiteral("Compras"), this);
    layout->addWidget(bar);

    PagedListView::Options options;
    options.state.form = [](const Json &body) { return record_texts::listReply(body); };
    options.state.strictPaging = false;
    options.texts.emptyText = QStringLiteral("Sin compras");
    options.texts.totalNoun = QStringLiteral("compras");
    options.texts.failurePrefix = QStringLiteral("Error cargando compras: ");
    options.texts.searchHint = QStringLiteral("Buscar (proveedor, comprobante, fecha, items...)");
    options.search = PagedListView::SearchTrigger::Enter;
    options.searchWidth = 260;
    // Zero-based index of "Acciones", the seventh entry of the columns below; it has to change
    // when a column is added or removed before it.
    options.actionsColumn = 6;
    options.alwaysShowScrollBars = true;
    const QList<JsonColumn> columns = {
        { QStringLiteral("#"), [](const Json &r) { return document_list::idText(r); } },
        { QStringLiteral("Proveedor"), [](const Json &r) { return compras::proveedorText(r); } },
        { QStringLiteral("Fecha"), [](const Json &r) { return document_list::fechaText(r); } },
        { QStringLiteral("Total"), [](const Json &r) { return compras::totalText(r); },
            Qt::AlignRight | Qt::AlignVCenter },
        { QStringLiteral("Sucursal"), [](const Json &r) { return compras::sucursalText(r); } },
        { QStringLiteral("Comprobante"),
            [](const Json &r) {
                // The cell tells whether there is a proof without showing its stored name; the row
                // action "Ver comprobante" opens it.
                return compras::comprobanteOf(r).isEmpty() ? QStringLiteral("-") : QStringLiteral("Ver");
            } },
        { QStringLiteral("Acciones"), nullptr },
    };
    // The fetcher captures its own share of the service rather than the screen, so a request does
    // not reach back into this object.
    m_list = new PagedListView(
        columns, options,
        [service = m_service](ListRequest request) { return fetchPage(service, document_list::argsOf(request)); },
        this);
    m_list->searchField()->setObjectName(QStringLiteral("buscar"));
    bar->addAction(m_list->refreshAction());

    FiltersPanel *filters = m_list->filtersPanel();
    m_sucursal = new QComboBox;
    m_sucursal->setObjectName(QStringLiteral("sucursal"));
    filters->addFilter(m_sucursal, 220);
    m_estado = choiceBox(compras::estados(), QStringLiteral("estado"));
    filters->addFilter(m_estado, 200);
    m_orden = choiceBox(document_list::ordenes(), QStringLiteral("orden"));
    filters->addFilter(m_orden, 200);
    QAction *nueva = standard_actions::make(
        StandardCommand::Nuevo, this, { session, QStringLiteral("compras.crear") }, QStringLiteral("Nueva Compra"));
    m_nuevo = new QPushButton(nueva->icon(), QStringLiteral("Nueva Compra"));
    m_nuevo->setObjectName(QStringLiteral("nuevaCompra"));
    // A QPushButton is not tied to a QAction, so the action's visibility is copied here once.
    m_nuevo->setVisible(nueva->isVisible());
    filters->addFilter(m_nuevo);
    connect(m_nuevo, &QPushButton::clicked, nueva, &QAction::trigger);
    // Disabling the button does not disable the action, which can be triggered by other means; the
    // handler therefore tests the button before it navigates.
    connect(nueva, &QAction::triggered, this, [this] {
        if (m_nuevo->isEnabled())
            m_nav.open(QStringLiteral("/compras/nuevo"));
    });
    layout->addWidget(m_list, 1);

    // The signal activated reports a user's choice and not setCurrentIndex, so refilling the
    // branch box starts no load. A new choice goes back to page 1, because the current page number
    // may not exist under the new filter.
    const auto pick
        = [this](QComboBox *box, void (document_list::ListaState::*choose)(const std::optional<QString> &)) {
              connect(box, &QComboBox::activated, this, [this, box, choose] {
                  ((*m_filters).*choose)(chosen(box));
                  filtersToList();
                  load(1);
              });
          };
    pick(m_sucursal, &document_list::ListaState::elegirSucursal);
    pick(m_estado, &document_list::ListaState::elegirEstado);
    pick(m_orden, &document_list::ListaState::elegirOrden);
    // Enter makes the list search without passing through load(), so the button is disabled here;
    // pageShown sets it again from the busy state.
    connect(m_list->searchField(), &QLineEdit::returnPressed, this, [this] { m_nuevo->setEnabled(false); });
    // A refresh also bypasses load(), so the button is read again from the list.
    connect(m_list->refreshAction(), &QAction::triggered, this, [this] { m_nuevo->setEnabled(!m_list->isBusy()); });
    connect(m_list, &PagedListView::pageShown, this, [this] { m_nuevo->setEnabled(!m_list->isBusy()); });

    QList<RowAction> actions;
    if (holds("compras.ver")) {
        actions.append({ .icon = QStringLiteral("visibility"),
            .text = QStringLiteral("Ver"),
            .run =
                [this](const Json &r) {
                    if (const auto id = compras::usableId(r))
                        m_nav.open(QStringLiteral("/compras/ver/") + QString::number(*id));
                },
            .role = RowRole::Open });
        actions.append({ .icon = QStringLiteral("receipt_long"),
            .text = QStringLiteral("Imprimir recibo"),
            .run = [this](const Json &r) {
                // An id that cannot be read opens nothing.
                if (const auto id = compras::usableId(r))
                    m_nav.open(QStringLiteral("/compras/recibo/") + QString::number(*id));
            } });
    }
    // Depends on the row alone: a purchase with a stored proof offers it, one whose comprobanteOf
    // is empty does not.
    actions.append({ .icon = QStringLiteral("attach_file"),
        .text = QStringLiteral("Ver comprobante"),
        .run =
            [this](const Json &r) {
                launchGuarded(this,
                    showComprobanteViewerDialog(
                        this, m_client, compras::comprobanteOf(r), QStringLiteral("Comprobante"), m_platform),
                    [](Outcome<void>) {});
            },
        .offered = [](const Json &r) { return !compras::comprobanteOf(r).isEmpty(); } });
    // A purchase already voided is not offered the action again; notOffered supplies the reason in
    // its place.
    if (holds("compras.anular"))
        actions.append({ .icon = QStringLiteral("cancel"),
            .text = QStringLiteral("Anular compra"),
            .run =
                [this](const Json &r) {
                    if (const auto id = compras::usableId(r)) {
                        const QString proveedor = compras::proveedorText(r);
                        showAnularModal(*id, proveedor);
                    }
                },
            .offered = [](const Json &r) { return !compras::anulada(r); },
            .notOffered = [](const Json &) { return QStringLiteral("Compra anulada"); },
            .tone = style_roles::Tone::Danger });
    m_list->setRowActions(actions);
    // Six widths for seven columns: "Acciones" is left out. Index 1, the supplier, gets 220, the
    // widest.
    const int widths[] = { 60, 220, 110, 110, 180, 110 };
    for (int column = 0; column < int(std::size(widths)); ++column)
        m_list->table()->setColumnWidth(column, widths[column]);

    // The conditional makes a temporary optional, empty without a session; binding it to a const
    // reference keeps it alive to the end of the constructor.
    const std::optional<User> &user = session ? session->user() : std::nullopt;
    // Must come before the box is filled and the first page is requested, so that both start from
    // the default branch.
    m_filters->aplicarSucursalAdminPorDefecto(
        session && session->hasRole(QStringLiteral("Admin")), user ? user->sucursalId : std::nullopt);
    // Filled now from the still empty m_sucursales and once more when the branches arrive.
    rebuildSucursales();
    launchGuarded(this, fetchSucursales(m_service), [this](Outcome<Json> outcome) {
        // A failure here leaves the filters and the purchase list as they are.
        if (!outcome.ok())
            return failure_report::toastPrefixed(this, QStringLiteral("Error cargando sucursales: "), outcome.error());
        m_sucursales = outcome.get();
        rebuildSucursales();
    });
    filtersToList();
    load(1);
}

QLineEdit *ComprasScreen::searchField() const
{
    return m_list->searchField();
}

// Copies the three filters without loading; the caller loads afterwards.
void ComprasScreen::filtersToList()
{
    PagedListState &list = m_list->state();
    list.setFilter(QStringLiteral("sucursal"), m_filters->sucursal);
    list.setFilter(QStringLiteral("estado"), m_filters->estado);
    list.setFilter(QStringLiteral("orden"), m_filters->orden);
}

// The busy state is read after the load has been started, so the button goes off while the list
// works; pageShown turns it back on.
void ComprasScreen::load(int page)
{
    m_list->load(page);
    m_nuevo->setEnabled(!m_list->isBusy());
}

// Clearing the box loses its selection, so it is found again from m_filters, which holds the real
// choice. If that branch is not among the entries yet, findData gives -1 and the first entry is
// shown while the filter keeps its value; a later rebuild can then select it.
void ComprasScreen::rebuildSucursales()
{
    m_sucursal->clear();
    for (const Choice &c : document_list::sucursalOptions(m_sucursales))
        m_sucursal->addItem(c.label, c.value);
    const int at = m_sucursal->findData(m_filters->sucursal);
    m_sucursal->setCurrentIndex(at >= 0 ? at : 0);
}

// Supplies the words and what follows the void; compras::showAnularModal runs the dialog and the
// request, and its dialog is returned.
VentaAccionDialog *ComprasScreen::showAnularModal(qint64 id, const QString &proveedor)
{
    compras::AnularTexts texts;
    texts.proveedor = proveedor;
    texts.notice = QStringLiteral(
        "Esta acción marcará la compra como Anulada y revertirá sus efectos en inventario según el backend.");
    texts.success = QStringLiteral("Compra anulada correctamente");
    return compras::showAnularModal(this, m_service, id, texts, [this](const document_list::AnularOutcome &outcome) {
        // The page again, then the word: the list shows the purchase as it now stands.
        launchGuarded(this, m_list->reload(), [this, outcome](Outcome<void>) {
            // An unknown outcome gets the same toast without the success look, since the purchase
            // may or may not have been voided.
            ToastService::show(this, outcome.message, { .success = !outcome.unknown });
        });
    });
}
