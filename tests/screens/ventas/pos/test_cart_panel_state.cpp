/*
 * Checks the functions that decide what the cart panel displays, without creating the panel. They
 * take the sale model, the edit lock and a set of flags, and return labels, rows or enabled
 * states. A test therefore fills a model, builds a lock in the wanted state and compares the
 * returned values. The lock gets its response directly, so no server is involved.
 */
#include "core/api_client.h"
#include "pos_products.h"
#include "screens/ventas/pos/cart_panel_state.h"
#include "screens/ventas/pos/sale_edit_lock.h"
#include "screens/ventas/pos/sale_model.h"
#include "services/ventas_service.h"
#include "support/json_text.h"

#include <QTest>

using namespace cart_panel;

namespace {

// Builds the lock for a sale, with id 0 for one not stored yet. A held lock is made by feeding it
// a response with a token; its expiry in 2099 lies far beyond the clock's current time, so it does
// not lapse during a test.
std::unique_ptr<SaleEditLock> lockFor(qint64 id, bool held)
{
    auto lock = std::make_unique<SaleEditLock>(std::make_shared<VentasService>(ApiClient::createPlain()), id,
        std::make_shared<ManualLockClock>(QDateTime::currentDateTimeUtc()), std::make_unique<ManualHeartbeatTimer>());
    if (held)
        lock->applyResponse(Json { { "token", "t" }, { "expires_at", "2099-01-01T00:00:00Z" } });
    return lock;
}

// Flattens each row into one string so that a whole list can be compared. A discount with an edit
// button reads "Descuento=- L. 32.00[Editar (10.00%)]", and a struck-out row ends in "~".
QStringList labels(const QList<TotalRow> &rows)
{
    QStringList out;
    for (const auto &r : rows)
        out << r.label + QLatin1Char('=') + r.value
                + (r.button.isEmpty() ? QString() : QLatin1Char('[') + r.button + QLatin1Char(']'))
                + (r.strike ? QStringLiteral("~") : QString());
    return out;
}

} // namespace

// Needs no signed-in test bed, as the functions under test work on values and objects built in
// place.
class CartPanelStateTest : public QObject {
    Q_OBJECT
private slots:
    // Inputs come first, then the two expected results. A stored sale needs its lock for either
    // action and a new one does not. A layaway can be invoiced only once it is stored, and a
    // running write blocks both actions.
    void enablesSaveAndInvoiceByCartLockAndLayaway_data()
    {
        QTest::addColumn<bool>("lines");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("apartado");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("invoice");
        QTest::newRow("empty cart") << false << qint64(0) << false << false << false << false << false;
        QTest::newRow("quick sale needs no lock") << true << qint64(0) << false << false << false << true << true;
        QTest::newRow("stored sale without its lock") << true << qint64(5) << false << false << false << false << false;
        QTest::newRow("stored sale under its lock") << true << qint64(5) << true << false << false << true << true;
        QTest::newRow("new layaway saves, cannot invoice")
            << true << qint64(0) << false << true << false << true << false;
        QTest::newRow("stored layaway converts") << true << qint64(5) << true << true << false << true << true;
        QTest::newRow("a write on its way") << true << qint64(0) << false << false << true << false << false;
    }
    // Runs once per row and asks both functions with the same model, lock and flags, so the two
    // answers belong to one state.
    void enablesSaveAndInvoiceByCartLockAndLayaway()
    {
        QFETCH(bool, lines);
        QFETCH(qint64, id);
        QFETCH(bool, held);
        QFETCH(bool, apartado);
        QFETCH(bool, busy);
        QFETCH(bool, save);
        QFETCH(bool, invoice);
        SaleModel model(SalePolicy::editor());
        if (lines)
            model.setItems({ CartItem { product(1, 10), 1, 10, false } });
        const auto lock = lockFor(id, held);
        // The flags are positional: layaway, quick sale, right to edit the discount, write in
        // progress. A swapped pair would still compile.
        const Flags flags { apartado, false, false, busy };
        QCOMPARE(saveEnabled(model, *lock, flags), save);
        QCOMPARE(invoiceEnabled(model, *lock, flags), invoice);
        // Supplies depend on the sale being stored and not on holding its lock: id 5 without a
        // lock still allows them.
        QCOMPARE(suppliesEnabled(*lock), id > 0);
    }

    // For a layaway the title depends on whether the sale is stored; the button texts need only
    // the flags. Each temporary lock lives until the end of its comparison, long enough for the
    // call.
    void namesTheFrameAndButtons()
    {
        SaleModel model(SalePolicy::editor());
        QCOMPARE(title(model, *lockFor(0, false), { true }), QStringLiteral("Nuevo Apartado"));
        QCOMPARE(title(model, *lockFor(3, false), { true }), QStringLiteral("Editar Apartado"));
        QCOMPARE(title(model, *lockFor(0, false), { false, true }), QStringLiteral("Venta rápida"));
        QCOMPARE(title(model, *lockFor(3, false), {}), QStringLiteral("POS"));
        QCOMPARE(invoiceLabel({ true }), QStringLiteral("Convertir en Factura"));
        QCOMPARE(saveLabel({ true }), QStringLiteral("Guardar Apartado"));
    }

    // Follows one model through several states, so the order matters: empty receipt, receipt with
    // lines and discount, then invoice with a tip.
    void showsTheTotalsRows()
    {
        SaleModel model(SalePolicy::editor());
        model.setTipoDocumento(QStringLiteral("Recibo"));
        // Before the company settings arrive there is no tip row, and an empty cart has no tax
        // row. The discount has no button because the flags do not grant the right to edit it.
        QCOMPARE(labels(totalRows(model, {})),
            QStringList({ "Subtotal=L. 0.00", "Envío=L. 0.00[Agregar]", "Descuento=L. 0.00", "Total=L. 0.00" }));

        model.applyCompanySettings(QString(), true, QStringLiteral("exclusivo"));
        // The lines come to 2 × 100 + 1 × 120 = 320, so the 10% discount is 32.00. It is taken on
        // the price charged, not the list price, which would give 30.00. The 20 above the list
        // price shows as the surcharge.
        model.setItems({ CartItem { product(1, 100, 15), 2, 100, false }, CartItem { product(2, 100), 1, 120, true } });
        model.setDescuentoGlobal(0.1);
        const Flags discounter { false, false, true };
        const auto reciboRows = totalRows(model, discounter);
        const auto taxRows = std::count_if(
            reciboRows.begin(), reciboRows.end(), [](const TotalRow &r) { return r.kind == TotalRow::Kind::Tax; });
        QCOMPARE(taxRows, qsizetype(model.impuestosDetalle().size()));
        // Keeps the count comparison from passing with zero on both sides.
        QVERIFY(taxRows > 0);
        // On a receipt the tax rows, and only those, are struck out; after the switch to an
        // invoice below, none may be.
        for (const auto &r : reciboRows)
            QCOMPARE(r.strike, r.kind == TotalRow::Kind::Tax);
        QStringList rows = labels(reciboRows);
        QVERIFY(rows.contains("Descuento=- L. 32.00[Editar (10.00%)]"));
        QVERIFY(rows.contains("Recargo=L. 20.00"));
        QVERIFY(rows.contains("Propina=L. 0.00[Agregar]"));
        QVERIFY(!rows.join('|').contains("Total a cobrar"));

        model.setTipoDocumento(QStringLiteral("Factura"));
        // A tip above zero adds the final "Total a cobrar" row, which was absent while the tip was
        // 0, and turns its button from "Agregar" into "Editar".
        model.setPropina(5);
        rows = labels(totalRows(model, {}));
        QVERIFY(!rows.join('|').contains("~"));
        QVERIFY(rows.contains("Descuento=- L. 32.00")); // no button without the right
        QVERIFY(rows.contains("Propina=L. 5.00[Editar]"));
        QCOMPARE(rows.last().left(15), QStringLiteral("Total a cobrar="));
        QCOMPARE(summary(model).last().label, QStringLiteral("Cobro"));
    }

    void listsCombosPaymentsAndSupplies()
    {
        SaleModel model(SalePolicy::editor());
        // The counts cover three cases: 1 adds no suffix, "3" as text works like a number, and a
        // combo without a name is listed as "Combo".
        model.applyComboReply(j(R"({"combos_applied": [{"name": "Desayuno", "times": 1, "discount": 5},
            {"name": "Duo", "times": "3", "discount": 2}, {"times": 2}]})"));
        QCOMPARE(comboLines(model), QStringList({ "Desayuno", "Duo x3", "Combo x2" }));

        model.setItems({ CartItem { product(1, 50), 2, 50, false }, CartItem { product(2, 10), 3, 10, false } });
        // A points payment holds both the points spent and their value in money, here 50 points
        // for L. 5.00, and its title shows the two.
        Pago puntos;
        puntos.metodo = QStringLiteral("Puntos");
        puntos.monto = 5;
        puntos.puntos = 50;
        Pago tarjeta;
        tarjeta.metodo = QStringLiteral("Tarjeta");
        tarjeta.monto = 200;
        tarjeta.referencia = QStringLiteral("R-7");
        // The payments add up to 205 against lines of 130, so the missing amount turns negative
        // and keeps its minus sign in the text.
        model.addPago(puntos);
        model.addPago(tarjeta, QByteArray("x"), QStringLiteral("comprobante_pago.pdf"));
        const auto rows = pagoRows(model);
        QCOMPARE(rows[0].title, QStringLiteral("Puntos — 50.00 pts • L. 5.00"));
        QCOMPARE(rows[0].subtitle, QString());
        QCOMPARE(rows[1].subtitle, QStringLiteral("Ref: R-7 · Comp: comp.....pdf"));
        QVERIFY(faltanteText(model).startsWith(QStringLiteral("Faltante por cobrar: L. -")));
        QCOMPARE(summary(model)[0].value, QStringLiteral("5"));

        // An overpaid cash sale takes no more payments, while on credit the button is enabled
        // whatever has been paid.
        QCOMPARE(addPagoEnabled(model), false);
        model.setCondicionPago(QStringLiteral("Credito"));
        QCOMPARE(addPagoEnabled(model), true);
        model.setFechaVencimiento(QDate(2027, 1, 31));
        QCOMPARE(dueDateLabel(model), QStringLiteral("Vence: 2027-01-31"));

        // Missing values fall back to "Insumo" and 0, the same texts the panel test reads from the
        // widget.
        const auto insumos = insumoRows(j(R"([{"nombre": "Vaso", "cantidad": 2, "unidad_medida": "u"},
            {"cantidad": null, "unidad_medida": ""}])"));
        QCOMPARE(insumos[0].subtitle, QStringLiteral("Cantidad: 2 u"));
        QCOMPARE(insumos[1].title, QStringLiteral("Insumo"));
        QCOMPARE(insumos[1].subtitle, QStringLiteral("Cantidad: 0"));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(CartPanelStateTest)
#include "test_cart_panel_state.moc"
