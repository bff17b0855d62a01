// Moving stock of one item (a product, an ingredient) from its branch to
// another: the quantity, the destination and an optional date. One request
// per press (the button stays off until the backend answered); the input
// stays when the write was refused or its outcome is unknown, and the next
// press after an unknown outcome asks first; the opener learns of a booked
// transfer only through its callback. What differs by item kind (texts,
// checks, the request, the toasts) comes in its `StockTransferSpec`.
#pragma once

#include "data/json.h"
#include "data/write_outcome.h"
#include "screens/common/stock_write_dialog.h"

#include <QDate>
#include <QDialogButtonBox>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

struct StockTransferSpec {
    QString objectName;
    QString title; // "Transferir stock"
    QString itemLine; // "Producto: Pan"
    QString availableText; // the stock as the label shows it
    qint64 origen = 0; // the branch the stock leaves; not offered as destination
    bool digitsOnly = false; // the quantity field takes only digits and one decimal mark
    bool toastsOnOpener = false; // checks and failures are told over the opener, not the dialog
    QDialogButtonBox::ButtonRole role = QDialogButtonBox::ActionRole;
    write_outcome::Words words;
    std::function<std::optional<double>(const QString &typed)> parse;
    // The refusal before sending, none when it may be sent.
    std::function<std::optional<QString>(std::optional<qint64> destino, std::optional<double> cantidad)> problem;
    std::function<QCoro::Task<void>(qint64 destino, double cantidad, std::optional<QDate> fecha)> send;
    std::function<QString(const std::exception_ptr &failure)> failure;
    // The toasts after a booked transfer, in order; "Stock bajo…" is a warning.
    std::function<QStringList(double cantidad)> done;
};

class StockTransferDialog : public StockWriteDialog {
    Q_OBJECT
public:
    // `branches` are records with "id" and "nombre".
    StockTransferDialog(StockTransferSpec spec, const Json &branches, std::function<void()> onDone, QWidget *parent);

    QLineEdit *quantityField() const { return m_cantidad; }
    QComboBox *destinationBox() const { return m_destino; }
    QPushButton *dateButton() const { return m_fechaButton; }
    QToolButton *clearDateButton() const { return m_quitarFecha; }
    QPushButton *transferButton() const { return sendButton(); }
    void setDate(std::optional<QDate> date);
    std::optional<QDate> date() const { return m_fecha; }
    void transfer();

private:
    void pickDate();

    StockTransferSpec m_spec;
    std::optional<QDate> m_fecha;
    QLineEdit *m_cantidad;
    QComboBox *m_destino;
    QPushButton *m_fechaButton;
    QToolButton *m_quitarFecha;
};
