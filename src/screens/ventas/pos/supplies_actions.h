// Recording and removing the supplies handed out with a stored sale. A sale
// not stored yet has no id to record them against, and a refusal of the
// backend (any reply outside 2xx) is a failure with the backend's words,
// never a success.
#pragma once

#include "data/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

class InsumosService;

namespace supplies_actions {

struct Result {
    bool ok = false;
    QString text;
};

inline const QString notStored = QStringLiteral("Guarda la venta antes de registrar insumos.");

// POST "/insumos/registrar-uso" for a stored sale.
QCoro::Task<Result> registrar(std::shared_ptr<InsumosService> insumos, qint64 ventaId, Json chosen);
// DELETE "/insumos/uso/<id_insumo_venta>" of a delivered-supply entry.
QCoro::Task<Result> eliminar(std::shared_ptr<InsumosService> insumos, Json entry);

} // namespace supplies_actions
