/*
 * Shows the payment form and turns what is typed into one payment of the sale model. All input
 * lands in m_entry: choosing a method resets it, typing and a picked receipt fill it, and redraw()
 * derives the widgets from it and a freshly read context. agregar() checks the entry, asks about
 * an excess when there is one, and records the payment before closing. The file pick and the
 * excess question answer later, so their callbacks look at m_closed first. The result leaves
 * through the shared flag m_added, which outlives the dialog.
 */
#include "screens/ventas/pos/pago_dialog.h"

#include "core/file_picker.h"
#include "data/api_error.h"
#include "documents/pos_money.h"
#include "screens/ventas/pos/cart_lines_dialog_parts.h"
#include "screens/ventas/pos/pago_excess_dialogs.h"
#include "screens/ventas/pos/sale_model.h"
#include "ui/dialog_rules.h"
#include "ui/dialog_wait.h"
#include "ui/field_error_line.h"
#include "ui/key_rules.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using pos_money::moneyCents;
using pos_pago::Metodo;

namespace pago_dialog_detail {

// QString::number ignores the locale and writes a point, which suits the text put into the
// editable fields as well as the labels.
QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

// 12345 cents become "123.45".
QString centsText(qint64 cents)
{
    return twoDecimals(static_cast<double>(cents) / 100.0);
}

// Holds the picker for as long as the pick runs, whoever else lets it go.
QCoro::Task<std::optional<PickedFile>> pickReceipt(std::shared_ptr<FilePicker> files)
{
    co_return co_await files->pickOne(PickSource::File, QStringList());
}

} // namespace pago_dialog_detail

namespace pdd = pago_dialog_detail;

// Creates the widgets of all methods once; later changes only switch pages and visibility. The
// entry is opened at the end, when the widgets that redraw() writes to exist.
PagoDialog::PagoDialog(SaleModel *model, std::shared_ptr<FilePicker> files, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
    , m_files(std::move(files))
{
    setObjectName(QStringLiteral("pagoDialog"));
    setWindowTitle(QStringLiteral("Agregar pago"));
    // The dialog deletes itself once closed, so ask() must not read a member after its wait.
    setAttribute(Qt::WA_DeleteOnClose);
    // As wide as its longest line; its height is that of its largest form
    // (a card's, with its reference and receipt) whatever the method, so
    // that choosing one moves neither "Agregar" nor "Cancelar".
    setFixedWidth(520);
    auto *layout = new QVBoxLayout(this);

    const auto label = [this](QBoxLayout *into, const QString &text, const char *name) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        into->addWidget(l);
        return l;
    };
    const auto field = [this](QBoxLayout *into, const char *name, bool number) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        if (number)
            edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        into->addWidget(edit);
        // textEdited comes only from the user's typing, not from setText() or clear(), so filling
        // the fields in chooseMetodo() does not run typed() and overwrite the proposed amounts.
        connect(edit, &QLineEdit::textEdited, this, &PagoDialog::typed);
        return edit;
    };
    // A page of a stack: each method shows its own, the stack keeps the room of the largest.
    const auto page = [](QStackedWidget *stack) {
        auto *w = new QWidget(stack);
        auto *column = new QVBoxLayout(w);
        column->setContentsMargins(0, 0, 0, 0);
        stack->addWidget(w);
        return column;
    };

    label(layout, QStringLiteral("Método"), "metodoLabel");
    m_metodo = new QComboBox(this);
    m_metodo->setObjectName(QStringLiteral("metodo"));
    // The visible label and the stored value differ for some methods ("Saldo del cliente" against
    // "Saldo"). The value is kept as item data, and both chooseMetodo() and redraw() look it up
    // there.
    for (const pos_pago::MetodoChoice &choice : pos_pago::metodos())
        m_metodo->addItem(choice.label, choice.value);
    layout->addWidget(m_metodo);

    // The amount the method asks for, under its label.
    m_amounts = new QStackedWidget(this);
    // Both stacks take their pages in the same order: points 0, balance 1, cash and the like 2.
    // redraw() selects them by these numbers, so a page added or moved in one stack must be
    // matched in the other and there.
    QVBoxLayout *puntosAmount = page(m_amounts);
    m_puntosLabel = label(puntosAmount, QStringLiteral("Puntos"), "puntosLabel");
    m_puntos = field(puntosAmount, "puntos", true);
    QVBoxLayout *saldoAmount = page(m_amounts);
    m_montoLabel = label(saldoAmount, QStringLiteral("Monto"), "montoLabel");
    m_monto = field(saldoAmount, "monto", true);
    QVBoxLayout *cashAmount = page(m_amounts);
    m_entregadoLabel = label(cashAmount, QStringLiteral("Monto entregado"), "entregadoLabel");
    m_entregado = field(cashAmount, "entregado", true);
    layout->addWidget(m_amounts);

    // What was typed and cannot be read, under whichever amount it is.
    m_fieldError = cart_dialog::errorLine(this);
    layout->addWidget(m_fieldError);

    // What follows the amount: the points' equivalent, or the change and a
    // card's reference and receipt.
    m_details = new QStackedWidget(this);
    QVBoxLayout *puntosDetails = page(m_details);
    m_equivalente = label(puntosDetails, QString(), "equivalente");
    m_equivalente->setWordWrap(true);
    puntosDetails->addStretch();
    QVBoxLayout *saldoDetails = page(m_details);
    saldoDetails->addStretch();
    QVBoxLayout *cashDetails = page(m_details);
    m_cambio = label(cashDetails, QStringLiteral("Cambio: L. 0.00"), "cambio");
    reserved_room::keep(m_cambio);
    m_referenciaLabel = label(cashDetails, QStringLiteral("Referencia"), "referenciaLabel");
    m_referencia = field(cashDetails, "referencia", false);
    m_comprobanteLabel = label(cashDetails, QStringLiteral("Comprobante (opcional)"), "comprobanteLabel");
    auto *receiptRow = new QHBoxLayout;
    m_adjuntar = new QPushButton(QStringLiteral("Adjuntar comprobante"), this);
    m_adjuntar->setObjectName(QStringLiteral("adjuntar"));
    // Buttons in a QDialog are auto-default unless told otherwise; without this, Enter on the
    // focused button would open the picker.
    m_adjuntar->setAutoDefault(false);
    m_archivo = new QLabel(this);
    m_archivo->setObjectName(QStringLiteral("archivo"));
    // A long file name never widens the dialog.
    m_archivo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    receiptRow->addWidget(m_adjuntar);
    receiptRow->addWidget(m_archivo, 1);
    cashDetails->addLayout(receiptRow);
    cashDetails->addStretch();
    // Cash has no reference: the rows keep their room for the card's.
    for (QWidget *w :
        std::initializer_list<QWidget *> { m_referenciaLabel, m_referencia, m_comprobanteLabel, m_adjuntar, m_archivo })
        reserved_room::keep(w);
    layout->addWidget(m_details);

    m_sinCliente = label(layout, QStringLiteral("Debe seleccionar un cliente para usar Saldo/Puntos."), "sinCliente");
    style_roles::apply(m_sinCliente, StyleRole::Danger);
    reserved_room::keep(m_sinCliente);

    auto *totals = new QHBoxLayout;
    m_totalCobro = new QLabel(this);
    m_totalCobro->setObjectName(QStringLiteral("totalCobro"));
    m_faltante = new QLabel(this);
    m_faltante->setObjectName(QStringLiteral("faltante"));
    totals->addWidget(m_totalCobro);
    totals->addStretch();
    totals->addWidget(m_faltante);
    layout->addLayout(totals);

    auto *buttons = new QHBoxLayout;
    auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("cancelar"));
    cancelar->setAutoDefault(false);
    m_agregar = new QPushButton(QStringLiteral("Agregar"), this);
    m_agregar->setObjectName(QStringLiteral("agregar"));
    buttons->addStretch();
    buttons->addWidget(cancelar);
    buttons->addWidget(m_agregar);
    layout->addLayout(buttons);
    // Enter adds the payment, from the amount as from any field, while it may be added.
    key_rules::bindDialog(this, m_agregar, cancelar);

    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_agregar, &QPushButton::clicked, this, &PagoDialog::agregar);
    connect(m_adjuntar, &QPushButton::clicked, this, &PagoDialog::adjuntar);
    // activated is emitted for a choice by the user only. With currentIndexChanged, the
    // setCurrentIndex() in redraw() would come back here and reset the entry.
    connect(m_metodo, &QComboBox::activated, this, &PagoDialog::chooseMetodo);
    if (m_model) {
        // What is missing may move while the dialog is open (a combo check answering).
        connect(m_model, &SaleModel::changed, this, &PagoDialog::redraw);
        // Without its model the dialog has nothing to add the payment to, so it closes as if
        // cancelled.
        connect(m_model, &QObject::destroyed, this, &QDialog::reject);
    }

    // The entry comes first because redraw() reads the method and amounts from it.
    m_entry = pos_pago::openEntry(context());
    redraw();
    // The cashier types what the customer hands over at once.
    m_entregado->setFocus(Qt::OtherFocusReason);
}

// Read anew at each use rather than stored, since the sale can change while the dialog is open. A
// destroyed model gives a default context, and the callers that add a payment check m_model
// themselves.
pos_pago::PagoContext PagoDialog::context() const
{
    return m_model ? pos_pago::PagoContext::of(*m_model) : pos_pago::PagoContext {};
}

// Starts the entry over for the chosen method; item data that names no known method falls back to
// cash. Reference, receipt and typed amounts of the previous method are lost on purpose, in the
// entry and in the fields alike.
void PagoDialog::chooseMetodo(int index)
{
    const std::optional<Metodo> metodo = pos_pago::metodoFrom(m_metodo->itemData(index).toString());
    pos_pago::chooseMetodo(m_entry, metodo.value_or(Metodo::Efectivo), context());
    // A receipt still being picked belongs to the method that was left.
    m_pick.drop();
    for (QLineEdit *edit : { m_puntos, m_monto, m_entregado, m_referencia })
        edit->clear();
    // The balance proposal is shown as editable text: with 150.00 missing and a balance of 80.00
    // the field reads "80.00".
    if (m_entry.metodo == Metodo::Saldo)
        m_monto->setText(pdd::centsText(m_entry.montoPagoCents));
    // A proposal of 0 points leaves the field empty, so that the placeholder with the maximum
    // stays visible.
    if (m_entry.metodo == Metodo::Puntos && m_entry.puntos > 0)
        m_puntos->setText(pdd::twoDecimals(m_entry.puntos));
    m_fieldError->clearMessage();
    redraw();
}

// Copies the fields of the current method into the entry. Unreadable text counts as 0 and shows
// its message, so the entry never keeps an older amount that is no longer on screen.
void PagoDialog::typed()
{
    QString error;
    // Also leaves the message in `error`, replacing the one before; each branch below therefore
    // reads a single amount.
    const auto read = [&error](const QLineEdit *edit) {
        const pos_pago::Typed typed = pos_pago::readTyped(edit->text());
        error = typed.error;
        return typed.value;
    };
    switch (m_entry.metodo) {
    case Metodo::Puntos:
        m_entry.puntos = pos_money::round2(read(m_puntos));
        break;
    case Metodo::Saldo:
        m_entry.montoPagoCents = pos_money::toCents(read(m_monto));
        break;
    // An edit of the reference arrives here too, so both fields are read again. montoPagoCents is
    // left alone: it holds the amount proposed when the method was chosen, against which the
    // change is worked out.
    default:
        m_entry.entregadoCents = pos_money::toCents(read(m_entregado));
        m_entry.referencia = m_referencia->text();
        break;
    }
    if (error.isEmpty())
        m_fieldError->clearMessage();
    else
        m_fieldError->setMessage(error);
    redraw();
}

// Brings every widget that depends on the entry or the sale up to date. It changes neither of
// them, so it can be called after any event, including a change of the model.
void PagoDialog::redraw()
{
    const pos_pago::PagoContext ctx = context();
    const Metodo metodo = m_entry.metodo;
    const bool puntos = metodo == Metodo::Puntos;
    const bool saldo = metodo == Metodo::Saldo;
    const bool cash = pos_pago::cashLike(metodo);
    const bool reference = pos_pago::withReference(metodo);

    // The combo follows the entry, not the other way round: when chooseMetodo() fell back to cash,
    // this puts the list back on "Efectivo".
    const int index = m_metodo->findData(pos_pago::valueOf(metodo));
    if (m_metodo->currentIndex() != index)
        m_metodo->setCurrentIndex(index);
    const int pageIndex = puntos ? 0 : saldo ? 1 : 2;
    if (m_amounts->currentIndex() != pageIndex) {
        // Must be asked before the pages switch, because hiding a page takes the focus from its
        // fields. When the focus was elsewhere, as in the method list, it stays there.
        const bool hadFocus = m_amounts->isAncestorOf(focusWidget()) || m_details->isAncestorOf(focusWidget());
        m_amounts->setCurrentIndex(pageIndex);
        m_details->setCurrentIndex(pageIndex);
        if (hadFocus)
            (puntos ? m_puntos : saldo ? m_monto : m_entregado)->setFocus(Qt::OtherFocusReason);
    }

    if (puntos) {
        m_puntos->setPlaceholderText(
            QStringLiteral("Máximo: ") + pdd::twoDecimals(ctx.puntosDisponibles) + QStringLiteral(" pts"));
        // The equivalent needs a point value above 0; without one the same label carries the
        // error, and its style is cleared again once a value exists.
        if (ctx.valorPunto > 0) {
            m_equivalente->setText(QStringLiteral("Equivalente: ")
                + moneyCents(pos_pago::puntosEquivalenteCents(m_entry, ctx)) + QStringLiteral(" (1 punto = L. ")
                + pdd::twoDecimals(ctx.valorPunto) + QStringLiteral(")"));
            style_roles::clear(m_equivalente);
        } else {
            m_equivalente->setText(QStringLiteral("No se encontró configuración de puntos (valor_punto)."));
            style_roles::apply(m_equivalente, StyleRole::Danger);
        }
    }

    if (saldo)
        m_monto->setPlaceholderText(QStringLiteral("Disponible: ") + moneyCents(ctx.saldoDisponibleCents));

    // For cash this is negative until enough is typed: with 100.00 to pay and 60.00 handed over it
    // is -40.00, and the label shows it. The other methods never go below 0.
    const qint64 cambio = pos_pago::cambioCents(m_entry);
    if (metodo == Metodo::Efectivo) {
        m_entregado->setPlaceholderText(QStringLiteral("Dinero que entregó el cliente"));
        m_cambio->setVisible(true);
        style_roles::clear(m_cambio);
    } else if (cash) {
        // Card, transfer and RarerAzo show the change line only when more was typed than is to be
        // paid.
        m_entregado->setPlaceholderText(QStringLiteral("Máximo: ") + moneyCents(ctx.faltanteCents));
        m_cambio->setVisible(cambio > 0);
        style_roles::apply(m_cambio, StyleRole::Info);
    }
    m_cambio->setText(QStringLiteral("Cambio: ") + moneyCents(cambio));

    // The receipt name and reference stay hidden for cash; chooseMetodo() has emptied both by
    // then.
    for (QWidget *w :
        std::initializer_list<QWidget *> { m_referenciaLabel, m_referencia, m_comprobanteLabel, m_adjuntar, m_archivo })
        w->setVisible(reference);
    m_archivo->setText(m_entry.comprobante ? pos_pago::shortenFilename(m_entry.comprobante->name())
                                           : QStringLiteral("Ningún archivo seleccionado"));

    m_sinCliente->setVisible(pos_pago::needsCliente(metodo) && !ctx.clienteSeleccionado);
    m_totalCobro->setText(QStringLiteral("Total a cobrar: ") + moneyCents(ctx.totalCobroCents));
    m_faltante->setText(QStringLiteral("Faltante: ") + moneyCents(ctx.faltanteCents));
    // Off while the excess question is open, so that one entry cannot be added twice.
    m_agregar->setEnabled(!m_asking && m_model && pos_pago::canAdd(m_entry, ctx));
}

// Checks everything again instead of relying on the button's state, then either records at once or
// asks about the excess first. A payment is recorded at most once per run, and the dialog closes
// right after it.
void PagoDialog::agregar()
{
    if (m_asking || m_closed || !m_model)
        return;
    const pos_pago::PagoContext ctx = context();
    if (!pos_pago::canAdd(m_entry, ctx))
        return;
    if (const std::optional<QString> why = pos_pago::refusal(m_entry, ctx)) {
        ToastService::show(this, *why, { .error = true });
        dialog_rules::focusRefused(this);
        return;
    }
    // Payment and receipt are copied before any question is asked, so what is recorded is what was
    // checked here, even if the entry or the sale changes during the wait.
    const Pago pago = pos_pago::toPago(m_entry, ctx);
    const std::optional<PickedFile> comprobante = m_entry.comprobante;
    const pos_pago::Excess excess = pos_pago::excessOf(m_entry, ctx);
    if (excess == pos_pago::Excess::None) {
        record(pago, comprobante);
        accept();
        return;
    }

    const qint64 excessCents = pos_pago::excessCents(m_entry);
    const ExcessDialog::Kind kind
        = excess == pos_pago::Excess::Restaurante ? ExcessDialog::Kind::Restaurante : ExcessDialog::Kind::Cambio;
    // Set before the question opens, and followed by a redraw that disables "Agregar"; the
    // callback takes it back first thing, whatever the answer.
    m_asking = true;
    redraw();
    launchGuarded(
        this, ExcessDialog::ask(this, kind, excessCents), [this, pago, comprobante, excessCents](Outcome<int> outcome) {
            m_asking = false;
            // Closed meanwhile (or the question went away unanswered): nothing is added.
            if (m_closed || !outcome.ok() || outcome.get() == QDialog::Rejected) {
                // The dialog stays open with its entry, and "Agregar" is enabled again if the
                // entry still may be added.
                redraw();
                return;
            }
            // "Entendido", Devolver and GuardarSaldo all add the same payment. With 100.00 to pay
            // and 120.00 handed over, it carries 100.00 as its amount and 120.00 as handed over;
            // the answer decides only about the toast.
            record(pago, comprobante);
            if (outcome.get() == ExcessDialog::GuardarSaldo) {
                // Shown over the parent where there is one, because this dialog closes on the next
                // step.
                ToastService::show(parentWidget() ? parentWidget() : this,
                    QStringLiteral("Saldo a favor de ") + moneyCents(excessCents)
                        + QStringLiteral(" será guardado al cliente"),
                    { .success = true });
            }
            accept();
        });
}

// The only place that adds to the model and raises the flag ask() returns. It does neither when
// the model is gone.
void PagoDialog::record(const Pago &pago, const std::optional<PickedFile> &comprobante)
{
    if (!m_model)
        return;
    // Bytes and name of the receipt go together: both are given or both are absent.
    m_model->addPago(pago, comprobante ? std::optional(comprobante->bytes) : std::nullopt,
        comprobante ? std::optional(comprobante->name()) : std::nullopt);
    *m_added = true;
}

// Starts a pick for the methods that take a receipt. The answer is tied to m_pick, which
// chooseMetodo() and done() drop, so a late file does not land in another method's entry.
void PagoDialog::adjuntar()
{
    if (!m_files || !pos_pago::withReference(m_entry.metodo) || m_closed)
        return;
    launchLatest(this, m_pick, pdd::pickReceipt(m_files), [this](Outcome<std::optional<PickedFile>> outcome) {
        if (m_closed)
            return;
        // A failed read leaves the receipt chosen earlier in place.
        if (!outcome.ok()) {
            ToastService::show(this,
                apiErrorMessage(outcome.error(), QStringLiteral("No se pudo leer el archivo seleccionado.")),
                { .error = true });
            return;
        }
        if (!outcome.get())
            return; // cancelled: the receipt picked before stays
        m_entry.comprobante = *outcome.get();
        redraw();
    });
}

// accept(), reject() and the window's close button all end here. The flag is raised before the
// base class runs, so anything triggered by the closing already sees the dialog as closed.
void PagoDialog::done(int result)
{
    m_closed = true;
    m_pick.drop();
    QDialog::done(result);
}

// Gives true only if record() ran; cancelling or closing leaves the flag false.
QCoro::Task<bool> PagoDialog::ask(QWidget *parent, SaleModel *model, std::shared_ptr<FilePicker> files)
{
    auto *dialog = new PagoDialog(model, std::move(files), parent);
    // This copy keeps the flag alive past the wait, when the dialog may already be deleted.
    const std::shared_ptr<bool> added = dialog->m_added;
    co_await openAndWait(dialog);
    co_return *added;
}
