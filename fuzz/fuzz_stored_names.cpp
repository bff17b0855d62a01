// libFuzzer target: arbitrary text as a stored file name (a photo, a receipt,
// an attachment, a logo) turned into an address and into the name of a saved
// copy. Beyond "no crash": an address on the backend never climbs its path
// once decoded, a relative name stays inside the files' areas, the session
// never goes with an address that climbs, and a saved name is one plain name.
#include "services/stored_file_address.h"

#include <cstddef>
#include <cstdint>

namespace {

const QString base = QStringLiteral("https://api.example.hn");

bool climbsOnceDecoded(const QUrl &url)
{
    // As the network layer sends it, and as a server reads it back.
    const QUrl sent = QUrl::fromEncoded(url.toEncoded(), QUrl::StrictMode);
    for (const QString &piece : sent.path(QUrl::FullyDecoded).split(QLatin1Char('/')))
        if (piece == QLatin1String(".") || piece == QLatin1String(".."))
            return true;
    return false;
}

void checkOnTheBackend(const std::optional<QUrl> &url)
{
    if (url && backend_image::isBackendHost(base, *url) && climbsOnceDecoded(*url))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString name = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    checkOnTheBackend(backend_image::storedFileUrl(base, name));
    checkOnTheBackend(backend_image::imagenesUrl(base, name));
    if (const std::optional<QUrl> under = backend_image::imagenesUrl(base, name)) {
        if (!under->path().startsWith(QLatin1String("/imagenes/")))
            __builtin_trap();
    }

    const QString address = comprobante::buildUrl(base, name);
    if (!address.isEmpty()) {
        const QUrl url(address, QUrl::TolerantMode);
        if (comprobante::carriesSession(base, url) && climbsOnceDecoded(url))
            __builtin_trap();
        const QString trimmed = name.trimmed();
        const bool absolute = trimmed.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
            || trimmed.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
        if (!absolute) {
            const QString path = url.path().toLower();
            if (!path.startsWith(QLatin1String("/imagenes/")) && !path.startsWith(QLatin1String("/storage/"))
                && !path.startsWith(QLatin1String("/public/")))
                __builtin_trap();
            if (!backend_image::isBackendHost(base, url) || climbsOnceDecoded(url))
                __builtin_trap();
        }
        (void)comprobante::isPdf(address);
        (void)comprobante::guessMime(comprobante::fileName(address));
    }

    const QString saved = comprobante::safeFileName(name);
    if (saved.isEmpty() || saved.size() > 120 || saved.startsWith(QLatin1Char('.')) || saved.contains(QLatin1Char('/'))
        || saved.contains(QLatin1Char('\\')) || saved.contains(QLatin1String("..")))
        __builtin_trap();
    for (const QChar c : saved) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            __builtin_trap();
    }
    return 0;
}
