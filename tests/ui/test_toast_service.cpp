/*
 * Checks the toast messages of a Qt program against real widgets: which colour and kind a message
 * gets, where its area sits, how long it lasts and which window it belongs to. The tests build a
 * window around a two-page router, navigate, show a message, then read both the service's record
 * of it and the area widget. The message host and the display duration are static state in the
 * service, so they outlast any one test and must be put back between tests. A message can be shown
 * through a widget or globally, and the global way depends on a registered host.
 */
#include "core/auth_service.h"
#include "core/run_task.h"
#include "ui/router.h"
#include "ui/toast_service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

using namespace std::chrono_literals;

namespace {

QLabel *namedPage(const QString &name)
{
    auto *page = new QLabel(name);
    page->setObjectName(name);
    return page;
}

// The main window as the program builds it: the router's page stack inside,
// the window registered as the home of the messages.
struct Window {
    std::shared_ptr<Preferences> prefs = std::make_shared<MemoryPreferences>();
    AuthService auth { nullptr, prefs, std::make_shared<MemorySecureStore>() };
    Router router { &auth, prefs };
    QWidget window;

    Window()
    {
        QList<Route> routes;
        for (const QString &pattern : { QStringLiteral("/a"), QStringLiteral("/b") }) {
            Route r;
            r.pattern = pattern;
            r.guard = RouteGuard::none();
            r.shell = false;
            // The pattern is captured by value because the builder runs later, when the route is
            // opened. Dropping the slash turns "/a" into the object name "a", which tests use to
            // tell the pages apart.
            r.builder = [pattern](const RouteState &, PageContext &) { return namedPage(pattern.mid(1)); };
            routes.append(r);
        }
        router.setRoutes(routes);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router.view());
        window.resize(640, 480);
        ToastService::setMessengerHost(&window);
        window.show();
    }
    // The body of a destructor runs before the members are destroyed, so the service drops its
    // pointer while the window still exists.
    ~Window() { ToastService::setMessengerHost(nullptr); }
};

QWidget *messageArea(QWidget *host)
{
    // Searching direct children only keeps the area of a nested widget from being taken for this
    // host's own. The result is null when the host has no area yet.
    return host->findChild<QWidget *>(QStringLiteral("marvaToastArea"), Qt::FindDirectChildrenOnly);
}

} // namespace

class TestToastService : public QObject {
    Q_OBJECT

private slots:
    void init() { ToastService::setDisplayDuration(4s); }
    // Qt Test runs this even after a failed check has left the test early, so a shortened duration
    // or a leftover host can't reach the next test.
    void cleanup()
    {
        ToastService::setMessengerHost(nullptr);
        ToastService::setDisplayDuration(4s);
    }

    void colouredByKind_data();
    void colouredByKind();
    void showGlobalBeforeTheWindowExistsDoesNothing();
    void showGlobalUsesTheMainWindow();
    void aNewMessageReplacesTheOneOnScreen();
    void aMessageOutlivesThePageThatShowedIt();
    void showsTheWholeTextAtTheBottom();
    void aWindowOfItsOwnGetsItsOwnArea();
};

void TestToastService::colouredByKind_data()
{
    QTest::addColumn<bool>("error");
    QTest::addColumn<bool>("success");
    QTest::addColumn<uint>("color");
    QTest::addColumn<int>("kind");
    QTest::newRow("plain") << false << false << uint(0xFF607D8B) << int(ToastKind::Plain);
    QTest::newRow("success") << false << true << uint(0xFF4CAF50) << int(ToastKind::Success);
    QTest::newRow("error") << true << false << uint(0xFFF44336) << int(ToastKind::Error);
    // With both flags set the expected colour is the error's 0xFFF44336, not the success green, so
    // error must be decided first.
    QTest::newRow("error wins over success") << true << true << uint(0xFFF44336) << int(ToastKind::Error);
}

void TestToastService::colouredByKind()
{
    QFETCH(bool, error);
    QFETCH(bool, success);
    QFETCH(uint, color);
    QFETCH(int, kind);
    Window w;
    runTask(w.router.go(QStringLiteral("/a")));
    QVERIFY(w.router.currentPage());
    ToastService::show(w.router.currentPage(), QStringLiteral("Guardado"), { .error = error, .success = success });
    const auto shown = ToastService::current();
    QVERIFY(shown);
    QCOMPARE(shown->text, QStringLiteral("Guardado"));
    QCOMPARE(shown->color, QColor::fromRgba(color));
    QCOMPARE(int(shown->kind), kind);
    QWidget *area = messageArea(&w.window);
    QVERIFY(area);
    QCOMPARE(area->palette().color(QPalette::Window), QColor::fromRgba(color));
    QCOMPARE(area->palette().color(QPalette::WindowText), QColor(Qt::white));
}

void TestToastService::showGlobalBeforeTheWindowExistsDoesNothing()
{
    // Comparing the count of all widgets also catches an area created hidden or without a parent,
    // which the empty current message alone would not show.
    const QWidgetList before = QApplication::allWidgets();
    ToastService::showGlobal(QStringLiteral("Nueva notificación"), { .success = true });
    QVERIFY(!ToastService::current());
    QCOMPARE(QApplication::allWidgets().size(), before.size());
}

void TestToastService::showGlobalUsesTheMainWindow()
{
    Window w;
    ToastService::showGlobal(QStringLiteral("Nueva notificación"), ToastKind::Success);
    const auto shown = ToastService::current();
    QVERIFY(shown);
    QCOMPARE(shown->text, QStringLiteral("Nueva notificación"));
    QVERIFY(messageArea(&w.window)->isVisible());
    // Once the window is gone, showGlobal is back to doing nothing.
    ToastService::setMessengerHost(nullptr);
    ToastService::showGlobal(QStringLiteral("Otra"));
    // The first message normally has most of its 4 s left here, so the empty result comes from the
    // missing host and not from a timeout.
    QVERIFY(!ToastService::current());
}

void TestToastService::aNewMessageReplacesTheOneOnScreen()
{
    const qint64 duration = 2000;
    ToastService::setDisplayDuration(std::chrono::milliseconds(duration));
    Window w;
    runTask(w.router.go(QStringLiteral("/a")));
    QWidget *page = w.router.currentPage();

    QElapsedTimer sinceFirst;
    sinceFirst.start();
    ToastService::show(page, QStringLiteral("Primero"), { .error = true });
    QTRY_VERIFY(sinceFirst.elapsed() >= duration / 2);
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    // Shown at about 1000 ms, this message should last until about 3000 ms, while the first one's
    // time ends at 2000 ms. Looking just after 2200 ms tells a restarted timer from a leftover
    // one.
    ToastService::show(page, QStringLiteral("Segundo"));
    QCOMPARE(ToastService::current()->text, QStringLiteral("Segundo"));
    QCOMPARE(ToastService::current()->color, QColor::fromRgba(ToastService::plainColor));
    // The first message's time runs out; the second keeps its own. The
    // times are measured, not assumed: the check holds only while the
    // second's own time is still running.
    QTRY_VERIFY(sinceFirst.elapsed() > duration + duration / 10);
    // Read before the clock is checked: if less than 1800 ms have passed by the next line, the
    // message was certainly read within its own 2000 ms.
    const auto shown = ToastService::current();
    if (sinceSecond.elapsed() >= duration - duration / 10)
        QSKIP("the machine was too slow to tell the two messages' times apart");
    QVERIFY(shown);
    QCOMPARE(shown->text, QStringLiteral("Segundo"));
    QTRY_VERIFY_WITH_TIMEOUT(!ToastService::current(), 3000);
    QVERIFY(!messageArea(&w.window)->isVisible());
}

void TestToastService::aMessageOutlivesThePageThatShowedIt()
{
    Window w;
    runTask(w.router.go(QStringLiteral("/a")));
    QPointer<QWidget> first = w.router.currentPage();
    QVERIFY(first);
    ToastService::show(first, QStringLiteral("Bienvenido"), { .success = true });

    runTask(w.router.go(QStringLiteral("/b")));
    // The QPointer turns null when the page is destroyed, which may happen only once the event
    // loop runs, hence the wait.
    QTRY_VERIFY(!first);
    QCOMPARE(w.router.currentPage()->objectName(), QStringLiteral("b"));

    const auto shown = ToastService::current(w.router.currentPage());
    QVERIFY(shown);
    QCOMPARE(shown->text, QStringLiteral("Bienvenido"));
    QCOMPARE(shown->kind, ToastKind::Success);
    QWidget *area = messageArea(&w.window);
    QVERIFY(area->isVisible());
    // Above the new page, not hidden behind it.
    const QWidgetList children = w.window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    // Qt keeps sibling widgets in stacking order, with the topmost last.
    QCOMPARE(children.last(), area);
}

void TestToastService::showsTheWholeTextAtTheBottom()
{
    Window w;
    runTask(w.router.go(QStringLiteral("/a")));
    ToastService::show(w.router.currentPage(), QStringLiteral("Una línea"));
    QWidget *area = messageArea(&w.window);
    const int oneLine = area->height();
    QCOMPARE(area->geometry().bottom(), w.window.rect().bottom());
    QCOMPARE(area->width(), w.window.width());

    const QString text = QStringLiteral("Primera línea\nSegunda línea\nTercera línea");
    ToastService::show(w.router.currentPage(), text);
    QCOMPARE(ToastService::current()->text, text);
    // The area pointer was fetched before the second message, so this also relies on the same
    // widget being reused and resized.
    QVERIFY(area->height() > oneLine);
    QCOMPARE(area->geometry().bottom(), w.window.rect().bottom());

    // A window that grows keeps the message at its bottom edge.
    w.window.resize(800, 600);
    QTRY_COMPARE(area->geometry().bottom(), w.window.rect().bottom());
    QCOMPARE(area->width(), 800);
}

void TestToastService::aWindowOfItsOwnGetsItsOwnArea()
{
    // A screen shown by itself, before any main window exists.
    QWidget alone;
    auto *button = new QLabel(QStringLiteral("x"), &alone);
    alone.resize(300, 200);
    alone.show();
    ToastService::show(button, QStringLiteral("Hola"));
    QVERIFY(ToastService::current(button));
    QVERIFY(messageArea(&alone));
    // showGlobal still has no window to use.
    QVERIFY(!ToastService::current());
}

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestToastService)
#include "test_toast_service.moc"
