// Pieces the document screens build the same way: the app bar's icon
// buttons. (The page shown while a load runs is busy_indicator::page; a
// failed load shows in a LoadStateStack.)
#pragma once

#include <QColor>
#include <QString>

class QToolButton;
class QWidget;

namespace screen_parts {

// A flat icon button; `color` defaults to the app bar's foreground.
QToolButton *appBarButton(
    const QString &icon, const QString &tooltip, const QString &name, QWidget *parent, const QColor &color = QColor());

} // namespace screen_parts
