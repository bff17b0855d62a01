/*
 * Checks how JSON values are read as yes or no when the caller supplies a default. Each row is
 * parsed and passed to isYes with both defaults, and readYesNo must agree on whether the value was
 * recognised at all.
 */
#include "data/yes_no.h"
#include "support/json_text.h"

#include <QTest>

class TestYesNo : public QObject {
    Q_OBJECT

private slots:
    void everyFormTheBackendWritesReadsAsItMeans_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("whenOff"); // isYes(value, false)
        QTest::addColumn<bool>("whenOn"); // isYes(value, true)
        QTest::newRow("true") << "true" << true << true;
        QTest::newRow("false") << "false" << false << false;
        QTest::newRow("1") << "1" << true << true;
        QTest::newRow("1.0") << "1.0" << true << true;
        QTest::newRow("2") << "2" << true << true;
        QTest::newRow("-1") << "-1" << true << true;
        QTest::newRow("0.5") << "0.5" << true << true;
        QTest::newRow("0") << "0" << false << false;
        QTest::newRow("0.0") << "0.0" << false << false;
        // The column holds JSON source, so inner quotes make a text and their absence a number.
        QTest::newRow("text 1") << R"("1")" << true << true;
        QTest::newRow("text 0") << R"("0")" << false << false;
        QTest::newRow("TRUE with blanks") << R"(" TRUE ")" << true << true;
        QTest::newRow("text false") << R"("false")" << false << false;
        QTest::newRow("Yes") << R"("Yes")" << true << true;
        // Words that are no yes/no of the backend's keep the caller's default.
        QTest::newRow("si") << R"("si")" << false << true;
        QTest::newRow("no") << R"("no")" << false << true;
        // The number 1.0 is a yes, but the same characters as text are not recognised.
        QTest::newRow("text 1.0") << R"("1.0")" << false << true;
        QTest::newRow("empty text") << R"("")" << false << true;
        QTest::newRow("null") << "null" << false << true;
        QTest::newRow("list") << "[1]" << false << true;
    }
    void everyFormTheBackendWritesReadsAsItMeans()
    {
        QFETCH(QString, value);
        QFETCH(bool, whenOff);
        QFETCH(bool, whenOn);
        const Json v = j(value);
        QCOMPARE(isYes(v, false), whenOff);
        QCOMPARE(isYes(v, true), whenOn);
        // Equal results mean the value itself decided; differing ones mean the default came
        // through, and then readYesNo must hold nothing. For "si" the results are false and true,
        // so no value is expected.
        QCOMPARE(readYesNo(v).has_value(), whenOff == whenOn);
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestYesNo)
#include "test_yes_no.moc"
