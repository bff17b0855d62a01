// The program's router: resolves locations through RouteResolver and keeps
// the page stack that the main window shows. go replaces the stack, push adds
// a page on top and pop returns to the page below, which kept its state.
// A pushed page's app bar (its first AppBar, unless the page set a way back
// of its own) shows the arrow that goes back; Escape, Alt+Left and the
// mouse's back button, when nothing on the page took them, go back too, or
// do what the arrow of a page with nothing below does.
// What the user asks for (the back arrow and keys, a menu choice, a screen's
// Navigator) asks "¿Descartar los cambios?" first when a page it would take
// away holds unsaved input (ui/leave_guard.h); go, push and pop themselves
// never ask.
#pragma once

#include "core/guarded_launch.h"
#include "ui/route_resolver.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class FormView;
class QAction;
class QStackedWidget;

class Router : public QObject {
    Q_OBJECT
public:
    using ShellFactory = std::function<QWidget *(QWidget *screen, const RouteState &state)>;

    Router(AuthService *session, std::shared_ptr<Preferences> prefs, QObject *parent = nullptr);
    ~Router() override;

    // The page stack (a QStackedWidget) the main window shows. The router
    // deletes it only while no window has taken it.
    QWidget *view();

    // Both complete once the new page is shown. A navigation overtaken by a
    // newer one (go, push or pop requested after it) is dropped.
    QCoro::Task<void> go(const QString &location, const QVariant &extra = {}); // replaces the stack
    QCoro::Task<void> push(const QString &location, const QVariant &extra = {}); // on top
    void pop(); // close the top page, back to the one below
    bool canPop() const;
    // Back to the page below when there is one; otherwise `fallback`, when
    // given and not the page shown, replaces the stack. False when neither.
    bool back(const QString &fallback = QString());
    // A place chosen from a menu: nothing when it is the page shown, back to
    // its page as it was when it lies lower in the stack, otherwise it
    // replaces the stack. Asks first when it would take away unsaved input.
    void open(const QString &location, const QVariant &extra = {});
    // back() and go() as the user asks for them: when a page they would take
    // away holds unsaved input, only once the user chose to discard it.
    void requestBack(const QString &fallback = QString());
    void requestReplace(const QString &location, const QVariant &extra = {});
    // Whether the question is open.
    bool isAskingToLeave() const { return m_asking; }
    // The control a page opens on where that is not the one the shell
    // would choose (page_focus::openingControl), marked while the page is
    // built: a focus given then is lost when the router takes the page in.
    static void opensOn(QWidget *control);
    // Whether the page holding `widget` (the page itself or anything inside
    // it) lies over another page.
    bool hasPageBelow(const QWidget *widget) const;
    QString currentLocation() const;
    // The route state of the page on top; none while the stack is empty.
    const RouteState *currentState() const;
    QWidget *currentPage() const;
    int depth() const;

    // Wraps a built screen in the window shell; set by the app. Default: identity.
    void setShellFactory(ShellFactory factory);

    // The route table the router resolves against, in table order, each
    // route with its page builder (none: the "not available yet" page).
    void setRoutes(QList<Route> routes);
    const RouteResolver &resolver() const { return *m_resolver; }
    void setGlobalRedirect(GlobalRedirect redirect);

    // The run-wide client handed to every page as PageContext::sharedClient.
    void setSharedClient(std::shared_ptr<ApiClient> client) { m_sharedClient = std::move(client); }
    const std::shared_ptr<ApiClient> &sharedClient() const { return m_sharedClient; }
    AuthService *session() const { return m_resolver->session(); }

signals:
    void locationChanged(const QString &location);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Page {
        QPointer<QWidget> widget;
        RouteState state;
    };

    QCoro::Task<void> navigate(QString location, QVariant extra, bool onTop);
    void show(const Resolution &resolution, bool onTop);
    QWidget *buildPage(const Resolution &resolution);
    void discard(QWidget *page);
    void prune();
    // Closes every page above the one at `index`, which is shown again.
    void popTo(qsizetype index);
    // Gives the shown page the focus; a `fresh` one (just built) with a form
    // takes it on the form's first field.
    void focusPage(QWidget *page, bool fresh = false);
    // A page pushed over another: its app bar's arrow goes back.
    void offerBack(QWidget *page);
    // The way back a page with nothing below set on its own bar (a module
    // whose rules replace the location), when its arrow shows; else null.
    QAction *ownBack() const;
    // The page's main action for an Enter no control used: the save of the
    // one form it shows (a field outside the form's rows, such as a line
    // editor or a choice beside it); null without exactly one.
    QAction *ownMain() const;
    // The pages above the one at `index`, or every page for index -1.
    QList<QWidget *> pagesAbove(qsizetype index) const;
    // Runs `proceed` at once when none of `leaving` holds unsaved input, else
    // once the user chose to discard it (and the page shown is still the one
    // asked over).
    void leaveThen(const QList<QWidget *> &leaving, std::function<void()> proceed);

    std::shared_ptr<RouteResolver> m_resolver;
    QPointer<QStackedWidget> m_stack;
    QList<Page> m_pages;
    ShellFactory m_shell;
    std::shared_ptr<ApiClient> m_sharedClient;
    // Only the latest navigation shows its page; pop makes every earlier one stale.
    LatestRequest m_latest;
    // Navigations and pops asked for so far: tells that a builder asked for another location.
    quint64 m_requests = 0;
    bool m_asking = false;
};
