// Choosing one entry out of a long list by typing part of it: a search box
// (focused at once, with a clear button) over the entries that match, the
// entries that the opener marks with a check, keyboard navigation (arrows
// move, Enter takes the current entry) and "Cancelar". It answers the
// chosen entry's position in the given list, or none.
#pragma once

#include <QAbstractListModel>
#include <QDialog>
#include <QList>
#include <QSortFilterProxyModel>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;

struct SearchableListItem {
    QString label;
    QString extraSearchText; // searched, never shown
    bool marked = false; // shown with a check mark
};

// The entries as a list model: the label as the display text, the rest in
// the roles below.
class SearchableListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ExtraSearchRole = Qt::UserRole + 1, MarkedRole };

    explicit SearchableListModel(QList<SearchableListItem> items, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<SearchableListItem> m_items;
};

// Keeps the entries whose label, a blank and extra search text, lower-cased,
// contain the query trimmed and lower-cased; an empty query keeps all. The
// order is the source's. Accents and other marks count: "cafe" does not find
// "Café".
class SearchFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setQuery(const QString &query);
    QString query() const { return m_query; }

    static bool matches(const QString &query, const QString &label, const QString &extraSearchText);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_query;
    QString m_needle;
};

class SearchableListDialog : public QDialog {
    Q_OBJECT
public:
    struct Spec {
        QString title;
        QList<SearchableListItem> items;
        QString searchHint;
        QString emptyText;
    };

    SearchableListDialog(Spec spec, QWidget *parent);

    // Opens the dialog on `parent` (read only before the first wait) and
    // waits: the chosen entry's position in spec.items, or none when it was
    // cancelled, dismissed or closed with its parent.
    static QCoro::Task<std::optional<int>> choose(QWidget *parent, Spec spec);

    void done(int result) override;

    QLineEdit *searchBox() const { return m_search; }
    QListView *listView() const { return m_list; }
    // The positions (in spec.items) of the entries listed now, in order.
    QList<int> listedRows() const;
    // Whether the empty text stands in place of the list.
    bool showsEmptyText() const;
    // Takes the entry at this row of the filtered list, as a tap does.
    void pickListedRow(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refilter(const QString &text);
    void pick(const QModelIndex &proxyIndex);

    SearchableListModel *m_model = nullptr;
    SearchFilterModel *m_filter = nullptr;
    QLineEdit *m_search = nullptr;
    QListView *m_list = nullptr;
    QLabel *m_empty = nullptr;
    QStackedWidget *m_stack = nullptr;
    std::optional<int> m_picked;
    std::shared_ptr<std::optional<int>> m_answer = std::make_shared<std::optional<int>>();
};
