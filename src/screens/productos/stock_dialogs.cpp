#include "screens/productos/stock_dialogs.h"

#include "core/guarded_launch.h"
#include "data/formatters.h"
#include "data/json_cast.h"
#include "screens/productos/productos_state.h"
#include "services/productos_service.h"
#include "ui/date_fields.h"
#include "ui/dialog_wait.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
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

TransferStockDialog::TransferStockDialog(Json product, std::shared_ptr<ProductosService> service, const Json &branches,
    std::function<void()> onSuccess, QWidget *parent)
    : QDialog(parent)
    , m_product(std::move(product))
    , m_service(std::move(service))
    , m_onSuccess(std::move(onSuccess))
    , m_resend(productos::transferWords)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("transferStockDialog"));
    setWindowTitle(QStringLiteral("Transferir stock"));
    m_origen = readInt(valueAt(m_product, "sucursal_id")).value_or(0);
    m_stock = productos::existencias(m_product);

    auto *layout = new QVBoxLayout(this);
    auto *content = new QWidget(this);
    content->setFixedWidth(380);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(QStringLiteral("Producto: ") + readString(valueAt(m_product, "nombre"))));
    column->addWidget(new QLabel(
        QStringLiteral("Cantidad a transferir (Disponible: ") + productos::qtyText(m_stock) + QLatin1Char(')')));
    m_cantidad = new QLineEdit;
    m_cantidad->setObjectName(QStringLiteral("cantidad"));
    m_cantidad->setValidator(unsignedDecimal(m_cantidad));
    m_cantidad->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(m_cantidad);
    column->addWidget(new QLabel(QStringLiteral("Sucursal destino")));
    m_destino = new QComboBox;
    m_destino->setObjectName(QStringLiteral("sucursalDestino"));
    if (branches.is_array()) {
        for (const Json &branch : branches) {
            const std::optional<qint64> id = readInt(valueAt(branch, "id"));
            if (!id || *id == m_origen)
                continue;
            m_destino->addItem(readString(valueAt(branch, "nombre")), QVariant::fromValue(*id));
        }
    }
    m_destino->setCurrentIndex(-1);
    column->addWidget(m_destino);
    auto *fechaRow = new QHBoxLayout;
    fechaRow->addWidget(new QLabel(QStringLiteral("Fecha:")));
    m_fechaButton = new QPushButton;
    m_fechaButton->setObjectName(QStringLiteral("fecha"));
    m_fechaButton->setIcon(material_icons::themedIcon(QStringLiteral("calendar_today")));
    fechaRow->addWidget(m_fechaButton);
    m_quitarFecha = new QToolButton;
    m_quitarFecha->setObjectName(QStringLiteral("quitarFecha"));
    m_quitarFecha->setToolTip(QStringLiteral("Quitar fecha"));
    m_quitarFecha->setIcon(material_icons::themedIcon(QStringLiteral("clear")));
    fechaRow->addWidget(m_quitarFecha);
    fechaRow->addStretch();
    column->addLayout(fechaRow);
    layout->addWidget(content);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancelar = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancelar->setAutoDefault(false);
    m_transferir = buttons->addButton(QStringLiteral("Transferir"), QDialogButtonBox::AcceptRole);
    m_transferir->setObjectName(QStringLiteral("transferir"));
    layout->addWidget(buttons);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    disconnect(buttons, &QDialogButtonBox::accepted, this, nullptr);
    connect(m_transferir, &QPushButton::clicked, this, [this] { transfer(); });
    connect(m_fechaButton, &QPushButton::clicked, this, [this] { pickDate(); });
    connect(m_quitarFecha, &QToolButton::clicked, this, [this] { setDate(std::nullopt); });
    setDate(std::nullopt);
}

void TransferStockDialog::setDate(std::optional<QDate> date)
{
    m_fecha = date;
    m_fechaButton->setText(date ? date->toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("Seleccionar fecha"));
    m_quitarFecha->setVisible(date.has_value());
}

void TransferStockDialog::pickDate()
{
    const QDate today = QDate::currentDate();
    DatePickerSpec spec;
    spec.initial = m_fecha.value_or(today);
    spec.first = QDate(today.year() - 2, 1, 1);
    spec.last = QDate(today.year() + 1, 1, 1);
    launchGuarded(this, DatePickerDialog::pick(this, spec, today), [this](Outcome<std::optional<QDate>> picked) {
        if (picked.ok() && picked.get())
            setDate(picked.get());
    });
}

void TransferStockDialog::transfer()
{
    // One request per press: a press while one is on its way does nothing.
    if (!m_transferir->isEnabled())
        return;
    const std::optional<double> cantidad = productos::parseQuantity(m_cantidad->text());
    const std::optional<qint64> destino
        = m_destino->currentIndex() >= 0 ? std::optional<qint64>(m_destino->currentData().toLongLong()) : std::nullopt;
    const qint64 id = productos::idOf(m_product);
    if (const auto problem = productos::transferProblem(destino, cantidad, m_stock))
        return ToastService::show(this, *problem, ToastKind::Error);
    // A record without a readable product or branch id is not sent.
    if (id <= 0 || m_origen <= 0)
        return ToastService::show(this, QStringLiteral("Producto o sucursal inválidos."), ToastKind::Error);
    m_transferir->setEnabled(false);
    const qint64 to = *destino;
    const double qty = *cantidad;
    // After a transfer whose outcome is unknown the next press asks first.
    launchGuarded(this, m_resend.mayResend(this), [this, to, qty](Outcome<bool> again) {
        if (again.ok() && again.get())
            return send(to, qty);
        m_transferir->setEnabled(true);
    });
}

void TransferStockDialog::send(qint64 destino, double qty)
{
    const double stock = m_stock;
    launchGuarded(this, sendTransfer(m_service, productos::idOf(m_product), m_origen, destino, qty, m_fecha),
        [this, stock, qty](Outcome<void> outcome) {
            m_resend.note(outcome.error());
            if (!outcome.ok()) {
                m_transferir->setEnabled(true);
                return ToastService::show(this,
                    productos::stockWriteFailure(
                        outcome.error(), QStringLiteral("Error en transferencia"), productos::transferWords),
                    ToastKind::Error);
            }
            QWidget *place = parentWidget();
            const std::function<void()> onSuccess = m_onSuccess;
            accept();
            for (const QString &text : productos::transferDoneToasts(stock, qty))
                ToastService::show(
                    place, text, text.startsWith(QLatin1String("Stock bajo")) ? ToastKind::Error : ToastKind::Success);
            if (onSuccess)
                onSuccess();
        });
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
