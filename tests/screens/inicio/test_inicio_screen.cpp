/*
 * Drives the home screen and the tour screen as a user would, against a scripted backend, and
 * checks what they request, show and store. Most tests of the home screen follow one path: sign
 * in, mark the tour invitation as already shown, build the screen, wait for its first loads, then
 * act and count requests. The testbed is one member shared by the tests and reset before each, so
 * counts are taken from the latest reset, while a value that may outlive it is removed or compared
 * relatively. Loads finish through the event loop, so results are polled; absence can only be
 * checked after a short fixed wait.
 */
#include "core/api_client.h"
#include "core/auth_service.h"
#include "screens/inicio/inicio_screen.h"
#include "screens/inicio/tour_marva_screen.h"
#include "support/testbed.h"
#include "ui/material_icons.h"
#include "ui/navigator.h"
#include "ui/route_resolver.h"
#include "ui/style_roles.h"
#include "ui/swipe_pager.h"
#include "ui/theme.h"
#include "ui/toast_service.h"

#include "runner/test_registry.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSize>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Collects the text of every QLabel below root, at any depth and whether or not it is visible, so
// tests can look for captions without showing the screen. Text painted by other widgets, such as
// buttons, is not in the list.
QStringList labelTexts(QWidget *root)
{
    QStringList texts;
    for (QLabel *label : root->findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot of the same name. The one bed lives as long as this object, so what a test leaves
// in it can reach the next.
class TestInicioScreen : public QObject {
    Q_OBJECT

    Testbed bed;

private slots:
    // Qt Test calls init() before every test function and again before every data row, so no row
    // starts with the requests of the row before.
    void init() { bed.reset(); }

    void administratorSeesTheSummaryAndCashierDoesNot_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("admin");
        QTest::newRow("admin") << "admin" << true;
        QTest::newRow("cajero") << "cajero" << false;
    }
    void administratorSeesTheSummaryAndCashierDoesNot()
    {
        QFETCH(QString, login);
        QFETCH(bool, admin);
        QVERIFY(bed.signInAs(login.toStdString(), QStringLiteral("demo")));
        // Signing in may talk to the backend too; resetting here makes the counts below cover only
        // what the screen asks for. The session is used after the reset, so it has to survive it.
        bed.reset();
        // With this flag stored the screen takes the invitation to the tour as already shown, and
        // no dialog comes up in the middle of the test.
        bed.prefs->setBool(inicio::tourPromptKey, true);
        InicioScreen screen(bed.session.get(), nullptr, bed.prefs, nullptr, bed.client);
        screen.resize(1366, 768);
        QVERIFY(bed.waitForSettled("GET", "/api/cajas"));
        QTRY_VERIFY(!screen.cajaLoading());
        if (admin)
            QTRY_VERIFY(screen.resumen().has_value());
        // For the cashier the expected count is 0, and something that must not happen cannot be
        // polled for: the pause gives a stray summary request time to turn up before it is
        // counted.
        QTest::qWait(50);
        QCOMPARE(bed.requestsTo("GET", "/api/dashboard/resumen"), admin ? 1 : 0);
        const QStringList texts = labelTexts(&screen);
        // The welcome text and the two summary headings exclude each other: an administrator gets
        // the headings and no welcome, a cashier the reverse. The refresh caption below is there
        // for both.
        QCOMPARE(texts.contains(QStringLiteral("Bienvenido a OXA")), !admin);
        QCOMPARE(texts.contains(QStringLiteral("Flujo de caja de hoy")), admin);
        QCOMPARE(texts.contains(QStringLiteral("Rendimiento del negocio")), admin);
        QVERIFY(texts.contains(QStringLiteral("Actualizar panel")));
    }

    // Sends two range requests whose replies arrive in the opposite order, and expects the figures
    // of the range chosen last. A screen that simply kept the latest arrival would end with 111
    // instead of 222.
    void olderRangeReplyIsDropped()
    {
        QVERIFY(bed.signInAs("admin", QStringLiteral("demo")));
        bed.prefs->setBool(inicio::tourPromptKey, true);
        InicioScreen screen(bed.session.get(), nullptr, bed.prefs, nullptr, bed.client);
        QTRY_VERIFY(screen.resumen().has_value());
        bed.reset();
        // The January reply is held for 400 ms, long enough for the February one, scripted without
        // a delay, to overtake it.
        FakeBackend::ScriptedReply slow;
        slow.body = R"({"finanzas": {"ingresos": 111, "egresos": 0}})";
        slow.delay = 400ms;
        bed.backend.scriptOnce("GET", "/api/dashboard/resumen", slow);
        FakeBackend::ScriptedReply quick;
        quick.body = R"({"finanzas": {"ingresos": 222, "egresos": 0}})";
        screen.applyRange({ QDate(2024, 1, 1), QDate(2024, 1, 31) });
        // The slow reply is scripted for one request only. Waiting until January's request has
        // reached the backend makes sure it takes that reply; were February asked for sooner, the
        // two replies could be swapped and the test would prove nothing.
        QVERIFY(bed.waitForRequests("GET", "/api/dashboard/resumen", 1));
        bed.backend.scriptOnce("GET", "/api/dashboard/resumen", quick);
        screen.applyRange({ QDate(2024, 2, 1), QDate(2024, 2, 29) });
        // Both replies must be out before the check, since it is the late one that could do harm.
        // The pause after it lets the screen process that reply, or the figure would be read too
        // early and pass by luck.
        QVERIFY(bed.waitForSettled("GET", "/api/dashboard/resumen", 2));
        QTest::qWait(50);
        QVERIFY(screen.resumen().has_value());
        QCOMPARE(screen.resumen()->ingresos, 222.0);
        QVERIFY(!screen.resumenLoading());
    }

    void failedSummaryShowsItsErrorAndRetries()
    {
        QVERIFY(bed.signInAs("admin", QStringLiteral("demo")));
        bed.reset();
        bed.prefs->setBool(inicio::tourPromptKey, true);
        // Set before the screen is built, because the summary is requested without any further
        // action from the test.
        bed.reply("GET", "/api/dashboard/resumen", 500, j(R"({"message": "caído"})"));
        InicioScreen screen(bed.session.get(), nullptr, bed.prefs, nullptr, bed.client);
        screen.resize(1200, 800);
        QTRY_VERIFY(screen.resumenError().has_value());
        // Only the beginning is compared, so whatever follows the status code is free to change.
        QVERIFY(screen.resumenError()->startsWith(QStringLiteral("No se pudo cargar el dashboard (HTTP 500).")));
        auto *retry = screen.findChild<QPushButton *>(QStringLiteral("retryDashboard"));
        QVERIFY(retry);
        // The rest of the page stays usable: quick actions and the cash card.
        QVERIFY(labelTexts(&screen).contains(QStringLiteral("Flujo de caja de hoy")));
        // Does two jobs: it drops the 500 reply, so that the retry can succeed, and it restarts
        // the count, so that the 1 expected at the end is the retry's request alone.
        bed.reset();
        retry->click();
        QTRY_VERIFY(screen.resumen().has_value());
        QVERIFY(!screen.resumenError());
        QCOMPARE(bed.requestsTo("GET", "/api/dashboard/resumen"), 1);
    }

    void asksForTheOpenFlowsWithoutWaitingForTheRegisters()
    {
        // Nothing the open flows are asked with comes from the registers: both
        // requests are out together, and the card is filled once both are in.
        QVERIFY(bed.signInAs("cajero", QStringLiteral("demo")));
        bed.reset();
        bed.prefs->setBool(inicio::tourPromptKey, true);
        // The registers' answer is held back until the open flows were asked for.
        auto answerRegisters = std::make_shared<std::atomic<bool>>(false);
        // The handler waits while the test goes on, which is why the flag is atomic and held by a
        // shared pointer: the handler's copy stays valid even if a request is still being answered
        // when the test function ends.
        bed.backend.setHandler(
            [answerRegisters](
                const FakeBackend::RecordedRequest &request) -> std::optional<FakeBackend::ScriptedReply> {
                // Only the registers are held back; any other request gets nullopt at once, so the
                // request for the open flows is not slowed by this handler.
                if (request.method != "GET" || request.path != "/api/cajas")
                    return std::nullopt;
                // The 15 s limit keeps a failing test from hanging: if the flag is never set, the
                // handler still answers in the end.
                const auto until = std::chrono::steady_clock::now() + 15s;
                while (!*answerRegisters && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(5ms);
                FakeBackend::ScriptedReply reply;
                reply.body = R"({"data": [], "current_page": 1, "last_page": 1, "total": 0})";
                return reply;
            });
        // Runs on every way out, including the early return of a failed QVERIFY. It frees a
        // handler that is still waiting and then removes it, so the next test does not inherit it.
        // Declared before the screen, it runs after the screen is destroyed.
        const auto letGo = qScopeGuard([&] {
            *answerRegisters = true;
            bed.backend.setHandler(nullptr);
        });
        InicioScreen screen(bed.session.get(), nullptr, bed.prefs, nullptr, bed.client);
        QVERIFY(bed.waitForRequests("GET", "/api/flujo-caja"));
        QVERIFY(bed.waitForRequests("GET", "/api/cajas"));
        // The registers were asked for but not yet answered, so the flow request seen above cannot
        // have depended on their reply. The card still counts as loading, since it needs both
        // answers.
        QCOMPARE(bed.settled("GET", "/api/cajas"), 0);
        QVERIFY(screen.cajaLoading());
        *answerRegisters = true;
        // The wait is longer than the usual one of QTRY_VERIFY, to match the time the handler may
        // hold its answer. The counts that follow show that neither request was repeated once the
        // registers came in.
        QTRY_VERIFY_WITH_TIMEOUT(!screen.cajaLoading(), 15000);
        QCOMPARE(bed.requestsTo("GET", "/api/cajas"), 1);
        QCOMPARE(bed.requestsTo("GET", "/api/flujo-caja"), 1);
    }

    void tourPromptShowsOncePerComputer()
    {
        QVERIFY(bed.signInAs("cajero", QStringLiteral("demo")));
        // Other tests store this flag in the same preferences, so it is removed to begin as a
        // computer that has never shown the invitation.
        bed.prefs->remove(inicio::tourPromptKey);
        {
            // The inner block destroys the first screen, and its dialog with it, before the second
            // is built. Only the stored flag is left to tell the second one not to ask.
            InicioScreen screen(bed.session.get(), nullptr, bed.prefs, nullptr, bed.client);
            QTRY_VERIFY(bed.prefs->getBool(inicio::tourPromptKey).value_or(false));
            QTRY_VERIFY(screen.findChild<QDialog *>());
        }
        InicioScreen again(bed.session.get(), nullptr, bed.prefs, nullptr, bed.client);
        // Gives the second screen time to open a dialog by mistake; checked at once, the absence
        // would mean little.
        QTest::qWait(100);
        QVERIFY(!again.findChild<QDialog *>());
    }

    void noTourInvitationRightAfterTheTour()
    {
        QVERIFY(bed.signInAs("cajero", QStringLiteral("demo")));
        bed.prefs->remove(inicio::tourPromptKey);
        // The tour counts as seen while the invitation flag is missing: the screen must store the
        // flag all the same, but without opening the dialog.
        bed.prefs->setBool(route_locations::tourViewedKey, true);
        InicioScreen screen(bed.session.get(), nullptr, bed.prefs, nullptr, bed.client);
        // The invitation is decided as the flag is stored: no dialog now is none at all.
        QTRY_VERIFY(bed.prefs->getBool(inicio::tourPromptKey).value_or(false));
        QVERIFY(!screen.findChild<QDialog *>());
        // Its loads end here, not in the next test.
        QTRY_VERIFY(!screen.cajaLoading());
        QVERIFY(bed.waitForSettled("GET", "/api/empresa"));
        // The preferences belong to the shared bed, so the key is taken out again; left there, it
        // would suppress the invitation a later test expects.
        bed.prefs->remove(route_locations::tourViewedKey);
    }

    void rankingFiguresAreInSightAt1366()
    {
        QVERIFY(bed.signInAs("admin", QStringLiteral("demo")));
        bed.prefs->setBool(inicio::tourPromptKey, true);
        // A name far longer than the column, beside large figures.
        bed.reply("GET", "/api/dashboard/resumen", 200, j(R"({"finanzas": {"ingresos": 1, "egresos": 0},
            "top_clientes": [{"cliente": "Distribuidora de Abarrotes y Materiales de Construcción del Norte",
                              "ventas": 1234, "total": 9876543.21}, {"cliente": "Ana", "ventas": 1, "total": 5}],
            "top_productos": [{"producto": "Café americano de altura, taza grande con leche y canela",
                               "cantidad": 123456.5, "total": 9876543.21}]})"));
        InicioScreen screen(bed.session.get(), nullptr, bed.prefs, nullptr, bed.client);
        screen.resize(1366, 768);
        screen.show();
        QTRY_VERIFY(screen.resumen().has_value());
        QTRY_VERIFY(!screen.cajaLoading());
        for (const char *name : { "topClientesScroll", "topProductosScroll" }) {
            QScrollArea *area = nullptr;
            // The assignment sits inside the macro so that the search is repeated on each try: the
            // table may be built only some time after the summary has arrived.
            QTRY_VERIFY2((area = screen.findChild<QScrollArea *>(QString::fromLatin1(name))), name);
            // A table no wider than its viewport and a scroll bar with a maximum of 0 say the same
            // from two sides: nothing of the row lies out of sight to the right.
            QTRY_VERIFY2(area->widget()->width() <= area->viewport()->width(), name);
            QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
        }

        // A change of theme draws the tables again: made anew, they take the
        // new palette (the ones made before kept the old one).
        QPointer<QWidget> before = screen.findChild<QScrollArea *>(QStringLiteral("topClientesScroll"))->widget();
        QPalette dark = screen.palette();
        dark.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x24));
        screen.setPalette(dark);
        QTRY_VERIFY(!before);
        QVERIFY(screen.findChild<QScrollArea *>(QStringLiteral("topClientesScroll")));
    }

    void refreshOfACashierMakesTwoLoads()
    {
        // A backend of its own: a request an earlier test left running must
        // not be counted here.
        Testbed own;
        QVERIFY(own.signInAs("cajero", QStringLiteral("demo")));
        own.prefs->setBool(inicio::tourPromptKey, true);
        InicioScreen screen(own.session.get(), nullptr, own.prefs, nullptr, own.client);
        // The first loads, asked for once the screen is up, all done.
        QVERIFY(own.waitForSettled("GET", "/api/empresa"));
        QVERIFY(own.waitForSettled("GET", "/api/cajas"));
        QTRY_VERIFY(!screen.cajaLoading());
        own.reset();
        // Calls the refresh directly, without key or mouse, and counts its requests: one for the
        // company, one for the registers, and none for the summary, which a cashier does not get.
        runTask(screen.refrescarInicio());
        QCOMPARE(own.requestsTo("GET", "/api/empresa"), 1);
        QCOMPARE(own.requestsTo("GET", "/api/cajas"), 1);
        QCOMPARE(own.requestsTo("GET", "/api/dashboard/resumen"), 0);

        // F5 refreshes the same way.
        screen.show();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        auto *scroll = screen.findChild<QScrollArea *>();
        QVERIFY(scroll);
        // The key goes to the scroll area and not to the screen, so this also covers F5 pressed
        // while a child has the focus.
        scroll->setFocus();
        own.reset();
        QTest::keyClick(scroll, Qt::Key_F5);
        // Checked with no wait in between: the key press itself has to start the load. Otherwise
        // the next line could pass before anything had begun.
        QVERIFY(screen.cajaLoading());
        QTRY_VERIFY(!screen.cajaLoading());
        // cajaLoading() tells only of the cash card, so the company request is polled for
        // separately.
        QTRY_COMPARE(own.requestsTo("GET", "/api/empresa"), 1);
        QCOMPARE(own.requestsTo("GET", "/api/cajas"), 1);
        QCOMPARE(own.requestsTo("GET", "/api/dashboard/resumen"), 0);
    }

    // "Síguenos": four buttons, each opening its page; a page the browser
    // does not open is told.
    void takesAChangeOfThemeWhereTheReaderWas()
    {
        QVERIFY(bed.signInAs("admin", QStringLiteral("demo")));
        bed.prefs->setBool(inicio::tourPromptKey, true);
        // The application palette is global to the process; it is kept here and put back at the
        // end so that later tests draw with the colours they expect.
        const QPalette before = QApplication::palette();
        theme::Colors colors { QColor::fromRgba(theme_defaults::primary), QColor::fromRgba(theme_defaults::secondary),
            QColor::fromRgba(theme_defaults::tertiary), false };
        QApplication::setPalette(theme::paletteFor(colors));
        InicioScreen screen(bed.session.get(), nullptr, bed.prefs, nullptr, bed.client);
        screen.resize(800, 600);
        screen.show();
        QTRY_VERIFY(screen.resumen().has_value() && !screen.cajaLoading());
        QTRY_VERIFY(screen.findChild<QWidget *>(QStringLiteral("quickAction")));
        // The quick actions' pictures and the muted captions are drawn in the
        // theme's colours: after a switch the page shows the new ones.
        const auto mutedInk = [&screen] {
            // Finds the caption by the start of its text on every call and keeps no pointer to it,
            // because the change of theme replaces the page and its labels. If the caption is
            // missing the colour returned is invalid.
            for (QLabel *label : screen.findChildren<QLabel *>()) {
                if (label->text() == QStringLiteral("Síguenos"))
                    continue;
                if (label->text().startsWith(QStringLiteral("Atajos pensados")))
                    return label->palette().color(QPalette::WindowText);
            }
            return QColor();
        };
        QCOMPARE(mutedInk(), style_roles::color(style_roles::Tone::Muted));
        QScrollBar *bar = screen.scrollArea()->verticalScrollBar();
        // The page must be tall enough to scroll beyond 200, or setValue() would be clamped and
        // the position compared later would not be 200.
        QTRY_VERIFY(bar->maximum() > 200);
        bar->setValue(200);
        // Kept only to compare addresses: once the page is rebuilt this widget is no longer the
        // one in use and must not be dereferenced.
        QWidget *builtLight = screen.scrollArea()->widget();

        colors.dark = true;
        const QPalette dark = theme::paletteFor(colors);
        QApplication::setPalette(dark);
        QTRY_VERIFY(screen.scrollArea()->widget() != builtLight);
        QCOMPARE(mutedInk(), style_roles::color(style_roles::Tone::Muted, dark));
        // A newly built page would start at the top; the reader's position has to be restored,
        // which may take a turn of the event loop after the new widget is in place.
        QTRY_COMPARE(bar->value(), 200);
        // The social buttons' pictures take the dark theme's link colour.
        auto *social = screen.findChild<QToolButton *>(QStringLiteral("socialFacebook"));
        QVERIFY(social);
        // Without the icon font there is no glyph to look at, so the colour check is left out and
        // the rest of the test still runs.
        if (!material_icons::family().isEmpty()) {
            const QImage icon = social->icon().pixmap(22, 22).toImage();
            bool found = false;
            // Looks for one fully opaque pixel in the link colour. The smoothed edges of a glyph
            // are partly transparent, so they are passed over; both loops stop at the first match.
            for (int y = 0; y < icon.height() && !found; ++y)
                for (int x = 0; x < icon.width() && !found; ++x)
                    found = icon.pixelColor(x, y).alpha() == 255
                        && icon.pixelColor(x, y).rgb() == dark.color(QPalette::Link).rgb();
            QVERIFY(found);
        }
        // Nothing to take: a second identical palette builds nothing again.
        QWidget *builtDark = screen.scrollArea()->widget();
        QApplication::setPalette(dark);
        // Leaves time for a rebuild that might have been queued; the same widget afterwards shows
        // there was none.
        QTest::qWait(20);
        QCOMPARE(screen.scrollArea()->widget(), builtDark);
        QApplication::setPalette(before);
    }

    // Checks the four social buttons by name and tooltip, then clicks two of them: one while the
    // opener reports success, one while it reports failure. Only the failure may produce a
    // message.
    void followUsOpensEachNetworksPage()
    {
        QVERIFY(bed.signInAs("admin", QStringLiteral("demo")));
        bed.prefs->setBool(inicio::tourPromptKey, true);
        InicioScreen screen(bed.session.get(), nullptr, bed.prefs, nullptr, bed.client);
        // Replaces the way links are opened with the testbed's recorder, so no browser starts and
        // each address can be inspected.
        screen.setUrlOpener(bed.urls);
        ToastService::setMessengerHost(&screen);
        screen.resize(1366, 768);
        screen.show();
        QVERIFY(labelTexts(&screen).contains(QStringLiteral("Síguenos")));
        QStringList tips;
        for (const char *name : { "socialFacebook", "socialLinkedIn", "socialInstagram", "socialYouTube" }) {
            auto *button = screen.findChild<QToolButton *>(QString::fromLatin1(name));
            QVERIFY2(button, name);
            tips << button->toolTip();
        }
        QCOMPARE(tips, QStringList({ "Facebook", "LinkedIn", "Instagram", "YouTube" }));
        // Counted relative to what is there, since the recorder belongs to the shared bed and may
        // hold addresses from before.
        const int before = int(bed.urls->opened().size());
        screen.findChild<QToolButton *>(QStringLiteral("socialYouTube"))->click();
        QTRY_COMPARE(int(bed.urls->opened().size()), before + 1);
        QCOMPARE(bed.urls->opened().last().host(), QStringLiteral("www.youtube.com"));
        QVERIFY(!ToastService::current(&screen));
        bed.urls->setAnswer(false);
        screen.findChild<QToolButton *>(QStringLiteral("socialFacebook"))->click();
        QTRY_VERIFY(ToastService::current(&screen).has_value());
        QCOMPARE(ToastService::current(&screen)->text, QStringLiteral("No se pudo abrir el enlace."));
        QCOMPARE(ToastService::current(&screen)->kind, ToastKind::Error);
        bed.urls->setAnswer(true);
        // The host is this function's local screen, so it is withdrawn before the screen goes; the
        // opener's answer is likewise set back to success for later tests.
        ToastService::setMessengerHost(nullptr);
    }

    // The refresh the caption promises: F5, the wheel past the top, a drag
    // down from the top; one at a time, with its indicator.
    void refreshesFromF5TheWheelAndADragAtTheTop()
    {
        QVERIFY(bed.signInAs("cajero", QStringLiteral("demo")));
        bed.prefs->setBool(inicio::tourPromptKey, true);
        InicioScreen screen(bed.session.get(), nullptr, bed.prefs, nullptr, bed.client);
        screen.resize(900, 600);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QTRY_VERIFY(!screen.cajaLoading());
        QVERIFY(bed.waitForSettled("GET", "/api/empresa"));
        bed.reset();
        FakeBackend::ScriptedReply slow = FakeBackend::json(200, Json { { "empresa", Json::object() } });
        // The delay keeps the first refresh running long enough for the second F5 to fall inside
        // it. With an instant reply, the second key could start a refresh of its own and the count
        // would be 2.
        slow.delay = 300ms;
        bed.backend.scriptOnce("GET", "/api/empresa", slow);

        QTest::keyClick(&screen, Qt::Key_F5);
        QVERIFY(screen.isRefreshing());
        QVERIFY(screen.refreshIndicator()->isVisible());
        QTest::keyClick(&screen, Qt::Key_F5); // while one runs, nothing more
        QTRY_VERIFY(!screen.isRefreshing());
        QVERIFY(!screen.refreshIndicator()->isVisible());
        QCOMPARE(bed.requestsTo("GET", "/api/empresa"), 1);

        QWidget *viewport = screen.scrollArea()->viewport();
        const QPointF at(viewport->width() / 2.0, 20);
        const auto wheelUp = [&] {
            // An angle delta of 120 is one notch of a common wheel, positive for upwards.
            // sendEvent() delivers it before returning, so the state can be read straight after.
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(viewport, &wheel);
        };
        wheelUp();
        QVERIFY(!screen.isRefreshing()); // one notch is not yet past the top
        wheelUp();
        QVERIFY(screen.isRefreshing());
        QTRY_VERIFY(!screen.isRefreshing());
        // The bed is not reset between gestures, so the count adds up: 1 after F5, 2 after the
        // wheel, 3 after the drag.
        QCOMPARE(bed.requestsTo("GET", "/api/empresa"), 2);

        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(200, 10));
        // From y 10 to y 40 is a pull of 30 pixels, which must not refresh yet. The next move, to
        // y 110, makes it 100 and must do so before the button is released.
        QTest::mouseMove(viewport, QPoint(200, 40));
        QVERIFY(!screen.isRefreshing());
        // Built by hand to state that no button changed with this event while the left one is held
        // down, which is what marks a move as part of a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(200, 110), viewport->mapToGlobal(QPointF(200, 110)), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        QVERIFY(screen.isRefreshing());
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(200, 110));
        QTRY_VERIFY(!screen.isRefreshing());
        QCOMPARE(bed.requestsTo("GET", "/api/empresa"), 3);
        QCOMPARE(bed.requestsTo("GET", "/api/cajas"), 3);
    }

    // On a 1366 window the two ranking tables show the name and both figures
    // whole, without scrolling sideways.
    void rankingTablesFitALaptopWindow()
    {
        QVERIFY(bed.signInAs("admin", QStringLiteral("demo")));
        bed.reset();
        bed.prefs->setBool(inicio::tourPromptKey, true);
        // Long names and the largest figures a shop shows.
        bed.reply("GET", "/api/dashboard/resumen", 200, j(R"({"finanzas": {"ingresos": 1234567.89, "egresos": 10},
            "top_clientes": [{"cliente": "Distribuidora Centroamericana del Norte S. de R.L.", "total": 1234567.89,
                "cantidad": 12345}],
            "top_productos": [{"producto": "Café molido de altura empaque familiar de un kilogramo",
                "total": 987654.32, "cantidad": 123456.75}]})"));
        InicioScreen screen(bed.session.get(), nullptr, bed.prefs, nullptr, bed.client);
        screen.resize(1366, 768);
        screen.show();
        QTRY_VERIFY(screen.resumen().has_value());
        for (const char *name : { "topClientesScroll", "topProductosScroll" }) {
            QScrollArea *area = nullptr;
            QTRY_VERIFY2((area = screen.findChild<QScrollArea *>(QString::fromLatin1(name))), name);
            auto *table = qobject_cast<QTableWidget *>(area->widget());
            // An empty table would fit any width, so at least one row is required before the
            // widths are judged.
            QVERIFY(table && table->rowCount() > 0);
            QTRY_COMPARE(area->horizontalScrollBar()->maximum(), 0);
            QHeaderView *header = table->horizontalHeader();
            // The right edge of the third column, its position plus its size, must lie inside the
            // viewport: that is what keeps the last figure whole. The name column must still keep
            // 140 pixels, so the figures may not squeeze it away.
            QVERIFY(header->sectionViewportPosition(2) + header->sectionSize(2) <= area->viewport()->width());
            QVERIFY2(header->sectionSize(0) >= 140, name);
        }
    }

    void tourStoresItsFlagAndWalksThePages()
    {
        auto prefs = std::make_shared<MemoryPreferences>();
        TourMarvaScreen tour(nullptr, prefs);
        // Opening is enough.
        QCOMPARE(prefs->getBool(route_locations::tourViewedKey), std::optional(true));
        // The counter starts from 1 while the pages and dots start from 0: page 0 reads "1 / 4"
        // and dot 3 leads to "4 / 4".
        QCOMPARE(tour.counterText(), QStringLiteral("1 / 4"));
        tour.dots()[0]->click();
        QCOMPARE(tour.currentPage(), 0);
        QCOMPARE(tour.mainButton()->text(), QStringLiteral("Siguiente"));
        tour.dots()[3]->click();
        QCOMPARE(tour.counterText(), QStringLiteral("4 / 4"));
        QCOMPARE(tour.mainButton()->text(), QStringLiteral("Comenzar"));
        // Page 2 is the last but one, so the button has to change back from "Comenzar", and one
        // click on it must reach page 3.
        tour.goToPage(2);
        QCOMPARE(tour.mainButton()->text(), QStringLiteral("Siguiente"));
        tour.mainButton()->click();
        QCOMPARE(tour.currentPage(), 3);
    }

    // A drag of the mouse swipes the pages: far enough turns one, a short
    // one springs back, none goes before the first; the strip slides and the
    // dots change width and colour over their own times.
    void tourSwipesAndSlidesBetweenItsPages()
    {
        TourMarvaScreen tour(nullptr, std::make_shared<MemoryPreferences>());
        tour.resize(800, 560);
        tour.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tour));
        SwipePager *pager = tour.pager();
        const int y = pager->height() / 2;
        // Drags in four even steps, as a hand would: from 600 to 200 the moves go to 500, 400, 300
        // and 200. The release comes 300 ms after the last move, so the pointer is at rest when
        // let go.
        const auto drag = [&](int fromX, int toX) {
            QTest::mousePress(pager, Qt::LeftButton, {}, QPoint(fromX, y));
            for (int step = 1; step <= 4; ++step)
                QTest::mouseMove(pager, QPoint(fromX + (toX - fromX) * step / 4, y));
            QTest::mouseRelease(pager, Qt::LeftButton, {}, QPoint(toX, y), 300);
        };
        drag(600, 200);
        QCOMPARE(tour.currentPage(), 1);
        QCOMPARE(tour.counterText(), QStringLiteral("2 / 4"));
        // The page number changes at once but the strip is still sliding; waiting for it to settle
        // lets the next drag begin from a page at rest.
        QTRY_COMPARE(pager->position(), 1.0);
        drag(300, 340); // short: back where it was
        QCOMPARE(tour.currentPage(), 1);
        QTRY_COMPARE(pager->position(), 1.0);
        drag(200, 600);
        QCOMPARE(tour.currentPage(), 0);
        drag(200, 700); // nothing before the first page
        QCOMPARE(tour.currentPage(), 0);
        QTRY_COMPARE(pager->position(), 0.0);

        QCOMPARE(pager->slide()->duration(), 400);
        QCOMPARE(tour.dotsAnimation()->duration(), 300);
        tour.dots()[3]->click();
        QCOMPARE(tour.counterText(), QStringLiteral("4 / 4"));
        // Read right after the click, when the counter already says 4: the strip has to be still
        // under way, which tells a slide from a jump.
        QVERIFY(pager->position() < 3.0); // on its way
        QTRY_COMPARE(pager->position(), 3.0);
        // The current dot grows to 28 pixels and the others stay at 10. The width is animated,
        // hence the wait.
        QTRY_COMPARE(tour.dots()[3]->width(), 28);
        QCOMPARE(tour.dots()[0]->width(), 10);
        QCOMPARE(tour.mainButton()->text(), QStringLiteral("Comenzar"));
        drag(200, 600);
        QCOMPARE(tour.mainButton()->text(), QStringLiteral("Siguiente"));
    }

    // Escape leaves the tour for the home screen, as "Saltar" does, on any
    // of its pages, from the page itself or from any of its buttons.
    void escapeLeavesTheTour_data()
    {
        // Each row names the widget that holds the focus, by object name, and the page, counted
        // from 0. The last row uses page 1 so that there is a page to its left for the arrow key.
        QTest::addColumn<QString>("focusOn");
        QTest::addColumn<int>("page");
        QTest::newRow("Siguiente, first page") << QStringLiteral("tourNext") << 0;
        QTest::newRow("Saltar, second page") << QStringLiteral("tourSkip") << 1;
        QTest::newRow("a dot, third page") << QStringLiteral("tourDot3") << 2;
        QTest::newRow("Comenzar, last page") << QStringLiteral("tourNext") << 3;
        QTest::newRow("the page itself, clicked") << QStringLiteral("tourMarva") << 1;
    }

    void escapeLeavesTheTour()
    {
        QFETCH(QString, focusOn);
        QFETCH(int, page);
        // Records each navigation as text instead of carrying it out, so the test can check both
        // the target and that the route is replaced.
        auto moves = std::make_shared<RecordingNavigation>();
        TourMarvaScreen tour(Navigator(moves), std::make_shared<MemoryPreferences>());
        tour.resize(1366, 664);
        tour.show();
        // A widget gets the keyboard focus only in an active window, so the window is activated
        // and waited for before any focus is set.
        tour.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&tour));
        tour.goToPage(page);
        // findChild() searches below the tour and never returns the tour itself, so its own name
        // is handled separately.
        QWidget *target = focusOn == tour.objectName() ? &tour : tour.findChild<QWidget *>(focusOn);
        QVERIFY(target);
        // For the page itself the focus is not set directly: a click on the pager has to bring it
        // there, as it would for a user.
        if (target == &tour)
            QTest::mouseClick(tour.pager(), Qt::LeftButton);
        else
            target->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), target);
        // On the page itself the arrows still turn the pages.
        if (target == &tour) {
            QTest::keyClick(target, Qt::Key_Left);
            QCOMPARE(tour.currentPage(), page - 1);
        }
        QVERIFY(moves->moves.isEmpty());
        QTest::keyClick(target, Qt::Key_Escape);
        // Comparing the whole list shows that Escape navigated exactly once, and by replacing the
        // route.
        QCOMPARE(moves->moves, QStringList { QStringLiteral("replace /") });
    }

    // In the window of a laptop's 768 pixels of height, under the shell's
    // bar, a message across the window's bottom (of one line or two) leaves
    // the tour's buttons whole in sight and within reach.
    void tourButtonsStayClearOfTheMessages_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("message");
        const QString one = QStringLiteral("Tema actualizado");
        const QString two = QStringLiteral("Error al guardar las preferencias del tour: ")
            + QStringLiteral("no se pudo escribir el archivo de preferencias del usuario en la carpeta de datos de la "
                             "aplicación, revise los permisos de la carpeta y el espacio libre del disco e intente de "
                             "nuevo más tarde");
        // Both heights are combined with both messages, giving four rows. With the 56 pixels of
        // the bar taken off, the tour is left with 664 or 682.
        for (const int height : { 720, 738 }) {
            QTest::addRow("%d high, one line", height) << height << one;
            QTest::addRow("%d high, two lines", height) << height << two;
        }
    }

    void tourButtonsStayClearOfTheMessages()
    {
        QFETCH(int, height);
        QFETCH(QString, message);
        QWidget window;
        window.resize(1366, height);
        auto *column = new QVBoxLayout(&window);
        // Without margins or spacing the tour gets exactly what the bar leaves, so the heights in
        // the rows hold to the pixel.
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *shellBar = new QWidget(&window);
        shellBar->setFixedHeight(56);
        column->addWidget(shellBar);
        auto *tour = new TourMarvaScreen(Navigator(), std::make_shared<MemoryPreferences>(), &window);
        column->addWidget(tour, 1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ToastService::show(tour, message);
        QLabel *area = nullptr;
        // The message area is looked up in the window, as it is not part of the tour, and must be
        // visible before its geometry means anything.
        QTRY_VERIFY((area = window.findChild<QLabel *>(QStringLiteral("marvaToastArea"))) && area->isVisible());
        const QRect covered = area->geometry();
        for (const QPushButton *button : { tour->skipButton(), tour->mainButton() }) {
            // The button's corner is mapped to the window because its own position is relative to
            // its parent. geometry() is relative to the parent as well, so the comparison needs
            // the message area to be a direct child of the window.
            const QRect place(button->mapTo(&window, QPoint(0, 0)), button->size());
            QVERIFY2(!place.intersects(covered) && window.rect().contains(place),
                qPrintable(QStringLiteral("%1 at %2,%3 %4x%5; the message from y %6")
                               .arg(button->text())
                               .arg(place.x())
                               .arg(place.y())
                               .arg(place.width())
                               .arg(place.height())
                               .arg(covered.top())));
        }
        ToastService::dismiss(tour);
    }

    void tourTextsWrapAtTheirColumnsWidth_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("laptop") << QSize(1366, 728);
        QTest::newRow("small window") << QSize(800, 560);
    }

    void tourTextsWrapAtTheirColumnsWidth()
    {
        // Each text takes the centred column's width and the height of its
        // wrapped lines: none is squeezed to a narrow, cut strip.
        QFETCH(QSize, size);
        TourMarvaScreen tour(nullptr, std::make_shared<MemoryPreferences>());
        tour.resize(size);
        tour.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tour));
        // The column is capped at 560. At 1366 wide the rest would be 1366 - 48 - 22 = 1296 and at
        // 800 it would be 730, so both rows expect 560; the subtraction matters only for windows
        // narrower than 630.
        const int column = std::min(560, size.width() - 2 * 24 - 2 * 11);
        for (const char *name : { "tourTitle", "tourSubtitle", "tourText" }) {
            const QLabel *label = nullptr;
            // Several labels can share one name, so the search keeps a visible one; a hidden label
            // may not have been laid out yet.
            for (const QLabel *l : tour.findChildren<QLabel *>(QString::fromLatin1(name))) {
                if (l->isVisible())
                    label = l;
            }
            QVERIFY2(label, name);
            // One pixel of tolerance is allowed for rounding in the layout.
            QTRY_VERIFY2(label->width() >= column - 1,
                qPrintable(QStringLiteral("%1: %2 wide").arg(QLatin1String(name)).arg(label->width())));
            // heightForWidth() gives the height the wrapped text needs at the width the label
            // really has; anything less would cut off its last line.
            QVERIFY2(label->height() >= label->heightForWidth(label->width()), name);
        }
    }
};

// The Q_OBJECT class is defined in a .cpp, so its meta-object code has to be included after it, in
// the line below; without that the slots could not be found and linking would fail.
MARVA_TEST_MAIN(TestInicioScreen)
#include "test_inicio_screen.moc"
