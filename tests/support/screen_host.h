// What a screen test holds: the signed-in test bed, a widget that hosts the
// toasts, and a navigator that records the moves of the screen last given
// one. Written in this header alone: the test support library knows no
// widget, the screen tests that include it do.
#pragma once

#include "support/testbed.h"
#include "ui/navigator.h"
#include "ui/toast_service.h"

#include <QWidget>

#include <memory>

class ScreenHost {
public:
    Testbed bed;
    // The moves of the navigator nav() last handed out.
    std::shared_ptr<RecordingNavigation> moves = std::make_shared<RecordingNavigation>();

    // Signs in as Testbed does and hosts the toasts; false (and no host)
    // when the sign-in failed.
    bool signInAs(const std::string &login, const QString &tenant = QString())
    {
        if (!bed.signInAs(login, tenant))
            return false;
        hostToasts();
        return true;
    }
    bool signInHolding(
        const QStringList &permissions, const QString &role = QStringLiteral("Cajero"), bool superTenant = false)
    {
        if (!bed.signInHolding(permissions, role, superTenant))
            return false;
        hostToasts();
        return true;
    }
    // Each test starts with no scripts, no recorded requests and no toast.
    void startTest()
    {
        bed.reset();
        ToastService::dismiss();
    }
    // The toasts have no host after the last test.
    void release() { ToastService::setMessengerHost(nullptr); }
    // A navigator recording into a fresh `moves`.
    Navigator nav()
    {
        moves = std::make_shared<RecordingNavigation>();
        return Navigator(moves);
    }
    QWidget *toastHost() const { return m_toasts.get(); }

private:
    void hostToasts()
    {
        m_toasts = std::make_unique<QWidget>();
        ToastService::setMessengerHost(m_toasts.get());
    }

    std::unique_ptr<QWidget> m_toasts;
};
