// Sales as the invoice reply carries them, for the letter document tests.
#pragma once

#include "data/json.h"

namespace letter_fixture {

inline Json isv15()
{
    return Json { { "id", 1 }, { "nombre", "ISV 15%" }, { "porcentaje", 15 }, { "activo", true } };
}

// producto is taken by value, so the additions below leave the caller's object unchanged.
inline Json linea(const char *nombre, double cantidad, double precio, const char *codigo = "",
    Json producto = Json::object(), bool gravada = true)
{
    producto["nombre"] = nombre;
    // A price already in producto is kept, which lets the product's price differ from the line's.
    if (!producto.contains("precio"))
        producto["precio"] = precio;
    // Passing false adds no tax entry, but one already present in producto stays.
    if (gravada)
        producto["impuestos"] = isv15();
    return Json { { "cantidad", cantidad }, { "precio", precio }, { "codigo_barra", codigo },
        { "producto", producto } };
}

inline Json empresa()
{
    return Json { { "razon_social", "Comercial La Ceiba S. de R.L." }, { "rtn", "08019001234567" },
        { "direccion", "Barrio El Centro, 3 calle" }, { "telefono", "2440-1122" }, { "logo", "" },
        { "modo_isv", "exclusivo" } };
}

// An invoice: two taxed lines (2 x 100 and 1 x 50), a cash payment of 230
// handed 250 and a fiscal authorisation.
inline Json factura()
{
    // The lines come to 2 x 100 + 1 x 50 = 250; with 15% added that is 287.5, the amount in pagos,
    // and the 300 handed over leaves 12.5. Change one figure and the others must follow.
    // Equivalent fields come in different forms: ciudad is a text in one address and an object in
    // the other, predeterminada is false or "1", and numero_inicial is a number while numero_final
    // is a text. The date in fecha is also later than updated_at, so mixing them up changes the
    // result.
    return Json {
        { "id", 5 },
        { "tipo_documento", "Factura" },
        { "numero_factura", "001-001-01-00000042" },
        { "fecha", "2024-03-05T20:07:00Z" },
        { "updated_at", "2024-03-01T15:30:00Z" },
        { "sucursal",
            { { "nombre", "Sucursal Centro" }, { "direccion", "Avenida San Isidro" }, { "telefono", "2440-3344" } } },
        { "cliente",
            { { "nombre", "María López" }, { "rtn", "05011990001122" }, { "telefono", "9988-7766" },
                { "direccion", "Casa propia" },
                { "direcciones",
                    Json::array({ Json { { "direccion", "Col. Alameda" }, { "ciudad", "Tegucigalpa" },
                                      { "predeterminada", false } },
                        Json { { "direccion", "Res. Las Uvas" }, { "ciudad", Json { { "nombre", "La Ceiba" } } },
                            { "departamento", "" }, { "pais", Json { { "name", "Honduras" } } },
                            { "predeterminada", "1" } } }) } } },
        { "vendedor", { { "name", "Carlos Vendedor" } } },
        { "usuario", { { "name", "Ana Cajera" } } },
        { "detalles", Json::array({ linea("Camisa polo", 2, 100, "CAM-01"), linea("Gorra", 1, 50, "GOR-02") }) },
        { "pagos", Json::array({ Json { { "metodo", "Efectivo" }, { "monto", 287.5 }, { "monto_entregado", 300 } } }) },
        { "cai",
            { { "cai", "ABC123-DEF456" }, { "fecha_limite", "2025-12-31" }, { "prefijo", "001-001-01" },
                { "numero_inicial", 1 }, { "numero_final", "500" } } },
        { "notas", "Entregar el viernes" },
    };
}

} // namespace letter_fixture
