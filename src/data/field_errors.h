// The per-field messages of a rejected form: a 422 reply's "errors" object,
// {"nombre": ["Ya existe"], "correo": "No es válido"}, as (field, first
// message) pairs in the backend's order. Sits beside apiErrorMessage, which
// gives the one sentence of the same failure.
#pragma once

#include "data/json.h"

#include <QList>
#include <QString>

#include <exception>

struct FieldError {
    QString field;
    QString message;
    bool operator==(const FieldError &) const = default;
};
using FieldErrors = QList<FieldError>;

// The messages of an "errors" object inside a reply body; a field whose
// value is an empty list, null, or only blanks is left out.
FieldErrors fieldErrors(const Json &body);
// The same for a failure: only an HTTP 422 with such a body has any.
FieldErrors fieldErrors(const std::exception_ptr &error);
// The message for one field, empty when it has none.
QString fieldErrorOf(const FieldErrors &errors, const QString &field);
