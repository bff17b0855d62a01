// The online catalogue's settings: what a reply fills in (the switches read
// as flags, the defaults of what is missing), the colour check, what a save
// sends, the synchronisation toasts of a save and a re-send, and no save
// after a failed read.
#include "screens/configuracion/catalogo_configuracion_screen.h"

#include "data/app_error.h"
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

struct Host {
    QWidget window;
    std::shared_ptr<RecordingNavigation> moves = std::make_shared<RecordingNavigation>();
    Host()
    {
        window.resize(900, 700);
        ToastService::setMessengerHost(&window);
        ToastService::dismiss();
    }
    ~Host() { ToastService::setMessengerHost(nullptr); }
    QString toast() const
    {
        const auto now = ToastService::current();
        return now ? now->text : QString();
    }
    ToastKind kind() const
    {
        const auto now = ToastService::current();
        return now ? now->kind : ToastKind::Plain;
    }
};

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

class TestCatalogoConfiguracion : public QObject {
    Q_OBJECT
    Testbed bed;

private slots:
    void fillsTheDefaultsOfWhatIsMissing()
    {
        CatalogoForm form;
        form.apply(j(R"({"data": null})"));
        for (const QString &key : textKeys) {
            if (!key.startsWith(QStringLiteral("color")))
                QCOMPARE(form.text(key), QString());
        }
        QCOMPARE(form.text(QStringLiteral("color_primario")), QStringLiteral("#4B0082"));
        QCOMPARE(form.text(QStringLiteral("color_secundario")), QStringLiteral("#2196F3"));
        QVERIFY(!form.activo && form.mostrarPrecios && !form.mostrarStock && form.pedidosWhatsapp);
        QVERIFY(!form.plantillaId);
        QVERIFY(form.plantillas.isEmpty());
        QVERIFY_THROWS_EXCEPTION(DataError, form.apply(j(R"({"data": []})")));
        QVERIFY_THROWS_EXCEPTION(DataError, form.apply(j(R"({"plantillas": {}})")));
    }

    void readsTheSwitchesAsFlags_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("activo"); // default off
        QTest::addColumn<bool>("precios"); // default on
        QTest::newRow("true") << "true" << true << true;
        QTest::newRow("false") << "false" << false << false;
        QTest::newRow("1") << "1" << true << true;
        QTest::newRow("0") << "0" << false << false;
        QTest::newRow("the text true") << R"("true")" << true << true;
        QTest::newRow("the text 0") << R"("0")" << false << false;
        QTest::newRow("missing") << "null" << false << true;
        QTest::newRow("unreadable") << R"("si")" << false << true;
    }
    void readsTheSwitchesAsFlags()
    {
        QFETCH(QString, value);
        QFETCH(bool, activo);
        QFETCH(bool, precios);
        CatalogoForm form;
        form.apply(j(QStringLiteral(R"({"data": {"activo": %1, "mostrar_precios": %1}})").arg(value)));
        QCOMPARE(form.activo, activo);
        QCOMPARE(form.mostrarPrecios, precios);
    }

    void checksTheColours_data()
    {
        QTest::addColumn<QString>("colour");
        QTest::addColumn<bool>("valid");
        QTest::newRow("upper case") << "#4B0082" << true;
        QTest::newRow("lower case with a blank after") << "#abcdef " << true;
        QTest::newRow("no hash") << "4B0082" << false;
        QTest::newRow("eight digits") << "#FF4B0082" << false;
        QTest::newRow("0x prefix") << "0x4B0082" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("not hex") << "#4B008G" << false;
    }
    void checksTheColours()
    {
        QFETCH(QString, colour);
        QFETCH(bool, valid);
        QCOMPARE(validHex(colour), valid);
    }

    void toastsTheSynchronisation_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("reenvio");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        using K = SyncToast::Kind;
        QTest::newRow("saved and synchronised")
            << R"({"sync": {"success": true, "message": "x"}})" << false
            << "Catalogo actualizado. Sincronizacion exitosa con Catalogo OXA." << int(K::Success);
        QTest::newRow("saved, synchronisation failed")
            << R"({"sync": {"success": false, "message": "sin red"}})" << false
            << "Catalogo actualizado, pero sincronizacion fallo: sin red" << int(K::Error);
        QTest::newRow("saved, no sync") << "{}" << false << "Catalogo actualizado" << int(K::Neutral);
        QTest::newRow("saved, success as 1 is no success")
            << R"({"sync": {"success": 1}})" << false << "Catalogo actualizado" << int(K::Neutral);
        QTest::newRow("re-sent") << R"({"sync": {"success": true}})" << true
                                 << "Catalogo sincronizado correctamente con Catalogo OXA." << int(K::Success);
        QTest::newRow("re-send failed") << R"({"sync": {"message": "caído"}})" << true << "Sincronizacion fallo: caído"
                                        << int(K::Error);
        QTest::newRow("re-sent, no sync") << R"({"sync": null})" << true << "Reenvio completado" << int(K::Error);
    }
    void toastsTheSynchronisation()
    {
        QFETCH(QString, reply);
        QFETCH(bool, reenvio);
        QFETCH(QString, text);
        QFETCH(int, kind);
        const SyncToast toast = syncToast(j(reply), reenvio);
        QCOMPARE(toast.text, text);
        QCOMPARE(int(toast.kind), kind);
        QVERIFY_THROWS_EXCEPTION(DataError, syncToast(j(R"({"sync": "ok"})"), reenvio));
    }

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
        QCOMPARE(screen->plantilla()->currentText(), QStringLiteral("Plantilla"));
        QVERIFY(screen->activo()->isChecked());
        QCOMPARE(screen->statusText()->text(), QStringLiteral("Catalogo publicado"));
        QCOMPARE(screen->line(QStringLiteral("whatsapp"))->text(), QStringLiteral("99990000"));
        QCOMPARE(screen->line(QStringLiteral("color_secundario"))->text(), QString());

        // An empty stored colour stops the save.
        screen->form()->saveAction()->trigger();
        QCOMPARE(screen->form()->errorOf(QStringLiteral("color_secundario")), QStringLiteral("Use #RRGGBB"));
        QTest::qWait(20);
        QCOMPARE(bed.requestsTo("POST", "/api/catalogo/configuracion"), 0);

        screen->activo()->setChecked(false);
        QCOMPARE(screen->statusText()->text(), QStringLiteral("Catalogo no publicado"));
        screen->line(QStringLiteral("color_secundario"))->setText(QStringLiteral("#abcdef "));
        screen->line(QStringLiteral("slug_tienda"))->setText(QStringLiteral("  "));
        screen->form()->saveAction()->trigger();
        QVERIFY(!screen->reenviarButton()->isEnabled());
        QVERIFY(!screen->activo()->isEnabled());
        QVERIFY(bed.waitForSettled("POST", "/api/catalogo/configuracion"));
        QCOMPARE(bed.requestsTo("POST", "/api/catalogo/configuracion"), 1);
        QCOMPARE(*bed.last().json(), j(kSent));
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
        screen->reenviarButton()->click();
        QVERIFY(!screen->form()->saveAction()->isEnabled());
        QVERIFY(bed.waitForSettled("POST", "/api/catalogo/configuracion/reenviar-catalogo-oxa"));
        QTRY_COMPARE(host.toast(), QStringLiteral("Reenvio completado"));
        QCOMPARE(host.kind(), ToastKind::Error);
        QCOMPARE(bed.requestsTo("POST", "/api/catalogo/configuracion/reenviar-catalogo-oxa"), 1);
        QCOMPARE(bed.requestsTo("GET", "/api/catalogo/configuracion"), 1);
        QVERIFY(screen->form()->saveAction()->isEnabled());
        screen->appBar()->backAction()->trigger();
        QTRY_COMPARE(host.moves->moves, QStringList { "replace /" });
    }

    void aFailedReadLeavesNothingToSave()
    {
        QVERIFY(bed.signInHolding({ "catalogo.ver" }));
        bed.reset();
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
