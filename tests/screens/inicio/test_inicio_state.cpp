/*
 * Checks the functions that turn dates, widths, users and backend JSON into what the home
 * dashboard shows, by calling each one directly and comparing the returned value. Most checks are
 * pairs: a slot ending in _data fills a table, and the slot of the same name runs once for each
 * row and fetches the columns by name. Rows carry JSON as text, which is parsed inside the check,
 * so a case can hold odd shapes such as null, a bare string or an id written as text. The checks
 * share no state and can run in any order.
 */
#include "data/app_error.h"
#include "screens/inicio/inicio_state.h"
#include "support/json_text.h"

#include "runner/test_registry.h"

#include <QTest>

using namespace inicio;

namespace {

// The two ids are separate arguments because a register may name its responsible by employee or by
// user, and the checks need users whose two ids differ, such as user 7 who is employee 5. The
// branch defaults to 1.
User user(std::optional<qint64> id, std::optional<qint64> empleado, std::optional<qint64> sucursal = 1)
{
    User u;
    u.id = id;
    u.name = QStringLiteral("Ana");
    u.empleadoId = empleado;
    u.sucursalId = sucursal;
    return u;
}

} // namespace

// The values streamed into a row must follow the order and types of the addColumn calls. A plain
// text literal is stored as a QString, which is why those columns are declared as QString.
class TestInicioState : public QObject {
    Q_OBJECT

private slots:
    // Honduras is six hours behind UTC all year, so the local day has to be found before the month
    // is cut. The range then runs from the first of that local month up to the local day itself,
    // not to the end of the month.
    void defaultRangeIsTheMonthSoFarInHondurasTime_data()
    {
        QTest::addColumn<QDateTime>("nowUtc");
        QTest::addColumn<QString>("desde");
        QTest::addColumn<QString>("hasta");
        // 1 March 03:00 UTC is still 28 February in Honduras.
        QTest::newRow("first of the month") << QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC) << "2024-03-01"
                                            << "2024-03-01";
        // 20:00 UTC is 14:00 in Honduras, so the day stays the 15th and the range stops there.
        QTest::newRow("middle") << QDateTime(QDate(2024, 3, 15), QTime(20, 0), Qt::UTC) << "2024-03-01"
                                << "2024-03-15";
        // 03:00 UTC on 1 March is 21:00 on 29 February in Honduras, so both ends move back a
        // month. Taking the day from UTC would give 1 March for both.
        QTest::newRow("last day of a leap February")
            << QDateTime(QDate(2024, 3, 1), QTime(3, 0), Qt::UTC) << "2024-02-01"
            << "2024-02-29";
        // 23:59 UTC is 17:59 local time, still 31 December, so the range does not slip into the
        // next year.
        QTest::newRow("end of the year") << QDateTime(QDate(2024, 12, 31), QTime(23, 59), Qt::UTC) << "2024-12-01"
                                         << "2024-12-31";
    }
    void defaultRangeIsTheMonthSoFarInHondurasTime()
    {
        QFETCH(QDateTime, nowUtc);
        QFETCH(QString, desde);
        QFETCH(QString, hasta);
        // The conversion to the local day comes first; defaultRange only receives a date and could
        // not correct the month afterwards.
        const DateRange range = defaultRange(hondurasToday(nowUtc));
        QCOMPARE(formatDateParam(range.desde), desde);
        QCOMPARE(formatDateParam(range.hasta), hasta);
    }

    void formatsDates()
    {
        // The year is written without padding to four digits, while month and day keep two.
        QCOMPARE(formatDateParam(QDate(987, 1, 5)), QStringLiteral("987-01-05"));
        // An invalid date gives empty text.
        QCOMPARE(formatDateParam(QDate()), QString());
        // Labels for people put the day first with slashes, unlike the year-first form used for
        // parameters.
        QCOMPARE(rangeLabel({ QDate(2024, 3, 1), QDate(2024, 3, 9) }), QStringLiteral("01/03/2024 - 09/03/2024"));
    }

    void widthClassesAndCardsPerRow()
    {
        // The limits are inclusive on the upper side: 719 is still Compact and 720 is already
        // Medium.
        QCOMPARE(widthClass(719), WidthClass::Compact);
        QCOMPARE(widthClass(720), WidthClass::Medium);
        QCOMPARE(widthClass(1100), WidthClass::Wide);
        // The quick actions change columns at 680, not at the 720 of the width classes, so the two
        // rules have to be kept apart. The count goes from 1 to 2 at 680 and has reached 4 at
        // 1020.
        QCOMPARE(quickActionsPerRow(679), 1);
        QCOMPARE(quickActionsPerRow(680), 2);
        QCOMPARE(quickActionsPerRow(1020), 4);
        // The summary cards have a third set of limits: one per row at 719, and a jump from two to
        // five between 1079 and 1080.
        QCOMPARE(summaryPerRow(719), 1);
        QCOMPARE(summaryPerRow(1079), 2);
        QCOMPARE(summaryPerRow(1080), 5);
    }

    // Every row is judged for user 7, who is employee 5. One matching id is enough, wherever in
    // the register it stands.
    void operatorRule_data()
    {
        QTest::addColumn<QString>("caja");
        QTest::addColumn<bool>("holds");
        // Ids are compared by value across JSON types, so the text "5" matches employee 5.
        QTest::newRow("employee id as text") << R"({"responsable_id": "5"})" << true;
        QTest::newRow("another employee") << R"({"responsable_id": 6})" << false;
        QTest::newRow("responsible object id") << R"({"responsable": {"id": 5}})" << true;
        QTest::newRow("responsible empleado_id") << R"({"responsable": {"empleado_id": 5}})" << true;
        // The employee id 9 does not match 5, but usuario_id 7 matches the user's own id, so a
        // mismatch in one field must not end the search.
        QTest::newRow("user id of the responsible")
            << R"({"responsable_id": 9, "responsable": {"usuario_id": 7}})" << true;
        QTest::newRow("no responsible") << R"({"nombre": "Caja"})" << false;
        // A register that is not a JSON object is answered with false instead of an exception.
        QTest::newRow("not an object") << R"("caja")" << false;
    }
    void operatorRule()
    {
        QFETCH(QString, caja);
        QFETCH(bool, holds);
        QCOMPARE(usuarioPuedeOperarCaja(user(7, 5), j(caja.toStdString())), holds);
    }

    void registerAndFlowChoice_data()
    {
        // The last three columns hold the ids expected as text, with "" where nothing should be
        // chosen.
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("cajas");
        QTest::addColumn<QString>("flujos");
        QTest::addColumn<QString>("caja");
        QTest::addColumn<QString>("userFlow");
        QTest::addColumn<QString>("shownFlow");
        // Employee 5 is responsible for register 2, and flow 31 points to that register with its
        // id as text. The flow shown is still 30, the first in the list, so the user's flow and
        // the shown flow can be different records.
        QTest::newRow("assigned register and its flow")
            << false << R"({"data": [{"id": 1, "responsable_id": 9}, {"id": 2, "responsable_id": 5}]})"
            << R"({"data": [{"id": 30, "caja_id": 1}, {"id": 31, "caja_id": "2"}]})"
            << "2"
            << "31"
            << "30";
        // With no register assigned, the user's flow is found through the register nested in it:
        // flow 41 names employee 5. The leading 7 is not a record and is passed over, which leaves
        // 40 as the first flow to show.
        QTest::newRow("user's own flow by its nested register")
            << false << R"({"data": []})"
            << R"({"data": [7, {"id": 40, "caja": {"id": 8}}, {"id": 41, "caja": {"id": 9, "responsable_id": 5}}]})"
            << ""
            << "41"
            << "40";
        // The flow's register is a bare string, so it cannot be tied to the user, yet the flow is
        // still shown.
        QTest::newRow("branch flow only") << false << R"({"data": [{"id": 1, "responsable_id": 9}]})"
                                          << R"({"data": [{"id": 50, "caja": "x"}]})"
                                          << ""
                                          << ""
                                          << "50";
        // A register without a responsible is not given to an ordinary user, even when it is the
        // only one.
        QTest::newRow("none") << false << R"({"data": [{"id": 1}]})"
                              << R"({"data": []})"
                              << ""
                              << ""
                              << "";
        // An administrator gets the only register although it names no responsible. The flows
        // reply has no "data" at all, which counts as no flows.
        QTest::newRow("administrator with one register") << true << R"({"data": [{"id": 4}]})"
                                                         << R"({})"
                                                         << "4"
                                                         << ""
                                                         << "";
        // With two registers and none tied to the user there is no single choice to make, so the
        // administrator gets none.
        QTest::newRow("administrator with two registers") << true << R"({"data": [{"id": 4}, {"id": 5}]})"
                                                          << R"({})"
                                                          << ""
                                                          << ""
                                                          << "";
    }
    void registerAndFlowChoice()
    {
        QFETCH(bool, admin);
        QFETCH(QString, cajas);
        QFETCH(QString, flujos);
        QFETCH(QString, caja);
        QFETCH(QString, userFlow);
        QFETCH(QString, shownFlow);
        const std::optional<User> u = user(7, 5);
        // The register is chosen first because elegirFlujos takes it as input: the user's flow is
        // looked up by that register.
        const Json assigned = elegirCajaAsignada(u, admin, j(cajas.toStdString()));
        const FlujoChoice choice = elegirFlujos(u, assigned, j(flujos.toStdString()));
        // Nothing chosen comes back as a value that is not an object, so the type is tested before
        // "id" is read.
        const auto id = [](const Json &record) { return record.is_object() ? jsonToText(record["id"]) : QString(); };
        QCOMPARE(id(assigned), caja);
        QCOMPARE(id(choice.userFlow), userFlow);
        QCOMPARE(id(choice.shownFlow), shownFlow);
    }

    void cashCard_data()
    {
        // The three records are packed in one array, so a row can set any of them to null on its
        // own.
        QTest::addColumn<QString>("data"); // [caja, userFlow, shownFlow]
        QTest::addColumn<QString>("caja");
        QTest::addColumn<QString>("responsable");
        QTest::addColumn<QString>("estado");
        QTest::addColumn<bool>("canOpen");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("close");
        // With no records the card still has values: dashes for the names, a closed state, opening
        // allowed and the general counting route.
        QTest::newRow("nothing at all") << R"([null, null, null])"
                                        << "-"
                                        << "-"
                                        << "Cerrada" << true << "/flujo-caja/contar-dinero"
                                        << "";
        // Opening is refused although the state reads Cerrada, because a flow exists. It is the
        // presence of a flow, not its state, that turns canOpen off. The count route carries the
        // flow's id, and a closed flow gets no closing route.
        QTest::newRow("closed flow of the user")
            << R"([{"id": 2, "nombre": "Caja 2"}, {"id": 9, "estado": "Cerrada"}, {"id": 9, "estado": "Cerrada"}])"
            << "Caja 2"
            << "-"
            << "Cerrada" << false << "/flujo-caja/conteo/9"
            << "";
        // Without a register of its own the card reads the one nested in the flow. Name parts are
        // joined with a blank and not trimmed inside, so "Ana " and "Paz" give two blanks between
        // them.
        QTest::newRow("open flow with its register and responsible")
            << R"([null, {"id": 3, "estado": "Abierta", "caja": {"nombre": "Caja 1",
                   "responsable": {"nombre": "Ana ", "apellido": "Paz"}}}, null])"
            << "Caja 1"
            << "Ana  Paz"
            << "Abierta" << false << "/flujo-caja/conteo/3"
            << "/flujo-caja/cerrar/3";
        // A responsible object with blank names gives a dash; the card does not fall back to id 4.
        // The next row shows that the id is used when the object is absent.
        QTest::newRow("empty responsible object wins over its id")
            << R"([{"id": 1, "responsable_id": 4, "responsable": {"nombre": "", "apellido": ""}}, null, null])"
            << "-"
            << "-"
            << "Cerrada" << true << "/flujo-caja/contar-dinero"
            << "";
        QTest::newRow("responsible id only") << R"([{"id": 1, "responsable_id": 4}, null, null])"
                                             << "-"
                                             << "4"
                                             << "Cerrada" << true << "/flujo-caja/contar-dinero"
                                             << "";
        // The third record supplies the name and the state and blocks opening, but it is not the
        // user's flow. So its id 8 stays out of the count route and there is no closing route.
        QTest::newRow("another register's flow shown")
            << R"([null, null, {"id": 8, "estado": "Abierta", "caja": {"nombre": "Caja Norte"}}])"
            << "Caja Norte"
            << "-"
            << "Abierta" << false << "/flujo-caja/contar-dinero"
            << "";
    }
    void cashCard()
    {
        QFETCH(QString, data);
        QFETCH(QString, caja);
        QFETCH(QString, responsable);
        QFETCH(QString, estado);
        QFETCH(bool, canOpen);
        QFETCH(QString, count);
        QFETCH(QString, close);
        const Json parts = j(data.toStdString());
        // The order must match the data column: register, the user's flow, the shown flow.
        const CajaCard card = cajaCard(user(1, 1), true, { parts[0], parts[1], parts[2] });
        QCOMPARE(card.caja, caja);
        QCOMPARE(card.responsable, responsable);
        QCOMPARE(card.estado, estado);
        QCOMPARE(card.canOpen, canOpen);
        QCOMPARE(card.countRoute, count);
        QCOMPARE(card.closeRoute, close);
        // The flag and the route go together: closing is possible exactly when there is a route
        // for it.
        QCOMPARE(card.canClose, !close.isEmpty());
    }

    // The titles are compared as a whole list, so their order is part of the rule. "Actualizar
    // panel" needs no permission and comes last in each row.
    void quickActionsFollowPermissionsAndActivity_data()
    {
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QString>("actividad");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("nothing held") << QStringList {} << "Restaurante" << QStringList { "Actualizar panel" };
        // The blanks around the activity are ignored, and cocina.actualizar is enough for the
        // kitchen shortcut without cocina.ver.
        QTest::newRow("restaurant with kitchen update only") << QStringList { "cocina.actualizar" } << " Restaurante "
                                                             << QStringList { "Abrir Cocina", "Actualizar panel" };
        // The activity filters as well as the permission: cocina.ver is held here, but a
        // "comercio" gets no kitchen shortcut.
        QTest::newRow("kitchen rights in a shop") << QStringList { "cocina.ver", "ventas.crear",
            "productos.ver" } << "comercio" << QStringList { "Ir al POS", "Productos", "Actualizar panel" };
    }
    void quickActionsFollowPermissionsAndActivity()
    {
        QFETCH(QStringList, held);
        QFETCH(QString, actividad);
        QFETCH(QStringList, titles);
        QStringList got;
        // Permissions reach quickActions as a predicate, so a plain list can stand in for a
        // signed-in session.
        for (const QuickAction &a : quickActions([&](const QString &p) { return held.contains(p); }, actividad, false))
            got.append(a.title);
        QCOMPARE(got, titles);
    }

    // An empty share stands for a ring with nothing to draw. Otherwise the share is income over
    // income plus expenses: 300 / (300 + 100) gives 75%.
    void summaryMetrics_data()
    {
        QTest::addColumn<double>("ingresos");
        QTest::addColumn<double>("egresos");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("ingresosShare");
        // A zero balance counts as profitable, and with both sums at zero there is no total to
        // divide by, so the ring is marked empty.
        QTest::newRow("nothing") << 0.0 << 0.0 << "L. 0.00"
                                 << "Rango rentable"
                                 << "";
        QTest::newRow("profit") << 300.0 << 100.0 << "L. 200.00"
                                << "Rango rentable"
                                << "75%";
        QTest::newRow("loss") << 100.0 << 300.0 << "L. -200.00"
                              << "Rango en revisión"
                              << "25%";
        // 1 / (1 + 7) is 12.5%, which is shown as 13%.
        QTest::newRow("half rounds up") << 1.0 << 7.0 << "L. -6.00"
                                        << "Rango en revisión"
                                        << "13%";
    }
    void summaryMetrics()
    {
        QFETCH(double, ingresos);
        QFETCH(double, egresos);
        QFETCH(QString, balance);
        QFETCH(QString, caption);
        QFETCH(QString, ingresosShare);
        DashboardResumen resumen;
        resumen.ingresos = ingresos;
        resumen.egresos = egresos;
        // The namespace has to be written out: inside this class the plain name finds the test
        // slot, which hides the function.
        const QList<Metric> metrics = inicio::summaryMetrics(resumen);
        // The metrics are read by position: index 2 is the balance and index 3 the best client, so
        // a new order of the cards breaks these checks.
        QCOMPARE(metrics[2].value, balance);
        QCOMPARE(metrics[2].caption, caption);
        QCOMPARE(metrics[2].accent, balance.contains('-') ? colors::deepOrange : colors::blue);
        // No clients were set in the summary, so the client card shows its placeholder.
        QCOMPARE(metrics[3].value, QStringLiteral("Sin datos"));
        const RingData ring = ringChart(resumen);
        QCOMPARE(ring.empty, ingresosShare.isEmpty());
        QCOMPARE(ring.ingresosShare, ingresosShare);
    }

    // Figures keep about three significant digits and lose trailing zeros: 1234 gives 1.23K, 12345
    // gives 12.3K, 123456 gives 123K and 2500000 gives 2.5M.
    void compactFigures_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "0";
        QTest::newRow("950") << 950.0 << "950";
        // Rounding comes before the unit is chosen; the other way round this would read "1000"
        // instead of "1K".
        QTest::newRow("999.6 rounds to a thousand") << 999.6 << "1K";
        QTest::newRow("1000") << 1000.0 << "1K";
        QTest::newRow("1234") << 1234.0 << "1.23K";
        QTest::newRow("12345") << 12345.0 << "12.3K";
        QTest::newRow("123456") << 123456.0 << "123K";
        QTest::newRow("2.5M") << 2500000.0 << "2.5M";
        QTest::newRow("B") << 3.2e9 << "3.2B";
        QTest::newRow("T") << 1e12 << "1T";
    }
    void compactFigures()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(compactFigure(value), text);
    }

    void chartLabelsStandEveryStep_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QList<int>>("labelled");
        // Every sixth point has a label, and index 30 falls on a step by itself.
        QTest::newRow("31 wide") << 31 << false << QList<int> { 0, 6, 12, 18, 24, 30 };
        // The compact step is 8, which gives 0, 8, 16 and 24. The next would be 32, beyond the
        // end, so the last point, 30, gets its label as an extra.
        QTest::newRow("31 compact") << 31 << true << QList<int> { 0, 8, 16, 24, 30 };
        QTest::newRow("3 points") << 3 << false << QList<int> { 0, 1, 2 };
    }
    void chartLabelsStandEveryStep()
    {
        QFETCH(int, points);
        QFETCH(bool, compact);
        QFETCH(QList<int>, labelled);
        Json series = Json::array();
        // Point i is i days after 1 March with a total of 100 × i, so index 1 is 2 March with 100,
        // the values its tooltip must show.
        for (int i = 0; i < points; ++i)
            series.push_back(Json {
                { "fecha", QDate(2024, 3, 1).addDays(i).toString(Qt::ISODate).toStdString() }, { "total", 100 * i } });
        const DashboardResumen resumen = DashboardResumen::fromMap(Json { { "ventas", { { "series", series } } } });
        const BarChartData data = ventasChart(resumen, compact);
        QCOMPARE(data.totals.size(), points);
        QList<int> got;
        // A point without a label has an empty string in its place, so positions in labels still
        // match the points.
        for (int i = 0; i < data.labels.size(); ++i) {
            if (!data.labels[i].isEmpty())
                got.append(i);
        }
        QCOMPARE(got, labelled);
        QCOMPARE(data.labels.first(), QStringLiteral("01/03"));
        QCOMPARE(data.tooltips[1], QStringLiteral("02/03\nL. 100.00"));
    }

    void rankingsKeepTheFirstTenInOrder()
    {
        // The totals rise from 1000 to 12000, so sorting by amount would put C12 first. Expecting
        // C1 first and C10 last proves that the backend's order is kept and the list is cut after
        // ten.
        Json clientes = Json::array();
        for (int i = 1; i <= 12; ++i)
            clientes.push_back(Json { { "cliente", "C" + std::to_string(i) }, { "total", 1000 * i }, { "ventas", i } });
        const DashboardResumen resumen = DashboardResumen::fromMap(Json { { "top_clientes", clientes } });
        const QList<RankingRow> rows = topClientes(resumen);
        QCOMPARE(rows.size(), 10);
        QCOMPARE(rows.first().position, 1);
        QCOMPARE(rows.last().position, 10);
        QCOMPARE(rows.last().name, QStringLiteral("C10"));
        // The wording has no singular form, even for one sale.
        QCOMPARE(rows.first().detail, QStringLiteral("1 ventas"));
        QCOMPARE(rows.last().amount, QStringLiteral("L. 10,000.00"));
        // The best client card takes the first entry as sent, not the largest total.
        QCOMPARE(inicio::summaryMetrics(resumen)[3].value, QStringLiteral("C1"));
    }

    void dashboardErrorTexts()
    {
        // The function takes an exception pointer, so the errors can be built here without being
        // thrown. With a response present, the text gives its status and the JSON body in compact
        // form.
        HttpResponseData json;
        json.status = 500;
        json.body = j(R"({"message": "boom"})");
        QCOMPARE(
            dashboardErrorText(std::make_exception_ptr(HttpError(HttpErrorKind::BadResponse, "GET", "u", "m", json))),
            QStringLiteral("No se pudo cargar el dashboard (HTTP 500).\nRespuesta: {\"message\":\"boom\"}"));
        // An error without a response gets wording of its own for the missing status and no
        // "Respuesta" line.
        QCOMPARE(
            dashboardErrorText(std::make_exception_ptr(HttpError(HttpErrorKind::ConnectionError, "GET", "u", "m"))),
            QStringLiteral("No se pudo cargar el dashboard (HTTP sin status)."));
        // The two sizes stand on either side of the limit: 500 characters are shown whole, while
        // 501 are cut to 500 plus an ellipsis. A text body appears without JSON quotes.
        for (int size : { 500, 501 }) {
            HttpResponseData text;
            text.status = 502;
            text.body = Json(std::string(size_t(size), 'x'));
            const QString got = dashboardErrorText(
                std::make_exception_ptr(HttpError(HttpErrorKind::BadResponse, "GET", "u", "m", text)));
            // Takes what follows the first "Respuesta: ", so only the body is measured.
            const QString body = got.section(QStringLiteral("Respuesta: "), 1);
            QCOMPARE(body, size == 500 ? QString(500, 'x') : QString(500, 'x') + QStringLiteral("…"));
        }
        // An error that is not an HTTP one takes another form: no status in brackets, and
        // "Exception: " before its message.
        QCOMPARE(dashboardErrorText(std::make_exception_ptr(PlainError(QStringLiteral("Error HTTP 204")))),
            QStringLiteral("No se pudo cargar el dashboard: Exception: Error HTTP 204"));
    }
};

// The .moc include below has to stay: the class with Q_OBJECT is defined in a .cpp file, so its
// generated meta-object code must be compiled in this same unit, after the class.
MARVA_TEST_MAIN(TestInicioState)
#include "test_inicio_state.moc"
