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
    // {"name", "domain"} as given, then "email" and "phone" trimmed, each only when not blank.
    QCoro::Task<Json> crearTenant(
        const QString &domain, const QString &email, const QString &name, const QString &phone);
    // POST "/master/tenants/<id>/estado" {"estado"}; the id is percent-encoded,
    // as tenants may be named by text.
    QCoro::Task<Json> actualizarEstadoTenant(const QString &estado, const QString &tenantId);
    QCoro::Task<Json> actualizarEstadoTenant(const QString &estado, qint64 tenantId);
    QCoro::Task<Json> obtenerConfiguracionNtfyMaster();
    QCoro::Task<Json> enviarNotificacionNtfyATenantAdmin(const Json &data);

private:
    std::shared_ptr<ApiClient> m_client;
};
