#include "services/image_service.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#ifdef MARVA_HAVE_HEIF
#include "core/module_loader.h"
#include "modules/heif_module_api.h"
#endif

#include <memory>

const QString ImageService::videoMessage = QStringLiteral(
    "Los archivos de vídeo (.mov, .mp4) no se pueden procesar directamente. Por favor, selecciona una imagen "
    "estática (JPEG, PNG, HEIC) o convierte el Live Photo a imagen en tu dispositivo antes de cargar.");
const QString ImageService::heicUnsupportedMessage = QStringLiteral(
    "Este equipo no puede convertir imágenes HEIC/HEIF. Por favor, selecciona una imagen JPEG o PNG, o "
    "convierte la foto a JPEG en tu dispositivo antes de cargarla.");
const QString ImageService::heicUnreadableMessage = QStringLiteral(
    "No se pudo leer la imagen HEIC/HEIF. Por favor, selecciona una imagen JPEG o PNG, o convierte la foto a "
    "JPEG en tu dispositivo antes de cargarla.");

namespace {

constexpr int maxSide = 900;

// The decoders tried, in this order; the first that recognises the bytes
// decodes them. Formats this Qt has no plugin for are skipped.
const char *const decoderOrder[]
    = { "jpeg", "png", "gif", "webp", "tiff", "psd", "exr", "bmp", "tga", "ico", "pvr", "pbm", "pgm", "ppm" };

// TGA has no signature, and Qt's reader complains on the console about
// every non-TGA it is shown; only a plausible header is offered to it.
bool mayBeTga(const QByteArray &bytes)
{
    if (bytes.size() < 18)
        return false;
    const auto colourMapType = quint8(bytes.at(1));
    const auto imageType = quint8(bytes.at(2));
    return colourMapType <= 1
        && (imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 || imageType == 10 || imageType == 11);
}

std::optional<QImage> decodeByContent(const QByteArray &bytes)
{
    const QList<QByteArray> available = QImageReader::supportedImageFormats();
    for (const char *format : decoderOrder) {
        if (!available.contains(QByteArray(format)))
            continue;
        if (qstrcmp(format, "tga") == 0 && !mayBeTga(bytes))
            continue;
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, format);
        reader.setDecideFormatFromContent(false);
        if (!reader.canRead())
            continue;
        // The orientation a camera recorded is applied now: the encoders
        // below write no metadata, so it would otherwise be lost.
        reader.setAutoTransform(true);
        QImage image = reader.read();
        if (image.isNull())
            return std::nullopt;
        return image;
    }
    return std::nullopt;
}

#ifdef MARVA_HAVE_HEIF
// libheif and its decoders are reached through the HEIF module, opened the
// first time such a picture is chosen.
QImage decodeHeif(const QByteArray &bytes)
{
    auto *module = module_loader::open<heif_module::Entry>(QStringLiteral("marva_heif"), heif_module::entryPoint)();
    heif_module::Outcome outcome = heif_module::Outcome::Unreadable;
    QImage image = module->decode(bytes, &outcome);
    if (outcome == heif_module::Outcome::Unsupported)
        throw UnsupportedOperation(ImageService::heicUnsupportedMessage);
    if (outcome != heif_module::Outcome::Decoded || image.isNull())
        throw PlainError(ImageService::heicUnreadableMessage);
    return image;
}
#else
QImage decodeHeif(const QByteArray &)
{
    throw UnsupportedOperation(ImageService::heicUnsupportedMessage);
}
#endif

// Larger than 900 on a side: the longer side becomes 900 (the height when
// square), the other follows the aspect ratio to the nearest pixel.
QImage shrink(const QImage &image)
{
    const int w = image.width(), h = image.height();
    if (w <= maxSide && h <= maxSide)
        return image;
    QSize size;
    if (w > h)
        size = QSize(maxSide, qMax(1, qRound(double(h) * maxSide / w)));
    else
        size = QSize(qMax(1, qRound(double(w) * maxSide / h)), maxSide);
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// JPEG has no transparency: transparent parts are laid on white rather than
// left to whatever colour their pixels happen to hold.
QImage opaque(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image;
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0, image);
    painter.end();
    return out;
}

std::optional<QByteArray> encode(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (qstrcmp(format, "jpeg") == 0) {
        writer.setQuality(90);
        if (!writer.write(opaque(image)))
            return std::nullopt;
    } else {
        // For PNG the writer's compression runs from 0 to 100 and is mapped
        // onto zlib's levels 0 to 9 (100 * 9 / 91): a small number such as
        // 6 means no compression at all. 100 is zlib's best, lossless as
        // every PNG.
        writer.setCompression(100);
        if (!writer.write(image))
            return std::nullopt;
    }
    return bytes;
}

// The name with its last extension (the last "." to the end) replaced; a
// name without a "." stays as it is.
QString withExtension(const QString &name, const QString &extension)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot) + extension;
}

ImageData unchanged(const QByteArray &bytes, const QString &name)
{
    return ImageData { name, bytes, ImageService::detectMimeType(name).toLatin1() };
}

ImageData resizeAndOptimizeImage(const QByteArray &bytes, const QString &name)
{
    try {
        const std::optional<QImage> decoded = decodeByContent(bytes);
        if (!decoded)
            return unchanged(bytes, name);
        const QImage image = shrink(*decoded);
        QString extension = ImageService::outputExtension(name);
        // Qt has no GIF encoder: a GIF comes back as a PNG, which keeps its
        // palette colours and transparency, and is named so.
        if (extension == QLatin1String(".gif"))
            extension = QStringLiteral(".png");
        const bool png = extension == QLatin1String(".png");
        const std::optional<QByteArray> encoded = encode(image, png ? "png" : "jpeg");
        if (!encoded)
            return unchanged(bytes, name);
        return ImageData { withExtension(name, extension), *encoded,
            png ? QByteArrayLiteral("image/png") : QByteArrayLiteral("image/jpeg") };
    } catch (...) {
    }
    return unchanged(bytes, name);
}

// A HEIC/HEIF picture as JPEG. Bytes that cannot be converted are refused:
// sending them on under a ".jpg" name would upload a file no one can open.
ImageData convertHeicToJpeg(const QByteArray &bytes, const QString &name)
{
    std::optional<QImage> decoded = decodeByContent(bytes);
    if (!decoded)
        decoded = decodeHeif(bytes);
    const std::optional<QByteArray> encoded = encode(shrink(*decoded), "jpeg");
    if (!encoded)
        throw PlainError(ImageService::heicUnreadableMessage);
    QString newName = name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString last = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (last == QLatin1String("heic") || last == QLatin1String("heif"))
        newName = name.left(dot) + QStringLiteral(".jpg");
    return ImageData { newName, *encoded, QByteArrayLiteral("image/jpeg") };
}

}

ImageService::ImageService(std::shared_ptr<FilePicker> picker)
    : m_picker(std::move(picker))
{
}

const QStringList &ImageService::pickableExtensions()
{
    static const QStringList extensions { QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
        QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("heic"), QStringLiteral("heif"),
        QStringLiteral("mov"), QStringLiteral("mp4") };
    return extensions;
}

QString ImageService::detectMimeType(const QString &fileName)
{
    const QString last = fileName.toLower().section(QLatin1Char('.'), -1);
    if (last == QLatin1String("jpg") || last == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    if (last == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (last == QLatin1String("gif"))
        return QStringLiteral("image/gif");
    if (last == QLatin1String("webp"))
        return QStringLiteral("image/webp");
    if (last == QLatin1String("heic") || last == QLatin1String("heif"))
        return QStringLiteral("image/heic");
    if (last == QLatin1String("mov") || last == QLatin1String("mp4"))
        return QStringLiteral("video/quicktime");
    return QStringLiteral("application/octet-stream");
}

QString ImageService::outputExtension(const QString &fileName)
{
    const QString type = detectMimeType(fileName);
    if (type == QLatin1String("image/png"))
        return QStringLiteral(".png");
    if (type == QLatin1String("image/gif"))
        return QStringLiteral(".gif");
    if (type == QLatin1String("image/webp"))
        return QStringLiteral(".webp");
    return QStringLiteral(".jpg");
}

ImageData ImageService::processImageBytes(const QByteArray &bytes, const QString &fileName)
{
    const QString type = detectMimeType(fileName);
    if (type.startsWith(QLatin1String("video/")))
        throw UnsupportedOperation(videoMessage);
    if (type == QLatin1String("image/heic"))
        return convertHeicToJpeg(bytes, fileName);
    return resizeAndOptimizeImage(bytes, fileName);
}

bool ImageService::offers(PickSource source) const
{
    return m_picker->offers(source);
}

namespace {

// The picker is held by this frame, not through the service, so that a
// service dropped while the dialog is open is never touched again.
QCoro::Task<std::optional<ImageData>> pickFrom(
    std::shared_ptr<FilePicker> picker, PickSource source, QStringList extensions)
{
    const std::optional<PickedFile> picked = co_await picker->pickOne(source, extensions);
    if (!picked || picked->bytes.isEmpty())
        co_return std::nullopt;
    co_return ImageService::processImageBytes(picked->bytes, picked->name());
}

}

QCoro::Task<std::optional<ImageData>> ImageService::pickImageFromFile()
{
    return pickFrom(m_picker, PickSource::File, pickableExtensions());
}

QCoro::Task<std::optional<ImageData>> ImageService::pickImageFromCamera()
{
    return pickFrom(m_picker, PickSource::Camera, {});
}

QCoro::Task<std::optional<ImageData>> ImageService::pickImageFromGallery()
{
    return pickFrom(m_picker, PickSource::Gallery, {});
}
