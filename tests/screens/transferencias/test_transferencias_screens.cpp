// The transfer screens over scripted replies: the bulk form's context, its
// line dialog and the batch it sends, a refusal that keeps the lines; the
// batch list and its PDF route; the batch PDF read back (its header, a
// lines table over several pages) and its screen's print, share and retry.
#include "documents/transferencia_pdf.h"
#include "pdf_support/pdf_read.h"
#include "screens/transferencias/transfer_detalle_dialog.h"
#include "screens/transferencias/transferencia_masiva_screen.h"
#include "screens/transferencias/transferencia_pdf_screen.h"
#include "screens/transferencias/transferencias_screen.h"
#include "services/transferencia_inventario_service.h"
#include "support/testbed.h"
#include "support/toast_text.h"
#include "ui/field_error_line.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/paged_list_view.h"
#include "ui/pdf_preview_widget.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// Sets the index and then sends activated() by hand, because Qt emits that signal only for a
// user's choice and not for setCurrentIndex().
void choose(QComboBox *box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Index 0 in the boxes is branch id 1 and index 1 is id 2; the request checks below rely on that
// order.
const char *branches = R"({"sucursales": [{"id": 1, "nombre": "Casa Matriz"}, {"id": 2, "nombre": "Sucursal Norte"}]})";

Json lote(int lineas)
{
    Json detalles = Json::array();
    for (int i = 1; i <= lineas; ++i)
        detalles.push_back(Json { { "tipo", i % 2 ? "Producto" : "Ingrediente" },
            { "nombre", "Item " + std::to_string(i) }, { "cantidad", i * 1.5 } });
    // The date is half past three in the morning UTC, so a shift to a zone six hours behind would
    // print 05/03 instead of the expected 06/03. The total quantity is fixed at 36.5 whatever the
    // lines add up to (4.5 for two lines), which shows that the document prints the field and not
    // a sum of its own.
    return Json { { "lote_id", "TRF-9" }, { "fecha", "2024-03-06T03:30:00Z" },
        { "sucursal_origen", { { "nombre", "Casa Matriz" } } },
        { "sucursal_destino", { { "nombre", "Sucursal Norte" } } }, { "estado", "Completada" },
        { "total_items", lineas }, { "total_cantidad", 36.5 }, { "detalles", detalles } };
}

} // namespace

// Each test gets its own testbed, toast host and navigation record from init(), so replies and
// recorded moves do not carry over from one test to the next.
class TestTransferenciasScreens : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_moves = std::make_shared<RecordingNavigation>();
        m_bed = std::make_unique<Testbed>();
        QVERIFY(m_bed->signInHolding({ "transferencias.ver", "transferencias.crear" }));
        m_bed->reset();
        m_bed->reply("GET", "/api/productos/foraneas", 200, j(branches));
        // The spaces around the activity are deliberate test data: the form must still take the
        // company for a restaurant.
        m_bed->reply("GET", "/api/empresa", 200, j(R"({"empresa": {"actividad_economica": " Restaurante "}})"));
        m_host = std::make_unique<QWidget>();
        ToastService::setMessengerHost(m_host.get());
    }
    void cleanup()
    {
        // The toast goes first and the host is unset before it is destroyed, so the service is not
        // left pointing at a deleted widget.
        ToastService::dismiss();
        ToastService::setMessengerHost(nullptr);
        m_host.reset();
        m_bed.reset();
    }

    // Walks the form through its refusals in the order it checks them, then sends a valid batch
    // and looks at what is left on screen.
    void sendsTheBatchAndStartsAgainWithOneEmptyLine()
    {
        m_bed->reply("GET", "/api/compras/ingredientes", 200,
            j(R"([{"id": 3, "nombre": "Harina", "existencias": 8, "unidad": "lb"}])"));
        m_bed->reply(
            "POST", "/api/transferencias-inventario/masiva", 201, j(R"({"message": "Lote TRF-4 registrado"})"));
        TransferenciaInventarioMasivaScreen screen(service(), Navigator(m_moves));
        screen.resize(900, 700);
        screen.show();
        QTRY_COMPARE(screen.origenBox()->count(), 2);
        QVERIFY(screen.isRestaurante());
        QCOMPARE(screen.lineas().size(), 1);
        // The branches are loaded but none is preselected, which is what makes the next refusal
        // possible.
        QCOMPARE(screen.origenBox()->currentIndex(), -1);

        // No origin yet: no dialog.
        screen.abrirDialogoDetalle(0);
        QCOMPARE(toastText(), QStringLiteral("Seleccione primero la sucursal origen"));
        QVERIFY(!screen.findChild<TransferDetalleDialog *>());

        // Both boxes get the same branch, which fills the two fields and still has to be refused.
        choose(screen.origenBox(), 0);
        choose(screen.destinoBox(), 0);
        screen.saveAction()->trigger();
        QCOMPARE(screen.destinoError()->text(), QStringLiteral("Debe ser diferente a origen"));
        QCOMPARE(toastText(), QStringLiteral("Complete las sucursales requeridas"));
        choose(screen.destinoBox(), 1);
        QVERIFY(screen.destinoError()->isHidden());
        // With the branches now valid the check moves on to the lines, and the opening line has no
        // item yet.
        screen.saveAction()->trigger();
        QCOMPARE(toastText(), QStringLiteral("Todos los detalles deben tener un item seleccionado"));

        // The opening line, edited with the pencil: an ingredient found in the origin.
        screen.abrirDialogoDetalle(0);
        TransferDetalleDialog *dialog = nullptr;
        // The inner parentheses hold an assignment, so each retry looks the dialog up again and
        // keeps the pointer once it exists.
        QTRY_VERIFY((dialog = screen.findChild<TransferDetalleDialog *>()));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Editar detalle"));
        // Index 1 is the ingredient type. It must be chosen before the search, because it decides
        // which list is asked: only the ingredients route is scripted here.
        choose(dialog->tipoBox(), 1);
        QCOMPARE(dialog->searchField()->placeholderText(), QStringLiteral("Buscar ingrediente..."));
        dialog->searchField()->setText(QStringLiteral("har"));
        dialog->buscar();
        QTRY_COMPARE(dialog->results()->count(), 1);
        QCOMPARE(dialog->results()->item(0)->text(), QStringLiteral("Harina\nDisponible: 8.0 lb"));
        const auto search = m_bed->last();
        // The search is limited to the origin's stock: index 0 was chosen there, hence branch id
        // 1.
        QCOMPARE(QString::fromStdString(search.rawQuery), QStringLiteral("sucursal_id=1&q=har"));
        dialog->elegir(0);
        QCOMPARE(dialog->selectedStock()->text(), QStringLiteral("Disponible: 8.0 lb"));
        // 9 is more than the 8 available, so the dialog stays open with its error and the same
        // dialog can be corrected below.
        dialog->quantityField()->setText(QStringLiteral("9"));
        dialog->confirmar();
        QCOMPARE(dialog->errorLabel()->text(), QStringLiteral("La cantidad supera el stock disponible"));
        // A decimal comma is accepted. The line keeps the text as typed, "2,5", and it becomes the
        // number 2.5 only in the request body.
        dialog->quantityField()->setText(QStringLiteral("2,5"));
        dialog->confirmar();
        // value(0) gives a default row when the list is empty, so retrying cannot read past its
        // end.
        QTRY_COMPARE(screen.lineas().value(0).cantidad, QStringLiteral("2,5"));
        QCOMPARE(screen.lineas().size(), 1);
        QCOMPARE(screen.table()->item(0, 2)->text(), QStringLiteral("8.0 lb"));

        // The spy has to exist before the click, or a quick reply could be missed.
        QSignalSpy saved(&screen, &TransferenciaInventarioMasivaScreen::saveFinished);
        // The date is read before saving, so the expected body uses the one the form held when it
        // was sent.
        const QDate today = screen.fecha();
        screen.saveButton()->click();
        QVERIFY(saved.wait());
        QCOMPARE(m_bed->requestsTo("POST", "/api/transferencias-inventario/masiva"), 1);
        // The body is compared as exact text, which also fixes the order of the keys, the ids as
        // plain numbers and the point in 2.5.
        QCOMPARE(m_bed->lastBody(),
            QStringLiteral(R"({"sucursal_origen_id":1,"sucursal_destino_id":2,"fecha":")") + today.toString(Qt::ISODate)
                + QStringLiteral(R"(","detalles":[{"tipo":"Ingrediente","referencia_id":3,"cantidad":2.5}]})"));
        QCOMPARE(toastText(), QStringLiteral("Lote TRF-4 registrado"));
        // After a success the lines start again from one without an item, while both branches stay
        // chosen for the next batch.
        QCOMPARE(screen.lineas().size(), 1);
        QVERIFY(!screen.lineas()[0].itemId);
        QCOMPARE(screen.origenId(), std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(screen.destinoId(), std::optional<QString>(QStringLiteral("2")));
    }

    // Finding items, choosing one and a refused quantity leave the quantity
    // and the buttons where they were.
    void theLineDialogKeepsItsControlsInPlace()
    {
        // The search is a coroutine passed in by the test, so the dialog runs without a service or
        // testbed. The item's name is very long on purpose, as it is the text most likely to push
        // the controls below it.
        TransferDetalleDialog dialog(
            transferencias::DetalleRow {}, false, false, [](QString, QString) -> QCoro::Task<Json> {
                co_return j(R"([{"id": 3, "nombre": "Harina de trigo fortificada para panadería, saco de cien libras",
                    "existencias": 8, "unidad": "lb"}])");
            });
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Returns position and size in the dialog's coordinates, so a control that is stretched in
        // place is noticed as well as one that moves.
        const auto places = [&dialog] {
            QCoreApplication::processEvents();
            dialog.layout()->activate();
            QList<QRect> out;
            // The cast gives the braced list a single element type; a QLineEdit pointer beside
            // QWidget pointers would not compile.
            for (QWidget *control : { static_cast<QWidget *>(dialog.quantityField()),
                     dialog.findChild<QWidget *>(QStringLiteral("confirmButton")),
                     dialog.findChild<QWidget *>(QStringLiteral("cancelButton")) })
                out << QRect(control->mapTo(&dialog, QPoint(0, 0)), control->size());
            return out;
        };
        const QList<QRect> before = places();

        dialog.buscar();
        QTRY_COMPARE(dialog.results()->count(), 1);
        QTRY_VERIFY(dialog.results()->isVisible());
        QCOMPARE(places(), before);
        dialog.elegir(0);
        QVERIFY(dialog.selectedStock()->isVisible());
        QCOMPARE(places(), before);
        // 9 against a stock of 8 brings up the error. Its visibility is checked before the places,
        // so that the comparison is made with the error really showing.
        dialog.quantityField()->setText(QStringLiteral("9"));
        dialog.confirmar();
        QVERIFY(dialog.errorLabel()->isVisible());
        QCOMPARE(places(), before);
    }

    // Uses two screens: the first fails to load its context, the second loads, has its batch
    // refused and then changes origin.
    void aRefusalKeepsTheLinesAndChangingTheOriginEmptiesThem()
    {
        // Takes over from the restaurant reply set in init(), so this time the company read fails.
        m_bed->reply("GET", "/api/empresa", 500, j(R"({"message": "caído"})"));
        m_bed->reply("GET", "/api/compras/productos", 200, j(R"([{"id": 7, "nombre": "Café", "existencias": 10}])"));
        m_bed->reply("POST", "/api/transferencias-inventario/masiva", 422,
            j(R"({"message": "Datos inválidos", "errors": {"detalles.0.cantidad": ["Stock insuficiente de Café"]}})"));
        m_bed->reply("GET", "/api/productos/foraneas", 200, j(branches));
        TransferenciaInventarioMasivaScreen screen(service(), Navigator(m_moves));
        // contextLoaded is also emitted when loading fails, so it can be waited for here. The
        // reply arrives through the event loop, so a spy made after the constructor is in time.
        QSignalSpy context(&screen, &TransferenciaInventarioMasivaScreen::contextLoaded);
        QVERIFY(context.wait());
        // A failed company read drops the branches too.
        QCOMPARE(screen.origenBox()->count(), 0);
        // The opening line comes only with a context that loaded, so a failed one leaves no lines
        // at all.
        QCOMPARE(screen.lineas().size(), 0);
        QCOMPARE(toastText(), QStringLiteral("caído"));

        // The company comes without the "empresa" wrapper that init() uses.
        m_bed->reply("GET", "/api/empresa", 200, j(R"({"actividad_economica": "tienda"})"));
        TransferenciaInventarioMasivaScreen tienda(service(), Navigator(m_moves));
        QTRY_COMPARE(tienda.origenBox()->count(), 2);
        QVERIFY(!tienda.isRestaurante());
        choose(tienda.origenBox(), 0);
        choose(tienda.destinoBox(), 1);
        tienda.abrirDialogoDetalle(0);
        TransferDetalleDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = tienda.findChild<TransferDetalleDialog *>()));
        // Outside a restaurant there is no type to choose, so the accessor returns null and the
        // search goes straight to products.
        QVERIFY(!dialog->tipoBox());
        dialog->buscar();
        QTRY_COMPARE(dialog->results()->count(), 1);
        dialog->elegir(0);
        dialog->quantityField()->setText(QStringLiteral("4"));
        dialog->confirmar();
        QTRY_COMPARE(tienda.lineas().value(0).cantidad, QStringLiteral("4"));

        QSignalSpy saved(&tienda, &TransferenciaInventarioMasivaScreen::saveFinished);
        tienda.saveAction()->trigger();
        QVERIFY(saved.wait());
        // The message of the field in "errors" wins over the general "Datos inválidos", so the
        // user reads which item is short.
        QCOMPARE(toastText(), QStringLiteral("Stock insuficiente de Café"));
        QCOMPARE(tienda.lineas().size(), 1);
        QCOMPARE(tienda.lineas()[0].itemNombre, std::optional<QString>(QStringLiteral("Café")));
        // The save action must come back after a refusal, or the kept lines could not be sent
        // again.
        QVERIFY(tienda.saveAction()->isEnabled());

        // Another origin: same number of lines, no item or quantity in them.
        choose(tienda.origenBox(), 1);
        // The items and quantities belonged to the old origin's stock, so they are cleared, but
        // the line itself stays.
        QCOMPARE(tienda.lineas().size(), 1);
        QVERIFY(!tienda.lineas()[0].itemId);
        QVERIFY(tienda.lineas()[0].cantidad.isEmpty());
    }

    // The first batch has a code that needs escaping in a route; the second has little more than
    // an unreadable date and shows what the cells fall back to.
    void listsTheBatchesAndOpensTheirPdf()
    {
        m_bed->reply("GET", "/api/transferencias-inventario", 200,
            j(R"({"data": [{"lote_id": "A/B?1", "fecha": "2024-03-06", "sucursal_origen": "Casa Matriz",
                  "sucursal_destino": "Sucursal Norte", "total_items": 2, "total_cantidad": 3.5, "estado": "Completada"},
                  {"fecha": "nunca"}], "meta": {"current_page": 1, "last_page": 1, "total": 2}})"));
        TransferenciasInventarioScreen screen(service(), Navigator(m_moves));
        screen.resize(1000, 600);
        screen.show();
        QTRY_COMPARE(screen.list()->model()->rowCount(), 2);
        QCOMPARE(QString::fromStdString(m_bed->last().rawQuery), QStringLiteral("page=1&per_page=20"));
        const auto cell = [&](int row, int col) { return screen.list()->model()->index(row, col).data().toString(); };
        QCOMPARE(cell(0, 1), QStringLiteral("06/03/2024"));
        QCOMPARE(cell(0, 5), QStringLiteral("3.5"));
        QCOMPARE(cell(1, 0), QString());
        // "nunca" cannot be read as a date, so the cell shows a dash. A missing code stays empty
        // and a missing item count becomes 0.
        QCOMPARE(cell(1, 1), QStringLiteral("-"));
        QCOMPARE(cell(1, 4), QStringLiteral("0"));
        QCOMPARE(screen.list()->totalLabel()->text(), QStringLiteral("Total: 2 transferencias"));

        QAction *pdf = screen.list()->rowAction(QStringLiteral("PDF"));
        screen.list()->selectRow(1);
        QVERIFY(!pdf->isEnabled()); // no lot code, no route
        screen.list()->selectRow(0);
        QVERIFY(pdf->isEnabled());
        pdf->trigger();
        // The slash and the question mark are escaped as %2F and %3F, so the whole code stays one
        // segment of the route; unescaped, "A/B?1" would split the path and start a query.
        QTRY_COMPARE(m_moves->moves, QStringList({ "replace /inventario/transferencias/A%2FB%3F1/pdf" }));
        screen.newAction()->trigger();
        QTRY_COMPARE(m_moves->moves.size(), 2);
        QCOMPARE(m_moves->moves.last(), QStringLiteral("replace /inventario/transferencias/masiva"));
    }

    void printsTheBatchHeaderAndTotals()
    {
        const Json empresa = j(R"({"razon_social": "Comercial Lempira", "rtn": "08019010003344"})");
        const QByteArray pdf = transferencia_doc::renderTransferencia(lote(2), empresa).bytes;
        QCOMPARE(pdftest::pdfPageCount(pdf), 1);
        // 612 by 792 points is 8.5 by 11 inches at 72 points an inch, the Letter size.
        QCOMPARE(pdftest::pdfPageSizePt(pdf, 0), QSizeF(612, 792));
        const QString text = pdftest::pdfPlainText(pdf);
        for (const char *expected : { "Comercial Lempira", "RTN: 08019010003344", "TRANSFERENCIA DE INVENTARIO",
                 "Lote: TRF-9", "Fecha: 06/03/2024", "Origen: Casa Matriz", "Destino: Sucursal Norte",
                 "Estado: Completada", "Total de items: 2", "Cantidad total: 36.5", "# Tipo Item Cantidad",
                 "1 Producto Item 1 1.5", "2 Ingrediente Item 2 3.0" })
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);

        // Without a legal name, a tax number, lines or anything else.
        const QString bare = pdftest::pdfPlainText(
            transferencia_doc::renderTransferencia(j(R"({"detalles": [{}]})"), j(R"({"rtn": "  "})")).bytes);
        // An empty line object still prints as row 1 with dashes and 0, yet the total of items is
        // 0: it comes from the missing field and not from counting the rows.
        for (const char *expected : { "Empresa", "Lote: -", "Fecha: -", "Origen: -", "Estado: -", "Total de items: 0",
                 "Cantidad total: 0", "1 - - 0" })
            QVERIFY2(bare.contains(QString::fromUtf8(expected)), expected);
        // A tax number made only of spaces counts as absent, so its label is left out too.
        QVERIFY(!bare.contains(QStringLiteral("RTN")));
        // Missing values get a dash, but values of the wrong type throw: an object where the
        // lines' array belongs, and a plain string where the branch must be an object with a name.
        // The list route does send branches as plain strings, so its rows cannot be passed to this
        // renderer unchanged.
        QVERIFY_THROWS_EXCEPTION(
            TypeFailure, transferencia_doc::renderTransferencia(j(R"({"detalles": {}})"), empresa));
        QVERIFY_THROWS_EXCEPTION(
            TypeFailure, transferencia_doc::renderTransferencia(j(R"({"sucursal_origen": "x"})"), empresa));
    }

    void runsALongTableOverPagesWithItsHeader()
    {
        const QByteArray pdf = transferencia_doc::renderTransferencia(lote(90), j("{}")).bytes;
        const QStringList pages = pdftest::pdfText(pdf);
        // Only a lower limit, so small changes in row height or margins do not break the test.
        QVERIFY(pages.size() >= 3);
        for (const QString &page : pages) {
            // Runs of spaces and line breaks are folded into single spaces, so the header is found
            // however the page's text was broken up.
            const QString flat = page.simplified();
            QVERIFY2(flat.contains(QStringLiteral("# Tipo Item Cantidad")), qPrintable(flat.left(80)));
        }
        const QString all = pdftest::pdfPlainText(pdf);
        // The space after the number matters: without it "Item 1" would also be found in "Item 10"
        // and a lost row could go unnoticed.
        for (int i = 1; i <= 90; ++i)
            QVERIFY(all.contains(QStringLiteral("Item %1 ").arg(i)));
        QVERIFY(all.contains(QStringLiteral("90 Ingrediente Item 90 135.0")));
    }

    void logoComesFromTheBaseAddressAsOneSegment()
    {
        using transferencia_doc::logoUrl;
        // The name is trimmed, and its inner space and slash are escaped, so "a b/../c.png" stays
        // one segment below "imagenes" and cannot climb out of it. The base address's final slash
        // is not doubled.
        QCOMPARE(logoUrl("https://api.x.hn/", j(R"({"logo": " a b/../c.png "})"))->toString(QUrl::FullyEncoded),
            QStringLiteral("https://api.x.hn/imagenes/a%20b%2F..%2Fc.png"));
        // A null logo does fall back to the light one, and a base address without a final slash
        // gets one.
        QCOMPARE(logoUrl("https://api.x.hn", j(R"({"logo": null, "logo_light": "l.png"})"))->path(),
            QStringLiteral("/imagenes/l.png"));
        // An empty "logo" does not fall back to the light one.
        QVERIFY(!logoUrl("https://api.x.hn", j(R"({"logo": "", "logo_light": "l.png"})")));
        // A name that is only ".." gives no address, since as a path segment it would mean the
        // parent folder.
        QVERIFY(!logoUrl("https://api.x.hn", j(R"({"logo": ".."})")));
    }

    // Starts with a failed load, repeats it with good replies, and then prints and shares the
    // document that was loaded.
    void thePdfScreenPrintsSharesAndRetries()
    {
        m_bed->reply("GET", "/api/transferencias-inventario/A/B", 500, j(R"({"message": "x"})"));
        TransferenciaInventarioPdfScreen screen(
            QStringLiteral("A/B"), service(), m_bed->print, QString::fromStdString(m_bed->backend.baseUrl()));
        // No load() has been called yet: the screen starts its first load by itself.
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Failed);
        QCOMPARE(screen.appBar()->title(), QStringLiteral("PDF transferencia"));
        QCOMPARE(QString::fromStdString(m_bed->last().path), QStringLiteral("/api/transferencias-inventario/A/B"));

        m_bed->reply("GET", "/api/transferencias-inventario/A/B", 200, lote(3));
        // The company is wrapped in "data" here, and its empty logo yields no image address, so no
        // image reply has to be scripted.
        m_bed->reply("GET", "/api/empresa", 200, j(R"({"data": {"razon_social": "Comercial Lempira", "logo": ""}})"));
        QSignalSpy loaded(&screen, &TransferenciaInventarioPdfScreen::loaded);
        screen.load();
        QVERIFY(loaded.wait());
        QCOMPARE(screen.appBar()->title(), QStringLiteral("Transferencia TRF-9"));
        // Waited for apart from loaded(), as the preview may become ready a little later; its
        // bytes are read only after that.
        QTRY_COMPARE(screen.preview()->state(), PdfPreviewWidget::State::Ready);
        QVERIFY(pdftest::pdfPlainText(screen.preview()->pdf()).contains(QStringLiteral("Comercial Lempira")));

        QSignalSpy printed(&screen, &TransferenciaInventarioPdfScreen::printFinished);
        screen.printAction()->trigger();
        QTRY_COMPARE(printed.count(), 1);
        QCOMPARE(m_bed->print->dialogs().size(), 1);
        // The job name is fixed, while the batch is named in the dialog's title only. The shared
        // file's name below is fixed in the same way.
        QCOMPARE(m_bed->print->dialogs()[0].jobName, QStringLiteral("Document"));
        QCOMPARE(m_bed->print->dialogs()[0].title, QStringLiteral("Transferencia TRF-9")); // the dialog names the batch
        QSignalSpy shared(&screen, &TransferenciaInventarioPdfScreen::shareFinished);
        screen.shareButton()->click();
        QTRY_COMPARE(shared.count(), 1);
        QCOMPARE(m_bed->print->shares().size(), 1);
        QCOMPARE(m_bed->print->shares()[0].fileName, QStringLiteral("document.pdf"));
        // The shared bytes are read back as a PDF and must contain the third and last line of
        // lote(3), so a truncated or empty file would be caught.
        QVERIFY(pdftest::pdfPlainText(m_bed->print->shares()[0].bytes).contains(QStringLiteral("Item 3")));
    }

private:
    // Each call makes a new service over the testbed's client, so it can only be used between
    // init() and cleanup().
    std::shared_ptr<TransferenciaInventarioService> service()
    {
        return std::make_shared<TransferenciaInventarioService>(m_bed->client);
    }

    std::unique_ptr<Testbed> m_bed;
    std::unique_ptr<QWidget> m_host;
    // Shared with the Navigator given to each screen, so the test can read the moves the screens
    // make. init() replaces it, which starts every test with an empty record.
    std::shared_ptr<RecordingNavigation> m_moves;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestTransferenciasScreens)
#include "test_transferencias_screens.moc"
