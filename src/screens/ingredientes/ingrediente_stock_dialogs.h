// The stock dialogs of an ingredient's branch row: producing batches of a
// composed ingredient, and moving stock to another branch. Each sends one
// request per press (its button stays off until the backend answered),
// keeps its input when the write was refused or its outcome is unknown, and
// tells its opener of a booked operation only through the callback.
#pragma once

#include "data/json.h"
#include "screens/common/stock_transfer_dialog.h"
#include "screens/ingredientes/ingredientes_state.h"
#include "ui/resend_guard.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class IngredientesService;
class QLabel;
class QLineEdit;
class QPushButton;

class ProduceIngredientDialog : public QDialog {
    Q_OBJECT
public:
    ProduceIngredientDialog(
        Json row, std::shared_ptr<IngredientesService> service, std::function<void()> onDone, QWidget *parent);

    // Opens over `context` and ends when the dialog closes.
    static QCoro::Task<void> show(
        QWidget *context, std::function<void()> onDone, Json row, std::shared_ptr<IngredientesService> service);

    QLineEdit *lotesField() const { return m_lotes; }
    QLabel *totalLabel() const { return m_total; }
    QLabel *nuevoStockLabel() const { return m_nuevo; }
    QLabel *loteLabel() const { return m_lote; }
    QLabel *sinLoteNote() const { return m_sinLote; }
    QPushButton *produceButton() const { return m_producir; }
    void produce();

private:
    void recalc();
    void send(double lotes);

    ingredientes::Produccion m_row;
    std::shared_ptr<IngredientesService> m_service;
    std::function<void()> m_onDone;
    ResendGuard m_resend;
    QLineEdit *m_lotes;
    QLabel *m_lote;
    QLabel *m_sinLote;
    QLabel *m_total;
    QLabel *m_nuevo;
    QPushButton *m_producir;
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
