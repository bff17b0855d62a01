// The change history: the lines made of "cambios_hechos", the user and time
// of each entry, and what the dialog shows while its list is pending, failed,
// empty or loaded from the fake backend.
#include "screens/common/history_dialog.h"

#include "screens/common/history_lines.h"
#include "services/ventas_service.h"
#include "support/testbed.h"

#include <QLabel>
#include <QTableWidget>
#include <QTest>

using history_lines::linesFromCambios;

// Checks the text helpers on hand-written JSON first, then the dialog itself with a task of
// VentasService over a scripted reply, so a badly written line can be told apart from a dialog
// that shows it badly.
class TestHistoryDialog : public QObject {
    Q_OBJECT
private slots:
    void writesTheChangesAsLines_data()
    {
        QTest::addColumn<QString>("cambios");
        QTest::addColumn<QStringList>("lines");
        // The keys come as total, estado, pagos and leave as Estado, PAGOS, Total, so the order of
        // the JSON text does not matter. The blank reference adds no "(Ref: ...)", an empty list
        // is told on its title's own line, and an empty line closes the block before Total.
        QTest::newRow("the sale example")
            << R"({"total": {"antes": 100, "despues": 150.5}, "estado": {"antes": "Pendiente", "despues": "Facturada"},
                  "pagos": {"antes": [], "despues": [{"metodo": "Efectivo", "monto": 150.5, "referencia": "  "}]}})"
            << QStringList { "Estado: Pendiente → Facturada", "━━━ PAGOS ━━━", "  ANTES: (vacío)",
                   "  DESPUÉS:", "    1. Efectivo - L.150.5", "", "Total: 100 → 150.5" };
        QTest::newRow("no changes") << "{}" << QStringList { "Sin cambios" };
        QTest::newRow("estado first, then by codes") << R"({"total": 1, "estado": "Anulada", "cliente_id": 4})"
                                                     << QStringList { "Estado: Anulada", "Cliente: 4", "Total: 1" };
        // Without "antes" and "despues" there is no block to draw: the value is written as compact
        // JSON after its bare key.
        QTest::newRow("pagos as a plain value") << R"({"pagos": [1, 2]})" << QStringList { "pagos: [1,2]" };
        // Blanks and null both read "-". The key without a label, zz, stands as it is, and the
        // order follows the keys: mesa_id, notas, zz.
        QTest::newRow("blank text and booleans")
            << R"({"notas": "  ", "zz": true, "mesa_id": null})" << QStringList { "Mesa: -", "Notas: -", "zz: true" };
        QTest::newRow("payment references and missing fields")
            << R"({"pagos": {"antes": [{"monto": 5, "referencia": 123}], "despues": null}})"
            << QStringList { "━━━ PAGOS ━━━", "  ANTES:", "    1. Sin método - L.5 (Ref: 123)", "  DESPUÉS: (vacío)",
                   "" };
        // A missing price is told as 0, while the subtotal, which came as text, keeps its two
        // decimals.
        QTest::newRow("sale lines without name or price")
            << R"({"detalles_productos": {"antes": [{"cantidad": 2, "subtotal": "20.00"}], "despues": []}})"
            << QStringList { "━━━ DETALLES PRODUCTOS ━━━", "  ANTES:", "    1. Sin nombre - Cant: 2 × L.0 = L.20.00",
                   "  DESPUÉS: (vacío)", "" };
    }
    void writesTheChangesAsLines()
    {
        QFETCH(QString, cambios);
        QFETCH(QStringList, lines);
        QCOMPARE(linesFromCambios(j(cambios.toStdString())), lines);
    }

    void namesTheUserAndTheTimeInHonduras()
    {
        // 02:15 UTC less six hours is 20:15 of the day before, and 2025 has no 29 February, hence
        // 28/02. The blank email must not win over the name; the one set below does, trimmed.
        HistoryEntry entry = HistoryEntry::fromJson(Json {
            { "modificado_por", "Luisa" }, { "modificado_por_email", "  " }, { "creado_en", "2025-03-01T02:15:00Z" } });
        QCOMPARE(history_lines::usuario(entry), QStringLiteral("Luisa"));
        QCOMPARE(history_lines::fecha(entry), QStringLiteral("28/02/2025 08:15 PM"));
        entry.modificadoPorEmail = QStringLiteral(" luisa@tienda.hn ");
        QCOMPARE(history_lines::usuario(entry), QStringLiteral("luisa@tienda.hn"));
    }

    void showsWhatThePendingListEndsIn()
    {
        Testbed bed;
        QVERIFY(bed.signInAs("admin"));
        auto service = std::make_shared<VentasService>(bed.client);
        QWidget window;
        struct Case {
            int status;
            Json body;
            QString state;
            QString text;
        };
        // With status 200, an empty array means there is no history, but an empty object is a
        // reply that cannot be read as one and has to end as a failure.
        const Case cases[] = {
            { 200, Json::array(), QStringLiteral("empty"), QStringLiteral("Sin historial") },
            { 500, Json { { "message", "caído" } }, QStringLiteral("failed"),
                QStringLiteral("Error cargando historial: ") },
            { 200, Json::object(), QStringLiteral("failed"), QStringLiteral("Error cargando historial: ") },
            { 200,
                Json::array({ { { "id", 1 }, { "modificado_por", "Ana" }, { "creado_en", "2025-03-01T12:00:00Z" },
                    { "cambios_hechos", { { "notas", { { "antes", "" }, { "despues", "Entregar" } } } } } } }),
                QStringLiteral("table"), QString() },
        };
        for (const Case &c : cases) {
            bed.reset();
            bed.reply("GET", "/api/ventas/5/history", c.status, c.body);
            auto *dialog = new HistoryDialog(
                service->listarHistorial(QStringLiteral("5")), QStringLiteral("Historial de venta #5"), &window);
            // This test has not run the event loop since the dialog was built, so the dialog must
            // still be waiting; QTRY_COMPARE then runs the loop until the state changes.
            QCOMPARE(dialog->shownState(), QStringLiteral("loading"));
            QTRY_COMPARE(dialog->shownState(), c.state);
            if (c.state == QLatin1String("table")) {
                QCOMPARE(dialog->table()->item(0, 1)->text(), QStringLiteral("Ana"));
                QCOMPARE(dialog->table()->item(0, 2)->text(), QStringLiteral("Notas: - → Entregar"));
            } else {
                QVERIFY2(dialog->messageLabel()->text().startsWith(c.text), qPrintable(dialog->messageLabel()->text()));
            }
            // The window owns the dialog too: if a check above ends the test early, the window,
            // declared after the bed and the service, is destroyed before them and takes the
            // dialog along.
            delete dialog;
        }
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestHistoryDialog)
#include "test_history_dialog.moc"
