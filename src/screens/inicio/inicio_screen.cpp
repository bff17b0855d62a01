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

// The page's colours come from the theme, painted and set as palettes, never
// as style sheets: a sheet on the page or on a card would send every widget
// inside through the sheet's machinery, which tripled the time the dashboard
// takes to build.
InicioBox *card(const QString &name, QWidget *parent)
{
    auto *frame = new InicioBox(QColor(), style_roles::color(style_roles::Tone::CardBorder), 18, parent);
    frame->setObjectName(name);
    return frame;
}

// The ink of a text of the page, from the theme: the main text, secondary
// text, the theme's colour, good or bad news.
enum class Ink { Main, Muted, Accent, Success, Danger };

QLabel *text(const QString &value, int size, QFont::Weight weight = QFont::Normal, Ink ink = Ink::Main)
{
    using style_roles::Tone;
    QColor color;
    switch (ink) {
    case Ink::Main:
        break;
    case Ink::Muted:
        color = style_roles::color(Tone::Muted);
        break;
    case Ink::Accent:
        color = style_roles::color(Tone::Info);
        break;
    case Ink::Success:
        color = style_roles::color(Tone::Success);
        break;
    case Ink::Danger:
        color = style_roles::color(Tone::Danger);
        break;
    }
    auto *label = inicioLabel(value, theme::appFont(size, weight), color);
    label->setWordWrap(true);
    return label;
}

void fillWithWindow(QWidget *widget)
{
    widget->setBackgroundRole(QPalette::Window);
    widget->setAutoFillBackground(true);
}

QWidget *busy(const QString &caption)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    auto *bar = new BusyIndicator(QStringLiteral("inicioBusy"), 60);
    bar->setFixedSize(60, 6);
    row->addWidget(bar);
    if (!caption.isEmpty())
        row->addWidget(text(caption, 13, QFont::Normal, Ink::Muted), 1);
    return box;
}

// `widgets` in rows of `perRow`, each of equal width, 12 apart.
QWidget *grid(const QList<QWidget *> &widgets, int perRow)
{
    auto *box = new QWidget;
    auto *layout = new QGridLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (int i = 0; i < widgets.size(); ++i)
        layout->addWidget(widgets[i], i / perRow, i % perRow);
    for (int c = 0; c < perRow; ++c)
        layout->setColumnStretch(c, 1);
    return box;
}

QPushButton *button(const QString &label, const QString &icon, const QString &name)
{
    auto *b = new QPushButton(label);
    b->setObjectName(name);
    if (!icon.isEmpty())
        b->setIcon(material_icons::themedIcon(icon, QPalette::Link, 18));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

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

// The least width of a ranking's name column: room for a name of about
// twenty letters before it is cut short.
constexpr int rankingNameLeast = 180;

// The figures keep the width they need and the name column takes the rest,
// a long name cut short with an ellipsis (whole in its tooltip): in a card
// of a two-card row at 1366 pixels the figures are in sight. The table
// scrolls sideways only where a card cannot hold the figures beside a
// readable name.
QTableWidget *rankingTable(const QStringList &headers, const QList<RankingRow> &rows)
{
    auto *table = new QTableWidget(int(rows.size()), 3);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: %1; color: %2; font-weight: bold; border: none; "
                       "padding: 6px; }")
            .arg(style_roles::color(style_roles::Tone::Accent).name(),
                style_roles::color(style_roles::Tone::OnAccent).name()));
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setTextElideMode(Qt::ElideRight);
    table->setWordWrap(false);
    for (int r = 0; r < rows.size(); ++r) {
        auto *name = new QTableWidgetItem(rows[r].name);
        name->setToolTip(rows[r].name);
        table->setItem(r, 0, name);
        table->setItem(r, 1, new QTableWidgetItem(rows[r].count));
        table->setItem(r, 2, new QTableWidgetItem(rows[r].amount));
    }
    int least = rankingNameLeast + 2 * table->frameWidth();
    const QAbstractItemView *view = table; // the table view keeps this reading protected
    for (int column = 1; column < 3; ++column)
        least += std::max(view->sizeHintForColumn(column), table->horizontalHeader()->sectionSizeHint(column));
    table->setMinimumWidth(least);
    table->setFixedHeight(table->horizontalHeader()->sizeHint().height() + 32 * int(rows.size()) + 4);
    table->verticalHeader()->setDefaultSectionSize(32);
    return table;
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

void InicioScreen::rebuild()
{
    m_rebuildQueued = false;
    m_builtBand = bandKey();
    m_builtPalette = paletteKey();
    const int windowWidth = width();
    const WidthClass cls = widthClass(windowWidth);
    const int margin = cls == WidthClass::Compact ? 14 : (cls == WidthClass::Medium ? 18 : 24);
    const int inner = std::min(1180, windowWidth - 2 * margin);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("inicioContent"));
    fillWithWindow(content);
    auto *outer = new QHBoxLayout(content);
    outer->setContentsMargins(margin, margin, margin, 28);
    auto *column = new QWidget;
    column->setMaximumWidth(1180);
    auto *list = new QVBoxLayout(column);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(16);
    outer->addStretch(0);
    outer->addWidget(column, 1);
    outer->addStretch(0);

    list->addWidget(heroCard(inner));
    list->addWidget(quickActionsSection(inner));
    if (isAdmin()) {
        list->addWidget(summaryStrip(inner));
        list->addWidget(cajaCardWidget());
        list->addWidget(dashboardHeader(inner));
        if (m_resumenLoading) {
            list->addWidget(busy(QString()), 0, Qt::AlignHCenter);
        } else if (m_resumenError) {
            const QPalette &page = palette();
            auto *box = new InicioBox(style_roles::noticeBackground(style_roles::Tone::Danger, page),
                style_roles::color(style_roles::Tone::Danger, page), 14, column);
            box->setObjectName(QStringLiteral("dashboardError"));
            auto *l = new QVBoxLayout(box);
            auto *message = text(*m_resumenError, 14, QFont::DemiBold, Ink::Danger);
            message->setObjectName(QStringLiteral("dashboardErrorText"));
            l->addWidget(message);
            auto *retry = button(
                QStringLiteral("Reintentar dashboard"), QStringLiteral("refresh"), QStringLiteral("retryDashboard"));
            connect(retry, &QPushButton::clicked, this, [this] { cargarDashboard(); });
            l->addWidget(retry, 0, Qt::AlignLeft);
            list->addWidget(box);
        } else {
            list->addWidget(analyticsGrid(inner));
            list->addWidget(leaderboardGrid(inner));
        }
    }
    list->addStretch(1);

    // The page built again stays where the reader was (a reply, a change of
    // theme or width): once it is laid out and the scroll bar knows its range.
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const int keep = bar->value();
    QWidget *old = m_scroll->takeWidget();
    m_scroll->setWidget(content);
    m_content = content;
    delete old;
    if (keep > 0)
        QTimer::singleShot(0, m_scroll, [bar, keep] { bar->setValue(keep); });
}

QWidget *InicioScreen::heroCard(int width)
{
    const bool admin = isAdmin();
    const bool compact = widthClass(this->width()) == WidthClass::Compact;
    auto *hero = card(QStringLiteral("heroCard"), nullptr);
    auto *left = new QWidget;
    auto *l = new QVBoxLayout(left);
    l->setContentsMargins(0, 0, 0, 0);
    auto *chips = new QHBoxLayout;
    const auto chip = [](const QString &value, const QString &name) {
        auto *c = new InicioPill(style_roles::color(style_roles::Tone::PillBackground), 10);
        c->setText(value);
        c->setFont(theme::appFont(12, QFont::Bold));
        c->setContentsMargins(10, 4, 10, 4);
        c->setObjectName(name);
        return c;
    };
    chips->addWidget(chip(admin ? QStringLiteral("Dashboard Operativo") : QStringLiteral("Bienvenido a OXA"),
        QStringLiteral("roleChip")));
    if (canOpenKitchen([this](const QString &p) { return hasPermission(p); }, m_actividad))
        chips->addWidget(chip(QStringLiteral("Restaurante con Cocina activa"), QStringLiteral("kitchenChip")));
    chips->addStretch(1);
    l->addLayout(chips);
    const std::optional<User> user = m_session ? m_session->user() : std::nullopt;
    auto *greeting = text(user ? QStringLiteral("Hola, ") + user->name : QStringLiteral("Usuario autenticado"),
        compact ? 24 : 34, QFont::ExtraBold);
    greeting->setObjectName(QStringLiteral("greeting"));
    l->addWidget(greeting);
    l->addWidget(
        text(admin ? QStringLiteral("Un inicio pensado para móvil y escritorio: accesos rápidos, caja, cocina y "
                                    "métricas sin ruido visual.")
                   : QStringLiteral("Aquí tienes tu mensaje de bienvenida y los accesos rápidos para entrar "
                                    "directo a las tareas habilitadas para tu cuenta."),
            compact ? 14 : 17, QFont::Normal, Ink::Main));
    l->addStretch(1);

    QBoxLayout *arrangement = nullptr;
    if (admin && width - 40 >= 860)
        arrangement = new QHBoxLayout(hero);
    else
        arrangement = new QVBoxLayout(hero);
    arrangement->setContentsMargins(20, 20, 20, 20);
    arrangement->setSpacing(16);
    arrangement->addWidget(left, 7);
    if (admin) {
        auto *panel = new QWidget;
        auto *p = new QVBoxLayout(panel);
        p->setContentsMargins(0, 0, 0, 0);
        p->addWidget(text(QStringLiteral("Contexto actual"), 15, QFont::Bold));
        const Metric caja = cajaContext(m_caja);
        auto *cajaMetric = new InicioMetricCard(caja.title, caja.value, caja.caption, caja.accent, true);
        cajaMetric->setObjectName(QStringLiteral("cajaContext"));
        p->addWidget(cajaMetric);
        p->addWidget(new InicioMetricCard(QStringLiteral("Periodo dashboard"), rangeLabel(m_range),
            QStringLiteral("Desliza hacia abajo para refrescar todo"), colors::blue, true));
        auto *siguenos = text(QStringLiteral("Síguenos"), 15, QFont::Bold);
        siguenos->setObjectName(QStringLiteral("siguenos"));
        p->addWidget(siguenos);
        auto *social = new QHBoxLayout;
        social->setSpacing(8);
        for (const SocialLink &link : socialLinks()) {
            auto *b = new QToolButton;
            b->setObjectName(QStringLiteral("social") + link.name);
            b->setToolTip(link.name);
            b->setIcon(material_icons::icon(link.icon, palette().color(QPalette::Link), 22));
            b->setIconSize(QSize(22, 22));
            b->setFixedSize(40, 40);
            b->setCursor(Qt::PointingHandCursor);
            style_roles::apply(b, StyleRole::Pill, QStringLiteral("border: none; border-radius: 20px; padding: 0;"));
            connect(b, &QToolButton::clicked, this, [this, url = link.url] { abrirLinkSocial(url); });
            social->addWidget(b);
        }
        social->addStretch(1);
        p->addLayout(social);
        auto *logout
            = button(QStringLiteral("Cerrar sesión"), QStringLiteral("logout"), QStringLiteral("logoutButton"));
        connect(logout, &QPushButton::clicked, this, [this] { cerrarSesion(); });
        p->addWidget(logout);
        arrangement->addWidget(panel, 4);
    }
    return hero;
}

QWidget *InicioScreen::quickActionsSection(int width)
{
    const bool compact = widthClass(this->width()) == WidthClass::Compact;
    auto *section = new QWidget;
    auto *l = new QVBoxLayout(section);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(text(QStringLiteral("Accesos rápidos"), compact ? 16 : 19, QFont::Bold));
    l->addWidget(
        text(QStringLiteral("Atajos pensados para móvil: una sola fila de decisiones y menos pasos para operar."), 13,
            QFont::Normal, Ink::Muted));
    QList<QWidget *> cards;
    for (const QuickAction &action :
        quickActions([this](const QString &p) { return hasPermission(p); }, m_actividad, isAdmin())) {
        InicioQuickActionSpec spec { action.icon, action.title, action.subtitle, action.accent, {} };
        if (action.route.isEmpty()) {
            spec.action = [this] { refrescarInicio(); };
        } else {
            spec.action = [nav = m_nav, route = action.route] { nav.replace(route); };
        }
        cards.append(new InicioQuickActionCard(std::move(spec)));
    }
    l->addWidget(grid(cards, quickActionsPerRow(width)));
    return section;
}

QWidget *InicioScreen::summaryStrip(int width)
{
    if (m_resumenLoading && !m_resumen) {
        auto *box = card(QStringLiteral("summaryLoading"), nullptr);
        auto *l = new QVBoxLayout(box);
        l->addWidget(busy(QStringLiteral("Cargando resumen ejecutivo del dashboard...")));
        return box;
    }
    QList<QWidget *> cards;
    for (const Metric &metric : summaryMetrics(m_resumen))
        cards.append(new InicioMetricCard(metric.title, metric.value, metric.caption, metric.accent, false));
    auto *strip = grid(cards, summaryPerRow(width));
    strip->setObjectName(QStringLiteral("summaryStrip"));
    return strip;
}

QWidget *InicioScreen::cajaCardWidget()
{
    const CajaCard view = cajaCard(m_session->user(), isAdmin(), m_caja);
    auto *box = card(QStringLiteral("cajaCard"), nullptr);
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(18, 16, 18, 16);
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(
        material_icons::icon(QStringLiteral("point_of_sale"), palette().color(QPalette::Link), 22).pixmap(22, 22));
    head->addWidget(icon);
    head->addWidget(text(QStringLiteral("Flujo de caja de hoy"), 16, QFont::Bold), 1);
    if (m_cajaLoading)
        head->addWidget(busy(QString()));
    l->addLayout(head);
    const auto line = [&](const QString &label, const QString &value, const QString &name, Ink ink) {
        auto *t = text(label + value, 14, QFont::Normal, ink);
        t->setObjectName(name);
        l->addWidget(t);
    };
    line(QStringLiteral("Usuario: "), view.usuario, QStringLiteral("cajaUsuario"), Ink::Main);
    line(QStringLiteral("Caja asignada: "), view.caja, QStringLiteral("cajaNombre"), Ink::Main);
    line(QStringLiteral("Responsable: "), view.responsable, QStringLiteral("cajaResponsable"), Ink::Main);
    line(QStringLiteral("Estado: "), view.estado, QStringLiteral("cajaEstado"),
        view.abierta ? Ink::Success : Ink::Danger);
    auto *buttons = new QHBoxLayout;
    auto *abrir = button(QStringLiteral("Abrir caja"), QStringLiteral("lock_open"), QStringLiteral("abrirCaja"));
    abrir->setEnabled(view.canOpen);
    connect(abrir, &QPushButton::clicked, this, [this] { abrirCaja(); });
    auto *contar
        = button(QStringLiteral("Contar / Cuadrar"), QStringLiteral("calculate"), QStringLiteral("contarCaja"));
    connect(contar, &QPushButton::clicked, this, [nav = m_nav, route = view.countRoute] { nav.open(route); });
    auto *cerrar = button(QStringLiteral("Cerrar caja"), QStringLiteral("lock"), QStringLiteral("cerrarCaja"));
    {
        // Red while it can be pressed; the style's own grey when disabled.
        const QColor red = style_roles::color(style_roles::Tone::Danger, cerrar->palette());
        QPalette palette = cerrar->palette();
        palette.setColor(QPalette::Active, QPalette::ButtonText, red);
        palette.setColor(QPalette::Inactive, QPalette::ButtonText, red);
        cerrar->setPalette(palette);
    }
    cerrar->setEnabled(view.canClose);
    connect(cerrar, &QPushButton::clicked, this, [nav = m_nav, route = view.closeRoute] {
        if (!route.isEmpty())
            nav.replace(route);
    });
    buttons->addWidget(abrir);
    buttons->addWidget(contar);
    buttons->addWidget(cerrar);
    buttons->addStretch(1);
    l->addLayout(buttons);
    return box;
}

QWidget *InicioScreen::dashboardHeader(int width)
{
    const bool compact = widthClass(this->width()) == WidthClass::Compact;
    auto *header = new QWidget;
    auto *heading = new QWidget;
    auto *h = new QVBoxLayout(heading);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(text(QStringLiteral("Rendimiento del negocio"), compact ? 16 : 19, QFont::Bold));
    h->addWidget(text(
        QStringLiteral("Filtra el rango y actualiza las gráficas cuando quieras."), 13, QFont::Normal, Ink::Muted));
    auto *rangeButton = button(rangeLabel(m_range), QStringLiteral("date_range"), QStringLiteral("rangeButton"));
    connect(rangeButton, &QPushButton::clicked, this, [this] { selectRange(); });
    auto *refresh = button(QStringLiteral("Actualizar"), QStringLiteral("refresh"), QStringLiteral("refreshDashboard"));
    connect(refresh, &QPushButton::clicked, this, [this] { cargarDashboard(); });
    if (width >= 760) {
        auto *row = new QHBoxLayout(header);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(heading, 1);
        row->addWidget(rangeButton);
        row->addWidget(refresh);
    } else {
        auto *col = new QVBoxLayout(header);
        col->setContentsMargins(0, 0, 0, 0);
        col->addWidget(heading);
        col->addWidget(rangeButton);
        col->addWidget(refresh);
    }
    return header;
}

QWidget *InicioScreen::analyticsGrid(int width)
{
    const bool compact = widthClass(this->width()) == WidthClass::Compact;
    auto *ventas = card(QStringLiteral("ventasCard"), nullptr);
    auto *v = new QVBoxLayout(ventas);
    v->addWidget(text(QStringLiteral("Ventas"), compact ? 16 : 19, QFont::Bold));
    v->addWidget(text(QStringLiteral("Serie diaria del rango seleccionado."), 13, QFont::Normal, Ink::Muted));
    if (!m_resumen || m_resumen->series.isEmpty())
        v->addWidget(text(QStringLiteral("Sin datos para el rango seleccionado."), 14, QFont::Normal, Ink::Muted));
    else
        v->addWidget(inicio_charts::ventasBarChart(ventasChart(*m_resumen, compact), compact, ventas));

    auto *ring = card(QStringLiteral("ringCard"), nullptr);
    auto *r = new QVBoxLayout(ring);
    r->addWidget(text(QStringLiteral("Ingresos vs Egresos"), compact ? 16 : 19, QFont::Bold));
    r->addWidget(text(QStringLiteral("Comparativo financiero del período visible."), 13, QFont::Normal, Ink::Muted));
    const RingData data = ringChart(m_resumen);
    if (data.empty) {
        r->addWidget(text(QStringLiteral("Sin datos para el rango seleccionado."), 14, QFont::Normal, Ink::Muted));
    } else {
        const int cardWidth = width >= 980 ? (width - 12) / 2 : width;
        QBoxLayout *body = cardWidth - 40 < 520 ? static_cast<QBoxLayout *>(new QVBoxLayout)
                                                : static_cast<QBoxLayout *>(new QHBoxLayout);
        body->addWidget(
            inicio_charts::ingresosEgresosRing(m_resumen->ingresos, m_resumen->egresos, data, compact, ring), 1);
        auto *legend = new QVBoxLayout;
        const auto entry = [legend](const QColor &color, const QString &label) {
            auto *row = new QHBoxLayout;
            auto *square = new InicioPill(color, 3);
            square->setFixedSize(12, 12);
            row->addWidget(square);
            row->addWidget(text(label, 13, QFont::DemiBold), 1);
            legend->addLayout(row);
        };
        entry(colors::green, data.ingresosLegend);
        entry(colors::redAccent, data.egresosLegend);
        legend->addStretch(1);
        body->addLayout(legend);
        r->addLayout(body);
    }
    return grid({ ventas, ring }, width >= 980 ? 2 : 1);
}

QWidget *InicioScreen::leaderboardGrid(int width)
{
    const bool compact = widthClass(this->width()) == WidthClass::Compact;
    const auto board = [&](const QString &name, const QString &title, const QString &caption,
                           const QList<RankingRow> &rows, const QStringList &headers, const QColor &accent) {
        auto *box = card(name, nullptr);
        auto *l = new QVBoxLayout(box);
        l->addWidget(text(title, compact ? 16 : 19, QFont::Bold));
        l->addWidget(text(caption, 13, QFont::Normal, Ink::Muted));
        if (rows.isEmpty()) {
            l->addWidget(text(QStringLiteral("Sin datos."), 14, QFont::Normal, Ink::Muted));
        } else if (compact) {
            for (const RankingRow &row : rows)
                l->addWidget(new InicioRankingTile(row.position, row.name, row.detail, row.amount, accent));
        } else {
            // The table keeps its least width and scrolls sideways in a narrower card.
            QTableWidget *table = rankingTable(headers, rows);
            auto *sideways = new QScrollArea;
            sideways->setObjectName(name + QStringLiteral("Scroll"));
            sideways->setFrameShape(QFrame::NoFrame);
            sideways->setWidgetResizable(true);
            sideways->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            sideways->setWidget(table);
            sideways->setFixedHeight(table->height() + sideways->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);
            l->addWidget(sideways);
        }
        // The two cards share a row's height: the room left lies below.
        l->addStretch(1);
        return box;
    };
    QWidget *clientes = board(QStringLiteral("topClientes"), QStringLiteral("Top clientes"),
        QStringLiteral("Los clientes con mayor facturación en el período."), topClientes(m_resumen),
        { QStringLiteral("Cliente"), QStringLiteral("Ventas"), QStringLiteral("Total") }, colors::indigo);
    QWidget *productos = board(QStringLiteral("topProductos"), QStringLiteral("Top productos"),
        QStringLiteral("Productos con mejor desempeño en ventas."), topProductos(m_resumen),
        { QStringLiteral("Producto"), QStringLiteral("Cantidad"), QStringLiteral("Total") }, colors::blue);
    return grid({ clientes, productos }, width >= 980 ? 2 : 1);
}
