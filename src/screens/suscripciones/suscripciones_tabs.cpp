// The two tabs of the customer-subscriptions screen: the plans and the
// subscriptions lists, their columns, cards, row actions and filters, and the
// plan filter that follows the plans page shown.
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
#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace suscripciones;
using Service = SuscripcionesClientesService;

namespace {

// The filter value that stands for no restriction. The combos' first entries, the lists' starting
// filters, the requests and fillPlanFilter all compare or send this same text, so it must stay one
// constant.
const QString todos = QStringLiteral("all");
// The subscriptions table's "Estado" column, drawn as a chip.
constexpr int estadoColumn = 5;

// Turns an unset filter into "all", so the service gets a value for it even when the list holds
// none. With "estado" unset the result is "all"; with "Activo" it is "Activo".
QString filterOrAll(const ListRequest &request, const QString &key)
{
    const QString value = request.filter(key);
    return value.isEmpty() ? todos : value;
}

// The parameters are taken by value because this is a coroutine: its frame keeps its own copies
// across the co_await, where a reference to a caller's temporary could dangle. The shared pointer
// also keeps the service alive until the reply arrives.
QCoro::Task<Json> listarSuscripciones(std::shared_ptr<Service> service, bool allowed, ListRequest request)
{
    // Without the permission no request goes out. The list gets the empty page that pagina makes
    // of a null value, so the user sees the empty text and not a failure.
    if (!allowed)
        co_return pagina(Json());
    const Loaded<Json> reply = co_await service->obtenerSuscripciones(request.page, request.search,
        filterOrAll(request, QStringLiteral("estado")), filterOrAll(request, QStringLiteral("plan_id")));
    co_return reply.value;
}

// The plans' counterpart of listarSuscripciones, with the same by-value parameters and the same
// empty page without permission. Its one filter, "activo", travels as the text "all", "true" or
// "false", as stored in the combo's entries.
QCoro::Task<Json> listarPlanes(std::shared_ptr<Service> service, bool allowed, ListRequest request)
{
    if (!allowed)
        co_return pagina(Json());
    const Loaded<Json> reply
        = co_await service->obtenerPlanes(request.page, request.search, filterOrAll(request, QStringLiteral("activo")));
    co_return reply.value;
}

QWidget *lookupsBusy(QWidget *parent)
{
    // Starts hidden, since only a busyChanged signal from the lookups shows it.
    auto *busy = new BusyIndicator(QStringLiteral("lookupsBusy"), 160, parent);
    busy->setVisible(false);
    return busy;
}

// A tab's column, topped by the lookups' busy mark while they load.
QVBoxLayout *tabLayout(QWidget *page, LatestLoader *lookups)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *busy = lookupsBusy(page);
    layout->addWidget(busy, 0, Qt::AlignHCenter);
    // Both tabs connect to the same loader, so their marks show and hide together. Only changes
    // signalled after this point reach the mark, so a tab has to be built before the lookups start
    // for its mark to appear.
    QObject::connect(lookups, &LatestLoader::busyChanged, busy, &QWidget::setVisible);
    return layout;
}

// What both tabs' lists share: 20 a page, searched on Enter as submitted.
PagedListView::Options tabListOptions(
    const QString &hint, const QString &empty, const QString &noun, const QString &failure, int wideWidth)
{
    PagedListView::Options options;
    options.state.searchKey = QStringLiteral("busqueda");
    options.state.perPage = 20;
    // Replies pass through pagina, which gives the list a "data" array and a "meta" with usable
    // defaults (last page 1, total 0) even when the reply has another shape.
    options.state.form = pagina;
    options.texts.searchHint = hint;
    options.texts.emptyText = empty;
    options.texts.totalNoun = noun;
    // The text is captured by copy because the options outlive this call, while `failure` is only
    // a reference to the caller's string.
    options.texts.failureText
        = [failure](const std::exception_ptr &error) { return failure_report::sentence(error, failure); };
    options.search = PagedListView::SearchTrigger::Enter;
    options.searchAsSubmitted = true;
    options.wideWidth = wideWidth;
    // Both tables have eight columns with "Acciones" last, hence index 7. A column added to or
    // removed from either table has to be matched here, and the two tables can then no longer
    // share the number unless both change.
    options.actionsColumn = 7;
    options.narrowOptions = true;
    return options;
}

// A filter's label, shown above it in the narrow layout only.
QLabel *caption(const QString &text, QWidget *filter)
{
    auto *label = new QLabel(text);
    style_roles::apply(label, StyleRole::Caption);
    label->setBuddy(filter);
    return label;
}

// The list's own F5 would clash with the screen's "Actualizar".
void dropListShortcut(PagedListView *list)
{
    // An empty key sequence removes only the key; the action itself stays usable. Two active
    // actions on one key are ambiguous to Qt, and then neither would be triggered.
    list->refreshAction()->setShortcut(QKeySequence());
}

} // namespace

// Builds the plans page and fills m_planes, m_activo and m_nuevoPlan. m_permisos has to be set
// beforehand, because columns of actions and the loader read it once, here. The page has no
// parent, so the caller must take it over. Its pageShown handler runs fillPlanFilter, which uses
// the widgets of the other tab, so both tabs must be built before a plans page is shown.
QWidget *SuscripcionesClientesScreen::buildPlanesTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("planesTab"));
    auto *layout = tabLayout(page, m_lookups);

    PagedListView::Options options
        = tabListOptions(QStringLiteral("Buscar plan"), QStringLiteral("No hay planes registrados."),
            QStringLiteral("planes"), QStringLiteral("No se pudieron cargar los planes."), 900);
    options.cardActionsMenu = true; // a plan's card ends in one menu button
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    const QList<JsonColumn> columns = {
        { QStringLiteral("#"), [](const Json &p) { return readString(valueAt(p, "id")); } },
        { QStringLiteral("Plan"), [](const Json &p) { return readString(valueAt(p, "nombre")); } },
        { QStringLiteral("Precio"), [](const Json &p) { return money(valueAt(p, "precio_mensual")); }, right },
        { QStringLiteral("Intervalo"),
            [](const Json &p) {
                // An interval that is absent or unreadable counts as 1 month; a stored 0 is still
                // shown as 0.
                return QString::number(asInt(valueAt(p, "intervalo_meses"), 1)) + QStringLiteral(" mes(es)");
            } },
        { QStringLiteral("Mora"), [](const Json &p) { return money(valueAt(p, "tasa_mora")); }, right },
        { QStringLiteral("Impuesto"), json_columns::nested({ "impuesto", "nombre" }) },
        { QStringLiteral("Estado"), planEstado, Qt::AlignLeft | Qt::AlignVCenter,
            [](const Json &p) {
                // The tone is chosen from the same text the cell shows, so wording and colour
                // cannot disagree.
                const bool on = planEstado(p) == QLatin1String("Activo");
                return CellLook { style_roles::color(on ? style_roles::Tone::Success : style_roles::Tone::Muted),
                    true };
            } },
        { QStringLiteral("Acciones"), nullptr },
    };
    const bool allowed = m_permisos.verPlanes;
    // The lambda holds copies of the service pointer and the permission, not the screen. It is not
    // a coroutine itself: it hands the copies on to listarPlanes, whose frame owns them, so a
    // running request does not depend on the lambda's captures.
    m_planes = new PagedListView(
        columns, options,
        [service = m_service, allowed](
            ListRequest request) { return listarPlanes(service, allowed, std::move(request)); },
        page);
    m_planes->setObjectName(QStringLiteral("planesList"));
    // Matches the first entry of the combo built below, so the filter shown and the filter
    // requested agree from the first load.
    m_planes->state().setFilter(QStringLiteral("activo"), todos);
    dropListShortcut(m_planes);
    // One width for each column, in the order of `columns`; a new column needs its width at the
    // same position.
    const QList<int> widths = { 60, 260, 130, 110, 120, 160, 100, 100 };
    for (int column = 0; column < widths.size(); ++column)
        m_planes->table()->setColumnWidth(column, widths[column]);
    m_planes->cardDelegate()->setTitleColumn(1);
    // The narrow layout's lines. A price of 1500 with an interval of 3 reads "L. 1,500.00 cada 3
    // mes(es)", and a plan without a tax name ends in "Impuesto: -".
    m_planes->cardDelegate()->setOwnLines({
        { QString(),
            [](const Json &p) {
                return money(valueAt(p, "precio_mensual")) + QStringLiteral(" cada ")
                    + QString::number(asInt(valueAt(p, "intervalo_meses"), 1)) + QStringLiteral(" mes(es)");
            } },
        { QString(),
            [](const Json &p) {
                return QStringLiteral("Mora: ") + money(valueAt(p, "tasa_mora")) + QStringLiteral(" | Impuesto: ")
                    + readText(valueAt(valueAt(p, "impuesto"), "nombre")).value_or(QStringLiteral("-"));
            } },
    });

    // Actions are left out, not disabled, when the permission is missing. The list is made once,
    // so a permission changed later does not show until the tab is built again.
    QList<RowAction> actions;
    if (m_permisos.editarPlan)
        actions.append({ .icon = QStringLiteral("edit"),
            .text = QStringLiteral("Editar"),
            .run = [this](const Json &p) { showPlanDialog(p); },
            .role = RowRole::Open,
            .tone = style_roles::Tone::Success });
    if (m_permisos.eliminarPlan)
        actions.append({ .icon = QStringLiteral("delete"),
            .text = QStringLiteral("Eliminar"),
            .run = [this](const Json &p) { eliminarPlan(p); },
            .role = RowRole::Delete,
            .tone = style_roles::Tone::Danger });
    m_planes->setRowActions(actions);

    m_activo = new QComboBox;
    m_activo->setObjectName(QStringLiteral("activoFilter"));
    m_activo->setAccessibleName(QStringLiteral("Estado"));
    m_activo->addItem(QStringLiteral("Todos"), todos);
    m_activo->addItem(QStringLiteral("Activos"), QStringLiteral("true"));
    m_activo->addItem(QStringLiteral("Inactivos"), QStringLiteral("false"));
    m_planes->filtersPanel()->addNarrowFilter(caption(QStringLiteral("Estado"), m_activo));
    m_planes->filtersPanel()->addFilter(m_activo, 180);
    // `activated` fires only when the user picks an entry, not when code sets the index. The check
    // for an empty value keeps an entry without data from clearing the filter.
    connect(m_activo, &QComboBox::activated, this, [this](int index) {
        const QString value = m_activo->itemData(index).toString();
        m_planes->setFilter(QStringLiteral("activo"), value.isEmpty() ? todos : value);
    });

    m_nuevoPlan = standard_actions::make(StandardCommand::Nuevo, page,
        { m_session, QStringLiteral("suscripciones_clientes.planes.crear") }, QStringLiteral("Nuevo Plan"));
    connect(m_nuevoPlan, &QAction::triggered, this, [this] { showPlanDialog(); });
    // Visibility is read once: if the action is hidden now, no button is made for it, even if the
    // action is shown later.
    if (m_nuevoPlan->isVisible()) {
        auto *button = new QToolButton(page);
        button->setObjectName(QStringLiteral("nuevoPlanButton"));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setDefaultAction(m_nuevoPlan);
        m_planes->filtersPanel()->addOption(button);
    }
    // The plan choices of the subscriptions follow the page shown here.
    connect(m_planes, &PagedListView::pageShown, this, [this] { fillPlanFilter(); });
    layout->addWidget(m_planes, 1);
    return page;
}

// Builds the subscriptions page, along the same lines as the plans tab, and fills m_suscripciones,
// m_estado, m_planFilter and m_nuevaSuscripcion. fillPlanFilter uses the first and third without a
// null check. Here too the permissions are read while building and the returned page needs a
// parent from the caller.
QWidget *SuscripcionesClientesScreen::buildSuscripcionesTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("suscripcionesTab"));
    auto *layout = tabLayout(page, m_lookups);

    PagedListView::Options options
        = tabListOptions(QStringLiteral("Buscar cliente/plan"), QStringLiteral("No hay suscripciones registradas."),
            QStringLiteral("suscripciones"), QStringLiteral("No se pudieron cargar las suscripciones."), 960);
    const QList<JsonColumn> columns = {
        { QStringLiteral("#"), [](const Json &s) { return readString(valueAt(s, "id")); } },
        { QStringLiteral("Cliente"), json_columns::nested({ "cliente", "nombre" }) },
        { QStringLiteral("Plan"), json_columns::nested({ "plan", "nombre" }) },
        { QStringLiteral("Inicio"), [](const Json &s) { return displayDate(valueAt(s, "fecha_inicio")); } },
        { QStringLiteral("Proximo pago"), [](const Json &s) { return displayDate(valueAt(s, "proximo_pago")); } },
        { QStringLiteral("Estado"), [](const Json &s) { return readString(valueAt(s, "estado")); } },
        { QStringLiteral("Monto"), [](const Json &s) { return money(montoDe(s)); }, Qt::AlignRight | Qt::AlignVCenter },
        { QStringLiteral("Acciones"), nullptr },
    };
    const bool allowed = m_permisos.verSuscripciones;
    m_suscripciones = new PagedListView(
        columns, options,
        [service = m_service, allowed](
            ListRequest request) { return listarSuscripciones(service, allowed, std::move(request)); },
        page);
    m_suscripciones->setObjectName(QStringLiteral("suscripcionesList"));
    // Both filters start at "all", in step with the first entries of their combos.
    m_suscripciones->state().setFilter(QStringLiteral("estado"), todos);
    m_suscripciones->state().setFilter(QStringLiteral("plan_id"), todos);
    dropListShortcut(m_suscripciones);
    const QList<int> widths = { 60, 240, 200, 110, 130, 120, 130, 160 };
    for (int column = 0; column < widths.size(); ++column)
        m_suscripciones->table()->setColumnWidth(column, widths[column]);
    // The view does not take ownership of a column delegate, so the list is made its parent and
    // deletes it. estadoColumn must follow the position of "Estado" in `columns`, or the chip is
    // drawn on another field.
    m_suscripciones->table()->setItemDelegateForColumn(estadoColumn, new EstadoChipDelegate(m_suscripciones));
    CardDelegate *cards = m_suscripciones->cardDelegate();
    cards->setTitle([](const Json &s) { return nombreCliente(s, QStringLiteral("Cliente")); });
    // The amount is the one the table shows, through montoDe: with a plan price of 500 and a
    // custom amount of 450 the card reads "L. 450.00", and without the custom amount "L. 500.00".
    cards->setOwnLines({
        { QStringLiteral("Plan: "),
            [](const Json &s) {
                return readText(valueAt(valueAt(s, "plan"), "nombre")).value_or(QStringLiteral("-"));
            } },
        { QStringLiteral("Proximo pago: "), [](const Json &s) { return displayDate(valueAt(s, "proximo_pago")); } },
        { QStringLiteral("Estado: "),
            [](const Json &s) { return readText(valueAt(s, "estado")).value_or(QStringLiteral("-")); } },
        { QStringLiteral("Monto base: "), [](const Json &s) { return money(montoDe(s)); } },
    });

    QList<RowAction> actions;
    if (m_permisos.editarSuscripcion)
        actions.append({ .icon = QStringLiteral("edit"),
            .text = QStringLiteral("Editar"),
            .run = [this](const Json &s) { showSuscripcionDialog(s); },
            .role = RowRole::Open,
            .tone = style_roles::Tone::Success });
    // The charge is withheld for a subscription whose charge is still running, which keeps a
    // second one from being started from its row. The check looks the id up at the time it is
    // asked, so it follows the screen's current state. An unreadable id counts as 0.
    if (m_permisos.cobrar)
        actions.append({ .icon = QStringLiteral("payments"),
            .text = QStringLiteral("Cobrar"),
            .run = [this](const Json &s) { cobrarSuscripcion(s); },
            .offered = [this](const Json &s) { return !cobroEnCurso(asInt(valueAt(s, "id"))); },
            .notOffered = [](const Json &) { return QStringLiteral("Cobro en curso"); },
            .tone = style_roles::Tone::Info });
    // The history needs no permission of its own here. It takes the Open role when editing is not
    // allowed, so a row has exactly one Open action in either case.
    actions.append({ .icon = QStringLiteral("history"),
        .text = QStringLiteral("Historial"),
        .run = [this](const Json &s) { verRenovaciones(s); },
        .role = m_permisos.editarSuscripcion ? RowRole::Other : RowRole::Open,
        .tone = style_roles::Tone::Info });
    if (m_permisos.eliminarSuscripcion)
        actions.append({ .icon = QStringLiteral("delete"),
            .text = QStringLiteral("Eliminar"),
            .run = [this](const Json &s) { eliminarSuscripcion(s); },
            .role = RowRole::Delete,
            .tone = style_roles::Tone::Danger });
    m_suscripciones->setRowActions(actions);

    m_estado = new QComboBox;
    m_estado->setObjectName(QStringLiteral("estadoFilter"));
    m_estado->setAccessibleName(QStringLiteral("Estado"));
    m_estado->addItem(QStringLiteral("Todos"), todos);
    // The same word serves as label and as the value sent to the service, so rewording a label
    // here would also change the request.
    for (const char *estado : { "Activo", "Suspendido", "Cancelado" })
        m_estado->addItem(QString::fromUtf8(estado), QString::fromUtf8(estado));
    m_suscripciones->filtersPanel()->addNarrowFilter(caption(QStringLiteral("Estado"), m_estado));
    m_suscripciones->filtersPanel()->addFilter(m_estado, 170);
    connect(m_estado, &QComboBox::activated, this, [this](int index) {
        const QString value = m_estado->itemData(index).toString();
        m_suscripciones->setFilter(QStringLiteral("estado"), value.isEmpty() ? todos : value);
    });

    m_planFilter = new QComboBox;
    m_planFilter->setObjectName(QStringLiteral("planFilter"));
    m_planFilter->setAccessibleName(QStringLiteral("Plan"));
    // This entry must stay at index 0: fillPlanFilter keeps it and rebuilds everything after it.
    m_planFilter->addItem(QStringLiteral("Todos los planes"), todos);
    m_suscripciones->filtersPanel()->addNarrowFilter(caption(QStringLiteral("Plan"), m_planFilter));
    m_suscripciones->filtersPanel()->addFilter(m_planFilter, 220);
    connect(m_planFilter, &QComboBox::activated, this, [this](int index) {
        const QString value = m_planFilter->itemData(index).toString();
        m_suscripciones->setFilter(QStringLiteral("plan_id"), value.isEmpty() ? todos : value);
    });

    m_nuevaSuscripcion = standard_actions::make(StandardCommand::Nuevo, page,
        { m_session, QStringLiteral("suscripciones_clientes.crear") }, QStringLiteral("Nueva Suscripcion"));
    connect(m_nuevaSuscripcion, &QAction::triggered, this, [this] { showSuscripcionDialog(); });
    if (m_nuevaSuscripcion->isVisible()) {
        auto *button = new QToolButton(page);
        button->setObjectName(QStringLiteral("nuevaSuscripcionButton"));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setDefaultAction(m_nuevaSuscripcion);
        m_suscripciones->filtersPanel()->addOption(button);
    }
    layout->addWidget(m_suscripciones, 1);
    return page;
}

// Rebuilds the plan choices from the plans page now shown, so a search or filter on the plans tab
// also narrows them, while the plan already chosen is kept. The choice comes from the list's state
// and not from the combo, whose current entry is lost while its items are removed.
void SuscripcionesClientesScreen::fillPlanFilter()
{
    const QString chosen = m_suscripciones->state().filter(QStringLiteral("plan_id"));
    while (m_planFilter->count() > 1)
        m_planFilter->removeItem(1);
    for (const auto &[id, nombre] : planesFiltro(Json(m_planes->state().rows())))
        m_planFilter->addItem(nombre, id);
    if (!chosen.isEmpty() && chosen != todos && m_planFilter->findData(chosen) < 0)
        m_planFilter->addItem(QStringLiteral("Plan #") + chosen, chosen);
    // findData gives -1 when nothing matches, and max turns that into the first entry. Setting the
    // index from code does not emit `activated`, so refreshing the choices does not set the
    // subscriptions' filter again.
    m_planFilter->setCurrentIndex(std::max(0, m_planFilter->findData(chosen.isEmpty() ? todos : chosen)));
}
