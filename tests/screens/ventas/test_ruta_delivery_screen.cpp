// The route-sheet screen as a user meets it: the sheet loaded from the fake
// backend, the failure view with its retry, printing the letter PDF through
// the print dialog and sharing the sheet as a PNG, with the messages of a
// failed action, and a screen closed before its sale arrives.
#include "screens/ventas/ruta_delivery_screen.h"

#include "core/print_platform.h"
#include "core/run_task.h"
#include "data/json_cast.h"
#include "pdf_support/pdf_read.h"
#include "screens/ventas/held_gate.h"
#include "services/ventas_service.h"
#include "support/recording_print_platform.h"
#include "support/request_shape.h"
#include "support/testbed.h"
#include "ui/toast_service.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// The default address is flagged with the string "1" and the other with the number 0, and the
// flagged one is not the first. The sheet must therefore read either form and pick by flag, not by
// position. The customer's own "direccion" is there to show that it loses to a listed address.
const char *saleText = R"({
  "id": 5, "updated_at": "2024-03-05 14:30:00", "sucursal": {"nombre": "Centro"},
  "cliente": {"nombre": "Ana López", "telefono": "9999-0000", "direccion": "Col. Palmira",
    "direcciones": [
      {"direccion": "Casa 1", "predeterminada": 0},
      {"direccion": "Bloque B", "ciudad": {"nombre": "La Ceiba"}, "pais": "Honduras", "predeterminada": "1"}]}
})";

const char *companyText = R"({"razon_social": "Comercial Marva", "logo": "logo.png"})";

// Parses the texts anew on each call, so a test may alter the reply it gets without affecting
// another.
Json invoiceReply(const char *venta = saleText, const char *empresa = companyText)
{
    return Json { { "venta", j(venta) }, { "empresa", j(empresa) } };
}

// A missing label gives a marker text instead of a null access, so the comparison fails with
// something readable. Tests that expect a label to be absent use findChild directly.
QString labelText(QWidget *screen, const char *name)
{
    auto *label = screen->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

// Stops at the gate until the test opens it, then returns an 80 by 40 picture. The gate comes in
// as a parameter, which the coroutine keeps in its own frame; the gate itself must outlive the
// wait.
QCoro::Task<std::optional<QImage>> routeLogoAfter(HeldGate *gate)
{
    co_await passGate(gate);
    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    co_return image;
}

} // namespace

// A test builds its screen as a child of m_window, usually through open(), and triggers buttons
// through click(), which wait for the screen's finishing signals. The assertions then read the
// labels, the recorded platform calls and the list of logos asked for.
class TestRutaDeliveryScreen : public QObject {
    Q_OBJECT
private slots:
    // A failed check here makes Qt Test skip the test functions, so the others can rely on being
    // signed in.
    void initTestCase() { QVERIFY(m_server.signInAs("admin")); }
    void init()
    {
        // Tests count the backend's requests from zero, so the ones from signing in or from an
        // earlier test must be gone.
        m_server.reset();
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 700);
        // Toasts are looked up without naming a widget, so they need a host, and the host must be
        // the window of the current test.
        ToastService::setMessengerHost(m_window.get());
        m_platform = std::make_shared<RecordingPrintPlatform>();
        m_logoRequests.clear();
    }
    void cleanup()
    {
        // The host is cleared before the window is destroyed; the other order would leave the
        // toast service with a pointer to a dead widget. Destroying the window also deletes the
        // screens still parented to it.
        ToastService::setMessengerHost(nullptr);
        m_window.reset();
    }

    void showsTheLoadedSheetWithItsLogo()
    {
        m_server.reply("GET", "/api/ventas/factura/5", 200, invoiceReply());
        RutaDeliveryScreen *screen = open(5, true);
        QCOMPARE(m_server.last().path, std::string("/api/ventas/factura/5"));
        QVERIFY(screen->isLoaded());
        QCOMPARE(screen->titleText(), QStringLiteral("Ruta delivery #5"));
        QCOMPARE(screen->printButton()->toolTip(), QStringLiteral("Imprimir hoja de ruta"));
        QCOMPARE(screen->shareButton()->toolTip(), QStringLiteral("Compartir imagen"));
        QCOMPARE(labelText(screen, "razonSocial"), QStringLiteral("Comercial Marva"));
        QCOMPARE(labelText(screen, "sucursal"), QStringLiteral("Sucursal: Centro"));
        // The reply's "2024-03-05 14:30:00" is written day first and on a 12-hour clock:
        // 05/03/2024 02:30 PM.
        QCOMPARE(labelText(screen, "fecha"), QStringLiteral("Fecha: 05/03/2024 02:30 PM"));
        QCOMPARE(labelText(screen, "nombre"), QStringLiteral("Nombre: Ana López"));
        QCOMPARE(labelText(screen, "telefono"), QStringLiteral("Teléfono: 9999-0000"));
        QCOMPARE(labelText(screen, "direccion"), QStringLiteral("Bloque B, La Ceiba, Honduras"));
        // The relative name "logo.png" is resolved under "/imagenes/" of the base address given in
        // deps().
        QCOMPARE(screen->logoUrl(), std::optional<QUrl>(QUrl("http://127.0.0.1:9/imagenes/logo.png")));
        QCOMPARE(m_logoRequests, QStringList { "logo.png" });
        auto *logo = screen->findChild<QLabel *>(QStringLiteral("sheetLogo"));
        QVERIFY(logo->isVisible());
        // The picture supplied is 80 wide and is shown at 160. The size is taken in
        // device-independent units, so the check also holds on a scaled display.
        QCOMPARE(logo->pixmap().deviceIndependentSize().width(), 160.0);
        QVERIFY(!ToastService::current());
    }

    // Missing names drop their lines; an unreadable date is shown as it
    // came; an address of empty parts shows the customer's own "direccion";
    // a company without a logo asks for none.
    void showsWhatTheSaleLacksAsTheSheetRulesSay()
    {
        m_server.reply("GET", "/api/ventas/factura/6", 200,
            invoiceReply(R"({"id": 6, "updated_at": "ayer", "sucursal": {"nombre": ""},
                             "cliente": {"nombre": "Luis", "direccion": "Col. Palmira",
                                         "direcciones": [{"direccion": "", "ciudad": null, "pais": ""}]}})",
                R"({"razon_social": ""})"));
        RutaDeliveryScreen *screen = open(6, false);
        QVERIFY(screen->isLoaded());
        QVERIFY(!screen->findChild<QLabel *>(QStringLiteral("razonSocial")));
        QVERIFY(!screen->findChild<QLabel *>(QStringLiteral("sucursal")));
        QCOMPARE(labelText(screen, "fecha"), QStringLiteral("Fecha: ayer"));
        // Unlike the company and branch names, an empty phone number keeps its line, with nothing
        // after the caption.
        QCOMPARE(labelText(screen, "telefono"), QStringLiteral("Teléfono: "));
        QCOMPARE(labelText(screen, "direccion"), QStringLiteral("Col. Palmira"));
        QVERIFY(!screen->logoUrl());
        QVERIFY(m_logoRequests.isEmpty());
        // The logo label exists even without a logo and is only hidden, so it is tested for
        // visibility and not for absence.
        QVERIFY(!screen->findChild<QLabel *>(QStringLiteral("sheetLogo"))->isVisible());
    }

    void failedLoadOffersARetry_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::newRow("server error") << 500 << R"({"message": "boom"})";
        QTest::newRow("not found") << 404 << R"({"message": "Venta no encontrada."})";
        // A successful status with a null sale counts as a failed load too and has to give the
        // same view as the HTTP errors.
        QTest::newRow("no sale in the reply") << 200 << R"({"empresa": {}, "venta": null})";
    }
    void failedLoadOffersARetry()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        FakeBackend::ScriptedReply failure;
        failure.status = status;
        failure.body = body.toStdString();
        // The two replies are used up in order: the opening load gets the failure and the retry
        // gets the sale.
        m_server.backend.scriptOnce("GET", "/api/ventas/factura/5", failure);
        m_server.backend.scriptOnce("GET", "/api/ventas/factura/5", FakeBackend::json(200, invoiceReply()));
        RutaDeliveryScreen *screen = open(5, false);
        QVERIFY(screen->hasFailed());
        // The title carries the sale's number only once the sale is loaded; the failure view has
        // the plain one and no print button.
        QCOMPARE(screen->titleText(), QStringLiteral("Hoja de ruta"));
        QCOMPARE(labelText(screen, "failureText"), QStringLiteral("No se pudo cargar la venta"));
        QVERIFY(!screen->findChild<QToolButton *>(QStringLiteral("printButton")));
        QVERIFY(!ToastService::current());

        // Made after open() has returned, so the failed first load is not counted and one signal
        // means the retry has ended.
        QSignalSpy loaded(screen, &RutaDeliveryScreen::loadFinished);
        auto *retry = screen->findChild<QPushButton *>(QStringLiteral("retryButton"));
        QCOMPARE(retry->text(), QStringLiteral("Reintentar"));
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_COMPARE(loaded.size(), 1);
        QVERIFY(screen->isLoaded());
        QCOMPARE(screen->titleText(), QStringLiteral("Ruta delivery #5"));
        QCOMPARE(labelText(screen, "nombre"), QStringLiteral("Nombre: Ana López"));
    }

    void printOpensTheDialogOnTheLetterSheet()
    {
        m_server.reply("GET", "/api/ventas/factura/5", 200, invoiceReply());
        RutaDeliveryScreen *screen = open(5, true);
        // Set before the click, because the platform answers while the print runs.
        m_platform->setDialogResult(true);
        click(screen, screen->printButton());
        // The full list of calls is compared, so a further call to the platform, such as a share,
        // would fail here as well.
        QCOMPARE(m_platform->calls(), QStringList { "showPrintDialog" });
        const auto &call = m_platform->dialogs().first();
        QCOMPARE(call.jobName, QStringLiteral("ruta_delivery_5"));
        QCOMPARE(pdftest::pdfPageCount(call.pdf), 1);
        QCOMPARE(pdftest::pdfPageSizePt(call.pdf, 0), QSizeF(612, 792));
        const QString text = pdftest::pdfPlainText(call.pdf);
        for (const char *expected :
            { "Comercial Marva", "Fecha: 05/03/2024 02:30 PM", "Nombre: Ana López", "Bloque B, La Ceiba, Honduras" })
            QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(text));
        // The sale is not asked for again: the sheet is built from what is shown.
        QCOMPARE(int(m_server.backend.requests().size()), 1);
        QVERIFY(!ToastService::current());
    }

    void failedPrintSaysSo()
    {
        m_server.reply("GET", "/api/ventas/factura/5", 200, invoiceReply());
        RutaDeliveryScreen *screen = open(5, false);
        // Set only after the sheet has loaded, so the failure belongs to the print. Its text must
        // reach the user behind the two prefixes checked below.
        m_platform->setDialogFailure(QStringLiteral("sin impresoras"));
        click(screen, screen->printButton());
        QVERIFY(ToastService::current());
        QCOMPARE(ToastService::current()->text, QStringLiteral("Error al imprimir: Exception: sin impresoras"));
        QCOMPARE(ToastService::current()->kind, ToastKind::Error);
    }

    // The file is named after the route's id, whatever "id" the reply holds.
    void shareSavesTheSheetAsAPngNamedByTheRouteId()
    {
        m_server.reply("GET", "/api/ventas/factura/5", 200,
            invoiceReply(R"({"id": "../../tmp/x", "cliente": {"nombre": "Ana"}})"));
        RutaDeliveryScreen *screen = open(5, false);
        // Stands for the place the user picked. A share that ends with a path is a success and
        // shows no toast.
        m_platform->setShareResult(QStringLiteral("/tmp/elegido.png"));
        click(screen, screen->shareButton());
        QCOMPARE(m_platform->calls(), QStringList { "share:ruta_delivery_5.png" });
        const auto &call = m_platform->shares().first();
        QCOMPARE(call.mimeType, QStringLiteral("image/png"));
        QImage picture;
        QVERIFY(picture.loadFromData(call.bytes, "PNG"));
        // The sheet is drawn at three times its widget size; a sheet 500 wide, for example, gives
        // a picture 1500 wide.
        QCOMPARE(picture.size(), screen->sheet()->size() * 3);
        // Only the sheet: no app bar colour across the top rows.
        const QColor bar = screen->palette().color(QPalette::Highlight);
        // Counts pixels of the bar colour along row 2, which at a scale of three still lies in the
        // sheet's topmost widget row. A captured app bar would fill nearly the whole width, so
        // fewer than half means it was left out.
        int barPixels = 0;
        for (int x = 0; x < picture.width(); ++x)
            barPixels += picture.pixelColor(x, 2) == bar ? 1 : 0;
        QVERIFY(barPixels < picture.width() / 2);
        // Guards against an empty picture: more than one pixel in a thousand must be dark.
        QVERIFY(pdftest::darkFraction(picture, picture.rect()) > 0.001);
        QVERIFY(!ToastService::current());
    }

    void failedShareSaysSo()
    {
        m_server.reply("GET", "/api/ventas/factura/5", 200, invoiceReply());
        RutaDeliveryScreen *screen = open(5, false);
        m_platform->setShareFailure(QStringLiteral("disco lleno"));
        // click() returns once the action has finished, which also happens after a failure, so the
        // toast can be checked straight away.
        click(screen, screen->shareButton());
        QVERIFY(ToastService::current());
        QCOMPARE(ToastService::current()->text, QStringLiteral("Error al compartir: Exception: disco lleno"));
        QCOMPARE(ToastService::current()->kind, ToastKind::Error);
    }

    void closingBeforeTheSaleArrivesIsHarmless()
    {
        // Holds the reply back so that the screen can be destroyed while its load is still
        // waiting.
        HeldBackendReply sale(m_server.backend, "GET", "/api/ventas/factura/5", FakeBackend::json(200, invoiceReply()));
        QPointer<RutaDeliveryScreen> screen = new RutaDeliveryScreen(5, deps(true), m_window.get());
        QVERIFY(screen->isLoading());
        // The request must have reached the backend before the delete; otherwise nothing would be
        // in flight and the test would prove nothing.
        QTRY_VERIFY(!m_server.backend.requests().empty());
        delete screen;
        sale.release();
        // The sale arrives for a screen that is gone: no logo is asked for.
        QVERIFY(m_server.waitForSettled("GET", "/api/ventas/factura/5"));
        // deps(true) records each logo request, so an empty list shows that the late sale did not
        // start the next step.
        QVERIFY(m_logoRequests.isEmpty());
    }

    // A load, a logo and a print build left in flight while the screen is
    // closed: each still ends, and nothing is told or opened for the gone
    // screen (under AddressSanitizer a touch of it is a crash).
    void closingWhileARequestIsInFlightTouchesNothing_data()
    {
        QTest::addColumn<QString>("request");
        QTest::newRow("load") << "load";
        QTest::newRow("logo") << "logo";
        QTest::newRow("print") << "print";
    }
    void closingWhileARequestIsInFlightTouchesNothing()
    {
        QFETCH(QString, request);
        m_server.reply("GET", "/api/ventas/factura/5", 200, invoiceReply());
        HeldGate logo;
        RutaDeliveryScreenDeps held = deps(true);
        // Replaces the recording loader of deps(). The lambda only passes the gate's address on,
        // so the waiting coroutine does not depend on the lambda's captures.
        held.sources.loadLogo = [gate = &logo](Json) { return routeLogoAfter(gate); };
        auto *screen = new RutaDeliveryScreen(5, held, m_window.get());
        m_window->show();
        QTRY_VERIFY(screen->isLoaded());
        // The sheet counts as loaded while its logo is still waiting, so the cases below start
        // with one logo held at the gate.
        QTRY_COMPARE(logo.waiting, 1);

        std::optional<QCoro::Task<void>> pending;
        std::optional<HeldBackendReply> sale;
        if (request == QLatin1String("load")) {
            // Here the sale alone is to be held, so the logo is let through first.
            logo.open();
            sale.emplace(m_server.backend, "GET", "/api/ventas/factura/5", FakeBackend::json(200, invoiceReply()));
            pending = screen->loadVenta();
            QTRY_COMPARE(int(m_server.backend.requests().size()), 2);
        } else if (request == QLatin1String("logo")) {
            pending = screen->loadVenta();
            // The reload gets its sale at once and then asks for a second logo, which joins the
            // first at the gate: 1 + 1 = 2.
            QTRY_COMPARE(logo.waiting, 2);
        } else {
            pending = screen->print();
            // The letter sheet fetches the logo as well.
            QTRY_COMPARE(logo.waiting, 2);
        }
        // Deleted while the chosen task is suspended; only then are the gate and the held sale let
        // go, so the rest of the task runs without its screen.
        delete screen;
        logo.open();
        if (sale)
            sale->release();
        // Waits for the task itself, which shows that it comes to an end and is not left suspended
        // for good.
        runTask(std::move(*pending));
        QVERIFY(!ToastService::current());
        QVERIFY(m_platform->dialogs().isEmpty());
    }

    void anEarlierLoadAnsweringAfterALaterOneIsDropped()
    {
        m_server.reply("GET", "/api/ventas/factura/5", 200, invoiceReply());
        RutaDeliveryScreen *screen = open(5, false);
        // The replies differ in the customer's name only, so the name tells which of the two loads
        // is on show.
        const auto replyFor = [](const char *nombre) {
            Json reply = invoiceReply();
            reply["venta"]["cliente"]["nombre"] = nombre;
            return FakeBackend::json(200, reply);
        };
        HeldBackendReply first(m_server.backend, "GET", "/api/ventas/factura/5", replyFor("Primera"));
        m_server.backend.scriptOnce("GET", "/api/ventas/factura/5", replyFor("Segunda"));
        auto earlier = screen->loadVenta();
        // Ensures that the earlier load has taken the held reply before the later one asks;
        // otherwise the two could swap answers.
        QTRY_COMPARE(int(m_server.backend.requests().size()), 2);
        auto later = screen->loadVenta();
        const auto shownName = [screen] { return readString(valueAt(valueAt(screen->venta(), "cliente"), "nombre")); };
        // The later load runs to its end while the earlier one is still held, which gives the
        // reversed order of arrival.
        runTask(std::move(later));
        QCOMPARE(shownName(), QStringLiteral("Segunda"));
        first.release();
        // Once the earlier task has ended its answer has been handled, so the name still being
        // "Segunda" means it was dropped and not merely late.
        runTask(std::move(earlier));
        QCOMPARE(shownName(), QStringLiteral("Segunda"));
        QVERIFY(screen->isLoaded());
        QCOMPARE(shownName(), QStringLiteral("Segunda"));
    }

private:
    RutaDeliveryScreenDeps deps(bool withLogo)
    {
        RutaDeliveryScreenDeps d;
        d.ventas = std::make_shared<VentasService>(m_server.client);
        d.sources.prefs = std::make_shared<MemoryPreferences>();
        // The loader gets the address of the list, so the list has to outlive the screens that use
        // it; cleanup() destroys them with the window while this object still exists.
        QStringList *requests = &m_logoRequests;
        // This lambda is itself a coroutine, and captures live in the lambda object, not in the
        // coroutine frame. The body has no co_await, so it runs to its end within the call. A
        // loader that waits should take what it needs as parameters, as routeLogoAfter() does.
        d.sources.loadLogo = [requests, withLogo](Json empresa) -> QCoro::Task<std::optional<QImage>> {
            requests->append(readString(valueAt(empresa, "logo")));
            std::optional<QImage> logo;
            if (withLogo) {
                QImage image(80, 40, QImage::Format_RGB32);
                image.fill(Qt::darkBlue);
                logo = image;
            }
            co_return logo;
        };
        d.platform = m_platform;
        d.logoBaseUrl = QStringLiteral("http://127.0.0.1:9");
        return d;
    }

    // Opens the screen in the window and waits for its load (and logo) to end.
    RutaDeliveryScreen *open(qint64 id, bool withLogo)
    {
        auto *screen = new RutaDeliveryScreen(id, deps(withLogo), m_window.get());
        // The load begins in the constructor, but its reply comes through the event loop, so spies
        // attached right after construction still catch the signals.
        QSignalSpy loaded(screen, &RutaDeliveryScreen::loadFinished);
        QSignalSpy logo(screen, &RutaDeliveryScreen::logoFinished);
        screen->resize(m_window->size());
        m_window->show();
        // QTRY_COMPARE leaves the function with a plain return, which would not compile in one
        // that returns a pointer. Inside the lambda it leaves only the lambda, so after a timeout
        // the test is marked failed but open() still returns the screen.
        [&] { QTRY_COMPARE(loaded.size(), 1); }();
        // A failed load asks for no logo, so waiting then would time out. After a successful load
        // logoFinished comes even when the company has no logo.
        if (screen->isLoaded())
            [&] { QTRY_COMPARE(logo.size(), 1); }();
        return screen;
    }

    void click(RutaDeliveryScreen *screen, QToolButton *button)
    {
        // The spy is attached before the click so that an action ending at once is not missed.
        // After the wait the platform's records and any toast can be read.
        QSignalSpy done(screen, &RutaDeliveryScreen::actionFinished);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(done.size(), 1);
    }

    Testbed m_server;
    std::unique_ptr<QWidget> m_window;
    // Shared with the screen through deps(), so the calls recorded here can still be read after a
    // test has deleted the screen.
    std::shared_ptr<RecordingPrintPlatform> m_platform;
    QStringList m_logoRequests;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestRutaDeliveryScreen)
#include "test_ruta_delivery_screen.moc"
