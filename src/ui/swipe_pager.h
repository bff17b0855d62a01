// Pages side by side of which one fills the view. A drag of the mouse moves
// the strip with the pointer; let go, it turns the page when the drag went
// far enough (or was a quick flick, when allowed) and springs back
// otherwise. slideTo() and setCurrentIndex() slide to a page.
#pragma once

#include <QEasingCurve>
#include <QList>
#include <QWidget>

#include <chrono>
#include <optional>

class QPropertyAnimation;

class SwipePager : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal position READ position WRITE setPosition)
public:
    struct Options {
        std::chrono::milliseconds duration { 280 }; // of a slide to a page
        QEasingCurve easing { QEasingCurve::OutCubic };
        qreal turnAt = 0.2; // the part of the width a drag must cover to turn the page
        // A short quick drag (40 px or more, faster than 0.6 px a millisecond) turns it too.
        bool flick = false;
        // Past the first or the last page the strip follows the pointer at a
        // third of its pace (and springs back); otherwise it stops there.
        bool resistAtEnds = false;
        // The pages hold nothing to click: a press anywhere on them is the strip's.
        bool pagesTakeNoClicks = false;
        // The pager asks for the size its first page asks for.
        bool sizeOfFirstPage = false;
        // An open hand over the strip, closed while it is held.
        bool handCursor = false;
        // With the focus, Left and Right turn the pages.
        bool arrowKeys = false;
    };

    explicit SwipePager(Options options, QWidget *parent = nullptr);

    void addPage(QWidget *page);
    int count() const { return int(m_pages.size()); }
    int currentIndex() const { return m_index; }
    QWidget *page(int index) const { return m_pages.value(index); }

    // Slides to the page (clamped to the pages there are) over the options'
    // duration; at once with a zero duration or while the pager is hidden.
    void setCurrentIndex(int index, std::optional<std::chrono::milliseconds> duration = std::nullopt);
    void slideTo(int index) { setCurrentIndex(index); }

    // Where the strip stands: 1.5 is halfway from the second page to the third.
    qreal position() const { return m_position; }
    void setPosition(qreal position);
    QPropertyAnimation *slide() const { return m_slide; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The current page changed, by a drag or by a call.
    void currentChanged(int index);
    // A drag of the user's settled on another page.
    void swiped(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void place();

    Options m_options;
    QList<QWidget *> m_pages;
    int m_index = 0;
    qreal m_position = 0;
    QPropertyAnimation *m_slide = nullptr;
    std::optional<QPointF> m_pressAt;
    qreal m_pressPosition = 0;
    qint64 m_pressTime = 0;
};
