#include "core/run_task.h"
#include "pos_products.h"
#include "screens/ventas/pos/cart_panel.h"
#include "screens/ventas/pos/sale_edit_lock.h"
#include "screens/ventas/pos/sale_model.h"
#include "screens/ventas/pos/sale_saver.h"
#include "services/ventas_service.h"
#include "support/testbed.h"

#include <QPushButton>
#include <QTest>

namespace {

QCoro::Task<bool> confirmed(QString, QString, QString, QString)
{
    co_return true;
}

} // namespace

class CartPanelTest : public QObject {
    Q_OBJECT

    DemoRules demoRules;
private slots:
    void initTestCase() { QVERIFY(bed.signInAs("admin")); }
    void init() { bed.reset(); }

    void aDoubleClickOnFacturarInvoicesOnce()
    {
        auto ventas = std::make_shared<VentasService>(bed.client);
        SaleModel model(SalePolicy::editor());
        SaleEditLock lock(ventas, 0, std::make_shared<ManualLockClock>(QDateTime::currentDateTimeUtc()),
            std::make_unique<ManualHeartbeatTimer>());
        SaleSaver saver(&model, &lock, ventas, false);
        saver.setConfirmer(confirmed);
        QStringList told, routes;
        connect(&saver, &SaleSaver::message, this, [&told](const QString &t, SaleSaver::Tone) { told << t; });
        connect(&saver, &SaleSaver::navigate, this, [&routes](const QString &r) { routes << r; });
        CartPanel panel(&model, &lock, &saver, {});
        panel.show();

        QVERIFY(!panel.saveButton()->isEnabled());
        QVERIFY(!panel.invoiceButton()->isEnabled());
        QVERIFY(panel.shownRows().contains(QStringLiteral("Total: L. 0.00")));

        model.setItems({ CartItem { product(1, 25), 2, 25, false } });
        QVERIFY(panel.invoiceButton()->isEnabled());
        QVERIFY(panel.addPagoButton()->isEnabled());
        QVERIFY(!panel.suppliesButton()->isEnabled()); // not stored yet
        Pago efectivo;
        efectivo.metodo = QStringLiteral("Efectivo");
        efectivo.monto = 50;
        model.addPago(efectivo);
        QVERIFY(!panel.addPagoButton()->isEnabled()); // covered

        QTest::mouseClick(panel.invoiceButton(), Qt::LeftButton);
        QVERIFY(!panel.invoiceButton()->isEnabled());
        QVERIFY(!panel.saveButton()->isEnabled());
        QTest::mouseClick(panel.invoiceButton(), Qt::LeftButton);
        QTest::keyClick(panel.invoiceButton(), Qt::Key_Space);
        QTRY_VERIFY(!routes.isEmpty());
        QCOMPARE(bed.requestsTo("POST", "/api/ventas/store"), 1);
        QCOMPARE(told, QStringList({ "Venta creada", "Factura generada" }));
        QVERIFY(routes[0].startsWith(QStringLiteral("/ventas/factura/")));
        QVERIFY(panel.suppliesButton()->isEnabled()); // stored now
    }

private:
    Testbed bed;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(CartPanelTest)
#include "test_cart_panel.moc"
