// The activity module: the body it saves, the list's query and what its
// rows show, the create and edit forms over the fake backend (one press,
// a type outside the list sent back, a failed read that saves nothing) and
// the detail of a wrapped or a plain record.
#include "screens/relaciones/actividades_screens.h"
#include "services/actividades_service.h"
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
#include <QTest>

// The tests share one signed-in bed through ScreenHost, except the one on missing permissions,
// which makes its own. Each test builds its own screen and service on that bed.
class TestActividades : public QObject {
    Q_OBJECT
private slots:
    // A failed check here makes Qt Test skip the remaining tests, which could not work without the
    // session.
    void initTestCase() { QVERIFY(m_host.signInAs("admin")); }
    void cleanupTestCase() { m_host.release(); }
    // The tests rely on request totals starting afresh here. One of them expects no POST to
    // update/5 although others have sent some, and the list test counts its loads from 1.
    void init() { m_host.startTest(); }

    // The expected bodies are whole JSON strings, so the rows fix the order of the keys and the
    // spacing too.
    void buildsTheSavedBody_data()
    {
        QTest::addColumn<QString>("tipo"); // "<none>": none chosen
        QTest::addColumn<QString>("descripcion");
        QTest::addColumn<QString>("fecha");
        QTest::addColumn<QString>("estado");
        QTest::addColumn<QString>("body");
        QTest::addRow("trimmed, in order") << "Reunión"
                                           << " Revisar contrato "
                                           << " 2025-03-05 09:00 "
                                           << " pendiente "
                                           << R"({"tipo":"Reunión","descripcion":"Revisar contrato",)"
                                              R"("fecha_programada":"2025-03-05 09:00","estado":"pendiente"})";
        // Three kinds of missing or odd input differ: no type becomes null, a state of blanks
        // becomes "", and "5/3/2025 9am" passes through without being parsed as a date.
        QTest::addRow("no type is null, blanks are empty, a date as typed")
            << "<none>"
            << "Llamar"
            << "5/3/2025 9am"
            << "  "
            << R"({"tipo":null,"descripcion":"Llamar","fecha_programada":"5/3/2025 9am","estado":""})";
    }
    void buildsTheSavedBody()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, descripcion);
        QFETCH(QString, fecha);
        QFETCH(QString, estado);
        ModuleValues values;
        if (tipo != QLatin1String("<none>"))
            values.set(QStringLiteral("tipo"), tipo);
        values.set(QStringLiteral("descripcion"), descripcion);
        values.set(QStringLiteral("fecha_programada"), fecha);
        values.set(QStringLiteral("estado"), estado);
        QTEST(QString::fromUtf8(dumpJson(actividades::cuerpo(values))), "body");
    }

    // Follows one screen through seven loads and then a failing one. The totals waited for are
    // cumulative, so adding or removing a step changes each later number.
    void listsPageByPageWithTheSearchSent()
    {
        // The record has no opportunity, for the dash checked below. Page 1 of 3 is what turns the
        // next button on and leaves the previous one off.
        m_bed.reply("GET", "/api/actividades", 200, j(R"({"data": [{"id": 3, "cliente": {"nombre": "Ana"},
            "usuario": {"name": "Carlos"}, "tipo": "Llamada", "descripcion": "Seguimiento",
            "fecha_programada": "2025-03-05 09:00:00", "estado": "pendiente"}],
            "current_page": 1, "last_page": 3, "total": 21})"));
        ActividadesScreen screen(service(), m_bed.session.get(), m_host.nav());
        QTRY_COMPARE(screen.list()->model()->rowCount(), 1);
        QCOMPARE(m_bed.last().rawQuery, std::string("page=1"));
        QCOMPARE(screen.list()->totalLabel()->text(), QStringLiteral("Total: 21 actividades"));
        QCOMPARE(screen.list()->pageLabel()->text(), QStringLiteral("1 / 3"));
        QVERIFY(!screen.list()->previousButton()->isEnabled() && screen.list()->nextButton()->isEnabled());
        QCOMPARE(screen.list()->model()->text(0, 2), QStringLiteral("-")); // no opportunity
        QCOMPARE(screen.list()->model()->text(0, 3), QStringLiteral("Carlos"));
        QVERIFY(screen.rowActionTexts().isEmpty()); // detail and edit open at their own paths
        QVERIFY(screen.addAction()->isVisible());

        // Typed text and the query it must give: blanks around it are trimmed, "&" is encoded as
        // %26 so that it cannot start another parameter, and a search of blanks drops q.
        // Neighbouring entries must differ, because setText with the same text signals no change
        // and would load nothing.
        const QList<std::pair<QString, std::string>> searches = {
            { QStringLiteral("  llamar  "), "q=llamar&page=1" },
            { QStringLiteral("a&b"), "q=a%26b&page=1" },
            { QStringLiteral("   "), "page=1" },
        };
        for (const auto &[typed, query] : searches) {
            // Read before typing, so the wait below is for the request this very change causes.
            const int before = m_bed.requestsTo("GET", "/api/actividades");
            screen.list()->searchField()->setText(typed); // each change loads at once
            QVERIFY(m_bed.waitForSettled("GET", "/api/actividades", before + 1));
            QCOMPARE(m_bed.last().rawQuery, query);
        }
        screen.list()->searchField()->setText(QStringLiteral("visita"));
        // The fifth load: the first one, three from the loop and this one. It must settle before
        // the click, since click() does nothing on a disabled button and the number of pages comes
        // from the reply.
        QVERIFY(m_bed.waitForSettled("GET", "/api/actividades", 5));
        screen.list()->nextButton()->click();
        QVERIFY(m_bed.waitForSettled("GET", "/api/actividades", 6));
        QCOMPARE(m_bed.last().rawQuery, std::string("q=visita&page=2")); // paging keeps the search

        // The branch control offers only "Todas" and reloads page 1.
        QCOMPARE(screen.sucursal()->count(), 1);
        QCOMPARE(screen.sucursal()->itemText(0), QStringLiteral("Todas"));
        // A bare empty array carries no paging fields; the labels must then fall back to a total
        // of 0 and page 1 of 1.
        m_bed.reply("GET", "/api/actividades", 200, j(R"([])"));
        // With a single entry the index cannot change, so the signal is raised directly, as when a
        // user picks the same entry again. The list goes from page 2 back to 1 and keeps the
        // search.
        screen.sucursal()->activated(0);
        QVERIFY(m_bed.waitForSettled("GET", "/api/actividades", 7));
        QCOMPARE(m_bed.last().rawQuery, std::string("q=visita&page=1"));
        QTRY_COMPARE(screen.list()->totalLabel()->text(), QStringLiteral("Total: 0 actividades"));
        QCOMPARE(screen.list()->pageLabel()->text(), QStringLiteral("1 / 1"));

        m_bed.reply("GET", "/api/actividades", 500, j(R"({"message": "caído"})"));
        screen.list()->refreshAction()->trigger();
        // Checked first because the next line dereferences the toast.
        QTRY_VERIFY(ToastService::current());
        QVERIFY(ToastService::current()->text.startsWith(QStringLiteral("Error al obtener actividades: ")));
    }

    // Uses a bed of its own with the viewing right alone, as the shared session is signed in as
    // admin. The action is checked straight after construction, before any reply could have been
    // handled.
    void offersNoAddWithoutThePermission()
    {
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("actividades.ver") }));
        ActividadesScreen screen(std::make_shared<ActividadesService>(bed.client), bed.session.get(), m_host.nav());
        QVERIFY(!screen.addAction()->isVisible());
    }

    // Tries a blank description first, which must show the field's message and send nothing, and
    // then a double press on a valid form, which must send one request.
    void createsWithOnePress()
    {
        CrearActividadesScreen screen(service(), m_host.nav());
        text(screen, "descripcion")->setPlainText(QStringLiteral("   "));
        screen.form()->saveAction()->trigger();
        QCOMPARE(screen.form()->errorOf(QStringLiteral("descripcion")), QStringLiteral("Requerido"));
        QCOMPARE(m_bed.requestsTo("POST", "/api/actividades/store"), 0);

        text(screen, "descripcion")->setPlainText(QStringLiteral("Llamar al cliente"));
        combo(screen, "tipo")->setCurrentIndex(1);
        screen.form()->saveAction()->trigger();
        // Both triggers run before control returns to the event loop, so the first reply cannot
        // have been handled yet. A disabled action ignores trigger(), which is what keeps the
        // total at 1.
        screen.form()->saveAction()->trigger(); // off while the first is out
        QVERIFY(m_bed.waitForSettled("POST", "/api/actividades/store"));
        QTRY_VERIFY(ToastService::current());
        QCOMPARE(ToastService::current()->text, QStringLiteral("Actividad creada"));
        QCOMPARE(m_bed.requestsTo("POST", "/api/actividades/store"), 1);
        // Index 1 of the drop-down is "Reunión". The untouched date and state go out as empty
        // strings, not as null.
        QCOMPARE(m_bed.lastBody(),
            QStringLiteral(
                R"({"tipo":"Reunión","descripcion":"Llamar al cliente","fecha_programada":"","estado":""})"));
        QCOMPARE(m_host.moves->moves, QStringList { QStringLiteral("replace /actividades") });
    }

    // After a 422 the user must be able to correct and try again: the text stays, saving is
    // enabled once more and the screen does not move away.
    void aRefusedCreateKeepsTheForm()
    {
        m_bed.reply("POST", "/api/actividades/store", 422, j(R"({"message": "Datos inválidos"})"));
        CrearActividadesScreen screen(service(), m_host.nav());
        text(screen, "descripcion")->setPlainText(QStringLiteral("Visita"));
        screen.form()->saveAction()->trigger();
        QTRY_VERIFY(ToastService::current());
        QCOMPARE(ToastService::current()->text, QStringLiteral("Error al crear: Datos inválidos"));
        QCOMPARE(text(screen, "descripcion")->toPlainText(), QStringLiteral("Visita"));
        QVERIFY(screen.form()->saveAction()->isEnabled());
        QVERIFY(m_host.moves->moves.isEmpty());
    }

    // The same activity wrapped in "actividad" and plain, since the form must read both shapes.
    void editsSendingBackATypeOutsideTheList_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addRow("wrapped") << R"({"actividad": {"id": 5, "descripcion": "Visita", "tipo": "Visita técnica",
            "fecha_programada": "2025-03-05T09:00:00Z", "estado": "hecha"}})";
        QTest::addRow("plain") << R"({"id": 5, "descripcion": "Visita", "tipo": "Visita técnica",
            "fecha_programada": "2025-03-05T09:00:00Z", "estado": "hecha"})";
    }
    // Saves without changing anything, so the body must give back what was read, including a type
    // the drop-down cannot show.
    void editsSendingBackATypeOutsideTheList()
    {
        QFETCH(QString, reply);
        m_bed.reply("GET", "/api/actividades/5", 200, j(reply.toStdString()));
        m_bed.reply("POST", "/api/actividades/update/5", 200, j(R"({"id": 5})"));
        EditarActividadesScreen screen(service(), 5, m_host.nav());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(text(screen, "descripcion")->toPlainText(), QStringLiteral("Visita"));
        // The ISO text is shown exactly as stored, with its T and Z, and goes back in the same
        // form.
        QCOMPARE(line(screen, "fecha_programada")->text(), QStringLiteral("2025-03-05T09:00:00Z"));
        // "Visita técnica" is not in the list, so nothing is selected. The body below must carry
        // it nonetheless, and not null as for an activity without a type.
        QCOMPARE(combo(screen, "tipo")->currentIndex(), -1);
        screen.form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/actividades/update/5"));
        QCOMPARE(m_bed.lastBody(),
            QStringLiteral(R"({"tipo":"Visita técnica","descripcion":"Visita",)"
                           R"("fecha_programada":"2025-03-05T09:00:00Z","estado":"hecha"})"));
        QTRY_VERIFY(ToastService::current());
        QCOMPARE(ToastService::current()->text, QStringLiteral("Actividad actualizada"));
    }

    // A form whose read failed has no stored values, and saving it could overwrite the activity
    // with blanks. The save is therefore triggered in the failed state and must send nothing.
    void anEditFormThatFailedToReadSavesNothing()
    {
        m_bed.reply("GET", "/api/actividades/5", 500, j(R"({"message": "caído"})"));
        EditarActividadesScreen screen(service(), 5, m_host.nav());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Failed);
        QVERIFY(screen.stack()->failureMessage().startsWith(QStringLiteral("Error al cargar: ")));
        screen.form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("GET", "/api/actividades/5"));
        QCOMPARE(m_bed.requestsTo("POST", "/api/actividades/update/5"), 0);
    }

    // The opportunity's nombre is "no" to give a wrong choice away: the detail has to show its
    // etapa, "Propuesta".
    void showsAWrappedOrAPlainRecord_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addRow("wrapped") << R"({"actividad": {"id": 5, "cliente": {"nombre": "Ana"},
            "oportunidad": {"etapa": "Propuesta", "nombre": "no"}, "tipo": "Correo"}})";
        QTest::addRow("plain") << R"({"id": 5, "cliente": {"nombre": "Ana"},
            "oportunidad": {"etapa": "Propuesta", "nombre": "no"}, "tipo": "Correo"})";
    }
    // The labels are looked up with their trailing space. The screen is never shown, so the note's
    // heading is tested with isVisibleTo, which asks whether it would be visible if the screen
    // were; isVisible would be false in any case.
    void showsAWrappedOrAPlainRecord()
    {
        QFETCH(QString, reply);
        m_bed.reply("GET", "/api/actividades/5", 200, j(reply.toStdString()));
        VerActividadesScreen screen(service(), m_bed.session.get(), 5, m_host.nav());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(screen.heading()->text(), QStringLiteral("Actividad #5"));
        QCOMPARE(screen.card()->valueOf(QStringLiteral("Cliente: ")), QStringLiteral("Ana"));
        QCOMPARE(screen.card()->valueOf(QStringLiteral("Oportunidad: ")), QStringLiteral("Propuesta"));
        QCOMPARE(screen.card()->valueOf(QStringLiteral("Usuario: ")), QStringLiteral("-"));
        // No description: the heading alone.
        QVERIFY(screen.noteTitle()->isVisibleTo(&screen));
        QCOMPARE(screen.noteTitle()->text(), QStringLiteral("Descripción"));
        QVERIFY(screen.note()->text().isEmpty());
    }

    // The reply is a 200 with valid JSON, but an array instead of an object, so the failure comes
    // from reading the record and not from the status. The screen shows a fixed message, and the
    // toast carries the prefixed error.
    void saysWhenTheRecordCannotBeRead()
    {
        m_bed.replyText("GET", "/api/actividades/9", 200, "[1]");
        VerActividadesScreen screen(service(), m_bed.session.get(), 9, m_host.nav());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Failed);
        QCOMPARE(screen.stack()->failureMessage(), QStringLiteral("No se encontró la actividad"));
        QTRY_VERIFY(ToastService::current());
        QVERIFY(ToastService::current()->text.startsWith(QStringLiteral("Error al cargar: ")));
    }

private:
    // Makes a new service for each screen; they all use the shared bed's client, so the requests
    // reach the same fake backend.
    std::shared_ptr<ActividadesService> service() { return std::make_shared<ActividadesService>(m_bed.client); }
    // These three helpers cast without a check, so the key must name a field of exactly that
    // widget type. Here that means a one-line field such as fecha_programada.
    static QLineEdit *line(ModuleFormScreen &screen, const char *key)
    {
        return static_cast<QLineEdit *>(screen.field(QString::fromLatin1(key)));
    }
    // For the multi-line field, descripcion.
    static QPlainTextEdit *text(ModuleFormScreen &screen, const char *key)
    {
        return static_cast<QPlainTextEdit *>(screen.field(QString::fromLatin1(key)));
    }
    // For the drop-down, tipo.
    static QComboBox *combo(ModuleFormScreen &screen, const char *key)
    {
        return static_cast<QComboBox *>(screen.field(QString::fromLatin1(key)));
    }

    ScreenHost m_host;
    // A short name for the host's bed. It must stay declared after m_host, because members are
    // initialised in the order of declaration and the reference has to bind to a bed already
    // built.
    Testbed &m_bed = m_host.bed;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestActividades)
#include "test_actividades.moc"
