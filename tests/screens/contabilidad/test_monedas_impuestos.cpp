// Currencies and taxes: the rate sent as typed (integer or decimal) with its
// checks, the default flag, the percentage read with a point or a comma,
// non-finite numbers refused, the taxes' strict paging, and the tax edit
// form opening a record wrapped in "data" with its active flag as text.
#include "data/json_cast.h"
#include "form_fields.h"
#include "screens/contabilidad/impuestos_screens.h"
#include "screens/contabilidad/monedas_screens.h"
#include "services/impuestos_service.h"
#include "services/monedas_service.h"
#include "support/screen_host.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/form_view.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/paged_list_view.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QCheckBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTableView>
#include <QTest>
#include <QToolButton>

// Drives the currency and tax screens, and the free functions behind them, against canned HTTP
// replies held by one test bed that all the tests share. A slot ending in `_data` feeds rows to
// the test of the same name, which checks a single function; the other tests register their
// replies, build a screen, type into its fields, trigger an action and read back what was shown or
// sent. Request bodies are compared as exact text, so key order and the difference between 25 and
// 25.0 count. Sign-in happens once for the whole class, while init() prepares the host again
// before each test.
class TestMonedasImpuestos : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs no test function once initTestCase() has failed, so a failed sign-in ends the
    // run here instead of failing every test in turn.
    void initTestCase() { QVERIFY(m_host.signInAs("admin")); }
    void cleanupTestCase() { m_host.release(); }
    // Qt Test calls this before each data row as well, not only once per test function.
    void init() { m_host.startTest(); }

    void checksAndSendsTheRateAsTyped_data()
    {
        // The text exactly as a user would type it, blanks included.
        QTest::addColumn<QString>("tasa");
        // Empty means the rate is accepted; otherwise this is the full message expected from
        // tasaError().
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("sent"); // the JSON of "tasa_cambio"
        // Without a decimal point the rate leaves as a JSON integer: "2" gives 2, not 2.0.
        QTest::addRow("a whole number as an integer") << "2"
                                                      << ""
                                                      << "2";
        // The blanks are dropped and the number is written anew rather than copied, so " 2.50 "
        // leaves as 2.5.
        QTest::addRow("decimals as a decimal") << " 2.50 "
                                               << ""
                                               << "2.5";
        // A decimal point makes the rate a decimal even when its value is whole: "1.00" gives 1.0,
        // not 1.
        QTest::addRow("the starting 1.00") << "1.00"
                                           << ""
                                           << "1.0";
        // Zero reads as a number but fails the range check, so the lower bound is strict and has a
        // message of its own.
        QTest::addRow("zero") << "0"
                              << "Debe ser mayor a 0"
                              << "";
        QTest::addRow("negative") << "-1"
                                  << "Debe ser mayor a 0"
                                  << "";
        QTest::addRow("letters") << "abc"
                                 << "Número inválido"
                                 << "";
        // The comma is refused for a rate, while impuestos::porcentaje() further down reads "1,5"
        // as 1.5.
        QTest::addRow("a decimal comma") << "1,50"
                                         << "Número inválido"
                                         << "";
        // JSON cannot write an infinity or a NaN, so this row and the next must be stopped by the
        // check, even though many number parsers accept both words.
        QTest::addRow("infinity") << "inf"
                                  << "Número inválido"
                                  << "";
        QTest::addRow("not a number") << "nan"
                                      << "Número inválido"
                                      << "";
        // A double ends near 1.8e308, so 1e400 is well formed but has no finite value; it gets the
        // message for unreadable text, not the one about the range.
        QTest::addRow("too large for a double") << "1e400"
                                                << "Número inválido"
                                                << "";
        // Blanks alone count as nothing typed, which has a different message from text that is no
        // number.
        QTest::addRow("blank") << "  "
                               << "Requerido"
                               << "";
    }
    void checksAndSendsTheRateAsTyped()
    {
        QFETCH(QString, tasa);
        QFETCH(QString, sent);
        // QTEST looks up the "error" column by itself, which is why that column has no QFETCH
        // above.
        QTEST(monedas::tasaError(tasa), "error");
        // Refused rates stop here: what datos() would make of them is left open.
        if (sent.isEmpty())
            return;
        // The text goes in with its blanks, so the trimming seen in the " 2.50 " row has to happen
        // between here and the result of datos().
        ModuleValues values;
        values.set(QStringLiteral("tasa_cambio"), tasa);
        // The comparison is on the serialized text because 1 and 1.0 are equal as numbers and
        // would hide a change of type.
        QCOMPARE(QString::fromUtf8(dumpJson(monedas::datos(values).tasaCambio)), sent);
    }

    void readsTheDefaultFlag_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("predeterminada");
        // Each entry is JSON text, so 1 and "1" are two cases, a number and a string. addRow()
        // takes a printf format, hence the "%s" instead of the value itself.
        for (const char *yes : { "true", "1", "\"1\"", "2" })
            QTest::addRow("%s", yes) << yes << true;
        // The string "1" marks a default currency but the string "true" does not; a tax's "activo"
        // is read differently, as its edit form at the end ticks the box for "true".
        for (const char *no : { "false", "0", "\"0\"", "\"true\"", "null" })
            QTest::addRow("%s", no) << no << false;
    }
    void readsTheDefaultFlag()
    {
        QFETCH(QString, value);
        // The parsed value is dereferenced without a check, so the table may hold only valid JSON.
        QTEST(monedas::predeterminada(*parseJson(value.toUtf8())), "predeterminada");
    }

    void createsAndUpdatesACurrency()
    {
        m_bed.reply("POST", "/api/monedas/store", 201, j(R"({"id": 4, "nombre": "Dólar"})"));
        {
            CrearMonedaScreen screen(monedasService(), m_host.nav());
            QCOMPARE(lineOf(screen, "tasa_cambio")->text(), QStringLiteral("1.00"));
            // The blanks typed around the name must be gone from the body compared below.
            lineOf(screen, "nombre")->setText(QStringLiteral(" Dólar "));
            lineOf(screen, "codigo")->setText(QStringLiteral("USD"));
            // A refused rate shows its error at the field and sends nothing. If this save did go
            // out, the count of 1 checked later would come out as 2.
            lineOf(screen, "tasa_cambio")->setText(QStringLiteral("0"));
            screen.form()->saveAction()->trigger();
            QCOMPARE(screen.form()->errorOf(QStringLiteral("tasa_cambio")), QStringLiteral("Debe ser mayor a 0"));
            QCOMPARE(m_bed.requestsTo("POST", "/api/monedas/store"), 0);
            lineOf(screen, "tasa_cambio")->setText(QStringLiteral("24.75"));
            screen.form()->saveAction()->trigger();
            // The second trigger comes before the event loop has run again, so the first request
            // is still pending; the form has to ignore it, or a double click would create the
            // currency twice.
            screen.form()->saveAction()->trigger();
            QVERIFY(m_bed.waitForSettled("POST", "/api/monedas/store"));
            QCOMPARE(m_bed.requestsTo("POST", "/api/monedas/store"), 1);
            // An empty plural and symbol are left out on create.
            QCOMPARE(m_bed.lastTo("POST", "/api/monedas/store").body,
                std::string(R"({"nombre":"Dólar","codigo":"USD","tasa_cambio":24.75,"es_predeterminada":false})"));
            QTRY_COMPARE(ToastService::current()->text, QStringLiteral("Moneda creada"));
        }
        // The record holds both the rate and the default flag as strings: the rate must reach its
        // field unchanged, with all four decimals, and the flag "1" must tick the box.
        m_bed.reply("GET", "/api/monedas/4", 200,
            j(R"({"id": 4, "nombre": "Dólar", "codigo": "USD", "tasa_cambio": "24.7500", "es_predeterminada": "1"})"));
        m_bed.reply("POST", "/api/monedas/update/4", 200, j(R"({"id": 4})"));
        EditarMonedaScreen screen(monedasService(), 4, m_host.nav());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(lineOf(screen, "tasa_cambio")->text(), QStringLiteral("24.7500"));
        QVERIFY(qobject_cast<QCheckBox *>(screen.field(QStringLiteral("es_predeterminada")))->isChecked());
        // No decimal point here, so the body carries the integer 25, where the create case above
        // sent the decimal 24.75.
        lineOf(screen, "tasa_cambio")->setText(QStringLiteral("25"));
        screen.form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/monedas/update/4"));
        // On update an empty plural and symbol go as empty texts.
        QCOMPARE(m_bed.lastTo("POST", "/api/monedas/update/4").body,
            std::string(R"({"nombre":"Dólar","nombre_plural":"","simbolo":"","codigo":"USD","tasa_cambio":25,)"
                        R"("es_predeterminada":true})"));
    }

    void readsThePercentage_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent"); // empty: "Porcentaje inválido"
        // A comma serves as the decimal mark, so "1,5" leaves as 1.5.
        QTest::addRow("a decimal comma") << "1,5"
                                         << "1.5";
        // A percentage is a double from the start, so " 15 " gives 15.0; a rate typed as "2" stays
        // an integer.
        QTest::addRow("a whole number") << " 15 "
                                        << "15.0";
        // There is no range check on a percentage: both -5 and 250 pass, and only text that is no
        // finite number is refused.
        QTest::addRow("negative, as typed") << "-5"
                                            << "-5.0";
        QTest::addRow("above 100, as typed") << "250"
                                             << "250.0";
        // Point and comma both count as a decimal mark, so text with one of each is refused rather
        // than read as 1234.5.
        QTest::addRow("two separators") << "1.234,5"
                                        << "";
        QTest::addRow("letters") << "quince"
                                 << "";
        QTest::addRow("infinity") << "inf"
                                  << "";
        QTest::addRow("not a number") << "nan"
                                      << "";
    }
    void readsThePercentage()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        // A refusal comes back as an empty optional, which keeps it apart from 0, a percentage
        // that can be typed.
        const std::optional<double> value = impuestos::porcentaje(typed);
        QCOMPARE(value.has_value(), !sent.isEmpty());
        if (value)
            QCOMPARE(QString::fromUtf8(dumpJson(Json(*value))), sent);
    }

    void showsThePercentageAsItCame_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        // The values are JSON text, so their JSON type decides the result: the integer 15 shows no
        // decimals, while 15.0 in the next row keeps one.
        QTest::addRow("integer") << "15"
                                 << "15";
        QTest::addRow("decimal point") << "15.0"
                                       << "15.0";
        // The second decimal is lost on parsing, since 15.50 and 15.5 are the same double.
        QTest::addRow("trailing zero") << "15.50"
                                       << "15.5";
        // A string is shown as it stands, so its zeros survive where a number's would not.
        QTest::addRow("text") << "\"15.00\""
                              << "15.00";
    }
    void showsThePercentageAsItCame()
    {
        QFETCH(QString, value);
        QTEST(impuestos::porcentajeTexto(*parseJson(value.toUtf8())), "shown");
    }

    void readsTheTaxPagingStrictly()
    {
        // This reply has rows but none of the paging keys, which is accepted. The two rows differ
        // in type on purpose: 15 and 18.0, the number 1 and the string "1".
        m_bed.reply(
            "GET", "/api/impuestos", 200, j(R"({"data": [{"id": 1, "nombre": "ISV", "porcentaje": 15, "activo": 1},
                {"id": 2, "nombre": "ISV bebidas", "porcentaje": 18.0, "activo": "1"}]})"));
        ImpuestosScreen screen(impuestosService(), m_bed.session.get(), m_host.nav());
        QTRY_COMPARE(screen.list()->model()->rowCount(), 2);
        const JsonTableModel *model = screen.list()->model();
        // The percent sign is added to the text as it came, so 15 and 18.0 keep their different
        // forms.
        QCOMPARE(model->text(0, 2), QStringLiteral("15%"));
        QCOMPARE(model->text(1, 2), QStringLiteral("18.0%"));
        QCOMPARE(model->text(1, 3), QStringLiteral("Activo")); // the text "1" counts as active
        QCOMPARE(screen.list()->totalLabel()->text(), QStringLiteral("Total: 2 impuestos")); // no total: the rows

        // Here a paging key is present but of the wrong type, the string "2". It is refused
        // instead of converted, and the empty "data" beside it must not replace the rows on
        // screen.
        m_bed.reply("GET", "/api/impuestos", 200, j(R"({"data": [], "current_page": "2", "last_page": 3})"));
        screen.list()->refreshAction()->trigger();
        // The wait also guards the next line, which reads through the pointer.
        QTRY_VERIFY(ToastService::current());
        QVERIFY(ToastService::current()->text.startsWith(QStringLiteral("Error al obtener impuestos: ")));
        // The rows of the first reply stay after the failed refresh.
        QCOMPARE(screen.list()->model()->rowCount(), 2);
    }

    // Wide, "Nuevo Impuesto" over a table whose "Activo" is a green check or
    // a red cancel mark; narrow, "Nuevo" in sight over cards that end their
    // name's line with the same mark and show no total.
    void theTaxListFollowsItsWidth()
    {
        m_bed.reply(
            "GET", "/api/impuestos", 200, j(R"({"data": [{"id": 1, "nombre": "ISV", "porcentaje": 15, "activo": true},
                {"id": 2, "nombre": "Exento", "porcentaje": 0, "activo": false}],
                "current_page": 1, "last_page": 1, "total": 2})"));
        ImpuestosScreen screen(impuestosService(), m_bed.session.get(), m_host.nav());
        screen.resize(1000, 600);
        // Without show() no child would report itself as visible, and the checks below rely on
        // isVisible().
        screen.show();
        PagedListView *list = screen.list();
        QTRY_COMPARE(list->model()->rowCount(), 2);
        QTRY_VERIFY(list->table()->isVisible());
        // The pointer is kept for the whole test, so a change of width has to relabel this same
        // button, not replace it.
        auto *agregar = screen.findChild<QToolButton *>(QStringLiteral("agregarButton"));
        QVERIFY(agregar);
        QCOMPARE(agregar->text(), QStringLiteral("Nuevo Impuesto"));
        QVERIFY(screen.addAction()->toolTip().startsWith(QStringLiteral("Nuevo Impuesto (")));

        const JsonTableModel *model = list->model();
        // Both colours are looked up with the table's own palette, so the expected pixels are not
        // tied to one theme.
        const QColor green = style_roles::color(style_roles::Tone::Success, list->table()->palette());
        const QColor red = style_roles::color(style_roles::Tone::Danger, list->table()->palette());
        // Whether `image` holds a pixel of `color`, as a glyph's solid part is drawn.
        const auto holds = [](const QImage &image, const QColor &color) {
            // One fully opaque pixel of the exact colour is enough; the smoothed edges of a glyph
            // are blended and would not match.
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (QColor(image.pixel(x, y)).rgb() == color.rgb() && qAlpha(image.pixel(x, y)) == 255)
                        return true;
            return false;
        };
        for (int row = 0; row < 2; ++row) {
            const QModelIndex activo = model->index(row, 3);
            QCOMPARE(activo.data(Qt::DisplayRole).toString(), QString()); // the mark alone
            // The word left out of the cell stays within reach as its tooltip.
            QCOMPARE(activo.data(Qt::ToolTipRole).toString(), row == 0 ? "Activo" : "Inactivo");
            const QImage mark = activo.data(Qt::DecorationRole).value<QIcon>().pixmap(20, 20).toImage();
            // Finding the right colour is not enough: the other one must be absent too, or a mark
            // that mixed both would pass.
            QVERIFY(holds(mark, row == 0 ? green : red));
            QVERIFY(!holds(mark, row == 0 ? red : green));
        }

        screen.resize(600, 600);
        // The test waits for the cards first, so the checks that follow see the narrow layout
        // complete.
        QTRY_VERIFY(list->cards()->isVisible());
        QCOMPARE(agregar->text(), QStringLiteral("Nuevo"));
        QVERIFY(screen.addAction()->toolTip().startsWith(QStringLiteral("Nuevo (")));
        // With nothing to filter, the command stands in sight rather than in a closed "Filtros" card.
        QVERIFY(agregar->isVisible());
        QVERIFY(!list->filtersPanel()->toggleButton()->isVisible());
        QVERIFY(!list->footer()->isVisible());
        // The name is the card's title and the state is its mark, so neither is repeated among the
        // lines.
        QCOMPARE(list->cardDelegate()->lines(model->index(0, 0)), QStringList { "Porcentaje: 15%" });
        // visualRect() answers in viewport coordinates, so the viewport is what gets grabbed;
        // positions then match the image.
        const QImage cards = list->cards()->viewport()->grab().toImage();
        for (int row = 0; row < 2; ++row) {
            // The title's line, at the card's right end.
            const QRect card = list->cards()->visualRect(model->index(row, 0));
            // A strip 48 wide and 40 high at the top right corner: with right() at 590 it covers x
            // from 542 to 589. Colour elsewhere on the card cannot satisfy the check.
            const QImage end = cards.copy(QRect(card.right() - 48, card.top(), 48, 40));
            QVERIFY2(holds(end, row == 0 ? green : red), qPrintable(QString::number(row)));
        }
        // Widening again shows that the switch works in both directions on a live screen.
        screen.resize(1000, 600);
        QTRY_COMPARE(agregar->text(), QStringLiteral("Nuevo Impuesto"));
    }

    void editsATaxWrappedInData()
    {
        m_bed.reply("GET", "/api/impuestos/2", 200,
            j(R"({"data": {"id": 2, "nombre": "ISV bebidas", "porcentaje": 18.0, "activo": "true"}})"));
        m_bed.reply("POST", "/api/impuestos/update/2", 200, j(R"({"id": 2})"));
        EditarImpuestoScreen screen(impuestosService(), 2, m_host.nav());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(lineOf(screen, "nombre")->text(), QStringLiteral("ISV bebidas"));
        QCOMPARE(lineOf(screen, "porcentaje")->text(), QStringLiteral("18.0"));
        QVERIFY(qobject_cast<QCheckBox *>(screen.field(QStringLiteral("activo")))->isChecked());

        // A refused percentage is announced by a toast and nothing is sent, whereas a refused
        // currency rate is marked at its field.
        lineOf(screen, "porcentaje")->setText(QStringLiteral("1.234,5"));
        screen.form()->saveAction()->trigger();
        QTRY_VERIFY(ToastService::current());
        QCOMPARE(ToastService::current()->text, QStringLiteral("Porcentaje inválido"));
        QCOMPARE(m_bed.requestsTo("POST", "/api/impuestos/update/2"), 0);

        // The form has to stay usable after the refusal; "17,5" then goes out as the number 17.5.
        lineOf(screen, "porcentaje")->setText(QStringLiteral("17,5"));
        screen.form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/impuestos/update/2"));
        QCOMPARE(m_bed.lastTo("POST", "/api/impuestos/update/2").body,
            std::string(R"({"nombre":"ISV bebidas","porcentaje":17.5,"activo":true})"));
        // The refusal's toast may still be the current one when the request settles, so the text
        // is retried until the new toast takes its place.
        QTRY_COMPARE(ToastService::current()->text, QStringLiteral("Impuesto actualizado"));
    }

private:
    // Each call makes a new service, but all of them use the test bed's client, so their requests
    // end up in the same record that lastTo() and requestsTo() read.
    std::shared_ptr<MonedasService> monedasService() { return std::make_shared<MonedasService>(m_bed.client); }
    std::shared_ptr<ImpuestosService> impuestosService() { return std::make_shared<ImpuestosService>(m_bed.client); }
    ScreenHost m_host;
    // Refers to a part of m_host and must stay declared after it, since members are initialized in
    // the order they are declared.
    Testbed &m_bed = m_host.bed;
};

#include "runner/test_registry.h"
// The .moc include below is needed because a Q_OBJECT class declared in a .cpp file gets its
// meta-object code that way; it has to come after the class.
MARVA_TEST_MAIN(TestMonedasImpuestos)
#include "test_monedas_impuestos.moc"
