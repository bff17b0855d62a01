// The one-page 75 mm receipts of a stored purchase and of a stored expense:
// the company header (logo, legal name, RTN), the branch, the receipt's
// number and date, the record's own lines and its amount, and the footer.
// Pure: the caller fetches the logo and hands the decoded picture in.
#pragma once

#include "data/json.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace recibo_roll {

inline constexpr double kPageWidthPt = 212.5984251968504; // 75 mm
inline constexpr double kMarginPt = 8.503937007874017; // 3 mm on every side

// A number as the receipts read it: a number as it is, a text with every
// "," made "." (so "1,234.50" reads as nothing), anything else 0.
double numberOf(const Json &value);
// "#,##0.00" with a comma for thousands: 1234.5 is "1,234.50".
QString money(double amount);
// A whole quantity without decimals (2), any other in its shortest form (1.5).
QString quantity(double value);
// A backend date-time in the machine's local time, "dd/MM/yyyy hh:mm AM";
// empty for none, the text itself when it does not read as one.
QString dateTime(const Json &value);

// 580 + 34 points per line of the purchase's "detalle".
double compraPageHeight(const Json &compra);
// 520 + 14 points per 32 characters of the description (1 to 5 lines).
double gastoPageHeight(const Json &gasto);

// The purchase receipt; the page keeps its estimated height unless the
// content needs more, and then grows rather than losing its end.
QByteArray buildCompraPdf(const Json &compra, const Json &empresa, const std::optional<QImage> &logo = std::nullopt);
// The expense receipt, the same way: a description longer than five lines
// makes the page taller rather than being cut off. Raises TypeFailure for a
// "proveedor", "cliente" or "sucursal" that is present but no object.
QByteArray buildGastoPdf(const Json &gasto, const Json &empresa, const std::optional<QImage> &logo = std::nullopt);

// The stored name of the company's receipt logo, its "logo_light" trimmed;
// none when it has none.
std::optional<QString> logoName(const Json &empresa);

} // namespace recibo_roll
