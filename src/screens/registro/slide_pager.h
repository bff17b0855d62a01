// Pages side by side of which one fills the view: a drag of the mouse (or a
// swipe) moves between them, and setCurrentIndex slides to a page.
#pragma once

#include <QList>
#include <QWidget>

#include <chrono>

class QPropertyAnimation;

class SlidePager : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal offset READ offset WRITE setOffset)
public:
    explicit SlidePager(QWidget *parent = nullptr);

    void addPage(QWidget *page);
    int count() const { return int(m_pages.size()); }
    int currentIndex() const { return m_index; }
    QWidget *page(int index) const { return m_pages.value(index); }
    // Slides to the page (at once with a zero duration) with an ease-out curve.
    void setCurrentIndex(int index, std::chrono::milliseconds duration = std::chrono::milliseconds(280));

    qreal offset() const { return m_offset; }
    void setOffset(qreal offset);

signals:
    void currentChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void place();

    QList<QWidget *> m_pages;
    int m_index = 0;
    qreal m_offset = 0; // in pages: 1.5 is halfway between the second and the third
    QPropertyAnimation *m_slide = nullptr;
    bool m_dragging = false;
    int m_dragStartX = 0;
    qreal m_dragStartOffset = 0;
};
