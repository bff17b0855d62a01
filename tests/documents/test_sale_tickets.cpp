/*
 * Builds whole tickets from sample sales and compares them, line by line, with the layout expected
 * on paper. The samples come from one JSON fixture, read once; a test takes a copy, changes the
 * few fields it is about, and passes it to the sale or the kitchen builder with the company and
 * print options where needed. Expected lines are put together with ln() and row(), whose last
 * argument holds the style letters, and both sides go through describe() so that a mismatch can be
 * read. Smaller tests check single amount rows, the authorised number range and the choice of
 * kitchen items.
 */
#include "data/app_error.h"
#include "documents/cai_range.h"
#include "documents/escpos_ticket.h"
#include "documents/kitchen_ticket.h"
#include "support/json_text.h"
#include "support/tests_dir.h"
#include "ticket_lines.h"

#include <QFile>
#include <QTest>

using namespace venta_doc;

// These types are used as table columns, which Qt Test stores by meta type. The declarations must
// stay at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(DocumentPrintOptions)
Q_DECLARE_METATYPE(EscPosLines)

namespace {

// Hands out a read-only reference, so no test can change the data that the others read.
const Json &fixture()
{
    // A local static is set up on the first call only, so the file is read and parsed once per
    // run.
    static const Json data = [] {
        QFile file(testsupport::testsDir() + QStringLiteral("/documents/fixtures/ticket_sale.json"));
        // qFatal ends the program at once: without the fixture none of the ticket tests would mean
        // anything.
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot open the ticket fixture");
        return j(file.readAll().toStdString());
    }();
    return data;
}

Json ticketEmpresa()
{
    // Returned by value, so a test can set fields on its own copy. at() fails loudly if the key is
    // missing, where [] could add a null.
    return fixture().at("empresa");
}
Json ticketFactura()
{
    return fixture().at("venta");
}

// The product lines: what lies between "DETALLE" and the next thin separator.
EscPosLines detalleSection(const EscPosLines &lines)
{
    EscPosLines out;
    qsizetype i = 0;
    // The bound is tested before the element, so a ticket without the title runs to the end
    // instead of reading past it.
    while (i < lines.size() && lines[i].text != QLatin1String("DETALLE"))
        ++i;
    // Steps over the title itself. If the title was not found, the index is already past the end
    // and the result is empty.
    for (++i; i < lines.size() && lines[i].text != thin(); ++i)
        out.append(lines[i]);
    return out;
}

// The defaults show codes, hide descriptions, use template 2 and leave tax out of the row prices,
// so a test names only what it changes.
DocumentPrintOptions opts(bool codigo = true, bool descripcion = false, int plantilla = 2, bool conIsv = false)
{
    DocumentPrintOptions o;
    o.showCodigoBarra = codigo;
    o.showDescripcion = descripcion;
    o.posTemplate = plantilla;
    o.mostrarPreciosConIsv = conIsv;
    return o;
}

} // namespace

class TestSaleTickets : public QObject {
    Q_OBJECT
private slots:
    void laysOutAFiscalInvoice();
    void laysOutASalesVoucher();
    void laysOutTheProductLines_data();
    void laysOutTheProductLines();
    void onlyShippingLinesShowTheShippingRowWithoutSavings();
    void writesTheWordsOfThePrintedAmountWithoutATip();
    void fitsOrWrapsAmountRows_data();
    void fitsOrWrapsAmountRows();
    void rejectsDetailsThatAreNotAList();
    void padsTheAuthorisedRange_data();
    void padsTheAuthorisedRange();
    void laysOutAKitchenTicket();
    void laysOutAKitchenTicketWithoutCustomerOrTable();
    void picksTheKitchenItems_data();
    void picksTheKitchenItems();
};

// Covers the full invoice with branch, customer, seller, shipping, tax, tip, two payments and CAI
// block, so that the order of the sections and the blank lines between them are fixed too.
void TestSaleTickets::laysOutAFiscalInvoice()
{
    // The printed figures agree with each other: 100 + 120 = 220 subtotal, plus 33 ISV and 40
    // shipping is 293, plus the 10.50 tip is 303.50. The discount of 30 is (100 - 80) * 1.5 and is
    // already inside the subtotal, so it is not taken off again. The payments, 200 and 103.50, add
    // up to the amount to charge, and the change is 250 - 200.
    const EscPosLines expected = {
        ln("Comercial La Ceiba", "CBH"),
        ln("Barrio El Centro, Tegucigalpa", "CS"),
        ln("RTN: 08019999123456", "CS"),
        ln("Tel. 2222-3333", "CS"),
        ln("Sucursal Centro", "CS"),
        ln("Avenida Cervantes", "CS"),
        ln("Tel. 2233-4455", "CS"),
        ln(thick(), "CS"),
        ln("FACTURA", "CBH"),
        ln("000-001-01-00000123", "CBS"),
        ln("Fecha: 05/03/2024 02:07 PM", "CS"),
        ln(thick(), "CS"),
        ln("Cliente: Maria Lopez", "LB"),
        ln("RTN: 08011990012345", "LS"),
        ln("Direccion: Colonia Palmira", "LS"),
        ln("Telefono: 9999-8888", "LS"),
        blankLine(),
        ln("Vendedor: Carlos Diaz", "LS"),
        ln("Cajero: Ana Perez", "LS"),
        ln(thin(), "L"),
        ln("DETALLE", "LBS"),
        ln("Cafe americano", "LB"),
        row("Cod: 7501  2 x 50.00                              100.00", "Cod: 7501  2 x 50.00", "100.00", "S"),
        ln("Pastel de chocolate", "LB"),
        row("1.5 x 80.00                                       120.00", "1.5 x 80.00", "120.00", "S"),
        ln("Precio normal: L. 100.00", "LS"),
        ln(thin(), "L"),
        ln("RESUMEN", "LBS"),
        row("Envio                                40.00", "Envio", "40.00"),
        row("Subtotal                            220.00", "Subtotal", "220.00"),
        row("Descuento                           -30.00", "Descuento", "-30.00"),
        row("ISV                                  33.00", "ISV", "33.00"),
        row("Total                               293.00", "Total", "293.00", "B"),
        row("Propina                              10.50", "Propina", "10.50"),
        row("Total a cobrar                      303.50", "Total a cobrar", "303.50", "B"),
        ln(thin(), "L"),
        ln("PAGOS", "LBS"),
        row("Pago (Efectivo)                     200.00", "Pago (Efectivo)", "200.00"),
        row("Efectivo entregado                  250.00", "Efectivo entregado", "250.00"),
        row("Cambio                               50.00", "Cambio", "50.00"),
        row("Pago (Tarjeta)                      103.50", "Pago (Tarjeta)", "103.50"),
        ln(thick(), "L"),
        ln("TOTAL EN LETRAS", "LBS"),
        ln("trescientos tres lempiras con 50 centavos", "LS"),
        ln("SU AHORRO: L. 30.00", "LBS"),
        blankLine(),
        ln(thick(), "L"),
        ln("DATOS DEL CAI", "LB"),
        ln("CAI: ABC123-456", "LS"),
        ln("Fecha limite: 2024-12-31", "LS"),
        ln("Rango autorizado:", "LS"),
        ln("00000001 a 00000500", "LS"),
        ln("Original: Cliente. Copia: Obligado Tributario Emisor", "LS"),
        blankLine(),
        ln("Gracias por su compra", "CBS"),
    };
    // Default options are passed on purpose: they must give the same layout as codes shown and
    // descriptions hidden.
    const EscPosLines lines = buildEscPosPreviewLines(ticketFactura(), ticketEmpresa(), DocumentPrintOptions {});
    QCOMPARE(describe(lines), describe(expected));
    // The first comparison gives a readable message; this one compares the line objects
    // themselves.
    QVERIFY(lines == expected);
}

// Template 1, codes hidden, no customer, seller or cashier; the voucher
// carries a "cai" that must not print; the tip is too small to show; a cash
// payment without the delivered amount; typographic characters in the name.
void TestSaleTickets::laysOutASalesVoucher()
{
    // The label "Cliente:" prints even without a customer, while the seller, cashier, discount,
    // tax and savings lines disappear. The payment method keeps its own blanks inside the brackets
    // and still counts as cash, so delivered amount and change are printed, both as 0.00.
    const EscPosLines expected = {
        ln("Comercial La Ceiba", "CBH"),
        ln("Barrio El Centro, Tegucigalpa", "CS"),
        ln("RTN: 08019999123456", "CS"),
        ln("Tel. 2222-3333", "CS"),
        ln(thick(), "CS"),
        ln("COMPROBANTE DE VENTA", "CBH"),
        ln("Fecha: 05/03/2024 08:30 AM", "CS"),
        ln(thick(), "CS"),
        ln("Cliente:", "LB"),
        ln(thin(), "L"),
        ln("DETALLE", "LBS"),
        ln("Pan dulce - 'casero' \"fresco\"", "LB"),
        row("1 x 115.00                                        115.00", "1 x 115.00", "115.00", "S"),
        ln(thin(), "L"),
        ln("RESUMEN", "LBS"),
        row("Subtotal                            115.00", "Subtotal", "115.00"),
        row("Total                               115.00", "Total", "115.00", "B"),
        ln(thin(), "L"),
        ln("PAGOS", "LBS"),
        row("Pago ( EFECTIVO en caja )           115.00", "Pago ( EFECTIVO en caja )", "115.00"),
        row("Efectivo entregado                    0.00", "Efectivo entregado", "0.00"),
        row("Cambio                                0.00", "Cambio", "0.00"),
        ln(thick(), "L"),
        ln("TOTAL EN LETRAS", "LBS"),
        ln("ciento quince lempiras con 00 centavos", "LS"),
        blankLine(),
        ln("Gracias por su compra", "CBS"),
    };
    const EscPosLines lines = buildEscPosPreviewLines(
        fixture().at("recibo"), ticketEmpresa(), opts(/*codigo*/ false, false, /*plantilla*/ 1));
    QCOMPARE(describe(lines), describe(expected));
}

void TestSaleTickets::laysOutTheProductLines_data()
{
    QTest::addColumn<Json>("venta");
    QTest::addColumn<QString>("modoIsv");
    QTest::addColumn<DocumentPrintOptions>("options");
    QTest::addColumn<EscPosLines>("expected");

    // The lines that stay the same in most rows are built once; the rows below differ in the
    // amount row between them.
    const EscPosPreviewLine cafe = ln("Cafe americano", "LB");
    const EscPosPreviewLine pastel = ln("Pastel de chocolate", "LB");
    const EscPosPreviewLine normal = ln("Precio normal: L. 100.00", "LS");

    // Without the code the label starts at the quantity, and the filler grows so that the amount
    // still ends at column 56.
    QTest::newRow("codes hidden")
        << ticketFactura() << "exclusivo" << opts(false)
        << EscPosLines { cafe,
               row("2 x 50.00                                         100.00", "2 x 50.00", "100.00", "S"), pastel,
               row("1.5 x 80.00                                       120.00", "1.5 x 80.00", "120.00", "S"), normal };
    // A description follows the amount row, with one ticket line for each of its own lines. The
    // second product adds none.
    QTest::newRow("descriptions shown")
        << ticketFactura() << "exclusivo" << opts(true, true)
        << EscPosLines { cafe,
               row("Cod: 7501  2 x 50.00                              100.00", "Cod: 7501  2 x 50.00", "100.00", "S"),
               ln("Taza grande", "LS"), ln("Sin azucar", "LS"), pastel,
               row("1.5 x 80.00                                       120.00", "1.5 x 80.00", "120.00", "S"), normal };
    // On an invoice the company's pricing and the row-price option decide the
    // rows; a document that carries no ISV shows the prices charged, so its
    // rows add up to its total. The normal-price line compares with the
    // stored price, not the shown one.
    const EscPosLines tal = { cafe,
        row("Cod: 7501  2 x 50.00                              100.00", "Cod: 7501  2 x 50.00", "100.00", "S"), pastel,
        row("1.5 x 80.00                                       120.00", "1.5 x 80.00", "120.00", "S"), normal };
    // The tax of 15 % is added to the price: 50 * 1.15 = 57.50 and twice that is 115.00; 80 * 1.15
    // = 92.00 and 1.5 times that is 138.00.
    const EscPosLines conIsv = { cafe,
        row("Cod: 7501  2 x 57.50                              115.00", "Cod: 7501  2 x 57.50", "115.00", "S"), pastel,
        row("1.5 x 92.00                                       138.00", "1.5 x 92.00", "138.00", "S"), normal };
    // The tax is taken out of the price: 50 / 1.15 = 43.48 and 80 / 1.15 = 69.57. The row amount
    // comes from the unrounded price: 120 / 1.15 = 104.35, whereas 1.5 * 69.57 would be 104.355.
    const EscPosLines sinIsv = { cafe,
        row("Cod: 7501  2 x 43.48                               86.96", "Cod: 7501  2 x 43.48", "86.96", "S"), pastel,
        row("1.5 x 69.57                                       104.35", "1.5 x 69.57", "104.35", "S"), normal };
    // Each document type runs through the four mixes of pricing mode and option. Only the invoice
    // changes its prices, and only where mode and option disagree.
    for (const char *tipo : { "Factura", "Recibo", "" }) {
        Json venta = ticketFactura();
        // The empty text stands for a sale without the key, so the key is erased instead of being
        // set to an empty value.
        if (*tipo)
            venta["tipo_documento"] = tipo;
        else
            venta.erase("tipo_documento");
        const char *doc = *tipo ? tipo : "no type";
        // Wrapped in a string_view so that the characters are compared; == on two char pointers
        // would compare addresses.
        const bool factura = std::string_view(tipo) == "Factura";
        QTest::addRow("%s, exclusive prices, option off", doc) << venta << "exclusivo" << opts() << tal;
        QTest::addRow("%s, exclusive prices, option on", doc)
            << venta << "exclusivo" << opts(true, false, 2, true) << (factura ? conIsv : tal);
        // The capital and the blanks check that the mode is cleaned on the way to the ticket as
        // well. An inclusive price with the option off has its tax taken out.
        QTest::addRow("%s, inclusive prices, option off", doc)
            << venta << " Inclusivo " << opts() << (factura ? sinIsv : tal);
        // The stored price already contains the tax that the option asks for, so it must not be
        // added a second time.
        QTest::addRow("%s, inclusive prices, option on", doc)
            << venta << "inclusivo" << opts(true, false, 2, true) << tal;
    }

    // Only the first line's tax is switched off. Its price stays at 50.00 while the second still
    // rises from 80 to 92, so the flag is read for each line separately.
    Json inactive = ticketFactura();
    inactive["detalles"][0]["impuesto"]["activo"] = "No";
    QTest::newRow("inactive tax keeps the price")
        << inactive << "exclusivo" << opts(true, false, 2, true)
        << EscPosLines { cafe,
               row("Cod: 7501  2 x 50.00                              100.00", "Cod: 7501  2 x 50.00", "100.00", "S"),
               pastel, row("1.5 x 92.00                                       138.00", "1.5 x 92.00", "138.00", "S"),
               normal };

    // An empty list is valid: the DETALLE title is followed at once by the separator.
    Json vacia = ticketFactura();
    vacia["detalles"] = Json::array();
    QTest::newRow("no lines") << vacia << "exclusivo" << opts() << EscPosLines {};

    // 60 characters without a blank: cut at the 42 columns of a normal line.
    const QString largo = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz01234567");
    Json nombreLargo = ticketFactura();
    nombreLargo["detalles"] = Json::array(
        { Json { { "cantidad", 1 }, { "precio", 5 }, { "producto", { { "nombre", largo.toStdString() } } } } });
    // The first piece takes the 26 capitals and 16 small letters, 42 in all, and the other 18
    // characters go to a second line. The amount row follows the whole name.
    QTest::newRow("long name") << nombreLargo << "exclusivo" << opts()
                               << EscPosLines { ln("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnop", "LB"),
                                      ln("qrstuvwxyz01234567", "LB"),
                                      row("1 x 5.00                                            5.00", "1 x 5.00",
                                          "5.00", "S") };

    // A line code with blanks around and a blank code: only a real code prints.
    Json codigos = ticketFactura();
    // The price is the text "2,5", read as 2.50, so three of them make 7.50. The second code is
    // only blanks and must not leave an empty "Cod:" label.
    codigos["detalles"] = Json::array({ Json { { "cantidad", 3 }, { "precio", "2,5" }, { "codigo_barra", " X-1 " },
                                            { "producto", { { "nombre", "Chicle" } } } },
        Json { { "cantidad", 1 }, { "precio", 1 }, { "codigo_barra", "   " },
            { "producto", { { "nombre", "Dulce" } } } } });
    QTest::newRow("codes trimmed")
        << codigos << "exclusivo" << opts()
        << EscPosLines { ln("Chicle", "LB"),
               row("Cod: X-1  3 x 2.50                                  7.50", "Cod: X-1  3 x 2.50", "7.50", "S"),
               ln("Dulce", "LB"),
               row("1 x 1.00                                            1.00", "1 x 1.00", "1.00", "S") };
}

void TestSaleTickets::laysOutTheProductLines()
{
    QFETCH(Json, venta);
    QFETCH(QString, modoIsv);
    QFETCH(DocumentPrintOptions, options);
    QFETCH(EscPosLines, expected);
    Json company = ticketEmpresa();
    // The mode of the row replaces the fixture's own, so the fixture does not decide which price
    // rule applies.
    company["modo_isv"] = modoIsv.toStdString();
    const EscPosLines lines = buildEscPosPreviewLines(venta, company, options);
    // Only the product section is compared, since the rows say nothing about the header or the
    // totals.
    QCOMPARE(describe(detalleSection(lines)), describe(expected));
    // The section always ends at the separator before the summary.
    const qsizetype resumen = lines.indexOf(ln("RESUMEN", "LBS"));
    // indexOf() gives -1 if the title is missing. The check also keeps the index of the line
    // before it in range.
    QVERIFY(resumen > 0);
    QCOMPARE(lines[resumen - 1], ln(thin(), "L"));
}

void TestSaleTickets::onlyShippingLinesShowTheShippingRowWithoutSavings()
{
    Json venta = ticketFactura();
    // Both entries are copies of the fixture's third line, the shipping of 40. The new list is
    // built before the assignment replaces the one it is read from.
    venta["detalles"] = Json::array({ venta["detalles"][2], venta["detalles"][2] });
    venta["propina"] = 0;
    // Without this key the CAI block must vanish, which the loop at the end checks.
    venta.erase("cai");
    const EscPosLines lines = buildEscPosPreviewLines(venta, ticketEmpresa(), opts());
    const qsizetype detalle = lines.indexOf(ln("DETALLE", "LBS"));
    QVERIFY(detalle > 0);
    // Five lines after the title are enough to show that no product row comes before the separator
    // and that no discount or tax row stands between subtotal and total.
    const EscPosLines summary = lines.mid(detalle + 1, 5);
    // Shipping stays out of the subtotal but goes into the total: 0 + 40 + 40 = 80.
    const EscPosLines expected = {
        ln(thin(), "L"),
        ln("RESUMEN", "LBS"),
        row("Envio                                80.00", "Envio", "80.00"),
        row("Subtotal                              0.00", "Subtotal", "0.00"),
        row("Total                                80.00", "Total", "80.00", "B"),
    };
    QCOMPARE(describe(summary), describe(expected));
    // Looks through the whole ticket, because a savings or CAI line would appear below the five
    // lines compared above.
    for (const EscPosPreviewLine &l : lines) {
        QVERIFY2(!l.text.startsWith(QLatin1String("Descuento")) && !l.text.startsWith(QLatin1String("SU AHORRO"))
                && l.text != QLatin1String("DATOS DEL CAI"),
            qPrintable(l.text));
    }
}

// A tip that is not printed is not added to the amount in words either, so
// the words always match the last total on the ticket.
void TestSaleTickets::writesTheWordsOfThePrintedAmountWithoutATip()
{
    Json venta = ticketFactura();
    // A negative tip counts as no tip. If it were added to the words they would say 273, while the
    // printed total is 293.
    venta["propina"] = -20;
    const EscPosLines lines = buildEscPosPreviewLines(venta, ticketEmpresa(), opts());
    const qsizetype letras = lines.indexOf(ln("TOTAL EN LETRAS", "LBS"));
    QVERIFY(letras > 0);
    QCOMPARE(lines[letras + 1], ln("doscientos noventa y tres lempiras con 00 centavos", "LS"));
    for (const EscPosPreviewLine &l : lines)
        QVERIFY2(!l.text.startsWith(QLatin1String("Propina")) && !l.text.startsWith(QLatin1String("Total a cobrar")),
            qPrintable(l.text));
}

// An amount row gives the label the width less the amount and one blank. With ten or more
// characters of room the label is cut or filled; with fewer, the two are joined by one blank or,
// if that is too wide, put on two lines.
void TestSaleTickets::fitsOrWrapsAmountRows_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<int>("width");
    QTest::addColumn<EscPosLines>("expected");

    // In 42 columns, 31 digits leave 42 - 31 - 1 = 10 characters for the label and 32 digits leave
    // 9, which are the two sides of the limit. With 38 digits, "Total" and a blank make 44, too
    // wide for one line.
    const QString nines31(31, QLatin1Char('9'));
    const QString nines32(32, QLatin1Char('9'));
    const QString nines38(38, QLatin1Char('9'));

    // Both texts are trimmed first; 8 characters, 26 blanks and 8 characters then make 42.
    QTest::newRow("filled to 42") << " Subtotal "
                                  << " 1,234.50 " << false << 42
                                  << EscPosLines { row(
                                         "Subtotal                          1,234.50", "Subtotal", "1,234.50") };
    // The amount takes 4 columns and the gap 1, so 37 characters of the label remain. Only the
    // joined text is cut; the left column keeps the full label.
    QTest::newRow("label cut to its room") << "Pago (Transferencia bancaria internacional)"
                                           << "1.00" << false << 42
                                           << EscPosLines { row("Pago (Transferencia bancaria internac 1.00",
                                                  "Pago (Transferencia bancaria internacional)", "1.00") };
    // The label is filled to 10 characters and followed by the gap, so "Total" gets six blanks
    // before the digits.
    QTest::newRow("ten characters of room still fill")
        << "Total" << nines31 << false << 42 << EscPosLines { row("Total      " + nines31, "Total", nines31) };
    QTest::newRow("under ten characters of room, fits")
        << "Total" << nines32 << false << 42 << EscPosLines { row("Total " + nines32, "Total", nines32) };
    QTest::newRow("under ten characters of room, wraps")
        << "Total" << nines38 << false << 42 << EscPosLines { ln("Total", "L"), ln(nines38, "L") };
    // A compact line holds 56 columns: 16 for the label, 36 blanks and 4 for the amount.
    QTest::newRow("product row of 56 on a compact line")
        << "Cod: 1  1 x 1.00"
        << "1.00" << true << 56
        << EscPosLines { row(
               "Cod: 1  1 x 1.00                                    1.00", "Cod: 1  1 x 1.00", "1.00", "S") };
    // A 56-column row on a normal line is cut where the 42 columns end.
    QTest::newRow("product row on a normal line")
        << "Cod: 1  1 x 1.00"
        << "1.00" << false << 56
        << EscPosLines { ln("Cod: 1  1 x 1.00                          ", "L"), ln("          1.00", "L") };
}

void TestSaleTickets::fitsOrWrapsAmountRows()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(bool, compact);
    QFETCH(int, width);
    QFETCH(EscPosLines, expected);
    EscPosLines lines;
    writeAmountRow(lines, left, right, { .compact = compact, .width = width });
    QCOMPARE(describe(lines), describe(expected));
    // A row that fits on one line keeps its left and right columns; once wrapped, the pieces are
    // plain lines. The comparison above has already failed if the result is empty, so first() is
    // valid here.
    QCOMPARE(lines.first().hasColumns(), expected.size() == 1);
}

// A single map in place of the list must stop both builders, so that neither prints a ticket that
// has lost its lines.
void TestSaleTickets::rejectsDetailsThatAreNotAList()
{
    Json venta = ticketFactura();
    venta["detalles"] = Json { { "cantidad", 1 } };
    QVERIFY_THROWS_EXCEPTION(TypeFailure, buildEscPosPreviewLines(venta, ticketEmpresa(), opts()));
    QVERIFY_THROWS_EXCEPTION(TypeFailure, buildKitchenEscPosPreviewLines(venta));
}

// The start and the end of the range are looked up separately, each under its numero_ key first
// and then under its rango_ key, and padded with zeros to eight digits.
void TestSaleTickets::padsTheAuthorisedRange_data()
{
    QTest::addColumn<Json>("cai");
    QTest::addColumn<QString>("inicial");
    QTest::addColumn<QString>("final");

    QTest::newRow("range keys only") << Json { { "rango_inicial", 1 }, { "rango_final", 500 } } << "00000001"
                                     << "00000500";
    QTest::newRow("number keys first") << Json { { "numero_inicial", "201" }, { "rango_inicial", 1 },
        { "numero_final", 300 }, { "rango_final", 500 } }
                                       << "00000201"
                                       << "00000300";
    // Null counts as absent, so the start falls back to 7. The end has no second key to fall back
    // on and is printed as zeros.
    QTest::newRow("null number key falls back")
        << Json { { "numero_inicial", nullptr }, { "rango_inicial", 7 }, { "numero_final", nullptr } } << "00000007"
        << "00000000";
    QTest::newRow("no numbers") << Json::object() << "00000000"
                                << "00000000";
    // Eight is the least width, not a limit: longer numbers are not cut, and a text keeps the
    // zeros it came with.
    QTest::newRow("longer than eight kept whole")
        << Json { { "numero_inicial", 123456789 }, { "numero_final", "0001234567890" } } << "123456789"
        << "0001234567890";
    QTest::newRow("not an object") << Json("CAI-1") << "00000000"
                                   << "00000000";
}

void TestSaleTickets::padsTheAuthorisedRange()
{
    QFETCH(Json, cai);
    QFETCH(QString, inicial);
    QFETCH(QString, final);
    QCOMPARE(pad8(caiNumeroInicial(cai)), inicial);
    QCOMPARE(pad8(caiNumeroFinal(cai)), final);
    // The optional is empty only if the CAI is no object. An object without numbers still gives a
    // value, which pad8() turns into zeros just as it does the empty optional.
    QCOMPARE(caiNumeroInicial(cai).has_value(), cai.is_object());

    // The ticket prints the same range.
    Json venta = ticketFactura();
    // Rows with an object are also printed on a full invoice, so the ticket cannot pad or choose
    // the numbers differently from the functions checked above.
    if (cai.is_object()) {
        venta["cai"] = cai;
        const EscPosLines lines = buildEscPosPreviewLines(venta, ticketEmpresa(), opts());
        QVERIFY(lines.contains(ln(inicial + " a " + final, "LS")));
    }
}

void TestSaleTickets::laysOutAKitchenTicket()
{
    // The total quantity adds up the printed items, 2 + 0.5 + 1.5 + 1.5 = 5.5, without a unit
    // price or amount anywhere. Each instruction gets its own star, and the ticket ends with an
    // empty compact line.
    const EscPosLines expected = {
        ln("TICKET COCINA", "CBHS"),
        row("Orden #15                            05/03/2024 02:07 PM", "Orden #15", "05/03/2024 02:07 PM", "BS"),
        ln("Cliente: Maria Lopez", "LBS"),
        ln("Mesa: Mesa 4", "LBS"),
        ln("Cajero: Ana Perez", "LS"),
        ln("NOTAS", "LBS"),
        ln("Sin cebolla", "LS"),
        ln("Para llevar", "LS"),
        ln("PRODUCTOS", "LBS"),
        ln("2 x Hamburguesa", "LBS"),
        ln("* Bien cocida", "LS"),
        ln("* Sin queso", "LS"),
        ln("0.5 x Refresco", "LBS"),
        ln("1.5 x Papas", "LBS"),
        ln("1.5 x Producto", "LBS"),
        ln("Cantidad total: 5.5", "LBS"),
        ln(QString(), "S"),
    };
    const EscPosLines lines = buildKitchenEscPosPreviewLines(fixture().at("cocina"));
    QCOMPARE(describe(lines), describe(expected));
}

void TestSaleTickets::laysOutAKitchenTicketWithoutCustomerOrTable()
{
    // Long enough to pass the 56 columns of a compact line, with an accented letter that must
    // survive the trip through UTF-8.
    const QString nota
        = QStringLiteral("Sin hielo, por favor, y con una rodaja de lim\u00f3n que sea bien fresca y verde");
    // Nearly everything is optional or loosely typed here: the id is text, the customer's name is
    // blank, table and user are null, and one quantity is the text "1,5".
    const Json venta = {
        { "id", "A-77" },
        { "fecha", "2024-03-05 19:45:00" },
        { "cliente", { { "nombre", "   " } } },
        { "mesa", nullptr },
        { "usuario", nullptr },
        { "detalles",
            Json::array({
                Json { { "cantidad", 1.5 }, { "descripcion", "Limonada" }, { "indicaciones", nota.toStdString() } },
                Json { { "cantidad", "1,5" }, { "facturable", { { "nombre", "Servicio de mesa" } } } },
            }) },
    };
    // A blank customer name prints as "Cliente mostrador", while a missing table, cashier or note
    // leaves out its line. The instruction breaks at a blank after 53 characters, as the next word
    // would reach 57, and the rest carries no star. The quantities make 1.5 + 1.5 = 3, written
    // without decimals.
    const EscPosLines expected = {
        ln("TICKET COCINA", "CBHS"),
        row("Orden #A-77                          05/03/2024 07:45 PM", "Orden #A-77", "05/03/2024 07:45 PM", "BS"),
        ln("Cliente: Cliente mostrador", "LBS"),
        ln("PRODUCTOS", "LBS"),
        ln("1.5 x Limonada", "LBS"),
        ln("* Sin hielo, por favor, y con una rodaja de lim\u00f3n que", "LS"),
        ln("sea bien fresca y verde", "LS"),
        ln("1.5 x Servicio de mesa", "LBS"),
        ln("Cantidad total: 3", "LBS"),
        ln(QString(), "S"),
    };
    QCOMPARE(describe(buildKitchenEscPosPreviewLines(venta)), describe(expected));
    // The table's name is an empty text when the table is null, which is why no "Mesa" line
    // appears above.
    QCOMPARE(kitchenMesaNombre(venta), QString());
}

// A sale has something for the kitchen if at least one line is a map that is neither a combo
// header nor shipping. Nothing else about the line matters, not even a missing name or quantity.
void TestSaleTickets::picksTheKitchenItems_data()
{
    QTest::addColumn<Json>("detalles");
    QTest::addColumn<bool>("hasItems");

    QTest::newRow("combo header and shipping only") << Json::array(
        { Json { { "is_combo_line", "1" }, { "cantidad", 1 } }, Json { { "es_envio", 1 }, { "cantidad", 1 } } })
                                                    << false;
    QTest::newRow("combo flag true, shipping text 1")
        << Json::array({ Json { { "is_combo_line", true } }, Json { { "es_envio", "1" } } }) << false;
    // The flag keys are present but not set. The text "0" must not count as set merely because it
    // is not empty.
    QTest::newRow("shipping 0 or false is food")
        << Json::array({ Json { { "es_envio", "0" } }, Json { { "es_envio", false } } }) << true;
    QTest::newRow("combo flag 0") << Json::array({ Json { { "is_combo_line", 0 } } }) << true;
    QTest::newRow("entries that are not maps") << Json::array({ "texto", 3, nullptr }) << false;
    // A null list behaves like an empty one, unlike the map that the builders reject.
    QTest::newRow("no details") << Json() << false;
}

void TestSaleTickets::picksTheKitchenItems()
{
    QFETCH(Json, detalles);
    QFETCH(bool, hasItems);
    const Json venta = { { "id", 1 }, { "detalles", detalles } };
    QCOMPARE(hasKitchenItems(venta), hasItems);

    // The preview includes the kitchen ticket only if the option is on and there is something to
    // cook. With the option on, the answer therefore equals hasKitchenItems().
    DocumentPrintOptions on;
    on.autoPrintKitchenTicket = true;
    QCOMPARE(includeKitchenTicketInPrintPreview(venta, on), hasItems);
    // The option is off by default, so even sales with kitchen items must give false.
    QCOMPARE(includeKitchenTicketInPrintPreview(venta, DocumentPrintOptions {}), false);
}

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestSaleTickets)
#include "test_sale_tickets.moc"
