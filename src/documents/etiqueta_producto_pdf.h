// The shelf labels of a product: pages of 38 × 25 mm, one label a page,
// each with the company's ticket logo and the brand, the product's name and
// description, and a Code 128 barcode of its code with the code under it.
// Every text is drawn as a picture (no PDF text), made once and shared by
// all the pages.
#pragma once

#include "documents/pdf/pdf_document.h"

#include <QImage>
#include <QString>

#include <optional>

namespace etiqueta_producto {

// A text drawn black and bold in the default family at `fontSize` pixels,
// one pixel a pixel, at most `maxWidth` wide (0: unbounded, one line) and
// `maxLines` lines, a cut text ending in "…"; the picture is the laid-out
// size rounded up. A blank text (or one that lays out to nothing) gives none.
struct TextPicture {
    std::optional<QImage> image;
    int lines = 0;
};
TextPicture renderTextImageWrapped(const QString &text, int maxLines, double fontSize, double maxWidth);
std::optional<QImage> renderTextImage(const QString &text, double fontSize = 14);

struct Etiqueta {
    QString nombre;
    QString descripcion;
    QString marca;
    QString codigo; // "codigo_barra" as stored; its white space is dropped
    std::optional<QImage> logo;
};

// The barcode's data: the code without any white space.
QString barcodeData(const QString &codigo);

// Why no document can be made, or none: a code Code 128 cannot carry.
std::optional<QString> problem(const Etiqueta &etiqueta);

// The document of `count` labels (1 to 500). PlainError with problem()'s
// text when the code cannot be drawn.
pdf::RenderedPdf build(const Etiqueta &etiqueta, int count);

// The page: 38 × 25 mm with margins of 3 mm left, 2 mm top, 0.5 mm right and bottom.
pdf::PageFormat pageFormat();

} // namespace etiqueta_producto
