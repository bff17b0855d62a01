// The keyboard of the point-of-sale tests: each key goes where the focus
// is, as a cashier's would, and a closed dialog's window is given the
// activation back as a window manager gives it.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWidget>

namespace pos_keyboard {

inline QWidget *focused()
{
    return QApplication::focusWidget();
}

// False when no widget has the focus to take the key.
inline bool press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = focused();
    if (!target)
        return false;
    QTest::keyClick(target, key, modifiers);
    return true;
}

// One key event per character (QTest's own key clicks take ASCII only).
inline bool type(const QString &text)
{
    for (const QChar ch : text) {
        QWidget *target = focused();
        if (!target)
            return false;
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    return true;
}

// Makes `window` the active window, asking again while waiting: a window of
// the test before, going away after this one was shown, can take the
// activation with it.
inline bool activate(QWidget *window)
{
    return QTest::qWaitFor(
        [window] {
            if (QApplication::activeWindow() != window)
                window->activateWindow();
            return QApplication::activeWindow() == window;
        },
        5000);
}

// Once no dialog is left over it, the window of `inside` gets the activation
// back (the offscreen platform leaves no window active when a dialog
// closes); the focus is then where that window last had it.
inline bool windowBack(QWidget *inside)
{
    QWidget *top = inside->window();
    if (!QTest::qWaitFor(
            [top] {
                QWidget *modal = QApplication::activeModalWidget();
                return !modal || modal == top;
            },
            5000))
        return false;
    return activate(top);
}

} // namespace pos_keyboard
