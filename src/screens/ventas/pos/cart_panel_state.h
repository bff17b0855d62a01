// What the sale editor's cart panel shows and allows, worked out from the
// SaleModel and the edit lock without widgets: the title, which buttons are
// enabled, the totals rows, the applied combos, the payments list and the
// supplies rows. The panel widget only draws these.
#pragma once

#include "data/json.h"

#include <QList>
#include <QString>

class SaleEditLock;
class SaleModel;

namespace cart_panel {

struct Flags {
    bool esApartado = false;
    bool esVentaRapida = false;
    bool puedeDarDescuento = false;
    bool busy = false; // a save or invoice is on its way
};

struct TotalRow {
    enum class Kind { Plain, Envio, Tax, Descuento, Combos, Recargo, Propina, Total, TotalCobro };
    Kind kind = Kind::Plain;
    QString label;
    QString value;
    QString button; // the text button beside the value, empty when none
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
