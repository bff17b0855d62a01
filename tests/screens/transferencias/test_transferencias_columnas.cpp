// The batch list's columns as the user sees them: its one "PDF" button is
// narrower than the "Acciones" title, which must still be read whole, while
// the batch code's column takes what the others leave of the width.
#include "screens/transferencias/transferencias_screen.h"
#include "services/transferencia_inventario_service.h"
#include "support/testbed.h"
#include "ui/frames/paged_list_view.h"
#include "ui/frames/row_actions.h"

#include <QHeaderView>
#include <QTableView>
#include <QtTest>

class TestTransferenciasColumnas : public QObject {
    Q_OBJECT
private slots:
    void theActionsTitleIsReadWholeBesideASingleButton_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1000 wide") << 1000;
        QTest::newRow("1300 wide") << 1300;
    }
    void theActionsTitleIsReadWholeBesideASingleButton()
    {
        QFETCH(int, width);
        Testbed bed;
        QVERIFY(bed.start(Testbed::Data::None));
        bed.reply("GET", "/api/transferencias-inventario", 200,
            j(R"({"data": [{"lote_id": "TRF-3", "fecha": "2026-12-17", "sucursal_origen": "Casa Matriz",
                  "sucursal_destino": "Sucursal Norte", "total_items": 2, "total_cantidad": 10.0,
                  "estado": "Completada"}], "meta": {"current_page": 1, "last_page": 1, "total": 1}})"));
        TransferenciasInventarioScreen screen(std::make_shared<TransferenciaInventarioService>(bed.client),
            Navigator(std::make_shared<RecordingNavigation>()));
        screen.resize(width, 600);
        screen.show();
        QTRY_COMPARE(screen.list()->model()->rowCount(), 1);
        QTableView *table = screen.list()->table();
        QHeaderView *header = table->horizontalHeader();
        const int acciones = 7;
        QCOMPARE(header->model()->headerData(acciones, Qt::Horizontal).toString(), QStringLiteral("Acciones"));
        // One button alone would be 8 + 28 + 8 wide, less than its title.
        QVERIFY(8 + row_actions::cellSize + 8 < header->sectionSizeHint(acciones));
        QTRY_COMPARE(table->columnWidth(acciones), header->sectionSizeHint(acciones));
        const auto all = [table, header] {
            int sum = 0;
            for (int column = 0; column < header->count(); ++column)
                sum += table->columnWidth(column);
            return sum;
        };
        // The code's column takes what the others leave.
        QTRY_COMPARE(all(), table->viewport()->width());
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestTransferenciasColumnas)
#include "test_transferencias_columnas.moc"
