#include "screens/devoluciones/devoluciones_screen.h"

#include "core/auth_service.h"
#include "core/guarded_launch.h"
#include "data/json_cast.h"
#include "screens/clientes/clientes_state.h"
#include "screens/ventas/venta_accion_dialog.h"
#include "services/devoluciones_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/paged_list_view.h"
#include "ui/frames/width_switch.h"
#include "ui/router.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace devoluciones;

namespace {

QCoro::Task<Json> fetchPage(std::shared_ptr<DevolucionesService> service, ListaArgs args)
{
    co_return co_await service->obtenerDevoluciones(args.busqueda, args.estado, args.orden, args.page, args.sucursal);
}

QCoro::Task<Json> fetchSucursales(std::shared_ptr<DevolucionesService> service)
{
    co_return co_await service->obtenerSucursales();
}

QCoro::Task<Json> writeAnular(std::shared_ptr<DevolucionesService> service, qint64 id)
{
    co_return co_await service->anularDevolucion(id);
}

int pageOf(const Query &query)
{
    for (const QueryParam &p : query) {
        if (p.key == QLatin1String("page") && p.value)
            return std::max(1, p.value->toInt());
    }
    return 1;
}

QComboBox *choiceBox(const QList<Choice> &choices, const QString &name)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    for (const Choice &c : choices)
        box->addItem(c.label, c.value);
    return box;
}

std::optional<QString> chosen(const QComboBox *box)
{
    return box->currentIndex() >= 0 ? std::optional(box->currentData().toString()) : std::nullopt;
}

} // namespace

DevolucionesScreen::DevolucionesScreen(
    std::shared_ptr<DevolucionesService> service, AuthService *session, Router *router, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_session(session)
    , m_router(router)
    , m_state(std::make_shared<ListaState>())
{
    setObjectName(QStringLiteral("devolucionesScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(QStringLiteral("Devoluciones"), this);
    m_refresh = bar->addCommand(QStringLiteral("refresh"), QStringLiteral("Actualizar"), QStringLiteral("actualizar"));
    layout->addWidget(bar);

    PagedListView::Options options;
    options.state.form = [](const Json &body) { return clientes::listReply(body); };
    options.state.strictPaging = false;
    options.texts.emptyText = QStringLiteral("Sin devoluciones");
    options.texts.totalNoun = QStringLiteral("devoluciones");
    options.texts.failurePrefix = QStringLiteral("Error cargando devoluciones: ");
    options.actionsColumn = 7;
    options.alwaysShowScrollBars = true;
    const QList<JsonColumn> columns = {
        { QStringLiteral("#"), [](const Json &r) { return idText(r); } },
        { QStringLiteral("Fecha"), [](const Json &r) { return fechaText(r); } },
        { QStringLiteral("Sucursal"), [](const Json &r) { return sucursalText(r); } },
        { QStringLiteral("Cliente"), [](const Json &r) { return clienteText(r); } },
        { QStringLiteral("Motivo"), [](const Json &r) { return motivoText(r); } },
        { QStringLiteral("Estado"), [](const Json &r) { return estadoText(r); }, Qt::AlignLeft | Qt::AlignVCenter,
            [](const Json &r) {
                return anulada(r) ? CellLook { QColor(0xD3, 0x2F, 0x2F), true } : CellLook {};
            } },
        { QStringLiteral("Items"), [](const Json &r) { return QString::number(itemsOf(r)); } },
        { QStringLiteral("Acciones"), nullptr },
    };
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("buscar"));
    m_search->setPlaceholderText(QStringLiteral("Buscar (motivo, fecha, producto...)"));
    m_search->setClearButtonEnabled(true);
    // Every load, the pager's included, takes what the field holds then.
    m_list = new PagedListView(
        columns, options,
        [service = m_service, state = m_state, field = QPointer<QLineEdit>(m_search)](Query query) {
            if (field)
                state->search = field->text();
            return fetchPage(service, state->args(pageOf(query)));
        },
        this);

    FiltersPanel *filters = m_list->filtersPanel();
    filters->addFilter(m_search, 260);
    m_sucursal = new QComboBox;
    m_sucursal->setObjectName(QStringLiteral("sucursal"));
    filters->addFilter(m_sucursal, 220);
    m_estado = choiceBox(estados(), QStringLiteral("estado"));
    filters->addFilter(m_estado, 200);
    m_orden = choiceBox(ordenes(), QStringLiteral("orden"));
    filters->addFilter(m_orden, 220);
    m_nuevo = new QPushButton(QStringLiteral("Nueva"));
    m_nuevo->setObjectName(QStringLiteral("nueva"));
    m_nuevo->setVisible(holds(QStringLiteral("devoluciones.crear")));
    filters->addFilter(m_nuevo);
    layout->addWidget(m_list, 1);
    auto *widths = new WidthSwitch(this, { 800 });
    const auto label
        = [this](bool wide) { m_nuevo->setText(wide ? QStringLiteral("Nueva") : QStringLiteral("Nueva Devolución")); };
    label(widths->isWide());
    connect(widths, &WidthSwitch::wideChanged, this, label);

    connect(m_search, &QLineEdit::returnPressed, this, [this] { load(1); });
    connect(m_sucursal, &QComboBox::activated, this, [this] {
        m_state->elegirSucursal(chosen(m_sucursal));
        load(1);
    });
    connect(m_estado, &QComboBox::activated, this, [this] {
        m_state->elegirEstado(chosen(m_estado));
        load(1);
    });
    connect(m_orden, &QComboBox::activated, this, [this] {
        m_state->elegirOrden(chosen(m_orden));
        load(1);
    });
    connect(m_refresh, &QAction::triggered, this, [this] { load(m_list->state().page()); });
    connect(m_nuevo, &QPushButton::clicked, this, [this] {
        if (m_router)
            m_router->go(QStringLiteral("/devoluciones/nuevo"));
    });
    connect(m_list, &PagedListView::pageShown, this, [this] { m_nuevo->setEnabled(!m_list->isBusy()); });

    QList<RowAction> actions;
    const bool editar = holds(QStringLiteral("devoluciones.editar"));
    const bool anular = holds(QStringLiteral("devoluciones.anular"));
    if (editar)
        actions.append(RowAction { .icon = QStringLiteral("edit"),
            .text = QStringLiteral("Editar"),
            .run =
                [this](const Json &r) {
                    if (m_router)
                        m_router->go(QStringLiteral("/devoluciones/editar/") + idText(r));
                },
            .offered = [](const Json &r) { return editarButton(r, true).enabled; },
            .notOffered = [](const Json &r) { return editarButton(r, true).tooltip; },
            .color = QColor(0x19, 0x76, 0xD2) });
    if (anular)
        actions.append(RowAction { .icon = QStringLiteral("cancel"),
            .text = QStringLiteral("Anular devolución"),
            .run =
                [this](const Json &r) {
                    if (const auto id = parseIntText(idText(r)))
                        showAnularModal(*id);
                },
            .offered = [](const Json &r) { return anularButton(r, true).enabled; },
            .notOffered = [](const Json &r) { return anularButton(r, true).tooltip; },
            .color = QColor(0xD3, 0x2F, 0x2F) });
    m_list->setRowActions(actions);
    // Room for a customer's name and a reason; the table scrolls sideways
    // on a window narrower than all of them.
    const int columnWidths[] = { 60, 110, 150, 220, 300, 110, 70 };
    for (int column = 0; column < int(std::size(columnWidths)); ++column)
        m_list->table()->setColumnWidth(column, columnWidths[column]);

    // Opening: the administrator's own branch, then the branches and page 1 side by side.
    const User *user = m_session && m_session->user() ? &*m_session->user() : nullptr;
    m_state->aplicarSucursalAdminPorDefecto(
        m_session && m_session->hasRole(QStringLiteral("Admin")), user ? user->sucursalId : std::nullopt);
    rebuildSucursales();
    cargarSucursales();
    load(1);
}

bool DevolucionesScreen::holds(const QString &permission) const
{
    return m_session && m_session->hasPermission(permission);
}

void DevolucionesScreen::load(int page)
{
    m_list->load(page);
    m_nuevo->setEnabled(!m_list->isBusy());
}

void DevolucionesScreen::rebuildSucursales()
{
    m_sucursal->clear();
    for (const Choice &c : sucursalOptions(m_sucursales))
        m_sucursal->addItem(c.label, c.value);
    const int at = m_sucursal->findData(m_state->sucursal);
    m_sucursal->setCurrentIndex(at >= 0 ? at : 0);
}

void DevolucionesScreen::cargarSucursales()
{
    launchGuarded(this, fetchSucursales(m_service), [this](Outcome<Json> outcome) {
        if (!outcome.ok())
            return failure_report::toastPrefixed(this, QStringLiteral("Error cargando sucursales: "), outcome.error());
        m_sucursales = outcome.get();
        rebuildSucursales();
    });
}

VentaAccionDialog *DevolucionesScreen::showAnularModal(qint64 id)
{
    VentaAccionDialog::Texts texts;
    texts.title = QStringLiteral("Anular devolución #") + QString::number(id);
    texts.paragraphs = { QStringLiteral("Esta acción revertirá el movimiento de inventario (según el backend).") };
    texts.closeText = QStringLiteral("Cancelar");
    texts.confirmText = QStringLiteral("Anular");
    texts.destructive = true;
    auto *dialog = new VentaAccionDialog(texts, this);
    dialog->setObjectName(QStringLiteral("anularDevolucionDialog"));
    connect(dialog, &VentaAccionDialog::confirmed, this, [this, dialog, id] {
        // One press, one request: the dialog stays busy until the reply.
        dialog->setBusy(true);
        QPointer<VentaAccionDialog> guard(dialog);
        launchGuarded(this, writeAnular(m_service, id), [this, guard](Outcome<Json> outcome) {
            if (guard)
                guard->setBusy(false);
            const AnularOutcome result = outcome.ok() ? anularOk(outcome.get()) : anularFailed(outcome.error());
            if (!result.done) {
                ToastService::show(this, result.message, { .error = true });
                return;
            }
            ToastService::show(this, result.message, { .success = !result.unknown });
            if (guard)
                guard->accept();
            load(m_list->state().page());
        });
    });
    dialog->open();
    return dialog;
}
