// The product detail read again while it is open: after a transfer made
// from it, and from its own reload, it shows the new stock and keeps the
// count of labels the user typed (the field lives with the page, not with
// the card that each reading builds afresh).
#include "screens/productos/stock_dialogs.h"
#include "screens/productos/ver_producto_screen.h"
#include "services/empresa_service.h"
#include "services/productos_service.h"
#include "support/testbed.h"
#include "ui/toast_service.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {

// Builds the detail reply for product 12. The product's own "existencias" is the sum of both
// branches, and the second branch gets a row when its stock is above zero: (17, 0) gives a total
// of 17 and one row, (12, 5) the same total and two rows.
Json productoCon(int casaMatriz, int norte)
{
    Json p = j(R"({"id": 12, "nombre": "Galletas", "tipo": "Estandar", "sucursal_id": 1,
        "unidades": {"simbolo": "lb"}, "sucursales": {"nombre": "Casa Matriz"}})");
    p["existencias"] = casaMatriz + norte;
    Json stocks = Json::array();
    stocks.push_back(
        Json { { "sucursal_id", 1 }, { "existencias", casaMatriz }, { "sucursal", { { "nombre", "Casa Matriz" } } } });
    if (norte > 0)
        stocks.push_back(Json {
            { "sucursal_id", 2 }, { "existencias", norte }, { "sucursal", { { "nombre", "Sucursal Norte" } } } });
    return Json { { "producto", p }, { "stocks_por_sucursal", stocks } };
}

} // namespace

// One scenario that builds its testbed and screen itself. Both are held in members so that
// cleanup() releases them even when a check returns early.
class TestVerProductoRecarga : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        // The host pointer is cleared before the screen it points to is destroyed, and the screen
        // goes before the testbed, whose session it holds as a raw pointer.
        ToastService::dismiss();
        ToastService::setMessengerHost(nullptr);
        m_screen.reset();
        m_bed.reset();
    }

    void aTransferReadsTheDetailAgainAndKeepsTheLabelCount()
    {
        m_bed = std::make_unique<Testbed>();
        QVERIFY(m_bed->signInHolding({ "productos.ver", "transferencias.crear" }));
        // This is the testbed's own reset(), called through the arrow; m_bed.reset() in cleanup()
        // destroys the testbed instead.
        m_bed->reset();
        m_bed->reply("GET", "/api/productos/foraneas", 200,
            j(R"({"sucursales": [{"id": 1, "nombre": "Casa Matriz"}, {"id": 2, "nombre": "Sucursal Norte"}]})"));
        m_bed->reply("GET", "/api/empresa", 200, j(R"({"empresa": {"nombre": "Demo"}})"));
        m_bed->reply("GET", "/api/productos/12", 200, productoCon(17, 0));
        m_bed->reply("POST", "/api/productos/transferir", 200, j(R"({"message": "Transferencia registrada"})"));

        VerProductoScreen::Deps deps;
        deps.productos = std::make_shared<ProductosService>(m_bed->client);
        deps.empresa = std::make_shared<EmpresaService>(m_bed->client);
        deps.session = m_bed->session.get();
        deps.nav = Navigator(std::make_shared<RecordingNavigation>());
        deps.print = m_bed->print;
        auto *screen = new VerProductoScreen(std::move(deps), 12, {});
        m_screen.reset(screen);
        screen->resize(1000, 700);
        ToastService::setMessengerHost(screen);
        screen->show();
        QTRY_COMPARE(screen->showing(), QStringLiteral("producto"));
        QVERIFY(screen->rowTexts().contains(QStringLiteral("Existencias actuales: 17,00 lb")));
        screen->etiquetasField()->setText(QStringLiteral("3"));

        // Five go to the other branch; the backend then holds 12 and 5.
        screen->button(QStringLiteral("transferir"))->click();
        QTRY_VERIFY(screen->findChild<TransferStockDialog *>());
        QPointer<TransferStockDialog> dialog = screen->findChild<TransferStockDialog *>();
        // The lookup answers two branches and one is offered, so index 0 below is the single
        // possible destination.
        QTRY_COMPARE(dialog->destinationBox()->count(), 1);
        dialog->destinationBox()->setCurrentIndex(0);
        dialog->quantityField()->setText(QStringLiteral("5"));
        // The new reply is in place, and the reads so far are counted, before the click: the
        // reading that the transfer sets off then finds 12 and 5, and waiting for one more than
        // readsBefore cannot be met by an earlier reading.
        m_bed->reply("GET", "/api/productos/12", 200, productoCon(12, 5));
        const int readsBefore = m_bed->requestsTo("GET", "/api/productos/12");
        dialog->transferButton()->click();
        QVERIFY(m_bed->waitForRequests("GET", "/api/productos/12", readsBefore + 1));
        // The new stock is awaited before the label count is looked at. The field already says "3"
        // before the reload, so checking it sooner would prove nothing.
        QTRY_COMPARE(screen->stockTexts(), QStringList({ "Casa Matriz: 12,00", "Sucursal Norte: 5,00" }));
        // A transfer moves stock without changing the sum: 12 + 5 is still 17, now over two
        // branches.
        QVERIFY(screen->rowTexts().contains(QStringLiteral("Stock total: 17,00")));
        QVERIFY(screen->rowTexts().contains(QStringLiteral("Sucursales con stock: 2")));
        QCOMPARE(screen->etiquetasField()->text(), QStringLiteral("3"));
        QTRY_VERIFY(screen->etiquetasField()->isVisible());

        // A second reading in a row does the same.
        m_bed->reply("GET", "/api/productos/12", 200, productoCon(10, 7));
        // Called directly, with no dialog involved, so this covers the page's own reload; 10 and 7
        // differ from the figures on show, which makes the new reading visible.
        screen->cargar();
        QTRY_COMPARE(screen->stockTexts(), QStringList({ "Casa Matriz: 10,00", "Sucursal Norte: 7,00" }));
        QTRY_VERIFY(screen->etiquetasField()->isVisible());
        QCOMPARE(screen->etiquetasField()->text(), QStringLiteral("3"));
    }

private:
    std::unique_ptr<Testbed> m_bed;
    std::unique_ptr<QWidget> m_screen;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestVerProductoRecarga)
#include "test_ver_producto_recarga.moc"
