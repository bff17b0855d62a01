// Antialiased pictures of an outline worked out on the painting thread.
#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRect>

// How much of each pixel of `area` (logical coordinates, at `dpr`) `path`
// covers, by its own fill rule, as white of `alpha` on nothing (premultiplied).
// Worked out from the outline rather than filled by the toolkit: an
// antialiased fill of text makes more spans than its painting thread keeps,
// and the toolkit shares such a fill out to its thread pool. Each pixel row is
// sampled on 16 lines, each line covered exactly from edge to edge.
QImage outlineCoverage(const QPainterPath &path, const QRect &area, qreal dpr, int alpha);
