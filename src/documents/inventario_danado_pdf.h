// The damaged-stock report as it is shown and printed: the value formats of
// its quantities and dates, the seven texts of an entry, the supplier label
// of the filter, and its landscape Letter document (title, range and
// supplier, the five totals, the table of entries).
#pragma once

#include "core/preferences.h"
#include "data/json.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>

namespace inventario_danado {

inline const QString todosLosProveedores = QStringLiteral("Todos los proveedores");

// The value's text ("0" when absent) read as a decimal number, 0 when it
// does not read, with exactly two decimals, a point and no grouping.
QString fmtNum(const Json &value);
// "2025-03-05T10:00:00Z" shows as "05/03/2025"; a text shorter than ten
// characters shows as it is; an absent value as nothing.
QString fmtFecha(const Json &value);

// "Fecha", "Producto", "Proveedor", "Sucursal", "Cantidad", "Etapa", "Resultado".
QStringList columnHeaders();
// An entry's texts in those columns, with their fallbacks ("Sin proveedor",
// "N/A", 0.00).
QStringList rowTexts(const Json &row);

// The label of the supplier selection: "Todos los proveedores" for "all",
// the trimmed name of the first listed supplier with that id and a name,
// else "Proveedor #" and the selection.
QString proveedorLabel(const QString &selection, const Json &proveedores);

// What a document of the report holds.
struct Documento {
    QDate desde;
    QDate hasta;
    QString proveedor; // the label
    Json resumen = Json::object();
    Json rows = Json::array();
    std::shared_ptr<Preferences> prefs; // the accent colour; none: the default
};

// The five totals as the document and the screen show them, in order:
// "Registros" (as sent, "0" when absent), then the four quantities.
struct Metrica {
    QString label;
    QString value;
};
QList<Metrica> metricas(const Json &resumen);

QByteArray buildInventarioDanadoPdf(const Documento &documento);

} // namespace inventario_danado
