/*
 * Turns a money amount into Spanish words for its whole part, followed by the currency name and
 * the cents in digits. The amount is first rounded to a whole count of cents and both parts come
 * from that one integer, so 1.999 gives 2 and 00, not 1 and 100. The whole part is spelled by a
 * function that calls itself on smaller groups, down to table lookups. The shortening before a
 * noun works on finished words, so the tables keep the full "uno".
 */
#include "documents/numero_letras.h"

#include <cmath>
#include <cstdlib>

namespace {

const char16_t *const kUnidades[]
    = { u"cero", u"uno", u"dos", u"tres", u"cuatro", u"cinco", u"seis", u"siete", u"ocho", u"nueve" };
const char16_t *const kDiez[] = { u"diez", u"once", u"doce", u"trece", u"catorce", u"quince", u"dieciséis",
    u"diecisiete", u"dieciocho", u"diecinueve" };
const char16_t *const kVeinte[] = { u"veinte", u"veintiuno", u"veintidós", u"veintitrés", u"veinticuatro",
    u"veinticinco", u"veintiséis", u"veintisiete", u"veintiocho", u"veintinueve" };
// Indexed by the tens digit; 0..2 are covered by the tables above.
const char16_t *const kDecenas[]
    = { u"", u"", u"", u"treinta", u"cuarenta", u"cincuenta", u"sesenta", u"setenta", u"ochenta", u"noventa" };
const char16_t *const kCentenas[] = { u"", u"cien", u"doscientos", u"trescientos", u"cuatrocientos", u"quinientos",
    u"seiscientos", u"setecientos", u"ochocientos", u"novecientos" };

QString word(const char16_t *w)
{
    return QString::fromUtf16(w);
}

// Beyond this a count of cents no longer fits a 64-bit integer; no sale
// comes anywhere near it.
constexpr double kMaxCents = 9.0e18;

} // namespace

// Each range spells its leading group and recurses on a smaller remainder: 2021 gives "dos mil"
// and then the words of 21. A remainder of 0 is skipped, or 2000 would end in "cero".
QString NumeroALetras::convertir(std::uint64_t n)
{
    if (n < 10)
        return word(kUnidades[n]);
    if (n < 20)
        return word(kDiez[n - 10]);
    if (n < 30)
        return word(kVeinte[n - 20]);
    if (n < 100) {
        QString text = word(kDecenas[n / 10]);
        if (n % 10 != 0)
            text += QStringLiteral(" y ") + word(kUnidades[n % 10]);
        return text;
    }
    if (n < 1000) {
        const std::uint64_t resto = n % 100;
        // "cien" is for exactly 100; 101 to 199 take "ciento", as in "ciento cincuenta".
        QString text = (n / 100 == 1 && resto != 0) ? QStringLiteral("ciento") : word(kCentenas[n / 100]);
        if (resto != 0)
            text += QLatin1Char(' ') + convertir(resto);
        return text;
    }
    if (n < 1000000) {
        const std::uint64_t miles = n / 1000;
        const std::uint64_t resto = n % 1000;
        QString text = miles == 1 ? QStringLiteral("mil") : apocoparUno(convertir(miles)) + QStringLiteral(" mil");
        if (resto != 0)
            text += QLatin1Char(' ') + convertir(resto);
        return text;
    }
    const std::uint64_t millones = n / 1000000;
    const std::uint64_t resto = n % 1000000;
    QString text
        = millones == 1 ? QStringLiteral("un millón") : apocoparUno(convertir(millones)) + QStringLiteral(" millones");
    if (resto != 0)
        text += QLatin1Char(' ') + convertir(resto);
    return text;
}

QString NumeroALetras::apocoparUno(const QString &text)
{
    const QString t = text.trimmed();
    if (t == QLatin1String("uno"))
        return QStringLiteral("un");
    // Replaced whole, not cut by one letter, because the short form gains an accent: "ciento
    // veintiuno" becomes "ciento veintiún".
    if (t.endsWith(QLatin1String("veintiuno")))
        return t.chopped(QStringLiteral("veintiuno").size()) + QStringLiteral("veintiún");
    if (t.endsWith(QLatin1String(" y uno")) || t.endsWith(QLatin1String(" uno")))
        return t.chopped(1);
    return t;
}

QString NumeroALetras::numeroALetras(double amount, const QString &nombreSingular, const QString &nombrePlural)
{
    double scaled = amount * 100.0;
    // Tested before rounding, since std::llround has no defined result for a value outside long
    // long.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= kMaxCents)
        scaled = 0.0;
    // std::llround rounds halves away from zero.
    const long long totalCents = std::llround(scaled);
    const long long entero = totalCents / 100;
    // Division truncates toward zero, so -1.25 gives an entero of -1 and, from the absolute value,
    // 25 cents.
    const long long centavos = std::llabs(totalCents) % 100;
    const std::uint64_t magnitud = static_cast<std::uint64_t>(entero < 0 ? -entero : entero);

    // The sign is read from the cents below, not from entero: -0.50 has an entero of 0 and still
    // needs its "menos ".
    QString palabras = apocoparUno(convertir(magnitud));
    if (totalCents < 0)
        palabras = QStringLiteral("menos ") + palabras;

    const QString moneda = (entero == 1 || entero == -1) ? nombreSingular : nombrePlural;
    // "un millón de lempiras": a noun right after "millón"/"millones" takes "de".
    const QString union_
        = (magnitud >= 1000000 && magnitud % 1000000 == 0) ? QStringLiteral(" de ") : QStringLiteral(" ");

    return palabras + union_ + moneda + QStringLiteral(" con ")
        + QStringLiteral("%1").arg(centavos, 2, 10, QLatin1Char('0'))
        + (centavos == 1 ? QStringLiteral(" centavo") : QStringLiteral(" centavos"));
}
