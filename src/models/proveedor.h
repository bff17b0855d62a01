// A supplier with the summaries of its purchases and expenses. Its texts
// must be texts; its ids and amounts are read leniently.
#pragma once

#include "data/json.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <optional>

// A purchase as a supplier lists it: a summary, not the full purchase
// (Compras in compras.h).
struct ProveedorCompraResumen {
    std::optional<qint64> id;
    std::optional<qint64> proveedorId;
    std::optional<double> monto;
    std::optional<QString> fecha;

    static ProveedorCompraResumen fromMap(const Json &map);
    Json toMap() const;
    QString toJson() const;
};

// An expense as a supplier lists it: a summary, not the full expense
// (Gastos in gastos.h).
struct ProveedorGastoResumen {
    std::optional<qint64> id;
    std::optional<qint64> proveedorId;
    std::optional<double> monto;
    std::optional<QString> descripcion;
    std::optional<QString> fecha;

    static ProveedorGastoResumen fromMap(const Json &map);
    Json toMap() const;
    QString toJson() const;
};

struct Proveedor {
    std::optional<qint64> id;
    QString nombre;
    std::optional<QString> categoria;
    std::optional<QString> rtn;
    std::optional<QString> telefono;
    std::optional<QString> email;
    std::optional<QString> direccion;
    // None when the backend sent no list, which is not the same as an empty one.
    std::optional<QList<ProveedorCompraResumen>> compras;
    std::optional<QList<ProveedorGastoResumen>> gastos;

    // TypeFailure for a text member of another type, or a "compras"/"gastos"
    // that is not a list of objects.
    static Proveedor fromMap(const Json &map);
    // All nine keys, nulls kept.
    Json toMap() const;
    QString toJson() const;
    QString toString() const;

    // The supplier's own data decides; its purchase and expense lists do not.
    bool operator==(const Proveedor &other) const;
};

size_t qHash(const Proveedor &proveedor, size_t seed = 0);
