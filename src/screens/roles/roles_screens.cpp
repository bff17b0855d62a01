/*
 * Lists roles and permissions, and creates, edits and shows a single role. Both lists are read
 * whole from RolesPermisosService, wrapped as one page for a PagedListView and searched on screen.
 * The role list opens the other screens through its Navigator and reloads on return from creating
 * or editing. The edit form reads role and catalogue together, keeps the ticks in m_seleccion and
 * not in the list widget, and saves only once that read has succeeded. Reads and saves run as
 * coroutines whose Outcome, a value or an error, is handled in a callback of the screen.
 */
#include "screens/roles/roles_screens.h"

#include "core/auth_service.h"
#include "data/app_error.h"
#include "data/json_cast.h"
#include "data/write_outcome.h"
#include "services/roles_permisos_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/detail_card.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/paged_list_view.h"
#include "ui/frames/standard_actions.h"
#include "ui/frames/width_switch.h"
#include "ui/leave_guard.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/theme.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using roles_permisos::RoleDetail;
using roles_permisos::UserSimple;
using RolPermiso = roles_permisos::Permiso;
using Rol = roles_permisos::Role;

namespace {

// Where the form returns to, both on "Cancelar" and after a successful save.
const QString kRoles = QStringLiteral("/roles");

// The whole list as one page of records {"id", "nombre", "descripcion"}.
template<typename T> Json comoPagina(const Loaded<QList<T>> &items)
{
    // Whatever T is, its toJson() must give the keys that the columns and the filter read: "id",
    // "nombre" and "descripcion".
    Json rows = Json::array();
    for (const T &item : items.value)
        rows.push_back(item.toJson());
    return Json { { "data", rows } };
}

// The ListRequest is ignored: whatever page or search it carries, the whole list is read again.
// The service is held by value so that it outlives the wait.
QCoro::Task<Json> leerRoles(std::shared_ptr<RolesPermisosService> service, ListRequest)
{
    co_return comoPagina(co_await service->getRoles());
}

QCoro::Task<Json> leerPermisos(std::shared_ptr<RolesPermisosService> service, ListRequest)
{
    co_return comoPagina(co_await service->getPermisos());
}

QString idText(const Json &r)
{
    // The id as text, for the "#" column and for the end of a route: id 7 becomes "/roles/ver/7".
    return readString(valueAt(r, "id"));
}

std::optional<QString> descripcionDe(const Json &r)
{
    // Stays optional, unlike the text of the column, so that the filter can be told that there is
    // no description.
    return readText(valueAt(r, "descripcion"));
}

// A list read whole and searched on screen: the search field and the
// commands in the filters panel, no pager, and "Total: " with the number of
// rows shown (no bar at all while none is).
PagedListView *listaCompleta(QWidget *owner, PagedListView::Fetch fetch, const QString &noun, const QString &empty,
    const QString &failure, const QString &hint, QLineEdit **search, bool withActions = false)
{
    PagedListView::Options options;
    // The page made by comoPagina() has only "data", with no page number or total to check.
    options.state.strictPaging = false;
    options.texts.totalNoun = noun;
    options.texts.emptyText = empty;
    options.texts.failurePrefix = failure;
    options.alwaysShowScrollBars = true;
    options.cardActionsMenu = true;
    QList<JsonColumn> columns = {
        { QStringLiteral("#"), idText, Qt::AlignCenter },
        { QStringLiteral("Nombre"), [](const Json &r) { return readString(valueAt(r, "nombre")); } },
        { QStringLiteral("Descripción"), [](const Json &r) { return readString(valueAt(r, "descripcion")); } },
    };
    // The rows' buttons need a column of their own, or a mouse user cannot reach them.
    if (withActions) {
        columns.append({ QStringLiteral("Acciones"), nullptr });
        // Counted after the append: three columns have become four, so the index is 3. Taking it
        // earlier would point at the description.
        options.actionsColumn = int(columns.size()) - 1;
    }
    auto *list = new PagedListView(columns, options, std::move(fetch), owner);
    // Headings centred in white bold on the secondary colour, and the total
    // on a bar of that colour under the table.
    list->table()->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    theme::followSecondary(
        list->table()->horizontalHeader(), QStringLiteral("QHeaderView::section"), QStringLiteral("padding: 4px;"));
    theme::followSecondary(list->totalLabel(), QStringLiteral("QLabel"), QStringLiteral("padding: 6px 10px;"));
    // One page holds everything, so there is nowhere to page to.
    list->previousButton()->hide();
    list->nextButton()->hide();
    list->pageLabel()->hide();

    auto *field = new QLineEdit(owner);
    field->setObjectName(QStringLiteral("searchField"));
    field->setPlaceholderText(hint);
    field->setClearButtonEnabled(true);
    field->addAction(material_icons::themedIcon(QStringLiteral("search"), QPalette::PlaceholderText, 18),
        QLineEdit::LeadingPosition);
    list->filtersPanel()->addFilter(field, 320);
    *search = field;

    // Counts the rows of the model and not the records read, so a search that leaves 3 of 40 roles
    // gives "Total: 3 roles". Both captures are copies because the function runs long after
    // listaCompleta() has returned.
    const auto total = [list, noun] {
        const int shown = list->model()->rowCount();
        list->totalLabel()->setText(QStringLiteral("Total: %1 %2").arg(shown).arg(noun));
        list->totalLabel()->setVisible(shown > 0);
    };
    // The order matters: the local filter reads its text from the list's state, so the text is
    // stored before refilter(), and the total is taken from the rows that are left.
    QObject::connect(field, &QLineEdit::textChanged, list, [list, total](const QString &text) {
        list->state().setSearch(text);
        list->refilter();
        total();
    });
    // Typing is not the only thing that changes the rows: a load or reload does too, and the total
    // follows it from here.
    QObject::connect(list, &PagedListView::pageShown, list, total);
    // A record whose id cannot be read is matched as id 0 and can still be found by its name or
    // description.
    list->setLocalFilter([list](const Json &r) {
        return roles::pasaFiltro(readInt(valueAt(r, "id")).value_or(0), readString(valueAt(r, "nombre")),
            descripcionDe(r), list->state().search());
    });
    QAction *find = standard_actions::make(StandardCommand::Buscar, owner);
    // Selecting the old text lets the next search simply be typed over it.
    QObject::connect(find, &QAction::triggered, field, [field] {
        field->setFocus(Qt::ShortcutFocusReason);
        field->selectAll();
    });
    return list;
}

// The default action gives the button its text, icon and enabled state and is what a click
// triggers. Its visibility is not carried over, so a caller must decide whether a hidden action
// gets a button.
QToolButton *commandButton(QAction *action, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setDefaultAction(action);
    return button;
}

} // namespace

// --- the role list ----------------------------------------------------------

RolesScreen::RolesScreen(
    std::shared_ptr<RolesPermisosService> service, const AuthService *session, Navigator navigator, QWidget *parent)
    : QWidget(parent)
    , m_nav(std::move(navigator))
{
    setObjectName(QStringLiteral("RolesScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(QStringLiteral("Roles"), this);
    layout->addWidget(bar);

    m_list = listaCompleta(
        this, [service](ListRequest r) { return leerRoles(service, std::move(r)); }, QStringLiteral("roles"),
        QStringLiteral("Sin roles"), QStringLiteral("Error al obtener roles: "), QStringLiteral("Buscar rol..."),
        &m_search, true);
    m_list->filtersPanel()->addOption(commandButton(m_list->refreshAction(), QStringLiteral("actualizarButton"), this));
    m_add = standard_actions::make(
        StandardCommand::Nuevo, this, { session, QStringLiteral("roles.crear") }, QStringLiteral("Agregar Rol"));
    // The true asks for a reload on return, since a role may have been added meanwhile.
    connect(m_add, &QAction::triggered, this, [this] { openOver(QStringLiteral("/roles/nuevo"), true); });
    // The action is made with the "roles.crear" gate; when it is not visible, no button is added
    // for it.
    if (m_add->isVisible())
        m_list->filtersPanel()->addOption(commandButton(m_add, QStringLiteral("agregarButton"), this));

    // Wraps a row command so that it runs only for a record with a readable numeric id. Without
    // one the command does nothing, where it would otherwise open a route with no usable id at its
    // end.
    const auto withId = [](std::function<void(const QString &)> run) {
        return [run = std::move(run)](const Json &r) {
            if (readInt(valueAt(r, "id")))
                run(idText(r));
        };
    };
    // Opened without a reload on return, because looking at a role changes nothing in the list.
    QList<RowAction> actions { { .icon = QStringLiteral("visibility"),
        .text = QStringLiteral("Ver rol"),
        .run = withId([this](const QString &id) { openOver(QStringLiteral("/roles/ver/") + id, false); }),
        .role = RowRole::Open,
        .tone = style_roles::Tone::Info } };
    // Asked once, while the screen is built: a permission that changes later does not add or
    // remove the row command.
    if (standard_actions::Gate { session, QStringLiteral("roles.editar") }.allows())
        actions.append({ .icon = QStringLiteral("edit"),
            .text = QStringLiteral("Editar rol"),
            .run = withId([this](const QString &id) { openOver(QStringLiteral("/roles/editar/") + id, true); }),
            .tone = style_roles::Tone::Success });
    m_list->setRowActions(actions);
    layout->addWidget(m_list, 1);
    // Comes last, so that the filter, the total and the row actions are in place before rows
    // arrive.
    m_list->load(1);
}

// The flag is set before the route opens, because showEvent() reads it on return. Each opening
// overwrites it, so only the latest one decides whether the list reloads.
void RolesScreen::openOver(const QString &location, bool reloadAfter)
{
    m_reloadWhenBack = reloadAfter;
    m_nav.open(location);
}

void RolesScreen::hideEvent(QHideEvent *event)
{
    // A spontaneous hide comes from the window system, such as minimising the window. It does not
    // count as leaving, so restoring the window reloads nothing.
    if (!event->spontaneous())
        m_left = true;
    QWidget::hideEvent(event);
}

// Each flag is used up by one return. After "Agregar Rol" both are true, so the list reloads and
// both are cleared; after "Ver rol" only m_left is, and nothing is read. While m_left is false the
// second exchange is not evaluated, so a wanted reload is kept until the list has really been left
// and shown again.
void RolesScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Back from a form opened over the list: the roles as they are now.
    if (!event->spontaneous() && std::exchange(m_left, false) && std::exchange(m_reloadWhenBack, false))
        m_list->reload();
}

// --- the permission catalogue -------------------------------------------------

PermisosScreen::PermisosScreen(std::shared_ptr<RolesPermisosService> service, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PermisosScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBar(QStringLiteral("Permisos"), this));
    // No actions column is asked for and no row actions are set: the catalogue can only be read,
    // searched and refreshed here.
    m_list = listaCompleta(
        this, [service](ListRequest r) { return leerPermisos(service, std::move(r)); }, QStringLiteral("permisos"),
        QStringLiteral("Sin permisos"), QStringLiteral("Error al obtener permisos: "),
        QStringLiteral("Buscar permiso..."), &m_search);
    m_list->filtersPanel()->addOption(commandButton(m_list->refreshAction(), QStringLiteral("actualizarButton"), this));
    layout->addWidget(m_list, 1);
    m_list->load(1);
}

// --- the role forms ---------------------------------------------------------

namespace {

// What the edit form needs before it can be shown. Both parts travel as one result, so it never
// has ticks without a catalogue or the reverse.
struct RolLeido {
    RoleDetail detalle;
    QList<RolPermiso> catalogo;
};

QCoro::Task<RolLeido> leerRol(std::shared_ptr<RolesPermisosService> service, qint64 id)
{
    RolLeido leido;
    // The reads run one after the other; when the role cannot be read, the exception ends the
    // coroutine and the catalogue is not asked for.
    leido.detalle = co_await service->getRole(id);
    const Loaded<QList<RolPermiso>> catalogo = co_await service->getPermisos();
    // A catalogue that did not come is no catalogue: the form must not
    // take it for an empty one and save the role without permissions.
    if (!catalogo.loaded)
        throw DataError(QStringLiteral("la respuesta no trae el catálogo de permisos"));
    leido.catalogo = catalogo.value;
    co_return leido;
}

// The role's name and description, and only after they were stored its
// whole permission selection.
QCoro::Task<Json> guardarRol(std::shared_ptr<RolesPermisosService> service, std::optional<qint64> id, QString nombre,
    std::optional<QString> descripcion, QList<qint64> permisos)
{
    // A new role is stored without permissions: the creation form has no checklist, so permisos is
    // not used on this path.
    if (!id) {
        const Rol creado = co_await service->createRole(nombre, descripcion);
        co_return creado.toJson();
    }
    const Rol actualizado = co_await service->updateRole(*id, nombre, descripcion);
    // Takes the full set of ticked ids, not the changes. The ids must include ticks whose rows a
    // search is hiding, which is why they come from m_seleccion and not from the checklist.
    co_await service->assignPermisosToRole(*id, permisos);
    co_return actualizado.toJson();
}

QString itemText(const RolPermiso &p)
{
    // The trimmed copy only decides whether there is a second line: a description of blanks gives
    // the name alone, any other is shown as stored. The dereference is reached only with a value,
    // since a missing description takes the first branch.
    const QString descripcion = p.descripcion.value_or(QString()).trimmed();
    return descripcion.isEmpty() ? p.nombre : p.nombre + QLatin1Char('\n') + *p.descripcion;
}

} // namespace

RolFormScreen::RolFormScreen(
    std::shared_ptr<RolesPermisosService> service, std::optional<qint64> id, Navigator navigator, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_id(id)
    , m_nav(std::move(navigator))
{
    setObjectName(isEdit() ? QStringLiteral("EditarRolScreen") : QStringLiteral("CrearRolScreen"));
    // Must precede cargar(), which shows its progress on the stack and fills the widgets made
    // here.
    build();
    // This condition covers the permission ticks alone. m_loaded keeps a form that is still being
    // read from counting as changed, and m_saved lets the way back after a save pass without a
    // question.
    leave_guard::watch(this, [this] { return m_loaded && !m_saved && m_seleccion.ids() != m_cleanSeleccion; });
    if (isEdit()) {
        cargar();
    } else {
        // Nothing has to be read for a new role, but guardar() refuses to work until this is set.
        m_loaded = true;
        m_stack->showContent();
    }
}

bool RolFormScreen::sideBySide() const
{
    // The cast gives null when the layout is not a box layout, and the answer is then false. While
    // creating, m_fields is the form itself and not the two-form row.
    const auto *row = qobject_cast<QBoxLayout *>(m_fields->layout());
    return row && row->direction() == QBoxLayout::LeftToRight;
}

// Builds one of two pages. For a new role the form goes into a scroll area and the method returns
// early; for an existing one it goes on to the permission search, count and checklist. Those three
// members are therefore set only in edit mode, and code that uses them must run only there or test
// for them first.
void RolFormScreen::build()
{
    const bool edit = isEdit();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(edit ? QStringLiteral("Editar Rol") : QStringLiteral("Crear Rol"), this);
    layout->addWidget(bar);

    m_stack = new LoadStateStack(this);
    // Matters for editing only: cargar() returns at once when there is no role to read.
    m_stack->setRetry([this] { cargar(); });
    auto *page = new QWidget;
    auto *outer = new QHBoxLayout(page);
    outer->setContentsMargins(16, 16, 16, 16);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("rolCard"));
    style_roles::apply(card, StyleRole::Card, QStringLiteral("border-radius: 8px;"));
    card->setMaximumWidth(edit ? 900 : 600);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    outer->addWidget(card, 1);

    m_nombre = new QLineEdit;
    m_nombre->setObjectName(QStringLiteral("nombre"));
    m_descripcion = new QPlainTextEdit;
    m_descripcion->setObjectName(QStringLiteral("descripcion"));
    // Tab moves on to the next field and does not type a tab character.
    m_descripcion->setTabChangesFocus(true);
    // Room for two lines when editing, to leave space for the checklist, and three when creating,
    // plus 16 px: with a line spacing of 20 px that is 56 or 76.
    m_descripcion->setFixedHeight(m_descripcion->fontMetrics().lineSpacing() * (edit ? 2 : 3) + 16);

    m_form = new FormView(nullptr, QStringLiteral("Guardar"));
    m_form->setObjectName(QStringLiteral("rolForm"));
    m_form->setWriteWords({ QStringLiteral("el rol pudo haberse guardado"), QStringLiteral("la lista de roles") });
    m_form->saveAction()->setIcon(material_icons::themedIcon(QStringLiteral("save"), QPalette::ButtonText, 18));
    standard_actions::bindShortcut(m_form->saveAction(), StandardCommand::Guardar, this);
    connect(m_form, &FormView::saveRequested, this, [this] { guardar(); });
    m_cancelar = new QPushButton(QStringLiteral("Cancelar"));
    m_cancelar->setObjectName(QStringLiteral("cancelar"));
    connect(m_cancelar, &QPushButton::clicked, this, [this] { m_nav.back(kRoles); });
    m_form->addButton(m_cancelar);

    if (!edit) {
        m_form->addField(QStringLiteral("nombre"), QStringLiteral("Nombre del rol"), m_nombre);
        m_form->addField(QStringLiteral("descripcion"), QStringLiteral("Descripción (opcional)"), m_descripcion);
        m_fields = m_form;
        column->addWidget(m_form);
        column->addStretch();
        // Keeps the card at the top centre and at its own height; without it the card would
        // stretch down the whole page.
        outer->setAlignment(card, Qt::AlignHCenter | Qt::AlignTop);
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(page);
        m_stack->setContent(scroll);
        layout->addWidget(m_stack, 1);
        return;
    }

    // The two fields in forms of their own, so that they can stand side by side.
    m_fields = new QWidget;
    auto *fields = new QBoxLayout(QBoxLayout::LeftToRight, m_fields);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(12);
    m_form->addField(QStringLiteral("nombre"), QStringLiteral("Nombre del rol"), m_nombre);
    auto *descripcion = new FormView;
    m_form->addPart(descripcion);
    // Saving and cancelling belong to m_form alone, so the second form's buttons must not appear.
    descripcion->buttonRow()->hide();
    descripcion->addField(QStringLiteral("descripcion"), QStringLiteral("Descripción (opcional)"), m_descripcion);
    fields->addWidget(m_form, 1, Qt::AlignTop);
    fields->addWidget(descripcion, 1, Qt::AlignTop);
    auto *widths = new WidthSwitch(page, { 720 });
    const auto arrange
        = [fields](bool wide) { fields->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom); };
    connect(widths, &WidthSwitch::wideChanged, this, arrange);
    // The signal tells only of later changes, so the first direction is set by hand.
    arrange(widths->isWide());
    column->addWidget(m_fields);

    auto *heading = new QLabel(QStringLiteral("Permisos asignados"));
    style_roles::apply(heading, StyleRole::Heading);
    column->addWidget(heading);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("buscarPermiso"));
    m_search->setPlaceholderText(QStringLiteral("Buscar permiso (nombre o descripción)"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(material_icons::themedIcon(QStringLiteral("search"), QPalette::PlaceholderText, 18),
        QLineEdit::LeadingPosition);
    // Each change of the text builds the checklist anew; the ticks survive because they are kept
    // in m_seleccion.
    connect(m_search, &QLineEdit::textChanged, this, [this] { mostrarCatalogo(); });
    column->addWidget(m_search);
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("conteo"));
    style_roles::apply(m_count, StyleRole::Muted);
    column->addWidget(m_count);
    m_checklist = new QListWidget;
    m_checklist->setObjectName(QStringLiteral("permisos"));
    m_checklist->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Rows are ticked, not selected, so a highlight would only look like a second kind of choice.
    m_checklist->setSelectionMode(QAbstractItemView::NoSelection);
    // The one place where a tick reaches m_seleccion. The signal comes for any change of an item's
    // data, not just its tick, so code that fills items must block it, as mostrarCatalogo() does.
    connect(m_checklist, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        m_seleccion.set(item->data(Qt::UserRole).toLongLong(), item->checkState() == Qt::Checked);
    });
    column->addWidget(m_checklist, 1);
    // Called after the checklist was added to the column, so that the buttons come below it and
    // not between the fields and the permissions.
    m_form->placeButtons(column);
    layout->addWidget(m_stack, 1);
    m_stack->setContent(page);
}

void RolFormScreen::cargar()
{
    if (!isEdit())
        return;
    // From here until a read succeeds guardar() does nothing and the leave guard sees no changes,
    // also when a retry fails.
    m_loaded = false;
    m_stack->showLoading();
    m_loader.run(leerRol(m_service, *m_id), [this](Outcome<RolLeido> outcome) {
        if (!outcome.ok()) {
            failure_report::toastPrefixed(this, QStringLiteral("Error al cargar rol: "), outcome.error());
            // Nothing to save from: an empty form would take every permission away.
            m_stack->showFailed(failure_report::prefixed(QStringLiteral("Error al cargar rol: "), outcome.error()));
            return;
        }
        const RolLeido &leido = outcome.get();
        m_nombre->setText(leido.detalle.rol.nombre);
        m_descripcion->setPlainText(leido.detalle.rol.descripcion.value_or(QString()));
        m_catalogo = leido.catalogo;
        QList<qint64> ids;
        for (const RolPermiso &p : leido.detalle.permisos)
            ids.append(p.id);
        m_seleccion.reset(ids);
        // Taken back from m_seleccion and not from the local list, so that the leave guard later
        // compares two results of the same ids() call.
        m_cleanSeleccion = m_seleccion.ids();
        // Needs both the catalogue and the selection set above, as it draws the rows from one and
        // their ticks from the other.
        mostrarCatalogo();
        m_loaded = true;
        // Filling the fields is not an edit by the user, so the form is marked clean only after
        // all texts are in.
        m_form->markClean();
        m_stack->showContent();
    });
}

void RolFormScreen::mostrarCatalogo()
{
    // The creation form has no checklist to fill.
    if (!m_checklist)
        return;
    // Needed for correctness, not speed. Each item is already in the list when its id is set, so
    // itemChanged would fire while the item is still unticked, and the handler would remove that
    // id from m_seleccion before the tick is read from it below.
    const QSignalBlocker blocker(m_checklist);
    m_checklist->clear();
    int shown = 0;
    for (const RolPermiso &p : std::as_const(m_catalogo)) {
        if (!roles::pasaBusqueda(p, m_search->text()))
            continue;
        auto *item = new QListWidgetItem(itemText(p), m_checklist);
        item->setData(Qt::UserRole, p.id);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        // The tick comes from m_seleccion, so a permission that was ticked and then hidden by a
        // search is ticked again when its row returns.
        item->setCheckState(m_seleccion.contains(p.id) ? Qt::Checked : Qt::Unchecked);
        ++shown;
    }
    // The second number is the whole catalogue, so the label also tells how many permissions the
    // search leaves out.
    m_count->setText(roles::conteo(shown, int(m_catalogo.size())));
}

// Works through the item, as a click does, so that itemChanged carries the change to m_seleccion.
// Only rows now in the list are reached: an id hidden by the search is left as it is. Needs the
// checklist, so it is for the edit form only.
void RolFormScreen::setChecked(qint64 permisoId, bool on)
{
    for (int row = 0; row < m_checklist->count(); ++row) {
        QListWidgetItem *item = m_checklist->item(row);
        if (item->data(Qt::UserRole).toLongLong() == permisoId && (item->flags() & Qt::ItemIsEnabled))
            item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

// The checklist is locked because the ids were copied when the save began: a tick made meanwhile
// would show on screen but not be part of what is stored.
void RolFormScreen::setSaving(bool saving)
{
    m_cancelar->setEnabled(!saving);
    if (isEdit()) {
        m_form->saveAction()->setText(saving ? QStringLiteral("Guardando...") : QStringLiteral("Guardar"));
        m_checklist->setEnabled(!saving);
    }
}

void RolFormScreen::guardar()
{
    // An edit form that did not read its role and the catalogue saves nothing.
    if (!m_loaded)
        return;
    const roles::RolForm form { m_nombre->text(), m_descripcion->toPlainText() };
    // The save stops while there are errors, and it does so before setSaving(true), which only the
    // callback of submit() undoes.
    if (!m_form->validate(form.validate()).isEmpty())
        return;
    const bool edit = isEdit();
    setSaving(true);
    m_form->submit(guardarRol(m_service, m_id, form.nombreEnviado(), form.descripcionEnviada(), m_seleccion.ids()),
        [this, edit](Outcome<Json> outcome) {
            // Comes before the outcome is looked at, so that the buttons and the checklist work
            // again after a failure as well.
            setSaving(false);
            if (!outcome.ok()) {
                // With an unknown outcome the role may have been stored after all, so no toast
                // here claims that it failed.
                if (!write_outcome::isUnknown(outcome.error()))
                    failure_report::toastPrefixed(this,
                        edit ? QStringLiteral("Error al actualizar rol: ") : QStringLiteral("Error al crear rol: "),
                        outcome.error());
                return;
            }
            ToastService::show(this,
                edit ? QStringLiteral("Rol actualizado correctamente") : QStringLiteral("Rol creado correctamente"),
                ToastKind::Success);
            // Both marks are set before going back: leaving with the form still counted as changed
            // would bring up the leave guard for data that is already stored.
            m_saved = true;
            m_form->markClean();
            m_nav.back(kRoles);
        });
}

// --- the role view ------------------------------------------------------------

namespace {

QCoro::Task<RoleDetail> leerDetalle(std::shared_ptr<RolesPermisosService> service, qint64 id)
{
    // Holds its own share of the service until the reply is in.
    co_return co_await service->getRole(id);
}

} // namespace

VerRolScreen::VerRolScreen(std::shared_ptr<RolesPermisosService> service, qint64 id, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_id(id)
{
    setObjectName(QStringLiteral("VerRolScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBar(QStringLiteral("Detalle de Rol"), this));
    m_stack = new LoadStateStack(this);
    m_stack->setRetry([this] { cargar(); });
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(16, 16, 16, 16);
    m_card = new DetailCard;
    // Keeps the lines readable in a wide window; the scroll area takes over when the role has more
    // rows than fit.
    m_card->setMaximumWidth(760);
    column->addWidget(m_card);
    column->addStretch();
    scroll->setWidget(holder);
    m_stack->setContent(scroll);
    layout->addWidget(m_stack, 1);
    cargar();
}

void VerRolScreen::cargar()
{
    m_stack->showLoading();
    m_loader.run(leerDetalle(m_service, m_id), [this](Outcome<RoleDetail> outcome) {
        if (!outcome.ok()) {
            // The toast carries the cause, while the pane behind it shows a fixed sentence beside
            // the retry.
            failure_report::toastPrefixed(this, QStringLiteral("Error al cargar rol: "), outcome.error());
            return m_stack->showFailed(QStringLiteral("No se pudo cargar el rol"));
        }
        const RoleDetail &d = outcome.get();
        // Rows are added one by one below, so the card has to start empty at each successful read.
        m_card->clear();
        m_card->addRow(QStringLiteral("Nombre"), d.rol.nombre);
        // A role without a description keeps its row, with an empty value.
        m_card->addRow(QStringLiteral("Descripción"), d.rol.descripcion.value_or(QString()));
        m_card->addSection(QStringLiteral("Permisos (%1)").arg(d.permisos.size()));
        QStringList permisos;
        for (const RolPermiso &p : d.permisos)
            permisos << p.nombre;
        m_card->addRow(QStringLiteral("Permisos"), permisos.join(QStringLiteral(", ")));
        m_card->addSection(QStringLiteral("Usuarios (%1)").arg(d.usuarios.size()));
        QStringList usuarios;
        // The email follows the name in brackets, and the brackets are left out when there is
        // none.
        for (const UserSimple &u : d.usuarios)
            usuarios << (u.email.isEmpty() ? u.name : u.name + QStringLiteral(" (") + u.email + QLatin1Char(')'));
        m_card->addRow(QStringLiteral("Usuarios"), usuarios.join(QStringLiteral(", ")));
        m_stack->showContent();
    });
}
