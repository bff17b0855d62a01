// Pieces the document screens build the same way: the app bar's icon
// buttons, the page shown while a load runs, the page of a failed load with
// its "Reintentar", and starting a screen's coroutine that may outlive it.
#pragma once

#include <QColor>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>

class QObject;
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

// Runs `action` to its end without anyone awaiting it. `after` is told the
// failure (null when there was none), and only while `owner` still exists:
// the screen may be closed while the action waits.
void launchGuarded(
    QObject *owner, std::function<QCoro::Task<void>()> action, std::function<void(std::exception_ptr)> after);

} // namespace screen_parts
