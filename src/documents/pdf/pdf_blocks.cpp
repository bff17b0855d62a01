// The block kinds of the PDF layout layer, each as the node a document is
// built of and the measured piece it lays out into (painted, and for the
// flowing kinds split at a page break): space, text, stack, rule, row, box,
// image, own drawing and table, then the public builders of pdf_document.h.
// One file because it is one thing: the kinds nest inside one another
// (a table's cells are blocks, a box holds any block, a stack splits its
// children) under one contract for measuring, splitting and painting, and
// share the alignment and rounding rules at the top; apart, each would
// reach into the others' pieces.
#include "documents/pdf/pdf_fonts.h"
#include "documents/pdf/pdf_nodes.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace pdf {

namespace detail {

    namespace {

        // Slack for the fit tests below: a line that ends 0.005 points past the space left still
        // counts as fitting, so the rounding in a long sum of heights does not push the last line
        // or row to another page.
        constexpr double epsilon = 0.01; // points; below what a rounding error can add up to

        // Left leaves the switch instead of returning, so a value outside the three cases also
        // ends as left alignment.
        Qt::Alignment qtAlign(Align a)
        {
            switch (a) {
            case Align::Center:
                return Qt::AlignHCenter;
            case Align::Right:
                return Qt::AlignRight;
            case Align::Left:
                break;
            }
            return Qt::AlignLeft;
        }

        // Distance from the left edge at which content starts when `free` points are left over:
        // with 30 free, 15 when centred and 30 when right-aligned. Content wider than its space
        // has a negative `free` and starts at the left edge, so the excess goes to the right.
        double alignOffset(Align a, double free)
        {
            if (free <= 0)
                return 0;
            switch (a) {
            case Align::Center:
                return free / 2;
            case Align::Right:
                return free;
            case Align::Left:
                break;
            }
            return 0;
        }

        // The same rule downwards: content taller than its space starts at the top edge, so under
        // a clip it is the end that is lost, not the beginning.
        double valignOffset(VAlign a, double free)
        {
            if (free <= 0)
                return 0;
            switch (a) {
            case VAlign::Center:
                return free / 2;
            case VAlign::Bottom:
                return free;
            case VAlign::Top:
                break;
            }
            return 0;
        }

        // --- empty space ------------------------------------------------------------

        class LaidSpace : public Laid {
        public:
            // A negative height counts as 0, so a space cannot pull later blocks upwards.
            explicit LaidSpace(double h)
                : Laid(std::max(0.0, h))
            {
            }
            void paint(Canvas &, QPointF) const override { }
            bool split(double available, bool, LaidPtr &first, LaidPtr &rest) const override
            {
                // Space at a page break is used up where it falls, not carried over.
                first = std::make_shared<LaidSpace>(std::max(0.0, available));
                // A remainder is handed over even though its height is 0: after a split that
                // answers true, LaidStack reads the heights of both parts.
                rest = std::make_shared<LaidSpace>(0);
                return true;
            }
        };

        class SpaceNode : public Node {
        public:
            explicit SpaceNode(double h)
                : m_height(h)
            {
            }
            LaidPtr layout(double) const override { return std::make_shared<LaidSpace>(m_height); }

        private:
            double m_height;
        };

        // --- text ---------------------------------------------------------------------

        struct TextLines {
            // Shared by the pieces of one paragraph. A piece cut off at a page break refers to its
            // lines by number, so nothing is wrapped or shaped again, and the layout must not
            // change once a LaidText holds it. Positions and heights inside it are in layout
            // units, unitsPerPoint to the point.
            std::unique_ptr<QTextLayout> layout;
            int lineCount = 0;
            QColor color;
            // Where the glyphs of all lines may reach, in points from the
            // first line's top left, when that is known (one font, and only
            // characters it draws itself).
            std::optional<QRectF> ink;
        };

        // A run of lines, from m_from up to but not including m_to, of a shared paragraph layout.
        // LaidTable looks for this type among its cells to find those it can paint without a clip.
        class LaidText final : public Laid {
        public:
            // The base is initialised before the members, so heightOf() reads *lines before the
            // pointer is moved into m_lines. The stack and the table rely on the same order.
            LaidText(std::shared_ptr<const TextLines> lines, int from, int to)
                : Laid(heightOf(*lines, from, to))
                , m_lines(std::move(lines))
                , m_from(from)
                , m_to(to)
            {
            }

            // Line heights are in layout units; the sum is brought to points, the unit in which
            // stacks, rows and tables add heights up.
            static double heightOf(const TextLines &t, int from, int to)
            {
                double h = 0;
                for (int i = from; i < to; ++i)
                    h += t.layout->lineAt(i).height();
                return h / unitsPerPoint;
            }

            // The pen is left at the text's colour: the painters that draw
            // lines set their own, so texts of one colour in a row need no
            // change of state between them.
            void paint(Canvas &canvas, QPointF topLeft) const override
            {
                // An empty range has no first line whose position could be read below.
                if (m_from >= m_to)
                    return;
                QPainter &p = canvas.painter();
                if (p.pen() != QPen(m_lines->color))
                    p.setPen(m_lines->color);
                const double top = m_lines->layout->lineAt(m_from).position().y();
                const QPointF origin = Canvas::dev(topLeft) - QPointF(0, top);
                for (int i = m_from; i < m_to; ++i)
                    m_lines->layout->lineAt(i).draw(&p, origin);
            }

            // Takes as many whole lines as fit: with 12-point lines and 30 points available, two
            // go to `first` and the others to `rest`. Both pieces share m_lines.
            bool split(double available, bool atPageTop, LaidPtr &first, LaidPtr &rest) const override
            {
                int n = 0;
                double used = 0;
                for (int i = m_from; i < m_to; ++i) {
                    const double h = m_lines->layout->lineAt(i).height() / unitsPerPoint;
                    if (used + h > available + epsilon)
                        break;
                    used += h;
                    ++n;
                }
                // At the top of a page, moving on would gain no room, so one line is taken even if
                // it is too tall; otherwise the cut would make no headway.
                if (n == 0 && atPageTop)
                    n = 1;
                // False covers both ends: no line fits, or `first` would take them all and leave
                // `rest` empty. The caller then has to place or move the text as a whole.
                if (n == 0 || m_from + n >= m_to)
                    return false;
                first = std::make_shared<LaidText>(m_lines, m_from, m_from + n);
                rest = std::make_shared<LaidText>(m_lines, m_from + n, m_to);
                return true;
            }

            // Whether every mark of this text, painted with its top left at
            // `topLeft`, falls inside `box`.
            bool staysInside(QPointF topLeft, const QRectF &box) const
            {
                // An unknown reach counts as not inside, so the caller falls back to clipping.
                if (!m_lines->ink)
                    return false;
                // `ink` spans all lines of the paragraph, even when this piece holds only some of
                // them. A piece may therefore be judged to reach outside when it does not, which
                // costs a clip but changes nothing on the page.
                const double shift = m_lines->layout->lineAt(m_from).position().y() / unitsPerPoint;
                const QRectF marks = m_lines->ink->translated(topLeft - QPointF(0, shift));
                return marks.left() >= box.left() - epsilon && marks.right() <= box.right() + epsilon
                    && marks.top() >= box.top() - epsilon && marks.bottom() <= box.bottom() + epsilon;
            }

        private:
            std::shared_ptr<const TextLines> m_lines;
            int m_from, m_to;
        };

        // The layout of one paragraph: `full` with its format ranges, in
        // `font` (the style's), `width` points wide.
        LaidPtr layText(const QString &full, const QList<QTextLayout::FormatRange> &formats, const TextStyle &style,
            const QFont &font, Align align, int maxLines, double width)
        {
            // Wraps the text, places the lines one under another from y = 0 and returns them as
            // one piece. Breaks in `full` must already be line separators, as paragraphText()
            // makes them. With maxLines above 0 the text past that line is dropped; 0 means no
            // limit.
            auto lines = std::make_shared<TextLines>();
            lines->color = style.color;
            // Measured against the one-pixel device that carries the output's resolution, so the
            // line breaks found here also hold when the text is painted.
            lines->layout = std::make_unique<QTextLayout>(full, font, measureDevice());
            QTextOption option(qtAlign(align));
            // Breaks between words where it can, and inside a word when that word alone is wider
            // than the line, so a long number in a narrow column still wraps.
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            option.setUseDesignMetrics(true);
            lines->layout->setTextOption(option);
            lines->layout->setFormats(formats);
            // The shaped glyphs are kept for painting: without this the
            // layout forgets them at endLayout() and shapes every line again
            // when it is drawn.
            lines->layout->setCacheEnabled(true);
            // A column can come out with width 0; the floor keeps the line width above zero.
            const double lineWidth = std::max(width, 0.01) * unitsPerPoint;
            lines->layout->beginLayout();
            double y = 0;
            for (;;) {
                QTextLine line = lines->layout->createLine();
                if (!line.isValid())
                    break;
                line.setLineWidth(lineWidth);
                line.setPosition(QPointF(0, y));
                y += line.height();
                ++lines->lineCount;
                // Tested after the line has been placed, so maxLines = 1 gives one line and not
                // none.
                if (maxLines > 0 && lines->lineCount >= maxLines)
                    break;
            }
            lines->layout->endLayout();
            const int count = lines->lineCount;
            // A format range can bring in another weight or slant, about which this font's reach
            // says nothing. `ink` then stays unset and a table clips the text.
            if (formats.isEmpty() && count > 0) {
                const fonts::GlyphReach &reach = fonts::glyphReach(font);
                bool own = reach.above > 0;
                double reachLeft = 0, reachRight = 0;
                for (const QChar c : full) {
                    if (c == QChar::LineSeparator)
                        continue;
                    // One character that the font does not draw itself is enough to give up on
                    // `ink`, because its shape could come from another font of unknown extent. The
                    // range test stands first since the character code is the index into `drawn`,
                    // `left` and `right`.
                    if (c.unicode() >= 0x100 || !reach.drawn[c.unicode()]) {
                        own = false;
                        break;
                    }
                    // The largest overhang of the characters in the text is used for each line,
                    // whichever character ends up first or last on it.
                    reachLeft = std::max(reachLeft, double(reach.left[c.unicode()]));
                    reachRight = std::max(reachRight, double(reach.right[c.unicode()]));
                }
                if (own) {
                    // Around the lines' advances, the font's extremes, with
                    // room for kerning inside a line and a hair more for
                    // rounding and a synthesised bold.
                    const double size = style.size > 0 ? style.size : 10;
                    // At size 10 the margin is 0.5 points and the kerning allowance 2.5.
                    const double margin = 0.05 * size;
                    const double kerning = 0.25 * size;
                    double left = std::numeric_limits<double>::max(), right = std::numeric_limits<double>::lowest();
                    for (int i = 0; i < count; ++i) {
                        // naturalTextRect() covers what the text itself takes up, already shifted
                        // by the alignment, and not the full line width. The loop keeps the
                        // outermost edges of all lines.
                        const QRectF r = lines->layout->lineAt(i).naturalTextRect();
                        left = std::min(left, r.left() / unitsPerPoint);
                        right = std::max(right, r.right() / unitsPerPoint);
                    }
                    const QTextLine first = lines->layout->lineAt(0);
                    const QTextLine last = lines->layout->lineAt(count - 1);
                    // Reckoned from the baselines, which lie at y plus ascent. At size 10, with
                    // the first baseline at 9 points and a reach of 0.9 above it, the top is 9 - 9
                    // - 0.5 = -0.5, so a cell needs about half a point of padding above for the
                    // clip to be left out.
                    const double top = (first.y() + first.ascent()) / unitsPerPoint - reach.above * size - margin;
                    const double bottom = (last.y() + last.ascent()) / unitsPerPoint + reach.below * size + margin;
                    left -= reachLeft * size + margin;
                    right += reachRight * size + kerning + margin;
                    if (right >= left)
                        lines->ink = QRectF(QPointF(left, top), QPointF(right, bottom));
                }
            }
            return std::make_shared<LaidText>(std::move(lines), 0, count);
        }

        // Line breaks as the layout takes them.
        QString paragraphText(const QString &text)
        {
            if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
                return text;
            QString part = text;
            // The pair goes first: the other way round, "\r\n" would turn into two breaks with an
            // empty line between them.
            part.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
            // A separator breaks the line within one QTextLayout, which holds a single paragraph.
            part.replace(QLatin1Char('\n'), QChar::LineSeparator);
            return part;
        }

        // Holds the spans and the style of a paragraph. Each layout() call builds new lines for
        // the width it is given, so one node can be measured and placed at several widths.
        class TextNode : public Node {
        public:
            TextNode(QList<Span> spans, TextStyle style, Align align, int maxLines)
                : m_spans(std::move(spans))
                , m_style(std::move(style))
                , m_align(align)
                , m_maxLines(maxLines)
            {
            }

            LaidPtr layout(double width) const override { return layout(width, fonts::font(m_style)); }

            // With the style's font made already.
            LaidPtr layout(double width, const QFont &font) const
            {
                QString full;
                QList<QTextLayout::FormatRange> formats;
                for (const Span &s : m_spans) {
                    // Converted before its length is taken: "a\r\nb" has 4 characters but adds
                    // only 3 to `full`, and the format ranges count positions in `full`.
                    const QString part = paragraphText(s.text);
                    // Only a span that departs from the style gets a range. Plain text thus
                    // reaches layText() without ranges, which is the condition for working out
                    // `ink`.
                    if (s.bold != m_style.bold || s.italic != m_style.italic || s.color) {
                        QTextLayout::FormatRange range;
                        range.start = int(full.size());
                        range.length = int(part.size());
                        // Weight and slant are both set even when only one differs, because the
                        // range may also have to turn off a bold or italic that the style turns
                        // on.
                        range.format.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
                        range.format.setFontItalic(s.italic);
                        if (s.color)
                            range.format.setForeground(*s.color);
                        formats.append(range);
                    }
                    full += part;
                }
                return layText(full, formats, m_style, font, m_align, m_maxLines, width);
            }

        private:
            QList<Span> m_spans;
            TextStyle m_style;
            Align m_align;
            int m_maxLines;
        };

        // --- vertical stack -------------------------------------------------------------

        class LaidStack : public Laid {
        public:
            LaidStack(QList<LaidPtr> children, double spacing, bool keep)
                : Laid(total(children, spacing))
                , m_children(std::move(children))
                , m_spacing(spacing)
                , m_keep(keep)
            {
            }

            // Spacing lies between children only: heights 20, 30 and 10 with spacing 5 give 70. An
            // empty stack has height 0.
            static double total(const QList<LaidPtr> &children, double spacing)
            {
                double h = 0;
                for (const auto &c : children)
                    h += c->height;
                if (children.size() > 1)
                    h += spacing * double(children.size() - 1);
                return h;
            }

            void paint(Canvas &canvas, QPointF topLeft) const override
            {
                double y = topLeft.y();
                for (const auto &c : m_children) {
                    c->paint(canvas, QPointF(topLeft.x(), y));
                    y += c->height + m_spacing;
                }
            }

            // Finds the first child that does not fit and cuts there. Children before it stay,
            // those after it move on, and the child itself is split if it can be. With heights
            // 100, 50 and 80, spacing 10 and 180 available, the second child ends at 160, the
            // third would start at 170 and is asked to split at 10.
            bool split(double available, bool atPageTop, LaidPtr &first, LaidPtr &rest) const override
            {
                // A stack kept together refuses to be cut. An enclosing stack then moves it on
                // whole or, if it stands first at a page top, draws it cut off.
                if (m_keep)
                    return false;
                double y = 0;
                for (qsizetype i = 0; i < m_children.size(); ++i) {
                    const LaidPtr &child = m_children[i];
                    if (i > 0)
                        y += m_spacing;
                    if (y + child->height <= available + epsilon) {
                        y += child->height;
                        continue;
                    }
                    QList<LaidPtr> head = m_children.mid(0, i);
                    QList<LaidPtr> tail = m_children.mid(i + 1);
                    LaidPtr childFirst, childRest;
                    // A child is at the page top only if the stack is and nothing stands before
                    // it. Passing true for a later child would make it force out a line or row
                    // that does not fit, although the next page has more room.
                    if (child->split(std::max(0.0, available - y), atPageTop && i == 0, childFirst, childRest)) {
                        head.append(childFirst);
                        tail.prepend(childRest);
                    } else if (i > 0) {
                        // The child moves on whole, and the spacing before it disappears with the
                        // break, since spacing is counted only between children of the same piece.
                        tail.prepend(child);
                    } else if (atPageTop) {
                        head.append(child); // taller than a page: drawn cut off
                    } else {
                        // The first child does not fit and the page is already partly used, so the
                        // whole stack can still move to a fresh page.
                        return false;
                    }
                    // Everything landed in `head`, as with a lone child taller than the page, so
                    // there is no second piece to give.
                    if (tail.isEmpty())
                        return false;
                    first = std::make_shared<LaidStack>(head, m_spacing, false);
                    rest = std::make_shared<LaidStack>(tail, m_spacing, false);
                    return true;
                }
                // Each child fits, so there is no place to cut.
                return false;
            }

        private:
            QList<LaidPtr> m_children;
            double m_spacing;
            bool m_keep;
        };

        class StackNode : public Node {
        public:
            StackNode(QList<Block> children, double spacing, bool keep)
                : m_children(std::move(children))
                , m_spacing(spacing)
                , m_keep(keep)
            {
            }

            LaidPtr layout(double width) const override
            {
                // Blocks without a node are left out before spacing is counted. An absent picture,
                // for which image() gives such a block, therefore leaves no double gap.
                QList<LaidPtr> laid;
                for (const Block &b : m_children)
                    if (b.node)
                        laid.append(b.node->layout(width));
                return std::make_shared<LaidStack>(std::move(laid), m_spacing, m_keep);
            }

        private:
            QList<Block> m_children;
            double m_spacing;
            bool m_keep;
        };

        // --- rule -------------------------------------------------------------------------

        class LaidRule : public Laid {
        public:
            // The height is the larger of band and thickness, and the line sits in its middle: a
            // 1-point rule in a 9-point band is drawn 4 points down. The band gives blank room
            // above and below without separate spacers.
            LaidRule(double width, double thickness, QColor color, double band)
                : Laid(std::max(band, thickness))
                , m_width(width)
                , m_thickness(thickness)
                , m_color(color)
            {
            }
            void paint(Canvas &canvas, QPointF topLeft) const override
            {
                // Without thickness the band still takes up its height, but nothing is drawn.
                if (m_thickness <= 0)
                    return;
                const double y = topLeft.y() + (height - m_thickness) / 2;
                canvas.fill(QRectF(topLeft.x(), y, m_width, m_thickness), m_color);
            }

        private:
            double m_width, m_thickness;
            QColor m_color;
        };

        class RuleNode : public Node {
        public:
            RuleNode(double thickness, QColor color, double band)
                : m_thickness(thickness)
                , m_color(color)
                , m_band(band)
            {
            }
            LaidPtr layout(double width) const override
            {
                return std::make_shared<LaidRule>(width, m_thickness, m_color, m_band);
            }

        private:
            double m_thickness;
            QColor m_color;
            double m_band;
        };

        // --- row of cells ---------------------------------------------------------------------

        struct PlacedCell {
            // `x` counts from the row's left edge. `laid` is null for a cell without content,
            // which still keeps its width.
            double x = 0, width = 0;
            LaidPtr laid;
        };

        // Cells side by side, as high as the tallest of them. The shorter ones are shifted by the
        // vertical alignment at painting time, not when they are laid out.
        class LaidRow : public Laid {
        public:
            LaidRow(QList<PlacedCell> cells, double h, VAlign valign)
                : Laid(h)
                , m_cells(std::move(cells))
                , m_valign(valign)
            {
            }
            void paint(Canvas &canvas, QPointF topLeft) const override
            {
                for (const PlacedCell &c : m_cells) {
                    if (!c.laid)
                        continue;
                    // The clip holds the content within its own cell. It has to be undone for each
                    // cell, because inside a clip setClip() can only narrow, and the next cell
                    // would then be cut away.
                    canvas.save();
                    canvas.setClip(QRectF(topLeft.x() + c.x, topLeft.y(), c.width, height));
                    c.laid->paint(canvas,
                        QPointF(topLeft.x() + c.x, topLeft.y() + valignOffset(m_valign, height - c.laid->height)));
                    canvas.restore();
                }
            }

        private:
            QList<PlacedCell> m_cells;
            VAlign m_valign;
        };

        // Widths of fixed and flexible cells in `width`.
        QList<double> resolveWidths(const QList<std::pair<double, double>> &specs, double width)
        {
            // A width above 0 is fixed. The other cells share what the fixed ones leave, by
            // weight, and a weight of 0 or less counts as 1. In 200 points, a fixed 50 and weights
            // 1 and 3 give 50, 37.5 and 112.5. The result keeps the order of `specs`, so callers
            // can match it by index.
            double fixedSum = 0, flexSum = 0;
            for (const auto &[w, f] : specs) {
                if (w > 0)
                    fixedSum += w;
                else
                    flexSum += (f > 0 ? f : 1);
            }
            // Fixed widths are not shrunk when they exceed `width`: flexible cells then get 0 and
            // the sum is larger than the space.
            const double free = std::max(0.0, width - fixedSum);
            QList<double> out;
            for (const auto &[w, f] : specs) {
                if (w > 0)
                    out.append(w);
                else
                    out.append(flexSum > 0 ? free * (f > 0 ? f : 1) / flexSum : 0);
            }
            return out;
        }

        class RowNode : public Node {
        public:
            RowNode(QList<Cell> cells, Align align, VAlign valign)
                : m_cells(std::move(cells))
                , m_align(align)
                , m_valign(valign)
            {
            }

            LaidPtr layout(double width) const override
            {
                QList<std::pair<double, double>> specs;
                for (const Cell &c : m_cells)
                    specs.append({ c.width, c.flex });
                const QList<double> widths = resolveWidths(specs, width);
                double used = 0;
                for (double w : widths)
                    used += w;
                // Only a row made of fixed cells has room left to align. A single flexible cell
                // takes up what remains, and the row then starts at the left edge.
                double x = alignOffset(m_align, width - used);
                QList<PlacedCell> placed;
                double h = 0;
                for (qsizetype i = 0; i < m_cells.size(); ++i) {
                    PlacedCell pc { x, widths[i], nullptr };
                    if (m_cells[i].content.node) {
                        pc.laid = m_cells[i].content.node->layout(widths[i]);
                        h = std::max(h, pc.laid->height);
                    }
                    placed.append(pc);
                    x += widths[i];
                }
                return std::make_shared<LaidRow>(std::move(placed), h, m_valign);
            }

        private:
            QList<Cell> m_cells;
            Align m_align;
            VAlign m_valign;
        };

        // --- box ------------------------------------------------------------------------------

        class LaidBox : public Laid {
        public:
            // `x` and `width` place the box within the space offered. The child has already been
            // laid out for the room inside border and padding, so paint() must apply the same
            // insets as BoxNode::layout().
            LaidBox(LaidPtr child, BoxStyle style, double x, double width, double h)
                : Laid(h)
                , m_child(std::move(child))
                , m_style(std::move(style))
                , m_x(x)
                , m_width(width)
            {
            }
            void paint(Canvas &canvas, QPointF topLeft) const override
            {
                const QRectF rect(topLeft.x() + m_x, topLeft.y(), m_width, height);
                // The order matters: the background would hide a child painted before it, and the
                // border comes last so that it stays visible where the child reaches that far.
                if (m_style.background)
                    canvas.fill(rect, *m_style.background);
                const double bw = m_style.border.isNone() ? 0 : m_style.border.width;
                if (m_child)
                    m_child->paint(canvas,
                        QPointF(rect.left() + bw + m_style.padding.left(), rect.top() + bw + m_style.padding.top()));
                if (bw > 0)
                    canvas.frame(rect, m_style.border);
            }

        private:
            LaidPtr m_child;
            BoxStyle m_style;
            double m_x, m_width;
        };

        class BoxNode : public Node {
        public:
            BoxNode(Block child, BoxStyle style)
                : m_child(std::move(child))
                , m_style(std::move(style))
            {
            }
            LaidPtr layout(double width) const override
            {
                // A style width of 0 or less means the full width, and one larger than the space
                // is cut down to it. Only a narrower box leaves room for the alignment to move it.
                const double boxWidth = m_style.width > 0 ? std::min(m_style.width, width) : width;
                const double bw = m_style.border.isNone() ? 0 : m_style.border.width;
                // A width of 200 with 10 points of padding on each side and a 1-point border
                // leaves 200 - 20 - 2 = 178 for the child. Insets larger than the box leave 0, not
                // a negative width.
                const double inner
                    = std::max(0.0, boxWidth - m_style.padding.left() - m_style.padding.right() - 2 * bw);
                // Without a child the box keeps the height of its padding and border, and its
                // background is still painted.
                LaidPtr child = m_child.node ? m_child.node->layout(inner) : nullptr;
                const double h
                    = (child ? child->height : 0) + m_style.padding.top() + m_style.padding.bottom() + 2 * bw;
                return std::make_shared<LaidBox>(
                    child, m_style, alignOffset(m_style.align, width - boxWidth), boxWidth, h);
            }

        private:
            Block m_child;
            BoxStyle m_style;
        };

        // --- image ----------------------------------------------------------------------------

        class LaidImage : public Laid {
        public:
            // The rectangle starts at y = 0 and its x carries the alignment, so bottom() is the
            // height of the picture.
            LaidImage(QImage img, QRectF rect)
                : Laid(rect.bottom())
                , m_image(std::move(img))
                , m_rect(rect)
            {
            }
            void paint(Canvas &canvas, QPointF topLeft) const override
            {
                if (m_image.isNull() || m_rect.isEmpty())
                    return;
                // A picture far finer than print needs only makes the file big.
                const double maxPixels = m_rect.width() * 4; // ~288 dpi
                // Scaled down only when it has more than one and a half times the pixels wanted.
                // At 100 points wide the aim is 400 pixels: a picture 500 wide is drawn as it is,
                // one 900 wide is reduced to 400.
                const QImage drawn = m_image.width() > maxPixels * 1.5
                    ? m_image.scaledToWidth(int(std::ceil(maxPixels)), Qt::SmoothTransformation)
                    : m_image;
                canvas.painter().drawImage(Canvas::dev(m_rect.translated(topLeft)), drawn);
            }

        private:
            QImage m_image;
            QRectF m_rect;
        };

        class ImageNode : public Node {
        public:
            ImageNode(QImage img, double maxW, double maxH, Align align, bool upscale)
                : m_image(std::move(img))
                , m_maxW(maxW)
                , m_maxH(maxH)
                , m_align(align)
                , m_upscale(upscale)
            {
            }
            LaidPtr layout(double width) const override
            {
                // Without a usable picture a space of height 0 stands in, which also keeps the
                // divisions below from dividing by 0.
                if (m_image.isNull() || m_image.width() <= 0 || m_image.height() <= 0)
                    return std::make_shared<LaidSpace>(0);
                // At natural size a pixel counts as one point. One scale serves both directions,
                // which keeps the proportions: 400 by 200 pixels in a width of 300 with m_maxH at
                // 100 gives min(0.75, 0.5) = 0.5, so 200 by 100 points.
                const double natW = m_image.width(), natH = m_image.height();
                const double boundW = m_maxW > 0 ? std::min(m_maxW, width) : width;
                double scale = boundW / natW;
                if (m_maxH > 0)
                    scale = std::min(scale, m_maxH / natH);
                // Without upscaling, a picture smaller than its bounds stays at natural size
                // instead of filling the width.
                if (!m_upscale)
                    scale = std::min(scale, 1.0);
                const QSizeF size(natW * scale, natH * scale);
                return std::make_shared<LaidImage>(
                    m_image, QRectF(QPointF(alignOffset(m_align, width - size.width()), 0), size));
            }

        private:
            QImage m_image;
            double m_maxW, m_maxH;
            Align m_align;
            bool m_upscale;
        };

        // --- drawing of one's own ---------------------------------------------------------------

        class LaidCustom : public Laid {
        public:
            LaidCustom(double width, double h, std::function<void(QPainter &, const QSizeF &)> fn)
                : Laid(h)
                , m_width(width)
                , m_fn(std::move(fn))
            {
            }
            void paint(Canvas &canvas, QPointF topLeft) const override
            {
                if (!m_fn)
                    return;
                QPainter &p = canvas.painter();
                // The function gets the painter itself and may change its pen, brush, transform or
                // clip; restore() undoes that before the next block is painted.
                p.save();
                // The painter's own pen, whatever a text before left.
                p.setPen(QPen());
                // Moved before scaling, while coordinates are still device units; after the scale
                // this offset would be multiplied as well. The function then draws with its origin
                // at the block's top left and one unit to the point.
                p.translate(Canvas::dev(topLeft));
                p.scale(unitsPerPoint, unitsPerPoint);
                m_fn(p, QSizeF(m_width, height));
                p.restore();
            }

        private:
            double m_width;
            std::function<void(QPainter &, const QSizeF &)> m_fn;
        };

        class CustomNode : public Node {
        public:
            CustomNode(double h, std::function<void(QPainter &, const QSizeF &)> fn)
                : m_height(h)
                , m_fn(std::move(fn))
            {
            }
            // The height is taken as given and the width is the one offered; the function is told
            // both each time it paints.
            LaidPtr layout(double width) const override { return std::make_shared<LaidCustom>(width, m_height, m_fn); }

        private:
            double m_height;
            std::function<void(QPainter &, const QSizeF &)> m_fn;
        };

        // --- table ------------------------------------------------------------------------------

        struct TableRowLaid {
            // One entry for each column, null where a cell has nothing to draw.
            QList<LaidPtr> cells;
            double height = 0;
        };

        struct TableLaidData {
            // colX and colW run in parallel, one entry for each column. `width` is the sum of colW
            // and can differ from the space offered, when fixed columns do not fill it or exceed
            // it.
            QList<double> colX, colW;
            double width = 0;
            std::optional<TableRowLaid> header;
            std::vector<TableRowLaid> rows;
            TableStyle style;
        };

        // A range of body rows, m_from up to but not including m_to, with or without the header
        // above them. Splitting makes two new ranges over the same shared data, so no cell has to
        // be laid out again.
        class LaidTable : public Laid {
        public:
            LaidTable(std::shared_ptr<const TableLaidData> data, int from, int to, bool withHeader)
                : Laid(heightOf(*data, from, to, withHeader))
                , m_data(std::move(data))
                , m_from(from)
                , m_to(to)
                , m_withHeader(withHeader)
            {
            }

            // The header counts only if it is both wanted and present. paint() and split() make
            // the same test, and the three must agree, or rows would be cut at the wrong place.
            static double heightOf(const TableLaidData &d, int from, int to, bool withHeader)
            {
                double h = withHeader && d.header ? d.header->height : 0;
                for (int i = from; i < to; ++i)
                    h += d.rows[size_t(i)].height;
                return h;
            }

            void paint(Canvas &canvas, QPointF topLeft) const override
            {
                const TableLaidData &d = *m_data;
                const TableStyle &s = d.style;
                // Collects the top of each painted row, header included, and at the end the bottom
                // of the last one. A header and three rows give five entries, one for each
                // horizontal grid line.
                QList<double> rowTops;
                double y = topLeft.y();
                auto cellTop = [&](const TableRowLaid &r, const LaidPtr &cell, double rowTop) {
                    // A cell shorter than the tallest in its row is aligned within the room
                    // between the paddings, not within the full row height.
                    const double contentH = r.height - s.cellPadding.top() - s.cellPadding.bottom();
                    return rowTop + s.cellPadding.top() + valignOffset(s.valign, contentH - cell->height);
                };
                auto paintRow = [&](const TableRowLaid &r, const std::optional<QColor> &bg) {
                    rowTops.append(y);
                    if (bg)
                        canvas.fill(QRectF(topLeft.x(), y, d.width, r.height), *bg);
                    for (qsizetype c = 0; c < r.cells.size() && c < d.colX.size(); ++c) {
                        if (!r.cells[c])
                            continue;
                        const double x = topLeft.x() + d.colX[c];
                        const QRectF cell(x, y, d.colW[c], r.height);
                        const QPointF at(x + s.cellPadding.left(), cellTop(r, r.cells[c], y));
                        // A text that cannot reach past its cell needs no clip.
                        const auto *text = dynamic_cast<const LaidText *>(r.cells[c].get());
                        if (text && text->staysInside(at, cell)) {
                            text->paint(canvas, at);
                            continue;
                        }
                        canvas.save();
                        canvas.setClip(cell);
                        r.cells[c]->paint(canvas, at);
                        canvas.restore();
                    }
                    y += r.height;
                };
                if (m_withHeader && d.header)
                    paintRow(*d.header, s.headerBackground);
                for (int i = m_from; i < m_to; ++i) {
                    paintRow(d.rows[size_t(i)], s.rowBackground);
                    // paintRow() has already moved y to the lower edge of the row, so the rule is
                    // drawn inside the bottom of its own row and adds no height.
                    if (!s.rowRule.isNone())
                        canvas.fill(
                            QRectF(topLeft.x(), y - s.rowRule.width, d.width, s.rowRule.width), s.rowRule.color);
                }
                rowTops.append(y);

                // With fewer than two entries no row was painted, and there are no edges to draw.
                if (s.gridWidth <= 0 || rowTops.size() < 2)
                    return;
                // Lines centred on the cell edges, as a grid drawn over the cells.
                const double g = s.gridWidth;
                const double top = rowTops.constFirst(), bottom = rowTops.constLast();
                QList<QRectF> lines;
                for (double rowTop : rowTops)
                    lines.append(QRectF(topLeft.x() - g / 2, rowTop - g / 2, d.width + g, g));
                // The left edge of each column plus the table's right edge: three columns give
                // four vertical lines.
                QList<double> edges = d.colX;
                edges.append(d.width);
                for (double x : edges)
                    lines.append(QRectF(topLeft.x() + x - g / 2, top - g / 2, g, bottom - top + g));
                canvas.fillEach(lines, s.gridColor);
            }

            // Cuts only between rows, never inside one. With a header of 20, rows of 15 and 60
            // available, 20 + 15 + 15 = 50 fits and a third row would not, so two rows stay.
            bool split(double available, bool atPageTop, LaidPtr &first, LaidPtr &rest) const override
            {
                const TableLaidData &d = *m_data;
                // The header is counted before any row. If it fits but the first row does not, n
                // stays 0 and, unless at a page top, the table is not cut, so the header is not
                // left alone at the foot of a page.
                double used = m_withHeader && d.header ? d.header->height : 0;
                int n = 0;
                for (int i = m_from; i < m_to; ++i) {
                    if (used + d.rows[size_t(i)].height > available + epsilon)
                        break;
                    used += d.rows[size_t(i)].height;
                    ++n;
                }
                // A row that does not fit even at the top of a page is taken anyway, or the table
                // could not get past it.
                if (n == 0 && atPageTop)
                    n = 1;
                if (n == 0 || m_from + n >= m_to)
                    return false;
                // `first` keeps the header state of this piece. `rest` has a header only if the
                // table has one and its style repeats it; paint() and heightOf() then follow that
                // flag.
                first = std::make_shared<LaidTable>(m_data, m_from, m_from + n, m_withHeader);
                rest = std::make_shared<LaidTable>(m_data, m_from + n, m_to, d.header && d.style.repeatHeader);
                return true;
            }

        private:
            std::shared_ptr<const TableLaidData> m_data;
            int m_from, m_to;
            bool m_withHeader;
        };

        class TableNode : public Node {
        public:
            explicit TableNode(Table t)
                : m_table(std::move(t))
            {
            }

            LaidPtr layout(double width) const override
            {
                // Lays out all rows for this width in one go; page breaks later only pick ranges
                // from the result. The columns have to be settled first, since each cell is
                // wrapped to the width of its column.
                auto data = std::make_shared<TableLaidData>();
                data->style = m_table.style;
                const TableStyle &s = m_table.style;
                QList<std::pair<double, double>> specs;
                for (const TableColumn &c : m_table.columns)
                    specs.append({ c.width, c.flex });
                data->colW = resolveWidths(specs, width);
                double x = 0;
                for (double w : data->colW) {
                    // A running sum: widths 50, 100 and 30 give left edges 0, 50 and 150 and a
                    // total of 180.
                    data->colX.append(x);
                    x += w;
                }
                data->width = x;
                const double padH = s.cellPadding.left() + s.cellPadding.right();
                const double padV = s.cellPadding.top() + s.cellPadding.bottom();

                // Cells are wrapped to the column width less the horizontal padding. The row is as
                // high as its tallest cell plus the vertical padding, so a row of empty blocks
                // still has the height of the padding.
                auto layRow = [&](const QList<Block> &cells) {
                    TableRowLaid r;
                    double h = 0;
                    for (qsizetype c = 0; c < data->colW.size(); ++c) {
                        LaidPtr laid;
                        if (c < cells.size() && cells[c].node) {
                            laid = cells[c].node->layout(std::max(0.0, data->colW[c] - padH));
                            h = std::max(h, laid->height);
                        }
                        r.cells.append(laid);
                    }
                    r.height = h + padV;
                    return r;
                };

                if (s.showHeader) {
                    QList<Block> cells;
                    // A column without a header alignment of its own uses that of its body. The 0
                    // sets no line limit, so a long heading wraps and makes the header taller.
                    for (const TableColumn &c : m_table.columns)
                        cells.append(pdf::text(c.header, s.header, c.headerAlign.value_or(c.align), 0));
                    data->header = layRow(cells);
                }
                // Body texts in the body style, each laid out once per
                // column: a text that comes again (a date, a customer, 0.00)
                // shares the first one's lines.
                const QFont bodyFont = fonts::font(s.body);
                // One map for each column, because width and alignment differ between columns and
                // both shape the lines. Rows can share a piece since painting does not alter it
                // and the position is passed in each time.
                std::vector<QHash<QString, LaidPtr>> laidTexts(size_t(data->colW.size()));
                auto layBodyText = [&](qsizetype c, const QString &value) {
                    // For a text not seen before, operator[] enters a null pointer, and through
                    // the reference the new layout is stored straight in the map.
                    LaidPtr &laid = laidTexts[size_t(c)][value];
                    if (!laid)
                        laid = layText(paragraphText(value), {}, s.body, bodyFont, m_table.columns[c].align, 0,
                            std::max(0.0, data->colW[c] - padH));
                    return laid;
                };
                data->rows.reserve(size_t(m_table.rows.size()));
                for (const TableRow &row : m_table.rows) {
                    TableRowLaid r;
                    double h = 0;
                    // Runs over the columns, not over the cells: a short row is filled up with
                    // empty texts, and cells beyond the last column are ignored.
                    for (qsizetype c = 0; c < data->colW.size(); ++c) {
                        LaidPtr laid;
                        if (c >= row.size())
                            laid = layBodyText(c, QString());
                        else if (row[c].block)
                            laid = row[c].block->node ? row[c].block->node->layout(std::max(0.0, data->colW[c] - padH))
                                                      : nullptr;
                        else
                            laid = layBodyText(c, row[c].textValue.value_or(QString()));
                        // A block without a node leaves the cell null: it adds no height, and
                        // paint() passes over it.
                        if (laid)
                            h = std::max(h, laid->height);
                        r.cells.append(laid);
                    }
                    r.height = h + padV;
                    data->rows.push_back(std::move(r));
                }
                const int count = int(data->rows.size());
                // The first piece covers all rows; split() makes narrower ranges from it.
                return std::make_shared<LaidTable>(std::move(data), 0, count, s.showHeader);
            }

        private:
            Table m_table;
        };

    } // namespace

    // Gives a one-pixel image, built on the first call and kept until the program ends, so a
    // QTextLayout may go on referring to it.
    QPaintDevice *measureDevice()
    {
        // Only the resolution matters for measuring: the same as the writer's.
        static QImage device = [] {
            QImage img(1, 1, QImage::Format_ARGB32);
            // QImage takes its resolution in dots per metre, and an inch is 0.0254 m: 300 dpi, for
            // example, would give 11811.
            const int dotsPerMeter = qRound(resolutionDpi / 0.0254);
            img.setDotsPerMeterX(dotsPerMeter);
            img.setDotsPerMeterY(dotsPerMeter);
            return img;
        }();
        return &device;
    }

    void Canvas::fill(const QRectF &pt, const QColor &color)
    {
        // Callers may pass strips that have shrunk to nothing, as frame() does for the sides when
        // the border takes up half the height.
        if (pt.isEmpty() || color.alpha() == 0)
            return;
        m_painter.fillRect(dev(pt), color);
    }

    void Canvas::fillEach(const QList<QRectF> &pt, const QColor &color)
    {
        if (color.alpha() == 0)
            return;
        // Each rectangle filled on its own, as fill() does, with the pen and
        // brush set once for all of them.
        const QPen pen = m_painter.pen();
        const QBrush brush = m_painter.brush();
        // Without a pen drawRect() adds no outline, so each rectangle covers just its own area.
        // The previous pen and brush are put back at the end.
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(color);
        for (const QRectF &r : pt)
            if (!r.isEmpty())
                m_painter.drawRect(dev(r));
        m_painter.setBrush(brush);
        m_painter.setPen(pen);
    }

    void Canvas::frame(const QRectF &pt, const Border &border)
    {
        if (border.isNone())
            return;
        // A strip takes at most half of the box, so opposite ones can meet but not overlap: a
        // 3-point border on a box of 10 by 4 is drawn 2 points thick.
        const double w = std::min({ border.width, pt.width() / 2, pt.height() / 2 });
        fill(QRectF(pt.left(), pt.top(), pt.width(), w), border.color);
        fill(QRectF(pt.left(), pt.bottom() - w, pt.width(), w), border.color);
        // The side strips start below the top one and end above the bottom one, so each corner is
        // painted once; a translucent colour would otherwise come out darker there.
        fill(QRectF(pt.left(), pt.top() + w, w, pt.height() - 2 * w), border.color);
        fill(QRectF(pt.right() - w, pt.top() + w, w, pt.height() - 2 * w), border.color);
    }

    void Canvas::setClip(const QRectF &pt)
    {
        // Inside a clip already set, the new one can only narrow it, so a row nested in a cell
        // cannot draw past that cell. The clip stays in force until the caller's restore().
        m_painter.setClipRect(dev(pt), m_painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    }

    LaidPtr layoutOf(const Block &block, double width)
    {
        // An empty block counts as a space of height 0, so heightAt() can read the height without
        // a test for null.
        if (!block.node)
            return std::make_shared<LaidSpace>(0);
        return block.node->layout(width);
    }

    // LaidSpace is in an unnamed namespace, so code elsewhere has to get its empty pieces through
    // this function.
    LaidPtr spaceOf(double height)
    {
        return std::make_shared<LaidSpace>(height);
    }

} // namespace detail

using namespace detail;

Block::Block() = default;

Block::Block(std::shared_ptr<const detail::Node> n)
    : node(std::move(n))
{
}

// Does the complete layout and throws it away, so measuring a long table costs as much as laying
// it out for placing.
double Block::heightAt(double width) const
{
    return layoutOf(*this, width)->height;
}

// The single span repeats the bold and italic of the style, so TextNode::layout() makes no format
// range for it.
Block text(const QString &content, const TextStyle &style, Align align, int maxLines)
{
    return Block(std::make_shared<TextNode>(
        QList<Span> { Span { content, style.bold, style.italic, std::nullopt } }, style, align, maxLines));
}

// Each span states its own bold and italic. A span without a colour takes the one in `style`,
// which also supplies the font for all of them.
Block rich(const QList<Span> &spans, const TextStyle &style, Align align, int maxLines)
{
    return Block(std::make_shared<TextNode>(spans, style, align, maxLines));
}

// Can be cut at a page break, between children or inside one that allows it; keepTogether() builds
// the same node with the flag that forbids this.
Block column(const QList<Block> &children, double spacing)
{
    return Block(std::make_shared<StackNode>(children, spacing, false));
}

Block keepTogether(const QList<Block> &children, double spacing)
{
    return Block(std::make_shared<StackNode>(children, spacing, true));
}

Block spacer(double height)
{
    return Block(std::make_shared<SpaceNode>(height));
}

Block rule(double thickness, const QColor &color, double bandHeight)
{
    return Block(std::make_shared<RuleNode>(thickness, color, bandHeight));
}

// Only the padding is set here, so the child is laid out in the width less the left and right
// padding, and the other style fields keep their defaults.
Block padded(const Block &child, const QMarginsF &padding)
{
    BoxStyle style;
    style.padding = padding;
    return box(child, style);
}

Block row(const QList<Cell> &cells, Align align, VAlign valign)
{
    return Block(std::make_shared<RowNode>(cells, align, valign));
}

double textWidth(const QString &content, const TextStyle &style)
{
    // Uses the same font source and device as the layouts and converts to points, so the result
    // can serve as a cell width, as in labelValue().
    const QFontMetricsF metrics(fonts::font(style), measureDevice());
    return metrics.horizontalAdvance(content) / unitsPerPoint;
}

Block labelValue(
    const QString &label, const QString &value, const TextStyle &labelStyle, std::optional<TextStyle> valueStyle)
{
    const TextStyle vs = valueStyle.value_or(labelStyle);
    // The value keeps its own width (a hair more, against rounding); the
    // label takes the rest. Without a value there is no gap: a cell of width
    // 0 would be a flexible one and take half the line from the label.
    const double valueWidth = std::ceil(textWidth(value, vs) * 100 + 1) / 100;
    // Both sides are limited to one line: a label too long for its cell loses its end instead of
    // making the row taller.
    QList<Cell> cells { flex(1, text(label, labelStyle, Align::Left, 1)) };
    if (!value.isEmpty())
        cells << gap(4);
    cells << fixed(valueWidth, text(value, vs, Align::Right, 1));
    return row(cells);
}

Block box(const Block &child, const BoxStyle &style)
{
    return Block(std::make_shared<BoxNode>(child, style));
}

// The child is laid out in `width`, or in the space offered if that is less, and `align` moves the
// result within that space.
Block placed(const Block &child, double width, Align align)
{
    BoxStyle style;
    style.width = width;
    style.align = align;
    return box(child, style);
}

Block image(const QImage &picture, double maxWidth, double maxHeight, Align align, bool upscale)
{
    // A null picture gives an empty block, which a column leaves out together with its spacing.
    if (picture.isNull())
        return Block();
    return Block(std::make_shared<ImageNode>(picture, maxWidth, maxHeight, align, upscale));
}

Block custom(double height, std::function<void(QPainter &, const QSizeF &)> paint)
{
    return Block(std::make_shared<CustomNode>(height, std::move(paint)));
}

// The node keeps its own copy of the table, so the caller can go on changing or reusing `t`
// afterwards.
Block table(const Table &t)
{
    return Block(std::make_shared<TableNode>(t));
}

} // namespace pdf
