// The customer subscriptions and their plans without any widget: the loose
// readers of the records, who may do what, the list replies made into pages,
// the subscription and plan forms (their starting values, checks and bodies)
// and the charge of a renewal (its starting values, which request it makes
// and what it tells afterwards). The screen and its dialogs only show these.
#pragma once

#include "data/field_errors.h"
#include "data/json.h"
#include "data/json_objects.h"
#include "services/suscripciones_clientes_service.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AuthService;

namespace suscripciones {

// ---- Readers of loose values ---------------------------------------------

// A whole number as it is, any other number cut towards zero, a text parsed
// as a whole number; `fallback` otherwise ("12.5", "", absent).
qint64 asInt(const Json &value, qint64 fallback = 0);
// The same, none where asInt gives its fallback.
std::optional<qint64> asIntOrNull(const Json &value);
// A number, or a text parsed as one; 0 otherwise ("1,500.50" too).
double asDouble(const Json &value);
// The date part of a date text: trimmed, its first 10 characters.
QString asDate(const Json &value);
// "dd/MM/yyyy" of a date text, "-" for none, any other text as it is.
QString displayDate(const Json &value);
// "yyyy-MM-dd".
QString fmtDate(const QDate &date);
// "#,##0.00" of asDouble.
QString fmtMoney(const Json &value);
// "L. " and fmtMoney.
QString money(const Json &value);
// A yes/no of the backend that is yes unless it reads as no (false, 0, "0").
bool flagOrYes(const Json &value);
// A typed amount: trimmed, every "," read as ".", then a decimal number.
std::optional<double> typedAmount(const QString &text);

// ---- Who may do what -----------------------------------------------------

struct Permisos {
    bool verSuscripciones = false; // the subscription list loads
    bool verPlanes = false; // the plan list loads
    bool crearSuscripcion = false;
    bool editarSuscripcion = false;
    bool cobrar = false; // "renovar" or "facturar"
    bool eliminarSuscripcion = false;
    bool crearPlan = false;
    bool editarPlan = false;
    bool eliminarPlan = false;
    bool editarCobrosRarerAzo = false;

    static Permisos of(const std::function<bool(const QString &)> &holds);
    static Permisos of(const AuthService *session);
};
// Whether `holds` answers yes for one of the names, tried in order.
bool canAny(const std::function<bool(const QString &)> &holds, const QStringList &names);

// ---- The lists -------------------------------------------------------------

// A list reply as a page: {"data": its record objects, "meta": current_page,
// last_page (1 when unreadable) and total (0)}; anything else an empty page.
Json pagina(const Json &reply);
// The amount of a subscription: its "monto_personalizado" when it holds a
// value, else its plan's "precio_mensual".
const Json &montoDe(const Json &suscripcion);
// The name of a record's "cliente", `missing` when it has none.
QString nombreCliente(const Json &record, const QString &missing);
// The background of a state chip: light green for activo, light orange for
// suspendido, light red for cancelado (any case), light grey for anything
// else or nothing. Fixed colours: the chip's dark text reads on them in
// either theme.
QColor estadoColor(const Json &estado);
// The plan filter's entries after "Todos los planes": (id text, name).
QList<QPair<QString, QString>> planesFiltro(const Json &planes);
// A plan's state in the table: "Activo" or "Inactivo".
QString planEstado(const Json &plan);

// ---- The subscription form ------------------------------------------------

struct SuscripcionForm {
    bool editing = false;
    qint64 id = 0;
    std::optional<qint64> clienteId;
    std::optional<qint64> planId;
    QString fechaInicio; // "yyyy-MM-dd"
    QString proximoPago; // may be empty
    QString diaCobro;
    QString montoPersonalizado;
    QString notas;
    QString estado = QStringLiteral("Activo");
    bool aplicarMora = true;

    // From a record (none for a new one), the first customer and plan of
    // the lists where it names none, and today for a missing start.
    static SuscripcionForm from(
        const std::optional<Json> &record, const Json &clientes, const Json &planes, QDate today);
    // A start date picked: the next payment 30 days later when it is empty.
    void pickInicio(const QDate &date);
    void pickProximo(const QDate &date);
    // Where the picker opens: the start, or the next payment once set.
    QDate pickerStart(bool inicio, QDate today) const;
    // "Selecciona un cliente", "Selecciona un plan", and a billing day or
    // amount that is written but cannot be read.
    FieldErrors validate() const;
    SuscripcionDatos datos() const;
};
// Entries of the dropdowns: (id, label).
QList<QPair<qint64, QString>> clienteOpciones(const Json &clientes);
QList<QPair<qint64, QString>> planOpciones(const Json &planes);

// ---- The plan form --------------------------------------------------------

struct PlanForm {
    bool editing = false;
    qint64 id = 0;
    QString nombre;
    QString descripcion;
    QString precioMensual = QStringLiteral("0.00");
    QString intervaloMeses = QStringLiteral("1");
    QString tasaMora = QStringLiteral("0.00");
    std::optional<qint64> impuestoId;
    bool activo = true;

    static PlanForm from(const std::optional<Json> &plan, const Json &impuestos);
    FieldErrors validate() const;
    // Only after validate() gave no message.
    PlanDatos datos() const;
};
QList<QPair<qint64, QString>> impuestoOpciones(const Json &impuestos);

// ---- The charge of a renewal ----------------------------------------------

inline const QString sinComprobante = QStringLiteral("Sin comprobante");
inline const QString efectivo = QStringLiteral("Efectivo");
inline const QString rarerAzo = QStringLiteral("RarerAzo");

struct Cobro {
    qint64 id = 0;
    QString cliente;
    QString plan;
    Json proximoPago;
    QString fechaPago; // "yyyy-MM-dd"
    bool aplicarMora = true;
    QString tipoDocumento = QStringLiteral("Factura");
    QString metodoPago = efectivo;
    QString montoEntregado;
    QString referencia;
    QString observacion;

    static Cobro para(const Json &suscripcion, QDate today);
    bool soloRenovar() const { return tipoDocumento == sinComprobante; }
    bool muestraMetodo() const { return !soloRenovar(); }
    bool muestraMonto() const { return !soloRenovar() && metodoPago == efectivo; }
    QString confirmText() const;
    // The cash handed over: read only for "Efectivo".
    std::optional<double> entregado() const;
    RenovacionFacturaDatos facturaDatos() const;
};
// (value, label) of the document types; the payment methods.
QList<QPair<QString, QString>> tiposDocumento();
QStringList metodosPago();
// The refusal of a RarerAzo charge, by whether the user may edit those charges.
QString mensajeRarerAzo(bool editarCobros);
// The success toast of a renewal without a document.
QString mensajeRenovado(const Json &reply);
// The success toast of a charged renewal, and the new sale's id (none when absent).
QString mensajeCobrado(const Json &reply, const QString &tipoDocumento);
std::optional<QString> ventaId(const Json &reply);

// A renewal of the history: its two lines.
QString renovacionLinea1(const Json &renovacion);
QString renovacionLinea2(const Json &renovacion);

} // namespace suscripciones
