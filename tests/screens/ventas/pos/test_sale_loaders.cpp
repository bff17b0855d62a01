/*
 * Checks how backend replies turn into the state of the sale editor. The first tests feed JSON
 * straight to the readers for company settings, stored sales and sellers, and compare the values
 * that come out. The later ones build a LoadingEditor, script replies on the shared bed, run the
 * loader's coroutines to the end and then look at the model, the lock and the requests the backend
 * recorded. Replies have to be scripted before the load that uses them starts, and a test that
 * took a lock closes it and waits for the release before it ends.
 */
#include "core/run_task.h"
#include "pos_replies.h"
#include "screens/ventas/pos/sale_edit_lock.h"
#include "screens/ventas/pos/sale_loaders.h"
#include "services/clientes_service.h"
#include "services/insumos_service.h"
#include "services/productos_service.h"
#include "services/puntos_service.h"
#include "services/ventas_service.h"
#include "support/testbed.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using namespace pos_loaders;

namespace {

// The model, lock and loader of one editor, wired together over the bed's client. The lock and the
// loader are built on the model's raw pointer, so the model has to exist first; nothing here
// deletes those two directly.
struct LoadingEditor {
    std::unique_ptr<SaleModel> model;
    SaleEditLock *lock = nullptr;
    SaleEditorLoader *loader = nullptr;

    // An id of 0 stands for a sale that is not stored yet. The user id matters for the default
    // seller, which the loader looks up when the sale brings none.
    LoadingEditor(Testbed &bed, qint64 id, std::optional<qint64> userId = 1)
    {
        auto ventas = std::make_shared<VentasService>(bed.client);
        model = std::make_unique<SaleModel>(SalePolicy::editor(), ventas);
        lock = new SaleEditLock(
            ventas, id, std::make_shared<SystemLockClock>(), std::make_unique<ManualHeartbeatTimer>(), model.get());
        // The presenter finishes at once, so a lost lock cannot leave a coroutine waiting for
        // somebody to answer.
        lock->setLostLockPresenter([](const QString &) -> QCoro::Task<void> { return done(); });
        // The lock and the loader share one VentasService, while the other services are made fresh
        // on the same client.
        PosServices services { bed.client, ventas, std::make_shared<ProductosService>(bed.client),
            std::make_shared<ClientesService>(bed.client), std::make_shared<PuntosService>(bed.client),
            std::make_shared<InsumosService>(bed.client) };
        loader = new SaleEditorLoader(model.get(), lock, services, userId, model.get());
    }
    static QCoro::Task<void> done() { co_return; }
};

// Starts from a sale with no customer, lines or payments and swaps in the given lines, so whatever
// a caller sees in the result comes from those lines.
Json saleWith(const char *detalles)
{
    Json venta = j(R"({"id": 3, "cliente": null, "detalles": [], "pagos": []})");
    venta["detalles"] = j(detalles);
    return venta;
}

} // namespace

class SaleLoadersTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once for the class, whereas init runs before each test and each data row. The sign-in
    // therefore has to outlast the resets.
    void initTestCase() { QVERIFY(bed.signInAs("admin")); }
    void init()
    {
        bed.reset();
        pos_replies::scriptLoads(bed);
    }
    void cleanup()
    {
        // Releases sent while a test ended must not reach the next one.
        QTest::qWait(20);
    }

    void companySettings_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("actividad");
        QTest::addColumn<bool>("propinas");
        QTest::addColumn<QString>("modo");
        // Blanks are trimmed from both texts, but only the mode is lower-cased: " Restaurante "
        // keeps its capital, " Inclusivo " becomes "inclusivo".
        QTest::newRow("under empresa")
            << R"({"empresa": {"actividad_economica": " Restaurante ", "propinas_habilitadas": true, "modo_isv": " Inclusivo "}})"
            << "Restaurante" << true << "inclusivo";
        // The number 1 switches tips on just as the JSON true does, and the record may sit under
        // "data" instead of "empresa".
        QTest::newRow("under data")
            << R"({"data": {"actividad_economica": "tienda", "propinas_habilitadas": 1, "modo_isv": "exclusivo"}})"
            << "tienda" << true << "exclusivo";
        // "incluido" is close to "inclusivo" but is not that word, so the mode falls back to
        // "exclusivo". The text "TRUE" counts as on whatever its case.
        QTest::newRow("bare record") << R"({"propinas_habilitadas": "TRUE", "modo_isv": "incluido"})"
                                     << "" << true << "exclusivo";
        QTest::newRow("text 1") << R"({"propinas_habilitadas": "1", "modo_isv": ""})"
                                << "" << true << "exclusivo";
        QTest::newRow("si is not on") << R"({"propinas_habilitadas": "si"})"
                                      << "" << false << "exclusivo";
        QTest::newRow("zero and null") << R"({"propinas_habilitadas": 0, "modo_isv": null})"
                                       << "" << false << "exclusivo";
        // A reply of the wrong shape gives the defaults (no activity, tips off, "exclusivo") and
        // not an error.
        QTest::newRow("not a map") << R"([1, 2])"
                                   << "" << false << "exclusivo";
    }
    void companySettings()
    {
        QFETCH(QString, body);
        QFETCH(QString, actividad);
        QFETCH(bool, propinas);
        QFETCH(QString, modo);
        const CompanySettings s = readCompanySettings(j(body.toStdString()));
        QCOMPARE(s.actividadEconomica, actividad);
        QCOMPARE(s.propinasHabilitadas, propinas);
        QCOMPARE(s.modoIsv, modo);
    }

    void storedShippingAndCombos()
    {
        // A price sent as text is read as a number, and the half cent goes up: 10.125 becomes
        // 10.13.
        const auto one = std::get<StoredSale>(readStoredSale(saleWith(R"([{"es_envio": true, "precio": "10.125"}])")));
        QCOMPARE(one.costoEnvio, 10.13);
        // Each shipping line is rounded before the sum: 10.13 + 5.13 = 15.26. Adding first would
        // give 15.25, which is how this case tells the two orders apart.
        const auto two = std::get<StoredSale>(readStoredSale(
            saleWith(R"([{"es_envio": true, "precio": 10.125}, {"es_envio": true, "precio": "5.125"}])")));
        QCOMPARE(two.costoEnvio, 15.26);
        // Only the JSON true marks a combo line.
        const auto combos = std::get<StoredSale>(readStoredSale(saleWith(R"([
            {"is_combo_line": true, "producto": {"id": 1}, "cantidad": 1, "precio": 0},
            {"is_combo_line": 1, "producto": {"id": 2, "precio": 10}, "cantidad": "2", "precio": "9.999"},
            {"is_combo_line": "true", "producto": {"id": 3}, "cantidad": 3.0, "precio": 1}])")));
        // Three lines go in and two come out. The first is dropped, so index 0 is product 2 and
        // index 1 is product 3.
        QCOMPARE(combos.items.size(), 2);
        // Quantities may come as text ("2") or as a decimal without a fraction (3.0); both end as
        // whole numbers.
        QCOMPARE(combos.items[0].cantidad, 2);
        QCOMPARE(combos.items[0].precio, 10.0);
        QCOMPARE(combos.items[1].cantidad, 3);
        QVERIFY(combos.hasLines);
    }

    void incompleteSalesAreRefused_data()
    {
        // Each row breaks one thing, and that is enough to refuse the whole sale. A partly read
        // sale could otherwise be saved back with lines or payments gone.
        QTest::addColumn<QString>("venta");
        QTest::newRow("line without a product") << R"({"detalles": [{"cantidad": 1, "precio": 5}]})";
        // A quantity must be whole: 1.5 is refused, although 3.0 passes in the combo test above.
        QTest::newRow("half a unit") << R"({"detalles": [{"producto": {"id": 1}, "cantidad": 1.5, "precio": 5}]})";
        QTest::newRow("price is text")
            << R"({"detalles": [{"producto": {"id": 1}, "cantidad": 1, "precio": "cinco"}]})";
        QTest::newRow("payments not a list") << R"({"pagos": {"metodo": "Efectivo"}})";
        // Payments are read more strictly than lines: "10" as text is refused here, while a line
        // may carry its price as "10.125".
        QTest::newRow("payment amount as text") << R"({"pagos": [{"metodo": "Efectivo", "monto": "10"}]})";
        QTest::newRow("lines not a list") << R"({"detalles": "x"})";
        QTest::newRow("not an object") << R"([])";
    }
    void incompleteSalesAreRefused()
    {
        QFETCH(QString, venta);
        const auto read = readStoredSale(j(venta.toStdString()));
        // The reader returns either a StoredSale or a text, and the text is the reason for
        // refusing. Reading the wrong alternative with std::get would throw, so the kind is
        // checked first.
        QVERIFY(std::holds_alternative<QString>(read));
        QCOMPARE(std::get<QString>(read), incompleteSale);
    }

    void dueDateAndSeller()
    {
        const auto bad = std::get<StoredSale>(readStoredSale(
            j(R"({"fecha_vencimiento": "pronto", "vendedor_id": null, "usuario_id": "7", "mesa_id": "x"})")));
        // A due date that cannot be parsed asks for the date to be cleared. A null seller falls
        // through to usuario_id, read from the text "7", and an unreadable table only leaves the
        // table unset; none of these refuses the sale.
        QCOMPARE(bad.due, StoredSale::Due::Clear);
        QCOMPARE(bad.vendedorId.value_or(0), 7);
        QVERIFY(!bad.mesaId);
        // An empty date is not a bad date: it leaves the editor's due date alone (Keep) where
        // "pronto" clears it.
        const auto empty = std::get<StoredSale>(readStoredSale(j(R"({"fecha_vencimiento": ""})")));
        QCOMPARE(empty.due, StoredSale::Due::Keep);
        QVERIFY(!empty.hasLines);
        const auto set = std::get<StoredSale>(readStoredSale(j(R"({"fecha_vencimiento": "2024-04-01T00:00:00Z"})")));
        QCOMPARE(set.fechaVencimiento, QDate(2024, 4, 1));
        // The sale may also come wrapped in "data"; the reader unwraps it before looking for
        // lines.
        const auto wrapped = std::get<StoredSale>(
            readStoredSale(j(R"({"data": {"detalles": [{"producto": {"id": 1}, "cantidad": 1, "precio": 5}]}})")));
        QCOMPARE(wrapped.items.size(), 1);
    }

    void anInvoicedStateIsRead_data()
    {
        QTest::addColumn<QString>("venta");
        QTest::addColumn<bool>("facturada");
        // The state is compared without blanks or case, and a sale with no state counts as not
        // invoiced.
        QTest::newRow("invoiced") << R"({"estado": "Facturada"})" << true;
        QTest::newRow("any case, blanks") << R"({"estado": " facturada "})" << true;
        QTest::newRow("pending") << R"({"estado": "Pendiente"})" << false;
        QTest::newRow("no state") << R"({})" << false;
    }
    void anInvoicedStateIsRead()
    {
        QFETCH(QString, venta);
        QFETCH(bool, facturada);
        QCOMPARE(std::get<StoredSale>(readStoredSale(j(venta.toStdString()))).facturada, facturada);
    }

    void sellerDefault()
    {
        const Json sellers = j(R"([{"usuario_id": 4}, {"usuario_id": 9}])");
        // The signed-in user is chosen when listed (9). Otherwise the first seller is taken, so 5
        // gives 4, and an empty list gives none.
        QCOMPARE(defaultVendedor(sellers, 9).value_or(0), 9);
        QCOMPARE(defaultVendedor(sellers, 5).value_or(0), 4);
        QVERIFY(!defaultVendedor(Json::array(), 5));
        // Seller ids have to be numbers; the text "4" makes the reader return nothing.
        QVERIFY(!readVendedores(j(R"([{"usuario_id": "4"}])")));
    }

    void opensAStoredSaleUnderItsLock()
    {
        pos_replies::scriptLock(bed, 3);
        LoadingEditor e(bed, 3, 1);
        runTask(e.loader->start());
        QCOMPARE(e.model->saleLoad(), SaleModel::SaleLoad::Loaded);
        QVERIFY(e.lock->token());
        QCOMPARE(bed.requestsTo("POST", "/api/ventas/3/edit-lock/acquire"), 1);
        // The lock came before the sale.
        const auto all = bed.backend.requests();
        // Gives the position of the first request to a path, or the total count when there is
        // none. Paths are compared whole, so "/api/ventas/3" does not match the longer lock path.
        const auto at = [&](const std::string &path) {
            return std::find_if(all.begin(), all.end(), [&](const auto &r) { return r.path == path; }) - all.begin();
        };
        QVERIFY(at("/api/ventas/3/edit-lock/acquire") < at("/api/ventas/3"));
        QCOMPARE(e.model->items().size(), 2);
        QCOMPARE(*e.model->clienteId(), 1);
        QCOMPARE(e.model->vendedorId().value_or(0), 2); // the sale's seller, not the signed-in user's
        QCOMPARE(e.model->modoIsv(), QStringLiteral("inclusivo"));
        QVERIFY(e.model->esRestaurante());
        QCOMPARE(e.model->mesaId().value_or(0), 1);
        QCOMPARE(e.model->valorPunto(), 0.5); // the company's points setting
        QVERIFY(!e.loader->productos().isEmpty());
        QVERIFY(e.model->mayWrite());
        // Closing sends the release in the background. Waiting for it here keeps it from being
        // counted in the next test.
        e.lock->close();
        QVERIFY(bed.waitForSettled("POST", "/api/ventas/3/edit-lock/release"));
    }

    void newSaleAsksForNoSaleLockOrSupplies()
    {
        LoadingEditor e(bed, 0, 2);
        runTask(e.loader->start());
        // Looks through everything that was sent, since a stray lock or supplies call could go out
        // at any point of the load.
        for (const auto &request : bed.backend.requests()) {
            QVERIFY2(request.path.find("edit-lock") == std::string::npos, request.path.c_str());
            QVERIFY2(request.path.find("insumos") == std::string::npos, request.path.c_str());
            QVERIFY2(request.path != "/api/ventas/0", request.path.c_str());
        }
        // With no stored sale to say otherwise, the customer is the first of the loaded list and
        // the seller is the signed-in user, 2.
        QCOMPARE(*e.model->clienteId(), e.model->clientes().first().id);
        QCOMPARE(e.model->vendedorId().value_or(0), 2);
        QVERIFY(e.model->mayWrite());
    }

    void aFailedSaleLoadRefusesWritingUntilRetried()
    {
        LoadingEditor e(bed, 3);
        QSignalSpy failed(e.loader, &SaleEditorLoader::saleLoadFailed);
        pos_replies::scriptLock(bed, 3);
        bed.reply("GET", "/api/ventas/3", 500, j(R"({"message": "Base de datos no disponible"})"));
        runTask(e.loader->start());
        // A failed load leaves an empty cart, so writing has to stay refused: saving now would put
        // that empty cart over the stored sale.
        QCOMPARE(e.model->saleLoad(), SaleModel::SaleLoad::Failed);
        QVERIFY(!e.model->mayWrite());
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("Base de datos no disponible"));
        QVERIFY(e.model->items().isEmpty());

        // A second reply for the same path lets the retry succeed. Calling cargarVenta alone is
        // enough; start is not run again.
        bed.reply("GET", "/api/ventas/3", 200, pos_replies::reply("/api/ventas/3"));
        runTask(e.loader->cargarVenta());
        QVERIFY(e.model->mayWrite());
        QCOMPARE(e.model->items().size(), 2);
        e.lock->close();
        QVERIFY(bed.waitForSettled("POST", "/api/ventas/3/edit-lock/release"));
    }

    void oneUnreadableEntryDoesNotEmptyTheLists()
    {
        LoadingEditor e(bed, 0);
        QSignalSpy errors(e.loader, &SaleEditorLoader::errorMessage);
        // Only entries 1 and 3 can be read. The plain text and the id "dos" are skipped, which
        // puts customer 3 at index 1.
        bed.reply("GET", "/api/clientes/clientesPOS", 200,
            j(R"({"clientes": [{"id": 1, "nombre": "A"}, "x", {"id": "dos"}, {"id": 3, "nombre": "C"}]})"));
        bed.reply("GET", "/api/productos/productosPOS", 200,
            j(R"({"productos": [{"id": 5, "nombre": "Café", "precio": 30}, 7, "x"]})"));
        bed.reply("GET", "/api/mesas", 200,
            j(R"({"data": [{"id": 1, "nombre": "M1", "capacidad": 4, "estado": "Libre", "sucursal_id": 1},
                           {"id": "2", "nombre": "M2"}]})"));
        runTask(e.loader->obtenerClientes());
        runTask(e.loader->obtenerProductos());
        runTask(e.loader->obtenerMesas());
        // Skipped entries are passed over silently; the good ones load without an error shown to
        // the user.
        QCOMPARE(errors.count(), 0);
        QCOMPARE(e.model->clientes().size(), 2);
        QCOMPARE(e.model->clientes().at(1).id, 3);
        QCOMPARE(e.loader->productos().size(), 1);
        QCOMPARE(e.loader->mesas().size(), 1);
    }

    void customersReplyWithoutAListChangesNothing()
    {
        LoadingEditor e(bed, 0);
        QSignalSpy errors(e.loader, &SaleEditorLoader::errorMessage);
        // Here the list itself is missing, not one entry of it. The reply is refused as a whole,
        // with one message and the model left as it was.
        bed.reply("GET", "/api/clientes/clientesPOS", 200, j(R"({"clientes": {"id": 1, "nombre": "A"}})"));
        runTask(e.loader->obtenerClientes());
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().first().toString(), QStringLiteral("Error al obtener clientes"));
        QVERIFY(e.model->clientes().isEmpty());
    }

    void onlyTheLatestComboCheckCounts()
    {
        LoadingEditor e(bed, 0);
        Producto p;
        p.id = 5;
        p.precio = 30;
        // The first check answers last, after 300 ms, with a discount of 50. If its late reply
        // were applied, the model would end at 5000 cents instead of 225.
        FakeBackend::ScriptedReply slow = FakeBackend::json(200, j(R"({"combos_applied": [{"discount": 50}]})"));
        slow.delay = 300ms;
        bed.backend.scriptOnce("POST", "/api/pos/check-combos", slow);
        bed.backend.scriptOnce("POST", "/api/pos/check-combos",
            FakeBackend::json(200, j(R"({"combos_applied": [{"discount": "2.25", "name": "Dúo", "times": 1}]})")));
        // Setting the items starts a combo check by itself, and that one takes the slow reply. The
        // wait below makes sure it reached the backend before the second check is sent.
        e.model->setItems({ CartItem { p, 1, 30, false } });
        QVERIFY(bed.waitForRequests("POST", "/api/pos/check-combos"));
        auto latest = e.model->refreshCombos();
        runTask(std::move(latest));
        // Both checks must have settled, and the short wait after lets the client handle the late
        // reply; asserting sooner would pass without testing the race.
        QVERIFY(bed.waitForSettled("POST", "/api/pos/check-combos", 2, 3s));
        QTest::qWait(50);
        QCOMPARE(e.model->comboDiscountCents(), 225);

        // Emptying the cart clears at once and asks nothing.
        bed.reset();
        // The reset has emptied the request record, so the count below covers only what removing
        // the last line causes.
        e.model->remove(0);
        QCOMPARE(e.model->comboDiscountCents(), 0);
        QCOMPARE(bed.requestsTo("POST", "/api/pos/check-combos"), 0);
    }

private:
    // One bed serves all the tests, which is why init resets it and cleanup waits for stragglers.
    Testbed bed;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(SaleLoadersTest)
#include "test_sale_loaders.moc"
