// What a paged list holds without any widget: the search text, the filters,
// the page with its last page and total, and the rows of the page shown. It
// builds the query of a page and applies a reply read through a reply form,
// all or nothing: a reply it cannot read raises and leaves everything as it
// was. Screens keep one and test it with tables.
#pragma once

#include "core/api_request.h"
#include "data/json.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// What a list asks the backend for: the page (from 1), the search text
// trimmed, and the filters that are set (neither empty nor "all"), in the
// order they were first set. A fetch reads what it needs and builds its
// service call from it.
struct ListRequest {
    int page = 1;
    QString search;
    // The search as the user typed it, blanks included: for a backend that
    // takes the text exactly so.
    QString typedSearch;
    QList<QPair<QString, QString>> filters;

    // The filter's value; empty when it is not set.
    QString filter(const QString &key) const;
    // The search, none when blank.
    std::optional<QString> searchOrNone() const;
    // The query of the request: `searchKey` with the search when not blank,
    // the filters, "page", and "per_page" when given.
    Query query(const QString &searchKey, std::optional<int> perPage = std::nullopt) const;
};

class PagedListState {
public:
    struct Options {
        // The query key of the search text (trimmed, sent only when not blank).
        QString searchKey = QStringLiteral("q");
        // "per_page" is sent only when given; else the backend chooses.
        std::optional<int> perPage;
        // Turns the reply body into {"data", "meta"}; the default keeps an
        // object, makes a list one page and anything else an empty page.
        std::function<Json(const Json &)> form;
        // A filter at this value (or empty) is not sent.
        QString allValue = QStringLiteral("all");
        // Missing or non-whole "current_page", "last_page" or "total" raise;
        // when off they become the page asked for, that page and the row count.
        bool strictPaging = true;
        // The last page is shown as the reply gives it, also below the current
        // page (an empty page after a failure reads "2 / 1"); else it is at
        // least the current page.
        bool lastPageAsSent = false;
    };

    PagedListState();
    explicit PagedListState(Options options);

    const Options &options() const { return m_options; }

    // --- what the user chose -------------------------------------------
    const QString &search() const { return m_search; }
    void setSearch(const QString &text) { m_search = text; }
    // In the order first set; setting a key again keeps its place.
    void setFilter(const QString &key, const QString &value);
    QString filter(const QString &key) const;
    const QList<QPair<QString, QString>> &filters() const { return m_filters; }

    // --- the page shown ------------------------------------------------
    int page() const { return m_page; }
    int lastPage() const { return m_lastPage; }
    qint64 total() const { return m_total; }
    const std::vector<Json> &rows() const { return m_rows; }
    bool isEmpty() const { return m_rows.empty(); }
    bool canGoBack() const { return m_page > 1; }
    bool canGoForward() const { return m_page < m_lastPage; }

    // The request for `page` (counted from 1).
    ListRequest request(int page) const;
    // Its query: the search, the filters, "page" and "per_page" when set.
    Query query(int page) const;
    // Reads the reply to a request for `askedPage`; raises DataError when
    // its paging cannot be read (strict) and changes nothing then.
    void apply(const Json &body, int askedPage = 1);

    // The texts of the footer: "Total: 12" and "2 / 5" unless a screen
    // gives its own words.
    QString totalText(const QString &noun = QString()) const;
    QString pageText() const;

private:
    Options m_options;
    QString m_search;
    QList<QPair<QString, QString>> m_filters;
    int m_page = 1;
    int m_lastPage = 1;
    qint64 m_total = 0;
    std::vector<Json> m_rows;
};
