// The quote detail: its summary rows (currency label, stored rate, total in
// the quote's currency), its line cells, the notes block, a quote without
// lines, and a failed read.
#include "screens/cotizaciones/ver_cotizaciones_screen.h"
#include "services/cotizaciones_service.h"
#include "support/screen_host.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/detail_card.h"
#include "ui/frames/load_state_stack.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QLabel>
#include <QTest>

// Checks the read-only quote screen: how a record becomes summary rows, line cells and a notes
// block, and what is left when lines or the whole record are missing. The summary is tested first
// as a plain function from JSON to label and value pairs; the other tests load a quote by its id
// through a canned reply and wait for the screen's state before reading any label. Navigation is
// not carried out but recorded by the host as text, so printing and going back are checked as a
// list of moves.
class TestCotizacionDetail : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_host.signInAs("admin")); }
    void cleanupTestCase() { m_host.release(); }
    void init() { m_host.startTest(); }

    void writesTheSummaryRows_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("moneda");
        QTest::addColumn<QString>("tasa");
        QTest::addColumn<QString>("total");
        QTest::addRow("a default currency by text 1")
            << R"({"moneda": {"nombre": "Dólar", "codigo": "USD", "simbolo": "$", "es_predeterminada": "1"},
                  "tasa_cambio": 0.0405, "total": 136.08})"
            << "Dólar (USD) — Predeterminada"
            << "0.0405"
            << "$ 136.08";
        // Three fallbacks at once: an empty code drops the brackets, a missing symbol becomes "L."
        // and a missing rate shows as 1. The total is the string "850" and still gets two
        // decimals.
        QTest::addRow("by the number 1, no code")
            << R"({"moneda": {"nombre": "Lempira", "codigo": "", "es_predeterminada": 1}, "total": "850"})"
            << "Lempira — Predeterminada"
            << "1"
            << "L. 850.00";
        // A missing total counts as zero but keeps the quote's own symbol.
        QTest::addRow("false, 0 or absent mark nothing")
            << R"({"moneda": {"nombre": "Euro", "codigo": "EUR", "simbolo": "€", "es_predeterminada": 0}})"
            << "Euro (EUR)"
            << "1"
            << "€ 0.00";
        // With no currency the label is a dash, yet the total still needs a symbol and takes "L.";
        // the rate given as a string is shown as it is.
        QTest::addRow("no currency") << R"({"tasa_cambio": "24.5", "total": 10})"
                                     << "-"
                                     << "24.5"
                                     << "L. 10.00";
    }
    void writesTheSummaryRows()
    {
        QFETCH(QString, record);
        const QList<QPair<QString, QString>> rows = cotizaciones::filasResumen(j(record));
        // The rows are read by position, so their number is checked before any index is used: 5 is
        // the currency, 6 the rate and 7 the total.
        QCOMPARE(rows.size(), 8);
        // None of the records names a client, so this row shows the dash for a missing value.
        QCOMPARE(rows[0], qMakePair(QStringLiteral("Cliente: "), QStringLiteral("-")));
        QTEST(rows[5].second, "moneda");
        QTEST(rows[6].second, "tasa");
        QTEST(rows[7].second, "total");
    }

    void showsAQuoteWrappedOrBare()
    {
        const char *const quote = R"({"id": 7, "cliente": {"nombre": "Hotel Plaza"}, "fecha": "2026-12-05",
            "validez": "", "estado": "Borrador", "usuario": {"name": "Carlos"}, "notas": "   ",
            "moneda": {"nombre": "Dólar", "codigo": "USD", "simbolo": "$"}, "tasa_cambio": 0.0405, "total": 136.08,
            "detalles": [{"producto": {"nombre": "Sopa de caracol"}, "cantidad": 12, "precio": 8.91, "subtotal": 1},
                         {"producto": null, "cantidad": 2.5}]})";
        // The wrapper key is "cotizacion", not "data"; both shapes must give the same screen.
        for (const bool wrapped : { true, false }) {
            m_bed.reply("GET", "/api/cotizaciones/7", 200, wrapped ? Json { { "cotizacion", j(quote) } } : j(quote));
            VerCotizacionesScreen screen(service(), 7, m_host.nav());
            QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
            QCOMPARE(screen.heading()->text(), QStringLiteral("Cotización #7"));
            QCOMPARE(screen.card()->valueOf(QStringLiteral("Cliente: ")), QStringLiteral("Hotel Plaza"));
            QCOMPARE(screen.card()->valueOf(QStringLiteral("Validez: ")), QString()); // empty stays empty
            QCOMPARE(screen.card()->valueOf(QStringLiteral("Total: ")), QStringLiteral("$ 136.08"));
            // The screen is never shown here, so isVisible() would be false for every child;
            // isVisibleTo() asks whether the label would appear along with its screen.
            QVERIFY(screen.notasTitle()->isVisibleTo(&screen)); // blanks still show the block
            QStringList texts;
            // Gathers the cells in one flat list, four to a line. The first line gives 12 × 8.91 =
            // 106.92 although its stored subtotal is 1; the second has no product and no price,
            // hence the dash and 2.5 × 0 = 0.00.
            for (const QLabel *cell : screen.lineas()->findChildren<QLabel *>())
                texts << cell->text();
            // The stored subtotal is not read: quantity × price.
            QCOMPARE(texts,
                (QStringList { "Sopa de caracol", "x12", "$ 8.91", "$ 106.92", "-", "x2.5", "$ 0.00", "$ 0.00" }));
        }
    }

    void saysSoWithoutLinesOrNotes()
    {
        m_bed.reply("GET", "/api/cotizaciones/8", 200, j(R"({"id": 8, "detalles": []})"));
        VerCotizacionesScreen screen(service(), 8, m_host.nav());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QVERIFY(screen.lineas()->findChild<QLabel *>(QStringLiteral("sinDetalles")));
        // A quote without "notas" hides the block, unlike the one above whose notes are only
        // blanks.
        QVERIFY(!screen.notasTitle()->isVisibleTo(&screen));
        QCOMPARE(screen.card()->valueOf(QStringLiteral("Moneda: ")), QStringLiteral("-"));
        screen.printAction()->trigger();
        // Printing opens a route built from the quote's id, and nothing else was recorded before
        // it.
        QCOMPARE(m_host.moves->moves, QStringList { QStringLiteral("open /cotizaciones/print/8") });
    }

    void aFailedReadSaysTheQuoteWasNotFound()
    {
        m_bed.reply("GET", "/api/cotizaciones/9", 404, j(R"({"message": "No encontrado."})"));
        VerCotizacionesScreen screen(service(), 9, m_host.nav());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Failed);
        // The screen itself gives a fixed message, while the toast carries the details of the
        // failure after its own prefix.
        QCOMPARE(screen.stack()->failureMessage(), QStringLiteral("No se encontró la cotización"));
        QVERIFY(ToastService::current()->text.startsWith(QStringLiteral("Error al cargar: ")));
        // The ways out still work.
        screen.appBar()->backAction()->trigger();
        // No record was loaded, so the 9 in the print route can only come from the id the screen
        // was built with. Going back replaces the current route; printing opens one on top.
        screen.printAction()->trigger();
        QCOMPARE(m_host.moves->moves, (QStringList { "replace /cotizaciones", "open /cotizaciones/print/9" }));
    }

private:
    std::shared_ptr<CotizacionesService> service() { return std::make_shared<CotizacionesService>(m_bed.client); }
    ScreenHost m_host;
    // An alias into m_host, so it must follow it in the declaration order.
    Testbed &m_bed = m_host.bed;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestCotizacionDetail)
#include "test_cotizacion_detail.moc"
