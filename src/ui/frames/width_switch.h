// Tells a screen which width band a widget is in: given thresholds such as
// {800} or {600, 960}, the band is how many of them the widget's own width
// reaches, and bandChanged fires only when a resize crosses one, so a screen
// rearranges itself on a crossing and not on every pixel.
#pragma once

#include <QList>
#include <QObject>

class QWidget;

class WidthSwitch : public QObject {
    Q_OBJECT
public:
    // Watches `widget` (and lives as long as it does, as its child).
    WidthSwitch(QWidget *widget, QList<int> thresholds);

    // 0 below the first threshold, 1 from the first up to the second, ...
    int band() const { return m_band; }
    // At or above the last threshold (the "wide" layout of a one-threshold switch).
    bool isWide() const { return m_band == int(m_thresholds.size()); }
    const QList<int> &thresholds() const { return m_thresholds; }
    // The band a given width falls into.
    int bandFor(int width) const;

signals:
    void bandChanged(int band);
    void wideChanged(bool wide);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update(int width);

    QWidget *m_widget;
    QList<int> m_thresholds;
    int m_band = 0;
};
