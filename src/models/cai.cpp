/*
 * Converts an authorisation between its JSON map and the struct. fromJson and toJson use the same
 * keys, so a field added to one belongs in the other, and parseInt supplies the tolerant reading
 * of every number.
 */
#include "models/cai.h"

#include "data/json_cast.h"

#include <cmath>

// 7.9 gives 7 and -7.9 gives -7. The 9.2e18 bound lies just under the largest qint64, about
// 9.22e18, so the cast stays defined.
qint64 Cai::parseInt(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // Out of range a cut to an integer is undefined; such a number is no invoice number.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return 0;
        return qint64(std::trunc(d));
    }
    if (value.is_string())
        return readInt(value).value_or(0);
    return 0;
}

Cai Cai::fromJson(const Json &map)
{
    Cai c;
    c.id = parseInt(valueAt(map, "id"));
    c.sucursalId = parseInt(valueAt(map, "sucursal_id"));
    c.cai = readString(valueAt(map, "cai"));
    c.fechaLimite = readString(valueAt(map, "fecha_limite"));
    c.prefijo = readString(valueAt(map, "prefijo"));
    c.numeroInicial = parseInt(valueAt(map, "numero_inicial"));
    c.numeroFinal = parseInt(valueAt(map, "numero_final"));
    c.numeroActual = parseInt(valueAt(map, "numero_actual"));
    c.estado = readString(valueAt(map, "estado"));
    // Without a "sucursal" object the name stays unset, and toJson then omits that member;
    // otherwise toJson rebuilds it with sucursalId as its "id".
    if (const Json &sucursal = valueAt(map, "sucursal"); sucursal.is_object())
        c.sucursalNombre = readText(valueAt(sucursal, "nombre"));
    return c;
}

Json Cai::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["sucursal_id"] = sucursalId;
    out["cai"] = toStd(cai);
    out["fecha_limite"] = toStd(fechaLimite);
    out["prefijo"] = toStd(prefijo);
    out["numero_inicial"] = numeroInicial;
    out["numero_final"] = numeroFinal;
    out["numero_actual"] = numeroActual;
    out["estado"] = toStd(estado);
    if (sucursalNombre)
        out["sucursal"] = Json { { "id", sucursalId }, { "nombre", toStd(*sucursalNombre) } };
    return out;
}
