// The journal entries: the balance test and its order, the body the forms
// send, the line editor with its running totals, the create and edit forms
// over scripted replies (nothing sent when the entry does not balance, one
// request per press, a failed read saving nothing), the list's lenient
// paging and the detail's lines shown as they came.
#include "data/json_cast.h"
#include "screens/contabilidad/asiento_lineas.h"
#include "screens/contabilidad/asientos_screens.h"
#include "screens/contabilidad/fecha_texto.h"
#include "support/screen_host.h"
#include "ui/frames/detail_card.h"
#include "ui/frames/form_view.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/paged_list_view.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Null when the field is some other widget. The callers use the result at once, so the form must
// keep an AsientoLineas under "detalles".
AsientoLineas *lineasOf(ModuleFormScreen &screen)
{
    return qobject_cast<AsientoLineas *>(screen.field(QStringLiteral("detalles")));
}

QLineEdit *fechaOf(ModuleFormScreen &screen)
{
    return qobject_cast<QLineEdit *>(screen.field(QStringLiteral("fecha")));
}

// Replaces what the box holds through key presses, as a user would. The selection comes first
// because an amount box starts with "0.0"; without it the new digits would join the old text.
void type(QLineEdit *box, const QString &text)
{
    box->selectAll();
    QTest::keyClicks(box, text);
}

// A line of the editor's value.
QString linea(const char *cuenta, const char *debe, const char *haber)
{
    // The arguments go in as raw JSON, so the caller picks the kind of account: "\"7\"" gives a
    // text id and "null" gives no account. Amounts need a decimal form such as "50.0" where the
    // text is compared later.
    return QStringLiteral(R"({"cuenta_contable_id":%1,"debe":%2,"haber":%3,"descripcion":""})")
        .arg(QLatin1String(cuenta), QLatin1String(debe), QLatin1String(haber));
}

// The order matters to the tests that pick by index: 0 is account 7 and 1 is account 9. The third
// has no "codigo", to show how its label copes.
const char *const cuentasDelAsiento = R"({"data": [{"id": 7, "codigo": "1101", "nombre": "Caja"},
    {"id": 9, "codigo": "4101", "nombre": "Ventas"}, {"id": 11, "nombre": "Sin código"}],
    "meta": {"current_page": 1, "last_page": 1, "total": 3}})";

} // namespace

// Qt Test runs each private slot as a test, once per row of the _data slot with the same name, and
// calls init() before every row. Helpers therefore stay out of the slots section.
class TestAsientos : public QObject {
    Q_OBJECT
private slots:
    // Signs in once for the whole class. If this fails, Qt Test runs none of the tests.
    void initTestCase() { QVERIFY(m_host.signInAs("admin")); }
    void cleanupTestCase() { m_host.release(); }
    void init()
    {
        // Every row starts with the accounts answering well. A test that needs them to fail
        // scripts the same path again, counting on the later reply to win.
        m_host.startTest();
        m_bed.reply("GET", "/api/cuentas-contables", 200, j(cuentasDelAsiento));
    }

    // Each row expects the message of the first check that fails, or an empty text when the entry
    // passes, so rows that break two rules pin down the order of the checks.
    void checksTheLinesInOrder_data()
    {
        QTest::addColumn<QString>("lineas");
        QTest::addColumn<QString>("message");
        // Debe is 100.0005 and Haber 100.0. The gap of 0.0005 is inside the tolerance, so rounding
        // noise does not block an entry.
        QTest::addRow("within 0.001 balances")
            << "[" + linea("\"7\"", "100.0005", "0.0") + "," + linea("\"9\"", "0.0", "100.0") + "]"
            << "";
        QTest::addRow("0.002 apart does not")
            << "[" + linea("\"7\"", "100.002", "0.0") + "," + linea("\"9\"", "0.0", "100.0") + "]"
            << "El asiento no está cuadrado (Debe ≠ Haber)";
        QTest::addRow("no lines") << "[]"
                                  << "Agrega al menos un detalle";
        // Both sides total 50, so only the missing account can stop this entry.
        QTest::addRow("a line without an account, though balanced")
            << "[" + linea("\"7\"", "50.0", "0.0") + "," + linea("null", "0.0", "50.0") + "]"
            << "Selecciona una cuenta en cada línea";
        QTest::addRow("an empty account text") << "[" + linea("\"\"", "50.0", "50.0") + "]"
                                               << "Selecciona una cuenta en cada línea";
        // Debe totals 100 and Haber 0, so the entry is unbalanced as well. The message shows that
        // the check for totals above 0 comes before the balance.
        QTest::addRow("only debits, balanced or not")
            << "[" + linea("\"7\"", "50.0", "0.0") + "," + linea("\"9\"", "50.0", "0.0") + "]"
            << "Debe y Haber deben ser mayores a 0";
        // The rules look at the totals of the entry, not at each line: 25.5 on both sides of a
        // single line is enough.
        QTest::addRow("one line carrying both sides") << "[" + linea("\"7\"", "25.5", "25.5") + "]"
                                                      << "";
        // Debe is 80 and Haber is -10 + 80 = 70. Both totals pass the check above 0, and the
        // balance then fails by 10.
        QTest::addRow("a negative amount, totals above 0")
            << "[" + linea("\"7\"", "80.0", "-10.0") + "," + linea("\"9\"", "0.0", "80.0") + "]"
            << "El asiento no está cuadrado (Debe ≠ Haber)";
    }
    void checksTheLinesInOrder()
    {
        QFETCH(QString, lineas);
        // The row's text must be valid JSON, since the parsed result is used without a check.
        QTEST(asientos::verificar(*parseJson(lineas.toUtf8())), "message");
    }

    void buildsTheBody_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("lineas");
        QTest::addColumn<QString>("body");
        // The first line carries id 3, yet the expected body has none: a new entry drops it. The
        // description of two spaces trims to nothing and its key goes, while " cobro " is sent as
        // "cobro".
        QTest::addRow("amounts as decimals, ids as integers, a blank description left out")
            << false
            << R"([{"id":3,"cuenta_contable_id":"7","debe":50.0,"haber":0.0,"descripcion":"  "},)"
               R"({"cuenta_contable_id":"9","debe":0.0,"haber":50.0,"descripcion":" cobro "}])"
            << R"({"fecha":"16/12/2026","descripcion":"Venta","tipo":"Ajuste","detalles":[)"
               R"({"cuenta_contable_id":7,"debe":50.0,"haber":0.0},)"
               R"({"cuenta_contable_id":9,"debe":0.0,"haber":50.0,"descripcion":"cobro"}]})";
        // Only the line that has an id sends one. The account "x" cannot become an integer, and
        // the line is still sent with null rather than dropped.
        QTest::addRow("the edit form sends a stored line's id; an unreadable account goes as null")
            << true
            << R"([{"id":3,"cuenta_contable_id":"7","debe":50.0,"haber":0.0,"descripcion":""},)"
               R"({"cuenta_contable_id":"x","debe":0.0,"haber":50.0,"descripcion":""}])"
            << R"({"fecha":"16/12/2026","descripcion":"Venta","tipo":"Ajuste","detalles":[)"
               R"({"id":3,"cuenta_contable_id":7,"debe":50.0,"haber":0.0},)"
               R"({"cuenta_contable_id":null,"debe":0.0,"haber":50.0}]})";
    }
    void buildsTheBody()
    {
        QFETCH(bool, edit);
        QFETCH(QString, lineas);
        ModuleValues values;
        values.set(QStringLiteral("fecha"), QStringLiteral(" 16/12/2026 ")); // sent as typed, trimmed
        values.set(QStringLiteral("descripcion"), QStringLiteral(" Venta\n"));
        values.set(QStringLiteral("tipo"), QStringLiteral("Ajuste"));
        // The editor's value travels as one JSON text inside the form's values, and cuerpo() has
        // to parse it again.
        values.set(QStringLiteral("detalles"), lineas);
        // The comparison is on the dumped text, so the order of the keys and the ".0" of whole
        // amounts count too.
        QTEST(QString::fromUtf8(dumpJson(asientos::cuerpo(values, edit))), "body");
    }

    void readsAStoredEntry_data()
    {
        QTest::addColumn<QString>("asiento");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("lineas");
        // Amounts may come as numbers or as text: 150 becomes 150.0 and "0" becomes 0.0. The
        // account id turns into text, the form the editor keeps, and "manual" is matched to
        // "Manual".
        QTest::addRow("the account inside \"cuenta\", a type in lower case")
            << R"({"tipo": "manual", "detalles": [{"id": 4, "cuenta": {"id": 7}, "debe": 150, "haber": "0"}]})"
            << "Manual"
            << R"([{"id":4,"cuenta_contable_id":"7","debe":150.0,"haber":0.0,"descripcion":""}])";
        // This line has no "id" and no "debe". The id stays out of the result, so the line would
        // count as new, while the amount becomes 0.0.
        QTest::addRow("\"cuenta_id\" as the last resort, a known type")
            << R"({"tipo": "Cierre", "detalles": [{"cuenta_id": 9, "haber": 2, "descripcion": "x"}]})"
            << "Cierre"
            << R"([{"cuenta_contable_id":"9","debe":0.0,"haber":2.0,"descripcion":"x"}])";
        // An entry without "detalles" still gives the editor one blank line to fill in, and an
        // empty type falls back to "Manual".
        QTest::addRow("no lines: one empty line, an empty type")
            << R"({"tipo": ""})"
            << "Manual"
            << R"([{"cuenta_contable_id":null,"debe":0.0,"haber":0.0,"descripcion":""}])";
    }
    void readsAStoredEntry()
    {
        QFETCH(QString, asiento);
        const Json record = *parseJson(asiento.toUtf8());
        QTEST(asientos::tipoDe(record), "tipo");
        QTEST(asientos::lineasDe(record), "lineas");
    }

    void editsLinesWithRunningTotals()
    {
        AsientoLineas lineas;
        // The choices are built straight from the scripted text, so this test needs no request and
        // no waiting.
        lineas.setCuentas(asientos::cuentaChoices(Json { { "cuentas", j(cuentasDelAsiento)["data"] } }));
        lineas.agregar()->click();
        lineas.agregar()->click();
        lineas.agregar()->click();
        // One item per account and no placeholder: a line with nothing chosen is told by its
        // missing selection, not by a first empty item.
        QCOMPARE(lineas.cuenta(0)->count(), 3);
        QCOMPARE(lineas.cuenta(0)->itemText(0), QStringLiteral("1101 - Caja"));
        // A missing code leaves its half of the label empty but keeps the separator.
        QCOMPARE(lineas.cuenta(0)->itemText(2), QStringLiteral(" - Sin código"));
        QCOMPARE(lineas.debe(0)->text(), QStringLiteral("0.0"));
        QCOMPARE(lineas.totales()->text(), QStringLiteral("Debe: 0.00 | Haber: 0.00"));

        type(lineas.debe(0), QStringLiteral("1500.10"));
        type(lineas.haber(1), QStringLiteral("1000"));
        type(lineas.haber(2), QStringLiteral("500.1"));
        type(lineas.debe(2), QStringLiteral("1,5")); // a decimal comma counts 0
        // Haber adds 1000 and 500.1. The "1,5" typed in Debe adds nothing, so both sides show
        // 1500.10.
        QCOMPARE(lineas.totales()->text(), QStringLiteral("Debe: 1500.10 | Haber: 1500.10"));
        lineas.cuenta(1)->setCurrentIndex(1);
        lineas.descripcion(1)->setText(QStringLiteral("cobro"));

        // The first goes; the others keep their own account, amounts and description.
        lineas.quitar(0)->click();
        QCOMPARE(lineas.count(), 2);
        QCOMPARE(lineas.cuenta(0)->currentText(), QStringLiteral("4101 - Ventas"));
        QCOMPARE(lineas.descripcion(0)->text(), QStringLiteral("cobro"));
        // The 1500.10 of Debe left with the first line. What remains there is the "1,5", which
        // counts 0.
        QCOMPARE(lineas.totales()->text(), QStringLiteral("Debe: 0.00 | Haber: 1500.10"));
        // The value holds what was counted, not what was typed: "1,5" is written as 0.0. A line
        // with no choice gives null, which verificar() refuses later.
        QCOMPARE(lineas.lineas(),
            QStringLiteral(R"([{"cuenta_contable_id":"9","debe":0.0,"haber":1000.0,"descripcion":"cobro"},)"
                           R"({"cuenta_contable_id":null,"debe":0.0,"haber":500.1,"descripcion":""}])"));

        // A stored account outside the list shows nothing but stays in the line.
        lineas.setLineas(QStringLiteral(R"([{"cuenta_contable_id":"42","debe":3.0,"haber":0.0}])"));
        QCOMPARE(lineas.cuenta(0)->currentIndex(), -1);
        QCOMPARE(lineas.debe(0)->text(), QStringLiteral("3.0"));
        QVERIFY(lineas.lineas().contains(QStringLiteral(R"("cuenta_contable_id":"42")")));
        // Even the last line can be removed. The editor then gives an empty list, and it is
        // verificar() that asks for at least one line.
        lineas.quitar(0)->click();
        QCOMPARE(lineas.lineas(), QStringLiteral("[]"));
    }

    void createsOnlyABalancedEntry()
    {
        m_bed.reply("POST", "/api/asientos/store", 201, j(R"({"message": "Registro creado", "data": {"id": 5}})"));
        CrearAsientoScreen screen(services(), m_host.nav());
        QVERIFY(!fechaOf(screen)->text().isEmpty()); // today
        AsientoLineas *lineas = lineasOf(screen);
        QCOMPARE(lineas->count(), 1);
        // The accounts arrive after the form is built. Choosing by index before they are in would
        // select nothing.
        QTRY_COMPARE(lineas->cuenta(0)->count(), 3);
        QCOMPARE(
            qobject_cast<QComboBox *>(screen.field(QStringLiteral("tipo")))->currentText(), QStringLiteral("Manual"));

        // A date of blanks counts as missing. This error is shown on the field itself, while the
        // balance error further down comes as a toast.
        fechaOf(screen)->setText(QStringLiteral("  "));
        screen.form()->saveAction()->trigger();
        QCOMPARE(screen.form()->errorOf(QStringLiteral("fecha")), QStringLiteral("Requerido"));

        fechaOf(screen)->setText(QStringLiteral("2026-12-16"));
        lineas->cuenta(0)->setCurrentIndex(0);
        // 100.002 against 100 is 0.002 apart, just beyond the tolerance. Retyping it as 100.0005
        // below makes the same entry pass.
        type(lineas->debe(0), QStringLiteral("100.002"));
        lineas->agregar()->click();
        lineas->cuenta(1)->setCurrentIndex(1);
        type(lineas->haber(1), QStringLiteral("100"));
        screen.form()->saveAction()->trigger();
        QTRY_VERIFY(ToastService::current());
        QCOMPARE(ToastService::current()->text, QStringLiteral("El asiento no está cuadrado (Debe ≠ Haber)"));

        type(lineas->debe(0), QStringLiteral("100.0005"));
        // Two presses in a row, with no return to the event loop between them, so the second finds
        // the first request still pending.
        screen.form()->saveAction()->trigger();
        screen.form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/asientos/store"));
        // The toast about the balance may still be showing, so this waits for the text to change
        // and not merely for a toast to exist.
        QTRY_COMPARE(ToastService::current()->text, QStringLiteral("Asiento creado"));
        // The count covers the whole test: the blank date and the unbalanced entry sent nothing,
        // and the double press sent one request.
        QCOMPARE(m_bed.requestsTo("POST", "/api/asientos/store"), 1);
        // The empty description of the entry is sent as "", while an empty one on a line is left
        // out.
        QCOMPARE(m_bed.lastTo("POST", "/api/asientos/store").body,
            std::string(R"({"fecha":"2026-12-16","descripcion":"","tipo":"Manual","detalles":[)"
                        R"({"cuenta_contable_id":7,"debe":100.0005,"haber":0.0},)"
                        R"({"cuenta_contable_id":9,"debe":0.0,"haber":100.0}]})"));
        // One move for the two presses, and a replace, so the finished form is not left behind in
        // the history.
        QCOMPARE(m_host.moves->moves.size(), 1);
        QVERIFY(m_host.moves->moves.first().startsWith(QStringLiteral("replace /asientos")));
    }

    void tellsARefusalAndAFailedAccountLoad()
    {
        // Both spellings of the accounts path fail, so the load cannot succeed through either of
        // them.
        m_bed.reply("GET", "/api/cuentas-contables", 500, j(R"({"message": "caído"})"));
        m_bed.reply("GET", "/api/cuentas_contables", 500, j(R"({"message": "caído"})"));
        m_bed.reply("POST", "/api/asientos/store", 422, j(R"({"message": "El periodo está cerrado."})"));
        CrearAsientoScreen screen(services(), m_host.nav());
        QTRY_VERIFY(ToastService::current());
        QVERIFY(ToastService::current()->text.startsWith(QStringLiteral("Error cargando cuentas: ")));
        AsientoLineas *lineas = lineasOf(screen);
        QCOMPARE(lineas->cuenta(0)->count(), 0); // usable, nothing to choose
        // With no accounts to choose from, the line is set directly. Account "7" stays in it
        // though the list is empty, and 10.0 on both sides passes every check, so the request goes
        // out.
        lineas->setLineas(QStringLiteral("[") + linea("\"7\"", "10.0", "10.0") + "]");
        // The toast of the failed load has to go first, or the wait below would be met by it
        // instead of by the refusal.
        ToastService::dismiss();
        screen.form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/asientos/store"));
        QTRY_VERIFY(ToastService::current());
        QCOMPARE(ToastService::current()->text, QStringLiteral("Error al crear: El periodo está cerrado."));
        // After a refusal the form stays open with its line, so the user can correct it and save
        // again.
        QCOMPARE(lineas->count(), 1);
        QVERIFY(m_host.moves->moves.isEmpty());
    }

    void editsAStoredEntry_data()
    {
        QTest::addColumn<QString>("reply");
        // The two lines name their account in different ways, nested in "cuenta" and as a plain
        // id, and the date carries a time that must come back unchanged.
        const char *entry = R"({"id": 8, "fecha": "2026-12-01 00:00:00", "descripcion": "Cierre de mes",
            "tipo": "manual", "detalles": [{"id": 31, "cuenta": {"id": 7}, "debe": 150, "haber": 0},
            {"id": 32, "cuenta_contable_id": 9, "debe": 0, "haber": 150, "descripcion": "ventas"}]})";
        QTest::addRow("the entry itself") << QString::fromLatin1(entry);
        QTest::addRow("wrapped in data") << QStringLiteral(R"({"data": %1})").arg(QString::fromLatin1(entry));
    }
    void editsAStoredEntry()
    {
        QFETCH(QString, reply);
        // The replies are scripted before the screen exists, because the screen starts its load
        // without being asked.
        m_bed.reply("GET", "/api/asientos/8", 200, j(reply.toStdString()));
        m_bed.reply("POST", "/api/asientos/update/8", 200, j(R"({"message": "ok"})"));
        EditarAsientoScreen screen(services(), 8, m_host.nav());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(fechaOf(screen)->text(), QStringLiteral("2026-12-01 00:00:00"));
        QCOMPARE(
            qobject_cast<QComboBox *>(screen.field(QStringLiteral("tipo")))->currentText(), QStringLiteral("Manual"));
        AsientoLineas *lineas = lineasOf(screen);
        QCOMPARE(lineas->count(), 2);
        // Read without waiting: the content state has to mean that both the entry and the accounts
        // are in.
        QCOMPARE(lineas->cuenta(0)->currentText(), QStringLiteral("1101 - Caja"));
        QCOMPARE(lineas->debe(0)->text(), QStringLiteral("150.0"));
        QCOMPARE(lineas->totales()->text(), QStringLiteral("Debe: 150.00 | Haber: 150.00"));
        // Filling the form changes "manual" to "Manual" and 150 to 150.0. Neither may count as an
        // edit by the user.
        QVERIFY(!screen.form()->hasChanges());
        screen.form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/asientos/update/8"));
        // Ids 31 and 32 go back with their lines, so the update names the stored ones. The first
        // line had no description and sends none.
        QCOMPARE(m_bed.lastTo("POST", "/api/asientos/update/8").body,
            std::string(R"({"fecha":"2026-12-01 00:00:00","descripcion":"Cierre de mes","tipo":"Manual",)"
                        R"("detalles":[{"id":31,"cuenta_contable_id":7,"debe":150.0,"haber":0.0},)"
                        R"({"id":32,"cuenta_contable_id":9,"debe":0.0,"haber":150.0,"descripcion":"ventas"}]})"));
        QTRY_COMPARE(ToastService::current()->text, QStringLiteral("Asiento actualizado"));
    }

    void aFailedReadSavesNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reply");
        QTest::addRow("the entry fails") << "/api/asientos/8" << 500 << R"({"message": "caído"})";
        // A stored amount that cannot be read fails the whole load. Showing it as 0 would let a
        // save overwrite the real figure; only text typed in the editor counts as 0.
        QTest::addRow("an amount that is no number")
            << "/api/asientos/8" << 200 << R"({"id": 8, "fecha": "2026-12-01", "detalles": [{"debe": "mil"}]})";
        QTest::addRow("the accounts fail") << "/api/cuentas-contables" << 500 << R"({"message": "caído"})";
    }
    void aFailedReadSavesNothing()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, reply);
        // A good entry goes in first, then the row's reply takes over its own path. In the
        // accounts row the entry therefore still loads well and the accounts alone cause the
        // failure.
        m_bed.reply("GET", "/api/asientos/8", 200, j(R"({"id": 8, "fecha": "2026-12-01"})"));
        m_bed.reply("GET", path.toStdString(), status, j(reply.toStdString()));
        if (path.contains(QLatin1String("cuentas")))
            m_bed.reply("GET", "/api/cuentas_contables", status, j(reply.toStdString()));
        EditarAsientoScreen screen(services(), 8, m_host.nav());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Failed);
        QVERIFY(screen.stack()->failureMessage().startsWith(QStringLiteral("Error al cargar: ")));
        QVERIFY(!screen.form()->saveAction()->isEnabled());
        // Triggering a disabled action does nothing in Qt, so the count below confirms that no
        // save gets out this way.
        screen.form()->saveAction()->trigger();
        QCOMPARE(m_bed.requestsTo("POST", "/api/asientos/update/8"), 0);
    }

    void listsWithLenientPaging()
    {
        // This reply has no "meta", its first id is text and its second entry has little more than
        // a date. None of that may stop the list from showing.
        m_bed.reply("GET", "/api/asientos", 200,
            j(R"({"data": [{"id": "12", "fecha": "2026-12-01", "descripcion": "", "tipo": "Manual",
                "estado": "registrado", "usuario": {"nombre": "Ana"}}, {"fecha": "2026-12-02"}]})"));
        AsientosScreen screen(services(), m_bed.session.get(), m_host.nav());
        QTRY_COMPARE(screen.list()->model()->rowCount(), 2);
        // With no search text the "busqueda" parameter is left out, not sent empty.
        QCOMPARE(m_bed.last().rawQuery, std::string("page=1&per_page=50"));
        const JsonTableModel *model = screen.list()->model();
        QCOMPARE(model->text(0, 0), QStringLiteral("12"));
        // An empty description shows the same dash as a missing value.
        QCOMPARE(model->text(0, 2), QStringLiteral("-"));
        QCOMPARE(model->text(0, 5), QStringLiteral("Ana"));
        QCOMPARE(model->text(1, 0), QStringLiteral("-"));
        QCOMPARE(model->text(1, 5), QStringLiteral("-"));
        // The total comes from "meta" alone. Without it the label says 0, though two rows are
        // shown, and the paging falls back to a single page with both buttons off.
        QCOMPARE(screen.list()->totalLabel()->text(), QStringLiteral("Total: 0 asientos"));
        QCOMPARE(screen.list()->pageLabel()->text(), QStringLiteral("1 / 1"));
        QVERIFY(!screen.list()->previousButton()->isEnabled() && !screen.list()->nextButton()->isEnabled());

        // The paging numbers come as text here and must be read as numbers.
        m_bed.reply("GET", "/api/asientos", 200,
            j(R"({"data": [{"id": 3}], "meta": {"current_page": "2", "last_page": "4", "total": "151"}})"));
        screen.list()->searchField()->setText(QStringLiteral(" cierre "));
        // Changing the text is enough to search, with no key or button. The 2 is there because the
        // list was already asked once on opening.
        QVERIFY(m_bed.waitForSettled("GET", "/api/asientos", 2));
        // The search text is trimmed, and a new search asks for page 1.
        QCOMPARE(m_bed.last().rawQuery, std::string("page=1&per_page=50&busqueda=cierre"));
        QTRY_COMPARE(screen.list()->totalLabel()->text(), QStringLiteral("Total: 151 asientos"));
        // The label follows the page the reply reports, 2, and not the page 1 that was asked for.
        QCOMPARE(screen.list()->pageLabel()->text(), QStringLiteral("2 / 4"));
    }

    void showsTheLinesAsTheyCame_data()
    {
        QTest::addColumn<QString>("reply");
        // The amounts mix numbers and text, the second line lacks "haber" and the third is not an
        // object at all.
        const char *entry = R"({"id": 8, "fecha": "2026-12-01", "tipo": "Manual", "detalles": [
            {"cuenta": {"nombre": "Caja"}, "debe": 1500, "haber": "0.00"},
            {"cuenta_contable_id": 9, "debe": "1500.00", "descripcion": "ventas"}, "roto"]})";
        QTest::addRow("the entry itself") << QString::fromLatin1(entry);
        QTest::addRow("wrapped in data") << QStringLiteral(R"({"data": %1})").arg(QString::fromLatin1(entry));
    }
    void showsTheLinesAsTheyCame()
    {
        QFETCH(QString, reply);
        m_bed.reply("GET", "/api/asientos/8", 200, j(reply.toStdString()));
        VerAsientoScreen screen(services(), m_bed.session.get(), 8, m_host.nav());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        auto *table = screen.below()->findChild<QTableWidget *>(QStringLiteral("detallesTable"));
        QVERIFY(table);
        // The unreadable "roto" still takes a row, so the table shows as many lines as the entry
        // holds.
        QCOMPARE(table->rowCount(), 3);
        // The account shows its name, else its id, else a dash. Amounts are not reformatted: 1500
        // and "1500.00" keep their own look, and a missing one shows "0".
        const QList<QStringList> rows = {
            { "Caja", "1500", "0.00", "-" },
            { "9", "1500.00", "0", "ventas" },
            { "-", "0", "0", "-" },
        };
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < 4; ++c)
                QCOMPARE(table->item(r, c)->text(), rows[r][c]);
        }
    }

private:
    // Each screen gets its own services object, all of them over the test bed's one client, so the
    // scripted replies and the request counts cover every screen.
    std::shared_ptr<AsientosServicios> services() { return std::make_shared<AsientosServicios>(m_bed.client); }
    ScreenHost m_host;
    // A shorthand into m_host. It must stay declared after it, since members are initialised in
    // the order of their declaration.
    Testbed &m_bed = m_host.bed;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestAsientos)
#include "test_asientos.moc"
