/*
 * Runs the two writes on a stored sale's supplies and turns each outcome into a toast. Each flow
 * goes in stages: a dialog answers, its callback starts the write, and the write's callback starts
 * the reload and the toast. A callback cannot be awaited by the coroutine that launched it, so it
 * leaves the task it started in a shared optional, which that coroutine awaits once the stage is
 * over. Thrown errors and replies outside 2xx both become one exception_ptr before they are
 * worded.
 */
#include "screens/ventas/pos/supplies_actions.h"

#include "core/api_request.h"
#include "core/guarded_launch.h"
#include "data/api_error.h"
#include "data/app_error.h"
#include "data/write_outcome.h"
#include "screens/ventas/pos/seleccionar_insumos_dialog.h"
#include "services/insumos_service.h"
#include "ui/confirm_dialog.h"
#include "ui/toast_service.h"

#include <QWidget>

namespace supplies_actions {

namespace {

    // A lenient reply outside 2xx as the client's failure, so that its message
    // is read as every other failure's.
    std::exception_ptr refusal(const ApiResponse &reply, const char *method)
    {
        HttpResponseData data { reply.status, reply.body, reply.raw, reply.headers };
        // The exception is built without being thrown, so the caller can store it beside those it
        // catches. A 404 reads "El servidor respondió con el estado HTTP 404." here, and its body
        // goes along in the data.
        return std::make_exception_ptr(HttpError(HttpErrorKind::BadResponse, QString::fromLatin1(method), QString(),
            QStringLiteral("El servidor respondió con el estado HTTP %1.").arg(reply.status), data));
    }

    const write_outcome::Words registrarWords { QStringLiteral("los insumos pudieron haberse registrado"),
        QStringLiteral("los insumos entregados de la venta") };
    const write_outcome::Words eliminarWords { QStringLiteral("el insumo pudo haberse eliminado"),
        QStringLiteral("los insumos entregados de la venta") };

    // Reduces the outcome to two flags that are never both true: success sets ok, an unknown
    // outcome sets unknown, and any other kind leaves both false, which later means an error toast
    // and no reload.
    Result told(const std::exception_ptr &failure, const write_outcome::Words &words, const QString &prefix,
        const QString &fallback, const QString &success)
    {
        const write_outcome::Told t = write_outcome::tell(failure, words, prefix, fallback, success);
        return Result { t.kind == write_outcome::Kind::Success, t.text, t.kind == write_outcome::Kind::Unknown };
    }

} // namespace

QCoro::Task<Result> registrar(std::shared_ptr<InsumosService> insumos, qint64 ventaId, Json chosen)
{
    // Ids start at 1, so 0 or a negative one ends here without a request.
    if (ventaId <= 0)
        co_return Result { false, notStored };
    // Stays null only when the reply was a 2xx; told receives it either way.
    std::exception_ptr failure;
    try {
        const ApiResponse reply = co_await insumos->registrarUsoInsumos(ventaId, chosen);
        // A lenient reply does not throw, so without this test a 422 would leave the failure null,
        // just as a 201 does.
        if (!reply.isSuccess())
            failure = refusal(reply, "POST");
    } catch (...) {
        failure = std::current_exception();
    }
    co_return told(failure, registrarWords, QStringLiteral("Error al registrar insumos: "),
        QStringLiteral("Error al registrar insumos"), QStringLiteral("Insumos registrados exitosamente"));
}

QCoro::Task<Result> eliminar(std::shared_ptr<InsumosService> insumos, Json entry)
{
    const QString prefix = QStringLiteral("Error al eliminar insumo: ");
    // The key is looked for before it is read, because [] on a non-const object would add a
    // missing key. The empty text keeps tellAfterReload from showing a toast.
    if (!entry.is_object() || !entry.contains("id_insumo_venta") || entry["id_insumo_venta"].is_null())
        co_return Result { false, QString() }; // nothing to remove: no message
    // An id held as the string "12" or as 12.5 stops here, before the conversion to qint64.
    if (!entry["id_insumo_venta"].is_number_integer())
        co_return Result { false, prefix + QStringLiteral("el insumo no tiene un número válido.") };
    std::exception_ptr failure;
    try {
        const ApiResponse reply = co_await insumos->eliminarUsoVenta(entry["id_insumo_venta"].get<qint64>());
        if (!reply.isSuccess())
            failure = refusal(reply, "DELETE");
    } catch (...) {
        failure = std::current_exception();
    }
    co_return told(failure, eliminarWords, prefix, QStringLiteral("Error al eliminar insumo"),
        QStringLiteral("Insumo eliminado de la venta"));
}

namespace {

    // Gives the no-reload case a task of the same type, so both cases reach the toast through one
    // launchGuarded call.
    QCoro::Task<void> nothing()
    {
        co_return;
    }

    // After a write that may have changed the list (done, or of unknown
    // outcome): the list is read again and waited for, then the outcome is
    // told; only while `owner` exists.
    QCoro::Task<void> tellAfterReload(QWidget *owner, Result result, Reload reloadEntregados)
    {
        // A refused write skips the reload, and so does an empty Reload, since calling an empty
        // std::function throws.
        const bool reload = (result.ok || result.unknown) && reloadEntregados;
        // The callback ignores how the reload ended: a list that could not be read again still
        // leaves the user told about the write.
        QCoro::Task<void> step
            = launchGuarded(owner, reload ? reloadEntregados() : nothing(), [owner, result](Outcome<void>) {
                  if (!result.text.isEmpty())
                      ToastService::show(owner, result.text,
                          result.ok            ? ToastKind::Success
                              : result.unknown ? ToastKind::Plain
                                               : ToastKind::Error);
              });
        co_await std::move(step);
    }

    // Runs `write`, then tellAfterReload; `fallback` words a failure that
    // escaped the write (it never should).
    QCoro::Task<void> writeThenTell(
        QWidget *owner, QCoro::Task<Result> write, QString fallback, Reload reloadEntregados)
    {
        auto told = std::make_shared<std::optional<QCoro::Task<void>>>();
        QCoro::Task<void> step = launchGuarded(
            owner, std::move(write), [owner, fallback, reloadEntregados, told](Outcome<Result> outcome) {
                // The escaped failure leaves unknown false, so no reload follows. chopped(2) drops
                // the closing ": ", making "Error al registrar insumos: " into "Error al registrar
                // insumos" for the second argument.
                const Result result = outcome.ok()
                    ? outcome.get()
                    : Result { false, fallback + apiErrorMessage(outcome.error(), fallback.chopped(2)) };
                // A QCoro task starts when it is called, so the reload is under way even if nobody
                // awaits this one.
                told->emplace(tellAfterReload(owner, result, reloadEntregados));
            });
        co_await std::move(step);
        // Still empty when the callback did not run, as when the owner has gone.
        if (*told)
            co_await std::move(**told);
    }

} // namespace

QCoro::Task<void> abrirDialogoInsumos(
    QWidget *owner, std::shared_ptr<InsumosService> insumos, qint64 ventaId, Reload reloadEntregados)
{
    if (!owner)
        co_return;
    // Tested before the dialog opens, so that nobody picks supplies for a sale that registrar
    // would turn down.
    if (ventaId <= 0) {
        ToastService::show(owner, notStored, ToastKind::Error);
        co_return;
    }
    // The recording's task is kept here so that awaiting this one waits for it too.
    auto sent = std::make_shared<std::optional<QCoro::Task<void>>>();
    QCoro::Task<void> step = launchGuarded(owner, SeleccionarInsumosDialog::ask(owner, insumos),
        [owner, insumos, ventaId, reloadEntregados, sent](Outcome<std::optional<Json>> outcome) {
            // The order matters: the outcome must be ok before get(), and the optional filled
            // before its array is looked at. A cancelled dialog or an empty choice ends silently.
            if (!outcome.ok() || !outcome.get() || !outcome.get()->is_array() || outcome.get()->empty())
                return;
            sent->emplace(writeThenTell(owner, registrar(insumos, ventaId, *outcome.get()),
                QStringLiteral("Error al registrar insumos: "), reloadEntregados));
        });
    co_await std::move(step);
    if (*sent)
        co_await std::move(**sent);
}

QCoro::Task<void> eliminarInsumoEntregado(
    QWidget *owner, std::shared_ptr<InsumosService> insumos, Json entry, Reload reloadEntregados)
{
    // The same test as in eliminar, made before the question is asked. An id of the wrong type
    // passes here and gets its error message from eliminar after the user has confirmed.
    if (!owner || !entry.is_object() || !entry.contains("id_insumo_venta") || entry["id_insumo_venta"].is_null())
        co_return;
    // The type is tested because get<std::string>() throws on a null or a number; such an entry is
    // called "Insumo" in the question.
    QString nombre = entry.contains("nombre") && entry["nombre"].is_string()
        ? QString::fromStdString(entry["nombre"].get<std::string>())
        : QString();
    if (nombre.isEmpty())
        nombre = QStringLiteral("Insumo");
    ConfirmTexts texts;
    texts.title = QStringLiteral("Eliminar insumo");
    texts.text = QStringLiteral("Desea eliminar \"%1\" de la venta?").arg(nombre);
    texts.confirmLabel = QStringLiteral("Eliminar");
    texts.cancelLabel = QStringLiteral("Cancelar");
    texts.destructive = true;
    auto sent = std::make_shared<std::optional<QCoro::Task<void>>>();
    QCoro::Task<void> step = launchGuarded(
        owner, confirm(owner, texts), [owner, insumos, entry, reloadEntregados, sent](Outcome<bool> answer) {
            // A dialog that failed counts as a "no": nothing is deleted without a clear yes.
            if (!answer.ok() || !answer.get())
                return;
            sent->emplace(writeThenTell(
                owner, eliminar(insumos, entry), QStringLiteral("Error al eliminar insumo: "), reloadEntregados));
        });
    co_await std::move(step);
    if (*sent)
        co_await std::move(**sent);
}

} // namespace supplies_actions
