#include "ui/page_focus.h"

#include "ui/date_fields.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/form_view.h"
#include "ui/searchable_select_field.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <climits>

namespace {

constexpr const char *openingProperty = "pageOpensOn";

// The widgets `layout` holds, a nested layout opened in its place, in the
// order they are shown: a grid's and a form's row by row, each row by
// column; a box's along its direction.
void layoutWidgets(QLayout *layout, QList<const QWidget *> &out)
{
    struct Placed {
        int row;
        int column;
        QLayoutItem *item;
    };
    QList<Placed> items;
    const int count = layout->count();
    auto *grid = qobject_cast<QGridLayout *>(layout);
    auto *form = qobject_cast<QFormLayout *>(layout);
    auto *box = qobject_cast<QBoxLayout *>(layout);
    const bool reversed
        = box && (box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop);
    for (int i = 0; i < count; ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (!item)
            continue;
        if (grid) {
            int row = 0;
            int column = 0;
            int rows = 0;
            int columns = 0;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            items << Placed { row, column, item };
        } else if (form) {
            int row = 0;
            QFormLayout::ItemRole role = QFormLayout::LabelRole;
            form->getItemPosition(i, &row, &role);
            items << Placed { row, int(role), item };
        } else {
            items << Placed { 0, reversed ? count - i : i, item };
        }
    }
    std::stable_sort(items.begin(), items.end(),
        [](const Placed &a, const Placed &b) { return a.row != b.row ? a.row < b.row : a.column < b.column; });
    for (const Placed &placed : std::as_const(items)) {
        if (const QWidget *w = placed.item->widget())
            out << w;
        else if (QLayout *inner = placed.item->layout())
            layoutWidgets(inner, out);
    }
}

// Walks a page's widgets: each widget's children that its layout holds in
// the layout's order, in the places of the chain that such children take
// among the others (a tab widget's bar, a scroll area's viewport), which
// keep the chain's order.
class LayoutWalk {
public:
    LayoutWalk(const QWidget *window, const QWidget *extra)
        : m_window(window)
        , m_extra(extra)
    {
        int place = 0;
        for (const QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
            m_place.insert(w, place++);
    }

    // The stops of `w` and everything inside it; `first` the earliest place
    // one of them has in the chain.
    QList<QWidget *> visit(QWidget *w, int &first) const
    {
        QList<QWidget *> out;
        first = INT_MAX;
        if (w == m_extra || page_focus::isTabStop(w, m_window)) {
            out << w;
            first = m_place.value(w, INT_MAX);
        }
        struct Part {
            QList<QWidget *> stops;
            int first;
            qsizetype laidAt;
        };
        QList<Part> parts;
        QList<const QWidget *> laidOut;
        if (w->layout())
            layoutWidgets(w->layout(), laidOut);
        for (QObject *object : w->children()) {
            auto *child = qobject_cast<QWidget *>(object);
            if (!child || child->isWindow())
                continue;
            // What is hidden holds no stop, unless the place asked for is in it.
            if (child->isHidden() && !(m_extra && (child == m_extra || child->isAncestorOf(m_extra))))
                continue;
            int childFirst = INT_MAX;
            QList<QWidget *> stops = visit(child, childFirst);
            if (!stops.isEmpty())
                parts << Part { std::move(stops), childFirst, laidOut.indexOf(child) };
        }
        std::stable_sort(parts.begin(), parts.end(), [](const Part &a, const Part &b) { return a.first < b.first; });
        // The places the laid-out children take, given to them in the layout's order.
        QList<qsizetype> places;
        QList<Part> laid;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (parts.at(i).laidAt >= 0) {
                places << i;
                laid << parts.at(i);
            }
        }
        std::stable_sort(laid.begin(), laid.end(), [](const Part &a, const Part &b) { return a.laidAt < b.laidAt; });
        for (qsizetype k = 0; k < places.size(); ++k)
            parts[places.at(k)] = laid.at(k);
        for (const Part &part : std::as_const(parts)) {
            out += part.stops;
            first = std::min(first, part.first);
        }
        return out;
    }

private:
    const QWidget *m_window;
    const QWidget *m_extra;
    QHash<const QWidget *, int> m_place;
};

const AppBar *barOf(const QWidget *w, const QWidget *page)
{
    for (const QWidget *at = w; at && at != page; at = at->parentWidget()) {
        if (const auto *bar = qobject_cast<const AppBar *>(at))
            return bar;
    }
    return nullptr;
}

// A control that reloads what the page shows or saves it to a file: never
// where a page opens. Known by the command behind it (an app bar's, a tool
// button's own action) or by its words.
bool refreshesOrDownloads(const QWidget *w, const QWidget *page)
{
    const AppBar *bar = barOf(w, page);
    const QAction *command = bar ? bar->commandOf(w) : nullptr;
    if (!command) {
        if (const auto *tool = qobject_cast<const QToolButton *>(w))
            command = tool->defaultAction();
    }
    if (command) {
        const QString icon = AppBar::iconNameOf(command);
        if (command->objectName() == QLatin1String("actualizar") || icon == QLatin1String("refresh")
            || icon.contains(QLatin1String("download")))
            return true;
    }
    const auto *button = qobject_cast<const QAbstractButton *>(w);
    if (!button)
        return false;
    const QString words = button->text().isEmpty() ? button->toolTip() : button->text();
    for (const char *verb : { "Actualizar", "Refrescar", "Recargar", "Descargar" }) {
        if (words.startsWith(QLatin1String(verb), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The control a page opens on among its stops (page_focus::openingControl).
QWidget *openingAmong(const QList<QWidget *> &stops, const QWidget *page)
{
    QList<QWidget *> own;
    QList<QWidget *> bars;
    for (QWidget *w : stops)
        (barOf(w, page) ? bars : own) << w;
    for (QWidget *w : stops) {
        if (page_focus::isMarkedOpening(w))
            return w;
    }
    for (QWidget *w : std::as_const(own)) {
        if (page_focus::isField(w))
            return w;
    }
    for (QWidget *w : std::as_const(own)) {
        if (!qobject_cast<const QScrollArea *>(w) && !refreshesOrDownloads(w, page))
            return w;
    }
    for (QWidget *w : std::as_const(bars)) {
        if (!refreshesOrDownloads(w, page))
            return w;
    }
    return nullptr;
}

} // namespace

namespace page_focus {

bool isTabStop(const QWidget *w, const QWidget *window)
{
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() && w->isEnabled()
        && w->isVisibleTo(window);
}

bool isField(const QWidget *w)
{
    if (!w)
        return false;
    // A calendar's month and year controls move the calendar; they hold no
    // value of the form.
    for (const QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (qobject_cast<const QCalendarWidget *>(p))
            return false;
    }
    if (const auto *line = qobject_cast<const QLineEdit *>(w))
        return !line->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return !plain->isReadOnly();
    if (const auto *rich = qobject_cast<const QTextEdit *>(w))
        return !rich->isReadOnly();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
        return !spin->isReadOnly();
    const QWidget *parent = w->parentWidget();
    if (parent && (qobject_cast<const DateField *>(parent) || qobject_cast<const DateRangeField *>(parent)))
        return true;
    if (qobject_cast<const QComboBox *>(w) || qobject_cast<const SearchableSelectFieldBase *>(w))
        return true;
    // Whatever a form holds as one of its fields (a date on a button of its
    // own, a choice of chips).
    for (const QWidget *at = parent; at; at = at->parentWidget()) {
        if (const auto *form = qobject_cast<const FormView *>(at)) {
            for (const QString &key : form->keys()) {
                const QWidget *field = form->field(key);
                if (field && (field == w || field->isAncestorOf(w)))
                    return true;
            }
            return false;
        }
    }
    return false;
}

bool isInAppBar(const QWidget *w, const QWidget *page)
{
    return barOf(w, page) != nullptr;
}

QList<QWidget *> stopsInLayoutOrder(const QWidget *page, const QWidget *extra)
{
    if (!page)
        return {};
    const QWidget *window = page->window();
    if (extra && extra != page && !page->isAncestorOf(extra))
        extra = nullptr;
    int first = INT_MAX;
    QList<QWidget *> stops = LayoutWalk(window, extra).visit(const_cast<QWidget *>(page), first);
    // The page itself is a stop only as the place asked for.
    if (!stops.isEmpty() && stops.first() == page && page != extra)
        stops.removeFirst();
    return stops;
}

QWidget *openingControl(const QWidget *page)
{
    return openingAmong(stopsInLayoutOrder(page), page);
}

QList<QWidget *> tabCycle(const QWidget *page, const QWidget *extra, const QWidget *anchor)
{
    const QList<QWidget *> stops = stopsInLayoutOrder(page, extra);
    QList<QWidget *> own;
    QList<QWidget *> bars;
    for (QWidget *w : stops)
        (isInAppBar(w, page) ? bars : own) << w;
    QList<QWidget *> plain = stops;
    if (extra && extra != page && !isTabStop(extra, page->window()))
        plain.removeOne(const_cast<QWidget *>(extra));
    const QWidget *from
        = anchor && stops.contains(anchor) && isTabStop(anchor, page->window()) ? anchor : openingAmong(plain, page);
    if (const qsizetype at = own.indexOf(from); at > 0)
        return own.mid(at) + own.mid(0, at) + bars;
    // A page that opens on its app bar: from there round the bar, then the
    // page's own controls.
    if (const qsizetype at = bars.indexOf(from); at >= 0)
        return bars.mid(at) + own + bars.mid(0, at);
    return own + bars;
}

void markOpening(QWidget *control)
{
    if (control)
        control->setProperty(openingProperty, true);
}

bool isMarkedOpening(const QWidget *control)
{
    return control && control->property(openingProperty).toBool();
}

} // namespace page_focus
