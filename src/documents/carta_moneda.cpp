/*
 * Reads loosely typed currency records and sale lines into the values a letter document prints.
 * Currency texts are read through textOf, which turns a non-map into empty text, so callers can
 * fall back rather than fail. A record picked as the default or by its id can be handed to
 * monedaImpresa; the rate found there, divided by the base rate in factorTasa, gives the
 * multiplier for printed amounts. No state is kept and no input is changed.
 */
#include "documents/carta_moneda.h"

#include "data/json_cast.h"
#include "documents/loose_flag.h"

#include <cmath>

namespace carta {

namespace {

    QString textOf(const Json &moneda, std::string_view key)
    {
        if (!moneda.is_object())
            return QString();
        return readString(valueAt(moneda, key));
    }

} // namespace

double parseTasa(const Json &tasa)
{
    if (tasa.is_null())
        return 1;
    if (tasa.is_number())
        return tasa.get<double>();
    return parseDoubleText(readString(tasa)).value_or(1);
}

bool esPredeterminada(const Json &moneda)
{
    if (!moneda.is_object())
        return false;
    const Json &flag = valueAt(moneda, "es_predeterminada");
    if (flag.is_boolean())
        return flag.get<bool>();
    if (flag.is_number())
        return flag.get<double>() != 0;
    return readString(flag) == QStringLiteral("1");
}

std::optional<Json> monedaPorDefecto(const Json &monedas)
{
    if (!monedas.is_array() || monedas.empty())
        return std::nullopt;
    // The whole list is searched for a marked default before the first entry is considered, so a
    // marked record in third place wins over an unmarked first one.
    for (const Json &moneda : monedas) {
        if (moneda.is_object() && esPredeterminada(moneda))
            return moneda;
    }
    if (monedas.front().is_object())
        return monedas.front();
    return std::nullopt;
}

QString monedaId(const Json &moneda)
{
    return textOf(moneda, "id");
}

std::optional<Json> monedaPorId(const Json &monedas, const QString &id)
{
    if (id.isEmpty() || !monedas.is_array())
        return std::nullopt;
    for (const Json &moneda : monedas) {
        if (moneda.is_object() && isPresent(moneda, "id") && monedaId(moneda) == id)
            return moneda;
    }
    return std::nullopt;
}

QString monedaLabel(const Json &moneda)
{
    if (!moneda.is_object())
        return QString();
    QString label = textOf(moneda, "nombre");
    const QString simbolo = textOf(moneda, "simbolo");
    if (!simbolo.isEmpty())
        label += QStringLiteral(" (") + simbolo + u')';
    if (esPredeterminada(moneda))
        label += QStringLiteral(" — Predeterminada");
    return label;
}

QString MonedaImpresa::linea() const
{
    return QStringLiteral("Moneda: ") + nombre + QStringLiteral(" (") + codigo + u')';
}

MonedaImpresa monedaImpresa(const std::optional<Json> &moneda)
{
    // The struct's lempira defaults stand until a non-empty text replaces them one by one: a
    // record with only a symbol prints that symbol beside the lempira names.
    MonedaImpresa out;
    if (!moneda || !moneda->is_object())
        return out;
    const Json &m = *moneda;
    if (const QString simbolo = textOf(m, "simbolo"); !simbolo.isEmpty())
        out.simbolo = simbolo;
    const QString nombre = textOf(m, "nombre");
    if (!nombre.isEmpty()) {
        out.nombre = nombre;
        out.singular = nombre.endsWith(u's', Qt::CaseInsensitive) ? nombre.chopped(1) : nombre;
    }
    const QString nombrePlural = textOf(m, "nombre_plural");
    if (!nombrePlural.isEmpty())
        out.plural = nombrePlural.toLower();
    else if (!nombre.isEmpty())
        out.plural = nombre.toLower();
    if (const QString codigo = textOf(m, "codigo"); !codigo.isEmpty())
        out.codigo = codigo;
    out.tasa = parseTasa(valueAt(m, "tasa_cambio"));
    return out;
}

double factorTasa(double tasa, double tasaBase)
{
    // The guard keeps a zero base or a non-finite rate from spreading infinity or NaN to the
    // printed amounts. With a rate of 1 and a base of 25 the factor is 0.04, so 500 prints as 20.
    if (tasaBase == 0 || !std::isfinite(tasa) || !std::isfinite(tasaBase))
        return 1;
    return tasa / tasaBase;
}

bool esEnvio(const Json &detalle)
{
    return detalle.is_object() && readLooseFlag(valueAt(detalle, "es_envio"), FlagText::Ignore) == LooseFlag::Set;
}

QString codigoLinea(const Json &detalle)
{
    // Trimmed before the test, so a code made only of blanks gives way to the product's.
    const QString own = readString(valueAt(detalle, "codigo_barra")).trimmed();
    if (!own.isEmpty())
        return own;
    const Json &producto = valueAt(detalle, "producto");
    return producto.is_object() ? readString(valueAt(producto, "codigo_barra")).trimmed() : QString();
}

} // namespace carta
