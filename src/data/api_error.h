// The one Spanish sentence a screen shows for a failed backend call: the
// backend's own words first, then a fixed text by status, then the failure's
// own text, then the caller's fallback.
#pragma once

#include <QString>

#include <exception>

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
