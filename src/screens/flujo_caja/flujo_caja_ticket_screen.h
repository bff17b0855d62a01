// The roll ticket of a cash flow (opening, closing or count), previewed as a
// PDF and printed through the print dialog. It loads the flow unless the
// count screen hands over the figures it already holds.
#pragma once

#include "core/guarded_launch.h"
#include "documents/flujo_caja_ticket.h"
#include "screens/common/pdf_ticket_screen.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

class FlujoCajaService;

class FlujoCajaTicketScreen : public PdfTicketScreen {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    struct Args {
        qint64 flujoId = 0;
        FlujoCajaTicketTipo tipo = FlujoCajaTicketTipo::apertura;
        bool isAdmin = false;
        std::optional<QString> montoContado = std::nullopt;
        std::optional<QList<QPair<QString, qint64>>> cantidades = std::nullopt;
        std::optional<Json> flujo = std::nullopt; // an object: nothing is fetched
    };

    // `clock` gives the count time (the machine's when not given).
    FlujoCajaTicketScreen(std::shared_ptr<FlujoCajaService> flujoCajaService, Args args,
        std::shared_ptr<PrintPlatform> platform, Clock clock = {}, QWidget *parent = nullptr);

    QList<cash_ticket::TicketLine> buildLines() const;
    QByteArray buildPdf() const override;
    bool hasFlow() const { return m_flujo.has_value(); }
    // Loads the flow again ("Reintentar").
    void load();

private:
    void showReady();

    std::shared_ptr<FlujoCajaService> m_service;
    Args m_args;
    Clock m_clock;
    std::optional<Json> m_flujo;
    LatestRequest m_latest;
};
