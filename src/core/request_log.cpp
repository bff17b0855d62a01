/*
 * Turns requests, replies and failures into log texts, masking values by the name they stand
 * under. The hooks pass the describe methods' texts to the debug category, and those methods build
 * them from redactUrl(), headersText() and bodyText(). Names are judged by isSecretField() and
 * isPersonalField() alone, so a word added there takes effect in headers, parameters, form fields
 * and JSON keys at once. Nothing is remembered between calls, so the methods need no order.
 */
#include "core/request_log.h"

#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcHttp, "marva.http")

namespace {

const QString masked = QStringLiteral("***");

// The header names never written at all, not even masked.
bool isDroppedHeader(const QByteArray &name)
{
    const QByteArray n = name.toLower();
    // The substring test also drops "Proxy-Authorization"; the cookie names must match whole.
    return n.contains("authorization") || n == "cookie" || n == "set-cookie";
}

QString headersText(const HeaderList &headers)
{
    QStringList parts;
    for (const auto &h : headers) {
        if (isDroppedHeader(h.first))
            continue;
        // A hidden header keeps its name, so the log still shows that it was sent: "X-Api-Key: k"
        // becomes "X-Api-Key: ***".
        const QString name = QString::fromUtf8(h.first);
        const bool hidden = RequestLog::isSecretField(name) || RequestLog::isPersonalField(name);
        parts << name + QStringLiteral(": ") + (hidden ? masked : QString::fromUtf8(h.second));
    }
    return parts.join(QStringLiteral(", "));
}

// The words of a name, lower-cased: split at every character that is not a
// letter or digit, and where a lower-case letter meets an upper-case one.
QStringList wordsOf(const QString &name)
{
    QStringList words;
    QString current;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (!c.isLetterOrNumber()) {
            if (!current.isEmpty())
                words << current;
            current.clear();
            continue;
        }
        // The case is read from the original name, because `current` is already lower-cased.
        // "userEmail" gives "user" and "email"; a run of capitals stays together, so "userID"
        // gives "user" and "id".
        if (c.isUpper() && i > 0 && name.at(i - 1).isLower() && !current.isEmpty()) {
            words << current;
            current.clear();
        }
        current += c.toLower();
    }
    if (!current.isEmpty())
        words << current;
    return words;
}

bool isHidden(const QString &name)
{
    return RequestLog::isSecretField(name) || RequestLog::isPersonalField(name);
}

// "a=1&token=x" with the hidden values masked; the separators are kept.
QString redactParameters(const QString &text)
{
    QStringList params = text.split(QLatin1Char('&'));
    for (QString &param : params) {
        // Only the first "=" separates name and value, so "token=ab==" is masked to its end. A
        // piece without "=" has no value and stays as it is.
        const qsizetype eq = param.indexOf(QLatin1Char('='));
        QByteArray key = (eq < 0 ? param : param.left(eq)).toUtf8();
        // Percent-decoding leaves "+" alone, so it is turned into a blank first. The decoded name
        // is used only for the decision: "user%5Bemail%5D=x" is judged as "user[email]" and
        // written "user%5Bemail%5D=***".
        key.replace('+', ' ');
        if (eq >= 0 && isHidden(QUrl::fromPercentEncoding(key)))
            param = param.left(eq + 1) + masked;
    }
    return params.join(QLatin1Char('&'));
}

// A reply that is no JSON arrives as its text; "access_token=..." in a
// form-encoded or plain text reply is masked like a query parameter.
QString bodyText(const Json &body)
{
    if (body.is_null())
        return QString();
    // redact() works by key and would return a bare string unchanged, so text is handled here.
    if (body.is_string()) {
        const QString text = QString::fromUtf8(dumpJson(body));
        return text.contains(QLatin1Char('=')) ? redactParameters(text) : text;
    }
    return QString::fromUtf8(dumpJson(RequestLog::redact(body)));
}

} // namespace

bool RequestLog::isSecretField(const QString &name)
{
    // Dropping the separators lets one entry match several spellings: "API-Key", "api_key" and
    // "api.key" all become "apikey".
    QString compact = name.toLower();
    compact.remove(QLatin1Char('_'));
    compact.remove(QLatin1Char('-'));
    compact.remove(QLatin1Char('.'));
    compact.remove(QLatin1Char(' '));
    static const QStringList parts { QStringLiteral("token"), QStringLiteral("password"), QStringLiteral("passwd"),
        QStringLiteral("contrasena"), QStringLiteral("contraseña"), QStringLiteral("secret"),
        QStringLiteral("authorization"), QStringLiteral("credential"), QStringLiteral("apikey"),
        QStringLiteral("privatekey") };
    for (const QString &part : parts) {
        if (compact.contains(part))
            return true;
    }
    // These are too short for a substring test, since "pin" also occurs in "shipping". They are
    // compared with whole words of the original name, as the compact form has lost its word
    // borders.
    static const QStringList words { QStringLiteral("code"), QStringLiteral("otp"), QStringLiteral("pin"),
        QStringLiteral("pwd"), QStringLiteral("passcode") };
    for (const QString &word : wordsOf(name)) {
        if (words.contains(word))
            return true;
    }
    return false;
}

bool RequestLog::isPersonalField(const QString &name)
{
    static const QStringList personal { QStringLiteral("identidad"), QStringLiteral("dni"), QStringLiteral("email"),
        QStringLiteral("correo"), QStringLiteral("telefono"), QStringLiteral("phone"), QStringLiteral("celular"),
        QStringLiteral("movil"), QStringLiteral("rtn"), QStringLiteral("direccion"), QStringLiteral("nacimiento") };
    const QStringList words = wordsOf(name);
    // The last word decides: "work_phone" is personal, "phone_verified" is not. A name without
    // letters or digits has no words, and last() must not be called on an empty list.
    return !words.isEmpty() && personal.contains(words.last());
}

Json RequestLog::redact(const Json &value)
{
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            const bool plain = it.value().is_boolean() || it.value().is_null();
            // The key settles its whole value, so an object or array under a hidden name becomes
            // one "***" and is not descended into. Numbers are covered too: {"pin": 1234} becomes
            // {"pin": "***"}.
            if (!plain && isHidden(toQString(it.key())))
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

QString RequestLog::redactUrl(const QString &url)
{
    QString out = url;
    const qsizetype schemeEnd = out.indexOf(QLatin1String("://"));
    if (schemeEnd >= 0) {
        const qsizetype hostStart = schemeEnd + 3;
        qsizetype hostEnd = out.size();
        // The authority ends at the earliest of these three, so an "@" later in the path or query
        // is not taken for the end of the user-info.
        for (const QChar stop : { QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#') }) {
            const qsizetype at = out.indexOf(stop, hostStart);
            if (at >= 0 && at < hostEnd)
                hostEnd = at;
        }
        const qsizetype at = out.lastIndexOf(QLatin1Char('@'), hostEnd - 1);
        if (at >= hostStart)
            out.replace(hostStart, at - hostStart, masked);
    }
    // The fragment is cut off before the query is looked for; otherwise a "?" inside it could pass
    // for the query's start, and masking the last parameter would swallow it. The position is
    // taken only now because masking the user-info may have moved it.
    const qsizetype hash = out.indexOf(QLatin1Char('#'));
    QString fragment = hash >= 0 ? out.mid(hash + 1) : QString();
    if (hash >= 0)
        out.truncate(hash);
    const qsizetype question = out.indexOf(QLatin1Char('?'));
    if (question >= 0)
        out = out.left(question + 1) + redactParameters(out.mid(question + 1));
    if (hash >= 0)
        out += QLatin1Char('#') + (fragment.contains(QLatin1Char('=')) ? redactParameters(fragment) : fragment);
    return out;
}

QString RequestLog::describeRequest(const ApiRequest &request, const QString &url)
{
    QString text = QString::fromLatin1(request.method) + QLatin1Char(' ') + redactUrl(url);
    text += QStringLiteral(" | headers: ") + headersText(request.headers);
    if (request.lenient)
        text += QStringLiteral(" | lenient");
    if (const auto *json = std::get_if<Json>(&request.body)) {
        text += QStringLiteral(" | body: ") + bodyText(*json);
    } else if (const auto *form = std::get_if<MultipartForm>(&request.body)) {
        QStringList fields;
        for (const auto &p : form->parts()) {
            // Of a file only its name and size are written, never its content; raw bytes below are
            // likewise given by size.
            if (p.isFile())
                fields << p.name + QStringLiteral("=<archivo ") + p.fileName + QStringLiteral(", ")
                        + QString::number(p.value.size()) + QStringLiteral(" bytes>");
            else if (isHidden(p.name))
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
    // The three texts go in through one arg() call, which does not search inserted text for
    // markers. In chained calls, a "%20" in the address or a "%4" in a header would be taken for a
    // place to fill.
    return QStringLiteral("<- %1 %2 | headers: %3 | body: %4")
        .arg(response.status)
        .arg(redactUrl(url), headersText(response.headers), bodyText(response.body));
}

void RequestLog::onSend(const ApiRequest &request, const QString &url)
{
    // When enabled() is false no text is built. Otherwise qCDebug evaluates the streamed values
    // only while the category is on, and noquote() keeps the text from being quoted and escaped.
    if constexpr (enabled())
        qCDebug(lcHttp).noquote() << "->" << describeRequest(request, url);
}

void RequestLog::onResponse(const ApiRequest &, const QString &url, const ApiResponse &response)
{
    if constexpr (enabled())
        qCDebug(lcHttp).noquote() << describeResponse(url, response);
}

QString RequestLog::describeError(const QString &url, const HttpError &error)
{
    const QString shown = redactUrl(url);
    QString printed = error.printed();
    // The printed message may repeat the address, so it is masked there as well. The guard matters
    // because replacing an empty string would insert the new text around every character.
    if (!url.isEmpty())
        printed.replace(url, shown);
    // The error may carry an address other than the one passed in, which needs its own
    // replacement.
    if (!error.url().isEmpty() && error.url() != url)
        printed.replace(error.url(), redactUrl(error.url()));
    QString text = QStringLiteral("x- ") + shown + QStringLiteral(" | ") + printed;
    // A failure without a reply, such as a refused connection, has no body to add.
    if (const auto &r = error.response())
        text += QStringLiteral(" | body: ") + bodyText(r->body);
    return text;
}

void RequestLog::onError(const ApiRequest &, const QString &url, const HttpError &error)
{
    if constexpr (enabled())
        qCDebug(lcHttp).noquote() << describeError(url, error);
}
