// Recording and removing the supplies handed out with a stored sale. A sale
// not stored yet has no id to record them against, and a refusal of the
// backend (a 4xx) is a failure with the backend's words, never a success;
// any other end that may have recorded them (a time-out after sending, a
// reply cut off or unreadable, a redirect, a 5xx) is told as of unknown
// outcome (write_outcome) and never sent again by itself.
//
// Wiring (sale editor): connect CartPanel::suppliesRequested to
//     supplies_actions::abrirDialogoInsumos(editor, insumos, ventaId,
//         [loader] { loader->cargarInsumosEntregados(); });
#pragma once

#include "data/json.h"

#include <QString>

#include <functional>

#include <QCoro/QCoroTask>

#include <memory>

class InsumosService;
class QWidget;

namespace supplies_actions {

struct Result {
    bool ok = false;
    QString text;
    bool unknown = false; // it may have been carried out (write_outcome::Kind::Unknown)
};

inline const QString notStored = QStringLiteral("Guarda la venta antes de registrar insumos.");

// POST "/insumos/registrar-uso" for a stored sale.
QCoro::Task<Result> registrar(std::shared_ptr<InsumosService> insumos, qint64 ventaId, Json chosen);
// DELETE "/insumos/uso/<id_insumo_venta>" of a delivered-supply entry.
QCoro::Task<Result> eliminar(std::shared_ptr<InsumosService> insumos, Json entry);

// "Agregar Insumos a la Venta": for a stored sale (else the error toast
// notStored and no dialog), opens "Seleccionar Insumos Entregados" over
// `owner`; a confirmed, non-empty choice is posted once for `ventaId`;
// the outcome is a toast on `owner`, and after a recording (or one of
// unknown outcome) `reloadEntregados` runs so that the list shows what the
// backend holds. Nothing happens once `owner` is gone. Awaiting the task is
// optional (tests).
QCoro::Task<void> abrirDialogoInsumos(
    QWidget *owner, std::shared_ptr<InsumosService> insumos, qint64 ventaId, std::function<void()> reloadEntregados);

} // namespace supplies_actions
