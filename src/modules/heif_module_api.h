// What the program asks of its HEIF module: a HEIC/HEIF picture decoded to
// an image. The module is a library of its own (libheif and the HEVC and AV1
// decoders it pulls in are linked into it alone), opened the first time such
// a picture is chosen. Only Qt's own types cross this line.
#pragma once

#include <QByteArray>
#include <QImage>

namespace heif_module {

enum class Outcome {
    Decoded,
    Unreadable, // not a HEIF file, or one that does not decode
    Unsupported, // this computer has no decoder for its compression
};

class Module {
public:
    virtual ~Module() = default;
    // The primary image of `bytes`; a null image unless Decoded.
    virtual QImage decode(const QByteArray &bytes, Outcome *outcome) = 0;
};

inline constexpr char entryPoint[] = "marva_heif_module";
using Entry = Module *(*)();

} // namespace heif_module
