// The commission movements' screen without its widgets: the rows as read,
// the search over them (never sent to the backend), the totals of what is
// shown and the employee banner.
#pragma once

#include "data/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace comisiones {

// "nombre apellido", else "Empleado #<id>", else empty.
QString empleadoLabel(const Json &empleado);
// The product's name, else "-".
QString productoLabel(const Json &producto);
// "#<id>" of the row's "venta" (or of "venta_id" when "venta" is absent), else "-".
QString ventaLabel(const Json &row);
// "empleado_id", else the nested employee's "id".
std::optional<qint64> empleadoIdFromRow(const Json &row);
// An ISO date or date-time as dd/MM/yyyy of its own day; any other text trimmed.
QString fechaTexto(const Json &fecha);
// The amount: a number, or its text read as one; 0 otherwise.
double monto(const Json &row);
// Two decimals, a point, no grouping and no currency sign, rounded half away from zero.
QString montoTexto(double value);
// The amount in whole cents, as montoTexto shows it.
qint64 centavos(double value);

} // namespace comisiones

class ComisionesState {
public:
    explicit ComisionesState(std::optional<qint64> empleado = std::nullopt);

    std::optional<qint64> empleado() const { return m_empleado; }
    // The reply's records replace the rows; any other element is dropped.
    void apply(const Json &list);
    const std::vector<Json> &rows() const { return m_rows; }

    void setSearch(const QString &text) { m_search = text; }
    const QString &search() const { return m_search; }
    std::vector<Json> visibles() const;
    // The sum of the visible amounts as each is shown ("1234.50"), and their number.
    QString totalVisible() const;
    int registrosVisibles() const { return int(visibles().size()); }

    // "Filtrado por empleado: " and whose rows these are; none without an employee.
    std::optional<QString> banner() const;

private:
    std::optional<qint64> m_empleado;
    std::vector<Json> m_rows;
    QString m_search;
};
