/*
 * Creates or edits an employee on one scrolling page, with m_id deciding between the two. The
 * constructor lays out the widgets through build, cargar fills them from the service, and values
 * reads them back into a form that guardar validates and submits. Text and date fields are found
 * by key in m_lines and m_fechas, so the keys in build, applyRecord and values must agree. Each
 * field stands in a small FormView cell, and m_form gathers the cells for errors, focus and
 * saving. Until a load has finished, m_loaded keeps guardar from doing anything.
 */
#include "screens/empleados/empleado_form_screen.h"

#include "core/guarded_launch.h"
#include "data/json_cast.h"
#include "data/write_outcome.h"
#include "screens/empleados/empleado_widgets.h"
#include "services/empleados_service.h"
#include "services/image_service.h"
#include "ui/file_dialog_picker.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/standard_actions.h"
#include "ui/frames/width_switch.h"
#include "ui/leave_guard.h"
#include "ui/material_icons.h"
#include "ui/network_image.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"
#include "ui/vinculacion_info_banner.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace empleados;

namespace {

// The edit form's reads, one after the other: the employee, then the lookups
// offered to that employee.
struct CargaEdicion {
    Json record;
    Json foraneas;
};

QCoro::Task<CargaEdicion> cargarEdicion(std::shared_ptr<EmpleadosService> service, qint64 id)
{
    CargaEdicion carga;
    const Json record = co_await service->obtenerEmpleado(id);
    // A reply that is not an object becomes an empty one, so fromRecord is given an object
    // whatever the service returned.
    carga.record = record.is_object() ? record : Json::object();
    const Loaded<Json> foraneas = co_await service->obtenerTablasForaneas(id);
    carga.foraneas = foraneas.value;
    co_return carga;
}

// The creating form has no employee yet, so the lookups are asked for without an id.
QCoro::Task<Json> cargarForaneas(std::shared_ptr<EmpleadosService> service)
{
    const Loaded<Json> foraneas = co_await service->obtenerTablasForaneas();
    co_return foraneas.value;
}

// An id selects the update and its absence the creation. The multipart form is taken by value and
// moved on, so the coroutine owns it while the request is prepared, and it can be sent only once.
QCoro::Task<Json> guardarEmpleado(
    std::shared_ptr<EmpleadosService> service, std::optional<qint64> id, MultipartForm form)
{
    if (id)
        co_return co_await service->editarEmpleado(*id, std::move(form));
    co_return co_await service->agregarEmpleado(std::move(form));
}

// Tells "nothing selected" from "an empty value selected": index -1 gives nullopt, while the
// "Ninguno" entry gives an empty string.
std::optional<QString> chosen(const QComboBox *box)
{
    if (box->currentIndex() < 0)
        return std::nullopt;
    return box->currentData().toString();
}

// A combo box selects its first entry when it is filled from empty. Callers must set the index
// afterwards if nothing should be chosen.
void fillBox(QComboBox *box, const QList<Opcion> &options)
{
    box->clear();
    for (const Opcion &o : options)
        box->addItem(o.label, o.value);
}

// Selects the entry of `value`, adding it with `label` when the list lacks it.
void selectValue(QComboBox *box, const std::optional<QString> &value, const QString &label)
{
    if (!value) {
        box->setCurrentIndex(-1);
        return;
    }
    // With the value "7" missing from the list, findData gives -1, the entry is appended, and the
    // second findData selects it. A user already linked to this employee can thus be shown even
    // when the service does not offer it.
    if (box->findData(*value) < 0)
        box->addItem(label, *value);
    box->setCurrentIndex(box->findData(*value));
}

// The width hint comes from ten characters instead of the longest entry, so a long branch or user
// name cannot stretch the row.
QComboBox *choiceBox(const QString &name)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    box->setMinimumContentsLength(10);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

QLabel *helpLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    style_roles::apply(label, StyleRole::Caption);
    return label;
}

} // namespace

// A missing picker or clock is replaced by the file dialog and the system clock. The clock must be
// set before build, which hands it to the date fields, and build must run before cargar, which
// uses the stack at once.
EmpleadoFormScreen::EmpleadoFormScreen(std::shared_ptr<EmpleadosService> service, std::optional<qint64> id,
    std::shared_ptr<FilePicker> picker, Navigator nav, std::shared_ptr<Clock> clock, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_id(id)
    , m_picker(std::move(picker))
    , m_nav(std::move(nav))
    , m_clock(clock ? std::move(clock) : Clock::system())
{
    setObjectName(isEdit() ? QStringLiteral("editarEmpleadoScreen") : QStringLiteral("crearEmpleadoScreen"));
    if (!m_picker)
        m_picker = std::make_shared<FileDialogPicker>(this);
    build();
    // A photo picked and not yet saved is input the user would lose.
    leave_guard::watch(this, [this] { return m_foto.has_value() && !m_saved; });
    cargar();
}

// Gives null for a key that build did not register.
QLineEdit *EmpleadoFormScreen::line(const QString &key) const
{
    return m_lines.value(key);
}

FechaCampo *EmpleadoFormScreen::fecha(const QString &key) const
{
    return m_fechas.value(key);
}

QAction *EmpleadoFormScreen::saveAction() const
{
    return m_form->saveAction();
}

QString EmpleadoFormScreen::errorOf(const QString &key) const
{
    return m_form->errorOf(key);
}

// Reads the layout's present direction, so the answer follows the width switch. A key without a
// recorded row gives false; a cell alone in its row still counts as left to right.
bool EmpleadoFormScreen::sideBySide(const QString &key) const
{
    const QBoxLayout *layout = m_rowOf.value(key);
    return layout && layout->direction() == QBoxLayout::LeftToRight;
}

// Wrapping each field in its own FormView gives it a label and a place for its error. The cell's
// save action and button row are hidden because saving belongs to m_form. The entry in m_cellOf
// lets row and the date fields find the cell again by key.
FormView *EmpleadoFormScreen::cell(const QString &key, const QString &label, QWidget *field)
{
    auto *view = new FormView;
    view->setObjectName(QStringLiteral("cell:") + key);
    view->saveAction()->setVisible(false);
    view->buttonRow()->hide();
    view->addField(key, label, field);
    m_cellOf.insert(key, view);
    return view;
}

// Accepts a cell or a plain widget that holds cells, as the user's block does. A cell that never
// passes through here is not added to m_form, so the save's form would not cover it.
void EmpleadoFormScreen::place(QWidget *cells)
{
    // In the order they stand on the page: the save's form takes them so.
    if (auto *view = qobject_cast<FormView *>(cells))
        m_cells.append(view);
    else
        m_cells.append(cells->findChildren<FormView *>());
}

QBoxLayout *EmpleadoFormScreen::row(QWidget *left, QWidget *right, bool switchAt600)
{
    auto *holder = new QWidget;
    auto *layout = new QBoxLayout(QBoxLayout::LeftToRight, holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // The cells in the row's order, left first, as the keyboard goes: both
    // sides are made before the row, in whichever order the compiler chose.
    layout->addWidget(left, 1, Qt::AlignTop);
    place(left);
    if (right) {
        layout->addWidget(right, 1, Qt::AlignTop);
        place(right);
    }
    // Only cells passed directly are matched. A cell inside a wrapper is missed, which is why
    // build records "usuario_id" itself when creating.
    for (const QString &key : m_cellOf.keys()) {
        if (m_cellOf.value(key) == left || m_cellOf.value(key) == right)
            m_rowOf.insert(key, layout);
    }
    if (switchAt600) {
        // Two controls side by side from 600 pixels of the row's width on.
        auto *width = new WidthSwitch(holder, { 600 });
        connect(width, &WidthSwitch::wideChanged, holder,
            [layout](bool wide) { layout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom); });
        // The signal tells of later changes; the starting direction has to be set here.
        layout->setDirection(width->isWide() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    }
    // Rows stand on the page in the order of the calls, and m_column must exist before the first
    // of them.
    m_column->addWidget(holder);
    return layout;
}

// The order matters: m_column first, then the rows, which fill m_cells, and m_form last, since it
// takes its parts from that list. Some widgets are made in one mode only, and the methods that use
// them test the pointer or run in that mode alone.
void EmpleadoFormScreen::build()
{
    const bool edit = isEdit();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(edit ? QStringLiteral("Editar Empleado") : QStringLiteral("Crear Empleado"), this);
    bar->setBackAction([this] { m_nav.back(QStringLiteral("/empleados")); });
    layout->addWidget(bar);

    m_stack = new LoadStateStack(this);
    // A retry runs the whole load again, the employee and the lookups both.
    m_stack->setRetry([this] { cargar(); });
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(4);

    const auto text = [this](const QString &key) {
        auto *edit = new QLineEdit;
        edit->setObjectName(key);
        m_lines.insert(key, edit);
        return edit;
    };
    // The field is made before its cell, so the handler keeps the key and looks the cell up only
    // when a day is picked.
    const auto date = [this](const QString &key) {
        auto *field = new FechaCampo(m_clock);
        field->setObjectName(key);
        m_fechas.insert(key, field);
        // A picked day takes the field's message away.
        connect(field, &FechaCampo::picked, this, [this, key] { m_cellOf.value(key)->clearErrors(); });
        return field;
    };
    // Marks the labels of fields that are starred only when creating. It changes the text alone;
    // form.validate decides what is accepted.
    const QString star = edit ? QString() : QStringLiteral(" *");

    row(cell(QStringLiteral("nombre"), QStringLiteral("Nombre *"), text(QStringLiteral("nombre"))),
        cell(QStringLiteral("apellido"), QStringLiteral("Apellido *"), text(QStringLiteral("apellido"))));
    if (edit) {
        row(cell(QStringLiteral("identidad"), QStringLiteral("Identidad"), text(QStringLiteral("identidad"))));
        m_column->addWidget(helpLabel(QStringLiteral("Editable para reutilizar perfiles de empleado")));
    } else {
        // Made only when creating. values tests the pointer and leaves the type out when editing.
        m_tipoIdentidad = choiceBox(QStringLiteral("tipo_identidad"));
        for (const QString &tipo : { QStringLiteral("DNI"), QStringLiteral("Pasaporte"), QStringLiteral("RTN") })
            m_tipoIdentidad->addItem(tipo, tipo);
        // Adding the entries selected "DNI"; -1 undoes this, so the type counts as not chosen
        // until the user picks one.
        m_tipoIdentidad->setCurrentIndex(-1);
        row(cell(QStringLiteral("identidad"), QStringLiteral("Identidad *"), text(QStringLiteral("identidad"))),
            cell(QStringLiteral("tipo_identidad"), QStringLiteral("Tipo de identidad"), m_tipoIdentidad));
    }
    row(cell(QStringLiteral("email"), QStringLiteral("Email"), text(QStringLiteral("email"))),
        cell(QStringLiteral("telefono"), QStringLiteral("Teléfono") + star, text(QStringLiteral("telefono"))));
    row(cell(QStringLiteral("fecha_ingreso"), QStringLiteral("Fecha de ingreso") + star,
            date(QStringLiteral("fecha_ingreso"))),
        cell(QStringLiteral("fecha_nacimiento"), QStringLiteral("Fecha de nacimiento") + star,
            date(QStringLiteral("fecha_nacimiento"))));
    row(cell(QStringLiteral("direccion"), QStringLiteral("Dirección") + star, text(QStringLiteral("direccion"))));
    QLineEdit *salario = text(QStringLiteral("salario_base"));
    QLineEdit *comision = text(QStringLiteral("comision"));
    // These hints guide on-screen keyboards and do not filter what is typed, so letters can still
    // reach values and have to be dealt with in validation.
    salario->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    comision->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The last argument asks for the width switch only when creating; when editing, the two
    // amounts stay side by side at any width.
    row(cell(QStringLiteral("salario_base"), QStringLiteral("Salario base") + star, salario),
        cell(QStringLiteral("comision"), QStringLiteral("Comisión (Saldo)"), comision), !edit);
    m_observaciones = new QPlainTextEdit;
    m_observaciones->setObjectName(QStringLiteral("observaciones"));
    // Room for three lines of text plus 16 pixels: a line spacing of 17 gives 17 * 3 + 16 = 67.
    m_observaciones->setFixedHeight(m_observaciones->fontMetrics().lineSpacing() * 3 + 16);
    row(cell(QStringLiteral("observaciones"), QStringLiteral("Observaciones"), m_observaciones));

    m_sucursal = choiceBox(QStringLiteral("sucursal_id"));
    m_usuario = choiceBox(QStringLiteral("usuario_id"));
    m_usuarioHelp = helpLabel(QStringLiteral("Solo usuarios sin empleado asignado"));
    m_usuarioHelp->setObjectName(QStringLiteral("usuarioHelp"));
    // The user's choice with its help text (and, editing, the warning under it).
    auto *usuario = new QWidget;
    auto *usuarioLayout = new QVBoxLayout(usuario);
    usuarioLayout->setContentsMargins(0, 0, 0, 0);
    usuarioLayout->setSpacing(2);
    usuarioLayout->addWidget(
        cell(QStringLiteral("usuario_id"), QStringLiteral("Usuario vinculado (opcional)"), m_usuario));
    usuarioLayout->addWidget(m_usuarioHelp);
    if (edit) {
        // Exists only when editing, and updateUsuarioNotes returns early without it. It starts
        // hidden because the number of offered users is not known until the load ends.
        m_sinUsuarios = new QWidget;
        m_sinUsuarios->setObjectName(QStringLiteral("sinUsuarios"));
        auto *warning = new QHBoxLayout(m_sinUsuarios);
        warning->setContentsMargins(0, 4, 0, 0);
        auto *icon = new QLabel;
        icon->setPixmap(material_icons::icon(QStringLiteral("info"), style_roles::color(style_roles::Tone::Warning), 16)
                            .pixmap(16));
        warning->addWidget(icon, 0, Qt::AlignTop);
        auto *message = new QLabel(QStringLiteral(
            "No hay usuarios disponibles. Crea el usuario desde el módulo de Usuarios y regresa a vincularlo."));
        message->setWordWrap(true);
        style_roles::apply(message, StyleRole::Warning);
        warning->addWidget(message, 1);
        m_sinUsuarios->hide();
        usuarioLayout->addWidget(m_sinUsuarios);
        // activated fires for the user's own choices, not for setCurrentIndex, so applyRecord has
        // to call updateUsuarioNotes itself.
        connect(m_usuario, &QComboBox::activated, this, [this] { updateUsuarioNotes(); });
    }
    m_banner = new VinculacionInfoBanner(edit ? QStringLiteral("editar_empleado") : QStringLiteral("crear_empleado"));
    if (edit) {
        row(cell(QStringLiteral("sucursal_id"), QStringLiteral("Sucursal"), m_sucursal));
        m_estado = choiceBox(QStringLiteral("estado"));
        for (const QString &estado :
            { QStringLiteral("Activo"), QStringLiteral("Inactivo"), QStringLiteral("Suspendido") })
            m_estado->addItem(estado, estado);
        row(cell(QStringLiteral("estado"), QStringLiteral("Estado *"), m_estado));
        m_column->addWidget(m_banner);
        m_column->addWidget(usuario);
        // The user's block goes straight into the column here, not through row, so its cell must
        // be placed by hand. Doing it after the "estado" row keeps m_cells in page order.
        place(usuario);
    } else {
        QBoxLayout *pair
            = row(cell(QStringLiteral("sucursal_id"), QStringLiteral("Sucursal *"), m_sucursal), usuario, true);
        // row was given the wrapper and not the cell inside it, so the key is tied to the row here
        // for sideBySide.
        m_rowOf.insert(QStringLiteral("usuario_id"), pair);
        m_column->addWidget(m_banner);
    }

    // The photo: the button and the picked file's name; editing, the preview under them.
    auto *fotoRow = new QHBoxLayout;
    m_fotoButton = new QPushButton(QStringLiteral("Seleccionar foto"));
    m_fotoButton->setObjectName(QStringLiteral("seleccionarFoto"));
    m_fotoButton->setIcon(material_icons::themedIcon(QStringLiteral("image"), QPalette::ButtonText, 18));
    connect(m_fotoButton, &QPushButton::clicked, this, [this] { pickFoto(); });
    m_fotoName = new QLabel;
    m_fotoName->setObjectName(QStringLiteral("fotoNombre"));
    m_fotoName->setMinimumWidth(40);
    // The Ignored policy keeps a long file name from widening the page; the label takes whatever
    // width the button leaves, but at least 40 pixels.
    m_fotoName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    fotoRow->addWidget(m_fotoButton);
    fotoRow->addWidget(m_fotoName, 1);
    m_column->addLayout(fotoRow);
    if (edit) {
        // Only the edit form has a preview; when creating, showFoto stops after the file name. It
        // stays hidden until there is a picked or stored photo.
        m_preview = new NetworkImage(ImageLoader());
        m_preview->setObjectName(QStringLiteral("fotoPreview"));
        m_preview->setFixedBox(QSize(220, 150));
        m_preview->setCornerRadius(8);
        m_preview->hide();
        m_column->addSpacing(8);
        m_column->addWidget(m_preview, 0, Qt::AlignLeft);
    }

    // The buttons, centred, 24 pixels below.
    m_form = new FormView(nullptr, edit ? QStringLiteral("Guardar cambios") : QStringLiteral("Guardar"));
    m_form->setObjectName(QStringLiteral("empleadoForm"));
    m_form->setWriteWords(
        { QStringLiteral("el empleado pudo haberse guardado"), QStringLiteral("la lista de empleados") });
    m_form->saveAction()->setIcon(material_icons::themedIcon(QStringLiteral("save"), QPalette::ButtonText, 18));
    // Ctrl+S from any field of the page.
    standard_actions::bindShortcut(m_form->saveAction(), StandardCommand::Guardar, this);
    m_volver = new QPushButton(QStringLiteral("Volver"));
    m_volver->setObjectName(QStringLiteral("volver"));
    connect(m_volver, &QPushButton::clicked, this, [this] { m_nav.replace(QStringLiteral("/empleados")); });
    m_form->addButton(m_volver);
    m_form->setButtonsCentred(true);
    // Each field stands in a form of its own, to stand two to a row: the
    // save's form covers them all, in the page's order.
    for (FormView *cell : std::as_const(m_cells))
        m_form->addPart(cell);
    m_column->addSpacing(24);
    m_column->addWidget(m_form);
    m_column->addStretch();
    connect(m_form, &FormView::saveRequested, this, [this] { guardar(); });

    // The body is handed over once its layout is set and filled, because QScrollArea needs the
    // layout in place by then. From here on the scroll area owns it.
    scroll->setWidget(body);
    m_stack->setContent(scroll);
    layout->addWidget(m_stack, 1);
}

// Runs from the constructor and from the retry. Clearing m_loaded first blocks a save by shortcut
// while the fields are being filled. The two modes differ on failure: creating still offers the
// form, editing does not.
void EmpleadoFormScreen::cargar()
{
    m_stack->showLoading();
    m_loaded = false;
    if (!isEdit()) {
        launchGuarded(this, cargarForaneas(m_service), [this](Outcome<Json> outcome) {
            if (outcome.ok())
                applyForaneas(foraneasDe(outcome.get()));
            else
                ToastService::show(this, friendlyError(outcome.error(), QStringLiteral("Error cargando datos"), false),
                    ToastKind::Error);
            // The form either way: after a failure its choices are empty.
            m_loaded = true;
            m_stack->showContent();
            m_form->focusFirstField();
            markClean();
        });
        return;
    }
    launchGuarded(this, cargarEdicion(m_service, *m_id), [this](Outcome<CargaEdicion> outcome) {
        if (!outcome.ok()) {
            const QString message = friendlyError(outcome.error(), QStringLiteral("Error al cargar empleado"), true);
            ToastService::show(this, message, ToastKind::Error);
            // Nothing was read: the form is not offered, so it cannot overwrite the employee.
            m_stack->showFailed(message);
            // m_loaded stays false, so Ctrl+S does nothing until a retry succeeds.
            return;
        }
        const EmpleadoGuardado guardado = fromRecord(outcome.get().record);
        // The lookups must be applied before the record: filling the boxes clears their selection,
        // and applyRecord then selects the employee's branch and user, adding them if they are not
        // on offer.
        applyForaneas(foraneasDe(outcome.get().foraneas));
        applyRecord(guardado);
        m_loaded = true;
        m_stack->showContent();
        m_form->focusFirstField();
        // Comes last so that the values just loaded are the starting point and do not count as the
        // user's changes.
        markClean();
    });
}

void EmpleadoFormScreen::applyForaneas(const Foraneas &foraneas)
{
    fillBox(m_sucursal, foraneas.sucursales);
    // Undoes the automatic choice of the first branch, so that no employee lands in it by
    // accident.
    m_sucursal->setCurrentIndex(-1);
    QList<Opcion> usuarios = foraneas.usuarios;
    // Counted before "Ninguno" is added: with nobody to offer the count is 0, although the edit
    // form's box still has one entry.
    m_usuariosOfrecidos = int(usuarios.size());
    if (isEdit())
        usuarios.prepend({ QString(), QStringLiteral("Ninguno") });
    fillBox(m_usuario, usuarios);
    m_usuario->setCurrentIndex(-1);
}

// Runs only when editing and after applyForaneas, since it uses m_estado and relies on filled
// boxes. The keys passed to the helpers must be ones build registered, because the pointers are
// used without a test.
void EmpleadoFormScreen::applyRecord(const EmpleadoGuardado &guardado)
{
    const EmpleadoForm &f = guardado.form;
    const auto set
        = [this](const char *key, const QString &value) { m_lines.value(QString::fromLatin1(key))->setText(value); };
    set("nombre", f.nombre);
    set("apellido", f.apellido);
    set("identidad", f.identidad);
    set("email", f.email);
    set("telefono", f.telefono);
    set("direccion", f.direccion);
    set("salario_base", f.salarioBase);
    set("comision", f.comision);
    m_observaciones->setPlainText(f.observaciones);
    // The stored dates are shown as they are; an empty one may be picked, so
    // that an employee without it can still be saved.
    const auto fechaGuardada = [this](const char *key, const QString &value) {
        FechaCampo *field = m_fechas.value(QString::fromLatin1(key));
        field->setText(value);
        field->setPickable(value.trimmed().isEmpty());
    };
    fechaGuardada("fecha_ingreso", f.fechaIngreso);
    fechaGuardada("fecha_nacimiento", f.fechaNacimiento);
    // A stored state outside the three on offer is added under its own text, so saving the form
    // keeps it instead of swapping it for another.
    selectValue(m_estado, f.estado, f.estado);
    // Without a stored branch the box keeps the -1 set by applyForaneas. A branch "4" that comes
    // without a name and is not on the list appears as "Sucursal 4".
    if (f.sucursalId && !f.sucursalId->isEmpty())
        selectValue(m_sucursal, f.sucursalId,
            guardado.sucursalNombre.isEmpty() ? QStringLiteral("Sucursal ") + *f.sucursalId : guardado.sucursalNombre);
    m_usuarioVinculado = guardado.usuarioNombre;
    // Unlike the branch, a missing user is an explicit choice: "Ninguno" is selected, so values
    // reads an empty string here and not nullopt.
    if (f.usuarioId && !f.usuarioId->isEmpty())
        selectValue(m_usuario, f.usuarioId,
            guardado.usuarioNombre.isEmpty() ? QStringLiteral("Usuario ") + *f.usuarioId : guardado.usuarioNombre);
    else
        selectValue(m_usuario, QString(), QStringLiteral("Ninguno"));
    m_fotoGuardada = guardado.fotoGuardada;
    m_usuarioHelp->setText(m_usuarioVinculado.isEmpty()
            ? QStringLiteral("Solo usuarios sin empleado asignado")
            : QStringLiteral("Actualmente vinculado: ") + m_usuarioVinculado);
    // Must follow the selection of the user, since the warning depends on what the box now holds.
    updateUsuarioNotes();
    showFoto();
}

// The count leaves out a linked user added by selectValue. With 0 offered, an employee linked to
// user "7" sees no warning, but switching the box to "Ninguno" brings it up.
void EmpleadoFormScreen::updateUsuarioNotes()
{
    if (!m_sinUsuarios)
        return;
    // Only "Ninguno" to choose and no user set: there is nobody to link.
    const std::optional<QString> id = chosen(m_usuario);
    m_sinUsuarios->setVisible(m_usuariosOfrecidos == 0 && (!id || id->isEmpty()));
}

void EmpleadoFormScreen::showErrors(const FieldErrors &errors)
{
    m_form->showErrors(errors);
}

void EmpleadoFormScreen::markClean()
{
    m_form->markClean();
}

// Copies the fields as typed, without trimming or checking; guardar validates the result. The
// optional members keep "not chosen" apart from "chosen but empty".
EmpleadoForm EmpleadoFormScreen::values() const
{
    EmpleadoForm f;
    f.edit = isEdit();
    const auto text = [this](const char *key) { return m_lines.value(QString::fromLatin1(key))->text(); };
    f.nombre = text("nombre");
    f.apellido = text("apellido");
    f.identidad = text("identidad");
    f.email = text("email");
    f.telefono = text("telefono");
    f.direccion = text("direccion");
    f.salarioBase = text("salario_base");
    f.comision = text("comision");
    f.observaciones = m_observaciones->toPlainText();
    f.fechaIngreso = m_fechas.value(QStringLiteral("fecha_ingreso"))->text();
    f.fechaNacimiento = m_fechas.value(QStringLiteral("fecha_nacimiento"))->text();
    if (m_tipoIdentidad)
        f.tipoIdentidad = chosen(m_tipoIdentidad);
    // Falls back to "Activo" if no state is selected. When creating there is no such box, and the
    // form keeps its own default.
    if (m_estado)
        f.estado = chosen(m_estado).value_or(QStringLiteral("Activo"));
    f.sucursalId = chosen(m_sucursal);
    f.usuarioId = chosen(m_usuario);
    // Holds only a photo picked in this session. If none was picked it is empty, even when the
    // employee has a stored one.
    f.foto = m_foto;
    return f;
}

void EmpleadoFormScreen::pickFoto()
{
    QCoro::Task<std::optional<ImageData>> pick = ImageService(m_picker).pickImageFromFile();
    launchGuarded(this, std::move(pick), [this](Outcome<std::optional<ImageData>> outcome) {
        if (!outcome.ok())
            return failure_report::toastPrefixed(this, QStringLiteral("Error al cargar imagen: "), outcome.error());
        // No image came back, so a photo picked earlier stays in place.
        if (!outcome.get())
            return;
        // From here on the leave guard asks before the page is left, until a save succeeds.
        m_foto = FotoElegida { outcome.get()->fileName, outcome.get()->bytes };
        showFoto();
        ToastService::show(this, imagenCargadaText(m_foto->bytes.size()), ToastKind::Success);
    });
}

// A picked photo wins over the stored one. The stored photo reaches the preview only, so the file
// name label stays empty until the user picks something.
void EmpleadoFormScreen::showFoto()
{
    if (m_foto) {
        // Cutting in the middle at 260 pixels keeps the start of the name and its extension
        // readable; the tooltip has the whole name.
        m_fotoName->setText(m_fotoName->fontMetrics().elidedText(m_foto->fileName, Qt::ElideMiddle, 260));
        m_fotoName->setToolTip(m_foto->fileName);
    }
    if (!m_preview)
        return;
    if (m_foto) {
        m_preview->setImage(QImage::fromData(m_foto->bytes));
        m_preview->show();
    } else if (!m_fotoGuardada.isEmpty()) {
        m_preview->setStoredName(m_fotoGuardada);
        m_preview->show();
    } else {
        m_preview->hide();
    }
}

// Three gates stand before the request: a finished load, valid fields and, when creating, a chosen
// branch. The first that fails ends the attempt with nothing sent.
void EmpleadoFormScreen::guardar()
{
    // An edit form whose employee was not read saves nothing.
    if (!m_loaded)
        return;
    const EmpleadoForm form = values();
    const FieldErrors errors = form.validate();
    // Called before the test, so the form receives the result of this check even when the list is
    // empty.
    showErrors(errors);
    if (!errors.isEmpty())
        return;
    const bool edit = isEdit();
    // The branch is demanded only when creating; an existing employee without one can still be
    // saved.
    if (!edit && !form.sucursalElegida()) {
        ToastService::show(this, QStringLiteral("Selecciona una sucursal"), ToastKind::Error);
        return;
    }
    // The multipart form is built from the values read above, so typing during the request does
    // not alter what is sent.
    m_form->submit(guardarEmpleado(m_service, m_id, form.toForm()), [this, edit](Outcome<Json> outcome) {
        if (!outcome.ok()) {
            // Under each field, a "unique" refusal in words.
            FieldErrors errors = fieldErrors(outcome.error());
            // The match ignores case: "This field must be unique." becomes "Ya está registrado.",
            // while other messages keep the service's wording.
            for (FieldError &e : errors) {
                if (e.message.trimmed().toLower().contains(QLatin1String("unique")))
                    e.message = QStringLiteral("Ya está registrado.");
            }
            showErrors(errors);
            // A save whose outcome is unknown is told by the form itself.
            if (!write_outcome::isUnknown(outcome.error()))
                ToastService::show(this,
                    friendlyError(outcome.error(),
                        edit ? QStringLiteral("Error al actualizar empleado")
                             : QStringLiteral("Error al crear empleado"),
                        edit),
                    ToastKind::Error);
            // The page stays open with its values and m_saved remains false, so the user can
            // correct them and save again, and a picked photo is still guarded.
            return;
        }
        ToastService::show(this,
            edit ? QStringLiteral("Empleado actualizado correctamente")
                 : QStringLiteral("Empleado creado correctamente"),
            ToastKind::Success);
        // Saved: leaving asks nothing.
        m_saved = true;
        // m_saved releases the guard on the photo and markClean the fields. Both must come before
        // replace, or leaving could ask about input that is already stored.
        markClean();
        m_nav.replace(QStringLiteral("/empleados"));
    });
}
