// A class that recurses until its stack runs out, as a runaway event loop
// of widgets does: for the crash report's test only, never a CTest entry of
// its own.
#include "runner/test_registry.h"

#include <QObject>
#include <QTest>

#include <limits>

namespace {

// Each call keeps a frame of its own (the array is read after the call);
// the stack runs out long before the depth does.
int deeper(int depth)
{
    volatile char frame[256];
    frame[0] = char(depth);
    if (depth == std::numeric_limits<int>::max())
        return frame[0];
    return deeper(depth + 1) + frame[0];
}

} // namespace

class TestCrashesDeep : public QObject {
    Q_OBJECT
private slots:
    void overflowsItsStack() { QVERIFY(deeper(0) != 0); }
};

MARVA_TEST_GUILESS_MAIN(TestCrashesDeep)
#include "crashing_class.moc"
