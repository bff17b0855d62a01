/*
 * Shows short messages in a label laid over the bottom edge of a host widget. Each call first
 * picks the host, starting from the widget it was given or from the registered main window, then
 * finds that host's label by name or, when showing, creates it. The label filters its host's
 * events to keep its place, and a single-shot timer hides it. The registered window and the
 * display duration are shared by all calls.
 */
#include "ui/toast_service.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// ToastArea declares no Q_OBJECT, so findChild's type test accepts any QLabel. This name is what
// singles the area out among a host's direct children.
const QString areaName = QStringLiteral("marvaToastArea");
std::chrono::milliseconds g_duration { 4000 };
// Turns null by itself when the window is destroyed, so later calls act as if none were
// registered.
QPointer<QWidget> g_host;

// The message area: a label laid over the bottom of its host window. It
// stays above whatever the host shows, however often the pages change.
class ToastArea : public QLabel {
public:
    explicit ToastArea(QWidget *host)
        : QLabel(host)
    {
        setObjectName(areaName);
        setWordWrap(true);
        // Markup in a message is shown literally, not interpreted.
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setContentsMargins(16, 14, 16, 14);
        setAutoFillBackground(true);
        // A message never blocks the buttons under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // An explicit hide keeps the empty area from appearing along with a host that is shown
        // later.
        hide();
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { dismissNow(); });
        host->installEventFilter(this);
    }

    void showMessage(const QString &text, ToastKind kind)
    {
        // Replacing rather than queueing: the newest message is the one that matters.
        dismissNow();
        m_kind = kind;
        QPalette pal = palette();
        pal.setColor(QPalette::Window, ToastService::colorOf(kind));
        pal.setColor(QPalette::WindowText, Qt::white);
        setPalette(pal);
        setText(text);
        // Must follow setText, because the height is measured from the new text, and comes before
        // show so the area appears in its final position.
        place();
        show();
        raise();
        // The duration is read here, so changing it affects the next message, not the one on
        // screen.
        m_timer.start(g_duration);
    }

    void dismissNow()
    {
        // Stopped as well when a message is replaced, or the old deadline would cut the new one
        // short.
        m_timer.stop();
        hide();
        clear();
    }

    // True from show() to hide() even while the host itself is invisible, which isVisible() would
    // not give.
    bool isShowing() const { return !isHidden(); }
    ToastKind kind() const { return m_kind; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget()) {
            switch (event->type()) {
            case QEvent::Resize:
                if (isShowing())
                    place();
                break;
            case QEvent::ChildAdded:
                // A page or shell added later must not cover the message.
                if (isShowing())
                    raise();
                break;
            default:
                break;
            }
        }
        return QLabel::eventFilter(watched, event);
    }

private:
    // Spans the host's full width and grows upwards with wrapped text. In an 800 x 600 host, text
    // needing 30 pixels gets 48 and sits at y 552; text needing 70 sits at y 530.
    void place()
    {
        QWidget *host = parentWidget();
        const int width = host->width();
        const int height = qMax(ToastService::minimumHeight, heightForWidth(width));
        setGeometry(0, host->height() - height, width, height);
    }

    QTimer m_timer;
    ToastKind m_kind = ToastKind::Plain;
};

ToastArea *areaOf(QWidget *host)
{
    if (!host)
        return nullptr;
    return host->findChild<ToastArea *>(areaName, Qt::FindDirectChildrenOnly);
}

ToastArea *ensureArea(QWidget *host)
{
    if (!host)
        return nullptr;
    if (ToastArea *area = areaOf(host))
        return area;
    return new ToastArea(host);
}

// The host counts as inside itself. parentWidget() also crosses window borders, so a dialog
// parented to the host is inside it too.
bool isInside(QWidget *place, QWidget *host)
{
    for (QWidget *w = place; w; w = w->parentWidget()) {
        if (w == host)
            return true;
    }
    return false;
}

// The area show(place) uses; `create` makes it when it does not exist yet.
ToastArea *areaFor(QWidget *place, bool create)
{
    // The registered window comes first, so an area on some widget between it and the place is not
    // used.
    if (g_host && (!place || isInside(place, g_host)))
        return create ? ensureArea(g_host) : areaOf(g_host);
    // A window of its own (a screen tried alone, a window outside the main
    // one) keeps its own area; the main window serves whatever has none.
    for (QWidget *w = place; w; w = w->parentWidget()) {
        if (ToastArea *area = areaOf(w))
            return area;
    }
    if (g_host)
        return create ? ensureArea(g_host) : areaOf(g_host);
    // Reached only with no registered window and no area on the way up: the place's top-level
    // window gets one.
    if (place && create)
        return ensureArea(place->window());
    return nullptr;
}

void showSnackBar(ToastArea *area, const QString &text, ToastKind kind)
{
    if (!area)
        return;
    area->showMessage(text, kind);
}

} // namespace

ToastKind ToastService::kindOf(ToastFlags flags)
{
    if (flags.error)
        return ToastKind::Error;
    if (flags.success)
        return ToastKind::Success;
    return ToastKind::Plain;
}

QColor ToastService::colorOf(ToastKind kind)
{
    switch (kind) {
    case ToastKind::Error:
        return QColor::fromRgba(errorColor);
    case ToastKind::Success:
        return QColor::fromRgba(successColor);
    case ToastKind::Plain:
        break;
    }
    return QColor::fromRgba(plainColor);
}

void ToastService::show(QWidget *place, const QString &text, ToastFlags flags)
{
    show(place, text, kindOf(flags));
}

void ToastService::show(QWidget *place, const QString &text, ToastKind kind)
{
    // A null place shows nothing here, although areaFor would map it to the main window;
    // showGlobal serves that case.
    if (!place)
        return;
    showSnackBar(areaFor(place, true), text, kind);
}

void ToastService::showGlobal(const QString &text, ToastFlags flags)
{
    showGlobal(text, kindOf(flags));
}

void ToastService::showGlobal(const QString &text, ToastKind kind)
{
    if (!g_host)
        return;
    showSnackBar(ensureArea(g_host), text, kind);
}

void ToastService::setMessengerHost(QWidget *mainWindow)
{
    g_host = mainWindow;
    // Made hidden ahead of the first message; with nullptr this does nothing. A former host keeps
    // its area.
    ensureArea(mainWindow);
}

QWidget *ToastService::messengerHost()
{
    return g_host;
}

std::optional<ToastService::Snapshot> ToastService::current(QWidget *place)
{
    // Looks up without creating, so asking leaves no area behind.
    ToastArea *area = areaFor(place, false);
    if (!area || !area->isShowing())
        return std::nullopt;
    return Snapshot { area->text(), area->palette().color(QPalette::Window), area->kind() };
}

void ToastService::dismiss(QWidget *place)
{
    if (ToastArea *area = areaFor(place, false))
        area->dismissNow();
}

std::chrono::milliseconds ToastService::displayDuration()
{
    return g_duration;
}

void ToastService::setDisplayDuration(std::chrono::milliseconds duration)
{
    g_duration = duration;
}
