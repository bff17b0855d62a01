// A paged list on screen: the filters panel with its search field, the rows
// of the page as a table on wide windows and as cards on narrow ones (one
// model, one delegate: never a widget per row), the empty text, a busy
// overlay while a page loads (after its first moment), and the footer with
// the total and the paging arrows. The view owns its PagedListState and its JsonTableModel; a page is
// fetched through the fetch function the screen gives, and only the latest
// fetch is applied. Switching between table and cards keeps the page, the
// filters and the first row in sight.
//
// The frame owns the search field's behaviour (each change, a pause or Enter
// loads page 1 with the text as it is; any load takes the field's current
// text), the commands "Actualizar" (F5, off while a page loads) and "Buscar"
// (Ctrl+F, to the search field), and the row actions as QActions on the
// selected row: Enter or a double click runs the Open action, Supr the
// Delete action, and the context menu lists them all.
#pragma once

#include "ui/frames/json_table_model.h"
#include "ui/frames/paged_list_state.h"
#include "ui/frames/row_actions.h"

#include <QHash>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class CardDelegate;
class FiltersPanel;
class LatestLoader;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QStackedWidget;
class QTableView;
class QTimer;
class QToolButton;
class RowActionsDelegate;
class WidthSwitch;

// The look of a list's heading row and footer, which a view's options and a
// module's list description both carry.
struct ListBars {
    // The colour of the table's heading row and of the footer: the
    // style's own (Plain), the theme's main colour (Primary) or its
    // secondary colour (Secondary), each with the text colour on it, or,
    // for the heading row only, the brand's indigo with white text in
    // either theme (Brand). A tinted footer is a bar across the list's
    // width, its texts and arrows in the colour on it.
    enum class Tint { Plain, Primary, Secondary, Brand };
    Tint headerTint = Tint::Plain;
    Tint footerTint = Tint::Plain;
    // The column headings in bold on a plain heading row (a tinted one
    // is bold already).
    bool boldHeadings = false;
    // The pager in the middle of the footer rather than at its end.
    bool pagerInMiddle = false;
    // Narrower than this (none when 0), or under the cards with
    // `stackFooterOnCards`, the footer stands in rows: the total in bold,
    // and under it what the screen put beside it and the pager, centred.
    int stackFooterBelow = 0;
    // Which views show the footer (the total and the pager): none
    // (false), or the table and, with `footerOnCards`, the cards; with
    // `footerWithoutRows` off, a page without rows shows none.
    bool footer = true;
    bool footerOnCards = true;
    bool footerWithoutRows = true;
};

class PagedListView : public QWidget {
    Q_OBJECT
public:
    enum class SearchTrigger {
        EachChange, // every change of the text loads page 1 at once
        Debounced, // a change loads page 1 once the text rested `searchDelayMs`; Enter at once
        Enter, // only Enter loads
        Local, // every change narrows the rows loaded (setLocalFilter), with no request
    };

    struct Texts {
        QString searchHint; // the search field's placeholder; no field when empty
        QString emptyText = QStringLiteral("No hay registros");
        // The toast of a failed load: this prefix and the failure's text.
        QString failurePrefix = QStringLiteral("Error al cargar: ");
        // When set, the whole toast of a failed load instead (a list that
        // words its failures by a rule of its own).
        std::function<QString(const std::exception_ptr &failure)> failureText = {};
        // The footer's total: "Total: " + total + " " + noun.
        QString totalNoun;
    };

    struct Options : ListBars {
        PagedListState::Options state;
        Texts texts;
        SearchTrigger search = SearchTrigger::EachChange;
        // With the Enter trigger: every load (the pager's, "Actualizar") takes
        // the text last submitted rather than the text as it stands.
        bool searchAsSubmitted = false;
        int searchDelayMs = 350;
        int searchWidth = 300; // the search field's width in the filters' row
        int wideWidth = 800; // table from here on, cards below
        // The filters' row from this width of the panel on; by default the
        // table's width less the list's side margins, so that the filters
        // and the rows change together.
        int filtersWideWidth = -1;
        int actionsColumn = -1; // the model column that shows the row actions
        // With an actions column, the column that takes the width the others
        // leave (the actions keep only what their buttons need); -1: the
        // first one headed by a name ("Nombre", "Cliente", "Item", ...), else
        // the first that is not the number.
        int stretchColumn = -1;
        bool alwaysShowScrollBars = false; // the table's bars stay even when all fits
        bool cardActionsMenu = false; // a card's actions behind one three-dot button
        // Narrow: the search field stays in sight with the filters panel's
        // filter-list button beside it (FiltersPanel::useOptionsLayout).
        bool narrowOptions = false;
        // The paging arrows stay off while a page loads.
        bool pagerIdle = false;
        // Wide, a page without rows shows the table's heading alone rather
        // than the empty text.
        bool tableWhenEmpty = false;
        // Arrows: the total, then "N / M" between the previous and next
        // arrows. FirstToLast: the total, then, centred, "Página N de M"
        // between first and previous, and next and last; a page without rows
        // shows neither.
        enum class Pager { Arrows, FirstToLast };
        Pager pager = Pager::Arrows;
        // The heading row's and the footer's look (ListBars), and the
        // footer in rows under the cards as well as below `stackFooterBelow`.
        bool stackFooterOnCards = false;
        // The cards drawn as the rows of one card, divided by thin lines,
        // each with its commands at its end (CardDelegate::setRowsLook).
        bool cardsAsRows = false;
        // The pager's tooltips.
        QString previousTip = QStringLiteral("Página anterior");
        QString nextTip = QStringLiteral("Página siguiente");
    };

    // Gets the request of a page and gives its reply body. It must hold what
    // it needs by value (a free coroutine taking the service's shared
    // pointer): the view may be gone before it ends.
    using Fetch = std::function<QCoro::Task<Json>(ListRequest request)>;

    PagedListView(QList<JsonColumn> columns, Options options, Fetch fetch, QWidget *parent = nullptr);
    ~PagedListView() override;

    PagedListState &state() { return m_state; }
    const PagedListState &state() const { return m_state; }
    JsonTableModel *model() const { return m_model; }
    FiltersPanel *filtersPanel() const { return m_filters; }
    QLineEdit *searchField() const { return m_search; }
    QTableView *table() const { return m_table; }
    QListView *cards() const { return m_cards; }
    CardDelegate *cardDelegate() const { return m_cardDelegate; }
    // A card's click that a control drawn on it took (an action icon, a
    // menu button) does not also open the record: a screen whose own card
    // delegate takes a click calls this from that click.
    void ignoreNextCardClick() { m_ignoreCardClick = true; }
    RowActionsDelegate *actionsDelegate() const { return m_actionsDelegate; }
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }
    // The FirstToLast pager's outer buttons (none with the arrows alone).
    QToolButton *firstButton() const { return m_first; }
    QToolButton *lastButton() const { return m_last; }
    QWidget *footer() const { return m_footer; }
    // The pager's row of the footer (its arrows and page).
    QWidget *pager() const { return m_pager; }
    // Whether the footer stands in two rows now (Options::stackFooterBelow).
    bool footerStacked() const;
    QLabel *totalLabel() const { return m_totalLabel; }
    QLabel *pageLabel() const { return m_pageLabel; }
    QLabel *emptyLabel() const { return m_empty; }
    // Puts a control of the screen's own in the footer, after the total.
    void addFooterWidget(QWidget *widget);
    // Puts a part of the screen's own between the filters and the rows (a
    // heading line of the table).
    void addAboveRows(QWidget *widget);
    // Shown while a load has run for longer than veilDelayMs.
    QWidget *busyOverlay() const { return m_overlay; }
    static constexpr int veilDelayMs = 150;
    bool isBusy() const;
    bool showsCards() const;
    // Auto: table from `wideWidth` on, cards below; Cards or Table at any width.
    enum class ViewMode { Auto, Cards, Table };
    void setViewMode(ViewMode mode);
    ViewMode viewMode() const { return m_viewMode; }

    void setRowActions(QList<RowAction> actions);
    // The row actions as QActions (in their order) acting on the selected
    // row, enabled when offered on it.
    const QList<QAction *> &rowActionList() const { return m_rowQActions; }
    QAction *rowAction(const QString &text) const;
    // What an action's `offered` answers changed (it depends on the screen's
    // own state): the actions of the selected row and the drawn icons follow.
    void refreshRowActions();
    // Commands that a screen draws on the row itself (a button in a cell)
    // rather than among the row actions: offered in the row's menu of the
    // table too, after the row actions, so that the keyboard reaches them.
    void setTableMenuActions(QList<RowAction> actions);
    // The menu of a card's commands where the screen draws its own cards
    // with commands of their own: opened at `globalPos` for `row` by a right
    // click, the Menu key or Shift+F10 on the cards (else the row actions'),
    // and given back (null when the card has none).
    using CardsMenu = std::function<QMenu *(int row, const QPoint &globalPos)>;
    void setCardsMenu(CardsMenu menu) { m_cardsMenu = std::move(menu); }
    // Opens the current row's commands at that row, as the Menu key and
    // Shift+F10 do in the table and the cards (the first row when none is
    // current).
    void openRowMenu();
    // Selects a row (for the keyboard and for tests).
    void selectRow(int row);
    int selectedRow() const;
    // "Actualizar" (F5): loads the page shown again; off while a page loads.
    QAction *refreshAction() const { return m_refresh; }
    // "Buscar" (Ctrl+F): to the search field; none without one.
    QAction *searchAction() const { return m_find; }
    // Shows `record` (one just created) on the next page applied: selected
    // where the page holds it, else above the page's rows, tinted, so the
    // user sees it whatever page it landed on; a later load drops it.
    void showRecord(Json record);
    // Shows only the rows of the page that `accepts` passes (none: every
    // row), without a request; the total and the pages stay the backend's.
    void setLocalFilter(std::function<bool(const Json &record)> accepts);
    // Applies the local filter again (its criteria changed).
    void refilter();
    // Stores the filter and loads page 1.
    void setFilter(const QString &key, const QString &value);
    // Loads a page (counted from 1) with the current search and filters; the
    // returned task ends once the reply was applied or dropped.
    QCoro::Task<void> load(int page);
    QCoro::Task<void> reload() { return load(m_state.page()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // A double click or Enter on a row of the table, a click on a card.
    void rowActivated(int row, const Json &record);
    // A page was applied (or a load failed and the former page stays).
    void pageShown();

private:
    void showPage();
    std::vector<Json> visibleRows() const;
    void syncPager();
    void applyWidth();
    void syncFooter();
    void stackFooter();
    // The card of rows as tall as its rows.
    void fitRowsCard();
    // The columns in the table's width: the row commands whole, the name
    // column taking the room left or giving way first (`keep`: a column just
    // resized, kept as it is).
    void fitColumns(int keep = -1);
    void runAction(int action, int row);
    void activate(int row);
    void syncRowActions();
    // `byKey`: its first command is the active one, for the arrows and Enter.
    void openContextMenu(QWidget *view, const QPoint &pos, bool byKey = false);
    bool opensRowMenu(QObject *watched, QEvent *event);
    int firstVisibleRow() const;

    Options m_options;
    ViewMode m_viewMode = ViewMode::Auto;
    PagedListState m_state;
    Fetch m_fetch;
    std::function<bool(const Json &)> m_localFilter;
    CardsMenu m_cardsMenu;
    QList<RowAction> m_rowActions;
    QList<QAction *> m_rowQActions;
    QList<RowAction> m_tableMenuActions;
    QAction *m_refresh;
    QAction *m_find = nullptr;
    std::optional<Json> m_shown;
    JsonTableModel *m_model;
    LatestLoader *m_loader;
    WidthSwitch *m_widths;
    FiltersPanel *m_filters;
    QLineEdit *m_search = nullptr;
    QTimer *m_debounce;
    QTimer *m_veilDelay;
    QStackedWidget *m_pages;
    QTableView *m_table;
    int m_stretch = -1; // the column fitColumns widens, none without an actions column
    QHash<int, int> m_bases; // each column's width as the screen or the user set it
    bool m_fitting = false;
    QListView *m_cards;
    QWidget *m_cardsPage; // the cards' page of the stack: the cards, or the card of rows and the room under it
    CardDelegate *m_cardDelegate;
    bool m_ignoreCardClick = false;
    RowActionsDelegate *m_actionsDelegate;
    QLabel *m_empty;
    QWidget *m_overlay;
    QLabel *m_totalLabel;
    int m_footerExtras = 0;
    QWidget *m_footer;
    QWidget *m_footerLead;
    QWidget *m_pager;
    WidthSwitch *m_footerWidths = nullptr;
    QToolButton *m_first = nullptr;
    QToolButton *m_previous;
    QLabel *m_pageLabel;
    QToolButton *m_next;
    QToolButton *m_last = nullptr;
};
