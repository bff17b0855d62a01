/*
 * Keeps the counted pieces as a list of key and quantity pairs searched from the start, so the
 * order of the pairs is the order in which keys were added.
 */
#include "models/contar_dinero_result.h"

#include "data/json_cast.h"

qint64 ContarDineroResult::cantidad(const QString &key) const
{
    for (const auto &entry : cantidades) {
        if (entry.first == key)
            return entry.second;
    }
    return 0;
}

void ContarDineroResult::setCantidad(const QString &key, qint64 quantity)
{
    // A known key is changed where it stands, which adds no second pair and keeps the order; a new
    // key goes to the end.
    for (auto &entry : cantidades) {
        if (entry.first == key) {
            entry.second = quantity;
            return;
        }
    }
    cantidades.append({ key, quantity });
}

QString ContarDineroResult::denomKey(double value)
{
    // Fixed notation makes 0.05 the key "0.05" and 20 the key "20", without exponents.
    return QString::number(value, 'f', value >= 1.0 ? 0 : 2);
}

const QList<double> &ContarDineroResult::denominaciones()
{
    static const QList<double> values { 1, 2, 5, 10, 20, 50, 100, 200, 500, 0.01, 0.02, 0.05, 0.10, 0.20, 0.50 };
    return values;
}

Json ContarDineroResult::cantidadesJson() const
{
    Json map = Json::object();
    for (const auto &[key, quantity] : cantidades)
        map[key.toStdString()] = quantity;
    return map;
}

QList<QPair<QString, qint64>> ContarDineroResult::cantidadesFromJson(const Json &map)
{
    QList<QPair<QString, qint64>> out;
    if (!map.is_object())
        return out;
    for (const auto &[key, value] : map.items()) {
        // A skipped quantity leaves no pair, and cantidad then answers 0 for its key.
        if (const std::optional<qint64> n = readInt(value))
            out.append({ QString::fromStdString(key), *n });
    }
    return out;
}
