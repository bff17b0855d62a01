// The client of the product brands "/marcas". Unlike the other catalog
// lists, the brand list reads its paging from a nested "meta" object.
#pragma once

#include "data/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

class MarcasService {
public:
    explicit MarcasService(std::shared_ptr<ApiClient> client);

    // GET "/marcas": "busqueda" (trimmed), "page", "per_page" 25. The page
    // {"data", "meta"}: the body's "meta" object, else one page of the list.
    QCoro::Task<Json> listarMarcas(const QString &busqueda, int page);
    QCoro::Task<Json> obtenerMarca(qint64 id);
    QCoro::Task<Json> crearMarca(const QString &nombre, const std::optional<QString> &descripcion);
    QCoro::Task<Json> actualizarMarca(qint64 id, const QString &nombre, const std::optional<QString> &descripcion);
    QCoro::Task<void> eliminarMarca(qint64 id);

    // The brand page of a decoded reply.
    static Json brandPage(const Json &body);

private:
    std::shared_ptr<ApiClient> m_client;
};
