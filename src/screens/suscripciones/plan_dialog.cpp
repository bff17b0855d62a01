#include "screens/suscripciones/plan_dialog.h"

#include "core/guarded_launch.h"
#include "data/write_outcome.h"
#include "screens/suscripciones/dialog_parts.h"
#include "services/suscripciones_clientes_service.h"
#include "ui/dialog_wait.h"
#include "ui/frames/form_view.h"
#include "ui/toast_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace suscripciones;

namespace {

QCoro::Task<Json> guardarPlan(
    std::shared_ptr<SuscripcionesClientesService> service, bool editing, qint64 id, PlanDatos datos)
{
    if (editing)
        co_return co_await service->actualizarPlan(id, std::move(datos));
    co_return co_await service->crearPlan(std::move(datos));
}

QLineEdit *numberField(const QString &name, const QString &text, Qt::InputMethodHints hints)
{
    auto *field = new QLineEdit(text);
    field->setObjectName(name);
    field->setInputMethodHints(hints);
    return field;
}

} // namespace

PlanDialog::PlanDialog(
    std::shared_ptr<SuscripcionesClientesService> service, PlanForm form, const Json &impuestos, QWidget *parent)
    : QDialog(parent)
    , m_service(std::move(service))
    , m_form(std::move(form))
{
    setObjectName(QStringLiteral("planDialog"));
    setWindowTitle(m_form.editing ? QStringLiteral("Editar Plan") : QStringLiteral("Nuevo Plan"));
    setModal(true);
    suscripciones_dialogs::fitWidth(this, parent ? parent->window() : nullptr, 480);
    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_view = new FormView(nullptr, m_form.editing ? QStringLiteral("Guardar") : QStringLiteral("Crear"));
    m_view->setWriteWords({ QStringLiteral("el plan pudo haberse guardado"), QStringLiteral("la lista de planes") });
    scroll->setWidget(m_view);
    outer->addWidget(scroll, 1);

    m_nombre = new QLineEdit(m_form.nombre);
    m_nombre->setObjectName(QStringLiteral("nombreField"));
    connect(m_nombre, &QLineEdit::textChanged, this, [this](const QString &text) { m_form.nombre = text; });
    m_view->addField(QStringLiteral("nombre"), QStringLiteral("Nombre del plan"), m_nombre);

    m_descripcion = new QPlainTextEdit(m_form.descripcion);
    m_descripcion->setObjectName(QStringLiteral("descripcionField"));
    m_descripcion->setTabChangesFocus(true);
    m_descripcion->setFixedHeight(m_descripcion->fontMetrics().lineSpacing() * 2 + 16);
    connect(m_descripcion, &QPlainTextEdit::textChanged, this,
        [this] { m_form.descripcion = m_descripcion->toPlainText(); });
    m_view->addField(QStringLiteral("descripcion"), QStringLiteral("Descripcion"), m_descripcion);

    m_precio = numberField(QStringLiteral("precioField"), m_form.precioMensual, Qt::ImhFormattedNumbersOnly);
    connect(m_precio, &QLineEdit::textChanged, this, [this](const QString &text) { m_form.precioMensual = text; });
    m_view->addField(QStringLiteral("precio_mensual"), QStringLiteral("Precio mensual"), m_precio);

    m_intervalo = numberField(QStringLiteral("intervaloField"), m_form.intervaloMeses, Qt::ImhDigitsOnly);
    connect(m_intervalo, &QLineEdit::textChanged, this, [this](const QString &text) { m_form.intervaloMeses = text; });
    m_view->addField(QStringLiteral("intervalo_meses"), QStringLiteral("Intervalo (meses)"), m_intervalo);

    m_mora = numberField(QStringLiteral("moraField"), m_form.tasaMora, Qt::ImhFormattedNumbersOnly);
    connect(m_mora, &QLineEdit::textChanged, this, [this](const QString &text) { m_form.tasaMora = text; });
    m_view->addField(QStringLiteral("tasa_mora"), QStringLiteral("Tasa mora fija"), m_mora);

    m_impuesto = new QComboBox;
    m_impuesto->setObjectName(QStringLiteral("impuestoField"));
    for (const auto &[id, label] : impuestoOpciones(impuestos))
        m_impuesto->addItem(label, id);
    if (m_form.impuestoId && m_impuesto->findData(*m_form.impuestoId) < 0)
        m_impuesto->addItem(QStringLiteral("Impuesto #") + QString::number(*m_form.impuestoId), *m_form.impuestoId);
    m_impuesto->setCurrentIndex(m_form.impuestoId ? m_impuesto->findData(*m_form.impuestoId) : -1);
    connect(m_impuesto, &QComboBox::activated, this,
        [this](int index) { m_form.impuestoId = m_impuesto->itemData(index).toLongLong(); });
    m_view->addField(QStringLiteral("impuesto_id"), QStringLiteral("Impuesto"), m_impuesto);

    m_activo = new QCheckBox(QStringLiteral("Activo"));
    m_activo->setObjectName(QStringLiteral("activoSwitch"));
    m_activo->setChecked(m_form.activo);
    connect(m_activo, &QCheckBox::toggled, this, [this](bool on) { m_form.activo = on; });
    m_view->addField(QStringLiteral("activo"), QString(), m_activo);

    m_cancel = new QPushButton(QStringLiteral("Cancelar"));
    m_cancel->setObjectName(QStringLiteral("cancelarButton"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_view->addButton(m_cancel);
    m_view->placeButtons(outer);
    connect(m_view, &FormView::saveRequested, this, [this] { guardar(); });
    m_view->markClean();
}

void PlanDialog::setSaving(bool saving)
{
    for (QWidget *control : std::initializer_list<QWidget *> { m_impuesto, m_activo, m_cancel })
        control->setEnabled(!saving);
}

void PlanDialog::guardar()
{
    if (!m_view->validate(m_form.validate()).isEmpty())
        return;
    if (!m_form.impuestoId)
        return;
    setSaving(true);
    const bool editing = m_form.editing;
    m_view->submit(guardarPlan(m_service, editing, m_form.id, m_form.datos()), [this, editing](Outcome<Json> outcome) {
        setSaving(false);
        if (outcome.ok()) {
            *m_saved = true;
            accept();
            return;
        }
        if (write_outcome::kindOf(outcome.error()) == write_outcome::Kind::Refused)
            ToastService::show(this,
                write_outcome::refusedText(outcome.error(),
                    editing ? QStringLiteral("No se pudo actualizar el plan.")
                            : QStringLiteral("No se pudo crear el plan.")),
                ToastKind::Error);
    });
}

QCoro::Task<bool> PlanDialog::ask(
    QWidget *parent, std::shared_ptr<SuscripcionesClientesService> service, PlanForm form, Json impuestos)
{
    auto *dialog = new PlanDialog(std::move(service), std::move(form), impuestos, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const auto saved = dialog->m_saved;
    co_await openAndWait(dialog);
    co_return *saved;
}
