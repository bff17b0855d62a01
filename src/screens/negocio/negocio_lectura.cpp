/*
 * Reads loosely typed Json values as numbers, texts and tones, falling back to 0, the given text
 * or Muted. asInt and textOr look at the Json type first and leave the remaining cases to the
 * shared readers.
 */
#include "screens/negocio/negocio_lectura.h"

#include "data/formatters.h"
#include "data/json_cast.h"

#include <cmath>
#include <limits>

namespace negocio {

double asDouble(const Json &value)
{
    return readDouble(value).value_or(0.0);
}

qint64 asInt(const Json &value)
{
    // Unsigned numbers take the double branch below, because one above the qint64 maximum would
    // not fit here.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<qint64>();
    if (value.is_number()) {
        const double number = value.get<double>();
        // Beyond what a whole number holds there is nothing sensible to show.
        if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
            return 0;
        // The bound above keeps this cast within qint64, whose limit is about 9.22e18; -12.9 gives
        // -12.
        return static_cast<qint64>(std::trunc(number));
    }
    return readInt(value).value_or(0);
}

QString textOr(const Json &record, std::string_view key, const QString &fallback)
{
    const Json &value = valueAt(record, key);
    return value.is_null() ? fallback : readString(value);
}

style_roles::Tone estadoTone(const QString &colorEstado)
{
    const QString key = colorEstado.toLower();
    if (key == QLatin1String("verde"))
        return style_roles::Tone::Success;
    if (key == QLatin1String("amarillo"))
        return style_roles::Tone::Warning;
    if (key == QLatin1String("rojo"))
        return style_roles::Tone::Danger;
    return style_roles::Tone::Muted;
}

QString fixed(double value, int decimals)
{
    return Formatters::formatNumber(value, decimals == 1 ? QStringLiteral("0.0") : QStringLiteral("0.00"));
}

} // namespace negocio
