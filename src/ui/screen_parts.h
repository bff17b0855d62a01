// Pieces the document screens build the same way: the app bar's icon
// buttons, the page shown while a load runs and the page of a failed load
// with its "Reintentar".
#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QToolButton;
class QWidget;

namespace screen_parts {

// A flat icon button; `color` defaults to the app bar's foreground.
QToolButton *appBarButton(
    const QString &icon, const QString &tooltip, const QString &name, QWidget *parent, const QColor &color = QColor());

// A busy bar of `width` pixels centred on an empty page.
QWidget *loadingPage(const QString &spinnerName, int width, QWidget *parent = nullptr);

// `titleBar`, then the message ("failureText") and a "Reintentar" button
// ("retryButton") that calls `retry`, centred below it.
QWidget *retryPage(QWidget *titleBar, const QString &message, std::function<void()> retry);

} // namespace screen_parts
