/*
 * Replies of the backend are checked for a "data" list before use, and the supplies chosen by the
 * cashier are tracked apart from the list on show. Each search hands out a ticket and its reply is
 * applied only while that ticket is the latest. Quantities are keyed by supply id, so replacing
 * the list leaves them alone; the answer joins them with the names and units of the list then
 * loaded.
 */
#include "screens/ventas/pos/pos_lists.h"

#include "data/json_cast.h"

#include <cmath>

namespace pos_lists {

std::optional<QList<mesa_pos::Mesa>> readNewSaleMesas(const Json &body)
{
    if (!body.is_object() || !body.contains("data") || !body["data"].is_array())
        return std::nullopt;
    // One table that cannot be read is left out rather than hiding all of them.
    return mesa_pos::Mesa::fromPosReply(body);
}

quint64 InsumosPicker::search(const QString &text)
{
    m_search = text;
    // With searches 1 and 2 sent, a late reply carrying 1 no longer matches and cannot overwrite
    // the results of 2.
    return ++m_ticket;
}

void InsumosPicker::apply(quint64 ticket, const Json &body)
{
    if (ticket != m_ticket)
        return;
    if (body.is_object() && body.contains("data") && body["data"].is_array())
        m_insumos = body["data"];
    else
        m_insumos = Json::array();
}

void InsumosPicker::setCantidad(qint64 idInsumo, const QString &typed)
{
    QString text = typed.trimmed();
    // "1,5" becomes 1.5, but "1,234.5" becomes "1.234.5", which does not parse and so unchooses
    // the supply.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double cantidad = text.toDouble(&ok);
    if (ok && cantidad > 0 && std::isfinite(cantidad)) {
        // A changed quantity keeps its place in the order; a supply unchosen and chosen again goes
        // to the end. m_order and m_chosen must hold the same ids.
        if (!m_chosen.contains(idInsumo))
            m_order.append(idInsumo);
        m_chosen[idInsumo] = cantidad;
    } else {
        m_chosen.remove(idInsumo);
        m_order.removeAll(idInsumo);
    }
}

std::optional<qint64> InsumosPicker::idOf(const Json &insumo)
{
    return readInt(valueAt(insumo, "id_insumo"));
}

Json InsumosPicker::answer() const
{
    Json out = Json::array();
    for (const qint64 id : m_order) {
        // Both stay null when the loop finds no match, so a choice made under an earlier search is
        // still answered.
        Json nombre = nullptr, unidad = nullptr;
        const QString idText = QString::number(id);
        for (const Json &insumo : m_insumos) {
            // Compared as text: the backend may send the id as 7 or as "7".
            if (insumo.is_object() && jsonToText(valueAt(insumo, "id_insumo")) == idText) {
                nombre = insumo.value("nombre", Json());
                unidad = insumo.value("unidad_medida", Json());
                break;
            }
        }
        out.push_back(Json { { "id_insumo", id }, { "cantidad", m_chosen.value(id) }, { "nombre", nombre },
            { "unidad_medida", unidad } });
    }
    return out;
}

} // namespace pos_lists
