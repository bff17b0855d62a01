// The chart of accounts: the active-flag reading (also the taxes'), the level check and the body
// (no parent or currency key when none is chosen), the forms over scripted
// replies, and the list answering under "/cuentas_contables" once the
// hyphenated path is not found.
#include "data/json_cast.h"
#include "form_fields.h"
#include "screens/contabilidad/contabilidad_comun.h"
#include "screens/contabilidad/cuentas_contables_screens.h"
#include "support/screen_host.h"
#include "ui/frames/detail_card.h"
#include "ui/frames/form_view.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/paged_list_view.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

// Gives null when the key has no field or the field is not a combo box, so a wrong key shows up at
// the first use.
QComboBox *comboOf(ModuleFormScreen &screen, const char *key)
{
    return qobject_cast<QComboBox *>(screen.field(QString::fromLatin1(key)));
}

// Two accounts for the parent list. The ids differ from the positions, 7 being the second entry,
// so mixing up an index and an id would show.
const char *const cuentas = R"({"data": [{"id": 1, "codigo": "1", "nombre": "Activo"},
    {"id": 7, "codigo": "1101", "nombre": "Caja"}], "meta": {"current_page": 1, "last_page": 1, "total": 2}})";

} // namespace

// The tests go from the plain functions, checked on values alone, to the create, edit and list
// screens over scripted replies. All of them share the sign-in made once in initTestCase and the
// replies set again in init.
class TestCuentasContables : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_host.signInAs("admin")); }
    void cleanupTestCase() { m_host.release(); }
    // Runs before every test and data row. The replies come after startTest(), and a test may
    // script the same path again to replace one, as fallsBackToTheUnderscoredPath does with its
    // 404.
    void init()
    {
        m_host.startTest();
        m_bed.reply("GET", "/api/cuentas-contables", 200, j(cuentas));
        // The currencies come as a bare array, while the accounts are wrapped in "data"; the form
        // must read both shapes. The second currency has no name, so its code has to stand in.
        m_bed.reply("GET", "/api/monedas", 200, j(R"([{"id": 2, "nombre": "Lempira"}, {"id": 3, "codigo": "USD"}])"));
    }

    void readsTheActiveFlag_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("activa");
        QTest::addRow("true") << R"({"activa": true})" << true;
        QTest::addRow("false") << R"({"activa": false})" << false;
        QTest::addRow("1") << R"({"activa": 1})" << true;
        QTest::addRow("0") << R"({"activa": 0})" << false;
        QTest::addRow("text 1") << R"({"activa": "1"})" << true;
        QTest::addRow("text true") << R"({"activa": "true"})" << true;
        QTest::addRow("text TRUE") << R"({"activa": "TRUE"})" << true;
        QTest::addRow("text 0") << R"({"activa": "0"})" << false;
        QTest::addRow("text false") << R"({"activa": "false"})" << false;
        // Missing and null both mean that nothing was said, and the account counts as active.
        QTest::addRow("missing keeps the default") << R"({})" << true;
        QTest::addRow("null keeps the default") << R"({"activa": null})" << true;
        // A value that is present but not recognised counts as inactive, the opposite of the
        // default for a missing one.
        QTest::addRow("another word") << R"({"activa": "quizás"})" << false;
    }
    void readsTheActiveFlag()
    {
        QFETCH(QString, record);
        // The parse result is dereferenced unchecked, so each record in the table must be valid
        // JSON.
        QTEST(contabilidad::activo(valueAt(*parseJson(record.toUtf8()), "activa")), "activa");
    }

    void checksTheLevelAndBuildsTheBody_data()
    {
        QTest::addColumn<QString>("nivel");
        QTest::addColumn<QString>("padre");
        QTest::addColumn<QString>("moneda");
        QTest::addColumn<QString>("body"); // empty: "Nivel inválido", nothing sent
        // Each bad level becomes a row of its own, named after the text. Its empty body sends the
        // test down the branch that expects the error.
        for (const char *bad : { "0", "-3", "1.5", "abc", "" })
            QTest::addRow("level %s", bad) << bad << ""
                                           << ""
                                           << "";
        // The level " 2 " is trimmed and written as the number 2. An unset parent or currency
        // leaves its key out altogether; it is not sent as null or as an empty text.
        QTest::addRow("no parent nor currency: no keys, no null")
            << " 2 "
            << ""
            << ""
            << R"({"codigo":"1101","nombre":"Caja","tipo":"Pasivo","nivel":2,"activa":false})";
        // The ids are held as text in the form but go out as JSON integers: "7" becomes 7. The two
        // raw strings are joined into one by the language.
        QTest::addRow("parent and currency as integers")
            << "3"
            << "7"
            << "2"
            << R"({"codigo":"1101","nombre":"Caja","tipo":"Pasivo","nivel":3,"activa":false,)"
               R"("cuenta_padre_id":7,"moneda_id":2})";
    }
    void checksTheLevelAndBuildsTheBody()
    {
        QFETCH(QString, nivel);
        QFETCH(QString, padre);
        QFETCH(QString, moneda);
        QFETCH(QString, body);
        ModuleValues values;
        // The code and the name carry outer spaces that must be gone from the body; "1101" and
        // "Caja" are expected.
        values.set(QStringLiteral("codigo"), QStringLiteral(" 1101 "));
        values.set(QStringLiteral("nombre"), QStringLiteral("Caja "));
        values.set(QStringLiteral("tipo"), QStringLiteral("Pasivo"));
        values.set(QStringLiteral("nivel"), nivel);
        values.set(QStringLiteral("activa"), false);
        values.set(QStringLiteral("cuenta_padre_id"), padre);
        values.set(QStringLiteral("moneda_id"), moneda);
        // For a bad level the test ends here, so cuerpo() is called only with a level that
        // nivelError() has accepted.
        if (body.isEmpty()) {
            QCOMPARE(cuentas_contables::nivelError(values), QStringLiteral("Nivel inválido"));
            return;
        }
        QCOMPARE(cuentas_contables::nivelError(values), QString());
        // The comparison is on the serialised text, so the order of the keys counts as well as
        // their values.
        QCOMPARE(QString::fromUtf8(dumpJson(cuentas_contables::cuerpo(values))), body);
    }

    void createsAnAccount()
    {
        m_bed.reply("POST", "/api/cuentas-contables/store", 201, j(R"({"data": {"id": 12}})"));
        CrearCuentaContableScreen screen(services(), m_host.nav());
        QCOMPARE(lineOf(screen, "nivel")->text(), QStringLiteral("1"));
        QCOMPARE(comboOf(screen, "tipo")->currentText(), QStringLiteral("Activo"));
        QVERIFY(qobject_cast<QCheckBox *>(screen.field(QStringLiteral("activa")))->isChecked());
        // Three entries for two accounts: the first stands for no parent, which puts account 1 at
        // index 1 and account 7 at index 2.
        QTRY_COMPARE(comboOf(screen, "cuenta_padre_id")->count(), 3);
        QCOMPARE(comboOf(screen, "cuenta_padre_id")->itemText(2), QStringLiteral("1101 - Caja"));
        QCOMPARE(comboOf(screen, "moneda_id")->itemText(0), QStringLiteral("Sin moneda"));
        // The currency without a name is listed by its code.
        QCOMPARE(comboOf(screen, "moneda_id")->itemText(2), QStringLiteral("USD"));

        screen.form()->saveAction()->trigger();
        QCOMPARE(screen.form()->errorOf(QStringLiteral("codigo")), QStringLiteral("Requerido"));
        QCOMPARE(screen.form()->errorOf(QStringLiteral("nombre")), QStringLiteral("Requerido"));
        lineOf(screen, "codigo")->setText(QStringLiteral("1102"));
        lineOf(screen, "nombre")->setText(QStringLiteral("Bancos"));
        // The code and the name are filled in now, so only the level is left to refuse the save.
        // That refusal comes as a toast, unlike the "Requerido" marks beside the fields.
        lineOf(screen, "nivel")->setText(QStringLiteral("0"));
        screen.form()->saveAction()->trigger();
        QTRY_VERIFY(ToastService::current());
        QCOMPARE(ToastService::current()->text, QStringLiteral("Nivel inválido"));
        // Neither the empty form nor the bad level has reached the backend.
        QCOMPARE(m_bed.requestsTo("POST", "/api/cuentas-contables/store"), 0);

        lineOf(screen, "nivel")->setText(QStringLiteral("2"));
        // Index 1 is the account with id 1, after the entry for no parent, and so the body ends in
        // "cuenta_padre_id":1. The currency stays at "Sin moneda" and adds no key.
        comboOf(screen, "cuenta_padre_id")->setCurrentIndex(1);
        screen.form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/cuentas-contables/store"));
        QCOMPARE(m_bed.lastTo("POST", "/api/cuentas-contables/store").body,
            std::string(R"({"codigo":"1102","nombre":"Bancos","tipo":"Activo","nivel":2,"activa":true,)"
                        R"("cuenta_padre_id":1})"));
        // The earlier "Nivel inválido" toast may still be the current one, so the test waits for
        // the text to change and not merely for a toast to exist.
        QTRY_COMPARE(ToastService::current()->text, QStringLiteral("Cuenta creada"));
    }

    void editingKeepsWhatTheListsDoNotHold()
    {
        // A text "true" shows on and stays on; a parent outside the first 200 goes back unchanged.
        m_bed.reply("GET", "/api/cuentas-contables/12", 200,
            j(R"({"data": {"id": 12, "codigo": "1102", "nombre": "Bancos", "tipo": "Otro", "nivel": 2,
                "activa": "true", "cuenta_padre_id": 900}})"));
        m_bed.reply("POST", "/api/cuentas-contables/update/12", 200, j(R"({"message": "ok"})"));
        EditarCuentaContableScreen screen(services(), 12, m_host.nav());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QVERIFY(qobject_cast<QCheckBox *>(screen.field(QStringLiteral("activa")))->isChecked());
        // Nothing selected (-1) is not the same as the first entry, which means no parent. Showing
        // that entry here would claim that account 900 had been removed as the parent.
        QCOMPARE(comboOf(screen, "cuenta_padre_id")->currentIndex(), -1);
        // The record has no currency key, which is a real "none" and shows as such, unlike the
        // parent that merely is not in the list.
        QCOMPARE(comboOf(screen, "moneda_id")->currentText(), QStringLiteral("Sin moneda"));
        screen.form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/cuentas-contables/update/12"));
        // The active flag arrived as the text "true" and goes back as a boolean. The parent 900
        // survives with nothing selected in its combo box, and no currency key is added.
        QCOMPARE(m_bed.lastTo("POST", "/api/cuentas-contables/update/12").body,
            std::string(R"({"codigo":"1102","nombre":"Bancos","tipo":"Otro","nivel":2,"activa":true,)"
                        R"("cuenta_padre_id":900})"));
    }

    void fallsBackToTheUnderscoredPath()
    {
        // Replaces the good reply set in init, so the list has to try the second path to show
        // anything.
        m_bed.reply("GET", "/api/cuentas-contables", 404, j(R"({"message": "No encontrado."})"));
        m_bed.reply("GET", "/api/cuentas_contables", 200,
            j(R"({"data": [{"id": 4, "codigo": "2101", "nombre": "Proveedores", "activa": 0}]})"));
        CuentasContablesScreen screen(services(), m_bed.session.get(), m_host.nav());
        QTRY_COMPARE(screen.list()->model()->rowCount(), 1);
        const JsonTableModel *model = screen.list()->model();
        QCOMPARE(model->text(0, 2), QStringLiteral("Proveedores"));
        QCOMPARE(model->text(0, 5), QStringLiteral("Inactiva"));
        // The reply has no "meta", and the total reads 0 although one row is shown: this footer
        // takes its count from the reply, not from the rows.
        QCOMPARE(screen.list()->totalLabel()->text(), QStringLiteral("Total: 0 cuentas"));
        // The second path is asked with the page parameters too, so paging does not depend on
        // which path answers.
        QCOMPARE(m_bed.lastTo("GET", "/api/cuentas_contables").rawQuery, std::string("page=1&per_page=50"));
    }

private:
    std::shared_ptr<CuentasServicios> services() { return std::make_shared<CuentasServicios>(m_bed.client); }
    ScreenHost m_host;
    // A reference into m_host, so it must be declared after it: members are initialised in the
    // order of their declaration.
    Testbed &m_bed = m_host.bed;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestCuentasContables)
#include "test_cuentas_contables.moc"
