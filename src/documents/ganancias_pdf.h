// The profit report: the eight figures the backend computes for a range of
// days in boxes of their own colours, with the two notes that state the
// backend's rule, on one Letter page in Noto Sans with the secondary colour.
#pragma once

#include "data/json.h"
#include "documents/report_pdf_parts.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

namespace ganancias {

// One figure box as the document shows it.
struct Figura {
    QString titulo;
    QString valor;
    QColor color;
};

// The eight boxes in their order; `accent` colours the sales figures.
QList<Figura> figuras(const Json &reply, const QColor &accent);

QByteArray buildGananciasPdf(const Json &reply, const report_pdf::ReportInputs &inputs);

} // namespace ganancias
