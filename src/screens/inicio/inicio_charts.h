// The home dashboard's two charts, drawn from data the state already built:
// the daily sales bars and the income-versus-expenses ring.
#pragma once

#include "screens/inicio/inicio_state.h"

class QWidget;

namespace inicio_charts {

// A bar chart of the series; `compact` picks the smaller bars and height.
QWidget *ventasBarChart(const inicio::BarChartData &data, bool compact, QWidget *parent);
// A ring of the two shares; the caller has checked that the total is above 0.
QWidget *ingresosEgresosRing(
    double ingresos, double egresos, const inicio::RingData &ring, bool compact, QWidget *parent);

} // namespace inicio_charts
