// The tenant's theme colours record on the backend (resource "/colores").
#pragma once

#include "core/theme_notifier.h"
#include "data/json.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

class ColoresService : public ColoresApi {
public:
    explicit ColoresService(std::shared_ptr<ApiClient> client);

    // GET "/colores" (first page, one record): the reply object. A reply
    // that is not an object fails with "Expected a Map, got <type>".
    QCoro::Task<Json> obtenerColores();
    // The first record of the reply's "data", none when there is no such object.
    QCoro::Task<std::optional<Json>> obtenerUltimo() override;
    QCoro::Task<Json> crear(const QString &colorPrimario, const QString &colorSecundario, const QString &colorTerciario,
        const QString &temaColor) override;
    QCoro::Task<Json> actualizar(const QString &colorPrimario, const QString &colorSecundario,
        const QString &colorTerciario, qint64 id, const QString &temaColor) override;

private:
    std::shared_ptr<ApiClient> m_client;
};

// The theme's synchronisation through a new ColoresService on `client`, for
// callers that hold a client rather than a service.
QCoro::Task<void> syncThemeFromApi(ThemeNotifier *theme, std::shared_ptr<ApiClient> client);
QCoro::Task<void> saveThemeToApi(ThemeNotifier *theme, std::shared_ptr<ApiClient> client);
