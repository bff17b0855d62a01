// The text of the toast showing in the window of `place` (any window when
// none is given); empty when none shows.
#pragma once

#include "ui/toast_service.h"

#include <QString>

inline QString toastText(QWidget *place = nullptr)
{
    const auto current = ToastService::current(place);
    return current ? current->text : QString();
}
