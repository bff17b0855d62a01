// The charts module (see charts_module_api.h): the dashboard's charts drawn
// with QtCharts. Built as a library of its own; it uses nothing of the
// program but the interface.
#include "modules/charts_module_api.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QPieSeries>
#include <QPieSlice>
#include <QToolTip>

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
    // Over the card's own fill, with no frame; no style sheet for it, as one
    // makes the view and the chart inside go through the sheet's machinery.
    view->setFrameShape(QFrame::NoFrame);
    view->setBackgroundBrush(Qt::NoBrush);
    view->setAttribute(Qt::WA_TranslucentBackground);
    view->viewport()->setAutoFillBackground(false);
    return view;
}

class ModuleImpl : public charts_module::Module {
public:
    QWidget *bars(const charts_module::Bars &data, QWidget *parent) override
    {
        auto *set = new QBarSet(QStringLiteral("Ventas"));
        set->setColor(data.color);
        set->setBorderColor(data.color);
        for (double total : data.totals)
            set->append(total);
        auto *series = new QBarSeries;
        series->append(set);
        series->setBarWidth(data.barWidth);

        auto *chart = new QChart;
        chart->addSeries(series);
        // The bars stand at 0, 1, 2...; only the labelled ones name their day,
        // at their own bar: a label gets the room of the bars up to the next
        // one rather than that of one bar, where it would be cut to "01...".
        const int n = std::max<int>(1, int(data.totals.size()));
        auto *x = new QCategoryAxis;
        x->setRange(-0.5, n - 0.5);
        x->setStartValue(-0.5);
        x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        for (int i = 0; i < data.labels.size(); ++i) {
            if (!data.labels[i].isEmpty())
                x->append(data.labels[i], i);
        }
        x->setLabelsFont(data.labelsFont);
        x->setGridLineVisible(true);
        auto *y = new QCategoryAxis;
        y->setRange(0, data.ticks.isEmpty() ? 1 : data.ticks.last());
        y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        for (int i = 0; i < data.ticks.size() && i < data.tickLabels.size(); ++i)
            y->append(data.tickLabels[i], data.ticks[i]);
        y->setLabelsFont(data.labelsFont);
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
        return viewOf(chart, data.height, parent);
    }

    QWidget *ring(const charts_module::Ring &data, QWidget *parent) override
    {
        auto *series = new QPieSeries;
        QPieSlice *in = series->append(data.ingresosLabel, data.ingresos);
        QPieSlice *out = series->append(data.egresosLabel, data.egresos);
        in->setColor(data.ingresosColor);
        out->setColor(data.egresosColor);
        for (QPieSlice *slice : { in, out }) {
            slice->setLabelVisible(true);
            slice->setLabelPosition(QPieSlice::LabelInsideNormal);
            slice->setLabelColor(Qt::white);
            slice->setLabelFont(data.labelFont);
            slice->setBorderColor(Qt::white);
            slice->setBorderWidth(2);
        }
        series->setPieSize(data.pieSize);
        series->setHoleSize(data.holeSize);
        auto *chart = new QChart;
        chart->addSeries(series);
        return viewOf(chart, data.height, parent);
    }
};

} // namespace

extern "C" Q_DECL_EXPORT charts_module::Module *marva_charts_module()
{
    static ModuleImpl module;
    return &module;
}
