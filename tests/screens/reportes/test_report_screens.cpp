// The report screens as a user meets them: the default range of each, the
// pickers that never let the range invert, the file names, the one pending
// request that the preview, printing and saving share (a stale range's
// reply never replaces the current one), a failed request, the palette
// switch, the filter card's two layouts, and the four screens asking the
// backend for their reports.
#include "screens/reportes/pending_report.h"
#include "screens/reportes/report_date_field.h"
#include "screens/reportes/report_preview_screen.h"
#include "screens/reportes/report_range_state.h"
#include "screens/reportes/reportes_screens.h"

#include "core/guarded_launch.h"
#include "core/run_task.h"
#include "data/app_error.h"
#include "documents/ganancias_pdf.h"
#include "pdf_support/pdf_read.h"
#include "runner/test_registry.h"
#include "screens/ventas/held_gate.h"
#include "services/reportes_service.h"
#include "support/recording_print_platform.h"
#include "support/testbed.h"
#include "ui/pdf_preview_widget.h"
#include "ui/toast_service.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <QVBoxLayout>

#include <memory>

namespace {

// Noon keeps the local day equal to the given one once the time is converted back from UTC,
// whatever time zone the tests run in.
QDateTime localNoon(QDate day)
{
    return QDateTime(day, QTime(12, 0), QTimeZone::systemTimeZone()).toUTC();
}

// A request of the scripted frame: the range asked and the gate it waits on.
struct Asked {
    QString desde, hasta;
    // Shared with the coroutine waiting on it, so a test can open the gate of a particular request
    // through the list, even after later requests have been made.
    std::shared_ptr<HeldGate> gate;
    bool fail = false;
};

// Shared by the test and the request function of the scripted frame. The list grows by one for
// each request, in order, and each flag applies to the next request only.
struct Script {
    QList<Asked> asked;
    bool holdNext = false;
    bool failNext = false;
};

// The parameters are taken by value because a coroutine keeps its own copies across a suspension.
// The gate's shared pointer matters most: only a raw pointer is passed on while the task waits.
QCoro::Task<Json> scriptedReply(std::shared_ptr<HeldGate> gate, QString desde, bool fail)
{
    co_await passGate(gate.get());
    // Checked after the gate, so a held request fails when it is released and not when it is made.
    if (fail)
        throw PlainError(QStringLiteral("Respuesta inválida del reporte"));
    // The figure marks which request was answered: 1 for a range starting on 1 March, 2 for any
    // other start. The tests look for it in the PDF text.
    co_return Json { { "cantidad_ventas", desde.toStdString() == "2025-03-01" ? 1 : 2 } };
}

QString queryOf(const FakeBackend::RecordedRequest &request, const std::string &key)
{
    for (const auto &[k, v] : request.queryItems())
        if (k == key)
            return QString::fromStdString(v.value_or("<bare>"));
    return QStringLiteral("<none>");
}

} // namespace

// Two kinds of page are tested here: the four real screens against the fake backend, and a profit
// frame whose requests are scripted so that a reply can be held back. Both live in one window that
// is rebuilt for each test.
class TestReportScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_server.signInAs("admin")); }
    // Everything except the server's sign-in is made afresh for each test and data row. With the
    // clock on 7 March 2025, a month-to-date range opens as 1 to 7 March, which most expectations
    // below rely on.
    void init()
    {
        m_server.reset();
        m_platform = std::make_shared<RecordingPrintPlatform>();
        m_clock = std::make_shared<FixedClock>(localNoon(QDate(2025, 3, 7)));
        m_script = std::make_shared<Script>();
        m_picks.clear();
        m_answer.reset();
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 700);
        ToastService::setMessengerHost(m_window.get());
    }
    // The toast service is told to forget the window before it is destroyed, otherwise it would be
    // left with a dangling host. The window takes its pages with it.
    void cleanup()
    {
        ToastService::setMessengerHost(nullptr);
        m_window.reset();
    }

    // Both ends count as days of the range, so seven days reach back six and thirty reach back 29.
    // From 3 March 2025 seven days start on 25 February, but in 2024 on the 26th, because of 29
    // February.
    void defaultRanges_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("desde");
        QTest::newRow("seven days") << int(ReportStart::LastSevenDays) << QDate(2025, 3, 3) << QDate(2025, 2, 25);
        QTest::newRow("seven days, leap year")
            << int(ReportStart::LastSevenDays) << QDate(2024, 3, 3) << QDate(2024, 2, 26);
        QTest::newRow("month so far") << int(ReportStart::MonthToDate) << QDate(2025, 3, 15) << QDate(2025, 3, 1);
        QTest::newRow("first of the month") << int(ReportStart::MonthToDate) << QDate(2025, 3, 1) << QDate(2025, 3, 1);
        QTest::newRow("thirty days") << int(ReportStart::LastThirtyDays) << QDate(2025, 3, 3) << QDate(2025, 2, 2);
        QTest::newRow("thirty days, leap year")
            << int(ReportStart::LastThirtyDays) << QDate(2024, 3, 3) << QDate(2024, 2, 3);
        QTest::newRow("across the year") << int(ReportStart::LastSevenDays) << QDate(2025, 1, 2) << QDate(2024, 12, 27);
    }
    void defaultRanges()
    {
        QFETCH(int, start);
        QFETCH(QDate, today);
        QFETCH(QDate, desde);
        // The start kind travels through the data table as an int and is turned back into the enum
        // here.
        const ReportRangeState range(ReportStart(start), today);
        QCOMPARE(range.desde(), desde);
        QCOMPARE(range.hasta(), today);
    }

    // The end just picked wins and the other follows only if the range would invert. Picking 10
    // March as the start of 1 to 7 March gives 10 to 10 March; picking 3 March leaves the end
    // alone.
    void picksNeverInvertTheRange_data()
    {
        QTest::addColumn<bool>("pickDesde");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("desde");
        QTest::addColumn<QDate>("hasta");
        // From 01/03/2025 - 07/03/2025.
        QTest::newRow("start inside") << true << QDate(2025, 3, 3) << QDate(2025, 3, 3) << QDate(2025, 3, 7);
        QTest::newRow("start after the end") << true << QDate(2025, 3, 10) << QDate(2025, 3, 10) << QDate(2025, 3, 10);
        QTest::newRow("end inside") << false << QDate(2025, 3, 5) << QDate(2025, 3, 1) << QDate(2025, 3, 5);
        QTest::newRow("end before the start")
            << false << QDate(2025, 2, 20) << QDate(2025, 2, 20) << QDate(2025, 2, 20);
        // Equal ends are a valid range of one day, so nothing has to move.
        QTest::newRow("start on the end") << true << QDate(2025, 3, 7) << QDate(2025, 3, 7) << QDate(2025, 3, 7);
    }
    void picksNeverInvertTheRange()
    {
        QFETCH(bool, pickDesde);
        QFETCH(QDate, day);
        QFETCH(QDate, desde);
        QFETCH(QDate, hasta);
        ReportRangeState range(ReportStart::MonthToDate, QDate(2025, 3, 7));
        if (pickDesde)
            range.setDesde(day);
        else
            range.setHasta(day);
        QCOMPARE(range.desde(), desde);
        QCOMPARE(range.hasta(), hasta);
    }

    void fileNamesFollowTheRange_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QDate>("desde");
        QTest::addColumn<QDate>("hasta");
        QTest::addColumn<QString>("name");
        QTest::newRow("outgoings") << "reporte_egresos_" << QDate(2025, 3, 1) << QDate(2025, 3, 14)
                                   << "reporte_egresos_2025-03-01_2025-03-14.pdf";
        QTest::newRow("damaged stock") << "InventarioDanado_" << QDate(2025, 3, 1) << QDate(2025, 3, 14)
                                       << "InventarioDanado_2025-03-01_2025-03-14.pdf";
        QTest::newRow("whole month") << "reporte_ventas_facturas_" << QDate(2025, 3, 1) << QDate(2025, 3, 31)
                                     << "reporte_ventas_facturas_2025-03-01_2025-03-31.pdf";
        QTest::newRow("one day") << "reporte_ganancias_" << QDate(2000, 1, 1) << QDate(2000, 1, 1)
                                 << "reporte_ganancias_2000-01-01_2000-01-01.pdf";
    }
    // The range begins as 2 to 31 December 2025. Moving the start back first and then setting an
    // end on or after it means that neither step drags the other end along.
    void fileNamesFollowTheRange()
    {
        QFETCH(QString, prefix);
        QFETCH(QDate, desde);
        QFETCH(QDate, hasta);
        QFETCH(QString, name);
        ReportRangeState range(ReportStart::LastThirtyDays, QDate(2025, 12, 31));
        range.setDesde(desde);
        range.setHasta(hasta);
        QCOMPARE(range.fileName(prefix), name);
    }

    // Each screen: its title, the range it asks on opening, the path and its
    // file name, which follows the range shown.
    void screensAskTheirDefaultRange_data()
    {
        // The number is the case that openNamed switches on, so the rows here and that switch must
        // stay in step.
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("desde");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("sales detail") << 0 << "Reporte: Detalles de ventas"
                                      << "/api/reportes/detalles-ventas"
                                      << "2025-03-01"
                                      << "reporte_detalles_ventas_2025-03-01_2025-03-07.pdf";
        QTest::newRow("sales and invoices") << 1 << "Reporte: Ventas (Facturas)"
                                            << "/api/reportes/ventas-facturas"
                                            << "2025-03-01"
                                            << "reporte_ventas_facturas_2025-03-01_2025-03-07.pdf";
        QTest::newRow("purchases and expenses") << 2 << "Reporte: Compras y Gastos"
                                                << "/api/reportes/compras-gastos"
                                                << "2025-03-01"
                                                << "reporte_egresos_2025-03-01_2025-03-07.pdf";
        QTest::newRow("profit") << 3 << "Reporte: Ganancias"
                                << "/api/reportes/ganancias"
                                << "2025-03-01"
                                << "reporte_ganancias_2025-03-01_2025-03-07.pdf";
    }
    void screensAskTheirDefaultRange()
    {
        QFETCH(int, screen);
        QFETCH(QString, title);
        QFETCH(QString, path);
        QFETCH(QString, desde);
        QFETCH(QString, fileName);
        // Scripted before the page is opened, because opening already asks. The empty object also
        // shows that each report can be built from a reply without any figures.
        m_server.reply("GET", path.toStdString(), 200, Json::object());
        ReportPreviewScreen *page = openNamed(screen);
        QVERIFY(m_server.waitForRequests("GET", path.toStdString()));
        const FakeBackend::RecordedRequest request = m_server.lastTo("GET", path.toStdString());
        QCOMPARE(queryOf(request, "fecha_desde"), desde);
        QCOMPARE(queryOf(request, "fecha_hasta"), QStringLiteral("2025-03-07"));
        QCOMPARE(page->titleText(), title);
        QCOMPARE(page->fileName(), fileName);
        // The document is built after the reply arrives, so the state is polled instead of checked
        // once.
        QTRY_COMPARE(page->preview()->state(), PdfPreviewWidget::State::Ready);
        QCOMPARE(m_server.requestsTo("GET", path.toStdString()), 1);

        // The whole of March gives its own name; the name ignores the reply.
        page->applyHasta(QDate(2025, 3, 31));
        // QString::replace changes the local copy and returns it. Only the end date matches, so
        // the start in the name stays as it was.
        QCOMPARE(page->fileName(), fileName.replace(QStringLiteral("2025-03-07"), QStringLiteral("2025-03-31")));
        // Changing the range asks again by itself, without the refresh button.
        QVERIFY(m_server.waitForRequests("GET", path.toStdString(), 2));
    }

    // The error is told in one place, the preview. Printing and saving then end quietly, with no
    // dialog, no share and no toast.
    void reportFailureShowsInThePreviewAndActionsStaySilent()
    {
        m_server.reply("GET", "/api/reportes/ganancias", 500, Json { { "message", "Fallo del servidor" } });
        ReportPreviewScreen *page = openNamed(3);
        QTRY_COMPARE(page->preview()->state(), PdfPreviewWidget::State::Failed);
        QCOMPARE(page->preview()->errorText(), QStringLiteral("Fallo del servidor"));
        // runTask rethrows what a task throws, so these two lines also show that neither action
        // lets the failed request's exception out.
        runTask(page->print());
        runTask(page->download());
        QVERIFY(m_platform->dialogs().isEmpty());
        QVERIFY(m_platform->shares().isEmpty());
        QVERIFY(!ToastService::current());
        // The failure stays pending: printing asked nothing again.
        QCOMPARE(m_server.requestsTo("GET", "/api/reportes/ganancias"), 1);

        // Only the refresh button replaces the failed request with a new one, which is why the
        // count goes from 1 to 2.
        m_server.reply("GET", "/api/reportes/ganancias", 200, Json::object());
        page->refreshButton()->click();
        QTRY_COMPARE(page->preview()->state(), PdfPreviewWidget::State::Ready);
        QCOMPARE(m_server.requestsTo("GET", "/api/reportes/ganancias"), 2);
    }

    // The fault mended: the first range answers after the second one; the
    // preview keeps the second range's document.
    void staleRangeReplyNeverReplacesTheCurrentOne()
    {
        // Holds only the first request; the flag is cleared once used, so the second one is
        // answered straight away and overtakes it.
        m_script->holdNext = true;
        ReportPreviewScreen *page = openScripted();
        QCOMPARE(m_script->asked.size(), 1);
        page->applyDesde(QDate(2025, 3, 3));
        // Checked without waiting: the request function is called before applyDesde returns, and
        // only the reply comes later.
        QCOMPARE(m_script->asked.size(), 2);
        QCOMPARE(m_script->asked[1].desde, QStringLiteral("2025-03-03"));
        QTRY_COMPARE(page->preview()->state(), PdfPreviewWidget::State::Ready);
        const QString shown = pdftest::pdfPlainText(page->preview()->pdf());
        QVERIFY(shown.contains(QStringLiteral("Rango: 03/03/2025 - 07/03/2025")));
        // The figure 2 can only come from the request that started on 3 March, so the text shows
        // which reply was used as well as which range was printed.
        QVERIFY(shown.contains(QStringLiteral("Cantidad de ventas 2")));

        // The older request is answered only now. The pause gives its reply time to reach the
        // page, where it must be ignored.
        m_script->asked[0].gate->open();
        QTest::qWait(50);
        QVERIFY(pdftest::pdfPlainText(page->preview()->pdf()).contains(QStringLiteral("Cantidad de ventas 2")));
        // Printing works from the current reply too.
        runTask(page->print());
        QCOMPARE(m_platform->dialogs().size(), 1);
        QVERIFY(pdftest::pdfPlainText(m_platform->dialogs()[0].pdf).contains(QStringLiteral("03/03/2025")));
        // Printing made no request of its own; it used the current one.
        QCOMPARE(m_script->asked.size(), 2);
    }

    // Printing and saving started too early must neither fail nor ask for themselves: they wait
    // for the request the preview is already waiting for.
    void printAndSaveBeforeTheReplyWaitForIt()
    {
        m_script->holdNext = true;
        ReportPreviewScreen *page = openScripted();
        bool printed = false, saved = false;
        // Launched and not run to the end, because the gate they wait on is opened further down in
        // this same function.
        launchGuarded(page, page->print(), [&](Outcome<void>) { printed = true; });
        launchGuarded(page, page->download(), [&](Outcome<void>) { saved = true; });
        // Gives both tasks a chance to go ahead too early before the two lists are checked.
        QTest::qWait(30);
        QVERIFY(m_platform->dialogs().isEmpty());
        QVERIFY(m_platform->shares().isEmpty());
        m_script->asked[0].gate->open();
        QTRY_VERIFY(printed && saved);
        QCOMPARE(m_platform->dialogs().size(), 1);
        QCOMPARE(m_platform->shares().size(), 1);
        QCOMPARE(m_platform->shares()[0].fileName, QStringLiteral("reporte_ganancias_2025-03-01_2025-03-07.pdf"));
        QCOMPARE(m_platform->shares()[0].mimeType, QStringLiteral("application/pdf"));
        // Both were built from the one reply (its figure in each).
        QVERIFY(pdftest::pdfPlainText(m_platform->shares()[0].bytes).contains(QStringLiteral("Cantidad de ventas 1")));
        QVERIFY(pdftest::pdfPlainText(m_platform->dialogs()[0].pdf).contains(QStringLiteral("Cantidad de ventas 1")));
        QVERIFY(pdftest::pdfPlainText(page->preview()->pdf()).contains(QStringLiteral("Cantidad de ventas 1")));
        // One request has served the preview, the print and the save.
        QCOMPARE(m_script->asked.size(), 1);

        // The preview's own print names the job after the file.
        runTask(page->printFromPreview());
        QCOMPARE(m_platform->dialogs().last().jobName, page->fileName());
        // The preview's own share goes through the same platform, so it is recorded as the second
        // one, again without a new request.
        runTask(page->shareFromPreview());
        QCOMPARE(m_platform->shares().size(), 2);
        QCOMPARE(m_script->asked.size(), 1);
    }

    void aSaveThatFailsIsTold()
    {
        ReportPreviewScreen *page = openScripted();
        // Only the saving fails here; the report itself loads normally.
        m_platform->setShareFailure(QStringLiteral("Disco lleno"));
        runTask(page->download());
        QTRY_VERIFY(ToastService::current().has_value());
        // Only the beginning is compared, since the rest of the message comes from the error.
        QVERIFY(ToastService::current()->text.startsWith(QStringLiteral("No se pudo guardar el PDF: ")));
    }

    // A confirmed pick asks again even if the day is unchanged, while a cancelled one does
    // nothing. The picker is the fake from deps(), which records what it was offered and answers
    // with m_answer.
    void pickerOffersTwoThousandToTodayAndEveryConfirmAsksAgain()
    {
        ReportPreviewScreen *page = openScripted();
        m_answer = QDate(2025, 3, 1); // the day already shown
        page->desdeField()->click();
        QTRY_COMPARE(m_script->asked.size(), 2);
        QCOMPARE(m_picks.size(), 1);
        QCOMPARE(m_picks[0].first, QDate(2000, 1, 1));
        // The last day on offer is today by the fixed clock.
        QCOMPARE(m_picks[0].last, QDate(2025, 3, 7));
        // A picker opened without an initial day yields an invalid date here, which fails the
        // comparison.
        QCOMPARE(m_picks[0].initial.value_or(QDate()), QDate(2025, 3, 1));

        // Cancelling changes nothing and asks nothing.
        m_answer.reset();
        page->hastaField()->click();
        QTRY_COMPARE(m_picks.size(), 2);
        QCOMPARE(m_picks[1].initial.value_or(QDate()), QDate(2025, 3, 7));
        // Nothing signals that a cancelled pick did nothing, so the test waits a little before it
        // counts the requests.
        QTest::qWait(20);
        QCOMPARE(m_script->asked.size(), 2);

        m_answer = QDate(2025, 2, 10); // an end before the start
        page->hastaField()->click();
        QTRY_COMPARE(m_script->asked.size(), 3);
        // The new end of 10 February lies before the start of 1 March, so the start is pulled back
        // with it. The request and both fields must show the one-day range.
        QCOMPARE(m_script->asked[2].desde, QStringLiteral("2025-02-10"));
        QCOMPARE(m_script->asked[2].hasta, QStringLiteral("2025-02-10"));
        QCOMPARE(page->desdeField()->value(), QStringLiteral("10/02/2025"));
        QCOMPARE(page->hastaField()->value(), QStringLiteral("10/02/2025"));
    }

    // The palette affects only how the document is drawn, so each switch builds it again from the
    // reply already held, and the file name stays the same.
    void paletteSwitchRebuildsWithoutAskingAgain()
    {
        m_server.reply(
            "GET", "/api/reportes/detalles-ventas", 200, Json { { "pagos_por_metodo", Json { { "Efectivo", 10 } } } });
        ReportPreviewScreen *page = openNamed(0);
        QTRY_COMPARE(page->preview()->state(), PdfPreviewWidget::State::Ready);
        // Kept so that the rebuilt document can be told from this one by its bytes.
        const QByteArray company = page->preview()->pdf();
        QCOMPARE(page->paletteButton()->text(), QStringLiteral("Cambiar colores (Empresa)"));
        const QString name = page->fileName();
        page->paletteButton()->click();
        QCOMPARE(page->paletteButton()->text(), QStringLiteral("Cambiar colores (Clásicos)"));
        // Ready alone would not be enough: right after the click the preview may still be showing
        // the old document in that state.
        QTRY_VERIFY(page->preview()->state() == PdfPreviewWidget::State::Ready && page->preview()->pdf() != company);
        QVERIFY(page->classicPalette());
        QCOMPARE(page->fileName(), name);
        page->paletteButton()->click();
        QVERIFY(!page->classicPalette());
        QTRY_COMPARE(page->preview()->state(), PdfPreviewWidget::State::Ready);
        QCOMPARE(m_server.requestsTo("GET", "/api/reportes/detalles-ventas"), 1);
    }

    // The button's wording shows which arrangement is active: the long text at a window width of
    // 900, the short one at 480.
    void filterCardFollowsItsWidth()
    {
        m_server.reply("GET", "/api/reportes/detalles-ventas", 200, Json::object());
        ReportPreviewScreen *page = openNamed(0);
        m_window->resize(900, 700);
        QTRY_COMPARE(page->refreshButton()->text(), QStringLiteral("Actualizar reporte"));
        QCOMPARE(page->rangeLabel()->text(), QStringLiteral("Rango: 01/03/2025 - 07/03/2025"));
        // One row: the range beside the buttons.
        QTRY_VERIFY(page->rangeLabel()->geometry().top() < page->refreshButton()->parentWidget()->geometry().bottom());
        m_window->resize(480, 700);
        QTRY_COMPARE(page->refreshButton()->text(), QStringLiteral("Actualizar"));
        // Under the buttons, which are under the fields.
        QTRY_VERIFY(page->rangeLabel()->geometry().top() >= page->refreshButton()->parentWidget()->geometry().bottom());
        // geometry() counts from the parent widget, so the fields are compared with the container
        // of the buttons; the button's own position would be measured inside that container.
        QVERIFY(page->refreshButton()->parentWidget()->geometry().top() >= page->desdeField()->geometry().bottom());

        // The listings keep one row and their plain "Actualizar".
        m_server.reply("GET", "/api/reportes/compras-gastos", 200, Json::object());
        // Opening a second page hides the first, which stays in the window until the test ends.
        ReportPreviewScreen *listing = openNamed(2);
        // The window is still 480 wide from the step above. Widening it shows that a listing keeps
        // the short text even where the other page would use the long one.
        m_window->resize(900, 700);
        QTest::qWait(10);
        QCOMPARE(listing->refreshButton()->text(), QStringLiteral("Actualizar"));
        // A listing has no range label at all, so the accessor gives a null pointer; test it
        // before use on such pages.
        QVERIFY(!listing->rangeLabel());
    }

    // Every waiter, also one that comes after the reply, gets the one reply.
    void pendingRequestServesEveryWaiter()
    {
        auto gate = std::make_shared<HeldGate>();
        // The request is running from here on, before anyone waits for it, and the pending object
        // keeps its outcome for whoever asks.
        const std::shared_ptr<PendingReport> pending
            = PendingReport::start(scriptedReply(gate, QStringLiteral("2025-03-01"), false));
        // Empty optionals mark waiters that have not been served, which a default Json value could
        // not do.
        std::optional<Json> first, second;
        launchGuarded(m_window.get(), PendingReport::reply(pending), [&](Outcome<Json> o) { first = o.get(); });
        launchGuarded(m_window.get(), PendingReport::reply(pending), [&](Outcome<Json> o) { second = o.get(); });
        QVERIFY(!pending->isDone());
        gate->open();
        QTRY_VERIFY(first && second);
        QCOMPARE(first->value("cantidad_ventas", 0), 1);
        QCOMPARE(second->value("cantidad_ventas", 0), 1);
        // This waiter arrives when the reply is already in, and gets it from the finished request.
        const Json later = runTask(PendingReport::reply(pending));
        QCOMPARE(later.value("cantidad_ventas", 0), 1);

        // This gate is passed without being opened, so the task fails while it is being started
        // and the next line can check that without running the event loop.
        const std::shared_ptr<PendingReport> failed
            = PendingReport::start(scriptedReply(std::make_shared<HeldGate>(HeldGate { 0, true }), {}, true));
        QVERIFY(failed->hasFailed());
        // The failure is stored like a reply: a waiter that comes afterwards gets the same type of
        // exception.
        QVERIFY_THROWS_EXCEPTION(PlainError, runTask(PendingReport::reply(failed)));
    }

private:
    // Each page gets the test's own platform and clock, so the recorded dialogs and shares belong
    // to the page under test and today is the fixed day.
    ReportScreenDeps deps()
    {
        ReportScreenDeps d;
        d.prefs = m_server.prefs;
        d.platform = m_platform;
        d.clock = m_clock;
        // This lambda is not a coroutine itself. It records the request at once and hands the
        // answer by value to answerPick, so the suspended task does not depend on the lambda's
        // captures.
        d.pickDate = [this](QWidget *, DatePickerSpec spec, QDate) -> QCoro::Task<std::optional<QDate>> {
            m_picks.append(spec);
            return answerPick(m_answer);
        };
        return d;
    }

    // Static and by value, so a later change to m_answer cannot alter a pick already under way. An
    // empty answer means that the user cancelled.
    static QCoro::Task<std::optional<QDate>> answerPick(std::optional<QDate> answer) { co_return answer; }

    // Puts the page into the test window, which takes ownership, and returns it for the test to
    // use. The pointer is good until cleanup destroys the window.
    ReportPreviewScreen *show(ReportPreviewScreen *page)
    {
        // A widget holds one layout at a time, so the old one must go before another is installed.
        // Deleting a layout leaves its widgets alive, hence the hiding of earlier pages below.
        delete m_window->layout();
        for (QWidget *child : m_window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            child->hide();
        auto *layout = new QVBoxLayout(m_window.get());
        page->setParent(m_window.get());
        layout->addWidget(page);
        m_window->show();
        return page;
    }

    ReportPreviewScreen *openNamed(int which)
    {
        auto service = std::make_shared<ReportesService>(m_server.client);
        switch (which) {
        case 0:
            return show(new DetallesVentasScreen(service, deps()));
        case 1:
            return show(new VentasFacturasScreen(service, deps()));
        case 2:
            return show(new ComprasGastosScreen(service, deps()));
        // Number 3 is the profit screen; any other number would also end up here.
        default:
            return show(new GananciasScreen(service, deps()));
        }
    }

    // The profit frame over a scripted request: each request waits on its
    // own gate when the script says so.
    ReportPreviewScreen *openScripted()
    {
        ReportPreviewSpec spec;
        spec.title = QStringLiteral("Reporte: Ganancias");
        spec.filePrefix = QStringLiteral("reporte_ganancias_");
        spec.start = ReportStart::MonthToDate;
        spec.summaryFilters = true;
        // The request function holds the script itself and not the test object, so the script
        // lives at least as long as the page that uses it.
        const std::shared_ptr<Script> script = m_script;
        // This part runs as soon as the page asks; only the returned task can wait. That is why
        // the tests can count the requests without running the event loop.
        spec.request = [script](QString desde, QString hasta) {
            Asked asked { desde, hasta, std::make_shared<HeldGate>(), script->failNext };
            // A new gate starts closed, so a request that is not to be held has its gate opened
            // before the task reaches it.
            if (!script->holdNext)
                asked.gate->open();
            // Both flags are used up by this request, so the next one passes and succeeds unless
            // the test sets them again.
            script->holdNext = false;
            script->failNext = false;
            // The copy in the list shares its gate with the task started below, which lets a test
            // release it later.
            script->asked.append(asked);
            return scriptedReply(asked.gate, desde, asked.fail);
        };
        // The last argument is ignored, so this frame's document depends only on the reply and the
        // inputs.
        spec.build = [](const Json &reply, const report_pdf::ReportInputs &in, bool) {
            return ganancias::buildGananciasPdf(reply, in);
        };
        return show(new ReportPreviewScreen(spec, deps()));
    }

    // Members are destroyed in reverse order, so the window, declared last, goes before the
    // server, platform and clock that its pages use.
    Testbed m_server;
    std::shared_ptr<RecordingPrintPlatform> m_platform;
    std::shared_ptr<FixedClock> m_clock;
    std::shared_ptr<Script> m_script;
    QList<DatePickerSpec> m_picks;
    // What the fake picker answers: a day confirms the pick, empty cancels it.
    std::optional<QDate> m_answer;
    std::unique_ptr<QWidget> m_window;
};

// The moc output is included below because the Q_OBJECT class is defined in this .cpp file.
MARVA_TEST_MAIN(TestReportScreens)
#include "test_report_screens.moc"
