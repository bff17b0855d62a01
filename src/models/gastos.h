// An expense, read leniently: ids given as text are taken, values that cannot
// be read become none, and only a nested record of the wrong kind fails.
#pragma once

#include "data/json.h"
#include "models/cliente.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct Gastos {
    // The supplier as an expense embeds it.
    struct Proveedor {
        std::optional<qint64> id;
        std::optional<QString> nombre;
        std::optional<QString> categoria;
        static Proveedor fromMap(const Json &map);
        Json toMap() const;
    };
    // The branch as an expense embeds it.
    struct Sucursal {
        std::optional<qint64> id;
        std::optional<QString> nombre;
        static Sucursal fromMap(const Json &map);
        Json toMap() const;
    };

    std::optional<qint64> id;
    std::optional<QDateTime> fecha;
    QString descripcion;
    double monto = 0;
    std::optional<qint64> usuarioId;
    std::optional<QString> comprobante;
    std::optional<QString> metodoPago;
    std::optional<qint64> proveedorId;
    std::optional<qint64> clienteId;
    std::optional<qint64> sucursalId;
    std::optional<Proveedor> proveedor;
    std::optional<Cliente> cliente;
    std::optional<Sucursal> sucursal;

    // TypeFailure only for a "proveedor", "cliente" or "sucursal" that is
    // present but no object (and whatever Cliente::fromJson refuses).
    static Gastos fromMap(const Json &map);
    Json toMap() const;
    // The JSON text of toMap().
    QString toJson() const;
    QString toString() const;
};
