// The client of the units of measure, resource "/unidad" (singular on the
// backend, while the screens' routes say "/unidades").
#pragma once

#include "data/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

class UnidadesService {
public:
    explicit UnidadesService(std::shared_ptr<ApiClient> client);

    // GET "/unidad": "q" (trimmed), "page" when given, "per_page" always;
    // paging read from the body's top level.
    QCoro::Task<Json> listarUnidades(
        int perPage, const std::optional<QString> &busqueda = std::nullopt, std::optional<int> page = std::nullopt);
    QCoro::Task<Json> obtenerUnidad(qint64 id);
    // {"nombre", "simbolo"} as given, the symbol null when none.
    QCoro::Task<Json> crearUnidad(const QString &nombre, const std::optional<QString> &simbolo);
    QCoro::Task<Json> actualizarUnidad(qint64 id, const QString &nombre, const std::optional<QString> &simbolo);
    QCoro::Task<void> eliminarUnidad(qint64 id);

private:
    std::shared_ptr<ApiClient> m_client;
};
