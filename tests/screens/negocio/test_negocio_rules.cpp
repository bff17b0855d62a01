/*
 * Checks the rules that turn loosely typed backend JSON into what the business screens show and
 * send: numbers, permissions, merged state, quota and goal lines, the goal form and its choices.
 * Most tests parse a small JSON text with j, pass it to one rule function and compare the result
 * with the expected text or number. Tests with a partner named with the suffix _data run once per
 * row of that table, and the row's columns hold both input and expectation. The two permission
 * tests build their own Testbed and log in with the permission names of the row. The class has no
 * fields, so no test depends on what another left behind.
 */
#include "screens/negocio/metas_state.h"
#include "screens/negocio/negocio_inteligente_state.h"
#include "screens/negocio/negocio_lectura.h"
#include "support/json_text.h"
#include "support/testbed.h"

#include "runner/test_registry.h"

#include <QTest>

using namespace negocio;
using Tone = style_roles::Tone;

// Qt Test finds the tests through the meta-object: private slots run as tests, and a slot ending
// in _data fills the table for the slot of the same name without the suffix. Renaming one of a
// pair without the other cuts the test off from its rows. Column names are matched as text at run
// time, so QFETCH and QTEST must repeat them exactly, with the same type.
class TestNegocioRules : public QObject {
    Q_OBJECT

private slots:
    void readsValuesLoosely_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<qint64>("asInt");
        QTest::addColumn<double>("asDouble");
        // The inner quotes of the raw string belong to the JSON, so this row passes the text "5",
        // while the next one passes a bare number.
        QTest::newRow("text five") << R"("5")" << qint64(5) << 5.0;
        QTest::newRow("number 5.9 is cut") << "5.9" << qint64(5) << 5.9;
        // Whole numbers are read differently from text and from a number: 5.9 as a number is cut
        // to 5, but the text "5.9" gives 0 because it isn't a whole number. As a double both give
        // 5.9.
        QTest::newRow("text 5.9 is no whole number") << R"("5.9")" << qint64(0) << 5.9;
        QTest::newRow("negative cut toward zero") << "-3.7" << qint64(-3) << -3.7;
        QTest::newRow("null") << "null" << qint64(0) << 0.0;
        QTest::newRow("unreadable text") << R"("abc")" << qint64(0) << 0.0;
        // A JSON true must not turn into 1, so a flag in a numeric field counts as nothing.
        QTest::newRow("a flag is no number") << "true" << qint64(0) << 0.0;
    }
    void readsValuesLoosely()
    {
        QFETCH(QString, value);
        const Json parsed = j(value);
        QTEST(asInt(parsed), "asInt");
        QTEST(asDouble(parsed), "asDouble");
    }

    void offersAGenerationOnlyWhenAllThreeHold_data()
    {
        QTest::addColumn<QString>("puedeGenerar");
        QTest::addColumn<bool>("userMay");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("all three") << "true" << true << false << true;
        // The flag is compared strictly, unlike the numbers above: only a real JSON true opens the
        // generation, not the text "true" or the number 1.
        QTest::newRow("the text true") << R"("true")" << true << false << false;
        QTest::newRow("the number 1") << "1" << true << false << false;
        QTest::newRow("missing") << "" << true << false << false;
        QTest::newRow("backend says no") << "false" << true << false << false;
        QTest::newRow("without permission") << "true" << false << false << false;
        QTest::newRow("one is running") << "true" << true << true << false;
    }
    void offersAGenerationOnlyWhenAllThreeHold()
    {
        QFETCH(QString, puedeGenerar);
        QFETCH(bool, userMay);
        QFETCH(bool, running);
        Json state = Json::object();
        // The key is set only when the row has a text, so a row can also test a state without
        // puede_generar, which is a different case from a key holding null or false.
        if (!puedeGenerar.isEmpty())
            state["puede_generar"] = j(puedeGenerar);
        QTEST(generationEnabled(state, userMay, running), "enabled");
    }

    void eitherPermissionNameAllowsAGeneration_data()
    {
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<bool>("may");
        QTest::newRow("generate only") << QStringList { "negocio_inteligente.reporte.generar" } << true;
        // The general view permission is enough to generate, even without the more specific name.
        QTest::newRow("view only") << QStringList { "negocio_inteligente.ver" } << true;
        // Sharing the module's prefix isn't enough: the name here starts like the others but
        // covers the goals, so it gives no right to generate.
        QTest::newRow("neither") << QStringList { "negocio_inteligente.metas.ver" } << false;
    }
    void eitherPermissionNameAllowsAGeneration()
    {
        QFETCH(QStringList, held);
        Testbed bed;
        bed.restoreAs(QStringLiteral("Cajero"), held);
        QTEST(canGenerate(bed.session.get()), "may");
    }

    void mergesOnlyWhatTheGenerationSent_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("merged");
        // The same state is written again in the test slot, which merges into its own copy. This
        // copy serves as the expected result of the last row, so the two texts must be changed
        // together.
        const QString before = R"({"usados_hoy": 1, "limite_diario": 3, "disponibles_hoy": 2, "puede_generar": true,
            "reporte_hoy": {"contenido": "viejo", "datos_crudos": {"clientes_prioritarios": [{"cliente": "Ana"}]}},
            "metas": [{"nombre": "M"}], "plan": "basico"})";
        // The reply's reporte lands under reporte_hoy and replaces it whole: the old datos_crudos
        // is gone, not merged into the new report. Keys the reply doesn't send, such as
        // limite_diario and plan, stay.
        QTest::newRow("a new report and the counts")
            << R"({"reporte": {"contenido": "nuevo"}, "usados_hoy": 2, "disponibles_hoy": 1, "puede_generar": false})"
            << R"({"usados_hoy": 2, "limite_diario": 3, "disponibles_hoy": 1, "puede_generar": false,
                  "reporte_hoy": {"contenido": "nuevo"}, "metas": [{"nombre": "M"}], "plan": "basico"})";
        // Without a reporte key the old report stays, customers included, while the empty metas
        // list does replace the old goals.
        QTest::newRow("no report keeps the old one and its raw data")
            << R"({"usados_hoy": 3, "metas": []})"
            << R"({"usados_hoy": 3, "limite_diario": 3, "disponibles_hoy": 2, "puede_generar": true,
                  "reporte_hoy": {"contenido": "viejo", "datos_crudos": {"clientes_prioritarios": [{"cliente": "Ana"}]}},
                  "metas": [], "plan": "basico"})";
        // Counts are taken from the top level of the reply only. The 9 nested in estado is
        // ignored, and usados_hoy stays 1.
        QTest::newRow("no counts leave the old counts")
            << R"({"reporte": {"contenido": "nuevo"}, "estado": {"usados_hoy": 9}})"
            << R"({"usados_hoy": 1, "limite_diario": 3, "disponibles_hoy": 2, "puede_generar": true,
                  "reporte_hoy": {"contenido": "nuevo"}, "metas": [{"nombre": "M"}], "plan": "basico"})";
        // The presence of a key decides, not its value: a null that was sent overwrites the old
        // value, whereas an absent key keeps it.
        QTest::newRow("a key sent empty is copied empty")
            << R"({"reporte": null, "puede_generar": null})"
            << R"({"usados_hoy": 1, "limite_diario": 3, "disponibles_hoy": 2, "puede_generar": null,
                  "reporte_hoy": null, "metas": [{"nombre": "M"}], "plan": "basico"})";
        QTest::newRow("a reply that is no object changes nothing") << "[1]" << before;
    }
    void mergesOnlyWhatTheGenerationSent()
    {
        QFETCH(QString, reply);
        QFETCH(QString, merged);
        const Json before = j(R"({"usados_hoy": 1, "limite_diario": 3, "disponibles_hoy": 2, "puede_generar": true,
            "reporte_hoy": {"contenido": "viejo", "datos_crudos": {"clientes_prioritarios": [{"cliente": "Ana"}]}},
            "metas": [{"nombre": "M"}], "plan": "basico"})");
        // The expected text is parsed and written out again like the result, so the line breaks
        // and indentation in the table play no part in the comparison.
        QCOMPARE(compact(mergeGenerated(before, j(reply))), compact(j(merged)));
    }

    void showsTheEmptyStateAsZeroAndEmptyTexts()
    {
        const Json empty = Json::object();
        QCOMPARE(quotaLine(empty), QStringLiteral("Uso diario de reportes: 0 / 0 (disponibles: 0)"));
        // The quota counts are read loosely too: the text "3" shows as 3, and 2.0 shows as 2
        // without decimals.
        QCOMPARE(quotaLine(j(R"({"usados_hoy": 1, "limite_diario": "3", "disponibles_hoy": 2.0})")),
            QStringLiteral("Uso diario de reportes: 1 / 3 (disponibles: 2)"));
        QVERIFY(reportOf(empty).empty);
        QVERIFY(priorityCustomers(empty).isEmpty());
        QVERIFY(goalsSummary(empty).isEmpty());
        // Raw data alone is a report: an empty body, "Generado: " and its customers.
        const Json raw = j(R"({"reporte_hoy": {"datos_crudos": {"clientes_prioritarios": [{"cliente": "Ana"}]}}})");
        QVERIFY(!reportOf(raw).empty);
        QCOMPARE(reportOf(raw).contenido, QString());
        QCOMPARE(reportOf(raw).generadoLine, QStringLiteral("Generado: "));
        QCOMPARE(priorityCustomers(raw).size(), 1);
        // Goals that are no list, or a list of texts, are no goals.
        QVERIFY(goalsSummary(j(R"({"metas": {"a": 1}})")).isEmpty());
        QVERIFY(goalsSummary(j(R"({"metas": ["a", "b"]})")).isEmpty());
    }

    void priorityCustomersShowTheirMarkAndDays_data()
    {
        QTest::addColumn<QString>("cliente");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("vip");
        // The mark is set for a lower-case vip, but the line shows the priority as received. Zero
        // days add no "Dias sin compra" part.
        QTest::newRow("vip in lower case keeps its text")
            << R"({"cliente": "Ana", "prioridad": "vip", "dias_sin_compra": 0})"
            << "Ana"
            << "vip" << true;
        // Days arriving as text are still read as a number, and 30 is above zero, so the second
        // part is added after the bullet.
        QTest::newRow("days as text") << R"({"cliente": "Luis", "prioridad": "Alta", "dias_sin_compra": "30"})"
                                      << "Luis"
                                      << "Alta • Dias sin compra: 30" << false;
        QTest::newRow("negative days add nothing") << R"({"prioridad": "Alta", "dias_sin_compra": -4})"
                                                   << "Cliente"
                                                   << "Alta" << false;
        // An empty object still yields an entry: the name falls back to "Cliente" and the priority
        // to "Prioridad", so the row on screen is never blank.
        QTest::newRow("nothing known") << "{}"
                                       << "Cliente"
                                       << "Prioridad" << false;
    }
    void priorityCustomersShowTheirMarkAndDays()
    {
        QFETCH(QString, cliente);
        const Json state
            = j(QStringLiteral(R"({"reporte_hoy": {"datos_crudos": {"clientes_prioritarios": [%1]}}})").arg(cliente));
        const QList<PriorityCustomer> list = priorityCustomers(state);
        // QCOMPARE leaves the test when it fails, so this check keeps the lines below from
        // indexing an empty list.
        QCOMPARE(list.size(), 1);
        QTEST(list[0].name, "name");
        QTEST(list[0].line, "line");
        QTEST(list[0].vip, "vip");
    }

    void showsTenCustomersAndFiveGoals()
    {
        Json clientes = Json::array();
        Json metas = Json::array();
        // Eleven entries, C0 to C10 and M0 to M10, exceed both limits. Ten customers then end with
        // C9, which shows that the order is kept and the surplus is cut from the end.
        for (int i = 0; i < 11; ++i) {
            clientes.push_back(Json { { "cliente", "C" + std::to_string(i) } });
            metas.push_back(Json { { "nombre", "M" + std::to_string(i) } });
        }
        // Customers are read from the raw data inside the report, goals from the top level of the
        // state, so one state can test both limits.
        const Json state = Json { { "reporte_hoy", { { "datos_crudos", { { "clientes_prioritarios", clientes } } } } },
            { "metas", metas } };
        const QList<PriorityCustomer> shown = priorityCustomers(state);
        QCOMPARE(shown.size(), 10);
        QCOMPARE(shown.last().name, QStringLiteral("C9"));
        QCOMPARE(goalsSummary(state).size(), 5);
    }

    void theSummaryBarIsLimitedButNotItsPercentage_data()
    {
        QTest::addColumn<QString>("meta");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("line");
        QTest::newRow("half") << R"({"progreso": 50, "valor_actual": 10000, "valor_objetivo": 20000})" << 0.5
                              << "50.0% • 10000.00 / 20000.00";
        // The bar fraction is progreso / 100 held between 0 and 1: 150 gives 1.5, which becomes
        // 1.0, while the text keeps 150.0%. The amounts are read loosely, so the text "3" prints
        // as 3.00.
        QTest::newRow("beyond the target")
            << R"({"progreso": 150, "valor_actual": "3", "valor_objetivo": 2})" << 1.0 << "150.0% • 3.00 / 2.00";
        // The percentage comes from progreso and isn't worked out from the amounts: here both are
        // missing and print as 0.00, yet the line says -20.0%.
        QTest::newRow("below zero") << R"({"progreso": -20})" << 0.0 << "-20.0% • 0.00 / 0.00";
    }
    void theSummaryBarIsLimitedButNotItsPercentage()
    {
        QFETCH(QString, meta);
        const QList<GoalSummary> goals = goalsSummary(j(QStringLiteral(R"({"metas": [%1]})").arg(meta)));
        QCOMPARE(goals.size(), 1);
        QTEST(goals[0].fraction, "fraction");
        QTEST(goals[0].line, "line");
        // None of the rows has a nombre, so each of them also checks the fallback name.
        QCOMPARE(goals[0].name, QStringLiteral("Meta"));
    }

    // Cards limit progreso itself to 0 to 999 before the text is made, unlike the summary, which
    // limits only the bar. A value of -5 therefore reads 0.0% on a card, whereas the summary shows
    // its -20 as it is.
    void goalCardsLimitTheirProgress_data()
    {
        QTest::addColumn<QString>("meta");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("line");
        QTest::newRow("as given") << R"({"progreso": 62.5, "valor_actual": 1250, "valor_objetivo": 2000})" << 0.625
                                  << "62.5% • Actual: 1250.00 / Objetivo: 2000.00";
        // The two limits apply in turn: 1500 becomes 999 for the text, and 9.99 then becomes 1.0
        // for the bar.
        QTest::newRow("above 999 is 999 and a full bar")
            << R"({"progreso": 1500})" << 1.0 << "999.0% • Actual: 0.00 / Objetivo: 0.00";
        QTest::newRow("negative is nothing") << R"({"progreso": -5})" << 0.0 << "0.0% • Actual: 0.00 / Objetivo: 0.00";
        QTest::newRow("text forty") << R"({"progreso": "40"})" << 0.4 << "40.0% • Actual: 0.00 / Objetivo: 0.00";
        QTest::newRow("unreadable text") << R"({"progreso": "mucho"})" << 0.0 << "0.0% • Actual: 0.00 / Objetivo: 0.00";
        // Amounts get two decimals and no thousands separators, so 1234567.891 prints as
        // 1234567.89, and a target sent as text is formatted the same way.
        QTest::newRow("no grouping") << R"({"progreso": 100, "valor_actual": 1234567.891, "valor_objetivo": "1000000"})"
                                     << 1.0 << "100.0% • Actual: 1234567.89 / Objetivo: 1000000.00";
    }
    void goalCardsLimitTheirProgress()
    {
        QFETCH(QString, meta);
        const GoalCard card = goalCardOf(j(meta));
        QTEST(card.fraction, "fraction");
        QTEST(card.progressLine, "line");
    }

    void goalCardsShowTheirTextsAsReceived()
    {
        const GoalCard bare = goalCardOf(j(R"({"asignado_nombre": "   "})"));
        QCOMPARE(bare.title, QStringLiteral("Meta"));
        QCOMPARE(bare.chip, QString());
        // The state and date facts keep their labels when nothing was received, but the "Asignado"
        // fact is dropped when the name is only blanks. The parentheses around the list keep the
        // macro from splitting it at its commas.
        QCOMPARE(bare.facts, (QStringList { "Estado: ", "Inicio: ", "Fin: " }));
        const GoalCard full = goalCardOf(j(R"({"nombre": "Ventas", "tipo": "ventas", "estado": "Activa",
            "fecha_inicio": "2024-03-01T00:00:00Z", "fecha_fin": "31/03/2024", "asignado_nombre": "Luisa"})"));
        // Dates are passed through as text, neither parsed nor brought to one format, so an ISO
        // time stamp and a day-first date can stand side by side.
        QCOMPARE(full.facts,
            (QStringList { "Estado: Activa", "Inicio: 2024-03-01T00:00:00Z", "Fin: 31/03/2024", "Asignado: Luisa" }));
    }

    void statusColoursCompareInLowerCase_data()
    {
        QTest::addColumn<QString>("text");
        // The tone travels as an int in the table, so the value given to QTEST needs the same
        // cast. QTEST wants the column's type and the compared type to be equal.
        QTest::addColumn<int>("tone");
        QTest::newRow("verde any case") << "VeRdE" << int(Tone::Success);
        QTest::newRow("amarillo") << "amarillo" << int(Tone::Warning);
        QTest::newRow("rojo") << "ROJO" << int(Tone::Danger);
        QTest::newRow("azul") << "azul" << int(Tone::Muted);
        QTest::newRow("empty") << "" << int(Tone::Muted);
        // Case is ignored but blanks are not trimmed, so " verde" matches no colour and falls to
        // Muted like an unknown word.
        QTest::newRow("padded is not whole") << " verde" << int(Tone::Muted);
    }
    void statusColoursCompareInLowerCase()
    {
        QFETCH(QString, text);
        QTEST(int(estadoTone(text)), "tone");
    }

    void eachGoalActionNeedsItsNameOrTheWholeModule_data()
    {
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<bool>("create");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("remove");
        QTest::newRow("view only") << QStringList { "negocio_inteligente.metas.ver" } << false << false << false;
        // Edit and delete are granted by their own names and don't bring create with them.
        QTest::newRow("edit and delete") << QStringList { "negocio_inteligente.metas.editar",
            "negocio_inteligente.metas.eliminar" }
                                         << false << true << true;
        // The module's view permission alone grants create, edit and remove, though metas.ver in
        // the first row grants none of them.
        QTest::newRow("the whole module") << QStringList { "negocio_inteligente.ver" } << true << true << true;
    }
    void eachGoalActionNeedsItsNameOrTheWholeModule()
    {
        QFETCH(QStringList, held);
        // The slot runs once per row, so each row gets a fresh Testbed and the permissions of one
        // row can't carry over to the next. The session belongs to the bed and is only lent to the
        // rule.
        Testbed bed;
        bed.restoreAs(QStringLiteral("Cajero"), held);
        const GoalPermissions p = goalPermissionsOf(bed.session.get());
        QTEST(p.create, "create");
        QTEST(p.edit, "edit");
        QTEST(p.remove, "remove");
    }

    void asksBeforeDeletingByName()
    {
        QCOMPARE(deleteQuestion(j(R"({"nombre": "Ventas Q1"})")),
            QStringLiteral("¿Seguro que deseas eliminar la meta \"Ventas Q1\"?"));
        // A goal without a name still gets a complete question, with "sin nombre" in place of the
        // name.
        QCOMPARE(deleteQuestion(j("{}")), QStringLiteral("¿Seguro que deseas eliminar la meta \"sin nombre\"?"));
        QCOMPARE(goalId(j(R"({"id": 7})")), std::optional<qint64>(7));
        QCOMPARE(goalId(j(R"({"id": 7.8})")), std::optional<qint64>(7));
        // An unreadable id gives no value rather than the 0 that asInt returns for such text, so a
        // caller can tell "no id" from a real number. A fractional id is cut, as 7.8 to 7 above.
        QCOMPARE(goalId(j(R"({"id": "abc"})")), std::nullopt);
        QCOMPARE(goalId(j("{}")), std::nullopt);
    }

    void checksTheGoalForm_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("objetivo");
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("errors"); // nombre|objetivo|actual
        QTest::addColumn<double>("target"); // sent, when valid (-1: nothing sent)
        QTest::addColumn<double>("current"); // sent, -1 when left out
        // A comma is accepted as decimal sign, so "1500,5" is sent as 1500.5. The blanks around
        // the name are dropped before sending, and an empty current value is no error: it's just
        // left out.
        QTest::newRow("decimal comma") << " Ventas "
                                       << "1500,5"
                                       << ""
                                       << "||" << 1500.5 << -1.0;
        // A point and a comma together are refused instead of being taken as 1500.5, so a grouped
        // number can't be sent with a wrong size.
        QTest::newRow("grouping point and comma") << "V"
                                                  << "1.500,5"
                                                  << ""
                                                  << "|Ingresa un valor valido|" << -1.0 << -1.0;
        QTest::newRow("negative target") << "V"
                                         << "-1"
                                         << ""
                                         << "|Ingresa un valor valido|" << -1.0 << -1.0;
        QTest::newRow("empty target") << "V"
                                      << ""
                                      << ""
                                      << "|Ingresa un valor valido|" << -1.0 << -1.0;
        // Target is -1 here although 10 is a valid entry, because the column holds what is sent,
        // and one wrong field holds back the whole form.
        QTest::newRow("blank name") << "   "
                                    << "10"
                                    << ""
                                    << "El nombre es obligatorio||" << -1.0 << -1.0;
        // The current value may be empty, but once something is typed it must be a number of zero
        // or more. It has its own message, different from the target's.
        QTest::newRow("unreadable current") << "V"
                                            << "10"
                                            << "abc"
                                            << "||Valor invalido" << -1.0 << -1.0;
        QTest::newRow("negative current") << "V"
                                          << "10"
                                          << "-2"
                                          << "||Valor invalido" << -1.0 << -1.0;
        QTest::newRow("current sent") << "V"
                                      << "10"
                                      << " 2,5 "
                                      << "||" << 10.0 << 2.5;
    }
    void checksTheGoalForm()
    {
        QFETCH(QString, nombre);
        QFETCH(QString, objetivo);
        QFETCH(QString, actual);
        QFETCH(QString, errors);
        QFETCH(double, target);
        QFETCH(double, current);
        // A null goal means a new one: the form starts with the type "ventas" and the state
        // "Activa", which the last checks expect to find in the data sent.
        MetaForm form = MetaForm::from(nullptr);
        form.nombre = nombre;
        form.valorObjetivo = objetivo;
        form.valorActual = actual;
        // Both dates are filled in because a missing one would hold back the data by itself, and
        // the rows would no longer test the three typed fields.
        form.fechaInicio = QStringLiteral("2024-03-01");
        form.fechaFin = QStringLiteral("2024-03-31");
        const MetaForm::Errors e = form.validate();
        // The three messages are joined in a fixed order with an empty part for each valid field,
        // so a form without errors gives "||" and a message under the wrong field shows up as a
        // difference.
        QCOMPARE(QStringList({ e.nombre.value_or(QString()), e.valorObjetivo.value_or(QString()),
                                 e.valorActual.value_or(QString()) })
                     .join('|'),
            errors);
        const std::optional<MetaDatos> datos = form.datos();
        QCOMPARE(datos.has_value(), target >= 0);
        // Rows with an error end here, since there are no data to look into.
        if (!datos)
            return;
        QCOMPARE(datos->nombre, nombre.trimmed());
        QCOMPARE(datos->valorObjetivo, target);
        // The -1 stands for a current value that was left out. It can't be mistaken for one that
        // was sent, because negative entries are refused.
        QCOMPARE(datos->valorActual.value_or(-1.0), current);
        QCOMPARE(datos->tipo, QStringLiteral("ventas"));
        QCOMPARE(datos->estado, QStringLiteral("Activa"));
    }

    void aFormWithoutBothDatesSendsNothing()
    {
        MetaForm form = MetaForm::from(nullptr);
        QCOMPARE(form.tipo, QStringLiteral("ventas"));
        QCOMPARE(form.estado, QStringLiteral("Activa"));
        QVERIFY(!form.sucursalId && !form.asignadoA);
        form.nombre = QStringLiteral("V");
        form.valorObjetivo = QStringLiteral("10");
        form.fechaInicio = QStringLiteral("2024-03-01");
        // Missing dates are reported by a flag of their own, not as a message on a field, and they
        // hold back the data even though name and target are valid.
        QVERIFY(form.validate().fechasFaltan);
        QVERIFY(!form.datos());
        // A start after the end is sent as it is.
        form.fechaInicio = QStringLiteral("2024-04-01");
        form.fechaFin = QStringLiteral("2024-03-01");
        QVERIFY(form.datos());
        QCOMPARE(form.datos()->fechaInicio, QStringLiteral("2024-04-01"));
    }

    void anEditedGoalPrefillsItsForm()
    {
        const Json meta = j(R"({"id": 4, "nombre": "Q", "valor_objetivo": 2000, "valor_actual": "12.5",
            "tipo": "clientes", "estado": "Pausada", "asignado_a": 9, "fecha_inicio": "2024-01-01"})");
        // Passing a goal instead of null switches the form to editing and copies its id, which was
        // checked as 4 below.
        const MetaForm form = MetaForm::from(&meta);
        QVERIFY(form.editing);
        QCOMPARE(form.id, std::optional<qint64>(4));
        // Amounts become editable text without added decimals: the number 2000 turns into "2000",
        // and the text "12.5" stays as it was. An end date the goal lacks leaves its field empty.
        QCOMPARE(form.valorObjetivo, QStringLiteral("2000"));
        QCOMPARE(form.valorActual, QStringLiteral("12.5"));
        QCOMPARE(form.tipo, QStringLiteral("clientes"));
        QCOMPARE(form.estado, QStringLiteral("Pausada"));
        QCOMPARE(form.asignadoNumero(), std::optional<qint64>(9));
        QCOMPARE(form.fechaFin, QString());
        // The nested branch object wins over the flat sucursal_id, so the result is 3 and not 5.
        // The flat key counts when there is no nested one, and the id is returned as text.
        QCOMPARE(branchOfEmployee(j(R"({"sucursal": {"id": 3}, "sucursal_id": 5})")), std::optional<QString>("3"));
        QCOMPARE(branchOfEmployee(j(R"({"sucursal_id": 5})")), std::optional<QString>("5"));
        QCOMPARE(branchOfEmployee(j("{}")), std::nullopt);
        // The "x" is skipped because it isn't an object, while the employee with only an id stays
        // in the list.
        QCOMPARE(employeeChoices(j(R"([{"id": 1, "nombre": " Ana ", "apellido": "Paz "}, {"id": 2}, "x"])")).size(), 2);
        // First and last name are trimmed and joined by one blank: " Ana " and "Paz " give "Ana
        // Paz".
        QCOMPARE(employeeChoices(j(R"([{"id": 1, "nombre": " Ana ", "apellido": "Paz "}, {"id": 2}])"))[0].label,
            QStringLiteral("Ana Paz"));
        // Without a name the label is built from the id, so the entry can still be told apart and
        // chosen. Branches follow the same rule below.
        QCOMPARE(employeeChoices(j(R"([{"id": 2}])"))[0].label, QStringLiteral("Empleado 2"));
        QCOMPARE(branchChoices(j(R"([{"id": 3}])"))[0].label, QStringLiteral("Sucursal 3"));
    }
};

// The class uses Q_OBJECT inside a source file, so the moc file included after this line has to
// supply its meta-object code. Without that include the program wouldn't link.
MARVA_TEST_MAIN(TestNegocioRules)
#include "test_negocio_rules.moc"
