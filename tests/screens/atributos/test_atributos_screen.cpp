// The attribute list: the search sent on each change, the total as the
// reply gives it or the rows counted, the create and rename dialog with its
// trimmed name, the refusal of a blank one, the deletion after a question
// and only of a record with a readable id, and the rights.
#include "screens/atributos/atributo_dialog.h"
#include "screens/atributos/atributos_screen.h"
#include "services/atributos_service.h"
#include "services/reportes_service.h"
#include "support/testbed.h"
#include "support/toast_text.h"
#include "ui/confirm_dialog.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/paged_list_view.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Runs the attribute screen against scripted replies, then reads back the requests the bed
// recorded, the model's rows and the toast. The bed, its admin session and the toast host live for
// the whole class, while init() clears what one test would leave to the next. A test scripts its
// replies first and calls make() after, because building the screen already asks for the list and
// the lookups. Dialogs are handled by answer(), which returns once the dialog is gone, so the
// calls can follow one another.
class TestAtributosScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Done once for the class: the session outlives the reset() in init(), so no test signs in
        // again.
        QVERIFY(m_bed.signInAs("admin"));
        m_host = std::make_unique<QWidget>();
        // The host is a bare widget apart from the screens, so a toast does not depend on the
        // screen a test creates and destroys.
        ToastService::setMessengerHost(m_host.get());
    }
    // Detaches the service while the host is still alive; m_host is destroyed later, with the test
    // object.
    void cleanupTestCase() { ToastService::setMessengerHost(nullptr); }
    void init()
    {
        m_bed.reset();
        // A toast left by the test before could satisfy the next toastText() check before the
        // screen had done anything.
        ToastService::dismiss();
        // Every admin screen asks for these lookups as it is built, so the reply has to be in
        // place before make().
        m_bed.reply("GET", "/api/atributos/foraneas", 200, j("{}"));
    }

    void searchesOnEachChange()
    {
        // The second record has no id and the body no "total", which gives both fallbacks checked
        // below.
        m_bed.reply(
            "GET", "/api/atributos", 200, j(R"({"data": [{"id": 1, "nombre": "Tamaño"}, {"nombre": "Sin id"}]})"));
        auto screen = make();
        QTRY_COMPARE(screen->list()->model()->rowCount(), 2);
        QCOMPARE(screen->totalLabel()->text(), QStringLiteral("Total registrados: 2")); // no "total": the rows
        // A missing id reads as 0, the same value that eliminar() turns away in the deletion test.
        QCOMPARE(screen->list()->model()->text(1, 0), QStringLiteral("0"));
        QCOMPARE(m_bed.lastTo("GET", "/api/atributos").rawQuery, std::string("page=1&per_page=25"));
        m_bed.reply("GET", "/api/atributos", 200, j(R"({"data": [], "total": 0, "current_page": 1})"));
        screen->list()->searchField()->setText(QStringLiteral("   "));
        // The blank search builds the same query as the first load, so only the count of 2 shows
        // that the change was sent.
        QVERIFY(m_bed.waitForRequests("GET", "/api/atributos", 2));
        QCOMPARE(m_bed.lastTo("GET", "/api/atributos").rawQuery, std::string("page=1&per_page=25"));
        screen->list()->searchField()->setText(QStringLiteral(" sab "));
        QVERIFY(m_bed.waitForRequests("GET", "/api/atributos", 3));
        // " sab " is trimmed to "sab", and the search key goes before the paging.
        QCOMPARE(m_bed.lastTo("GET", "/api/atributos").rawQuery, std::string("q=sab&page=1&per_page=25"));
        QTRY_COMPARE(screen->totalLabel()->text(), QStringLiteral("Total registrados: 0"));
    }

    void createsAndRenamesWithTheNameTrimmed()
    {
        m_bed.reply("GET", "/api/atributos", 200, j(R"({"data": [{"id": 4, "nombre": "Color"}], "total": 1})"));
        m_bed.reply("POST", "/api/atributos/store", 201, j(R"({"id": 5, "nombre": "Talla"})"));
        m_bed.reply("POST", "/api/atributos/update/4", 200, j(R"({"id": 4, "nombre": "Color"})"));
        auto screen = make();
        QTRY_COMPARE(screen->list()->model()->rowCount(), 1);
        // Without a record abrirDialogo() creates, with one it renames; the title passed here
        // checks which of the two opened.
        answer(screen.get(), screen->abrirDialogo(), QStringLiteral("  Talla  "), QStringLiteral("Nuevo atributo"));
        QVERIFY(m_bed.waitForSettled("POST", "/api/atributos/store"));
        // Polled, since the backend may have answered before the screen has handled the answer.
        QTRY_COMPARE(toastText(), QStringLiteral("Atributo creado"));
        QCOMPARE(m_bed.lastTo("POST", "/api/atributos/store").body, std::string(R"({"nombre":"Talla"})"));
        QVERIFY(m_bed.waitForRequests("GET", "/api/atributos", 2)); // and the list again
        QVERIFY(m_bed.waitForRequests("GET", "/api/atributos/foraneas", 2)); // and the report's lookups
        // Renaming with the same name still sends it.
        answer(screen.get(), screen->abrirDialogo(j(R"({"id": 4, "nombre": "Color"})")), QStringLiteral("Color"),
            QStringLiteral("Editar atributo"));
        QVERIFY(m_bed.waitForSettled("POST", "/api/atributos/update/4"));
        QTRY_COMPARE(toastText(), QStringLiteral("Atributo actualizado"));
        // A blank name sends nothing.
        answer(screen.get(), screen->abrirDialogo(), QStringLiteral("   "), QStringLiteral("Nuevo atributo"));
        QTRY_COMPARE(toastText(), QStringLiteral("El nombre es requerido"));
        // Still the one creation from above, so neither the rename nor the blank name posted to
        // the store path.
        QCOMPARE(m_bed.requestsTo("POST", "/api/atributos/store"), 1);
        // A record whose id is no integer cannot be renamed.
        answer(screen.get(), screen->abrirDialogo(j(R"({"id": "4", "nombre": "Color"})")), QStringLiteral("Otro"),
            QStringLiteral("Editar atributo"));
        QTRY_VERIFY(toastText().startsWith(QStringLiteral("Error guardando atributo: ")));
        // The count stays at 1: the text "4" was not converted to the number 4 and sent as a
        // second rename.
        QCOMPARE(m_bed.requestsTo("POST", "/api/atributos/update/4"), 1);
    }

    void deletesOnlyARecordWithAnId()
    {
        m_bed.reply("GET", "/api/atributos", 200, j(R"({"data": [{"id": 4, "nombre": "Color"}, {"nombre": "Roto"}]})"));
        m_bed.reply("DELETE", "/api/atributos/4", 200, j("{}"));
        auto screen = make();
        QTRY_COMPARE(screen->list()->model()->rowCount(), 2);
        // Row 1 is the record without an id; the row action follows the selected row.
        screen->list()->selectRow(1);
        QVERIFY(!screen->list()->rowAction(QStringLiteral("Eliminar"))->isEnabled());
        // Id 0 is refused before any question, so no dialog exists right after the call.
        auto none = screen->eliminar(0);
        QVERIFY(screen->findChild<ConfirmDialog *>() == nullptr);
        auto done = screen->eliminar(4);
        ConfirmDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = screen->findChild<ConfirmDialog *>()) != nullptr);
        dialog->confirmButton()->click();
        QVERIFY(m_bed.waitForSettled("DELETE", "/api/atributos/4"));
        QTRY_COMPARE(toastText(), QStringLiteral("Atributo eliminado"));
        QCOMPARE(m_bed.requestsTo("DELETE", "/api/atributos/0"), 0);
    }

    void offersOnlyTheUsersRights()
    {
        // A bed of its own, as the shared one is signed in as admin. The screen is declared after
        // it and so destroyed first, while the session it points to still exists.
        Testbed bed;
        QVERIFY(bed.signInHolding({ "atributos.ver" }));
        bed.reply("GET", "/api/atributos", 200, j(R"({"data": [{"id": 4, "nombre": "Color"}]})"));
        AtributosScreen screen(std::make_shared<AtributosService>(bed.client),
            std::make_shared<ReportesService>(bed.client), bed.session.get());
        QTRY_COMPARE(screen.list()->model()->rowCount(), 1);
        QVERIFY(!screen.addAction()->isVisible());
        QVERIFY(screen.list()->rowActionList().isEmpty());
        QVERIFY(!screen.reporte()); // no "reportes.ver"
    }

private:
    // The screen gets the session as a plain pointer into m_bed. The caller owns the screen, so it
    // is gone at the end of the test, before init() resets the bed for the next one.
    std::unique_ptr<AtributosScreen> make()
    {
        return std::make_unique<AtributosScreen>(std::make_shared<AtributosService>(m_bed.client),
            std::make_shared<ReportesService>(m_bed.client), m_bed.session.get());
    }
    // Types the name into the dialog the call opened and confirms it.
    static void answer(QWidget *screen, QCoro::Task<void> call, const QString &name, const QString &title)
    {
        AtributoDialog *dialog = nullptr;
        // The search is repeated on each try, because the dialog may open only after the event
        // loop has run.
        QTRY_VERIFY((dialog = screen->findChild<AtributoDialog *>()) != nullptr);
        QCOMPARE(dialog->windowTitle(), title);
        dialog->nameField()->setText(name);
        dialog->confirmButton()->click();
        // Without this wait the next answer() could find the closing dialog instead of its own.
        QTRY_VERIFY(screen->findChild<AtributoDialog *>() == nullptr);
        (void)call;
    }

    Testbed m_bed;
    std::unique_ptr<QWidget> m_host;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestAtributosScreen)
#include "test_atributos_screen.moc"
