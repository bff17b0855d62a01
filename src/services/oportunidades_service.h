// The backend's sales opportunities ("/oportunidades"): paged list, one record, creation and
// update (there is no deletion). The screens build the bodies; they go unchanged.
#pragma once

#include "data/json.h"
#include "services/loaded.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

class ApiClient;

class OportunidadesService {
public:
    explicit OportunidadesService(std::shared_ptr<ApiClient> client);

    // GET "/oportunidades" with "page" only (this list takes no search text): the
    // reply split into {"data", "meta"} with the paging keys of the body read as meta.
    QCoro::Task<Json> listarOportunidades(int page);
    // GET "/oportunidades/<id>": the record object (TypeFailure for another body).
    QCoro::Task<Json> obtenerOportunidad(qint64 id);
    // GET "/oportunidades/foraneas": the list or the "data" list of an object; an
    // empty list (not loaded) for any other reply.
    QCoro::Task<Loaded<Json>> obtenerOportunidadesForaneas();
    // The same request read whole: the reply object, which carries the form's
    // choices under "clientes" and "usuarios"; an empty object (not loaded)
    // for any other reply.
    QCoro::Task<Loaded<Json>> obtenerForaneas();
    // POST "/oportunidades/store" with the opportunity object; the reply object.
    QCoro::Task<Json> crearOportunidad(Json body);
    // POST "/oportunidades/update/<id>" with the opportunity object; the reply object.
    QCoro::Task<Json> actualizarOportunidad(qint64 id, Json body);

private:
    std::shared_ptr<ApiClient> m_client;
};
