// The currency of the two letter-size sale documents (invoice and quotation):
// how a currency record of "/monedas" is read, which one is the default, how
// it is labelled in the picker, and what the document prints with it (the
// symbol, the names in the amount in words, the "Moneda:" line and the
// factor every amount is multiplied by). The stored sale is never changed:
// the factor is applied to each printed amount only.
#pragma once

#include "data/json.h"

#include <QString>

#include <optional>

namespace carta {

// A rate: absent or null gives 1, a number is itself, anything else is its
// text read as a decimal number ("." only), 1 when that fails.
double parseTasa(const Json &tasa);

// The record's "es_predeterminada" is true, a number other than 0, or a
// value whose text is "1".
bool esPredeterminada(const Json &moneda);

// The first map of the list that is the default, else the first entry when
// it is a map; none for an empty list (or one that is not a list).
std::optional<Json> monedaPorDefecto(const Json &monedas);

// A copy of the first map of the list whose "id" text equals `id`; none for
// an empty id or no match.
std::optional<Json> monedaPorId(const Json &monedas, const QString &id);

// The record's "id" as text (5 is "5"); empty for a record without one.
QString monedaId(const Json &moneda);

// The picker's text: "nombre", then " (" symbol ")" when there is one, then
// " — Predeterminada" for the default. Empty for a value that is not a map.
QString monedaLabel(const Json &moneda);

// What the document prints for a currency (none: the lempira defaults).
struct MonedaImpresa {
    QString simbolo = QStringLiteral("L.");
    QString singular = QStringLiteral("lempira");
    QString plural = QStringLiteral("lempiras");
    QString nombre = QStringLiteral("Lempira"); // for the "Moneda:" line
    QString codigo = QStringLiteral("HNL");
    double tasa = 1;

    // "Moneda: Dólar (USD)".
    QString linea() const;
};
MonedaImpresa monedaImpresa(const std::optional<Json> &moneda);

// rate / base; 1 when the base is 0 (or either is not a finite number).
double factorTasa(double tasa, double tasaBase);

// Line rules the letter invoice and quotation share.
// Only the JSON forms true and 1 mark a shipping line on these documents.
bool esEnvio(const Json &detalle);
// The line's own "codigo_barra", else its product's.
QString codigoLinea(const Json &detalle);

} // namespace carta
