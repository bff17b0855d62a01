// The two ways a screen words a failure, named once: a fixed prefix of its own
// ("Error al obtener cotizaciones: ") followed by the failure's printed text,
// or the one Spanish sentence of apiErrorMessage with a fallback; each also as
// the error toast at a place in the window.
#pragma once

#include <QString>

#include <exception>

class QWidget;

namespace failure_report {

// `prefix` exactly as given, then the failure's printed text.
QString prefixed(const QString &prefix, const std::exception_ptr &error);
// "Error al " + action + ": " + the failure's printed text.
QString errorAl(const QString &action, const std::exception_ptr &error);
// apiErrorMessage: the backend's own words, a text by status, or `fallback`.
QString sentence(const std::exception_ptr &error, const QString &fallback);

// The same texts as an error toast in the message area enclosing `place`.
void toastPrefixed(QWidget *place, const QString &prefix, const std::exception_ptr &error);
void toastErrorAl(QWidget *place, const QString &action, const std::exception_ptr &error);
void toastSentence(QWidget *place, const std::exception_ptr &error, const QString &fallback);

} // namespace failure_report
