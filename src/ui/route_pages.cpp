#include "ui/route_pages.h"

#include "core/auth_service.h"
#include "ui/router.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The two factories below differ only in the texts they pass here. The message takes the free
// height between two equal stretches, with the button under it.
RouteFailurePage::RouteFailurePage(
    Router *router, const QString &title, const QString &message, const QString &homeText, QWidget *parent)
    : QWidget(parent)
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("routeBar"));
    bar->setFixedHeight(40);
    // A plain QWidget does not paint its palette's window colour unless this is set; without it
    // the white title would stand on the parent's background.
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Highlight));
    pal.setColor(QPalette::WindowText, Qt::white);
    bar->setPalette(pal);

    auto *titleLabel = new QLabel(title, bar);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setObjectName(QStringLiteral("routeTitle"));
    QFont font = titleLabel->font();
    font.setPixelSize(18);
    font.setBold(true);
    titleLabel->setFont(font);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 0, 16, 0);
    barLayout->addWidget(titleLabel);

    auto *messageLabel = new QLabel(message, this);
    messageLabel->setObjectName(QStringLiteral("routeMessage"));
    messageLabel->setAlignment(Qt::AlignCenter);
    messageLabel->setWordWrap(true);
    // The text names a location that may come from anywhere; never render it as markup.
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *homeButton = new QPushButton(homeText, this);
    homeButton->setObjectName(QStringLiteral("routeHomeButton"));
    // The router as the connection's context: a page outliving it has a dead button.
    if (router)
        connect(homeButton, &QPushButton::clicked, router, [router] { router->go(route_locations::home); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addStretch(1);
    layout->addWidget(messageLabel);
    layout->addSpacing(16);
    layout->addWidget(homeButton, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

RouteFailurePage *RouteFailurePage::notFound(Router *router, const QString &error)
{
    // Made without a parent, so whoever receives the page has to place it or delete it.
    return new RouteFailurePage(router, QStringLiteral("Page Not Found"), error, QStringLiteral("Home"));
}

RouteFailurePage *RouteFailurePage::buildFailed(Router *router, const QString &error)
{
    return new RouteFailurePage(
        router, QStringLiteral("No se puede mostrar la página"), error, QStringLiteral("Inicio"));
}

QString RouteFailurePage::title() const
{
    // Found by object name and used without a null check, so the name set in the constructor and
    // the one here must change together.
    return findChild<QLabel *>(QStringLiteral("routeTitle"))->text();
}

QString RouteFailurePage::message() const
{
    return findChild<QLabel *>(QStringLiteral("routeMessage"))->text();
}

UnavailablePage::UnavailablePage(Router *router, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
{
    setObjectName(QStringLiteral("unavailablePage"));
    auto *notice = new QLabel(UnavailablePage::notice(), this);
    notice->setObjectName(QStringLiteral("unavailableNotice"));
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    QFont font = notice->font();
    font.setBold(true);
    notice->setFont(font);

    m_back = new QPushButton(QStringLiteral("Volver"), this);
    m_back->setObjectName(QStringLiteral("unavailableBackButton"));
    m_back->hide();
    // Read once, at construction: the button's text and its target both come from this value, so
    // they agree with each other but do not follow a later sign-in or sign-out.
    const bool signedIn = router && router->session() && router->session()->isSignedIn();
    auto *home
        = new QPushButton(signedIn ? QStringLiteral("Ir al inicio") : QStringLiteral("Ir al inicio de sesión"), this);
    home->setObjectName(QStringLiteral("unavailableHomeButton"));
    if (router) {
        connect(m_back, &QPushButton::clicked, router, [router] { router->back(); });
        // Copied into the lambda, because the local is gone by the time of the click.
        const QString start = signedIn ? route_locations::home : route_locations::login;
        connect(home, &QPushButton::clicked, router, [router, start] { router->go(start); });
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_back);
    buttons->addWidget(home);
    buttons->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(notice);
    layout->addSpacing(16);
    layout->addLayout(buttons);
    layout->addStretch(1);
}

// The constructor cannot tell whether a page lies below, as this one is not on the stack yet, so
// the button starts hidden. Asking at every showing also keeps it right when the page comes back
// later; m_router is null by then if the router is gone.
void UnavailablePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Known once the page is on the stack.
    m_back->setVisible(m_router && m_router->hasPageBelow(this));
}
