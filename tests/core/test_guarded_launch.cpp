/*
 * Checks how an asynchronous result reaches a callback tied to an owner object. Short timer
 * coroutines stand for the work: one returns a number, the other throws. launchGuarded must hand
 * the callback an Outcome, whose get() gives the value or rethrows, and must stay silent once the
 * owner is destroyed. launchLatest adds a shared LatestRequest, through which a newer launch or
 * drop() makes an earlier one stale. A slower guarded task marks the moment by which an unwanted
 * call would have shown.
 */
#include "core/guarded_launch.h"

#include <QTest>

#include <QCoro/QCoroTimer>

#include <chrono>
#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

QCoro::Task<int> valueAfter(int value, std::chrono::milliseconds delay)
{
    co_await QCoro::sleepFor(delay);
    co_return value;
}

QCoro::Task<void> failAfter(std::chrono::milliseconds delay)
{
    co_await QCoro::sleepFor(delay);
    throw std::runtime_error("sin conexión");
}

} // namespace

class TestGuardedLaunch : public QObject {
    Q_OBJECT

private slots:
    void deliversTheValueOrTheFailure();
    void dropsTheOutcomeOfAnOwnerThatIsGone();
    void deliversOnlyTheLatestRequest();
};

void TestGuardedLaunch::deliversTheValueOrTheFailure()
{
    QObject owner;
    std::optional<int> value;
    bool failed = false;
    launchGuarded(&owner, valueAfter(7, 1ms), [&](Outcome<int> o) { value = o.get(); });
    launchGuarded(&owner, failAfter(1ms), [&](Outcome<void> o) {
        failed = !o.ok();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, o.get());
    });
    QTRY_COMPARE(value, std::optional<int>(7));
    QTRY_VERIFY(failed);
}

void TestGuardedLaunch::dropsTheOutcomeOfAnOwnerThatIsGone()
{
    auto owner = std::make_unique<QObject>();
    bool called = false;
    bool finished = false;
    launchGuarded(owner.get(), valueAfter(1, 5ms), [&](Outcome<int>) { called = true; });
    // A second task on another owner shows when the first has surely ended.
    QObject witness;
    launchGuarded(&witness, valueAfter(2, 30ms), [&](Outcome<int>) { finished = true; });
    // The event loop has not run since the launch, so the 5 ms timer cannot have fired: the owner
    // is gone before its task ends.
    owner.reset();
    QTRY_VERIFY(finished);
    QVERIFY(!called);
}

void TestGuardedLaunch::deliversOnlyTheLatestRequest()
{
    QObject owner;
    LatestRequest latest;
    QList<int> seen;
    // The earlier request answers last: its reply is stale and is dropped.
    launchLatest(&owner, latest, valueAfter(1, 40ms), [&](Outcome<int> o) { seen << o.get(); });
    launchLatest(&owner, latest, valueAfter(2, 1ms), [&](Outcome<int> o) { seen << o.get(); });
    QTRY_COMPARE(seen, QList<int>({ 2 }));
    bool later = false;
    // 60 ms outlasts the stale reply's 40 ms, so a wrongly delivered 1 would already be in the
    // list when this turns true.
    launchGuarded(&owner, valueAfter(0, 60ms), [&](Outcome<int>) { later = true; });
    QTRY_VERIFY(later);
    QCOMPARE(seen, QList<int>({ 2 }));

    // A reset makes a pending request stale too.
    launchLatest(&owner, latest, valueAfter(3, 1ms), [&](Outcome<int> o) { seen << o.get(); });
    latest.drop();
    bool after = false;
    launchGuarded(&owner, valueAfter(0, 20ms), [&](Outcome<int>) { after = true; });
    QTRY_VERIFY(after);
    QCOMPARE(seen, QList<int>({ 2 }));
}

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestGuardedLaunch)
#include "test_guarded_launch.moc"
