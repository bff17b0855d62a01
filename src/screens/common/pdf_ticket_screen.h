// What the cash ticket previews share: an app bar with the title and a print
// command (and the way back when the page was pushed), and the ticket's PDF in a narrow card; printing goes through the
// system print dialog with the same PDF built again.
#pragma once

#include "core/print_platform.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <memory>

class AppBar;
class LoadStateStack;
class PdfPreviewWidget;
class QAction;
class QToolButton;

class PdfTicketScreen : public QWidget {
    Q_OBJECT
public:
    PdfTicketScreen(const QString &title, std::shared_ptr<PrintPlatform> platform, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    AppBar *appBar() const { return m_bar; }
    QToolButton *printButton() const { return m_printButton; }
    QAction *printAction() const { return m_printAction; }
    // Where the ticket stands: shown at once, unless a ticket that loads its
    // data shows the busy mark or the failure with "Reintentar" meanwhile.
    LoadStateStack *loadState() const { return m_stack; }
    PdfPreviewWidget *preview() const { return m_preview; }

    // The ticket's PDF; raises when it cannot be built.
    virtual QByteArray buildPdf() const = 0;
    // Opens the print dialog for a freshly built PDF; printFinished() tells
    // when the dialog is done.
    void print();

signals:
    // After a print action ended (printed, cancelled or failed).
    void printFinished();

protected:
    // Shows the built PDF, or the failure in the preview's own error display.
    void refreshPreview();

private:
    QString m_title;
    std::shared_ptr<PrintPlatform> m_platform;
    AppBar *m_bar = nullptr;
    PdfPreviewWidget *m_preview = nullptr;
    QToolButton *m_printButton = nullptr;
    QAction *m_printAction = nullptr;
    LoadStateStack *m_stack = nullptr;
};
