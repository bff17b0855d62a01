// The window shell around every signed-in screen: the title bar with the
// animated product title, the notification bell, the sale shortcuts and the
// theme switch; the drawer with the company logo, the user, the navigation
// menu, "Cerrar sesión" and a footer; and the screen itself as the body.
// The company record of the run (EmpresaRecord, loaded once for every shell)
// decides the logo, the quick-sale button and the restaurant-only menu entries.
#pragma once

#include "data/json.h"
#include "ui/app_shared.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <optional>

class AuthService;
class EmpresaRecord;
class NtfyNotificationService;
class QLabel;
class QScrollArea;
class QToolButton;
class Router;
class ThemeNotifier;

// The product title painted through a turning colour gradient, back and
// forth every 9 seconds. It animates only while it is on screen.
class AnimatedGradientTitle : public QWidget {
    Q_OBJECT
public:
    explicit AnimatedGradientTitle(const QString &text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // 0..1, the turn of the gradient (times 2 x 3.1416 radians).
    qreal value() const { return m_value; }
    bool isAnimating() const { return m_timer.isActive(); }
    QSize sizeHint() const override;
    // The whole title: a short window must not squeeze it away.
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The least change of value that is repainted (1/120 of the way: 3°).
    static constexpr qreal minVisibleStep = 1.0 / 120.0;
    // Forth and back, in milliseconds.
    static constexpr qint64 turnMs = 18000;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateRunning();

    QString m_text;
    QFont m_font;
    qreal m_value = 0;
    QPainterPath m_path;
    QRectF m_box; // the text's line
    QRect m_area; // the pictures' place: the line and a margin for the edge
    QImage m_shape; // the letters in white, on nothing
    QImage m_edge; // their faint light edge
    QImage m_frame; // the letters filled with the gradient, made anew each frame
    int m_pathHeight = -1;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_elapsedMs = 0; // of the turn, before the last start
    QPointer<QWidget> m_watchedWindow;
};

// The title bar's bell: its glyph follows the inbox's connection status, its
// tooltip the notification brand, and a red badge shows the unread count.
class NotificationBell : public QWidget {
    Q_OBJECT
public:
    explicit NotificationBell(NtfyNotificationService *inbox, QWidget *parent = nullptr);

    QToolButton *button() const { return m_button; }
    QLabel *badge() const { return m_badge; }
    // "" for none, the count up to 99, "99+" beyond.
    static QString badgeText(int unread);

signals:
    void pressed();

private:
    void refresh();

    QPointer<NtfyNotificationService> m_inbox;
    QToolButton *m_button;
    QLabel *m_badge;
};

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

private:
    void applyEmpresa();
    void signOut();
    void openNotificationsCenter();
    void refreshActions();
    void applyTheme();
    void navigate(const QString &location);
    QWidget *buildDrawerContents();
    void layoutDrawer();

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

    bool m_signingOut = false;
};
