// The quote list: the total in each quote's own currency, the cells of a
// sparse record, the search and the state sent with each load, the states
// read from the lookups, the paging of odd replies, and the row actions and
// the add command by permission.
#include "screens/cotizaciones/cotizaciones_screen.h"
#include "services/cotizaciones_service.h"
#include "support/screen_host.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/paged_list_view.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

// Runs the quote list against scripted backend replies and checks its cells, its requests and the
// moves its actions make. One host signs in as admin for the whole class, and startTest() runs
// before each test. The replies are scripted before a screen is built, because building it already
// starts loading the quotes and the states. The tests then wait until the requests have settled,
// and read the model, the raw queries recorded by the backend, or the recorded moves.
class TestCotizacionesList : public QObject {
    Q_OBJECT
private slots:
    // If the sign-in fails, Qt Test skips the test functions, so none of them runs without a
    // session.
    void initTestCase() { QVERIFY(m_host.signInAs("admin")); }
    void cleanupTestCase() { m_host.release(); }
    void init() { m_host.startTest(); }

    void showsTheTotalInTheQuotesCurrency_data()
    {
        // Each row pairs a quote's JSON text with the exact cell expected for it.
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("cell");
        QTest::addRow("dollars") << R"({"total": 1234.5, "moneda": {"simbolo": "$"}})"
                                 << "$ 1,234.50";
        // The total may come as text, and a quote without a currency falls back to "L.".
        QTest::addRow("no currency") << R"({"total": "850"})"
                                     << "L. 850.00";
        // An empty symbol counts as no currency: 3 reads "L. 3.00", without a bare leading space.
        QTest::addRow("an empty symbol") << R"({"total": 3, "moneda": {"simbolo": ""}})"
                                         << "L. 3.00";
        // A missing total reads as zero but keeps the quote's own symbol.
        QTest::addRow("no total") << R"({"moneda": {"simbolo": "€"}})"
                                  << "€ 0.00";
    }
    void showsTheTotalInTheQuotesCurrency()
    {
        QFETCH(QString, record);
        QTEST(cotizaciones::totalCelda(j(record)), "cell");
    }

    void loadsSearchesAndNarrowsByState()
    {
        // The first quote is complete; the second has only its id, to show what each column falls
        // back to.
        m_bed.reply("GET", "/api/cotizaciones", 200,
            j(R"({"data": [{"id": 1, "cliente": {"nombre": "María"}, "fecha": "2026-12-01", "total": 850,
                "validez": "15", "estado": "Enviada", "usuario": {"name": "Ana"}}, {"id": 2}],
                "current_page": 1, "last_page": 1, "total": 2})"));
        m_bed.reply("GET", "/api/cotizaciones/foraneas", 200, j(R"({"estados": ["Borrador", "Enviada"]})"));
        CotizacionesScreen screen(service(), m_bed.session.get(), m_host.nav());
        QTRY_COMPARE(screen.list()->model()->rowCount(), 2);
        const QStringList cells = [&] {
            QStringList all;
            for (int column = 0; column < 7; ++column)
                all << screen.list()->model()->text(1, column);
            return all;
        }();
        // The record with only an id gives "-" everywhere but in the total, which is an amount and
        // reads "L. 0.00".
        QCOMPARE(cells, (QStringList { "2", "-", "-", "L. 0.00", "-", "-", "-" }));
        QCOMPARE(screen.list()->model()->text(0, 3), QStringLiteral("L. 850.00"));
        // Three entries: the one for all states, then the two from the lookups.
        QTRY_COMPARE(screen.estadoField()->count(), 3);
        QCOMPARE(screen.estadoField()->itemText(0), QStringLiteral("Todos los estados"));

        // Blanks alone send no "q"; each keystroke loads page 1.
        QVERIFY(m_bed.waitForSettled("GET", "/api/cotizaciones"));
        // Later waits count from here, so the initial load does not satisfy them.
        const int before = m_bed.requestsTo("GET", "/api/cotizaciones");
        QTest::keyClicks(screen.list()->searchField(), QStringLiteral("  "));
        QVERIFY(m_bed.waitForSettled("GET", "/api/cotizaciones", before + 2));
        QTest::keyClicks(screen.list()->searchField(), QStringLiteral("Ma"));
        QVERIFY(m_bed.waitForSettled("GET", "/api/cotizaciones", before + 4));
        // The loads of one burst of typing may reach the backend in any order.
        QStringList queries;
        for (const auto &request : m_bed.backend.requestsTo("GET", "/api/cotizaciones"))
            queries << QString::fromStdString(request.rawQuery);
        // Sorting makes the comparison independent of arrival. The three bare "page=1" are the
        // first load and the two blanks; "q=M&" sorts before "q=Ma" because "&" comes before "a".
        queries.sort();
        QCOMPARE(queries, (QStringList { "page=1", "page=1", "page=1", "q=M&page=1", "q=Ma&page=1" }));
        // The blanks are trimmed for the query only; the field keeps what was typed.
        QCOMPARE(screen.list()->searchField()->text(), QStringLiteral("  Ma"));

        screen.estadoField()->setCurrentIndex(2);
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test emits
        // it. Index 2 is "Enviada", after the entry for all and "Borrador".
        emit screen.estadoField()->activated(2);
        QVERIFY(m_bed.waitForSettled("GET", "/api/cotizaciones", before + 5));
        QCOMPARE(m_bed.last().rawQuery, std::string("q=Ma&page=1&estado=Enviada"));
        // Going back to the first entry drops "estado" from the query altogether, while the search
        // stays.
        screen.estadoField()->setCurrentIndex(0);
        emit screen.estadoField()->activated(0);
        QVERIFY(m_bed.waitForSettled("GET", "/api/cotizaciones", before + 6));
        QCOMPARE(m_bed.last().rawQuery, std::string("q=Ma&page=1"));
    }

    void readsOddRepliesAsOnePage_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("total");
        // A bare array has no paging data, so its length gives the total.
        QTest::addRow("a bare list") << R"([{"id": 1}, {"id": 2}, {"id": 3}])" << 3 << "Total: 3 cotizaciones";
        QTest::addRow("neither list nor data") << R"({"ok": true})" << 0 << "Total: 0 cotizaciones";
    }
    void readsOddRepliesAsOnePage()
    {
        QFETCH(QString, reply);
        m_bed.reply("GET", "/api/cotizaciones", 200, j(reply));
        m_bed.reply("GET", "/api/cotizaciones/foraneas", 500, j(R"({"message": "caído"})"));
        CotizacionesScreen screen(service(), m_bed.session.get(), m_host.nav());
        QVERIFY(m_bed.waitForSettled("GET", "/api/cotizaciones"));
        QFETCH(int, rows);
        QTRY_COMPARE(screen.list()->model()->rowCount(), rows);
        QTRY_COMPARE(screen.list()->totalLabel()->text(), QStringLiteral("Total: %1 cotizaciones").arg(rows));
        QCOMPARE(screen.list()->pageLabel()->text(), QStringLiteral("1 / 1"));
        QVERIFY(!screen.list()->previousButton()->isEnabled());
        QVERIFY(!screen.list()->nextButton()->isEnabled());
        // A failed load of the states leaves the selector alone, without a word.
        QVERIFY(m_bed.waitForSettled("GET", "/api/cotizaciones/foraneas"));
        // Lets pending events run, so the failed reply can be handled before the test checks that
        // nothing changed.
        QTest::qWait(0);
        QCOMPARE(screen.estadoField()->count(), 1);
        QVERIFY(!ToastService::current());
    }

    void offersTheRowActionsToEveryone()
    {
        // A second bed with its own session that holds only the view permission, as the shared one
        // is signed in as admin.
        Testbed viewer;
        QVERIFY(viewer.signInHolding({ QStringLiteral("cotizaciones.ver") }));
        viewer.reply("GET", "/api/cotizaciones", 200,
            j(R"({"data": [{"id": 12}], "current_page": 1, "last_page": 1, "total": 1})"));
        viewer.reply("GET", "/api/cotizaciones/foraneas", 200, j("{}"));
        CotizacionesScreen screen(
            std::make_shared<CotizacionesService>(viewer.client), viewer.session.get(), m_host.nav());
        screen.show();
        QTRY_COMPARE(screen.list()->model()->rowCount(), 1);
        QVERIFY(!screen.addAction()->isVisible());
        // Without the permission the button is not merely hidden: no such child exists.
        QVERIFY(!screen.findChild<QToolButton *>(QStringLiteral("agregarButton")));
        // The row actions work on the selected row, so its id, 12, ends up in each path.
        screen.list()->selectRow(0);
        for (const char *text : { "Ver", "Editar", "Imprimir" })
            screen.list()->rowAction(QString::fromUtf8(text))->trigger();
        QTRY_COMPARE(m_host.moves->moves,
            (QStringList {
                "open /cotizaciones/ver/12", "open /cotizaciones/editar/12", "open /cotizaciones/print/12" }));

        CotizacionesScreen admin(service(), m_bed.session.get(), m_host.nav());
        QVERIFY(admin.addAction()->isVisible());
        admin.addAction()->trigger();
        // The whole list is compared, so the three earlier opens must be gone by now.
        QCOMPARE(m_host.moves->moves, QStringList { QStringLiteral("replace /cotizaciones/nuevo") });
    }

private:
    std::shared_ptr<CotizacionesService> service() { return std::make_shared<CotizacionesService>(m_bed.client); }
    ScreenHost m_host;
    // Refers into m_host and so is declared after it, since members are initialised in order of
    // declaration.
    Testbed &m_bed = m_host.bed;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestCotizacionesList)
#include "test_cotizaciones_list.moc"
