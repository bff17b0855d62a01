// What the program asks of its charts module: the home dashboard's daily
// sales bars and its income-versus-expenses ring, drawn from data already
// worked out. The module is a library of its own (QtCharts and the OpenGL
// libraries it pulls in are linked into it alone), opened when the first
// chart is drawn. Only Qt's own types cross this line.
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace charts_module {

struct Bars {
    QList<double> totals;
    QStringList labels; // one per bar, empty where no label stands
    QStringList tooltips; // one per bar
    QList<double> ticks; // the left axis's marks, from 0
    QStringList tickLabels; // one per mark
    QColor color;
    QFont labelsFont; // of both axes
    double barWidth = 0.5; // the share of its slot a bar takes
    int height = 280;
};

struct Ring {
    double ingresos = 0;
    double egresos = 0;
    QString ingresosLabel; // "75%"
    QString egresosLabel;
    QColor ingresosColor;
    QColor egresosColor;
    QFont labelFont; // of the slices' shares
    double pieSize = 1.0; // of the view's smaller side
    double holeSize = 0.5;
    int height = 220;
};

class Module {
public:
    virtual ~Module() = default;
    // Each a chart view, a child of `parent`.
    virtual QWidget *bars(const Bars &bars, QWidget *parent) = 0;
    virtual QWidget *ring(const Ring &ring, QWidget *parent) = 0;
};

inline constexpr char entryPoint[] = "marva_charts_module";
using Entry = Module *(*)();

} // namespace charts_module
