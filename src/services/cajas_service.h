// The client of the cash registers "/cajas" and of the branch list the
// register screens choose from. The register list never fails: a failure
// gives an empty page.
#pragma once

#include "data/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

class CajasService {
public:
    explicit CajasService(std::shared_ptr<ApiClient> client);

    // "page", "per_page" (20 when not given), "q" when not empty (as typed),
    // "sucursal_id" and "caja_id" when given. A guarded page: any failure
    // gives {"data": [], "meta": {}, "links": {}}.
    QCoro::Task<Json> obtenerCajas(int page, std::optional<qint64> sucursalId = std::nullopt,
        std::optional<int> perPage = std::nullopt, const QString &q = QString(),
        std::optional<qint64> cajaId = std::nullopt);
    QCoro::Task<Json> obtenerCaja(qint64 id);
    QCoro::Task<Json> crearCaja(const Json &body);
    QCoro::Task<Json> editarCaja(qint64 id, const Json &body);
    // GET "/sucursales" page 1 of 100: its "data" list (or a list body);
    // an empty list on any failure.
    QCoro::Task<Json> obtenerSucursales();

private:
    std::shared_ptr<ApiClient> m_client;
};
