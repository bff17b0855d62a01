// "Contar dinero": the cash counted note by note and coin by coin, its total
// handed back to the opening, closing and count screens ("Usar total"), or
// nothing when the user cancels.
#pragma once

#include "models/contar_dinero_result.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ContarDineroRows;
class QLabel;
class QPushButton;

class ContarDineroDialog : public QDialog {
    Q_OBJECT
public:
    // `initial` prefills the quantities of an earlier count (its total plays no part).
    explicit ContarDineroDialog(
        const std::optional<ContarDineroResult> &initial = std::nullopt, QWidget *parent = nullptr);

    // Opens the dialog (never a nested loop) and completes with the count
    // chosen, or none when it was cancelled, closed or its parent went away.
    static QCoro::Task<std::optional<ContarDineroResult>> show(
        QWidget *parent, std::optional<ContarDineroResult> initial = std::nullopt);

    ContarDineroRows *rows() const { return m_rows; }
    QLabel *totalLabel() const { return m_total; }
    QPushButton *usarButton() const { return m_usar; }
    QPushButton *limpiarButton() const { return m_limpiar; }
    QPushButton *cancelarButton() const { return m_cancelar; }

private:
    void refreshTotal();

    ContarDineroRows *m_rows;
    QLabel *m_total;
    QPushButton *m_usar;
    QPushButton *m_limpiar;
    QPushButton *m_cancelar;
    std::shared_ptr<std::optional<ContarDineroResult>> m_answer = std::make_shared<std::optional<ContarDineroResult>>();
};
