// The business-intelligence feature ("/negocio-inteligente"): its state, the
// server-written growth report and the business goals. Every reply is read
// as an object, anything else as an empty one, so no call fails on the
// shape of a reply.
#pragma once

#include "data/json.h"
#include "services/loaded.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

// A goal as the goal form gives it.
struct MetaDatos {
    QString nombre;
    double valorObjetivo = 0; // the target
    std::optional<double> valorActual; // progress so far, only when given
    QString tipo;
    std::optional<qint64> asignadoA; // the employee, only when given
    QString fechaInicio;
    QString fechaFin;
    QString estado; // trimmed, left out when empty
};

class NegocioInteligenteService {
public:
    explicit NegocioInteligenteService(std::shared_ptr<ApiClient> client);

    // GET "/negocio-inteligente/estado": today's report, the goals, the priority customers.
    QCoro::Task<Loaded<Json>> obtenerEstado();
    // POST "/negocio-inteligente/reporte/generar" with no body: the new report with the updated state.
    QCoro::Task<Json> generarReporte();
    // GET "/negocio-inteligente/metas": the objects of the reply's "metas" list
    // (other elements skipped); not loaded when there is no such list.
    QCoro::Task<Loaded<Json>> obtenerMetas();
    QCoro::Task<Json> crearMeta(MetaDatos meta);
    QCoro::Task<Json> actualizarMeta(qint64 id, MetaDatos meta);
    QCoro::Task<Json> eliminarMeta(qint64 id);

private:
    std::shared_ptr<ApiClient> m_client;
};
