/*
 * Passes an address to Qt's desktop services, never suspending.
 */
#include "ui/desktop_url_opener.h"

#include <QDesktopServices>

QCoro::Task<bool> DesktopUrlOpener::open(const QUrl &url)
{
    // True doesn't prove the address loaded.
    co_return QDesktopServices::openUrl(url);
}
