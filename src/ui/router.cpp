#include "ui/router.h"

#include "data/app_error.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/form_view.h"
#include "ui/key_rules.h"
#include "ui/leave_guard.h"
#include "ui/page_focus.h"
#include "ui/route_pages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFuture>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPromise>
#include <QStackedWidget>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>

#include <chrono>
#include <exception>

namespace {

// Resolves a location once the event that asked for it (often a click inside
// the page about to be replaced) has finished. It holds the resolver, so a
// router deleted while the redirect is waited for leaves nothing dangling.
QCoro::Task<Resolution> resolveSoon(std::shared_ptr<const RouteResolver> resolver, QString location, QVariant extra)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    co_return co_await resolver->resolve(std::move(location), std::move(extra));
}

// The end of one navigation, which the task of go or push waits for. The
// launcher's callback holds it, and lets it go once the page is shown, the
// navigation was dropped or the router is gone; a failed resolution ends it
// with that failure.
class NavigationEnd {
public:
    NavigationEnd() { m_promise.start(); }
    ~NavigationEnd() { m_promise.finish(); }
    NavigationEnd(const NavigationEnd &) = delete;
    NavigationEnd &operator=(const NavigationEnd &) = delete;

    QFuture<void> future() { return m_promise.future(); }
    void fail(std::exception_ptr error) { m_promise.setException(std::move(error)); }

private:
    QPromise<void> m_promise;
};

QCoro::Task<void> awaitEnd(QFuture<void> end)
{
    co_await end;
}

bool isEnterKey(const QKeyEvent *key)
{
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

bool isBackKey(const QKeyEvent *key)
{
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Escape)
        return modifiers == Qt::NoModifier;
    if (key->key() == Qt::Key_Left)
        return modifiers == Qt::AltModifier;
    return key->key() == Qt::Key_Back || key->matches(QKeySequence::Back);
}

} // namespace

Router::Router(AuthService *session, std::shared_ptr<Preferences> prefs, QObject *parent)
    : QObject(parent)
    , m_resolver(std::make_shared<RouteResolver>(session, std::move(prefs)))
    , m_stack(new QStackedWidget)
{
    m_stack->setObjectName(QStringLiteral("routerPageStack"));
    // Keys a page leaves alone rise to the stack; the mouse's back button is
    // taken before any widget, as many of them accept every button.
    m_stack->installEventFilter(this);
    if (qApp)
        qApp->installEventFilter(this);
}

Router::~Router()
{
    // Once a window has taken the stack, the window owns it.
    if (m_stack && !m_stack->parent())
        delete m_stack.data();
}

QWidget *Router::view()
{
    return m_stack;
}

QCoro::Task<void> Router::go(const QString &location, const QVariant &extra)
{
    return navigate(location, extra, false);
}

QCoro::Task<void> Router::push(const QString &location, const QVariant &extra)
{
    return navigate(location, extra, true);
}

void Router::setShellFactory(ShellFactory factory)
{
    m_shell = std::move(factory);
}

void Router::setRoutes(QList<Route> routes)
{
    m_resolver->setRoutes(std::move(routes));
}

void Router::setGlobalRedirect(GlobalRedirect redirect)
{
    m_resolver->setGlobalRedirect(std::move(redirect));
}

QCoro::Task<void> Router::navigate(QString location, QVariant extra, bool onTop)
{
    ++m_requests;
    auto end = std::make_shared<NavigationEnd>();
    QFuture<void> finished = end->future();
    launchLatest(this, m_latest, resolveSoon(m_resolver, std::move(location), std::move(extra)),
        [this, onTop, end](Outcome<Resolution> outcome) {
            if (!outcome.ok()) {
                end->fail(outcome.error());
                return;
            }
            show(outcome.get(), onTop);
        });
    return awaitEnd(std::move(finished));
}

void Router::show(const Resolution &resolution, bool onTop)
{
    // The window that took the page stack is gone: nothing to show pages in.
    if (!m_stack)
        return;
    const quint64 asked = m_requests;
    QWidget *page = buildPage(resolution);
    // A builder may itself have asked for another location; that one wins.
    if (asked != m_requests || !m_stack) {
        page->deleteLater();
        return;
    }

    if (!onTop) {
        for (const Page &old : std::as_const(m_pages))
            discard(old.widget);
        m_pages.clear();
    }
    // On the stack before it shows, so that it can tell whether it lies over another page.
    m_pages.append(Page { page, resolution.state });
    if (onTop && m_pages.size() > 1)
        offerBack(page);
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    focusPage(page, true);
    emit locationChanged(resolution.state.location);
}

QWidget *Router::buildPage(const Resolution &resolution)
{
    switch (resolution.outcome) {
    case Resolution::Outcome::NotFound:
        return RouteFailurePage::notFound(this, resolution.error);
    case Resolution::Outcome::BadParameter:
        return RouteFailurePage::buildFailed(this, resolution.error);
    case Resolution::Outcome::Page:
        break;
    }

    // Copies: a builder may change the table while it runs.
    const Route route = m_resolver->routes().value(resolution.routeIndex);
    QWidget *screen = nullptr;
    try {
        if (route.builder) {
            PageContext context;
            context.session = m_resolver->session();
            context.router = this;
            context.prefs = m_resolver->preferences();
            context.sharedClient = m_sharedClient;
            screen = route.builder(resolution.state, context);
            if (!screen) {
                return RouteFailurePage::buildFailed(
                    this, QStringLiteral("No se pudo construir la página de %1.").arg(resolution.state.location));
            }
        } else {
            screen = new UnavailablePage(this);
        }
        if (route.shell && m_shell) {
            if (QWidget *framed = m_shell(screen, resolution.state))
                return framed;
        }
        return screen;
    } catch (...) {
        delete screen;
        return RouteFailurePage::buildFailed(this,
            QStringLiteral("No se pudo construir la página de %1: %2")
                .arg(resolution.state.location, printedText(std::current_exception())));
    }
}

void Router::discard(QWidget *page)
{
    if (!page)
        return;
    if (m_stack)
        m_stack->removeWidget(page);
    page->hide();
    // Later: the request to leave may come from inside this very page.
    page->deleteLater();
}

void Router::prune()
{
    m_pages.removeIf([](const Page &p) { return p.widget.isNull(); });
}

void Router::pop()
{
    prune();
    popTo(m_pages.size() - 2);
}

void Router::popTo(qsizetype index)
{
    if (index < 0 || index >= m_pages.size() - 1)
        return;
    m_latest.drop();
    ++m_requests;
    while (m_pages.size() > index + 1)
        discard(m_pages.takeLast().widget);
    QWidget *below = m_pages.last().widget;
    if (m_stack) {
        m_stack->setCurrentWidget(below);
        focusPage(below);
    }
    emit locationChanged(m_pages.last().state.location);
}

bool Router::back(const QString &fallback)
{
    if (canPop()) {
        pop();
        return true;
    }
    if (fallback.isEmpty() || fallback == currentLocation())
        return false;
    go(fallback);
    return true;
}

void Router::open(const QString &location, const QVariant &extra)
{
    prune();
    for (qsizetype i = m_pages.size() - 1; i >= 0; --i) {
        if (m_pages.at(i).state.location != location)
            continue;
        if (i == m_pages.size() - 1) {
            // The page shown: a navigation still under way gives way to it.
            m_latest.drop();
            ++m_requests;
        } else {
            leaveThen(pagesAbove(i), [this, location] {
                // The stack may have changed while the user was asked.
                prune();
                for (qsizetype j = m_pages.size() - 1; j >= 0; --j) {
                    if (m_pages.at(j).state.location == location)
                        return popTo(j);
                }
            });
        }
        return;
    }
    leaveThen(pagesAbove(-1), [this, location, extra] { go(location, extra); });
}

void Router::requestBack(const QString &fallback)
{
    prune();
    if (canPop())
        return leaveThen(pagesAbove(m_pages.size() - 2), [this] { pop(); });
    if (fallback.isEmpty() || fallback == currentLocation())
        return;
    leaveThen(pagesAbove(-1), [this, fallback] { go(fallback); });
}

void Router::requestReplace(const QString &location, const QVariant &extra)
{
    prune();
    leaveThen(pagesAbove(-1), [this, location, extra] { go(location, extra); });
}

QList<QWidget *> Router::pagesAbove(qsizetype index) const
{
    QList<QWidget *> out;
    for (qsizetype i = std::max<qsizetype>(0, index + 1); i < m_pages.size(); ++i) {
        if (m_pages.at(i).widget)
            out << m_pages.at(i).widget;
    }
    return out;
}

void Router::leaveThen(const QList<QWidget *> &leaving, std::function<void()> proceed)
{
    if (!leave_guard::anyHasChanges(leaving)) {
        proceed();
        return;
    }
    // One question at a time: a second Escape while it is open does nothing.
    if (m_asking)
        return;
    QPointer<QWidget> shown = currentPage();
    if (!shown)
        return proceed();
    m_asking = true;
    launchGuarded(this, leave_guard::askDiscard(shown), [this, shown, proceed](Outcome<bool> outcome) {
        m_asking = false;
        if (outcome.ok() && outcome.get() && shown && shown == currentPage())
            proceed();
    });
}

bool Router::hasPageBelow(const QWidget *widget) const
{
    if (!widget)
        return false;
    bool below = false;
    for (const Page &p : m_pages) {
        if (!p.widget)
            continue;
        if (p.widget == widget || p.widget->isAncestorOf(widget))
            return below;
        below = true;
    }
    return false;
}

void Router::offerBack(QWidget *page)
{
    // The page's own bar is its first; a page that chose its own way back keeps it.
    AppBar *bar = page->findChild<AppBar *>();
    if (!bar || bar->backAction()->isVisible())
        return;
    QPointer<Router> self(this);
    bar->setBackAction([self] {
        if (self)
            self->requestBack();
    });
}

void Router::opensOn(QWidget *control)
{
    page_focus::markOpening(control);
}

void Router::focusPage(QWidget *page, bool fresh)
{
    if (!page)
        return;
    if (fresh) {
        for (QWidget *control : page->findChildren<QWidget *>()) {
            if (page_focus::isMarkedOpening(control) && control->isEnabled() && control->isVisibleTo(page)) {
                control->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    }
    // A form opens on its first field, not on the first button of the
    // page's bar, where the stack would put a focus that was on the page
    // before; one still loading takes it once shown (LoadStateStack).
    if (fresh && !page->findChildren<FormView *>().isEmpty()) {
        FormView *form = FormView::soleIn(page);
        if (!form || !form->focusFirstField())
            page->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Keys reach the stack only from a widget inside it: a page whose
    // earlier focus went with a closed page takes the focus itself.
    QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == page || page->isAncestorOf(focus)))
        return;
    if (QWidget *remembered = page->focusWidget())
        remembered->setFocus(Qt::OtherFocusReason);
    else
        page->setFocus(Qt::OtherFocusReason);
}

bool Router::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // Only what rose to the stack unhandled: a field or a list that
        // used the key keeps it.
        if (watched != m_stack)
            break;
        if (isEnterKey(static_cast<QKeyEvent *>(event))) {
            // The focused button first ("Volver" goes back, it does not
            // save), then the save of the page's form from a field.
            if (key_rules::pressFocusedButton(m_stack, static_cast<QKeyEvent *>(event)))
                return true;
            QWidget *focus = QApplication::focusWidget();
            QAction *main = key_rules::keepsEnter(focus) ? nullptr : ownMain();
            if (!main)
                break;
            if (main->isEnabled())
                main->trigger();
            event->accept();
            return true;
        }
        if (!isBackKey(static_cast<QKeyEvent *>(event)))
            break;
        if (canPop()) {
            requestBack();
            event->accept();
            return true;
        }
        if (QAction *own = ownBack()) {
            own->trigger();
            event->accept();
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::BackButton || !m_stack || !watched->isWidgetType())
            break;
        auto *widget = static_cast<QWidget *>(watched);
        if (widget != m_stack && !m_stack->isAncestorOf(widget))
            break;
        if (event->type() != QEvent::MouseButtonPress)
            return true; // the rest of a gesture whose press went back
        if (canPop()) {
            requestBack();
            return true;
        }
        if (QAction *own = ownBack()) {
            own->trigger();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

QAction *Router::ownMain() const
{
    FormView *form = FormView::soleIn(currentPage());
    return form ? form->saveAction() : nullptr;
}

QAction *Router::ownBack() const
{
    QWidget *page = currentPage();
    if (!page)
        return nullptr;
    for (AppBar *bar : page->findChildren<AppBar *>()) {
        if (bar->isVisible() && bar->backAction()->isVisible())
            return bar->backAction();
    }
    return nullptr;
}

bool Router::canPop() const
{
    int alive = 0;
    for (const Page &p : m_pages) {
        if (p.widget)
            ++alive;
    }
    return alive > 1;
}

QString Router::currentLocation() const
{
    const RouteState *state = currentState();
    return state ? state->location : QString();
}

const RouteState *Router::currentState() const
{
    for (auto it = m_pages.crbegin(); it != m_pages.crend(); ++it) {
        if (it->widget)
            return &it->state;
    }
    return nullptr;
}

QWidget *Router::currentPage() const
{
    for (auto it = m_pages.crbegin(); it != m_pages.crend(); ++it) {
        if (it->widget)
            return it->widget;
    }
    return nullptr;
}

int Router::depth() const
{
    int alive = 0;
    for (const Page &p : m_pages) {
        if (p.widget)
            ++alive;
    }
    return alive;
}
