#include "screens/inicio/inicio_screen.h"

#include "core/api_client.h"
#include "core/auth_service.h"
#include "core/preferences.h"
#include "screens/inicio/inicio_cards.h"
#include "screens/inicio/inicio_charts.h"
#include "services/colores_service.h"
#include "services/empresa_service.h"
#include "ui/app_shared.h"
#include "ui/busy_indicator.h"
#include "ui/confirm_dialog.h"
#include "ui/date_fields.h"
#include "ui/desktop_url_opener.h"
#include "ui/frames/standard_actions.h"
#include "ui/material_icons.h"
#include "ui/route_resolver.h"
#include "ui/style_roles.h"
#include "ui/theme.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <vector>

using namespace inicio;

namespace {

// The opener is held until it has answered; the screen may close meanwhile.
QCoro::Task<bool> openUrl(std::shared_ptr<UrlOpener> opener, QUrl url)
{
    co_return co_await opener->open(url);
}

// Waits for loads already started; each handles its own failure.
QCoro::Task<void> awaitAll(std::vector<QCoro::Task<void>> tasks)
{
    for (auto &task : tasks)
        co_await std::move(task);
}

} // namespace

InicioScreen::InicioScreen(AuthService *session, Navigator nav, std::shared_ptr<Preferences> prefs,
    ThemeNotifier *theme, std::shared_ptr<ApiClient> client, QWidget *parent, Shared shared)
    : QWidget(parent)
    , m_session(session)
    , m_nav(std::move(nav))
    , m_prefs(std::move(prefs))
    , m_theme(theme)
    , m_client(std::move(client))
    , m_empresa(shared.empresa)
    , m_themeSynced(shared.themeSynced)
    , m_range(defaultRange(hondurasToday(QDateTime::currentDateTimeUtc())))
{
    setObjectName(QStringLiteral("inicioScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_urls = AppShared::current().urlOpener;
    if (!m_urls)
        m_urls = std::make_shared<DesktopUrlOpener>();
    layout->setSpacing(0);
    m_refreshIndicator = new QProgressBar(this);
    m_refreshIndicator->setObjectName(QStringLiteral("refreshIndicator"));
    m_refreshIndicator->setRange(0, 0);
    m_refreshIndicator->setTextVisible(false);
    m_refreshIndicator->setFixedHeight(4);
    m_refreshIndicator->hide();
    layout->addWidget(m_refreshIndicator);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    fillWithWindow(m_scroll);
    fillWithWindow(m_scroll->viewport());
    m_scroll->viewport()->installEventFilter(this);
    layout->addWidget(m_scroll);
    // F5 reads the cash register, the dashboard and the figures again, as
    // "Actualizar panel" does.
    QAction *refresh = standard_actions::make(StandardCommand::Actualizar, this);
    connect(refresh, &QAction::triggered, this, [this] { refreshFromGesture(); });
    // The loads go out before anything is built: the page is built when it
    // is shown, at the width it gets, while they travel.
    startUp();
    // After the first frame: the invitation to the tour.
    QTimer::singleShot(0, this, [this] {
        if (m_session && m_session->isSignedIn())
            mostrarPromptTour();
    });
}

InicioScreen::~InicioScreen() = default;

bool InicioScreen::isAdmin() const
{
    return m_session && m_session->hasRole(QStringLiteral("Admin"));
}

bool InicioScreen::hasPermission(const QString &name) const
{
    return m_session && m_session->hasPermission(name);
}

void InicioScreen::startUp()
{
    if (!m_session || !m_session->isSignedIn()) {
        m_nav.replace(QStringLiteral("/login"));
        return;
    }
    // The colours run beside the loads rather than before them, and their
    // failure changes nothing; a sign-in that has just synchronised them
    // leaves nothing to ask.
    if (m_theme && !m_themeSynced)
        launchGuarded(this, syncThemeFromApi(m_theme, m_client), [](Outcome<void>) {});
    if (m_empresa)
        takeActividadFromRecord();
    else
        cargarActividad();
    cargarFlujo();
    if (isAdmin())
        cargarDashboard();
}

void InicioScreen::takeActividadFromRecord()
{
    const auto take = [this] {
        if (!m_empresa || !m_empresa->record())
            return false;
        m_actividad = actividadEconomica(*m_empresa->record());
        showChanges();
        return true;
    };
    if (take())
        return;
    m_actividadWait = connect(m_empresa, &EmpresaRecord::settled, this, [this, take] {
        disconnect(m_actividadWait);
        take();
    });
    m_empresa->ensureLoaded();
}

QCoro::Task<void> InicioScreen::refrescarInicio()
{
    std::vector<QCoro::Task<void>> tasks;
    tasks.push_back(cargarActividad());
    tasks.push_back(cargarFlujo());
    if (isAdmin())
        tasks.push_back(cargarDashboard());
    return awaitAll(std::move(tasks));
}

QCoro::Task<void> InicioScreen::cargarActividad()
{
    // Asked for now: what the run's record brings later is older.
    disconnect(m_actividadWait);
    return launchLatest(this, m_actividadLatest, cargarActividadEconomica(m_client), [this](Outcome<QString> done) {
        if (!done.ok())
            return; // the activity stays as it was
        m_actividad = done.get();
        showChanges();
    });
}

QCoro::Task<void> InicioScreen::cargarFlujo()
{
    if (!m_session || !m_session->user())
        return awaitAll({});
    m_cajaLoading = true;
    QCoro::Task<void> load = launchLatest(
        this, m_cajaLatest, cargarFlujoUsuario(m_client, m_session->user(), isAdmin()), [this](Outcome<CajaData> done) {
            if (done.ok())
                m_caja = done.get();
            m_cajaLoading = false;
            showChanges();
        });
    // Sent first, shown loading at the next turn: a redraw of the page takes
    // longer than the request takes to leave.
    rebuildSoon();
    return load;
}

QCoro::Task<void> InicioScreen::cargarDashboard()
{
    m_resumenLoading = true;
    m_resumenError.reset();
    // Only the reply for the range asked last is kept: a slower answer for an
    // earlier range never replaces it. Sent before the page shows it loading.
    QCoro::Task<void> load
        = launchLatest(this, m_resumenLatest, cargarResumen(m_client, m_range), [this](Outcome<DashboardResumen> done) {
              if (done.ok()) {
                  m_resumen = done.get();
              } else {
                  m_resumen.reset();
                  m_resumenError = dashboardErrorText(done.error());
              }
              m_resumenLoading = false;
              showChanges();
          });
    rebuildSoon();
    return load;
}

void InicioScreen::applyRange(const inicio::DateRange &range)
{
    m_range = range;
    cargarDashboard();
}

void InicioScreen::selectRange()
{
    DateRangePickerSpec spec;
    spec.helpText = QStringLiteral("Rango de fechas (dashboard)");
    spec.confirmLabel = QStringLiteral("Aplicar");
    const QDate today = hondurasToday(QDateTime::currentDateTimeUtc());
    spec.first = QDate(2020, 1, 1);
    spec.last = QDate(today.year() + 1, 12, 31);
    const inicio::DateRange fallback = defaultRange(today);
    spec.initial = ::DateRange { m_range.desde.isValid() ? m_range.desde : fallback.desde,
        m_range.hasta.isValid() ? m_range.hasta : fallback.hasta };
    launchGuarded(
        this, DateRangePickerDialog::pick(this, spec, today), [this](Outcome<std::optional<::DateRange>> done) {
            if (!done.ok() || !done.get())
                return;
            applyRange({ done.get()->start, done.get()->end });
        });
}

void InicioScreen::mostrarPromptTour()
{
    if (m_promptAsked || !m_prefs)
        return;
    m_promptAsked = true;
    if (m_prefs->getBool(tourPromptKey).value_or(false))
        return;
    // Stored before asking: the invitation shows once on this computer, whatever the answer.
    m_prefs->setBool(tourPromptKey, true);
    // Whoever has just been through the tour (an administrator is sent to it
    // at the first sign-in) is not invited to take it again.
    if (m_prefs->getBool(route_locations::tourViewedKey).value_or(false))
        return;
    ConfirmTexts texts;
    texts.title = QStringLiteral("Conoce OXA en 1 minuto");
    texts.text = QStringLiteral("Quieres ver un recorrido rapido para ubicar las funciones principales?");
    texts.confirmLabel = QStringLiteral("Ver tour");
    texts.cancelLabel = QStringLiteral("Ahora no");
    launchGuarded(this, confirm(this, texts), [this](Outcome<bool> done) {
        if (done.ok() && done.get())
            m_nav.replace(QStringLiteral("/configuracion/tour-marva"));
    });
}

void InicioScreen::abrirCaja()
{
    if (!hasPermission(QStringLiteral("cajas.flujo.abrir"))) {
        ToastService::show(this, QStringLiteral("No tienes permiso para abrir caja"), ToastKind::Plain);
        return;
    }
    const CajaCard view = cajaCard(m_session->user(), isAdmin(), m_caja);
    if (view.pendingCajaId && m_prefs)
        m_prefs->setString(pendingCajaKey, *view.pendingCajaId);
    m_nav.replace(QStringLiteral("/flujo-caja/abrir"));
}

void InicioScreen::refreshFromGesture()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    m_refreshIndicator->show();
    launchGuarded(this, refrescarInicio(), [this](Outcome<void>) {
        m_refreshing = false;
        m_refreshIndicator->hide();
    });
}

bool InicioScreen::atTop() const
{
    return m_scroll->verticalScrollBar()->value() <= m_scroll->verticalScrollBar()->minimum();
}

bool InicioScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_scroll->viewport())
        return QWidget::eventFilter(watched, event);
    // How far the page must be pulled, or the wheel turned on, past the top.
    constexpr int pullDistance = 80;
    constexpr int wheelPast = 240; // two notches of a common wheel
    switch (event->type()) {
    case QEvent::Wheel: {
        const int dy = static_cast<QWheelEvent *>(event)->angleDelta().y();
        if (dy > 0 && atTop()) {
            m_wheelPastTop += dy;
            if (m_wheelPastTop >= wheelPast) {
                m_wheelPastTop = 0;
                refreshFromGesture();
            }
        } else {
            m_wheelPastTop = 0;
        }
        break;
    }
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && atTop())
            m_dragStart = mouse->globalPosition().toPoint();
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_dragStart && (mouse->buttons() & Qt::LeftButton)
            && mouse->globalPosition().toPoint().y() - m_dragStart->y() >= pullDistance) {
            m_dragStart.reset();
            refreshFromGesture();
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        m_dragStart.reset();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void InicioScreen::abrirLinkSocial(const QString &url)
{
    // Only a web address leaves for the browser, whatever the setting holds.
    const QUrl address(url);
    if (!address.isValid() || (address.scheme() != QLatin1String("https") && address.scheme() != QLatin1String("http"))
        || !m_urls) {
        ToastService::show(this, enlaceNoAbierto, ToastKind::Error);
        return;
    }
    launchGuarded(this, openUrl(m_urls, address), [this](Outcome<bool> opened) {
        if (!opened.ok() || !opened.get())
            ToastService::show(this, enlaceNoAbierto, ToastKind::Error);
    });
}

void InicioScreen::cerrarSesion()
{
    launchGuarded(this, m_session->logout(), [nav = m_nav](Outcome<void> done) {
        // A failed sign-out leaves the user here, as the shell's own does.
        if (done.ok())
            nav.replace(QStringLiteral("/login"));
    });
}

QString InicioScreen::bandKey() const
{
    const int w = width();
    QString key;
    for (int limit : { 520, 680, 720, 760, 860, 980, 1020, 1080, 1100 })
        key += w >= limit ? QLatin1Char('1') : QLatin1Char('0');
    return key;
}

void InicioScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_content || bandKey() != m_builtBand)
        rebuild();
}

void InicioScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_content)
        rebuild();
}

QString InicioScreen::paletteKey() const
{
    const QPalette &p = palette();
    QString key;
    for (const QPalette::ColorRole role :
        { QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Highlight, QPalette::Link })
        key += QString::number(p.color(role).rgba(), 16) + QLatin1Char(' ');
    return key;
}

void InicioScreen::showChanges()
{
    // Not built yet: the first build, at the width the page is shown at,
    // takes the change in. Shown: replies that land together are drawn
    // together, at the next turn of the event loop. Hidden: at once.
    if (!m_content || isVisible())
        rebuildSoon();
    else
        rebuild();
}

void InicioScreen::rebuildSoon()
{
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_rebuildQueued)
                rebuild();
        },
        Qt::QueuedConnection);
}

void InicioScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The cards and tables are made with the palette of the moment (the
    // ranking tables kept a dark one after going back to the light theme):
    // a new theme's colours build the page again.
    if (event->type() == QEvent::PaletteChange && m_content && paletteKey() != m_builtPalette)
        showChanges();
}
