/*
 * Runs the assistant screen, the goals screen and its form against a scripted backend, and checks
 * what they show and how many requests they send. A test sets its replies first, because building
 * a screen already starts its first load, then waits for the loading flag to drop before it acts.
 * The bed supplies the client and the session that the screens use, and the fake backend behind it
 * counts requests. Where timing matters, delayed replies hold a request open so that a second
 * press or a newer load can overlap it.
 */
#include "screens/negocio/meta_form_dialog.h"
#include "screens/negocio/metas_negocio_screen.h"
#include "screens/negocio/negocio_inteligente_screen.h"
#include "services/empleados_service.h"
#include "services/negocio_inteligente_service.h"
#include "support/testbed.h"
#include "ui/busy_indicator.h"
#include "ui/confirm_dialog.h"
#include "ui/toast_service.h"

#include "runner/test_registry.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Used both to script a reply and to count its requests, so the two cannot drift apart: a count of
// 0 on a mistyped path would pass for the wrong reason.
const char *const estadoPath = "/api/negocio-inteligente/estado";
const char *const generarPath = "/api/negocio-inteligente/reporte/generar";
const char *const metasPath = "/api/negocio-inteligente/metas";

// The default of 300 ms leaves a test time to look at the running state and press again before the
// answer comes. Races pass their own delays, such as 400 ms against 0 ms, to make the replies
// arrive in reverse order.
FakeBackend::ScriptedReply negocioSlow(int status, const char *body, std::chrono::milliseconds delay = 300ms)
{
    FakeBackend::ScriptedReply reply;
    reply.status = status;
    reply.body = body;
    reply.delay = delay;
    return reply;
}

// With no toast up the result is an empty string, so a comparison fails with readable texts
// instead of dereferencing nothing.
QString toastText(QWidget *place)
{
    const auto shown = ToastService::current(place);
    return shown ? shown->text : QString();
}

} // namespace

// The bed is shared by the tests and reset before each one. Screens are locals of the test, so
// they are gone before the next reset touches the client and session they were built on.
class TestNegocioScreens : public QObject {
    Q_OBJECT

    Testbed bed;

    // Signs in first, because the screen is given the session of that sign-in. It takes the
    // session as a raw pointer, so the screen must not outlive it.
    std::unique_ptr<NegocioInteligenteScreen> asistente(const QStringList &permissions)
    {
        // QVERIFY leaves its function with a bare return, which does not compile where a value is
        // returned, so a lambda takes it. A failed sign-in is recorded, but the helper goes on and
        // still builds the screen.
        [&] { QVERIFY(bed.signInHolding(permissions)); }();
        // Held twice, by the navigator and by m_moves, so the test can read the moves after the
        // screen was given its navigator.
        auto recorder = std::make_shared<RecordingNavigation>();
        m_moves = recorder;
        auto screen = std::make_unique<NegocioInteligenteScreen>(
            std::make_shared<NegocioInteligenteService>(bed.client), bed.session.get(), Navigator(recorder));
        // The window has to be shown: isVisible() is false for children of a hidden window, and
        // the check on the generating ring would then fail.
        screen->resize(800, 600);
        screen->show();
        return screen;
    }

    // Same order as asistente(): sign in, build, show. There is no navigator here, so tests using
    // this helper leave m_moves as it was.
    std::unique_ptr<MetasNegocioScreen> metas(const QStringList &permissions)
    {
        [&] { QVERIFY(bed.signInHolding(permissions)); }();
        auto screen = std::make_unique<MetasNegocioScreen>(std::make_shared<NegocioInteligenteService>(bed.client),
            std::make_shared<EmpleadosService>(bed.client), bed.session.get());
        screen->resize(800, 600);
        screen->show();
        return screen;
    }

    // The form opened for `meta` (none: a new goal), once its lookups came.
    MetaFormDialog *openForm(MetasNegocioScreen *screen, std::optional<Json> meta = std::nullopt)
    {
        // The dialog does not come back from this call. It appears later, so the pointer is picked
        // up through openForm() below.
        screen->abrirFormularioMeta(std::move(meta));
        MetaFormDialog *dialog = nullptr;
        // Runs the event loop until the form exists. The assignment sits inside the condition so
        // that the pointer tested is also the one returned.
        [&] { QTRY_VERIFY((dialog = screen->openForm()) != nullptr); }();
        return dialog;
    }

    // The blanks around the name and the decimal comma are deliberate: the request must carry
    // "Ventas de abril" and 1500.5, while the fields keep what was typed. The flag of setDate()
    // picks the start with true and the end with false.
    static void fill(MetaFormDialog *dialog)
    {
        dialog->nombreField()->setText(QStringLiteral("  Ventas de abril "));
        dialog->objetivoField()->setText(QStringLiteral("1500,5"));
        dialog->setDate(true, QDate(2024, 4, 1));
        dialog->setDate(false, QDate(2024, 4, 30));
    }

    // Replaced by each call of asistente(), so read it only after that call in the same test.
    std::shared_ptr<RecordingNavigation> m_moves;

private slots:
    // Qt Test calls this before each test and again before each data row, so exact request counts
    // start afresh for every row.
    void init()
    {
        bed.reset();
        // The ids equal the positions in the branch list, where "Sin sucursal" takes index 0. That
        // is why the tests can use 1 and 2 for both the index and the branch.
        bed.reply("GET", "/api/empleados/foraneas", 200,
            j(R"({"sucursales": [{"id": 1, "nombre": "Centro"}, {"id": 2, "nombre": "Norte"}]})"));
    }
    // The toast is reached through static calls and could outlast its test. Qt Test runs this even
    // after a failed check, so the next toastText() does not read an old message.
    void cleanup() { ToastService::dismiss(); }

    // One reply feeds the quota, the report, the priority clients and the goals. The clients are
    // nested in the report's "datos_crudos", while the goals stand at the top level.
    void theAssistantShowsTheBackendsState()
    {
        bed.reply("GET", estadoPath, 200, j(R"({"limite_diario": 3, "usados_hoy": 1, "disponibles_hoy": 2,
            "puede_generar": true, "reporte_hoy": {"contenido": "Vende más <b>café</b>.", "fecha_generacion": "2024-03-05 10:00",
            "datos_crudos": {"clientes_prioritarios": [{"cliente": "Ana", "prioridad": "VIP", "dias_sin_compra": 12}]}},
            "metas": [{"nombre": "Ventas", "progreso": 50, "valor_actual": 10000, "valor_objetivo": 20000}]})"));
        auto screen = asistente({ "negocio_inteligente.ver" });
        QTRY_VERIFY(!screen->loading());
        QCOMPARE(screen->quotaLabel()->text(), QStringLiteral("Uso diario de reportes: 1 / 3 (disponibles: 2)"));
        QVERIFY(screen->generarButton()->isEnabled());
        // isHidden() reads the label's own state, whereas !isVisible() would also hold if just a
        // parent were hidden.
        QVERIFY(screen->permissionLabel()->isHidden());
        auto *contenido = screen->findChild<QLabel *>(QStringLiteral("reportContent"));
        QVERIFY(contenido);
        // Shown as plain text: the markup of the report is not read.
        QVERIFY(contenido->text().contains(QStringLiteral("&lt;b&gt;café&lt;/b&gt;")));
        const QStringList texts = screen->cardTexts();
        QVERIFY(texts.contains(QStringLiteral("Generado: 2024-03-05 10:00")));
        QVERIFY(texts.contains(QStringLiteral("VIP • Dias sin compra: 12")));
        // Progress gets one decimal and amounts get two, without a thousands separator: 50 becomes
        // "50.0%" and 10000 becomes "10000.00".
        QVERIFY(texts.contains(QStringLiteral("50.0% • 10000.00 / 20000.00")));
        QVERIFY(screen->findChild<QLabel *>(QStringLiteral("vipMark")));
        // The move is recorded within the click, so no wait is needed. It must be a replace, not a
        // push.
        screen->metasButton()->click();
        QCOMPARE(m_moves->moves, QStringList { "replace /negocio-inteligente/metas" });
    }

    // The backend allows generating here, yet the user holds neither "negocio_inteligente.ver" nor
    // "negocio_inteligente.reporte.generar", which the other tests show to be enough alone. Both
    // the permission and "puede_generar" are needed.
    void aUserWithoutEitherNameNeverGenerates()
    {
        bed.reply("GET", estadoPath, 200, j(R"({"puede_generar": true})"));
        auto screen = asistente({ "negocio_inteligente.metas.ver" });
        QTRY_VERIFY(!screen->loading());
        QVERIFY(!screen->permissionLabel()->isHidden());
        QVERIFY(!screen->generarButton()->isEnabled());
        // Called directly because a disabled button ignores clicks: the method has to refuse by
        // itself too.
        screen->generarReporte();
        // Runs the event loop for a moment, so a request sent by mistake has time to arrive and be
        // counted. Without it the 0 below would prove little.
        QTest::qWait(20);
        QCOMPARE(bed.requestsTo("POST", generarPath), 0);
        // An empty state shows its three empty texts.
        const QStringList texts = screen->cardTexts();
        QVERIFY(texts.contains(QStringLiteral("Aun no hay reporte de hoy. Genera uno para recibir recomendaciones.")));
        QVERIFY(texts.contains(QStringLiteral("Sin clientes prioritarios por ahora.")));
        QVERIFY(texts.contains(QStringLiteral("Aun no hay metas registradas.")));
    }

    // The generation reply has no "limite_diario", yet the label goes from 1 / 3 to 2 / 3: the
    // reply is laid over the loaded state, not put in its place. The state is therefore read just
    // once.
    void twoQuickPressesGenerateOnceAndMergeTheReply()
    {
        bed.reply("GET", estadoPath, 200, j(R"({"limite_diario": 3, "usados_hoy": 1, "disponibles_hoy": 2,
            "puede_generar": true, "reporte_hoy": {"contenido": "viejo"}})"));
        bed.backend.script("POST", generarPath,
            negocioSlow(200, R"({"reporte": {"contenido": "nuevo", "fecha_generacion": "hoy"}, "usados_hoy": 2,
                "disponibles_hoy": 1})"));
        auto screen = asistente({ "negocio_inteligente.reporte.generar" });
        QTRY_VERIFY(!screen->loading());
        screen->generarButton()->click();
        // The flag is set within the click itself, which is what lets the second call below be
        // turned away.
        QVERIFY(screen->generating());
        QVERIFY(!screen->generarButton()->isEnabled());
        QVERIFY(screen->generatingRing()->isVisible());
        screen->generarReporte(); // a second press while the first runs
        QVERIFY(bed.waitForSettled("POST", generarPath));
        // The backend being done does not mean that the screen has handled the reply, hence this
        // second wait.
        QTRY_VERIFY(!screen->generating());
        QCOMPARE(bed.requestsTo("POST", generarPath), 1);
        QCOMPARE(bed.requestsTo("GET", estadoPath), 1);
        QCOMPARE(screen->quotaLabel()->text(), QStringLiteral("Uso diario de reportes: 2 / 3 (disponibles: 1)"));
        QVERIFY(screen->cardTexts().contains(QStringLiteral("Generado: hoy")));
        QCOMPARE(toastText(screen.get()), QStringLiteral("Reporte generado correctamente."));
        QVERIFY(screen->generarButton()->isEnabled()); // "puede_generar" stayed true
    }

    // A refusal means that the quota on screen may be out of date, so the screen reads the state
    // again and shows 3 / 3 instead of 2 / 3.
    void aRefusedGenerationIsToldAndTheQuotaReadAgain()
    {
        bed.reply("GET", estadoPath, 200, j(R"({"usados_hoy": 2, "limite_diario": 3, "puede_generar": true})"));
        bed.reply("POST", generarPath, 429, j(R"({"message": "Alcanzaste el límite diario."})"));
        auto screen = asistente({ "negocio_inteligente.ver" });
        QTRY_VERIFY(!screen->loading());
        // Set only after the first load ended, otherwise that load could pick up this reply and
        // the button would be disabled from the start.
        bed.reply("GET", estadoPath, 200, j(R"({"usados_hoy": 3, "limite_diario": 3, "puede_generar": false})"));
        screen->generarButton()->click();
        // The 2 is a total for the path: the first load and the read after the refusal.
        QVERIFY(bed.waitForSettled("GET", estadoPath, 2));
        QTRY_VERIFY(!screen->loading() && !screen->generating());
        QCOMPARE(bed.requestsTo("POST", generarPath), 1);
        QCOMPARE(screen->quotaLabel()->text(), QStringLiteral("Uso diario de reportes: 3 / 3 (disponibles: 0)"));
        QVERIFY(!screen->generarButton()->isEnabled());
    }

    // The error's own message goes to the toast, and the quota of the first load stays instead of
    // falling back to zeros.
    void aFailedLoadKeepsThePreviousState()
    {
        bed.reply("GET", estadoPath, 200, j(R"({"usados_hoy": 1, "limite_diario": 3, "disponibles_hoy": 2})"));
        auto screen = asistente({ "negocio_inteligente.ver" });
        QTRY_VERIFY(!screen->loading());
        bed.reply("GET", estadoPath, 500, j(R"({"message": "Caído"})"));
        screen->refreshAction()->trigger();
        QVERIFY(bed.waitForSettled("GET", estadoPath, 2));
        QTRY_VERIFY(!screen->loading());
        QCOMPARE(toastText(screen.get()), QStringLiteral("Caído"));
        QCOMPARE(screen->quotaLabel()->text(), QStringLiteral("Uso diario de reportes: 1 / 3 (disponibles: 2)"));
    }

    // The first load answers last, after 400 ms, with 1 used. The second answers at once with 2,
    // and the label must still say 2 when the late reply has come in.
    void theLatestStateLoadWins()
    {
        // One-time replies are handed out in the order they were scripted, so the slow one belongs
        // to the first request.
        bed.backend.scriptOnce("GET", estadoPath, negocioSlow(200, R"({"usados_hoy": 1})", 400ms));
        bed.backend.scriptOnce("GET", estadoPath, negocioSlow(200, R"({"usados_hoy": 2})", 0ms));
        auto screen = asistente({ "negocio_inteligente.ver" });
        // The first request must have reached the backend before the second load starts, or the
        // two could swap replies.
        QVERIFY(bed.waitForRequests("GET", estadoPath));
        screen->cargarEstado();
        // Waits for the slow reply as well. Checking after the fast one alone would pass before
        // the old reply had a chance to overwrite anything.
        QVERIFY(bed.waitForSettled("GET", estadoPath, 2));
        QTRY_VERIFY(!screen->loading());
        // Fields absent from the reply count as 0, hence "2 / 0".
        QCOMPARE(screen->quotaLabel()->text(), QStringLiteral("Uso diario de reportes: 2 / 0 (disponibles: 0)"));
    }

    // Of the three entries, "texto" is not an object and gets no card, while the goal with nothing
    // but an id does, which leaves 2.
    void goalCardsOfferTheActionsThePermissionsAllow()
    {
        bed.reply("GET", metasPath, 200, j(R"({"metas": [{"id": 1, "nombre": "A"}, {"id": 2}, "texto"]})"));
        auto reader = metas({ "negocio_inteligente.metas.ver" });
        QTRY_VERIFY(!reader->loading());
        QCOMPARE(reader->cards().size(), 2);
        QVERIFY(!reader->nuevaAction()->isVisible());
        // Actions that are not allowed are not built at all, so the search finds no button, not a
        // hidden one.
        QVERIFY(!reader->findChild<QPushButton *>(QStringLiteral("editarMeta")));
        QVERIFY(!reader->findChild<QPushButton *>(QStringLiteral("eliminarMeta")));
        // Destroyed before the next sign-in, since this screen still points at the session that
        // the sign-in is about to change.
        reader.reset();

        auto editor = metas({ "negocio_inteligente.metas.editar", "negocio_inteligente.metas.eliminar" });
        QTRY_VERIFY(!editor->loading());
        // Editing and deleting do not bring the right to create. "negocio_inteligente.ver" does,
        // as the next test shows.
        QVERIFY(!editor->nuevaAction()->isVisible());
        QCOMPARE(editor->findChildren<QPushButton *>(QStringLiteral("editarMeta")).size(), 2);
        QCOMPARE(editor->findChildren<QPushButton *>(QStringLiteral("eliminarMeta")).size(), 2);
    }

    // Follows one goal from the form's defaults to the closed form. The single POST counted at the
    // end covers three attempts: one without dates, one real and one repeated.
    void createsAGoalWithOneRequest()
    {
        bed.reply("GET", metasPath, 200, j(R"({"metas": []})"));
        auto screen = metas({ "negocio_inteligente.ver" });
        QTRY_VERIFY(!screen->loading());
        QVERIFY(screen->nuevaAction()->isVisible());
        MetaFormDialog *dialog = openForm(screen.get());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Nueva meta"));
        QCOMPARE(dialog->guardarButton()->text(), QStringLiteral("Crear meta"));
        // The item's data is what goes into the request, so that is compared, not the visible
        // label.
        QCOMPARE(dialog->tipoField()->currentData().toString(), QStringLiteral("ventas"));
        QCOMPARE(dialog->estadoField()->currentData().toString(), QStringLiteral("Activa"));
        QVERIFY(dialog->fechasNote()->isVisibleTo(dialog));
        // Employees are listed by branch, so the field stays closed, with its help text shown,
        // until a branch is chosen.
        QVERIFY(!dialog->empleadoField()->isEnabled());
        QVERIFY(dialog->empleadoHelp()->isVisibleTo(dialog));
        QCOMPARE(dialog->sucursalField()->count(), 3); // "Sin sucursal" and the two branches

        // A valid form without its dates sends nothing.
        dialog->nombreField()->setText(QStringLiteral("V"));
        dialog->objetivoField()->setText(QStringLiteral("10"));
        // Nothing was sent if saving() is still false right after the call, because a real save
        // raises the flag at once, as seen further down.
        dialog->guardar();
        QVERIFY(dialog->fechasNote()->isVisibleTo(dialog));
        QVERIFY(!dialog->saving());

        fill(dialog);
        QVERIFY(dialog->fechasNote()->isHidden());
        bed.backend.script("POST", "/api/negocio-inteligente/metas/store", negocioSlow(201, R"({"id": 9})"));
        dialog->guardarButton()->click();
        QVERIFY(dialog->saving());
        dialog->guardar(); // a second press while the first is on its way
        QVERIFY(bed.waitForSettled("POST", "/api/negocio-inteligente/metas/store"));
        // The second read of the list follows the successful save.
        QVERIFY(bed.waitForSettled("GET", metasPath, 2));
        QCOMPARE(bed.requestsTo("POST", "/api/negocio-inteligente/metas/store"), 1);
        // Compared as text, so the order of the keys counts too. Without an employee "asignado_a"
        // is left out rather than sent as null, and a new goal carries no "valor_actual".
        QCOMPARE(compact(*bed.lastTo("POST", "/api/negocio-inteligente/metas/store").json()),
            QStringLiteral(R"({"nombre":"Ventas de abril","valor_objetivo":1500.5,"tipo":"ventas",)"
                           R"("fecha_inicio":"2024-04-01","fecha_fin":"2024-04-30","estado":"Activa"})"));
        QTRY_VERIFY(!screen->openForm());
        QCOMPARE(toastText(screen.get()), QStringLiteral("Meta creada correctamente."));
    }

    // Both rows get the same body from the backend. With 422 its message is told as it stands;
    // with 502 it is passed over, because the goal may have been stored and the user must check
    // before trying again.
    void aRefusedOrUnknownSaveKeepsTheForm_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("told");
        QTest::newRow("refused") << 422 << "Ya existe una meta con ese nombre.";
        QTest::newRow("unknown") << 502
                                 << "No llegó la confirmación del servidor y la meta pudo haberse creado: revisa la "
                                    "lista de metas antes de intentarlo de nuevo.";
    }
    void aRefusedOrUnknownSaveKeepsTheForm()
    {
        QFETCH(int, status);
        QFETCH(QString, told);
        bed.reply("GET", metasPath, 200, j(R"({"metas": []})"));
        bed.reply("POST", "/api/negocio-inteligente/metas/store", status,
            j(R"({"message": "Ya existe una meta con ese nombre."})"));
        auto screen = metas({ "negocio_inteligente.ver" });
        QTRY_VERIFY(!screen->loading());
        MetaFormDialog *dialog = openForm(screen.get());
        fill(dialog);
        dialog->guardarButton()->click();
        QVERIFY(bed.waitForSettled("POST", "/api/negocio-inteligente/metas/store"));
        QTRY_VERIFY(!dialog->saving());
        // The toast is looked up from the dialog, since the form is still open and the message
        // must be seen there.
        QCOMPARE(toastText(dialog), told);
        QCOMPARE(screen->openForm(), dialog);
        // The blanks are still there: trimming is done on the request and leaves the field alone.
        QCOMPARE(dialog->nombreField()->text(), QStringLiteral("  Ventas de abril "));
        QCOMPARE(bed.requestsTo("GET", metasPath), 1);
        // Closed after an unknown outcome, the list is read again to show what was kept.
        dialog->cancelarButton()->click();
        QTRY_VERIFY(!screen->openForm());
        // For 422 the total of 1 is already reached, so this returns at once. The short wait after
        // it gives an unwanted second read time to show up.
        QVERIFY(bed.waitForSettled("GET", metasPath, status == 502 ? 2 : 1));
        QTest::qWait(20);
        QCOMPARE(bed.requestsTo("GET", metasPath), status == 502 ? 2 : 1);
    }

    // The goal names just its employee, 9. That employee's record gives branch 2, which selects
    // "Norte", and the employees of branch 2 then give "Ana Paz".
    void editsAGoalFromItsEmployeesBranch()
    {
        bed.reply("GET", metasPath, 200,
            j(R"({"metas": [{"id": 4, "nombre": "Q", "tipo": "clientes", "valor_objetivo": 20, "valor_actual": 5,
                "asignado_a": 9, "fecha_inicio": "2024-01-01", "fecha_fin": "2024-03-31", "estado": "Pausada"}]})"));
        bed.reply("GET", "/api/empleados/9", 200, j(R"({"data": {"id": 9, "sucursal": {"id": 2}}})"));
        bed.reply("GET", "/api/empleados", 200,
            j(R"({"data": [{"id": 8, "nombre": "Luis"}, {"id": 9, "nombre": "Ana", "apellido": "Paz"}]})"));
        bed.reply("POST", "/api/negocio-inteligente/metas/update/4", 200, j(R"({"id": 4})"));
        auto screen = metas({ "negocio_inteligente.metas.editar" });
        QTRY_VERIFY(!screen->loading());
        MetaFormDialog *dialog = openForm(screen.get(), screen->metas().at(0));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Editar meta"));
        QCOMPARE(dialog->sucursalField()->currentText(), QStringLiteral("Norte"));
        QCOMPARE(dialog->empleadoField()->currentText(), QStringLiteral("Ana Paz"));
        QVERIFY(dialog->empleadoField()->isEnabled());
        const QString query = QString::fromStdString(bed.lastTo("GET", "/api/empleados").rawQuery);
        QVERIFY2(query.contains(QStringLiteral("per_page=200")) && query.contains(QStringLiteral("sucursal_id=2")),
            qPrintable(query));
        // Saved without touching a field, so the request must return the goal as it was loaded.
        // The branch was only looked up for the form and is not sent.
        dialog->guardarButton()->click();
        QVERIFY(bed.waitForSettled("POST", "/api/negocio-inteligente/metas/update/4"));
        QCOMPARE(compact(*bed.lastTo("POST", "/api/negocio-inteligente/metas/update/4").json()),
            QStringLiteral(
                R"({"nombre":"Q","valor_objetivo":20.0,"valor_actual":5.0,"tipo":"clientes",)"
                R"("asignado_a":9,"fecha_inicio":"2024-01-01","fecha_fin":"2024-03-31","estado":"Pausada"})"));
        QTRY_VERIFY(!screen->openForm());
        QCOMPARE(toastText(screen.get()), QStringLiteral("Meta actualizada correctamente."));
    }

    // Branch 1 is answered after 500 ms and branch 2 at once. The late list must neither replace
    // nor extend the one for the branch now chosen.
    void aStaleBranchReplyIsDropped()
    {
        bed.reply("GET", metasPath, 200, j(R"({"metas": []})"));
        auto screen = metas({ "negocio_inteligente.ver" });
        QTRY_VERIFY(!screen->loading());
        MetaFormDialog *dialog = openForm(screen.get());
        bed.backend.scriptOnce(
            "GET", "/api/empleados", negocioSlow(200, R"({"data": [{"id": 1, "nombre": "Lento"}]})", 500ms));
        bed.backend.scriptOnce(
            "GET", "/api/empleados", negocioSlow(200, R"({"data": [{"id": 2, "nombre": "Pronto"}]})", 0ms));
        dialog->sucursalField()->setCurrentIndex(1);
        // Setting the index in code does not emit the combo box's activated() signal, which stands
        // for a user's pick, so the test makes the choice itself.
        dialog->chooseSucursal(1);
        QVERIFY(dialog->loadingEmployees());
        QVERIFY(!dialog->empleadoField()->isEnabled());
        // Makes sure that the first choice has taken the slow reply before the second one asks.
        QVERIFY(bed.waitForRequests("GET", "/api/empleados"));
        dialog->sucursalField()->setCurrentIndex(2);
        dialog->chooseSucursal(2);
        // Opening a new goal reads no employees, so 2 means exactly the two choices, the late
        // reply included.
        QVERIFY(bed.waitForSettled("GET", "/api/empleados", 2));
        QTRY_VERIFY(!dialog->loadingEmployees());
        QStringList names;
        for (int i = 0; i < dialog->empleadoField()->count(); ++i)
            names << dialog->empleadoField()->itemText(i);
        QCOMPARE(names, (QStringList { "Sin asignar", "Pronto" }));
        QVERIFY(dialog->empleadoField()->isEnabled());
        // Back to no branch: the employee goes and the choice is closed.
        dialog->empleadoField()->setCurrentIndex(1);
        dialog->sucursalField()->setCurrentIndex(0);
        dialog->chooseSucursal(0);
        QVERIFY(!dialog->form().asignadoA);
        QVERIFY(!dialog->empleadoField()->isEnabled());
        dialog->cancelarButton()->click();
    }

    // The list is read again after a deletion and after an unknown outcome. A refusal leaves the
    // goal where it was, so the first read stays the only one.
    void deletesAGoalOnceAfterAsking_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("reads"); // the list's reads in all
        QTest::newRow("deleted") << 200 << "Meta eliminada correctamente." << 2;
        QTest::newRow("refused") << 409 << "La meta tiene avances registrados." << 1;
        QTest::newRow("unknown") << 504
                                 << "No llegó la confirmación del servidor y la meta pudo haberse eliminado: revisa "
                                    "la lista de metas antes de intentarlo de nuevo."
                                 << 2;
    }
    void deletesAGoalOnceAfterAsking()
    {
        QFETCH(int, status);
        QFETCH(QString, told);
        QFETCH(int, reads);
        bed.reply("GET", metasPath, 200, j(R"({"metas": [{"id": 5, "nombre": "Ventas Q1"}]})"));
        bed.reply("DELETE", "/api/negocio-inteligente/metas/5", status,
            j(R"({"message": "La meta tiene avances registrados."})"));
        auto screen = metas({ "negocio_inteligente.metas.eliminar" });
        QTRY_VERIFY(!screen->loading());
        screen->findChild<QPushButton *>(QStringLiteral("eliminarMeta"))->click();
        ConfirmDialog *ask = nullptr;
        // The question appears some time after the click, so it is waited for.
        QTRY_VERIFY((ask = screen->findChild<ConfirmDialog *>()) != nullptr);
        QCOMPARE(ask->windowTitle(), QStringLiteral("Eliminar meta"));
        QVERIFY(ask->findChildren<QLabel *>().size() > 0);
        bool asked = false;
        // The label with the question is not known by name, so all labels of the dialog are
        // searched for the exact text with the goal's name in it.
        for (QLabel *label : ask->findChildren<QLabel *>())
            asked |= label->text() == QStringLiteral("¿Seguro que deseas eliminar la meta \"Ventas Q1\"?");
        QVERIFY(asked);
        // Must be ignored while the question is open; the single DELETE counted below shows that
        // it was.
        screen->eliminarMeta(screen->metas().at(0)); // a second press while asking
        ask->confirmButton()->click();
        QVERIFY(bed.waitForSettled("DELETE", "/api/negocio-inteligente/metas/5"));
        QVERIFY(bed.waitForSettled("GET", metasPath, reads));
        // The toast may come after the requests have settled, so the comparison is retried.
        QTRY_COMPARE(toastText(screen.get()), told);
        QTest::qWait(20);
        QCOMPARE(bed.requestsTo("DELETE", "/api/negocio-inteligente/metas/5"), 1);
        QCOMPARE(bed.requestsTo("GET", metasPath), reads);
    }

    // Without an id there is no path to delete, so the user is not even asked. The wait matters
    // because the question would not appear at once.
    void aGoalWithoutIdIsNotDeleted()
    {
        bed.reply("GET", metasPath, 200, j(R"({"metas": [{"nombre": "Sin id"}]})"));
        auto screen = metas({ "negocio_inteligente.ver" });
        QTRY_VERIFY(!screen->loading());
        screen->eliminarMeta(screen->metas().at(0));
        QTest::qWait(20);
        QVERIFY(!screen->findChild<ConfirmDialog *>());
    }
};

// The class with Q_OBJECT lives in a .cpp, so its moc output has to be included after it, as done
// below, or the link fails.
MARVA_TEST_MAIN(TestNegocioScreens)
#include "test_negocio_screens.moc"
