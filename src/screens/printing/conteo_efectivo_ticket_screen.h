// The preview of the money-count receipt: what was counted per note and
// coin, the total and who counted it, printed through the print dialog.
#pragma once

#include "documents/cash_ticket_pdf.h"
#include "models/contar_dinero_result.h"
#include "screens/common/pdf_ticket_screen.h"

#include <QDateTime>
#include <QList>

#include <functional>

class AuthService;

class ConteoEfectivoTicketScreen : public PdfTicketScreen {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // `auth` gives the signed-in user's name (may be null: no user line);
    // `clock` the present local time (the machine's when not given).
    ConteoEfectivoTicketScreen(const QString &title, const ContarDineroResult &result, const AuthService *auth,
        std::shared_ptr<PrintPlatform> platform, Clock clock = {}, QWidget *parent = nullptr);

    QList<cash_ticket::TicketLine> buildLines() const;
    QByteArray buildPdf() const override;

    static QString fmtMoney(double amount) { return cash_ticket::fmtMoney(amount); }
    static QString denomKey(double value) { return ContarDineroResult::denomKey(value); }

private:
    ContarDineroResult m_result;
    const AuthService *m_auth = nullptr;
    Clock m_clock;
};
