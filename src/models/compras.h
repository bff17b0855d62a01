// A purchase with its lines, read strictly: a value of the wrong JSON type
// fails the whole record rather than show a purchase that is not the one stored.
#pragma once

#include "data/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One line of a purchase: a product or an ingredient, with its quantity and price.
struct DetalleCompra {
    std::optional<qint64> id;
    qint64 compraId = 0;
    // A line holds a product or an ingredient, so either id may be missing.
    std::optional<qint64> productoId;
    std::optional<qint64> ingredienteId;
    double cantidad = 0;
    double precio = 0;
    double subtotal = 0;

    static DetalleCompra fromJson(const Json &map);
    Json toJson() const;
};

struct Compras {
    // The supplier and the branch as a purchase embeds them: an id and a name.
    struct Referencia {
        std::optional<qint64> id;
        std::optional<QString> nombre;
        static Referencia fromJson(const Json &map);
        Json toJson() const;
    };
    using Proveedor = Referencia;
    using Sucursal = Referencia;

    std::optional<qint64> id;
    qint64 proveedorId = 0;
    QDateTime fecha;
    double total = 0;
    QString comprobante;
    qint64 sucursalId = 0;
    std::optional<Proveedor> proveedor;
    std::optional<Sucursal> sucursal;
    QList<DetalleCompra> detalle;

    // TypeFailure for a missing or mistyped value, FormatFailure for a
    // "fecha" that is no date. Without "fecha" the purchase reads as now.
    static Compras fromJson(const Json &map);
    Json toJson() const;
    QString toString() const;
};
