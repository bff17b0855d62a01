/*
 * Elides the text at each paint to fit the current width, so a resize needs no extra handling.
 */
#include "screens/login/elided_line.h"

#include <QPainter>

ElidedLine::ElidedLine(QWidget *parent)
    : QLabel(parent)
{
    // The layout disregards the text's width, so a long text cannot widen the page.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextFormat(Qt::PlainText);
}

QSize ElidedLine::minimumSizeHint() const
{
    return QSize(0, QLabel::minimumSizeHint().height());
}

void ElidedLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
    // Cleared again once the whole text fits.
    setToolTip(shown == text() ? QString() : text());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(area, int(alignment()), shown);
}
