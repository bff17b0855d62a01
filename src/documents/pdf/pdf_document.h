// The layout layer every PDF of the program is drawn with: a page format, a
// flow of blocks (text, rows, tables, images, boxes, rules, barcodes) laid
// out top to bottom, and the bytes of the PDF that comes out. QtGui only
// (QPdfWriter + QPainter); a QGuiApplication must exist (fonts).
//
// Usage:
//
//   using namespace pdf;
//   Document doc(PageFormat::letter(32));          // or PageFormat::roll(mm(75), h, mm(3))
//   const TextStyle base = TextStyle::noto(10);     // Helvetica 10 black when not given
//   doc.add(text("FACTURA", base.sized(18).bolded().colored(secondary), Align::Right));
//   doc.add(row({ fixed(328.8, column({ text(razon, base.bolded()), text(rtn, base) })),
//                 gap(10),
//                 fixed(209.2, text("Fecha: ...", base, Align::Right)) }));
//   Table t;
//   t.columns = { { "Código", 50 }, { "Producto", 0, 1 }, { "Total", 75, 0, Align::Right } };
//   t.style.header = base.sized(9).bolded().colored(Qt::white);
//   t.style.headerBackground = secondary;
//   t.rows.append({ "A1", column({ text(name, base.sized(9)), text(desc, base.sized(8)) }), "10.00" });
//   doc.add(table(t));                              // header row repeats on every page
//   doc.add(keepTogether({ ...closing blocks... }));  // never split across pages
//   doc.add(box(column({...}), BoxStyle{ .border = Border::all(0.5), .padding = uniform(8),
//                                        .width = 420, .align = Align::Right }));
//   RenderedPdf out = doc.render();                 // out.bytes, out.pageSizes
//
// All lengths are PDF points (1/72 inch); mm() converts millimetres. Text is
// measured with the same font objects, at the same resolution, as it is
// drawn, so wrapping in the PDF is what the layout computed. Blocks are cheap
// values (shared, immutable) and can be reused in several places.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace pdf {

constexpr double mm(double millimetres)
{
    return millimetres * 72.0 / 25.4;
}

inline QMarginsF uniform(double all)
{
    return QMarginsF(all, all, all, all);
}

// 0xFFE0E0E0: the grey of every box border and table grid of the documents.
inline QColor borderGrey()
{
    return QColor::fromRgba(0xFFE0E0E0u);
}

enum class Align { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

// A solid border of the same side on all four edges. width 0 draws nothing.
struct Border {
    double width = 0;
    QColor color = borderGrey();

    static Border all(double width, QColor color = borderGrey()) { return Border { width, color }; }
    static Border none() { return Border {}; }
    bool isNone() const { return width <= 0 || color.alpha() == 0; }
};

// Font families the documents name. "Helvetica" and "Courier" are drawn with
// the metric-compatible Liberation Sans / Liberation Mono, embedded; see
// pdf_fonts.h.
inline const QString familyHelvetica = QStringLiteral("Helvetica");
inline const QString familyCourier = QStringLiteral("Courier");
inline const QString familyNotoSans = QStringLiteral("Noto Sans");

struct TextStyle {
    QString family = familyHelvetica;
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    QColor color = Qt::black;

    static TextStyle helvetica(double size = 10, bool bold = false) { return { familyHelvetica, size, bold }; }
    static TextStyle courier(double size = 10, bool bold = false) { return { familyCourier, size, bold }; }
    static TextStyle noto(double size = 10, bool bold = false) { return { familyNotoSans, size, bold }; }

    // Copies with one property changed, for chaining: base.sized(9).bolded().
    TextStyle sized(double s) const
    {
        auto c = *this;
        c.size = s;
        return c;
    }
    TextStyle bolded(bool b = true) const
    {
        auto c = *this;
        c.bold = b;
        return c;
    }
    TextStyle italicized(bool i = true) const
    {
        auto c = *this;
        c.italic = i;
        return c;
    }
    TextStyle colored(const QColor &col) const
    {
        auto c = *this;
        c.color = col;
        return c;
    }
};

// A part of a rich paragraph: the paragraph's style with these changes.
struct Span {
    QString text;
    bool bold = false;
    bool italic = false;
    std::optional<QColor> color = std::nullopt;
};

namespace detail {
    class Node;
}

// One piece of content. Build blocks with the free functions below.
class Block {
public:
    Block(); // an empty block: no height, draws nothing
    // The height this block takes when laid out `width` points wide (as on
    // one page: nothing split).
    double heightAt(double width) const;

    std::shared_ptr<const detail::Node> node;
    explicit Block(std::shared_ptr<const detail::Node> n);
};

// --- Text -----------------------------------------------------------------
// A paragraph that wraps at word boundaries (a word longer than the line is
// broken inside). "\n" starts a new line. maxLines > 0 keeps only the first
// lines (the rest is dropped, like a clip). An empty text still takes one
// line's height (as a blank line would); use Block() for nothing at all.
Block text(const QString &content, const TextStyle &style = {}, Align align = Align::Left, int maxLines = 0);
// A paragraph made of spans (bold/italic/colour runs) wrapped as one text.
Block rich(const QList<Span> &spans, const TextStyle &style = {}, Align align = Align::Left, int maxLines = 0);

// The width of `content` on one line in `style`, in points.
double textWidth(const QString &content, const TextStyle &style);

// --- Layout ---------------------------------------------------------------
// Children stacked top to bottom, `spacing` between them. A page break may
// fall between children (and inside a splittable child).
Block column(const QList<Block> &children, double spacing = 0);
// Like column, but never split across pages: moved whole to the next page
// when it does not fit (drawn clipped only when taller than a whole page).
Block keepTogether(const QList<Block> &children, double spacing = 0);
// Empty vertical space.
Block spacer(double height);
// A horizontal rule `thickness` thick, centred in a band `bandHeight` tall
// (at least the thickness) across the full width.
Block rule(double thickness = 1, const QColor &color = Qt::black, double bandHeight = 0);
// Space around a block.
Block padded(const Block &child, const QMarginsF &padding);

// A cell of a row: a fixed width in points, or a share of the width the
// fixed cells leave (flex). A cell with neither takes flex 1.
struct Cell {
    Block content;
    double width = 0;
    double flex = 0;
};
inline Cell fixed(double width, const Block &content)
{
    return Cell { content, width, 0 };
}
inline Cell flex(double share, const Block &content)
{
    return Cell { content, 0, share };
}
inline Cell gap(double width)
{
    return Cell { Block(), width, 0 };
}

// Cells side by side. When only fixed cells are given and they need less than
// the width, `align` places the group (Right: against the right edge). Cells
// are aligned vertically by `valign`. A row is never split across pages.
Block row(const QList<Cell> &cells, Align align = Align::Left, VAlign valign = VAlign::Top);
// A label at the left and a value at the right of the full width, on one
// line each (the label takes what the value leaves and is clipped).
Block labelValue(const QString &label, const QString &value, const TextStyle &labelStyle = {},
    std::optional<TextStyle> valueStyle = std::nullopt);

struct BoxStyle {
    Border border;
    std::optional<QColor> background = std::nullopt;
    QMarginsF padding {}; // inside the border
    double width = 0; // 0: the full width available; else this width (at most the available)
    Align align = Align::Left; // where a narrower box sits
};
// A child inside padding, a border and a background. Never split.
Block box(const Block &child, const BoxStyle &style);
// A block laid out `width` wide and placed by `align` (a box without border).
Block placed(const Block &child, double width, Align align);

// --- Pictures ---------------------------------------------------------------
// The image scaled to fit in maxWidth × maxHeight (0: unbounded) with its
// aspect kept, placed by `align`. Without `upscale` a smaller image keeps its
// own size, one pixel to a point. A null image gives an empty block.
Block image(
    const QImage &picture, double maxWidth, double maxHeight = 0, Align align = Align::Left, bool upscale = true);

// A Code 128 barcode (through libzint) of `data`, bars filling width × height
// (quiet zones included), placed by `align`; with `humanReadable` the data is
// printed under the bars (Courier 8). Data that cannot be encoded keeps the
// space and draws nothing (see canEncodeCode128).
Block code128(const QString &data, double width, double height, Align align = Align::Left, bool humanReadable = false);
bool canEncodeCode128(const QString &data);

// Drawing of one's own, in points, with the painter's origin at the block's
// top-left (text should go through the text blocks). Never split.
Block custom(double height, std::function<void(QPainter &, const QSizeF &)> paint);

// --- Tables -----------------------------------------------------------------
struct TableColumn {
    QString header;
    double width = 0; // fixed points; 0 with flex 0 means flex 1
    double flex = 0;
    Align align = Align::Left; // body cells written as text
    std::optional<Align> headerAlign = std::nullopt; // the header cell; `align` when not given
};

struct TableStyle {
    TextStyle header = TextStyle::helvetica(9, true);
    TextStyle body = TextStyle::helvetica(9);
    std::optional<QColor> headerBackground = std::nullopt;
    std::optional<QColor> rowBackground = std::nullopt;
    double gridWidth = 0.5; // lines around and between all cells; 0: none
    QColor gridColor = borderGrey();
    QMarginsF cellPadding = uniform(4);
    bool showHeader = true;
    bool repeatHeader = true; // on every page the table continues on
    VAlign valign = VAlign::Top;
    // A line along the bottom edge of every body row, inside the row, drawn
    // before the grid; none by default.
    Border rowRule = Border::none();
};

// A body cell: a text (drawn in the body style with the column's alignment,
// wrapping) or any block.
struct TableCell {
    TableCell(const QString &t)
        : textValue(t)
    {
    }
    TableCell(const char *t)
        : textValue(QString::fromUtf8(t))
    {
    }
    TableCell(const Block &b)
        : block(b)
    {
    }
    std::optional<QString> textValue;
    std::optional<Block> block;
};
using TableRow = QList<TableCell>;

struct Table {
    QList<TableColumn> columns;
    QList<TableRow> rows; // a row shorter than the columns leaves the rest empty
    TableStyle style;
};
// Split between rows across pages (a row is never cut), with the header row
// again at the top of each continued part when repeatHeader is on.
Block table(const Table &t);

// --- Pages and output -------------------------------------------------------
enum class PageMode {
    Paginate, // as many pages of the format's size as the content needs
    SinglePage, // one page of the format's size; what does not fit is cut off
    GrowPage, // one page; its height grows past the format's to fit the content
};

struct PageFormat {
    QSizeF size; // points (written rounded to whole points)
    QMarginsF margins; // points
    PageMode mode = PageMode::Paginate;

    static PageFormat letter(double margin = 32, PageMode mode = PageMode::Paginate)
    {
        return { QSizeF(612, 792), uniform(margin), mode };
    }
    // A roll page: width and height in points (mm() for millimetres); a
    // height of 0 with GrowPage makes the height exactly the content's.
    static PageFormat roll(double width, double height, double margin, PageMode mode = PageMode::GrowPage)
    {
        return { QSizeF(width, height), uniform(margin), mode };
    }
};

struct RenderedPdf {
    QByteArray bytes;
    QList<QSizeF> pageSizes; // points, as written (whole points)
    int pageCount() const { return int(pageSizes.size()); }
};

class Document {
public:
    explicit Document(PageFormat format);

    // Appends a block to the flow; returns *this for chaining.
    Document &add(const Block &block);
    Document &add(const QList<Block> &blocks);
    Document &setTitle(const QString &title);

    const PageFormat &format() const { return m_format; }
    // Height of the whole flow at the content width (no page breaks).
    double contentHeight() const;

    // Lays the flow out and writes the PDF.
    RenderedPdf render() const;

private:
    PageFormat m_format;
    QString m_title;
    QList<Block> m_blocks;
};

} // namespace pdf
