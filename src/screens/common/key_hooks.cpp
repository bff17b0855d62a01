/*
 * Takes chosen key presses away from a widget through event filters. Each public function creates
 * a filter object that installs itself on the widget and has it as parent, so the caller has
 * nothing to keep or delete. In a filter, returning true ends the key's journey and false lets the
 * widget have it.
 */
#include "screens/common/key_hooks.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace {

// The keypad's Enter arrives with KeypadModifier set, so that bit is masked out; Shift+Enter or
// Ctrl+Enter does not match.
bool isEnter(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Lives as a child of the watched widget, and goes with it.
class SearchSteersList : public QObject {
public:
    SearchSteersList(QLineEdit *search, QAbstractItemView *list, std::function<void(int)> take)
        : QObject(search)
        , m_list(list)
        , m_take(std::move(take))
    {
        search->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // `m_list` turns null when the list is destroyed; from then on the field gets its keys,
        // Enter included, as if there were no filter.
        if (event->type() != QEvent::KeyPress || !m_list)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The list handles the event before this returns, while the focus stays in the field.
            // Modifiers are not checked, so Shift+Down goes to the list as well.
            QCoreApplication::sendEvent(m_list, key);
            return true;
        default:
            break;
        }
        if (!isEnter(key))
            return false;
        const QModelIndex current = m_list->currentIndex();
        if (m_take)
            m_take(current.isValid() ? current.row() : -1);
        return true;
    }

private:
    QPointer<QAbstractItemView> m_list;
    std::function<void(int)> m_take;
};

// Enter is consumed even when `run` is empty.
class EnterRuns : public QObject {
public:
    EnterRuns(QWidget *widget, std::function<void()> run)
        : QObject(widget)
        , m_run(std::move(run))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !isEnter(static_cast<QKeyEvent *>(event)))
            return false;
        if (m_run)
            m_run();
        return true;
    }

private:
    std::function<void()> m_run;
};

} // namespace

namespace key_hooks {

void steerList(QLineEdit *search, QAbstractItemView *list, std::function<void(int row)> take)
{
    if (search && list)
        new SearchSteersList(search, list, std::move(take));
}

// Each call adds a filter. Qt asks the latest first, and as it consumes Enter, an earlier `run` on
// the same widget is no longer reached.
void onEnter(QWidget *widget, std::function<void()> run)
{
    if (widget)
        new EnterRuns(widget, std::move(run));
}

} // namespace key_hooks
