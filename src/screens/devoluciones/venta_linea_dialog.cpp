/*
 * Shows a customer's sales as a two-level tree and hands back one sold line. Each change of the
 * search text goes through load, whose reply is passed to showVentas, which keeps it in m_ventas
 * and rebuilds the tree from it. The tree's lines carry only positions into m_ventas, so the array
 * and the tree must be replaced together. A click or Enter on a line leads to choose, which checks
 * the positions again, emits chosen and closes the dialog.
 */
#include "screens/devoluciones/venta_linea_dialog.h"

#include "data/json_cast.h"
#include "screens/devoluciones/devoluciones_state.h"
#include "services/devoluciones_service.h"
#include "ui/dialog_rules.h"
#include "ui/key_rules.h"
#include "ui/toast_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The parameters are taken by value so that the coroutine holds its own service pointer and search
// text for as long as the request runs.
QCoro::Task<Json> fetchVentas(
    std::shared_ptr<DevolucionesService> service, qint64 clienteId, QString text, qint64 sucursalId)
{
    co_return co_await service->obtenerVentasCliente(clienteId, text, sucursalId);
}

// Both roles are set only on lines that can be chosen. A valid lineaRole is therefore the test
// that tells such a line from a sale or a line without a product.
constexpr int ventaRole = Qt::UserRole + 1;
constexpr int lineaRole = Qt::UserRole + 2;

} // namespace

VentaLineaDialog::VentaLineaDialog(
    std::shared_ptr<DevolucionesService> service, qint64 clienteId, qint64 sucursalId, QWidget *parent)
    : QDialog(parent)
    , m_service(std::move(service))
    , m_clienteId(clienteId)
    , m_sucursalId(sucursalId)
{
    setObjectName(QStringLiteral("ventaLineaDialog"));
    setWindowTitle(QStringLiteral("Seleccionar producto vendido"));
    // The dialog deletes itself when closed, so it must be created with new and not used after
    // closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(500);
    auto *layout = new QVBoxLayout(this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("buscarVenta"));
    dialog_rules::notInput(m_search);
    m_search->setPlaceholderText(QStringLiteral("Buscar por factura, producto, código..."));
    layout->addWidget(m_search);
    // The sales and the loading or empty text share one box 300 high, so
    // "Cerrar" stays where it is while a search loads.
    auto *place = new QWidget(this);
    place->setFixedHeight(300);
    auto *placeLayout = new QStackedLayout(place);
    // StackAll lays both widgets over each other instead of showing just the current one, which
    // leaves their visibility to setLoading.
    placeLayout->setStackingMode(QStackedLayout::StackAll);
    m_state = new QLabel(place);
    m_state->setObjectName(QStringLiteral("estadoVentas"));
    m_state->setAlignment(Qt::AlignCenter);
    placeLayout->addWidget(m_state);
    m_tree = new QTreeWidget(place);
    m_tree->setObjectName(QStringLiteral("ventas"));
    m_tree->setHeaderHidden(true);
    placeLayout->addWidget(m_tree);
    layout->addWidget(place);
    auto *buttons = new QHBoxLayout;
    auto *cerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    cerrar->setObjectName(QStringLiteral("cerrar"));
    // Without this, Enter in the search field could press "Cerrar", as a dialog's buttons are
    // auto-default.
    cerrar->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(cerrar);
    layout->addLayout(buttons);
    connect(cerrar, &QPushButton::clicked, this, &QDialog::reject);
    key_rules::bindDialog(this, nullptr, cerrar);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) { load(text); });
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        if (item->data(0, lineaRole).isValid())
            choose(item->data(0, ventaRole).toInt(), item->data(0, lineaRole).toInt());
    });
    // Enter on a sold line takes it, as a tap does; on a sale it opens or closes it.
    connect(m_tree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        if (item->data(0, lineaRole).isValid())
            choose(item->data(0, ventaRole).toInt(), item->data(0, lineaRole).toInt());
        else if (item->childCount() > 0)
            item->setExpanded(!item->isExpanded());
    });
    showVentas(m_ventas);
    // The first load once the dialog is up, with an empty search.
    QTimer::singleShot(0, this, [this] { load(QString()); });
}

// Shows either the text or the tree. It reads m_ventas, so after a reply it must run once
// showVentas has stored the new sales.
void VentaLineaDialog::setLoading(bool loading)
{
    m_loading = loading;
    m_state->setText(loading ? QStringLiteral("Cargando...")
                             : (m_ventas.empty() ? QStringLiteral("Sin ventas facturadas") : QString()));
    m_state->setVisible(!m_state->text().isEmpty());
    m_tree->setVisible(!loading && !m_ventas.empty());
}

void VentaLineaDialog::load(const QString &text)
{
    setLoading(true);
    // A failed search leaves m_ventas as it was, so the sales of the search before it come back
    // into view under the toast.
    launchLatest(
        this, m_latest, fetchVentas(m_service, m_clienteId, text, m_sucursalId), [this](Outcome<Json> outcome) {
            if (outcome.ok()) {
                // Positions count within this filtered array: a reply of sale, null, sale gives
                // the sales 0 and 1.
                Json maps = Json::array();
                for (const Json &v : outcome.get()) {
                    if (v.is_object())
                        maps.push_back(v);
                }
                showVentas(maps);
            } else {
                ToastService::show(this,
                    devoluciones::friendlyError(outcome.error(), QStringLiteral("Error cargando ventas del cliente")),
                    { .error = true });
            }
            setLoading(false);
        });
}

void VentaLineaDialog::showVentas(const Json &ventas)
{
    m_ventas = ventas;
    m_tree->clear();
    for (int v = 0; v < int(m_ventas.size()); ++v) {
        const Json &venta = m_ventas[size_t(v)];
        QString title = devoluciones::ventaTitulo(venta);
        const QString subtitle = devoluciones::ventaSubtitulo(venta);
        if (!subtitle.isEmpty())
            title += QLatin1Char('\n') + subtitle;
        auto *item = new QTreeWidgetItem(m_tree, { title });
        item->setFlags(Qt::ItemIsEnabled);
        const Json &lineas = valueAt(venta, "detalles");
        // Such a sale stays in the tree without children, and Enter on it does nothing.
        if (!lineas.is_array())
            continue;
        for (int i = 0; i < int(lineas.size()); ++i) {
            // An entry that is not an object is read as an empty one. It keeps its row, so the
            // positions of the lines after it still match "detalles".
            const Json &linea = lineas[size_t(i)].is_object() ? lineas[size_t(i)] : Json::object();
            QString text = devoluciones::lineaVendidaNombre(linea);
            const QString cantidad = devoluciones::lineaVendidaCantidad(linea);
            if (!cantidad.isEmpty())
                text += QLatin1Char('\n') + cantidad;
            auto *child = new QTreeWidgetItem(item, { text });
            // A line without a product is shown but disabled, and it gets no roles, so neither a
            // click nor Enter can choose it.
            if (isPresent(linea, "producto_id")) {
                child->setData(0, ventaRole, v);
                child->setData(0, lineaRole, i);
                child->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            } else {
                child->setFlags(Qt::NoItemFlags);
            }
        }
    }
}

// Callers outside the tree can pass any numbers, so the range and the product are checked here
// too; a bad pair is ignored and the dialog stays open.
void VentaLineaDialog::choose(int venta, int index)
{
    if (venta < 0 || venta >= int(m_ventas.size()))
        return;
    const Json &lineas = valueAt(m_ventas[size_t(venta)], "detalles");
    if (!lineas.is_array() || index < 0 || index >= int(lineas.size())
        || !isPresent(lineas[size_t(index)], "producto_id"))
        return;
    // Slots get a reference to this copy, which stays valid even if m_ventas is replaced while
    // they run. The signal goes out before accept, which closes the dialog and so leads to its
    // deletion.
    const Json chosenVenta = m_ventas[size_t(venta)];
    emit chosen(chosenVenta, index);
    accept();
}
