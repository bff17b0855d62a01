// The small turning ring a button shows in place of its icon while its
// request runs.
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

class BusyCircle : public QWidget {
    Q_OBJECT
public:
    explicit BusyCircle(QWidget *parent = nullptr, const QColor &color = Qt::white, int size = 22);

    // Shown and turning, or hidden and still.
    void setRunning(bool running);
    bool isRunning() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    QTimer m_timer;
    int m_angle = 0;
};
