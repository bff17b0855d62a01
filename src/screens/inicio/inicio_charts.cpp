#include "screens/inicio/inicio_charts.h"

#include "core/module_loader.h"
#include "data/app_error.h"
#include "modules/charts_module_api.h"
#include "ui/theme.h"

#include <QLabel>

#include <cmath>

#include <algorithm>

namespace inicio_charts {

namespace {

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

    // The charts are drawn by a module opened with the first of them; where
    // it cannot be opened the card says so in place of the chart.
    charts_module::Module *charts(QString *why)
    {
        try {
            return module_loader::open<charts_module::Entry>(
                QStringLiteral("marva_charts"), charts_module::entryPoint)();
        } catch (const AppError &e) {
            *why = e.message();
            return nullptr;
        }
    }

    QWidget *missing(const QString &why, int height, QWidget *parent)
    {
        auto *label = new QLabel(why, parent);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        label->setFixedHeight(height);
        return label;
    }

} // namespace

QWidget *ventasBarChart(const inicio::BarChartData &data, bool compact, QWidget *parent)
{
    charts_module::Bars bars;
    bars.totals = data.totals;
    bars.labels = data.labels;
    bars.tooltips = data.tooltips;
    bars.color = inicio::colors::indigo;
    bars.height = compact ? 220 : 280;
    // The program's own font: a font without a family is the system's
    // default, a serif where no sans-serif is configured.
    bars.labelsFont = theme::appFont(11);
    // Bars of about 10 or 14 pixels on a chart that fills the card.
    const int n = std::max<int>(1, int(data.totals.size()));
    bars.barWidth = std::clamp((compact ? 10.0 : 14.0) * n / 600.0 * 2.0, 0.15, 0.8);
    // The left axis at round intervals, each value in the compact figure form.
    double top = 0;
    for (double total : data.totals)
        top = std::max(top, total);
    const double step = niceStep(top > 0 ? top / 4 : 1);
    const int ticks = int(std::ceil((top > 0 ? top : 1) / step));
    for (int i = 0; i <= ticks; ++i) {
        bars.ticks.append(i * step);
        bars.tickLabels.append(inicio::compactFigure(i * step));
    }
    QString why;
    charts_module::Module *module = charts(&why);
    QWidget *view = module ? module->bars(bars, parent) : missing(why, bars.height, parent);
    view->setObjectName(QStringLiteral("ventasChart"));
    return view;
}

QWidget *ingresosEgresosRing(
    double ingresos, double egresos, const inicio::RingData &ring, bool compact, QWidget *parent)
{
    charts_module::Ring data;
    data.ingresos = ingresos;
    data.egresos = egresos;
    data.ingresosLabel = ring.ingresosShare;
    data.egresosLabel = ring.egresosShare;
    data.ingresosColor = inicio::colors::green;
    data.egresosColor = inicio::colors::redAccent;
    data.labelFont = theme::appFont(12, QFont::Bold);
    const double radius = compact ? 56 : 70;
    const double hole = compact ? 32 : 40;
    data.height = compact ? 180 : 220;
    data.pieSize = std::min(1.0, 2 * radius / data.height);
    data.holeSize = hole / radius * data.pieSize;
    QString why;
    charts_module::Module *module = charts(&why);
    QWidget *view = module ? module->ring(data, parent) : missing(why, data.height, parent);
    view->setObjectName(QStringLiteral("ingresosEgresosChart"));
    return view;
}

} // namespace inicio_charts
