// The damaged-stock report as a user meets it: loaded on opening for the
// last thirty days and then only by "Generar reporte", the supplier filter,
// a failed load, the three actions refusing without rows, printing and
// saving with the filter as it stands and the rows of the last load, the
// workbook read back, and the two widths that switch its arrangement.
#include "screens/reportes/inventario_danado_screen.h"

#include "core/clock.h"
#include "documents/inventario_danado_pdf.h"
#include "pdf_support/pdf_read.h"
#include "runner/test_registry.h"
#include "services/damaged_stock_service.h"
#include "services/xlsx_reader.h"
#include "support/testbed.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/json_table_model.h"
#include "ui/toast_service.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <atomic>
#include <thread>

using namespace inventario_danado;

namespace {

// Every scripted reply, wait and request count in this class uses this one path, so a count of 1
// means that nothing beyond the opening load was asked.
const char *const idsPath = "/api/damaged-stock/reporte-productos";

// The two entries differ on purpose. The first has a full stamp, a numeric quantity, a supplier
// and a branch; the second has a bare date, its quantity as a string, and neither supplier nor
// branch, so the fallbacks show. The totals mix numbers and strings too: 6 + 2.5 = 8.5 in all,
// with "6" discarded. The third supplier has no id.
const char *const idsTwoEntries = R"({"data": [
    {"created_at": "2025-03-05T10:00:00Z", "producto_nombre": "Leche entera", "proveedor_nombre": "Lácteos del Valle",
     "sucursal_nombre": "Casa Matriz", "cantidad": 6, "etapa": "FINALIZADO", "resultado": "DESECHADO"},
    {"created_at": "2025-03-10", "producto_nombre": "Jugo de naranja", "cantidad": "2.5", "etapa": "EN_RECLAMO",
     "resultado": "PENDIENTE"}],
    "resumen": {"total_registros": 2, "total_cantidad": 8.5, "total_recuperado": 0, "total_desechado": "6",
                "total_pendiente": 2.5},
    "proveedores": [{"id": 1, "nombre": "Café Montaña"}, {"id": 2, "nombre": "Lácteos del Valle"}, {"nombre": "Sin id"}]})";

QString idsQuery(const FakeBackend::RecordedRequest &request, const std::string &key)
{
    for (const auto &[k, v] : request.queryItems())
        if (k == key)
            return QString::fromStdString(v.value_or(""));
    return QStringLiteral("<none>");
}

} // namespace

// The tests share one signed-in bed and one folder. Replies, recorded calls and toasts are put
// back around each test, but files written to the folder stay until the whole class has run.
class TestInventarioDanadoScreen : public QObject {
    Q_OBJECT

    Testbed bed;
    // Stands in for both the downloads and the temporary folder. It is not emptied between tests,
    // so a test that expects no new file has to compare listings from before and after.
    QTemporaryDir downloads;

    // Shows a screen without waiting for its opening request. The reply must be scripted
    // beforehand, because the screen asks as soon as it opens.
    std::unique_ptr<InventarioDanadoScreen> open(int width = 1100)
    {
        InventarioDanadoScreen::Deps deps;
        deps.report.prefs = bed.prefs;
        deps.report.platform = bed.print;
        // Local noon is turned into UTC, so the screen's local day is 14 March 2025 in whatever
        // time zone the tests run, and the expected dates hold everywhere.
        deps.report.clock = std::make_shared<FixedClock>(
            QDateTime(QDate(2025, 3, 14), QTime(12, 0), QTimeZone::systemTimeZone()).toUTC());
        deps.opener = bed.urls;
        deps.folders.downloads = downloads.path();
        deps.folders.temporary = downloads.path();
        auto screen = std::make_unique<InventarioDanadoScreen>(std::make_shared<DamagedStockService>(bed.client), deps);
        screen->resize(width, 700);
        screen->show();
        return screen;
    }

    // Opens the screen on the two entries and returns only once they are in place. A timeout gives
    // a null pointer, so callers must check the result before using it.
    std::unique_ptr<InventarioDanadoScreen> openLoaded(int width = 1100)
    {
        bed.reply("GET", idsPath, 200, j(idsTwoEntries));
        auto screen = open(width);
        if (!bed.waitForSettled("GET", idsPath))
            return nullptr;
        // The backend being done does not mean that the screen has taken the reply in. That
        // happens in the event loop, so the screen's own flag is awaited as well.
        if (!QTest::qWaitFor([&screen] { return !screen->loading(); }))
            return nullptr;
        return screen;
    }

    // Gives an empty string when no toast is up, so a missing toast fails a comparison instead of
    // dereferencing an empty result.
    QString toastText(QWidget *screen) const
    {
        const auto toast = ToastService::current(screen);
        return toast ? toast->text : QString();
    }

private slots:
    void initTestCase() { QVERIFY(bed.signInHolding({ "damaged_stock.ver" })); }
    // Qt Test runs this before each test and each data row. Besides the requests it restores the
    // desktop's answers, so the opening failure set by one test does not reach the next.
    void init()
    {
        bed.reset();
        bed.print->clearCalls();
        bed.print->setDialogResult(true);
        bed.print->setShareResult(QStringLiteral("/tmp/guardado.pdf"));
        bed.urls->setAnswer(true);
        bed.urls->setFailure(false);
    }
    // The toast belongs to a service reached through static calls, not to the screen, so it is
    // dismissed here to keep it out of the next test.
    void cleanup() { ToastService::dismiss(); }

    // The thirty days include today: 13 to 28 February is 16 days and 1 to 14 March is 14 more.
    void opensOnTheLastThirtyDaysForEverySupplier()
    {
        auto screen = openLoaded();
        QVERIFY(screen);
        QCOMPARE(bed.requestsTo("GET", idsPath), 1);
        const auto asked = bed.lastTo("GET", idsPath);
        QCOMPARE(idsQuery(asked, "fecha_desde"), QStringLiteral("2025-02-13"));
        QCOMPARE(idsQuery(asked, "fecha_hasta"), QStringLiteral("2025-03-14"));
        // The menu's value for every supplier is "all", but that word is not sent: the parameter
        // is left out of the request.
        QCOMPARE(idsQuery(asked, "proveedor_id"), QStringLiteral("<none>"));
        QCOMPARE(screen->desdeButton()->text(), QStringLiteral("13/02/2025"));
        QCOMPARE(screen->hastaButton()->text(), QStringLiteral("14/03/2025"));

        const QStringList metrics { screen->metricValue(0)->text(), screen->metricValue(1)->text(),
            screen->metricValue(2)->text(), screen->metricValue(3)->text(), screen->metricValue(4)->text() };
        // The count stays a whole number while the four quantities get two decimals. The discarded
        // total arrived as the string "6" and still reads 6.00.
        QCOMPARE(metrics, (QStringList { "2", "8.50", "0.00", "6.00", "2.50" }));
        // The table sits inside a page of the stack, so it is the table's parent that has to be
        // the current widget.
        QCOMPARE(screen->content()->currentWidget(), screen->table()->parentWidget());
        JsonTableModel *model = screen->model();
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->text(0, 0), QStringLiteral("05/03/2025"));
        QCOMPARE(model->text(0, 4), QStringLiteral("6.00"));
        QCOMPARE(model->text(1, 2), QStringLiteral("Sin proveedor"));
        QCOMPARE(model->text(1, 3), QStringLiteral("N/A"));
        QCOMPARE(model->text(1, 4), QStringLiteral("2.50"));

        // The menu: every supplier, then the reply's in its order (an entry without an id has an empty value).
        QComboBox *menu = screen->proveedorMenu();
        // One entry for every supplier plus the three of the reply.
        QCOMPARE(menu->count(), 4);
        QCOMPARE(menu->itemText(0), QStringLiteral("Todos los proveedores"));
        QCOMPARE(menu->itemData(0).toString(), QStringLiteral("all"));
        QCOMPARE(menu->itemText(2), QStringLiteral("Lácteos del Valle"));
        QCOMPARE(menu->itemData(2).toString(), QStringLiteral("2"));
        QCOMPARE(menu->itemData(3).toString(), QString());
    }

    // Changing the filter touches neither the rows nor the backend. Documents made in between
    // therefore combine the new filter with the old rows, until the button asks again.
    void theFilterChangesAskNothingUntilGenerar()
    {
        auto screen = openLoaded();
        QVERIFY(screen);
        screen->applyDesde(QDate(2025, 3, 1));
        // QComboBox emits activated only for a user's choice and not for setCurrentIndex, so the
        // signal is emitted by hand to act as a pick of the third entry.
        emit screen->proveedorMenu()->activated(2);
        QCOMPARE(screen->selectedProveedor(), QStringLiteral("2"));
        // Leaves time for an unwanted request to reach the backend; without the pause the count
        // could be read too early to notice it.
        QTest::qWait(20);
        QCOMPARE(bed.requestsTo("GET", idsPath), 1);
        QCOMPARE(screen->model()->rowCount(), 2);

        // Printing now: the new range and supplier, the rows of the last load.
        QSignalSpy printed(screen.get(), &InventarioDanadoScreen::printFinished);
        screen->printAction()->trigger();
        // Printing ends asynchronously, so the finished signal is awaited before the recorded
        // dialogs are read.
        QTRY_COMPARE(printed.size(), 1);
        QCOMPARE(bed.print->dialogs().size(), 1);
        const QString text = pdftest::pdfPlainText(bed.print->dialogs().constFirst().pdf);
        QVERIFY(text.contains(QStringLiteral("Rango: 01/03/2025 - 14/03/2025")));
        QVERIFY(text.contains(QStringLiteral("Proveedor: Lácteos del Valle")));
        // This entry has no supplier, so it would be missing if printing narrowed the loaded rows
        // to the supplier chosen.
        QVERIFY(text.contains(QStringLiteral("Jugo de naranja")));
        // The size is in points, 72 to the inch: 11 by 8.5 inches, a Letter page on its side.
        QCOMPARE(pdftest::pdfPageSizePt(bed.print->dialogs().constFirst().pdf, 0), QSizeF(792, 612));

        QSignalSpy saved(screen.get(), &InventarioDanadoScreen::downloadFinished);
        screen->downloadAction()->trigger();
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(bed.print->shares().size(), 1);
        QCOMPARE(
            bed.print->shares().constFirst().fileName, QStringLiteral("InventarioDanado_2025-03-01_2025-03-14.pdf"));
        // Still the opening request alone: neither printing nor saving asked for the report again.
        QCOMPARE(bed.requestsTo("GET", idsPath), 1);

        // "Generar reporte" asks for the filter as it stands.
        screen->generarButton()->click();
        QVERIFY(bed.waitForSettled("GET", idsPath, 2));
        const auto asked = bed.lastTo("GET", idsPath);
        QCOMPARE(idsQuery(asked, "fecha_desde"), QStringLiteral("2025-03-01"));
        QCOMPARE(idsQuery(asked, "proveedor_id"), QStringLiteral("2"));
    }

    // The choice is kept as an id, so it outlives a reply whose supplier list no longer has it.
    // With no name to look up, the text falls back to "Proveedor #" and the id.
    void aSupplierTheLatestReplyDropsIsNamedByItsId()
    {
        auto screen = openLoaded();
        QVERIFY(screen);
        screen->selectProveedor(QStringLiteral("2"));
        bed.reply("GET", idsPath, 200,
            j(R"({"data": [{"producto_nombre": "Queso"}], "proveedores": [{"id": 1, "nombre": "Café Montaña"}]})"));
        screen->cargarReporte();
        QVERIFY(bed.waitForSettled("GET", idsPath, 2));
        QTRY_VERIFY(!screen->loading());
        QCOMPARE(screen->proveedorSeleccionado(), QStringLiteral("Proveedor #2"));
        QSignalSpy printed(screen.get(), &InventarioDanadoScreen::printFinished);
        screen->printAction()->trigger();
        QTRY_COMPARE(printed.size(), 1);
        // The word appears twice because the document's own label comes before the fallback name.
        QVERIFY(pdftest::pdfPlainText(bed.print->dialogs().constFirst().pdf)
                    .contains(QStringLiteral("Proveedor: Proveedor #2")));
        // An empty choice means every supplier.
        screen->selectProveedor(QString());
        QCOMPARE(screen->proveedorSeleccionado(), QStringLiteral("Todos los proveedores"));
    }

    // Three of the four rows answer with status 200: a reply whose parts have the wrong JSON type
    // must count as a failed load, just like a 500.
    void aFailedLoadEmptiesTheRowsButKeepsTheSuppliers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::newRow("server error") << 500 << R"({"message": "Caído"})";
        QTest::newRow("rows of the wrong kind") << 200 << R"({"data": {"a": 1}})";
        QTest::newRow("suppliers of the wrong kind") << 200 << R"({"data": [], "proveedores": "ninguno"})";
        QTest::newRow("no object") << 200 << "[]";
    }
    void aFailedLoadEmptiesTheRowsButKeepsTheSuppliers()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        auto screen = openLoaded();
        QVERIFY(screen);
        // The body goes out as raw text, and the screen already holds two rows and four menu
        // entries, so the checks below show what is cleared and what is kept.
        bed.replyText("GET", idsPath, status, body.toStdString());
        screen->generarButton()->click();
        QVERIFY(bed.waitForSettled("GET", idsPath, 2));
        QTRY_VERIFY(!screen->loading());
        // The screen shows its own fixed message for each of the rows; the server's "Caído" does
        // not appear.
        QCOMPARE(toastText(screen.get()), errorCarga);
        QCOMPARE(ToastService::current(screen.get())->kind, ToastKind::Plain);
        QCOMPARE(screen->model()->rowCount(), 0);
        QCOMPARE(screen->content()->currentWidget(), screen->emptyLabel());
        QCOMPARE(screen->emptyLabel()->text(), QStringLiteral("No hay registros para ese filtro"));
        QCOMPARE(screen->metricValue(0)->text(), QStringLiteral("0"));
        QCOMPARE(screen->metricValue(3)->text(), QStringLiteral("0.00"));
        // The menu still has the entries of the last good reply, so the user can correct the
        // filter and try again.
        QCOMPARE(screen->proveedorMenu()->count(), 4);
    }

    void withoutRowsTheActionsRefuse()
    {
        bed.reply("GET", idsPath, 200, j(R"({"data": [], "resumen": {}})"));
        auto screen = open();
        QVERIFY(bed.waitForSettled("GET", idsPath));
        QTRY_VERIFY(!screen->loading());
        QCOMPARE(screen->content()->currentWidget(), screen->emptyLabel());
        // Earlier tests may have left workbooks here, so the listing is compared with this one
        // instead of being expected empty.
        const QStringList filesBefore = QDir(downloads.path()).entryList(QDir::Files);
        const struct {
            QAction *action;
            const char *text;
        } cases[] = {
            { screen->printAction(), "No hay registros para imprimir" },
            { screen->downloadAction(), "No hay registros para exportar" },
            { screen->excelAction(), "No hay registros para exportar" },
        };
        for (const auto &c : cases) {
            // Two of the cases expect the same text. Without this, the toast of the previous
            // action could satisfy the check for the next.
            ToastService::dismiss();
            c.action->trigger();
            QCOMPARE(toastText(screen.get()), QString::fromUtf8(c.text));
            QCOMPARE(ToastService::current(screen.get())->kind, ToastKind::Error);
        }
        // The refusal comes before the print platform is reached, so no call of any kind was
        // recorded.
        QVERIFY(bed.print->calls().isEmpty());
        QCOMPARE(QDir(downloads.path()).entryList(QDir::Files), filesBefore);
    }

    void theWorkbookHoldsTheFilterTotalsAndEntries()
    {
        auto screen = openLoaded();
        QVERIFY(screen);
        // Both changes come after the load and are not followed by another, so the heading must
        // show the new filter above the totals and entries of the old range.
        screen->applyHasta(QDate(2025, 3, 12));
        screen->selectProveedor(QStringLiteral("1"));
        QSignalSpy exported(screen.get(), &InventarioDanadoScreen::exportFinished);
        screen->excelAction()->trigger();
        QTRY_COMPARE(exported.size(), 1);
        QCOMPARE(toastText(screen.get()), QStringLiteral("Excel generado correctamente"));
        const QString path = downloads.filePath(QStringLiteral("InventarioDanado_2025-02-13_2025-03-12.xlsx"));
        // After writing the file the screen hands it to the desktop as a local file URL, exactly
        // once.
        QCOMPARE(bed.urls->opened(), QList<QUrl> { QUrl::fromLocalFile(path) });

        const std::optional<XlsxSheet> sheet = readFirstSheet(path);
        QVERIFY(sheet);
        QCOMPARE(sheet->name, QStringLiteral("Sheet1"));
        QVERIFY(sheet->allText);
        // The totals are written unformatted, "8.5" where the screen shows 8.50.
        const QList<QList<QString>> heading = {
            { "Reporte", "Inventario Dañado" },
            { "Desde", "2025-02-13" },
            { "Hasta", "2025-03-12" },
            { "Proveedor", "Café Montaña" },
            { "Registros", "2" },
            { "Cantidad total", "8.5" },
            { "Recuperado", "0" },
            { "Desechado", "6" },
            { "Pendiente", "2.5" },
        };
        // Sheet rows and columns count from 1, so the nine pairs fill rows 1 to 9, with the label
        // bold and the value plain.
        for (int row = 0; row < heading.size(); ++row) {
            QCOMPARE(sheet->row(row + 1, 2), heading[row]);
            QVERIFY(sheet->isBold(row + 1, 1));
            QVERIFY(!sheet->isBold(row + 1, 2));
        }
        // Row 10 is a blank separator; the column titles follow in row 11 and the entries start in
        // row 12.
        QCOMPARE(sheet->row(10, 7), (QList<QString>(7, QString())));
        QCOMPARE(sheet->row(11, 7),
            (QList<QString> { "Fecha", "Producto", "Proveedor", "Sucursal", "Cantidad", "Etapa", "Resultado" }));
        QVERIFY(sheet->isBold(11, 7));
        // The entries as received: the day cut from the stamp, the quantity unformatted.
        QCOMPARE(sheet->row(12, 7),
            (QList<QString> {
                "2025-03-05", "Leche entera", "Lácteos del Valle", "Casa Matriz", "6", "FINALIZADO", "DESECHADO" }));
        QCOMPARE(sheet->row(13, 7),
            (QList<QString> {
                "2025-03-10", "Jugo de naranja", "Sin proveedor", "N/A", "2.5", "EN_RECLAMO", "PENDIENTE" }));
        QVERIFY(!sheet->isBold(12, 1));
        // The writer stores a width with the font's padding.
        QVERIFY(qAbs(sheet->widths.value(2) - 28) < 1);
        QVERIFY(qAbs(sheet->widths.value(1) - 20) < 1);
        QVERIFY(qAbs(sheet->widths.value(7) - 20) < 1);
    }

    // A failure to open the file is not a failure to write it: the export still finishes, and the
    // toast gives the path so the user can find the workbook.
    void aWorkbookTheDesktopCannotOpenIsToldByItsPath()
    {
        auto screen = openLoaded();
        QVERIFY(screen);
        bed.urls->setFailure(true);
        QSignalSpy exported(screen.get(), &InventarioDanadoScreen::exportFinished);
        screen->excelAction()->trigger();
        QTRY_COMPARE(exported.size(), 1);
        QCOMPARE(toastText(screen.get()),
            QStringLiteral("Archivo generado en: ")
                + downloads.filePath(QStringLiteral("InventarioDanado_2025-02-13_2025-03-14.xlsx")));
    }

    void whileLoadingTheActionsAreOff()
    {
        auto screen = openLoaded();
        QVERIFY(screen);
        // Atomic because the handler reads it on another thread while the test writes it on this
        // one.
        std::atomic<bool> released = false;
        // Holds requests for the report's path until released, which keeps the screen loading for
        // as long as the checks need. The empty optional means that the handler supplies no reply
        // of its own.
        bed.backend.setHandler([&released](const FakeBackend::RecordedRequest &request) {
            while (request.path == idsPath && !released)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return std::optional<FakeBackend::ScriptedReply>();
        });
        // A failing QVERIFY returns from the test at once, so the release sits in a guard. The
        // flag is set first, letting a held request end, and the handler is removed before the
        // flag it refers to goes out of scope.
        const auto unhold = qScopeGuard([this, &released] {
            released = true;
            bed.backend.setHandler({});
        });
        screen->generarButton()->click();
        // Waits for the request's arrival only, since it cannot be answered while it is held.
        QVERIFY(bed.waitForRequests("GET", idsPath, 2));
        QVERIFY(screen->loading());
        QVERIFY(screen->content()->currentWidget()->findChild<QWidget *>(QStringLiteral("inventarioDanadoBusy")));
        for (QAction *action : { screen->excelAction(), screen->downloadAction(), screen->printAction() })
            QVERIFY(!action->isEnabled());
        QVERIFY(!screen->generarButton()->isEnabled());
        released = true;
        QVERIFY(bed.waitForSettled("GET", idsPath, 2));
        QTRY_VERIFY(!screen->loading());
        QVERIFY(screen->printAction()->isEnabled());
        QVERIFY(screen->generarButton()->isEnabled());
    }

    // Both switches depend on the width of the inner area and not of the screen: 900 pixels is
    // still the wide arrangement and 899 is the narrow one.
    void nineHundredPixelsIsWide()
    {
        auto screen = openLoaded(1100);
        QVERIFY(screen);
        // Activating the layout and running the pending events settles the new sizes before
        // anything is measured.
        const auto at = [&](int screenWidth) {
            screen->resize(screenWidth, 700);
            screen->layout()->activate();
            QApplication::processEvents();
        };
        // Finds the screen width that gives an area the wanted width, taking the space around it
        // as constant. Were the area 1052 wide at 1100, the rest would be 48, and 900 would need a
        // screen of 948.
        const auto widthFor = [&](QWidget *area, int width) {
            at(1100);
            return 1100 - area->width() + width;
        };
        const int filter900 = widthFor(screen->filterInner(), 900);
        at(filter900);
        QCOMPARE(screen->filterInner()->width(), 900);
        QVERIFY(screen->filterInOneRow());
        at(filter900 - 1);
        QVERIFY(!screen->filterInOneRow());
        // Measured anew because the content and the filter may have different margins.
        const int content900 = widthFor(screen->content(), 900);
        at(content900);
        QCOMPARE(screen->content()->width(), 900);
        QCOMPARE(screen->content()->currentWidget(), screen->table()->parentWidget());
        at(content900 - 1);
        // QCOMPARE wants both sides of one type, hence the cast to QWidget.
        QCOMPARE(screen->content()->currentWidget(), static_cast<QWidget *>(screen->list()));
        // The cards read the same model as the table, so the second entry shows the same fallbacks
        // and the same two decimals.
        QCOMPARE(cardLines(screen->model()->record(1)),
            (QStringList { "Proveedor: Sin proveedor", "Sucursal: N/A", "Cantidad: 2.50 | Resultado: PENDIENTE",
                "Fecha: 10/03/2025" }));
    }
};

// A Q_OBJECT class defined in a .cpp file needs its moc output included after it, as the next line
// does.
MARVA_TEST_MAIN(TestInventarioDanadoScreen)
#include "test_inventario_danado_screen.moc"
