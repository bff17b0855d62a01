/*
 * Shows what an open cash flow should hold next to the cash counted, and opens the ticket page
 * with both. m_state holds the data and the labels are redrawn from it: load() stores the reply
 * and redraws summary and difference, while typing stores the text and redraws only the
 * difference. The count dialog stores its result in m_state and then fills the same field.
 * imprimir() takes the ticket's values from m_state, so the state has to be updated before
 * anything is redrawn or printed.
 */
#include "screens/flujo_caja/conteo_caja_screen.h"

#include "core/auth_service.h"
#include "data/lenient_money.h"
#include "screens/flujo_caja/contar_dinero_dialog.h"
#include "screens/flujo_caja/saldo_field.h"
#include "services/flujo_caja_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/standard_actions.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The coroutine takes the service by value, so its frame holds a share of it for as long as the
// request is pending, even if the screen goes away first.
QCoro::Task<Json> obtenerConteo(std::shared_ptr<FlujoCajaService> service, qint64 id)
{
    co_return co_await service->obtenerFlujoConteo(id);
}

QFrame *card(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    style_roles::apply(frame, StyleRole::Card);
    return frame;
}

QFrame *divider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    style_roles::apply(line, StyleRole::Divider);
    return line;
}

QLabel *strong(const QString &text)
{
    auto *label = new QLabel(text);
    style_roles::apply(label, StyleRole::Strong);
    return label;
}

} // namespace

// A null authService gives the view without administrator rights. The role is read once here and
// stays fixed in m_state for the life of the screen.
ConteoCajaScreen::ConteoCajaScreen(std::shared_ptr<FlujoCajaService> flujoCajaService, qint64 flujoId,
    const AuthService *authService, Navigator navigator, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(flujoCajaService))
    , m_id(flujoId)
    , m_nav(std::move(navigator))
    , m_state(authService && authService->hasRole(QStringLiteral("Admin")))
{
    setObjectName(QStringLiteral("ConteoCajaScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(QStringLiteral("Conteo / Cuadre de caja"), this);
    // Opened over the closing screen it returns there with the typed amount;
    // opened in place of the list it has nothing below and goes to the list.
    bar->setBackAction([nav = m_nav] { nav.back(QStringLiteral("/flujo-caja")); });
    m_print = standard_actions::make(StandardCommand::Imprimir, this);
    connect(m_print, &QAction::triggered, this, [this] { imprimir(); });
    m_refresh = standard_actions::make(StandardCommand::Actualizar, this, {}, QStringLiteral("Refrescar"));
    connect(m_refresh, &QAction::triggered, this, [this] { load(); });
    bar->addAction(m_print);
    bar->addAction(m_refresh);
    layout->addWidget(bar);

    m_stack = new LoadStateStack(this);
    m_stack->setRetry([this] { load(); });
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(12, 12, 12, 12);
    auto *column = new QWidget;
    // Caps the width of the cards, so that a label and its amount do not drift far apart in a wide
    // window.
    column->setMaximumWidth(760);
    auto *cards = new QVBoxLayout(column);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(12);
    centre->addWidget(column, 1);

    m_summary = card(column);
    m_summary->setObjectName(QStringLiteral("resumenFlujo"));
    // This layout belongs to rebuildSummary(), which empties it completely, title included;
    // anything else added to it would vanish at the next load.
    m_summaryRows = new QVBoxLayout(m_summary);
    cards->addWidget(m_summary);

    auto *count = card(column);
    count->setObjectName(QStringLiteral("conteoEfectivo"));
    auto *countRows = new QVBoxLayout(count);
    countRows->addWidget(strong(QStringLiteral("Conteo de efectivo")));
    auto *fieldLabel = new QLabel(QStringLiteral("Efectivo contado (puedes digitarlo)"));
    countRows->addWidget(fieldLabel);
    m_contado = new SaldoField;
    m_contado->setObjectName(QStringLiteral("efectivoContado"));
    // With its text emptied, the button depends on the tooltip and the accessible name to say what
    // it does.
    m_contado->countButton()->setText(QString());
    m_contado->countButton()->setToolTip(QStringLiteral("Contar por billetes/monedas"));
    m_contado->countButton()->setAccessibleName(QStringLiteral("Contar por billetes/monedas"));
    m_contado->setCounter([this](SaldoField *) { contarDinero(); });
    fieldLabel->setBuddy(m_contado->edit());
    countRows->addWidget(m_contado);
    auto *diffRow = new QHBoxLayout;
    m_diferencia = new QLabel;
    m_diferencia->setObjectName(QStringLiteral("diferencia"));
    diffRow->addWidget(m_diferencia, 1);
    auto *printButton
        = new QPushButton(material_icons::themedIcon(QStringLiteral("print")), QStringLiteral("Imprimir"));
    printButton->setObjectName(QStringLiteral("imprimirConteo"));
    style_roles::apply(printButton, StyleRole::OutlineButton);
    connect(printButton, &QPushButton::clicked, this, [this] { imprimir(); });
    diffRow->addWidget(printButton);
    countRows->addLayout(diffRow);
    auto *hint = new QLabel(m_state.isAdmin()
            ? QStringLiteral("Tip: Si no cuadra, revisa egresos/cobros del rango y ajusta antes de cerrar.")
            : QStringLiteral("Resumen del cuadre final de la caja."));
    hint->setWordWrap(true);
    style_roles::apply(hint, StyleRole::Muted);
    countRows->addWidget(hint);
    cards->addWidget(count);
    cards->addStretch(1);
    scroll->setWidget(page);
    m_stack->setContent(scroll);
    layout->addWidget(m_stack, 1);

    // The text goes into m_state first because refreshDifference() reads only the state. With 1450
    // expected, typing 1500 shows a difference of L. 50.00.
    connect(m_contado, &SaldoField::textChanged, this, [this](const QString &text) {
        m_state.setContadoText(text);
        refreshDifference();
    });
    // Drawn once from the empty state, so the title, the rows and the difference exist before the
    // first reply arrives.
    rebuildSummary();
    refreshDifference();
    load();
}

// Fetches the flow and redraws from the reply. Both actions are off until the answer comes, so
// nothing is printed from figures that are being replaced. The typed amount and the last count are
// left alone, so a refresh does not lose them.
void ConteoCajaScreen::load()
{
    m_print->setEnabled(false);
    m_refresh->setEnabled(false);
    m_stack->showLoading();
    launchLatest(this, m_latest, obtenerConteo(m_service, m_id), [this](Outcome<Json> done) {
        m_print->setEnabled(true);
        m_refresh->setEnabled(true);
        // A reply that is not a JSON object is treated like a failed request.
        const bool ok = done.ok() && done.get().is_object();
        // On failure the flow is cleared rather than kept, so the figures of an earlier load do
        // not linger beside the new error.
        m_state.setFlujo(ok ? std::optional(done.get()) : std::nullopt);
        rebuildSummary();
        refreshDifference();
        if (ok)
            m_stack->showContent();
        else
            m_stack->showFailed(QStringLiteral("No se pudo cargar el flujo"));
        // Emitted for success and failure alike, and last, so a listener finds the state and the
        // widgets already up to date.
        emit loadFinished();
    });
}

void ConteoCajaScreen::rebuildSummary()
{
    // takeAt() only detaches the item; its widget would remain a child of the card. The widgets
    // are deleted at once rather than with deleteLater(), since summaryTexts() searches the card's
    // children and would otherwise still find the old rows.
    while (QLayoutItem *item = m_summaryRows->takeAt(0)) {
        delete item->widget();
        delete item->layout();
        delete item;
    }
    m_summaryRows->addWidget(strong(QStringLiteral("Resumen del flujo (no cierra caja)")));
    for (const ConteoCajaState::Section &section : m_state.sections()) {
        // The first section has no heading, so its row follows the card's title directly, without
        // a divider.
        if (!section.heading.isEmpty()) {
            m_summaryRows->addWidget(divider());
            m_summaryRows->addWidget(strong(section.heading));
        }
        for (const ConteoCajaState::Row &row : section.rows) {
            auto *line = new QWidget;
            auto *h = new QHBoxLayout(line);
            h->setContentsMargins(0, 2, 0, 2);
            h->addWidget(new QLabel(row.label), 1);
            auto *value = new QLabel(ConteoCajaState::fmtMoney(row.amount));
            QFont font = value->font();
            font.setWeight(QFont::DemiBold);
            value->setFont(font);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            h->addWidget(value);
            m_summaryRows->addWidget(line);
        }
    }
}

QStringList ConteoCajaScreen::summaryTexts() const
{
    QStringList out;
    // The search goes down through the row widgets and follows the order in which children were
    // added, which gives each row's label before its amount. That order depends on
    // rebuildSummary() adding the rows from top to bottom.
    for (QLabel *label : m_summary->findChildren<QLabel *>())
        out << label->text();
    return out;
}

// Has to run after each change to the typed text, the last count or the flow, since the state does
// not announce changes. The colour follows cuadra(), which allows for rounding, and not an exact
// zero.
void ConteoCajaScreen::refreshDifference()
{
    m_diferencia->setText(QStringLiteral("Diferencia: ") + ConteoCajaState::fmtMoney(m_state.diferencia()));
    style_roles::apply(
        m_diferencia, m_state.cuadra() ? StyleRole::Success : StyleRole::Danger, QStringLiteral("font-weight: bold;"));
}

void ConteoCajaScreen::contarDinero()
{
    // A second request while a dialog is still up is dropped, so two dialogs cannot both write to
    // the field.
    if (m_counting)
        return;
    m_counting = true;
    launchGuarded(this, ContarDineroDialog::show(this, m_state.ultimoConteo()),
        [this](Outcome<std::optional<ContarDineroResult>> done) {
            // Cleared before the outcome is looked at, so a cancelled or failed dialog does not
            // block the next count.
            m_counting = false;
            if (!done.ok() || !done.get())
                return;
            // Stored before the field is filled: a text change coming from the field redraws the
            // difference and should already find the new count.
            m_state.setUltimoConteo(*done.get());
            m_contado->takeCount(*done.get());
        });
}

// Opens the ticket with the values on the screen, unless the state refuses. A total that disagrees
// with the breakdown only brings a warning: with 1500 typed over a count of 1450, the ticket gets
// 1500.00 together with the quantities that add up to 1450.
void ConteoCajaScreen::imprimir()
{
    switch (m_state.impresion()) {
    case ConteoCajaState::Impresion::Rechazada:
        ToastService::show(this, ConteoCajaState::rechazo, ToastKind::Error);
        return;
    case ConteoCajaState::Impresion::ConAviso:
        ToastService::show(this, ConteoCajaState::aviso, ToastKind::Plain);
        break;
    case ConteoCajaState::Impresion::Directa:
        break;
    }
    QVariantMap extra;
    extra.insert(QStringLiteral("tipo"), QStringLiteral("conteo"));
    extra.insert(QStringLiteral("is_admin"), m_state.isAdmin());
    extra.insert(QStringLiteral("monto_contado"), lenient_money::twoDecimals(m_state.efectivoContado()));
    // The quantities and the flow travel as JSON text inside the map. Each key is left out when
    // there is nothing to send: no dialog count so far, or no flow loaded.
    if (m_state.ultimoConteo())
        extra.insert(QStringLiteral("cantidades"), toQString(m_state.ultimoConteo()->cantidadesJson().dump()));
    if (m_state.flujo())
        extra.insert(QStringLiteral("flujo"), toQString(m_state.flujo()->dump()));
    m_nav.open(QStringLiteral("/flujo-caja/ticket/") + QString::number(m_id), extra);
}
