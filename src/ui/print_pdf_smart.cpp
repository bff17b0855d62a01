#include "ui/print_pdf_smart.h"

#include <QDebug>

#include <exception>

QCoro::Task<void> PrintPdfSmart::print(PrintPlatform &platform, Layout layout, QString jobName)
{
    const QByteArray pdf = layout();
    try {
        co_await platform.showPrintDialog(pdf, jobName);
    } catch (const std::exception &e) {
        // The cash screens show nothing for a dialog that could not open; the
        // log keeps the reason for whoever looks into it.
        qWarning().noquote() << "print dialog failed:" << e.what();
    }
}
