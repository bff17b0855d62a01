// The 75 mm receipt of a stored purchase or expense, previewed as a PDF and
// printed through the print dialog: it reads the record, then the company
// (whose "logo_light" is fetched from the backend's own host, once a run),
// and shows the failure with "Reintentar" when either read failed. Printing
// is offered only once both were read.
#pragma once

#include "core/guarded_launch.h"
#include "data/json.h"
#include "screens/common/pdf_ticket_screen.h"

#include <QImage>

#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class ComprasService;
class GastosService;

class ReciboRollScreen : public PdfTicketScreen {
    Q_OBJECT
public:
    struct Kind {
        QString title; // "Recibo compra #"
        QString failure; // said in place of the receipt when a read failed
        QString objectName;
        // Reads the record (raises on a failure).
        std::function<QCoro::Task<Json>()> read;
        // The record a reply gives, none when it counts as a failure.
        std::function<std::optional<Json>(const Json &reply)> record;
        std::function<QByteArray(const Json &record, const Json &empresa, const std::optional<QImage> &logo)> build;
    };

    ReciboRollScreen(qint64 id, Kind kind, std::shared_ptr<ApiClient> client, std::shared_ptr<PrintPlatform> platform,
        QWidget *parent = nullptr);

    QByteArray buildPdf() const override;
    bool isRead() const { return m_record.has_value(); }
    const std::optional<Json> &record() const { return m_record; }
    const Json &empresa() const { return m_empresa; }
    // Reads the record and the company again ("Reintentar").
    void load();

private:
    Kind m_kind;
    std::shared_ptr<ApiClient> m_client;
    std::optional<Json> m_record;
    Json m_empresa;
    std::optional<QImage> m_logo;
    LatestRequest m_latest;
};

// The purchase's receipt ("Recibo compra #id").
ReciboRollScreen *reciboCompraScreen(qint64 id, std::shared_ptr<ComprasService> service,
    std::shared_ptr<ApiClient> client, std::shared_ptr<PrintPlatform> platform, QWidget *parent = nullptr);
// The expense's receipt ("Recibo gasto #id").
ReciboRollScreen *reciboGastoScreen(qint64 id, std::shared_ptr<GastosService> service,
    std::shared_ptr<ApiClient> client, std::shared_ptr<PrintPlatform> platform, QWidget *parent = nullptr);
