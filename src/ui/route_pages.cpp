#include "ui/route_pages.h"

#include "ui/router.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

RouteFailurePage::RouteFailurePage(
    Router *router, const QString &title, const QString &message, const QString &homeText, QWidget *parent)
    : QWidget(parent)
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("routeBar"));
    bar->setFixedHeight(40);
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
    return new RouteFailurePage(router, QStringLiteral("Page Not Found"), error, QStringLiteral("Home"));
}

RouteFailurePage *RouteFailurePage::buildFailed(Router *router, const QString &error)
{
    return new RouteFailurePage(
        router, QStringLiteral("No se puede mostrar la página"), error, QStringLiteral("Inicio"));
}

QString RouteFailurePage::title() const
{
    return findChild<QLabel *>(QStringLiteral("routeTitle"))->text();
}

QString RouteFailurePage::message() const
{
    return findChild<QLabel *>(QStringLiteral("routeMessage"))->text();
}

UnavailablePage::UnavailablePage(const QString &pattern, const QString &location, QWidget *parent)
    : QWidget(parent)
{
    auto *notice = new QLabel(UnavailablePage::notice(), this);
    notice->setObjectName(QStringLiteral("unavailableNotice"));
    notice->setAlignment(Qt::AlignCenter);
    QFont font = notice->font();
    font.setBold(true);
    notice->setFont(font);

    auto *patternLabel = new QLabel(QStringLiteral("Ruta: %1").arg(pattern), this);
    patternLabel->setObjectName(QStringLiteral("unavailablePattern"));
    patternLabel->setAlignment(Qt::AlignCenter);
    patternLabel->setTextFormat(Qt::PlainText);

    auto *locationLabel = new QLabel(QStringLiteral("Dirección: %1").arg(location), this);
    locationLabel->setObjectName(QStringLiteral("unavailableLocation"));
    locationLabel->setAlignment(Qt::AlignCenter);
    locationLabel->setTextFormat(Qt::PlainText);
    locationLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(notice);
    layout->addWidget(patternLabel);
    layout->addWidget(locationLabel);
    layout->addStretch(1);
}
