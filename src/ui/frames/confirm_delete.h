// The deletion of a record from a list: the question first, the deletion only
// on yes, and its end told by write_outcome ("Categoría eliminada", the
// backend's refusal after "Error al eliminar: ", or "el registro pudo haberse
// eliminado: revisa la lista …"). The list reloads after a deletion and after
// an unknown outcome, so that it shows what the backend holds.
#pragma once

#include "data/write_outcome.h"
#include "ui/confirm_dialog.h"

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

struct DeleteTexts {
    ConfirmTexts question;
    QString deleted; // the success toast
    QString refusedPrefix = QStringLiteral("Error al eliminar: ");
    // The refusal's words when the backend gives none of its own.
    QString refusedFallback = QStringLiteral("No se pudo eliminar.");
    write_outcome::Words words = write_outcome::deletedWords;
};

// Asks on `owner`; on yes runs `remove` (which copies what it needs) and
// tells its end; `reload` runs after a success or an unknown outcome, and
// only while `owner` exists. The returned task ends when all that is over.
QCoro::Task<void> confirmAndDelete(
    QWidget *owner, DeleteTexts texts, std::function<QCoro::Task<void>()> remove, std::function<void()> reload);
