/*
 * Checks how a picked file is turned into the picture that is sent: decoded by its content,
 * shrunk, and encoded again in a format chosen by its name. The helpers build input pictures in
 * memory and read the results back by content, so that the file name, the declared content type
 * and the real format can be compared apart from each other. Most tests call the static processing
 * directly, while the last two go through a service with a recording picker, which hands out
 * queued files and notes what was asked. The tests share no state.
 */
#include "core/file_picker.h"
#include "core/run_task.h"
#include "services/image_service.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTest>

#ifdef MARVA_TEST_HEIF
#include <libheif/heif.h>
#endif

namespace {

QImage picture(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    image.fill(QColor(200, 30, 40));
    return image;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A helper that returns a value cannot use the QVERIFY macros, so a fixture that cannot be
    // written stops the whole run. Otherwise empty bytes would reach the tests and fail there for
    // the wrong reason.
    if (!writer.write(image))
        qFatal("cannot write %s: %s", format, qPrintable(writer.errorString()));
    return bytes;
}

// What the bytes are, read by content: the format name and the size.
QString formatOf(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // No format is given, so the reader works it out from the bytes. For bytes it does not know
    // the result is an empty string, and for JPEG it is "jpeg", never "jpg".
    QImageReader reader(&buffer);
    return QString::fromLatin1(reader.format());
}

// Decodes the whole picture, so damaged bytes show up as an empty size and not as the size their
// header claims.
QSize sizeOf(const QByteArray &bytes)
{
    return QImage::fromData(bytes).size();
}

// A one-pixel GIF: Qt reads GIF but cannot write it.
QByteArray tinyGif()
{
    return QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=");
}

// Returns the printed text of whatever was thrown, or an empty string when the bytes were
// accepted. A test that expects a message therefore also fails when nothing is thrown.
QString failureOf(const QByteArray &bytes, const QString &name)
{
    try {
        ImageService::processImageBytes(bytes, name);
    } catch (...) {
        return printedText(std::current_exception());
    }
    return QString();
}

#ifdef MARVA_TEST_HEIF
// The write callback for libheif. It appends, so output that comes in several pieces is joined in
// order; userdata is the array that heicPicture passes to heif_context_write.
heif_error writeInto(heif_context *, const void *data, size_t size, void *userdata)
{
    static_cast<QByteArray *>(userdata)->append(static_cast<const char *>(data), qsizetype(size));
    return heif_error { heif_error_Ok, heif_suberror_Unspecified, "" };
}

// A real HEIC picture, or nothing when this libheif has no HEVC encoder.
QByteArray heicPicture(int width, int height)
{
    QByteArray out;
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    // Only the context exists at this point, so it is all there is to free. The empty result tells
    // convertsRealHeicPictures to skip instead of fail.
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code != heif_error_Ok) {
        heif_context_free(context);
        return out;
    }
    heif_encoder_set_lossy_quality(encoder, 60);
    heif_encoder_set_logging_level(encoder, 0);
    heif_image *image = nullptr;
    heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, width, height, 8);
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Rows are found by the stride libheif reports, because it may pad them. At 1200
            // pixels a row holds 3600 bytes of colour, and stepping by that number would slant the
            // picture wherever the stride is larger.
            uint8_t *p = plane + y * stride + x * 3;
            // convertsRealHeicPictures looks for this red of 30 and green of 160 in the result, so
            // change both places together.
            p[0] = 30;
            p[1] = 160;
            p[2] = 90;
        }
    }
    // No handle of the encoded image is asked for, so none has to be released. When encoding
    // fails, the output stays empty and the releases below still run.
    if (heif_context_encode_image(context, image, encoder, nullptr, nullptr).code == heif_error_Ok) {
        heif_writer writer {};
        // Tells libheif which layout of the writer struct it is given, and has to be set before
        // the struct is used.
        writer.writer_api_version = 1;
        writer.write = writeInto;
        heif_context_write(context, &writer, &out);
    }
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return out;
}
#endif

}

class TestImageService : public QObject {
    Q_OBJECT

private slots:
    void shrinksToNineHundredOnTheLongerSide_data()
    {
        QTest::addColumn<QSize>("input");
        QTest::addColumn<QSize>("output");
        // The longer side sets the scale: 900 / 1200 is 0.75, and 800 x 0.75 gives 600.
        QTest::newRow("wide") << QSize(1200, 800) << QSize(900, 600);
        QTest::newRow("tall") << QSize(800, 1200) << QSize(600, 900);
        QTest::newRow("square") << QSize(1000, 1000) << QSize(900, 900);
        // One pixel over the limit is enough to shrink. The width becomes 900 x 900 / 901, just
        // above 899, so the picture ends up 899 wide.
        QTest::newRow("one pixel too tall") << QSize(900, 901) << QSize(899, 900);
        QTest::newRow("at the limit") << QSize(900, 900) << QSize(900, 900);
        QTest::newRow("small is never enlarged") << QSize(40, 30) << QSize(40, 30);
        // The height works out as 2 x 900 / 3000 = 0.6. Cut to a whole number it would be 0, which
        // is no picture at all, so one pixel has to remain.
        QTest::newRow("very thin keeps a pixel") << QSize(3000, 2) << QSize(900, 1);
    }
    void shrinksToNineHundredOnTheLongerSide()
    {
        QFETCH(QSize, input);
        QFETCH(QSize, output);
        // Both names are tried because each leads to another encoder; the input is a PNG either
        // way.
        for (const char *name : { "foto.jpg", "foto.png" }) {
            const QByteArray bytes = encoded(picture(input.width(), input.height()), "png");
            const ImageData data = ImageService::processImageBytes(bytes, QString::fromLatin1(name));
            QCOMPARE(sizeOf(data.bytes), output);
        }
    }

    void reencodesByTheName_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("newName");
        // An empty format marks rows whose bytes must come back untouched, since they could not be
        // decoded.
        QTest::addColumn<QString>("format"); // what the bytes are afterwards
        QTest::addColumn<QByteArray>("contentType");
        const QByteArray png = encoded(picture(20, 10), "png");
        const QByteArray jpeg = encoded(picture(20, 10), "jpeg");
        // The extension is matched without regard to case and written back in lower case, while
        // the rest of the name keeps its capitals.
        QTest::newRow("upper-case png stays png") << png << "Logo.PNG"
                                                  << "Logo.png"
                                                  << "png" << QByteArray("image/png");
        QTest::newRow("bmp becomes jpeg") << encoded(picture(20, 10), "bmp") << "scan.bmp"
                                          << "scan.jpg"
                                          << "jpeg" << QByteArray("image/jpeg");
        // With no extension to go by, the picture becomes a JPEG, but none is added to the name.
        // Only the content type then tells what the bytes are.
        QTest::newRow("no extension keeps its name") << png << "foto"
                                                     << "foto"
                                                     << "jpeg" << QByteArray("image/jpeg");
        QTest::newRow("upper-case JPEG named jpg") << jpeg << "photo.JPEG"
                                                   << "photo.jpg"
                                                   << "jpeg" << QByteArray("image/jpeg");
        // The content decides how the bytes are read, and the name decides what is written: PNG
        // bytes go in and JPEG bytes come out.
        QTest::newRow("content decides, not the name") << png << "mal.jpg"
                                                       << "mal.jpg"
                                                       << "jpeg" << QByteArray("image/jpeg");
        QTest::newRow("only the last extension") << jpeg << "foto.copia.png"
                                                 << "foto.copia.png"
                                                 << "png" << QByteArray("image/png");
        // Qt has no GIF writer, so a GIF is written as a PNG and its name changes to match.
        QTest::newRow("gif comes back as png") << tinyGif() << "anim.gif"
                                               << "anim.png"
                                               << "png" << QByteArray("image/png");
        // WebP is an optional plugin of Qt, so the row is added only where its input can be made.
        // Here the name and the bytes differ on purpose: the extension stays .webp while the bytes
        // and the content type are JPEG.
        if (QImageWriter::supportedImageFormats().contains("webp"))
            QTest::newRow("webp keeps its name over jpeg bytes") << encoded(picture(20, 10), "webp") << "foto.webp"
                                                                 << "foto.webp"
                                                                 << "jpeg" << QByteArray("image/jpeg");
        // Undecodable bytes are not an error under this name: they pass through, and the content
        // type comes from the name alone. HEIC names are stricter, as
        // neverSendsUnconvertedHeicAsJpeg shows.
        QTest::newRow("not a picture passes unchanged") << QByteArray("esto no es una imagen") << "a.png"
                                                        << "a.png"
                                                        << "" << QByteArray("image/png");
        // Qt can read SVG where its plugin is installed. The bytes must come back unchanged even
        // then, so the result does not depend on which plugins a machine has.
        QTest::newRow("svg is not among the decoders")
            << QByteArray("<svg xmlns=\"http:/"
                          "/www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>")
            << "dibujo.png"
            << "dibujo.png"
            << "" << QByteArray("image/png");
    }
    void reencodesByTheName()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(QString, newName);
        QFETCH(QString, format);
        QFETCH(QByteArray, contentType);
        const ImageData data = ImageService::processImageBytes(bytes, name);
        QCOMPARE(data.fileName, newName);
        QCOMPARE(data.contentType, contentType);
        if (format.isEmpty())
            QCOMPARE(data.bytes, bytes);
        else
            QCOMPARE(formatOf(data.bytes), format);
    }

    // A PNG goes out compressed: a plain 60x60 picture is a few hundred
    // bytes, not the 3.6 KB of its raw pixels, and it reads back the same.
    void sendsAPngCompressed()
    {
        QImage plain(60, 60, QImage::Format_ARGB32);
        plain.fill(Qt::white);
        const ImageData data = ImageService::processImageBytes(encoded(plain, "png"), QStringLiteral("logo.png"));
        QCOMPARE(formatOf(data.bytes), QStringLiteral("png"));
        QVERIFY2(data.bytes.size() < 400, qPrintable(QString::number(data.bytes.size())));
        // Comparing two QImages also compares their pixel formats, and the PNG reader may choose
        // another one. Without the conversion equal pictures could count as different.
        QImage back = QImage::fromData(data.bytes).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(back, plain);
    }

    void laysTransparencyOnWhiteForJpeg()
    {
        const QByteArray png
            = encoded(picture(8, 8, QImage::Format_ARGB32).convertToFormat(QImage::Format_ARGB32), "png");
        QImage clear(8, 8, QImage::Format_ARGB32);
        // Transparent here is black with an alpha of 0. JPEG has no alpha, so simply dropping it
        // would give a black picture; the white background has to be painted first.
        clear.fill(Qt::transparent);
        const ImageData data = ImageService::processImageBytes(encoded(clear, "png"), QStringLiteral("vacia.jpg"));
        QCOMPARE(formatOf(data.bytes), QStringLiteral("jpeg"));
        const QColor pixel = QImage::fromData(data.bytes).pixelColor(4, 4);
        // JPEG is lossy, so white may come back a little off; 245 of 255 leaves room for that and
        // still rules out black.
        QVERIFY2(pixel.red() > 245 && pixel.green() > 245 && pixel.blue() > 245, qPrintable(pixel.name()));
        // Transparency survives in PNG.
        const ImageData kept = ImageService::processImageBytes(encoded(clear, "png"), QStringLiteral("vacia.png"));
        QCOMPARE(QImage::fromData(kept.bytes).pixelColor(4, 4).alpha(), 0);
    }

    void refusesVideos_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::newRow("upper-case mp4") << QByteArray("....ftypisom") << "clip.MP4";
        // The bytes are a valid PNG, so the refusal must come from the name, before any decoding.
        QTest::newRow("mov holding a picture") << encoded(picture(4, 4), "png") << "live.mov";
    }
    void refusesVideos()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        // Compares the full printed text, prefix included, so neither a different exception type
        // nor an empty result can pass.
        QCOMPARE(failureOf(bytes, name), QStringLiteral("Unsupported operation: ") + ImageService::videoMessage);
        QVERIFY(ImageService::videoMessage.startsWith(QStringLiteral("Los archivos de vídeo (.mov, .mp4)")));
    }

    void neverSendsUnconvertedHeicAsJpeg()
    {
        const QString failure = failureOf(QByteArray("no es heic"), QStringLiteral("foto.heic"));
        // Which message appears depends on whether the build can read HEIC at all, so either is
        // accepted. What matters is that it fails, where the same bytes named .png would pass
        // through unchanged.
        QVERIFY2(failure.contains(ImageService::heicUnreadableMessage)
                || failure.contains(ImageService::heicUnsupportedMessage),
            qPrintable(failure));
        // A picture of another format under a HEIC name is decoded by its content.
        const ImageData data
            = ImageService::processImageBytes(encoded(picture(1000, 500), "png"), QStringLiteral("IMG_1.HEIF"));
        // The HEIF extension becomes .jpg because the picture is written as JPEG, and the usual
        // limit still applies: 1000x500 shrinks to 900x450.
        QCOMPARE(data.fileName, QStringLiteral("IMG_1.jpg"));
        QCOMPARE(formatOf(data.bytes), QStringLiteral("jpeg"));
        QCOMPARE(sizeOf(data.bytes), QSize(900, 450));
    }

    void convertsRealHeicPictures()
    {
#ifdef MARVA_TEST_HEIF
        const QByteArray heic = heicPicture(1200, 800);
        // Being built with libheif does not mean that an HEVC encoder is there, so this is settled
        // when the test runs.
        if (heic.isEmpty())
            QSKIP("this libheif cannot encode HEIC");
        const ImageData data = ImageService::processImageBytes(heic, QStringLiteral("foto.copia.HEIC"));
        QCOMPARE(data.fileName, QStringLiteral("foto.copia.jpg"));
        QCOMPARE(data.contentType, QByteArray("image/jpeg"));
        QCOMPARE(formatOf(data.bytes), QStringLiteral("jpeg"));
        QCOMPARE(sizeOf(data.bytes), QSize(900, 600));
        // The centre of the 900x600 result, far from any edge. The colour has been through two
        // lossy encodings by now, HEIC and then JPEG, hence the tolerance of 20 on each channel.
        const QColor pixel = QImage::fromData(data.bytes).pixelColor(450, 300);
        QVERIFY2(qAbs(pixel.green() - 160) < 20 && qAbs(pixel.red() - 30) < 20, qPrintable(pixel.name()));
#else
        QSKIP("built without libheif");
#endif
    }

    void detectsTypesByTheLastExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("extension");
        QTest::newRow("jpeg") << "a.JPEG"
                              << "image/jpeg"
                              << ".jpg";
        QTest::newRow("png") << "a.b.png"
                             << "image/png"
                             << ".png";
        QTest::newRow("gif") << "a.gif"
                             << "image/gif"
                             << ".gif";
        QTest::newRow("webp") << "a.webp"
                              << "image/webp"
                              << ".webp";
        // Type and extension differ on purpose: the type describes the file that was picked, the
        // extension the one that is written, and HEIC is written as JPEG.
        QTest::newRow("heif") << "a.heif"
                              << "image/heic"
                              << ".jpg";
        QTest::newRow("mov") << "a.mov"
                             << "video/quicktime"
                             << ".jpg";
        // Without a dot the whole name is taken as the extension, so a file called just "png"
        // counts as a PNG.
        QTest::newRow("no dot") << "png"
                                << "image/png"
                                << ".png";
        // An unknown extension has no type of its own, yet the output is still .jpg. That is why
        // scan.bmp comes out as scan.jpg in reencodesByTheName.
        QTest::newRow("other") << "a.bmp"
                               << "application/octet-stream"
                               << ".jpg";
    }
    void detectsTypesByTheLastExtension()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, extension);
        QCOMPARE(ImageService::detectMimeType(name), type);
        QCOMPARE(ImageService::outputExtension(name), extension);
    }

    void measuresTheSize()
    {
        // 1536 / 1024 is 1.5, so a KB is 1024 bytes here and the fraction is kept; whole-number
        // division would give 1.
        QCOMPARE((ImageData { QStringLiteral("a"), QByteArray(1536, 'x'), {} }.sizeInKB()), 1.5);
    }

    void picksThroughThePicker()
    {
        // Held by the test as well as by the service, so that files can be queued and requests
        // read while the service is using it.
        auto picker = std::make_shared<RecordingFilePicker>();
        ImageService service(picker);
        picker->queue(PickedFile { QStringLiteral("/home/ana/Imágenes/Logo.PNG"), encoded(picture(1800, 900), "png") });
        const std::optional<ImageData> picked = runTask(service.pickImageFromFile());
        QVERIFY(picked);
        // Only the last segment of the path is kept, and its extension goes through the same
        // lower-casing as in processImageBytes.
        QCOMPARE(picked->fileName, QStringLiteral("Logo.png"));
        QCOMPARE(sizeOf(picked->bytes), QSize(900, 450));
        QCOMPARE(picker->requests().size(), 1);
        QCOMPARE(picker->requests().first().source, PickSource::File);
        // The order is part of the check. The video extensions are offered although videos are
        // refused, so that picking one leads to the message that explains why.
        QCOMPARE(picker->requests().first().extensions,
            QStringList({ "jpg", "jpeg", "png", "gif", "webp", "heic", "heif", "mov", "mp4" }));

        // Cancelled, and an empty file, give none.
        QVERIFY(!runTask(service.pickImageFromFile()));
        // An empty file gives no picture, just like a cancelled dialog. It does not pass through
        // unchanged as other undecodable bytes do.
        picker->queue(PickedFile { QStringLiteral("/tmp/vacio.png"), QByteArray() });
        QVERIFY(!runTask(service.pickImageFromFile()));

        picker->queue(PickedFile { QStringLiteral("/tmp/clip.mp4"), QByteArray("video") });
        // The refusal is thrown inside a coroutine and has to travel through the awaited task to
        // the caller. It must not turn into an empty result, which would look like a cancelled
        // dialog.
        QVERIFY_THROWS_EXCEPTION(UnsupportedOperation, runTask(service.pickImageFromFile()));
    }

    void thereIsNoCameraOrGalleryOnTheDesktop()
    {
        auto picker = std::make_shared<RecordingFilePicker>();
        ImageService service(picker);
        QVERIFY(service.offers(PickSource::File));
        QVERIFY(!service.offers(PickSource::Camera));
        QVERIFY(!service.offers(PickSource::Gallery));
        // Queued before the camera is asked, so the empty answer cannot be put down to an empty
        // queue: the source itself is not offered.
        picker->queue(PickedFile { QStringLiteral("/DCIM/IMG_1.jpg"), encoded(picture(10, 10), "jpeg") });
        QVERIFY(!runTask(service.pickImageFromCamera()));

        // Where a platform has them, the picked path's last segment names the file.
        picker->setOffersAllSources(true);
        // Nothing new was queued, so this is the file from above. The camera call must have left
        // it in the queue for the gallery to receive it.
        const std::optional<ImageData> fromGallery = runTask(service.pickImageFromGallery());
        QVERIFY(fromGallery);
        QCOMPARE(fromGallery->fileName, QStringLiteral("IMG_1.jpg"));
        QCOMPARE(picker->requests().last().source, PickSource::Gallery);
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestImageService)
#include "test_image_service.moc"
