/*
 * Checks how a new sale starts from a given cart, and how supplies are recorded for a sale or
 * removed. NewSaleStartTest calls the new_sale functions directly: JSON lines are looked up in a
 * product list and become cart lines in a SaleModel. NewSaleLoadingTest takes that path through
 * SaleEditorLoader and a scripted backend, with the starting cart set before start() runs.
 * SuppliesActionsTest runs the supplies_actions tasks against scripted replies and reads the ok
 * flag and text of each result. The last two classes sign in once and reset their own Testbed
 * before each test function.
 */
#include "core/run_task.h"
#include "pos_replies.h"
#include "screens/ventas/pos/new_sale_start.h"
#include "screens/ventas/pos/sale_edit_lock.h"
#include "screens/ventas/pos/sale_loaders.h"
#include "screens/ventas/pos/sale_model.h"
#include "screens/ventas/pos/supplies_actions.h"
#include "services/clientes_service.h"
#include "services/insumos_service.h"
#include "services/productos_service.h"
#include "services/puntos_service.h"
#include "services/ventas_service.h"
#include "support/testbed.h"

#include <QTest>

namespace {

// The list and wholesale prices are free to choose because automatic lines and their repricing
// depend on them; the name just follows the id.
Producto startProduct(qint64 id, double precio, double mayorista)
{
    Producto p;
    p.id = id;
    p.nombre = QStringLiteral("P%1").arg(id);
    p.precio = precio;
    p.precioMayorista = mayorista;
    return p;
}

} // namespace

class NewSaleStartTest : public QObject {
    Q_OBJECT
private slots:
    void buildsTheStartingCart_data()
    {
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("lines"); // "id x cantidad @ precio [m]" joined by ", "
        // A missing price makes the line automatic at the list price, here 100.00. The id may come
        // as text.
        QTest::newRow("text id, number quantity, no price") << R"([{"producto_id": "12", "cantidad": 3}])"
                                                            << "12x3@100.00";
        // A null producto_id falls back to id, and a missing quantity counts as 1.
        QTest::newRow("id instead of producto_id") << R"([{"producto_id": null, "id": 12}])"
                                                   << "12x1@100.00";
        // A fractional number is cut, not rounded: 2.9 becomes 2.
        QTest::newRow("2.9 as a number") << R"([{"id": 12, "cantidad": 2.9}])"
                                         << "12x2@100.00";
        // A text has to be a whole number to count. "2.5" is not cut to 2 but treated as missing,
        // which gives 1.
        QTest::newRow("2.5 as text") << R"([{"id": 12, "cantidad": "2.5"}])"
                                     << "12x1@100.00";
        // Zero and negative quantities are readable, so they drop the line instead of falling back
        // to 1.
        QTest::newRow("zero and minus one are skipped") << R"([{"id": 12, "cantidad": 0}, {"id": 12, "cantidad": -1}])"
                                                        << "";
        // A text price is read with its blanks trimmed. Having a price of its own makes the line
        // manual, which the trailing m stands for.
        QTest::newRow("price as text is manual") << R"([{"id": 12, "precio": " 150.00 "}])"
                                                 << "12x1@150.00m";
        // An unreadable price is handled as a missing one, not as 0.
        QTest::newRow("price that is no number is automatic") << R"([{"id": 12, "precio": "gratis"}])"
                                                              << "12x1@100.00";
        // Lines that lead to no product are dropped one by one; the good line after them still
        // arrives.
        QTest::newRow("unknown product and unreadable id")
            << R"([{"id": 99}, {"producto_id": "doce"}, {"id": 13, "cantidad": 2}])"
            << "13x2@40.00";
        // Merging the two lines would lose the second one's own price of 90.
        QTest::newRow("same product twice stays two lines") << R"([{"id": 12}, {"id": 12, "precio": 90}])"
                                                            << "12x1@100.00, 12x1@90.00m";
    }
    void buildsTheStartingCart()
    {
        QFETCH(QString, items);
        QFETCH(QString, lines);
        // The model has no customer, so automatic lines take the list price although product 12
        // also has a wholesale price of 80.
        SaleModel model(SalePolicy::newSale());
        const QList<Producto> productos { startProduct(12, 100, 80), startProduct(13, 40, 0) };
        QStringList got;
        for (const CartItem &line : new_sale::initialItems(j(items.toStdString()), productos, model))
            got << QStringLiteral("%1x%2@%3%4")
                       .arg(line.producto.id)
                       .arg(line.cantidad)
                       .arg(line.precio, 0, 'f', 2)
                       .arg(line.precioManual ? QStringLiteral("m") : QString());
        QCOMPARE(got.join(QStringLiteral(", ")), lines);
    }

    // applyInitialItems returns the toast text only if a customer is passed as the last argument
    // and at least one line was usable. The calls below take away one condition at a time before
    // meeting both.
    void toastsOnlyForAReversedCustomerAndRepricesForAWholesaleOne()
    {
        SaleModel model(SalePolicy::newSale());
        const QList<Producto> productos { startProduct(12, 100, 80) };
        const Json items = j(R"([{"id": 12, "cantidad": 2}, {"id": 12, "precio": 95}])");
        // Product 7 is not in the list: the cart stays empty, and the customer alone brings no
        // toast.
        QCOMPARE(new_sale::applyInitialItems(model, j(R"([{"id": 7}])"), productos, 4), std::nullopt);
        QVERIFY(model.items().isEmpty());
        QCOMPARE(new_sale::applyInitialItems(model, items, {}, 4), std::nullopt);
        // Without a customer the lines are still applied; only the toast is missing.
        QCOMPARE(new_sale::applyInitialItems(model, items, productos, std::nullopt), std::nullopt);
        QCOMPARE(model.items().size(), 2);
        QCOMPARE(new_sale::applyInitialItems(model, items, productos, 4), std::optional(new_sale::revertedToast));

        // A wholesale first customer arriving afterwards reprices the automatic line only.
        Cliente mayorista;
        mayorista.id = 4;
        mayorista.mayorista = true;
        model.applyClientes({ mayorista });
        QCOMPARE(model.items()[0].precio, 80.0);
        QCOMPARE(model.items()[1].precio, 95.0);
    }
};

class NewSaleLoadingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(bed.signInAs("admin")); }
    // The standard replies are scripted onto a bed that has just been reset; a test then overrides
    // the single reply it is about.
    void init()
    {
        bed.reset();
        pos_replies::scriptLoads(bed);
    }

    void loadsTheReversedCartWithoutLockOrSaleAndTellsABadTableList()
    {
        auto ventas = std::make_shared<VentasService>(bed.client);
        SaleModel model(SalePolicy::newSale(), ventas);
        PosServices services { bed.client, ventas, std::make_shared<ProductosService>(bed.client),
            std::make_shared<ClientesService>(bed.client), std::make_shared<PuntosService>(bed.client),
            std::make_shared<InsumosService>(bed.client) };
        // The null lock and the empty sale id make this a new sale, so the path checks at the end
        // must find no edit-lock request.
        SaleEditorLoader loader(&model, nullptr, services, std::nullopt);
        // The cart has to be handed over before start(), which applies it once the products are
        // loaded. The 2 at the end is the customer, and it is what brings the toast.
        loader.setStartingCart(j(R"([{"producto_id": 1, "cantidad": 2, "precio": "20"}, {"id": 2}])"), 2);
        QStringList errors, successes;
        // Both signals are connected before start(), or messages emitted during the load would be
        // missed.
        connect(&loader, &SaleEditorLoader::errorMessage, this, [&errors](const QString &t) { errors << t; });
        connect(&loader, &SaleEditorLoader::successMessage, this, [&successes](const QString &t) { successes << t; });
        // A reply without a table list (one unreadable table alone is only left out).
        bed.reply("GET", "/api/mesas", 200, j(R"({"data": {"id": 1}})"));
        // Runs the load to its end. The unusable table list is reported as an error but does not
        // keep the cart from being filled.
        runTask(loader.start());
        QCOMPARE(model.items().size(), 2);
        QCOMPARE(model.items()[0].precio, 20.0);
        QVERIFY(model.items()[0].precioManual);
        QCOMPARE(successes, QStringList({ new_sale::revertedToast }));
        QCOMPARE(errors, QStringList({ QStringLiteral("Error al obtener mesas") }));
        QCOMPARE(bed.requestsTo("GET", "/api/puntos/configuracion"), 0);
        for (const auto &r : bed.backend.requests()) {
            // The lock's name is looked for anywhere in the path. In the next check rfind starting
            // at position 0 can match only at the beginning, which makes it a prefix test for the
            // supplies routes.
            QVERIFY2(r.path.find("edit-lock") == std::string::npos, r.path.c_str());
            QVERIFY2(r.path.rfind("/api/insumos", 0) != 0, r.path.c_str());
        }
    }

private:
    Testbed bed;
};

class SuppliesActionsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(bed.signInAs("admin")); }
    void init() { bed.reset(); }

    void recordsOnlyForAStoredSaleAndTellsARefusal()
    {
        auto insumos = std::make_shared<InsumosService>(bed.client);
        const Json chosen = j(R"([{"id_insumo": 1, "cantidad": 2, "nombre": "Vaso", "unidad_medida": "u"}])");
        // Sale id 0 stands for a sale not stored yet. It is turned down locally with the notStored
        // text, and the count below confirms that no request went out.
        auto result = runTask(supplies_actions::registrar(insumos, 0, chosen));
        QVERIFY(!result.ok);
        QCOMPARE(result.text, supplies_actions::notStored);
        QCOMPARE(bed.requestsTo("POST", "/api/insumos/registrar-uso"), 0);

        // On a refusal the server's own message is kept and put behind a prefix that names the
        // failed action.
        bed.reply("POST", "/api/insumos/registrar-uso", 403, j(R"({"message": "Sin permiso para insumos."})"));
        result = runTask(supplies_actions::registrar(insumos, 5, chosen));
        QVERIFY(!result.ok);
        QCOMPARE(result.text, QStringLiteral("Error al registrar insumos: Sin permiso para insumos."));

        bed.reply("DELETE", "/api/insumos/uso/8", 422, j(R"({"message": "Ya no se puede quitar."})"));
        // Removal takes the whole supply record and reads id_insumo_venta from it: 8 leads to
        // /api/insumos/uso/8.
        result = runTask(supplies_actions::eliminar(insumos, j(R"({"id_insumo_venta": 8})")));
        QVERIFY(!result.ok);
        QCOMPARE(result.text, QStringLiteral("Error al eliminar insumo: Ya no se puede quitar."));

        // This reply takes the place of the 403 scripted for the same route, so the call that
        // failed before now succeeds.
        bed.reply("POST", "/api/insumos/registrar-uso", 200, j(R"({"message": "ok"})"));
        result = runTask(supplies_actions::registrar(insumos, 5, chosen));
        QVERIFY(result.ok);
        QCOMPARE(result.text, QStringLiteral("Insumos registrados exitosamente"));
        // The sale id passed as an argument travels in the body as id_venta, beside the chosen
        // supplies.
        QCOMPARE(bed.last().json()->at("id_venta"), Json(5));
    }

private:
    Testbed bed;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(NewSaleStartTest)
MARVA_TEST_MAIN(NewSaleLoadingTest)
MARVA_TEST_MAIN(SuppliesActionsTest)
#include "test_new_sale_start.moc"
