// The opportunity module: the body it saves, the customer and user choices
// read from the lookups, the customer the form insists on, the list's
// cells, and the detail of a wrapped or a plain record.
#include "screens/relaciones/oportunidades_screens.h"
#include "services/oportunidades_service.h"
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
#include <QTest>

namespace {

// The cast is unchecked: the key must name a field that is a QComboBox. Use lineOf for text
// fields.
QComboBox *choiceOf(ModuleFormScreen &screen, const char *key)
{
    return static_cast<QComboBox *>(screen.field(QString::fromLatin1(key)));
}

// The same rule as choiceOf, for keys whose field is a QLineEdit.
QLineEdit *lineOf(ModuleFormScreen &screen, const char *key)
{
    return static_cast<QLineEdit *>(screen.field(QString::fromLatin1(key)));
}

// Shared by the form tests. Only the first two customers are usable, with one id as a number and
// one as text; users carry "name" where customers carry "nombre".
const char *const oportunidadLookups = R"({"clientes": [{"id": 5, "nombre": "Distribuidora El Sol"},
    {"id": "6", "nombre": "Hotel Plaza"}, {"nombre": "sin id"}, 3],
    "usuarios": [{"id": 1, "name": "Ana Martínez"}]})";

} // namespace

// Goes from the pure functions that build the body and read the choices to the four screens over
// the fake backend, which share one signed-in host.
class TestOportunidades : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_host.signInAs("admin")); }
    void cleanupTestCase() { m_host.release(); }
    void init() { m_host.startTest(); }

    void buildsTheSavedBody_data()
    {
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("body");
        // Blanks around a value are cut, but nothing is converted: "40,5" keeps its comma, the
        // date keeps its day-first form, and numbers travel as text.
        QTest::addRow("everything, trimmed and as typed")
            << QVariantMap { { "cliente_id", "5" }, { "usuario_id", "1" }, { "etapa", " Propuesta " },
                   { "estado", "abierta" }, { "probabilidad", " 40,5 " }, { "valor_estimado", "1500.5" },
                   { "fecha_cierre", "31/12/2025" }, { "fuente", "Web" }, { "descripcion", " Tres tiendas " } }
            << R"({"cliente_id":"5","usuario_id":"1","etapa":"Propuesta","estado":"abierta",)"
               R"("probabilidad":"40,5","valor_estimado":"1500.5","fecha_cierre":"31/12/2025","fuente":"Web",)"
               R"("descripcion":"Tres tiendas"})";
        // Three kinds of missing value: a user without a value drops its key, an unset source is
        // sent as null, and the other unset fields are sent as empty text.
        QTest::addRow("no user: no key; no source: null; blanks empty")
            << QVariantMap { { "cliente_id", "5" }, { "usuario_id", QVariant() }, { "etapa", "Contacto" },
                   { "estado", "  " } }
            << R"({"cliente_id":"5","etapa":"Contacto","estado":"","probabilidad":"","valor_estimado":"",)"
               R"("fecha_cierre":"","fuente":null,"descripcion":""})";
    }
    void buildsTheSavedBody()
    {
        QFETCH(QVariantMap, values);
        ModuleValues v;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            v.set(it.key(), it.value());
        // Compares the written text, so the order of the keys counts as well. That order is not
        // the alphabetical one in which the QVariantMap is walked.
        QTEST(QString::fromUtf8(dumpJson(oportunidades::cuerpo(v))), "body");
    }

    void readsTheChoicesFromTheLookups()
    {
        const Json lookups = j(oportunidadLookups);
        const QList<ModuleChoice> clientes = oportunidades::clientes(lookups);
        QCOMPARE(clientes.size(), 2); // entries without an id, and non-records, are left out
        QCOMPARE(clientes[0].value, QStringLiteral("5"));
        QCOMPARE(clientes[1].value, QStringLiteral("6"));
        QCOMPARE(clientes[1].label, QStringLiteral("Hotel Plaza"));
        // value(0) gives a default choice when the list is empty, so a miss shows up as a failed
        // comparison and not as an access out of range.
        QCOMPARE(oportunidades::usuarios(lookups).value(0).label, QStringLiteral("Ana Martínez"));
        // The choices are read only from the "clientes" key; a list under "data" is not unwrapped.
        QVERIFY(oportunidades::clientes(j(R"({"data": [{"id": 1}]})")).isEmpty());
    }

    void createsOnceACustomerIsChosen()
    {
        m_bed.reply("GET", "/api/oportunidades/foraneas", 200, j(oportunidadLookups));
        CrearOportunidadesScreen screen(service(), m_host.nav());
        // The choices arrive with the lookup reply, so the form can't be used by the test until
        // both customers are in.
        QTRY_COMPARE(choiceOf(screen, "cliente_id")->count(), 2);
        QCOMPARE(choiceOf(screen, "cliente_id")->itemText(0), QStringLiteral("Distribuidora El Sol"));
        QCOMPARE(choiceOf(screen, "usuario_id")->count(), 1);
        // Nothing is chosen beforehand, so the user has to pick a customer before anything can be
        // saved.
        QCOMPARE(choiceOf(screen, "cliente_id")->currentIndex(), -1);

        // "Etapa" first: no word of the customer while it is blank.
        lineOf(screen, "etapa")->setText(QStringLiteral("  "));
        // The required fields are checked before the customer: a blank stage marks its field and
        // raises no toast.
        screen.form()->saveAction()->trigger();
        QCOMPARE(screen.form()->errorOf(QStringLiteral("etapa")), QStringLiteral("Requerido"));
        QVERIFY(!ToastService::current());
        lineOf(screen, "etapa")->setText(QStringLiteral("Propuesta"));
        screen.form()->saveAction()->trigger();
        QTRY_VERIFY(ToastService::current());
        QCOMPARE(ToastService::current()->text, QStringLiteral("Seleccione un cliente"));
        QCOMPARE(m_bed.requestsTo("POST", "/api/oportunidades/store"), 0);

        // Index 1 is Hotel Plaza, whose id is "6"; the body checked below must carry that value.
        choiceOf(screen, "cliente_id")->setCurrentIndex(1);
        screen.form()->saveAction()->trigger();
        // Triggered again before the event loop has run, so the first save is still under way; the
        // request count below must stay at one.
        screen.form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/oportunidades/store"));
        // The toast about the customer may still be up, so this waits for the text to change and
        // not just for a toast to exist.
        QTRY_COMPARE(ToastService::current()->text, QStringLiteral("Oportunidad creada"));
        QCOMPARE(m_bed.requestsTo("POST", "/api/oportunidades/store"), 1);
        // "etapa" follows straight after the customer: with no user chosen there is no
        // "usuario_id" key between them.
        QVERIFY(m_bed.lastBody().startsWith(QStringLiteral(R"({"cliente_id":"6","etapa":"Propuesta",)")));
        QCOMPARE(m_host.moves->moves, QStringList { QStringLiteral("replace /oportunidades") });
    }

    void aFailedLookupLeavesTheCreateFormUsable()
    {
        m_bed.reply("GET", "/api/oportunidades/foraneas", 500, j(R"({"message": "caído"})"));
        CrearOportunidadesScreen screen(service(), m_host.nav());
        QTRY_VERIFY(ToastService::current());
        QVERIFY(ToastService::current()->text.startsWith(QStringLiteral("Error cargando datos: ")));
        // A failed lookup only raises a toast when creating; the form stays open with an empty
        // customer list. The edit form treats the same failure as a failed load.
        QCOMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(choiceOf(screen, "cliente_id")->count(), 0);
    }

    void editsKeepingWhatTheChoicesDoNotHold_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("cliente"); // the choice shown
        QTest::addColumn<QString>("sent");
        // The customer and user ids come from the nested records. User 9 and the source "Feria"
        // are not among the choices, yet both are sent back, and the number 40 goes out as text.
        QTest::addRow("customer only nested, a source outside the list")
            << R"({"oportunidad": {"id": 4, "cliente": {"id": 5, "nombre": "Distribuidora El Sol"},
                "usuario": {"id": 9}, "etapa": "Propuesta", "fuente": "Feria", "probabilidad": 40}})"
            << "Distribuidora El Sol"
            << R"({"cliente_id":"5","usuario_id":"9","etapa":"Propuesta","estado":"","probabilidad":"40",)"
               R"("valor_estimado":"","fecha_cierre":"","fuente":"Feria","descripcion":""})";
        // 77 matches no customer, so the box shows nothing, but saving must return "77" and not
        // lose the link. The record has no user, so that key is left out.
        QTest::addRow("a customer outside the choices goes back as it came")
            << R"({"id": 4, "cliente_id": 77, "etapa": "Cierre", "valor_estimado": 1500.5})"
            << ""
            << R"({"cliente_id":"77","etapa":"Cierre","estado":"","probabilidad":"","valor_estimado":"1500.5",)"
               R"("fecha_cierre":"","fuente":null,"descripcion":""})";
    }
    void editsKeepingWhatTheChoicesDoNotHold()
    {
        QFETCH(QString, record);
        m_bed.reply("GET", "/api/oportunidades/foraneas", 200, j(oportunidadLookups));
        m_bed.reply("GET", "/api/oportunidades/4", 200, j(record.toStdString()));
        m_bed.reply("POST", "/api/oportunidades/update/4", 200, j(R"({"id": 4})"));
        EditarOportunidadesScreen screen(service(), 4, m_host.nav());
        // The form is filled once both the lookups and the record are in; saving earlier would not
        // test the loaded values.
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QTEST(choiceOf(screen, "cliente_id")->currentText(), "cliente");
        screen.form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/oportunidades/update/4"));
        QTEST(m_bed.lastBody(), "sent");
        QTRY_COMPARE(ToastService::current()->text, QStringLiteral("Oportunidad actualizada"));
    }

    void anEditFormWithoutACustomerOrARecordSavesNothing()
    {
        m_bed.reply("GET", "/api/oportunidades/foraneas", 200, j(oportunidadLookups));
        // The record has a stage but no customer, so the save gets past the required fields and
        // stops at the customer.
        m_bed.reply("GET", "/api/oportunidades/4", 200, j(R"({"id": 4, "etapa": "Propuesta"})"));
        {
            // The inner block destroys this screen before the second one is built, so the two
            // don't overlap.
            EditarOportunidadesScreen screen(service(), 4, m_host.nav());
            QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
            screen.form()->saveAction()->trigger();
            QTRY_VERIFY(ToastService::current());
            QCOMPARE(ToastService::current()->text, QStringLiteral("Seleccione un cliente"));
        }
        // The lookups fail: the record is not asked for and nothing can be saved.
        ToastService::dismiss();
        m_bed.reply("GET", "/api/oportunidades/foraneas", 503, j(R"({"message": "Mantenimiento"})"));
        EditarOportunidadesScreen screen(service(), 4, m_host.nav());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Failed);
        QVERIFY(screen.stack()->failureMessage().startsWith(QStringLiteral("Error al cargar: ")));
        screen.form()->saveAction()->trigger();
        // Waits for the second lookup request; the first one came from the screen in the block
        // above.
        QVERIFY(m_bed.waitForSettled("GET", "/api/oportunidades/foraneas", 2));
        // The one request for the record is the first screen's: the second never gets past its
        // failed lookups.
        QCOMPARE(m_bed.requestsTo("GET", "/api/oportunidades/4"), 1);
        QCOMPARE(m_bed.requestsTo("POST", "/api/oportunidades/update/4"), 0);
    }

    void listsThePagesWithTheirCells()
    {
        // A bare array without paging fields: the footer then counts the rows itself and shows
        // page 1 of 1.
        m_bed.reply("GET", "/api/oportunidades", 200, j(R"([{"id": 1, "probabilidad": 40,
            "valor_estimado": "1500.5", "cliente": {"nombre": "Ana"}}, {"id": 2, "valor_estimado": "mucho"}])"));
        OportunidadesScreen screen(service(), m_bed.session.get(), m_host.nav());
        QTRY_COMPARE(screen.list()->model()->rowCount(), 2);
        QCOMPARE(m_bed.last().rawQuery, std::string("page=1"));
        QVERIFY(!screen.list()->searchField()); // this list takes no search text
        QCOMPARE(screen.list()->totalLabel()->text(), QStringLiteral("Total: 2 prospectos"));
        QCOMPARE(screen.list()->pageLabel()->text(), QStringLiteral("1 / 1"));
        const JsonTableModel *model = screen.list()->model();
        // A missing probability shows a dash without the percent sign, while an estimated value
        // that isn't a number shows as zero money.
        QCOMPARE(model->text(0, 5), QStringLiteral("40%"));
        QCOMPARE(model->text(1, 5), QStringLiteral("-"));
        QCOMPARE(model->text(0, 6), QStringLiteral("L. 1,500.50"));
        QCOMPARE(model->text(1, 6), QStringLiteral("L. 0.00"));
        QCOMPARE(model->text(1, 1), QStringLiteral("-"));
        QVERIFY(screen.rowActionTexts().isEmpty());
        QVERIFY(screen.addAction()->isVisible());

        // A second test bed, with a user who holds only the view permission, so the admin session
        // of m_bed stays as it is. The add action must be hidden for that user.
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("oportunidades.ver") }));
        OportunidadesScreen viewer(std::make_shared<OportunidadesService>(bed.client), bed.session.get(), m_host.nav());
        QVERIFY(!viewer.addAction()->isVisible());
    }

    void showsAWrappedOrAPlainRecord_data()
    {
        QTest::addColumn<QString>("reply");
        // The wrapped record has an empty description and the plain one has none; both must leave
        // the note block out.
        QTest::addRow("wrapped") << R"({"oportunidad": {"id": 4, "valor_estimado": 1500.5, "descripcion": ""}})";
        QTest::addRow("plain") << R"({"id": 4, "valor_estimado": 1500.5})";
    }
    void showsAWrappedOrAPlainRecord()
    {
        QFETCH(QString, reply);
        m_bed.reply("GET", "/api/oportunidades/4", 200, j(reply.toStdString()));
        VerOportunidadesScreen screen(service(), m_bed.session.get(), 4, m_host.nav());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(screen.heading()->text(), QStringLiteral("Oportunidad #4"));
        QCOMPARE(screen.card()->valueOf(QStringLiteral("Cliente: ")), QStringLiteral("-"));
        QCOMPARE(screen.card()->valueOf(QStringLiteral("Probabilidad: ")), QStringLiteral("-%"));
        // The detail shows the value as it came, unlike the list, which formats the same amount as
        // "L. 1,500.50".
        QCOMPARE(screen.card()->valueOf(QStringLiteral("Valor estimado: ")), QStringLiteral("1500.5"));
        QVERIFY(!screen.noteTitle()->isVisibleTo(&screen)); // no description, no block
    }

private:
    std::shared_ptr<OportunidadesService> service() { return std::make_shared<OportunidadesService>(m_bed.client); }
    ScreenHost m_host;
    // A reference into m_host, so m_host must be declared first.
    Testbed &m_bed = m_host.bed;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestOportunidades)
#include "test_oportunidades.moc"
