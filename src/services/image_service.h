// Picking one picture for upload: rejects videos, converts HEIC/HEIF to JPEG,
// shrinks anything larger than 900 pixels on a side so that its longer side
// is 900, and re-encodes it by its extension. Screens put the result into
// their multipart forms under their own field names.
#pragma once

#include "core/file_picker.h"
#include "data/app_error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// A picture ready to upload.
struct ImageData {
    QString fileName;
    QByteArray bytes;
    // What the bytes are: the encoder's type, or the name's for bytes passed on unchanged.
    QByteArray contentType;

    double sizeInKB() const { return double(bytes.size()) / 1024.0; }
};

// An operation this program cannot do, such as taking a still from a video.
class UnsupportedOperation : public AppError {
public:
    using AppError::AppError;
    QString printed() const override { return QStringLiteral("Unsupported operation: ") + m_message; }
};

class ImageService {
public:
    explicit ImageService(std::shared_ptr<FilePicker> picker);

    // One file of pickableExtensions() from the file picker. None when
    // cancelled or empty; fails with UnsupportedOperation for a video and with
    // a Spanish failure for a HEIC/HEIF picture that cannot be converted.
    QCoro::Task<std::optional<ImageData>> pickImageFromFile();
    // The same from the camera and the photo gallery, where the platform has
    // them (a desktop has neither: these complete with none; see offers()).
    QCoro::Task<std::optional<ImageData>> pickImageFromCamera();
    QCoro::Task<std::optional<ImageData>> pickImageFromGallery();
    bool offers(PickSource source) const;

    // "jpg", "jpeg", "png", "gif", "webp", "heic", "heif", "mov", "mp4".
    static const QStringList &pickableExtensions();
    // The content type that the name's last extension says (lower-cased).
    static QString detectMimeType(const QString &fileName);
    // ".png", ".gif", ".webp" for those types, ".jpg" for anything else.
    static QString outputExtension(const QString &fileName);
    // The bytes of a picked file made ready to upload, as described above.
    // Pictures are decoded by their content, whatever the name says; bytes
    // that no decoder reads go on unchanged under their name, except that a
    // HEIC/HEIF name is never given to bytes that were not converted.
    static ImageData processImageBytes(const QByteArray &bytes, const QString &fileName);

    static const QString videoMessage;
    static const QString heicUnsupportedMessage;
    static const QString heicUnreadableMessage;

private:
    std::shared_ptr<FilePicker> m_picker;
};
