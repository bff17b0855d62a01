// The home screen ("/"): greeting and quick actions for everyone; for an
// administrator also the register of the day, the summary of a date range
// with its charts and the top customers and products. Its loads are sent as
// the screen is made, before any of its widgets: the frame is built (at the
// width it is shown at) while they travel, and each part fills in as its
// reply arrives.
#pragma once

#include "ui/navigator.h"

#include "core/guarded_launch.h"
#include "screens/inicio/inicio_state.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;
class AuthService;
class EmpresaRecord;
class Preferences;
class QProgressBar;
class QVBoxLayout;
class QScrollArea;
class UrlOpener;
class ThemeNotifier;

// What the run already holds or has just done when the home screen opens,
// so that it asks for nothing twice.
struct InicioShared {
    // The run's company record (the shell's): the company's activity is read
    // from it when the screen opens (a refresh asks again itself). None: the
    // screen asks for the company itself.
    EmpresaRecord *empresa = nullptr;
    // The sign-in that opened the screen has just synchronised the theme.
    bool themeSynced = false;
};

class InicioScreen : public QWidget {
    Q_OBJECT
public:
    using Shared = InicioShared;

    InicioScreen(AuthService *session, Navigator nav, std::shared_ptr<Preferences> prefs, ThemeNotifier *theme,
        std::shared_ptr<ApiClient> client, QWidget *parent = nullptr, Shared shared = {});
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

    // Where "Síguenos" opens its pages (the desktop's browser by default).
    void setUrlOpener(std::shared_ptr<UrlOpener> opener) { m_urls = std::move(opener); }
    // The refresh the caption promises: a drag down at the top of the page,
    // the wheel turned on past the top, or F5. While it runs the indicator
    // shows and a second one is not started.
    void refreshFromGesture();
    bool isRefreshing() const { return m_refreshing; }
    QProgressBar *refreshIndicator() const { return m_refreshIndicator; }
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // A change of theme builds the page again in the new colours.
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startUp();
    QCoro::Task<void> cargarActividad();
    // The company's activity from the run's record, once it is in (loaded
    // when it is neither held nor on its way); a failed load changes nothing.
    void takeActividadFromRecord();
    QCoro::Task<void> cargarFlujo();
    void mostrarPromptTour();
    void selectRange();
    void abrirCaja();
    void cerrarSesion();
    void abrirLinkSocial(const QString &url);
    bool atTop() const;
    void rebuild();
    // One rebuild at the next turn of the event loop, however many changes
    // ask for one before it.
    void rebuildSoon();
    // A load's results reach the page (see the definition for when).
    void showChanges();
    QString bandKey() const;
    // The colours the page was built in.
    QString paletteKey() const;
    bool hasPermission(const QString &name) const;

    QWidget *heroCard(int width);
    QWidget *quickActionsSection(int width);
    QWidget *summaryStrip(int width);
    QWidget *cajaCardWidget();
    QWidget *dashboardHeader(int width);
    QWidget *analyticsGrid(int width);
    QWidget *leaderboardGrid(int width);

    AuthService *m_session;
    Navigator m_nav;
    std::shared_ptr<Preferences> m_prefs;
    QPointer<ThemeNotifier> m_theme;
    std::shared_ptr<ApiClient> m_client;
    QPointer<EmpresaRecord> m_empresa;
    bool m_themeSynced = false;
    QMetaObject::Connection m_actividadWait;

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

    std::shared_ptr<UrlOpener> m_urls;
    QScrollArea *m_scroll = nullptr;
    QProgressBar *m_refreshIndicator = nullptr;
    bool m_refreshing = false;
    std::optional<QPoint> m_dragStart; // a press at the top, while it is held
    int m_wheelPastTop = 0; // wheel turned up while already at the top
    QWidget *m_content = nullptr;
    QString m_builtBand;
    QString m_builtPalette;
    bool m_rebuildQueued = false;
};
