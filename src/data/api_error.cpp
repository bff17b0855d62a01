/*
 * Turns a caught failure into the one sentence to show. The exception_ptr overload of
 * apiErrorMessage rethrows to reach the object and hands it to the reference overload, which picks
 * a rule by the object's type. An HTTP failure then goes through bodyMessage, statusMessage and
 * its own message in turn, and the first that yields text wins. generalRule is the last step, for
 * these and for failures that are not HTTP ones.
 */
#include "data/api_error.h"

#include "data/app_error.h"
#include "data/json_cast.h"

#include <optional>

namespace {

// How the HTTP client and the network layer name their own failures inside a
// message: the client's error type, a failed socket, a failed browser request.
bool namesTransportFailure(const QString &text)
{
    const QString lower = text.toLower();
    return lower.contains(HttpError::typeName().toLower()) || lower.contains(QLatin1String("socketexception"))
        || lower.contains(QLatin1String("xmlhttprequest"));
}

// The backend's own words in an error body, when it has any.
std::optional<QString> bodyMessage(const Json &body)
{
    if (!body.is_object())
        return std::nullopt;

    // Held back rather than returned, since "message" and "errors" outrank it. With output "x" and
    // message "No" the result is "No. x"; output alone is used only when neither of the others
    // gives text.
    std::optional<QString> output;
    const Json &outputValue = valueAt(body, "output");
    if (!outputValue.is_null()) {
        const QString text = jsonToText(outputValue).trimmed();
        if (!text.isEmpty())
            output = text;
    }

    const Json &message = valueAt(body, "message");
    if (!message.is_null()) {
        const QString text = jsonToText(message).trimmed();
        if (!text.isEmpty())
            return output ? text + QStringLiteral(". ") + *output : text;
    }

    const Json &errors = valueAt(body, "errors");
    if (errors.is_object()) {
        for (const auto &entry : errors.items()) {
            const Json &value = entry.value();
            if (value.is_array()) {
                // front() needs a non-empty list, so the empty test comes first. Only the first
                // element is looked at: if it is null or blank, the search moves on to the next
                // field.
                if (value.empty() || value.front().is_null())
                    continue;
                const QString text = jsonToText(value.front());
                if (!text.trimmed().isEmpty())
                    return text;
            } else if (value.is_string()) {
                const QString text = jsonToText(value);
                if (!text.trimmed().isEmpty())
                    return text;
            }
        }
    }

    return output;
}

std::optional<QString> statusMessage(std::optional<int> status)
{
    if (!status)
        return std::nullopt;
    switch (*status) {
    case 401:
        return api_error_text::sessionExpired;
    case 403:
        return api_error_text::forbidden;
    case 404:
        return api_error_text::notFound;
    case 422:
        return api_error_text::invalidData;
    default:
        break;
    }
    // Any other status, such as 400 or 409, gives none, which lets httpErrorMessage go on to the
    // failure's own message.
    if (*status >= 500)
        return api_error_text::serverError;
    return std::nullopt;
}

QString generalRule(const QString &printed, const QString &fallback)
{
    // A text that names the HTTP client's type is technical wording, so the caller's fallback
    // replaces it.
    if (printed.toLower().contains(HttpError::typeName().toLower()))
        return fallback;
    if (!printed.trimmed().isEmpty())
        return printed;
    return fallback;
}

QString httpErrorMessage(const HttpError &error, const QString &fallback)
{
    const auto &response = error.response();
    if (response) {
        if (auto text = bodyMessage(response->body))
            return *text;
    }
    if (auto text = statusMessage(error.status()))
        return *text;

    const QString message = error.message().trimmed();
    if (!message.isEmpty()) {
        if (namesTransportFailure(message))
            return api_error_text::connection;
        return message;
    }
    // Reached only with a blank message. HttpError::printed() starts with the type name, so
    // generalRule answers with the fallback here.
    return generalRule(error.printed(), fallback);
}

} // namespace

// The never-sent mark is not a constructor argument of HttpError, so it is copied by hand; without
// that the new failure would look like a request that may have gone out.
WordedRefusal::WordedRefusal(const HttpError &from, QString words)
    : HttpError(from.kind(), from.method(), from.url(), std::move(words), from.response(), from.detail())
{
    if (from.neverSent())
        markNeverSent();
}

std::exception_ptr inItsOwnWords(const std::exception_ptr &error)
{
    if (!error)
        return error;
    try {
        // WordedRefusal derives from HttpError, so its handler has to stand first; an already
        // worded failure goes back as the same pointer.
        std::rethrow_exception(error);
    } catch (const WordedRefusal &) {
        return error;
    } catch (const HttpError &http) {
        if (http.response() && !http.message().trimmed().isEmpty())
            return std::make_exception_ptr(WordedRefusal(http, http.message()));
    } catch (...) {
    }
    return error;
}

QString apiErrorMessage(const std::exception &error, const QString &fallback)
{
    try {
        // The tests run from the most derived type to the least. Were HttpError tried first, the
        // reply body would override the chosen words. A WordedRefusal with blank words falls
        // through and is treated as a plain HttpError.
        if (const auto *worded = dynamic_cast<const WordedRefusal *>(&error)) {
            if (!worded->message().trimmed().isEmpty())
                return worded->message();
        }
        if (const auto *http = dynamic_cast<const HttpError *>(&error))
            return httpErrorMessage(*http, fallback);
        if (const auto *app = dynamic_cast<const AppError *>(&error))
            return generalRule(app->printed(), fallback);
        return generalRule(QString::fromUtf8(error.what()), fallback);
    } catch (...) {
        // Only an allocation failure can land here; the caller still gets a sentence.
        return fallback;
    }
}

QString apiErrorMessage(const std::exception_ptr &error, const QString &fallback)
{
    if (!error)
        return fallback;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return apiErrorMessage(e, fallback);
    } catch (...) {
    }
    // Only objects outside std::exception get here; printedText gives them its fixed text, which
    // is not blank and so is shown instead of the fallback.
    try {
        return generalRule(printedText(error), fallback);
    } catch (...) {
        return fallback;
    }
}
