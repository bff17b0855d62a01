// The bulk transfer's buttons stay where the pointer found them while lines
// come and go and the branch errors show: a click at the old place of
// "Transferir todo" never lands elsewhere.
#include "screens/transferencias/transfer_detalle_dialog.h"
#include "screens/transferencias/transferencia_masiva_screen.h"
#include "services/transferencia_inventario_service.h"
#include "support/testbed.h"
#include "ui/field_error_line.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace masiva_lugar {

// setCurrentIndex() alone does not emit activated(), which Qt keeps for a choice made by the user,
// so the signal is sent by hand and the screen reacts as it would to a real pick.
void pick(QComboBox *box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Looks at visible dialogs only, so a closed one that is still a child of the screen does not
// count as open. Returns null when none is showing, which addLine() uses both to wait for the
// dialog and to wait for it to go.
TransferDetalleDialog *openDialog(TransferenciaInventarioMasivaScreen &screen)
{
    TransferDetalleDialog *found = nullptr;
    for (TransferDetalleDialog *dialog : screen.findChildren<TransferDetalleDialog *>()) {
        if (dialog->isVisible())
            found = dialog;
    }
    return found;
}

} // namespace masiva_lugar

using namespace masiva_lugar;

class TestTransferenciaMasivaLugar : public QObject {
    Q_OBJECT

    std::unique_ptr<Testbed> m_bed;

    // Where the two buttons, the branch fields and the lines' place are in
    // the window, after the layout settled.
    QList<QPoint> places(QWidget &window, TransferenciaInventarioMasivaScreen &screen)
    {
        // Pending show, hide and layout events run first, activate() then lays the window out at
        // once, and the second pass delivers the moves and resizes that came of it. Measuring
        // earlier could compare a stale layout.
        QCoreApplication::processEvents();
        window.layout()->activate();
        QCoreApplication::processEvents();
        // The place the table, the cards and the empty text share.
        QWidget *lines = screen.table()->parentWidget();
        // Everything is mapped to the window rather than to its own parent, so a shift of any
        // container in between shows up too. The order is fixed because the lists are compared
        // entry by entry.
        return { screen.saveButton()->mapTo(&window, QPoint(0, 0)),
            screen.findChild<QPushButton *>(QStringLiteral("addLineButton"))->mapTo(&window, QPoint(0, 0)),
            screen.origenBox()->mapTo(&window, QPoint(0, 0)), screen.destinoBox()->mapTo(&window, QPoint(0, 0)),
            lines->mapTo(&window, QPoint(0, 0)) };
    }

    // Adds one line through the dialog, as a user would, and returns false when any wait runs out,
    // so the caller's QVERIFY reports it. The origin must be chosen first.
    bool addLine(TransferenciaInventarioMasivaScreen &screen)
    {
        const auto count = screen.lineas().size();
        screen.abrirDialogoDetalle();
        TransferDetalleDialog *dialog = nullptr;
        if (!QTest::qWaitFor([&] { return (dialog = openDialog(screen)) != nullptr; }))
            return false;
        dialog->buscar();
        // The scripted search reply holds one product, so a count of 1 means the answer has
        // arrived and elegir(0) has a row to take.
        if (!QTest::qWaitFor([&] { return dialog->results()->count() == 1; }))
            return false;
        dialog->elegir(0);
        dialog->quantityField()->setText(QStringLiteral("1"));
        dialog->confirmar();
        // Waiting for the dialog to vanish as well keeps the next call from finding this one still
        // visible.
        return QTest::qWaitFor([&] { return screen.lineas().size() == count + 1 && !openDialog(screen); });
    }

private slots:
    void init()
    {
        m_bed = std::make_unique<Testbed>();
        QVERIFY(m_bed->signInHolding({ "transferencias.ver", "transferencias.crear" }));
        m_bed->reset();
        m_bed->reply("GET", "/api/productos/foraneas", 200,
            j(R"({"sucursales": [{"id": 1, "nombre": "Casa Matriz"}, {"id": 2, "nombre": "Sucursal Norte"}]})"));
        m_bed->reply("GET", "/api/empresa", 200, j(R"({"empresa": {"actividad_economica": "tienda"}})"));
        m_bed->reply("GET", "/api/compras/productos", 200,
            j(R"([{"id": 7, "nombre": "Café molido de altura", "existencias": 50, "unidad": "lb"}])"));
    }
    void cleanup()
    {
        ToastService::dismiss();
        ToastService::setMessengerHost(nullptr);
        // This destroys the testbed through the smart pointer, unlike m_bed->reset() in init(),
        // which calls the testbed's own method.
        m_bed.reset();
    }

    void theButtonsKeepTheirPlaceAsLinesComeAndGo_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366x768, table") << QSize(1366, 768);
        QTest::newRow("800x600, table") << QSize(800, 600);
        QTest::newRow("700x520, cards") << QSize(700, 520);
    }
    void theButtonsKeepTheirPlaceAsLinesComeAndGo()
    {
        QFETCH(QSize, size);
        QWidget window;
        ToastService::setMessengerHost(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The window is the parent and owns the screen, so nothing deletes it here.
        auto *screen = new TransferenciaInventarioMasivaScreen(
            std::make_shared<TransferenciaInventarioService>(m_bed->client), Navigator(), &window);
        layout->addWidget(screen);
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(screen->origenBox()->count(), 2);
        // The form opens with one empty line, so the baseline below is taken with a line already
        // there.
        QTRY_COMPARE(screen->lineas().size(), 1);
        const QList<QPoint> before = places(window, *screen);

        // Both branch errors at once.
        screen->saveAction()->trigger();
        QVERIFY(screen->origenError()->isVisible());
        QVERIFY(screen->destinoError()->isVisible());
        QCOMPARE(places(window, *screen), before);

        // Two different branches, since equal ones would be refused and leave an error showing.
        pick(screen->origenBox(), 0);
        pick(screen->destinoBox(), 1);
        QVERIFY(screen->origenError()->isHidden());
        QCOMPARE(places(window, *screen), before);

        for (int i = 0; i < 8; ++i) {
            QVERIFY(addLine(*screen));
            QCOMPARE(places(window, *screen), before);
        }
        // The opening line plus the 8 added make 9.
        QCOMPARE(screen->lineas().size(), 9);
        // The lines scroll in their own place, and the one just added is on view.
        QWidget *last = nullptr;
        QWidget *view = nullptr;
        if (screen->table()->isVisible()) {
            view = screen->table()->viewport();
            last = screen->table()->cellWidget(screen->table()->rowCount() - 1, 4);
        } else {
            const auto cards = screen->cardsList()->findChildren<QWidget *>(QStringLiteral("detalleCard"));
            QCOMPARE(cards.size(), 9);
            last = cards.last();
            view = screen->cardsList()->parentWidget();
        }
        QVERIFY(last && view);
        // The widget's rectangle is turned into the viewport's coordinates and must lie wholly
        // inside it. It is retried because the scrolling may come after the line is added.
        QTRY_VERIFY(view->rect().contains(QRect(last->mapTo(view, QPoint(0, 0)), last->size())));
        screen->eliminarDetalle(0);
        QCOMPARE(places(window, *screen), before);
        // Removing index 0 shifts the rest down, so the loop ends once the list is empty and the
        // empty text takes the lines' place.
        while (!screen->lineas().isEmpty())
            screen->eliminarDetalle(0);
        QVERIFY(screen->emptyLabel()->isVisible());
        QCOMPARE(places(window, *screen), before);
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestTransferenciaMasivaLugar)
#include "test_transferencia_masiva_lugar.moc"
