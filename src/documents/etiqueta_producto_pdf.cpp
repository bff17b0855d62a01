/*
 * Builds a PDF of identical product labels, one per small page. Texts are first drawn into
 * pictures, which fitted() then scales into boxes of fixed height, so long texts shrink instead of
 * pushing the layout. build() rejects a code that cannot be encoded, stacks the parts that exist
 * (logo and brand, name, description, barcode and its text), pads the stack to the page height and
 * adds it once per copy.
 */
#include "documents/etiqueta_producto_pdf.h"

#include "data/app_error.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

using namespace pdf;

namespace etiqueta_producto {

namespace {

    // The size is in pixels, so that the text pictures do not depend on the screen's resolution.
    // It is rounded and kept at 1 or more, because Qt does not accept a pixel size of zero.
    QFont labelFont(double fontSize)
    {
        QFont font = QGuiApplication::font();
        font.setPixelSize(std::max(1, int(std::lround(fontSize))));
        font.setWeight(QFont::Bold);
        return font;
    }

    // The lines of `text` in `font`, at most `maxLines`, the last one cut with "…" when more was left.
    QStringList layoutLines(const QString &text, const QFont &font, int maxLines, double maxWidth)
    {
        QStringList lines;
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // The width has to be set before the line's length is read, since it decides where the
            // line breaks.
            line.setLineWidth(maxWidth);
            // With maxLines = 2 the first line is added whole and the second pass ends here. The
            // test relies on maxLines being at least 1, which renderTextImageWrapped checks; with
            // 0 it would never match and the limit would be lost.
            if (lines.size() == maxLines - 1) {
                // The last line allowed takes the rest of the text, cut to the width.
                const QString rest = text.mid(line.textStart());
                lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, maxWidth);
                break;
            }
            lines << text.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        return lines;
    }

    std::optional<QImage> draw(const QStringList &lines, const QFont &font)
    {
        const QFontMetricsF metrics(font);
        double width = 0;
        for (const QString &line : lines)
            width = std::max(width, metrics.horizontalAdvance(line));
        const int w = int(std::ceil(width));
        const int h = int(std::ceil(metrics.lineSpacing() * lines.size()));
        // An image without area could not be painted on, and fitted() would divide by zero, so
        // callers get no picture instead.
        if (w <= 0 || h <= 0)
            return std::nullopt;
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // drawText takes the baseline, not the top, so the first line sits one ascent down and the
        // others follow by the line spacing.
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(QPointF(0, metrics.ascent() + i * metrics.lineSpacing()), lines[i]);
        painter.end();
        return image;
    }

    // A picture scaled to fit a box `width` × `height` with its proportions kept.
    Block fitted(const QImage &picture, double width, double height, Align align)
    {
        // The picture and box are captured by value, so the drawing callback does not depend on
        // the caller's variables still existing.
        return custom(height, [picture, width, height, align](QPainter &painter, const QSizeF &) {
            // The smaller ratio wins, so the picture fits both ways: 200 x 50 in a box of 100 x 10
            // is scaled by 0.2 to 40 x 10 and, when centred, starts at x = 30. Small pictures are
            // enlarged by the same rule.
            const double scale = std::min(width / picture.width(), height / picture.height());
            const QSizeF size(picture.width() * scale, picture.height() * scale);
            const double x = align == Align::Left ? 0
                : align == Align::Right           ? width - size.width()
                                                  : (width - size.width()) / 2;
            painter.drawImage(QRectF(QPointF(x, (height - size.height()) / 2), size), picture);
        });
    }

    // With the format below this is 38 - 3 - 0.5 = 34.5 mm.
    double contentWidth()
    {
        const PageFormat f = pageFormat();
        return f.size.width() - f.margins.left() - f.margins.right();
    }

} // namespace

TextPicture renderTextImageWrapped(const QString &text, int maxLines, double fontSize, double maxWidth)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || maxLines < 1)
        return {};
    const QFont font = labelFont(fontSize);
    const QStringList lines = layoutLines(trimmed, font, maxLines, maxWidth);
    TextPicture out;
    out.image = draw(lines, font);
    // The count is zero whenever there is no picture; build() uses it to choose the height of the
    // name.
    out.lines = out.image ? int(lines.size()) : 0;
    return out;
}

std::optional<QImage> renderTextImage(const QString &text, double fontSize)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return draw({ trimmed }, labelFont(fontSize));
}

QString barcodeData(const QString &codigo)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return QString(codigo).remove(blanks);
}

std::optional<QString> problem(const Etiqueta &etiqueta)
{
    const QString data = barcodeData(etiqueta.codigo);
    // Only the 128 ASCII characters: an extended character would be read
    // back by a scanner as another one.
    const bool ascii = std::all_of(data.begin(), data.end(), [](QChar c) { return c.unicode() < 128; });
    // An empty code is accepted, and build() then leaves out the barcode and its text.
    if (data.isEmpty() || (ascii && canEncodeCode128(data)))
        return std::nullopt;
    return QStringLiteral("El código \"") + data
        + QStringLiteral("\" no se puede imprimir como código de barras: use solo letras sin tilde, números y signos "
                         "básicos.");
}

PageFormat pageFormat()
{
    return PageFormat { QSizeF(mm(38), mm(25)), QMarginsF(mm(3), mm(2), mm(0.5), mm(0.5)), PageMode::Paginate };
}

RenderedPdf build(const Etiqueta &etiqueta, int count)
{
    if (const std::optional<QString> why = problem(etiqueta))
        throw PlainError(*why);
    const double width = contentWidth();
    const QString data = barcodeData(etiqueta.codigo);
    const TextPicture nombre = renderTextImageWrapped(etiqueta.nombre, 2, 16, 552);
    const TextPicture descripcion = renderTextImageWrapped(etiqueta.descripcion, 1, 14, 276);
    const TextPicture marca = renderTextImageWrapped(etiqueta.marca, 1, 14, 276);
    const std::optional<QImage> codigo = data.isEmpty() ? std::nullopt : renderTextImage(data, 14);
    const bool logo = etiqueta.logo && !etiqueta.logo->isNull();

    QList<Block> label;
    if (logo || marca.image) {
        QList<Cell> header;
        double left = width;
        if (logo) {
            const QImage &picture = *etiqueta.logo;
            // The width follows from a height of 4.5 mm: a logo of 300 x 100 pixels takes 13.5 mm
            // and leaves 21 mm for the brand. A very wide logo is held to the label's width.
            const double w = std::min(width, picture.width() * mm(4.5) / picture.height());
            header.append(fixed(w, fitted(picture, w, mm(4.5), Align::Left)));
            left -= w;
        }
        // The empty flexible cell takes up the free space and pushes the brand to the right edge.
        header.append(flex(1, Block()));
        if (marca.image) {
            const double w = std::min(left, marca.image->width() * mm(4) / marca.image->height());
            // A logo as wide as the label leaves no room, and the brand is then dropped.
            if (w > 0)
                header.append(fixed(w, fitted(*marca.image, w, mm(4), Align::Right)));
        }
        label.append(row(header, Align::Left, VAlign::Center));
    }
    // A name on two lines gets a taller box, as in the 4 mm one its letters would shrink to about
    // half.
    if (nombre.image)
        label.append(fitted(*nombre.image, width, nombre.lines > 1 ? mm(6) : mm(4), Align::Left));
    if (descripcion.image)
        label.append(fitted(*descripcion.image, width, mm(2.5), Align::Left));
    if (!data.isEmpty()) {
        label.append(code128(data, width, mm(6), Align::Center, false));
        if (codigo)
            label.append(fitted(*codigo, width, mm(2.5), Align::Center));
    }

    // Each label fills its page exactly, so that the next one starts a page.
    const PageFormat format = pageFormat();
    const double pageContent = format.size.height() - format.margins.top() - format.margins.bottom();
    const Block stack = column(label);
    // The content area is 25 - 2 - 0.5 = 22.5 mm high, so a stack of 21 mm gets a spacer of just
    // under 1.5 mm. The 0.001 taken off keeps rounding from making the label taller than its page,
    // and a stack that is already too high gets no spacer.
    const double rest = std::max(0.0, pageContent - stack.heightAt(width) - 0.001);
    const Block page = keepTogether({ stack, spacer(rest) });
    Document doc(format);
    // At least one label is made and at most 500: a count of 0 gives 1 and 900 gives 500.
    const int pages = std::clamp(count, 1, 500);
    for (int i = 0; i < pages; ++i)
        doc.add(page);
    return doc.render();
}

} // namespace etiqueta_producto
