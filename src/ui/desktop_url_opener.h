// The desktop's own handler for opening an address outside the program.
#pragma once

#include "core/url_opener.h"

class DesktopUrlOpener : public UrlOpener {
public:
    QCoro::Task<bool> open(const QUrl &url) override;
};
