// The client of the product attributes "/atributos". There is no one-record
// read; the attribute screen takes its choices from obtenerForaneas.
#pragma once

#include "data/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

class AtributosService {
public:
    explicit AtributosService(std::shared_ptr<ApiClient> client);

    // GET "/atributos": "q" (trimmed), "page", "per_page" 25; paging read from
    // the body's top level.
    QCoro::Task<Json> listarAtributos(const QString &busqueda, int page);
    // GET "/atributos/foraneas" ("categoria_id" when given): the reply object
    // ("categorias", "marcas", "atributos", "atributos_sugeridos"), else an empty object.
    QCoro::Task<Json> obtenerForaneas(std::optional<qint64> categoriaId = std::nullopt);
    QCoro::Task<Json> crearAtributo(const QString &nombre);
    QCoro::Task<Json> actualizarAtributo(qint64 id, const QString &nombre);
    QCoro::Task<void> eliminarAtributo(qint64 id);

private:
    std::shared_ptr<ApiClient> m_client;
};
