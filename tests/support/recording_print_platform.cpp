/*
 * Each method is a coroutine that logs its call, then raises the scripted failure if one is set,
 * and otherwise gives the scripted result. Logging comes first, so a call that fails still shows
 * up in calls(). The PlainError is thrown inside the coroutine, so it reaches the caller when the
 * task is awaited, not at the call itself.
 */
#include "support/recording_print_platform.h"

QCoro::Task<QList<SystemPrinter>> RecordingPrintPlatform::listPrinters()
{
    ++m_listCalls;
    m_calls << QStringLiteral("listPrinters");
    if (m_listFailure)
        throw PlainError(*m_listFailure);
    QList<SystemPrinter> printers = m_printers;
    co_return printers;
}

QCoro::Task<bool> RecordingPrintPlatform::printPdf(QByteArray pdf, QString printerName, QString jobName)
{
    m_calls << QStringLiteral("printPdf:") + printerName;
    m_prints.append(PrintCall { pdf, printerName, jobName });
    // Runs after the call is recorded but before the failure and the result are read, so the hook
    // can still script this very print.
    if (m_onPrint)
        m_onPrint();
    if (m_printFailure)
        throw PlainError(*m_printFailure);
    const bool result = m_printResult;
    co_return result;
}

QCoro::Task<bool> RecordingPrintPlatform::showPrintDialog(QByteArray pdf, QString jobName, QString title)
{
    m_calls << QStringLiteral("showPrintDialog");
    m_dialogs.append(DialogCall { pdf, jobName, title });
    if (m_dialogFailure)
        throw PlainError(*m_dialogFailure);
    const bool result = m_dialogResult;
    co_return result;
}

QCoro::Task<ShareOutcome> RecordingPrintPlatform::share(QByteArray bytes, QString fileName, QString mimeType)
{
    m_calls << QStringLiteral("share:") + fileName;
    m_shares.append(ShareCall { bytes, fileName, mimeType });
    if (m_shareFailure)
        throw PlainError(*m_shareFailure);
    ShareOutcome outcome { m_shareResult };
    co_return outcome;
}

QCoro::Task<bool> RecordingPrintPlatform::openFile(QString path)
{
    m_calls << QStringLiteral("openFile:") + path;
    m_opened << path;
    if (m_openFailure)
        throw PlainError(*m_openFailure);
    const bool result = m_openResult;
    co_return result;
}
