// The recurring plans the business sells to its own customers, the
// customers' subscriptions to them and their renewals
// ("/suscripciones-clientes"). Every reply is read as an object; anything
// else gives an empty object, so no call fails on the shape of a reply.
#pragma once

#include "data/json.h"
#include "services/loaded.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

// A customer's subscription as the form gives it. A text is "blank" when it
// is empty after trimming; texts that are sent go untrimmed.
struct SuscripcionDatos {
    std::optional<qint64> clienteId;
    std::optional<qint64> planId;
    QString fechaInicio;
    QString proximoPago; // creation: left out when blank; update: always sent
    // Creation: left out when none (or blank). Update: always sent, null
    // (or the empty text) when cleared, so a cleared value does not stay.
    std::optional<qint64> diaCobro;
    std::optional<double> montoPersonalizado;
    bool aplicarMora = false;
    QString estado;
    QString notas;
};

// A plan: all seven keys always go, null where the caller has no value.
struct PlanDatos {
    std::optional<QString> nombre;
    std::optional<QString> descripcion;
    std::optional<double> precioMensual;
    std::optional<qint64> intervaloMeses;
    std::optional<double> tasaMora; // a fixed late fee, an amount of money
    std::optional<qint64> impuestoId;
    std::optional<bool> activo;
};

// A renewal that also issues the sale document.
struct RenovacionFacturaDatos {
    QString fechaPago; // left out when blank
    bool registrarMora = false;
    QString observacion; // left out when blank
    QString tipoDocumento;
    QString metodoPago;
    std::optional<double> montoEntregado; // cash handed over
    QString referencia; // left out when blank
};

class SuscripcionesClientesService {
public:
    explicit SuscripcionesClientesService(std::shared_ptr<ApiClient> client);

    // GET "/suscripciones-clientes": "page", "per_page" 20, "busqueda"
    // (trimmed, left out when blank), "estado" and "plan_id" unless "all".
    QCoro::Task<Loaded<Json>> obtenerSuscripciones(int page = 1, const QString &busqueda = {},
        const QString &estado = QStringLiteral("all"), const QString &planId = QStringLiteral("all"));
    // GET "/suscripciones-clientes/planes": "page", "per_page" 20, "busqueda", "activo" unless "all".
    QCoro::Task<Loaded<Json>> obtenerPlanes(
        int page = 1, const QString &busqueda = {}, const QString &activo = QStringLiteral("all"));
    // GET "/suscripciones-clientes/foraneas": the lookup tables of the forms.
    QCoro::Task<Loaded<Json>> obtenerForaneas();
    // GET "/suscripciones-clientes/<id>/renovaciones", page 1 of 20 only.
    QCoro::Task<Loaded<Json>> obtenerRenovaciones(qint64 id);

    QCoro::Task<Json> crearSuscripcion(SuscripcionDatos datos);
    QCoro::Task<Json> actualizarSuscripcion(qint64 id, SuscripcionDatos datos);
    QCoro::Task<Json> eliminarSuscripcion(qint64 id);
    // POST "/suscripciones-clientes/<id>/renovar": "registrar_mora" always.
    QCoro::Task<Json> renovarSuscripcion(
        qint64 id, const QString &fechaPago, bool registrarMora, const QString &observacion);
    // POST "/suscripciones-clientes/<id>/renovar-facturar": the reply's "venta"
    // carries the new sale's "id" and "numero_factura".
    QCoro::Task<Json> renovarFacturarSuscripcion(qint64 id, RenovacionFacturaDatos datos);

    QCoro::Task<Json> crearPlan(PlanDatos datos);
    QCoro::Task<Json> actualizarPlan(qint64 id, PlanDatos datos);
    QCoro::Task<Json> eliminarPlan(qint64 id);

private:
    std::shared_ptr<ApiClient> m_client;
};
