/*
 * Lets the user search supplies and type a quantity for each, and returns the choice as Json. A
 * change of the search text starts a load, whose reply goes into m_picker, and rebuild then draws
 * the cards from it. The chosen quantities live in the picker and not in the fields, so they
 * outlast the cards of one search. ask opens the dialog and waits; the answer is held in a shared
 * pointer because the dialog deletes itself on closing.
 */
#include "screens/ventas/pos/seleccionar_insumos_dialog.h"

#include "data/json_cast.h"
#include "screens/ventas/pos/cart_lines_dialog_parts.h"
#include "services/insumos_service.h"
#include "ui/busy_indicator.h"
#include "ui/dialog_rules.h"
#include "ui/dialog_wait.h"
#include "ui/field_error_line.h"
#include "ui/frames/failure_report.h"
#include "ui/key_rules.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Also the base for the width at which rebuild cuts supply names.
constexpr int dialogWidth = 600;
constexpr int quantityWidth = 120;

// Takes its arguments by value, because a coroutine may still need them after the caller's own are
// gone. Only page 1 is asked for, so a supply beyond it is reached by narrowing the search.
QCoro::Task<Json> obtenerInsumos(std::shared_ptr<InsumosService> insumos, QString busqueda)
{
    co_return co_await insumos->obtenerInsumos(busqueda, 1, pos_lists::InsumosPicker::perPage);
}

// An unreadable stock counts as 0. A stock of 12.5 with the unit kg reads "Stock: 12.50 kg".
QString insumoStockLine(const Json &insumo)
{
    const double stock = readDouble(valueAt(insumo, "stock_actual")).value_or(0);
    return QStringLiteral("Stock: ") + QString::number(stock, 'f', 2) + QLatin1Char(' ')
        + readString(valueAt(insumo, "unidad_medida"));
}

} // namespace

SeleccionarInsumosDialog::SeleccionarInsumosDialog(std::shared_ptr<InsumosService> insumos, QWidget *parent)
    : QDialog(parent)
    , m_insumos(std::move(insumos))
{
    setObjectName(QStringLiteral("seleccionarInsumosDialog"));
    setWindowTitle(QStringLiteral("Seleccionar Insumos Entregados"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(dialogWidth);
    resize(dialogWidth, 520);

    auto *layout = new QVBoxLayout(this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchBox"));
    dialog_rules::notInput(m_search);
    m_search->setPlaceholderText(QStringLiteral("Buscar insumo..."));
    m_search->addAction(material_icons::icon(QStringLiteral("search"), palette().color(QPalette::PlaceholderText), 18),
        QLineEdit::LeadingPosition);
    layout->addWidget(m_search);

    auto *busy = new BusyIndicator(QStringLiteral("cargando"), QWIDGETSIZE_MAX, this);
    busy->setMaximumHeight(6);
    m_busy = busy;
    reserved_room::keep(m_busy);
    layout->addWidget(m_busy);

    // The list and its empty text share one place, so the buttons under it
    // stay where they are while a search loads or finds nothing.
    auto *place = new QWidget(this);
    auto *placeLayout = new QStackedLayout(place);
    // StackAll leaves both widgets shown as far as the layout is concerned, so setLoading alone
    // decides which one is seen.
    placeLayout->setStackingMode(QStackedLayout::StackAll);
    m_empty = new QLabel(QStringLiteral("No hay insumos disponibles"), place);
    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    placeLayout->addWidget(m_empty);

    auto *scroll = new QScrollArea(place);
    scroll->setObjectName(QStringLiteral("insumosList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_listBox = new QWidget(scroll);
    m_list = new QVBoxLayout(m_listBox);
    m_list->setContentsMargins(0, 0, 0, 0);
    // The stretch stays last: rebuild inserts its cards before it, which keeps a short list at the
    // top.
    m_list->addStretch();
    scroll->setWidget(m_listBox);
    m_scroll = scroll;
    placeLayout->addWidget(scroll);
    layout->addWidget(place, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("cancelar"));
    // Buttons in a dialog are auto-default unless told otherwise, and then Enter could press
    // Cancelar.
    cancelar->setAutoDefault(false);
    m_confirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    m_confirmar->setObjectName(QStringLiteral("confirmar"));
    m_confirmar->setEnabled(false);
    buttons->addWidget(cancelar);
    buttons->addWidget(m_confirmar);
    layout->addLayout(buttons);

    key_rules::bindDialog(this, m_confirmar, cancelar);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    // The answer is written before accept(), since ask reads it once the dialog has closed. An
    // empty choice keeps the dialog open.
    connect(m_confirmar, &QPushButton::clicked, this, [this] {
        if (m_picker.chosen().isEmpty())
            return;
        *m_answer = m_picker.answer();
        accept();
    });
    connect(m_search, &QLineEdit::textChanged, this, &SeleccionarInsumosDialog::load);

    // Puts the widgets in their empty state first. The load is then called directly, because the
    // search box starts empty and sends no textChanged.
    rebuild();
    load(QString());
    m_search->setFocus();
}

// Shows at most one of the two: neither while loading, the empty text when idle without cards, the
// list when idle with cards. It must run again whenever m_cards changes.
void SeleccionarInsumosDialog::setLoading(bool loading)
{
    m_loading = loading;
    m_busy->setVisible(loading);
    m_empty->setVisible(!loading && m_cards.isEmpty());
    m_scroll->setVisible(!loading && !m_cards.isEmpty());
}

// The picker gives each search a ticket, and the reply is handed back with it so that it can be
// matched to its search.
void SeleccionarInsumosDialog::load(const QString &text)
{
    const quint64 ticket = m_picker.search(text);
    setLoading(true);
    // Only the reply to the latest search text is shown; an older one is dropped.
    launchLatest(this, m_latest, obtenerInsumos(m_insumos, text), [this, ticket](Outcome<Json> outcome) {
        if (outcome.ok()) {
            m_picker.apply(ticket, outcome.get());
            rebuild();
        } else {
            // The cards of the last good reply are kept, so they reappear after the error toast.
            ToastService::show(
                this, failure_report::prefixed(pos_lists::InsumosPicker::loadError, outcome.error()), ToastKind::Error);
        }
        setLoading(false);
    });
}

// Draws the cards anew from the picker. It is not called from a card's own signals, so the old
// cards can be deleted on the spot.
void SeleccionarInsumosDialog::rebuild()
{
    for (QWidget *card : std::as_const(m_cards))
        delete card;
    m_cards.clear();
    // Counts the cards inserted, not the entries read, so a skipped entry leaves no gap.
    int position = 0;
    const Json &insumos = m_picker.insumos();
    for (const Json &insumo : insumos) {
        if (!insumo.is_object())
            continue;
        auto *card = new QFrame(m_listBox);
        card->setObjectName(QStringLiteral("insumoCard"));
        card->setFrameShape(QFrame::StyledPanel);
        auto *row = new QHBoxLayout(card);
        auto *texts = new QVBoxLayout;
        auto *nombre = new QLabel(card);
        nombre->setObjectName(QStringLiteral("insumoNombre"));
        QFont bold = nombre->font();
        bold.setBold(true);
        nombre->setFont(bold);
        const QString name = readString(valueAt(insumo, "nombre"));
        // Names are cut at (600 - 60) * 2 / 3 = 360 pixels; the tooltip keeps the full text.
        nombre->setText(QFontMetrics(bold).elidedText(name, Qt::ElideRight, (dialogWidth - 60) * 2 / 3));
        nombre->setToolTip(name);
        auto *stock = new QLabel(insumoStockLine(insumo), card);
        stock->setObjectName(QStringLiteral("insumoStock"));
        style_roles::apply(stock, StyleRole::Caption);
        texts->addWidget(nombre);
        texts->addWidget(stock);
        row->addLayout(texts, 2);

        // A supply without a readable id cannot be chosen: it would be
        // recorded under id 0, and every such supply would share that id.
        if (const std::optional<qint64> id = pos_lists::InsumosPicker::idOf(insumo)) {
            auto *fieldBox = new QVBoxLayout;
            auto *caption = new QLabel(QStringLiteral("Cantidad"), card);
            auto *cantidad = new QLineEdit(card);
            cantidad->setObjectName(QStringLiteral("cantidad"));
            cantidad->setFixedWidth(quantityWidth);
            cantidad->setPlaceholderText(readString(valueAt(insumo, "unidad_medida")));
            cantidad->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            // Restores a quantity typed before this search, so 2.5 comes back as "2.50".
            if (m_picker.chosen().contains(*id))
                cantidad->setText(QString::number(m_picker.chosen().value(*id), 'f', 2));
            caption->setBuddy(cantidad);
            fieldBox->addWidget(caption);
            fieldBox->addWidget(cantidad);
            row->addLayout(fieldBox);
            // The handler outlives the optional declared in the if, so it captures a plain copy of
            // the id.
            const qint64 supplyId = *id;
            // textEdited reports typing only, not text set by code. The button follows the whole
            // choice, including supplies that the current search does not show.
            connect(cantidad, &QLineEdit::textEdited, this, [this, supplyId](const QString &typed) {
                m_picker.setCantidad(supplyId, typed);
                m_confirmar->setEnabled(!m_picker.chosen().isEmpty());
            });
        }
        m_list->insertWidget(position++, card);
        m_cards.append(card);
    }
    m_confirmar->setEnabled(!m_picker.chosen().isEmpty());
    // Refreshes what is visible for the new cards without ending a load: in the reply handler
    // m_loading is still true, so the list appears only with the setLoading(false) that follows.
    setLoading(m_loading);
}

// A row outside the cards gives null. Rows count cards, so entries skipped by rebuild have none.
QWidget *SeleccionarInsumosDialog::card(int row) const
{
    return row >= 0 && row < m_cards.size() ? m_cards.at(row) : nullptr;
}

// isHidden tests the label's own state, so the result does not depend on the dialog being on
// screen, as isVisible would.
bool SeleccionarInsumosDialog::showsEmptyText() const
{
    return !m_empty->isHidden();
}

// Gives none when the dialog is cancelled.
QCoro::Task<std::optional<Json>> SeleccionarInsumosDialog::ask(QWidget *parent, std::shared_ptr<InsumosService> insumos)
{
    auto *dialog = new SeleccionarInsumosDialog(std::move(insumos), parent);
    // Taken before the wait, because the dialog must not be touched once it has closed.
    const std::shared_ptr<std::optional<Json>> answer = dialog->m_answer;
    const int result = co_await openAndWait(dialog);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return *answer;
}
