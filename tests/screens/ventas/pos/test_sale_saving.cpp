/*
 * Checks what a sale sends when it is stored or invoiced, and what the cashier is told about it.
 * SaleRequestsTest works on a SaleModel alone: it builds the JSON and multipart bodies, runs the
 * checks made before invoicing and compares exact text. SaleSavingTest drives a SaleSaver against
 * the shared bed, where an Editor ties model, lock and saver together and a Told collects messages
 * and routes. The last test there wraps the store and invoice routes with random faults and counts
 * the sales added by each run, using a run number that travels in a request header. Replies and
 * handlers have to be in place before the press that needs them.
 */
#include "core/run_task.h"
#include "pos_products.h"
#include "pos_replies.h"
#include "screens/ventas/pos/sale_edit_lock.h"
#include "screens/ventas/pos/sale_model.h"
#include "screens/ventas/pos/sale_requests.h"
#include "screens/ventas/pos/sale_saver.h"
#include "services/ventas_service.h"
#include "support/fake_backend.h"
#include "support/fake_routes.h"
#include "support/testbed.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <atomic>
#include <random>

using namespace sale_requests;
using namespace std::chrono_literals;

namespace {

// The defaults leave the delivered amount at 0 and points and reference absent. The request
// builders treat absent and given differently, so tests pass only the fields they mean to see
// sent. Method names are read as Latin-1.
Pago savedPago(const char *metodo, double monto, double entregado = 0, std::optional<double> puntos = std::nullopt,
    std::optional<QString> referencia = std::nullopt)
{
    Pago p;
    p.metodo = QString::fromLatin1(metodo);
    p.monto = monto;
    p.montoEntregado = entregado;
    p.puntos = puntos;
    p.referencia = referencia;
    return p;
}

// Only the id is filled in, as the request bodies carry nothing else of the customer.
Cliente savedCliente(qint64 id)
{
    Cliente c;
    c.id = id;
    return c;
}

// Two lines of the demo's products 1 (25.00) and 2 (45.50), untaxed.
void demoCart(SaleModel &model)
{
    // The cart comes to 2 x 25.00 + 45.50 = 95.50. The payments in the tests below are measured
    // against that total: 95.5 covers it, 83.16 leaves 12.34 open. Changing a price here means
    // changing those too.
    model.setItems({ CartItem { product(1, 25), 2, 25, false }, CartItem { product(2, 45.5), 1, 45.5, false } });
}

// Writes each part as one line of text, in the order of the form, so that a whole form can be
// compared at once. For files only the name shows; their bytes need a check of their own.
QStringList formFields(const MultipartForm &form)
{
    QStringList out;
    for (const auto &p : form.parts())
        out << (p.isFile() ? p.name + QStringLiteral(" <file ") + p.fileName + QStringLiteral(">")
                           : p.name + QLatin1Char('=') + QString::fromUtf8(p.value));
    return out;
}

// The messages a saver told, in order, with their tone.
struct Told {
    QList<std::pair<QString, SaleSaver::Tone>> messages;
    QStringList routes;
    // The lambdas keep the address of this Told, so it must stay in place while the saver can
    // still emit. Connect before the first press, or early messages are missed.
    void watch(SaleSaver &saver)
    {
        QObject::connect(&saver, &SaleSaver::message, &saver, [this](const QString &text, SaleSaver::Tone tone) {
            messages.append({ text, tone });
        });
        QObject::connect(&saver, &SaleSaver::navigate, &saver, [this](const QString &route) { routes << route; });
    }
    QStringList texts() const
    {
        QStringList out;
        for (const auto &m : messages)
            out << m.first;
        return out;
    }
    bool has(SaleSaver::Tone tone) const
    {
        return std::any_of(messages.begin(), messages.end(), [tone](const auto &m) { return m.second == tone; });
    }
};

// Answers every question with yes at once, so a press runs through without anybody confirming.
QCoro::Task<bool> yes(QString, QString, QString, QString)
{
    co_return true;
}

// A separate coroutine, so that a confirmer which records its question can be an ordinary lambda
// returning this task. A coroutine lambda would reach its captures through the lambda object,
// which would then have to outlive it.
QCoro::Task<bool> no()
{
    co_return false;
}

// The editor's pieces against the bed's backend.
struct Editor {
    // The order of the members matters: the saver is given raw pointers to the model and the lock,
    // and members are destroyed in reverse, so the saver goes before both.
    std::shared_ptr<VentasService> ventas;
    SaleModel model { SalePolicy::editor() };
    std::unique_ptr<SaleEditLock> lock;
    std::unique_ptr<SaleSaver> saver;
    QStringList lostLock;
    Told told;

    // An id of 0 means the sale is not stored yet and the first save creates it; apartado makes it
    // a layaway.
    Editor(std::shared_ptr<ApiClient> client, qint64 id = 0, bool apartado = false)
        : ventas(std::make_shared<VentasService>(std::move(client)))
    {
        lock = std::make_unique<SaleEditLock>(ventas, id,
            std::make_shared<ManualLockClock>(QDateTime::currentDateTimeUtc()),
            std::make_unique<ManualHeartbeatTimer>());
        // Records the lost-lock message instead of showing it, which keeps it apart from the
        // saver's own messages in told.
        lock->setLostLockPresenter([this](const QString &m) -> QCoro::Task<void> {
            lostLock << m;
            co_return;
        });
        saver = std::make_unique<SaleSaver>(&model, lock.get(), ventas, apartado);
        saver->setConfirmer(yes);
        told.watch(*saver);
    }
};

// Wraps the backend's own handler of an endpoint with a fault.
enum class Fault { None, Refuse500, DropBeforeStoring, DropAfterStoring, LateAfterStoring, Slow };

// The fault is shared and read when a request arrives, so a test can change it between runs
// without adding the route again.
FakeBackend::RouteHandler faulty(std::string method, std::shared_ptr<Fault> fault, std::chrono::milliseconds late)
{
    return [method, fault, late](const FakeBackend::RecordedRequest &request, const std::smatch &match,
               FakeBackend::Store &store) -> std::optional<FakeBackend::ScriptedReply> {
        // Copied once, so one request sees one fault even if the test switches it meanwhile.
        const Fault f = *fault;
        // This refusal and the dropped connection below return before the real handler is called,
        // so nothing is stored.
        if (f == Fault::Refuse500)
            return FakeBackend::json(500, Json { { "message", "Falla interna." } });
        if (f == Fault::DropBeforeStoring) {
            FakeBackend::ScriptedReply drop;
            drop.dropConnection = true;
            return drop;
        }
        // Recorded paths begin with a slash while the route patterns begin with "api/", so the
        // first character is cut off before matching.
        const std::string path = request.path.substr(1);
        for (const auto &route : domainRoutes().routes()) {
            std::smatch m;
            if (route.method != method || !std::regex_match(path, m, route.pattern))
                continue;
            // The real handler does its work first and the fault touches only the answer. That is
            // what separates a sale that was stored but not confirmed from one that was never
            // stored.
            auto reply = route.handler(request, m, store);
            // A handler may decline by returning nothing; the search then goes on to the next
            // matching route.
            if (!reply)
                continue;
            if (f == Fault::DropAfterStoring)
                reply->dropConnection = true;
            if (f == Fault::LateAfterStoring)
                reply->delay = late;
            // With a late value of 600 ms this gives 150 ms: slow enough for a second press to
            // arrive, yet inside a client timeout of 250 ms, which the full delay exceeds.
            if (f == Fault::Slow)
                reply->delay = late / 4;
            return reply;
        }
        // The outer match is not needed, since the loop matches the path again to get the groups
        // for the inner handler.
        Q_UNUSED(match);
        return std::nullopt;
    };
}

// Stamps each request with the run of the test that sent it: a request the
// client gave up on may reach the backend during a later run, and its sale
// belongs to its own run.
class RunStamp : public RequestInterceptor {
public:
    explicit RunStamp(std::shared_ptr<std::atomic<int>> run)
        : m_run(std::move(run))
    {
    }
    QCoro::Task<void> onRequest(ApiRequest &request) override
    {
        // The number is read as the request leaves the client, so a request that arrives late
        // still carries the run that sent it.
        request.setHeader(runHeader, QByteArray::number(m_run->load()));
        co_return;
    }

    static constexpr const char *runHeader = "X-Test-Run";

private:
    // Shared with the test, which changes it between runs while the client keeps the interceptor.
    std::shared_ptr<std::atomic<int>> m_run;
};

} // namespace

// The parts of saving that need no backend: request bodies, reading the id from a reply, receipt
// names and the checks before invoicing. Each test builds its own model, so no state passes
// between them.
class SaleRequestsTest : public QObject {
    Q_OBJECT
private slots:
    void buildsTheSaveMapInItsKeyOrder_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("expected");
        // The expected value is the exact text, so key order and number form count too. An unset
        // table and customer are sent as null, while the token, the seller and the due date are
        // left out altogether.
        QTest::newRow("new sale, nothing optional")
            << false
            << R"({"mesa_id":null,"cliente_id":null,"tipo_documento":"Recibo","tipo_registro":"Venta",)"
               R"("condicion_pago":"Contado","costo_envio":0.0,"propina":0.0,"items":[{"producto_id":1,"cantidad":2,)"
               R"("precio":25.0},{"producto_id":2,"cantidad":1,"precio":45.5}],"pagos":[]})";
        // The points key appears only in the payment that has points, but the reference and
        // receipt are sent as null when missing. The tip of 3.333 goes out as 3.33.
        QTest::newRow("stored layaway with everything")
            << true
            << R"({"edit_lock_token":"tok","solo_actualizar":true,"mesa_id":4,"cliente_id":2,"vendedor_id":9,)"
               R"("tipo_documento":"Factura","tipo_registro":"Apartado","condicion_pago":"Credito",)"
               R"("fecha_vencimiento":"2027-01-31","costo_envio":12.5,"propina":3.33,"items":[{"producto_id":1,)"
               R"("cantidad":2,"precio":25.0},{"producto_id":2,"cantidad":1,"precio":45.5}],"pagos":[{"metodo":)"
               R"("Efectivo","monto":10.0,"monto_entregado":20.0,"referencia":null,"recibo":null},{"metodo":"Puntos",)"
               R"("monto":5.0,"monto_entregado":0.0,"puntos":50.0,"referencia":"R-1","recibo":null}]})";
    }
    void buildsTheSaveMapInItsKeyOrder()
    {
        QFETCH(bool, stored);
        QFETCH(QString, expected);
        SaleModel model(SalePolicy::editor());
        demoCart(model);
        SaveOptions options;
        if (stored) {
            model.setMesaId(4);
            model.seleccionarCliente(savedCliente(2));
            model.setVendedorId(9);
            model.setTipoDocumento(QStringLiteral("Factura"));
            model.setCondicionPago(QStringLiteral("Credito"));
            model.setFechaVencimiento(QDate(2027, 1, 31));
            model.setCostoEnvio(12.5);
            model.setPropina(3.333);
            model.addPago(savedPago("Efectivo", 10, 20));
            model.addPago(savedPago("Puntos", 5, 0, 50, QStringLiteral("R-1")));
            // The first flag produces solo_actualizar and the second turns tipo_registro from
            // "Venta" into "Apartado"; the multipart test sets only the first and gets "Venta".
            options = SaveOptions { QStringLiteral("tok"), true, true };
        }
        QCOMPARE(compact(saveMap(model, options)), expected);
    }

    void buildsTheMultipartFormWithEveryReceipt()
    {
        // The directory is removed with its contents when the test ends, so the receipt must be
        // read while dir is alive.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("foto pago.jpg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("jpeg");
        // Closing writes the buffered bytes to disk; saveForm opens the path on its own and could
        // otherwise find the file empty.
        file.close();

        SaleModel model(SalePolicy::editor());
        demoCart(model);
        model.setCostoEnvio(12.5);
        // The payments cover the ways a receipt can come: bytes without a name, bytes with a name,
        // a path on disk, and none at all. The unnamed one is sent as "recibo_0.bin", after its
        // payment's index.
        model.addPago(savedPago("Efectivo", 10, 0), QByteArray("png-bytes"), std::nullopt);
        model.addPago(savedPago("Puntos", 5, 0, 50), QByteArray("pdf"), QStringLiteral("voucher.pdf"));
        Pago transfer = savedPago("Transferencia", 55.5, 0, std::nullopt, QStringLiteral("T-9"));
        transfer.rutaRecibo = path;
        model.addPago(transfer);
        model.addPago(savedPago("Efectivo", 1, 2));
        QVERIFY(hayComprobantes(model));

        const MultipartForm form = saveForm(model, SaveOptions { QStringLiteral("tok"), true, false });
        // A form has only text, so the values differ from the JSON body: null becomes an empty
        // value, true becomes 1 and amounts have two decimals. A delivered amount of 0 is left out
        // where 2 is sent as 2.00. The files follow all the plain fields and refer to their
        // payment by index.
        QCOMPARE(formFields(form),
            QStringList({ "edit_lock_token=tok", "solo_actualizar=1",
                "mesa_id=", "cliente_id=", "tipo_documento=Recibo", "tipo_registro=Venta", "condicion_pago=Contado",
                "costo_envio=12.50", "propina=0.00", "items[0][producto_id]=1", "items[0][cantidad]=2",
                "items[0][precio]=25.00", "items[1][producto_id]=2", "items[1][cantidad]=1", "items[1][precio]=45.50",
                "pagos[0][metodo]=Efectivo", "pagos[0][monto]=10.00", "pagos[1][metodo]=Puntos", "pagos[1][monto]=5.00",
                "pagos[1][puntos]=50.00", "pagos[2][metodo]=Transferencia", "pagos[2][monto]=55.50",
                "pagos[2][referencia]=T-9", "pagos[3][metodo]=Efectivo", "pagos[3][monto]=1.00",
                "pagos[3][monto_entregado]=2.00", "pagos[0][recibo] <file recibo_0.bin>",
                "pagos[1][recibo] <file voucher.pdf>", "pagos[2][recibo] <file foto pago.jpg>" }));
        // The list above shows file names only, so this proves that the bytes were read from the
        // path.
        QCOMPARE(form.parts().last().value, QByteArray("jpeg"));
    }

    void aReceiptThatCannotBeReadStopsTheFormBeforeSending()
    {
        SaleModel model(SalePolicy::editor());
        demoCart(model);
        Pago p = savedPago("Tarjeta", 10);
        p.rutaRecibo = QStringLiteral("/no/such/dir/recibo.png");
        model.addPago(p);
        // Building the form fails before there is anything to send. Leaving the receipt out
        // quietly would store a payment without its proof.
        QVERIFY_THROWS_EXCEPTION(PlainError, saveForm(model, {}));
    }

    void buildsTheInvoiceMap_data()
    {
        QTest::addColumn<bool>("credito");
        QTest::addColumn<QString>("expected");
        // On credit with no payments the pagos key is missing, not an empty list, and the due date
        // is sent.
        QTest::newRow("credit without payments has no pagos")
            << true
            << R"({"edit_lock_token":"tok","cliente_id":2,"condicion_pago":"Credito","fecha_vencimiento":"2027-01-31"})";
        QTest::newRow("cash: delivered 0 is the amount; card without delivered; blank reference left out")
            << false
            << R"({"edit_lock_token":"tok","cliente_id":2,"condicion_pago":"Contado","pagos":[{"metodo":"Efectivo",)"
               R"("monto":40.0,"monto_entregado":40.0},{"metodo":"Tarjeta","monto":30.5,"referencia":"AB 1"},)"
               R"({"metodo":"Puntos","monto":5.0,"puntos":50.0}]})";
    }
    void buildsTheInvoiceMap()
    {
        QFETCH(bool, credito);
        QFETCH(QString, expected);
        SaleModel model(SalePolicy::editor());
        demoCart(model);
        model.seleccionarCliente(savedCliente(2));
        if (credito) {
            model.setCondicionPago(QStringLiteral("Credito"));
            model.setFechaVencimiento(QDate(2027, 1, 31));
        } else {
            // Cash with 0 delivered is sent as 40.00 delivered, the same as its amount. The
            // reference holds only blanks, so its key is dropped.
            model.addPago(savedPago("Efectivo", 40, 0, std::nullopt, QStringLiteral("   ")));
            // The 100 delivered is ignored because the payment is by card. The reference loses its
            // outer blanks and keeps the inner one: "AB 1".
            model.addPago(savedPago("Tarjeta", 30.5, 100, std::nullopt, QStringLiteral(" AB 1 ")));
            model.addPago(savedPago("Puntos", 5, 0, 50));
        }
        QCOMPARE(compact(invoiceMap(model, QStringLiteral("tok"))), expected);
    }

    void buildsTheNewSaleMap()
    {
        SaleModel model(SalePolicy::newSale());
        demoCart(model);
        model.setPropina(5);
        // This body has notas but carries no payments and no conditions of payment, unlike the
        // editor's save map.
        QCOMPARE(compact(newSaleMap(model)),
            QStringLiteral(R"({"mesa_id":null,"cliente_id":null,"notas":null,"tipo_documento":"Recibo","propina":5.0,)"
                           R"("items":[{"producto_id":1,"cantidad":2,"precio":25.0},{"producto_id":2,"cantidad":1,)"
                           R"("precio":45.5}]})"));
        model.setVendedorId(3);
        model.setMesaId(7);
        // The seller key is absent from the map above and appears only once a seller is set; the
        // table key was already there as null.
        const Json map = newSaleMap(model);
        QCOMPARE(map["vendedor_id"], Json(3));
        QCOMPARE(map["mesa_id"], Json(7));
    }

    void readsTheStoredId_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<qint64>("id"); // -1: none
        // The id at the top wins over the one inside venta, so the answer is 56 and not 1.
        QTest::newRow("top level") << R"({"id": 56, "venta": {"id": 1}})" << qint64(56);
        QTest::newRow("venta as text") << R"({"message": "ok", "venta": {"id": "57"}})" << qint64(57);
        QTest::newRow("data number") << R"({"data": {"id": 58}})" << qint64(58);
        // A null id counts as missing, and the search goes on to venta.
        QTest::newRow("null top falls to venta") << R"({"id": null, "venta": {"id": 59}})" << qint64(59);
        // A list is not searched, even if its first entry has an id. Returning none matters,
        // because a wrong id would lock and invoice another sale.
        QTest::newRow("a list") << R"([{"id": 60}])" << qint64(-1);
        QTest::newRow("unreadable text") << R"({"id": "sesenta"})" << qint64(-1);
        QTest::newRow("no id anywhere") << R"({"message": "Venta creada"})" << qint64(-1);
    }
    void readsTheStoredId()
    {
        QFETCH(QString, reply);
        QFETCH(qint64, id);
        QCOMPARE(extractVentaId(j(reply.toStdString())).value_or(-1), id);
    }

    void shortensReceiptNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        // A long name keeps its first four characters, then four dots, then the extension with its
        // own dot: "comp" + "...." + ".pdf".
        QTest::newRow("long base") << "comprobante_pago.pdf"
                                   << "comp.....pdf";
        QTest::newRow("short") << "recibo.pdf"
                               << "recibo.pdf";
        QTest::newRow("no dot") << "comprobantepago"
                                << "comp....";
        // A dot in first place does not start an extension, so the name is cut like one without a
        // dot, and the leading dot is one of the four characters kept.
        QTest::newRow("leading dot") << ".comprobantes"
                                     << ".com....";
        QTest::newRow("trailing dot") << "comprobantes."
                                      << "comp....";
    }
    void shortensReceiptNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(shortenFilename(name), shown);
        // The folder part mixes both kinds of slash and ends in a backslash; basename has to cut
        // at the last one of either kind.
        QCOMPARE(basename(QStringLiteral("C:\\fotos/a\\") + name), name);
    }

    void checksTheInvoiceInItsOrder_data()
    {
        QTest::addColumn<bool>("lines");
        QTest::addColumn<QString>("condicion");
        QTest::addColumn<bool>("customer");
        QTest::addColumn<double>("paid");
        // The problem expected before the cashier is asked to confirm; empty when there is none.
        QTest::addColumn<QString>("before");
        // The problem expected after confirming. It is compared only when the first check found
        // nothing.
        QTest::addColumn<QString>("after");
        // The cart collects 95.50.
        QTest::newRow("empty cart first") << false << "Credito" << false << 0.0 << carritoVacio << "";
        // The cart has lines now, so the next rule speaks. This row has no payment either, yet
        // credit is asked only for a customer.
        QTest::newRow("credit needs a customer") << true << "Credito" << false << 0.0 << clienteRequerido << "";
        QTest::newRow("cash needs a payment") << true << "Contado" << true << 0.0 << pagoRequerido << "";
        // 95.50 - 83.16 = 12.34. The first check only wants some payment to exist; whether it
        // covers the total is left to the second.
        QTest::newRow("cash short by 12.34")
            << true << "Contado" << true << 83.16 << "" << faltaCubrir + QStringLiteral("L. 12.34");
        QTest::newRow("cash covered") << true << "Contado" << true << 95.5 << ""
                                      << "";
        // Credit refuses payments above the total, here 95.51 against 95.50. The rows below show
        // that the exact total and anything less pass.
        QTest::newRow("credit a cent over") << true << "Credito" << true << 95.51 << "" << pagosExceden;
        QTest::newRow("credit equal") << true << "Credito" << true << 95.5 << ""
                                      << "";
        QTest::newRow("credit below") << true << "Credito" << true << 10.0 << ""
                                      << "";
    }
    void checksTheInvoiceInItsOrder()
    {
        QFETCH(bool, lines);
        QFETCH(QString, condicion);
        QFETCH(bool, customer);
        QFETCH(double, paid);
        QFETCH(QString, before);
        QFETCH(QString, after);
        SaleModel model(SalePolicy::editor());
        if (lines)
            demoCart(model);
        model.setCondicionPago(condicion);
        if (customer)
            model.seleccionarCliente(savedCliente(2));
        if (paid > 0)
            model.addPago(savedPago("Tarjeta", paid));
        QCOMPARE(checkBeforeConfirm(model).value_or(QString()), before);
        // Matches the order of use: the amounts are looked at only once the cart, customer and
        // payment are in place.
        if (before.isEmpty())
            QCOMPARE(checkAfterConfirm(model).value_or(QString()), after);
    }

    void theCashCheckCountsTheGlobalDiscount()
    {
        // Payments that cover the total after a 10 % discount pass: the
        // discount travels inside the prices sent.
        SaleModel model(SalePolicy::editor());
        demoCart(model);
        model.setDescuentoGlobal(0.1);
        // The payment is taken from the model's own total, so it fits to the cent: 95.50 less 10 %
        // is 85.95. Against the undiscounted total it would fall short and the check would fail.
        model.addPago(savedPago("Tarjeta", double(model.totalCobroCents()) / 100.0));
        QVERIFY(!checkAfterConfirm(model));
    }
};

// Presses of the save and invoice buttons, played against the bed. Besides the messages, the tests
// count requests, since the main rule is that one sale is stored once and invoiced once.
class SaleSavingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(bed.signInAs("admin")); }
    void init()
    {
        // Runs before each data row too, so request counts start from zero every time.
        bed.reset();
        pos_replies::scriptLoads(bed);
    }

    void invoicesANewQuickSaleAndOpensItsInvoice()
    {
        pos_replies::scriptSaleWrites(bed, 41);
        Editor e(bed.client);
        demoCart(e.model);
        // 100 is handed over for 95.50; the amount covers the total exactly, so the checks let the
        // invoice through.
        e.model.addPago(savedPago("Efectivo", 95.5, 100));
        runTask(e.saver->facturar());
        QCOMPARE(e.told.texts(), QStringList({ "Venta creada", "Factura generada" }));
        // Stored once, invoiced once under the new sale's lock, the lock given back.
        QCOMPARE(bed.requestsTo("POST", "/api/ventas/store"), 1);
        // The lock can be taken only after the store, because the id 41 comes from the store's
        // reply.
        QCOMPARE(bed.requestsTo("POST", "/api/ventas/41/edit-lock/acquire"), 1);
        const auto invoices = bed.backend.requestsTo("POST", "/api/ventas/facturar/41");
        QCOMPARE(invoices.size(), size_t(1));
        // The invoice must carry the token of the lock just taken, which is how the backend can
        // tell that this editor holds the sale.
        QCOMPARE(invoices[0].json().value_or(Json())["edit_lock_token"], Json("lock-1"));
        QCOMPARE(bed.requestsTo("POST", "/api/ventas/41/edit-lock/release"), 1);
        QCOMPARE(e.told.routes, QStringList({ QStringLiteral("/ventas/factura/41") }));
        QVERIFY(bed.last().json().has_value());
        // Giving the lock back also forgets its token, so no later request can use it.
        QVERIFY(!e.lock->token());
        QCOMPARE(e.model.items().size(), 2); // the editor stays underneath with its cart
    }

    void aFirstSaveTakesTheLockOfTheNewSale()
    {
        pos_replies::scriptSaleWrites(bed, 41);
        Editor e(bed.client);
        demoCart(e.model);
        const auto id = runTask(e.saver->actualizarVenta());
        QCOMPARE(id, std::optional<qint64>(41));
        // The lock was built for id 0 and now works on the stored sale; without that move the next
        // save would create a second sale.
        QCOMPARE(e.lock->ventaIdOperativo(), *id);
        QVERIFY(e.lock->token().has_value());
        QVERIFY(e.lock->tieneLockEdicion());
        // The next save is an update of the same sale, under the lock.
        QCOMPARE(runTask(e.saver->actualizarVenta()), id);
        QCOMPARE(e.told.texts(), QStringList({ "Venta creada", "Venta actualizada" }));
        // The update is the latest request to the path with the new id. Its token must be the one
        // the lock holds now.
        const Json body = *bed.backend.requestsTo("POST", "/api/ventas/update/" + std::to_string(*id)).back().json();
        QCOMPARE(body["edit_lock_token"], Json(e.lock->token()->toStdString()));
    }

    // The editor closes right after the first store, while the new sale's
    // lock is on its way: the grant that arrives is given up at once.
    void closingWhileTheNewSalesLockIsOnItsWayReleasesIt()
    {
        Editor e(bed.client);
        demoCart(e.model);
        bed.reply("POST", "/api/ventas/store", 201, Json { { "id", 77 }, { "message", "ok" } });
        FakeBackend::ScriptedReply slow = FakeBackend::json(
            200, Json { { "lock", { { "token", "t-77" }, { "expires_at", "2999-01-01T00:00:00Z" } } } });
        // The delay opens a gap between the acquire request and its grant, and the close has to
        // fall into that gap.
        slow.delay = 200ms;
        bed.backend.script("POST", "/api/ventas/77/edit-lock/acquire", slow);
        // Started but not awaited, so the test can act while the save is still under way.
        auto saving = e.saver->actualizarVenta();
        // Closing before the acquire was sent would follow a different path, so the test waits
        // until the backend has the request.
        QVERIFY(bed.waitForRequests("POST", "/api/ventas/77/edit-lock/acquire"));
        e.lock->close();
        // The save still reports 77: the sale is stored, whatever becomes of its lock.
        QCOMPARE(runTask(std::move(saving)), std::optional<qint64>(77));
        QVERIFY(bed.waitForSettled("POST", "/api/ventas/77/edit-lock/release"));
        QCOMPARE(bed.requestsTo("POST", "/api/ventas/77/edit-lock/release"), 1);
        // The token given back is the one from the late grant. Dropping that grant without a
        // release would leave the sale locked with no editor holding it.
        QCOMPARE(bed.lastBody(), QStringLiteral(R"({"edit_lock_token":"t-77"})"));
        QVERIFY(!e.lock->token());
    }

    void receiptsPickedBeforeTheFirstSaveAreStored()
    {
        Editor e(bed.client);
        demoCart(e.model);
        e.model.addPago(savedPago("Transferencia", 95.5), QByteArray("img"), QStringLiteral("voucher.png"));
        QVERIFY(runTask(e.saver->actualizarVenta()));
        const auto stores = bed.backend.requestsTo("POST", "/api/ventas/store");
        QCOMPARE(stores.size(), size_t(1));
        const auto &parts = stores[0].parts;
        // The receipt travels as a file part tied to payment 0, with both its name and its bytes
        // unchanged.
        QVERIFY(std::any_of(parts.begin(), parts.end(), [](const auto &p) {
            return p.name == "pagos[0][recibo]" && p.filename == "voucher.png" && p.content == "img";
        }));
    }

    void aConflictOnTheInvoiceShowsTheLostLock()
    {
        pos_replies::scriptSaleWrites(bed, 41);
        Editor e(bed.client);
        demoCart(e.model);
        e.model.addPago(savedPago("Efectivo", 95.5));
        // Only the invoice call is answered with a conflict. Returning nothing for other paths
        // lets the scripted store and lock replies work as usual.
        bed.backend.setHandler([](const FakeBackend::RecordedRequest &r) -> std::optional<FakeBackend::ScriptedReply> {
            if (r.path.rfind("/api/ventas/facturar/", 0) == 0)
                return FakeBackend::json(409, Json { { "message", "La venta está siendo editada por Ana." } });
            return std::nullopt;
        });
        runTask(e.saver->facturar());
        // The bed is shared, so the handler is taken off here and cannot answer for a later test.
        bed.backend.setHandler({});
        // The backend's text goes to the lost-lock presenter and is not repeated as a saver
        // message. The sale itself was stored, hence the single "Venta creada" below.
        QCOMPARE(e.lostLock, QStringList({ "La venta está siendo editada por Ana." }));
        QCOMPARE(e.told.texts(), QStringList({ "Venta creada" }));
        QVERIFY(e.told.routes.isEmpty());
        QCOMPARE(bed.requestsTo("POST", "/api/ventas/facturar/41"), 1);
    }

    // An invoice takes a fiscal number: once "Factura generada" was told,
    // no press of either button sends anything for that sale again.
    void anInvoicedSaleIsNeverSentAgain_data()
    {
        QTest::addColumn<bool>("apartado");
        QTest::addColumn<bool>("invoiceAgain"); // else the save button
        QTest::newRow("sale, invoice again") << false << true;
        QTest::newRow("sale, save") << false << false;
        QTest::newRow("layaway, invoice again") << true << true;
    }
    void anInvoicedSaleIsNeverSentAgain()
    {
        QFETCH(bool, apartado);
        QFETCH(bool, invoiceAgain);
        pos_replies::scriptSaleWrites(bed, 41);
        // The layaway row opens sale 41 as already stored and has to take its lock by hand; the
        // other rows start at 0 and get the lock with the first store.
        Editor e(bed.client, apartado ? 41 : 0, apartado);
        if (apartado)
            QVERIFY(runTask(e.lock->acquire()));
        demoCart(e.model);
        e.model.addPago(savedPago("Efectivo", 95.5, 100));
        runTask(e.saver->facturar());
        QCOMPARE(e.told.routes, QStringList({ QStringLiteral("/ventas/factura/41") }));
        QVERIFY(e.model.facturada());
        // Counts all requests so far. Comparing the same total after the second press catches any
        // call at all, not only stores and invoices.
        const size_t sent = bed.backend.requests().size();

        if (invoiceAgain)
            runTask(e.saver->facturar());
        else
            QVERIFY(!runTask(e.saver->actualizarVenta()));
        QCOMPARE(bed.backend.requests().size(), sent);
        QCOMPARE(bed.requestsTo("POST", "/api/ventas/facturar/41"), 1);
        QCOMPARE(e.told.messages.last().first, yaFacturada(apartado));
        QCOMPARE(e.told.messages.last().second, SaleSaver::Tone::Error);
        // The refusal must not open the invoice a second time.
        QCOMPARE(e.told.routes.size(), 1);
    }

    // A stored sale read back as invoiced is as final as one invoiced here.
    void aSaleReadAsInvoicedIsNeverSent()
    {
        pos_replies::scriptSaleWrites(bed, 41);
        Editor e(bed.client, 41);
        QVERIFY(runTask(e.lock->acquire()));
        StoredSale stored;
        stored.hasLines = true;
        // The line comes to 2 x 25.00 = 50.00 and the payment covers it, so neither an empty cart
        // nor a missing payment can be the reason for refusing; only the invoiced state is left.
        stored.items = { CartItem { product(1, 25), 2, 25, false } };
        stored.pagos = { savedPago("Efectivo", 50) };
        stored.facturada = true;
        e.model.applyStoredSale(stored);
        // Being invoiced closes the sale for writing even though this editor holds its lock.
        QVERIFY(!e.model.mayWrite());
        const size_t sent = bed.backend.requests().size();
        runTask(e.saver->facturar());
        QVERIFY(!runTask(e.saver->actualizarVenta()));
        QCOMPARE(bed.backend.requests().size(), sent);
        QCOMPARE(e.told.texts(), QStringList({ yaFacturada(false), yaFacturada(false) }));
    }

    void aShortCashSaleSendsNothing()
    {
        Editor e(bed.client);
        demoCart(e.model);
        e.model.addPago(savedPago("Efectivo", 83.16));
        runTask(e.saver->facturar());
        // The check runs before the store. Storing first would leave a sale behind for each
        // attempt that then fails to be invoiced.
        QCOMPARE(e.told.texts(), QStringList({ faltaCubrir + QStringLiteral("L. 12.34") }));
        QCOMPARE(bed.requestsTo("POST", "/api/ventas/store"), 0);
    }

    // Invoicing whose store reply names no sale says at once that the sale
    // is stored and not invoiced; nothing further is sent.
    void aStoreReplyWithoutAnIdStopsAndNeverStoresAgain_data()
    {
        QTest::addColumn<bool>("apartado");
        QTest::newRow("sale") << false;
        QTest::newRow("layaway") << true;
    }
    void aStoreReplyWithoutAnIdStopsAndNeverStoresAgain()
    {
        QFETCH(bool, apartado);
        Editor e(bed.client, 0, apartado);
        demoCart(e.model);
        e.model.addPago(savedPago("Efectivo", 95.5));
        // The status says stored, but the reply is a list and no id can be read from it.
        bed.reply("POST", "/api/ventas/store", 201, j(R"([{"ok": true}])"));
        runTask(e.saver->facturar());
        QCOMPARE(e.told.texts(), QStringList({ guardadaSinFacturar(apartado) }));
        QCOMPARE(e.told.messages.last().second, SaleSaver::Tone::Error);
        QCOMPARE(bed.requestsTo("POST", "/api/ventas/store"), 1);
        for (const auto &request : bed.backend.requests())
            QVERIFY2(request.path.find("facturar") == std::string::npos, request.path.c_str());
        // Pressing save now must not store either: the sale exists, and without its id the saver
        // could only create another one. The count stays at 1.
        runTask(e.saver->actualizarVenta());
        QCOMPARE(bed.requestsTo("POST", "/api/ventas/store"), 1);
        QCOMPARE(e.told.messages.last().second, SaleSaver::Tone::Error);
    }

    void aPressWhileSavingSendsNothingMore()
    {
        Editor e(bed.client);
        demoCart(e.model);
        e.model.addPago(savedPago("Efectivo", 95.5));
        FakeBackend::ScriptedReply slow = FakeBackend::json(201, Json { { "id", 900 } });
        slow.delay = 300ms;
        bed.backend.script("POST", "/api/ventas/store", slow);
        QSignalSpy busy(e.saver.get(), &SaleSaver::busyChanged);
        // The save runs up to its first wait and returns, so busy has to be set already, before
        // any reply has come.
        auto first = e.saver->actualizarVenta();
        QVERIFY(e.saver->busy());
        // Both buttons are pressed during the 300 ms. Each task must end at once without a request
        // and without disturbing the first save.
        runTask(e.saver->facturar());
        runTask(e.saver->actualizarVenta());
        QCOMPARE(runTask(std::move(first)), std::optional<qint64>(900));
        QVERIFY(!e.saver->busy());
        QCOMPARE(bed.requestsTo("POST", "/api/ventas/store"), 1);
        // One change to busy and one back. The ignored presses must not emit, or buttons bound to
        // this signal could become usable too early.
        QCOMPARE(busy.size(), 2);
    }

    void anUnknownOutcomeIsToldAndTheCartStays()
    {
        // A client of its own on the same session, so the short timeout does not affect the bed's
        // shared client.
        auto client = ApiClient::create(bed.session.get());
        auto settings = client->settings();
        settings.receiveTimeout = 300ms;
        client->setSettings(settings);
        Editor e(client);
        demoCart(e.model);
        FakeBackend::ScriptedReply late = FakeBackend::json(201, Json { { "id", 901 } });
        // 800 ms is well beyond the 300 ms the client waits, so the client gives up while the
        // backend still answers with a stored sale.
        late.delay = 800ms;
        bed.backend.script("POST", "/api/ventas/store", late);
        QVERIFY(!runTask(e.saver->actualizarVenta()));
        QCOMPARE(e.told.messages.size(), 1);
        QCOMPARE(e.told.messages[0].first, saveUnknown);
        // Neither success nor error: the sale may or may not exist, and the cashier has to be told
        // just that.
        QCOMPARE(e.told.messages[0].second, SaleSaver::Tone::Unknown);
        QCOMPARE(e.model.items().size(), 2);
        // Waits until the late answer has passed. The count after it shows that the client did not
        // repeat the store by itself.
        QTest::qWait(900);
        QCOMPARE(bed.requestsTo("POST", "/api/ventas/store"), 1);

        // The next press asks before a second sale could be stored.
        QStringList asked;
        // Notes the title and answers no, replacing the confirmer that agrees to everything.
        e.saver->setConfirmer([&asked](QString title, QString, QString, QString) {
            asked << title;
            return no();
        });
        QVERIFY(!runTask(e.saver->actualizarVenta()));
        QCOMPARE(asked, QStringList { QStringLiteral("¿Guardar la venta de nuevo?") });
        QCOMPARE(bed.requestsTo("POST", "/api/ventas/store"), 1);
    }

    void theNewSaleIsStoredOnceAndOnlyThenTheCartEmpties_data()
    {
        QTest::addColumn<int>("status"); // 0: no answer in time
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("emptied");
        // The success text is the saver's own and not the reply's message, which is the same in
        // all rows; only the refusal shows the backend's words.
        QTest::newRow("stored") << 201 << "Venta guardada" << true;
        QTest::newRow("refused") << 422 << "La venta debe tener productos." << false;
        QTest::newRow("no answer") << 0 << saveUnknown << false;
    }
    void theNewSaleIsStoredOnceAndOnlyThenTheCartEmpties()
    {
        QFETCH(int, status);
        QFETCH(QString, told);
        QFETCH(bool, emptied);
        auto client = ApiClient::create(bed.session.get());
        // Only the answer that never comes is timed; the others may be slow.
        if (!status) {
            auto settings = client->settings();
            settings.receiveTimeout = 300ms;
            client->setSettings(settings);
        }
        auto ventas = std::make_shared<VentasService>(client);
        SaleModel model(SalePolicy::newSale());
        demoCart(model);
        model.setPropina(5);
        // There is no lock here, so a null pointer is passed; storing a new sale has to work
        // without one.
        SaleSaver saver(&model, nullptr, ventas, false);
        Told t;
        t.watch(saver);
        // The row without an answer is scripted as a normal 201 that comes 800 ms late, past the
        // 300 ms timeout.
        FakeBackend::ScriptedReply reply
            = FakeBackend::json(status ? status : 201, Json { { "message", "La venta debe tener productos." } });
        if (!status)
            reply.delay = 800ms;
        bed.backend.script("POST", "/api/ventas/store", reply);
        runTask(saver.crearVenta());
        QCOMPARE(t.texts(), QStringList({ told }));
        QCOMPARE(model.items().isEmpty(), emptied);
        // The tip stays at 5 in every row, even when the cart is emptied.
        QCOMPARE(model.propina(), 5.0);
        QCOMPARE(t.routes, emptied ? QStringList({ "/ventas" }) : QStringList());
        // Only the unanswered row needs to wait; a repeated store would show up in the count by
        // then.
        QTest::qWait(status ? 0 : 900);
        QCOMPARE(bed.requestsTo("POST", "/api/ventas/store"), 1);
    }

    // Many store-and-invoice runs through random faults and double presses:
    // the sales the backend holds are exactly those the cashier was told
    // were stored, plus at most one for each run told as unknown.
    void faultsNeverLoseOrDoubleASale()
    {
        constexpr int runs = 24;
        auto client = ApiClient::create(bed.session.get());
        auto settings = client->settings();
        settings.receiveTimeout = 250ms;
        client->setSettings(settings);
        auto runNow = std::make_shared<std::atomic<int>>(0);
        client->addInterceptor(std::make_unique<RunStamp>(runNow));
        // The routes keep these two pointers, and the loop writes a new fault into them at the
        // start of each run.
        auto storeFault = std::make_shared<Fault>(Fault::None);
        auto invoiceFault = std::make_shared<Fault>(Fault::None);
        // The store and invoice requests whose work the backend has done: a
        // late or lost answer comes after the work, which is what is counted.
        // A request the client timed out on before the backend read it is
        // worked on later, maybe during another run: the sales are counted
        // by the run that sent them (handlers run under the backend's lock).
        auto worked = std::make_shared<std::atomic<int>>(0);
        auto addedBy = std::make_shared<std::array<std::atomic<int>, runs>>();
        // Wraps a handler and books the sales it adds under the run named in the request's header.
        // It compares the number of sales before and after, so a refused request books 0.
        const auto counted = [worked, addedBy](FakeBackend::RouteHandler handler) -> FakeBackend::RouteHandler {
            return [worked, addedBy, handler](const FakeBackend::RecordedRequest &request, const std::smatch &match,
                       FakeBackend::Store &store) {
                const size_t before = store.list("ventas").size();
                auto reply = handler(request, match, store);
                // A request without the header gives -1 and is booked under no run.
                const int run = std::stoi(request.header(RunStamp::runHeader).value_or("-1"));
                if (run >= 0 && run < runs)
                    (*addedBy)[size_t(run)] += int(store.list("ventas").size() - before);
                // Counted last, after the sales were booked. Once worked equals the number of
                // requests received, the numbers in addedBy are complete.
                ++*worked;
                return reply;
            };
        };
        // Counts the store and invoice requests the backend has recorded, the same two kinds that
        // the wrapped routes work on.
        const auto received = [this] {
            int count = 0;
            for (const auto &r : bed.backend.requests()) {
                if (r.method == "POST"
                    && (r.path == "/api/ventas/store" || r.path.rfind("/api/ventas/facturar/", 0) == 0))
                    ++count;
            }
            return count;
        };
        // Both routes get the same wrapping but separate faults. The 600 ms is above the client's
        // 250 ms timeout, so a late answer ends as an unknown outcome.
        bed.backend.addRoute("POST", R"(api/ventas/store)", counted(faulty("POST", storeFault, 600ms)));
        bed.backend.addRoute("POST", R"(api/ventas/facturar/(\d+))", counted(faulty("POST", invoiceFault, 600ms)));

        // A fixed seed repeats the same faults on each execution with the same standard library.
        // Adding or moving a draw inside the loop shifts everything after it.
        std::mt19937 random(20240305);
        const auto pick = [&random]() {
            // None is listed twice, so on average two of seven draws leave the backend alone.
            static const Fault all[] = { Fault::None, Fault::None, Fault::Refuse500, Fault::DropBeforeStoring,
                Fault::DropAfterStoring, Fault::LateAfterStoring, Fault::Slow };
            return all[std::uniform_int_distribution<int>(0, 6)(random)];
        };
        int toldStored = 0, toldUnknown = 0;
        struct RunOutcome {
            bool stored, unknown;
            QByteArray where;
        };
        std::vector<RunOutcome> outcomes;
        // The rules for one run: at most one sale added; exactly one if the cashier was told it
        // was stored; none if told neither stored nor unknown. QVERIFY2 returns from this lambda
        // only, so callers must ask currentTestFailed and stop themselves.
        const auto check = [](const RunOutcome &o, int added) {
            const QByteArray where = o.where + " added " + QByteArray::number(added);
            QVERIFY2(added <= 1, where);
            if (o.stored)
                QVERIFY2(added == 1, where);
            if (added == 1 && !o.stored)
                QVERIFY2(o.unknown, where + " stored a sale without telling");
            if (!o.stored && !o.unknown)
                QVERIFY2(added == 0, where);
        };
        // The backend may hold sales already, so the totals at the end are taken as a difference
        // from here.
        const size_t start = bed.backend.records("ventas").size();
        for (int run = 0; run < runs; ++run) {
            *runNow = run;
            *storeFault = pick();
            *invoiceFault = pick();
            // Even runs use the editor, which stores and then invoices; odd runs use the new-sale
            // screen, which only stores.
            const bool editor = run % 2 == 0;
            Told told;
            std::unique_ptr<Editor> e;
            std::unique_ptr<SaleModel> newSale;
            std::unique_ptr<SaleSaver> saver;
            SaleModel *model = nullptr;
            if (editor) {
                e = std::make_unique<Editor>(client);
                model = &e->model;
                saver.reset();
            } else {
                newSale = std::make_unique<SaleModel>(SalePolicy::newSale());
                model = newSale.get();
                saver = std::make_unique<SaleSaver>(model, nullptr, std::make_shared<VentasService>(client), false);
                // An Editor connects its own Told when it is built; the bare saver has to be
                // connected here.
                told.watch(*saver);
            }
            demoCart(*model);
            model->addPago(savedPago("Efectivo", 95.5));
            SaleSaver *s = editor ? e->saver.get() : saver.get();
            const bool doublePress = std::uniform_int_distribution<int>(0, 1)(random) == 1;
            // The first press is left running so that the second, if drawn, meets it in flight and
            // must not store again.
            auto first = editor ? s->facturar() : s->crearVenta();
            if (doublePress)
                runTask(editor ? s->facturar() : s->crearVenta());
            runTask(std::move(first));
            // Every request the backend received has done its work.
            QTRY_COMPARE(worked->load(), received());
            const Told &t = editor ? e->told : told;
            // Each screen has its own success text: "Venta creada" in the editor, "Venta guardada"
            // for a new sale.
            const bool stored = t.texts().contains(QStringLiteral("Venta creada"))
                || t.texts().contains(QStringLiteral("Venta guardada"));
            // Can be true together with stored, when the sale was confirmed but the answer to its
            // invoice got lost.
            const bool unknown = t.has(SaleSaver::Tone::Unknown);
            // The text names the run, both faults and the messages told, so a failure can be
            // traced to its case.
            outcomes.push_back({ stored, unknown,
                QByteArray("run ") + QByteArray::number(run) + " faults " + QByteArray::number(int(*storeFault)) + "/"
                    + QByteArray::number(int(*invoiceFault)) + " told "
                    + t.texts().join(QStringLiteral(" | ")).toUtf8() });
            check(outcomes.back(), (*addedBy)[size_t(run)]);
            if (QTest::currentTestFailed())
                return;
            // A failed store never empties the cart.
            if (!stored)
                QCOMPARE(model->items().size(), 2);
            toldStored += stored;
            // A run told as both stored and unknown counts only as stored; counting it twice would
            // loosen the upper bound below.
            toldUnknown += unknown && !stored;
        }
        // The requests that reached the backend after their run was checked.
        QTRY_COMPARE(worked->load(), received());
        for (int run = 0; run < runs; ++run) {
            // Checked again because a request may have been worked on after its own run was
            // judged, and could have added a sale since.
            check(outcomes[size_t(run)], (*addedBy)[size_t(run)]);
            if (QTest::currentTestFailed())
                return;
        }
        const size_t total = bed.backend.records("ventas").size() - start;
        // Fewer sales than were confirmed would mean one was lost; more than confirmed and unknown
        // together would mean one was doubled or stored without telling.
        QVERIFY(total >= size_t(toldStored));
        QVERIFY(total <= size_t(toldStored + toldUnknown));
        QVERIFY(toldUnknown > 0); // the seed drives some runs into unknown outcomes
    }

private:
    // Shared by all the tests of the class, together with its signed-in session, on which some
    // tests build their own client.
    Testbed bed;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(SaleRequestsTest)
MARVA_TEST_MAIN(SaleSavingTest)
#include "test_sale_saving.moc"
