// The server-computed reports ("/reportes"): sales detail, invoices,
// purchases and expenses, profit, customers with a balance in their favour,
// the ingredient balance and the sales by attribute. Every reply must be an
// object, else PlainError "Respuesta inválida del reporte". Dates go as the
// screen formats them ("yyyy-MM-dd").
#pragma once

#include "data/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

class ReportesService {
public:
    explicit ReportesService(std::shared_ptr<ApiClient> client);

    QCoro::Task<Json> obtenerDetallesVentas(QString fechaDesde, QString fechaHasta);
    QCoro::Task<Json> obtenerVentasFacturas(QString fechaDesde, QString fechaHasta);
    QCoro::Task<Json> obtenerComprasGastos(QString fechaDesde, QString fechaHasta);
    QCoro::Task<Json> obtenerGanancias(QString fechaDesde, QString fechaHasta);
    // "q" trimmed, left out when blank.
    QCoro::Task<Json> obtenerClientesSaldoFavor(QString q = {});
    // "sucursal_id" only when the branch text is neither empty nor "all".
    QCoro::Task<Json> obtenerBalanceIngredientesProductos(
        QString fechaDesde, QString fechaHasta, QString sucursalId = QStringLiteral("all"));
    // POST "/reportes/ventas-atributos": "fecha_desde", "fecha_hasta", then
    // "categoria_id" and "marca_id" when their text is given and not empty
    // (as an integer, null when it is no whole number), then "atributos".
    QCoro::Task<Json> obtenerVentasPorAtributos(QString fechaDesde, QString fechaHasta,
        std::optional<QString> categoriaId, std::optional<QString> marcaId, Json atributos);

private:
    QCoro::Task<Json> dateRange(QString path, QString fechaDesde, QString fechaHasta);

    std::shared_ptr<ApiClient> m_client;
};
