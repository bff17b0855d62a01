// The pages the router shows on its own: the not-found page, the page of a
// location whose page cannot be built, and the stand-in of a screen whose
// module has not registered its page builder yet.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QPushButton;
class Router;

// A bar with the title, the message in the middle and a button that goes to
// "/". Shown without the window shell.
class RouteFailurePage : public QWidget {
    Q_OBJECT
public:
    RouteFailurePage(Router *router, const QString &title, const QString &message, const QString &homeText,
        QWidget *parent = nullptr);

    // No route matched, or a redirect chain was too long.
    static RouteFailurePage *notFound(Router *router, const QString &error);
    // The route matched but its page cannot be built (an unreadable id, a failing builder).
    static RouteFailurePage *buildFailed(Router *router, const QString &error);

    QString title() const;
    QString message() const;
};

// The stand-in of a screen not built yet: the notice in plain words, "Volver"
// while a page lies below it, and a way to the start: the home page when
// signed in, the login page when not.
class UnavailablePage : public QWidget {
    Q_OBJECT
public:
    static QString notice() { return QStringLiteral("Esta pantalla aún no está disponible."); }

    explicit UnavailablePage(Router *router, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPointer<Router> m_router;
    QPushButton *m_back = nullptr;
};
