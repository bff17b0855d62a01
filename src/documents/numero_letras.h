// The amount of a sale document written out in Spanish words, as printed
// under "Total en letras:": the whole part in words, the currency name in
// singular or plural, and the cents as two digits. Pure, no state.
#pragma once

#include <QString>

#include <cstdint>

class NumeroALetras {
public:
    // "mil doscientos cincuenta lempiras con 50 centavos" for 1250.50.
    // A negative amount gives "menos " before the words of its magnitude; an
    // amount that is not a finite number, or too large to count in 64-bit
    // cents, is read as 0.
    static QString numeroALetras(double amount, const QString &nombreSingular = QStringLiteral("lempira"),
        const QString &nombrePlural = QStringLiteral("lempiras"));

private:
    // Words of a whole number of 0 or more ("cero", "veintiuno", "ciento un mil").
    static QString convertir(std::uint64_t n);
    // A final "uno" shortened before a noun: "un", "veintiún", "treinta y un".
    static QString apocoparUno(const QString &text);
};
