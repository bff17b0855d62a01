/*
 * Runs the customer subscriptions screen: it loads the lookups, the plans and the subscriptions,
 * and starts the forms, the renewal history and the deletions. Lookups go through m_lookups into
 * m_clientes and m_impuestos, which the forms later read, while each paged list holds its own rows
 * and current page. User actions follow one pattern: a guarded task runs, its callback tells the
 * result, and after a change the affected list is loaded again. The tabs must be built before the
 * first loads, since those loads use the list views.
 */
#include "screens/suscripciones/suscripciones_clientes_screen.h"

#include "core/guarded_launch.h"
#include "data/json_cast.h"
#include "data/write_outcome.h"
#include "screens/suscripciones/cobro_dialog.h"
#include "screens/suscripciones/estado_chip_delegate.h"
#include "screens/suscripciones/plan_dialog.h"
#include "screens/suscripciones/renovaciones_dialog.h"
#include "screens/suscripciones/suscripcion_dialog.h"
#include "services/suscripciones_clientes_service.h"
#include "ui/busy_indicator.h"
#include "ui/confirm_dialog.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/confirm_delete.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/latest_loader.h"
#include "ui/frames/paged_list_view.h"
#include "ui/frames/standard_actions.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace suscripciones;
using Service = SuscripcionesClientesService;

namespace {

// A task that ends at once, so that a load skipped for lack of permission can still be awaited
// like a real one.
QCoro::Task<void> nada()
{
    co_return;
}

// Reduces the service's Loaded reply to its value. Nothing is caught here, so an error thrown by
// the request travels on to whoever runs the task. The service is held by value to keep it alive
// while suspended.
QCoro::Task<Json> foraneas(std::shared_ptr<Service> service)
{
    const Loaded<Json> reply = co_await service->obtenerForaneas();
    co_return reply.value;
}

QCoro::Task<Json> renovaciones(std::shared_ptr<Service> service, qint64 id)
{
    const Loaded<Json> reply = co_await service->obtenerRenovaciones(id);
    co_return reply.value;
}

// Adapts the service call to a task without a result, which is what the delete flow is given; a
// failure still passes through as an exception.
QCoro::Task<void> borrarSuscripcion(std::shared_ptr<Service> service, qint64 id)
{
    co_await service->eliminarSuscripcion(id);
}

QCoro::Task<void> borrarPlan(std::shared_ptr<Service> service, qint64 id)
{
    co_await service->eliminarPlan(id);
}

// "Actualizar": each load once the one before has ended.
QCoro::Task<void> refreshChain(QPointer<SuscripcionesClientesScreen> screen)
{
    // The screen can be destroyed while a load is suspended, so the QPointer is tested again
    // before each step and the chain stops quietly once it is null.
    if (!screen)
        co_return;
    co_await screen->cargarForaneas();
    if (!screen)
        co_return;
    // The page is read only now, after the lookups have ended, so a page change made in the
    // meantime is respected.
    co_await screen->cargarPlanes(screen->planesList()->state().page());
    if (!screen)
        co_return;
    co_await screen->cargarSuscripciones(screen->suscripcionesList()->state().page());
}

// After a plan was saved or deleted: the lookups, then the plans at `page`.
QCoro::Task<void> lookupsThenPlans(QPointer<SuscripcionesClientesScreen> screen, int page)
{
    if (!screen)
        co_return;
    co_await screen->cargarForaneas();
    // The page was fixed by the caller when the chain began: the current one after a deletion, the
    // first one after a save.
    if (screen)
        co_await screen->cargarPlanes(page);
}

} // namespace

SuscripcionesClientesScreen::SuscripcionesClientesScreen(
    std::shared_ptr<Service> service, const AuthService *session, int firstTab, Navigator navigator, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_session(session)
    , m_nav(std::move(navigator))
    , m_permisos(Permisos::of(session))
{
    setObjectName(QStringLiteral("suscripcionesClientes"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(QStringLiteral("Suscripciones de Clientes"), this);
    m_refresh = standard_actions::make(StandardCommand::Actualizar, this);
    connect(m_refresh, &QAction::triggered, this, [this] { refrescar(); });
    bar->addAction(m_refresh);
    layout->addWidget(bar);

    // Has to exist before cargarForaneas below, which runs its request through it.
    m_lookups = new LatestLoader(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("suscripcionesTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->addTab(buildPlanesTab(), QStringLiteral("Planes"));
    m_tabs->addTab(buildSuscripcionesTab(), QStringLiteral("Suscripciones"));
    // An index outside the two tabs is brought to the nearest one: -1 opens Planes and 5 opens
    // Suscripciones.
    m_tabs->setCurrentIndex(std::clamp(firstTab, 0, 1));
    layout->addWidget(m_tabs, 1);

    // These three start side by side without waiting for each other, unlike refrescar, which runs
    // them one after the other.
    cargarForaneas();
    cargarPlanes(1);
    cargarSuscripciones(1);
}

SuscripcionesClientesScreen::~SuscripcionesClientesScreen() = default;

bool SuscripcionesClientesScreen::lookupsLoading() const
{
    return m_lookups->isBusy();
}

// Runs the lookup request through m_lookups. On failure it returns before the assignments, so the
// customers and taxes loaded earlier stay in use; on success both lists are replaced together.
QCoro::Task<void> SuscripcionesClientesScreen::cargarForaneas()
{
    return m_lookups->run(foraneas(m_service), [this](Outcome<Json> outcome) {
        if (!outcome.ok())
            return failure_report::toastSentence(
                this, outcome.error(), QStringLiteral("No se pudieron cargar datos auxiliares."));
        m_clientes = asMapList(valueAt(outcome.get(), "clientes"));
        m_impuestos = asMapList(valueAt(outcome.get(), "impuestos"));
    });
}

// Without permission to see the plans no request is sent, and the caller gets a finished task, so
// refreshChain goes on to its next step.
QCoro::Task<void> SuscripcionesClientesScreen::cargarPlanes(int page)
{
    if (!m_permisos.verPlanes)
        return nada();
    return m_planes->load(page);
}

QCoro::Task<void> SuscripcionesClientesScreen::cargarSuscripciones(int page)
{
    if (!m_permisos.verSuscripciones)
        return nada();
    return m_suscripciones->load(page);
}

QCoro::Task<void> SuscripcionesClientesScreen::refrescar()
{
    return refreshChain(QPointer<SuscripcionesClientesScreen>(this));
}

// Rebuilds the actions of the subscription rows. Call it after each change to m_cobrando, on which
// the state of the charge action depends.
void SuscripcionesClientesScreen::repaintRows()
{
    m_suscripciones->refreshRowActions();
}

// Fetches the history first and opens the dialog only when the request succeeded. A failure gives
// a toast and no dialog, while a history without records still opens it with its empty message.
void SuscripcionesClientesScreen::verRenovaciones(const Json &record)
{
    launchGuarded(this, renovaciones(m_service, asInt(valueAt(record, "id"))), [this](Outcome<Json> outcome) {
        if (!outcome.ok())
            return failure_report::toastSentence(
                this, outcome.error(), QStringLiteral("No se pudo cargar historial de renovaciones."));
        // The returned task is dropped on purpose: a QCoro task starts running when called and
        // lives on without its handle.
        RenovacionesDialog::mostrar(this, asMapList(valueAt(outcome.get(), "data")));
    });
}

void SuscripcionesClientesScreen::eliminarSuscripcion(const Json &record)
{
    DeleteTexts texts;
    texts.question = { QStringLiteral("Eliminar suscripcion"),
        QStringLiteral("¿Deseas eliminar la suscripcion de ") + nombreCliente(record, QStringLiteral("cliente"))
            + QLatin1Char('?'),
        QStringLiteral("Eliminar"), QStringLiteral("Cancelar"), true };
    texts.deleted = QStringLiteral("Suscripcion eliminada correctamente.");
    texts.refusedPrefix = QString();
    texts.refusedFallback = QStringLiteral("No se pudo eliminar la suscripcion.");
    texts.words
        = { QStringLiteral("la suscripción pudo haberse eliminado"), QStringLiteral("la lista de suscripciones") };
    // The id is copied out here because record is only a reference, which may no longer be valid
    // when the user confirms and the deletion runs.
    const qint64 id = asInt(valueAt(record, "id"));
    // The second callback loads the page being shown again, read at that moment and not when the
    // question was asked.
    confirmAndDelete(
        this, texts, [service = m_service, id] { return borrarSuscripcion(service, id); },
        [this] { cargarSuscripciones(m_suscripciones->state().page()); });
}

void SuscripcionesClientesScreen::eliminarPlan(const Json &plan)
{
    DeleteTexts texts;
    texts.question = { QStringLiteral("Eliminar plan"),
        QStringLiteral("¿Deseas eliminar el plan \"") + readString(valueAt(plan, "nombre")) + QStringLiteral("\"?"),
        QStringLiteral("Eliminar"), QStringLiteral("Cancelar"), true };
    texts.deleted = QStringLiteral("Plan eliminado correctamente.");
    texts.refusedPrefix = QString();
    texts.refusedFallback = QStringLiteral("No se pudo eliminar el plan.");
    texts.words = { QStringLiteral("el plan pudo haberse eliminado"), QStringLiteral("la lista de planes") };
    const qint64 id = asInt(valueAt(plan, "id"));
    // Deleting a plan reloads the lookups as well as the plans page being shown; the subscriptions
    // list is left as it is.
    confirmAndDelete(
        this, texts, [service = m_service, id] { return borrarPlan(service, id); },
        [this] { lookupsThenPlans(this, m_planes->state().page()); });
}

void SuscripcionesClientesScreen::showSuscripcionDialog(std::optional<Json> item)
{
    // Today is read once and given to both the form and the dialog, so the default start date and
    // the date picker agree even around midnight.
    const QDate today = m_clock->localToday();
    // The plans offered are the rows the plans list currently holds, not a fresh request.
    // Parentheses matter: with braces the JSON library would wrap the array inside another array.
    const Json planes(m_planes->state().rows());
    SuscripcionForm form = SuscripcionForm::from(item, m_clientes, planes, today);
    // Copied before the form is moved into the dialog, because the callback still needs it to
    // choose between the created and updated messages.
    const bool editing = form.editing;
    launchGuarded(this, SuscripcionDialog::ask(this, m_service, std::move(form), m_clientes, planes, today),
        [this, editing](Outcome<bool> outcome) {
            // A false result means the dialog ended without a confirmed save, so there is no
            // message and no reload.
            if (!outcome.ok() || !outcome.get())
                return;
            ToastService::show(this,
                editing ? QStringLiteral("Suscripcion actualizada correctamente.")
                        : QStringLiteral("Suscripcion creada correctamente."),
                ToastKind::Success);
            // After a save the list goes back to page 1, whereas a deletion keeps the page.
            cargarSuscripciones(1);
        });
}

// Follows the same steps as showSuscripcionDialog, with the taxes from the lookups as choices. If
// the lookups have not arrived yet, m_impuestos is still empty and the form has no tax to
// preselect.
void SuscripcionesClientesScreen::showPlanDialog(std::optional<Json> plan)
{
    PlanForm form = PlanForm::from(plan, m_impuestos);
    const bool editing = form.editing;
    launchGuarded(
        this, PlanDialog::ask(this, m_service, std::move(form), m_impuestos), [this, editing](Outcome<bool> outcome) {
            if (!outcome.ok() || !outcome.get())
                return;
            ToastService::show(this,
                editing ? QStringLiteral("Plan actualizado correctamente.")
                        : QStringLiteral("Plan creado correctamente."),
                ToastKind::Success);
            lookupsThenPlans(this, 1);
        });
}
