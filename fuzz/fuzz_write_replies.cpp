// libFuzzer target: arbitrary bytes as the backend's answer to a write, read
// by every reader of such answers: the id of a stored sale, an edit lock's
// grant, a return's refusal and annulment, a customer created from the point
// of sale, a page of the sales list, and the judgement of the write itself.
// Beyond "no crash": nothing but the readers' own data errors comes out, an
// id read back is the one written, a write is refused only by a 4xx, and a
// refusal never shows the client's own technical words.
#include "data/app_error.h"
#include "data/write_outcome.h"
#include "models/ventas_response.h"
#include "screens/devoluciones/devoluciones_state.h"
#include "screens/ventas/pos/crear_cliente_rapido_state.h"
#include "screens/ventas/pos/sale_edit_lock.h"
#include "screens/ventas/pos/sale_requests.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// A reader that finds an answer malformed says so with its own data error,
// which the screen calling it shows as a failed load or save: that is the
// reader's answer. Any other exception escapes and stops the run.
template<typename Read> void readAnswer(Read &&read)
{
    try {
        read();
    } catch (const DataError &) {
    } catch (const TypeFailure &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int status = 100 + (data[0] << 8 | data[1]) % 500;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    const std::optional<Json> parsed = parseJson(bytes);
    const Json body = parsed ? *parsed : Json(bytes.toStdString());

    // The id of a stored sale: whatever it is read from, written back at the
    // top it reads the same.
    readAnswer([&] {
        if (const std::optional<qint64> id = sale_requests::extractVentaId(body)) {
            if (sale_requests::extractVentaId(Json { { "id", *id } }) != id)
                __builtin_trap();
        }
    });
    readAnswer([&] {
        const LockGrant grant = readLockReply(body);
        if (grant.token && readLockReply(Json { { "token", toStd(*grant.token) } }).token != grant.token)
            __builtin_trap();
        if (grant.expiresAt && !grant.expiresAt->isValid())
            __builtin_trap();
    });

    readAnswer([&] { (void)devoluciones::replyError(body); });
    readAnswer([&] {
        const devoluciones::AnularOutcome annulled = devoluciones::anularOk(body);
        if (annulled.message.isEmpty() || annulled.unknown)
            __builtin_trap();
    });
    readAnswer([&] { (void)devoluciones::DevolucionForm::fromStored(7, body); });
    if (body.is_object()) {
        readAnswer([&] { (void)devoluciones::idText(body); });
        readAnswer([&] { (void)devoluciones::estadoText(body); });
        readAnswer([&] { (void)devoluciones::itemsOf(body); });
        readAnswer([&] { (void)devoluciones::anulada(body); });
    }
    readAnswer([&] { (void)pos_cliente_rapido::readCreated(body); });
    readAnswer([&] { (void)VentasResponse::fromJson(body); });

    // The same answer with its status, as a write's failure.
    HttpResponseData response { status, body, bytes, {} };
    const std::exception_ptr failure = std::make_exception_ptr(HttpError(HttpErrorKind::BadResponse,
        QStringLiteral("POST"), QStringLiteral("/api/ventas/store"), QStringLiteral("m"), response));
    const write_outcome::Told told = write_outcome::tell(
        failure, write_outcome::savedWords, QStringLiteral("Error: "), QStringLiteral("No se pudo."));
    if (told.text.isEmpty())
        __builtin_trap();
    if ((told.kind == write_outcome::Kind::Refused) != (status >= 400 && status <= 499))
        __builtin_trap();
    if (told.kind == write_outcome::Kind::Success)
        __builtin_trap();
    // A refusal is told in the backend's words: the client's own technical
    // name may stand in it only as often as the backend wrote it itself.
    if (told.kind == write_outcome::Kind::Refused) {
        const QString name = HttpError::typeName();
        const qsizetype written = std::max(QString::fromUtf8(bytes).count(name),
            QString::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace)).count(name));
        if (told.text.count(name) > written)
            __builtin_trap();
    }
    return 0;
}
