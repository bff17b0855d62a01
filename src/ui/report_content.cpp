/*
 * Builds one stacked widget with four pages (busy mark, empty text, table card, card list) and
 * picks which of them is seen. The table and the list read the same model, so one setRows call
 * feeds both and they can't differ. The page is chosen only in showState, which the caller runs
 * after changing the rows and which a change of width runs again with the last busy value. The
 * heading colours are redone on a palette change.
 */
#include "ui/report_content.h"

#include "ui/busy_indicator.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/width_switch.h"

#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QTableView>
#include <QVBoxLayout>

ReportContent::ReportContent(Spec spec, QWidget *parent)
    : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("content"));
    m_spinner = busy_indicator::page(spec.name + QStringLiteral("Busy"));
    m_empty = new QLabel(spec.emptyText);
    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    style_roles::apply(m_empty, StyleRole::Muted);

    // The columns are moved out of the spec here, so nothing below may read them; the name and the
    // widths are still whole.
    m_model = new JsonTableModel(std::move(spec.columns), this);
    m_tableCard = new QFrame;
    m_tableCard->setObjectName(QStringLiteral("tableCard"));
    style_roles::apply(m_tableCard, StyleRole::Card);
    auto *tableLayout = new QVBoxLayout(m_tableCard);
    tableLayout->setContentsMargins(1, 1, 1, 1);
    m_table = new QTableView;
    m_table->setObjectName(spec.name + QStringLiteral("Table"));
    m_table->setModel(m_model);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setWordWrap(false);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Done after setModel, as the header has no sections to size before it. Columns beyond the end
    // of the widths keep the default width, and the last one stretches in either case.
    for (int column = 0; column < spec.widths.size(); ++column)
        m_table->setColumnWidth(column, spec.widths[column]);
    tableLayout->addWidget(m_table);
    styleHeader();

    m_list = new QListView;
    m_list->setObjectName(spec.name + QStringLiteral("Cards"));
    m_list->setModel(m_model);
    m_list->setUniformItemSizes(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSpacing(6); // 12 between two cards

    addWidget(m_spinner);
    addWidget(m_empty);
    addWidget(m_tableCard);
    addWidget(m_list);
    m_width = new WidthSwitch(this, { spec.wideFrom });
    // Passing the stored m_busy lets a resize swap table and cards without ending a busy mark that
    // is still due.
    connect(m_width, &WidthSwitch::wideChanged, this, [this] { showState(m_busy); });
}

void ReportContent::setCards(CardDelegate *cards)
{
    // The view does not take ownership of its delegate, so the delegate needs a parent of its own.
    m_list->setItemDelegate(cards);
}

void ReportContent::setRows(const Json &rows)
{
    // Fills the model only; the page on show stays as it was until showState runs.
    m_model->setRows(rows);
}

void ReportContent::showState(bool busy)
{
    m_busy = busy;
    // Busy is tested before the row count, so a reload over old rows shows the mark, not the old
    // rows.
    if (busy)
        setCurrentWidget(m_spinner);
    else if (m_model->rowCount() == 0)
        setCurrentWidget(m_empty);
    else
        setCurrentWidget(m_width->isWide() ? m_tableCard : static_cast<QWidget *>(m_list));
}

// The heading row in the theme's second colour, white and bold, made again with the palette.
void ReportContent::styleHeader()
{
    // The colour is written into the style sheet as fixed text, which does not follow the palette
    // by itself.
    const QColor secondary = palette().color(QPalette::Link);
    m_table->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: %1; color: white; font-weight: 700; border: none; "
                       "padding: 6px; }")
            .arg(secondary.name()));
}

void ReportContent::changeEvent(QEvent *event)
{
    QStackedWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        styleHeader();
}

namespace report_content {

// The box comes back without a parent for the caller to place; the layout makes both labels its
// children, so `value` is valid only as long as the box.
QFrame *metric(const QString &label, QLabel *&value, StyleRole role, const QString &name)
{
    auto *box = new QFrame;
    box->setObjectName(name);
    style_roles::apply(box, role, QStringLiteral("border-radius: 10px;"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(2);
    value = new QLabel;
    value->setObjectName(name + QStringLiteral("Value"));
    QFont big = value->font();
    big.setPointSize(16);
    big.setWeight(QFont::ExtraBold);
    value->setFont(big);
    auto *caption = new QLabel(label);
    QFont small = caption->font();
    small.setPointSize(12);
    caption->setFont(small);
    layout->addWidget(value);
    layout->addWidget(caption);
    return box;
}

} // namespace report_content
