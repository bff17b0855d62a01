// The one Spanish sentence a screen shows for a failed backend call: the
// backend's own words first, then a fixed text by status, then the failure's
// own text, then the caller's fallback.
#pragma once

#include "data/app_error.h"

#include <QString>

#include <exception>

// A refusal of the backend already put into the one sentence to show by the
// rules of whoever read the reply: a screen's own order of "error" and
// "message", a field's label before the backend's words, spaces kept as the
// backend sent them. It is still the HTTP failure it came from (its kind,
// status and reply), so a write's outcome is judged the same; only its words
// are told as they stand.
class WordedRefusal : public HttpError {
public:
    WordedRefusal(const HttpError &from, QString words);
};

// The failure with its own message as the words to tell, when it is an HTTP
// failure that carries a reply and a message that is not blank (a service that
// words its refusals from the reply by its own order); any other failure
// unchanged.
std::exception_ptr inItsOwnWords(const std::exception_ptr &error);

// Never raises and never gives an empty text (unless the fallback is empty).
QString apiErrorMessage(const std::exception_ptr &error, const QString &fallback);
QString apiErrorMessage(const std::exception &error, const QString &fallback);

// The fixed texts, for screens and tests that compare against them.
namespace api_error_text {
inline const QString sessionExpired = QStringLiteral("Tu sesion expiro. Inicia sesion nuevamente.");
inline const QString forbidden
    = QStringLiteral("No tienes permiso para realizar esta accion con tus permisos actuales.");
inline const QString notFound = QStringLiteral("No se encontro la informacion solicitada.");
inline const QString invalidData = QStringLiteral("Hay datos invalidos. Revisa la informacion e intenta de nuevo.");
inline const QString serverError = QStringLiteral("Ocurrio un error del servidor. Intenta nuevamente en unos minutos.");
inline const QString connection
    = QStringLiteral("No se pudo completar la solicitud. Verifica tu conexion e intenta de nuevo.");
}
