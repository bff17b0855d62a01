/*
 * Prepares, edits and saves one goal in a modal dialog. prepararMeta collects the branches and
 * employees beforehand, and the constructor fills the widgets from that and from the form. Branch,
 * employee and dates are written to m_form as they are chosen, while the other inputs are read
 * when saving. refresh derives what is enabled and visible from m_form, m_saving and the employee
 * loader, so it has to run after a change to any of them. A save validates first, asks again if an
 * earlier outcome was unknown, and closes the dialog only on success.
 */
#include "screens/negocio/meta_form_dialog.h"

#include "core/guarded_launch.h"
#include "data/api_error.h"
#include "data/json_cast.h"
#include "data/write_outcome.h"
#include "screens/negocio/negocio_lectura.h"
#include "services/empleados_service.h"
#include "ui/busy_indicator.h"
#include "ui/date_fields.h"
#include "ui/field_error_line.h"
#include "ui/key_rules.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace negocio {

// Each step has its own try block, so a failed request leaves its part of the result at the
// default and the dialog can still open. The order matters: the assigned employee's record gives
// the branch, and the branch decides which employees are fetched.
QCoro::Task<MetaPreparada> prepararMeta(std::shared_ptr<EmpleadosService> empleados, std::optional<qint64> asignado)
{
    MetaPreparada p;
    try {
        const std::optional<qint64> ninguno;
        const Loaded<Json> tablas = co_await empleados->obtenerTablasForaneas(ninguno);
        p.sucursales = asMapList(valueAt(tablas.value, "sucursales"));
    } catch (...) {
    }
    if (asignado) {
        try {
            const qint64 id = *asignado;
            const Json empleado = co_await empleados->obtenerEmpleado(id);
            p.sucursalId = branchOfEmployee(empleado);
        } catch (...) {
        }
    }
    // Without a branch there is no employee list to ask for, so p.empleados keeps its default.
    if (p.sucursalId && !p.sucursalId->trimmed().isEmpty()) {
        try {
            const QString sucursal = *p.sucursalId;
            p.empleados = co_await empleadosDeSucursal(empleados, sucursal);
        } catch (...) {
        }
    }
    co_return p;
}

// Both parameters are taken by value because the coroutine may still be suspended after the
// caller's own copies are gone.
QCoro::Task<Json> empleadosDeSucursal(std::shared_ptr<EmpleadosService> empleados, QString sucursalId)
{
    EmpleadosListOptions options;
    options.page = 1;
    // One page of at most 200 is requested and no further page follows. fillEmpleados therefore
    // has to cope with an assigned employee who is not in the reply.
    options.perPage = 200;
    options.sucursal_id = sucursalId;
    options.departamento_id = QStringLiteral("all");
    const Json reply = co_await empleados->obtenerEmpleados(options);
    co_return asMapList(valueAt(reply, "data"));
}

} // namespace negocio

using namespace negocio;

namespace {

FieldErrorLine *metaErrorLine(const QString &name)
{
    auto *line = new FieldErrorLine;
    line->setObjectName(name);
    return line;
}

void metaShowError(QLabel *label, const std::optional<QString> &error)
{
    // The cast is unchecked: the label must be one made by metaErrorLine. No error becomes an
    // empty message, which also replaces the text of an earlier attempt.
    static_cast<FieldErrorLine *>(label)->setMessage(error.value_or(QString()));
}

// A field with its error line under it.
QWidget *metaFieldBox(QWidget *field, QLabel *error)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(field);
    layout->addWidget(error);
    return box;
}

// Fills a choice; a value the choices lack (a value stored before) gets an
// entry of its own so that it stays chosen.
void metaFillChoice(QComboBox *box, const QList<Choice> &choices, const QString &value)
{
    box->clear();
    for (const Choice &c : choices)
        box->addItem(c.label, c.value);
    // The lookup goes by the stored value, not by the label shown. With choices "a" and "b" and a
    // stored "c", a third entry "c" is added and index 2 chosen.
    int index = box->findData(value);
    if (index < 0) {
        box->addItem(value, value);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

} // namespace

// The wording of m_resend depends on m_form.editing, so m_form has to be declared before m_resend
// in the class: members are initialised in order of declaration. The form parameter has been moved
// from by then, which is why the body reads m_form.
MetaFormDialog::MetaFormDialog(negocio::MetaForm form, const negocio::MetaPreparada &preparada,
    std::shared_ptr<EmpleadosService> empleados, Save save, QWidget *parent)
    : QDialog(parent)
    , m_form(std::move(form))
    , m_empleados(std::move(empleados))
    , m_save(std::move(save))
    , m_resend({ m_form.editing ? QStringLiteral("la meta pudo haberse actualizado")
                                : QStringLiteral("la meta pudo haberse creado"),
          QStringLiteral("la lista de metas") })
{
    setObjectName(QStringLiteral("metaFormDialog"));
    setModal(true);
    setWindowTitle(m_form.editing ? QStringLiteral("Editar meta") : QStringLiteral("Nueva meta"));
    // The prepared branch replaces whatever the form held, and has to be in place before the
    // branch box and the first refresh read it.
    m_form.sucursalId = preparada.sucursalId;

    auto *outer = new QVBoxLayout(this);
    auto *title = new QLabel(windowTitle());
    style_roles::apply(title, StyleRole::Title);
    outer->addWidget(title);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setMaximumWidth(540);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    auto *formLayout = new QFormLayout(content);
    formLayout->setRowWrapPolicy(QFormLayout::WrapAllRows);
    formLayout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    m_nombre = new QLineEdit(m_form.nombre);
    m_nombre->setObjectName(QStringLiteral("nombre"));
    m_nombreError = metaErrorLine(QStringLiteral("nombreError"));
    formLayout->addRow(QStringLiteral("Nombre"), metaFieldBox(m_nombre, m_nombreError));

    m_tipo = new QComboBox;
    m_tipo->setObjectName(QStringLiteral("tipo"));
    metaFillChoice(m_tipo, tipoChoices(), m_form.tipo);
    formLayout->addRow(QStringLiteral("Tipo"), m_tipo);

    m_objetivo = new QLineEdit(m_form.valorObjetivo);
    m_objetivo->setObjectName(QStringLiteral("valorObjetivo"));
    m_objetivo->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_objetivoError = metaErrorLine(QStringLiteral("valorObjetivoError"));
    m_actual = new QLineEdit(m_form.valorActual);
    m_actual->setObjectName(QStringLiteral("valorActual"));
    m_actual->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_actualError = metaErrorLine(QStringLiteral("valorActualError"));
    auto *values = new QWidget;
    auto *valuesLayout = new QHBoxLayout(values);
    valuesLayout->setContentsMargins(0, 0, 0, 0);
    auto *objetivoBox = new QWidget;
    auto *objetivoLayout = new QVBoxLayout(objetivoBox);
    objetivoLayout->setContentsMargins(0, 0, 0, 0);
    objetivoLayout->addWidget(new QLabel(QStringLiteral("Valor objetivo")));
    objetivoLayout->addWidget(metaFieldBox(m_objetivo, m_objetivoError));
    auto *actualBox = new QWidget;
    auto *actualLayout = new QVBoxLayout(actualBox);
    actualLayout->setContentsMargins(0, 0, 0, 0);
    actualLayout->addWidget(new QLabel(QStringLiteral("Valor actual")));
    actualLayout->addWidget(metaFieldBox(m_actual, m_actualError));
    valuesLayout->addWidget(objetivoBox, 1, Qt::AlignTop);
    valuesLayout->addWidget(actualBox, 1, Qt::AlignTop);
    formLayout->addRow(values);

    m_sucursal = new QComboBox;
    m_sucursal->setObjectName(QStringLiteral("sucursal"));
    // An invalid QVariant marks "no branch". The handlers test isValid() on it, which keeps it
    // distinct from an entry whose value is an empty text.
    m_sucursal->addItem(QStringLiteral("Sin sucursal"), QVariant());
    for (const Choice &c : branchChoices(preparada.sucursales))
        m_sucursal->addItem(c.label, c.value);
    if (m_form.sucursalId) {
        int index = m_sucursal->findData(*m_form.sucursalId);
        if (index < 0) { // a branch the list did not bring: it stays chosen all the same
            m_sucursal->addItem(QStringLiteral("Sucursal ") + *m_form.sucursalId, *m_form.sucursalId);
            index = m_sucursal->count() - 1;
        }
        m_sucursal->setCurrentIndex(index);
    }
    // The activated signal comes only from a choice by the user, not from setCurrentIndex.
    // Selecting the initial branch above or refilling the box therefore cannot run chooseSucursal
    // and wipe the stored employee.
    connect(m_sucursal, &QComboBox::activated, this, [this](int index) { chooseSucursal(index); });
    formLayout->addRow(QStringLiteral("Sucursal"), m_sucursal);

    m_empleado = new QComboBox;
    m_empleado->setObjectName(QStringLiteral("empleado"));
    // Here too only the user's choice counts: clearing and refilling the box for another branch
    // does not write to m_form.asignadoA.
    connect(m_empleado, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_empleado->itemData(index);
        m_form.asignadoA = value.isValid() ? std::optional(value.toString()) : std::nullopt;
    });
    m_empleadoHelp = new QLabel(sucursalPrimeroText);
    m_empleadoHelp->setObjectName(QStringLiteral("empleadoHelp"));
    m_empleadoHelp->setWordWrap(true);
    style_roles::apply(m_empleadoHelp, StyleRole::Caption);
    m_empleadosBusy = new BusyIndicator(QStringLiteral("empleadosBusy"), 540);
    m_empleadosBusy->setMaximumHeight(4);
    // The note, the bar and the dates' reminder come and go with the
    // choices: their room stays, so nothing under them moves.
    reserved_room::keep(m_empleadoHelp);
    reserved_room::keep(m_empleadosBusy);
    auto *empleadoBox = new QWidget;
    auto *empleadoLayout = new QVBoxLayout(empleadoBox);
    empleadoLayout->setContentsMargins(0, 0, 0, 0);
    empleadoLayout->setSpacing(2);
    empleadoLayout->addWidget(m_empleado);
    empleadoLayout->addWidget(m_empleadoHelp);
    empleadoLayout->addWidget(m_empleadosBusy);
    formLayout->addRow(QStringLiteral("Empleado"), empleadoBox);
    // Needs m_empleado to exist and m_form.asignadoA to hold the stored employee, who is selected
    // here.
    fillEmpleados(preparada.empleados);

    m_inicio = new QPushButton;
    m_inicio->setObjectName(QStringLiteral("fechaInicio"));
    // Push buttons inside a QDialog are auto-default by default, so Enter could open the date
    // picker; this and the same call on the other buttons prevent it.
    m_inicio->setAutoDefault(false);
    m_fin = new QPushButton;
    m_fin->setObjectName(QStringLiteral("fechaFin"));
    m_fin->setAutoDefault(false);
    style_roles::apply(m_inicio, StyleRole::OutlineButton);
    style_roles::apply(m_fin, StyleRole::OutlineButton);
    connect(m_inicio, &QPushButton::clicked, this, [this] { pickDate(true); });
    connect(m_fin, &QPushButton::clicked, this, [this] { pickDate(false); });
    auto *dates = new QWidget;
    auto *datesLayout = new QHBoxLayout(dates);
    datesLayout->setContentsMargins(0, 0, 0, 0);
    datesLayout->addWidget(m_inicio, 1);
    datesLayout->addWidget(m_fin, 1);
    formLayout->addRow(dates);
    m_fechasNote = new QLabel(fechasFaltanText);
    m_fechasNote->setObjectName(QStringLiteral("fechasNote"));
    style_roles::apply(m_fechasNote, StyleRole::Danger);
    reserved_room::keep(m_fechasNote);
    formLayout->addRow(m_fechasNote);

    m_estado = new QComboBox;
    m_estado->setObjectName(QStringLiteral("estado"));
    metaFillChoice(m_estado, estadoChoices(), m_form.estado);
    formLayout->addRow(QStringLiteral("Estado"), m_estado);

    auto *buttons = new QHBoxLayout;
    m_cancelar = new QPushButton(QStringLiteral("Cancelar"));
    m_cancelar->setObjectName(QStringLiteral("cancelar"));
    m_cancelar->setAutoDefault(false);
    m_guardar = new QPushButton(m_form.editing ? QStringLiteral("Guardar cambios") : QStringLiteral("Crear meta"));
    m_guardar->setObjectName(QStringLiteral("guardar"));
    style_roles::apply(m_guardar, StyleRole::PrimaryButton);
    buttons->addStretch(1);
    buttons->addWidget(m_cancelar);
    buttons->addWidget(m_guardar);
    outer->addLayout(buttons);
    connect(m_cancelar, &QPushButton::clicked, this, &MetaFormDialog::reject);
    key_rules::bindDialog(this, m_guardar, m_cancelar);
    connect(m_guardar, &QPushButton::clicked, this, [this] { guardar(); });
    // The loader reports the start and end of a request through this signal, which keeps the busy
    // bar and the employee box in step with it.
    connect(&m_empleadosLoader, &LatestLoader::busyChanged, this, [this] { refresh(); });

    resize(580, 540);
    // Has to stay after the last widget is created, since refresh touches nearly all of them. It
    // also puts the first text on the two date buttons.
    refresh();
}

// Rebuilds the employee box from scratch and selects m_form.asignadoA without changing it. An
// absent employee "17" appears as "Empleado 17", so saving keeps the assignment.
void MetaFormDialog::fillEmpleados(const Json &empleados)
{
    m_empleado->clear();
    m_empleado->addItem(QStringLiteral("Sin asignar"), QVariant());
    for (const Choice &c : employeeChoices(empleados))
        m_empleado->addItem(c.label, c.value);
    // Entry 0 is "Sin asignar", the choice when nobody is assigned.
    int index = 0;
    if (m_form.asignadoA) {
        index = m_empleado->findData(*m_form.asignadoA);
        if (index < 0) { // assigned to someone the page did not bring: kept, not silently dropped
            m_empleado->addItem(QStringLiteral("Empleado ") + *m_form.asignadoA, *m_form.asignadoA);
            index = m_empleado->count() - 1;
        }
    }
    m_empleado->setCurrentIndex(index);
}

void MetaFormDialog::chooseSucursal(int index)
{
    const QVariant value = m_sucursal->itemData(index);
    m_form.sucursalId = value.isValid() ? std::optional(value.toString()) : std::nullopt;
    // A new branch always clears the employee, even one who works there too.
    m_form.asignadoA.reset();
    // The assignee has to be cleared before this call, or fillEmpleados would add the former one
    // back as an extra entry. The empty array leaves "Sin asignar" alone in the box until the new
    // branch's employees arrive.
    fillEmpleados(Json::array());
    if (!m_form.sucursalId || m_form.sucursalId->trimmed().isEmpty()) {
        m_empleadosLoader.drop(); // a reply still coming belongs to the branch left
        refresh();
        return;
    }
    m_empleadosLoader.run(empleadosDeSucursal(m_empleados, *m_form.sucursalId), [this](Outcome<Json> outcome) {
        // After a failure the box keeps just "Sin asignar", so the goal can still be saved without
        // an employee.
        if (outcome.ok())
            fillEmpleados(outcome.get());
        else
            ToastService::show(this, apiErrorMessage(outcome.error(), empleadosFallback), ToastKind::Error);
        refresh();
    });
    refresh();
}

void MetaFormDialog::pickDate(bool inicio)
{
    const QDate today = QDate::currentDate();
    DatePickerSpec spec;
    spec.initial = pickerInitial(inicio ? m_form.fechaInicio : m_form.fechaFin, today);
    // The range moves with the current year: in 2025 it runs from 1 January 2015 to 1 January
    // 2045.
    spec.first = QDate(today.year() - 10, 1, 1);
    spec.last = QDate(today.year() + 20, 1, 1);
    // A picker closed without a choice gives an empty optional, and the date stays as it was.
    launchGuarded(this, DatePickerDialog::pick(this, spec, today), [this, inicio](Outcome<std::optional<QDate>> o) {
        if (o.ok() && o.get())
            setDate(inicio, *o.get());
    });
}

// The date is kept as text such as "2025-03-09". An empty text means not chosen yet, which is what
// refresh tests for the reminder.
void MetaFormDialog::setDate(bool inicio, const QDate &date)
{
    (inicio ? m_form.fechaInicio : m_form.fechaFin) = date.toString(QStringLiteral("yyyy-MM-dd"));
    refresh();
}

// Computes everything from the current state and keeps nothing between calls, so calling it once
// too often does no harm.
void MetaFormDialog::refresh()
{
    const bool idle = !m_saving;
    const bool loading = m_empleadosLoader.isBusy();
    const bool sinSucursal = !m_form.sucursalId || m_form.sucursalId->trimmed().isEmpty();
    // The casts give the list a single element type, which the braces need. The employee box is
    // missing here because it depends on more than the save.
    for (QWidget *w : { static_cast<QWidget *>(m_nombre), static_cast<QWidget *>(m_objetivo),
             static_cast<QWidget *>(m_actual), static_cast<QWidget *>(m_tipo), static_cast<QWidget *>(m_sucursal),
             static_cast<QWidget *>(m_estado), static_cast<QWidget *>(m_inicio), static_cast<QWidget *>(m_fin),
             static_cast<QWidget *>(m_guardar), static_cast<QWidget *>(m_cancelar) })
        w->setEnabled(idle);
    // The employee can be chosen only with no save running, no list loading and a branch selected.
    // The help text covers the last case and the busy bar the one before.
    m_empleado->setEnabled(idle && !loading && !sinSucursal);
    m_empleadoHelp->setVisible(sinSucursal);
    m_empleadosBusy->setVisible(loading);
    m_inicio->setText(dateButtonText(true, m_form.fechaInicio));
    m_fin->setText(dateButtonText(false, m_form.fechaFin));
    m_fechasNote->setVisible(m_form.fechaInicio.isEmpty() || m_form.fechaFin.isEmpty());
}

// Collects the inputs, validates, and sends the goal in a coroutine whose callback either closes
// the dialog or unlocks it again.
void MetaFormDialog::guardar()
{
    // Stops a second trigger from sending the same goal twice.
    if (m_saving)
        return;
    // Only these five are read here; branch, employee and dates already reached m_form through
    // their own handlers.
    m_form.nombre = m_nombre->text();
    m_form.valorObjetivo = m_objetivo->text();
    m_form.valorActual = m_actual->text();
    m_form.tipo = m_tipo->currentData().toString();
    m_form.estado = m_estado->currentData().toString();
    const MetaForm::Errors errors = m_form.validate();
    // The three lines are set on each attempt, so a corrected field loses its old message.
    metaShowError(m_nombreError, errors.nombre);
    metaShowError(m_objetivoError, errors.valorObjetivo);
    metaShowError(m_actualError, errors.valorActual);
    refresh();
    // Focus goes to the first faulty field in the order they appear; with name and target both
    // wrong, the name gets it.
    if (errors.nombre)
        m_nombre->setFocus();
    else if (errors.valorObjetivo)
        m_objetivo->setFocus();
    else if (errors.valorActual)
        m_actual->setFocus();
    // This result, not the error lines, decides whether anything is sent. Returning here leaves
    // m_saving false, so the form stays editable.
    const std::optional<MetaDatos> datos = m_form.datos();
    if (!datos)
        return;
    // Set before the task starts, since it locks the inputs and makes reject ignore attempts to
    // close.
    m_saving = true;
    refresh();
    // Asked first after an unknown outcome; the form keeps its input meanwhile.
    auto task = [](QWidget *self, ResendGuard guard, Save send, MetaDatos what) -> QCoro::Task<std::optional<Json>> {
        // Everything the coroutine needs arrives as a parameter and is stored in its frame.
        // Captures would belong to the temporary lambda, which is gone after this statement while
        // the coroutine may still wait for the answer. A refusal gives an empty optional, which
        // the callback can tell from a failed request.
        if (!co_await guard.mayResend(self))
            co_return std::nullopt;
        co_return co_await send(std::move(what));
    }(this, m_resend, m_save, *datos);
    launchGuarded(this, std::move(task), [this](Outcome<std::optional<Json>> outcome) {
        // Cleared before anything else, so that each path below leaves the dialog unlocked.
        m_saving = false;
        // Told about every outcome, success and refusal included, because the next attempt
        // consults m_resend before sending.
        m_resend.note(outcome.error());
        // Both tests are needed: the outcome is also ok when the user declined to send again, and
        // that must not close the form as saved.
        if (outcome.ok() && outcome.get()) {
            accept();
            return;
        }
        refresh();
        if (outcome.ok())
            return; // not sent again
        const write_outcome::Told told = write_outcome::tell(
            outcome.error(), m_resend.words(), QString(), m_form.editing ? metaEditarFallback : metaCrearFallback);
        // An unknown outcome may have stored the goal even though the dialog stays open. A later
        // plain failure does not clear the flag.
        if (told.kind == write_outcome::Kind::Unknown)
            m_maybeSaved = true;
        ToastService::show(this, told.text, ToastKind::Error);
    });
}

// Cancelar, Escape and the window's close button all lead here in a QDialog, so one check covers
// the three. A successful save goes through accept and is not affected.
void MetaFormDialog::reject()
{
    // Nothing closes the form while its save is on its way.
    if (m_saving)
        return;
    QDialog::reject();
}
