/*
 * Builds the card from two nested layouts: a vertical one holding the optional title, and under it
 * a grid where each row or section is appended after the last. The grid itself is the only record
 * of the rows, so reading a value back or clearing the card walks its items.
 */
#include "ui/frames/detail_card.h"

#include "ui/style_roles.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

DetailCard::DetailCard(const QString &title, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("detailCard"));
    setFrameShape(QFrame::StyledPanel);
    // The theme's card: its edge reads on a dark page too.
    style_roles::apply(this, StyleRole::Card, QStringLiteral("border-radius: 8px;"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    if (!title.isEmpty()) {
        auto *heading = new QLabel(title, this);
        heading->setObjectName(QStringLiteral("detailTitle"));
        QFont font = heading->font();
        font.setBold(true);
        font.setPixelSize(18);
        heading->setFont(font);
        layout->addWidget(heading);
    }
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(16);
    m_grid->setVerticalSpacing(6);
    m_grid->setColumnStretch(1, 1);
    layout->addLayout(m_grid);
}

void DetailCard::addSection(const QString &title)
{
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("detailSection"));
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    // The heading spans both columns, so it sets no width for the label column alone.
    const int row = m_grid->rowCount();
    m_grid->addWidget(heading, row, 0, 1, 2);
}

QLabel *DetailCard::addRow(const QString &label, const QString &value)
{
    // rowCount() is 1 for an empty grid, so the first row added stands at 1, and it does not
    // shrink after clear(): new rows always go below any used before.
    const int row = m_grid->rowCount();
    auto *name = new QLabel(label, this);
    name->setObjectName(QStringLiteral("detailLabel"));
    QPalette pal = name->palette();
    pal.setColor(QPalette::WindowText, pal.color(QPalette::PlaceholderText));
    name->setPalette(pal);
    m_grid->addWidget(name, row, 0, Qt::AlignLeft | Qt::AlignTop);
    // A value of blanks alone counts as empty: "  " shows the missing mark, while " a " is shown
    // untrimmed. The mark is read now, so setMissingText() must come before the rows it is for.
    auto *text = new QLabel(value.trimmed().isEmpty() ? m_missing : value, this);
    text->setObjectName(QStringLiteral("detailValue"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_grid->addWidget(text, row, 1);
    return text;
}

QString DetailCard::valueOf(const QString &label) const
{
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        // Row 0 and rows emptied by clear() hold no item, hence the null checks.
        auto *name = m_grid->itemAtPosition(row, 0) ? qobject_cast<QLabel *>(m_grid->itemAtPosition(row, 0)->widget())
                                                    : nullptr;
        auto *value = m_grid->itemAtPosition(row, 1) ? qobject_cast<QLabel *>(m_grid->itemAtPosition(row, 1)->widget())
                                                     : nullptr;
        if (name && value && name->text() == label)
            return value->text();
    }
    return QString();
}

void DetailCard::clear()
{
    // takeAt() hands over the item but not its widget, so both are deleted. Labels returned by
    // addRow() are dead after this.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}
