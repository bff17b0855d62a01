/*
 * Drives the invoice view against a scripted backend, recorded printers and a real router, and
 * checks what the user is told, what is sent and what reaches a printer. Harness builds those
 * surroundings and opens a sale through its route; a test then calls an operation or clicks its
 * button, lets the task finish and reads the toast. HeldParts builds the view by hand with gates
 * in its callbacks, so that it can be destroyed halfway through a request. Toasts live in
 * process-wide state, which Harness points at its window and clears again.
 */
#include "core/api_client.h"
#include "core/auth_service.h"
#include "core/client_settings.h"
#include "core/preferences.h"
#include "core/request_log.h"
#include "core/run_task.h"
#include "core/secure_store.h"
#include "data/json_cast.h"
#include "documents/raw_printer_network.h"
#include "pdf_support/pdf_read.h"
#include "screens/ventas/factura_screen.h"
#include "screens/ventas/held_gate.h"
#include "services/ventas_service.h"
#include "support/recording_print_platform.h"
#include "support/testbed.h"
#include "support/toast_text.h"
#include "ui/frames/app_bar.h"
#include "ui/pdf_preview_widget.h"
#include "ui/router.h"
#include "ui/toast_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The three sales differ on purpose. 412 has a product line, a billable line without a product (2
// x 25 + 10 = 60) and one cash payment. 413 has its document type in lower case, a combo line, a
// shipping line and a Saldo payment, so it has nothing for the kitchen and cannot be adjusted. 414
// has no document type, no lines and no payments. Changing a value here affects tests far below.
const char *salesFixture = R"([
  {"id": 412, "tipo_documento": "Factura", "numero_factura": "000-001-01-00000412", "estado": "Facturada",
   "fecha": "2024-03-05T20:07:00Z", "subtotal": 60, "total": 60, "propina": 0, "cliente_id": 2,
   "cliente": {"id": 2, "nombre": "María López"},
   "detalles": [
     {"id": 1, "producto_id": 1, "producto": {"id": 1, "nombre": "Café americano"}, "cantidad": 2, "precio": 25},
     {"id": 2, "producto_id": null, "facturable": {"nombre": "Servicio"}, "cantidad": 1, "precio": 10}],
   "pagos": [{"id": 7, "metodo": "Efectivo", "monto": 60, "monto_entregado": null}]},
  {"id": 413, "tipo_documento": "factura", "estado": "Facturada", "subtotal": 50, "total": 50, "cliente_id": null,
   "detalles": [
     {"id": 3, "producto_id": 5, "producto": {"nombre": "Combo"}, "cantidad": 1, "precio": 0, "is_combo_line": "1"},
     {"id": 4, "producto_id": null, "cantidad": 1, "precio": 50, "es_envio": 1}],
   "pagos": [{"id": 8, "metodo": "Efectivo", "monto": 45}, {"id": 9, "metodo": "Saldo", "monto": 5}]},
  {"id": 414, "estado": "Facturada", "subtotal": 0, "total": 0, "detalles": [], "pagos": []}
])";

// The company that heads the invoice documents, as the backend sends it along with a sale.
const char *empresaFixture = R"({"id": 1, "nombre": "Restaurante La Ceiba",
  "razon_social": "Inversiones La Ceiba S. de R.L.", "nombre_comercial": "Restaurante La Ceiba",
  "direccion": "Barrio El Centro, Avenida Cervantes, Tegucigalpa", "telefono": "2237-1000", "email": "info@demo.test",
  "rtn": "08019015123456", "sitio_web": null, "logo": "", "logo_light": "", "logo_ticket": "",
  "representante_legal": "Ana Martínez", "actividad_economica": "restaurante", "propinas_habilitadas": true,
  "venta_rapida": true, "modo_isv": "inclusivo"})";

// Permissions hang on the role, not on the user. The explicit Json::array around the role matters:
// it keeps a list with one object in it, where plain braces could be taken for something else by
// the JSON library's initializer rules.
Json userRecord(int id, const char *role, const QStringList &permissions)
{
    Json permisos = Json::array();
    for (const QString &p : permissions)
        permisos.push_back(Json { { "nombre", p.toStdString() } });
    return Json { { "id", id }, { "nombre", "Prueba" }, { "name", "Prueba" },
        { "roles", Json::array({ { { "nombre", role }, { "permisos", permisos } } }) } };
}

// May adjust payments through the permission but does not have the Admin role, so the view offers
// no reversal.
Json supervisorRecord()
{
    return userRecord(20, "Supervisor", { "ventas.ver", "ventas.ajuste" });
}

// Has both the Admin role and the adjustment permission, which makes it the login for tests that
// need both restricted actions at once.
Json jefeRecord()
{
    return userRecord(21, "Admin", { "ventas.ver", "ventas.ajuste" });
}

// The default flag is on unless told otherwise, because the print tests expect the job to go to
// the default printer. The sale ticket test lists a non-default "Otra" first to show that position
// in the list does not decide.
SystemPrinter printerNamed(const QString &name, bool isDefault = true)
{
    SystemPrinter p;
    p.name = name;
    p.isDefault = isDefault;
    return p;
}

// Lets a table column of plain text express "no failure": empty text becomes nullopt, and other
// text is wrapped as it is.
std::optional<QString> optionalText(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

// Plain is also the answer when no toast is showing, so a comparison with Plain does not prove
// that one appeared; the text has to be checked as well.
ToastKind toastKind()
{
    const auto snapshot = ToastService::current();
    return snapshot ? snapshot->kind : ToastKind::Plain;
}

// How long a sale's view and its two rendered previews may take on a busy
// machine with the sanitizers; a wait ends as soon as they are there.
constexpr int loadCeilingMs = 30000;

// A network thermal printer on the loopback interface: keeps what every
// connection sent.
class LoopbackPrinter : public QObject {
public:
    LoopbackPrinter()
    {
        // No port is given, so the system picks a free one and port() reports it. A fixed number
        // could collide with another test or a real service.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may cover several waiting sockets, so the queue is drained
            // until it returns null.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // The position is fixed when the connection arrives, so bytes of overlapping
                // connections stay apart and the tickets keep their order. The read handler
                // captures the index and not a reference, because appending a later ticket can
                // move the list's storage.
                const int index = tickets.size();
                tickets.append(QByteArray());
                connect(socket, &QTcpSocket::readyRead, this,
                    [this, socket, index] { tickets[index] += socket->readAll(); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    int port() const { return m_server.serverPort(); }
    QList<QByteArray> tickets;

private:
    QTcpServer m_server;
};

// Asks the system for a free port and gives it back on return, when the local server is destroyed.
// A connection to it is then refused straight away, so a failure test need not sit out a timeout.
int closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

struct QueueCall {
    QByteArray bytes;
    QString title;
    QString printer;
};

// The program in small around one invoice view: the fake backend answering
// the sales above as scripted replies, a session for one user, the router,
// the recording print platform, a recording print queue and the window that
// holds the messages.
struct Harness : Testbed {
    std::shared_ptr<VentasService> ventas;
    // Another name for the base's print member, so the tests and the view work with the same
    // recorder.
    std::shared_ptr<RecordingPrintPlatform> &platform = print;
    std::unique_ptr<Router> router;
    std::unique_ptr<QWidget> window;
    QTemporaryDir folder;
    QList<QueueCall> queueCalls;
    // Read at the moment a job is queued, so a test may set it at any point before the print it
    // should fail.
    std::optional<QString> queueFailure;
    // Holds one port for each network send that was started, including sends that fail, so its
    // size counts attempts.
    QList<qint64> networkPorts;

    explicit Harness(const std::string &login = "admin", QSize size = QSize(1200, 1000))
    {
        // The order matters: the backend has to run before anything can sign in, and the two extra
        // users must exist before signInAs, which may be given either name. The other logins used
        // below, admin and cajero, are not added here and have to come from the base.
        start();
        scriptSales();
        backend.addUser("supervisor", "super123", supervisorRecord(), "demo");
        backend.addUser("jefe", "jefe123", jefeRecord(), "demo");
        signInAs(login);
        ventas = std::make_shared<VentasService>(client);
        router = std::make_unique<Router>(session.get(), prefs);

        QList<Route> routes;
        Route factura;
        factura.pattern = QStringLiteral("/ventas/factura/:id");
        factura.guard = RouteGuard::none();
        factura.shell = false;
        factura.intParams = { QStringLiteral("id") };
        // Runs when the route is entered and fills the dependencies anew from the harness's
        // members. It captures this, so the harness has to outlive the router, which it owns.
        factura.builder = [this](const RouteState &state, PageContext &context) -> QWidget * {
            FacturaScreenDeps deps;
            deps.ventas = ventas;
            deps.session = context.session;
            deps.nav = context.router;
            deps.prefs = prefs;
            deps.platform = platform;
            deps.documentsFolder = folder.path();
            // Notes the port and then really sends with the program's own function and a limit of
            // ten seconds, so a LoopbackPrinter receives true network traffic. The lambda is no
            // coroutine itself: it returns the callee's task, so its capture is not needed once it
            // has returned.
            deps.transports.network = [this](QString host, int port, QByteArray bytes) -> QCoro::Task<void> {
                networkPorts.append(port);
                return sendEscPosBytesToNetworkPrinter(std::move(host), port, std::move(bytes), 10000ms);
            };
            // A coroutine lambda, which is sound here because it captures nothing and its
            // parameter is copied into the coroutine frame. The bytes name the sale, as in
            // "ruta-412", so a test can recognise them in the print dialog.
            deps.rutaDeliveryPdf = [](qint64 ventaId) -> QCoro::Task<QByteArray> {
                co_return QByteArray("ruta-") + QByteArray::number(ventaId);
            };
            deps.transports.queue = [this](QByteArray bytes, QString title, QString printer) -> QCoro::Task<void> {
                return recordQueue(std::move(bytes), std::move(title), std::move(printer));
            };
            return new FacturaScreen(state.intParam(QStringLiteral("id")).value_or(0), std::move(deps));
        };
        routes.append(factura);
        // Places the view leads to: the POS after a reversal, and the sales list when a test
        // leaves the invoice. A label showing the pattern is enough, since the tests look at the
        // router's location and state.
        for (const QString &pattern : { QStringLiteral("/ventas"), QStringLiteral("/ventas/pos") }) {
            Route r;
            r.pattern = pattern;
            r.guard = RouteGuard::none();
            r.shell = false;
            // The pattern is captured by value. The loop runs over a temporary list, and the
            // builder is called long after that list is gone.
            r.builder = [pattern](const RouteState &, PageContext &) { return new QLabel(pattern); };
            routes.append(r);
        }
        router->setRoutes(routes);

        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // Adding the router's view to the layout makes it a child of the window, which then owns
        // it; the destructor's order depends on this.
        layout->addWidget(router->view());
        window->resize(size);
        ToastService::setMessengerHost(window.get());
        window->show();
    }

    ~Harness()
    {
        // The message host is global and points at the window, so it is cleared before the window
        // dies; otherwise a later toast would reach a destroyed widget. The window goes before the
        // router because the pages inside it hold a plain pointer to the router.
        ToastService::dismiss();
        ToastService::setMessengerHost(nullptr);
        window.reset();
        router.reset();
    }

    // What the view reads and writes, as the backend answers it: each sale
    // above with its company, the reversal's password check and
    // cancellation, and the payment adjustment.
    void scriptSales()
    {
        // The retry test calls this a second time, because clearScripts drops these replies
        // together with the failing one. The write replies below exist for sale 412 alone, so a
        // test that changes a sale has to use that one.
        for (const Json &sale : j(salesFixture))
            reply("GET", "/api/ventas/factura/" + std::to_string(sale["id"].get<long long>()), 200,
                Json { { "empresa", j(empresaFixture) }, { "venta", sale } });
        reply("POST", "/api/auth/verify-password", 200, Json { { "valid", true } });
        reply("POST", "/api/ventas/412/anular", 200,
            Json { { "message", "Venta anulada" }, { "venta", { { "id", 412 }, { "estado", "Anulada" } } } });
        reply("POST", "/api/ventas/ajuste/412", 200, Json { { "message", "Pagos ajustados" } });
    }

    // A member coroutine rather than a coroutine lambda: the parameters and this are kept in the
    // coroutine frame, whereas a lambda's captures would live in the view's copy of the callback
    // and disappear with it.
    QCoro::Task<void> recordQueue(QByteArray bytes, QString title, QString printer)
    {
        // Recorded before the failure is thrown, so a refused job still shows up. The "raw
        // refused" rows rely on this when they expect one queue call next to the fallback or the
        // error.
        queueCalls.append({ bytes, title, printer });
        if (queueFailure)
            throw PlainError(*queueFailure);
        co_return;
    }

    // Opens the view of a sale and waits until it has loaded (or failed).
    FacturaScreen *open(qint64 id)
    {
        runTask(router->go(QStringLiteral("/ventas/factura/") + QString::number(id)));
        // The cast gives null when the route led to some other page, and the tests check for that.
        auto *screen = qobject_cast<FacturaScreen *>(router->currentPage());
        // The outcome of the wait is dropped on purpose. After a timeout the screen is returned
        // while still loading, and the caller's own check of the state is what fails.
        if (screen)
            (void)QTest::qWaitFor([screen] { return !screen->isLoading(); }, loadCeilingMs);
        return screen;
    }

    // Opens it and waits for both previews.
    FacturaScreen *openLoaded(qint64 id)
    {
        FacturaScreen *screen = open(id);
        // A failed load also gives null, so one QVERIFY(screen) in a test covers both a wrong page
        // and a sale that did not load. Tests about failed loads use open() instead.
        if (!screen || !screen->isLoaded())
            return nullptr;
        (void)QTest::qWaitFor(
            [screen] {
                return screen->printPreview()->state() == PdfPreviewWidget::State::Ready
                    && screen->pdfPreview()->state() == PdfPreviewWidget::State::Ready;
            },
            loadCeilingMs);
        return screen;
    }

    // Writes all three settings each time, so an argument left out resets its setting to no
    // address, 9100 or no automatic kitchen ticket. The tests call it before the view is opened,
    // so that the stored values are in place when the view reads them.
    void setPrinter(const QString &ip = QString(), int port = 9100, bool autoKitchen = false)
    {
        prefs->setString(QStringLiteral("printer.pos.ip"), ip);
        prefs->setInt(QStringLiteral("printer.pos.port"), port);
        prefs->setBool(QStringLiteral("doc_print_auto_kitchen_ticket"), autoKitchen);
    }
};

// A null dialog is passed on as null instead of being dereferenced. The result is also null when
// no descendant has both that type and that object name.
template<typename T> T *dialogChild(QDialog *dialog, const QString &name)
{
    return dialog ? dialog->findChild<T *>(name) : nullptr;
}

// Searches the whole subtree and matches the visible text exactly, so renaming a button breaks the
// tests that click it. Null means that there is no such button.
QPushButton *buttonIn(QWidget *parent, const QString &text)
{
    for (QPushButton *button : parent->findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Qt takes plain function pointers for the message handler and the category filter, so what they
// share has to live at namespace scope instead of in a capture.
QStringList logLines;
QtMessageHandler previousHandler = nullptr;
QLoggingCategory::CategoryFilter previousFilter = nullptr;
// Turns the request log on whatever the environment's logging rules say.
void enableHttpLog(QLoggingCategory *category)
{
    // An earlier filter, if there is one, goes first so that other categories keep their settings.
    // The override has to come after it, since the earlier filter could otherwise turn the request
    // log off again.
    if (previousFilter)
        previousFilter(category);
    if (qstrcmp(category->categoryName(), "marva.http") == 0)
        category->setEnabled(QtDebugMsg, true);
}
// Moves the request log's messages into logLines and keeps them out of the normal output; other
// messages go on to the handler that was there before. The category may be null, and it is
// compared by content because equal names need not share an address.
void captureLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QByteArray(context.category) == "marva.http") {
        logLines << message;
        return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

// Ends with no logo once the gate opens, so the documents are then drawn without one. As a free
// function it has its own copy of the gate pointer in the coroutine frame and needs nothing from
// the view that called it.
QCoro::Task<std::optional<QImage>> logoAfter(HeldGate *gate)
{
    co_await passGate(gate);
    co_return std::nullopt;
}

// The sale's id is copied into the frame, so the bytes can still be made after the view that asked
// for them has been deleted.
QCoro::Task<QByteArray> rutaAfter(HeldGate *gate, qint64 ventaId)
{
    co_await passGate(gate);
    co_return QByteArray("ruta-") + QByteArray::number(ventaId);
}

// An invoice view made outside the router, whose logo, raw queue, network
// printer and route sheet each wait at a gate of the test.
struct HeldParts {
    HeldGate logo;
    HeldGate queue;
    HeldGate network;
    HeldGate ruta;
    // Both counters go up before the wait at the gate, so they count jobs that were handed over,
    // whether or not they have finished.
    int queued = 0;
    int networkSends = 0;

    // Sets up the same surroundings as the route does, apart from the callbacks, and returns at
    // once: the sale is still loading, and the caller has to wait for it. The HeldParts object
    // must outlive the tasks, because the transports and gates are reached through it.
    FacturaScreen *open(Harness &h, qint64 id)
    {
        FacturaScreenDeps deps;
        deps.ventas = h.ventas;
        deps.session = h.session.get();
        deps.nav = h.router.get();
        deps.prefs = h.prefs;
        deps.platform = h.platform;
        deps.documentsFolder = h.folder.path();
        // Captures only pointers to the test's parts: the calls hand back
        // tasks of free functions, so nothing lives in the view's copy.
        deps.loadLogo = [gate = &logo](Json) { return logoAfter(gate); };
        deps.rutaDeliveryPdf = [gate = &ruta](qint64 ventaId) { return rutaAfter(gate, ventaId); };
        deps.transports.queue = [this](QByteArray, QString, QString) {
            ++queued;
            // The task handed back is the gate's own wait, so to the view the job counts as done
            // when the test opens the gate.
            return passGate(&queue);
        };
        deps.transports.network = [this](QString, int, QByteArray) {
            ++networkSends;
            return passGate(&network);
        };
        // The window becomes the parent, but the router knows nothing of this view. The test can
        // therefore delete it directly and still expect the router's location to stay the same.
        return new FacturaScreen(id, std::move(deps), h.window.get());
    }

    // Opens gates at which nothing is waiting as well, so a test can call it without knowing which
    // one its request reached.
    void openAll()
    {
        for (HeldGate *gate : { &logo, &queue, &network, &ruta })
            gate->open();
    }
};
} // namespace

class FacturaScreenTest : public QObject {
    Q_OBJECT

private slots:
    // Sixty seconds keep a message on screen long enough to be read on a slow machine; with a
    // short duration it could vanish before the comparison.
    void initTestCase() { ToastService::setDisplayDuration(60s); }

    void layoutArithmetic()
    {
        using namespace factura_layout;
        // 900 is the first desktop width. The tests of the action buttons and of the options menu
        // use windows 900 and 899 wide to stand on either side of it.
        QVERIFY(isDesktop(900));
        QVERIFY(!isDesktop(899));
        // On a desktop the height follows the window between two ends: 500 gives 420 and 1200
        // gives 860, while 1000 lands between them at 780. A narrow window gets 360 even when it
        // is 1200 high.
        QCOMPARE(previewHeight(true, 1000), 780);
        QCOMPARE(previewHeight(true, 500), 420);
        QCOMPARE(previewHeight(true, 1200), 860);
        QCOMPARE(previewHeight(false, 1200), 360);
        const auto wide = arrangePreviews(true, 700);
        QVERIFY(wide.sideBySide);
        // Two cards of 345 leave 10 of the 700 for the gap. At 1000 the cards stop growing at 350,
        // and with the gap of 12 the pair takes 712, so the remaining width stays free.
        QCOMPARE(wide.cardMaxWidth, 345);
        const auto wider = arrangePreviews(true, 1000);
        QCOMPARE(wider.gap, 12);
        QCOMPARE(wider.cardMaxWidth, 350);
        const auto stacked = arrangePreviews(true, 600);
        QVERIFY(!stacked.sideBySide);
        QCOMPARE(stacked.cardMaxWidth, 390);
        // A stacked card is held to 390 when 600 is available but takes the full width at 400.
        QCOMPARE(arrangePreviews(true, 400).cardMaxWidth, 400);
        // A width of 800 would be enough for two columns on a desktop, as 700 already is, so here
        // it is the narrow window that forces the stack.
        QVERIFY(!arrangePreviews(false, 800).sideBySide);
    }

    void loadsTheSaleWithItsTitleAndTwoPreviews_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("title");
        // The title depends on the exact spelling "Factura". Lower case and a missing type both
        // fall back to "Comprobante", unlike payment methods, which are recognised in any case.
        QTest::newRow("Factura") << qint64(412) << "Factura #412";
        QTest::newRow("lower case factura") << qint64(413) << "Comprobante #413";
        QTest::newRow("no document type") << qint64(414) << "Comprobante #414";
    }
    void loadsTheSaleWithItsTitleAndTwoPreviews()
    {
        QFETCH(qint64, id);
        QFETCH(QString, title);
        Harness h;
        FacturaScreen *screen = h.openLoaded(id);
        QVERIFY(screen);
        QVERIFY(screen->appBar()->isVisible());
        QCOMPARE(screen->appBar()->title(), title);
        // Opening the view must cost one request; a second one would mean that the sale is loaded
        // twice.
        QCOMPARE(h.requestsTo("GET", "/api/ventas/factura/" + std::to_string(id)), 1);
        QCOMPARE(screen->printPreview()->pageCount(), 1);
        QCOMPARE(screen->pdfPreview()->pageCount(), 1);
        QCOMPARE(screen->printPreview()->documentName(), QStringLiteral("factura_%1.pdf").arg(id));
        // Reads the text back from the rendered PDF, so the heading on paper is checked against
        // the same rule as the title on screen.
        const QString printed = pdftest::pdfPlainText(screen->printPreview()->pdf());
        QVERIFY2(printed.contains(id == 412 ? "FACTURA" : "COMPROBANTE DE VENTA"), qPrintable(printed));
    }

    void failedLoadOffersRetry()
    {
        Harness h;
        // Scripted after the harness has set up its normal replies and before the view opens, so
        // the first load meets the error.
        h.backend.script("GET", "/api/ventas/factura/412", FakeBackend::json(500, Json { { "message", "caído" } }));
        FacturaScreen *screen = h.open(412);
        QVERIFY(screen && screen->hasFailed());
        auto *failure = screen->findChild<QLabel *>(QStringLiteral("failureText"));
        QVERIFY(failure && failure->isVisible());
        QCOMPARE(failure->text(), QStringLiteral("No se pudo cargar la factura"));

        // Removes the error together with the standing replies, so these have to be put back
        // before the retry is clicked; otherwise the second load would find no answer.
        h.backend.clearScripts();
        h.scriptSales();
        auto *retry = screen->findChild<QPushButton *>(QStringLiteral("retryButton"));
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY(screen->isLoaded());
        QVERIFY(!failure->isVisible());
    }

    void replyShapesDecideTheState_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("loaded");
        // Status 200 alone does not make a load succeed. A reply without a sale fails, and so does
        // a company of the wrong type, while a company that is absent is accepted and read as
        // null.
        QTest::newRow("no venta") << R"({"empresa": {}})" << false;
        QTest::newRow("empresa not an object") << R"({"venta": {"id": 412}, "empresa": "x"})" << false;
        QTest::newRow("no empresa") << R"({"venta": {"id": 412, "tipo_documento": "Factura"}})" << true;
    }
    void replyShapesDecideTheState()
    {
        QFETCH(QString, reply);
        QFETCH(bool, loaded);
        Harness h;
        h.backend.script("GET", "/api/ventas/factura/412", FakeBackend::json(200, j(reply.toStdString())));
        FacturaScreen *screen = h.open(412);
        QVERIFY(screen);
        QCOMPARE(screen->isLoaded(), loaded);
        if (loaded) {
            QVERIFY(screen->empresa().is_null());
            // The document still has to render with no company and with a sale that carries
            // nothing but an id and a type.
            QTRY_COMPARE(screen->pdfPreview()->state(), PdfPreviewWidget::State::Ready);
        }
    }

    void actionsFollowThePermissions_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("last");
        // Eight actions are open to everyone. The adjustment permission adds one and the Admin
        // role adds another, so 8 + 1 + 1 = 10 for a user with both. The reversal stands last
        // whenever it is offered.
        QTest::newRow("neither") << "cajero" << 8 << "Compartir PDF";
        QTest::newRow("ventas.ajuste only") << "supervisor" << 9 << "Ajustar pagos";
        QTest::newRow("Admin only") << "admin" << 9 << "Revertir venta";
        QTest::newRow("Admin with ventas.ajuste") << "jefe" << 10 << "Revertir venta";
    }
    void actionsFollowThePermissions()
    {
        QFETCH(QString, login);
        QFETCH(int, count);
        QFETCH(QString, last);
        Harness h(login.toStdString(), QSize(900, 800));
        FacturaScreen *screen = h.openLoaded(412);
        QVERIFY(screen);
        QStringList labels;
        // Hidden buttons are filtered out, so an action may either be missing or exist unseen; the
        // counts hold in both cases.
        for (QPushButton *button : screen->findChildren<QPushButton *>()) {
            if (button->objectName().startsWith(QStringLiteral("action:")) && button->isVisible())
                labels << button->text();
        }
        QCOMPARE(labels.size(), count);
        QCOMPARE(labels.first(), QStringLiteral("Guía de ruta (delivery)"));
        QCOMPARE(labels.last(), last);
        QVERIFY(!screen->findChild<QToolButton *>(QStringLiteral("optionsMenuButton")));

        // Without the right, calling the operation does nothing.
        if (!labels.contains(QStringLiteral("Revertir venta"))) {
            // The right is checked inside the operation as well as when the button is shown. The
            // task has to end by itself here, since no dialog may open that would wait for an
            // answer.
            runTask(screen->revertirVenta());
            QVERIFY(!screen->findChild<QDialog *>(QStringLiteral("revertirDialog")));
        }
        if (!labels.contains(QStringLiteral("Ajustar pagos"))) {
            runTask(screen->openAjustePagosDialog());
            QVERIFY(!screen->findChild<QDialog *>(QStringLiteral("ajustePagosDialog")));
        }
    }

    void narrowWindowOffersTheActionsInAMenu()
    {
        // One pixel below the desktop limit, which replaces the row of buttons by a single menu.
        Harness h("admin", QSize(899, 700));
        FacturaScreen *screen = h.openLoaded(412);
        QVERIFY(screen);
        auto *menuButton = screen->findChild<QToolButton *>(QStringLiteral("optionsMenuButton"));
        QVERIFY(menuButton && menuButton->isVisible());
        QCOMPARE(menuButton->text(), QStringLiteral("Opciones de factura"));
        QStringList entries;
        for (QAction *action : menuButton->menu()->actions())
            entries << action->text();
        // The same nine actions that an Admin without the adjustment permission gets as buttons in
        // a wide window.
        QCOMPARE(entries.size(), 9);
        QCOMPARE(entries.at(3), QStringLiteral("Imprimir POS"));
        // Narrow previews are 360 high and stacked.
        QCOMPARE(screen->printPreview()->height() > 300, true);
        auto *panel = screen->findChild<QWidget *>(QStringLiteral("previewsPanel"));
        // The first preview alone takes 360, so a second card starting below that proves that the
        // two are stacked and not side by side.
        QVERIFY(panel->findChild<QWidget *>(QStringLiteral("pdfCard"))->y() > 360);

        // Choosing an entry runs its action.
        h.platform->setPrinters({});
        menuButton->menu()->actions().at(3)->trigger();
        QTRY_COMPARE(h.platform->dialogs().size(), 1);
        // The dialog is named after the document, the job keeps its name.
        QCOMPARE(h.platform->dialogs().first().title, QStringLiteral("Ticket de venta #412"));
        QCOMPARE(h.platform->dialogs().first().jobName, QStringLiteral("Document"));
    }

    void printPosEndsInItsOutcomeMessage_data()
    {
        // The rows walk the order of attempts. A receipt printer gets a raw job, a refused raw job
        // is followed by the PDF to the same printer, an office printer gets the PDF at once, and
        // a print that throws ends in the dialog. The three numbers after the queue titles are
        // direct prints, pages of the first print and dialogs.
        QTest::addColumn<QString>("printer");
        QTest::addColumn<bool>("autoKitchen");
        QTest::addColumn<QString>("queueFailure");
        QTest::addColumn<bool>("printResult");
        QTest::addColumn<QString>("printFailure");
        QTest::addColumn<QStringList>("queueTitles");
        QTest::addColumn<int>("prints");
        QTest::addColumn<int>("printedPages");
        QTest::addColumn<int>("dialogs");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("kind");

        // Kept as int so that the table column can hold it without registering ToastKind as a
        // metatype.
        const int ok = int(ToastKind::Success), err = int(ToastKind::Error);
        QTest::newRow("receipt printer: raw")
            << "EPSON TM-T20" << false << "" << true << "" << QStringList { "Factura POS #412" } << 0 << 0 << 0
            << "Ticket POS enviado: EPSON TM-T20" << ok;
        // For a raw printer the kitchen ticket is a second job with its own title, and the message
        // still speaks of the sale ticket alone.
        QTest::newRow("raw with the automatic kitchen ticket")
            << "EPSON TM-T20" << true << "" << true << "" << QStringList { "Factura POS #412", "Ticket Cocina #412" }
            << 0 << 0 << 0 << "Ticket POS enviado: EPSON TM-T20" << ok;
        QTest::newRow("raw refused: PDF to the same printer")
            << "EPSON TM-T20" << false << "cola caída" << true << "" << QStringList { "Factura POS #412" } << 1 << 1
            << 0 << "Enviado a impresora: EPSON TM-T20" << ok;
        QTest::newRow("office printer: PDF") << "HP LaserJet Oficina" << false << "" << true << "" << QStringList {}
                                             << 1 << 1 << 0 << "Enviado a impresora: HP LaserJet Oficina" << ok;
        // Here the kitchen ticket is the second page of the same PDF: one print with two pages.
        // Two prints would mean that it was sent twice.
        QTest::newRow("office printer, automatic kitchen ticket printed once")
            << "HP LaserJet Oficina" << true << "" << true << "" << QStringList {} << 1 << 2 << 0
            << "Enviado a impresora: HP LaserJet Oficina" << ok;
        // A print that answers false ends in an error message with no dialog. In the next row the
        // print throws instead, and then the dialog opens in addition to the message.
        QTest::newRow("office printer refuses") << "HP LaserJet Oficina" << false << "" << false << "" << QStringList {}
                                                << 1 << 1 << 0 << "No se pudo imprimir" << err;
        QTest::newRow("direct print raises: dialog")
            << "HP LaserJet Oficina" << false << "" << true << "sin papel" << QStringList {} << 1 << 1 << 1
            << "Impresión directa falló: Exception: sin papel" << err;
        QTest::newRow("no printers: dialog, no message")
            << "" << false << "" << true << "" << QStringList {} << 0 << 0 << 1 << "" << int(ToastKind::Plain);
    }
    void printPosEndsInItsOutcomeMessage()
    {
        QFETCH(QString, printer);
        QFETCH(bool, autoKitchen);
        QFETCH(QString, queueFailure);
        QFETCH(bool, printResult);
        QFETCH(QString, printFailure);
        QFETCH(QStringList, queueTitles);
        QFETCH(int, prints);
        QFETCH(int, printedPages);
        QFETCH(int, dialogs);
        QFETCH(QString, message);
        QFETCH(int, kind);

        Harness h;
        h.setPrinter(QString(), 9100, autoKitchen);
        if (!printer.isEmpty())
            h.platform->setPrinters({ printerNamed(QStringLiteral("Otra"), false), printerNamed(printer) });
        // The failures and results are set before the view exists, so the first print attempt
        // already meets them.
        h.queueFailure = optionalText(queueFailure);
        h.platform->setPrintResult(printResult);
        h.platform->setPrintFailure(optionalText(printFailure));
        FacturaScreen *screen = h.openLoaded(412);
        QVERIFY(screen);
        QCOMPARE(screen->includeKitchenTicketInPrintPreview(), autoKitchen);

        // What shows while the PDF goes to the printer: an office printer's
        // notice is up before the print starts.
        QString shownAtPrint = QStringLiteral("<no print>");
        // The callback writes to a local variable, so it is removed right after the print, before
        // that variable goes out of scope. The starting text makes a print that never began fail
        // with a clear value.
        h.platform->setOnPrint([&shownAtPrint] { shownAtPrint = toastText(); });
        runTask(screen->printPos());
        h.platform->setOnPrint({});
        if (printer.contains(QStringLiteral("LaserJet")))
            QVERIFY2(shownAtPrint.startsWith(QStringLiteral("La impresora HP LaserJet Oficina parece ser de oficina")),
                qPrintable(shownAtPrint));
        QStringList titles;
        for (const QueueCall &call : h.queueCalls) {
            titles << call.title;
            // Holds for the kitchen job as well: both tickets go to the printer that was chosen
            // for the sale.
            QCOMPARE(call.printer, printer);
            QVERIFY(call.bytes.startsWith(QByteArray("\x1B\x40", 2)));
        }
        QCOMPARE(titles, queueTitles);
        QCOMPARE(h.platform->prints().size(), prints);
        if (prints > 0) {
            QCOMPARE(h.platform->prints().first().printerName, printer);
            QCOMPARE(h.platform->prints().first().jobName, QStringLiteral("Document"));
            // Counts the pages in the bytes handed to the printer, not in the preview, so the two
            // cannot hide a difference from each other.
            QCOMPARE(pdftest::pdfPageCount(h.platform->prints().first().pdf), printedPages);
        }
        QCOMPARE(h.platform->dialogs().size(), dialogs);
        QCOMPARE(toastText(), message);
        if (!message.isEmpty())
            QCOMPARE(int(toastKind()), kind);
    }

    void kitchenReprintEndsInAMessage_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("queueFailure");
        QTest::addColumn<bool>("printResult");
        QTest::addColumn<int>("queued");
        QTest::addColumn<int>("prints");
        QTest::addColumn<int>("dialogs");
        QTest::addColumn<QString>("message");
        // Neither the combo line flagged "1" nor the shipping line counts for the kitchen, so no
        // printer is tried at all. The message is shown as an error.
        QTest::newRow("no kitchen items") << qint64(413) << "EPSON TM-T20"
                                          << "" << true << 0 << 0 << 0 << "Esta venta no tiene productos para cocina.";
        QTest::newRow("receipt printer") << qint64(412) << "EPSON TM-T20"
                                         << "" << true << 1 << 0 << 0 << "Ticket de cocina enviado: EPSON TM-T20";
        // Unlike the sale ticket, a refused raw kitchen job is not followed by a PDF: the row
        // expects one queue call, no print and no dialog.
        QTest::newRow("raw job refused") << qint64(412) << "EPSON TM-T20"
                                         << "cola caída" << true << 1 << 0 << 0
                                         << "No se pudo imprimir el ticket de cocina: Exception: cola caída";
        QTest::newRow("office printer") << qint64(412) << "HP LaserJet"
                                        << "" << true << 0 << 1 << 0 << "Ticket de cocina enviado: HP LaserJet";
        QTest::newRow("office printer refuses")
            << qint64(412) << "HP LaserJet"
            << "" << false << 0 << 1 << 0 << "No se pudo imprimir el ticket de cocina";
        QTest::newRow("no printers: dialog") << qint64(412) << ""
                                             << "" << true << 0 << 0 << 1 << "";
    }
    void kitchenReprintEndsInAMessage()
    {
        QFETCH(qint64, id);
        QFETCH(QString, printer);
        QFETCH(QString, queueFailure);
        QFETCH(bool, printResult);
        QFETCH(int, queued);
        QFETCH(int, prints);
        QFETCH(int, dialogs);
        QFETCH(QString, message);
        Harness h;
        if (!printer.isEmpty())
            h.platform->setPrinters({ printerNamed(printer) });
        h.queueFailure = optionalText(queueFailure);
        h.platform->setPrintResult(printResult);
        FacturaScreen *screen = h.openLoaded(id);
        QVERIFY(screen);
        auto *button = screen->findChild<QPushButton *>(QStringLiteral("action:Reimprimir ticket cocina"));
        QVERIFY(button);
        // A click starts the operation without giving the test a task to wait for, so the checks
        // below have to poll.
        QTest::mouseClick(button, Qt::LeftButton);
        // Rows with a message wait for its text. The row without one has nothing to read, so it
        // waits for the dialog, which is the last thing that happens there.
        if (!message.isEmpty())
            QTRY_COMPARE(toastText(), message);
        else
            QTRY_COMPARE(h.platform->dialogs().size(), dialogs);
        QCOMPARE(h.queueCalls.size(), queued);
        if (queued)
            QCOMPARE(h.queueCalls.first().title, QStringLiteral("Ticket Cocina #%1").arg(id));
        QCOMPARE(h.platform->prints().size(), prints);
        QCOMPARE(h.platform->dialogs().size(), dialogs);
        if (!message.isEmpty())
            QCOMPARE(toastKind(),
                message.startsWith(QStringLiteral("Ticket de cocina enviado")) ? ToastKind::Success : ToastKind::Error);
    }

    void networkPrintGoesToTheStoredAddress()
    {
        LoopbackPrinter printer;
        Harness h;
        // The stored address has blanks around it, which must be trimmed before connecting. The
        // last argument turns on the automatic kitchen ticket, hence two connections.
        h.setPrinter(QStringLiteral(" 127.0.0.1 "), printer.port(), true);
        FacturaScreen *screen = h.openLoaded(412);
        QVERIFY(screen);
        runTask(screen->printEscPos());
        QCOMPARE(toastText(), QStringLiteral("Ticket enviado"));
        QCOMPARE(toastKind(), ToastKind::Success);
        // The view reports success when its side is done, while the receiving socket may still
        // have data to read, so the arrivals are polled.
        QTRY_COMPARE(printer.tickets.size(), 2);
        // A ticket's entry is added empty as soon as its connection arrives, so two entries do not
        // yet mean two texts. Waiting for these words makes sure that the second ticket's content
        // is in before it is inspected.
        QTRY_VERIFY(printer.tickets.at(1).contains("TICKET COCINA"));
        QVERIFY(printer.tickets.at(0).startsWith(QByteArray("\x1B\x40\x1B\x32\x1B\x74\x10", 7)));
        QVERIFY(printer.tickets.at(0).contains("FACTURA"));
        // Paid in cash: the drawer opens with the sale ticket, never with the kitchen's.
        QVERIFY(printer.tickets.at(0).contains(QByteArray("\x1B\x70\x00\x19\xFA", 5)));
        QVERIFY(!printer.tickets.at(1).contains(QByteArray("\x1B\x70\x00\x19\xFA", 5)));
    }

    void networkPrintFailureSendsNoKitchenTicket()
    {
        Harness h;
        const int port = closedPort();
        h.setPrinter(QStringLiteral("127.0.0.1"), port, true);
        FacturaScreen *screen = h.openLoaded(412);
        QVERIFY(screen);
        runTask(screen->printEscPos());
        // The rest of the text comes from the connection error and differs between systems, so the
        // comparison stops at the fixed beginning.
        QVERIFY2(toastText().startsWith(QStringLiteral("Error ESC/POS: ")), qPrintable(toastText()));
        QCOMPARE(toastKind(), ToastKind::Error);
        // The automatic kitchen ticket is on, so a second attempt would show as a second port. One
        // entry proves that a failed sale ticket stops the sequence.
        QCOMPARE(h.networkPorts.size(), 1);
    }

    void networkPrintAsksForTheAddressOnce()
    {
        LoopbackPrinter printer;
        Harness h;
        h.setPrinter(QString(), 9100);
        FacturaScreen *screen = h.openLoaded(412);
        QVERIFY(screen);

        // Cancelled: nothing sent, nothing said.
        auto cancelled = screen->printEscPos();
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = screen->findChild<QDialog *>(QStringLiteral("networkPrinterDialog"))));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Impresora térmica (IP:Puerto)"));
        QCOMPARE(dialogChild<QLineEdit>(dialog, QStringLiteral("portField"))->text(), QStringLiteral("9100"));
        QTest::mouseClick(buttonIn(dialog, QStringLiteral("Cancelar")), Qt::LeftButton);
        runTask(std::move(cancelled));
        QVERIFY(h.networkPorts.isEmpty());
        QCOMPARE(toastText(), QString());

        auto printed = screen->printEscPos();
        // The cancelled dialog can remain a child with the same name until the event loop deletes
        // it, so the lookup also asks for visibility to get the new one.
        QTRY_VERIFY(
            (dialog = screen->findChild<QDialog *>(QStringLiteral("networkPrinterDialog"))) && dialog->isVisible());
        // Without an address the dialog stays and says what is missing.
        dialogChild<QLineEdit>(dialog, QStringLiteral("ipField"))->setText(QStringLiteral("   "));
        // Blanks count as no address. The dialog must stay open, because closing it would end the
        // task that is still waiting for an answer.
        QTest::mouseClick(buttonIn(dialog, QStringLiteral("Imprimir")), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialogChild<QLabel>(dialog, QStringLiteral("ipError"))->text(),
            QStringLiteral("Ingrese la IP de la impresora."));
        dialogChild<QLineEdit>(dialog, QStringLiteral("ipField"))->setText(QStringLiteral(" 127.0.0.1 "));
        dialogChild<QLineEdit>(dialog, QStringLiteral("portField"))->setText(QString::number(printer.port()));
        QTest::mouseClick(buttonIn(dialog, QStringLiteral("Imprimir")), Qt::LeftButton);
        runTask(std::move(printed));
        QCOMPARE(toastText(), QStringLiteral("Ticket enviado"));
        QTRY_COMPARE(printer.tickets.size(), 1);
        // Used for this print only.
        QCOMPARE(h.prefs->getString(QStringLiteral("printer.pos.ip")).value_or(QString()), QString());
    }

    void sharedPdfIsNamedByTheRouteId()
    {
        Harness h;
        Json venta = j(salesFixture)[0];
        // The reply carries an id that reads like a path. The file name must be built from the
        // route's 412, so that no value in a reply can steer where the PDF is written; the listing
        // of the folder further down confirms that one file was made there.
        venta["id"] = "../../fuera";
        h.backend.script("GET", "/api/ventas/factura/412", FakeBackend::json(200, Json { { "venta", venta } }));
        // The viewer reports that it did not open the file. That is still a success for the user,
        // since the PDF exists, and the message says where it was generated.
        h.platform->setOpenResult(false);
        FacturaScreen *screen = h.openLoaded(412);
        QVERIFY(screen);
        runTask(screen->sharePdf());
        const QString path = QDir(h.folder.path()).filePath(QStringLiteral("factura_412.pdf"));
        QCOMPARE(toastText(), QStringLiteral("PDF generado en: ") + path);
        QCOMPARE(toastKind(), ToastKind::Success);
        QCOMPARE(h.platform->openedFiles(), QStringList { path });
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("%PDF"));
        QCOMPARE(QDir(h.folder.path()).entryList(QDir::Files), QStringList { QStringLiteral("factura_412.pdf") });

        // An exception from the platform is treated differently from a plain false: it becomes an
        // error with the exception's text.
        h.platform->setOpenFailure(QStringLiteral("sin visor"));
        runTask(screen->sharePdf());
        QCOMPARE(toastText(), QStringLiteral("Error al abrir PDF: Exception: sin visor"));
        QCOMPARE(toastKind(), ToastKind::Error);
    }

    void sharedPdfGoesToTheDownloadsFolderByDefault()
    {
        // A fresh account: no downloads folder yet. The file must outlive
        // the program, so it is made there rather than in a temporary folder.
        QTemporaryDir home;
        // The old values are kept because the environment belongs to the whole process and later
        // tests would inherit the temporary folder.
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home.path().toUtf8());
        // On Linux the name of the downloads folder can be set in the user's configuration.
        // Pointing this at an empty place makes the default name "Downloads" apply on whatever
        // machine runs the test.
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
        // A guard is needed because a failing QVERIFY returns from the test early. It is declared
        // before the harness, so it runs after the harness has been destroyed.
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            qputenv("XDG_CONFIG_HOME", oldConfig);
        });
        Harness h;
        // Built by hand because the route always fills in documentsFolder. Leaving it out here is
        // what makes the view choose its default place.
        FacturaScreenDeps deps;
        deps.ventas = h.ventas;
        deps.session = h.session.get();
        deps.prefs = h.prefs;
        deps.platform = h.platform;
        auto *screen = new FacturaScreen(412, std::move(deps), h.window.get());
        QTRY_VERIFY(screen->isLoaded());
        runTask(screen->sharePdf());
        const QString expected = QDir(home.path()).filePath(QStringLiteral("Downloads/factura_412.pdf"));
        QCOMPARE(h.platform->openedFiles(), QStringList { expected });
        QVERIFY(QFileInfo::exists(expected));
        // The wording differs from the case where the viewer did not open the file: "guardado"
        // here, "generado" there.
        QCOMPARE(toastText(), QStringLiteral("PDF guardado en: ") + expected);
        // The view is removed while the harness is still whole. If a check above returns early,
        // the window deletes it instead, being its parent.
        delete screen;
    }

    void reversalChecksThePasswordThenReopensTheCart()
    {
        Harness h("admin");
        FacturaScreen *screen = h.openLoaded(412);
        QVERIFY(screen);
        // The log is captured before the first password is typed, so all three attempts fall under
        // the checks at the end.
        previousHandler = qInstallMessageHandler(captureLog);
        previousFilter = QLoggingCategory::installFilter(enableHttpLog);
        logLines.clear();

        // An empty password keeps the dialog open.
        auto first = screen->revertirVenta();
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = screen->findChild<QDialog *>(QStringLiteral("revertirDialog"))) && dialog->isVisible());
        QCOMPARE(dialogChild<QLineEdit>(dialog, QStringLiteral("passwordField"))->echoMode(), QLineEdit::Password);
        // A password made of blanks is treated as empty and refused in the dialog itself, before a
        // request is made.
        dialogChild<QLineEdit>(dialog, QStringLiteral("passwordField"))->setText(QStringLiteral("   "));
        QTest::mouseClick(buttonIn(dialog, QStringLiteral("Revertir")), Qt::LeftButton);
        auto *passwordError = dialogChild<QLabel>(dialog, QStringLiteral("passwordError"));
        QVERIFY(passwordError->isVisible());
        QCOMPARE(passwordError->text(), QStringLiteral("Ingrese su contraseña"));
        QVERIFY(dialog->isVisible());

        // A refused password cancels nothing and says why in the dialog,
        // which keeps what was typed.
        dialog->findChild<QPlainTextEdit *>(QStringLiteral("motivoField"))->setPlainText(QStringLiteral("Cobro doble"));
        dialogChild<QLineEdit>(dialog, QStringLiteral("passwordField"))->setText(QStringLiteral("otra"));
        // Applies to the next check alone; the attempt after it meets the standing reply that
        // accepts the password.
        h.backend.replyOnce(
            "POST", "/api/auth/verify-password", 422, Json { { "message", "La contraseña es incorrecta." } });
        QTest::mouseClick(buttonIn(dialog, QStringLiteral("Revertir")), Qt::LeftButton);
        QTRY_COMPARE(passwordError->text(), QStringLiteral("La contraseña es incorrecta."));
        QVERIFY(passwordError->isVisible());
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<QPlainTextEdit *>(QStringLiteral("motivoField"))->toPlainText(),
            QStringLiteral("Cobro doble"));
        QCOMPARE(h.requestsTo("POST", "/api/ventas/412/anular"), 0);

        // Empties the record, so the requests counted below belong to the accepted attempt and to
        // nothing before it.
        h.backend.clearRequests();
        dialogChild<QLineEdit>(dialog, QStringLiteral("passwordField"))->setText(QStringLiteral(" admin123 "));
        QTest::mouseClick(buttonIn(dialog, QStringLiteral("Revertir")), Qt::LeftButton);
        runTask(std::move(first));

        const auto requests = h.backend.requests();
        // The order is the point: the password is confirmed first, and the sale is cancelled after
        // that. Exactly two requests also means that the invoice is not loaded again. The blanks
        // around the password are trimmed before it is sent, and the reason typed before the
        // refusal is sent unchanged.
        QCOMPARE(requests.size(), size_t(2));
        QCOMPARE(requests[0].path, std::string("/api/auth/verify-password"));
        QCOMPARE(requests[0].json().value_or(Json()), Json({ { "password", "admin123" } }));
        QCOMPARE(requests[1].path, std::string("/api/ventas/412/anular"));
        QCOMPARE(requests[1].json().value_or(Json()), Json({ { "notas", "Cobro doble" } }));
        QCOMPARE(toastText(), QStringLiteral("Venta anulada. Abriendo POS..."));
        QTRY_COMPARE(h.router->currentLocation(), QStringLiteral("/ventas/pos"));
        // The cart travels in the router's state and not in the address, which is the bare
        // "/ventas/pos".
        const QVariantMap extra = h.router->currentState()->extraMap();
        QCOMPARE(extra.value("cliente_id").toLongLong(), 2);
        const QVariantList items = extra.value("items").toList();
        QCOMPARE(items.size(), 1); // the billable item without a product stays out
        QCOMPARE(items.first().toMap().value("producto_id").toLongLong(), 1);
        QCOMPARE(items.first().toMap().value("cantidad").toLongLong(), 2);
        QCOMPARE(items.first().toMap().value("precio").toLongLong(), 25);

        qInstallMessageHandler(previousHandler);
        QLoggingCategory::installFilter(previousFilter);
        // Shows that the capture really saw the password request. Without it, the two checks that
        // follow would also pass on a log that recorded nothing.
        if (RequestLog::enabled())
            QVERIFY(logLines.join('\n').contains(QStringLiteral("verify-password")));
        QVERIFY(!logLines.join('\n').contains(QStringLiteral("admin123")));
        QVERIFY(!logLines.join('\n').contains(QStringLiteral("otra")));
    }

    void paymentAdjustmentValidatesAndSends()
    {
        Harness h("supervisor");
        FacturaScreen *screen = h.openLoaded(412);
        QVERIFY(screen);

        // Saved unchanged: no delivered amount is less than the amount.
        auto first = screen->openAjustePagosDialog();
        QDialog *dialog = nullptr;
        QTRY_VERIFY(
            (dialog = screen->findChild<QDialog *>(QStringLiteral("ajustePagosDialog"))) && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Ajustar pagos de la factura"));
        auto *entregado = dialogChild<QLineEdit>(dialog, QStringLiteral("entregado_1"));
        auto *referencia = dialogChild<QLineEdit>(dialog, QStringLiteral("referencia_1"));
        // The payment is stored as 60 with a null delivered amount, which the dialog shows as
        // "60.00" and "0.00".
        QCOMPARE(dialogChild<QLineEdit>(dialog, QStringLiteral("monto_1"))->text(), QStringLiteral("60.00"));
        QCOMPARE(entregado->text(), QStringLiteral("0.00"));
        QVERIFY(entregado->isVisible() && !referencia->isVisible());
        // The third field follows the method.
        dialogChild<QComboBox>(dialog, QStringLiteral("metodo_1"))->setCurrentText(QStringLiteral("Tarjeta"));
        QVERIFY(!entregado->isVisible() && referencia->isVisible());
        dialogChild<QComboBox>(dialog, QStringLiteral("metodo_1"))->setCurrentText(QStringLiteral("Efectivo"));
        QTest::mouseClick(buttonIn(dialog, QStringLiteral("Guardar ajustes")), Qt::LeftButton);
        // The task ends although the row is invalid: this dialog closes on saving and the
        // complaint appears as a toast, while the reversal dialog stays open for its errors.
        runTask(std::move(first));
        QCOMPARE(toastText(), QStringLiteral("El monto entregado no puede ser menor al monto (#1)"));
        QCOMPARE(h.requestsTo("POST", "/api/ventas/ajuste/412"), 0);

        // Delivered emptied: the amount is taken; the invoice reloads.
        const int loads = h.requestsTo("GET", "/api/ventas/factura/412");
        auto second = screen->openAjustePagosDialog();
        QTRY_VERIFY(
            (dialog = screen->findChild<QDialog *>(QStringLiteral("ajustePagosDialog"))) && dialog->isVisible());
        dialogChild<QLineEdit>(dialog, QStringLiteral("monto_1"))->setText(QStringLiteral("60,5"));
        dialogChild<QLineEdit>(dialog, QStringLiteral("entregado_1"))->clear();
        // The invoice read again shows the payment as the backend then holds it.
        Json adjusted = j(salesFixture)[0];
        adjusted["pagos"] = j(R"([{"id": 7, "metodo": "Efectivo", "monto": 60.5, "monto_entregado": 60.5}])");
        // Put in place while the dialog is open, so the current view is unaffected and the reload
        // after saving is the first to see the new payment.
        h.reply(
            "GET", "/api/ventas/factura/412", 200, Json { { "empresa", j(empresaFixture) }, { "venta", adjusted } });
        QTest::mouseClick(buttonIn(dialog, QStringLiteral("Guardar ajustes")), Qt::LeftButton);
        runTask(std::move(second));
        QCOMPARE(toastText(), QStringLiteral("Pagos ajustados"));
        QCOMPARE(toastKind(), ToastKind::Success);
        QCOMPARE(h.requestsTo("POST", "/api/ventas/ajuste/412"), 1);
        for (const auto &r : h.backend.requests()) {
            if (r.path == "/api/ventas/ajuste/412")
                QCOMPARE(r.json().value_or(Json()),
                    j(R"({"pagos":[{"id":7,"metodo":"Efectivo","monto":60.5,"monto_entregado":60.5}]})"));
        }
        QCOMPARE(h.requestsTo("GET", "/api/ventas/factura/412"), loads + 1);

        // A refused adjustment says why.
        h.backend.script("POST", "/api/ventas/ajuste/412", FakeBackend::json(422, Json { { "message", "No." } }));
        auto third = screen->openAjustePagosDialog();
        QTRY_VERIFY(
            (dialog = screen->findChild<QDialog *>(QStringLiteral("ajustePagosDialog"))) && dialog->isVisible());
        // Nothing is edited this time, and the form is still valid because the reload filled it
        // with 60.5 for both amounts. With the old sale it would show a delivered amount of 0.00
        // and be refused before the request this step is about.
        QTest::mouseClick(buttonIn(dialog, QStringLiteral("Guardar ajustes")), Qt::LeftButton);
        runTask(std::move(third));
        QVERIFY2(toastText().startsWith(QStringLiteral("Error al ajustar pagos: ")), qPrintable(toastText()));
    }

    void paymentAdjustmentRefusedForBalancePayments()
    {
        Harness h("supervisor");
        // Sale 413 was paid with 45 in cash and 5 in Saldo. The one Saldo payment blocks the
        // adjustment, and the operation ends with its message before a dialog is made.
        FacturaScreen *screen = h.openLoaded(413);
        QVERIFY(screen);
        runTask(screen->openAjustePagosDialog());
        QCOMPARE(toastText(), QStringLiteral("El ajuste no está disponible para pagos con Saldo/Puntos"));
        QVERIFY(!screen->findChild<QDialog *>(QStringLiteral("ajustePagosDialog")));
    }

    void printOptionsSheetAppliesAndSaves()
    {
        Harness h("admin");
        // The stored number does not match either of the two templates on offer, and the view
        // takes it as 2. The wait below is for the moment when the stored options have been read.
        h.prefs->setInt(QStringLiteral("doc_print_pos_template"), 3);
        FacturaScreen *screen = h.openLoaded(412);
        QVERIFY(screen);
        QTRY_COMPARE(screen->printOptions().posTemplate, 2);
        // Unlike the dialogs above, this call returns at once with the sheet open; there is no
        // task to finish, and changes take effect while it is showing.
        screen->openPrintOptionsSheet();
        QDialog *sheet = screen->printOptionsSheet();
        QVERIFY(sheet && sheet->isVisible());
        auto *line = sheet->findChild<QLabel *>(QStringLiteral("templateLine"));
        QVERIFY(
            line->text().endsWith(QStringLiteral("Plantilla actual: Plantilla 2: mismo diseño, empresa y sucursal.")));
        QCOMPARE(sheet->findChildren<QCheckBox *>().size(), 4);
        QCOMPARE(sheet->findChildren<QRadioButton *>().size(), 2);

        // The automatic kitchen ticket adds its page to the print preview.
        QSignalSpy updated(screen, &FacturaScreen::previewsUpdated);
        sheet->findChild<QCheckBox *>(QStringLiteral("switch:Imprimir ticket de cocina automático"))->click();
        QTRY_VERIFY(!updated.isEmpty());
        QTRY_COMPARE(screen->printPreview()->pageCount(), 2);
        QTRY_COMPARE(h.prefs->getBool(QStringLiteral("doc_print_auto_kitchen_ticket")), std::optional(true));
        // The held template is what is written back.
        QCOMPARE(h.prefs->getInt(QStringLiteral("doc_print_pos_template")), std::optional<qint64>(2));

        sheet->findChild<QRadioButton *>(QStringLiteral("template:1"))->click();
        QTRY_COMPARE(h.prefs->getInt(QStringLiteral("doc_print_pos_template")), std::optional<qint64>(1));
        QVERIFY(line->text().contains(QStringLiteral("Plantilla 1: diseño POS elegante, solo empresa")));
        QCOMPARE(screen->printOptions().posTemplate, 1);
    }

    void printOptionsSheetWithoutTemplateChoiceForOthers()
    {
        // A user without the Admin role sees the same four switches but no choice of template.
        Harness h("cajero");
        FacturaScreen *screen = h.openLoaded(412);
        QVERIFY(screen);
        screen->openPrintOptionsSheet();
        QDialog *sheet = screen->printOptionsSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->findChildren<QCheckBox *>().size(), 4);
        QVERIFY(sheet->findChildren<QRadioButton *>().isEmpty());
        sheet->findChild<QCheckBox *>(QStringLiteral("switch:Mostrar descripción del producto"))->click();
        // The preference is written asynchronously, so it is polled; the view's own copy is
        // compared once that has happened.
        QTRY_COMPARE(h.prefs->getBool(QStringLiteral("doc_print_show_descripcion")), std::optional(true));
        QVERIFY(screen->printOptions().showDescripcion);
    }

    void routeSheetOpensThePrintDialog()
    {
        Harness h;
        FacturaScreen *screen = h.openLoaded(412);
        QVERIFY(screen);
        QTest::mouseClick(
            screen->findChild<QPushButton *>(QStringLiteral("action:Guía de ruta (delivery)")), Qt::LeftButton);
        QTRY_COMPARE(h.platform->dialogs().size(), 1);
        // The bytes made by the harness's callback arrive unchanged, which shows that the view
        // hands the route sheet on without rendering it again.
        QCOMPARE(h.platform->dialogs().first().pdf, QByteArray("ruta-412"));
        QCOMPARE(h.platform->dialogs().first().title, QStringLiteral("Guía de ruta #412"));
    }

    // Every kind of request the view starts, left in flight while the view is
    // closed: it still ends, and nothing is told or opened for the gone view
    // (under AddressSanitizer a touch of the view is a crash). A print already
    // under way still reaches its printer; a write is sent once.
    void closingWhileARequestIsInFlightTouchesNothing_data()
    {
        QTest::addColumn<QString>("request");
        // The names double as the value the test branches on. A new row needs its own branch
        // there, since without one pending stays empty and the check for it fails.
        for (const char *row : { "load", "preview", "print POS", "kitchen reprint", "network ticket", "share PDF",
                 "route sheet", "reversal password check", "reversal cancellation", "payment adjustment" })
            QTest::newRow(row) << QString::fromLatin1(row);
    }
    void closingWhileARequestIsInFlightTouchesNothing()
    {
        QFETCH(QString, request);
        // This login has the Admin role and the adjustment permission, so the reversal and
        // adjustment rows get past the checks of rights.
        Harness h("jefe");
        // A receipt printer by name, which sends the ticket rows to the raw queue and so to its
        // gate.
        h.platform->setPrinters({ printerNamed(QStringLiteral("EPSON TM-T20")) });
        h.setPrinter(QStringLiteral("127.0.0.1"), 9100);
        HeldParts held;
        FacturaScreen *screen = held.open(h, 412);
        QTRY_VERIFY(screen->isLoaded());
        // In these two rows the logo is the thing being waited for, so its gate stays shut. In the
        // others it opens now, so that the first previews are not held up behind it.
        if (request != QLatin1String("preview") && request != QLatin1String("share PDF"))
            held.logo.open();
        // The backend's answer stays away until the view is gone.
        std::optional<HeldBackendReply> slow;
        // Called after the first load has finished; a reply held earlier would stop the view from
        // ever becoming ready.
        const auto hold = [&slow, &h](const char *method, const char *path) {
            slow.emplace(h.backend, method, path, FakeBackend::json(200, Json::object()));
        };
        // Waits for the dialog, fills in a password where there is such a field, and confirms. It
        // returns without waiting for the request that the click starts.
        const auto answer = [screen](const QString &dialogName, const QString &button) {
            QDialog *dialog = nullptr;
            QTRY_VERIFY((dialog = screen->findChild<QDialog *>(dialogName)) && dialog->isVisible());
            if (auto *password = dialog->findChild<QLineEdit *>(QStringLiteral("passwordField")))
                password->setText(QStringLiteral("jefe123"));
            QTest::mouseClick(buttonIn(dialog, button), Qt::LeftButton);
        };

        const QString location = h.router->currentLocation();
        std::optional<QCoro::Task<void>> pending;
        std::function<bool()> inFlight;
        if (request == QLatin1String("load")) {
            hold("GET", "/api/ventas/factura/412");
            // The first load already made a request to this address, so the new one is recognised
            // as one more than before.
            const int before = h.requestsTo("GET", "/api/ventas/factura/412");
            pending = screen->loadFactura();
            inFlight = [&h, before] { return h.requestsTo("GET", "/api/ventas/factura/412") == before + 1; };
        } else if (request == QLatin1String("preview")) {
            pending = screen->loadFactura();
            // One wait belongs to the first load, whose preview is still held, and the second to
            // the load just started.
            inFlight = [&held] { return held.logo.waiting == 2; };
        } else if (request == QLatin1String("print POS")) {
            pending = screen->printPos();
            inFlight = [&held] { return held.queue.waiting == 1; };
        } else if (request == QLatin1String("kitchen reprint")) {
            pending = screen->reprintKitchenTicket();
            inFlight = [&held] { return held.queue.waiting == 1; };
        } else if (request == QLatin1String("network ticket")) {
            pending = screen->printEscPos();
            inFlight = [&held] { return held.network.waiting == 1; };
        } else if (request == QLatin1String("share PDF")) {
            pending = screen->sharePdf();
            // Again two waits: the preview of the first load and the document that is being made
            // for sharing.
            inFlight = [&held] { return held.logo.waiting == 2; };
        } else if (request == QLatin1String("route sheet")) {
            pending = screen->printRutaDelivery();
            inFlight = [&held] { return held.ruta.waiting == 1; };
        } else if (request == QLatin1String("reversal password check")) {
            hold("POST", "/api/auth/verify-password");
            pending = screen->revertirVenta();
            answer(QStringLiteral("revertirDialog"), QStringLiteral("Revertir"));
            inFlight = [&h] { return h.requestsTo("POST", "/api/auth/verify-password") == 1; };
        } else if (request == QLatin1String("reversal cancellation")) {
            // The password check is answered at once by the standing reply, so the view moves on
            // and gets stuck at the cancellation.
            hold("POST", "/api/ventas/412/anular");
            pending = screen->revertirVenta();
            answer(QStringLiteral("revertirDialog"), QStringLiteral("Revertir"));
            inFlight = [&h] { return h.requestsTo("POST", "/api/ventas/412/anular") == 1; };
        } else if (request == QLatin1String("payment adjustment")) {
            hold("POST", "/api/ventas/ajuste/412");
            pending = screen->openAjustePagosDialog();
            QDialog *dialog = nullptr;
            QTRY_VERIFY((dialog = screen->findChild<QDialog *>(QStringLiteral("ajustePagosDialog"))));
            // The delivered amount starts at 0.00, which would be refused before anything is sent.
            // Emptied, it takes the amount, and the request goes out.
            dialog->findChild<QLineEdit *>(QStringLiteral("entregado_1"))->clear();
            QTest::mouseClick(buttonIn(dialog, QStringLiteral("Guardar ajustes")), Qt::LeftButton);
            inFlight = [&h] { return h.requestsTo("POST", "/api/ventas/ajuste/412") == 1; };
        }
        QVERIFY(pending);
        // The view may be deleted only when the request has really started; closing it sooner
        // would test an operation that never began.
        QTRY_VERIFY(inFlight());
        // Taken at the last moment before the deletion, so whatever is added afterwards was caused
        // by the closed view.
        const int loads = h.requestsTo("GET", "/api/ventas/factura/412");
        const int platformCalls = int(h.platform->calls().size());

        // The view goes first, and the gates and the held reply follow. Each answer therefore
        // arrives when the view no longer exists, which is the case under test.
        delete screen;
        held.openAll();
        if (slow)
            slow->release();
        // The operation still has to come to an end; a task left suspended forever would keep this
        // wait from finishing.
        runTask(std::move(*pending));

        QCOMPARE(toastText(), QString());
        // Nothing was opened for the gone view: no print dialog, no viewer.
        QCOMPARE(int(h.platform->calls().size()), platformCalls);
        QCOMPARE(h.requestsTo("GET", "/api/ventas/factura/412"), loads);
        // Both reversal rows expect one check, since the cancellation row passes through it on the
        // way.
        QCOMPARE(
            h.requestsTo("POST", "/api/auth/verify-password"), request.startsWith(QLatin1String("reversal")) ? 1 : 0);
        // A view closed during the password check cancels nothing.
        QCOMPARE(
            h.requestsTo("POST", "/api/ventas/412/anular"), request == QLatin1String("reversal cancellation") ? 1 : 0);
        QCOMPARE(
            h.requestsTo("POST", "/api/ventas/ajuste/412"), request == QLatin1String("payment adjustment") ? 1 : 0);
        // The job was handed over before the view closed and must be counted once: neither
        // withdrawn nor sent again.
        QCOMPARE(
            held.queued, request == QLatin1String("print POS") || request == QLatin1String("kitchen reprint") ? 1 : 0);
        QCOMPARE(held.networkSends, request == QLatin1String("network ticket") ? 1 : 0);
        QCOMPARE(h.router->currentLocation(), location);
    }

    void anEarlierLoadAnsweringAfterALaterOneIsDropped()
    {
        Harness h;
        FacturaScreen *screen = h.openLoaded(412);
        QVERIFY(screen);
        const auto replyWith = [](const char *tipo) {
            Json venta = j(salesFixture)[0];
            venta["tipo_documento"] = tipo;
            return FakeBackend::json(200, Json { { "venta", venta } });
        };
        // The first request takes this held reply and the second takes the one scripted after it,
        // so the older request is the one that answers last.
        HeldBackendReply first(h.backend, "GET", "/api/ventas/factura/412", replyWith("Recibo"));
        h.backend.scriptOnce("GET", "/api/ventas/factura/412", replyWith("Factura"));
        const int loads = h.requestsTo("GET", "/api/ventas/factura/412");

        auto earlier = screen->loadFactura();
        // The second load may start only when the first request has reached the backend. Otherwise
        // the two could arrive the other way round and take each other's replies.
        QTRY_COMPARE(h.requestsTo("GET", "/api/ventas/factura/412"), loads + 1);
        auto later = screen->loadFactura();
        runTask(std::move(later));
        QVERIFY(screen->isLoaded());
        QCOMPARE(screen->titleText(), QStringLiteral("Factura #412"));

        // Now the older answer comes in. If it were applied, the title would turn into
        // "Comprobante #412", because "Recibo" is not "Factura"; it has to be dropped while its
        // task still ends.
        first.release();
        runTask(std::move(earlier));
        QVERIFY(screen->isLoaded());
        QCOMPARE(screen->titleText(), QStringLiteral("Factura #412"));
        QCOMPARE(readString(valueAt(screen->venta(), "tipo_documento")), QStringLiteral("Factura"));
    }

    void closingTheViewWhileADialogIsOpenEndsQuietly()
    {
        Harness h("admin");
        FacturaScreen *screen = h.openLoaded(412);
        QVERIFY(screen);
        auto pending = screen->revertirVenta();
        QTRY_VERIFY(screen->findChild<QDialog *>(QStringLiteral("revertirDialog")));
        // Leaving through the router removes the page and the dialog on it, with nobody having
        // answered. The waiting task must then end as though the dialog had been cancelled, which
        // the absence of a password request confirms.
        runTask(h.router->go(QStringLiteral("/ventas")));
        runTask(std::move(pending));
        QCOMPARE(h.requestsTo("POST", "/api/auth/verify-password"), 0);
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(FacturaScreenTest)
#include "test_factura_screen.moc"
