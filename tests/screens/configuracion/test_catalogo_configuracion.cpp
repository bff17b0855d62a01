// The online catalogue's settings screen on scripted replies: what a reply
// fills in, the colour check stopping a save, what a save sends, the
// synchronisation toasts of a save and a re-send, and no save after a failed
// read.
#include "screens/configuracion/catalogo_configuracion_screen.h"

#include "runner/test_registry.h"
#include "services/catalogo_service.h"
#include "support/testbed.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace catalogo_config;

namespace catalogo_config_test {

// Runs the screen in a window against a testbed that answers requests from queued replies. Host
// supplies the window, a navigation that records its moves and a view of the current toast; the
// screen is handed that window as its parent. A test signs in, resets the testbed and queues its
// replies before it builds the screen and shows the window, then waits for the stack to reach
// Content or Failed before it touches a control. After that it compares controls, toasts and
// recorded requests.
struct Host {
    QWidget window;
    std::shared_ptr<RecordingNavigation> moves = std::make_shared<RecordingNavigation>();
    Host()
    {
        window.resize(900, 700);
        ToastService::setMessengerHost(&window);
        ToastService::dismiss();
    }
    // The toast service is reached through static calls and outlives the test, so the window is
    // withdrawn from it here, before the members are destroyed.
    ~Host() { ToastService::setMessengerHost(nullptr); }
    QString toast() const
    {
        const auto now = ToastService::current();
        return now ? now->text : QString();
    }
    // Without a toast this says Plain, just as a plain toast does, so a test checks the text
    // first.
    ToastKind kind() const
    {
        const auto now = ToastService::current();
        return now ? now->kind : ToastKind::Plain;
    }
};

// The types vary here: the template id is text, the phone a number, the published flag a 1. The
// save sends them as 3, "99990000" and a boolean, so they have to be converted on the way.
const char *const kSettings = R"({"data": {"catalogo_plantilla_id": "3", "nombre_tienda": "La Ceiba",
    "slug_tienda": "la-ceiba", "descripcion": null, "color_primario": "#4B0082", "color_secundario": "",
    "mostrar_precios": true, "mostrar_stock": false, "aceptar_pedidos_whatsapp": true, "whatsapp": 99990000,
    "mensaje_bienvenida": null, "activo": 1},
    "plantillas": [{"id": 1, "nombre": "Clásica"}, {"id": "3"}]})";

// What the save sends after the secondary colour and the slug were changed and the catalogue unpublished.
const char *const kSent = R"({"catalogo_plantilla_id": 3, "nombre_tienda": "La Ceiba", "slug_tienda": null,
    "descripcion": null, "color_primario": "#4B0082", "color_secundario": "#abcdef", "mostrar_precios": true,
    "mostrar_stock": false, "aceptar_pedidos_whatsapp": true, "whatsapp": "99990000", "mensaje_bienvenida": null,
    "activo": false})";

} // namespace catalogo_config_test

using namespace catalogo_config_test;

// One testbed serves the three slots, so each of them resets it before queueing replies; the
// request counts would otherwise carry over.
class TestCatalogoConfiguracion : public QObject {
    Q_OBJECT
    Testbed bed;

private slots:
    void savesWhatThePageHolds()
    {
        QVERIFY(bed.signInHolding({ "catalogo.configurar" }));
        bed.reset();
        bed.reply("GET", "/api/catalogo/configuracion", 200, j(kSettings));
        bed.reply("POST", "/api/catalogo/configuracion", 200, j(R"({"message": "ok"})"));
        Host host;
        auto *screen = new CatalogoConfiguracionScreen(
            std::make_shared<CatalogoService>(bed.client), Navigator(host.moves), &host.window);
        host.window.show();
        QTRY_COMPARE(screen->stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(screen->plantilla()->count(), 2);
        // The stored id "3" selects the second template, which came without a nombre and is
        // therefore shown under a general label.
        QCOMPARE(screen->plantilla()->currentText(), QStringLiteral("Plantilla"));
        QVERIFY(screen->activo()->isChecked());
        QCOMPARE(screen->statusText()->text(), QStringLiteral("Catalogo publicado"));
        QCOMPARE(screen->line(QStringLiteral("whatsapp"))->text(), QStringLiteral("99990000"));
        QCOMPARE(screen->line(QStringLiteral("color_secundario"))->text(), QString());

        // An empty stored colour stops the save.
        screen->form()->saveAction()->trigger();
        QCOMPARE(screen->form()->errorOf(QStringLiteral("color_secundario")), QStringLiteral("Use #RRGGBB"));
        // That nothing was sent can't be awaited as an event, so the loop runs for 20 ms to let a
        // stray request show up in the count.
        QTest::qWait(20);
        QCOMPARE(bed.requestsTo("POST", "/api/catalogo/configuracion"), 0);

        screen->activo()->setChecked(false);
        QCOMPARE(screen->statusText()->text(), QStringLiteral("Catalogo no publicado"));
        // The blank after the colour is cut before sending, and the blank-only slug becomes null:
        // kSent holds "#abcdef" and null.
        screen->line(QStringLiteral("color_secundario"))->setText(QStringLiteral("#abcdef "));
        screen->line(QStringLiteral("slug_tienda"))->setText(QStringLiteral("  "));
        screen->form()->saveAction()->trigger();
        // Checked straight after the trigger, before events run: the save is under way, and these
        // controls are locked until it ends.
        QVERIFY(!screen->reenviarButton()->isEnabled());
        QVERIFY(!screen->activo()->isEnabled());
        QVERIFY(bed.waitForSettled("POST", "/api/catalogo/configuracion"));
        QCOMPARE(bed.requestsTo("POST", "/api/catalogo/configuracion"), 1);
        QCOMPARE(bed.lastTo("POST", "/api/catalogo/configuracion").json().value_or(Json()), j(kSent));
        QTRY_COMPARE(host.toast(), QStringLiteral("Catalogo actualizado"));
        QCOMPARE(host.kind(), ToastKind::Plain);
        // Read again after the save.
        QVERIFY(bed.waitForSettled("GET", "/api/catalogo/configuracion", 2));
        QTRY_VERIFY(screen->reenviarButton()->isEnabled());
    }

    void reSendsOnceAndSaysSo()
    {
        QVERIFY(bed.signInHolding({ "catalogo.ver" }));
        bed.reset();
        bed.reply("GET", "/api/catalogo/configuracion", 200, j(R"({"data": null})"));
        bed.reply("POST", "/api/catalogo/configuracion/reenviar-catalogo-oxa", 200, j("{}"));
        Host host;
        auto *screen = new CatalogoConfiguracionScreen(
            std::make_shared<CatalogoService>(bed.client), Navigator(host.moves), &host.window);
        host.window.show();
        QTRY_COMPARE(screen->stack()->state(), LoadStateStack::State::Content);
        screen->reenviarButton()->click();
        // This second click falls into the running re-send and must not start another, which the
        // count of one POST below confirms.
        screen->reenviarButton()->click();
        QVERIFY(!screen->form()->saveAction()->isEnabled());
        QVERIFY(bed.waitForSettled("POST", "/api/catalogo/configuracion/reenviar-catalogo-oxa"));
        QTRY_COMPARE(host.toast(), QStringLiteral("Reenvio completado"));
        // The reply holds no sync result, and for a re-send that is shown as an error, although
        // the text reads as completed.
        QCOMPARE(host.kind(), ToastKind::Error);
        QCOMPARE(bed.requestsTo("POST", "/api/catalogo/configuracion/reenviar-catalogo-oxa"), 1);
        // Still the first read only: unlike a save, a re-send doesn't load the settings again.
        QCOMPARE(bed.requestsTo("GET", "/api/catalogo/configuracion"), 1);
        QVERIFY(screen->form()->saveAction()->isEnabled());
        screen->appBar()->backAction()->trigger();
        QTRY_COMPARE(host.moves->moves, QStringList { "replace /" });
    }

    void aFailedReadLeavesNothingToSave()
    {
        QVERIFY(bed.signInHolding({ "catalogo.ver" }));
        bed.reset();
        // Status 200 with a list where an object belongs still fails the read.
        bed.reply("GET", "/api/catalogo/configuracion", 200, j(R"({"data": [1]})"));
        Host host;
        auto *screen = new CatalogoConfiguracionScreen(
            std::make_shared<CatalogoService>(bed.client), Navigator(host.moves), &host.window);
        host.window.show();
        QTRY_COMPARE(screen->stack()->state(), LoadStateStack::State::Failed);
        QVERIFY(host.toast().startsWith(QStringLiteral("Error al cargar configuracion de catalogo: ")));
        screen->form()->saveAction()->trigger();
        QTest::qWait(20);
        QCOMPARE(bed.requestsTo("POST", "/api/catalogo/configuracion"), 0);
    }
};

MARVA_TEST_MAIN(TestCatalogoConfiguracion)
#include "test_catalogo_configuracion.moc"
