#include "screens/clientes/ventas_cliente_screen.h"

#include "core/auth_service.h"
#include "data/json_cast.h"
#include "screens/clientes/ventas_cliente_state.h"
#include "screens/common/abonar_venta_dialog.h"
#include "services/clientes_service.h"
#include "services/ventas_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/paged_list_view.h"
#include "ui/frames/width_switch.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QCoro::Task<Json> leerCliente(std::shared_ptr<ClientesService> service, qint64 id)
{
    co_return co_await service->obtenerCliente(id);
}

// One page of the customer's sales; the list's search text is the customer's name.
QCoro::Task<Json> leerVentas(std::shared_ptr<VentasService> service, qint64 clienteId, ListRequest request)
{
    VentasFiltros filtros;
    filtros.clienteId = clienteId;
    const QString tipo = request.filter(QStringLiteral("tipo_saldo"));
    filtros.tipoSaldo = tipo.isEmpty() ? QStringLiteral("all") : tipo;
    const Json body = co_await service->obtenerVentas(request.search, request.page, filtros);
    co_return ventas_cliente::pagina(body);
}

QString textOf(const Json &row, const char *key)
{
    return readString(valueAt(row, key));
}

constexpr int actionsColumn = 8;
constexpr int titleColumn = 9;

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

    PagedListView::Options options;
    options.state.searchKey = QStringLiteral("busqueda");
    options.texts.emptyText = QStringLiteral("Sin ventas para este cliente");
    options.texts.totalNoun = QStringLiteral("ventas");
    options.texts.failurePrefix = QStringLiteral("Error cargando ventas: ");
    options.wideWidth = 900;
    options.actionsColumn = actionsColumn;
    options.alwaysShowScrollBars = true;
    const auto cell = [](const char *key) { return [key](const Json &row) { return textOf(row, key); }; };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const QList<JsonColumn> columns = {
        { QStringLiteral("#"), cell("id") }, { QStringLiteral("Documento"), cell("documento") },
        { QStringLiteral("Estado"), cell("estado") }, { QStringLiteral("Condición"), cell("condicion") },
        { QStringLiteral("Cobro"), cell("cobro") }, { QStringLiteral("Total"), cell("total"), right },
        { QStringLiteral("Saldo"), cell("saldo"), right }, { QStringLiteral("Fecha"), cell("fecha") },
        { QStringLiteral("Acciones"), nullptr }, { QStringLiteral("Venta"), cell("titulo") }, // the cards' title
    };
    const auto ventas = m_deps.ventas;
    const qint64 id = m_id;
    m_list = new PagedListView(
        columns, options, [ventas, id](ListRequest request) { return leerVentas(ventas, id, std::move(request)); },
        body);
    m_list->filtersPanel()->hide(); // the filter stands in the header card
    m_list->cardDelegate()->setTitleColumn(titleColumn);
    m_list->cardDelegate()->setHiddenColumns({ 0, 1, actionsColumn });
    const bool abonar = m_deps.session && m_deps.session->hasPermission(QStringLiteral("ventas.abonar"));
    const auto idOf = [](const Json &row) { return valueAt(row, "id").get<qint64>(); };
    QList<RowAction> &actions = m_actions;
    actions = { { QStringLiteral("receipt_long"), QStringLiteral("Ver factura"),
        [this, idOf](const Json &row) { verFactura(idOf(row)); } } };
    if (abonar)
        actions.append(RowAction { .icon = QStringLiteral("payments"),
            .text = QStringLiteral("Cobrar"),
            .run = [this, idOf](const Json &row) { cobrar(idOf(row)); },
            .offered = [](const Json &row) { return valueAt(row, "cobrable") == Json(true); },
            .tooltip = [](const Json &row) { return readString(valueAt(row, "cobrar")); } });
    m_list->setRowActions(actions);
    QTableView *table = m_list->table();
    table->setColumnHidden(titleColumn, true);
    // At least 1200 wide: narrower windows scroll across.
    const int widths[] = { 70, 230, 120, 120, 120, 140, 140, 170 };
    for (int c = 0; c < int(std::size(widths)); ++c)
        table->horizontalHeader()->resizeSection(c, widths[c]);
    column->addWidget(m_list, 1);

    m_stack->setContent(body);
    layout->addWidget(m_stack, 1);

    m_widths = new WidthSwitch(card, { 700 });
    connect(m_widths, &WidthSwitch::wideChanged, this, [this](bool wide) { arrange(wide); });
    arrange(m_widths->isWide());
    connect(m_filtro, &QComboBox::activated, this, [this](int index) { chooseFiltro(index); });
    connect(m_refrescar, &QPushButton::clicked, this, [this] { m_list->load(1); });
    connect(m_volver, &QPushButton::clicked, this, [this] { m_deps.nav.back(QStringLiteral("/clientes")); });
    connect(m_list, &PagedListView::pageShown, this,
        [this] { m_ventas->setText(ventas_cliente::ventasText(m_list->state().total())); });
    showCabecera(Json());
    loadAll();
}

QStringList VentasClienteScreen::actionsOffered(int row) const
{
    QStringList texts;
    const Json &record = m_list->model()->record(row);
    for (const RowAction &action : m_actions) {
        if (!record.is_null() && row_actions::offeredOn(action, record))
            texts << action.text;
    }
    return texts;
}

void VentasClienteScreen::arrange(bool wide)
{
    m_headerLayout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (wide) {
        m_filtro->setFixedWidth(280);
    } else {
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

void VentasClienteScreen::loadAll()
{
    m_stack->showLoading();
    launchLatest(this, m_clienteLoad, leerCliente(m_deps.clientes, m_id), [this](Outcome<Json> outcome) {
        if (!outcome.ok()) {
            failure_report::toastPrefixed(this, QStringLiteral("Error cargando cliente/ventas: "), outcome.error());
            showCabecera(Json());
            m_stack->showContent();
            return;
        }
        const Json cliente = asStringKeyedMap(outcome.get());
        showCabecera(cliente);
        m_list->state().setSearch(ventas_cliente::busqueda(cliente));
        launchGuarded(this, m_list->load(1), [this](Outcome<void>) { m_stack->showContent(); });
    });
}

void VentasClienteScreen::chooseFiltro(int index)
{
    const QString value = m_filtro->itemData(index).toString();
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
    launchGuarded(this, AbonarVentaDialog::ask(this, m_deps.ventas, ventaId, m_deps.picker),
        [this](Outcome<std::optional<bool>> outcome) {
            if (outcome.ok() && outcome.get() == std::optional<bool>(true))
                loadAll();
        });
}
