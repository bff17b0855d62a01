/*
 * Keeps the search, filters and paging of a list, turning them into a request and a reply back
 * into rows. A fetch starts at request(), which cleans what the user chose into a ListRequest;
 * query() turns that into key and value pairs. The reply then goes through apply(), where the
 * configured form shapes the body before rows and paging are read. Setters only record choices, so
 * the rows shown stay those of the last applied reply until the next apply().
 */
#include "ui/frames/paged_list_state.h"

#include "data/app_error.h"
#include "data/json_cast.h"
#include "data/reply_forms.h"

#include <algorithm>
#include <limits>

namespace {

Json plainListPage(const Json &body)
{
    // An object without "data" is not kept: it falls through to the wrapped empty array and reads
    // as no rows.
    if (body.is_object() && isPresent(body, "data"))
        return body;
    return wrappedPage(body.is_array() ? body : Json::array());
}

// The paging keys of a page: in its "meta", else at its top level.
const Json &pagingOf(const Json &page)
{
    const Json &meta = valueAt(page, "meta");
    // A "meta" with neither page key is passed over, even if it holds "total". The result refers
    // into `page`, which must outlive it.
    if (meta.is_object() && (isPresent(meta, "current_page") || isPresent(meta, "last_page")))
        return meta;
    return page;
}

std::optional<qint64> wholeAt(const Json &paging, std::string_view key)
{
    return readInt(valueAt(paging, key));
}

} // namespace

PagedListState::PagedListState()
    : PagedListState(Options())
{
}

PagedListState::PagedListState(Options options)
    : m_options(std::move(options))
{
    // apply() calls the form unchecked, and an empty std::function would throw there.
    if (!m_options.form)
        m_options.form = plainListPage;
}

void PagedListState::setFilter(const QString &key, const QString &value)
{
    // Clearing a filter stores its empty value and keeps its place; request() leaves it out.
    for (auto &entry : m_filters) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    m_filters.append({ key, value });
}

QString PagedListState::filter(const QString &key) const
{
    for (const auto &entry : m_filters) {
        if (entry.first == key)
            return entry.second;
    }
    return QString();
}

QString ListRequest::filter(const QString &key) const
{
    // Holds only the filters request() let through, so one at "all" reads as empty here, while
    // PagedListState::filter returns "all".
    for (const auto &entry : filters) {
        if (entry.first == key)
            return entry.second;
    }
    return QString();
}

std::optional<QString> ListRequest::searchOrNone() const
{
    if (search.isEmpty())
        return std::nullopt;
    return search;
}

Query ListRequest::query(const QString &searchKey, std::optional<int> perPage) const
{
    Query query;
    if (!search.isEmpty() && !searchKey.isEmpty())
        query.append({ searchKey, search });
    for (const auto &[key, value] : filters)
        query.append({ key, value });
    query.append({ QStringLiteral("page"), QString::number(std::max(1, page)) });
    if (perPage)
        query.append({ QStringLiteral("per_page"), QString::number(*perPage) });
    return query;
}

ListRequest PagedListState::request(int page) const
{
    ListRequest request;
    request.page = std::max(1, page);
    request.search = m_search.trimmed();
    request.typedSearch = m_search;
    for (const auto &[key, value] : m_filters) {
        if (!value.isEmpty() && value != m_options.allValue)
            request.filters.append({ key, value });
    }
    return request;
}

Query PagedListState::query(int page) const
{
    return request(page).query(m_options.searchKey, m_options.perPage);
}

void PagedListState::apply(const Json &body, int askedPage)
{
    // The local copy must live to the end, since `data` and `paging` refer into it. Members are
    // assigned only after the last throw.
    const Json page = m_options.form(body);
    const Json &data = valueAt(page, "data");
    std::vector<Json> rows;
    if (data.is_array()) {
        rows.reserve(data.size());
        for (const Json &row : data)
            rows.push_back(row);
    }
    const Json &paging = pagingOf(page);
    auto current = wholeAt(paging, "current_page");
    auto last = wholeAt(paging, "last_page");
    auto total = wholeAt(paging, "total");
    if (m_options.strictPaging && (!current || !last || !total))
        throw DataError(QStringLiteral("La respuesta no trae la paginación completa"));
    // Without strict paging, a reply of 7 rows to page 3 with no paging keys gives page 3, last
    // page 3, total 7.
    const qint64 currentPage = std::max<qint64>(1, current.value_or(askedPage));
    const qint64 lastPage = m_options.lastPageAsSent ? std::max<qint64>(1, last.value_or(currentPage))
                                                     : std::max<qint64>(currentPage, last.value_or(currentPage));
    m_rows = std::move(rows);
    // Capped before the cast, as a larger number would not fit an int.
    m_page = int(std::min<qint64>(currentPage, std::numeric_limits<int>::max()));
    m_lastPage = int(std::min<qint64>(lastPage, std::numeric_limits<int>::max()));
    // Counts m_rows because `rows` was moved from above.
    m_total = std::max<qint64>(0, total.value_or(qint64(m_rows.size())));
}

QString PagedListState::totalText(const QString &noun) const
{
    QString text = QStringLiteral("Total: ") + QString::number(m_total);
    // The list's own word at every count ("Total: 1 mesas"), as each list writes it.
    if (!noun.isEmpty())
        text += QLatin1Char(' ') + noun;
    return text;
}

QString PagedListState::pageText() const
{
    return QString::number(m_page) + QStringLiteral(" / ") + QString::number(m_lastPage);
}
