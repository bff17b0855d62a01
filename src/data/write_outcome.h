// The one judgement of how a write ended, shared by every write of the
// program (sales, invoices, payments, returns, annulments, deletions,
// supplies, customers, every form): it succeeded, the backend refused it
// (nothing was carried out: a 4xx in the backend's words, or the request
// never left this computer), or its outcome is unknown (it may have been
// carried out: a time-out after sending, a connection closed or reset
// before the reply, a reply cut off or unreadable, a redirect that was not
// followed, a 5xx such as a gateway's 502/503/504). An unknown outcome is
// never told as a failure that invites a retry, and nothing resends it: the
// user is asked to check before trying again.
//
// How to use it: run the write, catch its failure as an exception_ptr and
// ask kindOf(); say refusedText() or unknownText() to the user. A lenient
// call's answer is judged by its status with kindOfStatus().
#pragma once

#include <QString>

#include <exception>

namespace write_outcome {

enum class Kind { Success, Refused, Unknown };

// A null failure is a success. Anything that is not known to have left
// nothing behind is unknown.
Kind kindOf(const std::exception_ptr &failure);
// A lenient call's answer: 2xx success, 4xx refused, anything else unknown.
Kind kindOfStatus(int status);
inline bool isUnknown(const std::exception_ptr &failure)
{
    return kindOf(failure) == Kind::Unknown;
}

// What the user is told of one kind of write whose outcome is unknown: what
// may have happened ("la venta pudo haberse guardado") and where to look
// ("la lista de ventas").
struct Words {
    QString mayHave;
    QString checkIn;
};

// "No llegó la confirmación del servidor y <mayHave>: revisa <checkIn>
// antes de intentarlo de nuevo."
QString unknownText(const Words &words);
// The refusal in the backend's own words (or a fixed sentence by status),
// `fallback` when there are none; never the client's technical words.
QString refusedText(const std::exception_ptr &failure, const QString &fallback);

// The sentence for any end of a write: `success` for a success; the unknown
// sentence; or `refusedPrefix` followed by the refusal's words.
struct Told {
    Kind kind = Kind::Success;
    QString text;
};
Told tell(const std::exception_ptr &failure, const Words &words, const QString &refusedPrefix,
    const QString &refusedFallback, const QString &success = QString());

// The words of a write with nothing more specific to say.
inline const Words savedWords { QStringLiteral("los datos pudieron haberse guardado"), QStringLiteral("la lista") };
inline const Words deletedWords { QStringLiteral("el registro pudo haberse eliminado"), QStringLiteral("la lista") };

} // namespace write_outcome
