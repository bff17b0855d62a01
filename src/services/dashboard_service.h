// The home dashboard's summary ("/dashboard/resumen") of a date range.
#pragma once

#include "models/dashboard_resumen.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

class ApiClient;

class DashboardService {
public:
    explicit DashboardService(std::shared_ptr<ApiClient> client);

    // GET "/dashboard/resumen" with "fecha_desde" and "fecha_hasta", each only
    // when not empty. A status other than exactly 200 raises PlainError
    // "Error HTTP <status>" before the body is looked at; a body that is not
    // an object raises TypeFailure.
    QCoro::Task<DashboardResumen> obtenerResumen(QString fechaDesde, QString fechaHasta);

private:
    std::shared_ptr<ApiClient> m_client;
};
