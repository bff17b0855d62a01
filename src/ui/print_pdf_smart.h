// The one way the cash screens print a PDF: the system print dialog, fed by
// a callback that lays the document out when the dialog asks for it.
#pragma once

#include "core/print_platform.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class PrintPdfSmart {
public:
    using Layout = std::function<QByteArray()>;

    // Builds the document with `layout` and opens the print dialog for it;
    // completes when the dialog is closed, whether the user printed or
    // cancelled. A failure of the dialog itself is logged, not raised; a
    // failure of `layout` is raised to the caller.
    static QCoro::Task<void> print(PrintPlatform &platform, Layout layout, QString jobName);
};
