// Code 128 through libzint: zint chooses the code sets and the check digit;
// its vector output gives the bars, which are drawn as filled rectangles.
#include "documents/pdf/pdf_nodes.h"

#include <zint.h>

#include <QByteArray>

#include <algorithm>

namespace pdf {

namespace {

    // The flag ok stays false on every failure path of encode(), and it is only set when both
    // dimensions are positive, so testing it first is what makes dividing by width or height
    // valid.
    struct Bars {
        bool ok = false;
        double width = 0, height = 0; // the symbol's own units
        QList<QRectF> rects; // in those units
    };

    // An empty text, a failed allocation or a zint error all come back as Bars with ok false;
    // nothing is thrown or reported.
    Bars encode(const QString &data)
    {
        Bars bars;
        if (data.isEmpty())
            return bars;
        zint_symbol *symbol = ZBarcode_Create();
        if (!symbol)
            return bars;
        symbol->symbology = BARCODE_CODE128;
        symbol->input_mode = UNICODE_MODE;
        // zint's own caption stays off because code128() adds the readable text as a separate
        // block.
        symbol->show_hrt = 0;
        symbol->whitespace_width = 10; // the quiet zones the standard asks for
        const QByteArray utf8 = data.toUtf8();
        const int error
            = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char *>(utf8.constData()), int(utf8.size()));
        // Codes below ZINT_ERROR are warnings and still leave a usable symbol. The order matters:
        // vector output is requested only once encoding has succeeded.
        if (error < ZINT_ERROR && ZBarcode_Buffer_Vector(symbol, 0) < ZINT_ERROR && symbol->vector) {
            bars.width = symbol->vector->width;
            bars.height = symbol->vector->height;
            // The rectangles are a linked list owned by the symbol, so they are copied out before
            // it is deleted.
            for (zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next)
                if (r->colour == -1 || r->colour == 7) // foreground or black
                    bars.rects.append(QRectF(r->x, r->y, r->width, r->height));
            bars.ok = bars.width > 0 && bars.height > 0 && !bars.rects.isEmpty();
        }
        // There is no early return after the symbol is created, so success and failure both
        // release it here.
        ZBarcode_Delete(symbol);
        return bars;
    }

    class LaidBars : public detail::Laid {
    public:
        LaidBars(std::shared_ptr<const Bars> bars, double x, double width, double h)
            : Laid(h)
            , m_bars(std::move(bars))
            , m_x(x)
            , m_width(width)
        {
        }
        void paint(detail::Canvas &canvas, QPointF topLeft) const override
        {
            if (!m_bars->ok)
                return;
            // Each axis scales on its own, so the bars fill the given area whatever the symbol's
            // proportions. A symbol 100 × 50 drawn at 200 × 40 gets sx 2 and sy 0.8; a bar at x
            // 10, 3 wide, lands at 20, 6 wide.
            const double sx = m_width / m_bars->width;
            const double sy = height / m_bars->height;
            for (const QRectF &r : m_bars->rects)
                canvas.fill(
                    QRectF(topLeft.x() + m_x + r.x() * sx, topLeft.y() + r.y() * sy, r.width() * sx, r.height() * sy),
                    Qt::black);
        }

    private:
        std::shared_ptr<const Bars> m_bars;
        double m_x, m_width;
    };

    class BarsNode : public detail::Node {
    public:
        // Encoding happens once, here; each later layout shares the same immutable Bars.
        BarsNode(const QString &data, double width, double height, Align align)
            : m_bars(std::make_shared<Bars>(encode(data)))
            , m_width(width)
            , m_height(height)
            , m_align(align)
        {
        }
        detail::LaidPtr layout(double width) const override
        {
            // A width of 0 or less takes all that is available. For 150 in 200, centring gives x
            // 25 and right alignment x 50.
            const double w = m_width > 0 ? std::min(m_width, width) : width;
            double x = 0;
            if (m_align == Align::Center)
                x = (width - w) / 2;
            else if (m_align == Align::Right)
                x = width - w;
            return std::make_shared<LaidBars>(m_bars, std::max(0.0, x), w, std::max(0.0, m_height));
        }

    private:
        std::shared_ptr<const Bars> m_bars;
        double m_width, m_height;
        Align m_align;
    };

} // namespace

bool canEncodeCode128(const QString &data)
{
    return encode(data).ok;
}

Block code128(const QString &data, double width, double height, Align align, bool humanReadable)
{
    Block bars(std::make_shared<BarsNode>(data, width, height, align));
    if (!humanReadable)
        return bars;
    // The caption is centred in a block with the same width and align as the bars, so it follows
    // them, and keepTogether stops a page break from separating the two.
    return keepTogether({ bars, spacer(1), placed(text(data, TextStyle::courier(8), Align::Center), width, align) });
}

} // namespace pdf
