// A paged list on screen: the filters panel with its search field, the rows
// of the page as a table on wide windows and as cards on narrow ones (one
// model, one delegate: never a widget per row), the empty text, a busy
// overlay while a page loads (after its first moment), and the footer with
// the total and the paging arrows. The view owns its PagedListState and its JsonTableModel; a page is
// fetched through the fetch function the screen gives, and only the latest
// fetch is applied. Switching between table and cards keeps the page, the
// filters and the first row in sight.
#pragma once

#include "ui/frames/json_table_model.h"
#include "ui/frames/paged_list_state.h"
#include "ui/frames/row_actions.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class CardDelegate;
class FiltersPanel;
class LatestLoader;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QTableView;
class QTimer;
class QToolButton;
class RowActionsDelegate;
class WidthSwitch;

class PagedListView : public QWidget {
    Q_OBJECT
public:
    enum class SearchTrigger {
        EachChange, // every change of the text loads page 1 at once
        Debounced, // a change loads page 1 once the text rested `searchDelayMs`; Enter at once
        Enter, // only Enter loads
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

    struct Options {
        PagedListState::Options state;
        Texts texts;
        SearchTrigger search = SearchTrigger::EachChange;
        int searchDelayMs = 350;
        int wideWidth = 800; // table from here on, cards below
        int filtersWideWidth = 800;
        int actionsColumn = -1; // the model column that shows the row actions
        bool alwaysShowScrollBars = false; // the table's bars stay even when all fits
    };

    // Gets the query of a page and gives its reply body. It must hold what it
    // needs by value (a free coroutine taking the service's shared pointer):
    // the view may be gone before it ends.
    using Fetch = std::function<QCoro::Task<Json>(Query query)>;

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
    RowActionsDelegate *actionsDelegate() const { return m_actionsDelegate; }
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }
    QLabel *totalLabel() const { return m_totalLabel; }
    QLabel *pageLabel() const { return m_pageLabel; }
    QLabel *emptyLabel() const { return m_empty; }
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
    // Stores the filter and loads page 1.
    void setFilter(const QString &key, const QString &value);
    // Loads a page (counted from 1) with the current search and filters; the
    // returned task ends once the reply was applied or dropped.
    QCoro::Task<void> load(int page);
    QCoro::Task<void> reload() { return load(m_state.page()); }

signals:
    // A double click or Enter on a row of the table, a click on a card.
    void rowActivated(int row, const Json &record);
    // A page was applied (or a load failed and the former page stays).
    void pageShown();

private:
    void showPage();
    void applyWidth();
    void runAction(int action, int row);
    void openContextMenu(QWidget *view, const QPoint &pos);
    int firstVisibleRow() const;

    Options m_options;
    ViewMode m_viewMode = ViewMode::Auto;
    PagedListState m_state;
    Fetch m_fetch;
    QList<RowAction> m_rowActions;
    JsonTableModel *m_model;
    LatestLoader *m_loader;
    WidthSwitch *m_widths;
    FiltersPanel *m_filters;
    QLineEdit *m_search = nullptr;
    QTimer *m_debounce;
    QTimer *m_veilDelay;
    QStackedWidget *m_pages;
    QTableView *m_table;
    QListView *m_cards;
    CardDelegate *m_cardDelegate;
    RowActionsDelegate *m_actionsDelegate;
    QLabel *m_empty;
    QWidget *m_overlay;
    QLabel *m_totalLabel;
    QToolButton *m_previous;
    QLabel *m_pageLabel;
    QToolButton *m_next;
};
