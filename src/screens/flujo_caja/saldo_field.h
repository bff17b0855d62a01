// An amount field with the "Contar dinero" button at its end: the count
// dialog's total, with two decimals, replaces what was typed.
#pragma once

#include "models/contar_dinero_result.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

class SaldoField : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText USER true)
public:
    explicit SaldoField(const QString &text = QString(), QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QLineEdit *edit() const { return m_edit; }
    QPushButton *countButton() const { return m_count; }

    // What the button opens: by default the count dialog without an earlier
    // count. The count screen gives its own (with the last count).
    using Counter = std::function<void(SaldoField *field)>;
    void setCounter(Counter counter) { m_counter = std::move(counter); }
    // Writes a count's total with two decimals (150.5 -> "150.50").
    void takeCount(const ContarDineroResult &result);

signals:
    void textChanged(const QString &text);
    void counted(const ContarDineroResult &result);

private:
    QLineEdit *m_edit;
    QPushButton *m_count;
    Counter m_counter;
};
