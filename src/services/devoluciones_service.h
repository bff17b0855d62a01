// The client of the returns resource "/devoluciones". Its writes are
// lenient calls whose status this service checks itself: a refusal (4xx)
// becomes an HttpError carrying the reply and the server's own words.
#pragma once

#include "data/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

class ApiClient;
struct ApiResponse;

class DevolucionesService {
public:
    explicit DevolucionesService(std::shared_ptr<ApiClient> client);

    // GET "/devoluciones": "page", "per_page" 20, then "busqueda" (plain),
    // "sucursal", "orden", "estado", each when not empty.
    QCoro::Task<Json> obtenerDevoluciones(
        const QString &busqueda, const QString &estado, const QString &orden, int page, const QString &sucursal);
    QCoro::Task<Json> obtenerDevolucion(qint64 id);
    // The body of a 2xx reply; a 4xx fails with HttpError (bad response) whose
    // message is the body's "error", else its "message", else its first
    // "errors" entry, else "No se pudo crear la devolución" (editar, anular:
    // their own fallbacks). A 5xx fails with the client's own HttpError.
    QCoro::Task<Json> crearDevolucion(const Json &data);
    QCoro::Task<Json> editarDevolucion(qint64 id, const Json &data);
    QCoro::Task<Json> anularDevolucion(qint64 id);
    // GET "/devoluciones/ventas": "sucursal_id", "cliente_id", "q" (trimmed).
    // The list body; an empty list for any other body.
    QCoro::Task<Json> obtenerVentasCliente(qint64 clienteId, const QString &busqueda, qint64 sucursalId);
    // GET "/productos/foraneas": its "sucursales" list, else an empty list.
    QCoro::Task<Json> obtenerSucursales();

    // The status check of the writes: the body of a 2xx reply, else the
    // HttpError described above, built on `reply`.
    static Json checkStatus(
        const ApiResponse &reply, const QString &method, const QString &url, const QString &fallback);

private:
    std::shared_ptr<ApiClient> m_client;
};
