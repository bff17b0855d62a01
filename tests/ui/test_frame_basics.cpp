// The pieces every page starts from: the loader that keeps only its latest
// fetch and nothing after its screen closed, the two failure texts, the
// loading / failed / content stack with its retry, the width switch and the
// app bar with its back arrow and commands.
#include "core/run_task.h"
#include "core/theme_notifier.h"
#include "data/api_error.h"
#include "data/app_error.h"
#include "support/testbed.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/latest_loader.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/standard_actions.h"
#include "ui/frames/width_switch.h"
#include "ui/swipe_pager.h"
#include "ui/theme.h"
#include "ui/toast_service.h"
#include "ui/wheel_guard.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <QCoro/QCoroTimer>

#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// A gate the test opens: a fetch waiting at it stays in flight.
struct Gate {
    // A plain bool is enough, since the waiting coroutines resume from a timer on the same thread
    // as the test that sets it.
    bool open = false;
};

// The gate is passed by value so that the coroutine's frame keeps its own share of it. A reference
// would dangle if the caller's pointer went away while the fetch sleeps between two polls.
QCoro::Task<int> valueAfterGate(std::shared_ptr<Gate> gate, int value)
{
    // The gate is read before the first sleep, so a gate opened beforehand lets the task finish
    // without suspending at all. Otherwise it is looked at again every 2 ms, which needs a running
    // event loop.
    while (!gate->open)
        co_await QCoro::sleepFor(2ms);
    co_return value;
}

// The same wait, ending in an exception. It is stored in the task and comes out where the task is
// awaited, not where this function is called.
QCoro::Task<int> failAfterGate(std::shared_ptr<Gate> gate)
{
    while (!gate->open)
        co_await QCoro::sleepFor(2ms);
    throw PlainError(QStringLiteral("sin datos"));
}

// What a screen's fetch looks like: the client copied, then the request.
QCoro::Task<Json> fetchBody(std::shared_ptr<ApiClient> client, QString path)
{
    // The shared pointer in the coroutine's frame keeps the client alive across this wait, even
    // when the screen that asked for the data has been deleted meanwhile.
    const ApiResponse response = co_await client->get(path);
    co_return response.body;
}

// A screen that owns its loader and writes into itself from the callback.
class LoadingScreen : public QWidget {
public:
    // As a member the loader dies with the screen. The tests that delete a screen in the middle of
    // a run rely on this, because the run then has to notice that its loader is gone.
    LatestLoader loader { this };
    // Every delivered value is appended, so a stale or repeated delivery shows up as an extra
    // entry instead of overwriting the right one.
    QList<int> seen;
    QString failure;
};

} // namespace

// Each run hands back a task that the test holds and finishes with runTask. This lets a test
// decide which of two overlapping runs ends first.
class TestLatestLoader : public QObject {
    Q_OBJECT
private slots:
    void deliversOnlyTheLatestRunWhateverOrderTheyEnd()
    {
        // Declared before the tasks, so it outlives them: the callbacks below capture it by
        // reference.
        LoadingScreen screen;
        auto first = std::make_shared<Gate>();
        auto second = std::make_shared<Gate>();
        QSignalSpy busy(&screen.loader, &LatestLoader::busyChanged);
        // The run begins with this call and not with runTask: the busy flag is checked further
        // down before either task has been driven.
        auto a = screen.loader.run(valueAfterGate(first, 1), [&](Outcome<int> o) { screen.seen << o.get(); });
        auto b = screen.loader.run(valueAfterGate(second, 2), [&](Outcome<int> o) { screen.seen << o.get(); });
        QVERIFY(screen.loader.isBusy());

        // The newer one ends first; the older, stale one arrives after it.
        second->open = true;
        // Only the second gate is open here, so the first run is still polling while this one ends
        // and delivers its 2.
        runTask(std::move(b));
        QCOMPARE(screen.seen, QList<int>({ 2 }));
        QVERIFY(!screen.loader.isBusy());
        first->open = true;
        runTask(std::move(a));
        QCOMPARE(screen.seen, QList<int>({ 2 }));
        // Two overlapping runs give one rise and one fall of the flag. Neither starting the second
        // while already busy nor the late end of the first adds a signal.
        QCOMPARE(busy.count(), 2);
    }

    // The opposite order to the test above: the stale run ends first, while the run that counts is
    // still waiting.
    void staysBusyWhileTheLatestRunIsPending()
    {
        LoadingScreen screen;
        auto first = std::make_shared<Gate>();
        auto second = std::make_shared<Gate>();
        auto a = screen.loader.run(valueAfterGate(first, 1), [&](Outcome<int> o) { screen.seen << o.get(); });
        auto b = screen.loader.run(valueAfterGate(second, 2), [&](Outcome<int> o) { screen.seen << o.get(); });
        first->open = true;
        runTask(std::move(a));
        QVERIFY2(screen.loader.isBusy(), "a stale run ending must not clear the busy flag");
        // The first run's value is dropped at its end and not kept for later, so nothing has been
        // delivered although one fetch has succeeded.
        QVERIFY(screen.seen.isEmpty());
        second->open = true;
        runTask(std::move(b));
        QVERIFY(!screen.loader.isBusy());
    }

    // The exception must not escape through runTask. The loader catches it and calls the callback
    // with an outcome whose ok() is false and whose error() carries the exception.
    void deliversAFailureAsAnOutcome()
    {
        LoadingScreen screen;
        auto gate = std::make_shared<Gate>();
        // Opened before the run starts, so the failure comes without any waiting.
        gate->open = true;
        runTask(screen.loader.run(failAfterGate(gate), [&](Outcome<int> o) {
            QVERIFY(!o.ok());
            screen.failure = failure_report::errorAl(QStringLiteral("obtener datos"), o.error());
        }));
        // This also proves that the callback ran, because the text would otherwise still be empty.
        // The action given to errorAl lands between "Error al " and the colon, followed by the
        // exception's own wording.
        QCOMPARE(screen.failure, QStringLiteral("Error al obtener datos: Exception: sin datos"));
        QVERIFY(!screen.loader.isBusy());
    }

    // Dropping does not cancel the fetch. It only takes away the run's right to deliver, as a
    // newer run would, but without starting one.
    void dropMakesThePendingRunStale()
    {
        LoadingScreen screen;
        auto gate = std::make_shared<Gate>();
        auto a = screen.loader.run(valueAfterGate(gate, 1), [&](Outcome<int> o) { screen.seen << o.get(); });
        screen.loader.drop();
        // The flag falls at once, although the fetch is still waiting at its closed gate.
        QVERIFY(!screen.loader.isBusy());
        gate->open = true;
        // A dropped run's task can still be driven to its end. It finishes normally and simply
        // delivers nothing.
        runTask(std::move(a));
        QVERIFY(screen.seen.isEmpty());
    }

    // Uses a real request through the client instead of a gate, so the screen goes away while a
    // reply is on its way.
    void aScreenClosedDuringARequestIsNeverTouched()
    {
        Testbed bed;
        QVERIFY(bed.signInAs("admin"));
        FakeBackend::ScriptedReply slow = FakeBackend::json(200, Json { { "ok", true } });
        // The delay leaves room to delete the screen between the arrival of the request and its
        // answer.
        slow.delay = 150ms;
        bed.backend.script("GET", "/api/lento", slow);

        auto *screen = new LoadingScreen;
        QPointer<LoadingScreen> watch(screen);
        // Kept in the test and not in the screen, so it can still be read after the screen has
        // been deleted.
        bool called = false;
        // The callback writes into the screen: it must not run once it is gone.
        auto pending
            = screen->loader.run(fetchBody(bed.client, QStringLiteral("/lento")), [screen, &called](Outcome<Json>) {
                  called = true;
                  screen->seen << 1;
              });
        // Without this wait the screen could be deleted before the request had left, and the case
        // of a reply arriving for a closed screen would not be exercised.
        QVERIFY(bed.waitForRequests("GET", "/api/lento"));
        delete screen;
        QVERIFY(!watch);
        // The test owns the task, so the run outlives both the screen and its loader and has to
        // end without touching either.
        runTask(std::move(pending));
        // The check comes only after the reply has been dealt with, when a wrongly kept callback
        // would already have had its chance to run.
        QVERIFY(bed.waitForSettled("GET", "/api/lento"));
        QVERIFY(!called);
    }

    // The narrowest moment for closing: the loader announces that it is no longer busy before it
    // delivers, and the screen disappears between those two steps.
    void aScreenClosedByTheBusySignalGetsNoCallback()
    {
        auto *screen = new LoadingScreen;
        bool called = false;
        // Deleted outright from the signal, as a router closing the page would.
        connect(&screen->loader, &LatestLoader::busyChanged, [screen](bool busy) {
            // Only the falling signal deletes. The rising one comes as the run starts, when the
            // loader is still needed to carry it out.
            if (!busy)
                delete screen;
        });
        auto gate = std::make_shared<Gate>();
        gate->open = true;
        // The slot destroys the loader while it is emitting its own signal. The run must therefore
        // check that the loader still exists after the emission, before it uses any member or
        // calls back.
        runTask(screen->loader.run(valueAfterGate(gate, 3), [&called](Outcome<int>) { called = true; }));
        QVERIFY(!called);
    }
};

// Checks the two wordings side by side: the prefixed one keeps the technical text of the
// exception, while the sentence prefers words meant for the user and has a fallback.
class TestFailureReport : public QObject {
    Q_OBJECT
private slots:
    // Each row gives one exception and the text expected from each of the two rules.
    void wordsAFailureByEitherRule_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("prefixed");
        QTest::addColumn<QString>("sentence");

        // The reply body has its own message, which the sentence takes over. The prefixed text
        // ignores the body and uses the exception's description, and the per-field "Ocupado"
        // appears in neither.
        HttpResponseData body422;
        body422.status = 422;
        body422.body = j(R"({"message": "El nombre ya existe", "errors": {"nombre": ["Ocupado"]}})");
        HttpResponseData bare500;
        // This reply has neither a body nor a message. The prefixed text ends right after its
        // colon and space, while the sentence falls back to the general text for server errors.
        bare500.status = 500;
        QTest::newRow("backend words") << std::make_exception_ptr(HttpError(HttpErrorKind::BadResponse,
            QStringLiteral("POST"), QStringLiteral("/api/x"), QStringLiteral("Error HTTP 422"), body422))
                                       << QStringLiteral("Error al guardar: HttpError [bad response]: Error HTTP 422")
                                       << QStringLiteral("El nombre ya existe");
        QTest::newRow("status text") << std::make_exception_ptr(
            HttpError(HttpErrorKind::BadResponse, QStringLiteral("GET"), QStringLiteral("/api/x"), QString(), bare500))
                                     << QStringLiteral("Error al guardar: HttpError [bad response]: ")
                                     << api_error_text::serverError;
        QTest::newRow("service failure") << std::make_exception_ptr(PlainError(QStringLiteral("Sin caja abierta")))
                                         << QStringLiteral("Error al guardar: Exception: Sin caja abierta")
                                         << QStringLiteral("Exception: Sin caja abierta");
        // For a standard exception both rules use what() as it is, without the "Exception: " that
        // a PlainError puts in front.
        QTest::newRow("standard exception")
            << std::make_exception_ptr(std::runtime_error("disco lleno"))
            << QStringLiteral("Error al guardar: disco lleno") << QStringLiteral("disco lleno");
        // A null exception_ptr is accepted input. Rethrowing one is undefined behaviour, so it has
        // to be recognised first; the prefix then stands alone and the sentence becomes the
        // caller's fallback.
        QTest::newRow("no failure") << std::exception_ptr() << QStringLiteral("Error al guardar: ")
                                    << QStringLiteral("No se pudo guardar");
    }
    void wordsAFailureByEitherRule()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, prefixed);
        QFETCH(QString, sentence);
        // errorAl is a shorthand: with "guardar" it must give exactly what prefixed gives with the
        // whole "Error al guardar: " written out.
        QCOMPARE(failure_report::errorAl(QStringLiteral("guardar"), error), prefixed);
        QCOMPARE(failure_report::prefixed(QStringLiteral("Error al guardar: "), error), prefixed);
        QCOMPARE(failure_report::sentence(error, QStringLiteral("No se pudo guardar")), sentence);
    }

    void showsTheTextAsAnErrorToast()
    {
        QWidget window;
        window.resize(400, 300);
        // The host is shared state of the toast service and outlasts this test, so it is reset at
        // the end, before the local window is destroyed.
        ToastService::setMessengerHost(&window);
        window.show();
        failure_report::toastErrorAl(
            &window, QStringLiteral("obtener cotizaciones"), std::make_exception_ptr(std::runtime_error("caído")));
        auto shown = ToastService::current(&window);
        QVERIFY(shown);
        QCOMPARE(shown->text, QStringLiteral("Error al obtener cotizaciones: caído"));
        QCOMPARE(shown->kind, ToastKind::Error);
        // The second toast takes the place of the first at once; the current one is read without
        // waiting for the first to expire.
        failure_report::toastSentence(&window, std::exception_ptr(), QStringLiteral("No se pudo cargar"));
        QCOMPARE(ToastService::current(&window)->text, QStringLiteral("No se pudo cargar"));
        ToastService::setMessengerHost(nullptr);
    }
};

// The state, the visible page and the failure message have to change together, so the tests
// compare all three after a move.
class TestLoadStateStack : public QObject {
    Q_OBJECT
private slots:
    void movesBetweenLoadingFailedAndContent()
    {
        LoadStateStack stack;
        auto *content = new QLabel(QStringLiteral("filas"));
        // Setting the content does not show it. The stack stays in its initial loading state until
        // showContent is called.
        stack.setContent(content);
        int retries = 0;
        stack.setRetry([&] {
            ++retries;
            stack.showLoading();
        });
        QCOMPARE(stack.state(), LoadStateStack::State::Loading);
        // The spinner and the retry button each sit inside a page of their own, so it is their
        // parent that is compared with the current widget.
        QCOMPARE(stack.currentWidget(), stack.spinner()->parentWidget());

        stack.showFailed(QStringLiteral("No se pudo cargar la lista"));
        QCOMPARE(stack.state(), LoadStateStack::State::Failed);
        QCOMPARE(stack.failureMessage(), QStringLiteral("No se pudo cargar la lista"));
        QCOMPARE(stack.retryButton()->text(), QStringLiteral("Reintentar"));
        QCOMPARE(stack.currentWidget(), stack.retryButton()->parentWidget());

        QTest::mouseClick(stack.retryButton(), Qt::LeftButton);
        QCOMPARE(retries, 1);
        QCOMPARE(stack.state(), LoadStateStack::State::Loading);

        stack.showContent();
        QCOMPARE(stack.currentWidget(), content);
        // Leaving the failed state also clears its message, so an old failure cannot be read back
        // once the content is shown.
        QVERIFY(stack.failureMessage().isEmpty());
    }

    void replacingTheContentWhileShownShowsTheNewOne()
    {
        LoadStateStack stack;
        QPointer<QLabel> first = new QLabel(QStringLiteral("a"));
        stack.setContent(first);
        stack.showContent();
        auto *second = new QLabel(QStringLiteral("b"));
        stack.setContent(second);
        // The replaced widget is deleted within setContent, not later from the event loop. Callers
        // must not keep using a pointer to content they have replaced.
        QVERIFY(!first);
        QCOMPARE(stack.currentWidget(), second);
    }

    void followsALoaderRun()
    {
        // The usual wiring of a screen: loading while the run is pending,
        // content or the failure once it ended.
        QWidget screen;
        // Declared after the screen and so destroyed before it, which keeps the screen from ever
        // trying to delete this stack object as its child.
        LatestLoader loader(&screen);
        auto *stack = new LoadStateStack(&screen);
        stack->setContent(new QLabel(QStringLiteral("ok")));
        auto gate = std::make_shared<Gate>();
        stack->showLoading();
        auto run = loader.run(failAfterGate(gate), [stack](Outcome<int> o) {
            if (o.ok())
                stack->showContent();
            else
                stack->showFailed(failure_report::sentence(o.error(), QStringLiteral("No se pudo cargar")));
        });
        // The run has started but its gate is closed, so nothing has moved the stack on from
        // loading yet.
        QCOMPARE(stack->state(), LoadStateStack::State::Loading);
        gate->open = true;
        runTask(std::move(run));
        QCOMPARE(stack->state(), LoadStateStack::State::Failed);
        QCOMPARE(stack->failureMessage(), QStringLiteral("Exception: sin datos"));
    }
};

// A band is the number of thresholds the width has reached. With 600 and 960, a width of 599 is
// band 0, 600 to 959 is band 1, and 960 or more is band 2.
class TestWidthSwitch : public QObject {
    Q_OBJECT
private slots:
    void signalsOnlyWhenAThresholdIsCrossed()
    {
        QWidget widget;
        widget.resize(500, 300);
        // The thresholds are given in descending order on purpose: the switch sorts them, and band
        // numbers count from the narrowest.
        WidthSwitch widths(&widget, { 960, 600 });
        QCOMPARE(widths.thresholds(), QList<int>({ 600, 960 }));
        // The band is already right after construction, taken from the width of 500, with no
        // signal needed to learn it.
        QCOMPARE(widths.band(), 0);
        QSignalSpy bands(&widths, &WidthSwitch::bandChanged);
        QSignalSpy wide(&widths, &WidthSwitch::wideChanged);
        widget.show();

        struct Step {
            int width;
            int band;
        };
        // The pairs 599/600 and 959/960 test both edges, each threshold belonging to the band
        // above it. The last step falls from band 2 straight to band 0.
        const QList<Step> steps
            = { { 599, 0 }, { 600, 1 }, { 700, 1 }, { 959, 1 }, { 960, 2 }, { 1400, 2 }, { 300, 0 } };
        QList<int> expectedSignals;
        int last = 0;
        for (const Step &step : steps) {
            widget.resize(step.width, 300);
            // Lets pending resize handling finish before the band is read.
            QCoreApplication::processEvents();
            QCOMPARE(widths.band(), step.band);
            // Only a change of band counts. These steps give 1, 2 and 0, so the jump from 1400 to
            // 300 is one signal and band 1 is not reported on the way.
            if (step.band != last)
                expectedSignals << step.band;
            last = step.band;
        }
        QList<int> got;
        for (const auto &args : bands)
            got << args.at(0).toInt();
        QCOMPARE(got, expectedSignals);
        // Wide is the top band only: entered at 960, left at 300.
        QCOMPARE(wide.count(), 2);
        QCOMPARE(wide.at(0).at(0).toBool(), true);
        QCOMPARE(wide.at(1).at(0).toBool(), false);
    }
};

// The bar keeps a button for each command and a menu for narrow widths, and both follow the
// visible and enabled state of the same QAction.
class TestAppBar : public QObject {
    Q_OBJECT
private slots:
    void showsTheBackArrowOnlyWithAWayBack()
    {
        AppBar bar(QStringLiteral("Clientes"));
        bar.resize(800, 40);
        bar.show();
        auto *back = bar.findChild<QToolButton *>(QStringLiteral("backButton"));
        QVERIFY(back);
        QVERIFY(!back->isVisible());
        QVERIFY(!bar.backAction()->isVisible());

        int pops = 0;
        // Setting a function makes the arrow appear. The button and the action both lead to it,
        // which is why one click and one trigger make two pops.
        bar.setBackAction([&] { ++pops; });
        QVERIFY(back->isVisible());
        QTest::mouseClick(back, Qt::LeftButton);
        bar.backAction()->trigger();
        QCOMPARE(pops, 2);

        // An empty function takes the way back away again. The arrow hides, and triggering the
        // action does nothing, so the count stays at 2.
        bar.setBackAction({});
        QVERIFY(!back->isVisible());
        bar.backAction()->trigger();
        QCOMPARE(pops, 2);
        QCOMPARE(bar.findChild<QLabel *>(QStringLiteral("appBarTitle"))->text(), QStringLiteral("Clientes"));
    }

    // The callback deletes the page, and with it the bar and the very button whose click is being
    // handled. Nothing in the bar may use its members after calling the function.
    void goingBackMayCloseThePage()
    {
        auto *page = new QWidget;
        auto *bar = new AppBar(QStringLiteral("Detalle"), page);
        QPointer<QWidget> watch(page);
        bar->setBackAction([page] { delete page; });
        page->show();
        QTest::mouseClick(bar->findChild<QToolButton *>(QStringLiteral("backButton")), Qt::LeftButton);
        QVERIFY(!watch);
    }

    void commandsAreButtonsWhenWideAndAMenuWhenNarrow()
    {
        AppBar bar(QStringLiteral("Cotizaciones"));
        bar.resize(900, 40);
        bar.show();
        // The last argument is the command's name, from which the button's object name is made:
        // "print" gives "printButton", looked up below.
        QAction *print = bar.addCommand(QStringLiteral("print"), QStringLiteral("Imprimir"), QStringLiteral("print"));
        QAction *remove
            = bar.addCommand(QStringLiteral("delete"), QStringLiteral("Eliminar"), QStringLiteral("remove"));
        // An ordinary QAction added with addAction is treated as a command too. It has no icon, so
        // its button shows the text.
        auto *text = new QAction(QStringLiteral("Exportar"), &bar);
        bar.addAction(text);
        int printed = 0;
        connect(print, &QAction::triggered, [&] { ++printed; });

        QVERIFY(bar.isWide());
        QToolButton *printButton = bar.findChild<QToolButton *>(QStringLiteral("printButton"));
        QVERIFY(printButton && printButton->isVisible());
        QVERIFY(bar.buttonFor(text)->isVisible());
        QCOMPARE(bar.buttonFor(text)->text(), QStringLiteral("Exportar"));
        QVERIFY(!bar.moreButton()->isVisible());
        QTest::mouseClick(printButton, Qt::LeftButton);
        QCOMPARE(printed, 1);

        // A missing permission hides the command; a running one disables it.
        remove->setVisible(false);
        QVERIFY(!bar.buttonFor(remove)->isVisible());
        print->setEnabled(false);
        QVERIFY(!printButton->isEnabled());
        print->setEnabled(true);

        bar.resize(400, 40);
        QCoreApplication::processEvents();
        QVERIFY(!bar.isWide());
        QVERIFY(!printButton->isVisible());
        QVERIFY(bar.moreButton()->isVisible());
        // The menu also holds actions that are not visible, so they are filtered out here.
        // "Eliminar" was hidden while the bar was wide and stays hidden in the menu; the others
        // keep the order in which they were added.
        QList<QAction *> shown;
        for (QAction *a : bar.moreMenu()->actions())
            if (a->isVisible())
                shown << a;
        QCOMPARE(shown, QList<QAction *>({ print, text }));

        // With nothing visible there is no "more" button either.
        print->setVisible(false);
        // "Eliminar" is hidden already, so this takes away the last visible command and the "more"
        // button goes with it, without any resize.
        text->setVisible(false);
        QVERIFY(!bar.moreButton()->isVisible());

        // Widening brings back buttons only for visible commands, so "Imprimir" stays away, and
        // "Exportar" returns as soon as its action is shown again.
        bar.resize(900, 40);
        QCoreApplication::processEvents();
        QVERIFY(!printButton->isVisible());
        text->setVisible(true);
        QVERIFY(bar.buttonFor(text)->isVisible());
    }

    // The action's button is still handling the click when the action is removed, so the button
    // cannot be destroyed on the spot and is left for deferred deletion.
    void aCommandThatRemovesItselfDoesNotCrash()
    {
        AppBar bar(QStringLiteral("X"));
        bar.resize(900, 40);
        bar.show();
        QAction *once = bar.addCommand(QStringLiteral("check"), QStringLiteral("Una vez"), QStringLiteral("once"));
        connect(once, &QAction::triggered, &bar, [&bar, once] { bar.removeAction(once); });
        QPointer<QToolButton> button = bar.buttonFor(once);
        QTest::mouseClick(button, Qt::LeftButton);
        // An ordinary processEvents call does not carry out deferred deletions, so they are sent
        // explicitly before the button is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!button);
        QVERIFY(!bar.buttonFor(once));
    }

    void takesThePrimaryColourOfTheTheme()
    {
        auto prefs = std::make_shared<MemoryPreferences>();
        // Declared before the bar, which is given a pointer to it, so the notifier outlives the
        // bar.
        ThemeNotifier notifier(prefs);
        AppBar bar(QStringLiteral("X"), nullptr, &notifier);
        QCOMPARE(bar.palette().color(QPalette::Window), QColor::fromRgba(notifier.primaryColor()));
        QCOMPARE(bar.height(), theme::appBarHeight);
        // The bar follows a colour change straight away; its palette is compared without running
        // the event loop in between.
        notifier.setPrimaryColor(0xFF1B5E20);
        QCOMPARE(bar.palette().color(QPalette::Window), QColor::fromRgba(0xFF1B5E20));
    }
};

class TestScreenRules : public QObject {
    Q_OBJECT
private slots:
    // Keys are listed twice because the shortcut is compared in Qt's portable form, while the
    // tooltip shows the name the user knows.
    void standardCommandsCarryTheirWordsAndKeys_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("keyText");
        QTest::newRow("nuevo") << int(StandardCommand::Nuevo) << "Nuevo"
                               << "nuevo"
                               << "Ctrl+N"
                               << "Ctrl+N";
        QTest::newRow("guardar") << int(StandardCommand::Guardar) << "Guardar"
                                 << "guardar"
                                 << "Ctrl+S"
                                 << "Ctrl+S";
        QTest::newRow("actualizar") << int(StandardCommand::Actualizar) << "Actualizar"
                                    << "actualizar"
                                    << "F5"
                                    << "F5";
        QTest::newRow("imprimir") << int(StandardCommand::Imprimir) << "Imprimir"
                                  << "imprimir"
                                  << "Ctrl+P"
                                  << "Ctrl+P";
        // The one row where the two forms differ: the portable name is "Del", but the tooltip must
        // end in "(Supr)".
        QTest::newRow("eliminar") << int(StandardCommand::Eliminar) << "Eliminar"
                                  << "eliminar"
                                  << "Del"
                                  << "Supr";
        QTest::newRow("buscar") << int(StandardCommand::Buscar) << "Buscar"
                                << "buscar"
                                << "Ctrl+F"
                                << "Ctrl+F";
    }
    void standardCommandsCarryTheirWordsAndKeys()
    {
        QFETCH(int, command);
        QWidget page;
        QAction *action = standard_actions::make(StandardCommand(command), &page);
        QTEST(action->text(), "text");
        QTEST(action->objectName(), "name");
        // The portable form does not depend on the language of the system, so the comparison holds
        // everywhere.
        QTEST(action->shortcut().toString(QKeySequence::PortableText), "keys");
        QFETCH(QString, keyText);
        QVERIFY(action->toolTip().endsWith(QStringLiteral("(") + keyText + QStringLiteral(")")));
        QVERIFY(!action->icon().isNull());
        QVERIFY(action->isVisible());
        // With this context the key works only while the focus is in the page or one of its
        // children, which lets several pages use the same keys.
        QCOMPARE(action->shortcutContext(), Qt::WidgetWithChildrenShortcut);
    }

    void aCommandNeedsItsPermissionAndReachesOnlyThePageShown()
    {
        Testbed bed;
        // The session holds the permission to create but not the one to print, which gives one
        // visible and one hidden action below.
        QVERIFY(bed.signInHolding({ QStringLiteral("items.crear") }));
        QStackedWidget pages;
        auto *first = new QWidget;
        auto *second = new QWidget;
        // Each page gets a field that can take the focus, since the shortcuts depend on where the
        // focus is.
        for (QWidget *page : { first, second })
            new QLineEdit(page);
        pages.addWidget(first);
        pages.addWidget(second);
        int fired[2] = { 0, 0 };
        // The third argument ties the action to a permission in the session, and the fourth
        // replaces the standard text while the key stays Ctrl+N.
        QAction *mine = standard_actions::make(StandardCommand::Nuevo, first,
            { bed.session.get(), QStringLiteral("items.crear") }, QStringLiteral("Nuevo ítem"));
        QAction *hidden = standard_actions::make(
            StandardCommand::Imprimir, first, { bed.session.get(), QStringLiteral("items.imprimir") });
        QAction *below = standard_actions::make(StandardCommand::Nuevo, second);
        QCOMPARE(mine->text(), QStringLiteral("Nuevo ítem"));
        QVERIFY(!hidden->isVisible());
        connect(mine, &QAction::triggered, this, [&fired] { ++fired[0]; });
        connect(below, &QAction::triggered, this, [&fired] { ++fired[1]; });
        pages.show();
        pages.setCurrentWidget(first);
        // Focus and shortcuts work only in an active window, so the key is not sent until the
        // window has become active.
        QApplication::setActiveWindow(&pages);
        QVERIFY(QTest::qWaitForWindowActive(&pages));
        auto *field = first->findChild<QLineEdit *>();
        field->setFocus();
        // Both pages own an action on Ctrl+N. Only the one whose page contains the focused field
        // may fire, so the counts must be 1 and 0.
        QTest::keyClick(field, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(fired[0], 1);
        QCOMPARE(fired[1], 0);
    }

    void theWheelChangesOnlyAFocusedBox()
    {
        // Installed on the application and not on this area, so it also reaches boxes created
        // later.
        wheel_guard::install(qApp);
        QScrollArea area;
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        auto *combo = new QComboBox;
        combo->addItems({ QStringLiteral("Recibo sin CAI"), QStringLiteral("Factura con CAI") });
        auto *spin = new QSpinBox;
        auto *other = new QLineEdit;
        column->addWidget(other);
        column->addWidget(combo);
        column->addWidget(spin);
        // Makes the content far taller than the 200 pixels of the area, so there is something to
        // scroll when a box refuses the wheel.
        column->addSpacing(2000);
        area.setWidget(content);
        area.resize(300, 200);
        area.show();
        QApplication::setActiveWindow(&area);
        QVERIFY(QTest::qWaitForWindowActive(&area));
        other->setFocus();
        // A combo box normally has Qt::WheelFocus, with which turning the wheel over it gives it
        // the focus. The guard lowers this to StrongFocus, leaving Tab and click.
        QCOMPARE(combo->focusPolicy(), Qt::StrongFocus);

        const auto wheel = [](QWidget *target) {
            const QPointF at(target->width() / 2.0, target->height() / 2.0);
            // An angle of -120 is one notch downwards, which would move an unguarded combo box
            // from entry 0 to entry 1.
            QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &event);
        };
        wheel(combo);
        wheel(spin);
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(spin->value(), 0);
        QVERIFY(!combo->hasFocus());
        QVERIFY2(area.verticalScrollBar()->value() > 0, "the panel scrolled instead");

        combo->setFocus();
        // The same event as before, now with the focus on the box: this time the guard lets it
        // through and the index moves to 1.
        wheel(combo);
        QCOMPARE(combo->currentIndex(), 1);
    }

    void filtersWrapRatherThanWidenTheWindow()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *panel = new FiltersPanel(&window, 800);
        // Five filters of 220 need 1100 pixels even without gaps, more than the 900 the window
        // gets later, so they cannot all stay in one row.
        for (int i = 0; i < 5; ++i)
            panel->addFilter(new QComboBox, 220);
        layout->addWidget(panel);
        layout->addStretch();
        // The hint must stay within 800 although the filters together are wider. Otherwise the
        // layout would force the window to grow instead of letting the row wrap.
        QVERIFY(window.minimumSizeHint().width() <= 800);
        window.resize(900, 300);
        window.show();
        // The width reaches the panel through layout and resize events, so the test waits for it
        // before looking at positions.
        QTRY_VERIFY(panel->isWide());
        const QList<QWidget *> &filters = panel->filters();
        QVERIFY(filters.last()->isVisible());
        QVERIFY(filters.last()->geometry().right() <= panel->width());
        QVERIFY2(filters.last()->y() > filters.first()->y(), "the row wrapped");
        QCOMPARE(filters.first()->width(), 220);
    }
};

// The pages' strip the tour and the registration's introduction share.
class TestSwipePager : public QObject {
    Q_OBJECT
private slots:
    // The pager is 400 wide, so a fifth is 80 pixels. Each row gives the start and end of a drag,
    // the page it settles on and whether the strip moved left of the first page.
    void aDragTurnsThePageOnlyWhenItGoesFarEnough_data()
    {
        QTest::addColumn<bool>("resist");
        QTest::addColumn<int>("fromX");
        QTest::addColumn<int>("toX");
        QTest::addColumn<int>("page"); // where it settles
        QTest::addColumn<bool>("beforeTheFirst"); // the strip went left of the first page while held
        QTest::newRow("half the width to the left") << false << 300 << 100 << 1 << false;
        // The drag covers 82 pixels, just over the 80 that make a fifth, so the page turns. The
        // next row's 50 pixels are only an eighth and spring back.
        QTest::newRow("a fifth is enough") << false << 300 << 218 << 1 << false;
        QTest::newRow("short: springs back") << false << 300 << 250 << 0 << false;
        QTest::newRow("nothing before the first page") << false << 100 << 350 << 0 << false;
        QTest::newRow("resisting past the first page") << true << 100 << 350 << 0 << true;
    }
    void aDragTurnsThePageOnlyWhenItGoesFarEnough()
    {
        QFETCH(bool, resist);
        QFETCH(int, fromX);
        QFETCH(int, toX);
        QFETCH(int, page);
        QFETCH(bool, beforeTheFirst);
        SwipePager::Options options;
        // Decides what a drag beyond an end does while held: with it the strip gives way past the
        // first page, without it the position never drops below 0. Both settle on page 0.
        options.resistAtEnds = resist;
        SwipePager pager(options);
        for (int i = 0; i < 3; ++i)
            pager.addPage(new QLabel(QString::number(i)));
        pager.resize(400, 200);
        pager.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pager));
        QSignalSpy changed(&pager, &SwipePager::currentChanged);
        QSignalSpy swiped(&pager, &SwipePager::swiped);
        QTest::mousePress(&pager, Qt::LeftButton, {}, QPoint(fromX, 100));
        qreal lowest = 0;
        // The drag is made in four equal moves, as a real one arrives in pieces, and the lowest
        // position is noted along the way because the strip returns after the release.
        for (int step = 1; step <= 4; ++step) {
            QTest::mouseMove(&pager, QPoint(fromX + (toX - fromX) * step / 4, 100));
            lowest = std::min(lowest, pager.position());
        }
        // The pause of 400 ms before the release keeps the gesture from ending as a quick flick,
        // so it is the distance that decides.
        QTest::mouseRelease(&pager, Qt::LeftButton, {}, QPoint(toX, 100), 400);
        QCOMPARE(pager.currentIndex(), page);
        QCOMPARE(lowest < 0, beforeTheFirst);
        // The index is already final at the release, while the position still slides there, hence
        // the wait.
        QTRY_COMPARE(pager.position(), qreal(page));
        // A drag that springs back to page 0 counts neither as a change nor as a swipe; one that
        // turns the page gives one of each.
        QCOMPARE(changed.size(), page == 0 ? 0 : 1);
        QCOMPARE(swiped.size(), page == 0 ? 0 : 1);
        QVERIFY(pager.page(page)->isVisible());
        QVERIFY(!pager.page(2)->isVisible());
    }

    void callsAndArrowsSlideWithinThePages()
    {
        SwipePager::Options options;
        // Arrow keys are switched on through the options before the pager is built.
        options.arrowKeys = true;
        SwipePager pager(options);
        for (int i = 0; i < 3; ++i)
            pager.addPage(new QLabel(QString::number(i)));
        QSignalSpy changed(&pager, &SwipePager::currentChanged);
        QSignalSpy swiped(&pager, &SwipePager::swiped);
        // Hidden, a call moves at once.
        pager.setCurrentIndex(1);
        QCOMPARE(pager.position(), 1.0);
        pager.resize(400, 200);
        pager.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pager));
        pager.setFocus();
        QTest::keyClick(&pager, Qt::Key_Right);
        // The index changes as soon as the key is pressed, and the strip follows with an
        // animation, so for a moment the two disagree.
        QCOMPARE(pager.currentIndex(), 2);
        QVERIFY(pager.position() < 2.0); // on its way
        QTRY_COMPARE(pager.position(), 2.0);
        QTest::keyClick(&pager, Qt::Key_Right); // no page after the last
        // An index past the end is limited to the last page. The pager is already on page 2, so
        // this call changes nothing and emits nothing.
        pager.setCurrentIndex(7, std::chrono::milliseconds(0));
        QCOMPARE(pager.currentIndex(), 2);
        QTest::keyClick(&pager, Qt::Key_Left);
        QCOMPARE(pager.currentIndex(), 1);
        // The three changes are the call to 1, the right arrow to 2 and the left arrow back to 1.
        // None of them was a drag, so swiped stays silent.
        QCOMPARE(changed.size(), 3);
        QCOMPARE(swiped.size(), 0);
    }
};

#include "runner/test_registry.h"
// Test classes declared in a .cpp file need their generated moc code included after them, which is
// why the .moc include closes the file.
MARVA_TEST_MAIN(TestLatestLoader)
MARVA_TEST_MAIN(TestFailureReport)
MARVA_TEST_MAIN(TestLoadStateStack)
MARVA_TEST_MAIN(TestWidthSwitch)
MARVA_TEST_MAIN(TestAppBar)
MARVA_TEST_MAIN(TestScreenRules)
MARVA_TEST_MAIN(TestSwipePager)
#include "test_frame_basics.moc"
