/*
 * Lays out one quantity field per denomination and keeps the fields and a ContarDineroState in
 * step. Typing goes from field to state, then to that row's amount and message, and ends in
 * changed; refill() goes the other way, from state to fields. One index, the position in
 * denominaciones(), serves the state and the three widget lists alike, so all of them must keep
 * that order.
 */
#include "screens/flujo_caja/contar_dinero_rows.h"

#include "ui/field_error_line.h"
#include "ui/focus_frame.h"
#include "ui/refusal_focus.h"
#include "ui/style_roles.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

ContarDineroRows::ContarDineroRows(ContarDineroState state, QWidget *parent)
    : QScrollArea(parent)
    , m_state(std::move(state))
{
    setObjectName(QStringLiteral("contarDineroRows"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // The keyboard goes to the fields themselves, and Tab scrolls to them;
    // the list is no stop of its own.
    setFocusPolicy(Qt::NoFocus);
    auto *body = new QWidget;
    auto *grid = new QGridLayout(body);
    // Room on every side for the focus ring of a field at the list's edge,
    // clear of the labels' first letter.
    const int room = focus_frame::ringWidth + 4;
    grid->setContentsMargins(room, room, 8 + room, room);
    grid->setVerticalSpacing(2);
    grid->setHorizontalSpacing(12);
    grid->setColumnMinimumWidth(0, 90);
    grid->setColumnStretch(2, 1);
    int row = 0;
    // A heading takes a grid row of its own and moves `row` on. "Billetes" gets row 0, so the
    // first field is on row 1, its message on row 2 and the next field on row 3.
    const auto heading = [&](const QString &text) {
        auto *label = new QLabel(text);
        style_roles::apply(label, StyleRole::Strong);
        grid->addWidget(label, row++, 0, 1, 3);
    };
    const QList<double> &values = ContarDineroState::denominaciones();
    for (int i = 0; i < values.size(); ++i) {
        // The coin heading goes where a note is followed by a coin, so it appears once only while
        // the list keeps its notes together ahead of its coins.
        if (i == 0)
            heading(QStringLiteral("Billetes"));
        else if (ContarDineroResult::esBillete(values[i - 1]) && !ContarDineroResult::esBillete(values[i]))
            heading(QStringLiteral("Monedas"));
        auto *label = new QLabel(ContarDineroState::rowLabel(values[i]));
        auto *field = new QLineEdit(m_state.qtyText(i));
        field->setObjectName(QStringLiteral("cantidad_") + ContarDineroResult::denomKey(values[i]));
        field->setPlaceholderText(QStringLiteral("Cantidad"));
        field->setAccessibleName(QStringLiteral("Cantidad ") + ContarDineroState::rowLabel(values[i]));
        field->setInputMethodHints(Qt::ImhDigitsOnly);
        field->setFixedWidth(110);
        auto *amount = new QLabel;
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        grid->addWidget(amount, row, 2);
        ++row;
        // Its own line, kept from the start: a message moves no row.
        auto *error = new FieldErrorLine;
        error->setObjectName(QStringLiteral("error_") + ContarDineroResult::denomKey(values[i]));
        grid->addWidget(error, row, 1, 1, 2);
        ++row;
        m_fields << field;
        m_amounts << amount;
        m_errors << error;
        // Connected after the field got its first text, so building the rows emits no changed. The
        // index is captured by value because `i` moves on with the loop.
        connect(field, &QLineEdit::textChanged, this, [this, i](const QString &text) {
            m_state.setQtyText(i, text);
            update(i);
            emit changed();
        });
        // Must follow the three appends, since update() looks the row up in those lists.
        update(i);
    }
    // The empty row after the last one takes the spare height, so the rows stay together at the
    // top.
    grid->setRowStretch(row, 1);
    setWidget(body);
}

// Hides QWidget::update() inside this class; a repaint has to be asked for as QWidget::update().
void ContarDineroRows::update(int index)
{
    m_amounts[index]->setText(ContarDineroState::amountText(m_state.rowAmount(index)));
    // Told as it is typed, and kept: the count cannot be used meanwhile.
    m_errors[index]->setMessage(ContarDineroState::cantidadError(m_state.qtyText(index)));
}

bool ContarDineroRows::acceptCount()
{
    const std::optional<int> bad = m_state.primeraInvalida();
    if (!bad)
        return true;
    refusal_focus::focus(m_fields.value(*bad), m_errors.value(*bad));
    return false;
}

void ContarDineroRows::refill()
{
    for (int i = 0; i < m_fields.size(); ++i) {
        // Blocked, because each setText() would otherwise write back to the state and emit changed
        // while later fields still show old quantities. The row is therefore updated by hand, and
        // changed goes out once, after the last field.
        const QSignalBlocker quiet(m_fields[i]);
        m_fields[i]->setText(m_state.qtyText(i));
        update(i);
    }
    emit changed();
}
