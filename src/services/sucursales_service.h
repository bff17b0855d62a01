// The company's branches ("/sucursales").
#pragma once

#include "data/json.h"
#include "services/loaded.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

// The named options of the branch list.
struct SucursalesListOptions {
    int page = 1;
    int perPage = 10;
    QString busqueda; // sent as typed, left out only when empty
};

class SucursalesService {
public:
    explicit SucursalesService(std::shared_ptr<ApiClient> client);

    // GET "/sucursales" with "page", "per_page" and "busqueda". Never fails: an
    // object reply as it is, another body as {"data": body, "meta": {},
    // "links": {}}, and any failure {"data": [], "meta": {}, "links": {}},
    // which is marked not loaded (as is a reply that is not an object).
    QCoro::Task<Loaded<Json>> obtenerSucursales(SucursalesListOptions options = {});
    // GET "/sucursales/<id>": the record object (TypeFailure for another body).
    QCoro::Task<Json> obtenerSucursal(qint64 id);
    // POST "/sucursales/store": "nombre" only when not blank, "direccion" and
    // "telefono" always (null when not given), "email" only when not blank;
    // texts go untrimmed.
    QCoro::Task<Json> crearSucursal(std::optional<QString> nombre = std::nullopt,
        std::optional<QString> direccion = std::nullopt, std::optional<QString> telefono = std::nullopt,
        std::optional<QString> email = std::nullopt);
    // POST "/sucursales/update/<id>": each of the four left out when absent or blank.
    QCoro::Task<Json> editarSucursal(qint64 id, std::optional<QString> nombre = std::nullopt,
        std::optional<QString> direccion = std::nullopt, std::optional<QString> telefono = std::nullopt,
        std::optional<QString> email = std::nullopt);

private:
    std::shared_ptr<ApiClient> m_client;
};
