/*
 * Shows the ticket of one cash flow and feeds its lines to the PDF preview. The flow comes from
 * the arguments or from load(), and both ways end in showReady(), which needs m_flujo to be set
 * because the preview is built from it. A failed load clears m_flujo and leaves the retry button
 * as the way back.
 */
#include "screens/flujo_caja/flujo_caja_ticket_screen.h"

#include "core/guarded_launch.h"
#include "services/flujo_caja_service.h"
#include "ui/frames/load_state_stack.h"

#include <QAction>

namespace {

// The service is taken by value, so the coroutine's own frame keeps it alive while the request is
// under way.
QCoro::Task<Json> obtenerFlujo(std::shared_ptr<FlujoCajaService> service, qint64 id)
{
    co_return co_await service->obtenerFlujo(id);
}

} // namespace

// The base class is initialised first, so titleOf() reads args.tipo before args is moved into
// m_args.
FlujoCajaTicketScreen::FlujoCajaTicketScreen(std::shared_ptr<FlujoCajaService> flujoCajaService, Args args,
    std::shared_ptr<PrintPlatform> platform, Clock clock, QWidget *parent)
    : PdfTicketScreen(flujo_ticket::titleOf(args.tipo), std::move(platform), parent)
    , m_service(std::move(flujoCajaService))
    , m_args(std::move(args))
    , m_clock(std::move(clock))
{
    setObjectName(QStringLiteral("FlujoCajaTicketScreen"));
    // Set before the first load(), which can fail at once when there is no service.
    loadState()->setRetry([this] { load(); });
    if (m_args.flujo && m_args.flujo->is_object()) {
        m_flujo = *m_args.flujo;
        showReady();
    } else {
        load();
    }
}

void FlujoCajaTicketScreen::load()
{
    // Hidden until showReady(), so nothing can be printed while a load runs or after it failed.
    printAction()->setVisible(false);
    loadState()->showLoading();
    if (!m_service) {
        loadState()->showFailed(QStringLiteral("No se pudo cargar el ticket"));
        return;
    }
    launchLatest(this, m_latest, obtenerFlujo(m_service, m_args.flujoId), [this](Outcome<Json> done) {
        // A reply that is not an object is treated like a failed request, since the ticket's lines
        // are read from an object's fields.
        if (done.ok() && done.get().is_object()) {
            m_flujo = done.get();
            showReady();
            return;
        }
        m_flujo.reset();
        loadState()->showFailed(QStringLiteral("No se pudo cargar el ticket"));
    });
}

void FlujoCajaTicketScreen::showReady()
{
    printAction()->setVisible(true);
    loadState()->showContent();
    refreshPreview();
}

QList<cash_ticket::TicketLine> FlujoCajaTicketScreen::buildLines() const
{
    flujo_ticket::Params params;
    params.flujoId = m_args.flujoId;
    params.tipo = m_args.tipo;
    params.isAdmin = m_args.isAdmin;
    params.montoContado = m_args.montoContado;
    params.cantidades = m_args.cantidades;
    // The time is read at every build, so a preview refreshed later carries the later time.
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    return flujo_ticket::buildItems(m_flujo.value_or(Json::object()), params, now);
}

QByteArray FlujoCajaTicketScreen::buildPdf() const
{
    return flujo_ticket::buildPdf(buildLines());
}
