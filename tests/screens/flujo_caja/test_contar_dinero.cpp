// The money count by denomination: what a quantity text counts, the sum and
// the result handed back, and the dialog as a cashier uses it.
#include "screens/flujo_caja/contar_dinero_dialog.h"
#include "screens/flujo_caja/contar_dinero_rows.h"
#include "screens/flujo_caja/contar_dinero_state.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <QCoro/QCoroTask>

#include <cmath>
#include <memory>

namespace contar_dinero_test {

int indexOf(const QString &key)
{
    const QList<double> &values = ContarDineroState::denominaciones();
    for (int i = 0; i < values.size(); ++i) {
        if (ContarDineroResult::denomKey(values[i]) == key)
            return i;
    }
    return -1;
}

} // namespace contar_dinero_test

using contar_dinero_test::indexOf;

class TestContarDinero : public QObject {
    Q_OBJECT
private slots:
    void countsWholePiecesOnly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("pieces");
        QTest::newRow("whole") << "4" << qint64(4);
        QTest::newRow("blanks around") << "  12 " << qint64(12);
        QTest::newRow("negative lowers the sum") << "-3" << qint64(-3);
        QTest::newRow("a fraction") << "2.5" << qint64(0);
        QTest::newRow("letters after") << "3x" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("thousands comma") << "1,000" << qint64(0);
    }
    void countsWholePiecesOnly()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, pieces);
        QCOMPARE(ContarDineroState::cantidadDe(typed), pieces);
    }

    void sumsEveryDenominationAndHandsAllKeysBack()
    {
        QCOMPARE(ContarDineroState::denominaciones().size(), 15);
        ContarDineroState state;
        state.setQtyText(indexOf("500"), "2");
        state.setQtyText(indexOf("20"), "-3");
        state.setQtyText(indexOf("0.10"), "3");
        state.setQtyText(indexOf("1"), "2.5");
        // 1000 - 60 + 0.30 in binary floating point: not exactly 940.30.
        QCOMPARE(state.total(), 1000.0 - 60.0 + (0.10 * 3));
        QCOMPARE(ContarDineroState::amountText(state.total()), QStringLiteral("L. 940.30"));
        QCOMPARE(ContarDineroState::amountText(state.rowAmount(indexOf("20"))), QStringLiteral("L. -60.00"));

        const ContarDineroResult result = state.result(state.total());
        QStringList keys;
        for (const auto &[key, q] : result.cantidades)
            keys << key + '=' + QString::number(q);
        QCOMPARE(keys,
            (QStringList { "1=0", "2=0", "5=0", "10=0", "20=-3", "50=0", "100=0", "200=0", "500=2", "0.01=0", "0.02=0",
                "0.05=0", "0.10=3", "0.20=0", "0.50=0" }));
        QCOMPARE(result.total, state.total());

        ContarDineroState coins;
        coins.setQtyText(indexOf("0.10"), "3");
        QVERIFY(coins.total() != 0.30);
        QCOMPARE(ContarDineroState::amountText(coins.total()), QStringLiteral("L. 0.30"));
    }

    void typedTotalWinsWhileItHoldsText()
    {
        ContarDineroState state;
        state.setQtyText(indexOf("100"), "5");
        QCOMPARE(state.totalUsado(), 500.0);
        state.setManualText(QStringLiteral("abc"));
        QCOMPARE(state.totalUsado(), 0.0);
        state.setManualText(QStringLiteral("L. 1,250.50"));
        QCOMPARE(state.totalUsado(), 1250.5);
        state.setManualText(QStringLiteral("  "));
        QCOMPARE(state.totalUsado(), 500.0);
        state.setManualText(QStringLiteral("99"));
        state.limpiar(true);
        QCOMPARE(state.qtyText(indexOf("100")), QStringLiteral("0"));
        QVERIFY(!state.hasManual());
        QCOMPARE(state.totalUsado(), 0.0);
    }

    void dialogPrefillsAndHandsBackTheCount()
    {
        ContarDineroResult earlier;
        earlier.total = 12345; // plays no part
        earlier.setCantidad(QStringLiteral("500"), 2);
        earlier.setCantidad(QStringLiteral("0.50"), 3);
        auto result = std::make_shared<std::optional<ContarDineroResult>>();
        auto done = std::make_shared<bool>(false);
        QWidget parent;
        parent.show();
        auto task = [](QWidget *p, ContarDineroResult initial, std::shared_ptr<std::optional<ContarDineroResult>> out,
                        std::shared_ptr<bool> finished) -> QCoro::Task<void> {
            *out = co_await ContarDineroDialog::show(p, initial);
            *finished = true;
        }(&parent, earlier, result, done);
        ContarDineroDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = parent.findChild<ContarDineroDialog *>()));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Contar dinero"));
        QCOMPARE(dialog->rows()->quantityField(indexOf("500"))->text(), QStringLiteral("2"));
        QCOMPARE(dialog->rows()->quantityField(indexOf("100"))->text(), QStringLiteral("0"));
        QCOMPARE(dialog->totalLabel()->text(), QStringLiteral("Total contado: L. 1001.50"));

        QLineEdit *cien = dialog->rows()->quantityField(indexOf("100"));
        cien->selectAll();
        QTest::keyClicks(cien, QStringLiteral("3"));
        QCOMPARE(dialog->rows()->amountLabel(indexOf("100"))->text(), QStringLiteral("L. 300.00"));
        QCOMPARE(dialog->totalLabel()->text(), QStringLiteral("Total contado: L. 1301.50"));
        QTest::mouseClick(dialog->usarButton(), Qt::LeftButton);
        QTRY_VERIFY(*done);
        QVERIFY(result->has_value());
        QCOMPARE((*result)->total, 1301.5);
        QCOMPARE((*result)->cantidad(QStringLiteral("100")), 3);
        QCOMPARE((*result)->cantidades.size(), 15);
    }

    void dialogClearsToZerosAndCancelsWithNothing()
    {
        auto result = std::make_shared<std::optional<ContarDineroResult>>(ContarDineroResult {});
        auto done = std::make_shared<bool>(false);
        QWidget parent;
        parent.show();
        auto task = [](QWidget *p, std::shared_ptr<std::optional<ContarDineroResult>> out,
                        std::shared_ptr<bool> finished) -> QCoro::Task<void> {
            *out = co_await ContarDineroDialog::show(p);
            *finished = true;
        }(&parent, result, done);
        ContarDineroDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = parent.findChild<ContarDineroDialog *>()));
        QLineEdit *field = dialog->rows()->quantityField(indexOf("50"));
        field->setText(QStringLiteral("7"));
        QCOMPARE(dialog->totalLabel()->text(), QStringLiteral("Total contado: L. 350.00"));
        QTest::mouseClick(dialog->limpiarButton(), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QCOMPARE(field->text(), QStringLiteral("0"));
        QCOMPARE(dialog->totalLabel()->text(), QStringLiteral("Total contado: L. 0.00"));
        QTest::mouseClick(dialog->cancelarButton(), Qt::LeftButton);
        QTRY_VERIFY(*done);
        QVERIFY(!result->has_value());
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestContarDinero)
#include "test_contar_dinero.moc"
