// Small PDFs made on the spot for the printing tests.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSizeF>

// One page per size (in points), each with its number written on it.
inline QByteArray makePdf(const QList<QSizeF> &pagePoints)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    auto layoutOf = [](const QSizeF &points) {
        return QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
            QMarginsF(0, 0, 0, 0));
    };
    writer.setPageLayout(layoutOf(pagePoints.first()));
    QPainter painter(&writer);
    for (int i = 0; i < pagePoints.size(); ++i) {
        if (i > 0) {
            writer.setPageLayout(layoutOf(pagePoints[i]));
            writer.newPage();
        }
        painter.drawText(QPointF(10, 20), QStringLiteral("Página %1").arg(i + 1));
        painter.fillRect(QRectF(10, 30, 40, 40), Qt::black);
    }
    painter.end();
    return bytes;
}
