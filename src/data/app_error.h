// The failures that reach a screen from the data layer. Each has a printed
// text (what the screen shows after a fixed prefix such as "Error al cargar: ")
// and apiErrorMessage turns any of them into one Spanish sentence.
#pragma once

#include "data/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <exception>
#include <optional>

class AppError : public std::exception {
public:
    explicit AppError(QString message);
    // The message alone, without the type's prefix.
    const QString &message() const { return m_message; }
    // The failure as printed: its type's prefix and the message.
    virtual QString printed() const = 0;
    const char *what() const noexcept override;

protected:
    QString m_message;

private:
    mutable QByteArray m_what;
};

// A failure raised by a service itself ("Respuesta inválida del servidor").
class PlainError : public AppError {
public:
    using AppError::AppError;
    QString printed() const override { return QStringLiteral("Exception: ") + m_message; }
};

// A reply form needed an object or a list and the body was something else.
class TypeFailure : public AppError {
public:
    using AppError::AppError;
    QString printed() const override { return QStringLiteral("TypeError: ") + m_message; }
};

// A model reader met a missing or mistyped required value.
class DataError : public AppError {
public:
    using AppError::AppError;
    QString printed() const override { return QStringLiteral("DataError: ") + m_message; }
};

// The value reached by a record unwrap was not an object.
class FormatFailure : public AppError {
public:
    using AppError::AppError;
    QString printed() const override { return QStringLiteral("FormatException: ") + m_message; }
};

// A loose-JSON function got an argument of the wrong shape.
class ArgumentFailure : public AppError {
public:
    using AppError::AppError;
    QString printed() const override { return QStringLiteral("Invalid argument(s): ") + m_message; }
};

enum class HttpErrorKind {
    ConnectionTimeout,
    SendTimeout,
    ReceiveTimeout,
    BadCertificate,
    BadResponse,
    Cancel,
    ConnectionError,
    Unknown,
};

// The kind as printed inside the error's text ("connection timeout", ...).
QString httpErrorKindName(HttpErrorKind kind);

struct HttpResponseData {
    int status = 0;
    Json body; // decoded JSON; the raw text as a JSON string when not JSON; null when empty
    QByteArray raw; // the bytes as received
    QList<QPair<QByteArray, QByteArray>> headers;
};

// The HTTP client's failure: a status outside 200..299 (kind BadResponse,
// response attached), a time-out, a certificate or a connection failure.
class HttpError : public AppError {
public:
    HttpError(HttpErrorKind kind, QString method, QString url, QString message,
        std::optional<HttpResponseData> response = std::nullopt, QString detail = QString());

    HttpErrorKind kind() const { return m_kind; }
    const QString &method() const { return m_method; }
    const QString &url() const { return m_url; }
    const std::optional<HttpResponseData> &response() const { return m_response; }
    // The lower-level error's own text (the network layer's words), empty when none.
    const QString &detail() const { return m_detail; }
    std::optional<int> status() const;
    // The request never left this computer (no connection could be made, the
    // server's certificate was refused, the client refused the address or a
    // header): nothing can have been carried out.
    bool neverSent() const { return m_neverSent; }
    HttpError &markNeverSent()
    {
        m_neverSent = true;
        return *this;
    }

    // "HttpError [bad response]: " followed by the message.
    QString printed() const override;

    // The name of this type as it appears in printed texts.
    static QString typeName() { return QStringLiteral("HttpError"); }

private:
    HttpErrorKind m_kind;
    QString m_method;
    QString m_url;
    std::optional<HttpResponseData> m_response;
    QString m_detail;
    bool m_neverSent = false;
};

// The printed text of any caught failure: AppError::printed(), a standard
// exception's what(), or a fixed text for anything else.
QString printedText(const std::exception_ptr &error);
