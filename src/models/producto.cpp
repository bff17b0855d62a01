/*
 * Builds a product from records that spell their keys in more than one way and writes it back with
 * snake_case keys. Plain members go through the as... helpers, which replace an unreadable value
 * with 0, false or an empty text. Embedded records are stricter: one of the wrong kind fails the
 * whole product. The list readers sit on top and skip such a product, so the rest still load.
 */
#include "models/producto.h"

#include "data/app_error.h"
#include "data/json_cast.h"
#include "models/model_list.h"

namespace {

// A nested record under a plural key holds one object, never a list.
template<typename T, typename Reader> std::optional<T> nested(const Json &map, const char *key, Reader reader)
{
    // Absent or null means the product has no such record, which is no failure.
    const Json &value = valueAt(map, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_object())
        throw TypeFailure(QStringLiteral("Producto.%1: expected an object, got %2")
                              .arg(QString::fromLatin1(key), jsonTypeName(value)));
    // The reader's own failures pass through unchanged, so a refused brand or tax also stops the
    // product from loading.
    return reader(value);
}

} // namespace

// The 0 returned for an unreadable value looks the same as a real 0; where the difference matters,
// fromJson tests for null before calling.
qint64 Producto::asInt(const Json &value)
{
    return readInt(value).value_or(0);
}

double Producto::asDouble(const Json &value)
{
    return readDouble(value).value_or(0.0);
}

bool Producto::asBool(const Json &value)
{
    // "si" is listed without an accent, and a text outside this list counts as false.
    return readTruthy(value, { u"1", u"true", u"yes", u"si" });
}

QString Producto::asString(const Json &value)
{
    return readString(value);
}

Producto Producto::fromJson(const Json &map)
{
    if (!map.is_object())
        throw TypeFailure(QStringLiteral("Producto: expected an object, got ") + jsonTypeName(map));
    Producto p;
    // The spellings are given in order of preference, and the first one present is used.
    p.codigoBarra = asString(firstPresent(map, { "codigo_barra", "codigoBarra", "barcode" }));
    p.marcaId = asDouble(firstPresent(map, { "marca_id", "marcaId" }));
    p.unidadId = asInt(firstPresent(map, { "unidad_id", "unidadId" }));
    p.sucursalId = asInt(firstPresent(map, { "sucursal_id", "sucursalId" }));
    p.categoriaId = asInt(firstPresent(map, { "categoria_id", "categoriaId" }));
    const Json &impuestoId = firstPresent(map, { "impuesto_id", "impuestoId" });
    // Without this test a product with no tax would get tax id 0 instead of none, and toJson would
    // write 0 where it now writes null. Commission and supplier id below follow the same rule.
    if (!impuestoId.is_null())
        p.impuestoId = asInt(impuestoId);
    p.precioCompra = asDouble(firstPresent(map, { "precio_compra", "precioCompra" }));
    p.precio = asDouble(valueAt(map, "precio"));
    // A product without a wholesale price sells wholesale at its sale price.
    p.precioMayorista = asDouble(firstPresent(map, { "precio_mayorista", "precioMayorista", "precio" }));
    p.existencias = asDouble(firstPresent(map, { "existencias", "stock" }));
    p.tipo = asString(valueAt(map, "tipo"));
    // Any one of three signs lifts the stock limit: the flag itself, the type "servicio" in any
    // letter case, or a stock of exactly -1. Stock and type must be read before this line, as
    // their defaults would hide the last two. For example, a stock of -1 with no flag gives true,
    // while a missing stock reads as 0 and gives no sign.
    p.sinLimite = asBool(firstPresent(map, { "sin_limite", "sinLimite" }))
        || p.tipo.toLower() == QLatin1String("servicio") || p.existencias == -1;
    p.id = asInt(valueAt(map, "id"));
    p.nombre = asString(valueAt(map, "nombre"));
    p.descripcion = readText(valueAt(map, "descripcion"));
    p.imagen = readText(valueAt(map, "imagen"));
    p.foto = readText(valueAt(map, "foto"));
    p.acumulaPuntos = asBool(firstPresent(map, { "acumula_puntos", "acumulaPuntos" }));
    const Json &comision = valueAt(map, "comision");
    if (!comision.is_null())
        p.comision = asDouble(comision);
    const Json &proveedorId = valueAt(map, "proveedor_id");
    if (!proveedorId.is_null())
        p.proveedorId = asInt(proveedorId);
    // The supplier is kept as raw JSON, and a value that is not an object is ignored, unlike the
    // four records below, which fail on it.
    const Json &proveedor = valueAt(map, "proveedor");
    if (proveedor.is_object())
        p.proveedor = proveedor;
    // These run last and are the only steps after the opening object check that reject a value.
    p.impuestos = nested<Impuesto>(map, "impuestos", &Impuesto::fromJson);
    p.marcas = nested<Marca>(map, "marcas", &Marca::fromJson);
    p.categorias = nested<Categoria>(map, "categorias", &Categoria::fromJson);
    p.sucursales = nested<Sucursal>(map, "sucursales", &Sucursal::fromMap);
    return p;
}

Json Producto::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["nombre"] = toStd(nombre);
    out["descripcion"] = orNull(descripcion);
    out["codigo_barra"] = toStd(codigoBarra);
    // The photo wins and the image stands in when there is none. Both end up under "foto", so a
    // product read back from this output has its picture there and no image.
    out["foto"] = orNull(foto ? foto : imagen);
    out["marca_id"] = marcaId;
    out["precio_compra"] = precioCompra;
    out["precio"] = precio;
    out["precio_mayorista"] = precioMayorista;
    out["unidad_id"] = unidadId;
    out["sucursal_id"] = sucursalId;
    out["impuesto_id"] = impuestoId ? Json(*impuestoId) : Json();
    out["tipo"] = toStd(tipo);
    out["existencias"] = existencias;
    out["sin_limite"] = sinLimite;
    out["categoria_id"] = categoriaId;
    out["acumula_puntos"] = acumulaPuntos;
    out["comision"] = comision ? Json(*comision) : Json();
    out["proveedor_id"] = proveedorId ? Json(*proveedorId) : Json();
    out["proveedor"] = proveedor ? *proveedor : Json();
    out["impuestos"] = impuestos ? impuestos->toJson() : Json();
    out["marcas"] = marcas ? marcas->toJson() : Json();
    out["categoria"] = categorias ? categorias->toJson() : Json();
    out["sucursales"] = sucursales ? sucursales->toMap() : Json();
    return out;
}

QList<Producto> Producto::fromJsonList(const Json &list)
{
    // One unreadable product must not take the rest of the catalogue with it.
    return model_list::readListLeniently(list, &Producto::fromJson);
}

std::optional<QList<Producto>> Producto::fromPosReply(const Json &reply)
{
    // None means the reply holds no product list at all, while an empty array gives an empty list,
    // so a caller can tell an unexpected reply from an empty catalogue.
    const Json &list = valueAt(reply, "productos");
    if (!list.is_array())
        return std::nullopt;
    return fromJsonList(list);
}
