/*
 * Tests the lock that keeps two users from editing one stored sale, with a scripted backend and a
 * clock and timer moved by hand. The lock is acquired by POST, kept alive by heartbeats carrying
 * its token, renewed before a change when its expiry is near, and released on close. Losing it
 * shows a dialog through the presenter and then asks the editor to leave. The tests share one
 * Testbed, reset before each of them, while a Bench holds what belongs to a single lock.
 */
#include "core/run_task.h"
#include "pos_replies.h"
#include "screens/ventas/held_gate.h"
#include "screens/ventas/pos/sale_edit_lock.h"
#include "services/ventas_service.h"
#include "support/testbed.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// In UTC like the expiry texts in the replies: "2024-03-05T14:31:00Z" is exactly 60 seconds later.
const QDateTime start = QDateTime(QDate(2024, 3, 5), QTime(14, 30, 0), Qt::UTC);

struct Bench {
    std::shared_ptr<ManualLockClock> clock = std::make_shared<ManualLockClock>(start);
    ManualHeartbeatTimer *timer = nullptr;
    std::unique_ptr<SaleEditLock> lock;
    QStringList shown; // the lost-lock dialogs, in order
    HeldGate *gate = nullptr; // when set, a dialog stays open until the gate opens

    // timer points into an object the lock owns, so it is usable only while the lock lives. The
    // presenter captures this, so a Bench must not move after make. The lambda is no coroutine
    // itself: it stores the message and reads gate at the moment of the call, then returns the
    // task to await.
    void make(Testbed &bed, qint64 id)
    {
        auto ventas = std::make_shared<VentasService>(bed.client);
        auto manual = std::make_unique<ManualHeartbeatTimer>();
        timer = manual.get();
        lock = std::make_unique<SaleEditLock>(ventas, id, clock, std::move(manual));
        lock->setLostLockPresenter([this](const QString &message) -> QCoro::Task<void> {
            shown.append(message);
            return gate ? passGate(gate) : done();
        });
    }
    static QCoro::Task<void> done() { co_return; }
};

std::string lockPath(qint64 id, const char *what)
{
    return "/api/ventas/" + std::to_string(id) + "/edit-lock/" + what;
}

} // namespace

class SaleEditLockTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(bed.signInAs("admin")); }
    void init()
    {
        bed.reset();
        // Sale 3's lock as the backend grants it, unless a test answers otherwise.
        pos_replies::scriptLock(bed, 3);
    }

    // Token and expiry are read independently: the number 77 becomes the text "77", and an expiry
    // that cannot be read leaves the token in place.
    void readsTheLockNestedOrAtTheTop_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QDateTime>("expires");
        QTest::newRow("top level") << R"({"token": "t-1", "expires_at": "2024-03-05T14:31:00.000000Z"})"
                                   << "t-1" << start.addSecs(60);
        QTest::newRow("under lock")
            << R"({"message": "ok", "lock": {"token": 77, "expires_at": "2024-03-05T14:31:00Z"}})"
            << "77" << start.addSecs(60);
        QTest::newRow("no token") << R"({"expires_at": "2024-03-05T14:31:00Z"})"
                                  << "" << start.addSecs(60);
        QTest::newRow("unreadable expiry") << R"({"token": "t-2", "expires_at": "mañana"})"
                                           << "t-2" << QDateTime();
        QTest::newRow("expiry not a text") << R"({"token": "t-3", "expires_at": 12})"
                                           << "t-3" << QDateTime();
    }
    void readsTheLockNestedOrAtTheTop()
    {
        QFETCH(QString, reply);
        QFETCH(QString, token);
        QFETCH(QDateTime, expires);
        Bench b;
        b.make(bed, 3);
        bed.reply("POST", lockPath(3, "acquire"), 200, j(reply.toStdString()));
        QVERIFY(runTask(b.lock->acquire()));
        QCOMPARE(b.lock->token().value_or(QString()), token);
        // A grant without a token still makes acquire succeed and starts the heartbeat, but the
        // lock does not count as held.
        QCOMPARE(b.lock->tieneLockEdicion(), !token.isEmpty());
        QCOMPARE(b.lock->expiresAt().value_or(QDateTime()), expires);
        QVERIFY(b.lock->heartbeatRunning());
        QCOMPARE(b.timer->interval(), 15000ms);
    }

    // Before a change: renewed only with 10 seconds or less left, or without an expiry.
    void renewsBeforeAChangeOnlyWhenAboutToRunOut_data()
    {
        // Ten seconds left is still enough; renewal starts below that. The expiry is start + 60 s,
        // so 9 left puts the clock at 14:30:51 and -5 at 14:31:05.
        QTest::addColumn<int>("secondsLeft");
        QTest::addColumn<int>("acquires");
        QTest::newRow("11 s left") << 11 << 0;
        QTest::newRow("10 s left") << 10 << 0;
        QTest::newRow("9 s left") << 9 << 1;
        QTest::newRow("expired") << -5 << 1;
    }
    void renewsBeforeAChangeOnlyWhenAboutToRunOut()
    {
        QFETCH(int, secondsLeft);
        QFETCH(int, acquires);
        Bench b;
        b.make(bed, 3);
        bed.reply("POST", lockPath(3, "acquire"), 200, j(R"({"token": "t-1", "expires_at": "2024-03-05T14:31:00Z"})"));
        QVERIFY(runTask(b.lock->acquire()));
        // Drops the first acquire from the counts, so acquires covers the renewal alone. The lock
        // itself keeps t-1 and its expiry.
        bed.reset();
        bed.reply("POST", lockPath(3, "acquire"), 200, j(R"({"token": "t-2", "expires_at": "2024-03-05T14:32:00Z"})"));
        b.clock->set(start.addSecs(60 - secondsLeft));
        QVERIFY(runTask(b.lock->ensureForMutation()));
        QCOMPARE(bed.requestsTo("POST", lockPath(3, "acquire")), acquires);
        // A renewal names the token held so far, not the t-2 it is about to receive.
        if (acquires)
            QCOMPARE(bed.lastBody(), QStringLiteral(R"({"edit_lock_token":"t-1"})"));
    }

    // The clock does not move here. Without a known expiry the lock cannot tell how long it has
    // left, so the next change acquires again.
    void unreadableExpiryRenewsAtTheNextChange()
    {
        Bench b;
        b.make(bed, 3);
        bed.reply("POST", lockPath(3, "acquire"), 200, j(R"({"token": "t-1", "expires_at": ""})"));
        QVERIFY(runTask(b.lock->acquire()));
        QVERIFY(runTask(b.lock->ensureForMutation()));
        QCOMPARE(bed.requestsTo("POST", lockPath(3, "acquire")), 2);
    }

    void heartbeatRenewsAndFailuresStopItOrLeave()
    {
        Bench b;
        b.make(bed, 3);
        QSignalSpy leave(b.lock.get(), &SaleEditLock::leaveRequested);
        pos_replies::scriptLock(bed, 3, "t-9");
        QVERIFY(runTask(b.lock->acquire()));
        const QString first = *b.lock->token();
        QCOMPARE(first, QStringLiteral("t-9"));
        b.timer->fire();
        QVERIFY(bed.waitForSettled("POST", lockPath(3, "heartbeat")));
        QCOMPARE(bed.lastBody(), QStringLiteral(R"({"edit_lock_token":"%1"})").arg(first));
        QCOMPARE(*b.lock->token(), first);

        // Any failure but 409: the beat stops silently, the token stays.
        bed.reply("POST", lockPath(3, "heartbeat"), 500, j(R"({"message": "caído"})"));
        b.timer->fire();
        // The count includes earlier heartbeats, because the bed is not reset within this test.
        QVERIFY(bed.waitForSettled("POST", lockPath(3, "heartbeat"), 2));
        QVERIFY(!b.lock->heartbeatRunning());
        QCOMPARE(*b.lock->token(), first);
        QVERIFY(b.shown.isEmpty());

        // Back in the foreground: one heartbeat; a 409 loses the lock.
        bed.reply("POST", lockPath(3, "heartbeat"), 409, j(R"({"message": "Otro usuario tomó la venta."})"));
        // The timer has stopped, yet resuming still sends a heartbeat, since the 500 left the
        // token in place.
        b.lock->appResumed();
        QVERIFY(bed.waitForSettled("POST", lockPath(3, "heartbeat"), 3));
        QTRY_COMPARE(leave.count(), 1);
        QCOMPARE(b.shown, QStringList { QStringLiteral("Otro usuario tomó la venta.") });
        QVERIFY(!b.lock->token());
        QVERIFY(!b.lock->tieneLockEdicion());
    }

    void refusedAcquireShowsTheMessageOrTheFallback()
    {
        Bench b;
        b.make(bed, 3);
        bed.reply(
            "POST", lockPath(3, "acquire"), 409, j(R"({"message": "La venta está siendo editada por otro usuario."})"));
        QVERIFY(!runTask(b.lock->acquire()));
        bed.reset();
        // An empty body carries no message, so one fallback dialog is expected, with its wording
        // left open. The second Bench keeps the two dialog lists apart.
        bed.replyText("POST", lockPath(3, "acquire"), 500, "");
        Bench c;
        c.make(bed, 3);
        QVERIFY(!runTask(c.lock->acquire()));
        QCOMPARE(b.shown, QStringList { QStringLiteral("La venta está siendo editada por otro usuario.") });
        QCOMPARE(c.shown.size(), 1);
        QVERIFY(!c.lock->heartbeatRunning());
    }

    void twoFailuresAtOnceShowOneDialog()
    {
        Bench b;
        HeldGate gate;
        b.gate = &gate;
        b.make(bed, 3);
        QSignalSpy leave(b.lock.get(), &SaleEditLock::leaveRequested);
        QVERIFY(runTask(b.lock->acquire()));
        // QCoro tasks start running when called, so the first dialog is open, held by the gate,
        // when the second loss arrives. The second call must add neither a dialog nor another
        // leaveRequested, and both tasks must still finish.
        auto first = b.lock->handleLost(QStringLiteral("uno"));
        auto second = b.lock->handleLost(QStringLiteral("dos"));
        QVERIFY(b.lock->lostLockDialogOpen());
        gate.open();
        runTask(std::move(first));
        runTask(std::move(second));
        QCOMPARE(b.shown, QStringList { QStringLiteral("uno") });
        QCOMPARE(leave.count(), 1);
        QVERIFY(!b.lock->lostLockDialogOpen());
    }

    void newSaleNeverAsksUntilStored()
    {
        Bench b;
        // Id 0 stands for a sale not yet stored. There is nothing to lock, so the calls below send
        // no request, and the lock counts as held so that editing is not blocked.
        b.make(bed, 0);
        QVERIFY(runTask(b.lock->acquire()));
        QVERIFY(runTask(b.lock->ensureForMutation()));
        runTask(b.lock->heartbeat());
        runTask(b.lock->release());
        b.lock->appResumed();
        b.lock->close();
        QVERIFY(b.lock->tieneLockEdicion());
        QCOMPARE(int(bed.backend.requests().size()), 0);

        // Stored by a first save: now the lock is required and not held.
        Bench c;
        c.make(bed, 0);
        // With an id set, ensureForMutation acquires the lock by itself, without an earlier call
        // to acquire.
        c.lock->setVentaId(3);
        QVERIFY(!c.lock->tieneLockEdicion());
        QVERIFY(runTask(c.lock->ensureForMutation()));
        QCOMPARE(bed.requestsTo("POST", lockPath(3, "acquire")), 1);
        QVERIFY(c.lock->tieneLockEdicion());
        c.lock->close();
        QVERIFY(bed.waitForSettled("POST", lockPath(3, "release")));
    }

    // The editor closes (or is gone) while the grant is on its way: the
    // grant is given up at once, so colleagues need not wait for its expiry.
    void aGrantArrivingAfterCloseIsReleasedAtOnce_data()
    {
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("closed") << false;
        QTest::newRow("destroyed") << true;
    }
    void aGrantArrivingAfterCloseIsReleasedAtOnce()
    {
        QFETCH(bool, destroyed);
        Bench b;
        b.make(bed, 3);
        FakeBackend::ScriptedReply slow
            = FakeBackend::json(200, j(R"({"lock": {"token": "t-9", "expires_at": "2024-03-05T14:31:00Z"}})"));
        // The delay leaves room to close between request and grant. waitForRequests below ensures
        // the request has gone out; otherwise close could come before anything was asked for.
        slow.delay = 200ms;
        bed.backend.script("POST", lockPath(3, "acquire"), slow);
        auto pending = b.lock->acquire();
        QVERIFY(bed.waitForRequests("POST", lockPath(3, "acquire")));
        if (destroyed)
            b.lock.reset();
        else
            b.lock->close();
        // The pending acquire must finish and report false even when the lock object is gone, and
        // the late token must still reach the release.
        QVERIFY(!runTask(std::move(pending)));
        QVERIFY(bed.waitForSettled("POST", lockPath(3, "release")));
        QCOMPARE(bed.requestsTo("POST", lockPath(3, "release")), 1);
        QCOMPARE(bed.lastBody(), QStringLiteral(R"({"edit_lock_token":"t-9"})"));
        // After the reset neither the lock nor its timer exists, so these checks apply to the
        // closed case only.
        if (!destroyed) {
            QCOMPARE(b.timer->starts(), 0);
            QVERIFY(!b.lock->token());
            QVERIFY(!b.lock->heartbeatRunning());
        }
        QVERIFY(b.shown.isEmpty());
    }

    // "Facturar" gives the lock up and the editor closes while that release
    // is on its way: one release, not two.
    void closingDuringAReleaseSendsNoSecond()
    {
        Bench b;
        b.make(bed, 3);
        QVERIFY(runTask(b.lock->acquire()));
        FakeBackend::ScriptedReply slow = FakeBackend::json(200, j(R"({"released": true})"));
        slow.delay = 200ms;
        bed.backend.script("POST", lockPath(3, "release"), slow);
        // While this release is under way, close and then the destructor both run, and neither may
        // send the token a second time.
        auto releasing = b.lock->release();
        QVERIFY(bed.waitForRequests("POST", lockPath(3, "release")));
        b.lock->close();
        b.lock.reset();
        runTask(std::move(releasing));
        QVERIFY(bed.waitForSettled("POST", lockPath(3, "release")));
        QCOMPARE(bed.requestsTo("POST", lockPath(3, "release")), 1);
    }

    void closingReleasesOnceWithTheToken()
    {
        Bench b;
        b.make(bed, 3);
        QVERIFY(runTask(b.lock->acquire()));
        // Copied now because the lock is gone when the body is compared. Two closes and the
        // destructor must together give one release.
        const QString token = *b.lock->token();
        b.lock->close();
        b.lock->close();
        b.lock.reset();
        QVERIFY(bed.waitForSettled("POST", lockPath(3, "release")));
        QCOMPARE(bed.requestsTo("POST", lockPath(3, "release")), 1);
        QCOMPARE(bed.lastBody(), QStringLiteral(R"({"edit_lock_token":"%1"})").arg(token));
    }

private:
    Testbed bed;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(SaleEditLockTest)
#include "test_sale_edit_lock.moc"
