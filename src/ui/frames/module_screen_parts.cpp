/*
 * Holds the small helpers the module screens are built with: reading one record, checking a
 * permission, laying out a page and noticing its return. ShownAgain keeps one flag between a
 * page's hide and show events and runs its callback when the second follows the first.
 */
#include "ui/frames/module_screen_parts.h"

#include "data/app_error.h"
#include "ui/frames/standard_actions.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <utility>

namespace module_parts {

QCoro::Task<Json> readHeld(std::function<QCoro::Task<Json>(qint64)> call, qint64 id)
{
    // A reply that is not an object becomes an exception, so callers handle it like any failed
    // read.
    const Json record = co_await call(id);
    if (!record.is_object())
        throw DataError(QStringLiteral("La respuesta no trae el registro"));
    co_return record;
}

QCoro::Task<void> done()
{
    co_return;
}

bool holds(const AuthService *session, const QString &permission)
{
    return standard_actions::Gate { session, permission }.allows();
}

QVBoxLayout *columnOf(QWidget *screen)
{
    auto *layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QScrollArea *scrolled(QWidget *content)
{
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(8, 8, 8, 8);
    content->setMaximumWidth(760);
    row->addWidget(content, 1);
    row->addStretch(0);
    area->setWidget(holder);
    return area;
}

ShownAgain::ShownAgain(QWidget *page, std::function<void()> again)
    : QObject(page)
    , m_again(std::move(again))
{
    page->installEventFilter(this);
}

bool ShownAgain::eventFilter(QObject *watched, QEvent *event)
{
    // Spontaneous events come from the window system, as when the window is minimised, and are
    // ignored. The flag is cleared before the callback runs, so one hide gives at most one call.
    if (event->type() == QEvent::Hide && !event->spontaneous())
        m_left = true;
    else if (event->type() == QEvent::Show && !event->spontaneous() && std::exchange(m_left, false))
        m_again();
    return QObject::eventFilter(watched, event);
}

} // namespace module_parts
