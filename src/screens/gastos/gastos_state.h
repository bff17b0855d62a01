// What the expense screens decide without a window: how an expense row reads
// (its date, amount, supplier, customer, branch and method), a list reply as
// a page whose total is its own rows, the form's values with their checks,
// the form's start from a stored expense, and its request.
#pragma once

#include "core/api_request.h"
#include "data/field_errors.h"
#include "data/json.h"
#include "models/gastos.h"
#include "services/comprobante_adjunto.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace gastos {

// "Todas las categorías" is "all"; then the categories by name.
struct Choice {
    QString value;
    QString label;
};
const QList<Choice> &categorias();
// "Efectivo", "Tarjeta de Crédito/Débito", "Transferencia".
const QStringList &metodos();

// What a row and the detail show of an expense.
QString fechaText(const Gastos &gasto); // "yyyy-MM-dd", "-" without a date
QString montoText(const Gastos &gasto); // two decimals, no grouping
QString proveedorText(const Gastos &gasto); // the nested name, "-" without one
QString clienteText(const Gastos &gasto);
QString sucursalText(const Gastos &gasto);
QString metodoText(const Gastos &gasto); // "-" without one
QString comprobanteOf(const Json &row);

// A list reply as one page of expenses: every row must read as an expense
// (else it raises and the page shown stays), and the total is the number of
// rows on the page.
Json pagina(const Json &body);

// A record's id: an integer as it is, a text read as one; none otherwise.
std::optional<qint64> idDe(const Json &value);
// Whether a list of records holds one with this id (compared as text).
bool contiene(const Json &records, std::optional<qint64> id);
// A chosen file's name ends in ".pdf", in any case.
bool esPdf(const QString &nombre);

struct GastoForm {
    std::optional<QDate> fecha;
    QString descripcion;
    QString monto;
    QString metodoPago;
    QString categoria = QStringLiteral("all");
    std::optional<qint64> proveedorId;
    std::optional<qint64> clienteId;
    QString clienteNombre;
    std::optional<qint64> sucursalId;
    // The edit form's: the stored expense's user and attachment.
    std::optional<qint64> usuarioId;
    QString comprobanteGuardado;
    std::optional<ComprobanteAdjunto> adjunto; // a file chosen on this form

    // The form's start from a stored expense: the amount with two decimals,
    // the category of its supplier ("all" without one).
    static GastoForm fromGasto(const Gastos &gasto);

    // "Requerido" under a blank description or amount and a branch not chosen.
    FieldErrors validate() const;
    // The check once the fields passed: the payment method (naming its
    // field, "metodo_pago"), and on the edit form the stored expense's user
    // (naming none). An empty message lets the save go.
    FieldError check(bool edit) const;
    MultipartForm toForm(bool edit) const;
    // The supplier is dropped when the new list of suppliers lacks it.
    void setProveedores(const Json &records);
};

} // namespace gastos
