// What the frame of both point-of-sale screens shows around its two panes,
// worked out without widgets: which arrangement a width gets, the floating
// cart button's label, the narrow layout's summary card and whether the
// editor offers the quotation of its sale.
#pragma once

#include <QString>
#include <QVariant>

class SaleModel;

namespace pos_screen {

// Around the body, and between the two panes or the catalogue and the summary.
inline constexpr int padding = 12;
inline constexpr int gap = 12;
// From this width available inside the padding the panes stand side by side.
inline constexpr int sideBySideWidth = 800;

inline bool sideBySide(int availableWidth)
{
    return availableWidth >= sideBySideWidth;
}

// "Carrito (n)": n counts the lines, not the units.
QString cartButtonText(const SaleModel &model);
// "Artículos: N": the units of all lines.
QString summaryUnitsText(const SaleModel &model);
// "Total a cobrar: L. X": what is collected, the tip included when there is one.
QString summaryTotalText(const SaleModel &model);

// The quotation can only be printed for a sale the backend has stored.
inline bool offersQuotation(qint64 ventaIdOperativo)
{
    return ventaIdOperativo >= 1;
}
// The route of the letter-size quotation of a stored sale.
QString quotationRoute(qint64 ventaId);
// The navigation's extra value that opens it without the currency choice:
// the editor prints the quotation in the sale's own currency.
inline const QString quotationWithoutCurrencyKey = QStringLiteral("sin_monedas");
QVariant quotationExtra();

} // namespace pos_screen
