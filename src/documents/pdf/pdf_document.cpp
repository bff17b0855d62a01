/*
 * Collects blocks into one flow and turns it into PDF bytes. Rendering has two phases: the flow is
 * first laid out as a single column and divided into planned pages according to the page mode,
 * then each plan is painted through one QPdfWriter into a memory buffer. Fonts are registered
 * before any measuring, since heights and page breaks depend on them. Both phases work in points
 * from the same format and margins, and rendering leaves the document unchanged.
 */
#include "documents/pdf/pdf_document.h"

#include "documents/pdf/pdf_fonts.h"
#include "documents/pdf/pdf_nodes.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace pdf {

using namespace detail;

namespace {

    // QPdfWriter keeps page sizes in whole points; say so here rather than let a
    // fuzzy match turn a roll into the nearest standard paper.
    QPageSize pageSizeOf(QSizeF pt)
    {
        // Rounds to the nearest point with a floor of 1: a 75 mm roll is 212.6 points and becomes
        // 213.
        const QSizeF whole(std::max(1.0, std::round(pt.width())), std::max(1.0, std::round(pt.height())));
        return QPageSize(whole, QPageSize::Point, QString(), QPageSize::ExactMatch);
    }

    struct PlannedPage {
        QSizeF size;
        LaidPtr content;
    };

} // namespace

Document::Document(PageFormat format)
    : m_format(std::move(format))
{
}

Document &Document::add(const Block &block)
{
    // Blocks without a node are dropped, so m_blocks holds only blocks that have one.
    if (block.node)
        m_blocks.append(block);
    return *this;
}

Document &Document::add(const QList<Block> &blocks)
{
    for (const Block &b : blocks)
        add(b);
    return *this;
}

Document &Document::setTitle(const QString &title)
{
    m_title = title;
    return *this;
}

double Document::contentHeight() const
{
    fonts::ensureRegistered();
    const double width = m_format.size.width() - m_format.margins.left() - m_format.margins.right();
    // Uses the same column and content width as render(), with margins wider than the page clamped
    // to 0.
    return column(m_blocks).heightAt(std::max(0.0, width));
}

RenderedPdf Document::render() const
{
    fonts::ensureRegistered();
    const QMarginsF &m = m_format.margins;
    const double width = std::max(0.0, m_format.size.width() - m.left() - m.right());
    const double pageContent = std::max(1.0, m_format.size.height() - m.top() - m.bottom());
    LaidPtr flow = layoutOf(column(m_blocks), width);

    QList<PlannedPage> pages;
    switch (m_format.mode) {
    case PageMode::Paginate: {
        LaidPtr rest = flow;
        // Every split at a page top takes at least one unit, so this ends;
        // the bound only guards against a block that splits into nothing.
        for (int guard = 0; rest && guard < 100000; ++guard) {
            // The 0.01 absorbs rounding in summed heights: with 728 points of content height, a
            // remainder of 728.005 still fits instead of causing another page.
            if (rest->height <= pageContent + 0.01) {
                pages.append({ m_format.size, rest });
                break;
            }
            LaidPtr first, next;
            // Content that cannot be split goes whole onto this last page, and the clip set while
            // painting cuts whatever overflows.
            if (!rest->split(pageContent, true, first, next)) {
                pages.append({ m_format.size, rest });
                break;
            }
            pages.append({ m_format.size, first });
            rest = next;
        }
        break;
    }
    case PageMode::SinglePage:
        pages.append({ m_format.size, flow });
        break;
    case PageMode::GrowPage: {
        // Rounded up because pages are whole points and rounding down could cut the content.
        // Subtracting 0.01 first keeps 300.004 at 300 rather than 301.
        const double needed = std::ceil(flow->height + m.top() + m.bottom() - 0.01);
        pages.append({ QSizeF(m_format.size.width(), std::max(m_format.size.height(), needed)), flow });
        break;
    }
    }

    RenderedPdf out;
    QBuffer buffer(&out.bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope destroys the painter and writer before the buffer they write to is
        // closed.
        QPdfWriter writer(&buffer);
        writer.setResolution(resolutionDpi);
        writer.setCreator(QStringLiteral("marva"));
        if (!m_title.isEmpty())
            writer.setTitle(m_title);
        // The first page takes its layout when the painter begins, so this must come before it.
        // Writer margins are zero because the format's margins are applied by the clip and paint
        // origin below.
        writer.setPageLayout(
            QPageLayout(pageSizeOf(pages.constFirst().size), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter(&writer);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        Canvas canvas(painter);
        for (qsizetype i = 0; i < pages.size(); ++i) {
            const QPageSize size = pageSizeOf(pages[i].size);
            if (i > 0) {
                // A new layout applies to the page that newPage() starts, so it has to be set just
                // before that call.
                writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
                writer.newPage();
            }
            // Read back from the page size, so the reported sizes carry the rounding.
            const QSizeF pt = size.size(QPageSize::Point);
            out.pageSizes.append(pt);
            // Paired with the restore below so that one page's clip does not carry over to the
            // next.
            canvas.save();
            // What does not fit inside the margins is cut off there (a point
            // of slack keeps grid lines drawn on the content's edge whole).
            canvas.setClip(QRectF(m.left(), m.top(), std::max(0.0, pt.width() - m.left() - m.right()),
                std::max(0.0, pt.height() - m.top() - m.bottom()))
                               .adjusted(-1, -1, 1, 1));
            pages[i].content->paint(canvas, QPointF(m.left(), m.top()));
            canvas.restore();
        }
        painter.end();
    }
    buffer.close();
    return out;
}

} // namespace pdf
