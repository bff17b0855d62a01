// The product title painted through a turning colour gradient, back and
// forth every 9 seconds. It animates only while it is on screen.
#pragma once

#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class AnimatedGradientTitle : public QWidget {
    Q_OBJECT
public:
    explicit AnimatedGradientTitle(const QString &text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // 0..1, the turn of the gradient (times 2 x 3.1416 radians).
    qreal value() const { return m_value; }
    bool isAnimating() const { return m_timer.isActive(); }
    QSize sizeHint() const override;
    // The whole title: a short window must not squeeze it away.
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The least change of value that is repainted (1/120 of the way: 3°).
    static constexpr qreal minVisibleStep = 1.0 / 120.0;
    // Forth and back, in milliseconds.
    static constexpr qint64 turnMs = 18000;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateRunning();

    QString m_text;
    QFont m_font;
    qreal m_value = 0;
    QPainterPath m_path;
    QRectF m_box; // the text's line
    QRect m_area; // the pictures' place: the line and a margin for the edge
    QImage m_shape; // the letters in white, on nothing
    QImage m_edge; // their faint light edge
    QImage m_frame; // the letters filled with the gradient, made anew each frame
    int m_pathHeight = -1;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_elapsedMs = 0; // of the turn, before the last start
    QPointer<QWidget> m_watchedWindow;
};
