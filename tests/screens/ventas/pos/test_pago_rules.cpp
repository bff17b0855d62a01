/*
 * Checks the rules for taking a payment on a sale, using Qt Test tables and a few direct cases.
 * Most payment cases follow one path: context() builds the sale's situation, openEntry() starts an
 * entry, chooseMetodo() fills in a proposal, the test overwrites what a cashier would type, and
 * canAdd(), refusal(), excessOf() or toPago() gives the result to compare. The typed values must
 * be set after chooseMetodo(), because it replaces the amounts and clears the other fields. Each
 * test builds its own context and entry, so the order of the tests does not matter. The last tests
 * cover reading typed numbers, shortening file names and the tip field.
 */
#include "screens/ventas/pos/pago_rules.h"
#include "screens/ventas/pos/sale_model.h"

#include <QTest>

#include <limits>

using namespace pos_pago;

// Lets Qt Test hold a Metodo in a table column, so addColumn<Metodo> and QFETCH(Metodo, ...) work.
// The macro specialises a Qt template, so it has to stay outside the namespaces and ahead of the
// first use.
Q_DECLARE_METATYPE(pos_pago::Metodo)

namespace {

// A sale that misses `faltante` lempiras, with or without a customer.
PagoContext context(double faltante, bool cliente = true, double saldo = 0, double puntos = 0, double valorPunto = 0)
{
    // `restaurante` is not set here; the test that depends on it assigns it afterwards.
    PagoContext ctx;
    // Amounts come in as lempiras and are kept in whole cents; the cast cuts toward zero, so 12.34
    // gives 1234 and -20.0 gives -2000. Total and missing amount are equal, as in a sale with
    // nothing paid yet.
    ctx.totalCobroCents = qint64(faltante * 100);
    ctx.faltanteCents = qint64(faltante * 100);
    ctx.clienteSeleccionado = cliente;
    ctx.saldoDisponibleCents = qint64(saldo * 100);
    ctx.puntosDisponibles = puntos;
    ctx.valorPunto = valorPunto;
    return ctx;
}

// Builds a payment as a stored sale would hold it. Leaving out `puntos` gives a payment with no
// points count at all, which is not the same as a count of zero.
Pago rulePago(const QString &metodo, double monto, std::optional<double> puntos = std::nullopt)
{
    Pago p;
    p.metodo = metodo;
    p.monto = monto;
    p.puntos = puntos;
    return p;
}

} // namespace

// Qt Test runs the private slots by name. A slot ending in _data fills the table for the slot with
// the same name without the suffix, so the two must be renamed together. The test slot then runs
// once per row.
class PagoRulesTest : public QObject {
    Q_OBJECT
private slots:
    void recognisesMethodsTrimmedAndInAnyCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("metodo"); // -1 for none
        QTest::newRow("as listed") << "Transferencia" << int(Metodo::Transferencia);
        QTest::newRow("lower case balance") << "saldo" << int(Metodo::Saldo);
        QTest::newRow("upper case points with blanks") << "  PUNTOS " << int(Metodo::Puntos);
        QTest::newRow("mixed case") << "rarerazo" << int(Metodo::RarerAzo);
        // Begins with a valid method name but has more text after it, so the whole trimmed text
        // has to match, not just its start.
        QTest::newRow("a label is not a method") << "Saldo del cliente" << -1;
        QTest::newRow("unknown") << "Cheque" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void recognisesMethodsTrimmedAndInAnyCase()
    {
        QFETCH(QString, text);
        QFETCH(int, metodo);
        const std::optional<Metodo> found = metodoFrom(text);
        // Folds the optional into an int, so one comparison covers both a wrong method and a match
        // where none was expected.
        QCOMPARE(found ? int(*found) : -1, metodo);
    }

    // Payments by balance and by points reduce what the customer has left: 100 - 30 - 20.25 leaves
    // 49.75, and 1000.5 - 200.25 leaves 800.25. The cash payment touches neither, and the last
    // points payment has no points count, so it takes none off.
    void availabilitySubtractsEveryBalanceAndPointsPayment()
    {
        SaleModel model(SalePolicy::editor());
        QCOMPARE(model.saldoDisponible(), 0.0); // no customer
        Cliente cliente;
        cliente.id = 4;
        cliente.nombre = QStringLiteral("Ana");
        cliente.saldo = 100;
        cliente.puntos = 1000.5;
        // No call to select a customer follows, yet the context below must report one as selected,
        // so the test counts on this one-customer list being enough.
        model.applyClientes({ cliente });
        // Payments read with a stored sale, whatever the case of their method.
        model.setPagos({ rulePago(QStringLiteral("Saldo"), 30), rulePago(QStringLiteral(" saldo "), 20.25),
            rulePago(QStringLiteral("Efectivo"), 50), rulePago(QStringLiteral("PUNTOS"), 10, 200.25),
            rulePago(QStringLiteral("Puntos"), 5) });
        QCOMPARE(model.saldoDisponible(), 49.75);
        QCOMPARE(model.puntosDisponibles(), 800.25);

        // The context takes the balance already reduced by the payments, turned into cents: 49.75
        // becomes 4975. Limits checked against it therefore apply to what is left, not to the
        // customer's full balance.
        const PagoContext ctx = PagoContext::of(model);
        QCOMPARE(ctx.saldoDisponibleCents, qint64(4975));
        QVERIFY(ctx.clienteSeleccionado);
    }

    void choosingAMethodProposesWhatIsMissing_data()
    {
        QTest::addColumn<Metodo>("metodo");
        QTest::addColumn<double>("faltante");
        QTest::addColumn<double>("saldo");
        QTest::addColumn<double>("puntos");
        QTest::addColumn<double>("valorPunto");
        // In cents, while the missing amount and the balance in the columns before it are in
        // lempiras.
        QTest::addColumn<qint64>("montoPago");
        QTest::addColumn<double>("puntosPago");
        QTest::newRow("cash the missing amount")
            << Metodo::Efectivo << 300.0 << 0.0 << 0.0 << 0.0 << qint64(30000) << 0.0;
        QTest::newRow("card the missing amount")
            << Metodo::Tarjeta << 12.34 << 0.0 << 0.0 << 0.0 << qint64(1234) << 0.0;
        // The proposal is the smaller of balance and missing amount: 100.00 against 300.00 gives
        // 10000 cents, and in the next row 500.00 against 300.00 gives 30000.
        QTest::newRow("balance below the missing amount")
            << Metodo::Saldo << 300.0 << 100.0 << 0.0 << 0.0 << qint64(10000) << 0.0;
        QTest::newRow("balance above the missing amount")
            << Metodo::Saldo << 300.0 << 500.0 << 0.0 << 0.0 << qint64(30000) << 0.0;
        // Points needed are the missing amount divided by the value of a point: 300.00 / 0.5 =
        // 600, within the 1000 available. In the next row the 400 available cap it. The money
        // amount stays 0, since a points entry is measured by its points.
        QTest::newRow("points enough") << Metodo::Puntos << 300.0 << 0.0 << 1000.0 << 0.5 << qint64(0) << 600.0;
        QTest::newRow("points short") << Metodo::Puntos << 300.0 << 0.0 << 400.0 << 0.5 << qint64(0) << 400.0;
        // With a point worth 0 there is nothing to divide by, so the proposal must be 0 points.
        QTest::newRow("points without a point value")
            << Metodo::Puntos << 300.0 << 0.0 << 400.0 << 0.0 << qint64(0) << 0.0;
        // A sale already overpaid proposes nothing rather than a payment that takes money off.
        QTest::newRow("overpaid sale, cash") << Metodo::Efectivo << -20.0 << 0.0 << 0.0 << 0.0 << qint64(0) << 0.0;
        // The smaller of -20.00 and 50.00 would be negative, so the proposal also needs a floor of
        // 0.
        QTest::newRow("overpaid sale, balance") << Metodo::Saldo << -20.0 << 50.0 << 0.0 << 0.0 << qint64(0) << 0.0;
        QTest::newRow("overpaid sale, points") << Metodo::Puntos << -20.0 << 0.0 << 50.0 << 1.0 << qint64(0) << 0.0;
    }
    void choosingAMethodProposesWhatIsMissing()
    {
        QFETCH(Metodo, metodo);
        QFETCH(double, faltante);
        QFETCH(double, saldo);
        QFETCH(double, puntos);
        QFETCH(double, valorPunto);
        QFETCH(qint64, montoPago);
        QFETCH(double, puntosPago);
        const PagoContext ctx = context(faltante, true, saldo, puntos, valorPunto);
        PagoEntry entry = openEntry(ctx);
        // Fills the entry with leftovers from an earlier choice, so the checks below show that
        // changing the method clears the delivered amount, reference and receipt and replaces the
        // points.
        entry.entregadoCents = 999;
        entry.referencia = QStringLiteral("X1");
        entry.puntos = 3;
        entry.comprobante = PickedFile { QStringLiteral("/tmp/r.pdf"), "pdf" };
        chooseMetodo(entry, metodo, ctx);
        QCOMPARE(entry.metodo, metodo);
        QCOMPARE(entry.montoPagoCents, montoPago);
        QCOMPARE(entry.puntos, puntosPago);
        QCOMPARE(entry.entregadoCents, qint64(0));
        QVERIFY(entry.referencia.isEmpty());
        QVERIFY(!entry.comprobante);
    }

    void openingProposesCashForTheMissingAmount()
    {
        const PagoEntry entry = openEntry(context(300));
        QCOMPARE(entry.metodo, Metodo::Efectivo);
        QCOMPARE(entry.montoPagoCents, qint64(30000));
        // Nothing has been delivered yet, so the change is 0 - 30000.
        QCOMPARE(cambioCents(entry), qint64(-30000)); // cash shows the shortfall
        // The method is assigned directly instead of through chooseMetodo(), so the copy keeps its
        // amount of 30000 cents for the comparisons below.
        PagoEntry card = entry;
        card.metodo = Metodo::Tarjeta;
        QCOMPARE(cambioCents(card), qint64(0)); // the other methods only a real change
        card.entregadoCents = 30050;
        QCOMPARE(cambioCents(card), qint64(50));
        // The applied part stops at the payment's amount: of 30050 delivered, 30000 is applied and
        // 50 is change.
        QCOMPARE(appliedCents(card), qint64(30000));
    }

    void whenAgregarIsEnabled_data()
    {
        QTest::addColumn<Metodo>("metodo");
        QTest::addColumn<bool>("cliente");
        QTest::addColumn<double>("saldo");
        QTest::addColumn<double>("puntos");
        QTest::addColumn<double>("valorPunto");
        QTest::addColumn<qint64>("entregado"); // cents; for "Saldo" the typed amount
        QTest::addColumn<double>("puntosPago");
        QTest::addColumn<bool>("enabled");
        // Against 300.00 missing.
        QTest::newRow("cash, nothing delivered")
            << Metodo::Efectivo << false << 0.0 << 0.0 << 0.0 << qint64(0) << 0.0 << false;
        QTest::newRow("cash, exact, no customer")
            << Metodo::Efectivo << false << 0.0 << 0.0 << 0.0 << qint64(30000) << 0.0 << true;
        // Without a customer, the delivered amount may reach the missing 30000 cents but not pass
        // it. With a customer, the next row accepts 50000.
        QTest::newRow("cash, a cent above, no customer")
            << Metodo::Efectivo << false << 0.0 << 0.0 << 0.0 << qint64(30001) << 0.0 << false;
        QTest::newRow("cash, above, with customer")
            << Metodo::Efectivo << true << 0.0 << 0.0 << 0.0 << qint64(50000) << 0.0 << true;
        // A payment may cover just part of what is missing: 1.00 of 300.00.
        QTest::newRow("transfer, part of it, no customer")
            << Metodo::Transferencia << false << 0.0 << 0.0 << 0.0 << qint64(100) << 0.0 << true;
        QTest::newRow("balance, all of it")
            << Metodo::Saldo << true << 100.0 << 0.0 << 0.0 << qint64(10000) << 0.0 << true;
        QTest::newRow("balance, a cent above it")
            << Metodo::Saldo << true << 100.0 << 0.0 << 0.0 << qint64(10001) << 0.0 << false;
        // The balance of 500.00 would cover this, so it is the missing 30000 cents that sets the
        // limit.
        QTest::newRow("balance, above the missing amount")
            << Metodo::Saldo << true << 500.0 << 0.0 << 0.0 << qint64(30001) << 0.0 << false;
        QTest::newRow("balance, zero") << Metodo::Saldo << true << 100.0 << 0.0 << 0.0 << qint64(0) << 0.0 << false;
        // The context still carries a balance of 100.00, so the refusal has to come from the
        // customer flag and not from an empty balance.
        QTest::newRow("balance, no customer")
            << Metodo::Saldo << false << 100.0 << 0.0 << 0.0 << qint64(5000) << 0.0 << false;
        QTest::newRow("points, worth the missing amount")
            << Metodo::Puntos << true << 0.0 << 1000.0 << 0.5 << qint64(0) << 600.0 << true;
        // 600.02 points at 0.5 are worth 300.01, one cent above the missing amount; the 600 of the
        // row before are worth exactly 300.00.
        QTest::newRow("points, worth more than missing")
            << Metodo::Puntos << true << 0.0 << 1000.0 << 0.5 << qint64(0) << 600.02 << false;
        // 400.01 points are worth about 200.00, well under what is missing, so the points
        // available are the limit that refuses it.
        QTest::newRow("points, more than available")
            << Metodo::Puntos << true << 0.0 << 400.0 << 0.5 << qint64(0) << 400.01 << false;
        QTest::newRow("points, no point value")
            << Metodo::Puntos << true << 0.0 << 400.0 << 0.0 << qint64(0) << 100.0 << false;
        QTest::newRow("points, no customer")
            << Metodo::Puntos << false << 0.0 << 1000.0 << 0.5 << qint64(0) << 10.0 << false;
    }
    void whenAgregarIsEnabled()
    {
        QFETCH(Metodo, metodo);
        QFETCH(bool, cliente);
        QFETCH(double, saldo);
        QFETCH(double, puntos);
        QFETCH(double, valorPunto);
        QFETCH(qint64, entregado);
        QFETCH(double, puntosPago);
        QFETCH(bool, enabled);
        const PagoContext ctx = context(300, cliente, saldo, puntos, valorPunto);
        PagoEntry entry = openEntry(ctx);
        chooseMetodo(entry, metodo, ctx);
        // A balance payment is typed as its own amount, while the other methods take what was
        // delivered. Both this and the points below must come after chooseMetodo(), which would
        // otherwise overwrite them with its proposal.
        if (metodo == Metodo::Saldo)
            entry.montoPagoCents = entregado;
        else
            entry.entregadoCents = entregado;
        if (metodo == Metodo::Puntos)
            entry.puntos = puntosPago;
        QCOMPARE(canAdd(entry, ctx), enabled);
    }

    void refusesWhatTheCustomerCannotCover_data()
    {
        QTest::addColumn<Metodo>("metodo");
        QTest::addColumn<bool>("cliente");
        QTest::addColumn<double>("valorPunto");
        QTest::addColumn<qint64>("monto");
        QTest::addColumn<double>("puntosPago");
        // The full text is compared, so a change of wording in the rules has to be made here too.
        // An empty text means the payment is accepted.
        QTest::addColumn<QString>("message");
        // A customer with 100.00 in favour and 400 points.
        QTest::newRow("balance without customer")
            << Metodo::Saldo << false << 0.5 << qint64(100) << 0.0 << "Debe seleccionar un cliente";
        QTest::newRow("points without customer")
            << Metodo::Puntos << false << 0.5 << qint64(0) << 1.0 << "Debe seleccionar un cliente";
        QTest::newRow("balance above what is available") << Metodo::Saldo << true << 0.5 << qint64(10001) << 0.0
                                                         << "El monto excede el saldo disponible del cliente";
        // One point is far below the 400 available, so the zero point value is the reason for the
        // refusal.
        QTest::newRow("no points configuration")
            << Metodo::Puntos << true << 0.0 << qint64(0) << 1.0 << "No hay configuración de puntos activa";
        QTest::newRow("points above what is available")
            << Metodo::Puntos << true << 0.5 << qint64(0) << 400.01 << "Los puntos exceden lo disponible del cliente";
        // The limits include their end: exactly 100.00 of balance here, and exactly 400 points in
        // the next row, are accepted.
        QTest::newRow("balance covered") << Metodo::Saldo << true << 0.5 << qint64(10000) << 0.0 << "";
        QTest::newRow("points covered") << Metodo::Puntos << true << 0.5 << qint64(0) << 400.0 << "";
        QTest::newRow("cash needs nobody") << Metodo::Efectivo << false << 0.0 << qint64(0) << 0.0 << "";
    }
    void refusesWhatTheCustomerCannotCover()
    {
        QFETCH(Metodo, metodo);
        QFETCH(bool, cliente);
        QFETCH(double, valorPunto);
        QFETCH(qint64, monto);
        QFETCH(double, puntosPago);
        QFETCH(QString, message);
        // With 300.00 missing, neither the balance of 100.00 nor the 400 points worth 200.00 could
        // pay the sale, so the customer's own limits are what these rows test.
        const PagoContext ctx = context(300, cliente, 100, 400, valorPunto);
        PagoEntry entry = openEntry(ctx);
        chooseMetodo(entry, metodo, ctx);
        if (metodo == Metodo::Saldo)
            entry.montoPagoCents = monto;
        if (metodo == Metodo::Puntos)
            entry.puntos = puntosPago;
        // No refusal becomes an empty string, which lets accepted and refused rows share one
        // comparison.
        QCOMPARE(refusal(entry, ctx).value_or(QString()), message);
    }

    void excessIsAskedOnlyForACustomersCashLikePayment_data()
    {
        QTest::addColumn<Metodo>("metodo");
        QTest::addColumn<bool>("cliente");
        QTest::addColumn<bool>("restaurante");
        QTest::addColumn<qint64>("entregado");
        // Held as an int because the metatype declaration above covers Metodo, not Excess.
        QTest::addColumn<int>("excess");
        // 50000 cents delivered against 30000 missing is an excess. `restaurante` then decides
        // which kind is reported, and without a customer the same amounts give None.
        QTest::newRow("shop, cash above") << Metodo::Efectivo << true << false << qint64(50000) << int(Excess::Cambio);
        QTest::newRow("restaurant, card above")
            << Metodo::Tarjeta << true << true << qint64(50000) << int(Excess::Restaurante);
        QTest::newRow("exact") << Metodo::Efectivo << true << false << qint64(30000) << int(Excess::None);
        QTest::newRow("short") << Metodo::Efectivo << true << false << qint64(100) << int(Excess::None);
        QTest::newRow("no customer") << Metodo::Efectivo << false << false << qint64(50000) << int(Excess::None);
    }
    void excessIsAskedOnlyForACustomersCashLikePayment()
    {
        QFETCH(Metodo, metodo);
        QFETCH(bool, cliente);
        QFETCH(bool, restaurante);
        QFETCH(qint64, entregado);
        QFETCH(int, excess);
        PagoContext ctx = context(300, cliente);
        // Set on the finished context because the helper has no parameter for it.
        ctx.restaurante = restaurante;
        PagoEntry entry = openEntry(ctx);
        chooseMetodo(entry, metodo, ctx);
        entry.entregadoCents = entregado;
        QCOMPARE(int(excessOf(entry, ctx)), excess);
    }

    void recordedPaymentByMethod()
    {
        const PagoContext ctx = context(300, true, 100, 1000, 0.5);
        // Cash above the amount: the amount applied, all that was handed over.
        PagoEntry cash = openEntry(ctx);
        cash.entregadoCents = 50000;
        // Delivered minus amount: 50000 - 30000 = 20000. The recorded payment keeps both sides,
        // 300.00 applied and 500.00 handed over.
        QCOMPARE(excessCents(cash), qint64(20000));
        Pago p = toPago(cash, ctx);
        QCOMPARE(p.metodo, QStringLiteral("Efectivo"));
        QCOMPARE(p.monto, 300.0);
        QCOMPARE(p.montoEntregado, 500.0);
        QVERIFY(!p.puntos && !p.referencia && !p.recibo && !p.rutaRecibo);

        PagoEntry card = openEntry(ctx);
        chooseMetodo(card, Metodo::RarerAzo, ctx);
        // Less than the proposed 30000 cents, so the whole 120.50 is applied and the amount
        // recorded equals the amount delivered.
        card.entregadoCents = 12050;
        card.referencia = QStringLiteral("  AZ-77 ");
        card.comprobante = PickedFile { QStringLiteral("/home/caja/voucher.jpg"), "jpg" };
        p = toPago(card, ctx);
        QCOMPARE(p.metodo, QStringLiteral("RarerAzo"));
        QCOMPARE(p.monto, 120.5);
        QCOMPARE(p.montoEntregado, 120.5);
        QCOMPARE(p.referencia, std::optional(QStringLiteral("AZ-77")));
        QCOMPARE(p.rutaRecibo, std::optional(QStringLiteral("/home/caja/voucher.jpg")));
        // A reference of blanks is trimmed to nothing and must be recorded as absent, not as an
        // empty string.
        card.referencia = QStringLiteral("   ");
        QVERIFY(!toPago(card, ctx).referencia);

        PagoEntry saldo = openEntry(ctx);
        chooseMetodo(saldo, Metodo::Saldo, ctx);
        // Replaces the proposed 10000 cents, which was the whole balance. A balance payment is
        // recorded from this amount, with 0 delivered because no money changes hands.
        saldo.montoPagoCents = 4550;
        p = toPago(saldo, ctx);
        QCOMPARE(p.metodo, QStringLiteral("Saldo"));
        QCOMPARE(p.monto, 45.5);
        QCOMPARE(p.montoEntregado, 0.0);
        QVERIFY(!p.puntos);

        PagoEntry puntos = openEntry(ctx);
        chooseMetodo(puntos, Metodo::Puntos, ctx);
        // Replaces the proposed 600 points. The recorded money is worked out from the points, 401
        // * 0.5 = 200.50, and the points are stored along with it.
        puntos.puntos = 401;
        QCOMPARE(puntosEquivalenteCents(puntos, ctx), qint64(20050));
        p = toPago(puntos, ctx);
        QCOMPARE(p.metodo, QStringLiteral("Puntos"));
        QCOMPARE(p.monto, 200.5);
        QCOMPARE(p.montoEntregado, 0.0);
        QCOMPARE(p.puntos, std::optional(401.0));
    }

    // Refused text must give the value 0 together with an error, so a 0 alone does not tell
    // whether the text was valid. Unlike the tip reader tested below, a comma is refused here and
    // an empty text counts as 0.
    void typedNumbersReadAPointOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("error");
        QTest::newRow("plain") << "500" << 500.0 << false;
        QTest::newRow("decimals") << " 12.75 " << 12.75 << false;
        QTest::newRow("empty counts 0") << "" << 0.0 << false;
        QTest::newRow("comma") << "12,5" << 0.0 << true;
        QTest::newRow("inner blank") << "1 000" << 0.0 << true;
        QTest::newRow("several dots") << "1.2.3" << 0.0 << true;
        QTest::newRow("letters") << "abc" << 0.0 << true;
        QTest::newRow("negative") << "-5" << 0.0 << true;
        QTest::newRow("huge") << "99999999999" << 0.0 << true;
        QTest::newRow("NaN") << "nan" << 0.0 << true;
    }
    void typedNumbersReadAPointOnly()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(bool, error);
        const Typed typed = readTyped(text);
        QCOMPARE(typed.value, value);
        // Checks just whether there is an error, so its wording can change without touching this
        // table.
        QCOMPARE(!typed.error.isEmpty(), error);
    }

    void shortensLongReceiptNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("short") << "recibo.pdf"
                               << "recibo.pdf";
        // The limit of ten applies to the name without its extension. One character more and the
        // name is cut to its first four, followed by four dots and then the extension with its own
        // dot, which makes five dots in a row.
        QTest::newRow("ten characters kept") << "abcdefghij.png"
                                             << "abcdefghij.png";
        QTest::newRow("eleven cut") << "abcdefghijk.png"
                                    << "abcd.....png";
        QTest::newRow("no extension") << "comprobante_largo"
                                      << "comp....";
        // A dot at the start does not separate an extension, so the whole text counts as the name
        // and the four characters kept include that dot.
        QTest::newRow("leading dot is no extension") << ".comprobantes"
                                                     << ".com....";
        QTest::newRow("trailing dot is no extension") << "comprobante."
                                                      << "comp....";
        // The name part is `pago.enero.2024`, 15 characters long, so it is cut to `pago` and just
        // the text after the last dot survives as the extension.
        QTest::newRow("last dot counts") << "pago.enero.2024.pdf"
                                         << "pago.....pdf";
    }
    void shortensLongReceiptNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(shortenFilename(name), shown);
    }

    void readsTheTip_data()
    {
        QTest::addColumn<QString>("text");
        // -1 can mark a refusal because a negative tip is itself refused, so it cannot be a valid
        // result.
        QTest::addColumn<double>("value"); // -1 when refused
        QTest::addColumn<QString>("reason");
        QTest::newRow("comma as point") << "12,5" << 12.5 << "";
        QTest::newRow("blanks around") << "  7 " << 7.0 << "";
        QTest::newRow("rounded to cents") << "3.999" << 4.0 << "";
        QTest::newRow("zero") << "0" << 0.0 << "";
        QTest::newRow("empty") << "" << -1.0 << "Ingrese un monto válido";
        QTest::newRow("negative") << "-1" << -1.0 << "El monto no puede ser negativo.";
        QTest::newRow("letters") << "diez" << -1.0 << "Ingrese un monto válido: solo números y un punto decimal.";
        // The comma is read as a point, which leaves two points in the text. Grouped thousands are
        // therefore refused instead of being taken as 1.00 or 1000.50.
        QTest::newRow("grouped thousands") << "1,000.50" << -1.0 << "El monto tiene más de un punto decimal.";
        QTest::newRow("NaN") << "NaN" << -1.0 << "Ingrese un monto válido: solo números y un punto decimal.";
        QTest::newRow("huge") << "5000000000" << -1.0 << "El monto es demasiado grande.";
    }
    void readsTheTip()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(QString, reason);
        const std::variant<double, QString> read = readPropina(text);
        // The variant holds either the amount or the reason for refusing it. The kind is verified
        // before std::get, which throws on the wrong one; a failed QVERIFY leaves the test first.
        if (value < 0) {
            QVERIFY(std::holds_alternative<QString>(read));
            QCOMPARE(std::get<QString>(read), reason);
        } else {
            QVERIFY(std::holds_alternative<double>(read));
            QCOMPARE(std::get<double>(read), value);
        }
    }

    void tipFieldText()
    {
        QCOMPARE(propinaText(12.5), QStringLiteral("12.50"));
        QCOMPARE(propinaText(0), QString());
        // Less than half a cent rounds to 0.00 and leaves the field empty, as a tip of zero does.
        // NaN must also give an empty field, not the text of a number.
        QCOMPARE(propinaText(0.004), QString());
        QCOMPARE(propinaText(std::numeric_limits<double>::quiet_NaN()), QString());
    }
};

#include "runner/test_registry.h"
// The .moc file included after this holds the meta-object code for the class. It is needed because
// a Q_OBJECT class is declared in a .cpp file, and Qt Test finds the slots through it.
MARVA_TEST_MAIN(PagoRulesTest)
#include "test_pago_rules.moc"
