/*
 * Reshapes decoded reply bodies into the few forms the callers work with. The page forms lean on
 * two builders: onePage, which fills in paging numbers for a bare list, and pageWithEmptyMeta,
 * which leaves "meta" and "links" empty. Each form takes the body by const reference and returns a
 * value of its own, so the caller's body is never changed. A body of the wrong type is wrapped,
 * replaced by something empty or refused with an exception, depending on the form.
 */
#include "data/reply_forms.h"

#include "data/json_cast.h"

namespace {

Json onePage(Json list, int page)
{
    // Read before the list is moved into the result, since a moved-from list no longer tells its
    // size.
    const auto total = list.size();
    Json meta = Json::object();
    meta["current_page"] = page;
    meta["last_page"] = 1;
    meta["total"] = total;
    Json result = Json::object();
    result["data"] = std::move(list);
    result["meta"] = std::move(meta);
    return result;
}

Json pageWithEmptyMeta(Json data)
{
    Json result = Json::object();
    result["data"] = std::move(data);
    result["meta"] = Json::object();
    result["links"] = Json::object();
    return result;
}

} // namespace

Json rawBody(const Json &body)
{
    return body;
}

Json objectBody(const Json &body)
{
    if (!body.is_object())
        throw TypeFailure(QStringLiteral("Expected an object, got ") + jsonTypeName(body));
    return body;
}

Json objectOrEmpty(const Json &body)
{
    return body.is_object() ? body : Json::object();
}

Json objectOrWrapped(const Json &body)
{
    if (body.is_object())
        return body;
    Json wrapped = Json::object();
    wrapped["data"] = body;
    return wrapped;
}

Json listOrDataList(const Json &body)
{
    if (body.is_array())
        return body;
    const Json &data = valueAt(body, "data");
    if (data.is_array())
        return data;
    return Json::array();
}

Json wrappedPage(const Json &body, const WrappedPageOptions &options)
{
    if (body.is_object())
        return body;
    Json list;
    if (body.is_array()) {
        list = body;
    } else if (options.other == WrappedPageOptions::Other::EmptyPage) {
        list = Json::array();
    } else {
        throw TypeFailure(QStringLiteral("Expected an object or a list, got ") + jsonTypeName(body));
    }
    // Objects have already returned unchanged, so page, perPage and addLinks affect only a page
    // built here.
    Json page = onePage(std::move(list), options.page);
    if (options.perPage)
        page["meta"]["per_page"] = *options.perPage;
    if (options.addLinks) {
        Json links = Json::object();
        links["first"] = nullptr;
        links["last"] = nullptr;
        links["prev"] = nullptr;
        links["next"] = nullptr;
        page["links"] = std::move(links);
    }
    return page;
}

Json splitPage(const Json &body)
{
    if (body.is_object()) {
        if (const Json *data = findValue(body, "data")) {
            Json result = Json::object();
            result["data"] = *data;
            // The "data" stays inside "meta" as well: {"data": [1], "total": 9} gives "meta"
            // {"data": [1], "total": 9}.
            result["meta"] = body;
            return result;
        }
    } else if (body.is_array()) {
        return onePage(body, 1);
    }
    // An object without "data" falls through to here too and gives page 1 with a total of 0.
    return onePage(Json::array(), 1);
}

Json normalisedBody(const Json &body)
{
    return normalizeJson(body);
}

Json normalisedPage(const Json &body)
{
    // The type tests below look at the normalised value, not at the body as received.
    Json normalised = normalizeJson(body);
    if (normalised.is_object())
        return asStringKeyedMap(normalised);
    if (normalised.is_array())
        return pageWithEmptyMeta(std::move(normalised));
    return pageWithEmptyMeta(Json::array());
}

Json guardedPage(const Json &body)
{
    if (body.is_object())
        return body;
    // Unlike normalisedPage, this keeps a body that is not a list: a null body gives "data": null.
    return pageWithEmptyMeta(body);
}

Json emptyGuardedPage()
{
    return pageWithEmptyMeta(Json::array());
}

Json recordUnwrap(const Json &body, std::string_view recordKey)
{
    // The walk moves a pointer through the body and copies only the value it ends on.
    const Json *current = &body;
    // {"data": [{"id": 7}]} with recordKey "venta" goes to the list, then to its element, and
    // stops there because none of the three keys is present. A list that is empty or has several
    // elements ends the walk and is returned whole.
    for (int step = 0; step < 8; ++step) {
        if (current->is_array() && current->size() == 1) {
            current = &current->front();
            continue;
        }
        if (current->is_object()) {
            // A "data" holding a one-element list is present, so it is taken
            // here and its element is reached by the list step that follows.
            const Json &next
                = firstPresent(*current, { std::string_view("data"), recordKey, std::string_view("result") });
            if (!next.is_null()) {
                current = &next;
                continue;
            }
        }
        break;
    }
    return *current;
}

void status200Only(int status)
{
    // Other 2xx statuses, such as 201 and 204, raise as well.
    if (status != 200)
        throw PlainError(QStringLiteral("Error HTTP ") + QString::number(status));
}
