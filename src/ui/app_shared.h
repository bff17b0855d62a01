// The objects that live for the whole run and that any part of the interface
// may look up: the theme, the notification inbox, the push service and the
// desktop's address opener. The application launch installs them once;
// tests install their own.
#pragma once

#include <memory>

class MobilePushNotificationService;
class NtfyNotificationService;
class ThemeNotifier;
class UrlOpener;

struct AppShared {
    ThemeNotifier *theme = nullptr;
    NtfyNotificationService *inbox = nullptr;
    MobilePushNotificationService *push = nullptr;
    std::shared_ptr<UrlOpener> urlOpener;

    static const AppShared &current();
    static void install(AppShared shared);
};
