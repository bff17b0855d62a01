#include "screens/productos/stock_dialogs.h"

#include "core/guarded_launch.h"
#include "data/formatters.h"
#include "data/json_cast.h"
#include "screens/productos/productos_state.h"
#include "services/productos_service.h"
#include "ui/dialog_wait.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Digits with one decimal point or comma, no sign.
QValidator *unsignedDecimal(QObject *parent)
{
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*[.,]?[0-9]*")), parent);
}

QCoro::Task<void> sendTransfer(std::shared_ptr<ProductosService> service, qint64 id, qint64 origen, qint64 destino,
    double cantidad, std::optional<QDate> fecha)
{
    co_await service->transferirStock(id, origen, destino, cantidad, fecha);
}

QCoro::Task<Json> sendProduce(std::shared_ptr<ProductosService> service, qint64 id, qint64 sucursal, double cantidad)
{
    co_return co_await service->producirProducto(id, sucursal, cantidad);
}

} // namespace

// --- transfer -----------------------------------------------------------------

namespace {

StockTransferSpec productTransfer(const Json &product, std::shared_ptr<ProductosService> service)
{
    const qint64 id = productos::idOf(product);
    const qint64 origen = readInt(valueAt(product, "sucursal_id")).value_or(0);
    const double stock = productos::existencias(product);
    StockTransferSpec spec;
    spec.objectName = QStringLiteral("transferStockDialog");
    spec.title = QStringLiteral("Transferir stock");
    spec.itemLine = QStringLiteral("Producto: ") + readString(valueAt(product, "nombre"));
    spec.availableText = productos::qtyText(stock);
    spec.origen = origen;
    spec.digitsOnly = true;
    spec.role = QDialogButtonBox::AcceptRole;
    spec.words = productos::transferWords;
    spec.parse = [](const QString &typed) { return productos::parseQuantity(typed); };
    spec.problem = [id, origen, stock](std::optional<qint64> destino, std::optional<double> cantidad) {
        if (auto problem = productos::transferProblem(destino, cantidad, stock))
            return problem;
        // A record without a readable product or branch id is not sent.
        if (id <= 0 || origen <= 0)
            return std::optional(QStringLiteral("Producto o sucursal inválidos."));
        return std::optional<QString>();
    };
    spec.send = [service, id, origen](qint64 destino, double cantidad, std::optional<QDate> fecha) {
        return sendTransfer(service, id, origen, destino, cantidad, fecha);
    };
    spec.failure = [](const std::exception_ptr &failure) {
        return productos::stockWriteFailure(
            failure, QStringLiteral("Error en transferencia"), productos::transferWords);
    };
    spec.done = [stock](double cantidad) { return productos::transferDoneToasts(stock, cantidad); };
    return spec;
}

} // namespace

TransferStockDialog::TransferStockDialog(Json product, std::shared_ptr<ProductosService> service, const Json &branches,
    std::function<void()> onSuccess, QWidget *parent)
    : StockTransferDialog(productTransfer(product, std::move(service)), branches, std::move(onSuccess), parent)
{
}

QCoro::Task<void> TransferStockDialog::show(QWidget *context, Json product, std::shared_ptr<ProductosService> service,
    Json branches, std::function<void()> onSuccess)
{
    if (productos::tipoOf(product) == QLatin1String("Servicio") || productos::existencias(product) == -1) {
        ToastService::show(
            context, QStringLiteral("Este producto no requiere transferencia de stock."), ToastKind::Error);
        co_return;
    }
    co_await openAndWait(
        new TransferStockDialog(std::move(product), std::move(service), branches, std::move(onSuccess), context));
}

// --- produce --------------------------------------------------------------------

ProduceProductDialog::ProduceProductDialog(
    Json product, std::shared_ptr<ProductosService> service, std::function<void()> onDone, QWidget *parent)
    : QDialog(parent)
    , m_service(std::move(service))
    , m_onDone(std::move(onDone))
    , m_resend(productos::produceWords)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("produceProductDialog"));
    setWindowTitle(QStringLiteral("Producir producto"));
    m_id = productos::idOf(product);
    m_sucursal = readInt(valueAt(product, "sucursal_id")).value_or(0);
    m_stock = productos::existencias(product);

    auto *layout = new QVBoxLayout(this);
    auto *content = new QWidget(this);
    content->setFixedWidth(420);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(QStringLiteral("Producto: ") + readString(valueAt(product, "nombre"))));
    column->addWidget(new QLabel(QStringLiteral("Stock actual: ") + Formatters::formatQty(m_stock)));
    auto *note = new QLabel(QStringLiteral("Al producir se descuentan los ingredientes de la receta y se suma stock "
                                           "real del producto en esta sucursal."));
    note->setWordWrap(true);
    style_roles::apply(note, StyleRole::Caption);
    column->addWidget(note);
    column->addWidget(new QLabel(QStringLiteral("Cantidad a producir")));
    m_cantidad = new QLineEdit(QStringLiteral("1"));
    m_cantidad->setObjectName(QStringLiteral("cantidad"));
    m_cantidad->setValidator(unsignedDecimal(m_cantidad));
    column->addWidget(m_cantidad);
    auto *hint = new QLabel(QStringLiteral("Ej: 8"));
    style_roles::apply(hint, StyleRole::Caption);
    column->addWidget(hint);
    m_estimado = new QLabel;
    m_estimado->setObjectName(QStringLiteral("estimado"));
    style_roles::apply(m_estimado, StyleRole::Strong);
    column->addWidget(m_estimado);
    layout->addWidget(content);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancelar = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancelar->setAutoDefault(false);
    m_producir = buttons->addButton(QStringLiteral("Producir"), QDialogButtonBox::ActionRole);
    m_producir->setObjectName(QStringLiteral("producir"));
    m_producir->setIcon(material_icons::themedIcon(QStringLiteral("add")));
    layout->addWidget(buttons);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_producir, &QPushButton::clicked, this, [this] { produce(); });
    connect(m_cantidad, &QLineEdit::textChanged, this, [this] { updateEstimate(); });
    updateEstimate();
}

void ProduceProductDialog::updateEstimate()
{
    const double qty = productos::parseQuantity(m_cantidad->text()).value_or(0);
    m_estimado->setText(
        QStringLiteral("Nuevo stock estimado: ") + Formatters::formatQty(m_stock + (qty > 0 ? qty : 0)));
}

void ProduceProductDialog::produce()
{
    if (!m_producir->isEnabled())
        return;
    const double qty = productos::parseQuantity(m_cantidad->text()).value_or(0);
    if (!(qty > 0))
        return ToastService::show(this, QStringLiteral("Cantidad inválida (>0)."), ToastKind::Error);
    m_producir->setEnabled(false);
    launchGuarded(this, m_resend.mayResend(this), [this, qty](Outcome<bool> again) {
        if (again.ok() && again.get())
            return send(qty);
        m_producir->setEnabled(true);
    });
}

void ProduceProductDialog::send(double qty)
{
    launchGuarded(this, sendProduce(m_service, m_id, m_sucursal, qty), [this, qty](Outcome<Json> outcome) {
        m_resend.note(outcome.error());
        if (!outcome.ok()) {
            m_producir->setEnabled(true);
            return ToastService::show(this,
                productos::stockWriteFailure(
                    outcome.error(), QStringLiteral("Error al producir"), productos::produceWords),
                ToastKind::Error);
        }
        QWidget *place = parentWidget();
        const std::function<void()> onDone = m_onDone;
        accept();
        ToastService::show(place,
            QStringLiteral("Producción registrada (+") + Formatters::formatQty(qty) + QLatin1Char(')'),
            ToastKind::Success);
        if (onDone)
            onDone();
    });
}

QCoro::Task<void> ProduceProductDialog::show(
    QWidget *context, std::function<void()> onDone, Json product, std::shared_ptr<ProductosService> service)
{
    if (productos::idOf(product) < 1 || readInt(valueAt(product, "sucursal_id")).value_or(0) < 1) {
        ToastService::show(context, QStringLiteral("Producto o sucursal inválidos."), ToastKind::Error);
        co_return;
    }
    co_await openAndWait(new ProduceProductDialog(std::move(product), std::move(service), std::move(onDone), context));
}
