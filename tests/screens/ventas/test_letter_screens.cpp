// The letter invoice and quotation screens against the fake backend and a
// recording print platform: loading the currencies and options, the
// currency picker, the options sheet and what it stores, the preview, and
// printing and sharing through the platform.
#include "core/preferences.h"
#include "core/run_task.h"
#include "pdf_support/pdf_read.h"
#include "screens/ventas/cotizacion_pdf_screen.h"
#include "screens/ventas/factura_carta_screen.h"
#include "screens/ventas/held_gate.h"
#include "services/monedas_service.h"
#include "services/ventas_service.h"
#include "support/json_text.h"
#include "support/recording_print_platform.h"
#include "support/request_shape.h"
#include "support/testbed.h"
#include "ui/pdf_preview_widget.h"
#include "ui/toast_service.h"

#include "documents/letter_fixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// The rate is a string and the flag a boolean here, while dolar() sends a number and 0, so a list
// holding both makes the screen read either JSON form.
Json lempira()
{
    return Json { { "id", 1 }, { "nombre", "Lempira" }, { "nombre_plural", "Lempiras" }, { "simbolo", "L." },
        { "codigo", "HNL" }, { "tasa_cambio", "1.0" }, { "es_predeterminada", true } };
}

// The rate of 0.04 turns the fixture's 287.50 into 287.50 × 0.04 = 11.50, the figure the currency
// tests search for in the PDF text.
Json dolar()
{
    return Json { { "id", 2 }, { "nombre", "Dólar" }, { "nombre_plural", "Dólares" }, { "simbolo", "$" },
        { "codigo", "USD" }, { "tasa_cambio", 0.04 }, { "es_predeterminada", 0 } };
}

// Compares the whole path and ignores the HTTP method. Tests use the count to tell how often a
// document was built, since a build asks for the sale anew.
int requestsTo(const FakeBackend &backend, const std::string &path)
{
    int n = 0;
    for (const auto &r : backend.requests())
        n += r.path == path ? 1 : 0;
    return n;
}

// Reads the bytes the preview holds at that moment, so callers first wait for the Ready state or
// for previewUpdated. Called earlier, it would see no document or the one before the rebuild.
QString previewText(CartaPdfScreen &screen)
{
    return pdftest::pdfPlainText(screen.preview()->pdf());
}

} // namespace

// One signed-in testbed serves the whole class, while init() replaces the preferences, the
// platform and the folder, so no stored option or recorded dialog carries over from one test to
// the next. A test makes its own screen from deps() and then checks the same shared objects the
// screen was given.
class TestLetterScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void invoiceLoadsCurrenciesAndShowsThePreview();
    void defaultCurrencyAndBaseRate_data();
    void defaultCurrencyAndBaseRate();
    void changingTheCurrencyRebuildsWithTheBaseRateKept();
    void currenciesThatFailLeaveLempirasAndTheStoredOptions();
    void invoiceOptionsAreStoredAndRebuildThePreview();
    void quotationSheetHasTwoSwitchesAndStoresOnlyThem();
    void printAndShareBuildTheDocumentAgain();
    void aFailedSaleShowsTheFailureInThePreview();
    void quotationWithoutCurrencyServiceUsesTheSaleCurrency();
    void closingWhileTheDocumentBuildsIsSafe();

private:
    CartaScreenDeps deps(bool withMonedas = true);
    void scriptSale(qint64 id, Json venta);

    Testbed m_api;
    // Written once by initTestCase() and read by init(), which skips the test when sign-in failed.
    bool m_started = false;
    // Shared with the screen through deps(), so a test can store options before the screen reads
    // them and look up afterwards what it saved.
    std::shared_ptr<MemoryPreferences> m_prefs;
    std::shared_ptr<RecordingPrintPlatform> m_platform;
    // Held by pointer so that init() can swap in a new folder; replacing it removes the old one
    // together with the preview files in it.
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestLetterScreens::initTestCase()
{
    m_started = m_api.signInAs("admin");
    // A toast must still be up when a test looks for it, even after a slow wait, so it is given a
    // minute.
    ToastService::setDisplayDuration(std::chrono::milliseconds(60000));
}

void TestLetterScreens::init()
{
    // A skip inside init() also skips the test function that would follow, so tests don't run
    // against a backend that is not there.
    if (!m_started)
        QSKIP("the fake backend did not start");
    // The reset comes before the scripting below, which sets up the replies for this test: sale 5
    // and the currency list. Tests that need another sale or another list script it themselves
    // afterwards.
    m_api.reset();
    m_prefs = std::make_shared<MemoryPreferences>();
    m_platform = std::make_shared<RecordingPrintPlatform>();
    m_folder = std::make_unique<QTemporaryDir>();
    Json venta = letter_fixture::factura();
    venta["id"] = 999; // the file names follow the route's id, not the reply
    scriptSale(5, venta);
    // The order matters: lempira is entry 0 and dólar entry 1, which is why tests activate index 1
    // to pick the dollar.
    m_api.backend.script("GET", "/api/monedas", FakeBackend::json(200, Json::array({ lempira(), dolar() })));
}

// Builds new service objects on each call but hands out the preferences, platform and folder that
// init() made, so it must run after init().
CartaScreenDeps TestLetterScreens::deps(bool withMonedas)
{
    CartaScreenDeps d;
    d.ventas = std::make_shared<VentasService>(m_api.client);
    // Left out, the currency service pointer stays null, which is the case the Euro quotation test
    // needs.
    if (withMonedas)
        d.monedas = std::make_shared<MonedasService>(m_api.client);
    d.prefs = m_prefs;
    d.platform = m_platform;
    d.previewFolder = m_folder->path();
    return d;
}

// Both the invoice and the quotation screen read this one path. The sale is taken by value, so a
// caller may go on changing its own copy.
void TestLetterScreens::scriptSale(qint64 id, Json venta)
{
    m_api.backend.script("GET", "/api/ventas/factura/" + std::to_string(id),
        FakeBackend::json(200, Json { { "empresa", letter_fixture::empresa() }, { "venta", std::move(venta) } }));
}

void TestLetterScreens::invoiceLoadsCurrenciesAndShowsThePreview()
{
    FacturaCartaScreen screen(5, deps());
    screen.resize(1000, 800);
    screen.show();
    QCOMPARE(screen.titleText(), QStringLiteral("Factura carta #5"));
    // Two waits are needed: loading ends once the currencies and options are in, but the preview
    // is still being built then and reaches Ready later.
    QTRY_VERIFY(!screen.isLoading());
    QTRY_COMPARE(screen.preview()->state(), PdfPreviewWidget::State::Ready);

    QVERIFY(screen.monedaRow()->isVisible());
    QComboBox *combo = screen.monedaCombo();
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(0), QStringLiteral("Lempira (L.) — Predeterminada"));
    QCOMPARE(combo->itemText(1), QStringLiteral("Dólar ($)"));
    QCOMPARE(combo->currentText(), QStringLiteral("Lempira (L.) — Predeterminada"));
    QCOMPARE(screen.selectedMonedaId(), QStringLiteral("1"));

    const QByteArray pdf = screen.preview()->pdf();
    // US Letter is 8.5 by 11 inches; at 72 points per inch that gives 612 by 792.
    QCOMPARE(pdftest::pdfPageSizePt(pdf, 0), QSizeF(612, 792));
    const QString text = previewText(screen);
    QVERIFY(text.contains(QStringLiteral("FACTURA")));
    QVERIFY(text.contains(QStringLiteral("Moneda: Lempira (HNL)")));
    QVERIFY(text.contains(QStringLiteral("CAM-01"))); // the code column is on by default

    // The previewed document is kept under the route's id, in a folder of its own.
    QCOMPARE(screen.previewFilePath(), QDir(m_folder->path()).filePath(QStringLiteral("factura_carta_5.pdf")));
    QFile kept(screen.previewFilePath());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The file on disk must hold the very bytes shown, not a second rendering of them.
    QCOMPARE(kept.readAll(), pdf);
    QCOMPARE(screen.preview()->documentName(), QStringLiteral("factura_carta_5.pdf"));
    // One request each shows that opening the screen builds the document once, after the
    // currencies are known, and not a second time when they arrive.
    QCOMPARE(requestsTo(m_api.backend, "/api/monedas"), 1);
    QCOMPARE(requestsTo(m_api.backend, "/api/ventas/factura/5"), 1);
    // LETTER_SCREEN_DUMP=<file.png> keeps a picture of the screen to look at.
    if (const QString dump = qEnvironmentVariable("LETTER_SCREEN_DUMP"); !dump.isEmpty()) {
        QTest::qWait(1500); // the pages are rendered in the background
        screen.grab().save(dump);
    }
}

void TestLetterScreens::defaultCurrencyAndBaseRate_data()
{
    QTest::addColumn<QString>("monedas");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<double>("tasaBase");
    QTest::addColumn<bool>("rowShown");
    // The dollar is listed first, so id 1 can be chosen only through the flag and not by position.
    QTest::newRow("flagged default") << QString::fromStdString(Json::array({ dolar(), lempira() }).dump()) << "1" << 1.0
                                     << true;
    // With nothing flagged the first entry becomes the default and its rate becomes the base,
    // hence 0.04 and not 1.0.
    QTest::newRow("no flag: the first") << QString::fromStdString(Json::array({ dolar() }).dump()) << "2" << 0.04
                                        << true;
    // An empty list leaves no selection, a base rate of 1.0 and a hidden currency row; the
    // document is still built.
    QTest::newRow("empty list") << "[]"
                                << "" << 1.0 << false;
    // The list may also come as an object with the entries under "data"; the result must match the
    // bare array.
    QTest::newRow("wrapped in data") << QString::fromStdString(Json { { "data", Json::array({ lempira() }) } }.dump())
                                     << "1" << 1.0 << true;
}

void TestLetterScreens::defaultCurrencyAndBaseRate()
{
    QFETCH(QString, monedas);
    QFETCH(QString, selected);
    QFETCH(double, tasaBase);
    QFETCH(bool, rowShown);
    // Takes the place of the list init() scripted, and must do so before the screen exists, since
    // the screen asks for it while loading.
    m_api.backend.script("GET", "/api/monedas", FakeBackend::json(200, j(monedas.toStdString())));
    FacturaCartaScreen screen(5, deps());
    screen.show();
    QTRY_VERIFY(!screen.isLoading());
    QCOMPARE(screen.selectedMonedaId(), selected);
    // The base rate divides the chosen one. In the unflagged row both are 0.04, so the factor is
    // 0.04 / 0.04 = 1 and 287.50 prints unchanged.
    QCOMPARE(screen.tasaBase(), tasaBase);
    QCOMPARE(screen.monedaRow()->isVisible(), rowShown);
    QTRY_COMPARE(screen.preview()->state(), PdfPreviewWidget::State::Ready);
    // The default currency prints at factor 1, whatever its rate.
    QVERIFY(previewText(screen).contains(QStringLiteral("287.50")));
}

void TestLetterScreens::changingTheCurrencyRebuildsWithTheBaseRateKept()
{
    FacturaCartaScreen screen(5, deps());
    screen.show();
    QTRY_COMPARE(screen.preview()->state(), PdfPreviewWidget::State::Ready);
    // Created after the first document is ready, so it counts rebuilds only and the opening build
    // is not among them.
    QSignalSpy rebuilt(&screen, &CartaPdfScreen::previewUpdated);

    // QComboBox emits activated only for a user's choice, so the test emits it by hand. This runs
    // the screen's handler without moving the combo's own index.
    emit screen.monedaCombo()->activated(1);
    QTRY_COMPARE(rebuilt.count(), 1);
    QCOMPARE(screen.selectedMonedaId(), QStringLiteral("2"));
    QCOMPARE(screen.tasaSeleccionada(), 0.04);
    // The base stays that of the default currency. If it followed the choice, the factor would be
    // 0.04 / 0.04 = 1 and the amount would read 287.50 in dollars instead of 11.50.
    QCOMPARE(screen.tasaBase(), 1.0);
    QCOMPARE(screen.monedaActual().value(), dolar());
    const QString text = previewText(screen);
    QVERIFY(text.contains(QStringLiteral("Moneda: Dólar (USD)")));
    QVERIFY(text.contains(QStringLiteral("$ 11.50")));
    // One request for the opening build and one for the rebuild.
    QCOMPARE(requestsTo(m_api.backend, "/api/ventas/factura/5"), 2);

    // The same currency again, or one that is not listed, changes nothing.
    screen.cambiarMoneda(QStringLiteral("2"));
    screen.cambiarMoneda(QStringLiteral("77"));
    screen.cambiarMoneda(QString());
    // A rebuild would have put the preview back to loading at once.
    QCOMPARE(screen.preview()->state(), PdfPreviewWidget::State::Ready);
    QCOMPARE(rebuilt.count(), 1);
    QCOMPARE(screen.selectedMonedaId(), QStringLiteral("2"));
    QCOMPARE(requestsTo(m_api.backend, "/api/ventas/factura/5"), 2);
}

void TestLetterScreens::currenciesThatFailLeaveLempirasAndTheStoredOptions()
{
    // A failed currency request must not stop the document: the screen goes on with an empty list
    // and hides the row.
    m_api.backend.script("GET", "/api/monedas", FakeBackend::json(500, Json { { "message", "caído" } }));
    // Both values are the reverse of the defaults, code shown and description hidden, so the
    // checks below pass only if the stored options were read although the currencies failed.
    m_prefs->setBool(QStringLiteral("doc_print_show_codigo_barra"), false);
    m_prefs->setBool(QStringLiteral("doc_print_show_descripcion"), true);
    FacturaCartaScreen screen(5, deps());
    screen.show();
    QTRY_COMPARE(screen.preview()->state(), PdfPreviewWidget::State::Ready);
    QVERIFY(!screen.monedaRow()->isVisible());
    QVERIFY(screen.monedas().empty());
    QVERIFY(!screen.showCodigo());
    QVERIFY(screen.showDescripcion());
    const QString text = previewText(screen);
    QVERIFY(text.contains(QStringLiteral("Moneda: Lempira (HNL)")));
    QVERIFY(!text.contains(QStringLiteral("Código")));
    QVERIFY(!ToastService::current(&screen)); // nothing is reported
}

void TestLetterScreens::invoiceOptionsAreStoredAndRebuildThePreview()
{
    // These two options have no switch on this sheet. They are stored first so the end of the test
    // can show that saving the sheet's own options leaves them alone.
    m_prefs->setInt(QStringLiteral("doc_print_pos_template"), 1);
    m_prefs->setBool(QStringLiteral("doc_print_auto_kitchen_ticket"), true);
    FacturaCartaScreen screen(5, deps());
    screen.show();
    QTRY_COMPARE(screen.preview()->state(), PdfPreviewWidget::State::Ready);
    // Checked before the switch is touched, so that the amount appearing later can be put down to
    // the switch.
    QVERIFY(!previewText(screen).contains(QStringLiteral("L. 115.00")));

    screen.optionsButton()->click();
    QDialog *sheet = screen.optionsSheet();
    QVERIFY(sheet);
    const QList<QCheckBox *> switches = sheet->findChildren<QCheckBox *>();
    QCOMPARE(switches.size(), 3);
    QStringList labels;
    for (const QLabel *l : sheet->findChildren<QLabel *>())
        labels << l->text();
    QVERIFY(labels.contains(QStringLiteral("Opciones de impresión")));
    QVERIFY(labels.contains(QStringLiteral("Aplica para factura/cotización (PDF carta).")));

    // A switch is found by an object name made of "switch:" and its label, so changing a label
    // also breaks these lookups.
    auto *isv = sheet->findChild<QCheckBox *>(QStringLiteral("switch:Precios de fila con ISV incluido"));
    QVERIFY(isv);
    QVERIFY(!isv->isChecked());
    QSignalSpy rebuilt(&screen, &CartaPdfScreen::previewUpdated);
    isv->click();
    QTRY_COMPARE(rebuilt.count(), 1);
    QVERIFY(screen.preciosConIsv());
    // Exclusive ISV of 15 %: the stored 100.00 now shows 115.00 in its row.
    QVERIFY(previewText(screen).contains(QStringLiteral("L. 115.00")));
    // Storing is waited for separately, because the rebuilt preview may be ready before the value
    // has been written.
    QTRY_VERIFY(m_prefs->getBool(QStringLiteral("doc_print_precios_con_isv")).value_or(false));

    auto *codigo = sheet->findChild<QCheckBox *>(QStringLiteral("switch:Mostrar código de barra"));
    QVERIFY(codigo && codigo->isChecked());
    codigo->click();
    // The spy is not cleared, so the count runs on: one rebuild for the first switch and a second
    // for this one.
    QTRY_COMPARE(rebuilt.count(), 2);
    QVERIFY(!previewText(screen).contains(QStringLiteral("Código")));
    QTRY_COMPARE(m_prefs->getBool(QStringLiteral("doc_print_show_codigo_barra")), std::optional<bool>(false));
    // What this screen does not offer stays as stored.
    QCOMPARE(m_prefs->getInt(QStringLiteral("doc_print_pos_template")), std::optional<qint64>(1));
    QCOMPARE(m_prefs->getBool(QStringLiteral("doc_print_auto_kitchen_ticket")), std::optional<bool>(true));
    sheet->close();
}

void TestLetterScreens::quotationSheetHasTwoSwitchesAndStoresOnlyThem()
{
    CotizacionPdfScreen screen(5, deps());
    screen.show();
    QCOMPARE(screen.titleText(), QStringLiteral("Cotización carta #5"));
    QTRY_COMPARE(screen.preview()->state(), PdfPreviewWidget::State::Ready);
    QVERIFY(previewText(screen).contains(QStringLiteral("COTIZACIÓN")));
    screen.optionsButton()->click();
    QDialog *sheet = screen.optionsSheet();
    QVERIFY(sheet);
    QStringList switchLabels;
    for (const QCheckBox *box : sheet->findChildren<QCheckBox *>())
        switchLabels << box->text();
    // The comparison covers number and order as well as the texts, so the tax switch of the
    // invoice sheet may not turn up here.
    QCOMPARE(switchLabels,
        QStringList({ QStringLiteral("Mostrar código de barra"), QStringLiteral("Mostrar descripción del producto") }));
    QStringList labels;
    for (const QLabel *l : sheet->findChildren<QLabel *>())
        labels << l->text();
    QVERIFY(labels.contains(QStringLiteral("Aplica para cotización/factura (PDF carta).")));
    QVERIFY(labels.contains(QStringLiteral("Se muestra debajo del nombre.")));

    // Stored after the screen has read its options, so the store and the screen now disagree. If
    // the screen wrote back options it does not offer, this would not stay true.
    m_prefs->setBool(QStringLiteral("doc_print_precios_con_isv"), true);
    QSignalSpy rebuilt(&screen, &CartaPdfScreen::previewUpdated);
    sheet->findChild<QCheckBox *>(QStringLiteral("switch:Mostrar descripción del producto"))->click();
    QTRY_COMPARE(m_prefs->getBool(QStringLiteral("doc_print_show_descripcion")), std::optional<bool>(true));
    // Nothing had been stored for the code option, so finding true here shows that a click saves
    // both switches of the sheet, not only the one clicked.
    QCOMPARE(m_prefs->getBool(QStringLiteral("doc_print_show_codigo_barra")), std::optional<bool>(true));
    QCOMPARE(m_prefs->getBool(QStringLiteral("doc_print_precios_con_isv")), std::optional<bool>(true));
    // The rebuild's request must not reach the backend during the next test.
    QTRY_COMPARE(rebuilt.count(), 1);
    sheet->close();
}

void TestLetterScreens::printAndShareBuildTheDocumentAgain()
{
    FacturaCartaScreen screen(5, deps());
    screen.show();
    QTRY_COMPARE(screen.preview()->state(), PdfPreviewWidget::State::Ready);
    // The dollar is chosen first so that the printed and shared PDFs can show that they follow the
    // current choice and not the default.
    emit screen.monedaCombo()->activated(1);
    // Waits until the rebuild has asked for the sale, which keeps its request from being counted
    // with those of the print below.
    QTRY_COMPARE(requestsTo(m_api.backend, "/api/ventas/factura/5"), 2);

    QSignalSpy printed(&screen, &CartaPdfScreen::printFinished);
    screen.printButton()->click();
    QTRY_COMPARE(printed.count(), 1);
    QCOMPARE(m_platform->dialogs().size(), 1);
    QCOMPARE(requestsTo(m_api.backend, "/api/ventas/factura/5"), 3);
    // Taken from what the platform was handed, not from the preview, so it checks the document
    // built for this print.
    const QByteArray dialogPdf = m_platform->dialogs().first().pdf;
    QCOMPARE(pdftest::pdfPageSizePt(dialogPdf, 0), QSizeF(612, 792));
    QVERIFY(pdftest::pdfPlainText(dialogPdf).contains(QStringLiteral("Moneda: Dólar (USD)")));

    screen.previewPrintButton()->click();
    QTRY_COMPARE(printed.count(), 2);
    QCOMPARE(m_platform->dialogs().size(), 2);

    QSignalSpy shared(&screen, &CartaPdfScreen::shareFinished);
    screen.previewShareButton()->click();
    QTRY_COMPARE(shared.count(), 1);
    QCOMPARE(m_platform->shares().size(), 1);
    QCOMPARE(m_platform->shares().first().fileName, QStringLiteral("factura_carta_5.pdf"));
    QCOMPARE(m_platform->shares().first().mimeType, QStringLiteral("application/pdf"));
    QVERIFY(pdftest::pdfPlainText(m_platform->shares().first().bytes).contains(QStringLiteral("$ 11.50")));
    // The sum is one opening build, one currency change, two prints and one share: 1 + 1 + 2 + 1 =
    // 5. A print or share that reused the preview's bytes would leave it lower.
    QCOMPARE(requestsTo(m_api.backend, "/api/ventas/factura/5"), 5);

    // A share that cannot be written says so.
    m_platform->setShareFailure(QStringLiteral("disco lleno"));
    screen.previewShareButton()->click();
    QTRY_COMPARE(shared.count(), 2);
    const auto toast = ToastService::current(&screen);
    QVERIFY(toast);
    QCOMPARE(toast->kind, ToastKind::Error);
    QVERIFY2(toast->text.startsWith(QStringLiteral("No se pudo compartir el PDF: ")), qPrintable(toast->text));
    // With the display time set to a minute the toast would not go away by itself during the
    // tests.
    ToastService::dismiss(&screen);
}

void TestLetterScreens::aFailedSaleShowsTheFailureInThePreview()
{
    m_api.backend.script(
        "GET", "/api/ventas/factura/6", FakeBackend::json(404, Json { { "message", "Venta no encontrada." } }));
    CotizacionPdfScreen screen(6, deps());
    screen.show();
    QTRY_COMPARE(screen.preview()->state(), PdfPreviewWidget::State::Failed);
    QVERIFY2(screen.preview()->errorText().contains(QStringLiteral("Venta no encontrada.")),
        qPrintable(screen.preview()->errorText()));
    // A failed preview does not lock printing, and the currency row stays because its own request
    // succeeded.
    QVERIFY(screen.printButton()->isEnabled());
    QVERIFY(screen.monedaRow()->isVisible());

    QSignalSpy printed(&screen, &CartaPdfScreen::printFinished);
    screen.printButton()->click();
    QTRY_COMPARE(printed.count(), 1);
    // The print still ends with printFinished, but without a document no dialog opens, and the
    // failure raises no toast.
    QVERIFY(m_platform->dialogs().isEmpty());
    QVERIFY(!ToastService::current(&screen));
}

void TestLetterScreens::quotationWithoutCurrencyServiceUsesTheSaleCurrency()
{
    Json venta = letter_fixture::factura();
    // The sale brings its own currency, which counts only because no currency service is given. At
    // a rate of 2 the total becomes 287.50 × 2 = 575.00.
    venta["moneda"]
        = Json { { "id", 4 }, { "nombre", "Euro" }, { "simbolo", "€" }, { "codigo", "EUR" }, { "tasa_cambio", 2 } };
    scriptSale(7, venta);
    CotizacionPdfScreen screen(7, deps(false));
    screen.show();
    QTRY_COMPARE(screen.preview()->state(), PdfPreviewWidget::State::Ready);
    QVERIFY(!screen.monedaRow()->isVisible());
    // init() did script a currency list, so zero requests shows that the screen never asked for
    // it.
    QCOMPARE(requestsTo(m_api.backend, "/api/monedas"), 0);
    const QString text = previewText(screen);
    QVERIFY(text.contains(QStringLiteral("Moneda: Euro (EUR)")));
    QVERIFY(text.contains(QStringLiteral("€ 575.00")));
    QCOMPARE(QFileInfo(screen.previewFilePath()).fileName(), QStringLiteral("cotizacion_carta_7.pdf"));
    QVERIFY(QFileInfo::exists(screen.previewFilePath()));
}

void TestLetterScreens::closingWhileTheDocumentBuildsIsSafe()
{
    // The sale each build asks for stays away until the screen is gone.
    HeldBackendReply sale(m_api.backend, "GET", "/api/ventas/factura/8",
        FakeBackend::json(
            200, Json { { "empresa", letter_fixture::empresa() }, { "venta", letter_fixture::factura() } }),
        HeldBackendReply::Holds::Each);
    // Allocated by hand because the test has to destroy it in the middle of its builds, before the
    // end of the scope.
    auto *screen = new FacturaCartaScreen(8, deps());
    screen->show();
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(screen->preview()->state(), PdfPreviewWidget::State::Loading);
    // The tasks are kept in variables so that they can outlive the screen and be run to their end
    // afterwards.
    auto printing = screen->print();
    auto sharing = screen->shareFromPreview();
    // Preview, print and share have each asked for the sale by now. Deleting the screen sooner
    // could leave one of them not yet started, and that path would go untested.
    QTRY_COMPARE(requestsTo(m_api.backend, "/api/ventas/factura/8"), 3);
    delete screen;
    // Releasing after the delete is the point of the order: the replies resume builds whose screen
    // no longer exists.
    sale.release();
    // The builds end after the screen is gone; nothing may touch it, and no
    // dialog opens for it.
    runTask(std::move(printing));
    runTask(std::move(sharing));
    QVERIFY(!ToastService::current());
    QVERIFY(m_platform->dialogs().isEmpty());
    QVERIFY(m_platform->shares().isEmpty());
}

#include "runner/test_registry.h"
// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it for its meta-object code to be compiled.
MARVA_TEST_MAIN(TestLetterScreens)
#include "test_letter_screens.moc"
