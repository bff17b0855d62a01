// The result of counting cash by denomination: the counted total and the
// pieces of each lempira note and coin under its denomination key ("500",
// "0.50"). The keys are the contract between the count and every printout.
#pragma once

#include "data/json.h"

#include <QList>
#include <QPair>
#include <QString>

struct ContarDineroResult {
    double total = 0.0; // lempiras, at full precision
    // In denomination order (notes ascending, then coins ascending).
    QList<QPair<QString, qint64>> cantidades;

    // The pieces counted under a key; 0 when the key is missing.
    qint64 cantidad(const QString &key) const;
    void setCantidad(const QString &key, qint64 quantity);

    // A value of 1 or more without decimals, a smaller one with exactly two:
    // 500 -> "500", 0.1 -> "0.10".
    static QString denomKey(double value);
    // The nine notes (1 .. 500) then the six coins (0.01 .. 0.50), ascending.
    static const QList<double> &denominaciones();
    static bool esBillete(double value) { return value >= 1.0; }

    // {"500": 2, "0.50": 3, ...} in the order held. Reading back takes
    // integers and whole-number texts and skips any other value.
    Json cantidadesJson() const;
    static QList<QPair<QString, qint64>> cantidadesFromJson(const Json &map);

    bool operator==(const ContarDineroResult &) const = default;
};
