/*
 * Answers feature questions about a company record, each from a single key. The text of that key
 * is compared with the one or two words that switch the feature; an absent or unknown value falls
 * to the off or default side.
 */
#include "models/empresa_settings.h"

#include "data/json_cast.h"

namespace empresa_settings {

namespace {

    QString text(const Json &empresa, std::string_view key)
    {
        return readString(valueAt(empresa, key));
    }

}

bool esRestaurante(const Json &empresa)
{
    return text(empresa, "actividad_economica").trimmed().toLower() == QLatin1String("restaurante");
}

bool isvInclusivo(const Json &empresa)
{
    return text(empresa, "modo_isv").trimmed().toLower() == QLatin1String("inclusivo");
}

// A JSON boolean decides at once; any other value is judged by its text, so "TRUE" also counts.
bool propinasHabilitadas(const Json &empresa)
{
    const Json &value = valueAt(empresa, "propinas_habilitadas");
    if (value.is_boolean())
        return value.get<bool>();
    const QString t = readString(value);
    return t == QLatin1String("1") || t.toLower() == QLatin1String("true");
}

// The match is exact, with no trimming or lower-casing here, and callers only ever receive one of
// the two words.
QString propinasModoPago(const Json &empresa)
{
    return text(empresa, "propinas_modo_pago") == QLatin1String("planilla") ? QStringLiteral("planilla")
                                                                            : QStringLiteral("momento");
}

bool ventaRapida(const Json &empresa)
{
    return readTruthy(valueAt(empresa, "venta_rapida"), { u"1", u"true" });
}

}
