// The lists the point of sale picks from beside the catalogue: the new-sale
// screen's tables, read strictly, and the supplies picker's list with the
// quantities the cashier has chosen.
#pragma once

#include "data/json.h"
#include "models/mesa_pos.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace pos_lists {

inline const QString mesasError = QStringLiteral("Error al obtener mesas");
// The "data" tables of GET "/mesas", a table that cannot be read left out;
// none when there is no list (the screen keeps its tables and says so).
std::optional<QList<mesa_pos::Mesa>> readNewSaleMesas(const Json &body);

// The supplies picker: the first page of at most 100 supplies for the
// search text as typed, and the quantities chosen, kept across searches.
class InsumosPicker {
public:
    static constexpr int perPage = 100;
    static inline const QString loadError = QStringLiteral("Error cargando insumos: ");

    // Starts a load for this text: the ticket its reply must carry.
    quint64 search(const QString &text);
    const QString &searchText() const { return m_search; }
    // The reply of a load; one for an older search is dropped. A body
    // without a "data" list empties the list.
    void apply(quint64 ticket, const Json &body);
    const Json &insumos() const { return m_insumos; }

    // A supply's "id_insumo" read as a whole number; none when unreadable
    // (such a supply cannot be chosen: it would be recorded under id 0).
    static std::optional<qint64> idOf(const Json &insumo);

    // A typed quantity (a comma is a decimal point): above 0 chooses the
    // supply, anything else unchooses it.
    void setCantidad(qint64 idInsumo, const QString &typed);
    const QMap<qint64, double> &chosen() const { return m_chosen; }
    // {"id_insumo", "cantidad", "nombre", "unidad_medida"} per chosen supply,
    // in the order they were first given a quantity; the name and unit are
    // null for a supply the current list lacks.
    Json answer() const;

private:
    QString m_search;
    quint64 m_ticket = 0;
    Json m_insumos = Json::array();
    QMap<qint64, double> m_chosen;
    QList<qint64> m_order; // the chosen ids, first chosen first
};

} // namespace pos_lists
