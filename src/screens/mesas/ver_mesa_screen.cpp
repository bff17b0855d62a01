/*
 * Loads one table when the screen is built and shows it as a heading with rows, or a centred
 * notice when there is nothing to show. The constructor builds the widgets first, switches the
 * stack to loading and starts the request; the callback then fills the page and reveals it. The
 * edit command stays hidden until a loaded record gives it an id to open.
 */
#include "screens/mesas/ver_mesa_screen.h"

#include "core/auth_service.h"
#include "data/json_cast.h"
#include "screens/mesas/mesas_state.h"
#include "services/mesas_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/detail_card.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/latest_loader.h"
#include "ui/frames/load_state_stack.h"
#include "ui/router.h"

#include <QAction>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The service is taken by value so that the coroutine's frame owns a share of it while the request
// is suspended.
QCoro::Task<Json> obtenerMesa(std::shared_ptr<MesasService> service, qint64 id)
{
    co_return co_await service->obtenerMesa(id);
}

} // namespace

VerMesaScreen::VerMesaScreen(
    std::shared_ptr<MesasService> service, AuthService *session, Router *router, qint64 id, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_loader(new LatestLoader(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(QStringLiteral("Detalle de Mesa"), this);
    // The router may be null; the command then does nothing.
    bar->setBackAction([router] {
        if (router)
            router->go(mesas::listPath);
    });
    m_edit = bar->addCommand(QStringLiteral("edit"), QStringLiteral("Editar"), QStringLiteral("editar"));
    // Until a record arrives m_editId is 0, which is no table to open.
    m_edit->setVisible(false);
    connect(m_edit, &QAction::triggered, this, [this, router] {
        if (router)
            router->go(QStringLiteral("/mesas/editar/") + QString::number(m_editId));
    });
    layout->addWidget(bar);

    m_stack = new LoadStateStack(this);
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    m_notFound = new QLabel(QStringLiteral("No se encontró la mesa"));
    m_notFound->setAlignment(Qt::AlignCenter);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("mesaNombre"));
    m_title->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold;"));
    m_card = new DetailCard;
    pageLayout->addWidget(m_notFound);
    pageLayout->addWidget(m_title);
    pageLayout->addWidget(m_card);
    pageLayout->addStretch(1);
    m_stack->setContent(page);
    layout->addWidget(m_stack, 1);

    m_stack->showLoading();
    // Read once, before the request, and captured by value, so the callback needs no access to the
    // session.
    const bool mayEdit = session && session->hasPermission(QStringLiteral("mesas.editar"));
    m_loader->run(obtenerMesa(m_service, id), [this, mayEdit](Outcome<Json> outcome) {
        // A failed request and a reply that is no map both end in the "not found" notice; only the
        // failure adds a toast with its cause.
        const bool found = outcome.ok() && outcome.get().is_object();
        if (!outcome.ok())
            failure_report::toastPrefixed(this, QStringLiteral("Error cargando mesa: "), outcome.error());
        m_notFound->setVisible(!found);
        m_card->setVisible(found);
        m_title->setVisible(found);
        if (found) {
            const Json record = asStringKeyedMap(outcome.get());
            m_card->clear();
            m_title->setText(mesas::detalle(record, "nombre"));
            m_card->addRow(QStringLiteral("Capacidad: "), mesas::detalle(record, "capacidad"));
            m_card->addRow(QStringLiteral("Estado: "), mesas::detalle(record, "estado"));
            m_card->addRow(QStringLiteral("Comentarios: "), mesas::detalle(record, "comentarios"));
            // The edit path uses the id inside the record, not the one the screen was opened with.
            // A record without a readable id is still shown, but without the edit command.
            const std::optional<qint64> recordId = readInt(valueAt(record, "id"));
            m_editId = recordId.value_or(0);
            m_edit->setVisible(mayEdit && recordId.has_value());
        }
        // Reached on success and failure alike, so the loading view does not stay up.
        m_stack->showContent();
    });
}
