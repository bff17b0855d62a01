// The client of the product categories "/categorias".
#pragma once

#include "data/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

class CategoriasService {
public:
    explicit CategoriasService(std::shared_ptr<ApiClient> client);

    // GET "/categorias": "q" (trimmed), "page" when given, "per_page" always.
    // Paging is read from the body's top level ("meta" is the whole body).
    QCoro::Task<Json> listarCategorias(
        int perPage, const std::optional<QString> &busqueda = std::nullopt, std::optional<int> page = std::nullopt);
    // The record calls need an object reply (TypeFailure otherwise).
    QCoro::Task<Json> obtenerCategoria(qint64 id);
    // {"nombre", "descripcion", "publicado_catalogo", "catalogo_slug"} as given.
    QCoro::Task<Json> crearCategoria(const QString &nombre, const std::optional<QString> &descripcion,
        bool publicadoCatalogo, const std::optional<QString> &catalogoSlug);
    QCoro::Task<Json> actualizarCategoria(qint64 id, const QString &nombre, const std::optional<QString> &descripcion,
        bool publicadoCatalogo, const std::optional<QString> &catalogoSlug);
    QCoro::Task<void> eliminarCategoria(qint64 id);

private:
    std::shared_ptr<ApiClient> m_client;
};
