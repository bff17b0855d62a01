#include "core/request_log.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHttp, "marva.http")

namespace {

QString headersText(const HeaderList &headers)
{
    QStringList parts;
    for (const auto &h : headers) {
        if (h.first.compare("Authorization", Qt::CaseInsensitive) == 0)
            continue;
        if (h.first.compare("Set-Cookie", Qt::CaseInsensitive) == 0
            || h.first.compare("Cookie", Qt::CaseInsensitive) == 0)
            continue;
        parts << QString::fromUtf8(h.first) + QStringLiteral(": ") + QString::fromUtf8(h.second);
    }
    return parts.join(QStringLiteral(", "));
}

QString bodyText(const Json &body)
{
    if (body.is_null())
        return QString();
    return QString::fromUtf8(dumpJson(RequestLog::redact(body)));
}

} // namespace

bool RequestLog::isSecretField(const QString &name)
{
    const QString n = name.toLower();
    return n == QLatin1String("password") || n == QLatin1String("admin_password")
        || n == QLatin1String("password_confirmation") || n == QLatin1String("token")
        || n == QLatin1String("verified_token") || n == QLatin1String("phone_verified_token")
        || n == QLatin1String("firebase_id_token") || n.endsWith(QLatin1String("api_key"));
}

Json RequestLog::redact(const Json &value)
{
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (isSecretField(toQString(it.key())))
                out[it.key()] = "***";
            else
                out[it.key()] = redact(it.value());
        }
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const auto &v : value)
            out.push_back(redact(v));
        return out;
    }
    return value;
}

QString RequestLog::describeRequest(const ApiRequest &request, const QString &url)
{
    QString text = QString::fromLatin1(request.method) + QLatin1Char(' ') + url;
    text += QStringLiteral(" | headers: ") + headersText(request.headers);
    if (request.lenient)
        text += QStringLiteral(" | lenient");
    if (const auto *json = std::get_if<Json>(&request.body)) {
        text += QStringLiteral(" | body: ") + bodyText(*json);
    } else if (const auto *form = std::get_if<MultipartForm>(&request.body)) {
        QStringList fields;
        for (const auto &p : form->parts()) {
            if (p.isFile())
                fields << p.name + QStringLiteral("=<archivo ") + p.fileName + QStringLiteral(", ")
                        + QString::number(p.value.size()) + QStringLiteral(" bytes>");
            else if (isSecretField(p.name))
                fields << p.name + QStringLiteral("=***");
            else
                fields << p.name + QLatin1Char('=') + QString::fromUtf8(p.value);
        }
        text += QStringLiteral(" | form: ") + fields.join(QStringLiteral(", "));
    } else if (const auto *bytes = std::get_if<QByteArray>(&request.body)) {
        text += QStringLiteral(" | body: ") + QString::number(bytes->size()) + QStringLiteral(" bytes");
    }
    return text;
}

QString RequestLog::describeResponse(const QString &url, const ApiResponse &response)
{
    return QStringLiteral("<- %1 %2 | headers: %3 | body: %4")
        .arg(response.status)
        .arg(url, headersText(response.headers), bodyText(response.body));
}

void RequestLog::onSend(const ApiRequest &request, const QString &url)
{
    if constexpr (enabled())
        qCDebug(lcHttp).noquote() << "->" << describeRequest(request, url);
}

void RequestLog::onResponse(const ApiRequest &, const QString &url, const ApiResponse &response)
{
    if constexpr (enabled())
        qCDebug(lcHttp).noquote() << describeResponse(url, response);
}

void RequestLog::onError(const ApiRequest &, const QString &url, const HttpError &error)
{
    if constexpr (enabled()) {
        QString text = QStringLiteral("x- ") + url + QStringLiteral(" | ") + error.printed();
        if (const auto &r = error.response())
            text += QStringLiteral(" | body: ") + bodyText(r->body);
        qCDebug(lcHttp).noquote() << text;
    }
}
