// The count page's way back: over the closing screen it returns there, and
// opened in place of the list it goes to the list.
#include "screens/flujo_caja/cash_screen_host.h"
#include "screens/flujo_caja/conteo_caja_screen.h"
#include "services/flujo_caja_service.h"
#include "support/testbed.h"
#include "ui/frames/app_bar.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>

class TestConteoCajaVuelta : public QObject {
    Q_OBJECT
    Testbed bed;

private slots:
    // The arrow makes a single move that names the list as well, so the page itself need not know
    // what lies beneath it.
    void theBackArrowGoesBackOrToTheList()
    {
        QVERIFY(bed.signInAs("cajero"));
        bed.reset();
        bed.reply("GET", "/api/flujo-caja/conteo/31", 200, j(R"({"resumen": {"efectivo_esperado": "100.00"}})"));
        CashScreenHost host(800, 600);
        // The window is the parent and so owns the screen; `host` must outlive each use of it.
        auto *screen = new ConteoCajaScreen(
            std::make_shared<FlujoCajaService>(bed.client), 31, bed.session.get(), host.nav(), &host.window);
        host.window.show();
        // The spy is attached after the constructor, so it relies on the load ending later, from
        // the event loop. A signal sent during construction would be missed and the wait would
        // fail.
        QSignalSpy loaded(screen, &ConteoCajaScreen::loadFinished);
        QVERIFY(loaded.wait());
        auto *bar = screen->findChild<AppBar *>();
        QVERIFY(bar);
        QVERIFY(bar->backAction()->isVisible());
        QCOMPARE(bar->backAction()->text(), QStringLiteral("Volver"));
        bar->backAction()->trigger();
        QCOMPARE(host.moves->moves, QStringList { "back /flujo-caja" });
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestConteoCajaVuelta)
#include "test_conteo_caja_vuelta.moc"
