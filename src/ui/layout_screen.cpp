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
#include "ui/notification_bell.h"
#include "ui/ntfy_notifications_dialog.h"
#include "ui/page_focus.h"
#include "ui/refusal_focus.h"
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
#include <QScrollBar>
#include <QTimer>

#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int drawerWidth = 304;

QColor primaryOf(const ThemeNotifier *theme)
{
    return QColor::fromRgba(theme ? theme->primaryColor() : theme_defaults::primary);
}

QToolButton *barButton(const QString &glyph, const QString &tooltip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setFixedSize(title_bar::buttonSize, title_bar::buttonSize);
    b->setIconSize(QSize(title_bar::iconSize, title_bar::iconSize));
    b->setIcon(material_icons::icon(glyph, Qt::white, title_bar::iconSize));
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
    m_themeButton->setIcon(material_icons::icon(glyph, Qt::white, title_bar::iconSize));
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
        // Tab goes from entry to entry; the focus inside scrolls it into view.
        m_drawerScroll->setFocusPolicy(Qt::NoFocus);
        m_drawerScroll->setFrameShape(QFrame::NoFrame);
        m_drawerScroll->setWidgetResizable(true);
        m_drawerScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        layout->addWidget(m_drawerScroll);
    }
    // A theme chosen a moment ago reaches the windows through posted events:
    // delivered first, the drawer is built and painted in the new colours
    // rather than the old ones until its next opening.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationPaletteChange);
    // Built anew at each opening, so that sections start collapsed and the
    // permission tests see the session as it is now.
    m_drawerScroll->setWidget(buildDrawerContents());
    layoutDrawer();
    // Where the keyboard was, to give it back when the drawer closes.
    if (!isDrawerOpen()) {
        QWidget *focus = QApplication::focusWidget();
        m_focusBeforeDrawer = focus && isAncestorOf(focus) ? focus : nullptr;
    }
    m_scrim->show();
    m_scrim->raise();
    m_drawer->show();
    m_drawer->raise();
    // The first entry has the keyboard: the arrows, Tab and Enter choose at once.
    const QList<QWidget *> entries = page_focus::stopsInLayoutOrder(m_drawer);
    if (!entries.isEmpty())
        entries.first()->setFocus(Qt::PopupFocusReason);
    else
        m_drawer->setFocus(Qt::PopupFocusReason);
}

void LayoutScreen::closeDrawer()
{
    if (!m_drawer || !isDrawerOpen())
        return;
    const bool hadFocus = m_drawer->isAncestorOf(QApplication::focusWidget()) || m_drawer->hasFocus();
    m_drawer->hide();
    m_scrim->hide();
    if (!hadFocus)
        return;
    // Back where the keyboard was before the drawer opened, or on the page.
    QWidget *back = m_focusBeforeDrawer;
    m_focusBeforeDrawer = nullptr;
    if (back && back->isVisibleTo(window()) && back->isEnabled())
        back->setFocus(Qt::PopupFocusReason);
    else if (QWidget *first = m_screen ? page_focus::openingControl(m_screen) : nullptr)
        first->setFocus(Qt::PopupFocusReason);
    else
        setFocus(Qt::PopupFocusReason);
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

void LayoutScreen::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The shell itself takes the focus of a page that names no control of
    // its own to open on, as one chosen in the menu: the control the page
    // opens on gets the keyboard, so that the page's shortcuts and Escape
    // answer at once. Once the page's own rules have run (the point of
    // sale gives it to its cards as it shows), and only if none of them
    // took it.
    settleOpeningSoon();
}

void LayoutScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // Until the user first touches the window, the parts the page shows
    // once its replies come (a form read, a list filled, a section rebuilt)
    // may hold the control it opens on: each one shown is looked at.
    m_opening = true;
    qApp->installEventFilter(this);
}

void LayoutScreen::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    endOpening();
}

void LayoutScreen::endOpening()
{
    if (!m_opening)
        return;
    m_opening = false;
    qApp->removeEventFilter(this);
    // Where the page opened, whoever put the keyboard there (the page's own
    // rule, a form, the shell): Tab goes round the page from there.
    QWidget *focus = QApplication::focusWidget();
    if (focus && m_screen && focus != m_screen && m_screen->isAncestorOf(focus))
        m_openedAt = focus;
}

void LayoutScreen::settleOpeningSoon()
{
    if (m_settleQueued)
        return;
    m_settleQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_settleQueued = false;
        settleOpening();
    });
}

void LayoutScreen::settleOpening()
{
    if (!m_screen || !isVisible() || isDrawerOpen())
        return;
    QWidget *focus = QApplication::focusWidget();
    // A question or picker the page opened has the keyboard.
    if (focus && focus->window() != window())
        return;
    bool provisional = focus == this || focus == m_screen;
    // While the page opens, a focus left where the shell put it for want
    // of a better control, on nothing, or pushed out to the title bar by a
    // part of the page that went away gives way to the control the page
    // opens on now.
    if (m_opening && !provisional) {
        provisional = !focus || focus == m_openedOn || m_titleBar->isAncestorOf(focus)
            || (m_screen->isAncestorOf(focus) && !page_focus::isTabStop(focus, window()));
    }
    if (!provisional)
        return;
    QWidget *opening = page_focus::openingControl(m_screen);
    if (!opening || opening == focus)
        return;
    m_openedOn = opening;
    opening->setFocus(Qt::OtherFocusReason);
    // In sight, ring and all, however far down the page it stands.
    refusal_focus::reveal(opening);
}

QList<QWidget *> LayoutScreen::barStops() const
{
    QList<QWidget *> out;
    QWidget *top = window();
    for (QWidget *w = top->nextInFocusChain(); w && w != top; w = w->nextInFocusChain()) {
        if (m_titleBar->isAncestorOf(w) && page_focus::isTabStop(w, top))
            out << w;
    }
    return out;
}

bool LayoutScreen::focusNextPrevChild(bool next)
{
    QWidget *focus = QApplication::focusWidget();
    const auto step = [next](const QList<QWidget *> &chain, QWidget *from) -> QWidget * {
        if (chain.isEmpty())
            return nullptr;
        const qsizetype at = chain.indexOf(from);
        if (at < 0)
            return next ? chain.first() : chain.last();
        for (qsizetype i = 1; i <= chain.size(); ++i) {
            QWidget *w = chain.at((at + (next ? i : chain.size() - i)) % chain.size());
            if (w != from || page_focus::isTabStop(w, w->window()))
                return w;
        }
        return nullptr;
    };
    // The open drawer keeps Tab among its own entries: the page behind the
    // dim is out of reach until it closes.
    if (isDrawerOpen()) {
        const QWidget *place = focus && m_drawer->isAncestorOf(focus) ? focus : nullptr;
        if (QWidget *target = step(page_focus::stopsInLayoutOrder(m_drawer, place), focus)) {
            target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        return QWidget::focusNextPrevChild(next);
    }
    // The shell itself holds the focus of a page that had no control to
    // take it (one still loading): Tab starts on the page's first control.
    const bool onShell = focus == this || (m_screen && focus == m_screen);
    const bool onPage = focus && m_screen && m_screen->isAncestorOf(focus);
    const bool onBar = focus && m_titleBar->isAncestorOf(focus);
    if (!onShell && !onPage && !onBar)
        return QWidget::focusNextPrevChild(next);

    // The page's stops in the order its layouts show them, from the
    // control it opens on round, then its app bars', then the title
    // bar's icons. A focus on a part Tab does not stop at (a control just
    // hidden, a viewport) takes its place among them.
    const QList<QWidget *> chain
        = (m_screen ? page_focus::tabCycle(m_screen, onPage && !onShell ? focus : nullptr, m_openedAt)
                    : QList<QWidget *>())
        + barStops();
    QWidget *target = onShell ? (next ? chain.value(0) : chain.value(chain.size() - 1)) : step(chain, focus);
    if (!target)
        return QWidget::focusNextPrevChild(next);
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void LayoutScreen::keyPressEvent(QKeyEvent *event)
{
    // Page Up and Page Down that no control used (the focus on a button
    // beside the page's scrolling body, or on the app bar) scroll that body:
    // a scroll area is no Tab stop, and its text must still be read by keys.
    // A control inside the body has them scroll it already.
    const bool up = event->matches(QKeySequence::MoveToPreviousPage);
    const bool down = event->matches(QKeySequence::MoveToNextPage);
    if (m_screen && (up || down) && !isDrawerOpen()) {
        QScrollArea *body = nullptr;
        int largest = 0;
        for (QScrollArea *area : m_screen->findChildren<QScrollArea *>()) {
            const QScrollBar *bar = area->verticalScrollBar();
            const int size = area->width() * area->height();
            if (area->isVisible() && bar->maximum() > bar->minimum() && size > largest) {
                body = area;
                largest = size;
            }
        }
        if (body) {
            body->verticalScrollBar()->triggerAction(
                up ? QAbstractSlider::SliderPageStepSub : QAbstractSlider::SliderPageStepAdd);
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

bool LayoutScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (m_opening && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // The user has taken over, here or in a question the page
            // asked: the focus stays where they put it, or where closing
            // the question gives it back.
            endOpening();
            break;
        case QEvent::Show:
        case QEvent::EnabledChange:
        case QEvent::FocusIn:
            if (widget == this || isAncestorOf(widget))
                settleOpeningSoon();
            break;
        default:
            break;
        }
    }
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
