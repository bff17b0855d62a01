/*
 * Shows one customer's header figures above a paged, filterable list of their sales. The customer
 * is fetched first, because the list searches by a text taken from that record; only then is page
 * 1 requested. The list calls leerVentas() for its pages, and each page shown updates the sales
 * count in the header. Collecting a payment runs the whole sequence again, while the refresh
 * button reloads just the list.
 */
#include "screens/clientes/ventas_cliente_screen.h"

#include "core/auth_service.h"
#include "data/json_cast.h"
#include "screens/clientes/ventas_cliente_state.h"
#include "screens/common/ventas_registro.h"
#include "services/clientes_service.h"
#include "services/ventas_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/paged_list_view.h"
#include "ui/frames/width_switch.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A free coroutine with its parameters by value: the shared pointer is kept in the coroutine's
// frame, so the service stays alive while the request is suspended.
QCoro::Task<Json> leerCliente(std::shared_ptr<ClientesService> service, qint64 id)
{
    co_return co_await service->obtenerCliente(id);
}

// One page of the customer's sales; the list's search text is the customer's name.
QCoro::Task<Json> leerVentas(std::shared_ptr<VentasService> service, qint64 clienteId, ListRequest request)
{
    // Combines the fixed customer id with what the list supplies: search text, page number and
    // balance filter.
    VentasFiltros filtros;
    filtros.clienteId = clienteId;
    const QString tipo = request.filter(QStringLiteral("tipo_saldo"));
    // A request without a filter is sent as "all" rather than as an empty value.
    filtros.tipoSaldo = tipo.isEmpty() ? QStringLiteral("all") : tipo;
    const Json body = co_await service->obtenerVentas(request.search, request.page, filtros);
    co_return ventas_cliente::pagina(body);
}

} // namespace

VentasClienteScreen::VentasClienteScreen(Deps deps, qint64 clienteId, QWidget *parent)
    : QWidget(parent)
    , m_deps(std::move(deps))
    , m_id(clienteId)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(QStringLiteral("Ventas del cliente"), this);
    layout->addWidget(bar);

    m_stack = new LoadStateStack(this);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(12, 12, 12, 0);

    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("clienteCard"));
    card->setFrameShape(QFrame::StyledPanel);
    m_headerLayout = new QBoxLayout(QBoxLayout::LeftToRight, card);
    m_block = new QWidget;
    auto *block = new QVBoxLayout(m_block);
    block->setContentsMargins(0, 0, 0, 0);
    m_nombre = new QLabel;
    m_nombre->setObjectName(QStringLiteral("clienteNombre"));
    QFont bold = m_nombre->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_nombre->setFont(bold);
    block->addWidget(m_nombre);
    auto *figures = new QHBoxLayout;
    figures->setSpacing(16);
    m_saldo = new QLabel;
    m_credito = new QLabel;
    m_ventas = new QLabel(ventas_cliente::ventasText(0));
    for (QLabel *label : { m_saldo, m_credito, m_ventas })
        figures->addWidget(label);
    figures->addStretch();
    block->addLayout(figures);
    block->addWidget(new QLabel(QStringLiteral("Filtrar ventas")));
    m_filtro = new QComboBox;
    m_filtro->setObjectName(QStringLiteral("filtroVentas"));
    for (const ventas_cliente::Filtro &f : ventas_cliente::filtros())
        m_filtro->addItem(f.label, f.value);
    block->addWidget(m_filtro);
    m_headerLayout->addWidget(m_block, 1);
    m_buttons = new QWidget;
    auto *buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_refrescar = new QPushButton(QStringLiteral("Refrescar"));
    m_refrescar->setObjectName(QStringLiteral("refrescar"));
    m_volver = new QPushButton(QStringLiteral("Volver"));
    m_volver->setObjectName(QStringLiteral("volver"));
    buttons->addWidget(m_refrescar);
    buttons->addWidget(m_volver);
    m_headerLayout->addWidget(m_buttons, 0, Qt::AlignTop);
    column->addWidget(card);

    // Local copies let the page loader below capture the service and the id themselves, so it does
    // not depend on this screen's pointer.
    const auto ventas = m_deps.ventas;
    const qint64 id = m_id;
    // At least 1200 wide: narrower windows scroll across.
    m_list = ventas_registro::lista(
        { .emptyText = QStringLiteral("Sin ventas para este cliente"),
            .widths = { 70, 230, 120, 120, 120, 140, 140, 170 },
            .cardHidden = { 0, 1 },
            .searchKey = QStringLiteral("busqueda") },
        [ventas, id](ListRequest request) { return leerVentas(ventas, id, std::move(request)); }, body);
    m_actions = ventas_registro::acciones(
        m_deps.session, [this](qint64 venta) { verFactura(venta); }, [this](qint64 venta) { cobrar(venta); });
    m_list->setRowActions(m_actions);
    column->addWidget(m_list, 1);

    m_stack->setContent(body);
    layout->addWidget(m_stack, 1);

    m_widths = new WidthSwitch(card, { 700 });
    connect(m_widths, &WidthSwitch::wideChanged, this, [this](bool wide) { arrange(wide); });
    // Applies the layout for the starting width; the signal connected above covers later changes.
    arrange(m_widths->isWide());
    // QComboBox::activated is emitted for a user's choice only, so setting the index from code
    // would not reload the list.
    connect(m_filtro, &QComboBox::activated, this, [this](int index) { chooseFiltro(index); });
    // Fetches page 1 with the search and filter already set; the balance and credit in the header
    // are not read again.
    connect(m_refrescar, &QPushButton::clicked, this, [this] { m_list->load(1); });
    connect(m_volver, &QPushButton::clicked, this, [this] { m_deps.nav.back(QStringLiteral("/clientes")); });
    connect(m_list, &PagedListView::pageShown, this,
        [this] { m_ventas->setText(ventas_cliente::ventasText(m_list->state().total())); });
    // Fills the header from an empty record, so its labels have their text before the customer
    // arrives.
    showCabecera(Json());
    loadAll();
}

QStringList VentasClienteScreen::actionsOffered(int row) const
{
    return ventas_registro::ofrecidas(m_list, m_actions, row);
}

// Wide puts the buttons beside the customer block, narrow puts them below it.
void VentasClienteScreen::arrange(bool wide)
{
    m_headerLayout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (wide) {
        m_filtro->setFixedWidth(280);
    } else {
        // setFixedWidth() sets both the minimum and the maximum, so both must be released;
        // otherwise the filter would stay 280 wide after the window narrows.
        m_filtro->setMinimumWidth(0);
        m_filtro->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void VentasClienteScreen::showCabecera(const Json &cliente)
{
    const ventas_cliente::Cabecera c = ventas_cliente::cabecera(cliente, m_id);
    m_nombre->setText(c.nombre);
    m_saldo->setText(c.saldo);
    m_credito->setText(c.credito);
}

// Runs two requests in sequence under one loading view: the customer, then the first page of
// sales. It serves both the first display and the refresh after a payment.
void VentasClienteScreen::loadAll()
{
    m_stack->showLoading();
    launchLatest(this, m_clienteLoad, leerCliente(m_deps.clientes, m_id), [this](Outcome<Json> outcome) {
        if (!outcome.ok()) {
            failure_report::toastPrefixed(this, QStringLiteral("Error cargando cliente/ventas: "), outcome.error());
            // Clears figures left from an earlier load. The list is not requested, since its
            // search text comes from the customer.
            showCabecera(Json());
            m_stack->showContent();
            return;
        }
        const Json cliente = asStringKeyedMap(outcome.get());
        showCabecera(cliente);
        // Must precede load(1), which would otherwise query with the former search text.
        m_list->state().setSearch(ventas_cliente::busqueda(cliente));
        // The result is ignored on purpose: the page becomes visible whether or not the sales
        // could be read.
        launchGuarded(this, m_list->load(1), [this](Outcome<void>) { m_stack->showContent(); });
    });
}

void VentasClienteScreen::chooseFiltro(int index)
{
    const QString value = m_filtro->itemData(index).toString();
    // Choosing the current entry again also emits the signal; returning here leaves the list as it
    // is.
    if (value == m_tipoSaldo)
        return;
    m_tipoSaldo = value;
    m_list->setFilter(QStringLiteral("tipo_saldo"), value);
}

void VentasClienteScreen::verFactura(qint64 ventaId)
{
    m_deps.nav.replace(QStringLiteral("/ventas/factura/") + QString::number(ventaId));
}

void VentasClienteScreen::cobrar(qint64 ventaId)
{
    // Passes loadAll() instead of a plain list reload, because a payment can change the customer's
    // balance in the header as well as the sales.
    ventas_registro::cobrar(this, m_deps.ventas, ventaId, m_deps.picker, [this] { loadAll(); });
}
