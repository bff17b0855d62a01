// The stored sale the sale documents are drawn from: the "venta" of
// "/ventas/factura/<id>" with its "empresa". The letter documents ask for it
// afresh at every build through the source they are given, so that a print
// shows the sale as it is stored now; they never reach the service
// themselves.
#pragma once

#include "data/json.h"

#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class VentasService;

struct FacturaSale {
    Json venta = Json::object();
    Json empresa = Json::object(); // not a map in the reply: an empty map
};

using FacturaSaleSource = std::function<QCoro::Task<FacturaSale>(qint64 ventaId)>;

// Raises the request's failure, or a plain error when there is no service
// or the reply carries no sale.
QCoro::Task<FacturaSale> loadFacturaSale(std::shared_ptr<VentasService> ventas, qint64 ventaId);

// loadFacturaSale over `ventas`, which the source keeps.
FacturaSaleSource facturaSaleSource(std::shared_ptr<VentasService> ventas);
