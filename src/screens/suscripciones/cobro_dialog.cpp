/*
 * Shows one charge for editing and hands back the confirmed copy. Each widget writes its edit
 * straight into m_cobro, and a change of document type, method or date then runs refresh(), which
 * sets the optional rows and the confirm button from that value. confirmar() copies m_cobro into
 * m_answer, an optional the dialog shares with ask(). Cancelling leaves that optional empty, so
 * the caller gets no charge.
 */
#include "screens/suscripciones/cobro_dialog.h"

#include "core/guarded_launch.h"
#include "screens/suscripciones/dialog_parts.h"
#include "ui/date_fields.h"
#include "ui/dialog_wait.h"
#include "ui/field_error_line.h"
#include "ui/key_rules.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace suscripciones;
using suscripciones_dialogs::labelled;

// Builds the widgets from m_cobro, so the charge must be moved in first. refresh() touches the
// date button, the three optional boxes and the confirm button, so it may run only once all of
// them exist.
CobroDialog::CobroDialog(Cobro cobro, QDate today, QWidget *parent)
    : QDialog(parent)
    , m_cobro(std::move(cobro))
    , m_today(today)
{
    setObjectName(QStringLiteral("cobroDialog"));
    setWindowTitle(QStringLiteral("Cobrar renovacion"));
    setModal(true);
    suscripciones_dialogs::fitWidth(this, parent ? parent->window() : nullptr, 460 + 48);

    auto *outer = new QVBoxLayout(this);
    auto *titleRow = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(material_icons::themedIcon(QStringLiteral("autorenew")).pixmap(22, 22));
    auto *title = new QLabel(QStringLiteral("Cobrar renovacion"));
    style_roles::apply(title, StyleRole::Title);
    title->setWordWrap(false);
    titleRow->addWidget(icon);
    titleRow->addWidget(title, 1);
    outer->addLayout(titleRow);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    auto *summary = new QFrame;
    summary->setObjectName(QStringLiteral("cobroResumen"));
    style_roles::apply(summary, StyleRole::Card);
    auto *summaryLayout = new QVBoxLayout(summary);
    auto *cliente = new QLabel(m_cobro.cliente);
    style_roles::apply(cliente, StyleRole::Strong);
    summaryLayout->addWidget(cliente);
    summaryLayout->addWidget(new QLabel(QStringLiteral("Plan: ") + m_cobro.plan));
    summaryLayout->addWidget(new QLabel(QStringLiteral("Proximo pago: ") + displayDate(m_cobro.proximoPago)));
    layout->addWidget(summary);

    // Created without text: refresh() writes the caption, so the date is worded in one place.
    m_fecha = new QPushButton(material_icons::themedIcon(QStringLiteral("calendar_today")), QString());
    m_fecha->setObjectName(QStringLiteral("fechaPagoButton"));
    connect(m_fecha, &QPushButton::clicked, this, [this] { pickFecha(); });
    layout->addWidget(m_fecha);

    m_mora = new QCheckBox(QStringLiteral("Aplicar mora si esta vencida"));
    m_mora->setObjectName(QStringLiteral("moraSwitch"));
    m_mora->setChecked(m_cobro.aplicarMora);
    connect(m_mora, &QCheckBox::toggled, this, [this](bool on) { m_cobro.aplicarMora = on; });
    layout->addWidget(m_mora);

    auto *divider = new QFrame;
    style_roles::apply(divider, StyleRole::Divider);
    divider->setFixedHeight(1);
    layout->addWidget(divider);

    m_tipo = new QComboBox;
    m_tipo->setObjectName(QStringLiteral("tipoDocumentoField"));
    for (const auto &[value, label] : tiposDocumento())
        m_tipo->addItem(label, value);
    // findData() gives -1 for a type the list lacks; the box then shows no choice while m_cobro
    // keeps its value.
    m_tipo->setCurrentIndex(m_tipo->findData(m_cobro.tipoDocumento));
    // activated fires for the user's choice only, so setting the index from code does not write
    // back into m_cobro.
    connect(m_tipo, &QComboBox::activated, this, [this](int index) {
        const QString value = m_tipo->itemData(index).toString();
        // An entry carrying no value counts as "Factura", so the type is never stored empty.
        m_cobro.tipoDocumento = value.isEmpty() ? QStringLiteral("Factura") : value;
        refresh();
    });
    layout->addWidget(labelled(QStringLiteral("Tipo de comprobante"), m_tipo));

    m_metodo = new QComboBox;
    m_metodo->setObjectName(QStringLiteral("metodoPagoField"));
    for (const QString &metodo : metodosPago())
        m_metodo->addItem(metodo, metodo);
    m_metodo->setCurrentIndex(m_metodo->findData(m_cobro.metodoPago));
    connect(m_metodo, &QComboBox::activated, this, [this](int index) {
        const QString value = m_metodo->itemData(index).toString();
        // As with the type, an entry without a value falls back to a fixed choice, here efectivo.
        m_cobro.metodoPago = value.isEmpty() ? efectivo : value;
        refresh();
    });
    // The box is kept, not just the combo, so that refresh() hides the caption together with its
    // field.
    m_metodoBox = labelled(QStringLiteral("Metodo de pago"), m_metodo);
    layout->addWidget(m_metodoBox);

    m_monto = new QLineEdit;
    m_monto->setObjectName(QStringLiteral("montoEntregadoField"));
    m_monto->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The amount stays the text as typed; nothing in this dialog parses it or limits it to
    // numbers.
    connect(m_monto, &QLineEdit::textChanged, this, [this](const QString &text) { m_cobro.montoEntregado = text; });
    m_montoBox = labelled(QStringLiteral("Monto entregado (opcional)"), m_monto);
    layout->addWidget(m_montoBox);

    m_referencia = new QLineEdit;
    m_referencia->setObjectName(QStringLiteral("referenciaField"));
    connect(m_referencia, &QLineEdit::textChanged, this, [this](const QString &text) { m_cobro.referencia = text; });
    layout->addWidget(labelled(QStringLiteral("Referencia (opcional)"), m_referencia));
    // labelled() has made its box the field's parent, so parentWidget() is the whole captioned
    // row. refresh() relies on this to hide it, and another wrapper around the field would break
    // that.
    m_referencia->parentWidget()->setObjectName(QStringLiteral("referenciaBox"));

    m_observacion = new QPlainTextEdit;
    m_observacion->setObjectName(QStringLiteral("observacionField"));
    // Without this, Tab would insert a tab character and keep the keyboard focus in the remark.
    m_observacion->setTabChangesFocus(true);
    m_observacion->setFixedHeight(m_observacion->fontMetrics().lineSpacing() * 2 + 16);
    connect(m_observacion, &QPlainTextEdit::textChanged, this,
        [this] { m_cobro.observacion = m_observacion->toPlainText(); });
    layout->addWidget(labelled(QStringLiteral("Observacion (opcional)"), m_observacion));
    layout->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancelar"));
    m_cancel->setObjectName(QStringLiteral("cancelarButton"));
    // Qt lets a focused auto-default button take Enter in a dialog; switching that off on both
    // buttons leaves the key to the rules bound below.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_confirm = new QPushButton;
    m_confirm->setObjectName(QStringLiteral("confirmarCobroButton"));
    m_confirm->setAutoDefault(false);
    style_roles::apply(m_confirm, StyleRole::PrimaryButton);
    connect(m_confirm, &QPushButton::clicked, this, [this] { confirmar(); });
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    outer->addLayout(buttons);
    key_rules::bindDialog(this, m_confirm, m_cancel);
    // The rows of a method and the button's two wordings have their room
    // from the start: choosing a document type moves no field or button.
    for (QWidget *optional : { m_metodoBox, m_montoBox, m_referencia->parentWidget() })
        reserved_room::keep(optional);
    // Measures the button under both wordings by putting each type into m_cobro and running
    // refresh(), then keeps the larger width: hints of 140 and 180 px give a minimum of 180.
    int widest = 0;
    const Cobro chosen = m_cobro;
    for (const QString &tipo : { sinComprobante, QStringLiteral("Factura") }) {
        m_cobro.tipoDocumento = tipo;
        refresh();
        widest = std::max(widest, m_confirm->sizeHint().width());
    }
    m_confirm->setMinimumWidth(widest);
    // The measuring loop leaves "Factura" in m_cobro. The saved copy must be put back before the
    // last refresh(), or the dialog would open with, and could answer, a type nobody chose.
    m_cobro = chosen;
    refresh();
    // As tall as its fields need, within the window; the fields scroll in a shorter one.
    if (QWidget *window = parent ? parent->window() : nullptr)
        resize(width(), std::min(body->sizeHint().height() + 140, window->height() - 32));
    // The dialog opens on its first field, not on the scrolled body.
    m_fecha->setFocus(Qt::OtherFocusReason);
}

// Derives what is shown from m_cobro and changes nothing in it, so it can be repeated freely, as
// the constructor does while measuring. Code that changes the date, type or method must call it
// afterwards, or rows and button text go stale.
void CobroDialog::refresh()
{
    m_fecha->setText(QStringLiteral("Fecha de pago: ") + displayDate(Json(toStd(m_cobro.fechaPago))));
    m_metodoBox->setVisible(m_cobro.muestraMetodo());
    m_montoBox->setVisible(m_cobro.muestraMonto());
    // The reference follows the same condition as the payment method: the two rows appear and
    // vanish together.
    m_referencia->parentWidget()->setVisible(m_cobro.muestraMetodo());
    m_confirm->setText(m_cobro.confirmText());
    m_confirm->setIcon(material_icons::themedIcon(
        m_cobro.soloRenovar() ? QStringLiteral("autorenew") : QStringLiteral("receipt_long")));
}

// Stores the date as text. pickFecha() reads that text back as yyyy-MM-dd, so fmtDate() has to
// produce this form for the picker to open on the stored date.
void CobroDialog::setFechaPago(const QDate &date)
{
    m_cobro.fechaPago = fmtDate(date);
    refresh();
}

void CobroDialog::pickFecha()
{
    DatePickerSpec spec;
    const QDate current = QDate::fromString(m_cobro.fechaPago, QStringLiteral("yyyy-MM-dd"));
    // An empty or unreadable stored date opens the picker on the day given to the constructor.
    spec.initial = current.isValid() ? current : m_today;
    launchGuarded(this, DatePickerDialog::pick(this, spec, m_today), [this](Outcome<std::optional<QDate>> outcome) {
        // Two checks: the picker's task may have failed, or it may have ended well without a date.
        // In both cases the current payment date stays.
        if (outcome.ok() && outcome.get())
            setFechaPago(*outcome.get());
    });
}

// Fills the shared answer before accept(), because closing ends the wait in ask(), which then
// reads it. The visibility test also drops a press that arrives after the dialog was cancelled.
void CobroDialog::confirmar()
{
    // One answer: the dialog closes at the first press.
    if (m_answer->has_value() || !isVisible())
        return;
    *m_answer = m_cobro;
    m_confirm->setEnabled(false);
    accept();
}

QCoro::Task<std::optional<Cobro>> CobroDialog::ask(QWidget *parent, Cobro cobro, QDate today)
{
    auto *dialog = new CobroDialog(std::move(cobro), today, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Copies the shared pointer before waiting: the dialog deletes itself on close, so m_answer
    // must not be reached through it afterwards. This copy keeps the optional alive for the
    // return.
    const auto answer = dialog->m_answer;
    co_await openAndWait(dialog);
    co_return *answer;
}
