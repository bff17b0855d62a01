/*
 * Turns names stored by the backend into addresses, and decides which addresses belong to the
 * backend itself. Relative names from storedFileUrl, imagenesUrl and buildUrl all end in
 * pathUnder, which refuses dot segments and encodes each part before joining it to an origin and
 * prefix; the callers differ in how they choose those two. Absolute http(s) addresses skip that
 * route in storedFileUrl and buildUrl and are tested with climbs instead, so they may name another
 * host. That is why carriesSession is a separate question, to be asked before session headers are
 * attached.
 */
#include "services/stored_file_address.h"

#include "core/api_request.h"

#include <QRegularExpression>

namespace backend_image {

namespace {

    int effectivePort(const QUrl &url)
    {
        const QString scheme = url.scheme().toLower();
        return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
    }

} // namespace

QString originOf(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return QString();
    QUrl origin;
    origin.setScheme(url.scheme().toLower());
    origin.setHost(url.host().toLower());
    origin.setPort(url.port());
    return origin.toString(QUrl::FullyEncoded);
}

bool isBackendHost(const QString &baseUrl, const QUrl &url)
{
    const QUrl base(baseUrl.trimmed());
    // An empty base address is not a valid QUrl, so without a configured backend no address
    // matches.
    if (!url.isValid() || !base.isValid() || url.host().isEmpty() || base.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    // Credentials in the address would be sent along; a picture needs none.
    if (!url.userInfo().isEmpty())
        return false;
    // The scheme must match too, so an http address never passes for an https backend, even on the
    // same host.
    return scheme == base.scheme().toLower() && url.host().compare(base.host(), Qt::CaseInsensitive) == 0
        && effectivePort(url) == effectivePort(base);
}

namespace {

    // Splits at both slashes, so a piece such as the ".." in "a\..\b" is found although "/" alone
    // would leave that text whole.
    bool hasDotSegment(const QString &path)
    {
        for (const QString &piece : path.split(QRegularExpression(QStringLiteral("[/\\\\]"))))
            if (isDotSegment(piece))
                return true;
        return false;
    }

} // namespace

std::optional<QUrl> pathUnder(const QString &origin, const QString &prefix, const QString &name)
{
    if (origin.isEmpty())
        return std::nullopt;
    // Empty parts vanish, so "/a//b.png" becomes "a" and "b.png", while "/" alone leaves nothing
    // and is refused.
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    QStringList encoded;
    for (const QString &part : parts) {
        // Tested before encoding, while backslashes still separate pieces; one bad part refuses
        // the whole name.
        if (hasDotSegment(part))
            return std::nullopt;
        encoded << encodePathSegment(part);
    }
    // The parts are already encoded, so the text is parsed as encoded; otherwise the "%" of a
    // "%3F" could be read as a literal character. Origin and prefix are joined as given and must
    // be well formed themselves.
    const QUrl url = QUrl::fromEncoded((origin + prefix + encoded.join(QLatin1Char('/'))).toUtf8(), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

bool climbs(const QUrl &url)
{
    // Decoding first turns "%2e%2e" into ".." and "%5C" into a separator, so encoded spellings are
    // caught as well.
    return hasDotSegment(url.path(QUrl::FullyDecoded));
}

namespace {

    QString originOfBase(const QString &baseUrl)
    {
        return originOf(QUrl(baseUrl.trimmed()));
    }

} // namespace

std::optional<QUrl> storedFileUrl(const QString &baseUrl, const QString &name)
{
    const QString value = name.trimmed();
    if (value.isEmpty())
        return std::nullopt;
    const QString lower = value.toLower();
    if (lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"))) {
        // Only the scheme test uses the lower-cased copy; the address is built from the original
        // text, since paths may be case-sensitive.
        const QUrl url(value, QUrl::TolerantMode);
        if (!url.isValid() || url.host().isEmpty() || climbs(url))
            return std::nullopt;
        return url;
    }
    QString rest = value;
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    const QString restLower = rest.toLower();
    // "storage/a.png" and "x/imagenes/a.png" already hold their folder and go straight under the
    // host; a bare "a.png" becomes "/imagenes/a.png".
    const bool onHost
        = restLower.startsWith(QLatin1String("storage/")) || restLower.contains(QLatin1String("imagenes/"));
    return pathUnder(originOfBase(baseUrl), onHost ? QStringLiteral("/") : QStringLiteral("/imagenes/"), rest);
}

std::optional<QUrl> imagenesUrl(const QString &baseUrl, const QString &name)
{
    return pathUnder(originOfBase(baseUrl), QStringLiteral("/imagenes/"), name.trimmed());
}

} // namespace backend_image

namespace comprobante {

namespace {

    QString withoutTrailingSlash(QString base)
    {
        base = base.trimmed();
        if (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        return base;
    }

} // namespace

QString buildUrl(const QString &backendBase, const QString &stored)
{
    const QString value = stored.trimmed();
    // An accepted absolute address is returned as its trimmed text, not as QUrl would rewrite it.
    if (value.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || value.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return backend_image::climbs(QUrl(value, QUrl::TolerantMode)) ? QString() : value;
    const QString host = withoutTrailingSlash(backendBase);
    const QString rest = value.startsWith(QLatin1Char('/')) ? value.mid(1) : value;
    const QString lower = rest.toLower();
    QString prefix = QStringLiteral("/imagenes/");
    // The folder must open the name here, whereas storedFileUrl accepts "imagenes/" anywhere in
    // it.
    for (const char *area : { "storage/", "imagenes/", "public/" }) {
        if (lower.startsWith(QLatin1String(area)))
            prefix = QStringLiteral("/");
    }
    const std::optional<QUrl> url = backend_image::pathUnder(host, prefix, rest);
    return url ? url->toString(QUrl::FullyEncoded) : QString();
}

bool isPdf(const QString &url)
{
    return url.toLower().endsWith(QLatin1String(".pdf"));
}

QString fileName(const QString &url)
{
    const QString last = QUrl(url).path().section(QLatin1Char('/'), -1);
    return last.isEmpty() ? QStringLiteral("comprobante") : last;
}

QString safeFileName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    // Characters are dropped before ".." is looked for, because a removal can join two dots: "./."
    // becomes ".." only here.
    for (const QChar c : name) {
        // A right-to-left override would show "gpj.exe" as "exe.jpg"; other
        // format characters hide what the name is.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control
            || c.category() == QChar::Other_Format)
            continue;
        out.append(c);
    }
    // Removed until none is left: "...." must not come back as "..".
    while (out.contains(QLatin1String("..")))
        out.remove(QLatin1String(".."));
    out = out.trimmed();
    // A leading dot would hide the file.
    while (out.startsWith(QLatin1Char('.')))
        out = out.mid(1).trimmed();
    if (out.isEmpty())
        return QStringLiteral("comprobante");
    constexpr qsizetype maxLength = 120;
    if (out.size() > maxLength) {
        const qsizetype dot = out.lastIndexOf(QLatin1Char('.'));
        // The ending counts as an extension up to 10 characters, dot included. A 200-character
        // name ending in ".pdf" keeps 116 characters plus ".pdf", 120 in all; a longer ending is
        // cut like the rest.
        const QString extension = dot > 0 && out.size() - dot <= 10 ? out.mid(dot) : QString();
        QString kept = out.left(maxLength - extension.size());
        if (!kept.isEmpty() && kept.back().isHighSurrogate())
            kept.chop(1); // half a character
        // A cut right after a dot would meet the extension's own dot: "..".
        while (!kept.isEmpty() && (kept.back() == QLatin1Char('.') || kept.back().isSpace()))
            kept.chop(1);
        out = kept + extension;
    }
    return out;
}

QString guessMime(const QString &name)
{
    const QString lower = name.toLower();
    if (lower.endsWith(QLatin1String(".png")))
        return QStringLiteral("image/png");
    if (lower.endsWith(QLatin1String(".jpg")) || lower.endsWith(QLatin1String(".jpeg")))
        return QStringLiteral("image/jpeg");
    if (lower.endsWith(QLatin1String(".pdf")))
        return QStringLiteral("application/pdf");
    return QString();
}

bool carriesSession(const QString &backendBase, const QUrl &url)
{
    // Both tests are needed: the first looks at scheme, host, port and credentials but not the
    // path, the second at the path alone.
    return backend_image::isBackendHost(backendBase, url) && !backend_image::climbs(url);
}

} // namespace comprobante
