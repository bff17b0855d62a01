/*
 * Lays out one child block inside padding and a border and paints it with round corners.
 * roundedBox() wraps a RoundedBoxNode in a Block; its layout() turns a width into a LaidRoundedBox
 * holding the measured child, the box's offset and its size, and paint() repeats the same insets
 * to place that child. Both steps work in points, and only the shapes drawn straight on the
 * painter are scaled to device units.
 */
#include "documents/pdf/pdf_rounded.h"

#include "documents/pdf/pdf_nodes.h"

#include <QPainterPath>
#include <QPen>

#include <algorithm>

namespace pdf {

namespace {

    // split() is not overridden, so the base class's refusal keeps the box in one piece.
    class LaidRoundedBox : public detail::Laid {
    public:
        LaidRoundedBox(detail::LaidPtr child, BoxStyle style, double radius, double x, double width, double h)
            : Laid(h)
            , m_child(std::move(child))
            , m_style(std::move(style))
            , m_radius(radius)
            , m_x(x)
            , m_width(width)
        {
        }
        void paint(detail::Canvas &canvas, QPointF topLeft) const override
        {
            using detail::unitsPerPoint;
            const QRectF rect(topLeft.x() + m_x, topLeft.y(), m_width, height);
            const double bw = m_style.border.isNone() ? 0 : m_style.border.width;
            QPainter &p = canvas.painter();
            if (m_style.background && m_style.background->alpha() > 0) {
                QPainterPath path;
                // The radius needs the same factor that dev() applies to the rectangle: 6 points
                // become 600 device units.
                path.addRoundedRect(detail::Canvas::dev(rect), m_radius * unitsPerPoint, m_radius * unitsPerPoint);
                p.fillPath(path, *m_style.background);
            }
            // Painted between background and border, so the line stays on top. No clip is set
            // here: a child reaching into a corner would show outside the curve.
            if (m_child)
                m_child->paint(canvas,
                    QPointF(rect.left() + bw + m_style.padding.left(), rect.top() + bw + m_style.padding.top()));
            if (bw > 0) {
                // The line inside the rectangle, as a square frame's is.
                const double w = std::min({ bw, rect.width() / 2, rect.height() / 2 });
                // A stroke is centred on its path, so the path moves in by half the line's width
                // and the radius shrinks as much: a 2-point line at radius 6 runs 1 point inside
                // at radius 5, and its outer edge meets the background's.
                const QRectF inner = rect.adjusted(w / 2, w / 2, -w / 2, -w / 2);
                const double r = std::max(0.0, m_radius - w / 2);
                QPainterPath path;
                path.addRoundedRect(detail::Canvas::dev(inner), r * unitsPerPoint, r * unitsPerPoint);
                p.save();
                p.strokePath(path, QPen(m_style.border.color, w * unitsPerPoint));
                p.restore();
            }
        }

    private:
        detail::LaidPtr m_child;
        BoxStyle m_style;
        double m_radius, m_x, m_width;
    };

    class RoundedBoxNode : public detail::Node {
    public:
        RoundedBoxNode(Block child, BoxStyle style, double radius)
            : m_child(std::move(child))
            , m_style(std::move(style))
            , m_radius(radius)
        {
        }
        detail::LaidPtr layout(double width) const override
        {
            const double boxWidth = m_style.width > 0 ? std::min(m_style.width, width) : width;
            const double bw = m_style.border.isNone() ? 0 : m_style.border.width;
            // A 120-point box with 10 points of padding on either side and a 1-point border leaves
            // 98 for the child. The floor of 0 covers insets wider than the box.
            const double inner = std::max(0.0, boxWidth - m_style.padding.left() - m_style.padding.right() - 2 * bw);
            detail::LaidPtr child = m_child.node ? m_child.node->layout(inner) : nullptr;
            const double h = (child ? child->height : 0) + m_style.padding.top() + m_style.padding.bottom() + 2 * bw;
            const double free = width - boxWidth;
            // With 200 points offered and a 120-point box, 80 are free: x is 80 for right, 40 for
            // centre, otherwise 0.
            const double x = m_style.align == Align::Right ? free : m_style.align == Align::Center ? free / 2 : 0;
            return std::make_shared<LaidRoundedBox>(child, m_style, m_radius, x, boxWidth, h);
        }

    private:
        Block m_child;
        BoxStyle m_style;
        double m_radius;
    };

} // namespace

Block roundedBox(const Block &child, const BoxStyle &style, double radius)
{
    return Block(std::make_shared<RoundedBoxNode>(child, style, radius));
}

} // namespace pdf
