// The operator console's client of the platform's tenants "/master": the
// tenant list, creation and state, and the notifications to a tenant's
// administrators. Every reply is an object, a non-object one wrapped as
// {"data": reply}.
#pragma once

#include "data/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

class MasterTenantsService {
public:
    explicit MasterTenantsService(std::shared_ptr<ApiClient> client);

    // GET "/master/tenants": "page" 1, "per_page", then "estado" and
    // "busqueda" (plain) when given and not empty.
    QCoro::Task<Json> obtenerTenants(int perPage, const std::optional<QString> &estado = std::nullopt,
        const std::optional<QString> &busqueda = std::nullopt);
    // POST "/master/tenants/store" {"name", "domain"} as given, "plan_id",
    // then "email" and "phone" trimmed, each only when not blank.
    QCoro::Task<Json> crearTenant(const QString &name, const QString &domain, qint64 planId,
        const QString &email = QString(), const QString &phone = QString());
    // POST "/master/tenants/<id>/estado" {"estado"}; the id is percent-encoded,
    // as tenants may be named by text.
    QCoro::Task<Json> actualizarEstadoTenant(const QString &estado, const QString &tenantId);
    QCoro::Task<Json> actualizarEstadoTenant(const QString &estado, qint64 tenantId);
    // GET "/master/planes" (first page of 100): the plans a new tenant is given.
    QCoro::Task<Json> obtenerPlanes();
    QCoro::Task<Json> obtenerConfiguracionNtfyMaster();
    QCoro::Task<Json> enviarNotificacionNtfyATenantAdmin(const Json &data);

private:
    std::shared_ptr<ApiClient> m_client;
};
