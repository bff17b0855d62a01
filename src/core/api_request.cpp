/*
 * Builds up the parts of a request: multipart form bodies, headers, query parameters and path
 * segments. Form values end up as bytes in one ordered list of parts, with numbers and flags
 * turned to text first. Requests and responses share one header lookup that ignores letter case.
 * The query helpers append to the caller's list and leave out a filter that has no value, so an
 * unset filter never reaches the address.
 */
#include "core/api_request.h"
#include "data/app_error.h"

#include <QUrl>

namespace {

std::optional<QByteArray> findHeader(const HeaderList &headers, const QByteArray &name)
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return std::nullopt;
}

} // namespace

void MultipartForm::addField(const QString &name, const QString &value)
{
    m_parts.append(Part { name, value.toUtf8(), QString(), QByteArray() });
}

// An absent value still adds the field, with empty text; it is not left out.
void MultipartForm::addField(const QString &name, const std::optional<QString> &value)
{
    addField(name, value.value_or(QString()));
}

void MultipartForm::addBool(const QString &name, bool value)
{
    addField(name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void MultipartForm::addNumber(const QString &name, qint64 value)
{
    addField(name, QString::number(value));
}

void MultipartForm::addNumber(const QString &name, double value)
{
    // Shortest text that reads back as the same number; never an exponent for money-sized values.
    QString text = QString::number(value, 'f', 10);
    // 12.5 arrives as "12.5000000000" and leaves as "12.5"; 3.0 loses its point too and becomes
    // "3".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A tiny negative such as -0.00000000001 rounds to "-0.0000000000", which the trimming cuts to
    // "-0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    addField(name, text);
}

void MultipartForm::addFile(
    const QString &name, const QString &fileName, const QByteArray &data, const QByteArray &contentType)
{
    m_parts.append(Part { name, data, fileName.isEmpty() ? QStringLiteral("archivo") : fileName, contentType });
}

void MultipartForm::remove(const QString &name)
{
    // Adding never replaces, so a name may occur several times; this drops every part that has it.
    m_parts.removeIf([&](const Part &p) { return p.name == name; });
}

bool MultipartForm::contains(const QString &name) const
{
    return value(name).has_value();
}

std::optional<QByteArray> MultipartForm::value(const QString &name) const
{
    // With repeated names the first part added wins.
    for (const auto &p : m_parts) {
        if (p.name == name)
            return p.value;
    }
    return std::nullopt;
}

QString MultipartForm::indexedKey(const QString &list, int index, const QString &field)
{
    // List "items", index 2 and field "price" give "items[2][price]".
    return list + QLatin1Char('[') + QString::number(index) + QStringLiteral("][") + field + QLatin1Char(']');
}

std::optional<QByteArray> ApiRequest::header(const QByteArray &name) const
{
    return findHeader(headers, name);
}

void ApiRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    // Dropping the old entries first, in whatever letter case, leaves a single header of this
    // name.
    removeHeader(name);
    headers.append({ name, value });
}

void ApiRequest::removeHeader(const QByteArray &name)
{
    headers.removeIf(
        [&](const QPair<QByteArray, QByteArray> &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

std::optional<QByteArray> ApiResponse::header(const QByteArray &name) const
{
    return findHeader(headers, name);
}

void addTrimmedSearch(Query &q, const QString &key, const std::optional<QString> &text)
{
    if (text && !text->trimmed().isEmpty())
        q.append(QueryParam { key, text->trimmed() });
}

void addPlainSearch(Query &q, const QString &key, const std::optional<QString> &text)
{
    if (text && !text->isEmpty())
        q.append(QueryParam { key, *text });
}

void addFilter(Query &q, const QString &key, const std::optional<QString> &value, bool skipAll)
{
    if (!value || value->isEmpty())
        return;
    // The match is exact: "All" is still sent as a filter.
    if (skipAll && *value == QLatin1String("all"))
        return;
    q.append(QueryParam { key, *value });
}

void addFilter(Query &q, const QString &key, std::optional<qint64> value)
{
    // Zero is a real value and is sent; only an absent one is skipped.
    if (value)
        q.append(QueryParam { key, QString::number(*value) });
}

bool isDotSegment(const QString &text)
{
    return text == QLatin1String(".") || text == QLatin1String("..");
}

QString encodePathSegment(const QString &text)
{
    // "." and ".." climb the path, and QUrl decodes even "%2E%2E" back into a
    // step up before the request leaves, so no spelling of them is safe.
    if (isDotSegment(text))
        throw ArgumentFailure(QStringLiteral("\"%1\" no es un nombre válido.").arg(text));
    // A slash is encoded too, so "a/b" becomes "a%2Fb" and stays one segment. The encoded text is
    // pure ASCII, so Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}
