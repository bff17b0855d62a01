// The quote's letter PDF and its print screen: the date and due date rules,
// quantities and amounts, the texts and the lines table read back from the
// PDF (one Letter page; a long quote carried over with every line and the
// total), the on-screen document, the print dialog and the retry.
#include "documents/cotizacion_pdf.h"
#include "pdf_support/pdf_read.h"
#include "screens/cotizaciones/cotizacion_print_screen.h"
#include "services/cotizaciones_service.h"
#include "support/screen_host.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/load_state_stack.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

namespace {

// Checks the printed quote from its small rules up to the print dialog. The cotizacion_doc
// functions are called directly for dates, quantities, totals and the currency label; then whole
// PDFs are rendered and their text is read back. The last tests load a quote into the print screen
// through scripted replies, compare the document on screen, and trigger printing or the retry. The
// expected dates depend on the process running in Honduras time, which initTestCase checks first.
// The record below is the sample for both the PDF and the screen.
const char *const quote = R"({"id": 2, "fecha": "2026-12-05", "updated_at": "2026-12-05T16:00:00.000000Z",
    "validez": "30", "estado": "Borrador",
    "cliente": {"nombre": "Hotel Plaza Morazán", "rtn": "08019010003344", "telefono": ""},
    "moneda": {"nombre": "Dólar", "codigo": "USD", "simbolo": "$", "es_predeterminada": true},
    "total": 136.08, "notas": "Evento del 20 de diciembre.",
    "detalles": [{"producto": {"nombre": "Sopa de caracol"}, "cantidad": 12, "precio": 8.91},
                 {"producto": {"nombre": "Tres leches"}, "cantidad": 12, "precio": 2.43, "subtotal": 0}]})";

QString plain(const QByteArray &pdf)
{
    return pdftest::pdfPlainText(pdf);
}

} // namespace

class TestCotizacionPrint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Local time is Honduras time here (the tests' zone), six hours behind UTC.
        QCOMPARE(qgetenv("TZ"), QByteArray("America/Tegucigalpa"));
        QVERIFY(m_host.signInAs("admin"));
    }
    void cleanupTestCase() { m_host.release(); }
    // The host is shared by the tests of this class. Replies, recorded print dialogs and the toast
    // are cleared, since one left by an earlier test could satisfy or break a later check.
    void init()
    {
        m_bed.reset();
        m_bed.print->clearCalls();
        ToastService::dismiss();
    }

    // The quote's date comes from "updated_at" if that holds something, else from "fecha". The due
    // date adds the validity in days, or 15 days when the validity is no whole, non-negative
    // number.
    void datesTheQuoteAndItsDueDate_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("fecha");
        QTest::addColumn<QString>("vence");
        // 03:30 UTC on 2 December is 21:30 on 1 December in Honduras, hence 01/12. Thirty days
        // later is 31/12. The "fecha" of January plays no part.
        QTest::addRow("a UTC moment: its local date, due after the validity")
            << R"({"updated_at": "2026-12-02T03:30:00Z", "fecha": "2026-01-01", "validez": "30"})"
            << "01/12/2026"
            << "31/12/2026";
        QTest::addRow("no validity in days: 15 days")
            << R"({"updated_at": "2026-12-02T03:30:00Z", "validez": "un mes"})"
            << "01/12/2026"
            << "16/12/2026";
        QTest::addRow("a validity given as a number") << R"({"fecha": "2026-12-05", "validez": 7})"
                                                      << "05/12/2026"
                                                      << "12/12/2026";
        QTest::addRow("a fractional or negative validity: 15 days") << R"({"fecha": "2026-12-05", "validez": "2.5"})"
                                                                    << "05/12/2026"
                                                                    << "20/12/2026";
        QTest::addRow("negative") << R"({"fecha": "2026-12-05", "validez": "-3"})"
                                  << "05/12/2026"
                                  << "20/12/2026";
        // A plain date is taken as it stands. Read as midnight UTC it would slip back to 19/02 in
        // local time. From 20 February, 15 days lead to 7 March, as February 2026 has 28 days.
        QTest::addRow("no updated_at: from the plain date") << R"({"updated_at": null, "fecha": "2026-02-20"})"
                                                            << "20/02/2026"
                                                            << "07/03/2026";
        // With no date to count from, the validity itself is shown: reformatted when it is a date,
        // and as typed otherwise, as the next row has it.
        QTest::addRow("no date, a validity that is a date") << R"({"validez": "2027-01-31"})"
                                                            << ""
                                                            << "31/01/2027";
        QTest::addRow("no date, a validity in days as typed") << R"({"validez": "30"})"
                                                              << ""
                                                              << "30";
        // An unreadable "updated_at" is printed as it is and still keeps "fecha" out. There is no
        // date to count from, so the due date comes from the validity alone.
        QTest::addRow("updated_at present but no date: fecha not consulted")
            << R"({"updated_at": "ayer", "fecha": "2026-12-05", "validez": "2027-01-31"})"
            << "ayer"
            << "31/01/2027";
        QTest::addRow("no date, no validity") << R"({"updated_at": ""})"
                                              << ""
                                              << "";
    }
    void datesTheQuoteAndItsDueDate()
    {
        QFETCH(QString, record);
        QTEST(cotizacion_doc::fechaTexto(j(record)), "fecha");
        QTEST(cotizacion_doc::venceTexto(j(record)), "vence");
    }

    // Whole quantities are written without decimals. A total sent as text is read as a number,
    // while one that is not a number, a boolean included, counts as 0.
    void writesQuantitiesAndTotals()
    {
        QCOMPARE(cotizacion_doc::cantidadTexto(2), QStringLiteral("2"));
        QCOMPARE(cotizacion_doc::cantidadTexto(2.5), QStringLiteral("2.5"));
        QCOMPARE(cotizacion_doc::total(j(R"({"total": "1234.5"})")), 1234.5);
        QCOMPARE(cotizacion_doc::total(j(R"({"total": "mucho"})")), 0.0);
        QCOMPARE(cotizacion_doc::total(j(R"({"total": true})")), 0.0);
        // The second argument decides whether the default mark is added. With false it is left out
        // although the currency is marked, which is the form the PDF uses.
        QCOMPARE(
            cotizacion_doc::monedaLabel(j(R"({"nombre": "Dólar", "codigo": "USD", "es_predeterminada": 1})"), false),
            QStringLiteral("Dólar (USD)"));
    }

    void printsTheQuoteOnOneLetterPage()
    {
        const QByteArray pdf = cotizacion_doc::renderCotizacion(j(quote)).bytes;
        QCOMPARE(pdftest::pdfPageCount(pdf), 1);
        // Letter paper is 8.5 by 11 inches; at 72 points to the inch that makes 612 by 792.
        QCOMPARE(pdftest::pdfPageSizePt(pdf, 0), QSizeF(612, 792));
        const QString text = plain(pdf);
        // 30 days after 5 December is 4 January of the next year. The list is checked text by
        // text, and a failure names the missing one.
        for (const char *expected : { "COTIZACIÓN", "Fecha: 05/12/2026", "Vence: 04/01/2027", "Cotización #2",
                 "Estado: Borrador", "Moneda: Dólar (USD)", "Cliente", "Hotel Plaza Morazán", "RTN: 08019010003344",
                 "Detalles", "Notas:", "Evento del 20 de diciembre." })
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        QVERIFY(!text.contains(QStringLiteral("Predeterminada")));
        // The sample has an empty phone number, and the document leaves out the whole line instead
        // of printing a label with nothing after it.
        QVERIFY(!text.contains(QStringLiteral("Teléfono")));

        const QStringList pages = pdftest::pdftotextPages(pdf);
        // The row checks need the external pdftotext program, which keeps the layout by rows. The
        // checks above have already run by the time the test is marked as skipped.
        if (pages.isEmpty())
            QSKIP("pdftotext is not installed");
        QStringList rows;
        // simplified() reduces the padding between columns to single blanks, so a table row can be
        // compared as one plain text.
        for (const QString &line : pages.first().split(u'\n'))
            rows << line.simplified();
        // The table read back row by row: quantity × price, never the stored subtotal.
        QVERIFY2(rows.contains(QStringLiteral("# Producto Cant. Precio Subtotal")), qPrintable(pages.first()));
        QVERIFY2(rows.contains(QStringLiteral("1 Sopa de caracol 12 $ 8.91 $ 106.92")), qPrintable(pages.first()));
        // The stored subtotal of this line is 0, so 29.16 can come only from 12 * 2.43. Together
        // with 12 * 8.91 = 106.92 it gives the total of 136.08.
        QVERIFY2(rows.contains(QStringLiteral("2 Tres leches 12 $ 2.43 $ 29.16")), qPrintable(pages.first()));
        QVERIFY2(rows.contains(QStringLiteral("Total: $ 136.08")), qPrintable(pages.first()));
    }

    // Sixty lines do not fit on one page. Their prices run from 1 to 60 and add up to 1830, the
    // same as the total in the record, which is given as text.
    void carriesALongQuoteOverWithEveryLine()
    {
        Json record = j(R"({"id": 5, "fecha": "2026-12-05", "total": "1830"})");
        // The list is created empty before the loop so that push_back has an array to add to. The
        // record has no currency, so amounts use "L." and the currency line is left out.
        record["detalles"] = Json::array();
        for (int i = 1; i <= 60; ++i)
            record["detalles"].push_back(Json { { "producto", { { "nombre", "Producto " + std::to_string(i) } } },
                { "cantidad", 1 }, { "precio", i * 1.0 } });
        const QByteArray pdf = cotizacion_doc::renderCotizacion(record).bytes;
        QVERIFY(pdftest::pdfPageCount(pdf) >= 2);
        const QString text = plain(pdf);
        QVERIFY(text.contains(QStringLiteral("60 Producto 60 1 L. 60.00 L. 60.00")));
        QVERIFY(text.contains(QStringLiteral("Total: L. 1,830.00"))); // no line and no total lost
        // No validity is given, so the 15 days apply: 5 December becomes 20 December.
        QVERIFY(text.contains(QStringLiteral("Vence: 20/12/2026")));
        QVERIFY(!text.contains(QStringLiteral("Moneda:"))); // no currency, no line
        const QStringList pages = pdftest::pdftotextPages(pdf);
        if (pages.isEmpty())
            QSKIP("pdftotext is not installed");
        // The last page repeats the column titles, so the carried-over rows can be read without
        // turning back.
        QVERIFY(pages.last().simplified().contains(QStringLiteral("# Producto Cant. Precio Subtotal")));
    }

    // The screen and the PDF are made from the same loaded record, so the subtotal in column 4 and
    // the due date must match those of the printed page.
    void showsTheDocumentAndPrintsIt()
    {
        m_bed.reply("GET", "/api/cotizaciones/2", 200, Json { { "cotizacion", j(quote) } });
        CotizacionPrintScreen screen(2, service(), m_bed.print);
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(screen.appBar()->title(), QStringLiteral("Cotización #2"));
        QVERIFY(screen.printAction()->isVisible());
        QCOMPARE(screen.table()->rowCount(), 2);
        QCOMPARE(screen.table()->item(0, 4)->text(), QStringLiteral("$ 106.92"));
        QStringList labels;
        for (const QLabel *label : screen.sheet()->findChildren<QLabel *>())
            labels << label->text();
        // On screen the currency keeps its default mark.
        QVERIFY(labels.contains(QStringLiteral("Moneda: Dólar (USD) — Predeterminada")));
        QVERIFY(labels.contains(QStringLiteral("Vence: 04/01/2027")));

        // The spy is set up before the trigger, so that a signal sent at once is not missed. The
        // wait allows 20 seconds, as rendering and printing can outlast the usual five.
        QSignalSpy done(&screen, &CotizacionPrintScreen::printFinished);
        screen.printAction()->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);
        QCOMPARE(m_bed.print->dialogs().size(), 1);
        // The print job has a fixed name, while the title of the dialog carries the number of the
        // quote.
        QCOMPARE(m_bed.print->dialogs().first().jobName, QStringLiteral("Document"));
        QCOMPARE(m_bed.print->dialogs().first().title, QStringLiteral("Cotización #2")); // the dialog names the quote
        QCOMPARE(pdftest::pdfPageCount(m_bed.print->dialogs().first().pdf), 1);
        QVERIFY(plain(m_bed.print->dialogs().first().pdf).contains(QStringLiteral("Total: $ 136.08")));
    }

    // Until a quote is loaded the title stays general and the print action hidden. Triggering it
    // anyway must open no dialog.
    void aFailedLoadOffersARetry()
    {
        m_bed.reply("GET", "/api/cotizaciones/3", 500, j(R"({"message": "caído"})"));
        CotizacionPrintScreen screen(3, service(), m_bed.print);
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Failed);
        QCOMPARE(screen.stack()->failureMessage(), QStringLiteral("No se pudo cargar la cotización"));
        QCOMPARE(screen.appBar()->title(), QStringLiteral("Imprimir Cotización"));
        QVERIFY(ToastService::current()->text.startsWith(QStringLiteral("Error al cargar: ")));
        QVERIFY(!screen.printAction()->isVisible());
        screen.printAction()->trigger(); // nothing to print
        // Lets pending events run, so that a dialog opened with a delay would be recorded before
        // the check.
        QTest::qWait(0);
        QVERIFY(m_bed.print->dialogs().isEmpty());

        // The reply is replaced before the click, because the retry asks the same address again. A
        // quote without lines is enough to show the content and make printing available.
        m_bed.reply("GET", "/api/cotizaciones/3", 200, j(R"({"id": 3, "detalles": []})"));
        screen.stack()->retryButton()->click();
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QVERIFY(screen.printAction()->isVisible());
    }

private:
    std::shared_ptr<CotizacionesService> service() { return std::make_shared<CotizacionesService>(m_bed.client); }

    ScreenHost m_host;
    // Bound to a part of m_host, which therefore has to be declared above it: members are
    // initialised in order of declaration.
    Testbed &m_bed = m_host.bed;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestCotizacionPrint)
#include "test_cotizacion_print.moc"
