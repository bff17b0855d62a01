/*
 * Lets the user create or edit a subscription through a form whose widgets write each change
 * straight into one SuscripcionForm, m_form. The constructor fills the widgets from that form
 * first and connects them to it; date picks go through pickDate, which updates the form and then
 * redraws the two date buttons. On save, guardar validates m_form, converts it with datos() and
 * hands one create or update task to the SaveDialog base. ask builds the dialog and returns the
 * task that waits for its answer.
 */
#include "screens/suscripciones/suscripcion_dialog.h"

#include "core/guarded_launch.h"
#include "screens/suscripciones/dialog_parts.h"
#include "services/suscripciones_clientes_service.h"
#include "ui/date_fields.h"
#include "ui/frames/form_view.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace suscripciones;

namespace {

// Takes the service and the data by value so that both live in the coroutine's own frame: the
// request keeps what it needs even if the dialog goes away while it is suspended. The id is used
// only when editing.
QCoro::Task<Json> guardarSuscripcion(
    std::shared_ptr<SuscripcionesClientesService> service, bool editing, qint64 id, SuscripcionDatos datos)
{
    if (editing)
        co_return co_await service->actualizarSuscripcion(id, std::move(datos));
    co_return co_await service->crearSuscripcion(std::move(datos));
}

} // namespace

SuscripcionDialog::SuscripcionDialog(std::shared_ptr<SuscripcionesClientesService> service, SuscripcionForm form,
    const Json &clientes, const Json &planes, QDate today, QWidget *parent)
    : SaveDialog(form.editing,
        { .objectName = QStringLiteral("suscripcionDialog"),
            .createTitle = QStringLiteral("Nueva suscripcion"),
            .editTitle = QStringLiteral("Editar suscripcion"),
            .width = 520,
            .words
            = { QStringLiteral("la suscripción pudo haberse guardado"), QStringLiteral("la lista de suscripciones") },
            .createFailure = QStringLiteral("No se pudo crear la suscripcion."),
            .updateFailure = QStringLiteral("No se pudo actualizar la suscripcion.") },
        parent)
    , m_service(std::move(service))
    , m_form(std::move(form))
    , m_today(today)
{
    FormView *view = formView();
    m_cliente = new QComboBox;
    m_cliente->setObjectName(QStringLiteral("clienteField"));
    suscripciones_dialogs::fill(m_cliente, clienteOpciones(clientes), m_form.clienteId, QStringLiteral("Cliente #"));
    // activated fires only for a choice made by the user, not when code changes the index, so
    // filling the box above never writes back into the form.
    connect(m_cliente, &QComboBox::activated, this, [this](int index) {
        m_form.clienteId = m_cliente->itemData(index).toLongLong();
        formView()->showErrors({});
    });
    view->addField(QStringLiteral("cliente_id"), QStringLiteral("Cliente"), m_cliente);

    m_plan = new QComboBox;
    m_plan->setObjectName(QStringLiteral("planField"));
    suscripciones_dialogs::fill(m_plan, planOpciones(planes), m_form.planId, QStringLiteral("Plan #"));
    connect(m_plan, &QComboBox::activated, this,
        [this](int index) { m_form.planId = m_plan->itemData(index).toLongLong(); });
    view->addField(QStringLiteral("plan_id"), QStringLiteral("Plan"), m_plan);

    auto *dates = new QWidget;
    auto *datesRow = new QHBoxLayout(dates);
    datesRow->setContentsMargins(0, 0, 0, 0);
    m_inicio = new QPushButton;
    m_inicio->setObjectName(QStringLiteral("inicioButton"));
    m_proximo = new QPushButton;
    m_proximo->setObjectName(QStringLiteral("proximoButton"));
    connect(m_inicio, &QPushButton::clicked, this, [this] { openPicker(true); });
    connect(m_proximo, &QPushButton::clicked, this, [this] { openPicker(false); });
    datesRow->addWidget(m_inicio, 1);
    datesRow->addWidget(m_proximo, 1);
    view->addField(QStringLiteral("fechas"), QStringLiteral("Fechas"), dates);

    m_dia = new QLineEdit(m_form.diaCobro);
    m_dia->setObjectName(QStringLiteral("diaCobroField"));
    // Input hints only steer on-screen keyboards; a hardware keyboard can still type letters here,
    // which is why the form's validate() checks the day again.
    m_dia->setInputMethodHints(Qt::ImhDigitsOnly);
    // The form keeps the raw text while the user types. It becomes a number only in validate() and
    // datos(), so a half-typed value is never lost or rewritten.
    connect(m_dia, &QLineEdit::textChanged, this, [this](const QString &text) { m_form.diaCobro = text; });
    view->addField(QStringLiteral("dia_cobro"), QStringLiteral("Dia cobro (1-31)"), m_dia);

    m_monto = new QLineEdit(m_form.montoPersonalizado);
    m_monto->setObjectName(QStringLiteral("montoPersonalizadoField"));
    m_monto->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(m_monto, &QLineEdit::textChanged, this, [this](const QString &text) { m_form.montoPersonalizado = text; });
    view->addField(QStringLiteral("monto_personalizado"), QStringLiteral("Monto personalizado"), m_monto);

    m_estado = new QComboBox;
    m_estado->setObjectName(QStringLiteral("estadoField"));
    for (const char *estado : { "Activo", "Suspendido", "Cancelado" })
        m_estado->addItem(QString::fromUtf8(estado), QString::fromUtf8(estado));
    // A record may carry a state outside the fixed three. It is added as a further entry so that
    // opening and saving the form does not change it: with "Pendiente", findData gives -1, the
    // entry is appended at index 3 and then selected. The match is case-sensitive, so "activo"
    // would also get its own entry.
    if (m_estado->findData(m_form.estado) < 0)
        m_estado->addItem(m_form.estado, m_form.estado);
    m_estado->setCurrentIndex(m_estado->findData(m_form.estado));
    connect(m_estado, &QComboBox::activated, this, [this](int index) {
        const QString value = m_estado->itemData(index).toString();
        m_form.estado = value.isEmpty() ? QStringLiteral("Activo") : value;
    });
    view->addField(QStringLiteral("estado"), QStringLiteral("Estado"), m_estado);

    m_mora = new QCheckBox(QStringLiteral("Aplicar mora"));
    m_mora->setObjectName(QStringLiteral("moraSwitch"));
    m_mora->setChecked(m_form.aplicarMora);
    connect(m_mora, &QCheckBox::toggled, this, [this](bool on) { m_form.aplicarMora = on; });
    view->addField(QStringLiteral("aplicar_mora"), QString(), m_mora);

    m_notas = suscripciones_dialogs::twoLineText(QStringLiteral("notasField"), m_form.notas);
    connect(m_notas, &QPlainTextEdit::textChanged, this, [this] { m_form.notas = m_notas->toPlainText(); });
    view->addField(QStringLiteral("notas"), QStringLiteral("Notas"), m_notas);

    // Called once every field has been added to the form view; refresh then gives the two date
    // buttons their first captions, which were left blank when they were created.
    finishForm();
    refresh();
}

// Derives both button captions from the form, the only place where the dates are held. Call it
// after any change to either date; an empty next payment shows the bare caption instead of a date.
void SuscripcionDialog::refresh()
{
    m_inicio->setText(QStringLiteral("Inicio: ") + displayDate(Json(toStd(m_form.fechaInicio))));
    m_proximo->setText(m_form.proximoPago.isEmpty()
            ? QStringLiteral("Proximo pago")
            : QStringLiteral("Proximo: ") + displayDate(Json(toStd(m_form.proximoPago))));
}

// Redraws both buttons even though one date was picked, because pickInicio may also fill in a next
// payment that was still empty.
void SuscripcionDialog::pickDate(bool isInicio, const QDate &date)
{
    if (isInicio)
        m_form.pickInicio(date);
    else
        m_form.pickProximo(date);
    refresh();
}

void SuscripcionDialog::openPicker(bool isInicio)
{
    DatePickerSpec spec;
    spec.initial = m_form.pickerStart(isInicio, m_today);
    launchGuarded(
        this, DatePickerDialog::pick(this, spec, m_today), [this, isInicio](Outcome<std::optional<QDate>> outcome) {
            // Two checks are needed: the picker task may have failed, or it may have ended without
            // a date. In both cases the form keeps its current dates.
            if (outcome.ok() && outcome.get())
                pickDate(isInicio, *outcome.get());
        });
}

void SuscripcionDialog::setSaving(bool saving)
{
    // The list type is spelled out because the controls have different pointer types, from which a
    // braced list could not deduce a common one.
    for (QWidget *control :
        std::initializer_list<QWidget *> { m_cliente, m_plan, m_inicio, m_proximo, m_estado, m_mora, cancelButton() })
        control->setEnabled(!saving);
}

void SuscripcionDialog::guardar()
{
    if (!formView()->validate(m_form.validate()).isEmpty())
        return;
    // Tests whether the optionals hold a value, not whether the id is nonzero. validate() reports
    // the same two gaps to the user; this keeps a save from starting without them whatever the
    // form view returned.
    if (!m_form.clienteId || !m_form.planId)
        return;
    // datos() is a snapshot taken at the press, so edits made to the form while the request runs
    // do not reach it.
    submitSave(guardarSuscripcion(m_service, m_form.editing, m_form.id, m_form.datos()));
}

// Not a coroutine itself: the dialog is built during this call, and the constructor only reads
// clientes and planes while it runs, so these by-value parameters may end with the call.
QCoro::Task<bool> SuscripcionDialog::ask(QWidget *parent, std::shared_ptr<SuscripcionesClientesService> service,
    SuscripcionForm form, Json clientes, Json planes, QDate today)
{
    return openUntilSaved(new SuscripcionDialog(std::move(service), std::move(form), clientes, planes, today, parent));
}
