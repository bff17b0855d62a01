// A quarantine record: units of a product or an ingredient found damaged at a
// branch, followed through its stage until they are recovered or discarded.
#pragma once

#include "data/json.h"
#include "models/sucursal.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct DamagedStock {
    qint64 id = 0;
    qint64 itemId = 0;
    QString itemType = QStringLiteral("PRODUCTO");
    double cantidad = 0;
    qint64 sucursalId = 0;
    QString etapa = QStringLiteral("RECIBIDO");
    QString resultado = QStringLiteral("PENDIENTE");
    std::optional<QString> notas;
    std::optional<QString> itemNombre;
    std::optional<Json> itemData;
    std::optional<Sucursal> sucursal;
    // None when the backend sent no readable date: the screens show "-"
    // rather than pass the moment of reading off as the record's own time.
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    // Numbers and texts are read tolerantly; TypeFailure only for an
    // "item_data" or "sucursal" that is not an object.
    static DamagedStock fromJson(const Json &map);
    // "created_at"/"updated_at" as ISO-8601 text, null when unknown.
    Json toJson() const;

    bool estaFinalizado() const { return etapa == QLatin1String("FINALIZADO"); }
    bool puedeEditar() const { return !estaFinalizado(); }
    bool puedeResolver() const { return !estaFinalizado() && resultado == QLatin1String("PENDIENTE"); }
    QString etapaDisplay() const;
    QString etapaColor() const;
    QString resultadoDisplay() const;
    QString resultadoColor() const;
    // "Producto"/"Ingrediente" for the two known types, else the text itself.
    QString itemTypeDisplay() const;
    // The item's name, "N/A" when it has none.
    QString itemNombreDisplay() const;
    // The branch's name, "N/A" without a branch record.
    QString sucursalDisplay() const;
};
