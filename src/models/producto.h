// A sellable product, service or composed item as the backend sends it. The
// backend is loose about key spellings and value types for products, so the
// reader goes through four tolerant readers that turn any odd scalar into a
// default; only a nested record of the wrong shape fails the product. The
// tolerant readers are public because the tax and damaged-stock records
// read their values the same way.
#pragma once

#include "data/json.h"
#include "models/categoria.h"
#include "models/impuesto.h"
#include "models/marca.h"
#include "models/sucursal.h"

#include <QList>
#include <QString>

#include <optional>

struct Producto {
    qint64 id = 0;
    QString nombre;
    std::optional<QString> descripcion;
    QString codigoBarra;
    std::optional<QString> imagen;
    std::optional<QString> foto;
    double marcaId = 0; // held as a real, as the backend's forms send it
    double precioCompra = 0;
    double precio = 0;
    double precioMayorista = 0;
    qint64 unidadId = 0;
    qint64 sucursalId = 0;
    std::optional<qint64> impuestoId;
    QString tipo; // "Estandar", "Compuesto", "Servicio"; may be empty
    double existencias = 0; // -1 means unlimited
    bool sinLimite = false;
    qint64 categoriaId = 0;
    bool acumulaPuntos = false;
    std::optional<double> comision;
    std::optional<qint64> proveedorId;
    std::optional<Json> proveedor; // the supplier object as sent
    std::optional<Impuesto> impuestos;
    std::optional<Marca> marcas;
    std::optional<Categoria> categorias;
    std::optional<Sucursal> sucursales;

    // TypeFailure when the value is not an object or a nested "impuestos",
    // "marcas", "categorias" or "sucursales" is not an object; a nested brand
    // or category whose own reading fails fails the product too.
    static Producto fromJson(const Json &map);
    // The backend's keys; the category goes back under "categoria" (singular)
    // and the picture under "foto" ("imagen" when there is no "foto").
    Json toJson() const;

    // The products of a list, an entry that is not an object or cannot be
    // read skipped, so that one bad record does not empty a whole catalogue.
    static QList<Producto> fromJsonList(const Json &list);
    // The catalogue of the point of sale: the "productos" list of the
    // obtenerProductosPOS reply read with fromJsonList; none when the reply
    // holds no such list.
    static std::optional<QList<Producto>> fromPosReply(const Json &reply);

    // The tolerant readers; a missing key and a JSON null are both absent.
    // 0 when absent; an integer as is; otherwise its text parsed as a whole
    // number (blanks ignored), 0 when it does not parse (3.0 gives 0).
    static qint64 asInt(const Json &value);
    // 0 when absent; any number; otherwise its text parsed, 0 when it does not parse.
    static double asDouble(const Json &value);
    // false when absent; a boolean as is; otherwise true for the trimmed,
    // lower-cased text "1", "true", "yes" or "si" (1.0 and "sí" are false).
    static bool asBool(const Json &value);
    // The empty text when absent; otherwise the value's text form.
    static QString asString(const Json &value);
};
