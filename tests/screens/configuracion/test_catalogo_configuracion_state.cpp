// The online catalogue's settings without a window: what a reply fills in
// (the switches read as flags, the defaults of what is missing), the colour
// check and the synchronisation toasts of a save and a re-send.
#include "screens/configuracion/catalogo_configuracion_state.h"

#include "data/app_error.h"
#include "runner/test_registry.h"
#include "support/json_text.h"

#include <QTest>

using namespace catalogo_config;

// Tests the form and the toast builder as plain values. JSON texts go into CatalogoForm::apply,
// after which the fields are read back; validHex and syncToast are called directly, with one row
// of data at a time. Null or absent parts fall back to defaults, while a part of the wrong JSON
// type throws DataError, and the tests hold these two cases apart.
class TestCatalogoConfiguracionState : public QObject {
    Q_OBJECT
private slots:
    void fillsTheDefaultsOfWhatIsMissing()
    {
        CatalogoForm form;
        form.apply(j(R"({"data": null})"));
        for (const QString &key : textKeys) {
            // The colour keys have defaults that aren't empty, so they are left out here and
            // compared by value below.
            if (!key.startsWith(QStringLiteral("color")))
                QCOMPARE(form.text(key), QString());
        }
        QCOMPARE(form.text(QStringLiteral("color_primario")), QStringLiteral("#4B0082"));
        QCOMPARE(form.text(QStringLiteral("color_secundario")), QStringLiteral("#2196F3"));
        QVERIFY(!form.activo && form.mostrarPrecios && !form.mostrarStock && form.pedidosWhatsapp);
        QVERIFY(!form.plantillaId);
        QVERIFY(form.plantillas.isEmpty());
        // Null above meant nothing stored; an empty list in place of the object, or an object in
        // place of the template list, is an error instead.
        QVERIFY_THROWS_EXCEPTION(DataError, form.apply(j(R"({"data": []})")));
        QVERIFY_THROWS_EXCEPTION(DataError, form.apply(j(R"({"plantillas": {}})")));
    }

    void readsTheSwitchesAsFlags_data()
    {
        QTest::addColumn<QString>("value");
        // The same value goes to two switches with opposite defaults. A readable value makes both
        // agree; one that can't be read leaves each at its default, so "si" gives false and true.
        QTest::addColumn<bool>("activo"); // default off
        QTest::addColumn<bool>("precios"); // default on
        QTest::newRow("true") << "true" << true << true;
        QTest::newRow("false") << "false" << false << false;
        QTest::newRow("1") << "1" << true << true;
        QTest::newRow("0") << "0" << false << false;
        // The row text is pasted into the reply as raw JSON, so the quotation marks make it a JSON
        // text, not a boolean.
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
        // A trailing blank passes, and only a yes or no comes back, so a caller has to trim the
        // text itself before sending it.
        QTest::newRow("lower case with a blank after") << "#abcdef " << true;
        QTest::newRow("no hash") << "4B0082" << false;
        // Exactly six digits may follow the hash: a colour with alpha is refused here.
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
        // Only the JSON boolean true is success. The switches of the form read 1 as on, but this
        // flag does not.
        QTest::newRow("saved, success as 1 is no success")
            << R"({"sync": {"success": 1}})" << false << "Catalogo actualizado" << int(K::Neutral);
        QTest::newRow("re-sent") << R"({"sync": {"success": true}})" << true
                                 << "Catalogo sincronizado correctamente con Catalogo OXA." << int(K::Success);
        QTest::newRow("re-send failed") << R"({"sync": {"message": "caído"}})" << true << "Sincronizacion fallo: caído"
                                        << int(K::Error);
        // A missing sync result is neutral after a save, but an error after a re-send, which has
        // nothing else to report.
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
        // A sync part that is a text throws, whichever of the two requests it answers; each row
        // repeats this with its own reenvio.
        QVERIFY_THROWS_EXCEPTION(DataError, syncToast(j(R"({"sync": "ok"})"), reenvio));
    }
};

MARVA_TEST_GUILESS_MAIN(TestCatalogoConfiguracionState)
#include "test_catalogo_configuracion_state.moc"
