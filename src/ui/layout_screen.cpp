#include "ui/layout_screen.h"

#include "core/assets.h"
#include "core/auth_service.h"
#include "core/guarded_launch.h"
#include "core/theme_notifier.h"
#include "core/url_opener.h"
#include "core/web_portal.h"
#include "models/empresa_settings.h"
#include "services/empresa_service.h"
#include "services/ntfy_notification_service.h"
#include "ui/material_icons.h"
#include "ui/navigation_menu.h"
#include "ui/ntfy_notifications_dialog.h"
#include "ui/outline_coverage.h"
#include "ui/router.h"
#include "ui/style_roles.h"
#include "ui/theme.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>

#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int drawerWidth = 304;
constexpr int barButtonSize = 36;
constexpr int barIconSize = 22;

QColor primaryOf(const ThemeNotifier *theme)
{
    return QColor::fromRgba(theme ? theme->primaryColor() : theme_defaults::primary);
}

QToolButton *barButton(const QString &glyph, const QString &tooltip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setFixedSize(barButtonSize, barButtonSize);
    b->setIconSize(QSize(barIconSize, barIconSize));
    b->setIcon(material_icons::icon(glyph, Qt::white, barIconSize));
    b->setToolTip(tooltip);
    b->setAccessibleName(tooltip);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The drawer's head: the company logo over the signed-in user's name, on a
// horizontal violet gradient.
class DrawerHead : public QWidget {
public:
    DrawerHead(const QPixmap &logo, const QString &userName, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("drawerHead"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 12);
        column->setSpacing(12);
        auto *logoLabel = new QLabel(this);
        logoLabel->setObjectName(QStringLiteral("drawerLogo"));
        logoLabel->setAlignment(Qt::AlignCenter);
        logoLabel->setFixedHeight(100);
        if (!logo.isNull()) {
            const qreal dpr = devicePixelRatioF();
            QPixmap scaled
                = logo.scaled(QSize(drawerWidth - 32, 100) * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            scaled.setDevicePixelRatio(dpr);
            logoLabel->setPixmap(scaled);
        }
        auto *user = new QLabel(QStringLiteral("Usuario: ") + userName, this);
        user->setObjectName(QStringLiteral("drawerUser"));
        user->setAlignment(Qt::AlignCenter);
        user->setWordWrap(true);
        QFont f = theme::appFont(14, QFont::Bold);
        user->setFont(f);
        QPalette pal = user->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        user->setPalette(pal);
        column->addWidget(logoLabel);
        column->addWidget(user);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, width(), 0);
        const QRgb stops[] = { 0xFF4B0082, 0xFFC23FFB, 0xFFD9ADF8, 0xFFC23FFB, 0xFF4B0082 };
        for (int i = 0; i < 5; ++i)
            g.setColorAt(i / 4.0, QColor::fromRgba(stops[i]));
        p.fillRect(rect(), g);
    }
};

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    QPalette pal = line->palette();
    QColor c = pal.color(QPalette::WindowText);
    c.setAlpha(40);
    pal.setColor(QPalette::WindowText, c);
    line->setPalette(pal);
    return line;
}

}

// --- AnimatedGradientTitle ---

AnimatedGradientTitle::AnimatedGradientTitle(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_font(theme::appFont(20, QFont::Bold))
{
    setObjectName(QStringLiteral("animatedGradientTitle"));
    setAttribute(Qt::WA_TranslucentBackground);
    // A turn takes 18 s, forth and back: the title moves one visible step
    // (3°) every 75 ms. A timer at that pace keeps an idle window at about a
    // dozen wake-ups a second; an animation would tick at the screen's rate.
    m_timer.setInterval(int(turnMs * minVisibleStep / 2));
    connect(&m_timer, &QTimer::timeout, this, [this] {
        const qint64 at = (m_elapsedMs + m_clock.elapsed()) % turnMs;
        const qreal value = at < turnMs / 2 ? qreal(at) / (turnMs / 2) : qreal(turnMs - at) / (turnMs / 2);
        if (std::abs(value - m_value) < minVisibleStep / 2)
            return;
        m_value = value;
        update();
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

QSize AnimatedGradientTitle::sizeHint() const
{
    const QFontMetrics fm(m_font);
    return QSize(fm.horizontalAdvance(m_text) + 8, fm.height());
}

void AnimatedGradientTitle::paintEvent(QPaintEvent *)
{
    // The letters' pictures only change with the size: their shape (white,
    // with its antialiased edges) and the faint light edge around them. A
    // frame fills the shape with the turned gradient and lays it over the
    // edge: a few dozen rows of pixels, where filling the letters' outline
    // itself with the gradient made the toolkit share each frame's spans out
    // to its thread pool, waking every thread a dozen times a second. The
    // text's measures are taken with them, not at every frame.
    const qreal dpr = devicePixelRatioF();
    if (m_pathHeight != height() || m_shape.devicePixelRatio() != dpr) {
        const QFontMetricsF fm(m_font);
        m_box = QRectF(0, (height() - fm.height()) / 2.0, fm.horizontalAdvance(m_text), fm.height());
        m_area = m_box.toAlignedRect().adjusted(-2, -2, 2, 2);
        m_path = QPainterPath();
        m_path.addText(m_box.left(), m_box.top() + fm.ascent(), m_font, m_text);
        QPainterPathStroker edge;
        edge.setWidth(2.0);
        m_shape = outlineCoverage(m_path, m_area, dpr, 255);
        // The gradient's ends are the default bar colour itself: a faint light
        // edge keeps every letter apart from the bar (and from the dark login card).
        m_edge = outlineCoverage(edge.createStroke(m_path), m_area, dpr, 90);
        m_frame = QImage(m_shape.size(), QImage::Format_ARGB32_Premultiplied);
        m_frame.setDevicePixelRatio(dpr);
        m_pathHeight = height();
    }

    QLinearGradient gradient(m_box.left(), 0, m_box.right(), 0);
    gradient.setSpread(QGradient::PadSpread);
    const QRgb colors[] = { 0xFF4B0082, 0xFF9400D3, 0xFFA66BFF, 0xFF6BCBFF, 0xFFA66BFF, 0xFF9400D3, 0xFF4B0082 };
    for (int i = 0; i < 7; ++i)
        gradient.setColorAt(i / 6.0, QColor::fromRgba(colors[i]));
    QBrush brush(gradient);
    QTransform turn;
    turn.translate(m_box.center().x(), m_box.center().y());
    turn.rotateRadians(m_value * 2 * 3.1416);
    turn.translate(-m_box.center().x(), -m_box.center().y());
    brush.setTransform(turn);
    {
        QPainter f(&m_frame);
        f.setCompositionMode(QPainter::CompositionMode_Source);
        f.drawImage(0, 0, m_shape);
        f.setCompositionMode(QPainter::CompositionMode_SourceIn);
        f.translate(-m_area.topLeft());
        f.fillRect(m_area, brush);
    }
    QPainter p(this);
    p.drawImage(m_area.topLeft(), m_edge);
    p.drawImage(m_area.topLeft(), m_frame);
}

void AnimatedGradientTitle::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (window() != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        if (m_watchedWindow && m_watchedWindow != this)
            m_watchedWindow->installEventFilter(this);
    }
    updateRunning();
}

void AnimatedGradientTitle::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateRunning();
}

void AnimatedGradientTitle::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        updateRunning();
}

bool AnimatedGradientTitle::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::WindowStateChange)
        updateRunning();
    return QWidget::eventFilter(watched, event);
}

void AnimatedGradientTitle::updateRunning()
{
    const bool onScreen = isVisible() && !(window()->windowState() & Qt::WindowMinimized);
    if (onScreen && !m_timer.isActive()) {
        m_clock.start();
        m_timer.start();
    } else if (!onScreen && m_timer.isActive()) {
        // Paused where it is: shown again, it goes on from there.
        m_elapsedMs += m_clock.elapsed();
        m_timer.stop();
    }
}

// --- NotificationBell ---

NotificationBell::NotificationBell(NtfyNotificationService *inbox, QWidget *parent)
    : QWidget(parent)
    , m_inbox(inbox)
{
    setObjectName(QStringLiteral("notificationBell"));
    // Room for the badge, which reaches 2 px beyond the bell's top and right edges.
    setFixedSize(barButtonSize + 4, theme::appBarHeight);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("notificationBellButton"));
    m_button->setAutoRaise(true);
    m_button->setFixedSize(barButtonSize, barButtonSize);
    m_button->setIconSize(QSize(barIconSize, barIconSize));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->move(0, (theme::appBarHeight - barButtonSize) / 2);

    m_badge = new QLabel(this);
    m_badge->setObjectName(QStringLiteral("unreadBadge"));
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont bold = font();
    bold.setPixelSize(10);
    bold.setBold(true);
    m_badge->setFont(bold);
    style_roles::apply(m_badge, StyleRole::Badge);
    m_badge->hide();

    connect(m_button, &QToolButton::clicked, this, &NotificationBell::pressed);
    if (m_inbox)
        connect(m_inbox, &NtfyNotificationService::changed, this, &NotificationBell::refresh);
    refresh();
}

QString NotificationBell::badgeText(int unread)
{
    if (unread <= 0)
        return QString();
    return unread > 99 ? QStringLiteral("99+") : QString::number(unread);
}

void NotificationBell::refresh()
{
    const bool disabled = !m_inbox || m_inbox->status() == NtfyConnectionStatus::Disabled;
    m_button->setIcon(material_icons::icon(
        disabled ? QStringLiteral("notifications_off_outlined") : QStringLiteral("notifications_none"), Qt::white,
        barIconSize));
    m_button->setProperty(
        "glyph", disabled ? QStringLiteral("notifications_off_outlined") : QStringLiteral("notifications_none"));
    const QString brand = m_inbox ? m_inbox->brandName() : QStringLiteral("Velto Notifica");
    m_button->setToolTip(brand);
    m_button->setAccessibleName(brand);

    const QString text = badgeText(m_inbox ? m_inbox->unreadCount() : 0);
    m_badge->setText(text);
    m_badge->setVisible(!text.isEmpty());
    if (!text.isEmpty()) {
        const int w = std::max(18, m_badge->fontMetrics().horizontalAdvance(text) + 10);
        const QRect bell = m_button->geometry();
        m_badge->setGeometry(bell.right() + 1 + 2 - w, bell.top() - 2, w, 18);
        m_badge->raise();
    }
}

// --- LayoutScreen ---

LayoutScreen::LayoutScreen(AuthService *session, EmpresaRecord *empresa, QWidget *screen, Router *router,
    const AppShared &shared, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_empresa(empresa)
    , m_router(router)
    , m_shared(shared)
    , m_screen(screen)
{
    setObjectName(QStringLiteral("layoutScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_titleBar = new QWidget(this);
    m_titleBar->setObjectName(QStringLiteral("shellTitleBar"));
    m_titleBar->setAutoFillBackground(true);
    m_titleBar->setFixedHeight(theme::appBarHeight);
    auto *bar = new QHBoxLayout(m_titleBar);
    bar->setContentsMargins(4, 0, 8, 0);
    bar->setSpacing(2);

    m_menuButton = barButton(QStringLiteral("menu"), QStringLiteral("Abrir menú de navegación"), m_titleBar);
    m_menuButton->setObjectName(QStringLiteral("drawerButton"));
    connect(m_menuButton, &QToolButton::clicked, this, &LayoutScreen::openDrawer);
    bar->addWidget(m_menuButton);
    bar->addSpacing(12);

    m_title = new AnimatedGradientTitle(QStringLiteral("OXA"), m_titleBar);
    bar->addWidget(m_title);
    bar->addStretch(1);

    m_bell = new NotificationBell(m_shared.inbox, m_titleBar);
    connect(m_bell, &NotificationBell::pressed, this, &LayoutScreen::openNotificationsCenter);
    bar->addWidget(m_bell);

    m_posButton = barButton(QStringLiteral("point_of_sale"), QStringLiteral("Ir al POS"), m_titleBar);
    m_posButton->setObjectName(QStringLiteral("posButton"));
    connect(m_posButton, &QToolButton::clicked, this, [this] { navigate(QStringLiteral("/ventas/pos")); });
    bar->addWidget(m_posButton);

    m_quickSaleButton = barButton(QStringLiteral("flash_on"), QStringLiteral("Venta rápida"), m_titleBar);
    m_quickSaleButton->setObjectName(QStringLiteral("quickSaleButton"));
    connect(m_quickSaleButton, &QToolButton::clicked, this, [this] { navigate(QStringLiteral("/ventas/rapida")); });
    bar->addWidget(m_quickSaleButton);

    m_themeButton = barButton(QStringLiteral("dark_mode"), QStringLiteral("Cambiar tema"), m_titleBar);
    m_themeButton->setObjectName(QStringLiteral("themeButton"));
    connect(m_themeButton, &QToolButton::clicked, this, [this] {
        if (m_shared.theme)
            m_shared.theme->toggleTheme();
    });
    bar->addWidget(m_themeButton);

    column->addWidget(m_titleBar);
    if (m_screen) {
        m_screen->setParent(this);
        column->addWidget(m_screen, 1);
    } else {
        column->addStretch(1);
    }

    if (m_shared.theme)
        connect(m_shared.theme, &ThemeNotifier::changed, this, [this] {
            applyTheme();
            refreshActions();
        });
    applyTheme();
    refreshActions();
    if (m_empresa) {
        connect(m_empresa, &EmpresaRecord::changed, this, &LayoutScreen::applyEmpresa);
        connect(m_empresa, &EmpresaRecord::settled, this, &LayoutScreen::empresaSettled);
        // The record of an earlier page is shown at once; the first page of a
        // session asks for it.
        m_empresa->ensureLoaded();
    }
}

LayoutScreen::~LayoutScreen() = default;

void LayoutScreen::applyTheme()
{
    theme::styleAppBar(m_titleBar, primaryOf(m_shared.theme));
    const bool dark = m_shared.theme && m_shared.theme->isDark();
    const QString glyph = dark ? QStringLiteral("light_mode") : QStringLiteral("dark_mode");
    m_themeButton->setIcon(material_icons::icon(glyph, Qt::white, barIconSize));
    m_themeButton->setProperty("glyph", glyph);
}

void LayoutScreen::refreshActions()
{
    const bool canSell = m_session && m_session->hasPermission(QStringLiteral("ventas.crear"));
    m_posButton->setVisible(canSell);
    const std::optional<Json> &record = empresa();
    m_quickSaleButton->setVisible(canSell && record && empresa_settings::ventaRapida(*record));
}

void LayoutScreen::applyEmpresa()
{
    refreshActions();
    if (isDrawerOpen())
        m_drawerScroll->setWidget(buildDrawerContents());
}

const std::optional<Json> &LayoutScreen::empresa() const
{
    static const std::optional<Json> none;
    return m_empresa ? m_empresa->record() : none;
}

std::optional<QUrl> LayoutScreen::logoUrl() const
{
    return m_empresa ? m_empresa->logoUrl() : std::nullopt;
}

bool LayoutScreen::empresaLoaded() const
{
    return m_empresa && m_empresa->isSettled();
}

bool LayoutScreen::isRestaurant() const
{
    const std::optional<Json> &record = empresa();
    return record && empresa_settings::esRestaurante(*record);
}

void LayoutScreen::openNotificationsCenter()
{
    if (!m_shared.inbox)
        return;
    m_shared.inbox->clearUnread();
    auto *dialog = new NtfyNotificationsDialog(m_shared.inbox, this, m_session, m_shared.urlOpener);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->show();
}

void LayoutScreen::navigate(const QString &location)
{
    closeDrawer();
    Router *router = m_router;
    if (!router)
        return;
    // Navigation may close this shell; let the click that asked for it finish
    // first. A place already open is shown again as it was, never rebuilt.
    QTimer::singleShot(0, router, [router, location] { router->open(location); });
}

namespace {

QCoro::Task<void> signOutAndLeave(AuthService *session, QPointer<Router> router)
{
    try {
        co_await session->logout();
    } catch (...) {
        // The stored session is gone even when the backend could not be told;
        // staying on a signed-in screen would only hide that.
    }
    // The shell may be gone already (the sign-out rebuilt the page): the
    // router leaves for the login page either way.
    if (router)
        QTimer::singleShot(0, router.data(), [router] { router->go(QStringLiteral("/login")); });
}

}

void LayoutScreen::signOut()
{
    if (m_signingOut || !m_session)
        return;
    m_signingOut = true;
    launchGuarded(this, signOutAndLeave(m_session, m_router), [this](Outcome<void>) {
        m_signingOut = false;
        closeDrawer();
        emit signedOut();
    });
}

QWidget *LayoutScreen::buildDrawerContents()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("drawerContents"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);

    QPixmap logo;
    if (m_empresa && !m_empresa->logo().isNull())
        logo = QPixmap::fromImage(m_empresa->logo());
    else
        logo = QPixmap(assetPath(QStringLiteral("images/logo-dark.png")));
    const QString userName = m_session && m_session->user() ? m_session->user()->name : QString();
    column->addWidget(new DrawerHead(logo, userName, content));

    MenuContext ctx;
    AuthService *session = m_session;
    ctx.can = [session](const QString &name) { return session && session->hasPermission(name); };
    ctx.restaurant = isRestaurant();
    ctx.isOperator = m_session && m_session->isMasterTenantAdmin();
    const std::shared_ptr<Preferences> prefs = m_session ? m_session->preferences() : nullptr;
    auto *menu = new NavigationMenu(visibleMenu(ctx), m_shared.urlOpener, web_portal::address(prefs.get()), content);
    connect(menu, &NavigationMenu::routeChosen, this, &LayoutScreen::navigate);
    column->addWidget(menu);

    column->addWidget(divider(content));
    auto *logout = new MenuRow(QStringLiteral("logout"), QStringLiteral("Cerrar sesión"), content);
    logout->setObjectName(QStringLiteral("signOutRow"));
    connect(logout, &MenuRow::clicked, this, [this] { signOut(); });
    column->addWidget(logout);
    column->addWidget(divider(content));

    auto *footer = new QLabel(QStringLiteral("Velto OXA · Velto Technologies"), content);
    footer->setObjectName(QStringLiteral("drawerFooter"));
    footer->setAlignment(Qt::AlignCenter);
    QFont small = footer->font();
    small.setPixelSize(11);
    small.setWeight(QFont::Medium);
    footer->setFont(small);
    style_roles::apply(footer, StyleRole::Muted);
    column->addSpacing(8);
    column->addWidget(footer);
    column->addStretch(1);
    return content;
}

void LayoutScreen::openDrawer()
{
    if (!m_scrim) {
        m_scrim = new QWidget(this);
        m_scrim->setObjectName(QStringLiteral("drawerScrim"));
        m_scrim->setAttribute(Qt::WA_StyledBackground);
        m_scrim->setStyleSheet(QStringLiteral("QWidget#drawerScrim { background: rgba(0, 0, 0, 138); }"));
        m_scrim->installEventFilter(this);

        m_drawer = new QFrame(this);
        m_drawer->setObjectName(QStringLiteral("drawer"));
        m_drawer->setAutoFillBackground(true);
        m_drawer->installEventFilter(this);
        auto *layout = new QVBoxLayout(m_drawer);
        layout->setContentsMargins(0, 0, 0, 0);
        m_drawerScroll = new QScrollArea(m_drawer);
        m_drawerScroll->setFrameShape(QFrame::NoFrame);
        m_drawerScroll->setWidgetResizable(true);
        m_drawerScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        layout->addWidget(m_drawerScroll);
    }
    // Built anew at each opening, so that sections start collapsed and the
    // permission tests see the session as it is now.
    m_drawerScroll->setWidget(buildDrawerContents());
    layoutDrawer();
    m_scrim->show();
    m_scrim->raise();
    m_drawer->show();
    m_drawer->raise();
    m_drawer->setFocus();
}

void LayoutScreen::closeDrawer()
{
    if (!m_drawer)
        return;
    m_drawer->hide();
    m_scrim->hide();
}

bool LayoutScreen::isDrawerOpen() const
{
    return m_drawer && m_drawer->isVisibleTo(const_cast<LayoutScreen *>(this));
}

void LayoutScreen::layoutDrawer()
{
    if (!m_drawer)
        return;
    m_scrim->setGeometry(rect());
    m_drawer->setGeometry(0, 0, std::min(drawerWidth, width()), height());
}

void LayoutScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutDrawer();
}

bool LayoutScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scrim && event->type() == QEvent::MouseButtonPress) {
        closeDrawer();
        return true;
    }
    if (watched == m_drawer && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        closeDrawer();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
