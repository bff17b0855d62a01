#include "screens/inicio/inicio_charts.h"

#include "ui/theme.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QPieSeries>
#include <QPieSlice>
#include <QToolTip>

#include <cmath>

#include <algorithm>

namespace inicio_charts {

namespace {

    QChartView *viewOf(QChart *chart, int height, QWidget *parent)
    {
        chart->legend()->hide();
        chart->setBackgroundVisible(false);
        chart->setMargins(QMargins(0, 0, 0, 0));
        chart->setAnimationOptions(QChart::SeriesAnimations);
        chart->setAnimationDuration(150);
        auto *view = new QChartView(chart, parent);
        view->setRenderHint(QPainter::Antialiasing);
        view->setFixedHeight(height);
        view->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
        return view;
    }

    // 1, 2 or 5 times a power of ten, at least `raw`.
    double niceStep(double raw)
    {
        const double power = std::pow(10.0, std::floor(std::log10(raw)));
        for (double factor : { 1.0, 2.0, 5.0, 10.0 }) {
            if (factor * power >= raw)
                return factor * power;
        }
        return 10 * power;
    }

} // namespace

QWidget *ventasBarChart(const inicio::BarChartData &data, bool compact, QWidget *parent)
{
    auto *set = new QBarSet(QStringLiteral("Ventas"));
    set->setColor(inicio::colors::indigo);
    set->setBorderColor(inicio::colors::indigo);
    double top = 0;
    for (double total : data.totals) {
        set->append(total);
        top = std::max(top, total);
    }
    auto *series = new QBarSeries;
    series->append(set);
    // Bars of about 10 or 14 pixels on a chart that fills the card.
    const int n = std::max<int>(1, int(data.totals.size()));
    series->setBarWidth(std::clamp((compact ? 10.0 : 14.0) * n / 600.0 * 2.0, 0.15, 0.8));

    auto *chart = new QChart;
    chart->addSeries(series);
    // The bars stand at 0, 1, 2...; only the labelled ones name their day, at
    // their own bar: a label gets the room of the bars up to the next one
    // rather than that of one bar, where it would be cut to "01...".
    auto *x = new QCategoryAxis;
    x->setRange(-0.5, n - 0.5);
    x->setStartValue(-0.5);
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (int i = 0; i < data.labels.size(); ++i) {
        if (!data.labels[i].isEmpty())
            x->append(data.labels[i], i);
    }
    // The program's own font: a font without a family is the system's
    // default, a serif where no sans-serif is configured.
    x->setLabelsFont(theme::appFont(11));
    x->setGridLineVisible(true);
    // The left axis at round intervals, each value in the compact figure form.
    auto *y = new QCategoryAxis;
    const double step = niceStep(top > 0 ? top / 4 : 1);
    const int ticks = int(std::ceil((top > 0 ? top : 1) / step));
    y->setRange(0, ticks * step);
    y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (int i = 0; i <= ticks; ++i)
        y->append(inicio::compactFigure(i * step), i * step);
    y->setLabelsFont(theme::appFont(11));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);

    const QStringList tooltips = data.tooltips;
    QObject::connect(series, &QBarSeries::hovered, series, [tooltips](bool on, int index, QBarSet *) {
        if (on && index >= 0 && index < tooltips.size())
            QToolTip::showText(QCursor::pos(), tooltips[index]);
        else
            QToolTip::hideText();
    });
    auto *view = viewOf(chart, compact ? 220 : 280, parent);
    view->setObjectName(QStringLiteral("ventasChart"));
    return view;
}

QWidget *ingresosEgresosRing(
    double ingresos, double egresos, const inicio::RingData &ring, bool compact, QWidget *parent)
{
    auto *series = new QPieSeries;
    const double radius = compact ? 56 : 70;
    const double hole = compact ? 32 : 40;
    QPieSlice *in = series->append(ring.ingresosShare, ingresos);
    QPieSlice *out = series->append(ring.egresosShare, egresos);
    in->setColor(inicio::colors::green);
    out->setColor(inicio::colors::redAccent);
    for (QPieSlice *slice : { in, out }) {
        slice->setLabelVisible(true);
        slice->setLabelPosition(QPieSlice::LabelInsideNormal);
        slice->setLabelColor(Qt::white);
        slice->setLabelFont(theme::appFont(12, QFont::Bold));
        slice->setBorderColor(Qt::white);
        slice->setBorderWidth(2);
    }
    const int height = compact ? 180 : 220;
    series->setPieSize(std::min(1.0, 2 * radius / height));
    series->setHoleSize(hole / radius * series->pieSize());
    auto *chart = new QChart;
    chart->addSeries(series);
    auto *view = viewOf(chart, height, parent);
    view->setObjectName(QStringLiteral("ingresosEgresosChart"));
    return view;
}

} // namespace inicio_charts
