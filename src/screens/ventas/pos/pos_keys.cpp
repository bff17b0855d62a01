/*
 * Enter works through one shared event filter put on each button, while Tab order comes from
 * linking neighbouring stops pair by pair. Both act on widgets that exist at the time of the call,
 * so they are needed again once new controls are built.
 */
#include "screens/ventas/pos/pos_keys.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

class EnterPresses : public QObject {
public:
    using QObject::QObject;

    static EnterPresses *instance()
    {
        // Parented to the application object, which deletes it. It holds no state per button, so
        // one serves them all, and installing it twice on a button does not click twice.
        static EnterPresses *one = new EnterPresses(QCoreApplication::instance());
        return one;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad's Enter carries KeypadModifier, so that one is masked out; Ctrl+Enter or
        // Shift+Enter passes through.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button || !button->isEnabled())
            return false;
        button->click();
        // Consuming the key keeps it from also reaching the dialog's default button.
        return true;
    }
};

} // namespace

namespace pos_keys {

void pressOnEnter(QAbstractButton *button)
{
    if (button)
        button->installEventFilter(EnterPresses::instance());
}

void pressOnEnterBelow(QWidget *root)
{
    if (!root)
        return;
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>())
        pressOnEnter(button);
}

void chain(const QList<QWidget *> &stops)
{
    QWidget *previous = nullptr;
    for (QWidget *stop : stops) {
        if (!stop)
            continue;
        // Qt links only widgets of one window. A skipped stop does not become `previous`, so the
        // chain closes over the gap.
        if (previous && stop->window() != previous->window())
            continue;
        if (previous)
            QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
}

} // namespace pos_keys
