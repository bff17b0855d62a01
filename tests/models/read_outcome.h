// What a model's reader gave: its text, or the failure's type and message.
#pragma once

#include "data/app_error.h"

#include <QString>

template<typename F> QString outcome(F &&read)
{
    try {
        return read();
    } catch (const TypeFailure &e) {
        return QStringLiteral("TypeFailure: ") + e.message();
    } catch (const FormatFailure &e) {
        return QStringLiteral("FormatFailure: ") + e.message();
    } catch (const AppError &e) {
        return e.printed();
    }
}
