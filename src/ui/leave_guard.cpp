/*
 * Marks a widget as holding unsaved input by giving it a child object that carries a callback, and
 * answers for a page by searching its widget tree, so no separate list has to follow widgets as
 * they are destroyed.
 */
#include "ui/leave_guard.h"

#include "ui/confirm_dialog.h"

#include <QObject>
#include <QWidget>

namespace {

// A child of the watched widget: it goes with it.
class LeaveWatch : public QObject {
public:
    LeaveWatch(QWidget *widget, std::function<bool()> hasChanges)
        : QObject(widget)
        , m_hasChanges(std::move(hasChanges))
    {
        setObjectName(QStringLiteral("leaveWatch"));
    }
    // An empty callback counts as no changes.
    bool hasChanges() const { return m_hasChanges && m_hasChanges(); }

private:
    std::function<bool()> m_hasChanges;
};

bool watchedHere(const QWidget *widget)
{
    // Several watches may sit on one widget; the cast picks them out, as the class has no
    // meta-object of its own.
    for (const QObject *child : widget->children()) {
        if (const auto *watch = dynamic_cast<const LeaveWatch *>(child); watch && watch->hasChanges())
            return true;
    }
    return false;
}

} // namespace

namespace leave_guard {

void watch(QWidget *widget, std::function<bool()> hasChanges)
{
    if (widget)
        new LeaveWatch(widget, std::move(hasChanges));
}

bool hasChanges(const QWidget *page)
{
    if (!page)
        return false;
    // findChildren returns descendants only, so the page itself is tested first.
    if (watchedHere(page))
        return true;
    for (const QWidget *widget : page->findChildren<QWidget *>()) {
        if (watchedHere(widget))
            return true;
    }
    return false;
}

bool anyHasChanges(const QList<QWidget *> &pages)
{
    for (const QWidget *page : pages) {
        if (hasChanges(page))
            return true;
    }
    return false;
}

QCoro::Task<bool> askDiscard(QWidget *parent)
{
    co_return co_await confirm(parent, ConfirmTexts { title, question, discardText, stayText, /*destructive=*/true });
}

} // namespace leave_guard
