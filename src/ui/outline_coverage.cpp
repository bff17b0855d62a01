/*
 * Scan-converts a path into an image. The path is flattened into polygons in pixel coordinates and
 * cut into edges that run downwards, each keeping its original direction. For each sample line the
 * crossings with those edges are sorted, and the spans the fill rule calls inside are added to one
 * row of float coverage, which then becomes pixels.
 */
#include "ui/outline_coverage.h"

#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <vector>

QImage outlineCoverage(const QPainterPath &path, const QRect &area, qreal dpr, int alpha)
{
    constexpr int lines = 16;
    const QSize size = area.size() * dpr;
    QTransform toPixels;
    // The last call acts first on a point, so this is (p - area.topLeft()) * dpr: with left 10 and
    // dpr 2, x 13 lands on pixel 6.
    toPixels.scale(dpr, dpr);
    toPixels.translate(-area.left(), -area.top());
    struct Edge {
        qreal x0, y0, x1, y1;
        int dir;
    };
    std::vector<Edge> edges;
    const auto addEdge = [&edges](const QPointF &a, const QPointF &b) {
        // Horizontal edges are dropped: no span needs them, and the slope below divides by y1 -
        // y0.
        if (a.y() < b.y())
            edges.push_back(Edge { a.x(), a.y(), b.x(), b.y(), 1 });
        else if (a.y() > b.y())
            edges.push_back(Edge { b.x(), b.y(), a.x(), a.y(), -1 });
    };
    for (const QPolygonF &polygon : path.toSubpathPolygons(toPixels)) {
        for (qsizetype i = 0; i + 1 < polygon.size(); ++i)
            addEdge(polygon.at(i), polygon.at(i + 1));
        // A subpath left open is closed, as a fill closes it.
        if (polygon.size() > 2)
            addEdge(polygon.last(), polygon.first());
    }
    const bool winding = path.fillRule() == Qt::WindingFill;
    std::vector<float> cover(size_t(size.width()) + 1);
    std::vector<std::pair<qreal, int>> crossings;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    for (int y = 0; y < size.height(); ++y) {
        std::fill(cover.begin(), cover.end(), 0.0f);
        bool any = false;
        for (int line = 0; line < lines; ++line) {
            const qreal sy = y + (line + 0.5) / lines;
            crossings.clear();
            for (const Edge &e : edges) {
                // Half-open, so a vertex where one edge ends and the next begins counts as one
                // crossing, not two.
                if (sy < e.y0 || sy >= e.y1)
                    continue;
                crossings.emplace_back(e.x0 + (sy - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir);
            }
            if (crossings.empty())
                continue;
            std::sort(crossings.begin(), crossings.end());
            int count = 0;
            for (size_t i = 0; i + 1 < crossings.size(); ++i) {
                count += crossings[i].second;
                // Every crossing adds 1 or -1, so the sum also has the parity that the odd-even
                // rule needs.
                if (winding ? count == 0 : count % 2 == 0)
                    continue;
                // Inside from this crossing to the next: each pixel gets the
                // part of the line it holds.
                const qreal from = std::clamp<qreal>(crossings[i].first, 0, size.width());
                const qreal to = std::clamp<qreal>(crossings[i + 1].first, 0, size.width());
                if (to <= from)
                    continue;
                any = true;
                const int first = int(from), last = std::min(int(to), size.width() - 1);
                // A span from 2.25 to 4.5 gives 0.75 to pixel 2, 1 to pixel 3 and 0.5 to pixel 4.
                // One ending at the right border counts its last pixel as full.
                if (first == last) {
                    cover[size_t(first)] += float(to - from);
                    continue;
                }
                cover[size_t(first)] += float(first + 1 - from);
                for (int x = first + 1; x < last; ++x)
                    cover[size_t(x)] += 1.0f;
                cover[size_t(last)] += float(to - last);
            }
        }
        if (!any)
            continue;
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Eight full lines of 16 at alpha 255 give 127.5, rounded to 128. Premultiplied white
            // has its alpha in all four channels.
            const int a = qRound(std::min(cover[size_t(x)] / lines, 1.0f) * alpha);
            row[x] = qRgba(a, a, a, a);
        }
    }
    return image;
}
