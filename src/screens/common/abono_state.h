// What the partial-payment dialog holds without any widget: the sale as read,
// the payments already recorded, the payments being composed and the body of
// the abono request. Every amount is kept in whole cents, cut toward zero, so
// the total shown and the amounts sent are the same figures.
#pragma once

#include "core/api_request.h"
#include "data/json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace abono {

// "Efectivo", "Tarjeta", "Transferencia", "RarerAzo".
const QStringList &metodos();
inline bool esEfectivo(const QString &metodo)
{
    return metodo == QLatin1String("Efectivo");
}

// An amount as whole cents, cut toward zero on its shortest decimal form:
// 8.70 stays 870, 10.009 becomes 1000, 33.339 becomes 3333.
qint64 cutToCents(double amount);
// The number a user typed: a plain decimal with a point, no grouping;
// anything unreadable (a comma, letters, blanks only) is 0.
double parseTyped(const QString &text);
// A JSON amount of the sale: a number, else its text as a decimal, else 0.
double readAmount(const Json &value);
// The shortest decimal text of cents, ".0" for a whole amount (150.0, 99.99, 8.7).
QString centsText(qint64 cents);
// "#,##0.00" of cents.
QString money(qint64 cents);

// A shortened file name for the proof beside "Adjuntar".
QString shortenFilename(const QString &name);

// One payment being composed, its amount already cut to cents.
struct NuevoPago {
    QString metodo = QStringLiteral("Efectivo");
    qint64 montoCents = 0;
    qint64 entregadoCents = 0;
    std::optional<QString> referencia; // trimmed, none when blank
    std::optional<QString> rutaRecibo; // the proof's path on this computer
    std::optional<QByteArray> bytes; // the proof's content, when read
    std::optional<QString> nombre; // the proof's file name
};

// What "Agregar" of the payment dialog may take: the amount typed above 0
// (in cents) and not above the maximum by more than 0.001.
bool puedeAgregar(const QString &montoTyped, double maximo);
// "Cambio: L. " figure: the handed amount minus the amount, two decimals, no grouping.
QString cambioText(const QString &montoTyped, const QString &entregadoTyped);

// A recorded payment's row: "metodo  •  L. monto" and its "Ref: ... •
// Fecha: dd/MM/yyyy HH:mm" (local time) line.
QString registradoTitulo(const Json &pago);
QString registradoSubtitulo(const Json &pago);

class AbonoState {
public:
    // The reply of the sale's read.
    void setVenta(const Json &venta);
    bool hasVenta() const { return m_venta.is_object(); }
    const Json &venta() const { return m_venta; }
    const Json &pagosRegistrados() const { return m_registrados; }

    qint64 totalCents() const;
    qint64 saldoPendienteCents() const;
    QString documento() const; // "numero_factura" or "Recibo"
    QString cliente() const; // the customer's name or "-"
    QString condicion() const; // "condicion_pago" or "-"
    QString cobro() const; // "estado_cobro" or "-"

    const QList<NuevoPago> &nuevos() const { return m_nuevos; }
    void agregar(NuevoPago pago) { m_nuevos.append(std::move(pago)); }
    void quitar(int index);
    void clearNuevos() { m_nuevos.clear(); }

    qint64 totalNuevoAbonoCents() const;
    qint64 saldoLuegoCents() const { return saldoPendienteCents() - totalNuevoAbonoCents(); }
    bool excede() const { return totalNuevoAbonoCents() > saldoPendienteCents(); }
    // Everything but the busy flags of the dialog.
    bool puedeGuardar() const;

    // JSON {"pagos": [...]} when no payment carries a proof, else the
    // multipart form with "pagos[i][campo]" keys and a "recibo" file per
    // payment that has one. Raises PlainError when a proof path cannot be read.
    std::variant<Json, MultipartForm> body() const;

private:
    Json m_venta;
    Json m_registrados = Json::array();
    QList<NuevoPago> m_nuevos;
};

} // namespace abono
