// The board's polling over held replies: which loads announce new orders
// (sound, then message), the failed first load, a tick skipped while a load
// is still out, an older reply that arrives after a newer one, and a long
// run of ticks against an order list that changes at random.
#include "held_reply.h"
#include "screens/cocina/cocina_feed.h"
#include "support/testbed.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <deque>
#include <random>
#include <set>

namespace {

Json ordersWithIds(const QList<qint64> &ids)
{
    Json list = Json::array();
    for (qint64 id : ids)
        list.push_back(Json { { "id", id }, { "estado_cocina", "Orden" } });
    return list;
}

// A feed over held replies with a manual timer and a counting sound.
struct FeedBed {
    std::deque<std::shared_ptr<HeldReply>> sent; // every fetch, oldest first
    int alive = 0; // fetch frames not finished yet
    ManualPollTimer *timer = new ManualPollTimer;
    std::shared_ptr<RecordingAlertSound> sound = std::make_shared<RecordingAlertSound>();
    std::unique_ptr<CocinaFeed> feed;
    QStringList messages;
    QList<qint64> announced;
    // The body the next fetch gets.
    std::function<std::shared_ptr<HeldReply>()> nextReply = [] { return std::make_shared<HeldReply>(); };

    FeedBed()
    {
        feed = std::make_unique<CocinaFeed>(
            [this] {
                auto reply = nextReply();
                sent.push_back(reply);
                return heldFetch(reply, &alive);
            },
            [](qint64, QString) -> QCoro::Task<Json> { co_return Json::object(); }, std::unique_ptr<PollTimer>(timer),
            sound);
        QObject::connect(feed.get(), &CocinaFeed::message, [this](const QString &text, ToastKind kind) {
            messages.append((kind == ToastKind::Error ? "E:" : "S:") + text);
        });
        QObject::connect(feed.get(), &CocinaFeed::announced, [this](const QList<qint64> &ids) {
            QCOMPARE(sound->plays, int(announcedBatches + 1)); // the sound comes before the message
            ++announcedBatches;
            announced.append(ids);
        });
    }
    int announcedBatches = 0;

    // The next fetch answers this (or fails), released at once.
    void answer(const std::optional<Json> &body)
    {
        QVERIFY(!sent.empty());
        auto reply = sent.back();
        reply->fails = !body;
        reply->body = body.value_or(Json());
        reply->release();
    }
};

} // namespace

class TestCocinaFeed : public QObject {
    Q_OBJECT

private slots:
    void announcesOnlyOrdersNotOnTheBoard_data()
    {
        QTest::addColumn<QList<QList<qint64>>>("loads"); // {-1}: a failed load
        QTest::addColumn<QList<int>>("sounds"); // the sounds played so far after each load
        QTest::addColumn<QStringList>("messages");
        const QList<qint64> five = { 1, 2, 3, 4, 5 };
        QTest::addRow("five, then two more, a failure, then one more, then fewer")
            << QList<QList<qint64>> { five, five + QList<qint64> { 6, 7 }, { -1 }, { 1, 2, 3, 4, 5, 6, 7, 8 },
                   { 2, 8 } }
            << QList<int> { 0, 1, 1, 2, 2 }
            << QStringList { "S:Hay 2 nueva(s) orden(es) en cocina.",
                   "E:Error al cargar cocina: ", "S:Hay 1 nueva(s) orden(es) en cocina." };
        QTest::addRow("after a failed first load the next good load announces every order")
            << QList<QList<qint64>> { { -1 }, five, five + QList<qint64> { 9 } } << QList<int> { 0, 1, 2 }
            << QStringList { "E:Error al cargar cocina: ", "S:Hay 5 nueva(s) orden(es) en cocina.",
                   "S:Hay 1 nueva(s) orden(es) en cocina." };
        QTest::addRow("an order that left and came back is new again") << QList<QList<qint64>> { { 1, 2 }, { 1 },
            { 1, 2 } } << QList<int> { 0, 0, 1 } << QStringList { "S:Hay 1 nueva(s) orden(es) en cocina." };
        QTest::addRow("an id twice in one reply counts twice") << QList<QList<qint64>> { { 1 },
            { 1, 4, 4 } } << QList<int> { 0, 1 } << QStringList { "S:Hay 2 nueva(s) orden(es) en cocina." };
    }
    void announcesOnlyOrdersNotOnTheBoard()
    {
        QFETCH(QList<QList<qint64>>, loads);
        QFETCH(QList<int>, sounds);
        QFETCH(QStringList, messages);
        FeedBed bed;
        bed.feed->start();
        QCOMPARE(bed.timer->interval(), std::chrono::milliseconds(20000));
        QVERIFY(bed.feed->state().isLoading());
        Json lastGood = Json::array();
        for (qsizetype i = 0; i < loads.size(); ++i) {
            if (i > 0)
                bed.timer->fire();
            const bool fails = loads[i] == QList<qint64> { -1 };
            bed.answer(fails ? std::nullopt : std::optional(ordersWithIds(loads[i])));
            if (!fails)
                lastGood = ordersWithIds(loads[i]);
            QCOMPARE(bed.sound->plays, sounds[i]);
            QVERIFY(!bed.feed->state().isLoading());
            QCOMPARE(Json(bed.feed->state().orders()), lastGood); // a failure keeps the last orders
        }
        QCOMPARE(bed.messages.size(), messages.size());
        for (qsizetype i = 0; i < messages.size(); ++i)
            QVERIFY2(bed.messages[i].startsWith(messages[i]), qPrintable(bed.messages[i]));
    }

    void keepsOnlyMapsOfTheReply()
    {
        FeedBed bed;
        bed.feed->start();
        bed.answer(j(R"([{"id": 1}, 3, "x", null, [1], {"id": "sin número"}])"));
        QCOMPARE(bed.feed->state().orders().size(), size_t(2));
        bed.timer->fire();
        bed.answer(j(R"([{"id": 1}, {"id": "sin número"}, {"notas": "sin id"}])"));
        QCOMPARE(bed.sound->plays, 0); // orders without a readable id are shown, never announced
        QCOMPARE(bed.feed->state().orders().size(), size_t(3));
    }

    void skipsATickWhileALoadIsOut()
    {
        FeedBed bed;
        bed.feed->start();
        QCOMPARE(bed.sent.size(), size_t(1));
        bed.timer->fire();
        bed.timer->fire();
        QCOMPARE(bed.sent.size(), size_t(1));
        bed.answer(ordersWithIds({ 1 }));
        bed.timer->fire();
        QCOMPARE(bed.sent.size(), size_t(2));
        QVERIFY(bed.feed->isLoadRunning());
        bed.answer(ordersWithIds({ 1, 2 }));
        QVERIFY(!bed.feed->isLoadRunning());
        QCOMPARE(bed.announced, QList<qint64> { 2 });
    }

    void dropsAnOlderReplyThatArrivesLate()
    {
        FeedBed bed;
        bed.feed->start();
        bed.answer(ordersWithIds({ 1 }));
        bed.timer->fire(); // a slow silent load...
        auto slow = bed.sent.back();
        slow->body = ordersWithIds({ 1 });
        bed.feed->load(false); // ...overtaken by "Actualizar"
        QVERIFY(bed.feed->state().isLoading());
        bed.answer(ordersWithIds({ 1, 2 }));
        QCOMPARE(bed.announced, QList<qint64> { 2 });
        slow->release();
        QCOMPARE(Json(bed.feed->state().orders()), ordersWithIds({ 1, 2 }));
        bed.timer->fire();
        bed.answer(ordersWithIds({ 1, 2 }));
        QCOMPARE(bed.announced, QList<qint64> { 2 }); // order 2 was never announced twice
        QCOMPARE(bed.alive, 0);
    }

    void staysSteadyOverTenThousandTicks()
    {
        std::mt19937 random(20240305);
        const auto chance = [&random](int percent) { return int(random() % 100) < percent; };
        std::vector<Json> live;
        qint64 nextId = 1;
        const char *estados[] = { "Orden", "Listo para Entrega" };

        FeedBed bed;
        std::vector<std::pair<int, std::shared_ptr<HeldReply>>> held; // release tick, reply
        int tick = 0;
        bed.nextReply = [&] {
            auto reply = std::make_shared<HeldReply>();
            reply->body = Json(live);
            reply->fails = chance(10);
            held.emplace_back(tick + (chance(15) ? int(random() % 4) + 1 : 0), reply);
            return reply;
        };

        // What the board showed after every change, and what it announced.
        std::set<qint64> firstBoard;
        std::set<qint64> everShownLater;
        bool firstSeen = false;
        QObject::connect(bed.feed.get(), &CocinaFeed::changed, [&] {
            const CocinaState &state = bed.feed->state();
            QVERIFY(state.knownIds().size() <= qsizetype(state.orders().size()));
            if (state.isFirstLoad())
                return;
            for (const Json &order : state.orders()) {
                const auto id = cocina::ventaIdOf(order);
                if (!id)
                    continue;
                if (!firstSeen)
                    firstBoard.insert(*id);
                else if (!firstBoard.count(*id))
                    everShownLater.insert(*id);
            }
            firstSeen = true;
        });

        const auto releaseDue = [&] {
            for (auto it = held.begin(); it != held.end();) {
                if (it->first <= tick) {
                    auto reply = it->second;
                    it = held.erase(it);
                    reply->release(); // may start nothing: the feed never fetches from a reply
                } else {
                    ++it;
                }
            }
        };

        bed.feed->start();
        for (tick = 1; tick <= 10000; ++tick) {
            if (chance(30))
                for (int n = int(random() % 3); n > 0; --n)
                    live.push_back(Json { { "id", chance(5) ? Json("sin id") : Json(nextId++) },
                        { "estado_cocina", estados[random() % 2] }, { "total", 10 } });
            // Orders leave a little less often than they come; past 40 on the
            // board one leaves at every tick, so that the board stays the size
            // of a kitchen's and the run's cost grows with its ticks only.
            if (!live.empty() && (chance(25) || live.size() > 40))
                live.erase(live.begin() + qsizetype(random() % live.size()));
            if (!live.empty() && chance(20))
                live[random() % live.size()]["estado_cocina"] = "Listo para Entrega";
            if (chance(1))
                bed.feed->load(false);
            bed.timer->fire();
            releaseDue();
        }
        // Drain, then one last good load of what is live now.
        tick += 10;
        releaseDue();
        QVERIFY(held.empty());
        bed.nextReply = [&] {
            auto reply = std::make_shared<HeldReply>();
            reply->body = Json(live);
            return reply;
        };
        bed.timer->fire();
        bed.sent.back()->release();

        QCOMPARE(bed.alive, 0);
        QCOMPARE(Json(bed.feed->state().orders()), Json(live));
        qsizetype readable = 0;
        for (const Json &order : live)
            readable += cocina::ventaIdOf(order) ? 1 : 0;
        QCOMPARE(bed.feed->state().knownIds().size(), readable);

        QList<qint64> announced = bed.announced;
        std::sort(announced.begin(), announced.end());
        QVERIFY2(std::adjacent_find(announced.begin(), announced.end()) == announced.end(), "an order announced twice");
        const QList<qint64> expected(everShownLater.begin(), everShownLater.end());
        QCOMPARE(announced, expected);
        QVERIFY2(announced.size() > 1000, "the run should have announced many orders");
        for (qint64 id : announced)
            QVERIFY(!firstBoard.count(id));
        QCOMPARE(bed.sound->plays, bed.announcedBatches);
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestCocinaFeed)
#include "test_cocina_feed.moc"
