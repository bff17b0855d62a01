// A PrintPlatform for widget tests: records every call with its arguments
// and answers what the test scripted. Unscripted answers: no printers, a
// direct print that succeeds, a print dialog that is cancelled, a share that
// is cancelled and a file the desktop opens.
#pragma once

#include "core/print_platform.h"
#include "data/app_error.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>

#include <optional>

class RecordingPrintPlatform : public PrintPlatform {
public:
    struct PrintCall {
        QByteArray pdf;
        QString printerName;
        QString jobName;
    };
    struct DialogCall {
        QByteArray pdf;
        QString jobName;
        QString title;
    };
    struct ShareCall {
        QByteArray bytes;
        QString fileName;
        QString mimeType;
    };

    // --- answers -------------------------------------------------------
    void setPrinters(QList<SystemPrinter> printers) { m_printers = std::move(printers); }
    // Listing raises PlainError(message) while set.
    void setListFailure(std::optional<QString> message) { m_listFailure = std::move(message); }
    // What every direct print answers, or the message it raises.
    void setPrintResult(bool printed) { m_printResult = printed; }
    void setPrintFailure(std::optional<QString> message) { m_printFailure = std::move(message); }
    // What the print dialog answers (true = the user printed), or the message it raises.
    void setDialogResult(bool printed) { m_dialogResult = printed; }
    void setDialogFailure(std::optional<QString> message) { m_dialogFailure = std::move(message); }
    // Where the share saved the file (none = cancelled), or the message it raises.
    void setShareResult(std::optional<QString> savedPath) { m_shareResult = std::move(savedPath); }
    void setShareFailure(std::optional<QString> message) { m_shareFailure = std::move(message); }
    // Whether the desktop opens files, or the message it raises.
    void setOpenResult(bool opened) { m_openResult = opened; }
    void setOpenFailure(std::optional<QString> message) { m_openFailure = std::move(message); }
    // Runs as each direct print starts (what the user sees at that moment).
    void setOnPrint(std::function<void()> onPrint) { m_onPrint = std::move(onPrint); }

    // --- what was asked ------------------------------------------------
    int listCalls() const { return m_listCalls; }
    const QList<PrintCall> &prints() const { return m_prints; }
    const QList<DialogCall> &dialogs() const { return m_dialogs; }
    const QList<ShareCall> &shares() const { return m_shares; }
    const QStringList &openedFiles() const { return m_opened; }
    // Every call in order: "listPrinters", "printPdf:<printer>",
    // "showPrintDialog", "share:<file name>", "openFile:<path>".
    const QStringList &calls() const { return m_calls; }
    void clearCalls()
    {
        m_listCalls = 0;
        m_prints.clear();
        m_dialogs.clear();
        m_shares.clear();
        m_opened.clear();
        m_calls.clear();
    }

    // --- PrintPlatform -------------------------------------------------
    QCoro::Task<QList<SystemPrinter>> listPrinters() override;
    QCoro::Task<bool> printPdf(QByteArray pdf, QString printerName, QString jobName) override;
    QCoro::Task<bool> showPrintDialog(QByteArray pdf, QString jobName, QString title = QString()) override;
    QCoro::Task<ShareOutcome> share(QByteArray bytes, QString fileName, QString mimeType) override;
    QCoro::Task<bool> openFile(QString path) override;

private:
    QList<SystemPrinter> m_printers;
    std::optional<QString> m_listFailure;
    bool m_printResult = true;
    std::optional<QString> m_printFailure;
    bool m_dialogResult = false;
    std::optional<QString> m_dialogFailure;
    std::optional<QString> m_shareResult;
    std::optional<QString> m_shareFailure;
    bool m_openResult = true;
    std::optional<QString> m_openFailure;
    std::function<void()> m_onPrint;

    int m_listCalls = 0;
    QList<PrintCall> m_prints;
    QList<DialogCall> m_dialogs;
    QList<ShareCall> m_shares;
    QStringList m_opened;
    QStringList m_calls;
};
