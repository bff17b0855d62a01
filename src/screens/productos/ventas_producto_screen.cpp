/*
 * Shows one product's header over the paged list of its sales. A full load runs in two steps: the
 * product is read first, and only if that succeeds is the first page of sales asked for. The
 * header draws on both, its name from the product and its facts also from the list's total, so it
 * is redrawn after either arrives. Refreshing reloads the list alone, whereas the callback handed
 * to the payment flow repeats the full load.
 */
#include "screens/productos/ventas_producto_screen.h"

#include "core/auth_service.h"
#include "data/app_error.h"
#include "data/json_cast.h"
#include "screens/common/ventas_registro.h"
#include "screens/productos/ventas_producto_state.h"
#include "services/productos_service.h"
#include "services/ventas_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/paged_list_view.h"
#include "ui/frames/width_switch.h"
#include "ui/style_roles.h"

#include <QBoxLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The product: its "producto" when the reply has one (a map), else the reply.
QCoro::Task<Json> leerProducto(std::shared_ptr<ProductosService> service, qint64 id)
{
    // The reply stays in the coroutine's frame, so the reference taken into it below remains valid
    // until the result is returned.
    const Json reply = co_await service->obtenerProducto(id);
    if (!reply.is_object())
        throw PlainError(QStringLiteral("Respuesta invalida del servidor"));
    // A null "producto" counts as absent and the whole reply is used. One of another kind, such as
    // a number or a list, raises instead of being shown as an empty product.
    const Json &inner = valueAt(reply, "producto");
    if (!inner.is_null() && !inner.is_object())
        throw PlainError(QStringLiteral("Respuesta invalida del servidor"));
    co_return inner.is_object() ? inner : reply;
}

// Only the page number of the request reaches the service; the product id comes from the screen.
// ventas_producto::pagina then turns the body into the page the list reads.
QCoro::Task<Json> leerVentas(std::shared_ptr<VentasService> service, qint64 productoId, ListRequest request)
{
    const Json body = co_await service->obtenerVentasPorProducto(request.page, productoId);
    co_return ventas_producto::pagina(body);
}

} // namespace

// The order matters: the list must exist before showCabecera reads its total, and pageShown must
// be connected before loadAll starts, or the first total could miss the header.
VentasProductoScreen::VentasProductoScreen(Deps deps, qint64 productoId, QWidget *parent)
    : QWidget(parent)
    , m_deps(std::move(deps))
    , m_id(productoId)
{
    setObjectName(QStringLiteral("ventasProducto"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(QStringLiteral("Ventas del producto"), this);
    layout->addWidget(bar);

    m_stack = new LoadStateStack(this);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(12, 12, 12, 0);

    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("productoCard"));
    style_roles::apply(card, StyleRole::Card);
    m_headerLayout = new QBoxLayout(QBoxLayout::LeftToRight, card);
    auto *block = new QVBoxLayout;
    m_nombre = new QLabel;
    m_nombre->setObjectName(QStringLiteral("productoNombre"));
    style_roles::apply(m_nombre, StyleRole::Title);
    block->addWidget(m_nombre);
    m_facts = new QLabel;
    m_facts->setObjectName(QStringLiteral("productoDatos"));
    m_facts->setWordWrap(true);
    block->addWidget(m_facts);
    m_headerLayout->addLayout(block, 1);
    auto *buttons = new QHBoxLayout;
    m_refrescar = new QPushButton(QStringLiteral("Refrescar"));
    m_refrescar->setObjectName(QStringLiteral("refrescar"));
    m_volver = new QPushButton(QStringLiteral("Volver"));
    m_volver->setObjectName(QStringLiteral("volver"));
    buttons->addWidget(m_refrescar);
    buttons->addWidget(m_volver);
    m_headerLayout->addLayout(buttons);
    column->addWidget(card);

    // Copied into locals so that the list's loader holds the service and the id themselves and
    // does not reach back into the screen.
    const auto ventas = m_deps.ventas;
    const qint64 id = m_id;
    // At least 1200 wide: narrower windows scroll across.
    m_list = ventas_registro::lista(
        { .emptyText = QStringLiteral("Sin ventas para este producto"),
            .conCliente = true,
            .widths = { 70, 200, 170, 110, 110, 110, 120, 120, 150 },
            .cardHidden = { 0, 2 },
            .searchKey = QString() },
        [ventas, id](ListRequest request) { return leerVentas(ventas, id, std::move(request)); }, body);
    // Kept in a member because actionsOffered must ask about the same actions the rows were given.
    m_actions = ventas_registro::acciones(
        m_deps.session, [this](qint64 venta) { verFactura(venta); }, [this](qint64 venta) { cobrar(venta); });
    m_list->setRowActions(m_actions);
    column->addWidget(m_list, 1);

    m_stack->setContent(body);
    layout->addWidget(m_stack, 1);

    m_widths = new WidthSwitch(card, { 700 });
    // On a wide card the buttons sit at the top right beside the product; on a narrow one they
    // drop below it, aligned left.
    const auto arrange = [this, buttons](bool wide) {
        m_headerLayout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        m_headerLayout->setAlignment(buttons, wide ? Qt::AlignRight | Qt::AlignTop : Qt::AlignLeft);
    };
    connect(m_widths, &WidthSwitch::wideChanged, this, arrange);
    // Applied once by hand, since the signal only reports later changes and the starting width
    // would otherwise go unarranged.
    arrange(m_widths->isWide());
    // Goes back to page 1 of the sales without reading the product again, so the name shown stays
    // as last loaded.
    connect(m_refrescar, &QPushButton::clicked, this, [this] { m_list->load(1); });
    connect(m_volver, &QPushButton::clicked, this, [this] { m_deps.nav.back(QStringLiteral("/productos")); });
    connect(m_list, &PagedListView::pageShown, this, [this] { showCabecera(); });
    // Draws the header before any reply is in, from the still unloaded product and the list's
    // initial total.
    showCabecera();
    loadAll();
}

QStringList VentasProductoScreen::actionsOffered(int row) const
{
    return ventas_registro::ofrecidas(m_list, m_actions, row);
}

void VentasProductoScreen::showCabecera()
{
    m_nombre->setText(ventas_producto::nombre(m_producto, m_id));
    m_facts->setText(ventas_producto::facts(m_producto, m_list->state().total()).join(QStringLiteral("    ")));
}

void VentasProductoScreen::loadAll()
{
    m_stack->showLoading();
    launchLatest(this, m_productoLoad, leerProducto(m_deps.productos, m_id), [this](Outcome<Json> outcome) {
        // m_producto is left untouched on failure, so a reload that fails keeps the earlier
        // header. The stack must still be switched back, or the loading state would stay up for
        // good.
        if (!outcome.ok()) {
            // No sales are asked for then; what was shown stays.
            failure_report::toastPrefixed(this, QStringLiteral("Error cargando producto/ventas: "), outcome.error());
            m_stack->showContent();
            return;
        }
        // The header is redrawn at once with the new product, though its total is still the list's
        // previous one until pageShown brings the new count.
        m_producto = outcome.get();
        showCabecera();
        // The outcome is deliberately not looked at: the content is uncovered whether the sales
        // arrived or failed, so the header and its buttons stay within reach.
        launchGuarded(this, m_list->load(1), [this](Outcome<void>) { m_stack->showContent(); });
    });
}

// Sale 42 leads to "/ventas/factura/42". The screen is replaced, not stacked under the invoice.
void VentasProductoScreen::verFactura(qint64 ventaId)
{
    m_deps.nav.replace(QStringLiteral("/ventas/factura/") + QString::number(ventaId));
}

// The callback reloads everything and not just the list, so the product is read afresh and the
// sales return to page 1.
void VentasProductoScreen::cobrar(qint64 ventaId)
{
    ventas_registro::cobrar(this, m_deps.ventas, ventaId, m_deps.picker, [this] { loadAll(); });
}
