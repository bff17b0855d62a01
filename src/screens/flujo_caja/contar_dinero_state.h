// The money count by denomination behind the count dialog and the count
// screen: one quantity text per lempira note and coin, the sum of the count,
// the screen's optional typed total and the result handed back. No widgets.
#pragma once

#include "models/contar_dinero_result.h"

#include <QList>
#include <QString>

#include <optional>

class ContarDineroState {
public:
    // Every quantity "0"; with `initial`, the quantity of each key it holds
    // (its total plays no part).
    explicit ContarDineroState(const std::optional<ContarDineroResult> &initial = std::nullopt);

    // The fifteen denominations in the one order: notes, then coins, ascending.
    static const QList<double> &denominaciones() { return ContarDineroResult::denominaciones(); }
    // "L. 500", "L. 0.50".
    static QString rowLabel(double value);
    // "L. 1500.00", "L. -3.00": two decimals, no grouping.
    static QString amountText(double amount);
    // The pieces a text stands for: a whole number of at least 0, trimmed,
    // or a blank (no pieces); none for anything else (-2, 2.5, 3x, abc).
    static std::optional<qint64> cantidadValida(const QString &text);
    // The pieces counted for a text: cantidadValida's, 0 for a text it
    // refuses (which cantidadError names, and which no result is made of).
    static qint64 cantidadDe(const QString &text);
    // Why a quantity text is refused; empty for a valid one.
    static QString cantidadError(const QString &text);

    QString qtyText(int index) const { return m_qty.value(index); }
    void setQtyText(int index, const QString &text);
    qint64 cantidad(int index) const { return cantidadDe(qtyText(index)); }
    // The first denomination whose quantity is refused, in the one order;
    // none while every quantity is valid (a count may be used then).
    std::optional<int> primeraInvalida() const;
    // quantity x value of one row.
    double rowAmount(int index) const;
    // The sum of every row in denomination order, at full precision.
    double total() const;

    // The screen's typed total, as typed.
    QString manualText() const { return m_manual; }
    void setManualText(const QString &text) { m_manual = text; }
    bool hasManual() const { return !m_manual.trimmed().isEmpty(); }
    // The typed total read leniently while it holds text (even when it reads
    // 0), else the sum.
    double totalUsado() const;

    // Every quantity "0"; `manualToo` empties the typed total as well.
    void limpiar(bool manualToo);

    // The count handed back: `total` the given amount, `cantidades` every
    // key in order with its quantity, zeros included.
    ContarDineroResult result(double total) const;

private:
    QList<QString> m_qty;
    QString m_manual;
};
