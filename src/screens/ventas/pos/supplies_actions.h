// Recording and removing the supplies handed out with a stored sale. A sale
// not stored yet has no id to record them against, and a refusal of the
// backend (a 4xx) is a failure with the backend's words, never a success;
// any other end of a recording or a removal that may have changed them (a
// time-out after sending, a reply cut off or unreadable, a redirect, a 5xx)
// is told as of unknown outcome (write_outcome) and never sent again by
// itself.
//
// Wiring (sale editor): CartPanel::suppliesRequested runs
//     supplies_actions::abrirDialogoInsumos(editor, insumos, ventaId, reload)
// and CartPanel::eliminarInsumoRequested runs
//     supplies_actions::eliminarInsumoEntregado(editor, insumos, entry, reload)
// where `reload` reads the delivered list again (the loader's task).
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

// Reads the delivered supplies again; its task ends once the list is shown.
using Reload = std::function<QCoro::Task<void>()>;

// "Agregar Insumos a la Venta": for a stored sale (else the error toast
// notStored and no dialog), opens "Seleccionar Insumos Entregados" over
// `owner`; a confirmed, non-empty choice is posted once for `ventaId`;
// after a recording (or one of unknown outcome) `reloadEntregados` runs and
// is waited for, so that the list shows what the backend holds, and then
// the outcome is a toast on `owner`. Nothing happens once `owner` is gone.
// Awaiting the task is optional (tests).
QCoro::Task<void> abrirDialogoInsumos(
    QWidget *owner, std::shared_ptr<InsumosService> insumos, qint64 ventaId, Reload reloadEntregados);

// "Eliminar insumo" of a delivered-supply entry: nothing for an entry without
// "id_insumo_venta"; otherwise asks "Desea eliminar "<nombre>" de la venta?"
// and, on "Eliminar", sends the DELETE once, reads the list again (waited
// for, also after an unknown outcome) and tells the outcome on `owner`.
QCoro::Task<void> eliminarInsumoEntregado(
    QWidget *owner, std::shared_ptr<InsumosService> insumos, Json entry, Reload reloadEntregados);

} // namespace supplies_actions
