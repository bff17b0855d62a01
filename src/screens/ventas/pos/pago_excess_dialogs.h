// The two questions about an amount paid above what is owed while a
// customer is selected: a restaurant is told that the excess is not kept
// ("Excedente detectado"), any other business chooses between giving it back
// and keeping it as the customer's balance ("Cambio"). Neither can be
// dismissed: only its buttons close it.
#pragma once

#include <QDialog>

#include <QCoro/QCoroTask>

class ExcessDialog : public QDialog {
    Q_OBJECT
public:
    // The answers of "Cambio"; Rejected means the dialog went away unanswered.
    enum Answer { Devolver = 2, GuardarSaldo = 3 };

    enum class Kind { Restaurante, Cambio };
    ExcessDialog(Kind kind, qint64 excessCents, QWidget *parent);

    // Opens the question over `parent` (read only before the wait) and waits
    // for its answer: Accepted for "Entendido", Devolver or GuardarSaldo, or
    // Rejected when the dialog was destroyed with its parent.
    static QCoro::Task<int> ask(QWidget *parent, Kind kind, qint64 excessCents);

    void reject() override; // Escape does not dismiss it

protected:
    void closeEvent(QCloseEvent *event) override;
};
