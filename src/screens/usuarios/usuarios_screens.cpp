/*
 * Builds the user list from a module description and lays out the one form that both creates and
 * edits a user. The form makes its widgets once in build(); an edit form then reads the user and
 * the roles before it shows its content, while a create form shows it at once, and the employee
 * lookup follows separately in both. Text lives in the line edits, the chosen employee and roles
 * live in members, and values() gathers them for the unsaved-changes check and for saving. build()
 * has to run first, because loading, filling and saving use the widgets it makes.
 */
#include "screens/usuarios/usuarios_screens.h"

#include "core/auth_service.h"
#include "data/json_cast.h"
#include "data/write_outcome.h"
#include "services/users_service.h"
#include "ui/busy_indicator.h"
#include "ui/field_error_line.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/flow_layout.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/paged_list_view.h"
#include "ui/frames/standard_actions.h"
#include "ui/leave_guard.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"
#include "ui/vinculacion_info_banner.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace usuarios;

namespace {

const QString kList = QStringLiteral("/usuarios");

// The service comes in by value so that the coroutine holds its own share while it is suspended.
// Of the request, the page number alone reaches the service.
QCoro::Task<Json> listarUsuarios(std::shared_ptr<UsersService> service, ListRequest request)
{
    co_return co_await service->obtenerUsuarios(request.page);
}

// Gives the bare text, for places that decide themselves what an empty value becomes; oGuion() is
// the variant that puts a dash.
QString texto(const Json &user, std::string_view key)
{
    return readString(valueAt(user, key));
}

} // namespace

// Fills a fresh description on each call. The call lambdas near the end capture the shared
// pointer, so the service lives at least as long as a copy of the description does.
ModuleDescription usuariosModulo(std::shared_ptr<UsersService> service)
{
    ModuleDescription m;
    m.name = QStringLiteral("usuarios");
    // The last two entries end in a slash because an id follows them: the row actions below build
    // "/usuarios/editar/7" from such a prefix.
    m.paths = { kList, QStringLiteral("/usuarios/nuevo"), QStringLiteral("/usuarios/editar/"),
        QStringLiteral("/usuarios/ver/") };
    m.permissions = ModulePermissions::of(QStringLiteral("usuarios"));
    m.replaces = true;

    ModuleTexts &t = m.texts;
    t.listTitle = QStringLiteral("Usuarios");
    t.totalNoun = QStringLiteral("usuarios");
    t.emptyText = QStringLiteral("Sin usuarios");
    t.listFailure = QStringLiteral("Error al obtener usuarios: ");
    t.addText = QStringLiteral("Agregar Usuario");
    t.addTextNarrow = QStringLiteral("Nuevo");
    t.detailTitle = QStringLiteral("Detalle Usuario");
    t.notFound = QStringLiteral("Usuario no encontrado");
    t.detailFailure = QStringLiteral("Error al cargar usuario: ");

    // A list reply passes through pagina(), which refuses a wrong shape and fills in missing
    // paging values, so the list works on one known form.
    m.list.form = usuarios::pagina;
    m.list.refreshCommand = true;
    m.list.cardActionsMenu = true;
    m.list.cardTitle = 1;
    // Narrow enough for "Acciones" to show whole at 800 pixels; the name takes what is left.
    m.list.widths = { 50, 150, 110, 190, 170 };
    // The five columns go with the five widths above, in the same order; a column added or taken
    // away needs the same change there.
    m.columns = {
        { QStringLiteral("ID"), [](const Json &u) { return texto(u, "id"); } },
        { QStringLiteral("Nombre"), [](const Json &u) { return oGuion(u, "name"); } },
        { QStringLiteral("Usuario"), [](const Json &u) { return oGuion(u, "username"); } },
        { QStringLiteral("Email"), [](const Json &u) { return oGuion(u, "email"); } },
        { QStringLiteral("Empleado"),
            [](const Json &u) {
                // empleadoTexto() is empty for a user with no employee object, and the cell then
                // shows a dash.
                const QString e = empleadoTexto(u);
                return e.isEmpty() ? QStringLiteral("-") : e;
            } },
    };

    m.detail.heading = [](const Json &u) {
        const QString name = texto(u, "name");
        return name.isEmpty() ? QStringLiteral("Sin nombre") : name;
    };
    m.detail.rows = {
        { QStringLiteral("Usuario"), [](const Json &u) { return oGuion(u, "username"); } },
        { QStringLiteral("Email"), [](const Json &u) { return oGuion(u, "email"); } },
        { QStringLiteral("Empleado asociado"),
            [](const Json &u) {
                const QString e = empleadoTexto(u);
                return e.isEmpty() ? QStringLiteral("-") : e;
            } },
    };

    m.calls.list = [service](ListRequest r) { return listarUsuarios(service, std::move(r)); };
    m.calls.read = [service](qint64 id) { return service->obtenerUsuario(id); };
    // The forms are the module's own (UsuarioFormScreen), with their own calls.
    return m;
}

// --- the list ---------------------------------------------------------------

UsuariosScreen::UsuariosScreen(std::shared_ptr<UsersService> service, const AuthService *session, Navigator navigator,
    const QVariant &extra, QWidget *parent)
    : ModuleList(std::move(service), session, navigator, extra, parent)
{
    setObjectName(QStringLiteral("UsuariosScreen"));
    // The base constructor has finished by now, so list() and addAction() can be used; what
    // follows adjusts the view they belong to.
    PagedListView *view = list();
    // Laid flat in indigo: a fill without a border of its own is shaded into
    // a lighter gradient by the style.
    style_roles::apply(view->table()->horizontalHeader(), StyleRole::BrandHeader);
    CardDelegate *cards = view->cardDelegate();
    // A user without a name gets a card title made from the id, such as "Usuario #7", rather than
    // an empty one.
    cards->setTitle(tituloTarjeta);
    const auto chip = [](const QString &label, std::function<QString(const Json &)> value) {
        return CardDelegate::CardLine { label, std::move(value) };
    };
    // These values come without the dash the table columns put in: an empty one reaches the
    // delegate as empty text.
    cards->setOwnLines({ chip(QStringLiteral("Usuario: "), [](const Json &u) { return texto(u, "username"); }),
        chip(QStringLiteral("Email: "), [](const Json &u) { return texto(u, "email"); }),
        chip(QStringLiteral("Empleado: "), [](const Json &u) { return empleadoTexto(u); }) });

    // The wide header names the list beside its commands; the narrow one has
    // only the commands.
    auto *heading = new QLabel(QStringLiteral("Listado de usuarios"), this);
    heading->setObjectName(QStringLiteral("listHeading"));
    style_roles::apply(heading, StyleRole::Title);
    view->filtersPanel()->addWideFilter(heading, true);

    // Looked at once, while the screen is built: a later change of the action's visibility does
    // not add or remove this button. The button takes its text, icon and enabled state from the
    // action, so both stay in step.
    if (addAction()->isVisible()) {
        auto *add = new QToolButton(this);
        add->setObjectName(QStringLiteral("agregarButton"));
        add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        add->setDefaultAction(addAction());
        view->filtersPanel()->addOption(add);
    }

    // "Editar" stays in the table for everybody, greyed for a user who may
    // not edit, whose card menus leave it out.
    const bool mayEdit = standard_actions::Gate { session, QStringLiteral("usuarios.editar") }.allows();
    // Makes the handler of a row action from a path prefix: "/usuarios/ver/" and a row with id 7
    // lead to "/usuarios/ver/7". A row whose id cannot be read does nothing. The navigator is
    // captured by value, as the handlers outlive this constructor.
    const auto go = [navigator](const QString &prefix) {
        return [navigator, prefix](const Json &u) {
            if (const auto id = module_frame::idOf(u))
                navigator.replace(prefix + QString::number(*id));
        };
    };
    // The edit permission was worked out once above and is captured by value, so the rows keep
    // that answer for as long as this screen exists.
    view->setRowActions({
        { .icon = QStringLiteral("visibility"),
            .text = QStringLiteral("Ver"),
            .run = go(QStringLiteral("/usuarios/ver/")),
            .role = RowRole::Open },
        { .icon = QStringLiteral("edit"),
            .text = QStringLiteral("Editar"),
            .run = go(QStringLiteral("/usuarios/editar/")),
            .offered = [mayEdit](const Json &) { return mayEdit; },
            .notOffered = [](const Json &) { return QStringLiteral("Sin permiso para editar usuarios"); },
            .greyedOnCards = false },
    });
}

// --- the forms --------------------------------------------------------------

namespace {

// The user, then the roles that can be given. A failed or unreadable role
// lookup offers the user's own roles; a user that cannot be read whole fails.
QCoro::Task<UsuarioLeido> leerUsuarioCompleto(std::shared_ptr<UsersService> service, qint64 id)
{
    // An error here is not caught, so it ends the whole read and the edit form shows its failure
    // page. The role lookup below is guarded because the form can do without it.
    const Json user = co_await service->obtenerUsuario(id);
    std::optional<QList<RolOpcion>> ofrecidos;
    try {
        const Loaded<Json> roles = co_await service->obtenerRoles();
        if (roles.loaded)
            ofrecidos = rolesDe(*roles);
    } catch (...) {
        // leerUsuario() takes an empty optional as "no roles to offer" and falls back to the
        // user's own, so an error must leave nothing behind here.
        ofrecidos.reset();
    }
    co_return leerUsuario(user, ofrecidos);
}

// The id is that of the user being edited, and is empty while a user is being created.
QCoro::Task<Json> leerEmpleados(std::shared_ptr<UsersService> service, std::optional<qint64> usuarioId)
{
    const Loaded<Json> empleados = co_await service->obtenerEmpleados(usuarioId);
    co_return empleados.value;
}

// The id alone decides between update and create. Service and body are held by the coroutine
// itself, so the write does not depend on the caller's copies.
QCoro::Task<Json> guardarUsuario(std::shared_ptr<UsersService> service, std::optional<qint64> id, Json body)
{
    if (id)
        co_return co_await service->actualizarUsuario(*id, std::move(body));
    co_return co_await service->crearUsuario(std::move(body));
}

QLabel *nota(const QString &text, QWidget *parent = nullptr)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    style_roles::apply(label, StyleRole::Caption);
    return label;
}

// A line field with its note under it, as one field of the form.
QWidget *conNota(QLineEdit *edit, const QString &note)
{
    // The form is handed this holder instead of the line edit, so focus given to the holder is
    // passed on to the edit. The edit can still be found by its name, because line() searches
    // nested children too.
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(edit);
    column->addWidget(nota(note));
    holder->setFocusProxy(edit);
    return holder;
}

// Compares what the user can change. The edit flag is left out, since it is fixed for the life of
// a form.
bool sameForm(const UsuarioForm &a, const UsuarioForm &b)
{
    return a.nombre == b.nombre && a.username == b.username && a.email == b.email && a.password == b.password
        && a.empleadoId == b.empleadoId && a.roles == b.roles;
}

} // namespace

UsuarioFormScreen::UsuarioFormScreen(
    std::shared_ptr<UsersService> service, std::optional<qint64> id, Navigator navigator, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_id(id)
    , m_nav(std::move(navigator))
{
    // Whether this is an edit form depends on m_id, which the initialiser list has already set.
    setObjectName(isEdit() ? QStringLiteral("EditarUsuarioScreen") : QStringLiteral("CrearUsuarioScreen"));
    build();
    // The check runs later and reads the form as it is then. Until m_clean is set, as during the
    // first read of a user, there is nothing to compare and the form counts as unchanged.
    leave_guard::watch(this, [this] { return !m_saved && m_clean && !sameForm(*m_clean, values()); });
    if (isEdit()) {
        cargar();
    } else {
        // A create form has nothing to read, so it counts as loaded and its empty values are the
        // clean state. The employee lookup started afterwards refills the box without touching
        // m_empleadoId, so it does not make the form look changed.
        m_loaded = true;
        m_clean = values();
        m_stack->showContent();
        cargarEmpleados();
    }
}

// Finds the edit by the object name that build() gave it and returns null for any other key.
// values() and cargar() use the result unchecked, so their keys must match those names exactly.
QLineEdit *UsuarioFormScreen::line(const QString &key) const
{
    return findChild<QLineEdit *>(key);
}

// Page 0 is the busy indicator and page 1 the box, in the order build() adds them.
bool UsuarioFormScreen::empleadosLoading() const
{
    return m_empleadoStack->currentIndex() == 0;
}

// The chips' container exists in an edit form only, hence the null check. A chip is found by its
// name, "rol:3" for role 3, as set in showRoles().
QToolButton *UsuarioFormScreen::rolChip(qint64 id) const
{
    return m_rolesChips ? m_rolesChips->findChild<QToolButton *>(QStringLiteral("rol:") + QString::number(id))
                        : nullptr;
}

void UsuarioFormScreen::build()
{
    const bool edit = isEdit();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(edit ? QStringLiteral("Editar Usuario") : QStringLiteral("Crear Usuario"), this);
    bar->setBackAction([this] { m_nav.back(kList); });
    layout->addWidget(bar);

    m_stack = new LoadStateStack(this);
    m_stack->setRetry([this] { cargar(); });
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *outer = new QHBoxLayout(body);
    outer->setContentsMargins(16, 16, 16, 16);
    auto *content = new QWidget;
    // The content takes the width up to 760 pixels and the stretches on both sides share the rest,
    // which keeps it centred in a wide window.
    content->setMaximumWidth(760);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    outer->addStretch();
    outer->addWidget(content, 4);
    outer->addStretch();

    // The object name set here is the key by which line() finds the edit again.
    const auto lineEdit = [](const QString &key) {
        auto *e = new QLineEdit;
        e->setObjectName(key);
        return e;
    };
    m_form = new FormView(nullptr, edit ? QStringLiteral("Guardar cambios") : QStringLiteral("Guardar"));
    m_form->setObjectName(QStringLiteral("usuarioForm"));
    m_form->setWriteWords(
        { QStringLiteral("el usuario pudo haberse guardado"), QStringLiteral("la lista de usuarios") });
    m_form->saveAction()->setIcon(material_icons::themedIcon(QStringLiteral("save"), QPalette::ButtonText, 18));
    standard_actions::bindShortcut(m_form->saveAction(), StandardCommand::Guardar, this);
    // The field keys are the ones UsuarioForm::validate() puts in its errors, which is how an
    // error is matched to its field; renaming one means renaming both.
    m_form->addField(QStringLiteral("name"), QStringLiteral("Nombre *"), lineEdit(QStringLiteral("name")));
    m_form->addField(QStringLiteral("username"), QStringLiteral("Usuario"),
        conNota(lineEdit(QStringLiteral("username")),
            edit ? QStringLiteral("Opcional. Recomendado para evitar ambigüedad al iniciar sesión.")
                 : QStringLiteral("Opcional. Si lo dejas vacío, podrán usar correo o nombre.")));
    QLineEdit *email = lineEdit(QStringLiteral("email"));
    email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_form->addField(QStringLiteral("email"), QStringLiteral("Email *"), email);
    QLineEdit *password = lineEdit(QStringLiteral("password"));
    password->setEchoMode(QLineEdit::Password);
    password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    m_form->addField(QStringLiteral("password"),
        edit ? QStringLiteral("Contraseña (opcional)") : QStringLiteral("Contraseña *"), password);
    column->addWidget(m_form);

    // Creating a user sends no roles, so m_roles and m_rolesChips stay null in that form. The
    // section starts hidden and showRoles() reveals it once there is a role to show.
    if (edit) {
        m_roles = new QWidget;
        m_roles->setObjectName(QStringLiteral("rolesSelector"));
        auto *roles = new QVBoxLayout(m_roles);
        roles->setContentsMargins(0, 0, 0, 0);
        auto *heading = new QLabel(QStringLiteral("Roles"));
        style_roles::apply(heading, StyleRole::Strong);
        roles->addWidget(heading);
        m_rolesChips = new QWidget;
        // Passing the container as parent installs the layout on it, and the container owns it
        // from then on; showRoles() reaches it through layout().
        new FlowLayout(m_rolesChips, 8);
        roles->addWidget(m_rolesChips);
        m_roles->hide();
        column->addWidget(m_roles);
    }

    column->addWidget(
        new VinculacionInfoBanner(edit ? QStringLiteral("editar_usuario") : QStringLiteral("crear_usuario")));

    auto *empleadoLabel = new QLabel(QStringLiteral("Empleado vinculado (opcional)"));
    empleadoLabel->setObjectName(QStringLiteral("empleadoLabel"));
    column->addWidget(empleadoLabel);
    // The order of the two pages matters: setEmpleadosLoading() and empleadosLoading() go by
    // index, 0 for busy and 1 for the box.
    m_empleadoStack = new QStackedWidget;
    m_empleadoStack->addWidget(new BusyIndicator(QStringLiteral("empleadosBusy")));
    m_empleado = new QComboBox;
    m_empleado->setObjectName(QStringLiteral("empleado_id"));
    // The box asks for room for a fixed number of characters, so a long employee name does not
    // widen the form.
    m_empleado->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_empleado->setMinimumContentsLength(16);
    m_empleadoStack->addWidget(m_empleado);
    m_empleadoStack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    column->addWidget(m_empleadoStack);
    empleadoLabel->setBuddy(m_empleado);
    column->addWidget(nota(QStringLiteral("Solo se muestran empleados sin usuario asignado")));
    // activated comes from a choice by the user and not from changes made in code, so clearing and
    // refilling the box in showEmpleados() leaves m_empleadoId alone. "Ninguno" carries no data
    // and therefore clears the link.
    connect(m_empleado, &QComboBox::activated, this, [this](int index) {
        const QVariant data = m_empleado->itemData(index);
        m_empleadoId = data.isValid() ? std::optional<qint64>(data.toLongLong()) : std::nullopt;
    });

    m_sinEmpleados = new QWidget;
    m_sinEmpleados->setObjectName(QStringLiteral("sinEmpleados"));
    auto *notice = new QHBoxLayout(m_sinEmpleados);
    notice->setContentsMargins(0, 0, 0, 0);
    auto *icon = new QLabel;
    icon->setPixmap(
        material_icons::icon(QStringLiteral("info"), style_roles::color(style_roles::Tone::Warning), 16).pixmap(16));
    notice->addWidget(icon, 0, Qt::AlignTop);
    auto *message = new QLabel(edit
            ? QStringLiteral("No hay empleados disponibles para vincular. Crea el empleado y regresa a vincularlo.")
            : QStringLiteral(
                "No hay empleados disponibles para vincular. Crea el empleado primero si necesitas vinculación."));
    message->setWordWrap(true);
    style_roles::apply(message, StyleRole::Warning);
    notice->addWidget(message, 1);
    // It comes once the lookup answered with nobody: its room is there from
    // the start, so that the buttons under it stay where they were.
    reserved_room::keep(m_sinEmpleados);
    m_sinEmpleados->hide();
    column->addWidget(m_sinEmpleados);

    m_volver = new QPushButton(QStringLiteral("Volver"));
    m_volver->setObjectName(QStringLiteral("volver"));
    connect(m_volver, &QPushButton::clicked, this, [this] { m_nav.replace(kList); });
    m_form->addButton(m_volver);
    m_form->setButtonsCentred(true);
    column->addSpacing(12);
    // The form's buttons are placed in this outer column so that they come below the employee box,
    // which is not one of the form's own fields.
    m_form->placeButtons(column);
    column->addStretch();
    connect(m_form, &FormView::saveRequested, this, [this] { guardar(); });
    // Gives the box its "Ninguno" entry and a defined page before any lookup has run;
    // cargarEmpleados() later turns it to the busy page.
    showEmpleados({});
    setEmpleadosLoading(false);

    scroll->setWidget(body);
    m_stack->setContent(scroll);
    layout->addWidget(m_stack, 1);
}

void UsuarioFormScreen::cargar()
{
    if (!isEdit())
        return;
    // Cleared before the read starts, so guardar() refuses to send anything until the user has
    // been read.
    m_loaded = false;
    m_stack->showLoading();
    m_loader.run(leerUsuarioCompleto(m_service, *m_id), [this](Outcome<UsuarioLeido> outcome) {
        if (!outcome.ok()) {
            failure_report::toastPrefixed(this, QStringLiteral("Error al cargar usuario: "), outcome.error());
            // Nothing was read: the form is not offered, so that it cannot
            // take the user's roles or employee away.
            m_stack->showFailed(failure_report::prefixed(QStringLiteral("Error al cargar usuario: "), outcome.error()));
            return;
        }
        const UsuarioLeido &leido = outcome.get();
        // The linked employee and the chosen roles must be set before showRoles() and
        // showEmpleados() run, because these use them to check the chips and to pick the current
        // entry.
        line(QStringLiteral("name"))->setText(leido.form.nombre);
        line(QStringLiteral("username"))->setText(leido.form.username);
        line(QStringLiteral("email"))->setText(leido.form.email);
        // In an edit form an empty password means that it stays as it is: toBody() then leaves the
        // key out.
        line(QStringLiteral("password"))->clear();
        m_empleadoId = leido.form.empleadoId;
        m_empleadoVinculado = leido.empleadoTexto;
        m_rolesElegidos = leido.form.roles;
        showRoles(leido.ofrecidos);
        // Puts the linked employee into the box before the lookup answers, so it is still there if
        // the lookup fails.
        showEmpleados({});
        m_loaded = true;
        // Taken after the fields and choices are filled; taken earlier, the loaded values
        // themselves would count as unsaved changes.
        m_clean = values();
        m_form->markClean();
        m_stack->showContent();
        cargarEmpleados();
    });
}

// A failed lookup gives a message and leaves the box as it was last filled, so the rest of the
// form stays usable.
void UsuarioFormScreen::cargarEmpleados()
{
    setEmpleadosLoading(true);
    m_empleadosLoader.run(leerEmpleados(m_service, m_id), [this](Outcome<Json> outcome) {
        if (outcome.ok())
            showEmpleados(empleadoOpciones(outcome.get()));
        else
            failure_report::toastPrefixed(this, QStringLiteral("Error cargando empleados: "), outcome.error());
        // Runs after success and failure alike, so the busy indicator does not stay. It comes
        // after showEmpleados() because the notice depends on the count set there.
        setEmpleadosLoading(false);
    });
}

// The count covers what the lookup offered, not what the box holds: with the linked employee added
// by hand, the box can have two entries while the count is 0.
void UsuarioFormScreen::setEmpleadosLoading(bool loading)
{
    m_empleadoStack->setCurrentIndex(loading ? 0 : 1);
    m_sinEmpleados->setVisible(!loading && m_empleadosOfrecidos == 0);
}

// Rebuilds the box around the current m_empleadoId, which it reads but does not change.
void UsuarioFormScreen::showEmpleados(const QList<EmpleadoOpcion> &empleados)
{
    m_empleadosOfrecidos = int(empleados.size());
    m_empleado->clear();
    m_empleado->addItem(QStringLiteral("Ninguno"));
    for (const EmpleadoOpcion &e : empleados)
        m_empleado->addItem(e.label, e.id ? QVariant(*e.id) : QVariant());
    // The linked employee stays chosen while the lookup does not offer it,
    // so that saving keeps the link.
    if (m_empleadoId && m_empleado->findData(*m_empleadoId) < 0) {
        // Uses the text read with the user; without one, employee 12 appears as "Empleado #12".
        const QString label = m_empleadoVinculado.isEmpty()
            ? QStringLiteral("Empleado #") + QString::number(*m_empleadoId)
            : m_empleadoVinculado;
        m_empleado->addItem(label, *m_empleadoId);
    }
    // A linked id is found here in any case, as the step above added it when the list lacked it.
    // Without a link the choice is entry 0, "Ninguno".
    m_empleado->setCurrentIndex(m_empleadoId ? m_empleado->findData(*m_empleadoId) : 0);
}

void UsuarioFormScreen::showRoles(const QList<RolOpcion> &roles)
{
    // Deleted at once rather than later, so that rolChip() cannot find an old chip under the same
    // name as a new one.
    for (QToolButton *chip : m_rolesChips->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        delete chip;
    // A role the user has but which is not offered gets no chip. It stays in m_rolesElegidos and
    // is sent again on saving.
    for (const RolOpcion &rol : roles) {
        auto *chip = new QToolButton(m_rolesChips);
        chip->setObjectName(QStringLiteral("rol:") + QString::number(rol.id));
        chip->setText(rol.nombre);
        chip->setCheckable(true);
        // Set before the signal is connected, so the initial state does not run the handler that
        // edits m_rolesElegidos.
        chip->setChecked(m_rolesElegidos.contains(rol.id));
        style_roles::apply(chip, StyleRole::Chip);
        const qint64 id = rol.id;
        connect(chip, &QToolButton::toggled, this, [this, id](bool on) {
            if (on && !m_rolesElegidos.contains(id))
                m_rolesElegidos.append(id);
            else if (!on)
                m_rolesElegidos.removeAll(id);
        });
        m_rolesChips->layout()->addWidget(chip);
    }
    m_roles->setVisible(!roles.isEmpty());
}

// The texts are taken as typed; trimming is left to validate() and toBody(). The edit flag travels
// along because both of them behave differently by it.
UsuarioForm UsuarioFormScreen::values() const
{
    UsuarioForm f;
    f.edit = isEdit();
    f.nombre = line(QStringLiteral("name"))->text();
    f.username = line(QStringLiteral("username"))->text();
    f.email = line(QStringLiteral("email"))->text();
    f.password = line(QStringLiteral("password"))->text();
    f.empleadoId = m_empleadoId;
    if (f.edit)
        f.roles = m_rolesElegidos;
    return f;
}

void UsuarioFormScreen::guardar()
{
    // An edit form that did not read its user saves nothing.
    if (!m_loaded)
        return;
    // One snapshot is both checked and sent, so what goes out is what was validated.
    const UsuarioForm form = values();
    if (!m_form->validate(form.validate()).isEmpty())
        return;
    const bool edit = isEdit();
    m_form->submit(guardarUsuario(m_service, m_id, form.toBody()), [this, edit](Outcome<Json> outcome) {
        if (!outcome.ok()) {
            // An unknown outcome is told by the form itself.
            if (!write_outcome::isUnknown(outcome.error()))
                failure_report::toastPrefixed(this,
                    edit ? QStringLiteral("Error al actualizar usuario: ") : QStringLiteral("Error al crear usuario: "),
                    outcome.error());
            return;
        }
        ToastService::show(this,
            edit ? QStringLiteral("Usuario actualizado correctamente") : QStringLiteral("Usuario creado correctamente"),
            ToastKind::Success);
        // Must come before the move to the list: m_clean still holds the old values, and without
        // this flag the leave check would take the saved changes for unsaved ones.
        m_saved = true;
        m_form->markClean();
        m_nav.replace(kList);
    });
}
