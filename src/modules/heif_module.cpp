// The HEIF module (see heif_module_api.h): HEIC/HEIF pictures decoded with
// libheif. Built as a library of its own; it uses nothing of the program but
// the interface.
#include "modules/heif_module_api.h"

#include <libheif/heif.h>

#include <memory>

namespace {

// One deleter type serves all three unique_ptr kinds in decode: overload resolution on the pointer
// type picks the matching libheif release call.
struct HeifDeleter {
    void operator()(heif_context *c) const { heif_context_free(c); }
    void operator()(heif_image_handle *h) const { heif_image_handle_release(h); }
    void operator()(heif_image *i) const { heif_image_release(i); }
};

class ModuleImpl : public heif_module::Module {
public:
    // The outcome starts as Unreadable, so an early return needs to set it only when the reason is
    // another one. `outcome` is written without a test and must not be null.
    QImage decode(const QByteArray &bytes, heif_module::Outcome *outcome) override
    {
        using heif_module::Outcome;
        *outcome = Outcome::Unreadable;
        const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
        // Only a definite no stops here; a less certain answer goes on to the parser, which has
        // the last word.
        if (heif_check_filetype(data, int(bytes.size())) == heif_filetype_no)
            return QImage();
        if (!heif_have_decoder_for_format(heif_compression_HEVC)
            && !heif_have_decoder_for_format(heif_compression_AV1)) {
            *outcome = Outcome::Unsupported;
            return QImage();
        }
        std::unique_ptr<heif_context, HeifDeleter> context(heif_context_alloc());
        // The context reads the caller's bytes in place, so `bytes` must stay alive and unchanged
        // until the context is freed at the end of this call.
        if (!context
            || heif_context_read_from_memory_without_copy(context.get(), data, size_t(bytes.size()), nullptr).code
                != heif_error_Ok)
            return QImage();
        heif_image_handle *rawHandle = nullptr;
        if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
            return QImage();
        std::unique_ptr<heif_image_handle, HeifDeleter> handle(rawHandle);
        heif_image *rawImage = nullptr;
        if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code
            != heif_error_Ok)
            return QImage();
        std::unique_ptr<heif_image, HeifDeleter> image(rawImage);

        // The stride is the length of a row in bytes and may include padding: a row 101 pixels
        // wide holds 404 bytes of RGBA but may take up more. QImage needs it to find where each
        // row starts.
        int stride = 0;
        const uint8_t *plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
        const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
        const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
        if (!plane || width <= 0 || height <= 0)
            return QImage();
        *outcome = Outcome::Decoded;
        // This QImage constructor only wraps the plane, which is freed with `image` on return;
        // copy() gives the result pixels of its own.
        return QImage(plane, width, height, stride, QImage::Format_RGBA8888).copy();
    }
};

} // namespace

// C linkage keeps the exported name unmangled, so it can be looked up as the text in entryPoint.
extern "C" Q_DECL_EXPORT heif_module::Module *marva_heif_module()
{
    // Built on the first call and shared by later ones; callers must not delete it.
    static ModuleImpl module;
    return &module;
}
