// The rules of the payment being entered at the point of sale and of the
// tip, without widgets: the six methods, what each proposes, the limits set
// by what is missing and by the customer's balance and points, the change,
// when a payment may be added, what must be asked about an amount paid above
// what is owed, and the payment that is recorded. Every amount is in whole
// cents; typed texts become cents here, at the edge.
#pragma once

#include "core/file_picker.h"
#include "models/pago.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

class SaleModel;

namespace pos_pago {

enum class Metodo { Efectivo, Tarjeta, Transferencia, RarerAzo, Saldo, Puntos };

struct MetodoChoice {
    Metodo metodo;
    QString value; // what the payment records
    QString label; // what the list shows
};

// The methods in the order of the list.
const QList<MetodoChoice> &metodos();
QString valueOf(Metodo metodo);
QString labelOf(Metodo metodo);
// The method a recorded text names, trimmed and in any case (" saldo",
// "EFECTIVO"); none for a text that names none of the six.
std::optional<Metodo> metodoFrom(const QString &text);
bool isSaldo(const QString &metodo);
bool isPuntos(const QString &metodo);

// Cash, card, transfer and RarerAzo: a delivered amount, perhaps change.
bool cashLike(Metodo metodo);
// Balance and points belong to a customer.
bool needsCliente(Metodo metodo);
// Card, transfer and RarerAzo: a reference and a receipt file.
bool withReference(Metodo metodo);

// What the sale offers the dialog at this moment; read again on every redraw.
struct PagoContext {
    qint64 totalCobroCents = 0; // the discounted total plus the tip
    qint64 faltanteCents = 0; // what the payments still lack (negative when they exceed it)
    bool clienteSeleccionado = false;
    qint64 saldoDisponibleCents = 0;
    double puntosDisponibles = 0; // hundredths of a point
    double valorPunto = 0; // lempiras per point; 0 when there is no configuration
    bool restaurante = false;

    static PagoContext of(const SaleModel &model);
};

// A typed number: its value, or 0 and the reason when it cannot be read.
// Only a point separates the decimals.
struct Typed {
    double value = 0;
    QString error; // empty when the text was read (or was empty)
};
Typed readTyped(const QString &text);

// The payment being entered.
struct PagoEntry {
    Metodo metodo = Metodo::Efectivo;
    // The amount to apply: for "Saldo" the typed amount, for the cash-like
    // methods what was missing when the method was chosen (never below 0).
    qint64 montoPagoCents = 0;
    qint64 entregadoCents = 0;
    QString referencia;
    double puntos = 0;
    std::optional<PickedFile> comprobante;
};

// The entry as the dialog opens: "Efectivo", the missing amount to apply.
PagoEntry openEntry(const PagoContext &ctx);
// A method chosen from the list: reference, delivered amount, points and
// receipt are forgotten, and the amount (or the points) is proposed.
void chooseMetodo(PagoEntry &entry, Metodo metodo, const PagoContext &ctx);

// "Efectivo" shows delivered − amount as it is (negative while short); the
// other cash-like methods show only a positive change.
qint64 cambioCents(const PagoEntry &entry);
// What a cash-like payment applies to the sale: the smaller of delivered and amount.
qint64 appliedCents(const PagoEntry &entry);
// The lempiras the points are worth; 0 without a point value.
qint64 puntosEquivalenteCents(const PagoEntry &entry, const PagoContext &ctx);

// Whether "Agregar" is enabled.
bool canAdd(const PagoEntry &entry, const PagoContext &ctx);
// The error shown when "Agregar" is pressed and the payment cannot be taken.
std::optional<QString> refusal(const PagoEntry &entry, const PagoContext &ctx);

enum class Excess {
    None,
    Restaurante, // said, not kept as a balance: "Excedente detectado"
    Cambio, // asked: give back or keep as the customer's balance
};
// A cash-like payment above the amount while a customer is selected.
Excess excessOf(const PagoEntry &entry, const PagoContext &ctx);
qint64 excessCents(const PagoEntry &entry);

// The payment recorded for the entry.
Pago toPago(const PagoEntry &entry, const PagoContext &ctx);

// A receipt's name as the dialog shows it: a base longer than 10 characters
// becomes its first 4, "....", and the extension.
QString shortenFilename(const QString &name);

// ---- the tip ---------------------------------------------------------------

inline const QString propinaInvalida = QStringLiteral("Ingrese un monto válido");

// The tip typed (blanks around ignored, a comma read as a point), rounded
// to two decimals; or why it cannot be taken. An empty entry is refused too.
std::variant<double, QString> readPropina(const QString &text);
// The tip's field as the dialog opens: two decimals, empty for none.
QString propinaText(double propina);

} // namespace pos_pago
