// What the point-of-sale dialog tests look at: the dialog a coroutine opened
// over a host window, the toast on screen, a child by its object name.
#pragma once

#include "support/fake_backend.h"
#include "support/testbed.h"
#include "support/toast_text.h"
#include "ui/toast_service.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <string>

namespace pos_probe {

// The shown window the dialogs open over and their toasts show in; the bed
// signed in as the administrator.
inline bool openHost(QWidget &host, Testbed &bed)
{
    host.resize(900, 700);
    host.show();
    ToastService::setMessengerHost(&host);
    return bed.signInAs("admin");
}

// Before each test: no scripted replies, requests or toast left over.
inline void resetBed(Testbed &bed)
{
    bed.reset();
    ToastService::dismiss();
}

// The visible dialog of this type over the host (one closed just before may
// still wait for its deletion).
template<typename T> T *openDialog(QWidget &host)
{
    for (T *dialog : host.findChildren<T *>()) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

template<typename T> T *child(QWidget *parent, const char *name)
{
    T *found = parent ? parent->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    if (!found)
        qWarning("no child named %s", name);
    return found;
}

inline ToastKind toastKind()
{
    const auto snapshot = ToastService::current();
    return snapshot ? snapshot->kind : ToastKind::Plain;
}

// Replaces what a field holds by typing, as a cashier would.
inline void type(QLineEdit *edit, const QString &text)
{
    QVERIFY(edit);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    // One key event per character: QTest's own key clicks take ASCII only.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Picks a method from a payment dialog's "metodo" list with the keyboard.
inline void pickMethod(QWidget *dialog, const QString &label)
{
    QComboBox *combo = child<QComboBox>(dialog, "metodo");
    QVERIFY(combo);
    const int target = combo->findText(label);
    QVERIFY2(target >= 0, qPrintable(label));
    while (combo->currentIndex() < target)
        QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() > target)
        QTest::keyClick(combo, Qt::Key_Up);
}

// Closes every dialog left over the host and waits until they are gone.
inline void closeDialogs(QWidget &host)
{
    for (QDialog *dialog : host.findChildren<QDialog *>())
        dialog->deleteLater();
    QTRY_VERIFY(host.findChildren<QDialog *>().isEmpty());
}

// A JSON answer that comes after `delay`.
inline FakeBackend::ScriptedReply lateReply(int status, const std::string &body, std::chrono::milliseconds delay)
{
    FakeBackend::ScriptedReply reply;
    reply.status = status;
    reply.body = body;
    reply.delay = delay;
    return reply;
}

} // namespace pos_probe
