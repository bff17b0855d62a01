// The one busy mark of the program: an indeterminate bar, `width` pixels at
// most, in the palette's colours (so it reads in both themes); a page that
// is only waiting shows it centred (busy_indicator::page). Where a bar has
// no room (inside a button) the same wait is a small turning ring,
// BusyRing; a delegate or a photo box that paints its own wait draws that
// ring with paintRing.
#pragma once

#include <QColor>
#include <QProgressBar>
#include <QTimer>

class QPainter;
class QRect;

class BusyIndicator : public QProgressBar {
    Q_OBJECT
public:
    explicit BusyIndicator(const QString &name, int width = 160, QWidget *parent = nullptr);
};

// A turning ring of `size` px in `color` (the palette's highlight when
// invalid), shown and turning only while running; it takes no clicks.
class BusyRing : public QWidget {
    Q_OBJECT
public:
    explicit BusyRing(const QString &name, const QColor &color = QColor(), QWidget *parent = nullptr, int size = 22);
    void setRunning(bool running);
    bool isRunning() const { return m_timer.isActive(); }
    // The ring's colour from now on (the palette's highlight when invalid).
    void setColor(const QColor &color);
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    QTimer m_timer;
    int m_phase = 0;
};

namespace busy_indicator {

// An empty page with the busy mark in its middle.
QWidget *page(const QString &name, int width = 160, QWidget *parent = nullptr);
// A ring of three quarters turned by `phase` (0..359 degrees) inside `rect`,
// in `color` (the palette's highlight when invalid).
void paintRing(QPainter &painter, const QRect &rect, int phase, const QColor &color = QColor());

} // namespace busy_indicator
