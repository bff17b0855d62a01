// The kitchen board over the fake backend, as the cook meets it: the cards
// of the loaded orders, a press that moves an order on with its button busy
// until the answer, a failed change, the read-only board, and the filter chips.
#include "screens/cocina/cocina_screen.h"
#include "services/ventas_service.h"
#include "support/testbed.h"
#include "ui/toast_service.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <cmath>
#include <tuple>

namespace {

// One order in each state, with the forms mixed on purpose: order 6 has its id as text, order 5
// its total as text and blanks around its notes, and order 7 no lines at all. Under the active
// filter cards()[0] is order 5 and cards()[1] is order 6, which the tests below count on.
const char *ordersText = R"({"data": [
    {"id": 5, "estado_cocina": "Orden", "cliente": {"nombre": "Ana"}, "mesa": {"nombre": "Terraza"},
     "total": "1250", "fecha": "2024-03-05T20:30:00Z", "notas": " Sin cebolla ",
     "detalles": [{"cantidad": 2, "producto": {"nombre": "Baleada"}}]},
    {"id": "6", "estado_cocina": "Listo para Entrega", "detalles": []},
    {"id": 7, "estado_cocina": "Entregado"}]})";

QString textIn(QWidget *card, const char *name)
{
    auto *label = card->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

// Callers use the result without a null check, so each card they pass must hold a button of this
// name, delivered and read-only cards included.
QPushButton *buttonOf(QWidget *card)
{
    return card->findChild<QPushButton *>(QStringLiteral("advanceButton"));
}

} // namespace

// Drives a real CocinaScreen over scripted replies. One bed, signed in once, serves the tests that
// may update, and init() puts it back before each of them; the read-only test builds its own.
// Tests act through the widgets and then check both what the screen shows and what requests
// reached the backend.
class TestCocinaScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_bed.signInAs("admin"));
        m_host = std::make_unique<QWidget>();
        // The same widget hosts the toasts and is the parent of the screens made by board().
        ToastService::setMessengerHost(m_host.get());
    }
    // Takes the host back while m_host still exists, since the toast service is reached through
    // static calls and is not owned by this object.
    void cleanupTestCase() { ToastService::setMessengerHost(nullptr); }
    void init()
    {
        // The bed is put back and an earlier toast taken down first, so a test that waits for
        // ToastService::current() cannot be satisfied by a leftover. The default reply comes last,
        // and a test may script another over it before it opens a screen.
        m_bed.reset();
        ToastService::dismiss();
        m_bed.replyText("GET", "/api/ventas/cocina", 200, ordersText);
    }

    void showsTheOrdersAndMovesOneOn()
    {
        auto timer = std::make_unique<ManualPollTimer>();
        // Shared with the screen, so the test can still read the number of plays after handing it
        // over.
        auto sound = std::make_shared<RecordingAlertSound>();
        std::unique_ptr<CocinaScreen> screen(board(std::move(timer), sound));
        // The load is asynchronous, so the page is polled for. Page 2 holds the cards and page 1
        // the empty message, as the filter test shows.
        QTRY_COMPARE(screen->board()->currentIndex(), 2);
        QVERIFY(!screen->notice()->isVisible() && screen->notice()->isHidden());
        QCOMPARE(screen->cards().size(), 2); // "Entregado" is hidden under "Activas"
        // The delivered order is left out of the first counter but still counted in its own, since
        // only the first follows the filter.
        QCOMPARE(screen->counters()[0]->text(), QStringLiteral("2"));
        QCOMPARE(screen->counters()[1]->text(), QStringLiteral("1"));
        QCOMPARE(screen->counters()[2]->text(), QStringLiteral("1"));
        QWidget *card = screen->cards()[0];
        QCOMPARE(textIn(card, "cardTitle"), QStringLiteral("Orden #5"));
        QCOMPARE(textIn(card, "cardBadge"), QStringLiteral("Orden"));
        QCOMPARE(textIn(card, "cardFecha"), QStringLiteral("05/03 02:30 PM"));
        QCOMPARE(textIn(card, "cardNotas"), QStringLiteral("Sin cebolla"));
        QCOMPARE(textIn(card, "lineQty"), QStringLiteral("2"));
        QCOMPARE(textIn(card, "lineName"), QStringLiteral("Baleada"));
        QCOMPARE(textIn(screen->cards()[1], "cardSinItems"), QStringLiteral("Sin ítems visibles"));
        // The first load plays no sound, although it brings an order waiting to be prepared.
        QCOMPARE(sound->plays, 0);

        FakeBackend::ScriptedReply slow;
        // Keeps the answer pending for 300 ms, long enough to look at the busy card and press it
        // again before the reply arrives.
        slow.delay = std::chrono::milliseconds(300);
        slow.body = R"({"message": "Listo en cocina", "venta": {"id": 5, "estado_cocina": "Listo para Entrega"}})";
        m_bed.backend.script("POST", "/api/ventas/5/estado-cocina", slow);
        // This pointer and card belong to the drawing before the press. From then on the test asks
        // cards() again each time, because a redraw replaces the widgets.
        QPushButton *advance = buttonOf(card);
        QCOMPARE(advance->text(), QStringLiteral("Marcar como Listo para Entrega"));
        QTest::mouseClick(advance, Qt::LeftButton);
        // The card is drawn again busy: its button disabled, with the spinner.
        QPushButton *busy = buttonOf(screen->cards()[0]);
        QVERIFY(!busy->isEnabled());
        QVERIFY(busy->findChild<QProgressBar *>(QStringLiteral("advanceSpinner")));
        // A press on the disabled button must send nothing, which the request count of 1 below
        // confirms.
        QTest::mouseClick(busy, Qt::LeftButton);
        QVERIFY(m_bed.waitForSettled("POST", "/api/ventas/5/estado-cocina"));
        // A settled request does not mean that the card is already redrawn, so the badge is polled
        // for.
        QTRY_COMPARE(textIn(screen->cards()[0], "cardBadge"), QStringLiteral("Listo para Entrega"));
        QCOMPARE(m_bed.requestsTo("POST", "/api/ventas/5/estado-cocina"), 1);
        // The body names the state to move to, not the one the order is in.
        QCOMPARE(m_bed.lastBody(), QStringLiteral(R"({"estado_cocina":"Listo para Entrega"})"));
        // The button works again because "Listo para Entrega" still has a step after it.
        QVERIFY(buttonOf(screen->cards()[0])->isEnabled());
        QCOMPARE(ToastService::current()->text, QStringLiteral("Listo en cocina"));
        QCOMPARE(screen->counters()[1]->text(), QStringLiteral("2"));
    }

    // The board's width sets the columns and the cards' proportions; four
    // orders show where a row ends and the next begins.
    void laysTheCardsOutByTheBoardsWidth()
    {
        // Replaces the reply set by init(). This one is a bare array, while the default wraps its
        // orders in "data"; the screen reads both. None is delivered, so all four show under the
        // active filter.
        m_bed.replyText("GET", "/api/ventas/cocina", 200,
            R"([{"id": 1}, {"id": 2}, {"id": 3}, {"id": 4, "estado_cocina": "Listo para Entrega"}])");
        std::unique_ptr<CocinaScreen> screen(board());
        QTRY_COMPARE(screen->cards().size(), 4);
        // The limits are those of choosesTheGridByWidth in the rules test; here the result is
        // measured on the cards themselves.
        const QList<std::tuple<int, int, double>> cases
            = { { 600, 1, 1.02 }, { 859, 1, 1.02 }, { 860, 2, 1.18 }, { 1349, 2, 1.18 }, { 1350, 3, 1.18 } };
        for (const auto &[width, columns, ratio] : cases) {
            const QString at = QStringLiteral("at %1 px").arg(width);
            // Qt holds back the resize event of a widget that is not shown, so relayout() is
            // called by hand once the width is set.
            screen->grid()->resize(width, 100);
            screen->grid()->relayout();
            const QList<QWidget *> cards = screen->cards();
            const QRect first = cards[0]->geometry();
            int inFirstRow = 0;
            // Counts the cards that share the first card's top edge.
            for (QWidget *card : cards)
                inFirstRow += card->geometry().y() == first.y() ? 1 : 0;
            QVERIFY2(inFirstRow == columns, qPrintable(at + QStringLiteral(": %1 a row").arg(inFirstRow)));
            // The next row starts a card's height and the 12 px gap lower, and
            // the first row fills the width with 12 px between its cards.
            const QRect next = cards[columns]->geometry();
            // QRect::bottom() and right() give the last pixel inside the rectangle, hence the + 1
            // before the gap. Four orders are the fewest that work for three columns, since
            // cards[3] then opens the second row.
            QVERIFY2(next.y() == first.bottom() + 1 + 12 && next.x() == first.x(), qPrintable(at));
            const QRect last = cards[columns - 1]->geometry();
            // Card widths are whole pixels, so a remainder smaller than the number of columns may
            // stay free at the right. At 1349 px with two columns, 1349 - 12 = 1337 gives 668 px a
            // card and leaves 1 px.
            QVERIFY2(width - (last.right() + 1) < columns, qPrintable(at));
            if (columns > 1)
                QVERIFY2(cards[1]->geometry().x() == first.right() + 1 + 12, qPrintable(at));
            const double shown = double(first.width()) / first.height();
            // Heights are whole pixels too, so the proportion is only close: a 424 px card at 1.18
            // wants a height of 359.3 px, and 424 / 359 is 1.181.
            QVERIFY2(std::abs(shown - ratio) < 0.005,
                qPrintable(at + QStringLiteral(": %1 x %2").arg(first.width()).arg(first.height())));
            for (QWidget *card : cards)
                QVERIFY2(card->size() == first.size(), qPrintable(at));
            // The grid has just been resized to a height of 100, so it has to ask for the room its
            // last row needs through its minimum height.
            QVERIFY2(screen->grid()->minimumHeight() >= cards.last()->geometry().bottom(), qPrintable(at));
        }
    }

    // A refusal in the backend's words; a change whose outcome is unknown
    // told as such, never as a failure, and the board reloaded to show what
    // the backend holds. The button is free again either way.
    void tellsAChangeThatDidNotGoThrough_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("told");
        // The toast kind travels as int, which needs no metatype registration for the test table.
        QTest::addColumn<int>("kind");
        // How many loads are expected beyond the first: none after a refusal, one when the outcome
        // is unknown.
        QTest::addColumn<int>("reloads");
        QTest::newRow("refused") << 422 << QStringLiteral("Error al actualizar cocina: Falla") << int(ToastKind::Error)
                                 << 0;
        const QString unknown
            = QStringLiteral("No llegó la confirmación del servidor y la orden pudo haber cambiado "
                             "de estado: revisa la orden en el tablero antes de intentarlo de nuevo.");
        QTest::newRow("gateway lost the answer") << 504 << unknown << int(ToastKind::Plain) << 1;
        QTest::newRow("server error") << 500 << unknown << int(ToastKind::Plain) << 1;
    }
    void tellsAChangeThatDidNotGoThrough()
    {
        QFETCH(int, status);
        QFETCH(QString, told);
        QFETCH(int, kind);
        QFETCH(int, reloads);
        std::unique_ptr<CocinaScreen> screen(board());
        QTRY_COMPARE(screen->board()->currentIndex(), 2);
        // Taken once the first load has finished, so the counts below are relative to it.
        const int loads = m_bed.requestsTo("GET", "/api/ventas/cocina");
        // The reply's message is the same in all rows. Only the 422 row shows it to the cook; the
        // two 5xx rows replace it with the text about the unknown outcome.
        m_bed.reply("POST", "/api/ventas/6/estado-cocina", status, j(R"({"message": "Falla"})"));
        QTest::mouseClick(buttonOf(screen->cards()[1]), Qt::LeftButton);
        QTRY_VERIFY(ToastService::current());
        QCOMPARE(ToastService::current()->text, told);
        QCOMPARE(int(ToastService::current()->kind), kind);
        // The wait lets an expected reload finish before the exact count is taken; after a refusal
        // there is nothing more to wait for.
        QVERIFY(m_bed.waitForSettled("GET", "/api/ventas/cocina", loads + reloads));
        QCOMPARE(m_bed.requestsTo("GET", "/api/ventas/cocina"), loads + reloads);
        QCOMPARE(m_bed.requestsTo("POST", "/api/ventas/6/estado-cocina"), 1);
        // The card must not have moved on by itself: the scripted list still gives order 6 as
        // ready, and no reply carried a new state.
        QCOMPARE(textIn(screen->cards()[1], "cardBadge"), QStringLiteral("Listo para Entrega"));
        QVERIFY(buttonOf(screen->cards()[1])->isEnabled());
    }

    void filtersWithTheChipsWithoutARequest()
    {
        std::unique_ptr<CocinaScreen> screen(board());
        QTRY_COMPARE(screen->board()->currentIndex(), 2);
        const int loads = m_bed.requestsTo("GET", "/api/ventas/cocina");
        QTest::mouseClick(screen->chip(QStringLiteral("Entregado")), Qt::LeftButton);
        // Compared at once, without polling: the chip filters the orders already loaded, so there
        // is no answer to wait for.
        QCOMPARE(screen->cards().size(), 1);
        QCOMPARE(buttonOf(screen->cards()[0])->text(), QStringLiteral("Orden entregada"));
        QVERIFY(!buttonOf(screen->cards()[0])->isEnabled());
        QCOMPARE(screen->counters()[0]->text(), QStringLiteral("1"));
        // The next load finds no orders, which takes the board to page 1 while the "Entregado"
        // chip is still chosen.
        m_bed.replyText("GET", "/api/ventas/cocina", 200, R"({"data": []})");
        screen->refreshAction()->trigger();
        QTRY_COMPARE(screen->board()->currentIndex(), 1);
        QCOMPARE(screen->emptyLabel()->text(), QStringLiteral("No hay órdenes en cocina."));
        // The one extra load is the refresh; the chip added none.
        QCOMPARE(m_bed.requestsTo("GET", "/api/ventas/cocina"), loads + 1);
    }

    void isReadOnlyWithoutTheUpdateRight()
    {
        // A bed of its own, because m_bed is signed in as an administrator. It is declared before
        // the screen and so destroyed after it, which matters because the screen's deps hold a
        // plain pointer to its session.
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("cocina.ver") }));
        bed.replyText("GET", "/api/ventas/cocina", 200, ordersText);
        CocinaScreenDeps deps;
        deps.ventas = std::make_shared<VentasService>(bed.client);
        deps.session = bed.session.get();
        deps.timer = std::make_unique<ManualPollTimer>();
        deps.sound = std::make_shared<RecordingAlertSound>();
        CocinaScreen screen(std::move(deps));
        QTRY_COMPARE(screen.board()->currentIndex(), 2);
        // isHidden() reads the notice's own setting. isVisible() would not do, as it is false for
        // any child of a screen that is not shown.
        QVERIFY(!screen.notice()->isHidden());
        for (QWidget *card : screen.cards()) {
            QCOMPARE(buttonOf(card)->text(), QStringLiteral("Sin permiso para actualizar"));
            QVERIFY(!buttonOf(card)->isEnabled());
        }
    }

private:
    // The caller owns the screen it gets and keeps it in a unique_ptr. The screen is also a child
    // of m_host, but deleting a child first removes it from its parent, so it is not deleted
    // twice. The default timer is a manual one because the tests compare exact request counts,
    // which a poll firing by itself would upset.
    CocinaScreen *board(std::unique_ptr<PollTimer> timer = std::make_unique<ManualPollTimer>(),
        std::shared_ptr<AlertSound> sound = std::make_shared<RecordingAlertSound>())
    {
        CocinaScreenDeps deps;
        deps.ventas = std::make_shared<VentasService>(m_bed.client);
        deps.session = m_bed.session.get();
        deps.timer = std::move(timer);
        deps.sound = std::move(sound);
        auto *screen = new CocinaScreen(std::move(deps), m_host.get());
        screen->resize(1000, 800);
        return screen;
    }

    Testbed m_bed;
    // Declared after m_bed and so destroyed before it: no child widget left under the host can
    // outlive the session and client it was given.
    std::unique_ptr<QWidget> m_host;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestCocinaScreen)
#include "test_cocina_screen.moc"
