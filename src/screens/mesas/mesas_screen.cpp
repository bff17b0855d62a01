/*
 * Wires a paged list to the tables service and adds the commands the session's permissions allow.
 * The list view drives everything: it builds a query, the fetch function passed to it calls
 * listarMesas, and its pageShown signal enables the refresh command again. Permissions are read
 * once, while the screen is built.
 */
#include "screens/mesas/mesas_screen.h"

#include "core/auth_service.h"
#include "screens/mesas/mesas_state.h"
#include "services/mesas_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/paged_list_view.h"
#include "ui/router.h"

#include <QAction>
#include <QVBoxLayout>

namespace {

// Reduces the list's query to the search text, the only argument passed to the service here; other
// parameters, such as a page, are ignored. A missing or valueless "busqueda" means an empty
// search, and if the key came twice the last one would win.
QCoro::Task<Json> listarMesas(std::shared_ptr<MesasService> service, Query query)
{
    QString busqueda;
    for (const QueryParam &param : query)
        if (param.key == QLatin1String("busqueda"))
            busqueda = param.value.value_or(QString());
    co_return co_await service->obtenerMesas(busqueda);
}

} // namespace

MesasScreen::MesasScreen(std::shared_ptr<MesasService> service, AuthService *session, Router *router, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(QStringLiteral("Mesas"), this);
    m_refresh = bar->addCommand(QStringLiteral("refresh"), QStringLiteral("Actualizar"), QStringLiteral("actualizar"));
    m_new = bar->addCommand(QStringLiteral("add"), QStringLiteral("Nueva"), QStringLiteral("nueva"));
    // Without a session every permission counts as missing, so the screen then offers neither
    // creation nor row actions.
    const auto holds
        = [session](const char *name) { return session && session->hasPermission(QString::fromLatin1(name)); };
    m_new->setVisible(holds("mesas.crear"));
    layout->addWidget(bar);

    PagedListView::Options options;
    // Must equal the key listarMesas looks for; with another name the typed search would be
    // silently dropped.
    options.state.searchKey = QStringLiteral("busqueda");
    options.state.strictPaging = false;
    options.state.form = mesas::listPage;
    options.texts.searchHint = QStringLiteral("Buscar mesas");
    options.texts.emptyText = QStringLiteral("Sin mesas");
    options.texts.totalNoun = QStringLiteral("mesas");
    options.texts.failurePrefix = QStringLiteral("Error cargando mesas: ");
    options.search = PagedListView::SearchTrigger::Enter;
    // Zero-based position of "Acciones" in the columns below, the one without a text function.
    // Adding or moving a column means changing this number too.
    options.actionsColumn = 3;
    const QList<JsonColumn> columns = {
        { QStringLiteral("Nombre"), json_columns::text("nombre", QString()) },
        { QStringLiteral("Capacidad"), mesas::capacidadEnLista },
        { QStringLiteral("Estado"), mesas::estadoEnLista },
        { QStringLiteral("Acciones"), nullptr },
    };
    // The lambda holds its own share of the service, which keeps it alive as long as the list can
    // fetch; the screen stores no pointer to it.
    m_list = new PagedListView(
        columns, options, [service](Query query) { return listarMesas(service, std::move(query)); }, this);
    QList<RowAction> actions;
    if (holds("mesas.ver"))
        actions.append({ QStringLiteral("visibility"), QStringLiteral("Ver"), [router](const Json &row) {
                            // A row for which no path can be built is ignored, as is a click
                            // without a router. The router is captured as a plain pointer, so it
                            // has to outlive the list.
                            if (const auto path = mesas::verPath(row); path && router)
                                router->go(*path);
                        } });
    if (holds("mesas.editar"))
        actions.append({ QStringLiteral("edit"), QStringLiteral("Editar"), [router](const Json &row) {
                            if (const auto path = mesas::editarPath(row); path && router)
                                router->go(*path);
                        } });
    m_list->setRowActions(actions);
    layout->addWidget(m_list, 1);

    connect(m_refresh, &QAction::triggered, this, [this] {
        m_refresh->setEnabled(false);
        m_list->load(1);
    });
    // Connected before the first load below, so that its pageShown cannot be missed and leave
    // refresh disabled.
    connect(m_list, &PagedListView::pageShown, this, [this] { m_refresh->setEnabled(true); });
    connect(m_new, &QAction::triggered, this, [router] {
        if (router)
            router->go(QStringLiteral("/mesas/nueva"));
    });
    // The first load does not pass through the refresh handler, so the command is disabled here by
    // hand.
    m_refresh->setEnabled(false);
    m_list->load(1);
}
