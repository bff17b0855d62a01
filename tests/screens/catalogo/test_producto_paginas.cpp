// The product's own pages over scripted replies: the detail's rows and the
// commands each right offers, the label document (pages, size, a barcode
// that reads back, no PDF text) and a code it cannot carry; the ledger's
// resulting stock, each movement's origin and destination as the demo writes
// them, and the adjustment's request, key by key, sent once; the
// sales of a product with their pages and the collect offer.
#include "documents/etiqueta_producto_pdf.h"
#include "pdf_support/pdf_read.h"
#include "screens/productos/movimientos_producto_screen.h"
#include "screens/productos/product_stock_adjust_dialog.h"
#include "screens/productos/stock_dialogs.h"
#include "screens/productos/ventas_producto_screen.h"
#include "screens/productos/ver_producto_screen.h"
#include "services/empresa_service.h"
#include "services/productos_service.h"
#include "services/ventas_service.h"
#include "support/demo_stock_moves.h"
#include "support/testbed.h"
#include "support/toast_text.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/paged_list_view.h"
#include "ui/pdf_preview_widget.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Wraps rows in a list reply with its paging counts. The counts are not derived from the rows, so
// a test can send two rows and claim a total of 31.
Json paginaOf(const Json &data, int page, int last, int total)
{
    return Json { { "data", data },
        { "meta", { { "current_page", page }, { "last_page", last }, { "total", total } } } };
}

// The Code 128 patterns (bar and space widths in modules) of values 0 to 106.
const char *const code128Patterns[] = { "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312",
    "132212", "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211",
    "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113",
    "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113",
    "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112",
    "142211", "241211", "221114", "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112",
    "124211", "411212", "421112", "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113",
    "114311", "411113", "411311", "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112" };

// Reads the bars along one row of a rendered page back into their text:
// the runs of dark and light give the module widths of each symbol, the
// check symbol is verified, and sets B and C are followed through.
std::optional<QString> decodeCode128(const QImage &page, int y)
{
    // Holds the widths in pixels of alternating dark and light runs, beginning with the first bar;
    // the light margin to its left is skipped.
    QList<int> runs;
    bool dark = false;
    int run = 0;
    bool started = false;
    for (int x = 0; x < page.width(); ++x) {
        const bool d = qGray(page.pixel(x, y)) < 128;
        if (!started) {
            if (!d)
                continue;
            started = true;
            dark = true;
            run = 0;
        }
        if (d == dark) {
            ++run;
        } else {
            runs << run;
            dark = d;
            run = 1;
        }
    }
    // A light run still open at the right edge is the margin and is dropped; only a bar that
    // reaches the edge is added.
    if (dark)
        runs << run;
    // Each symbol is six runs and the stop is seven, so the least is start, one data symbol, check
    // and stop: 25 runs. 31 runs fit as well, but 26 leave a remainder of 1 and are refused.
    if (runs.size() < 6 * 3 + 7 || (runs.size() - 7) % 6 != 0)
        return std::nullopt;
    const QList<int> stop = runs.mid(runs.size() - 7);
    int stopTotal = 0;
    for (int r : stop)
        stopTotal += r;
    // The stop pattern 2331112 adds up to 13 modules, so its pixel width gives the scale without
    // knowing the print size. If it spans 52 pixels, a module is 4.
    const double module = stopTotal / 13.0;
    QList<int> values;
    for (qsizetype i = 0; i + 6 <= runs.size() - 7; i += 6) {
        QString pattern;
        // Rounding absorbs uneven edges from rendering: at 4 pixels a module, a run of 9 is 2.25
        // and counts as 2.
        for (int k = 0; k < 6; ++k)
            pattern += QString::number(qRound(runs[i + k] / module));
        int value = -1;
        // Stops before entry 106, the seven-width stop pattern, which six runs can never match.
        for (int v = 0; v < 106; ++v) {
            if (pattern == QLatin1String(code128Patterns[v]))
                value = v;
        }
        if (value < 0)
            return std::nullopt;
        values << value;
    }
    // The start value counts once and each data symbol is multiplied by its position; the sum
    // modulo 103 must equal the last symbol. Start 104 with the single value 33 gives 137, so the
    // check symbol has to be 34.
    int sum = values.front();
    for (qsizetype i = 1; i + 1 < values.size(); ++i)
        sum += values[i] * int(i);
    if (sum % 103 != values.back())
        return std::nullopt;
    // In set C a value stands for two digits, padded so that 5 gives "05". Otherwise 32 is added
    // to get the character: 23 becomes 55, which is "7". The loop leaves out the start and check
    // symbols.
    QString text;
    char set = values.front() == 105 ? 'C' : values.front() == 104 ? 'B' : 'A';
    for (qsizetype i = 1; i + 1 < values.size(); ++i) {
        const int v = values[i];
        if (v == 99)
            set = 'C';
        else if (v == 100)
            set = 'B';
        else if (v == 101)
            set = 'A';
        else if (set == 'C')
            text += QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
        else
            text += QChar(v + 32);
    }
    return text;
}

// A complete label with accents in its texts and a code typed in groups; the barcode test expects
// the code back without the spaces. Tests change single fields of their own copy.
etiqueta_producto::Etiqueta sample()
{
    etiqueta_producto::Etiqueta e;
    e.nombre = QStringLiteral("Café molido de altura");
    e.descripcion = QStringLiteral("Bolsa de 454 g");
    e.marca = QStringLiteral("Montaña");
    e.codigo = QStringLiteral("7501 0000 0003 5");
    return e;
}

// Mixes numbers with numbers written as text, and leaves out the supplier and the second branch's
// name and minimum, so that one record exercises both the conversions and the fallbacks of the
// detail.
const char *detalle = R"({"producto": {"id": 12, "nombre": "Café molido", "descripcion": "Bolsa 454 g",
    "codigo_barra": "750100", "precio_compra": 80, "precio": "1234.5", "tipo": "Compuesto", "existencias": 1500,
    "unidades": {"simbolo": "kg", "nombre": "Kilo"}, "marca": {"nombre": "Acme"}, "acumula_puntos": true,
    "sucursales": {"nombre": "Centro"}},
    "ingredientes": [{"ingrediente": {"nombre": "Grano"}, "pivot": {"cantidad": 2}, "unidades": {"nombre": "lb"}}],
    "stocks_por_sucursal": [{"sucursal": {"nombre": "Centro"}, "existencias": 10, "stock_minimo": "5"},
                            {"existencias": "2.5"}]})";

} // namespace

// Tests that need a screen call signIn first, which builds a fresh Testbed, then script their
// replies and open the screen. Replies arrive through the event loop, so results are awaited with
// the QTRY macros. Navigation is only recorded in m_moves, which leaves the screen open for
// further steps.
class TestProductoPaginas : public QObject {
    Q_OBJECT
private slots:
    // Runs before each data row as well, so the recorded moves start empty every time.
    void init() { m_moves = std::make_shared<RecordingNavigation>(); }
    void cleanup()
    {
        // Toasts are dismissed and their host detached before the screen that may be that host is
        // deleted. The Testbed goes last, because screens hold its session as a raw pointer.
        ToastService::dismiss();
        ToastService::setMessengerHost(nullptr);
        m_screen.reset();
        m_bedp.reset();
    }

    // --- the label document -------------------------------------------------

    void theLabelsArePagesOfTheirSize_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("one") << 1;
        QTest::newRow("the most") << 500;
    }
    void theLabelsArePagesOfTheirSize()
    {
        QFETCH(int, count);
        const pdf::RenderedPdf out = etiqueta_producto::build(sample(), count);
        QCOMPARE(pdftest::pdfPageCount(out.bytes), count);
        // 38 × 25 mm, written in whole points.
        for (int page : { 0, count - 1 }) {
            // 38 mm is 107.7165 points and 25 mm is 70.8661, so whole-point sizes of 108 by 71
            // fall within the half-point tolerance. Only the first and last pages are measured;
            // with one label they are the same page.
            const QSizeF size = pdftest::pdfPageSizePt(out.bytes, page);
            QVERIFY2(qAbs(size.width() - 107.7165) <= 0.5 && qAbs(size.height() - 70.8661) <= 0.5,
                qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        }
        // The texts are pictures: the document holds no text.
        QVERIFY(pdftest::pdfPlainText(out.bytes).trimmed().isEmpty());
    }

    void theBarcodeReadsBackAsTheCode()
    {
        const pdf::RenderedPdf out = etiqueta_producto::build(sample(), 1);
        // About 23.6 pixels to the millimetre, so that narrow bars still span enough pixels for
        // their widths to round correctly.
        const double dpi = 600;
        const QImage page = pdftest::renderPdfPage(out.bytes, 0, dpi);
        QVERIFY(!page.isNull());
        // The bars fill 6 mm under the header (4.5 mm), the name (6 mm, two
        // lines at most) and the description (2.5 mm), from 2 mm down; read
        // across the middle of the bars.
        std::optional<QString> read;
        // The two heights allow 4 mm or 6 mm for the name, which puts the scan 16 or 18 mm down:
        // pixel rows 377 and 425. The first row that decodes ends the search; if neither does, the
        // result stays empty and the comparison fails.
        for (double mmDown : { 2.0 + 4.5 + 4 + 2.5 + 3, 2.0 + 4.5 + 6 + 2.5 + 3 }) {
            read = decodeCode128(page, int(mmDown / 25.4 * dpi));
            if (read)
                break;
        }
        QCOMPARE(read, std::optional<QString>(QStringLiteral("7501000000035")));
    }

    void aLabelWithoutCodeOrBrandLeavesThemOut()
    {
        etiqueta_producto::Etiqueta e = sample();
        // A code of spaces only counts as no code, so the label is still built, just without bars.
        e.codigo = QStringLiteral("   ");
        e.marca.clear();
        const pdf::RenderedPdf out = etiqueta_producto::build(e, 1);
        const QImage page = pdftest::renderPdfPage(out.bytes, 0, 300);
        // No header row: the name starts at the top margin, and nothing is
        // drawn in the lower half where the bars would be.
        const auto px = [](double mm) { return int(mm / 25.4 * 300); };
        // The 30 by 3 mm strip just under the top margin must be more than 2 percent dark, which
        // shows that the name moved up into the header's place.
        QVERIFY(pdftest::darkFraction(page, QRect(px(3), px(2), px(30), px(3))) > 0.02);
        // The band from 15 to 24 mm must be perfectly white over the whole page width, so even a
        // stray line would fail.
        QCOMPARE(pdftest::darkFraction(page, QRect(0, px(15), page.width(), px(9))), 0.0);
        const auto lines = etiqueta_producto::renderTextImageWrapped(
            QStringLiteral("Un nombre tan largo que no cabe en dos renglones de la etiqueta, ni aun apretado"), 2, 16,
            552);
        QCOMPARE(lines.lines, 2);
        // Blank text gives no image at all rather than an empty one, so callers must test the
        // image before using it.
        QVERIFY(!etiqueta_producto::renderTextImageWrapped(QStringLiteral("  "), 1, 14, 276).image);
    }

    void aCodeCode128CannotCarryIsToldNotPrinted()
    {
        etiqueta_producto::Etiqueta e = sample();
        e.codigo = QStringLiteral("CAFÉ-01");
        // The same label is refused in two ways: problem() reports it as a value, and build()
        // throws for a caller that did not ask first.
        QVERIFY(etiqueta_producto::problem(e));
        QVERIFY_THROWS_EXCEPTION(PlainError, etiqueta_producto::build(e, 1));

        signIn({ "productos.ver" });
        bed().reply("GET", "/api/productos/12", 200,
            j(R"({"id": 12, "nombre": "Café", "codigo_barra": "CAFÉ-01", "tipo": "Estandar"})"));
        auto *screen = openDetalle(12);
        QTRY_COMPARE(screen->showing(), QStringLiteral("producto"));
        // The preview fails on its own while the product stays on screen, so a bad code does not
        // hide the detail.
        QTRY_COMPARE(screen->preview()->state(), PdfPreviewWidget::State::Failed);
        screen->imprimirAction()->trigger();
        QTRY_VERIFY(toastText(screen).contains(QStringLiteral("CAFÉ-01")));
        // Checked only after the toast has named the code, when the print command has already
        // given its answer.
        QVERIFY(bed().print->dialogs().isEmpty());
    }

    // --- the detail ---------------------------------------------------------

    void theDetailShowsItsRowsStockAndRecipe()
    {
        signIn({ "productos.ver", "transferencias.crear" });
        bed().reply("GET", "/api/productos/12", 200, j(detalle));
        // signIn has already scripted a company without a logo; this reply supplies the one that
        // logoUrl() is checked against below.
        bed().reply("GET", "/api/empresa", 200, j(R"({"data": {"logo_ticket": "logo.png"}})"));
        // The link says where the user came from. Going back returns there with page=2, while
        // sucursal=3 is not carried along.
        QUrlQuery link(QStringLiteral("origen=consulta-global&page=2&sucursal=3"));
        auto *screen = openDetalle(12, link);
        // Read before QTRY_COMPARE turns the event loop, while the product is still loading: there
        // is nothing to duplicate yet.
        QVERIFY(!screen->duplicarAction()->isVisible());
        QTRY_COMPARE(screen->showing(), QStringLiteral("producto"));
        QVERIFY(screen->duplicarAction()->isVisible());
        // The stock total is the sum of the branches, 10 + 2.5 = 12,50, and not the product's own
        // 1500. The price arrives as the text "1234.5" and is still formatted as a number, and the
        // missing supplier shows as a dash.
        const QStringList rows = screen->rowTexts();
        QCOMPARE(rows.size(), 15);
        QVERIFY(rows.contains(QStringLiteral("Precio: 1.234,50")));
        QVERIFY(rows.contains(QStringLiteral("Existencias actuales: 1.500,00 kg")));
        QVERIFY(rows.contains(QStringLiteral("Stock total: 12,50")));
        QVERIFY(rows.contains(QStringLiteral("Marca: Acme")));
        QVERIFY(rows.contains(QStringLiteral("Proveedor: -")));
        // A branch without a name is shown as "Sucursal", and one without a minimum drops the
        // bracket instead of showing zero.
        QCOMPARE(screen->stockTexts(), QStringList({ "Centro: 10,00 (Stock mínimo: 5.0)", "Sucursal: 2,50" }));
        QCOMPARE(screen->ingredienteTexts(), QStringList({ "Grano | 2 lb" }));
        QVERIFY(screen->logoUrl() && screen->logoUrl()->endsWith(QStringLiteral("/imagenes/logo.png")));
        QTRY_COMPARE(screen->preview()->state(), PdfPreviewWidget::State::Ready);

        // The four commands run one after another on the same screen, and the whole list is
        // compared, so their order and any extra move count too.
        screen->appBar()->backAction()->trigger();
        screen->duplicarAction()->trigger();
        screen->button(QStringLiteral("verVentas"))->click();
        screen->button(QStringLiteral("verMovimientos"))->click();
        QTRY_COMPARE(m_moves->moves,
            QStringList({ "replace /productos/consulta-global?page=2", "replace /productos/nuevo?duplicar=12",
                "replace /productos/12/ventas", "replace /productos/12/movimientos" }));

        // Printing: the count as typed, capped, into the print dialog.
        screen->etiquetasField()->setText(QStringLiteral("3"));
        screen->imprimirAction()->trigger();
        QTRY_COMPARE(bed().print->dialogs().size(), 1);
        // One page per label, so the 3 typed in the field must reach the document handed to the
        // dialog.
        QCOMPARE(pdftest::pdfPageCount(bed().print->dialogs().front().pdf), 3);
    }

    // The transfer needs the right, a limited stock and a product that is not a service. The last
    // two rows hold the right and fail on one of the other conditions.
    void theTransferTakesItsRight_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QString>("producto");
        QTest::addColumn<bool>("offered");
        QTest::newRow("may view only") << QStringList { "productos.ver" }
                                       << R"({"id": 12, "tipo": "Estandar", "existencias": 5})" << false;
        QTest::newRow("may transfer") << QStringList { "productos.ver", "transferencias.crear" }
                                      << R"({"id": 12, "tipo": "Estandar", "existencias": 5})" << true;
        // A stock of -1 means unlimited. It is sent as text here, so the rule has to work on the
        // converted number.
        QTest::newRow("unlimited stock") << QStringList { "productos.ver", "transferencias.crear" }
                                         << R"({"id": 12, "tipo": "Estandar", "existencias": "-1"})" << false;
        QTest::newRow("a service") << QStringList { "productos.ver", "transferencias.crear" }
                                   << R"({"id": 12, "tipo": "Servicio", "existencias": 50})" << false;
    }
    void theTransferTakesItsRight()
    {
        QFETCH(QStringList, rights);
        QFETCH(QString, producto);
        QFETCH(bool, offered);
        signIn(rights);
        bed().reply("GET", "/api/productos/12", 200, j(producto));
        auto *screen = openDetalle(12);
        QTRY_COMPARE(screen->showing(), QStringLiteral("producto"));
        // A command that is not offered has no button at all: button() gives null rather than a
        // hidden widget.
        QCOMPARE(screen->button(QStringLiteral("transferir")) != nullptr, offered);
        if (!offered)
            return;
        // The branches come with the load; the dialog opens with them.
        screen->button(QStringLiteral("transferir"))->click();
        QTRY_VERIFY(screen->findChild<TransferStockDialog *>());
    }

    // A 404 leaves the page in its empty state with printing hidden and without a toast. No origin
    // was given in the link, so going back leads to the product list.
    void aFailedReadShowsNoProduct()
    {
        signIn({ "productos.ver" });
        bed().reply("GET", "/api/productos/12", 404, j(R"({"message": "No existe"})"));
        auto *screen = openDetalle(12);
        QTRY_COMPARE(screen->showing(), QStringLiteral("vacio"));
        QVERIFY(!screen->imprimirAction()->isVisible());
        QVERIFY(toastText(screen).isEmpty());
        QCOMPARE(screen->backUri(), QStringLiteral("/productos"));
    }

    // --- the ledger and the adjustment -----------------------------------

    void theLedgerShowsEachBranchsStockAfterEachMovement()
    {
        signIn({ "productos.ver", "productos.editar" });
        bed().reply("GET", "/api/productos/5/movimientos", 200, j(R"({
            "producto": {"nombre": "Café", "codigo_barra": "750", "existencias": 7, "existencias_total": 10,
                "stocks_por_sucursal": [{"sucursal_id": 1, "sucursal": {"nombre": "Centro"}, "existencias": 7},
                                        {"sucursal_id": 2, "sucursal": {"nombre": "Norte"}, "existencias": 3}]},
            "resumen": {"total_movimientos": 3, "total_entradas": 13, "total_salidas": 3},
            "data": [{"sucursal": "Norte", "tipo": "Transferencia entrada", "entrada": 3, "tercero": "Centro"},
                     {"sucursal": "Centro", "tipo": "Transferencia salida", "salida": 3, "tercero": "Norte"},
                     {"sucursal": "Centro", "tipo": "Stock inicial", "entrada": 10}]})"));
        auto *screen = new MovimientosProductoScreen(service(), bed().session.get(), 5, Navigator(m_moves));
        show(screen);
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->resumenLabel()->text(),
            QStringLiteral("Código: 750    Stock actual: 7    Stock total: 10    Movimientos: 3"));
        QCOMPARE(screen->chipTexts(), QStringList({ "Centro: 7", "Norte: 3" }));
        JsonTableModel *model = screen->model();
        QCOMPARE(model->rowCount(), 3);
        // The rows carry no resulting stock, so it has to be worked out by branch. Centro starts
        // with 10 and falls to 7 after sending 3; Norte ends with the 3 it received. A single
        // running total over both branches would show 10 in the top row.
        QCOMPARE(
            QStringList({ model->text(0, 9), model->text(1, 9), model->text(2, 9) }), QStringList({ "3", "7", "10" }));
        // For an exit the row's own branch is the origin and the third party the destination.
        QCOMPARE(QStringList({ model->text(1, 4), model->text(1, 5) }), QStringList({ "Centro", "Norte" }));
        // Initial stock has no third party, so its origin reads "Creación" and its own branch is
        // the destination.
        QCOMPARE(QStringList({ model->text(2, 4), model->text(2, 5) }), QStringList({ "Creación", "Centro" }));
        QVERIFY(screen->ajusteButton()->isVisible());
    }

    // Each kind of movement the demo writes shows its own origin and
    // destination, not what its kind would guess.
    void theLedgerShowsEachMovementsOriginAndDestination()
    {
        // This test does without signIn: it needs a backend that serves the domain endpoints, so
        // that the ledger holds movements really written and not a scripted reply. The screen is
        // dropped before its Testbed, as in cleanup.
        m_screen.reset();
        m_bedp = std::make_unique<Testbed>();
        bed().backend.serveDomainEndpoints(true);
        QVERIFY(bed().signInAs("admin", QStringLiteral("demo")));
        // The movements are posted straight to the backend with the signed-in token, so the screen
        // under test only reads them.
        httplib::Client http("127.0.0.1", bed().backend.port());
        const demostock::Outcome outcome = demostock::moveAProductThroughEveryKind(http, bed().token);
        QVERIFY2(outcome.failed.empty(), outcome.failed.c_str());
        auto *screen = new MovimientosProductoScreen(service(), bed().session.get(), 3, Navigator(m_moves));
        show(screen);
        QTRY_VERIFY(screen->model()->rowCount() > 0);
        JsonTableModel *model = screen->model();
        // Both lists hold "kind: origin -> destination", oldest first. The table shows the newest
        // on top and is therefore walked from the bottom, so one comparison covers the count, the
        // order and the texts.
        QStringList listed, expected;
        // The newest first.
        for (int row = model->rowCount() - 1; row >= 0; --row)
            listed << model->text(row, 2) + QStringLiteral(": ") + model->text(row, 4) + QStringLiteral(" -> ")
                    + model->text(row, 5);
        for (const demostock::Moved &moved : outcome.rows)
            expected << QString::fromStdString(moved.tipo + ": " + moved.origen + " -> " + moved.destino);
        QCOMPARE(listed, expected);
    }

    void theAdjustmentTakesTheEditRight()
    {
        signIn({ "productos.ver" });
        bed().reply("GET", "/api/productos/5/movimientos", 200, j(R"({"producto": {"nombre": "Café"}, "data": []})"));
        auto *screen = new MovimientosProductoScreen(service(), bed().session.get(), 5, Navigator(m_moves));
        show(screen);
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(!screen->ajusteButton()->isVisible());
        // Called directly because hiding the button is not enough: the method must refuse by
        // itself without the edit right.
        screen->abrirAjuste();
        QVERIFY(!screen->findChild<ProductStockAdjustDialog *>());
    }

    void anAdjustmentSendsItsKeysInOrder_data()
    {
        QTest::addColumn<bool>("salida");
        QTest::addColumn<QString>("detalle");
        QTest::addColumn<QStringList>("prices"); // costo, venta, mayorista as typed
        QTest::addColumn<QString>("body");
        // A typed 0 is a price and is sent as 0.0, unlike an empty field. The whole number 12 goes
        // out as 12.0, and the detail loses its outer spaces.
        QTest::newRow("entry with its prices")
            << false << " revisado " << QStringList { "12", "0", "20.5" }
            << R"({"sucursal_id":3,"tipo":"entrada","cantidad":2.5,"motivo":"Conteo","detalle":"revisado","precio_compra":12.0,"precio":0.0,"precio_mayorista":20.5})";
        // Emptied or blank prices, and an empty detail, leave their keys out of the body instead
        // of sending null or zero.
        QTest::newRow("entry with the prices emptied")
            << false << "" << QStringList { "", " ", "" }
            << R"({"sucursal_id":3,"tipo":"entrada","cantidad":2.5,"motivo":"Conteo"})";
        // "-4" and "x" would not do as prices in an entry; in an exit the price fields must be
        // neither checked nor sent.
        QTest::newRow("exit sends no prices")
            << true << "   " << QStringList { "12", "-4", "x" }
            << R"({"sucursal_id":3,"tipo":"salida","cantidad":2.5,"motivo":"Conteo"})";
    }
    void anAdjustmentSendsItsKeysInOrder()
    {
        QFETCH(bool, salida);
        QFETCH(QString, detalle);
        QFETCH(QStringList, prices);
        QFETCH(QString, body);
        signIn({ "productos.ver", "productos.editar" });
        bed().reply("GET", "/api/productos/foraneas", 200,
            j(R"({"sucursales": [{"id": 1, "nombre": "Centro"}, {"id": 2, "nombre": "Norte"}]})"));
        FakeBackend::ScriptedReply saved = FakeBackend::json(200, j(R"({"message": "Stock ajustado"})"));
        // Keeps the first save on its way long enough for the second press below to meet it.
        saved.delay = 100ms;
        bed().backend.script("POST", "/api/productos/5/ajustar-stock", saved);
        // The toast host has to outlive the dialog, because the success message is read after the
        // dialog has closed.
        QWidget host;
        ToastService::setMessengerHost(&host);
        int reloads = 0;
        // Branch 3 is first in the product's stock though the lookup does not list it.
        auto *dialog = new ProductStockAdjustDialog(
            service(), 5, QStringLiteral("Café"),
            j(R"([{"sucursal_id": 3, "existencias": "4.5"}, {"sucursal_id": 1, "existencias": 2}])"),
            { 12, 12.5, std::nullopt }, [&reloads] { ++reloads; }, &host);
        // The qualified name makes sure QWidget's own show() runs, even if the dialog class
        // declares something else under that name.
        dialog->QWidget::show();
        // Whole prices fill the field without decimals, others with two, and an absent price
        // leaves it empty: 12 gives "12", 12.5 gives "12.50".
        QCOMPARE(dialog->precioCompraField()->text(), QStringLiteral("12"));
        QCOMPARE(dialog->precioField()->text(), QStringLiteral("12.50"));
        QCOMPARE(dialog->precioMayoristaField()->text(), QString());
        QTRY_VERIFY(!dialog->isLoadingBranches());
        // The chosen branch is kept apart from the box. Branch 3 stays selected with the index at
        // -1, because the lookup lists only 1 and 2, and it is the sucursal_id the request must
        // carry.
        QCOMPARE(dialog->selectedBranch(), std::optional<QString>("3"));
        QCOMPARE(dialog->sucursalBox()->currentIndex(), -1);
        QCOMPARE(dialog->stockLabel()->text(), QStringLiteral("Stock actual en sucursal: 4.50"));
        // The prices are typed before the exit is chosen, so in the exit row the unusable ones are
        // still in the hidden fields when the form is saved.
        dialog->precioCompraField()->setText(prices[0]);
        dialog->precioField()->setText(prices[1]);
        dialog->precioMayoristaField()->setText(prices[2]);
        if (salida)
            dialog->salidaButton()->click();
        QCOMPARE(dialog->preciosBox()->isVisible(), !salida);
        dialog->cantidadField()->setText(QStringLiteral("2.5"));
        dialog->motivoField()->setText(QStringLiteral(" Conteo "));
        dialog->detalleField()->setPlainText(detalle);
        // A successful save destroys the dialog. The guard turns null when that happens, and the
        // raw pointer must not be used from then on.
        QPointer<ProductStockAdjustDialog> guard(dialog);
        dialog->guardarButton()->click();
        dialog->guardar(); // a second press while the first is on its way sends nothing
        QVERIFY(m_bedp->waitForSettled("POST", "/api/productos/5/ajustar-stock"));
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(bed().requestsTo("POST", "/api/productos/5/ajustar-stock"), 1);
        // The body is compared as text, not as parsed JSON, so the order of the keys and the
        // difference between 12 and 12.0 count.
        QCOMPARE(
            QString::fromStdString(bed().backend.requestsTo("POST", "/api/productos/5/ajustar-stock").front().body),
            body);
        // The opener is told to reload exactly once, even though save was pressed twice.
        QCOMPARE(reloads, 1);
        QCOMPARE(toastText(&host), QStringLiteral("Ajuste guardado"));
    }

    void anAdjustmentIsCheckedAndARefusalKeepsTheForm()
    {
        signIn({ "productos.ver", "productos.editar" });
        // The branches come as an object where a list is expected, so the lookup fails although
        // the status is 200. The product has no stock rows either, which leaves the dialog without
        // a branch.
        bed().reply("GET", "/api/productos/foraneas", 200, j(R"({"sucursales": {}})"));
        bed().reply("POST", "/api/productos/5/ajustar-stock", 422, j(R"({"message": "Stock insuficiente."})"));
        QWidget host;
        ToastService::setMessengerHost(&host);
        auto *dialog = new ProductStockAdjustDialog(
            service(), 5, QStringLiteral("Café"), Json::array(), {}, [] {}, &host);
        dialog->QWidget::show();
        QTRY_VERIFY(!dialog->isLoadingBranches());
        QVERIFY(toastText(&host).startsWith(QStringLiteral("No se pudieron cargar sucursales: ")));
        QVERIFY(toastText(&host).contains(QStringLiteral("Respuesta invalida del servidor")));
        QCOMPARE(dialog->selectedBranch(), std::nullopt);
        QCOMPARE(dialog->stockLabel()->text(), QStringLiteral("Stock actual en sucursal: -"));
        dialog->cantidadField()->setText(QStringLiteral("2,5"));
        dialog->precioField()->setText(QStringLiteral("-1"));
        // All three faults are reported in one pass. "2,5" is refused because of the decimal
        // comma, and the negative price is caught even though prices are optional.
        dialog->guardar();
        QCOMPARE(dialog->errorOf(QStringLiteral("cantidad")), QStringLiteral("Ingrese una cantidad mayor a 0"));
        QCOMPARE(dialog->errorOf(QStringLiteral("precio")), QStringLiteral("Inválido"));
        QCOMPARE(dialog->errorOf(QStringLiteral("motivo")), QStringLiteral("Ingrese un motivo"));
        dialog->cantidadField()->setText(QStringLiteral("1"));
        dialog->precioField()->clear();
        dialog->motivoField()->setText(QStringLiteral("Merma"));
        // The fields are now valid, so the missing branch is the only obstacle. It is told in a
        // toast instead of beside a field, and still nothing is sent.
        dialog->guardar();
        QCOMPARE(toastText(&host), QStringLiteral("Seleccione una sucursal"));
        QCOMPARE(bed().requestsTo("POST", "/api/productos/5/ajustar-stock"), 0);
        delete dialog;

        // A refusal in the backend's words; the dialog stays with what was typed.
        bed().reply("GET", "/api/productos/foraneas", 200, j(R"({"sucursales": [{"id": 1, "nombre": "Centro"}]})"));
        // The reload callback fails the test if it runs. QFAIL leaves only the lambda, but the
        // failure is recorded all the same.
        auto *again = new ProductStockAdjustDialog(
            service(), 5, QStringLiteral("Café"), Json::array(), {}, [] { QFAIL("no reload after a refusal"); }, &host);
        again->QWidget::show();
        QTRY_VERIFY(!again->isLoadingBranches());
        // Without stock rows the branch comes from the lookup. Its stock then reads 0, where
        // having no branch at all shows a dash.
        QCOMPARE(again->selectedBranch(), std::optional<QString>("1"));
        QCOMPARE(again->stockLabel()->text(), QStringLiteral("Stock actual en sucursal: 0"));
        again->cantidadField()->setText(QStringLiteral("9"));
        again->motivoField()->setText(QStringLiteral("Merma"));
        again->guardar();
        QTRY_COMPARE(toastText(&host), QStringLiteral("Error guardando ajuste: Stock insuficiente."));
        // The saving state has to be lifted after a refusal, or the user could not correct the
        // form and send it again.
        QVERIFY(!again->isSaving());
        QCOMPARE(again->cantidadField()->text(), QStringLiteral("9"));
        delete again;
    }

    // --- the sales ------------------------------------------------------------

    void theSalesOfAProductOfferCollectingByRight_data()
    {
        // Both rows expect the offer for the first sale, which is on credit with 570 still owed.
        // The second sale is paid in cash and offers only the invoice, whatever the rights.
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("may collect") << QStringList { "ventas.ver", "ventas.abonar" }
                                     << QStringList { "Ver factura", "Cobrar" };
        QTest::newRow("may only view") << QStringList { "ventas.ver" } << QStringList { "Ver factura" };
    }
    void theSalesOfAProductOfferCollectingByRight()
    {
        QFETCH(QStringList, rights);
        QFETCH(QStringList, offered);
        signIn(rights);
        bed().reply(
            "GET", "/api/productos/8", 200, j(R"({"producto": {"nombre": "Tres leches", "codigo_barra": "77"}})"));
        bed().reply("GET", "/api/ventas/producto/8", 200,
            paginaOf(j(R"([{"id": 47, "estado": "Facturada", "condicion_pago": "Credito", "saldo_pendiente": 570,
                          "total": 800, "cliente": {"nombre": "Ana"}, "fecha": "2024-03-05T10:30:00.000000Z"},
                         {"id": 48, "estado": "Facturada", "condicion_pago": "Contado", "total": 10}])"),
                1, 3, 31));
        auto *screen = openVentas(8);
        QTRY_COMPARE(screen->list()->model()->rowCount(), 2);
        QCOMPARE(screen->nombreLabel()->text(), QStringLiteral("Tres leches"));
        // The count of sales comes from the reply's total, 31, and not from the two rows on this
        // page.
        QCOMPARE(screen->factsLabel()->text(), QStringLiteral("Código: 77    Ventas: 31"));
        QCOMPARE(screen->actionsOffered(0), offered);
        QCOMPARE(screen->actionsOffered(1), QStringList({ "Ver factura" }));
        // The time is cut to minutes and shown as written: 10:30 in UTC stays 10:30 and is not
        // moved to local time.
        QCOMPARE(screen->list()->model()->text(0, 8), QStringLiteral("2024-03-05 10:30"));
        QCOMPARE(bed().backend.requestsTo("GET", "/api/ventas/producto/8").back().rawQuery, std::string("page=1"));

        // The next page, then the invoice of a sale.
        bed().reply("GET", "/api/ventas/producto/8", 200, paginaOf(Json::array(), 2, 3, 31));
        screen->list()->load(2);
        // Waits for the second request to this path; the first was made when the screen opened.
        QVERIFY(bed().waitForSettled("GET", "/api/ventas/producto/8", 2));
        QCOMPARE(bed().backend.requestsTo("GET", "/api/ventas/producto/8").back().rawQuery, std::string("page=2"));
        screen->verFactura(47);
        QCOMPARE(m_moves->moves.last(), QStringLiteral("replace /ventas/factura/47"));
    }

    void aFailedPageKeepsThePageShown()
    {
        signIn({ "ventas.ver" });
        bed().reply("GET", "/api/productos/8", 200, j(R"({"nombre": "Tres leches"})"));
        // The list takes only a 200: a 201 is treated as an error even though its body is a
        // well-formed page. The product itself loads, so its name is already on screen for the
        // last check.
        bed().reply("GET", "/api/ventas/producto/8", 201, paginaOf(Json::array(), 1, 1, 0));
        auto *screen = openVentas(8);
        QTRY_VERIFY(toastText(screen).startsWith(QStringLiteral("Error cargando ventas: ")));
        QVERIFY(toastText(screen).contains(QStringLiteral("Error HTTP 201")));
        bed().reply("GET", "/api/productos/8", 500, j(R"({"message": "Caído"})"));
        // This time the product read fails, which brings the other message. The name from the
        // first load must survive it.
        screen->loadAll();
        QTRY_VERIFY(toastText(screen).startsWith(QStringLiteral("Error cargando producto/ventas: ")));
        QCOMPARE(screen->nombreLabel()->text(), QStringLiteral("Tres leches"));
    }

private:
    // Gives the test a new Testbed and a session holding just these rights. The screen of an
    // earlier Testbed is dropped first, as it still points to that session. The two replies are
    // defaults that a test can script again after this call.
    void signIn(const QStringList &permissions)
    {
        m_screen.reset();
        m_bedp = std::make_unique<Testbed>();
        QVERIFY(bed().signInHolding(permissions));
        bed().reset();
        bed().reply("GET", "/api/productos/foraneas", 200, j(R"({"sucursales": [{"id": 1, "nombre": "Centro"}]})"));
        bed().reply("GET", "/api/empresa", 200, j(R"({"empresa": {"nombre": "Demo"}})"));
    }
    // Builds a new service over the current Testbed's client at each call, so signIn, or another
    // setup of m_bedp, has to come first.
    std::shared_ptr<ProductosService> service() { return std::make_shared<ProductosService>(bed().client); }
    // Takes ownership of the screen and deletes the one shown before. The toast host is set before
    // the screen is shown, so that early messages already have a place to appear.
    void show(QWidget *screen)
    {
        m_screen.reset(screen);
        screen->resize(1000, 700);
        ToastService::setMessengerHost(screen);
        screen->show();
    }
    VerProductoScreen *openDetalle(qint64 id, const QUrlQuery &link = {})
    {
        VerProductoScreen::Deps deps;
        deps.productos = service();
        deps.empresa = std::make_shared<EmpresaService>(bed().client);
        deps.session = bed().session.get();
        deps.nav = Navigator(m_moves);
        deps.print = bed().print;
        auto *screen = new VerProductoScreen(std::move(deps), id, link);
        show(screen);
        return screen;
    }
    VentasProductoScreen *openVentas(qint64 id)
    {
        // The members are filled by position, so this list must follow the order in which Deps
        // declares them.
        VentasProductoScreen::Deps deps { std::make_shared<VentasService>(bed().client), service(), bed().session.get(),
            Navigator(m_moves), bed().files };
        auto *screen = new VentasProductoScreen(std::move(deps), id);
        show(screen);
        return screen;
    }

    // Dereferences m_bedp without a check, so it is valid only once a test has created its
    // Testbed.
    Testbed &bed() { return *m_bedp; }
    std::unique_ptr<Testbed> m_bedp;
    // Declared after m_bedp so that it is destroyed before it: members go in reverse order, and
    // the screen still points to the Testbed's session.
    std::unique_ptr<QWidget> m_screen;
    // Shared with the Navigator of each screen, so the moves can be read while the screen is still
    // open.
    std::shared_ptr<RecordingNavigation> m_moves;
};

#include "runner/test_registry.h"
// The class has Q_OBJECT and lives in a .cpp, so the moc output is included below, after the full
// declaration it refers to.
MARVA_TEST_MAIN(TestProductoPaginas)
#include "test_producto_paginas.moc"
