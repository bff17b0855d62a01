// Periods and stored balances: the whole-year proposal, the bodies sent as
// typed, the "datos" JSON check and its indented form, and the edit forms
// filling from a record wrapped in "data" or not.
#include "data/json_cast.h"
#include "form_fields.h"
#include "screens/contabilidad/balances_screens.h"
#include "screens/contabilidad/periodos_contables_screens.h"
#include "services/balances_service.h"
#include "services/periodos_contables_service.h"
#include "support/screen_host.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

// Checks the accounting period and balance screens from both ends: the functions that propose
// dates and read or indent JSON are called directly with data rows, and the screens are filled,
// saved and compared with the exact body that was sent. Dates are treated as plain text
// throughout, so what is typed or stored goes back without being converted, apart from blanks at
// its ends. Balance data is the opposite: it is parsed before sending, and text that is not JSON
// stops the save. The tests share one signed-in host and register their replies before building
// the screen that asks for them.
class TestPeriodosBalances : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_host.signInAs("admin")); }
    void cleanupTestCase() { m_host.release(); }
    void init() { m_host.startTest(); }

    void proposesTheWholeYear_data()
    {
        QTest::addColumn<QDate>("today");
        // The first and last day of the year are the cases where a slip of one day would land in
        // another year.
        QTest::addRow("1 January") << QDate(2026, 1, 1);
        QTest::addRow("mid-year") << QDate(2026, 6, 15);
        QTest::addRow("31 December") << QDate(2026, 12, 31);
    }
    void proposesTheWholeYear()
    {
        QFETCH(QDate, today);
        // The pair holds text in year-month-day form, ready for the fields, not QDate values.
        const auto [first, last] = periodos_contables::anioDe(today);
        QCOMPARE(first, QStringLiteral("2026-01-01"));
        QCOMPARE(last, QStringLiteral("2026-12-31"));
    }

    // The list's "Nuevo" at the right of its row; each date beside its
    // labelled calendar button, which writes the picked day.
    void placesTheCommandsAsTheyAreNamed()
    {
        m_bed.reply("GET", "/api/periodos-contables", 200, j(R"({"data": [], "meta": {"total": 0}})"));
        PeriodosContablesScreen list(periodos(), m_bed.session.get(), m_host.nav());
        list.resize(1000, 600);
        list.show();
        // Positions are only meaningful once the window is on screen and its layouts have run, so
        // each window is waited for before it is measured.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        auto *nuevo = list.findChild<QToolButton *>(QStringLiteral("agregarButton"));
        QVERIFY(nuevo);
        QCOMPARE(nuevo->text(), QStringLiteral("Nuevo"));
        QWidget *row = nuevo->parentWidget();
        // Both edges are in the parent's coordinates and exclude the last pixel in the same way: a
        // button 80 wide at x 920 has right() 999, as does the contents of a row 1000 wide without
        // margins.
        QTRY_COMPARE(nuevo->geometry().right(), row->contentsRect().right());

        CrearPeriodoContableScreen form(periodos(), m_host.nav());
        form.resize(800, 600);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        for (const auto &[key, text] : { std::pair { "fecha_inicio", "Inicio" }, std::pair { "fecha_fin", "Fin" } }) {
            // Both buttons have the same object name, so the search starts from the date's own
            // field and not from the form.
            auto *button = form.field(QString::fromLatin1(key))->findChild<QToolButton *>(QStringLiteral("fechaBoton"));
            QVERIFY(button);
            QCOMPARE(button->text(), QString::fromLatin1(text));
            QVERIFY(!button->icon().isNull());
            QVERIFY(button->isVisible());
        }
        auto *inicio = form.field(QStringLiteral("fecha_inicio"))->findChild<QToolButton *>();
        auto *fin = form.field(QStringLiteral("fecha_fin"))->findChild<QToolButton *>();
        // "Inicio" is a longer label than "Fin", so equal widths do not come from the text alone.
        QCOMPARE(inicio->width(), fin->width()); // the two fields line up
        QCOMPARE(lineOf(form, "fecha_inicio")->width(), lineOf(form, "fecha_fin")->width());

        // The click has to return with the picker still open; if it blocked until the dialog
        // closed, nothing below could choose a day.
        inicio->click();
        QDialog *picker = nullptr;
        // The lookup sits inside the retried condition because the dialog may not exist on the
        // first attempt.
        QTRY_VERIFY((picker = form.findChild<QDialog *>()) != nullptr && picker->isVisible());
        auto *calendar = picker->findChild<QCalendarWidget *>();
        QVERIFY(calendar);
        calendar->setSelectedDate(QDate(2026, 3, 15));
        picker->accept();
        // The picked day is written as year-month-day, whatever format the calendar itself
        // displays.
        QTRY_COMPARE(lineOf(form, "fecha_inicio")->text(), QStringLiteral("2026-03-15"));
    }

    void savesAPeriodAsTyped_data()
    {
        QTest::addColumn<QString>("reply");
        // The record has no "estado", and its start carries a time while its end does not.
        const char *periodo = R"({"id": 4, "fecha_inicio": "2026-01-01 00:00:00", "fecha_fin": "2026-12-31"})";
        QTest::addRow("the record itself, no state") << QString::fromLatin1(periodo);
        QTest::addRow("wrapped in data") << QStringLiteral(R"({"data": %1})").arg(QString::fromLatin1(periodo));
    }
    void savesAPeriodAsTyped()
    {
        QFETCH(QString, reply);
        m_bed.reply("GET", "/api/periodos-contables/4", 200, j(reply.toStdString()));
        m_bed.reply("POST", "/api/periodos-contables/update/4", 200, j(R"({"data": {"id": 4}})"));
        EditarPeriodoContableScreen screen(periodos(), 4, m_host.nav());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        // The time is kept: cutting it off here would change the stored value on a save that never
        // touched the field.
        QCOMPARE(lineOf(screen, "fecha_inicio")->text(), QStringLiteral("2026-01-01 00:00:00"));
        // With no state in the record the box falls back to "Abierto", and the save sends that
        // choice as if it had been stored.
        QCOMPARE(qobject_cast<QComboBox *>(screen.field(QStringLiteral("estado")))->currentText(),
            QStringLiteral("Abierto"));
        // The end before the start, in another form: sent as typed.
        lineOf(screen, "fecha_fin")->setText(QStringLiteral(" 31/12/2025 "));
        screen.form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/periodos-contables/update/4"));
        QCOMPARE(m_bed.lastTo("POST", "/api/periodos-contables/update/4").body,
            std::string(R"({"fecha_inicio":"2026-01-01 00:00:00","fecha_fin":"31/12/2025","estado":"Abierto"})"));
        QTRY_COMPARE(ToastService::current()->text, QStringLiteral("Período actualizado"));
    }

    void readsTheDataAsJson_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent"); // empty: refused
        // Nothing typed is read as an empty object, so a balance can be saved without data.
        QTest::addRow("blank: an empty object") << "   "
                                                << "{}";
        QTest::addRow("a list") << "[1, 2]"
                                << "[1,2]";
        // The top level may be any JSON value, not just an object or a list.
        QTest::addRow("a number") << " 5 "
                                  << "5";
        QTest::addRow("a text") << "\"abc\""
                                << "\"abc\"";
        // A typed null is accepted and sent as null, while indentsTheData() shows a stored null as
        // {}.
        QTest::addRow("null") << "null"
                              << "null";
        // Reading is strict: bare keys and trailing commas, which looser readers let through, are
        // refused.
        QTest::addRow("a key without quotes") << "{a: 1}"
                                              << "";
        QTest::addRow("a trailing comma") << "[1, 2,]"
                                          << "";
        QTest::addRow("plain words") << "abc"
                                     << "";
    }
    void readsTheDataAsJson()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        const std::optional<Json> datos = balances::datos(typed);
        // A refusal becomes an empty text to match the column. A typed null does not fall into
        // that case, because the optional then holds a value.
        QCOMPARE(datos ? QString::fromUtf8(dumpJson(*datos)) : QString(), sent);
    }

    void indentsTheData_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // Each level is indented by two spaces, and an empty list stays on one line as [].
        QTest::addRow("nested") << R"({"activos": {"caja": 1500.5}, "notas": []})"
                                << "{\n  \"activos\": {\n    \"caja\": 1500.5\n  },\n  \"notas\": []\n}";
        QTest::addRow("null") << "null"
                              << "{}";
        // A string that itself contains JSON is not opened up; shown without its quotes, it would
        // be saved back as an object.
        QTest::addRow("a text stays a quoted text") << "\"{\\\"a\\\": 1}\""
                                                    << "\"{\\\"a\\\": 1}\"";
    }
    void indentsTheData()
    {
        QFETCH(QString, stored);
        QTEST(balances::sangrado(*parseJson(stored.toUtf8())), "shown");
    }

    void refusesInvalidDataBeforeSending()
    {
        m_bed.reply("POST", "/api/balances/store", 201, j(R"({"data": {"id": 9}})"));
        CrearBalanceScreen screen(balancesService(), m_host.nav());
        auto *datos = qobject_cast<QPlainTextEdit *>(screen.field(QStringLiteral("datos")));
        QCOMPARE(datos->toPlainText(), QStringLiteral("{}"));
        // The proposed date depends on the day the test runs, so only its length is checked: ten
        // characters, as in 2026-01-01.
        QCOMPARE(lineOf(screen, "fecha")->text().size(), 10);
        lineOf(screen, "tipo")->setText(QStringLiteral(" General "));
        // A date in another form is no obstacle: it appears unchanged in the body below.
        lineOf(screen, "fecha")->setText(QStringLiteral("31/05/2024"));
        datos->setPlainText(QStringLiteral("{a: 1}"));
        screen.form()->saveAction()->trigger();
        QTRY_VERIFY(ToastService::current());
        QCOMPARE(ToastService::current()->text, QStringLiteral("JSON inválido en \"datos\""));
        QCOMPARE(m_bed.requestsTo("POST", "/api/balances/store"), 0);
        // The refused text stays in the editor so that it can be corrected.
        QCOMPARE(datos->toPlainText(), QStringLiteral("{a: 1}"));

        // The data travels as a nested object, not as a string, so the blank typed inside [1, 2]
        // is gone from the body.
        datos->setPlainText(QStringLiteral("{\"activos\": [1, 2]}"));
        screen.form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/balances/store"));
        QCOMPARE(m_bed.lastTo("POST", "/api/balances/store").body,
            std::string(R"({"tipo":"General","fecha":"31/05/2024","datos":{"activos":[1,2]}})"));
        // Retried because the toast about the invalid JSON may still be showing when the reply
        // arrives.
        QTRY_COMPARE(ToastService::current()->text, QStringLiteral("Balance creado"));
    }

    void editsAStoredText()
    {
        // Data stored as a JSON text shows quoted and goes back as that text.
        m_bed.reply("GET", "/api/balances/9", 200,
            j(R"({"data": {"id": 9, "tipo": "General", "fecha": "2026-05-31T00:00:00Z", "datos": "resumen"}})"));
        m_bed.reply("POST", "/api/balances/update/9", 200, j(R"({"data": {"id": 9}})"));
        EditarBalanceScreen screen(balancesService(), 9, m_host.nav());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(lineOf(screen, "fecha")->text(), QStringLiteral("2026-05-31T00:00:00Z"));
        QCOMPARE(qobject_cast<QPlainTextEdit *>(screen.field(QStringLiteral("datos")))->toPlainText(),
            QStringLiteral("\"resumen\""));
        // Saved without any change. The quotes in the editor are what make this work: a bare
        // resumen is not JSON and would be refused.
        screen.form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/balances/update/9"));
        QCOMPARE(m_bed.lastTo("POST", "/api/balances/update/9").body,
            std::string(R"({"tipo":"General","fecha":"2026-05-31T00:00:00Z","datos":"resumen"})"));
    }

private:
    std::shared_ptr<PeriodosContablesService> periodos()
    {
        return std::make_shared<PeriodosContablesService>(m_bed.client);
    }
    // Like periodos(), gives each screen its own service over the one client whose requests the
    // tests inspect.
    std::shared_ptr<BalancesService> balancesService() { return std::make_shared<BalancesService>(m_bed.client); }
    ScreenHost m_host;
    // Bound to a member of m_host, which therefore has to be declared first.
    Testbed &m_bed = m_host.bed;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestPeriodosBalances)
#include "test_periodos_balances.moc"
