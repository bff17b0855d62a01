/*
 * Takes payments against the outstanding balance of one sale. load() reads the sale into m_state,
 * the user composes payments through abrirAgregarPago(), and guardar() sends them all in one
 * request. The widgets hold no data of their own: each change goes to m_state or to one of the
 * flags m_loading, m_saving and m_unknown, and refresh() then redraws the dialog from them. The
 * answer travels through the shared m_answer, which ask() reads once the dialog has closed.
 */
#include "screens/common/abonar_venta_dialog.h"

#include "core/guarded_launch.h"
#include "data/app_error.h"
#include "data/json_cast.h"
#include "data/write_outcome.h"
#include "screens/common/agregar_pago_dialog.h"
#include "screens/common/comprobante_viewer.h"
#include "screens/common/key_hooks.h"
#include "services/ventas_service.h"
#include "ui/busy_indicator.h"
#include "ui/dialog_wait.h"
#include "ui/field_error_line.h"
#include "ui/frames/failure_report.h"
#include "ui/key_rules.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Used twice for the same situation, in the toast after an unclear outcome and in the tooltip of
// the save button that stays disabled from then on, so both tell the user the same thing.
const write_outcome::Words abonoWords { QStringLiteral("el abono pudo haberse aplicado"),
    QStringLiteral("el saldo de la venta en la lista de ventas") };

QCoro::Task<Json> leerVenta(std::shared_ptr<VentasService> service, qint64 id)
{
    co_return co_await service->obtenerVenta(id);
}

// Sends the body in the form it was built in, JSON or multipart, each with its own overload of
// abonar(). The body is taken by value so that it lives in the coroutine's frame while the request
// is under way; the pointer from get_if points into that copy.
QCoro::Task<Json> enviarAbono(std::shared_ptr<VentasService> service, qint64 id, std::variant<Json, MultipartForm> body)
{
    if (const auto *json = std::get_if<Json>(&body))
        co_return co_await service->abonar(id, *json);
    co_return co_await service->abonar(id, std::get<MultipartForm>(body));
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

AbonarVentaDialog::AbonarVentaDialog(std::shared_ptr<VentasService> service, qint64 ventaId,
    std::shared_ptr<FilePicker> picker, QWidget *parent, std::shared_ptr<PrintPlatform> print)
    : QDialog(parent)
    , m_service(std::move(service))
    , m_ventaId(ventaId)
    , m_picker(std::move(picker))
    , m_print(std::move(print))
{
    setObjectName(QStringLiteral("abonarVentaDialog"));
    setWindowTitle(QStringLiteral("Cobrar / Abonar venta #") + QString::number(ventaId));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(560);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(heading(windowTitle(), this));

    m_stack = new QStackedWidget(this);
    // The order of the pages matters: refresh() selects them by number, 0 for this waiting page
    // and 1 for the body added further down.
    m_stack->addWidget(busy_indicator::page(QStringLiteral("loading"), 200, m_stack));

    auto *body = new QWidget(m_stack);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    m_resumen = new QLabel(body);
    m_resumen->setObjectName(QStringLiteral("resumen"));
    m_resumen->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_resumen);

    layout->addWidget(heading(QStringLiteral("Pagos registrados"), body));
    // The recorded payments and "Sin pagos registrados" share one place of the
    // list's height, so nothing under it moves once the sale is read.
    auto *registradosPlace = new QWidget(body);
    registradosPlace->setFixedHeight(160);
    auto *registradosStack = new QStackedLayout(registradosPlace);
    // StackAll leaves both widgets showing, one over the other, so the stack does not choose
    // between them; refresh() does, by showing the list or the text.
    registradosStack->setStackingMode(QStackedLayout::StackAll);
    m_sinRegistrados = new QLabel(QStringLiteral("Sin pagos registrados"), registradosPlace);
    m_sinRegistrados->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    registradosStack->addWidget(m_sinRegistrados);
    m_registrados = new QListWidget(registradosPlace);
    m_registrados->setObjectName(QStringLiteral("registrados"));
    registradosStack->addWidget(m_registrados);
    // Enter on a recorded payment opens its proof and goes no further.
    key_hooks::onEnter(m_registrados, [this] { verComprobante(); });
    layout->addWidget(registradosPlace);
    m_verComprobante = new QPushButton(QStringLiteral("Ver comprobante"), body);
    m_verComprobante->setObjectName(QStringLiteral("verComprobante"));
    reserved_room::keep(m_verComprobante);
    layout->addWidget(m_verComprobante, 0, Qt::AlignLeft);

    layout->addWidget(heading(QStringLiteral("Nuevo abono"), body));
    // The composed payments scroll in a place one card high, with
    // "Aún no has agregado pagos" in the same place: adding one moves nothing.
    auto *nuevosPlace = new QWidget(body);
    auto *nuevosStack = new QStackedLayout(nuevosPlace);
    nuevosStack->setStackingMode(QStackedLayout::StackAll);
    m_sinNuevos = new QLabel(QStringLiteral("Aún no has agregado pagos"), nuevosPlace);
    m_sinNuevos->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    nuevosStack->addWidget(m_sinNuevos);
    m_nuevosScroll = new QScrollArea(nuevosPlace);
    m_nuevosScroll->setObjectName(QStringLiteral("nuevos"));
    m_nuevosScroll->setWidgetResizable(true);
    m_nuevosScroll->setFrameShape(QFrame::NoFrame);
    m_nuevosScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The cards' ✕ take the focus, not the place they scroll in.
    m_nuevosScroll->setFocusPolicy(Qt::NoFocus);
    m_nuevosBox = new QWidget(m_nuevosScroll);
    m_nuevosLayout = new QVBoxLayout(m_nuevosBox);
    m_nuevosLayout->setContentsMargins(0, 0, 0, 0);
    m_nuevosScroll->setWidget(m_nuevosBox);
    nuevosStack->addWidget(m_nuevosScroll);
    {
        // One card's height, measured on a card with both its lines.
        abono::NuevoPago probe;
        probe.metodo = QStringLiteral("Transferencia");
        probe.referencia = QStringLiteral("0");
        // Measured on a card from nuevoCard() itself, so a change to the card's layout changes
        // this height with it. The probe never enters the layout and is deleted at once, leaving
        // no second "nuevo_0" beside the first real card.
        QFrame *card = nuevoCard(probe, 0);
        nuevosPlace->setFixedHeight(card->sizeHint().height());
        delete card;
    }
    // The scroll bar's room is kept while there is none, so the cards' delete
    // buttons stay where they are when a second card brings it.
    connect(m_nuevosScroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        QScrollBar *scrollBar = m_nuevosScroll->verticalScrollBar();
        // If the bar is 16 wide, the right margin is 16 while there is nothing to scroll and 0
        // once the bar takes that room itself, so the cards keep their width either way.
        m_nuevosLayout->setContentsMargins(0, 0, maximum > 0 ? 0 : scrollBar->sizeHint().width(), 0);
        // A payment just added is shown.
        if (m_showLast) {
            // The flag is spent on one range change; left standing, it would make a later one,
            // such as after a removal, jump to the end again.
            m_showLast = false;
            scrollBar->setValue(maximum);
        }
    });
    // The handler above runs only when the range changes, so the margin for the starting state
    // without a bar is set by hand.
    m_nuevosLayout->setContentsMargins(0, 0, m_nuevosScroll->verticalScrollBar()->sizeHint().width(), 0);
    layout->addWidget(nuevosPlace);

    m_agregar = new QPushButton(QStringLiteral("Agregar pago"), body);
    m_agregar->setObjectName(QStringLiteral("agregarPago"));
    // Push buttons in a dialog are auto-default and become the default button when focused. That
    // is switched off here and on "Cerrar", so neither takes that part from "Guardar abono".
    m_agregar->setAutoDefault(false);
    layout->addWidget(m_agregar, 0, Qt::AlignLeft);
    m_abono = new QLabel(body);
    m_abono->setObjectName(QStringLiteral("abono"));
    m_saldoLuego = new QLabel(body);
    m_saldoLuego->setObjectName(QStringLiteral("saldoLuego"));
    m_excede = new QLabel(QStringLiteral("El abono excede el saldo pendiente."), body);
    m_excede->setObjectName(QStringLiteral("excede"));
    style_roles::apply(m_excede, StyleRole::Danger);
    reserved_room::keep(m_excede);
    layout->addWidget(m_abono);
    layout->addWidget(m_saldoLuego);
    layout->addWidget(m_excede);
    m_stack->addWidget(body);
    outer->addWidget(m_stack);

    auto *buttons = new QHBoxLayout;
    m_cerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    m_cerrar->setObjectName(QStringLiteral("cerrar"));
    m_cerrar->setAutoDefault(false);
    m_guardar = new QPushButton(QStringLiteral("Guardar abono"), this);
    m_guardar->setObjectName(QStringLiteral("guardarAbono"));
    // Enter saves when saving is allowed; Escape dismisses the dialog (no
    // answer) unless a save is under way.
    key_rules::bindDialog(this, m_guardar, nullptr);
    // As wide as its longer text, so "Cerrar" beside it stays put while saving.
    m_guardar->setText(QStringLiteral("Guardando…"));
    // Measured while the longer text is set, before the normal one is put back; the larger of the
    // two hints becomes the minimum, whichever text turns out wider.
    const int savingWidth = m_guardar->sizeHint().width();
    m_guardar->setText(QStringLiteral("Guardar abono"));
    m_guardar->setMinimumWidth(std::max(savingWidth, m_guardar->sizeHint().width()));
    buttons->addStretch();
    buttons->addWidget(m_cerrar);
    buttons->addWidget(m_guardar);
    outer->addLayout(buttons);

    // The answer has three values: false from this button, true after a payment was applied, and
    // none when the dialog is dismissed by Escape or its window is closed. A caller can tell a
    // press on "Cerrar" from a dismissal only because false is stored before done().
    connect(m_cerrar, &QPushButton::clicked, this, [this] {
        *m_answer = false;
        done(QDialog::Rejected);
    });
    connect(m_guardar, &QPushButton::clicked, this, [this] { guardar(); });
    connect(m_agregar, &QPushButton::clicked, this, [this] { abrirAgregarPago(); });
    connect(m_verComprobante, &QPushButton::clicked, this, [this] { verComprobante(); });
    connect(m_registrados, &QListWidget::itemActivated, this, [this] { verComprobante(); });
    connect(m_registrados, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when nothing is current, for example after the list was cleared, and
        // item(-1) would be null; testing the row first keeps it from being used.
        m_verComprobante->setEnabled(row >= 0 && !m_registrados->item(row)->data(Qt::UserRole).toString().isEmpty());
    });
    refresh();
    load();
}

// Reads the sale and shows the waiting page meanwhile. If reading fails, m_state keeps what it
// held and the dialog stays open with the error in a toast; there is no second attempt from here.
void AbonarVentaDialog::load()
{
    m_loading = true;
    refresh();
    launchGuarded(this, leerVenta(m_service, m_ventaId), [this](Outcome<Json> outcome) {
        m_loading = false;
        if (outcome.ok())
            m_state.setVenta(outcome.get());
        else
            failure_report::toastPrefixed(this, QStringLiteral("Error cargando venta: "), outcome.error());
        refresh();
        // While the sale was read only "Cerrar" could take the focus: the
        // first thing to do is to add a payment.
        QWidget *focus = focusWidget();
        if ((!focus || focus == m_cerrar) && m_agregar->isEnabled())
            m_agregar->setFocus(Qt::OtherFocusReason);
    });
}

// Redraws everything from m_state and the flags, and has to be called after each change to any of
// them. The rows and cards are made anew each time, so no pointer to one may be kept across a
// call, and the selection among the recorded payments is lost.
void AbonarVentaDialog::refresh()
{
    m_stack->setCurrentIndex(m_loading ? 0 : 1);
    m_resumen->setText(QStringList {
        QStringLiteral("Documento: ") + m_state.documento(),
        QStringLiteral("Cliente: ") + m_state.cliente(),
        QStringLiteral("Condición: ") + m_state.condicion(),
        QStringLiteral("Cobro: ") + m_state.cobro(),
        QStringLiteral("Total: L. ") + abono::money(m_state.totalCents()),
        QStringLiteral("Saldo pendiente: L. ") + abono::money(m_state.saldoPendienteCents()),
    }
                           .join(QLatin1Char('\n')));

    m_registrados->clear();
    bool anyProof = false;
    for (const Json &pago : m_state.pagosRegistrados()) {
        QString text = abono::registradoTitulo(pago);
        const QString sub = abono::registradoSubtitulo(pago);
        if (!sub.isEmpty())
            text += QLatin1Char('\n') + sub;
        auto *item = new QListWidgetItem(text, m_registrados);
        // The stored proof, when the payment has one, opens in the viewer.
        const QString recibo = readString(valueAt(pago, "recibo")).trimmed();
        if (!recibo.isEmpty()) {
            item->setData(Qt::UserRole, recibo);
            item->setToolTip(QStringLiteral("Ver comprobante"));
            anyProof = true;
        }
    }
    const bool anyRecorded = !m_state.pagosRegistrados().empty();
    m_sinRegistrados->setVisible(!anyRecorded);
    m_registrados->setVisible(anyRecorded);
    // The button appears when at least one payment has a proof, but starts disabled because the
    // list was just refilled; choosing a row that has a proof enables it.
    m_verComprobante->setVisible(anyProof);
    m_verComprobante->setEnabled(false);

    // A card's ✕ with the focus goes with its card: the focus goes back to
    // "Agregar pago".
    const bool cardHadFocus = m_nuevosBox->isAncestorOf(focusWidget());
    // takeAt() hands over ownership, so both the card and its layout item are deleted here. The
    // stretch at the end has no widget, and deleting a null pointer does nothing.
    while (QLayoutItem *item = m_nuevosLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Tab in the order things stand: the recorded payments, the composed
    // ones' ✕ (made after the buttons under them), then those buttons.
    QList<QWidget *> tabOrder { m_registrados, m_verComprobante };
    for (int i = 0; i < m_state.nuevos().size(); ++i) {
        QFrame *card = nuevoCard(m_state.nuevos().at(i), i);
        m_nuevosLayout->addWidget(card);
        // A card holds a single tool button, its ✕, so the first one found is the right one.
        tabOrder << card->findChild<QToolButton *>();
    }
    // Takes up the spare height below, so a few cards stay at the top instead of spreading out.
    m_nuevosLayout->addStretch();
    tabOrder << m_agregar << m_cerrar << m_guardar;
    // Linked in pairs, each widget to the one before it. This is repeated on each redraw because
    // the new cards' buttons are not yet in the chain.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
    m_sinNuevos->setVisible(m_state.nuevos().isEmpty());

    m_abono->setText(QStringLiteral("Abono: L. ") + abono::money(m_state.totalNuevoAbonoCents()));
    m_saldoLuego->setText(QStringLiteral("Saldo luego: L. ") + abono::money(m_state.saldoLuegoCents()));
    m_excede->setVisible(m_state.excede());

    m_agregar->setEnabled(!m_saving && !m_loading);
    // "Cerrar" stays usable while the sale is being read, so a slow reply does not hold the user;
    // only a save under way disables it.
    m_cerrar->setEnabled(!m_saving);
    // Once m_unknown is set, nothing in this dialog clears it but guardar(), which it also stops,
    // so saving stays off until the dialog is opened again.
    m_guardar->setEnabled(!m_saving && !m_loading && !m_unknown && m_state.puedeGuardar());
    m_guardar->setToolTip(m_unknown ? write_outcome::unknownText(abonoWords) : QString());
    m_guardar->setText(m_saving ? QStringLiteral("Guardando…") : QStringLiteral("Guardar abono"));
    if (cardHadFocus)
        m_agregar->setFocus(Qt::OtherFocusReason);
}

// Builds the card for one composed payment, with the position it has in m_state.nuevos(). The card
// belongs to m_nuevosBox but is not placed: the caller adds it to the layout or deletes it.
QFrame *AbonarVentaDialog::nuevoCard(const abono::NuevoPago &p, int i)
{
    auto *card = new QFrame(m_nuevosBox);
    card->setFrameShape(QFrame::StyledPanel);
    card->setObjectName(QStringLiteral("nuevo_%1").arg(i));
    auto *row = new QHBoxLayout(card);
    auto *texts = new QLabel(p.metodo + QStringLiteral("  •  L. ") + abono::money(p.montoCents) + QLatin1Char('\n')
            + (p.referencia ? QStringLiteral("Ref: ") + *p.referencia : QStringLiteral("Sin referencia")),
        card);
    row->addWidget(texts, 1);
    auto *quitar = new QToolButton(card);
    quitar->setText(QStringLiteral("✕"));
    quitar->setToolTip(QStringLiteral("Quitar pago"));
    quitar->setObjectName(QStringLiteral("quitar_%1").arg(i));
    quitar->setEnabled(!m_saving);
    // The position is fixed when the card is made and holds because refresh() rebuilds all cards
    // after a change. With three cards, removing position 1 rebuilds the last one as position 1,
    // so its ✕ no longer asks for 2.
    connect(quitar, &QToolButton::clicked, this, [this, i] { removeComposed(i); });
    row->addWidget(quitar);
    return card;
}

// Escape and the window's close button both end here, since QDialog answers a close event by
// calling reject() and ignores the event while the dialog stays visible.
void AbonarVentaDialog::reject()
{
    // A save under way is not left behind by a closed dialog.
    if (m_saving)
        return;
    QDialog::reject();
}

// Reached from the button, from Enter and from activating a row. The last two do not depend on the
// button being enabled, so the proof is checked again here.
void AbonarVentaDialog::verComprobante()
{
    const QListWidgetItem *item = m_registrados->currentItem();
    const QString recibo = item ? item->data(Qt::UserRole).toString() : QString();
    if (recibo.isEmpty())
        return;
    launchGuarded(this,
        showComprobanteViewerDialog(this, m_service->client(), recibo, QStringLiteral("Comprobante de pago"), m_print),
        [](Outcome<void>) {});
}

void AbonarVentaDialog::addComposed(abono::NuevoPago pago)
{
    // Checks one payment against the whole balance, not the sum: with 10000 cents due, two
    // payments of 6000 both pass here. The excess line follows m_state.excede() in refresh().
    if (pago.montoCents > m_state.saldoPendienteCents()) {
        ToastService::show(this, QStringLiteral("El monto excede el saldo pendiente"), { .error = true });
        return;
    }
    m_state.agregar(std::move(pago));
    // Raised before the cards are rebuilt, so the scroll bar's handler finds it set when the range
    // grows; the new range is not known yet at this point.
    m_showLast = true;
    refresh();
    // Enter presses the focused button: with a payment composed, the next
    // Enter saves it, as the next step of a cashier at the keyboard is.
    if (m_guardar->isEnabled() && (!focusWidget() || focusWidget() == m_agregar))
        m_guardar->setFocus(Qt::OtherFocusReason);
}

// The ✕ buttons are disabled during a save, and the test here holds the same rule for any other
// call: what is on screen stays what was sent.
void AbonarVentaDialog::removeComposed(int index)
{
    if (m_saving)
        return;
    m_state.quitar(index);
    refresh();
}

void AbonarVentaDialog::abrirAgregarPago()
{
    if (m_saving || m_loading)
        return;
    // Without a balance there is no amount to accept, so the payment dialog is not opened at all.
    if (m_state.saldoPendienteCents() <= 0) {
        ToastService::show(this, QStringLiteral("La venta no tiene saldo pendiente"), { .error = true });
        return;
    }
    // Balances are kept in whole cents, while the payment dialog takes its limit as an amount:
    // 12345 cents become 123.45. The payment comes back in cents, and addComposed() compares it
    // with the balance once more.
    const double maximo = static_cast<double>(m_state.saldoPendienteCents()) / 100.0;
    launchGuarded(
        this, AgregarPagoDialog::ask(this, maximo, m_picker), [this](Outcome<std::optional<abono::NuevoPago>> outcome) {
            // A cancelled dialog brings no payment and changes nothing here.
            if (outcome.ok() && outcome.get())
                addComposed(std::move(*outcome.get()));
        });
}

void AbonarVentaDialog::guardar()
{
    // One press, one request: a press while the first is under way sends nothing.
    if (m_saving || m_loading || m_unknown || !m_state.puedeGuardar())
        return;
    std::variant<Json, MultipartForm> body;
    try {
        // Building the body can throw. It is done before m_saving is raised, so a failure is told
        // in a toast and the dialog stays usable, with nothing sent and the payments still
        // composed.
        body = m_state.body();
    } catch (...) {
        failure_report::toastPrefixed(this, QStringLiteral("Error al abonar: "), std::current_exception());
        return;
    }
    // Raised and shown before the request starts: the redraw disables the buttons, and reject()
    // keeps the dialog open until the reply lowers the flag.
    m_saving = true;
    refresh();
    launchGuarded(this, enviarAbono(m_service, m_ventaId, std::move(body)), [this](Outcome<Json> outcome) {
        m_saving = false;
        if (outcome.ok()) {
            ToastService::show(this, QStringLiteral("Abono aplicado"), { .success = true });
            *m_answer = true;
            // The answer is stored first, because done() closes the dialog and lets the waiting
            // caller go on. The return after it skips the redraw meant for a dialog that stays
            // open.
            done(QDialog::Accepted);
            return;
        }
        // The payments stay composed. An abono whose outcome is unknown may
        // be applied: it is not sent again from this dialog, whose balance
        // may be stale; opened again, it shows the balance as it is now.
        const write_outcome::Told told = write_outcome::tell(outcome.error(), abonoWords,
            QStringLiteral("Error al abonar: "), QStringLiteral("No se pudo aplicar el abono."));
        // A refusal leaves the flag down, so the same payments can be corrected and sent again;
        // only an unclear outcome blocks another attempt.
        m_unknown = told.kind == write_outcome::Kind::Unknown;
        ToastService::show(this, told.text, m_unknown ? ToastKind::Plain : ToastKind::Error);
        refresh();
    });
}

// Opens the dialog and waits for it: true when a payment was applied, false for "Cerrar", none
// when dismissed.
QCoro::Task<std::optional<bool>> AbonarVentaDialog::ask(QWidget *parent, std::shared_ptr<VentasService> service,
    qint64 ventaId, std::shared_ptr<FilePicker> picker, std::shared_ptr<PrintPlatform> print)
{
    auto *dialog = new AbonarVentaDialog(std::move(service), ventaId, std::move(picker), parent, std::move(print));
    // A second owner of the holder, taken before the wait, since the dialog deletes itself on
    // closing and its member goes with it.
    const auto answer = dialog->m_answer;
    co_await openAndWait(dialog);
    co_return *answer;
}
