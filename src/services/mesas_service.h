// The client of the restaurant tables "/mesas" as the tables screen keeps
// them (read each with mesa_lista::Mesa::fromMap). Tables cannot be deleted.
#pragma once

#include "core/api_request.h"
#include "data/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

class ApiClient;

class MesasService {
public:
    explicit MesasService(std::shared_ptr<ApiClient> client);

    // GET "/mesas" with "busqueda" (plain): a list body or its "data" list,
    // else an empty list.
    QCoro::Task<Json> obtenerMesas(const QString &busqueda);
    QCoro::Task<Json> obtenerMesa(qint64 id);
    // The forms: "nombre", "capacidad", "comentarios" (and "estado" on update).
    QCoro::Task<Json> agregarMesa(const MultipartForm &form);
    QCoro::Task<Json> editarMesa(qint64 id, const MultipartForm &form);

private:
    std::shared_ptr<ApiClient> m_client;
};
