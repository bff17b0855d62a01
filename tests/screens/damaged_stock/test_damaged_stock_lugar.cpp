// The intake form while the user searches and chooses: the results that
// appear under the search, the chosen item's card and their going away
// leave "Cantidad" and "Guardar" where they were, so a click aimed at them
// lands on them.
#include "screens/damaged_stock/crear_damaged_stock_screen.h"
#include "services/damaged_stock_service.h"
#include "support/testbed.h"
#include "ui/frames/form_view.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class TestDamagedStockLugar : public QObject {
    Q_OBJECT
private slots:
    void theFieldsBelowTheSearchStayPut()
    {
        Testbed bed;
        QVERIFY(bed.signInHolding({ "damaged_stock.ver", "damaged_stock.crear" }));
        bed.reset();
        bed.reply("GET", "/api/productos/foraneas", 200,
            j(R"({"sucursales": [{"id": 1, "nombre": "Casa Matriz"}, {"id": 2, "nombre": "Sucursal Norte"}]})"));
        bed.reply("GET", "/api/damaged-stock/productos", 200,
            j(R"([{"id": 5, "nombre": "Jugo", "existencias": 12, "codigo_barra": "750", "proveedor": {"nombre": "Lácteos"}},
                  {"id": 6, "nombre": "Té"}])"));
        CrearDamagedStockScreen screen(
            std::make_shared<DamagedStockService>(bed.client), Navigator(std::make_shared<RecordingNavigation>()));
        screen.resize(1000, 800);
        screen.show();
        QTRY_COMPARE(screen.sucursalBox()->currentText(), QStringLiteral("Casa Matriz"));
        QTRY_VERIFY(screen.searchField()->isVisible());
        QPushButton *guardar = nullptr;
        for (QPushButton *button : screen.form()->findChildren<QPushButton *>()) {
            if (button->text() == QLatin1String("Guardar"))
                guardar = button;
        }
        QVERIFY(guardar);
        const auto where = [&screen](QWidget *widget) { return widget->mapTo(&screen, QPoint(0, 0)); };
        // The layout settles on the events the branches' arrival posted.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const QPoint cantidad = where(screen.cantidadField());
        const QPoint boton = where(guardar);

        // Results come.
        QSignalSpy searched(&screen, &CrearDamagedStockScreen::searched);
        QTest::keyClicks(screen.searchField(), QStringLiteral("ju"));
        QVERIFY(searched.wait());
        QTRY_VERIFY(screen.results()->isVisible());
        QCOMPARE(screen.results()->count(), 2);
        QTRY_COMPARE(where(screen.cantidadField()), cantidad);
        QCOMPARE(where(guardar), boton);

        // One is chosen: the results go, the card comes.
        screen.seleccionar(0);
        QTRY_VERIFY(screen.selectedCard()->isVisible());
        QVERIFY(!screen.results()->isVisible());
        QTRY_COMPARE(where(screen.cantidadField()), cantidad);
        QCOMPARE(where(guardar), boton);

        // The choice is taken back.
        QTest::mouseClick(
            screen.selectedCard()->findChild<QWidget *>(QStringLiteral("clearSelection")), Qt::LeftButton);
        QTRY_VERIFY(!screen.selectedCard()->isVisible());
        QTRY_COMPARE(where(screen.cantidadField()), cantidad);
        QCOMPARE(where(guardar), boton);
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestDamagedStockLugar)
#include "test_damaged_stock_lugar.moc"
