// The sales and layaway list: the query keys of each filter combination,
// the branch restriction, the actions each record offers to each set of
// rights, and the list against the fake backend.
#include "screens/ventas/ventas_list_screen.h"

#include "screens/ventas/ventas_list_state.h"
#include "services/ventas_service.h"
#include "support/testbed.h"
#include "ui/frames/paged_list_view.h"
#include "ui/toast_service.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

using namespace ventas_list;

namespace {

QString queryOf(const VentasListState &state)
{
    const VentasFiltros f = state.filtros();
    return QStringList { f.sucursal, f.vendedor, f.estado, f.fechaDesde, f.fechaHasta, f.tipoSaldo, f.tipoRegistro }
        .join(QLatin1Char('|'));
}

Venta venta(const char *estado, const char *condicion, double saldo, qint64 id = 4)
{
    Venta v;
    v.id = id;
    v.estado = QString::fromLatin1(estado);
    if (*condicion)
        v.condicionPago = QString::fromLatin1(condicion);
    v.saldoPendiente = saldo;
    return v;
}

} // namespace

class TestVentasList : public QObject {
    Q_OBJECT
private slots:
    void buildsTheFiltersOfEachCombination()
    {
        VentasListState apartados(QStringLiteral("Apartado"), true, std::nullopt);
        apartados.aplicarSucursalRestringida();
        QCOMPARE(queryOf(apartados), QStringLiteral("all|all||||all|Apartado"));
        apartados.estado = QStringLiteral("Facturada");
        apartados.desde = QDate(2025, 3, 1);
        apartados.hasta = QDate(2025, 3, 15);
        QCOMPARE(queryOf(apartados), QStringLiteral("all|all|Facturada|2025-03-01|2025-03-15|all|Apartado"));
        apartados.hasta = QDate(2025, 3, 1);
        QCOMPARE(queryOf(apartados), QStringLiteral("all|all|Facturada|2025-03-01|2025-03-01|all|Apartado"));

        VentasListState cajero(QStringLiteral("Venta"), false, 3);
        cajero.vendedor = QStringLiteral("8");
        QVERIFY(cajero.aplicarSucursalRestringida());
        QCOMPARE(queryOf(cajero), QStringLiteral("3|all||||all|Venta"));

        VentasListState sinSucursal(QStringLiteral("Venta"), false, std::nullopt);
        QVERIFY(!sinSucursal.aplicarSucursalRestringida());
        QCOMPARE(sinSucursal.sucursal, QStringLiteral("all"));
        QVERIFY(!sinSucursal.aplicarSucursalRestringida(Json::array()));
        QVERIFY(sinSucursal.aplicarSucursalRestringida(Json::parse(R"([{"id": 5, "nombre": "Norte"}])")));
        QCOMPARE(sinSucursal.sucursal, QStringLiteral("5"));

        VentasListState adminConSucursal(QStringLiteral("Venta"), true, 2);
        adminConSucursal.vendedor = QStringLiteral("8");
        adminConSucursal.aplicarSucursalRestringida(Json::parse(R"([{"id": 5}])"));
        QCOMPARE(queryOf(adminConSucursal), QStringLiteral("2|8||||all|Venta"));
    }

    void offersTheActionsOfEachStateAndRight_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<Venta>("record");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("offered");
        const Venta credito = venta("Facturada", "Credito", 1500.5);
        QTest::newRow("invoiced credit, all rights")
            << "Venta" << credito << true << "abonar notas anular eliminar imprimir historial";
        QTest::newRow("invoiced credit, no rights") << "Venta" << credito << false << "notas imprimir";
        QTest::newRow("cash sale") << "Venta" << venta("Facturada", "Contado", 50) << true
                                   << "notas anular eliminar imprimir historial";
        QTest::newRow("no balance") << "Venta" << venta("Facturada", "Credito", 0) << true
                                    << "notas anular eliminar imprimir historial";
        QTest::newRow("layaway on credit") << "Apartado" << venta("Apartado", "Credito", 20) << true
                                           << "editar abonar notas anular eliminar imprimir historial";
        QTest::newRow("pending sale") << "Venta" << venta("Pendiente", "", 0) << true
                                      << "editar notas anular eliminar imprimir historial";
        QTest::newRow("pending in layaways")
            << "Apartado" << venta("Pendiente", "", 0) << true << "notas anular eliminar imprimir historial";
        QTest::newRow("annulled") << "Venta" << venta("Anulada", "", 0) << true << "notas eliminar imprimir historial";
        QTest::newRow("id 0") << "Venta" << venta("Anulada", "", 0, 0) << false << "notas";
    }
    void offersTheActionsOfEachStateAndRight()
    {
        QFETCH(QString, tipo);
        QFETCH(Venta, record);
        QFETCH(bool, all);
        QFETCH(QString, offered);
        const Rights rights { all, all, all, all, all, all };
        static const char *names[] = { "editar", "abonar", "notas", "anular", "eliminar", "imprimir", "historial" };
        QStringList got;
        for (Accion a : VentasListState(tipo, all, std::nullopt).acciones(record, rights))
            got << QString::fromLatin1(names[int(a)]);
        QCOMPARE(got.join(QLatin1Char(' ')), offered);
    }

    void wordsTheDeleteDialogByState()
    {
        QCOMPARE(eliminarParrafos(venta("Facturada", "Credito", 1)).size(), 5);
        const QStringList pending = eliminarParrafos(venta("Pendiente", "Contado", 0));
        QCOMPARE(pending.size(), 3);
        QCOMPARE(pending.last(), QStringLiteral("Verifica bien que realmente quieres eliminarla por completo."));
        QCOMPARE(fechaLocal(Venta {}), QStringLiteral("-"));
    }

    // The demo administrator works at branch 1: the list starts filtered to it.
    void listsAndSearchesAgainstTheBackend()
    {
        QWidget window;
        ToastService::setMessengerHost(&window);
        Testbed bed;
        QVERIFY(bed.signInAs("admin"));
        auto service = std::make_shared<VentasService>(bed.client);
        VentasScreen::Deps deps { service, bed.session.get(), nullptr, bed.files, nullptr };
        auto *screen = new VentasScreen({ QStringLiteral("Venta"), QStringLiteral("Ventas"),
                                            QStringLiteral("/ventas/pos"), QStringLiteral("/ventas/pos/editar") },
            deps, &window);
        window.resize(1200, 700);
        window.show();
        QVERIFY(bed.waitForSettled("GET", "/api/ventas"));
        const auto first = bed.backend.requestsTo("GET", "/api/ventas").front();
        QVERIFY2(QString::fromStdString(first.rawQuery).contains(QStringLiteral("sucursal=1&vendedor=all")),
            first.rawQuery.c_str());
        QVERIFY(QString::fromStdString(first.rawQuery).contains(QStringLiteral("tipo_saldo=all&tipo_registro=Venta")));
        QVERIFY(!QString::fromStdString(first.rawQuery).contains(QStringLiteral("busqueda")));

        screen->searchField()->setText(QStringLiteral("  "));
        QTest::keyClick(screen->searchField(), Qt::Key_Return);
        QVERIFY(bed.waitForSettled("GET", "/api/ventas", 2));
        QVERIFY(QString::fromStdString(bed.last().rawQuery).contains(QStringLiteral("busqueda=%20%20")));
        ToastService::setMessengerHost(nullptr);
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestVentasList)
#include "test_ventas_list.moc"
