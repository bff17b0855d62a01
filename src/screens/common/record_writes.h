// How the purchase and expense forms send their lenient writes and word
// their failures: a write's answer made an ordinary one, and the sentence of
// a failed save or load with its field's label.
#pragma once

#include "core/api_request.h"
#include "data/app_error.h"
#include "data/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace record_writes {

// A lenient write's answer made an ordinary one: its body on a 2xx, else
// the failure a refused or failed request raises (with its status and body),
// so that the one write judgement applies.
QCoro::Task<Json> strict(QCoro::Task<ApiResponse> write, QString method, QString path);

// The label of a field key ("proveedor_id" is "Proveedor"); the key itself
// when it has none.
QString labelForField(const QString &key);
// The sentence of a failed save: for a 422 the first message of its "errors"
// with its field's label ("Detalles: …"), else its "message"; fixed texts
// for 401, 403, a time-out and no connection; else the failure's own words,
// else `fallback`.
QString friendlyError(const std::exception_ptr &error, const QString &fallback);

// The words for a request that timed out or found no server; none for any
// other kind of failure.
std::optional<QString> connectionTroubleText(HttpErrorKind kind);

} // namespace record_writes
