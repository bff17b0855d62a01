// The stock dialogs of the product list: moving a product's stock to another
// branch (the stock transfer shared with the ingredients), and recording a
// production run from its recipe. Each sends one request per press (the
// button stays off until the backend answered), keeps its input when the
// write was refused or its outcome is unknown, and tells its opener of a
// completed operation only through the callback.
#pragma once

#include "data/json.h"
#include "screens/common/stock_transfer_dialog.h"
#include "ui/resend_guard.h"

#include <QDate>
#include <QDialog>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class ProductosService;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The stock transfer of one product (see StockTransferDialog): a service,
// or a product whose stock is -1, needs none.
class TransferStockDialog : public StockTransferDialog {
    Q_OBJECT
public:
    TransferStockDialog(Json product, std::shared_ptr<ProductosService> service, const Json &branches,
        std::function<void()> onSuccess, QWidget *parent);

    // Opens over `context` and ends when the dialog closes; a service, or a
    // product whose stock is -1, only gets the toast that it needs none.
    static QCoro::Task<void> show(QWidget *context, Json product, std::shared_ptr<ProductosService> service,
        Json branches, std::function<void()> onSuccess = {});
};

class ProduceProductDialog : public QDialog {
    Q_OBJECT
public:
    ProduceProductDialog(
        Json product, std::shared_ptr<ProductosService> service, std::function<void()> onDone, QWidget *parent);

    // Opens over `context` and ends when the dialog closes; a product without
    // a readable id or branch only gets "Producto o sucursal inválidos.".
    static QCoro::Task<void> show(
        QWidget *context, std::function<void()> onDone, Json product, std::shared_ptr<ProductosService> service);

    QLineEdit *quantityField() const { return m_cantidad; }
    QLabel *estimateLabel() const { return m_estimado; }
    QPushButton *produceButton() const { return m_producir; }
    void produce();

private:
    void updateEstimate();
    void send(double cantidad);

    std::shared_ptr<ProductosService> m_service;
    std::function<void()> m_onDone;
    qint64 m_id = 0;
    qint64 m_sucursal = 0;
    double m_stock = 0;
    ResendGuard m_resend;
    QLineEdit *m_cantidad;
    QLabel *m_estimado;
    QPushButton *m_producir;
};
