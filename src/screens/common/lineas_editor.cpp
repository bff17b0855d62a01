/*
 * Provides the frame of an editable list of lines: a heading, the rows, a button that adds one and
 * a summary label. Adding and removing go through appendEmpty, dropLine and showSummary, and end
 * with the changed signal. The free functions convert between a number and the text of its box.
 */
#include "screens/common/lineas_editor.h"

#include "data/json_cast.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace lineas_editor {

// Gives the fewest digits that still read back as the same value, without an exponent, and at
// least one decimal: 5 becomes "5.0", 12.5 stays "12.5". Infinity and NaN get no ".0".
QString decimalText(double value)
{
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

double numberOf(const QString &text)
{
    // An empty or unreadable text counts as 0, so the caller cannot tell it from a typed zero.
    return parseDoubleText(text).value_or(0);
}

QLineEdit *numberBox(const QString &label, double value, QWidget *parent)
{
    auto *box = new QLineEdit(decimalText(value), parent);
    box->setPlaceholderText(label);
    box->setAccessibleName(label);
    box->setToolTip(label);
    box->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return box;
}

} // namespace lineas_editor

LineasEditor::LineasEditor(const QString &heading, Summary summary, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    auto *title = new QLabel(heading, this);
    title->setObjectName(QStringLiteral("lineasHeading"));
    style_roles::apply(title, StyleRole::Strong);
    column->addWidget(title);
    m_rows = new QVBoxLayout;
    m_rows->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_rows);
    m_summary = new QLabel(this);
    m_summary->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    style_roles::apply(m_summary, StyleRole::Strong);
    m_agregar
        = new QPushButton(material_icons::themedIcon(QStringLiteral("add")), QStringLiteral("Agregar línea"), this);
    m_agregar->setObjectName(QStringLiteral("agregarLinea"));
    style_roles::apply(m_agregar, StyleRole::OutlineButton);
    connect(m_agregar, &QPushButton::clicked, this, [this] {
        // The new line's first field takes the focus when appendEmpty returns one; changed is
        // emitted either way.
        if (QWidget *first = appendEmpty())
            first->setFocus(Qt::OtherFocusReason);
        emit changed();
    });
    // The layout shows widgets in the order they are added, so the label goes in before or after
    // the button.
    if (summary == Summary::BeforeAdd)
        column->addWidget(m_summary);
    column->addWidget(m_agregar, 0, Qt::AlignLeft);
    if (summary == Summary::AfterAdd)
        column->addWidget(m_summary);
}

// The row comes back empty, below the earlier ones, for the caller to fill.
QWidget *LineasEditor::addRow()
{
    auto *row = new QWidget(this);
    m_rows->addWidget(row);
    return row;
}

QToolButton *LineasEditor::removeButton(QWidget *row)
{
    auto *button = new QToolButton(row);
    button->setIcon(material_icons::themedIcon(QStringLiteral("delete")));
    button->setToolTip(QStringLiteral("Quitar línea"));
    button->setAccessibleName(QStringLiteral("Quitar línea"));
    style_roles::apply(button, StyleRole::DangerButton);
    // The button is a child of `row`, so the connection goes with it and the captured pointer is
    // not used after the row is gone.
    connect(button, &QToolButton::clicked, this, [this, row] { remove(row); });
    return button;
}

void LineasEditor::clearRows(const QList<QWidget *> &rows)
{
    // Deletes at once, so it must not run from a signal of a widget inside one of these rows;
    // remove shows the deferred way. The caller's pointers are dangling afterwards, and neither
    // the summary nor changed is triggered.
    for (QWidget *row : rows)
        delete row;
}

void LineasEditor::remove(QWidget *row)
{
    // Runs while the row is still alive, and before showSummary and changed, so that both follow
    // the removal.
    dropLine(row);
    // Later: the press that asked for it is still being delivered to its button.
    row->hide();
    row->deleteLater();
    showSummary();
    emit changed();
}
