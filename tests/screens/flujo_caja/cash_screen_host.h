// The window the cash screens' tests put a screen in: the toast host, the
// recorded moves of its Navigator and the message on screen.
#pragma once

#include "ui/navigator.h"
#include "ui/toast_service.h"

#include <QWidget>

#include <memory>

struct CashScreenHost {
    QWidget window;
    std::shared_ptr<RecordingNavigation> moves = std::make_shared<RecordingNavigation>();

    explicit CashScreenHost(int width = 1200, int height = 700)
    {
        window.resize(width, height);
        ToastService::setMessengerHost(&window);
        ToastService::dismiss();
    }
    ~CashScreenHost() { ToastService::setMessengerHost(nullptr); }
    Navigator nav() const { return Navigator(moves); }
    QString toast() const
    {
        const auto now = ToastService::current();
        return now ? now->text : QString();
    }
};
