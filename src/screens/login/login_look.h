// The login page's own look: a dark brand page whatever the theme, so its
// colours are its own rather than the theme's roles.
#pragma once

#include <QRect>
#include <QSize>

#include <algorithm>
#include <cmath>

namespace login_look {

// The text fields of the card and of the tenant dialog: light text on a
// dark, half-transparent box.
inline constexpr const char *fieldStyle = "QLineEdit {"
                                          " background-color: rgba(0, 0, 0, 138);"
                                          " color: white;"
                                          " border: 1px solid rgba(255, 255, 255, 110);"
                                          " border-radius: 12px;"
                                          " padding: 10px 12px;"
                                          " selection-background-color: #9400D3;"
                                          "}"
                                          "QLineEdit:focus { border: 2px solid rgba(255, 255, 255, 200); }";

// Qt's raster painting shares a fill of more than about a hundred rows out to
// its global thread pool: the login's first frame (the window's gradient,
// the card and its shadow) started eight threads for it, which a start-up
// waits for. Each fill here is made in bands of 64 rows, which stay on the
// painting thread.
inline constexpr int paintBand = 64;

template<class Fill> void inBands(const QRect &area, const Fill &fill)
{
    for (int y = area.top(); y <= area.bottom(); y += paintBand)
        fill(QRect(area.left(), y, area.width(), std::min(paintBand, area.bottom() + 1 - y)));
}

// How much of the pixel at (x, y) a rectangle of `size` with corners of
// `radius` covers (0 to 1), its edges on pixel borders: worked out rather than
// painted, as a path with antialiased corners is many spans a row, which the
// toolkit shares out to its threads however few the rows.
inline double roundedCoverage(int x, int y, const QSize &size, int radius)
{
    const double cx = x + 0.5, cy = y + 0.5;
    const double dx = cx < radius ? radius - cx : (cx > size.width() - radius ? cx - (size.width() - radius) : 0);
    const double dy = cy < radius ? radius - cy : (cy > size.height() - radius ? cy - (size.height() - radius) : 0);
    if (dx == 0 || dy == 0)
        return x >= 0 && y >= 0 && x < size.width() && y < size.height() ? 1.0 : 0.0;
    return std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5, 0.0, 1.0);
}

} // namespace login_look
