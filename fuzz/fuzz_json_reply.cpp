// libFuzzer target: arbitrary bytes as a backend reply, through the parser,
// the loose-JSON functions, every reply form and the error sentence. Beyond
// "no crash", a parsed value must print and parse back to itself.
#include "core/user.h"
#include "data/api_error.h"
#include "data/app_error.h"
#include "data/date_format.h"
#include "data/formatters.h"
#include "data/json_cast.h"
#include "data/reply_forms.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

std::size_t depthOf(const Json &value)
{
    if (!value.is_structured())
        return 0;
    std::size_t deepest = 0;
    for (const Json &child : value)
        deepest = std::max(deepest, depthOf(child));
    return deepest + 1;
}

void throughReplyForms(const Json &body)
{
    (void)normalizeJson(body);
    (void)asDynamicList(body);
    try {
        (void)asStringKeyedMap(body);
    } catch (const ArgumentFailure &) {
    }
    try {
        (void)objectBody(body);
    } catch (const TypeFailure &) {
    }
    (void)objectOrEmpty(body);
    (void)objectOrWrapped(body);
    (void)listOrDataList(body);
    (void)wrappedPage(body);
    try {
        WrappedPageOptions options;
        options.other = WrappedPageOptions::Other::Fail;
        options.perPage = 20;
        options.addLinks = true;
        (void)wrappedPage(body, options);
    } catch (const TypeFailure &) {
    }
    (void)splitPage(body);
    (void)normalisedBody(body);
    (void)normalisedPage(body);
    (void)guardedPage(body);
    (void)recordUnwrap(body, "empleado");
    try {
        (void)modelList(
            body, [](const Json &element) { return readInt(valueAt(element, "id")); }, QStringLiteral("x"));
    } catch (const PlainError &) {
    } catch (const TypeFailure &) {
    }
    (void)Formatters::formatMoney(body);
    (void)Formatters::formatQty(body);
    (void)readBool(body);
    (void)parseBackendDateTime(body);
}

// Our builder must give what nlohmann's own parser gives, key order
// included, except that it refuses nesting past maxJsonDepth.
void checkAgainstReference(const QByteArray &bytes, const std::optional<Json> &parsed)
{
    const Json reference = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (parsed) {
        if (reference.is_discarded() || dumpJson(reference) != dumpJson(*parsed))
            __builtin_trap();
        const std::optional<Json> again = parseJson(dumpJson(*parsed));
        if (!again || !(*again == *parsed))
            __builtin_trap();
    } else if (!reference.is_discarded() && depthOf(reference) <= maxJsonDepth) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<Json> parsed = parseJson(bytes);
    // A raw NUL byte is never JSON (not even inside a string, where control
    // characters must be escaped), but nlohmann's parser ends its input at
    // the first one and may accept what came before: it is no reference then.
    if (bytes.contains('\0')) {
        if (parsed)
            __builtin_trap();
    } else {
        checkAgainstReference(bytes, parsed);
    }
    // A reply that is not JSON reaches the forms as its text.
    const Json body = parsed ? *parsed : Json(bytes.toStdString());
    throughReplyForms(body);

    // A stored or signed-in user record: only the reader's own data error may come out.
    try {
        (void)User::fromJson(body);
        if (body.is_object() && body.contains("user"))
            (void)User::fromJson(body["user"]);
    } catch (const AppError &) {
    }

    static const int statuses[] = { 0, 400, 401, 403, 404, 409, 422, 500 };
    HttpResponseData response;
    response.status = statuses[size % std::size(statuses)];
    response.body = body;
    response.raw = bytes;
    const QString text = QString::fromUtf8(bytes);
    const HttpError error(response.status ? HttpErrorKind::BadResponse : HttpErrorKind::ConnectionError,
        QStringLiteral("GET"), QStringLiteral("/api/x"), text,
        response.status ? std::optional(response) : std::nullopt);
    if (apiErrorMessage(std::make_exception_ptr(error), QStringLiteral("fallback")).isEmpty())
        __builtin_trap();
    (void)apiErrorMessage(PlainError(text), QStringLiteral("fallback"));

    (void)parseBackendDateTime(text);
    (void)parseDoubleText(text);
    (void)parseIntText(text);
    (void)Formatters::formatNumber(-1234.565, text);
    return 0;
}
