// The stock dialogs of an ingredient's branch row: producing batches of a
// composed ingredient, and moving stock to another branch. Each sends one
// request per press (its button stays off until the backend answered),
// keeps its input when the write was refused or its outcome is unknown, and
// tells its opener of a booked operation only through the callback.
#pragma once

#include "data/json.h"
#include "screens/common/stock_produce_dialog.h"
#include "screens/common/stock_transfer_dialog.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class IngredientesService;
class QLabel;
class QLineEdit;

// Producing batches of a composed ingredient in its branch (see StockProduceDialog).
class ProduceIngredientDialog : public StockProduceDialog {
    Q_OBJECT
public:
    ProduceIngredientDialog(
        Json row, std::shared_ptr<IngredientesService> service, std::function<void()> onDone, QWidget *parent);

    // Opens over `context` and ends when the dialog closes.
    static QCoro::Task<void> show(
        QWidget *context, std::function<void()> onDone, Json row, std::shared_ptr<IngredientesService> service);

    QLineEdit *lotesField() const { return field(); }
    QLabel *loteLabel() const { return line(2); }
    QLabel *sinLoteNote() const { return line(3); }
    QLabel *totalLabel() const { return figure(0); }
    QLabel *nuevoStockLabel() const { return figure(1); }
};

// The stock transfer of one ingredient's branch row (see StockTransferDialog).
class TransferIngredientDialog : public StockTransferDialog {
    Q_OBJECT
public:
    TransferIngredientDialog(Json row, std::shared_ptr<IngredientesService> service, const Json &branches,
        std::function<void()> onDone, QWidget *parent);

    // Opens over `context` and ends when the dialog closes.
    static QCoro::Task<void> show(QWidget *context, std::function<void()> onDone, Json row,
        std::shared_ptr<IngredientesService> service, Json branches);
};
