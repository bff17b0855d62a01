// The demo's stock: every movement carries its origin and destination.
#include "demo_http.h"
#include "support/demo_stock_moves.h"
#include "support/fake_backend.h"
#include "support/json_text.h"

#include <httplib.h>

#include <QMap>
#include <QStringList>
#include <QTest>

#include <map>
#include <string>

namespace {

QString shown(const demostock::Moved &row)
{
    return QString::fromStdString(row.tipo + " at " + row.sucursal + ": " + row.origen + " -> " + row.destino);
}

} // namespace

class TestDemoBranchStock : public QObject, private demohttp::Demo {
    Q_OBJECT

private slots:
    void init() { QVERIFY(startDemo()); }

    void cleanup() { stopDemo(); }

    void everyMovementCarriesItsOriginAndDestination_data()
    {
        QTest::addColumn<bool>("ingredients");
        QTest::newRow("a product's ledger") << false;
        QTest::newRow("the ingredients' ledgers") << true;
    }
    void everyMovementCarriesItsOriginAndDestination()
    {
        QFETCH(bool, ingredients);
        const demostock::Outcome outcome = ingredients ? demostock::moveIngredientsThroughEveryKind(*client, token)
                                                       : demostock::moveAProductThroughEveryKind(*client, token);
        QVERIFY2(outcome.failed.empty(), outcome.failed.c_str());
        QMap<QString, QStringList> expected, listed;
        std::map<std::string, size_t> counts;
        for (const demostock::Moved &row : outcome.rows) {
            expected[QString::fromStdString(row.ledger)] << shown(row);
            ++counts[row.ledger];
        }
        for (const auto &[ledger, count] : counts) {
            for (const demostock::Moved &row : demostock::newestRows(*client, token, ledger, count))
                listed[QString::fromStdString(ledger)] << shown(row);
        }
        QCOMPARE(listed, expected);
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestDemoBranchStock)
#include "test_demo_branch_stock.moc"
