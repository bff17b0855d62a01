/*
 * Shows a count as a page of its own, with an optional typed total and a receipt. The quantities
 * and the typed total both live in the state owned by m_rows; the widgets write to it and
 * refresh() reads it back into the total label. Leaving the page hands no count to anyone, so the
 * receipt is the only place where the figures go on. Both "Usar total" and the receipt first pass
 * acceptCount(), which also moves the focus to the first refused quantity.
 */
#include "screens/flujo_caja/contar_dinero_screen.h"

#include "data/json.h"
#include "screens/flujo_caja/contar_dinero_rows.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/standard_actions.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ContarDineroScreen::ContarDineroScreen(const AuthService *, Navigator navigator, QWidget *parent)
    : QWidget(parent)
    , m_nav(std::move(navigator))
{
    setObjectName(QStringLiteral("ContarDineroScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(QStringLiteral("Contar dinero"), this);
    m_print = standard_actions::make(StandardCommand::Imprimir, this, {}, QStringLiteral("Imprimir recibo"));
    connect(m_print, &QAction::triggered, this, [this] { imprimirRecibo(); });
    bar->addAction(m_print);
    layout->addWidget(bar);

    auto *centre = new QHBoxLayout;
    centre->setContentsMargins(12, 12, 12, 12);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("conteoCard"));
    card->setMaximumWidth(520);
    style_roles::apply(card, StyleRole::Card);
    // The card's stretch of 100 against 1 on each side gives it nearly the whole width until it
    // reaches its maximum. With 1000 pixels to share, it stops at 520 and about 240 are left on
    // each side, which keeps it centred.
    centre->addStretch(1);
    centre->addWidget(card, 100);
    centre->addStretch(1);
    layout->addLayout(centre, 1);

    auto *column = new QVBoxLayout(card);
    m_total = new QLabel;
    m_total->setObjectName(QStringLiteral("totalContado"));
    style_roles::apply(m_total, StyleRole::Strong);
    column->addWidget(m_total);
    auto *manualLabel = new QLabel(QStringLiteral("Total (opcional, si lo quieres digitar)"));
    column->addWidget(manualLabel);
    m_manual = new QLineEdit;
    m_manual->setObjectName(QStringLiteral("totalManual"));
    m_manual->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    manualLabel->setBuddy(m_manual);
    m_clearManual
        = m_manual->addAction(material_icons::themedIcon(QStringLiteral("close")), QLineEdit::TrailingPosition);
    m_clearManual->setToolTip(QStringLiteral("Limpiar total manual"));
    m_clearManual->setText(QStringLiteral("Limpiar total manual"));
    // Clearing the field emits textChanged, so the state and the label follow through the same
    // handler as typing.
    connect(m_clearManual, &QAction::triggered, m_manual, &QLineEdit::clear);
    column->addWidget(m_manual);
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    // Starts from an empty state: unlike the dialog, this page is not given an earlier count.
    m_rows = new ContarDineroRows(ContarDineroState(), card);
    column->addWidget(m_rows, 1);

    auto *buttons = new QHBoxLayout;
    auto *limpiar = new QPushButton(QStringLiteral("Limpiar"));
    limpiar->setObjectName(QStringLiteral("limpiar"));
    auto *volver = new QPushButton(QStringLiteral("Volver"));
    volver->setObjectName(QStringLiteral("volver"));
    auto *usar = new QPushButton(QStringLiteral("Usar total"));
    usar->setObjectName(QStringLiteral("usarTotal"));
    style_roles::apply(usar, StyleRole::PrimaryButton);
    buttons->addWidget(limpiar);
    buttons->addStretch(1);
    buttons->addWidget(volver);
    buttons->addWidget(usar);
    column->addLayout(buttons);

    connect(m_rows, &ContarDineroRows::changed, this, [this] { refresh(); });
    // The text goes into the state before refresh(), which reads the total from there and not from
    // the field.
    connect(m_manual, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_rows->state().setManualText(text);
        refresh();
    });
    // The state is cleared first, or refill() would put the old quantities back. m_manual->clear()
    // emits nothing when the field is already empty, but refill() always ends in changed, so the
    // total is refreshed either way.
    connect(limpiar, &QPushButton::clicked, this, [this] {
        m_rows->state().limpiar(true);
        m_manual->clear();
        m_rows->refill();
    });
    // Nobody who opens this page takes the result: both leave it, "Usar
    // total" only with a count that may be used.
    connect(volver, &QPushButton::clicked, this, [nav = m_nav] { nav.back(QStringLiteral("/")); });
    connect(usar, &QPushButton::clicked, this, [this] {
        if (m_rows->acceptCount())
            m_nav.back(QStringLiteral("/"));
    });
    // Fills the label and sets the clear icon's visibility for the untouched page, as no signal
    // has done so yet.
    refresh();
}

void ContarDineroScreen::refresh()
{
    const ContarDineroState &state = m_rows->state();
    // The same totalUsado() goes into the receipt, so the printed total agrees with the one shown
    // here.
    m_total->setText(QStringLiteral("Total contado: ") + ContarDineroState::amountText(state.totalUsado()));
    // The clear icon is offered only while the state holds a typed total.
    m_clearManual->setVisible(state.hasManual());
}

void ContarDineroScreen::imprimirRecibo()
{
    // No receipt of a count with a refused quantity.
    if (!m_rows->acceptCount())
        return;
    const ContarDineroState &state = m_rows->state();
    // The result is built from the state at this moment, so later typing does not change a receipt
    // already opened.
    const ContarDineroResult result = state.result(state.totalUsado());
    QVariantMap extra;
    extra.insert(QStringLiteral("total"), result.total);
    // The quantities travel as one JSON text inside the map, so whoever reads "cantidades" has to
    // parse it.
    extra.insert(QStringLiteral("cantidades"), toQString(result.cantidadesJson().dump()));
    m_nav.open(QStringLiteral("/flujo-caja/contar-dinero/recibo"), extra);
}
