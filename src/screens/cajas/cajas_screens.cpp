/*
 * Lists the registers and describes their create, edit and detail forms. cajasModulo gathers
 * texts, columns, fields, service calls and detail rows in one description, and CajasScreen builds
 * the list from that same description. The helpers above them read names and ids out of the
 * records and shape the body sent back. The list's loader reads a Scope it shares with the screen,
 * so the scope must be settled before the first load. The constructor therefore starts one
 * asynchronous request, for the branches or for the user's own register, and its handler loads
 * page 1 whether that request succeeded or failed.
 */
#include "screens/cajas/cajas_screens.h"

#include "core/auth_service.h"
#include "core/guarded_launch.h"
#include "data/json_cast.h"
#include "screens/common/caja_asignada.h"
#include "screens/common/sucursal_filter.h"
#include "services/cajas_service.h"
#include "services/empleados_service.h"
#include "services/sucursales_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/paged_list_view.h"
#include "ui/frames/standard_actions.h"

#include <QAction>
#include <QComboBox>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using caja_asignada::idText;

namespace {

// Tries the objects in the order given and returns the first text that is not empty, so the
// earlier key wins when a record carries both. A record with no "sucursal" but with "sucursales":
// {"nombre": "Centro"} gives "Centro"; with neither the result is an empty string, which the
// callers show as a dash.
QString nombreDe(const Json &record, std::initializer_list<std::string_view> objects, std::string_view key)
{
    for (std::string_view object : objects) {
        const QString text = readString(valueAt(valueAt(record, object), key));
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

QString sucursalDe(const Json &caja)
{
    return nombreDe(caja, { "sucursal", "sucursales" }, "nombre");
}

// The responsible's name may stand under "name" or "nombre"; `nameFirst` only picks which one
// wins, and the other is the fallback. The list asks for "name" first, the detail for "nombre"
// first.
QString responsableDe(const Json &caja, bool nameFirst)
{
    const Json &r = valueAt(caja, "responsable");
    const QString a = readString(valueAt(r, nameFirst ? "name" : "nombre"));
    return a.isEmpty() ? readString(valueAt(r, nameFirst ? "nombre" : "name")) : a;
}

QString dash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// The branches (first page of 10), then the employees (first page of 20).
QCoro::Task<Json> cajaLookups(
    std::shared_ptr<SucursalesService> sucursales, std::shared_ptr<EmpleadosService> empleados)
{
    // The requests run one after the other: the employees are asked for only once the branches
    // have arrived. An exception from either leaves the coroutine at its co_await, so the form
    // never gets one half of the lookups.
    const Loaded<Json> branches = co_await sucursales->obtenerSucursales();
    const Json staff = co_await empleados->obtenerEmpleados();
    // Only the "data" part of each reply is kept. These two keys are the ones sucursalChoices and
    // empleadoChoices look up, so they have to change together.
    co_return Json { { "sucursales", asDynamicList(valueAt(*branches, "data")) },
        { "empleados", asDynamicList(valueAt(staff, "data")) } };
}

// A branch whose id gives no text is still listed, with an empty value behind its name.
QList<ModuleChoice> sucursalChoices(const Json &lookups)
{
    QList<ModuleChoice> out;
    for (const Json &s : asDynamicList(valueAt(lookups, "sucursales")))
        out.append({ idText(valueAt(s, "id")).value_or(QString()), readString(valueAt(s, "nombre")) });
    return out;
}

QList<ModuleChoice> empleadoChoices(const Json &lookups)
{
    // The first choice has an empty value and means nobody. The field's `read` returns the same
    // empty text for a register without a responsible, and cajaBody turns it into null or leaves
    // the key out.
    QList<ModuleChoice> out { { QString(), QStringLiteral("Sin responsable asignado") } };
    for (const Json &e : asDynamicList(valueAt(lookups, "empleados"))) {
        QString label = readString(valueAt(e, "nombre"));
        // An employee may carry "nombre" or "name"; the second is read only when the first is
        // empty.
        if (label.isEmpty())
            label = readString(valueAt(e, "name"));
        out.append({ idText(valueAt(e, "id")).value_or(QString()), label });
    }
    return out;
}

// The register as these forms send it; `edit` always carries the responsible.
Json cajaBody(const ModuleValues &v, bool edit)
{
    // The branch id travels as the text held by the choice, for example "3" and not 3. A state
    // that was not chosen goes out as "Activa", the form's own starting choice.
    Json body { { "nombre", toStd(v.text(QStringLiteral("nombre"))) },
        { "sucursal_id", toStd(v.choice(QStringLiteral("sucursal_id")).value_or(QString())) },
        { "estado", toStd(v.choice(QStringLiteral("estado")).value_or(QStringLiteral("Activa"))) } };
    const QString responsable = v.choice(QStringLiteral("responsable_id")).value_or(QString());
    // A chosen "7" is sent as "7". With nobody chosen, an edit sends an explicit null, so that the
    // request names the cleared field, while a creation leaves the key out altogether.
    if (!responsable.isEmpty())
        body["responsable_id"] = toStd(responsable);
    else if (edit)
        body["responsable_id"] = nullptr;
    return body;
}

// Takes the scope by value: the coroutine works on its own copy, so a branch picked while the
// request is running cannot change what this call is doing.
QCoro::Task<Json> listarCajas(std::shared_ptr<CajasService> service, CajasScreen::Scope scope, ListRequest request)
{
    // Without an assigned register there is nothing to ask for, so an empty page 1 of 1 is
    // answered without a request. This also covers a failed resolution, which leaves the optional
    // unset, and it is what allows cajaAsignada to be dereferenced further down.
    if (!scope.isAdmin && (!scope.cajaAsignada || scope.cajaAsignada->isEmpty()))
        co_return Json { { "data", Json::array() },
            { "meta", { { "current_page", 1 }, { "last_page", 1 }, { "total", 0 } } } };
    std::optional<qint64> sucursal, caja;
    // "all" leaves the branch unset, so the request is not narrowed; a scope of "12" is sent as
    // the number 12. The branch is used for administrators only, the register id for everyone else
    // only.
    if (scope.isAdmin && scope.sucursal != QLatin1String("all"))
        sucursal = parseIntText(scope.sucursal);
    if (!scope.isAdmin)
        caja = parseIntText(*scope.cajaAsignada);
    const Json reply = co_await service->obtenerCajas(request.page, sucursal, std::nullopt, request.typedSearch, caja);
    const Json &meta = valueAt(reply, "meta");
    // Reads a counter that may come as a number or as text: 3 and " 3 " both give 3. A value that
    // is absent or does not parse gives the fallback, and the fallbacks 1, 1 and 0 describe the
    // same empty page as the early answer above.
    const auto whole = [&](std::string_view key, qint64 fallback) {
        const Json &value = valueAt(meta, key);
        return value.is_number_integer() ? value.get<qint64>()
                                         : parseIntText(readString(value).trimmed()).value_or(fallback);
    };
    // The reply is rebuilt, not passed on: the list receives the rows and these three counters as
    // integers, and nothing else of what the backend sent.
    co_return Json { { "data", asDynamicList(valueAt(reply, "data")) },
        { "meta",
            { { "current_page", whole("current_page", 1) }, { "last_page", whole("last_page", 1) },
                { "total", whole("total", 0) } } } };
}

// Being a coroutine with its own copy of the pointer, it keeps the service alive until the reply
// is in, even if the screen that asked is gone by then.
QCoro::Task<Json> sucursalesDeCajas(std::shared_ptr<CajasService> service)
{
    co_return co_await service->obtenerSucursales();
}

} // namespace

// The client pointer is copied into each service and not moved: a move into the first would leave
// the other two with a null client.
CajasServicios::CajasServicios(std::shared_ptr<ApiClient> client)
    : cajas(std::make_shared<CajasService>(client))
    , sucursales(std::make_shared<SucursalesService>(client))
    , empleados(std::make_shared<EmpleadosService>(client))
{
}

// The callbacks capture the individual services by value, so the description can be copied about
// and outlive the `services` argument. A null `services` still yields the texts, columns and
// fields, but the entries in `calls` then hold null pointers and must not be run.
ModuleDescription cajasModulo(std::shared_ptr<CajasServicios> services)
{
    ModuleDescription m;
    m.name = QStringLiteral("cajas");
    m.paths = { QStringLiteral("/cajas"), QStringLiteral("/cajas/nueva"), QStringLiteral("/cajas/editar/"),
        QStringLiteral("/cajas/ver/") };
    m.permissions = ModulePermissions::of(QStringLiteral("cajas"));
    m.replaces = true;
    m.form.buttonsCentred = true;

    ModuleTexts &t = m.texts;
    t.listTitle = QStringLiteral("Cajas");
    t.searchHint = QStringLiteral("Buscar caja...");
    t.totalNoun = QStringLiteral("cajas");
    t.listFailure = QStringLiteral("Error al obtener cajas: ");
    t.addText = QStringLiteral("Agregar Caja");
    t.createTitle = QStringLiteral("Nueva Caja");
    t.editTitle = QStringLiteral("Editar Caja");
    t.saveText = QStringLiteral("Guardar");
    t.updateText = QStringLiteral("Actualizar");
    t.leaveText = QStringLiteral("Volver");
    t.created = QStringLiteral("Caja creada");
    t.updated = QStringLiteral("Caja actualizada");
    t.createFailure = QStringLiteral("Error al crear: ");
    t.updateFailure = QStringLiteral("Error al actualizar: ");
    t.savedMaybe = QStringLiteral("la caja pudo haberse guardado");
    t.loadFailure = QStringLiteral("Error al cargar: ");
    t.lookupFailure = QStringLiteral("Error cargando datos: ");
    t.detailTitle = QStringLiteral("Detalle de Caja");
    t.notFound = QStringLiteral("No se encontró la caja");

    // The order counts: CajasScreen sets five widths by position, titles its cards with column 1
    // and appends the actions column after the last of these.
    m.columns = {
        { QStringLiteral("#"), json_columns::text("id") },
        { QStringLiteral("Nombre"), [](const Json &c) { return readString(valueAt(c, "nombre")); } },
        { QStringLiteral("Sucursal"), [](const Json &c) { return dash(sucursalDe(c)); } },
        { QStringLiteral("Responsable"), [](const Json &c) { return dash(responsableDe(c, true)); } },
        { QStringLiteral("Estado"),
            [](const Json &c) {
                const QString e = readString(valueAt(c, "estado"));
                return e.isEmpty() ? QStringLiteral("Activa") : e;
            } },
    };

    const auto sucursales = services ? services->sucursales : nullptr;
    const auto empleados = services ? services->empleados : nullptr;
    m.fields = {
        { .key = QStringLiteral("nombre"),
            .label = QStringLiteral("Nombre"),
            .checks = { validators::required(QStringLiteral("Requerido")) } },
        { .key = QStringLiteral("sucursal_id"),
            .label = QStringLiteral("Sucursal"),
            .kind = ModuleField::Kind::Choice,
            .checks = { validators::required(QStringLiteral("Seleccione una sucursal")) },
            .options = sucursalChoices,
            .read =
                [](const Json &c) {
                    // The register's own "sucursal_id" wins, then the id inside "sucursal", then
                    // the one inside "sucursales". With "sucursal_id" absent and "sucursal":
                    // {"id": 4} the field starts at "4".
                    for (const auto &id :
                        { idText(valueAt(c, "sucursal_id")), idText(valueAt(valueAt(c, "sucursal"), "id")),
                            idText(valueAt(valueAt(c, "sucursales"), "id")) }) {
                        if (id)
                            return QVariant(*id);
                    }
                    // No branch found gives an invalid QVariant and not an empty text, since no
                    // choice here stands for "none".
                    return QVariant();
                } },
        { .key = QStringLiteral("responsable_id"),
            .label = QStringLiteral("Responsable (opcional)"),
            .kind = ModuleField::Kind::Choice,
            .options = empleadoChoices,
            .read =
                [](const Json &c) {
                    // The flat id is preferred; the nested object is looked into only when the
                    // flat one gives no id.
                    std::optional<QString> id = idText(valueAt(c, "responsable_id"));
                    if (!id)
                        id = idText(valueAt(valueAt(c, "responsable"), "id"));
                    // The empty text, unlike an invalid QVariant, is the value of the "Sin
                    // responsable asignado" choice.
                    return id ? QVariant(*id) : QVariant(QString());
                } },
        { .key = QStringLiteral("estado"),
            .label = QStringLiteral("Estado"),
            .kind = ModuleField::Kind::Choice,
            .choices = { QStringLiteral("Activa"), QStringLiteral("Cerrada") },
            .startChoice = QStringLiteral("Activa"),
            .read =
                [](const Json &c) {
                    // A record without a state opens as "Activa", and saving the form untouched
                    // then writes that state.
                    const QString e = readString(valueAt(c, "estado"));
                    return QVariant(e.isEmpty() ? QStringLiteral("Activa") : e);
                } },
    };

    const auto cajas = services ? services->cajas : nullptr;
    m.calls.read = [cajas](qint64 id) { return cajas->obtenerCaja(id); };
    m.calls.lookups = [sucursales, empleados] { return cajaLookups(sucursales, empleados); };
    // `false` and `true` here are cajaBody's `edit` flag, which decides how an empty responsible
    // is sent.
    m.calls.create = [cajas](ModuleValues v) { return cajas->crearCaja(cajaBody(v, false)); };
    m.calls.update = [cajas](qint64 id, ModuleValues v) { return cajas->editarCaja(id, cajaBody(v, true)); };

    m.detail.heading = [](const Json &c) { return readString(valueAt(c, "nombre")); };
    // A missing state shows as a dash here, whereas the list and the edit form take it for
    // "Activa".
    m.detail.rows = {
        { QStringLiteral("ID"), [](const Json &c) { return dash(readString(valueAt(c, "id"))); } },
        { QStringLiteral("Sucursal"), [](const Json &c) { return dash(sucursalDe(c)); } },
        { QStringLiteral("Responsable"), [](const Json &c) { return dash(responsableDe(c, false)); } },
        { QStringLiteral("Estado"), [](const Json &c) { return dash(readString(valueAt(c, "estado"))); } },
    };
    m.detail.backButton = true;
    return m;
}

// Everything the loader and the row actions need is set up first; the request that leads to the
// first load is started last. `session` may be null: the user then counts as no administrator and
// without a known user.
CajasScreen::CajasScreen(std::shared_ptr<CajasServicios> services, const AuthService *session, Navigator navigator,
    const QVariant &, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_scope(std::make_shared<Scope>())
{
    setObjectName(QStringLiteral("CajasScreen"));
    // Uses the member because the parameter has been moved from and is null by now.
    const ModuleDescription m = cajasModulo(m_services);
    m_scope->isAdmin = session && session->hasRole(QStringLiteral("Admin"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(m.texts.listTitle, this);
    layout->addWidget(bar);

    QList<JsonColumn> columns = m.columns;
    // The actions column has no text function and must stay last, since its index is taken from
    // the size: five columns plus this one give index 5.
    columns.append({ QStringLiteral("Acciones"), nullptr });
    PagedListView::Options options;
    options.texts.searchHint = m.texts.searchHint;
    options.texts.totalNoun = m.texts.totalNoun;
    options.texts.failurePrefix = m.texts.listFailure;
    options.texts.emptyText = QStringLiteral("No hay cajas");
    options.search = PagedListView::SearchTrigger::EachChange;
    options.actionsColumn = int(columns.size()) - 1;
    options.alwaysShowScrollBars = true;
    options.narrowOptions = true;
    // The loader captures these two pointers and not the screen. It shares the scope, so each load
    // sees the values current at that moment, copied when `*scope` is passed.
    const auto service = m_services->cajas;
    const auto scope = m_scope;
    m_list = new PagedListView(
        columns, options, [service, scope](ListRequest r) { return listarCajas(service, *scope, std::move(r)); }, this);
    // One width for each data column, in the order of cajasModulo's columns; the actions column
    // gets none.
    const int widths[] = { 60, 220, 200, 200, 110 };
    for (int column = 0; column < 5; ++column)
        m_list->table()->setColumnWidth(column, widths[column]);
    // Column 1 is the name. The actions column is kept off the cards, where it would have no text
    // to show.
    m_list->cardDelegate()->setTitleColumn(1);
    m_list->cardDelegate()->setHiddenColumns({ options.actionsColumn });
    m_list->cardDelegate()->setCardLine(
        0, { QStringLiteral("ID: "), [](const Json &c) { return readString(valueAt(c, "id")); } });

    m_add = standard_actions::make(StandardCommand::Nuevo, this, { session, m.permissions.crear }, m.texts.addText);
    connect(m_add, &QAction::triggered, this, [navigator] { navigator.replace(QStringLiteral("/cajas/nueva")); });
    bar->addAction(m_list->refreshAction());
    QList<RowAction> actions;
    // The row actions are decided once, here, from the user's permissions. Their callbacks hold
    // copies of the navigator and the description, because `m` ends with the constructor.
    if (standard_actions::Gate { session, m.permissions.ver }.allows())
        actions.append({ .icon = QStringLiteral("visibility"),
            .text = QStringLiteral("Ver"),
            .run =
                [navigator, m](const Json &c) {
                    // A record without a usable id is ignored, as no path can be built for it.
                    if (const auto id = module_frame::idOf(c))
                        navigator.replace(m.paths.viewPath(*id));
                },
            .role = RowRole::Open });
    if (standard_actions::Gate { session, m.permissions.editar }.allows())
        actions.append(
            { .icon = QStringLiteral("edit"), .text = QStringLiteral("Editar"), .run = [navigator, m](const Json &c) {
                 if (const auto id = module_frame::idOf(c))
                     navigator.replace(m.paths.editPath(*id));
             } });
    m_list->setRowActions(actions);

    // The scope is written before the load because the loader copies it when called. The load
    // starts at page 1, since the current page number may not exist in the newly chosen branch.
    if (m_scope->isAdmin) {
        m_sucursal = sucursal_filter::add(m_list, [this](const QString &value) {
            m_scope->sucursal = value;
            m_list->load(1);
        });
    }
    // "Agregar Caja" stands last in the filters' row; narrow, under the
    // search or inside "Más opciones" while the filter-list button is on.
    if (m_add->isVisible()) {
        // The button takes its text, icon and click from the action, so m_add stays the one place
        // where the command is defined. A hidden action gets no button.
        auto *add = new QToolButton(this);
        add->setObjectName(QStringLiteral("agregarButton"));
        add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        add->setDefaultAction(m_add);
        m_list->filtersPanel()->addOption(add);
    }
    layout->addWidget(m_list, 1);

    if (m_scope->isAdmin) {
        // The session needs no null test here: isAdmin can be true only when there is one.
        const std::optional<User> &user = session->user();
        // An administrator with a branch of his own starts on it; otherwise the scope keeps "all".
        // This has to happen before the filter is filled, because the fill is given this value.
        if (user && user->sucursalId)
            m_scope->sucursal = QString::number(*user->sucursalId);
        launchGuarded(this, sucursalesDeCajas(service), [this](Outcome<Json> done) {
            // If the branches could not be read, the filter is filled from an empty array and the
            // list is still loaded, so a failed lookup does not leave the screen blank.
            sucursal_filter::fill(m_sucursal, done.ok() ? done.get() : Json::array(), m_scope->sucursal);
            m_started = true;
            m_list->load(1);
        });
        // An administrator's scope is complete with the branch, so no assigned register is
        // resolved for him.
        return;
    }
    launchGuarded(this,
        caja_asignada::resolver(service, session ? session->user() : std::nullopt, caja_asignada::Regla::DelEmpleado),
        [this](Outcome<std::optional<QString>> done) {
            // On failure the register stays unset, and listarCajas then answers with an empty page
            // and sends no request.
            if (done.ok())
                m_scope->cajaAsignada = done.get();
            // Set on success and failure alike, and before the load: it tells that the scope is
            // settled, not that rows have arrived.
            m_started = true;
            m_list->load(1);
        });
}
