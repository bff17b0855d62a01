// The backend's quotes ("/cotizaciones"): paged list, one record, creation and
// update (there is no deletion). The screens build the bodies; they go unchanged.
#pragma once

#include "data/json.h"
#include "services/loaded.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

class ApiClient;

class CotizacionesService {
public:
    explicit CotizacionesService(std::shared_ptr<ApiClient> client);

    // GET "/cotizaciones" with "q" (trimmed, left out when blank), "page" and, when
    // one is given, "estado": the reply split into {"data", "meta"} with the paging
    // keys of the body read as meta.
    QCoro::Task<Json> listarCotizaciones(QString q, int page, QString estado = QString());
    // GET "/cotizaciones/<id>": the record object (TypeFailure for another body).
    QCoro::Task<Json> obtenerCotizacion(qint64 id);
    // GET "/cotizaciones/foraneas": the lookup tables of the quote screens ("monedas",
    // "estados"...); an empty object (not loaded) for a reply that is no object.
    QCoro::Task<Loaded<Json>> obtenerForaneas();
    // POST "/cotizaciones/store" with the quote object; the reply object.
    QCoro::Task<Json> crearCotizacion(Json body);
    // POST "/cotizaciones/update/<id>" with the quote object; the reply object.
    QCoro::Task<Json> actualizarCotizacion(qint64 id, Json body);

private:
    std::shared_ptr<ApiClient> m_client;
};
