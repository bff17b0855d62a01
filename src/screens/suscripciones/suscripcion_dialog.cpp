#include "screens/suscripciones/suscripcion_dialog.h"

#include "core/guarded_launch.h"
#include "data/write_outcome.h"
#include "screens/suscripciones/dialog_parts.h"
#include "services/suscripciones_clientes_service.h"
#include "ui/date_fields.h"
#include "ui/dialog_wait.h"
#include "ui/frames/form_view.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace suscripciones;

namespace {

QCoro::Task<Json> guardarSuscripcion(
    std::shared_ptr<SuscripcionesClientesService> service, bool editing, qint64 id, SuscripcionDatos datos)
{
    if (editing)
        co_return co_await service->actualizarSuscripcion(id, std::move(datos));
    co_return co_await service->crearSuscripcion(std::move(datos));
}

// The entries of a dropdown, and the stored value when none carries it.
void fill(QComboBox *box, const QList<QPair<qint64, QString>> &options, std::optional<qint64> value,
    const QString &unknownLabel)
{
    for (const auto &[id, label] : options)
        box->addItem(label, id);
    if (value && box->findData(*value) < 0)
        box->addItem(unknownLabel + QString::number(*value), *value);
    box->setCurrentIndex(value ? box->findData(*value) : -1);
}

} // namespace

SuscripcionDialog::SuscripcionDialog(std::shared_ptr<SuscripcionesClientesService> service, SuscripcionForm form,
    const Json &clientes, const Json &planes, QDate today, QWidget *parent)
    : QDialog(parent)
    , m_service(std::move(service))
    , m_form(std::move(form))
    , m_today(today)
{
    setObjectName(QStringLiteral("suscripcionDialog"));
    const QString title = m_form.editing ? QStringLiteral("Editar suscripcion") : QStringLiteral("Nueva suscripcion");
    setWindowTitle(title);
    setModal(true);
    suscripciones_dialogs::fitWidth(this, parent ? parent->window() : nullptr, 520);
    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_view = new FormView(nullptr, m_form.editing ? QStringLiteral("Guardar") : QStringLiteral("Crear"));
    m_view->setWriteWords(
        { QStringLiteral("la suscripción pudo haberse guardado"), QStringLiteral("la lista de suscripciones") });
    scroll->setWidget(m_view);
    outer->addWidget(scroll, 1);

    m_cliente = new QComboBox;
    m_cliente->setObjectName(QStringLiteral("clienteField"));
    fill(m_cliente, clienteOpciones(clientes), m_form.clienteId, QStringLiteral("Cliente #"));
    connect(m_cliente, &QComboBox::activated, this, [this](int index) {
        m_form.clienteId = m_cliente->itemData(index).toLongLong();
        m_view->showErrors({});
    });
    m_view->addField(QStringLiteral("cliente_id"), QStringLiteral("Cliente"), m_cliente);

    m_plan = new QComboBox;
    m_plan->setObjectName(QStringLiteral("planField"));
    fill(m_plan, planOpciones(planes), m_form.planId, QStringLiteral("Plan #"));
    connect(m_plan, &QComboBox::activated, this,
        [this](int index) { m_form.planId = m_plan->itemData(index).toLongLong(); });
    m_view->addField(QStringLiteral("plan_id"), QStringLiteral("Plan"), m_plan);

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
    m_view->addField(QStringLiteral("fechas"), QStringLiteral("Fechas"), dates);

    m_dia = new QLineEdit(m_form.diaCobro);
    m_dia->setObjectName(QStringLiteral("diaCobroField"));
    m_dia->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(m_dia, &QLineEdit::textChanged, this, [this](const QString &text) { m_form.diaCobro = text; });
    m_view->addField(QStringLiteral("dia_cobro"), QStringLiteral("Dia cobro (1-31)"), m_dia);

    m_monto = new QLineEdit(m_form.montoPersonalizado);
    m_monto->setObjectName(QStringLiteral("montoPersonalizadoField"));
    m_monto->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(m_monto, &QLineEdit::textChanged, this, [this](const QString &text) { m_form.montoPersonalizado = text; });
    m_view->addField(QStringLiteral("monto_personalizado"), QStringLiteral("Monto personalizado"), m_monto);

    m_estado = new QComboBox;
    m_estado->setObjectName(QStringLiteral("estadoField"));
    for (const char *estado : { "Activo", "Suspendido", "Cancelado" })
        m_estado->addItem(QString::fromUtf8(estado), QString::fromUtf8(estado));
    if (m_estado->findData(m_form.estado) < 0)
        m_estado->addItem(m_form.estado, m_form.estado);
    m_estado->setCurrentIndex(m_estado->findData(m_form.estado));
    connect(m_estado, &QComboBox::activated, this, [this](int index) {
        const QString value = m_estado->itemData(index).toString();
        m_form.estado = value.isEmpty() ? QStringLiteral("Activo") : value;
    });
    m_view->addField(QStringLiteral("estado"), QStringLiteral("Estado"), m_estado);

    m_mora = new QCheckBox(QStringLiteral("Aplicar mora"));
    m_mora->setObjectName(QStringLiteral("moraSwitch"));
    m_mora->setChecked(m_form.aplicarMora);
    connect(m_mora, &QCheckBox::toggled, this, [this](bool on) { m_form.aplicarMora = on; });
    m_view->addField(QStringLiteral("aplicar_mora"), QString(), m_mora);

    m_notas = new QPlainTextEdit(m_form.notas);
    m_notas->setObjectName(QStringLiteral("notasField"));
    m_notas->setTabChangesFocus(true);
    m_notas->setFixedHeight(m_notas->fontMetrics().lineSpacing() * 2 + 16);
    connect(m_notas, &QPlainTextEdit::textChanged, this, [this] { m_form.notas = m_notas->toPlainText(); });
    m_view->addField(QStringLiteral("notas"), QStringLiteral("Notas"), m_notas);

    m_cancel = new QPushButton(QStringLiteral("Cancelar"));
    m_cancel->setObjectName(QStringLiteral("cancelarButton"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_view->addButton(m_cancel);
    m_view->placeButtons(outer);
    connect(m_view, &FormView::saveRequested, this, [this] { guardar(); });
    m_view->markClean();
    refresh();
}

void SuscripcionDialog::refresh()
{
    m_inicio->setText(QStringLiteral("Inicio: ") + displayDate(Json(toStd(m_form.fechaInicio))));
    m_proximo->setText(m_form.proximoPago.isEmpty()
            ? QStringLiteral("Proximo pago")
            : QStringLiteral("Proximo: ") + displayDate(Json(toStd(m_form.proximoPago))));
}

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
            if (outcome.ok() && outcome.get())
                pickDate(isInicio, *outcome.get());
        });
}

void SuscripcionDialog::setSaving(bool saving)
{
    for (QWidget *control :
        std::initializer_list<QWidget *> { m_cliente, m_plan, m_inicio, m_proximo, m_estado, m_mora, m_cancel })
        control->setEnabled(!saving);
}

void SuscripcionDialog::guardar()
{
    if (!m_view->validate(m_form.validate()).isEmpty())
        return;
    if (!m_form.clienteId || !m_form.planId)
        return;
    setSaving(true);
    const bool editing = m_form.editing;
    m_view->submit(
        guardarSuscripcion(m_service, editing, m_form.id, m_form.datos()), [this, editing](Outcome<Json> outcome) {
            setSaving(false);
            if (outcome.ok()) {
                *m_saved = true;
                accept();
                return;
            }
            if (write_outcome::kindOf(outcome.error()) == write_outcome::Kind::Refused)
                ToastService::show(this,
                    write_outcome::refusedText(outcome.error(),
                        editing ? QStringLiteral("No se pudo actualizar la suscripcion.")
                                : QStringLiteral("No se pudo crear la suscripcion.")),
                    ToastKind::Error);
        });
}

QCoro::Task<bool> SuscripcionDialog::ask(QWidget *parent, std::shared_ptr<SuscripcionesClientesService> service,
    SuscripcionForm form, Json clientes, Json planes, QDate today)
{
    auto *dialog = new SuscripcionDialog(std::move(service), std::move(form), clientes, planes, today, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const auto saved = dialog->m_saved;
    co_await openAndWait(dialog);
    co_return *saved;
}
