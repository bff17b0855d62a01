/*
 * Edits one plan through m_form: the fields start from it and write each change back. A press on
 * save reaches guardar(), which checks m_form and hands one create or update to SaveDialog's
 * submitSave(). The base class then closes the dialog on success or leaves it open on failure.
 */
#include "screens/suscripciones/plan_dialog.h"

#include "screens/suscripciones/dialog_parts.h"
#include "services/suscripciones_clientes_service.h"
#include "ui/frames/form_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace suscripciones;

namespace {

// A coroutine outlives the call that starts it, so the service and the data are taken by value and
// live in its frame. As references they could dangle once the request is waiting for its reply.
QCoro::Task<Json> guardarPlan(
    std::shared_ptr<SuscripcionesClientesService> service, bool editing, qint64 id, PlanDatos datos)
{
    if (editing)
        co_return co_await service->actualizarPlan(id, std::move(datos));
    co_return co_await service->crearPlan(std::move(datos));
}

// Input hints only steer on-screen keyboards; a hardware keyboard can still enter letters, so the
// text has to be checked in guardar().
QLineEdit *numberField(const QString &name, const QString &text, Qt::InputMethodHints hints)
{
    auto *field = new QLineEdit(text);
    field->setObjectName(name);
    field->setInputMethodHints(hints);
    return field;
}

} // namespace

// The base class is initialised first and reads form.editing, so `form` may be moved into m_form
// only after it. The taxes are needed just to fill the dropdown and are not kept.
PlanDialog::PlanDialog(
    std::shared_ptr<SuscripcionesClientesService> service, PlanForm form, const Json &impuestos, QWidget *parent)
    : SaveDialog(form.editing,
        { .objectName = QStringLiteral("planDialog"),
            .createTitle = QStringLiteral("Nuevo Plan"),
            .editTitle = QStringLiteral("Editar Plan"),
            .width = 480,
            .words = { QStringLiteral("el plan pudo haberse guardado"), QStringLiteral("la lista de planes") },
            .createFailure = QStringLiteral("No se pudo crear el plan."),
            .updateFailure = QStringLiteral("No se pudo actualizar el plan.") },
        parent)
    , m_service(std::move(service))
    , m_form(std::move(form))
{
    FormView *view = formView();
    m_nombre = new QLineEdit(m_form.nombre);
    m_nombre->setObjectName(QStringLiteral("nombreField"));
    connect(m_nombre, &QLineEdit::textChanged, this, [this](const QString &text) { m_form.nombre = text; });
    view->addField(QStringLiteral("nombre"), QStringLiteral("Nombre del plan"), m_nombre);

    m_descripcion = suscripciones_dialogs::twoLineText(QStringLiteral("descripcionField"), m_form.descripcion);
    connect(m_descripcion, &QPlainTextEdit::textChanged, this,
        [this] { m_form.descripcion = m_descripcion->toPlainText(); });
    view->addField(QStringLiteral("descripcion"), QStringLiteral("Descripcion"), m_descripcion);

    m_precio = numberField(QStringLiteral("precioField"), m_form.precioMensual, Qt::ImhFormattedNumbersOnly);
    connect(m_precio, &QLineEdit::textChanged, this, [this](const QString &text) { m_form.precioMensual = text; });
    view->addField(QStringLiteral("precio_mensual"), QStringLiteral("Precio mensual"), m_precio);

    m_intervalo = numberField(QStringLiteral("intervaloField"), m_form.intervaloMeses, Qt::ImhDigitsOnly);
    connect(m_intervalo, &QLineEdit::textChanged, this, [this](const QString &text) { m_form.intervaloMeses = text; });
    view->addField(QStringLiteral("intervalo_meses"), QStringLiteral("Intervalo (meses)"), m_intervalo);

    m_mora = numberField(QStringLiteral("moraField"), m_form.tasaMora, Qt::ImhFormattedNumbersOnly);
    connect(m_mora, &QLineEdit::textChanged, this, [this](const QString &text) { m_form.tasaMora = text; });
    view->addField(QStringLiteral("tasa_mora"), QStringLiteral("Tasa mora fija"), m_mora);

    m_impuesto = new QComboBox;
    m_impuesto->setObjectName(QStringLiteral("impuestoField"));
    // A stored tax missing from the list, say 7, shows as "Impuesto #7", so opening and saving a
    // plan does not lose it. Without a stored tax nothing is selected.
    suscripciones_dialogs::fill(
        m_impuesto, impuestoOpciones(impuestos), m_form.impuestoId, QStringLiteral("Impuesto #"));
    // activated reports user choices only, so filling the box leaves m_form.impuestoId as it was.
    connect(m_impuesto, &QComboBox::activated, this,
        [this](int index) { m_form.impuestoId = m_impuesto->itemData(index).toLongLong(); });
    view->addField(QStringLiteral("impuesto_id"), QStringLiteral("Impuesto"), m_impuesto);

    m_activo = new QCheckBox(QStringLiteral("Activo"));
    m_activo->setObjectName(QStringLiteral("activoSwitch"));
    m_activo->setChecked(m_form.activo);
    connect(m_activo, &QCheckBox::toggled, this, [this](bool on) { m_form.activo = on; });
    // The caption is empty because the checkbox carries its own label.
    view->addField(QStringLiteral("activo"), QString(), m_activo);

    // Must stay last: it marks the filled form as clean and focuses the first field.
    finishForm();
}

void PlanDialog::setSaving(bool saving)
{
    // Cancel is held back too, so the dialog cannot be cancelled by it during a save. The list
    // type is spelled out because the pointers have different classes.
    for (QWidget *control : std::initializer_list<QWidget *> { m_impuesto, m_activo, cancelButton() })
        control->setEnabled(!saving);
}

void PlanDialog::guardar()
{
    // The form view receives the problems found in m_form; if it returns any, nothing is sent and
    // the dialog stays open.
    if (!formView()->validate(m_form.validate()).isEmpty())
        return;
    // No request is sent without a chosen tax, even when the checks above reported nothing.
    if (!m_form.impuestoId)
        return;
    // datos() is taken at the moment of the press, so later edits do not reach the request under
    // way.
    submitSave(guardarPlan(m_service, m_form.editing, m_form.id, m_form.datos()));
}

// Not a coroutine itself: the dialog is built at once and the waiting task returned, so
// `impuestos` is needed only until this call ends.
QCoro::Task<bool> PlanDialog::ask(
    QWidget *parent, std::shared_ptr<SuscripcionesClientesService> service, PlanForm form, Json impuestos)
{
    return openUntilSaved(new PlanDialog(std::move(service), std::move(form), impuestos, parent));
}
