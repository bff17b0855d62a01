// The backend's orders ("/pedidos"): paged list, one record, creation and
// update (there is no deletion). The screens build the bodies; they go unchanged.
#pragma once

#include "data/json.h"
#include "services/loaded.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

class ApiClient;

class PedidosService {
public:
    explicit PedidosService(std::shared_ptr<ApiClient> client);

    // GET "/pedidos" with "q" (trimmed, left out when blank) and "page": the reply
    // split into {"data", "meta"} with the paging keys of the body read as meta.
    QCoro::Task<Json> listarPedidos(QString q, int page);
    // GET "/pedidos/<id>": the record object (TypeFailure for another body).
    QCoro::Task<Json> obtenerPedido(qint64 id);
    // POST "/pedidos/store" with the order object; the reply object.
    QCoro::Task<Json> crearPedido(Json body);
    // POST "/pedidos/update/<id>" with the order object; the reply object.
    QCoro::Task<Json> actualizarPedido(qint64 id, Json body);

private:
    std::shared_ptr<ApiClient> m_client;
};
