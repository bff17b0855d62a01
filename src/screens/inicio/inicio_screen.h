// The home screen ("/"): greeting and quick actions for everyone; for an
// administrator also the register of the day, the summary of a date range
// with its charts and the top customers and products. The frame shows at
// once and each part fills in as its reply arrives.
#pragma once

#include "core/guarded_launch.h"
#include "screens/inicio/inicio_state.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;
class AuthService;
class Preferences;
class QVBoxLayout;
class QScrollArea;
class Router;
class ThemeNotifier;

class InicioScreen : public QWidget {
    Q_OBJECT
public:
    InicioScreen(AuthService *session, Router *router, std::shared_ptr<Preferences> prefs, ThemeNotifier *theme,
        std::shared_ptr<ApiClient> client, QWidget *parent = nullptr);
    ~InicioScreen() override;

    const inicio::DateRange &range() const { return m_range; }
    // A new range (the picker's answer): the summary reloads, even for the same range.
    void applyRange(const inicio::DateRange &range);
    // Reloads the activity, the register and, for an administrator, the
    // summary; ends when all of them have ended.
    QCoro::Task<void> refrescarInicio();
    QCoro::Task<void> cargarDashboard();
    bool isAdmin() const;

    const std::optional<DashboardResumen> &resumen() const { return m_resumen; }
    const std::optional<QString> &resumenError() const { return m_resumenError; }
    bool resumenLoading() const { return m_resumenLoading; }
    bool cajaLoading() const { return m_cajaLoading; }
    const QString &actividad() const { return m_actividad; }
    const inicio::CajaData &cajaData() const { return m_caja; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void startUp();
    QCoro::Task<void> cargarActividad();
    QCoro::Task<void> cargarFlujo();
    void mostrarPromptTour();
    void selectRange();
    void abrirCaja();
    void cerrarSesion();
    void rebuild();
    QString bandKey() const;
    bool hasPermission(const QString &name) const;

    QWidget *heroCard(int width);
    QWidget *quickActionsSection(int width);
    QWidget *summaryStrip(int width);
    QWidget *cajaCardWidget();
    QWidget *dashboardHeader(int width);
    QWidget *analyticsGrid(int width);
    QWidget *leaderboardGrid(int width);

    AuthService *m_session;
    QPointer<Router> m_router;
    std::shared_ptr<Preferences> m_prefs;
    QPointer<ThemeNotifier> m_theme;
    std::shared_ptr<ApiClient> m_client;

    inicio::DateRange m_range;
    std::optional<DashboardResumen> m_resumen;
    std::optional<QString> m_resumenError;
    bool m_resumenLoading = false;
    QString m_actividad;
    inicio::CajaData m_caja;
    bool m_cajaLoading = false;
    bool m_promptAsked = false;

    LatestRequest m_resumenLatest;
    LatestRequest m_cajaLatest;
    LatestRequest m_actividadLatest;

    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QString m_builtBand;
};
