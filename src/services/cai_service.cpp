/*
 * Reads and writes fiscal authorisations as Cai models, with form bodies instead of JSON for the
 * writes. A screen fills a DatosCai, turns it into a form with formularioCrearCai or
 * formularioEditarCai, and passes that to crearCai or editarCai. One-record replies all go through
 * the same check before they become a model, whereas the list quietly drops what it cannot use.
 */
#include "services/cai_service.h"

#include "core/api_client.h"
#include "data/json_cast.h"
#include "data/reply_forms.h"
#include "services/form_id_text.h"

namespace {

// Fails before Cai::fromJson is reached, so a model is never built from a list, a text or null.
// The message is read as UTF-8, which leaves room for accented letters in the literals.
Cai caiOrFail(const Json &body, const char *message)
{
    if (!body.is_object())
        throw PlainError(QString::fromUtf8(message));
    return Cai::fromJson(body);
}

// Parses the trimmed text and prints the number again, so the form carries the parsed value and
// not the typing: " 125 " gives "125", "abc" gives none.
std::optional<QString> integerText(const QString &typed)
{
    if (const std::optional<qint64> value = parseIntText(typed.trimmed()))
        return QString::number(*value);
    return std::nullopt;
}

void addIfGiven(MultipartForm &form, const char *key, const std::optional<QString> &value)
{
    if (value)
        form.addField(QString::fromLatin1(key), *value);
}

} // namespace

CaiService::CaiService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<QList<Cai>> CaiService::obtenerCai(const QString &busqueda)
{
    Query query;
    addTrimmedSearch(query, QStringLiteral("busqueda"), busqueda);
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/cai"), query);
    QList<Cai> out;
    if (reply.body.is_array()) {
        for (const Json &element : reply.body) {
            // Elements that are no objects are skipped one by one, so the result can be shorter
            // than the reply's list without any failure.
            if (element.is_object())
                out.append(Cai::fromJson(element));
        }
    }
    co_return out;
}

QCoro::Task<Cai> CaiService::obtenerCaiPorId(qint64 id)
{
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/cai/") + QString::number(id));
    co_return caiOrFail(reply.body, "Respuesta inesperada al obtener CAI");
}

QCoro::Task<Cai> CaiService::crearCai(const MultipartForm &form)
{
    const ApiResponse reply = co_await m_client->postForm(QStringLiteral("/cai/store"), form);
    co_return caiOrFail(reply.body, "Respuesta inesperada al crear CAI");
}

QCoro::Task<Cai> CaiService::editarCai(qint64 id, const MultipartForm &form)
{
    const ApiResponse reply = co_await m_client->postForm(QStringLiteral("/cai/update/") + QString::number(id), form);
    co_return caiOrFail(reply.body, "Respuesta inesperada al actualizar CAI");
}

MultipartForm formularioCrearCai(const DatosCai &datos)
{
    MultipartForm form;
    form.addField(QStringLiteral("sucursal_id"), formIdText(datos.sucursalId));
    form.addField(QStringLiteral("cai"), datos.cai.trimmed());
    form.addField(QStringLiteral("fecha_limite"), datos.fechaLimite.trimmed());
    form.addField(QStringLiteral("prefijo"), datos.prefijo.trimmed());
    // Unlike in the edit form, the optional number is handed to addField without being tested
    // first.
    form.addField(QStringLiteral("numero_inicial"), integerText(datos.numeroInicial));
    form.addField(QStringLiteral("numero_final"), integerText(datos.numeroFinal));
    form.addField(QStringLiteral("estado"), datos.estado);
    return form;
}

MultipartForm formularioEditarCai(const DatosCai &datos)
{
    MultipartForm form;
    form.addField(QStringLiteral("cai"), datos.cai.trimmed());
    form.addField(QStringLiteral("fecha_limite"), datos.fechaLimite.trimmed());
    form.addField(QStringLiteral("prefijo"), datos.prefijo.trimmed());
    // Text that is no integer looks the same here as an empty field: "abc" adds nothing to the
    // form and raises nothing. A caller that wants to warn the user has to check the typed text
    // beforehand.
    addIfGiven(form, "numero_inicial", integerText(datos.numeroInicial));
    addIfGiven(form, "numero_final", integerText(datos.numeroFinal));
    if (datos.sucursalId)
        form.addField(QStringLiteral("sucursal_id"), QString::number(*datos.sucursalId));
    addIfGiven(form, "estado", datos.estado);
    return form;
}
