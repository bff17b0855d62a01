// The backend's follow-up activities (calls, meetings) ("/actividades"): paged list, one record, creation and
// update (there is no deletion). The screens build the bodies; they go unchanged.
#pragma once

#include "data/json.h"
#include "services/loaded.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

class ApiClient;

class ActividadesService {
public:
    explicit ActividadesService(std::shared_ptr<ApiClient> client);

    // GET "/actividades" with "q" (trimmed, left out when blank) and "page": the reply
    // split into {"data", "meta"} with the paging keys of the body read as meta.
    QCoro::Task<Json> listarActividades(QString q, int page);
    // GET "/actividades/<id>": the record object (TypeFailure for another body).
    QCoro::Task<Json> obtenerActividad(qint64 id);
    // POST "/actividades/store" with the activity object; the reply object.
    QCoro::Task<Json> crearActividad(Json body);
    // POST "/actividades/update/<id>" with the activity object; the reply object.
    QCoro::Task<Json> actualizarActividad(qint64 id, Json body);

private:
    std::shared_ptr<ApiClient> m_client;
};
