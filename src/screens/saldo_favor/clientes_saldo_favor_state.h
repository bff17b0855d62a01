// The customers holding a balance in their favour, without widgets: how a
// reply becomes the rows and the summary, the money text, and what each row
// and summary box shows.
#pragma once

#include "data/json.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

namespace saldo_favor {

inline const QString titulo = QStringLiteral("Reporte: Clientes con saldo a favor");
inline const QString errorCarga = QStringLiteral("Error cargando reporte de clientes con saldo a favor");
inline const QString vacio = QStringLiteral("No hay clientes con saldo a favor para ese filtro");

// The filter card stands in one row from this inner width on.
constexpr int filaUnicaDesde = 720;
// The content area shows the table from this width on, the list below it.
constexpr int tablaDesde = 900;

// "L. " and the amount with exactly two decimals, a point and no grouping; a
// number as it is, anything else read from its text, 0 when unreadable.
QString fmtMoney(const Json &value);

struct Reporte {
    Json rows = Json::array(); // one object per customer, in the order received
    Json resumen = Json::object();
};
// The reply's "data" and "resumen" (empty when absent); none when either is
// present with the wrong kind, which counts as a failed load.
std::optional<Reporte> readReporte(const Json &reply);

// The summary boxes' values: "total_clientes" as text ("0" when absent) and
// the money of "total_saldo_favor".
QString totalClientes(const Json &resumen);
QString totalSaldo(const Json &resumen);

// A row's value as text, `missing` when absent.
QString cell(const Json &row, std::string_view key, const QString &missing = QStringLiteral("-"));
// The narrow list's five lines under a customer's name.
QStringList cardLines(const Json &row);

} // namespace saldo_favor
