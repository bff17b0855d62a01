#include "data/write_outcome.h"

#include "data/api_error.h"
#include "data/app_error.h"

namespace write_outcome {

Kind kindOfStatus(int status)
{
    if (status >= 200 && status <= 299)
        return Kind::Success;
    if (status >= 400 && status <= 499)
        return Kind::Refused;
    // A redirect that was not followed, a 5xx (a gateway that lost the
    // backend's answer above all), a 1xx or no status: the write may have
    // been carried out before the answer went wrong.
    return Kind::Unknown;
}

Kind kindOf(const std::exception_ptr &failure)
{
    if (!failure)
        return Kind::Success;
    try {
        std::rethrow_exception(failure);
    } catch (const HttpError &error) {
        if (error.neverSent())
            return Kind::Refused;
        // A status of its own: the answer decides. A 2xx among failures is
        // one whose body could not be read.
        if (const std::optional<int> status = error.status())
            return kindOfStatus(*status) == Kind::Refused ? Kind::Refused : Kind::Unknown;
        return Kind::Unknown;
    } catch (...) {
        // Anything else was raised on the way (the reading of the reply
        // among others): whether the write reached the backend is not known.
    }
    return Kind::Unknown;
}

QString unknownText(const Words &words)
{
    return QStringLiteral("No llegó la confirmación del servidor y ") + words.mayHave + QStringLiteral(": revisa ")
        + words.checkIn + QStringLiteral(" antes de intentarlo de nuevo.");
}

QString refusedText(const std::exception_ptr &failure, const QString &fallback)
{
    return apiErrorMessage(failure, fallback);
}

Told tell(const std::exception_ptr &failure, const Words &words, const QString &refusedPrefix,
    const QString &refusedFallback, const QString &success)
{
    switch (kindOf(failure)) {
    case Kind::Success:
        return { Kind::Success, success };
    case Kind::Refused:
        return { Kind::Refused, refusedPrefix + refusedText(failure, refusedFallback) };
    case Kind::Unknown:
        break;
    }
    return { Kind::Unknown, unknownText(words) };
}

} // namespace write_outcome
