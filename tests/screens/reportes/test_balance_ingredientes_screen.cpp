// The ingredient and product balance as a user meets it: its number readers
// and money text, an empty reply, the twelve-alert limit while the table
// marks every low-stock row, the branch filter, a failed request, a picked
// date asking again, and only the latest reply shown.
#include "screens/reportes/balance_ingredientes_screen.h"
#include "screens/reportes/balance_ingredientes_state.h"
#include "screens/reportes/report_date_field.h"

#include "core/clock.h"
#include "runner/test_registry.h"
#include "services/reportes_service.h"
#include "support/testbed.h"
#include "ui/frames/json_table_model.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimeZone>

#include <atomic>
#include <thread>

using namespace balance_ingredientes;

namespace {

// Scripted replies, waits and the held request below all match on this one path.
const char *const bisPath = "/api/reportes/balance-ingredientes-productos";

// Returns the first value sent under the key. A key sent without a value gives an empty text,
// which stays distinct from a key that was not sent.
QString bisQuery(const FakeBackend::RecordedRequest &request, const std::string &key)
{
    for (const auto &[k, v] : request.queryItems())
        if (k == key)
            return QString::fromStdString(v.value_or(""));
    return QStringLiteral("<none>");
}

// `low` ingredient rows marked low in stock, then three whose mark is not the JSON true.
Json bisReply(int low)
{
    Json ingredientes = Json::array();
    // Names and stock both follow the counter, so a row's position can be read from its text: the
    // fifth is "Ingrediente 5" with a stock of 5.
    for (int i = 1; i <= low; ++i)
        ingredientes.push_back(Json { { "sucursal", "Casa Matriz" },
            { "ingrediente", "Ingrediente " + std::to_string(i) }, { "existencias_actuales", i }, { "unidad", "lb" },
            { "stock_minimo", 20 }, { "faltante_siguiente_dia", 1.5 }, { "bajo_stock", true } });
    // The null entry stands for no mark at all: its row is added without the "bajo_stock" key.
    for (const Json &mark : { Json(1), Json("true"), Json() }) {
        Json row { { "ingrediente", "Sin marca" }, { "existencias_actuales", 1 } };
        if (!mark.is_null())
            row["bajo_stock"] = mark;
        ingredientes.push_back(row);
    }
    // A list entry that is no object. With low = 13 the list has 17 entries, but only 16 can
    // become rows.
    ingredientes.push_back("no es un objeto");
    // The monitored count leaves the stray text out, so it agrees with the table's rows. The third
    // branch has no name, which tests the menu's fallback.
    return Json { { "resumen", { { "ingredientes_monitoreados", low + 3 }, { "ingredientes_bajo_stock", low } } },
        { "ingredientes", ingredientes }, { "productos", Json::array() },
        { "sucursales_disponibles",
            Json::array({ Json { { "id", 1 }, { "nombre", "Casa Matriz" } },
                Json { { "id", 2 }, { "nombre", "Sucursal Norte" } }, Json { { "id", 3 } } }) } };
}

} // namespace

// Each test scripts a reply, opens the screen, which asks at once, and calls shown() with the
// running number of requests before it looks at anything.
class TestBalanceIngredientesScreen : public QObject {
    Q_OBJECT

    Testbed bed;

    std::unique_ptr<BalanceIngredientesProductosScreen> open()
    {
        ReportScreenDeps deps;
        deps.prefs = bed.prefs;
        // Noon local time, turned to UTC, so the local day is 14 March in whatever zone the test
        // runs. The default date range is worked out from this day.
        deps.clock = std::make_shared<FixedClock>(
            QDateTime(QDate(2025, 3, 14), QTime(12, 0), QTimeZone::systemTimeZone()).toUTC());
        auto screen = std::make_unique<BalanceIngredientesProductosScreen>(
            std::make_shared<ReportesService>(bed.client), std::move(deps));
        screen->resize(1100, 700);
        screen->show();
        return screen;
    }

    // Waits until the screen shows the result of its `count`-th request.
    bool shown(BalanceIngredientesProductosScreen *screen, int count = 1)
    {
        // The count covers all requests since the test began, not those since the last wait: the
        // first load is 1, the next request 2.
        if (!bed.waitForSettled("GET", bisPath, count))
            return false;
        // A settled request only means that the backend has answered; the screen still has to take
        // the reply in, which needs the event loop to run.
        return QTest::qWaitFor([screen] { return !screen->loading(); });
    }

private slots:
    void initTestCase() { QVERIFY(bed.signInHolding({ "reportes.ver" })); }
    // The waits count requests from 1 in every test and data row, so the record of requests has to
    // start empty.
    void init() { bed.reset(); }

    void numbersAndMoneyReadAsTheScreenShowsThem_data()
    {
        // The value is JSON source, so a text needs its own quotes inside the raw string, and null
        // stands for an absent field.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("coverage");
        QTest::addColumn<QString>("money");
        // The currency follows the amount: a no-break space, then "L. " with a plain space at its
        // end. An ordinary first space would not compare equal.
        const QString L = QChar(0x00A0) + QStringLiteral("L. ");
        // Three formats from one value: a quantity with two decimals and no grouping, a coverage
        // with one decimal, and money with points for thousands and a comma for decimals.
        QTest::newRow("grouped money") << "1234.5"
                                       << "1234.50"
                                       << "1234.5 días"
                                       << "1.234,50" + L;
        QTest::newRow("millions") << "1234567.891"
                                  << "1234567.89"
                                  << "1234567.9 días"
                                  << "1.234.567,89" + L;
        QTest::newRow("negative") << "-1234.5"
                                  << "-1234.50"
                                  << "-1234.5 días"
                                  << "-1.234,50" + L;
        QTest::newRow("rounded coverage") << "2.26"
                                          << "2.26"
                                          << "2.3 días"
                                          << "2,26" + L;
        QTest::newRow("text") << R"("12")"
                              << "12.00"
                              << "12.0 días"
                              << "12,00" + L;
        // The whole text is rejected; it is not read as 1 up to the comma.
        QTest::newRow("decimal comma is no number") << R"("1,5")"
                                                    << "0.00"
                                                    << "0.0 días"
                                                    << "0,00" + L;
        QTest::newRow("words") << R"("abc")"
                               << "0.00"
                               << "0.0 días"
                               << "0,00" + L;
        QTest::newRow("a flag is no number") << "true"
                                             << "0.00"
                                             << "0.0 días"
                                             << "0,00" + L;
        // Only the coverage tells an absent value from an unreadable one: "N/D" here, but "0.0
        // días" for "abc".
        QTest::newRow("absent") << "null"
                                << "0.00"
                                << "N/D"
                                << "0,00" + L;
    }
    void numbersAndMoneyReadAsTheScreenShowsThem()
    {
        QFETCH(QString, value);
        const Json v = j(value);
        QTEST(qty(v), "quantity");
        QTEST(cobertura(v), "coverage");
        QTEST(money(toDouble(v)), "money");
    }

    void countsAreCutTowardZero_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<qint64>("count");
        QTest::newRow("integer") << "7" << qint64(7);
        QTest::newRow("real") << "7.9" << qint64(7);
        // Toward zero, so -7; rounding down would give -8.
        QTest::newRow("negative real") << "-7.9" << qint64(-7);
        QTest::newRow("text") << R"("12")" << qint64(12);
        // A text has to be a whole number to count. This one gives 0, not 12, although the number
        // 7.9 is cut to 7.
        QTest::newRow("decimal text") << R"("12.5")" << qint64(0);
        QTest::newRow("absent") << "null" << qint64(0);
    }
    void countsAreCutTowardZero()
    {
        QFETCH(QString, value);
        QTEST(toInt(j(value)), "count");
    }

    void anIngredientRowShowsItsFallbacks()
    {
        // The third cell is the amount, a space and the unit, so a missing unit leaves the space
        // at the end. Missing names read "-" and missing quantities 0.00.
        QCOMPARE(ingredienteTexts(j(R"({"consumido_periodo": 3, "cobertura_dias": "abc"})")),
            (QStringList { "-", "-", "3.00 ", "0.00", "0.00", "0.00", "0.00", "0.0 días" }));
        // Rounding inside a full row: 0.214 gives 0.21 and 93.46 gives 93.5, while the consumption
        // with a decimal comma reads as 0.00.
        QCOMPARE(ingredienteTexts(j(R"({"sucursal": "Norte", "ingrediente": "Harina", "consumido_periodo": "1,5",
            "unidad": "lb", "promedio_consumo_diario": 0.214, "existencias_actuales": 20, "stock_minimo": 5,
            "faltante_siguiente_dia": 0, "cobertura_dias": 93.46})")),
            (QStringList { "Norte", "Harina", "0.00 lb", "0.21", "20.00", "5.00", "0.00", "93.5 días" }));
        QCOMPARE(productoTexts(j(R"({"total_vendido": "1234.5"})")),
            (QStringList { "-", "-", "0.00", QStringLiteral("1.234,50") + QChar(0x00A0) + QStringLiteral("L. ") }));
        // An alert is three lines: the name, the branch with its stock, and the threshold with the
        // suggested amount. A missing branch has its own wording here, not the dash of the table.
        QCOMPARE(alertaLines(j(R"({"existencias_actuales": 2})")),
            (QStringList { "-", "Sin sucursal | Stock actual: 2.00 ", "Umbral siguiente día: 0.00 | Sugerido: 0.00" }));
    }

    void anEmptyReplyShowsZerosAndNoAlerts()
    {
        // The summary and the branches are missing altogether, not just empty, and the report page
        // must still come up.
        bed.reply("GET", bisPath, 200, j(R"({"ingredientes": [], "productos": []})"));
        auto screen = open();
        QVERIFY(shown(screen.get()));
        QCOMPARE(screen->body()->currentWidget(), screen->reportPage());
        const QStringList values { screen->summaryValue(0)->text(), screen->summaryValue(1)->text(),
            screen->summaryValue(2)->text(), screen->summaryValue(3)->text() };
        // The first two figures are counts and have no decimals; the last two are quantities and
        // keep two.
        QCOMPARE(values, (QStringList { "0", "0", "0.00", "0.00" }));
        QCOMPARE(screen->alertTexts(), QStringList { sinAlertas });
        QCOMPARE(screen->ingredientesModel()->rowCount(), 0);
        // The columns do not depend on the data, so an empty table still has its headings.
        QCOMPARE(screen->ingredientesModel()->columnCount(), 8);
        QCOMPARE(screen->productosModel()->rowCount(), 0);
        QCOMPARE(screen->productosModel()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Total vendido"));
    }

    void atMostTwelveAlertsWhileTheTableMarksEveryLowRow_data()
    {
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("alerts");
        // One above the limit, exactly on it, and well below it.
        QTest::newRow("thirteen") << 13 << 12;
        QTest::newRow("twelve") << 12 << 12;
        QTest::newRow("one") << 1 << 1;
    }
    void atMostTwelveAlertsWhileTheTableMarksEveryLowRow()
    {
        QFETCH(int, low);
        QFETCH(int, alerts);
        bed.reply("GET", bisPath, 200, bisReply(low));
        auto screen = open();
        QVERIFY(shown(screen.get()));
        const QStringList texts = screen->alertTexts();
        QCOMPARE(texts.size(), alerts + 1); // the heading, then one per alert
        QCOMPARE(texts.constFirst(), QStringLiteral("Ingredientes para comprar o producir mañana"));
        QCOMPARE(texts.at(1),
            QStringLiteral("Ingrediente 1\nCasa Matriz | Stock actual: 1.00 lb\nUmbral siguiente día: 20.00 | "
                           "Sugerido: 1.50"));
        // The last alert is number 12 when 13 are low, so the first twelve in reply order are kept
        // and the rest dropped.
        QVERIFY(texts.constLast().startsWith(QStringLiteral("Ingrediente %1\n").arg(alerts)));
        // The entry that is no object is skipped; 1, "true" and an absent mark are not low.
        JsonTableModel *model = screen->ingredientesModel();
        QCOMPARE(model->rowCount(), low + 3);
        for (int row = 0; row < model->rowCount(); ++row) {
            // A valid background colour is the low-stock mark. The marked rows come first in the
            // reply, so exactly the rows below `low` must have it.
            const bool tinted = model->data(model->index(row, 0), Qt::BackgroundRole).isValid();
            QCOMPARE(tinted, row < low);
        }
        // The figures are not cut at twelve: with 13 low rows they read 16 and 13.
        QCOMPARE(screen->summaryValue(0)->text(), QString::number(low + 3));
        QCOMPARE(screen->summaryValue(1)->text(), QString::number(low));
    }

    void theBranchFilterAsksAtOnce()
    {
        bed.reply("GET", bisPath, 200, bisReply(0));
        auto screen = open();
        QVERIFY(shown(screen.get()));
        const auto first = bed.lastTo("GET", bisPath);
        // Seven days counting both ends: from 8 to 14 March, the fixed clock's day.
        QCOMPARE(bisQuery(first, "fecha_desde"), QStringLiteral("2025-03-08"));
        QCOMPARE(bisQuery(first, "fecha_hasta"), QStringLiteral("2025-03-14"));
        // With all branches chosen the key is left out of the query.
        QCOMPARE(bisQuery(first, "sucursal_id"), QStringLiteral("<none>"));
        QComboBox *menu = screen->sucursalMenu();
        // The entry for all branches comes before the three from the reply, so index 2 is branch
        // 2, and the branch without a name reads "-".
        QCOMPARE(menu->count(), 4);
        QCOMPARE(menu->itemText(0), QStringLiteral("Todas las sucursales"));
        QCOMPARE(menu->itemText(2), QStringLiteral("Sucursal Norte"));
        QCOMPARE(menu->itemText(3), QStringLiteral("-"));

        // Raising the signal by hand does not move the menu's own selection, so the text checked
        // below shows that the screen sets it from the chosen branch.
        emit menu->activated(2);
        QVERIFY(shown(screen.get(), 2));
        QCOMPARE(bisQuery(bed.lastTo("GET", bisPath), "sucursal_id"), QStringLiteral("2"));
        QCOMPARE(menu->currentText(), QStringLiteral("Sucursal Norte"));

        // "Actualizar" and a picked date ask again, with the branch kept.
        screen->refreshButton()->click();
        QVERIFY(shown(screen.get(), 3));
        // The new last day, 5 March, lies before the first day, 8 March, so the first day is
        // pulled back to it.
        screen->applyHasta(QDate(2025, 3, 5)); // before the first day: a one-day range
        QVERIFY(shown(screen.get(), 4));
        const auto last = bed.lastTo("GET", bisPath);
        QCOMPARE(bisQuery(last, "fecha_desde"), QStringLiteral("2025-03-05"));
        QCOMPARE(bisQuery(last, "fecha_hasta"), QStringLiteral("2025-03-05"));
        QCOMPARE(bisQuery(last, "sucursal_id"), QStringLiteral("2"));
        // The field shows the day first, while the query carries the same date as year, month,
        // day.
        QCOMPARE(screen->desdeField()->value(), QStringLiteral("05/03/2025"));
    }

    void aFailedRequestIsToldInPlaceAndKeepsTheBranches()
    {
        bed.reply("GET", bisPath, 200, bisReply(0));
        auto screen = open();
        QVERIFY(shown(screen.get()));
        // Valid JSON with status 200, but a list where the report has to be an object, so the
        // screen treats it as a failure.
        bed.replyText("GET", bisPath, 200, "[1, 2]");
        screen->refreshButton()->click();
        QVERIFY(shown(screen.get(), 2));
        QCOMPARE(screen->body()->currentWidget(), screen->errorLabel());
        QCOMPARE(screen->errorLabel()->text(),
            QStringLiteral("Error cargando reporte: Exception: Respuesta inválida del reporte"));
        // The failed reply brought no branches; the menu keeps the four entries from the load
        // before it.
        QCOMPARE(screen->sucursalMenu()->count(), 4);
        // The next refresh tries again.
        bed.reply("GET", bisPath, 200, bisReply(2));
        screen->refreshButton()->click();
        QVERIFY(shown(screen.get(), 3));
        QCOMPARE(screen->body()->currentWidget(), screen->reportPage());
        QCOMPARE(screen->summaryValue(1)->text(), QStringLiteral("2"));
    }

    void onlyTheLatestReplyIsShown()
    {
        bed.reply("GET", bisPath, 200, bisReply(0));
        auto screen = open();
        QVERIFY(shown(screen.get()));
        // The request for branch 1 is held until the one for branch 2 has been shown.
        std::atomic<bool> released = false;
        bed.backend.setHandler([&released](const FakeBackend::RecordedRequest &request) {
            while (request.path == bisPath && request.rawQuery.find("sucursal_id=1") != std::string::npos && !released)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (request.path == bisPath && request.rawQuery.find("sucursal_id=1") != std::string::npos)
                return std::optional(FakeBackend::json(200, bisReply(5)));
            // An empty result leaves the request to the scripted replies, which is how branch 2
            // gets its answer while branch 1 is held.
            return std::optional<FakeBackend::ScriptedReply>();
        });
        // Runs even when a check fails and returns early. It ends the handler's wait and then
        // removes the handler, which refers to the local flag; being declared after that flag, it
        // runs while the flag still exists.
        const auto unhold = qScopeGuard([this, &released] {
            released = true;
            bed.backend.setHandler({});
        });
        // Created after the first load, so it counts only the reports shown from here on.
        QSignalSpy reported(screen.get(), &BalanceIngredientesProductosScreen::reportShown);
        screen->selectSucursal(QStringLiteral("1"));
        // Waits for the arrival only, since the held request cannot settle yet. Without this,
        // branch 2 could be asked before branch 1 had reached the backend.
        QVERIFY(bed.waitForRequests("GET", bisPath, 2));
        // One low row for branch 2 against five for branch 1, so the summary figure tells whose
        // reply is on show.
        bed.reply("GET", bisPath, 200, bisReply(1));
        screen->selectSucursal(QStringLiteral("2"));
        QVERIFY(bed.waitForSettled("GET", bisPath, 2)); // the first load, and branch 2's
        QTRY_COMPARE(reported.size(), 1);
        // Loading is over although branch 1 is still unanswered: only the latest request counts.
        QVERIFY(!screen->loading());
        QCOMPARE(screen->summaryValue(1)->text(), QStringLiteral("1"));
        released = true;
        QVERIFY(bed.waitForSettled("GET", bisPath, 3));
        // Gives the late reply its chance to reach the screen; without this, the checks below
        // could pass merely because it had not been delivered.
        QApplication::processEvents();
        // Had the late reply been shown, there would be two reports and the figure would read 5.
        QCOMPARE(reported.size(), 1);
        QCOMPARE(screen->summaryValue(1)->text(), QStringLiteral("1"));
        QCOMPARE(screen->selectedSucursal(), QStringLiteral("2"));
    }
};

MARVA_TEST_MAIN(TestBalanceIngredientesScreen)
#include "test_balance_ingredientes_screen.moc"
