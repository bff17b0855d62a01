// The client of the taxes "/impuestos" kept by the tax screens.
#pragma once

#include "data/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

class ApiClient;

class ImpuestosService {
public:
    explicit ImpuestosService(std::shared_ptr<ApiClient> client);

    // GET "/impuestos": "page", "per_page" 25, no search; paging read from
    // the body's top level.
    QCoro::Task<Json> listarImpuestos(int page);
    QCoro::Task<Json> obtenerImpuesto(qint64 id);
    // {"nombre", "porcentaje" (a real), "activo"}.
    QCoro::Task<Json> crearImpuesto(const QString &nombre, double porcentaje, bool activo);
    QCoro::Task<Json> actualizarImpuesto(qint64 id, const QString &nombre, double porcentaje, bool activo);
    QCoro::Task<void> eliminarImpuesto(qint64 id);

private:
    std::shared_ptr<ApiClient> m_client;
};
