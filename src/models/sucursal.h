// A branch of the company with its address data and three optional lists of
// small records of its own (a product price, an expense and a fiscal
// authorisation at the branch), distinct from the full models of those names.
#pragma once

#include "data/json.h"

#include <QList>
#include <QString>

#include <optional>

struct Sucursal {
    struct Producto {
        std::optional<qint64> id;
        std::optional<QString> nombre;
        std::optional<qint64> sucursalId;
        std::optional<double> precio;
        static Producto fromMap(const Json &map);
        Json toMap() const;
    };

    struct Gasto {
        std::optional<qint64> id;
        std::optional<QString> descripcion;
        std::optional<double> monto;
        std::optional<qint64> sucursalId;
        static Gasto fromMap(const Json &map);
        Json toMap() const;
    };

    struct Cai {
        std::optional<qint64> id;
        std::optional<QString> codigo;
        std::optional<qint64> sucursalId;
        static Cai fromMap(const Json &map);
        Json toMap() const;
    };

    std::optional<qint64> id;
    QString nombre;
    std::optional<QString> direccion;
    std::optional<QString> telefono;
    std::optional<QString> email;
    std::optional<QList<Cai>> cai;
    std::optional<QList<Gasto>> gastos;
    std::optional<QList<Producto>> productos;

    // TypeFailure on a text member of another type, a list that is no list or
    // a list element that is no object.
    static Sucursal fromMap(const Json &map);
    Json toMap() const;
    // The JSON text of toMap().
    QString toJson() const;
    QString toString() const;
};
