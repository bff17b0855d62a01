// The preview of a plain-text cash ticket (the register-opening ticket):
// the lines as given, printed through the system print dialog.
#pragma once

#include "screens/common/pdf_ticket_screen.h"

#include <QStringList>

class TicketPreviewScreen : public PdfTicketScreen {
    Q_OBJECT
public:
    TicketPreviewScreen(const QString &title, const QStringList &lines, std::shared_ptr<PrintPlatform> platform,
        QWidget *parent = nullptr);

    const QStringList &lines() const { return m_lines; }
    QByteArray buildPdf() const override;

private:
    QStringList m_lines;
};
