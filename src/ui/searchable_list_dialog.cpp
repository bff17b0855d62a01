/*
 * Lets the user narrow a list by typing and answers a position in the list as it was given. Typed
 * text goes through refilter() into the filter model, and the view then shows the rows that pass.
 * The view, the keyboard and the clicks all work on filtered rows; pick() maps the chosen one back
 * to its source row. That row waits in m_picked until done() copies it, on acceptance only, into
 * m_answer, which choose() shares so that it can read the answer after the dialog has deleted
 * itself.
 */
#include "ui/searchable_list_dialog.h"

#include "ui/dialog_rules.h"
#include "ui/dialog_wait.h"
#include "ui/material_icons.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

constexpr int checkSize = 18;
constexpr int rowPadding = 8;

// One compact row: the label on at most two lines, cut with an ellipsis, and
// a check mark at the end of a marked row.
class ItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The style draws the row's background and selection, then the check mark and the label go on
    // top by hand, since the label is cut by twoLines().
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // With the text left in, the style would draw the label too, under the lines drawn below.
        opt.text.clear();
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        const bool marked = index.data(SearchableListModel::MarkedRole).toBool();
        QRect area = opt.rect.adjusted(rowPadding * 2, rowPadding, -rowPadding * 2, -rowPadding);
        if (marked) {
            const QRect check(area.right() - checkSize, area.center().y() - checkSize / 2, checkSize, checkSize);
            const QColor color = opt.palette.color(QPalette::Highlight);
            material_icons::icon(QStringLiteral("check"), color, checkSize).paint(painter, check);
        }
        // The check's place, 18 + 8 = 26 pixels, is kept free in unmarked rows too, so a label
        // wraps the same with or without its mark.
        area.setRight(area.right() - checkSize - rowPadding);
        painter->save();
        painter->setPen(
            opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        const QStringList lines = twoLines(text, opt.font, area.width());
        int y = area.top();
        for (const QString &line : lines) {
            painter->drawText(
                QRect(area.left(), y, area.width(), opt.fontMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += opt.fontMetrics.lineSpacing();
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // Takes off the same 58 pixels as paint() does: 16 + 16 at the sides and 18 + 8 for the
        // check. A width of 560 leaves 502 for the text.
        const int width = (opt.widget ? opt.widget->width() : 560) - rowPadding * 5 - checkSize;
        const int lines = int(twoLines(opt.text, opt.font, width).size());
        return QSize(width, std::max(lines, 1) * opt.fontMetrics.lineSpacing() + rowPadding * 2);
    }

    // The text layout finds where the first line breaks; everything after it becomes one second
    // line, elided to the width. The result holds one or two lines, never none. Both paint() and
    // sizeHint() use it, so a change here alters the drawing and the row height together.
    static QStringList twoLines(const QString &text, const QFont &font, int width)
    {
        if (width <= 0)
            return { text };
        const QFontMetrics metrics(font);
        QTextLayout layout(text, font);
        QTextOption wrap;
        // A single word wider than the row is broken inside the word instead of running past the
        // edge.
        wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(wrap);
        QStringList lines;
        layout.beginLayout();
        QTextLine first = layout.createLine();
        if (first.isValid()) {
            first.setLineWidth(width);
            lines << text.mid(first.textStart(), first.textLength()).trimmed();
            const QString rest = text.mid(first.textStart() + first.textLength()).trimmed();
            if (!rest.isEmpty())
                lines << metrics.elidedText(rest, Qt::ElideRight, width);
        }
        layout.endLayout();
        if (lines.isEmpty())
            lines << text;
        return lines;
    }
};

} // namespace

// The items keep their order for the model's whole life, so a source row is also the entry's
// position in the caller's list.
SearchableListModel::SearchableListModel(QList<SearchableListItem> items, QObject *parent)
    : QAbstractListModel(parent)
    , m_items(std::move(items))
{
}

int SearchableListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is an entry, and entries have no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant SearchableListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return QVariant();
    const SearchableListItem &item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    // The tooltip gives the whole label, which the row may show cut.
    case Qt::ToolTipRole:
        return item.label;
    case ExtraSearchRole:
        return item.extraSearchText;
    case MarkedRole:
        return item.marked;
    default:
        return QVariant();
    }
}

// Keeps the query as typed for query() and a normalised needle for the filter, so "  Caf " is
// stored once as "caf" and not worked out again for each row. The needle must be set before
// invalidateFilter(), which has the rows tested against it.
void SearchFilterModel::setQuery(const QString &query)
{
    m_query = query;
    m_needle = query.trimmed().toLower();
    invalidateFilter();
}

namespace {

// The needle is matched as one piece, not word by word, and may run over the blank: "ana 1" finds
// label "Ana" with extra text "123", while "123 ana" does not. It must come in already trimmed and
// lower-cased.
bool holdsNeedle(const QString &needle, const QString &label, const QString &extraSearchText)
{
    return needle.isEmpty() || (label + QLatin1Char(' ') + extraSearchText).toLower().contains(needle);
}

} // namespace

// The filter's own test for callers without a model; sharing holdsNeedle() keeps the two in step.
bool SearchFilterModel::matches(const QString &query, const QString &label, const QString &extraSearchText)
{
    return holdsNeedle(query.trimmed().toLower(), label, extraSearchText);
}

bool SearchFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_needle.isEmpty())
        return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    return holdsNeedle(
        m_needle, index.data(Qt::DisplayRole).toString(), index.data(SearchableListModel::ExtraSearchRole).toString());
}

SearchableListDialog::SearchableListDialog(Spec spec, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("searchableListDialog"));
    setWindowTitle(spec.title);
    // The dialog frees itself once closed, so no pointer to it may be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(560);
    resize(560, 480);

    // Only the items are moved out of `spec`; its hint and empty text are still read below.
    m_model = new SearchableListModel(std::move(spec.items), this);
    m_filter = new SearchFilterModel(this);
    m_filter->setSourceModel(m_model);

    auto *layout = new QVBoxLayout(this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchBox"));
    dialog_rules::notInput(m_search);
    m_search->setPlaceholderText(spec.searchHint);
    m_search->setClearButtonEnabled(true);
    m_search->addAction(material_icons::icon(QStringLiteral("search"), palette().color(QPalette::PlaceholderText), 18),
        QLineEdit::LeadingPosition);
    // Focus stays in the search box, so the keys that move through the list are caught there, in
    // eventFilter().
    m_search->installEventFilter(this);
    layout->addWidget(m_search);

    m_stack = new QStackedWidget(this);
    m_list = new QListView(m_stack);
    m_list->setObjectName(QStringLiteral("optionList"));
    m_list->setModel(m_filter);
    m_list->setItemDelegate(new ItemDelegate(m_list));
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are one or two lines high, so the view has to ask for the size of each.
    m_list->setUniformItemSizes(false);
    m_list->setWordWrap(true);
    m_empty = new QLabel(spec.emptyText, m_stack);
    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_empty);
    layout->addWidget(m_stack, 1);

    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Buttons in a QDialog are auto-default, and Enter could otherwise press this one.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(cancel, 0, Qt::AlignRight);

    connect(m_search, &QLineEdit::textChanged, this, &SearchableListDialog::refilter);
    connect(m_list, &QListView::clicked, this, &SearchableListDialog::pick);
    connect(m_list, &QListView::activated, this, &SearchableListDialog::pick);
    // No textChanged has come yet, so this first call picks the list or the empty text and sets
    // the current row.
    refilter(QString());
    m_search->setFocus();
}

void SearchableListDialog::refilter(const QString &text)
{
    m_filter->setQuery(text);
    const bool empty = m_filter->rowCount() == 0;
    // The cast gives both branches of the conditional one common type.
    m_stack->setCurrentWidget(empty ? static_cast<QWidget *>(m_empty) : m_list);
    // Enter in the search box takes the first match unless the user moved.
    if (!empty)
        m_list->setCurrentIndex(m_filter->index(0, 0));
}

QList<int> SearchableListDialog::listedRows() const
{
    QList<int> rows;
    for (int row = 0; row < m_filter->rowCount(); ++row)
        rows << m_filter->mapToSource(m_filter->index(row, 0)).row();
    return rows;
}

bool SearchableListDialog::showsEmptyText() const
{
    return m_stack->currentWidget() == m_empty;
}

// A row outside the filtered list gives an invalid index, which pick() ignores.
void SearchableListDialog::pickListedRow(int row)
{
    pick(m_filter->index(row, 0));
}

// Expects an index of the filter model, not of the source. If the filter leaves source rows 2 and
// 5, picking filtered row 1 stores 5. m_picked must be set before accept(), which runs done().
void SearchableListDialog::pick(const QModelIndex &proxyIndex)
{
    if (!proxyIndex.isValid())
        return;
    m_picked = m_filter->mapToSource(proxyIndex).row();
    accept();
}

// Returning true keeps a key from the search box; keys not handled here go on to it, so typing
// still works.
bool SearchableListDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const int rows = m_filter->rowCount();
        const int current = m_list->currentIndex().isValid() ? m_list->currentIndex().row() : -1;
        switch (key->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up:
        case Qt::Key_PageDown:
        case Qt::Key_PageUp: {
            if (rows == 0)
                return true;
            const int step = (key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp) ? 8 : 1;
            const int sign = (key->key() == Qt::Key_Down || key->key() == Qt::Key_PageDown) ? 1 : -1;
            // Moves stop at the ends without wrapping. With 20 rows, Page Down from 15 gives 23,
            // held to 19, and Page Up from 3 gives -5, held to 0. With no current row, Down goes
            // from -1 to 0.
            const int next = std::clamp(current + sign * step, 0, rows - 1);
            m_list->setCurrentIndex(m_filter->index(next, 0));
            m_list->scrollTo(m_list->currentIndex());
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (current >= 0)
                pick(m_filter->index(current, 0));
            // Enter is consumed even when nothing matches, so it does not reach the dialog's own
            // Enter handling.
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Both accept() and reject() end here. Any result but Accepted leaves the shared answer empty.
void SearchableListDialog::done(int result)
{
    if (result == QDialog::Accepted)
        *m_answer = m_picked;
    QDialog::done(result);
}

QCoro::Task<std::optional<int>> SearchableListDialog::choose(QWidget *parent, Spec spec)
{
    auto *dialog = new SearchableListDialog(std::move(spec), parent);
    // Taken before the wait, because the dialog may be gone afterwards; from then on only this
    // shared value is read. If done() never wrote to it, it is still none.
    const std::shared_ptr<std::optional<int>> answer = dialog->m_answer;
    co_await openAndWait(dialog);
    co_return *answer;
}
