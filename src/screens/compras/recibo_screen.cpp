/*
 * Loads a stored purchase or expense together with the company and its logo, then builds the
 * receipt PDF from them. One screen class serves both cases: the two factory functions at the end
 * fill a Kind with the texts and with the functions that read, check and render the record. load()
 * runs the reads as one coroutine and stores the results, and buildPdf() renders from what was
 * stored.
 */
#include "screens/compras/recibo_screen.h"

#include "core/api_client.h"
#include "documents/recibo_roll_pdf.h"
#include "models/empresa.h"
#include "screens/compras/compras_state.h"
#include "services/compras_service.h"
#include "services/document_logo_loader.h"
#include "services/empresa_service.h"
#include "services/gastos_service.h"
#include "ui/frames/load_state_stack.h"

#include <QAction>

namespace {

struct Leido {
    Json record;
    Json empresa;
    std::optional<QImage> logo;
};

// The record, then the company, then its logo (none when it has none or
// it cannot be had), one after the other.
QCoro::Task<Leido> leer(std::function<QCoro::Task<Json>()> read, std::shared_ptr<ApiClient> client)
{
    Leido out;
    // The function object was taken by value and so lives in this coroutine's frame, which keeps
    // the service and id it captured alive until the inner read has finished.
    out.record = co_await read();
    EmpresaService empresas(client);
    const Json empresa = co_await empresas.obtenerEmpresa();
    // A company reply that is no object becomes a null Json and does not fail the load; only an
    // exception does that.
    out.empresa = empresa.is_object() ? Empresa::recordFromReply(empresa) : Json();
    if (const auto name = recibo_roll::logoName(out.empresa)) {
        const QString base = client->settings().baseUrl;
        // logoUrl takes a record, so the bare name is wrapped under the key "logo". When no
        // address results, the logo stays unset and the receipt is still built.
        const Json logo { { "logo", toStd(*name) } };
        const DocumentLogoLoader loader(base);
        if (const auto url = DocumentLogoLoader::logoUrl(base, logo))
            out.logo = co_await loader.load(*url);
    }
    co_return out;
}

} // namespace

// The base class is initialised before the members, so kind.title is read while kind is still
// intact and only then moved into m_kind. With id 12 a purchase is titled "Recibo compra #12".
ReciboRollScreen::ReciboRollScreen(
    qint64 id, Kind kind, std::shared_ptr<ApiClient> client, std::shared_ptr<PrintPlatform> platform, QWidget *parent)
    : PdfTicketScreen(kind.title + QString::number(id), std::move(platform), parent)
    , m_kind(std::move(kind))
    , m_client(std::move(client))
{
    setObjectName(m_kind.objectName);
    loadState()->setRetry([this] { load(); });
    load();
}

void ReciboRollScreen::load()
{
    // Printing goes off before the request starts, so a reload cannot print the earlier receipt
    // while the new one is being read.
    printAction()->setEnabled(false);
    loadState()->showLoading();
    launchLatest(this, m_latest, leer(m_kind.read, m_client), [this](Outcome<Leido> done) {
        // Two cases end as a failure: the coroutine raised, or the kind's record function rejected
        // the reply. The outcome is opened only after ok() has been checked.
        std::optional<Json> record = done.ok() ? m_kind.record(done.get().record) : std::nullopt;
        if (!record) {
            m_record.reset();
            loadState()->showFailed(m_kind.failure);
            return;
        }
        // These three members are what buildPdf() reads, so they are set before the preview is
        // refreshed.
        m_record = std::move(record);
        m_empresa = done.get().empresa;
        m_logo = done.get().logo;
        printAction()->setEnabled(true);
        loadState()->showContent();
        refreshPreview();
    });
}

QByteArray ReciboRollScreen::buildPdf() const
{
    // Until a record has been read, or after a failed load, the builder gets an empty object.
    return m_kind.build(m_record.value_or(Json::object()), m_empresa, m_logo);
}

ReciboRollScreen *reciboCompraScreen(qint64 id, std::shared_ptr<ComprasService> service,
    std::shared_ptr<ApiClient> client, std::shared_ptr<PrintPlatform> platform, QWidget *parent)
{
    ReciboRollScreen::Kind kind;
    kind.title = QStringLiteral("Recibo compra #");
    kind.failure = QStringLiteral("No se pudo cargar el recibo de compra");
    kind.objectName = QStringLiteral("ReciboCompraScreen");
    // Service and id are captured by value because the function outlives this factory call and
    // runs again on every retry.
    kind.read = [service, id]() -> QCoro::Task<Json> { co_return co_await service->obtenerCompra(id); };
    // A reply that is no object reads as an empty purchase.
    kind.record = [](const Json &reply) -> std::optional<Json> {
        const Json record = compras::recordOf(reply);
        return record.is_object() ? record : Json::object();
    };
    kind.build = [](const Json &record, const Json &empresa, const std::optional<QImage> &logo) {
        return recibo_roll::buildCompraPdf(record, empresa, logo);
    };
    return new ReciboRollScreen(id, std::move(kind), std::move(client), std::move(platform), parent);
}

ReciboRollScreen *reciboGastoScreen(qint64 id, std::shared_ptr<GastosService> service,
    std::shared_ptr<ApiClient> client, std::shared_ptr<PrintPlatform> platform, QWidget *parent)
{
    ReciboRollScreen::Kind kind;
    kind.title = QStringLiteral("Recibo gasto #");
    kind.failure = QStringLiteral("No se pudo cargar el recibo de gasto");
    kind.objectName = QStringLiteral("ReciboGastoScreen");
    kind.read = [service, id]() -> QCoro::Task<Json> { co_return co_await service->obtenerGasto(id); };
    // An expense that is no object is a failure.
    kind.record = [](const Json &reply) -> std::optional<Json> {
        const Json record = compras::recordOf(reply);
        return record.is_object() ? std::optional(record) : std::nullopt;
    };
    kind.build = [](const Json &record, const Json &empresa, const std::optional<QImage> &logo) {
        return recibo_roll::buildGastoPdf(record, empresa, logo);
    };
    return new ReciboRollScreen(id, std::move(kind), std::move(client), std::move(platform), parent);
}
