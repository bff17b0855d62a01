// The stock dialogs of the product list: moving a product's stock to another
// branch (the stock transfer shared with the ingredients), and recording a
// production run from its recipe. Each sends one request per press (the
// button stays off until the backend answered), keeps its input when the
// write was refused or its outcome is unknown, and tells its opener of a
// completed operation only through the callback.
#pragma once

#include "data/json.h"
#include "screens/common/stock_produce_dialog.h"
#include "screens/common/stock_transfer_dialog.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class ProductosService;
class QLabel;
class QLineEdit;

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

// A production run of one product from its recipe (see StockProduceDialog).
class ProduceProductDialog : public StockProduceDialog {
    Q_OBJECT
public:
    ProduceProductDialog(
        Json product, std::shared_ptr<ProductosService> service, std::function<void()> onDone, QWidget *parent);

    // Opens over `context` and ends when the dialog closes; a product without
    // a readable id or branch only gets "Producto o sucursal inválidos.".
    static QCoro::Task<void> show(
        QWidget *context, std::function<void()> onDone, Json product, std::shared_ptr<ProductosService> service);

    QLineEdit *quantityField() const { return field(); }
    QLabel *estimateLabel() const { return figure(0); }
};
