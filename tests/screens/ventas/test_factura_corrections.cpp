/*
 * Checks the plain functions behind correcting an invoice: edited payment rows become a request
 * body or an error text, stored payments become editable rows or a refusal, and a sale becomes the
 * cart and note of its reversal. No window or backend takes part; Json or row values go in and the
 * results are compared directly. The table-driven tests flatten success and refusal to one string,
 * so a single expected column covers both outcomes.
 */
#include "screens/ventas/factura_corrections.h"
#include "support/json_text.h"

#include <QTest>

using namespace factura_corrections;

namespace {

AjusteRow row(const QString &metodo, const QString &monto, const QString &entregado = QString(),
    const QString &referencia = QString(), Json id = 7)
{
    return AjusteRow { std::move(id), metodo, monto, entregado, referencia };
}

// ajusteBody gives a variant: a QString when a row is refused, Json otherwise. Comparing the
// dumped text makes number form count too, so an amount typed as "100" has to be sent as the
// floating value 100.0.
QString bodyOrMessage(const QList<AjusteRow> &rows)
{
    const auto result = ajusteBody(rows);
    if (const auto *message = std::get_if<QString>(&result))
        return *message;
    return QString::fromStdString(std::get<Json>(result).dump());
}

} // namespace

class FacturaCorrectionsTest : public QObject {
    Q_OBJECT
private slots:
    void adjustmentBody_data()
    {
        QTest::addColumn<QList<AjusteRow>>("rows");
        QTest::addColumn<QString>("expected");

        QTest::newRow("delivered emptied: the amount")
            << QList<AjusteRow> { row("Efectivo", "100.00", "") }
            << R"({"pagos":[{"id":7,"metodo":"Efectivo","monto":100.0,"monto_entregado":100.0}]})";
        QTest::newRow("delivered 0.00 refused") << QList<AjusteRow> { row("Efectivo", "100.00", "0.00") }
                                                << "El monto entregado no puede ser menor al monto (#1)";
        // This row and the next close in on the tolerance from both sides. 99.999995 is 0.000005
        // short of 100 and passes, and it is sent as typed rather than rounded up; 99.9999 is
        // 0.0001 short and is refused.
        QTest::newRow("delivered just below within tolerance")
            << QList<AjusteRow> { row("Efectivo", "100", "99.999995") }
            << R"({"pagos":[{"id":7,"metodo":"Efectivo","monto":100.0,"monto_entregado":99.999995}]})";
        QTest::newRow("delivered below tolerance") << QList<AjusteRow> { row("Efectivo", "100", "99.9999") }
                                                   << "El monto entregado no puede ser menor al monto (#1)";
        QTest::newRow("comma as decimal mark")
            << QList<AjusteRow> { row("Tarjeta", "150,5", "", "A-1") }
            << R"({"pagos":[{"id":7,"metodo":"Tarjeta","monto":150.5,"referencia":"A-1"}]})";
        QTest::newRow("blank reference left out") << QList<AjusteRow> { row("Tarjeta", "10", "", "  ") }
                                                  << R"({"pagos":[{"id":7,"metodo":"Tarjeta","monto":10.0}]})";
        // Positions in the messages count from 1, and one bad row refuses the whole adjustment:
        // the valid first row is not sent alone.
        QTest::newRow("zero amount on the second row")
            << QList<AjusteRow> { row("Tarjeta", "10"), row("Efectivo", "0", "5") } << "Monto inválido en el pago #2";
        QTest::newRow("letters") << QList<AjusteRow> { row("Efectivo", "diez") } << "Monto inválido en el pago #1";
        // QString's own conversion accepts "nan" as a number, and a NaN compares false with
        // everything, so a check like "less than or equal to zero" would let it through. It needs
        // to be refused in its own right.
        QTest::newRow("not a number") << QList<AjusteRow> { row("Efectivo", "nan") } << "Monto inválido en el pago #1";
        QTest::newRow("first failing row stops")
            << QList<AjusteRow> { row("Efectivo", "-1"), row("Efectivo", "x") } << "Monto inválido en el pago #1";
    }
    void adjustmentBody()
    {
        QFETCH(QList<AjusteRow>, rows);
        QFETCH(QString, expected);
        QCOMPARE(bodyOrMessage(rows), expected);
    }

    void adjustmentRowsFromPayments()
    {
        // Amounts arrive as a number or as text with a comma, and both leave with two decimals:
        // 100 as "100.00", "80,5" as "80.50". The first payment has no delivered amount at all and
        // still shows "0.00".
        const Json pagos = j(R"([
            {"id": 1, "metodo": "Efectivo", "monto": 100},
            {"id": 2, "metodo": "Tarjeta", "monto": "80,5", "referencia": "R-9", "monto_entregado": 0},
            {"id": 3, "metodo": " transferencia ", "monto": 5},
            {"id": 4, "metodo": "RARERAZO", "monto": 5}])");
        QVERIFY(!ajusteRefusal(pagos));
        const QList<AjusteRow> rows = ajusteRows(pagos);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].montoEntregado, QStringLiteral("0.00"));
        QCOMPARE(rows[0].monto, QStringLiteral("100.00"));
        QCOMPARE(rows[1].metodo, QStringLiteral("Tarjeta"));
        QCOMPARE(rows[1].monto, QStringLiteral("80.50"));
        QCOMPARE(rows[1].referencia, QStringLiteral("R-9"));
        // Written another way, a method keeps its own choice rather than becoming "Efectivo".
        QCOMPARE(rows[2].metodo, QStringLiteral("Transferencia"));
        QCOMPARE(rows[3].metodo, QStringLiteral("RarerAzo"));
        QCOMPARE(rows[3].id, Json(4));
    }

    void adjustmentRefusals_data()
    {
        QTest::addColumn<QString>("pagos");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("no payments") << "[]"
                                     << "No hay pagos para ajustar";
        QTest::newRow("only non-objects") << "[1, \"x\"]"
                                          << "No hay pagos para ajustar";
        // One payment with a blocked method is enough to refuse the whole set, wherever it stands
        // in the list.
        QTest::newRow("one Saldo among others") << R"([{"metodo":"Efectivo"},{"metodo":"Saldo"}])"
                                                << "El ajuste no está disponible para pagos con Saldo/Puntos";
        QTest::newRow("Puntos") << R"([{"metodo":"Puntos"}])"
                                << "El ajuste no está disponible para pagos con Saldo/Puntos";
        QTest::newRow("saldo in lower case blocks") << R"([{"metodo":"saldo"}])"
                                                    << "El ajuste no está disponible para pagos con Saldo/Puntos";
        QTest::newRow("puntos with blanks blocks") << R"([{"metodo":"Efectivo"},{"metodo":" PUNTOS "}])"
                                                   << "El ajuste no está disponible para pagos con Saldo/Puntos";
        QTest::newRow("unknown method refused, not renamed")
            << R"([{"metodo":"Efectivo"},{"metodo":"Cheque"}])"
            << "El pago #2 tiene un método de pago desconocido y no se puede ajustar";
        QTest::newRow("payment without a method refused")
            << R"([{"monto":5}])"
            << "El pago #1 tiene un método de pago desconocido y no se puede ajustar";
        QTest::newRow("known methods in any case") << R"([{"metodo":"efectivo"},{"metodo":"TARJETA "}])"
                                                   << "";
    }
    void adjustmentRefusals()
    {
        QFETCH(QString, pagos);
        QFETCH(QString, refusal);
        // pagoObjects keeps just the entries that are objects, which is why [1, "x"] ends in the
        // same refusal as an empty list. A nullopt result means that the adjustment may go ahead.
        const Json venta { { "pagos", j(pagos.toStdString()) } };
        QCOMPARE(ajusteRefusal(pagoObjects(venta)).value_or(QString()), refusal);
    }

    void reversalCartKeepsProductLinesAsReceived()
    {
        // Five lines go in and two come out. The null product, the line without a product and the
        // bare string are dropped; products 1 and "8" stay. Values are not converted on the way:
        // the price remains the text "25.50" and the second product id remains a string.
        const Json venta = j(R"({"cliente_id": 2, "detalles": [
            {"producto_id": 1, "cantidad": 2, "precio": "25.50", "producto": {"nombre": "Café"}},
            {"producto_id": null, "facturable": {"nombre": "Servicio"}, "cantidad": 1, "precio": 10},
            {"cantidad": 1, "precio": 5},
            "not a line",
            {"producto_id": "8", "cantidad": 1.5, "precio": 60}]})");
        const QVariantMap cart = reversalCart(venta);
        QCOMPARE(cart.value("cliente_id"), QVariant::fromValue<qlonglong>(2));
        const QVariantList items = cart.value("items").toList();
        QCOMPARE(items.size(), 2);
        const QVariantMap first = items[0].toMap();
        QCOMPARE(first.value("producto_id"), QVariant::fromValue<qlonglong>(1));
        QCOMPARE(first.value("precio"), QVariant(QStringLiteral("25.50")));
        QCOMPARE(first.size(), 3);
        QCOMPARE(items[1].toMap().value("producto_id"), QVariant(QStringLiteral("8")));
        QCOMPARE(items[1].toMap().value("cantidad"), QVariant(1.5));

        // Without a customer the key is still present but holds an invalid QVariant, so both the
        // key and its emptiness are checked.
        const QVariantMap noCustomer = reversalCart(j(R"({"detalles": []})"));
        QVERIFY(noCustomer.contains("cliente_id"));
        QVERIFY(!noCustomer.value("cliente_id").isValid());
        QVERIFY(noCustomer.value("items").toList().isEmpty());
    }

    void reversalReason()
    {
        // The reason is trimmed first, and the default text steps in when nothing is left.
        QCOMPARE(reversalNotas(QStringLiteral("   ")), QStringLiteral("Reversión de venta por administrador"));
        QCOMPARE(reversalNotas(QStringLiteral("  Error de cobro \n")), QStringLiteral("Error de cobro"));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(FacturaCorrectionsTest)
#include "test_factura_corrections.moc"
