// The window shell around every signed-in screen: the title bar with the
// animated product title, the notification bell, the sale shortcuts and the
// theme switch; the drawer with the company logo, the user, the navigation
// menu, "Cerrar sesión" and a footer; and the screen itself as the body.
// The company record of the run (EmpresaRecord, loaded once for every shell)
// decides the logo, the quick-sale button and the restaurant-only menu entries.
#pragma once

#include "data/json.h"
#include "ui/animated_gradient_title.h"
#include "ui/app_shared.h"
#include "ui/notification_bell.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <optional>

class AuthService;
class EmpresaRecord;
class QLabel;
class QScrollArea;
class QToolButton;
class Router;
class ThemeNotifier;

class LayoutScreen : public QWidget {
    Q_OBJECT
public:
    // `empresa`: the run's company record; without one the shell keeps the shipped look.
    LayoutScreen(AuthService *session, EmpresaRecord *empresa, QWidget *screen, Router *router,
        const AppShared &shared = AppShared::current(), QWidget *parent = nullptr);
    ~LayoutScreen() override;

    QWidget *screen() const { return m_screen; }
    QWidget *titleBar() const { return m_titleBar; }
    NotificationBell *bell() const { return m_bell; }
    QToolButton *posButton() const { return m_posButton; }
    QToolButton *quickSaleButton() const { return m_quickSaleButton; }
    QToolButton *themeButton() const { return m_themeButton; }
    QToolButton *menuButton() const { return m_menuButton; }
    AnimatedGradientTitle *title() const { return m_title; }

    // The drawer, built anew on every opening.
    void openDrawer();
    void closeDrawer();
    bool isDrawerOpen() const;
    QWidget *drawer() const { return m_drawer; }

    // The company record once it has loaded (an empty object for a reply
    // that holds none); none before, and after a failed request.
    const std::optional<Json> &empresa() const;
    std::optional<QUrl> logoUrl() const;
    bool empresaLoaded() const;
    bool isRestaurant() const;

signals:
    // After a company request has settled, whatever its outcome.
    void empresaSettled();
    // After "Cerrar sesión" has finished and the navigation was asked for.
    void signedOut();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Handed the focus (a page chosen in the menu), the shell passes it on
    // to the page's first control.
    void focusInEvent(QFocusEvent *event) override;
    // Tab goes through the page's own fields and buttons before the title
    // bar's icons, in whatever order the page made them (a part built after
    // a load included), and comes round to the page's first again.
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void applyEmpresa();
    void signOut();
    void openNotificationsCenter();
    void refreshActions();
    void applyTheme();
    void navigate(const QString &location);
    QWidget *buildDrawerContents();
    void layoutDrawer();
    // The title bar's icons Tab stops at, in the window's chain.
    QList<QWidget *> barStops() const;
    // Puts the keyboard on the control the page opens on while the focus is
    // only where it was left for want of one (see showEvent).
    void settleOpening();
    void settleOpeningSoon();
    void endOpening();

    AuthService *m_session;
    QPointer<EmpresaRecord> m_empresa;
    QPointer<Router> m_router;
    AppShared m_shared;
    QWidget *m_screen;
    QWidget *m_titleBar = nullptr;
    QToolButton *m_menuButton = nullptr;
    AnimatedGradientTitle *m_title = nullptr;
    NotificationBell *m_bell = nullptr;
    QToolButton *m_posButton = nullptr;
    QToolButton *m_quickSaleButton = nullptr;
    QToolButton *m_themeButton = nullptr;
    QWidget *m_scrim = nullptr;
    QWidget *m_drawer = nullptr;
    QScrollArea *m_drawerScroll = nullptr;
    QPointer<QWidget> m_focusBeforeDrawer;
    // The control the shell last opened the page on; the one the page had
    // the keyboard on when the user first touched it.
    QPointer<QWidget> m_openedOn;
    QPointer<QWidget> m_openedAt;
    bool m_shown = false;
    bool m_opening = false;
    bool m_settleQueued = false;

    bool m_signingOut = false;
};
