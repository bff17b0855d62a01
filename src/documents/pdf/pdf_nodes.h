// Inside the layout layer: blocks lay out into measured pieces that can be
// painted and, for the flowing kinds, split at a page break. Not for use
// outside src/documents/pdf.
#pragma once

#include "documents/pdf/pdf_document.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPointF>
#include <QRectF>

#include <memory>

namespace pdf::detail {

// Device units per point: the PDF is written at 72 × this dots per inch so
// that fonts are laid out at a large pixel size (exact advances) while the
// layout itself works in points.
inline constexpr double unitsPerPoint = 100.0;
inline constexpr int resolutionDpi = 7200;

// The device texts are measured on; the same resolution as the PDF writer.
QPaintDevice *measureDevice();

// The painter of a page, taking points.
class Canvas {
public:
    explicit Canvas(QPainter &p)
        : m_painter(p)
    {
    }
    QPainter &painter() { return m_painter; }
    static QPointF dev(QPointF pt) { return pt * unitsPerPoint; }
    static QRectF dev(const QRectF &pt) { return QRectF(pt.topLeft() * unitsPerPoint, pt.size() * unitsPerPoint); }
    void fill(const QRectF &pt, const QColor &color);
    void fillEach(const QList<QRectF> &pt, const QColor &color); // as fill() of each, in order
    void frame(const QRectF &pt, const Border &border); // inside the rectangle
    void setClip(const QRectF &pt); // intersected with the current one
    void save() { m_painter.save(); }
    void restore() { m_painter.restore(); }

private:
    QPainter &m_painter;
};

class Laid;
using LaidPtr = std::shared_ptr<const Laid>;

// A block laid out at one width.
class Laid {
public:
    explicit Laid(double h)
        : height(h)
    {
    }
    virtual ~Laid() = default;
    virtual void paint(Canvas &canvas, QPointF topLeft) const = 0;
    // Cuts the piece so that `first` is at most `available` tall; false when
    // it cannot be cut usefully there. With atPageTop the first part takes at
    // least one unit (a line, a row, a child) even when it does not fit, so
    // that a page always makes progress.
    virtual bool split(double available, bool atPageTop, LaidPtr &first, LaidPtr &rest) const
    {
        (void)available;
        (void)atPageTop;
        (void)first;
        (void)rest;
        return false;
    }
    const double height;
};

class Node {
public:
    virtual ~Node() = default;
    virtual LaidPtr layout(double width) const = 0;
};

LaidPtr layoutOf(const Block &block, double width);
LaidPtr spaceOf(double height);

} // namespace pdf::detail
