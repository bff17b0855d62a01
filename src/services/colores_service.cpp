/*
 * Reads and writes the theme colours record, and links a ThemeNotifier to it. Reading the current
 * record goes through the one-record list request and then picks the first entry of its data.
 * Creating and updating share one body builder and accept only an object as reply. The two free
 * functions wrap a client in a new service and pass that to the notifier, which drives the
 * exchange.
 */
#include "services/colores_service.h"

#include "core/api_client.h"
#include "data/json_cast.h"
#include "services/record_resource.h"

namespace {

// All four parameters are plain strings, so swapped arguments still compile; the order here is
// primary, secondary, tertiary, then theme colour.
Json coloresBody(const QString &primario, const QString &secundario, const QString &terciario, const QString &temaColor)
{
    Json body = Json::object();
    body["tema_color"] = toStd(temaColor);
    body["color_primario"] = toStd(primario);
    body["color_secundario"] = toStd(secundario);
    body["color_terciario"] = toStd(terciario);
    return body;
}

} // namespace

ColoresService::ColoresService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> ColoresService::obtenerColores()
{
    Query query;
    addQuery(query, QStringLiteral("page"), QStringLiteral("1"));
    addQuery(query, QStringLiteral("per_page"), QStringLiteral("1"));
    return record_resource::list(m_client, QStringLiteral("/colores"), query, asStringKeyedMap);
}

QCoro::Task<std::optional<Json>> ColoresService::obtenerUltimo()
{
    const Json reply = co_await obtenerColores();
    const Json list = asDynamicList(valueAt(reply, "data"));
    // Checking for an empty list first matters, because front() on an empty list is undefined. A
    // data of [] or [5] gives none, and [{"id": 3}] gives that object. A failed request is not
    // turned into none here; it passes on to the caller.
    if (list.empty() || !list.front().is_object())
        co_return std::nullopt;
    co_return asStringKeyedMap(list.front());
}

QCoro::Task<Json> ColoresService::crear(const QString &colorPrimario, const QString &colorSecundario,
    const QString &colorTerciario, const QString &temaColor)
{
    return record_resource::create(m_client, QStringLiteral("/colores"),
        coloresBody(colorPrimario, colorSecundario, colorTerciario, temaColor), asStringKeyedMap);
}

// The id sits between the tertiary colour and the theme colour, unlike in crear, where the four
// texts are adjacent.
QCoro::Task<Json> ColoresService::actualizar(const QString &colorPrimario, const QString &colorSecundario,
    const QString &colorTerciario, qint64 id, const QString &temaColor)
{
    return record_resource::update(m_client, QStringLiteral("/colores"), id,
        coloresBody(colorPrimario, colorSecundario, colorTerciario, temaColor), asStringKeyedMap);
}

QCoro::Task<void> syncThemeFromApi(ThemeNotifier *theme, std::shared_ptr<ApiClient> client)
{
    // With no notifier the task finishes without creating a service or sending a request.
    if (!theme)
        co_return;
    co_await theme->syncFromApi(std::make_shared<ColoresService>(std::move(client)));
}

QCoro::Task<void> saveThemeToApi(ThemeNotifier *theme, std::shared_ptr<ApiClient> client)
{
    if (!theme)
        co_return;
    co_await theme->saveToApi(std::make_shared<ColoresService>(std::move(client)));
}
