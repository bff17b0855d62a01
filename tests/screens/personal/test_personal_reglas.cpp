// The personnel records' rules without a window: both readings of "activo",
// the cells of the lists (dates, times, nested names), the stored times,
// the typed numbers, the employee of a row and the filter's label, the
// payroll's generation message and the date text of the forms.
#include "screens/personal/personal_modulos.h"
#include "screens/personal/personal_reglas.h"
#include "support/json_text.h"

#include <QTest>

using namespace personal;

// The rules take JSON or text and return values, so most tests are tables: a _data method fills
// the rows and its test runs once per row. Columns are found by name at run time, so a renamed
// column must be changed in both places.
class TestPersonalReglas : public QObject {
    Q_OBJECT
private slots:
    // Only the row "2" tells the two rules apart: a department with 2 is active, another record is
    // not. The text "1" counts as the number, but the text "true" counts for neither.
    void readsBothActiveRules_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("departamento"); // any number but 0
        QTest::addColumn<bool>("registro"); // the number 1 only
        QTest::addRow("true") << R"({"activo": true})" << true << true;
        QTest::addRow("1") << R"({"activo": 1})" << true << true;
        QTest::addRow("text 1") << R"({"activo": "1"})" << true << true;
        QTest::addRow("2") << R"({"activo": 2})" << true << false;
        QTest::addRow("false") << R"({"activo": false})" << false << false;
        QTest::addRow("0") << R"({"activo": 0})" << false << false;
        QTest::addRow("text 0") << R"({"activo": "0"})" << false << false;
        QTest::addRow("text true") << R"({"activo": "true"})" << false << false;
        QTest::addRow("null") << R"({"activo": null})" << false << false;
        QTest::addRow("missing") << R"({})" << false << false;
    }
    void readsBothActiveRules()
    {
        QFETCH(QString, record);
        const Json r = j(record.toStdString());
        // QTEST compares with the column named in its second argument, so that column needs no
        // QFETCH.
        QTEST(departamentoActivo(r), "departamento");
        QTEST(registroActivo(r), "registro");
    }

    // One value goes through both the date and the time rule. What a rule cannot read is passed
    // through as written, so "08:30:00" stays whole as a date and "2024-05-01" as a time.
    void formatsTheListCells_data()
    {
        QTest::addColumn<QString>("value"); // JSON
        QTest::addColumn<QString>("fecha"); // dd/MM/yyyy
        QTest::addColumn<QString>("hora");
        QTest::addRow("ISO date") << R"("2024-05-01")"
                                  << "01/05/2024"
                                  << "2024-05-01";
        QTest::addRow("date as shown") << R"("01/05/2024")"
                                       << "01/05/2024"
                                       << "01/05/2024";
        // A marked UTC time keeps its UTC day whatever the zone of the machine: 23:30 on 1 May
        // must not slide to 2 May.
        QTest::addRow("UTC time, its own day") << R"("2024-05-01T23:30:00.000000Z")"
                                               << "01/05/2024"
                                               << "2024-05-01T23:30:00.000000Z";
        // 20:30 at six hours behind UTC is 02:30 of the next day in UTC, hence 2 May.
        QTest::addRow("offset counts by UTC") << R"("2024-05-01T20:30:00-06:00")"
                                              << "02/05/2024"
                                              << "2024-05-01T20:30:00-06:00";
        QTest::addRow("no zone, as written") << R"("2024-05-01 23:30:00")"
                                             << "01/05/2024"
                                             << "2024-05-01 23:30:00";
        // The hour loses its leading zero along with the seconds, while minutes keep theirs, as
        // "17:05" shows.
        QTest::addRow("seconds dropped") << R"("08:30:00")"
                                         << "08:30:00"
                                         << "8:30";
        QTest::addRow("afternoon") << R"("17:05")"
                                   << "17:05"
                                   << "17:05";
        QTest::addRow("no minutes") << R"("8")"
                                    << "8"
                                    << "8";
        // The part after the colon is "30 AM", which is no number, so the whole text is kept
        // instead of being cut to "8:30".
        QTest::addRow("minutes not a number") << R"("8:30 AM")"
                                              << "8:30 AM"
                                              << "8:30 AM";
        // An empty cell differs by column: nothing for a date, a dash for a time. Null behaves the
        // same.
        QTest::addRow("blank") << R"("  ")"
                               << ""
                               << "-";
        QTest::addRow("null") << "null"
                              << ""
                              << "-";
    }
    void formatsTheListCells()
    {
        QFETCH(QString, value);
        const Json v = j(value.toStdString());
        QTEST(fechaDeLista(v, false), "fecha");
        // Both values of the flag must give the same text for these rows, so they share one
        // expected column.
        QTEST(fechaDeLista(v, true), "fecha");
        QTEST(horaDeLista(v), "hora");
    }

    void labelsNestedRecords()
    {
        QCOMPARE(nombreApellido(j(R"({"nombre": "Ana"})")), QStringLiteral("Ana"));
        QCOMPARE(nombreApellido(j(R"({"nombre": "Ana", "apellido": "Paz"})")), QStringLiteral("Ana Paz"));
        // A plain text is not taken as a name here, whereas etiquetaAnidada() below accepts one.
        QCOMPARE(nombreApellido(j(R"("Ana Paz")")), QString());
        // "name" wins over "nombres", and the blanks around it are kept. Trimming is left to the
        // callers, as etiquetaFiltro() does.
        QCOMPARE(nombreSolo(j(R"({"name": " Ana ", "nombres": "X"})")), QStringLiteral(" Ana "));
        // A null counts as missing, so the search moves on to the next key.
        QCOMPARE(nombreSolo(j(R"({"nombre": null, "nombres": "Luis"})")), QStringLiteral("Luis"));
        QCOMPARE(nombreDe(j(R"({"name": "Carlos"})")), QStringLiteral("Carlos"));
        QCOMPARE(nombreDe(j(R"({"nombre": "Ana", "name": "Carlos"})")), QStringLiteral("Ana"));
        // A bare number is taken for an id and gets the "#" in front, while the text "null" gives
        // nothing.
        QCOMPARE(etiquetaAnidada(j("12")), QStringLiteral("#12"));
        QCOMPARE(etiquetaAnidada(j(R"("null")")), QString());
        QCOMPARE(etiquetaAnidada(j(R"({"nombres": "Luis"})")), QStringLiteral("Luis"));
        QCOMPARE(etiquetaAnidada(j(R"("Lempira")")), QStringLiteral("Lempira"));
    }

    // Hour and minute must both be whole numbers, or there is no time at all. In rows with -1 the
    // minute is a filler that the test does not look at.
    void readsStoredTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("hora"); // -1: none
        QTest::addColumn<int>("minuto");
        QTest::addRow("seconds ignored") << "08:30:00" << 8 << 30;
        QTest::addRow("blanks around") << " 17:05 " << 17 << 5;
        // Shows that parsing does not limit the range: 25:70 comes back as it is, so a caller that
        // needs a real time must check it.
        QTest::addRow("no range test") << "25:70" << 25 << 70;
        QTest::addRow("hour only") << "8" << -1 << 0;
        QTest::addRow("blank") << "  " << -1 << 0;
        QTest::addRow("not a number") << "8:30 AM" << -1 << 0;
        QTest::addRow("letters") << "a:30" << -1 << 0;
    }
    void readsStoredTimes()
    {
        QFETCH(QString, text);
        QFETCH(int, hora);
        QFETCH(int, minuto);
        const std::optional<Hora> read = parseTime(text);
        QCOMPARE(read.has_value(), hora >= 0);
        // An expected "none" ends here, since reading the empty optional below would be undefined.
        if (!read)
            return;
        QCOMPARE(*read, (Hora { hora, minuto }));
    }

    void writesTimesAndDatesForTheForms()
    {
        // Hour and minute are padded to two digits, unlike the list cells, which show 8:30 without
        // the zero.
        QCOMPARE(horaTexto({ 8, 5 }), QStringLiteral("08:05"));
        QCOMPARE(horaTexto({ 17, 30 }), QStringLiteral("17:30"));
        QCOMPARE(fechaTexto(QDate(2025, 3, 7)), QStringLiteral("2025-03-07"));
        QCOMPARE(fechaTexto(QDate(2025, 12, 31)), QStringLiteral("2025-12-31"));
        // Month and day are padded but the year is not, so a year below 1000 comes out with three
        // digits.
        QCOMPARE(fechaTexto(QDate(987, 1, 5)), QStringLiteral("987-01-05"));
        // A stored date-time goes back as its date, by its UTC day.
        QCOMPARE(leerFecha(QStringLiteral("2025-01-15T00:00:00.000000Z")), std::optional(QDate(2025, 1, 15)));
        // The day-first form shown in the lists is not read back, and a day that does not exist,
        // such as 30 February, gives nothing instead of rolling over to March.
        QVERIFY(!leerFecha(QStringLiteral("15/01/2025")));
        QVERIFY(!leerFecha(QStringLiteral("2025-02-30")));
    }

    // Valid and present are separate answers: a blank text is valid but has no value, so an
    // optional field can stay empty, while "doce" is invalid.
    void readsTypedNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valido");
        QTest::addColumn<QString>("valor"); // "" for none
        QTest::addRow("decimal") << "12.5" << true << "12.5";
        QTest::addRow("blanks around") << "  25  " << true << "25";
        QTest::addRow("sign") << "-0.5" << true << "-0.5";
        QTest::addRow("exponent") << "1e3" << true << "1000";
        QTest::addRow("empty") << "" << true << "";
        QTest::addRow("blanks only") << "   " << true << "";
        // The decimal comma is refused by this rule, although the goal form's target field accepts
        // "1500,5".
        QTest::addRow("comma") << "12,5" << false << "";
        QTest::addRow("two points") << "1.2.3" << false << "";
        QTest::addRow("words") << "doce" << false << "";
    }
    void readsTypedNumbers()
    {
        QFETCH(QString, text);
        QFETCH(QString, valor);
        const Numero numero = leerNumero(text);
        QTEST(numero.valido, "valido");
        // Also covers the invalid rows: they must carry no value, not a leftover 0.
        QCOMPARE(numero.valor.has_value(), !valor.isEmpty());
        if (numero.valor)
            QCOMPARE(*numero.valor, valor.toDouble());
    }

    // The nested employee is tried only when "empleado_id" is missing or null. An unreadable id
    // such as "x" ends the search, even with a good nested id beside it.
    void findsTheEmployeeOfARow_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("empleado"); // -1: none
        QTest::addRow("id as text") << R"({"empleado_id": "7"})" << 7;
        QTest::addRow("nested when missing") << R"({"empleado": {"id": 7}})" << 7;
        QTest::addRow("nested when null") << R"({"empleado_id": null, "empleado": {"id": "7"}})" << 7;
        QTest::addRow("not an integer, no fallback") << R"({"empleado_id": "x", "empleado": {"id": 7}})" << -1;
        QTest::addRow("nested not an object") << R"({"empleado": 7})" << -1;
    }
    void findsTheEmployeeOfARow()
    {
        QFETCH(QString, row);
        QFETCH(int, empleado);
        const std::optional<qint64> found = empleadoDeFila(j(row.toStdString()));
        // Compares the optionals themselves, so an employee found where none is expected fails as
        // well as a wrong id.
        QCOMPARE(found, empleado < 0 ? std::nullopt : std::optional<qint64>(empleado));
    }

    // The label comes from the first row with the wanted id: for 12 that is the second row, so
    // "Segunda" is not used. The function passed in decides how the name is built.
    void labelsTheEmployeeFilter()
    {
        const std::vector<Json> rows = { j(R"({"empleado_id": 3, "empleado": {"nombre": "Otro"}})"),
            j(R"({"empleado_id": 12, "empleado": {"nombre": " Ana ", "apellido": "Paz"}})"),
            j(R"({"empleado_id": 12, "empleado": {"nombre": "Segunda"}})") };
        // Joining " Ana " and "Paz" gives " Ana  Paz". Only the outer blanks are trimmed
        // afterwards, so the two in the middle remain.
        QCOMPARE(etiquetaFiltro(rows, 12, nombreApellido), QStringLiteral("Ana  Paz"));
        QCOMPARE(etiquetaFiltro(rows, 12, nombreSolo), QStringLiteral("Ana"));
        // No row has the id 99, so the id itself becomes the label and the filter still says what
        // it filters by.
        QCOMPARE(etiquetaFiltro(rows, 99, nombreSolo), QStringLiteral("#99"));
        // The first match names nobody: the id, without walking further.
        const std::vector<Json> unnamed = { j(R"({"empleado_id": 12})"), j(R"({"empleado_id": 12,
            "empleado": {"nombre": "Ana"}})") };
        QCOMPARE(etiquetaFiltro(unnamed, 12, nombreSolo), QStringLiteral("#12"));
    }

    // Counts are put into the sentence as they come, number or text. A missing one leaves a gap,
    // "actualizados: ,", rather than claiming 0.
    void wordsThePayrollGeneration_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("message");
        QTest::addRow("counts") << R"({"resumen": {"detalles_creados": 3, "detalles_actualizados": 0, "total": 3}})"
                                << "Detalles generados. Creados: 3, actualizados: 0, total: 3";
        QTest::addRow("counts as texts, one missing") << R"({"resumen": {"detalles_creados": "2", "total": "2"}})"
                                                      << "Detalles generados. Creados: 2, actualizados: , total: 2";
        // Without a summary object the fixed sentence is used; the backend's own "message" is not
        // shown.
        QTest::addRow("no summary") << R"({"message": "ok"})"
                                    << "Planilla generada";
        QTest::addRow("summary not an object") << R"({"resumen": "3"})"
                                               << "Planilla generada";
    }
    void wordsThePayrollGeneration()
    {
        QFETCH(QString, reply);
        QTEST(resumenGeneracion(j(reply.toStdString())), "message");
    }

    void asksBeforeDeletingByName()
    {
        QCOMPARE(preguntaEliminar(QStringLiteral("Ventas")), QStringLiteral("¿Seguro que deseas eliminar \"Ventas\"?"));
        // With no name the quotation marks go too, so the question does not show an empty pair.
        QCOMPARE(preguntaEliminar(QString()), QStringLiteral("¿Seguro que deseas eliminar?"));
    }

    // Only an empty or null name falls back to the id; a single blank still counts as a name and
    // is shown untrimmed. An id given as text is read as a number, and one that is no whole number
    // leaves nothing after the "#".
    void titlesACardByItsNameElseItsId_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("title");
        QTest::newRow("named") << R"({"id": 3, "nombre": "Ventas"})"
                               << "Ventas";
        QTest::newRow("a name of blanks is a name") << R"({"id": 3, "nombre": " "})"
                                                    << " ";
        QTest::newRow("empty name") << R"({"id": 3, "nombre": ""})"
                                    << "Departamento #3";
        QTest::newRow("no name, id as text") << R"({"id": "12"})"
                                             << "Departamento #12";
        QTest::newRow("null name, no whole id") << R"({"id": "x", "nombre": null})"
                                                << "Departamento #";
    }
    void titlesACardByItsNameElseItsId()
    {
        QFETCH(QString, record);
        // The word before the "#" is supplied by the caller and appears only in the fallback, not
        // before a real name.
        QTEST(tituloDeTarjeta(j(record.toStdString()), QStringLiteral("Departamento")), "title");
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestPersonalReglas)
#include "test_personal_reglas.moc"
