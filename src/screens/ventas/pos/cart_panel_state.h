// What the cart panel of the POS screens shows and allows, worked out from
// the SaleModel and the edit lock without widgets: the title, which buttons
// are enabled, the totals rows, the applied combos, the payments list, the
// supplies rows, and the readings of the discount, tip and shipping
// dialogs. The panel widget only draws these.
#pragma once

#include "data/json.h"

#include <QList>
#include <QString>

#include <variant>

struct Producto;
class SaleEditLock;
class SaleModel;

namespace cart_panel {

struct Flags {
    bool esApartado = false;
    bool esVentaRapida = false;
    bool puedeDarDescuento = false;
    bool busy = false; // a save or invoice is on its way
    // Role "Admin": the lines' unit price may be set by hand.
    bool esAdmin = false;
};

struct TotalRow {
    enum class Kind { Plain, Envio, Tax, Descuento, Combos, Recargo, Propina, Total, TotalCobro };
    // The value's colour: the text's own, or green for what is taken off
    // (discounts, combos) and orange for what is charged on top.
    enum class Tone { Text, Saving, Surcharge };
    Kind kind = Kind::Plain;
    Tone tone = Tone::Text;
    QString label;
    QString value;
    QString button {}; // the text button beside the value, empty when none
    bool bold = false;
    bool strike = false;
    int size = 14;
};

QString title(const SaleModel &model, const SaleEditLock &lock, const Flags &flags);
QString saveLabel(const Flags &flags);
QString invoiceLabel(const Flags &flags);
bool saveEnabled(const SaleModel &model, const SaleEditLock &lock, const Flags &flags);
bool invoiceEnabled(const SaleModel &model, const SaleEditLock &lock, const Flags &flags);
bool addPagoEnabled(const SaleModel &model);
// Supplies are recorded against a stored sale only.
bool suppliesEnabled(const SaleEditLock &lock);

QList<TotalRow> totalRows(const SaleModel &model, const Flags &flags);
// How many tax rows a cart of these products can show: one per active tax
// with a rate above 0, told apart by id.
int taxKinds(const QList<Producto> &productos);
// One line per applied combo: its name, and " x" with its times from 2 on.
QStringList comboLines(const SaleModel &model);

struct PagoRow {
    QString title;
    QString subtitle; // empty when none
};
QList<PagoRow> pagoRows(const SaleModel &model);
QString totalPagadoText(const SaleModel &model);
QString faltanteText(const SaleModel &model);

// The due date button: "Fecha vencimiento (opcional)" or "Vence: 2027-01-31".
QString dueDateLabel(const SaleModel &model);

struct SummaryBox {
    QString label, value;
};
QList<SummaryBox> summary(const SaleModel &model);

// "Insumos entregados" rows: title and subtitle.
QList<PagoRow> insumoRows(const Json &entregados);

} // namespace cart_panel

namespace cart_panel {

// ---- the discount, tip and shipping dialogs -------------------------------
inline const QString sinPermisoDescuento = QStringLiteral("No tiene permisos para aplicar descuentos");
inline const QString porcentajeInvalido = QStringLiteral("Ingrese un porcentaje entre 0 y 100");
inline const QString montoInvalido = QStringLiteral("Ingrese un monto válido");

// The global discount typed as a percentage from 0 to 100 (a comma counts as
// a point), rounded to two decimals: the fraction it gives (12.345 → 0.1235),
// or the message.
std::variant<double, QString> readDescuento(const QString &text);
// The discount as the field starts: "10.00" for 0.1, empty for none.
QString descuentoText(double fraction);
// The discount dialog's subtotal line: the new-sale screen's subtotal
// without the tax inside prices, the editor's products' subtotal.
QString descuentoSubtotalLine(const SaleModel &model);
// The new-sale screen's tip: what is not a number of 0 or more counts as 0.
double readPropinaVenta(const QString &text);
// The shipping cost, 0 or more, rounded to two decimals, or the message.
std::variant<double, QString> readEnvio(const QString &text);
// An amount as its field starts: "15.50", empty for 0.
QString montoText(double amount);

} // namespace cart_panel
