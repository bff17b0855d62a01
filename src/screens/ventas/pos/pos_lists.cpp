#include "screens/ventas/pos/pos_lists.h"

#include <cmath>

namespace pos_lists {

std::optional<QList<mesa_model::Mesa>> readNewSaleMesas(const Json &body)
{
    if (!body.is_object() || !body.contains("data") || !body["data"].is_array())
        return std::nullopt;
    // One table that cannot be read is left out rather than hiding all of them.
    return mesa_model::Mesa::fromPosReply(body);
}

quint64 InsumosPicker::search(const QString &text)
{
    m_search = text;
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
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double cantidad = text.toDouble(&ok);
    if (ok && cantidad > 0 && std::isfinite(cantidad))
        m_chosen[idInsumo] = cantidad;
    else
        m_chosen.remove(idInsumo);
}

Json InsumosPicker::answer() const
{
    Json out = Json::array();
    for (auto it = m_chosen.cbegin(); it != m_chosen.cend(); ++it) {
        Json nombre = nullptr, unidad = nullptr;
        for (const Json &insumo : m_insumos) {
            if (insumo.is_object() && insumo.value("id_insumo", Json()) == Json(it.key())) {
                nombre = insumo.value("nombre", Json());
                unidad = insumo.value("unidad_medida", Json());
                break;
            }
        }
        out.push_back(Json {
            { "id_insumo", it.key() }, { "cantidad", it.value() }, { "nombre", nombre }, { "unidad_medida", unidad } });
    }
    return out;
}

} // namespace pos_lists
