// The named forms by which a service method turns a decoded reply body into
// its result. Each service method names one; they live here so that no
// service re-implements a paging or unwrapping rule of its own. The forms
// that guard a whole call (guardedPage, emptyOnFailure) also come as
// coroutine helpers that catch every failure of the awaited call.
#pragma once

#include "data/app_error.h"
#include "data/json.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <concepts>
#include <functional>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

// The body unchanged, whatever its JSON type.
Json rawBody(const Json &body);

// The body, which must be an object; anything else raises TypeFailure.
Json objectBody(const Json &body);

// The body when it is an object, else an empty object.
Json objectOrEmpty(const Json &body);

// The body when it is an object, else {"data": body}.
Json objectOrWrapped(const Json &body);

// A list body, or an object's "data" when that is a list; else an empty list.
Json listOrDataList(const Json &body);

struct WrappedPageOptions {
    // What a body that is neither an object nor a list becomes.
    enum class Other { EmptyPage, Fail };

    int page = 1; // "current_page" of a page built from a bare list
    std::optional<int> perPage; // added to "meta" as "per_page" when given
    bool addLinks = false; // add "links" {"first", "last", "prev", "next"}, all null
    Other other = Other::EmptyPage;
};

// An object unchanged; a list as one page {"data", "meta": {"current_page",
// "last_page": 1, "total"}}; anything else as an empty page or a TypeFailure.
Json wrappedPage(const Json &body, const WrappedPageOptions &options = {});

// An object with "data" becomes {"data": its data, "meta": the whole body}, so
// top-level paging keys read as meta; a list becomes one page; anything else
// (an object without "data" too) an empty page.
Json splitPage(const Json &body);

// normalizeJson of the body, of whatever type.
Json normalisedBody(const Json &body);

// The normalised body: an object as asStringKeyedMap gives it; a list as
// {"data": list, "meta": {}, "links": {}}; anything else over an empty list.
Json normalisedPage(const Json &body);

// An object unchanged; anything else {"data": body, "meta": {}, "links": {}}.
// The call itself is guarded with guardedPageCall.
Json guardedPage(const Json &body);

// {"data": [], "meta": {}, "links": {}}: what a guarded page gives on failure.
Json emptyGuardedPage();

// The record inside a one-record reply, in at most 8 steps: a one-element
// list gives its element; an object gives the first non-null of its "data",
// its recordKey and its "result"; anything else ends the steps. The value
// reached is returned as it is (the caller decides whether it must be an object).
Json recordUnwrap(const Json &body, std::string_view recordKey);

// Exactly status 200, else PlainError "Error HTTP <status>".
void status200Only(int status);

// One model per element of a list body, in order, each read by `reader` from
// the element, which must be an object (else TypeFailure). A body that is not
// a list raises PlainError(message). The model type is what the reader gives,
// or T when named: modelList<Venta>(body, &Venta::fromJson, message).
template<typename T = void, typename Reader>
auto modelList(const Json &body, Reader &&reader, const QString &message)
    -> QList<std::conditional_t<std::is_void_v<T>, std::decay_t<std::invoke_result_t<Reader &, const Json &>>, T>>
{
    using Model = std::conditional_t<std::is_void_v<T>, std::decay_t<std::invoke_result_t<Reader &, const Json &>>, T>;
    if (!body.is_array())
        throw PlainError(message);
    QList<Model> models;
    models.reserve(qsizetype(body.size()));
    for (const Json &element : body) {
        if (!element.is_object())
            throw TypeFailure(QStringLiteral("Expected an object in the list, got ") + jsonTypeName(element));
        models.append(std::invoke(reader, element));
    }
    return models;
}

namespace reply_forms_detail {
template<typename T> struct TaskValue;
template<typename T> struct TaskValue<QCoro::Task<T>> {
    using type = T;
};
}

// Empty on failure: the awaited task's result, or `fallback` when it fails in
// any way (HTTP error, failure of a reply form, anything thrown).
template<typename T, std::convertible_to<T> U> QCoro::Task<T> emptyOnFailure(QCoro::Task<T> task, U fallback)
{
    try {
        co_return co_await std::move(task);
    } catch (...) {
    }
    co_return T(std::move(fallback));
}

// The same for a callable giving the task, so that a failure raised while the
// call is being made is caught too. The callable is kept in this coroutine's
// frame until the task ends, so a lambda's captures stay alive while it runs.
// Name the lambda before awaiting: g++ 12 destroys a capturing lambda twice
// when it is written inline inside a co_await expression
// ("co_await emptyOnFailure([&] {...}, ...)" corrupts the heap).
template<std::invocable F, typename U>
auto emptyOnFailure(F makeTask, U fallback)
    -> QCoro::Task<typename reply_forms_detail::TaskValue<std::invoke_result_t<F &>>::type>
{
    using T = typename reply_forms_detail::TaskValue<std::invoke_result_t<F &>>::type;
    try {
        co_return co_await makeTask();
    } catch (...) {
    }
    co_return T(std::move(fallback));
}

// A guarded page: the awaited body through guardedPage, or the empty guarded
// page when the call fails in any way.
inline QCoro::Task<Json> guardedPageCall(QCoro::Task<Json> body)
{
    try {
        Json value = co_await std::move(body);
        co_return guardedPage(value);
    } catch (...) {
    }
    co_return emptyGuardedPage();
}

template<std::invocable F> QCoro::Task<Json> guardedPageCall(F makeBody)
{
    try {
        Json value = co_await makeBody();
        co_return guardedPage(value);
    } catch (...) {
    }
    co_return emptyGuardedPage();
}
