// Writes of the point of sale, the payments dialog, the returns and a form of
// the frames, each against a server that misbehaves in a seeded way after
// (or before) it stores: closes or resets the connection, cuts the reply,
// sends HTML, a cut JSON, a redirect, a gateway error, or nothing at all.
// Whatever happens, what the user is told matches what the server holds: a
// write told as saved is stored once, one told as refused is not stored, one
// of unknown outcome is stored at most once, and no press after any message
// stores a second copy.
//
// 50 runs here; the long run (1,000 or more, with its figures printed):
//   MARVA_FAULT_LOOP_RUNS=1000 build/dev/tests/test_screens_common WriteFaultLoop
#include "core/api_client.h"
#include "core/guarded_launch.h"
#include "core/run_task.h"
#include "data/write_outcome.h"
#include "screens/common/abonar_venta_dialog.h"
#include "screens/devoluciones/devoluciones_state.h"
#include "screens/ventas/pos/sale_edit_lock.h"
#include "screens/ventas/pos/sale_model.h"
#include "screens/ventas/pos/sale_requests.h"
#include "screens/ventas/pos/sale_saver.h"
#include "services/devoluciones_service.h"
#include "services/ventas_service.h"
#include "support/hostile_server.h"
#include "ui/confirm_dialog.h"
#include "ui/frames/form_view.h"
#include "ui/toast_service.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <random>

using namespace std::chrono_literals;

namespace {

// The order carries meaning: stores() counts everything from CloseAfterStoring on as stored, so a
// new fault that stores nothing goes before that value and one that stores goes after it. Count
// stays last because the draw uses it as its upper end. Adding or moving a value also changes
// which fault the fixed seed gives to a run, and the number printed for it when a run fails.
enum class Fault {
    Ok,
    Refuse422,
    DropBeforeStoring,
    Error500BeforeStoring,
    Gateway504BeforeStoring,
    CloseAfterStoring,
    ResetAfterStoring,
    CutAfterStoring,
    CutJsonAfterStoring,
    HtmlAfterStoring,
    WarningAfterStoring,
    RedirectAfterStoring,
    Gateway502AfterStoring,
    Gateway503AfterStoring,
    Gateway504AfterStoring,
    SilentAfterStoring,
    Count
};

// Compares positions in the enum: Gateway504BeforeStoring is 4 and gives false, CloseAfterStoring
// is 5 and gives true, as does all that follows it. Ok is the one storing value that stands apart,
// at 0.
bool stores(Fault f)
{
    return f == Fault::Ok || f >= Fault::CloseAfterStoring;
}

// The values index the names in kindName() and the counters in byKind, whose summary line is
// written in this same order. A kind added here needs its name, its path and its own case in the
// loop.
enum class Kind { Sale, Invoice, Payment, Return, Form, Count };

const char *kindName(Kind k)
{
    static const char *names[] = { "sale", "invoice", "payment", "return", "form" };
    return names[int(k)];
}

// The path of each kind's write, and the body of its success.
QByteArray writePath(Kind k)
{
    switch (k) {
    case Kind::Sale:
        return "/api/ventas/store";
    // Ends in a slash because the id of the sale follows it. This is why handle() compares by
    // prefix and not for equality.
    case Kind::Invoice:
        return "/api/ventas/facturar/";
    case Kind::Payment:
        return "/api/ventas/9/abonar";
    case Kind::Return:
        return "/api/devoluciones/store";
    default:
        return "/api/articulos/store";
    }
}

// A backend of its own kind: every write to the path under test goes through
// the run's fault once (later writes, a retry after a refusal, are stored
// and answered); the rest of what the screens ask is answered plainly.
class FaultyBackend {
public:
    // The handler captures this object's address, so the backend has to stay where it was built
    // for as long as the server can call it.
    FaultyBackend()
        : m_server([this](QTcpSocket *socket, const HostileServer::Request &request) { handle(socket, request); })
    {
    }

    QString base() const { return m_server.base() + QStringLiteral("/api"); }

    // Starts a run afresh: the fault is unused again and the count returns to zero, so stored()
    // speaks of one run. The ids are left to go on, so replies of different runs do not share one.
    void arm(Kind kind, Fault fault)
    {
        m_path = writePath(kind);
        m_fault = fault;
        m_used = false;
        m_stored = 0;
    }
    int stored() const { return m_stored; }

private:
    static void send(QTcpSocket *socket, int status, const QByteArray &body,
        const QByteArray &type = "application/json", const QByteArray &extra = {})
    {
        // HostileServer::answer gives back a handler, which is called at once for this socket with
        // an empty request. Its reply takes the extra headers before the type, the other way round
        // from this method.
        HostileServer::answer(HostileServer::reply(status, body, extra, type))(socket, {});
    }

    // Routes by elimination: reads, then edit locks, then writes to other paths, and what is left
    // is the write under test. Only that last group meets the fault and is counted. In an invoice
    // run, for instance, a POST to /api/ventas/store gets a plain 200 and leaves both m_used and
    // m_stored alone.
    void handle(QTcpSocket *socket, const HostileServer::Request &request)
    {
        const QList<QByteArray> line = request.requestLine().split(' ');
        const QByteArray method = line.value(0);
        const QByteArray path = line.value(1);
        // Whatever its path, a GET receives the same credit sale with 300 pending, so the payments
        // dialog can load sale 9 and has room for the 100.00 it is given.
        if (method == "GET")
            return send(socket, 200,
                R"({"id": 9, "condicion_pago": "Credito", "total": 300, "saldo_pendiente": 300, "pagos": []})");
        // Has to come before the writes are told apart, so that taking or releasing a lock uses no
        // id and no fault. The far expiry keeps the lock from lapsing during a run.
        if (path.contains("/edit-lock/"))
            return send(socket, 200, R"({"lock": {"token": "t-1", "expires_at": "2999-01-01T00:00:00Z"}})");
        const QByteArray ok = R"({"id": )" + QByteArray::number(++m_nextId) + R"(, "message": "ok"})";
        if (!path.startsWith(m_path))
            return send(socket, 200, ok); // the sale stored before its invoice, an update
        // The fault is spent by the first write. With Refuse422 the first press stores nothing and
        // is refused; the retry finds m_used set, is handled as Ok and brings the count to 1.
        const Fault f = m_used ? Fault::Ok : m_fault;
        m_used = true;
        // Counted before the answer goes out, since in most of these faults the answer is exactly
        // what gets lost.
        if (stores(f))
            ++m_stored;
        switch (f) {
        case Fault::Ok:
            return send(socket, 201, ok);
        case Fault::Refuse422:
            return send(socket, 422, R"({"message": "La caja está cerrada."})");
        // On the wire both cases are the same closed connection; the count alone tells them apart.
        // A message that claims a refusal would therefore be false in the second case.
        case Fault::DropBeforeStoring:
        case Fault::CloseAfterStoring:
            return socket->disconnectFromHost();
        case Fault::ResetAfterStoring:
            return HostileServer::reset(socket);
        case Fault::Error500BeforeStoring:
            return send(socket, 500, R"({"message": "Server Error"})");
        // Again two cases with one answer: a 504 does not say whether the write behind the gateway
        // was stored.
        case Fault::Gateway504BeforeStoring:
        case Fault::Gateway504AfterStoring:
            return send(socket, 504, "<html>Gateway Time-out</html>", "text/html");
        case Fault::Gateway502AfterStoring:
            return send(socket, 502, "<html>Bad Gateway</html>", "text/html");
        case Fault::Gateway503AfterStoring:
            return send(socket, 503, "<html>Service Unavailable</html>", "text/html");
        case Fault::CutAfterStoring:
            // Announces 40 bytes more than it sends and then closes. The JSON that arrives is
            // whole, so it is the length, not the parsing, that shows the reply was cut. The flush
            // hands the bytes over before the disconnection.
            socket->write("HTTP/1.1 201 Created\r\nContent-Type: application/json\r\nContent-Length: "
                + QByteArray::number(ok.size() + 40) + "\r\n\r\n" + ok);
            socket->flush();
            return socket->disconnectFromHost();
        case Fault::CutJsonAfterStoring:
            // The status says created, but half of the object lacks its closing brace and cannot
            // be parsed.
            return send(socket, 201, ok.left(ok.size() / 2));
        case Fault::HtmlAfterStoring:
            return send(socket, 200, "<html><body>Guardado</body></html>", "text/html");
        case Fault::WarningAfterStoring:
            // The good JSON is there, behind two lines of HTML and under an HTML content type, and
            // the write was stored all the same.
            return send(socket, 200, "<br />\n<b>Warning</b>: Undefined index: total<br />\n" + ok, "text/html");
        case Fault::RedirectAfterStoring:
            // A client that follows the redirect asks for /api/ventas with a GET and receives the
            // sale of the first branch, which says nothing about the write.
            return send(socket, 303, {}, "text/html", "Location: /api/ventas\r\n");
        case Fault::SilentAfterStoring:
            // Holds the connection open for 1500 ms, well past the 300 ms the client waits for a
            // reply, so the client gives up first. With the socket as context, the timer is
            // dropped if the socket is destroyed earlier.
            QTimer::singleShot(1500, socket, [socket] { socket->disconnectFromHost(); });
            return;
        case Fault::Count:
            break;
        }
    }

    HostileServer m_server;
    QByteArray m_path;
    Fault m_fault = Fault::Ok;
    bool m_used = false;
    int m_stored = 0;
    int m_nextId = 500;
};

// Nothing is the starting value and makes a run fail if it is still there at the end. Failure
// messages print these as numbers, from 0 for Nothing to 3 for Unknown.
enum class Told { Nothing, Saved, Refused, Unknown };

Told ofTone(SaleSaver::Tone tone)
{
    switch (tone) {
    case SaleSaver::Tone::Success:
        return Told::Saved;
    case SaleSaver::Tone::Unknown:
        return Told::Unknown;
    case SaleSaver::Tone::Error:
        break;
    }
    return Told::Refused;
}

// The client is taken by value so that the coroutine's frame holds its own share of it while the
// request is on its way; a reference could outlive what it refers to.
QCoro::Task<Json> storeArticulo(std::shared_ptr<ApiClient> client)
{
    Json body = Json::object();
    body["nombre"] = "Café";
    const ApiResponse reply = co_await client->post(QStringLiteral("/articulos/store"), body);
    co_return reply.body;
}

// A form written the way the frames' guide shows: its callback tells a
// failure as a plain error; the form itself must tell an unknown outcome.
class ArticuloForm : public QWidget {
public:
    explicit ArticuloForm(std::shared_ptr<ApiClient> client)
        : m_client(std::move(client))
    {
        form = new FormView(this);
        form->addField(QStringLiteral("nombre"), QStringLiteral("Nombre"), new QLineEdit);
        connect(form, &FormView::saveRequested, this, [this] {
            form->submit(storeArticulo(m_client), [this](Outcome<Json> outcome) {
                // Set on success and on failure alike, because the test waits for this flag before
                // it reads the toast.
                done = true;
                if (outcome.ok())
                    return ToastService::show(this, QStringLiteral("Artículo guardado"), ToastKind::Success);
                ToastService::show(this,
                    QStringLiteral("Error al guardar: ")
                        + write_outcome::refusedText(outcome.error(), QStringLiteral("no se pudo.")),
                    ToastKind::Error);
            });
        });
    }
    FormView *form;
    bool done = false;

private:
    std::shared_ptr<ApiClient> m_client;
};

// Leaves a trace that the question was put, then declines it. The flag is written when the
// coroutine runs, so the bool has to outlive the task.
QCoro::Task<bool> answerNo(bool *asked)
{
    *asked = true;
    co_return false;
}

QCoro::Task<bool> answerYes()
{
    co_return true;
}

} // namespace

class WriteFaultLoop : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before the test function. The window hosts the toasts and is the parent
    // of the dialogs and forms that the loop creates.
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 700);
        ToastService::setMessengerHost(m_window.get());
    }
    void cleanup()
    {
        // The service must let go of the window before it is destroyed, or it would be left with a
        // pointer to a dead widget.
        ToastService::setMessengerHost(nullptr);
        m_window.reset();
    }

    void whatTheUserIsToldMatchesWhatTheServerHolds()
    {
        // A value that is not a number reads as 0: the loop is skipped and the check for all three
        // outcomes at the end fails.
        const int runs = qEnvironmentVariableIsSet("MARVA_FAULT_LOOP_RUNS")
            ? qEnvironmentVariableIntValue("MARVA_FAULT_LOOP_RUNS")
            : 50;
        FaultyBackend backend;
        ClientSettings settings;
        settings.baseUrl = backend.base();
        settings.connectTimeout = 2s;
        settings.sendTimeout = 2s;
        // The shortest of the limits, so a silent server costs a run about 300 ms. It has to stay
        // below the 1500 ms after which the backend closes a silent connection.
        settings.receiveTimeout = 300ms;
        settings.overallTimeout = 5s;
        auto client = std::make_shared<ApiClient>(settings, true);
        auto ventas = std::make_shared<VentasService>(client);
        auto devoluciones = std::make_shared<DevolucionesService>(client);

        // A fixed seed draws the same faults each time with the same standard library, so a
        // failing run number can be reproduced by starting the test again.
        std::mt19937 random(20240611);
        int stored = 0, saved = 0, unknown = 0, refused = 0, doubled = 0;
        int byKind[int(Kind::Count)] = {};
        for (int run = 0; run < runs; ++run) {
            // Every kind in turn, a fault drawn for it.
            const Kind kind = Kind(run % int(Kind::Count));
            // The distribution includes both of its ends, hence Count - 1: it draws 0 to 15 and
            // leaves Count itself out.
            const Fault fault = Fault(std::uniform_int_distribution<int>(0, int(Fault::Count) - 1)(random));
            backend.arm(kind, fault);
            ++byKind[int(kind)];
            const QByteArray where = QByteArray("run ") + QByteArray::number(run) + " " + kindName(kind) + " fault "
                + QByteArray::number(int(fault));

            Told first = Told::Nothing;
            // What the server held at the moment of the first message. It is kept apart because a
            // second press may change stored() before the checks below.
            int afterFirst = 0;
            switch (kind) {
            case Kind::Sale:
            case Kind::Invoice: {
                // Sale runs are 0, 5, 10, 15 and so on, so the parity alternates them: 0 and 10 go
                // through the editor, 5 and 15 create a new sale. Invoices always use the editor.
                const bool editor = kind == Kind::Invoice || run % 2 == 0;
                SaleModel model(editor ? SalePolicy::editor() : SalePolicy::newSale());
                model.setItems({ CartItem { product(), 2, 25, false } });
                Pago pago;
                pago.metodo = QStringLiteral("Efectivo");
                pago.monto = 50;
                model.addPago(pago);
                SaleEditLock lock(ventas, 0, std::make_shared<ManualLockClock>(QDateTime::currentDateTimeUtc()),
                    std::make_unique<ManualHeartbeatTimer>());
                SaleSaver saver(&model, editor ? &lock : nullptr, ventas, false);
                bool asked = false;
                // Tells the questions apart by their title. Declining the one with "de nuevo"
                // means that a second copy can reach the server only if the saver sends it without
                // waiting for the answer.
                saver.setConfirmer([&asked](QString title, QString, QString, QString) {
                    // The invoice's own question is answered yes; the one
                    // before repeating a write of unknown outcome, no.
                    return title.contains(QStringLiteral("de nuevo")) ? answerNo(&asked) : answerYes();
                });
                QList<std::pair<QString, SaleSaver::Tone>> messages;
                connect(&saver, &SaleSaver::message, &saver, [&messages](const QString &text, SaleSaver::Tone tone) {
                    messages.append({ text, tone });
                });
                const auto press = [&] {
                    // Cleared for each press so that the last message belongs to the press just
                    // made and not to an earlier one.
                    messages.clear();
                    if (kind == Kind::Invoice)
                        runTask(saver.facturar());
                    else if (editor)
                        runTask(saver.actualizarVenta());
                    else
                        runTask(saver.crearVenta());
                };
                press();
                QVERIFY2(!messages.isEmpty(), where);
                first = ofTone(messages.constLast().second);
                afterFirst = backend.stored();
                // A refusal must leave the way free, so pressing again has to save. An unknown
                // outcome must raise the question first; it is answered no, and the count checked
                // after the switch has to stay at one or none.
                if (first == Told::Refused) {
                    press();
                    QVERIFY2(ofTone(messages.constLast().second) == Told::Saved, where + " the retry was not saved");
                } else if (first == Told::Unknown) {
                    press();
                    QVERIFY2(asked, where + " a second copy went without asking");
                }
                lock.close();
                break;
            }
            case Kind::Payment: {
                auto *dialog = new AbonarVentaDialog(ventas, 9, nullptr, m_window.get());
                dialog->open();
                QTRY_VERIFY2(!dialog->isLoading(), where);
                abono::NuevoPago pago;
                pago.metodo = QStringLiteral("Efectivo");
                pago.montoCents = 10000;
                dialog->addComposed(pago);
                // The dialog may be gone once its payment is saved. The guard turns null then,
                // which ends the wait and makes the delete below do nothing.
                QPointer<AbonarVentaDialog> guard(dialog);
                const auto press = [&] {
                    // Removes the toast of the previous press, which would otherwise be read as
                    // the result of this one.
                    ToastService::dismiss(m_window.get());
                    dialog->guardar();
                    QTRY_VERIFY2_WITH_TIMEOUT(!guard || !guard->isSaving(), where, 10000);
                };
                press();
                first = toldOfToast(QStringLiteral("Abono aplicado"));
                afterFirst = backend.stored();
                if (first == Told::Refused) {
                    press();
                    QVERIFY2(toldOfToast(QStringLiteral("Abono aplicado")) == Told::Saved, where);
                } else if (first == Told::Unknown) {
                    // The disabled button is one barrier; the direct call that follows checks that
                    // guardar() itself does not send the payment again either.
                    QVERIFY2(!dialog->guardarButton()->isEnabled(), where);
                    dialog->guardar();
                }
                delete guard.data();
                break;
            }
            case Kind::Return: {
                // The returns' lenient writes, judged as their form judges them.
                const auto press = [&]() -> Told {
                    try {
                        const Json reply = runTask(
                            devoluciones->crearDevolucion(Json { { "venta_id", 9 }, { "lineas", Json::array() } }));
                        // A failure can arrive in two ways: as a reply that carries an error,
                        // judged here, or as an exception, where isUnknown separates a lost answer
                        // from a refusal.
                        return devoluciones::replyError(reply) ? Told::Refused : Told::Saved;
                    } catch (...) {
                        return write_outcome::isUnknown(std::current_exception()) ? Told::Unknown : Told::Refused;
                    }
                };
                first = press();
                afterFirst = backend.stored();
                if (first == Told::Refused)
                    QVERIFY2(press() == Told::Saved, where);
                break;
            }
            case Kind::Form: {
                auto *screen = new ArticuloForm(client);
                screen->setParent(m_window.get());
                const auto press = [&] {
                    ToastService::dismiss(m_window.get());
                    // Lowered before the press, or the wait would end at once on the flag left by
                    // the press before.
                    screen->done = false;
                    screen->form->saveAction()->trigger();
                    QTRY_VERIFY2_WITH_TIMEOUT(screen->done, where, 10000);
                };
                press();
                first = toldOfToast(QStringLiteral("Artículo guardado"));
                afterFirst = backend.stored();
                if (first == Told::Refused) {
                    press();
                    QVERIFY2(toldOfToast(QStringLiteral("Artículo guardado")) == Told::Saved, where);
                } else if (first == Told::Unknown) {
                    // After an unknown outcome the next press must open a question and send
                    // nothing. It is cancelled, and the save action has to become available again
                    // so the user is not left stuck.
                    screen->form->saveAction()->trigger();
                    ConfirmDialog *question = nullptr;
                    QTRY_VERIFY2((question = screen->findChild<ConfirmDialog *>()), where + " no question");
                    question->cancelButton()->click();
                    QTRY_VERIFY2(screen->form->saveAction()->isEnabled(), where);
                }
                delete screen;
                break;
            }
            case Kind::Count:
                break;
            }

            // Tells a failure in numbers: "run 9 form fault 9 told 3 stored 1 then 1" would be a
            // form answered in HTML after storing, told as unknown, with one copy before and after
            // the second press.
            const QByteArray told = where + " told " + QByteArray::number(int(first)) + " stored "
                + QByteArray::number(afterFirst) + " then " + QByteArray::number(backend.stored());
            QVERIFY2(first != Told::Nothing, told);
            // The promise by outcome: saved means exactly one copy, refused means none, and
            // unknown may be either but not two. The count after the second press is then held to
            // the same limit of one.
            if (first == Told::Saved)
                QVERIFY2(afterFirst == 1, told);
            if (first == Told::Refused)
                QVERIFY2(afterFirst == 0, told + ": a stored write was told as failed");
            QVERIFY2(afterFirst <= 1, told);
            doubled += backend.stored() > 1;
            QVERIFY2(backend.stored() <= 1, told + ": stored twice");
            stored += backend.stored();
            saved += first == Told::Saved;
            unknown += first == Told::Unknown;
            refused += first == Told::Refused;
        }
        QCOMPARE(saved + unknown + refused, runs);
        // The seed sends runs into every kind of outcome.
        QVERIFY(saved > 0 && unknown > 0 && refused > 0);
        if (qEnvironmentVariableIsSet("MARVA_FAULT_LOOP_RUNS"))
            qInfo("fault loop: runs %d (sales %d, invoices %d, payments %d, returns %d, forms %d), stored %d, told "
                  "saved %d / unknown %d / refused %d, doubled %d",
                runs, byKind[0], byKind[1], byKind[2], byKind[3], byKind[4], stored, saved, unknown, refused, doubled);
    }

private:
    static Producto product()
    {
        Producto p;
        p.id = 1;
        // Both prices are 25, so the choice between them cannot change the total: two units make
        // the 50 that the payment covers.
        p.nombre = QStringLiteral("P1");
        p.precio = 25;
        p.precioMayorista = 25;
        return p;
    }

    // What the toast on screen tells: the success text, the unknown outcome's
    // sentence, or a refusal.
    Told toldOfToast(const QString &success) const
    {
        const auto shown = ToastService::current(m_window.get());
        if (!shown)
            return Told::Nothing;
        // Success must match the whole text and the unknown outcome its opening words. Any other
        // toast counts as a refusal, so rewording either message in the screens turns up here as a
        // wrong outcome.
        if (shown->text == success)
            return Told::Saved;
        if (shown->text.startsWith(QStringLiteral("No llegó la confirmación del servidor")))
            return Told::Unknown;
        return Told::Refused;
    }

    std::unique_ptr<QWidget> m_window;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(WriteFaultLoop)
#include "test_write_fault_loop.moc"
