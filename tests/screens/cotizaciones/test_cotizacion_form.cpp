// The quote forms: the currency rules (default mark, rate, price
// conversion), the unrounded total, the typed numbers, the request body in
// the backend's order, the refusal of a fractional quantity, the stored quote
// read for editing, and the screens' save and load paths.
#include "screens/cotizaciones/cotizacion_form_screen.h"
#include "screens/cotizaciones/cotizacion_form_state.h"
#include "services/cotizaciones_service.h"
#include "support/screen_host.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using cotizaciones::CotizacionFormState;
using Mode = CotizacionFormState::Mode;

namespace {

// Checks the create and edit forms for quotes at two levels. Some tests drive a
// CotizacionFormState without a window: lookups go in, the default currency is picked from them,
// lines and rates change, and the body comes out as JSON text. Others build a screen on scripted
// replies, act on its fields as a user would, and compare the request sent, the toast and the
// recorded navigation. Both levels use the lookups below, whose odd entries (a text id, a missing
// price, a rate of 0) serve particular cases. The tests share one signed-in host, which init
// readies before each of them.
const char *const lookups = R"({
    "clientes": [{"id": 5, "nombre": "Distribuidora El Sol"}, {"id": "7", "nombre": "Hotel Plaza"}],
    "usuarios": [{"id": 1, "name": "Ana Martínez"}],
    "productos": [{"id": 3, "nombre": "Jugo", "precio": 35}, {"id": 4, "nombre": "Sin precio"},
                  {"id": 6, "nombre": "Precio raro", "precio": "caro"}, {"id": 8, "nombre": "Pollo", "precio": 490}],
    "monedas": [{"id": 1, "nombre": "Lempira", "simbolo": "L.", "tasa_cambio": 1, "es_predeterminada": true},
                {"id": 2, "nombre": "Dólar", "simbolo": "$", "tasa_cambio": "24.5"},
                {"id": 3, "nombre": "Cero", "simbolo": "Z", "tasa_cambio": 0}]})";

// The lookups must be applied before the default is selected, because it is picked from the list
// they bring. With the shared text the state starts on currency 1, at rate 1 with the symbol "L.".
CotizacionFormState withLookups(Mode mode = Mode::Crear, const char *text = lookups)
{
    CotizacionFormState state(mode);
    state.applyLookups(j(text));
    state.selectDefaultMoneda();
    return state;
}

// Compares bodies as text rather than as JSON values, so that the order of the keys and the form
// of the numbers count too: 70.0 and 70 would differ here.
QString bodyOf(const CotizacionFormState &state)
{
    return QString::fromUtf8(dumpJson(state.toBody()));
}

} // namespace

class TestCotizacionForm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_host.signInAs("admin")); }
    void cleanupTestCase() { m_host.release(); }
    void init() { m_host.startTest(); }

    // A currency without a usable rate is expected at rate 1, and one without a symbol at "L.".
    // The same fallbacks apply when there is no currency at all.
    void picksTheDefaultCurrency_data()
    {
        QTest::addColumn<QString>("monedas");
        QTest::addColumn<QString>("chosen"); // "" for none
        QTest::addColumn<double>("tasa");
        QTest::addColumn<QString>("simbolo");
        QTest::addRow("none: no currency, rate 1, L.") << "[]"
                                                       << "" << 1.0 << "L.";
        // With no mark in the list the first entry wins, and its own rate and symbol come with it:
        // id 4 gives 24.5 and "$".
        QTest::addRow("none marked: the first") << R"([{"id": 4, "simbolo": "$", "tasa_cambio": 24.5}, {"id": 5}])"
                                                << "4" << 24.5 << "$";
        QTest::addRow("marked by true") << R"([{"id": 4}, {"id": 5, "es_predeterminada": true}])"
                                        << "5" << 1.0 << "L.";
        QTest::addRow("marked by 1") << R"([{"id": 4}, {"id": 5, "es_predeterminada": 1}])"
                                     << "5" << 1.0 << "L.";
        // A mark given as a number counts when it is not 0, so 2 marks the currency just as 1
        // does.
        QTest::addRow("marked by 2") << R"([{"id": 4}, {"id": 5, "es_predeterminada": 2}])"
                                     << "5" << 1.0 << "L.";
        QTest::addRow("marked by text 1") << R"([{"id": 4}, {"id": 5, "es_predeterminada": "1"}])"
                                          << "5" << 1.0 << "L.";
        // The four later entries carry values that do not count as a mark, so the choice falls
        // back to the first, id 4. Its null rate reads as 1.
        QTest::addRow("not by false, 0, text 0 or text true")
            << R"([{"id": 4, "tasa_cambio": null}, {"id": 5, "es_predeterminada": false},
                  {"id": 6, "es_predeterminada": 0}, {"id": 7, "es_predeterminada": "0"},
                  {"id": 8, "es_predeterminada": "true"}])"
            << "4" << 1.0 << "L.";
        // The bare 3 is passed over and id 9 is chosen by its mark. Its rate "abc" reads as 1, but
        // its empty symbol stays empty: "L." stands in for a missing symbol, not for a blank one.
        QTest::addRow("entries that are no records are passed over")
            << R"([3, {"id": 9, "es_predeterminada": 1, "tasa_cambio": "abc", "simbolo": ""}])"
            << "9" << 1.0 << "";
    }
    void picksTheDefaultCurrency()
    {
        QFETCH(QString, monedas);
        CotizacionFormState state(Mode::Crear);
        // The row's list is pasted into the JSON text before parsing, so a row can hold entries of
        // the wrong kind, such as a bare number.
        state.applyLookups(j(QStringLiteral(R"({"monedas": %1})").arg(monedas)));
        state.selectDefaultMoneda();
        QFETCH(QString, chosen);
        // The id is optional; an absent one is turned into an empty string to match the "" of the
        // first row.
        QCOMPARE(state.monedaId().value_or(QString()), chosen);
        QTEST(state.tasa(), "tasa");
        QTEST(state.simboloMoneda(), "simbolo");
    }

    // An object where a list belongs must throw instead of being read as one customer, and the
    // refused call leaves the customers empty. A null list is accepted as an empty one.
    void refusesALookupListThatIsNoList()
    {
        CotizacionFormState state(Mode::Crear);
        QVERIFY_THROWS_EXCEPTION(std::exception, state.applyLookups(j(R"({"clientes": {"id": 1}})")));
        QCOMPARE(state.clientes().size(), size_t(0));
        state.applyLookups(j(R"({"clientes": null})")); // missing or null: empty
        QCOMPARE(state.monedas().size(), size_t(0));
    }

    // A change of currency multiplies the prices by the new rate over the old one. 490 at rate 1
    // becomes 490 * 24.5 / 1 = 12005, and going back divides by 24.5 again.
    void convertsThePricesWithTheRates()
    {
        CotizacionFormState state = withLookups();
        state.agregarLinea();
        state.setPrecio(0, QStringLiteral("490"));
        state.cambiarMoneda(QStringLiteral("2"));
        QCOMPARE(state.lineas()[0].precio, 12005.0);
        QCOMPARE(state.tasa(), 24.5);
        QCOMPARE(state.simboloMoneda(), QStringLiteral("$"));
        state.cambiarMoneda(QStringLiteral("1"));
        QCOMPARE(state.lineas()[0].precio, 489.99999999999994); // not rounded
        // The stored price keeps its floating-point remainder; rounding to two decimals happens in
        // the text alone, which therefore shows 490.00.
        QCOMPARE(state.dinero(state.subtotalLinea(0)), QStringLiteral("L. 490.00"));

        // The currency already chosen, an unknown id or none change nothing.
        state.cambiarMoneda(QStringLiteral("1"));
        state.cambiarMoneda(QStringLiteral("99"));
        state.cambiarMoneda(std::nullopt);
        QCOMPARE(state.monedaId(), std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(state.lineas()[0].precio, 489.99999999999994);

        // A rate of 0 sets every price to 0, and the next change keeps them at 0.
        state.cambiarMoneda(QStringLiteral("3"));
        QCOMPARE(state.lineas()[0].precio, 0.0);
        state.cambiarMoneda(QStringLiteral("2"));
        // Dividing by the old rate of 0 would give infinity, and 0 times infinity is not a number.
        // The price has to come out as a plain 0, while the new rate of 24.5 is still taken over.
        QCOMPARE(state.lineas()[0].precio, 0.0);
        QCOMPARE(state.tasa(), 24.5);
    }

    // Choosing a product replaces the price of the line but not its quantity. The currency is
    // changed first: 35 stays 35 at rate 24.5, whereas a later change of currency would convert
    // it.
    void choosesProductsAtTheirCatalogPrice()
    {
        CotizacionFormState state = withLookups();
        state.cambiarMoneda(QStringLiteral("2")); // rate 24.5: the catalog price is not converted
        state.agregarLinea();
        state.setCantidad(0, QStringLiteral("3"));
        state.elegirProducto(0, 3);
        QCOMPARE(state.lineas()[0].precio, 35.0);
        QCOMPARE(state.lineas()[0].cantidad, 3.0);
        // The index is the position in the product list, not the id: product 3 is the first entry.
        // Without a product it is -1, as checked at the end.
        QCOMPARE(state.productoIndex(0), 0);
        state.elegirProducto(0, 6); // a price that is no number leaves the price
        QCOMPARE(state.lineas()[0].precio, 35.0);
        // The product changes even though its price "caro" could not be read, so the line now
        // holds product 6 at the price of product 3.
        QCOMPARE(state.lineas()[0].productoId, Json(6));
        // A missing price and an unreadable one are different cases: the first sets 0, the second
        // keeps what the line had.
        state.elegirProducto(0, 4); // no price: 0
        QCOMPARE(state.lineas()[0].precio, 0.0);
        state.setPrecio(0, QStringLiteral("12"));
        state.elegirProducto(0, std::nullopt); // "Seleccione producto" keeps the price
        QCOMPARE(state.lineas()[0].productoId, Json());
        QCOMPARE(state.lineas()[0].precio, 12.0);
        QCOMPARE(state.productoIndex(0), -1);
    }

    // The lookup sends each price as the backend's decimal text.
    void picksAProductPricedAsADecimalText()
    {
        m_bed.reply("GET", "/api/cotizaciones/foraneas", 200, j(R"({"clientes": [{"id": 5, "nombre": "Hotel"}],
            "productos": [{"id": 3, "nombre": "Café", "precio": "25.00"}, {"id": 4, "nombre": "Té", "precio": "12,50"},
                          {"id": 6, "nombre": "Raro", "precio": "1,234.50"}]})"));
        CrearCotizacionesScreen screen(service(), m_host.nav());
        screen.resize(800, 600);
        // The lookups arrive asynchronously. Waiting for the customer list to fill makes sure the
        // products are there before a line is added.
        QTRY_COMPARE(screen.clienteField()->count(), 1);
        screen.addLineButton()->click();
        QTRY_COMPARE(screen.lineCount(), 1);
        // setCurrentIndex moves the box without the activated signal, which Qt sends for a user's
        // choice. The signal is therefore emitted by hand, since the screen acts on it.
        const auto pick = [&](int index) {
            screen.line(0).producto->setCurrentIndex(index);
            emit screen.line(0).producto->activated(index);
        };
        // Entry 0 of the box stands for no product, so the box index is one more than the position
        // in the product list.
        pick(1); // "Café"
        QCOMPARE(screen.line(0).precio->text(), QStringLiteral("25.0"));
        QCOMPARE(screen.line(0).subtotal->text(), QStringLiteral("L. 25.00"));
        pick(2); // "Té", a decimal comma
        // Catalog texts accept a decimal comma, so "12,50" becomes 12.5. Numbers typed by the user
        // do not: there "1,5" reads as 0.
        QCOMPARE(screen.line(0).precio->text(), QStringLiteral("12.5"));
        pick(3); // a text that reads as no number keeps the line's price
        // "1,234.50" mixes a comma and a point and is not read as a number, so the 12.5 of the
        // product before stays in the line.
        QCOMPARE(screen.line(0).precio->text(), QStringLiteral("12.5"));
        // The new line has quantity 1, so the total equals its price. The reply has no currencies,
        // hence the fallback symbol "L.".
        QCOMPARE(screen.totalLabel()->text(), QStringLiteral("Total estimado: L. 12.50"));
    }

    // Text that is not a number reads as 0 instead of raising an error, so a half-typed field
    // still gives a total. Blanks around the number are ignored and an exponent is accepted: "1e2"
    // is 100.
    void readsTypedNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::addRow("letters") << "abc" << 0.0;
        QTest::addRow("nothing") << "" << 0.0;
        QTest::addRow("a decimal comma") << "1,5" << 0.0;
        QTest::addRow("blanks around") << " 2 " << 2.0;
        QTest::addRow("exponent") << "1e2" << 100.0;
        QTest::addRow("decimal point") << "2.5" << 2.5;
    }
    void readsTypedNumbers()
    {
        QFETCH(QString, typed);
        QTEST(cotizaciones::leerNumero(typed), "stored");
    }

    // The total keeps the decimals of its lines: 2 * 10.5 + 1 * 0.333 = 21.333. Two decimals
    // appear in the text alone, as 21.33.
    void addsTotalsUnrounded()
    {
        CotizacionFormState state = withLookups(Mode::Editar);
        QCOMPARE(state.calcularTotal(), 0.0);
        state.agregarLinea();
        // A new line has no stored id and no product, with quantity 1 and price 0. The quantity of
        // 1 is what makes the second line below count 0.333 without setting it.
        QCOMPARE(state.lineas()[0], (cotizaciones::Linea { Json(), Json(), 1.0, 0.0 }));
        QCOMPARE(state.dinero(state.subtotalLinea(0)), QStringLiteral("L. 0.00"));
        state.setCantidad(0, QStringLiteral("2"));
        state.setPrecio(0, QStringLiteral("10.5"));
        state.agregarLinea();
        state.setPrecio(1, QStringLiteral("0.333"));
        QCOMPARE(state.calcularTotal(), 21.333);
        QCOMPARE(state.totalText(), QStringLiteral("Total: L. 21.33"));
        // An index past the last line gives a subtotal of 0 instead of failing.
        QCOMPARE(state.subtotalLinea(7), 0.0);
        state.quitarLinea(0);
        QCOMPARE(state.lineas().size(), 1);
        QCOMPARE(state.lineas()[0].precio, 0.333);
        // The label depends on the mode: "Total estimado" while creating, "Total" while editing.
        QCOMPARE(withLookups(Mode::Crear).totalText(), QStringLiteral("Total estimado: L. 0.00"));
    }

    // The ids are held as text and sent as integers, so "7" goes out as 7. The texts are trimmed
    // first, and a validity of blanks becomes null.
    void buildsTheBodyInTheBackendsOrder()
    {
        CotizacionFormState state = withLookups();
        state.clienteId = QStringLiteral("7");
        state.fecha = QStringLiteral(" 2026-12-01 ");
        state.validez = QStringLiteral("  ");
        state.notas = QStringLiteral("  Entrega  ");
        // No user, no lines: no "usuario_id", no "detalles", total 0.
        QCOMPARE(bodyOf(state),
            QStringLiteral(R"({"cliente_id":7,"fecha":"2026-12-01","total":0.0,"validez":null,"estado":"Borrador",)"
                           R"("notas":"Entrega","moneda_id":1,"tasa_cambio":1.0})"));

        state.usuarioId = QStringLiteral("1");
        state.validez = QStringLiteral(" 15 ");
        // The currency is set before the product is chosen. In the other order the price of 35
        // would be converted to 35 * 24.5 = 857.5 and the expected body would differ.
        state.cambiarMoneda(QStringLiteral("2"));
        state.agregarLinea();
        state.elegirProducto(0, 3);
        state.setCantidad(0, QStringLiteral("2"));
        state.agregarLinea(); // no product
        state.setPrecio(1, QStringLiteral("0.5"));
        // The total is 2 * 35 + 1 * 0.5 = 70.5. Quantities are sent as integers although the lines
        // hold them as doubles, while prices and subtotals keep their decimal point. The line
        // without a product is sent too, with a null id.
        QCOMPARE(bodyOf(state),
            QStringLiteral(R"({"cliente_id":7,"usuario_id":1,"fecha":"2026-12-01","total":70.5,"validez":"15",)"
                           R"("estado":"Borrador","notas":"Entrega","moneda_id":2,"tasa_cambio":24.5,"detalles":[)"
                           R"({"producto_id":3,"cantidad":2,"precio":35.0,"subtotal":70.0},)"
                           R"({"producto_id":null,"cantidad":1,"precio":0.5,"subtotal":0.5}]})"));

        // The update carries no state; an empty currency list no "moneda_id".
        CotizacionFormState edit = withLookups(Mode::Editar, R"({"clientes": []})");
        edit.clienteId = QStringLiteral("5");
        edit.fecha = QStringLiteral("2026-12-01");
        // Empty notes are sent as an empty text, unlike an empty validity, which is sent as null.
        // Without a currency the rate is still sent, as 1.0.
        QCOMPARE(bodyOf(edit),
            QStringLiteral(R"({"cliente_id":5,"fecha":"2026-12-01","total":0.0,"validez":null,"notas":"",)"
                           R"("tasa_cambio":1.0})"));

        // A currency id that is no integer goes as null; a customer id that is none is refused.
        CotizacionFormState odd = withLookups(Mode::Editar, R"({"monedas": [{"id": "usd"}]})");
        // The customer has to be a readable id here, or toBody would throw before the currency
        // could be looked at.
        odd.clienteId = QStringLiteral("5");
        QVERIFY(bodyOf(odd).contains(QStringLiteral(R"("moneda_id":null)")));
        odd.clienteId = QStringLiteral("cinco");
        QVERIFY_THROWS_EXCEPTION(std::exception, odd.toBody());
    }

    // There are two checks with separate duties. validate() reports on the form's fields, such as
    // the date, while check() returns one message about the customer or the lines, empty when
    // there is nothing to report.
    void refusesFractionalQuantitiesBeforeSending()
    {
        CotizacionFormState state = withLookups();
        state.fecha = QStringLiteral("2026-12-01");
        // An empty message means that the date passes. value(0) gives a default entry when there
        // is none at that place.
        QCOMPARE(state.validate().value(0).message, QString());
        state.fecha = QStringLiteral("   ");
        QCOMPARE(state.validate().value(0).message, QStringLiteral("Requerido"));
        QCOMPARE(state.check(), QStringLiteral("Seleccione un cliente"));
        state.clienteId = QStringLiteral("5");
        // Two lines are added so that the message can be checked for its count from 1: the line at
        // index 1 is called "línea 2".
        state.agregarLinea();
        state.agregarLinea();
        state.setCantidad(1, QStringLiteral("2.5"));
        state.setPrecio(1, QStringLiteral("10"));
        QCOMPARE(state.check(), QStringLiteral("La cantidad de la línea 2 debe ser un número entero."));
        state.setCantidad(1, QStringLiteral("3"));
        // The date is still blank at this point, yet check() has nothing to report, because the
        // date is left to validate().
        QCOMPARE(state.check(), QString());
        state.setCantidad(0, QStringLiteral("0")); // a 0 goes as it is
        QCOMPARE(state.check(), QString());
    }

    // The rows vary the customer, the currency and the way numbers are written. Validity, notes
    // and the two lines must come out the same from each row, so the test body compares those with
    // fixed values.
    void readsAStoredQuote_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("cliente");
        QTest::addColumn<QString>("moneda");
        QTest::addColumn<double>("tasa");
        // The record stores a rate of 20, but the expected one is 24.5, the rate that the lookups
        // give for currency 2. The prices are kept as stored and not converted between the two.
        QTest::addRow("wrapped, nested customer, its own currency at today's rate")
            << R"({"id": 4, "cliente": {"id": 7}, "usuario_id": 1, "fecha": "2026-12-01", "validez": 30,
                  "notas": null, "moneda_id": 2, "tasa_cambio": 20, "detalles": [
                  {"id": 11, "producto_id": 3, "cantidad": 2, "precio": 35.5}, {"id": 12, "cantidad": null}]})"
            << "7"
            << "2" << 24.5;
        // Currency 9 is not in the lookups, so the default one stays selected at rate 1. The price
        // of 35.5 is kept as it is.
        QTest::addRow("a currency not listed: the default, prices unconverted")
            << R"({"id": 4, "cliente_id": 5, "fecha": "2026-12-01", "validez": 30, "moneda_id": 9, "detalles": [
                  {"id": 11, "producto_id": 3, "cantidad": 2, "precio": 35.5}, {"id": 12}]})"
            << "5"
            << "1" << 1.0;
        QTest::addRow("decimals as the backend writes them")
            << R"({"id": 4, "cliente_id": 5, "fecha": "2026-12-01", "validez": "30", "detalles": [
                  {"id": 11, "producto_id": 3, "cantidad": "2.00", "precio": "35.50"}, {"id": 12}]})"
            << "5"
            << "1" << 1.0;
    }
    void readsAStoredQuote()
    {
        QFETCH(QString, record);
        // Each record is read twice, inside a "cotizacion" key and bare, since cotizacionDe has to
        // accept both forms of reply.
        for (const bool wrapped : { true, false }) {
            const Json reply = wrapped ? Json { { "cotizacion", j(record) } } : j(record);
            CotizacionFormState state = withLookups(Mode::Editar);
            state.applyStored(cotizaciones::cotizacionDe(reply));
            QTEST(state.clienteId.value_or(QString()), "cliente");
            QTEST(state.monedaId().value_or(QString()), "moneda");
            QTEST(state.tasa(), "tasa");
            QCOMPARE(state.validez, QStringLiteral("30"));
            QCOMPARE(state.notas, QString());
            QCOMPARE(state.lineas().size(), 2);
            QCOMPARE(state.lineas()[0], (cotizaciones::Linea { Json(11), Json(3), 2.0, 35.5 }));
            // In a stored line a null or missing quantity reads as 0. The starting quantity of 1
            // belongs to lines added in the form.
            QCOMPARE(state.lineas()[1], (cotizaciones::Linea { Json(12), Json(), 0.0, 0.0 }));
        }
    }

    // Data that cannot be read must throw instead of turning into zeros, because a later save
    // would write those zeros over the stored quote. The cases are a line that is no record, a
    // quantity in words, a boolean price and lines that are no list.
    void refusesStoredLinesItCannotRead()
    {
        for (const char *record : { R"({"detalles": [1]})", R"({"detalles": [{"cantidad": "dos"}]})",
                 R"({"detalles": [{"precio": true}]})", R"({"detalles": {"cantidad": 2}})" }) {
            CotizacionFormState state = withLookups(Mode::Editar);
            QVERIFY_THROWS_EXCEPTION(std::exception, state.applyStored(j(record)));
        }
        QVERIFY_THROWS_EXCEPTION(std::exception, cotizaciones::cotizacionDe(j("[1]")));
    }

    // Follows one quote from an empty form to the sent request. Each refusal on the way is
    // corrected before the next press, so the steps build on each other and cannot be reordered
    // freely.
    void createsOncePerPress()
    {
        m_bed.reply("GET", "/api/cotizaciones/foraneas", 200, j(lookups));
        m_bed.reply("POST", "/api/cotizaciones/store", 201, j(R"({"cotizacion": {"id": 9}})"));
        CrearCotizacionesScreen screen(service(), m_host.nav());
        screen.resize(800, 600);
        // Before the lookups come no customer can be chosen.
        screen.fechaField()->setText(QStringLiteral("2026-12-01"));
        QTRY_COMPARE(screen.clienteField()->count(), 2);
        QCOMPARE(screen.monedaField()->itemText(0), QStringLiteral("Lempira (L.) — Predeterminada"));
        QCOMPARE(screen.monedaField()->currentIndex(), 0);
        // isVisibleTo asks whether the label would appear once the screen is shown, so the check
        // works without a window on the desktop.
        QVERIFY(!screen.totalLabel()->isVisibleTo(&screen)); // no lines, no total

        screen.fechaField()->clear();
        screen.form()->saveAction()->trigger();
        QCOMPARE(screen.form()->errorOf(QStringLiteral("fecha")), QStringLiteral("Requerido"));
        // A blank date is marked at its field and stops the save there, with no toast. The missing
        // customer is reported by toast, and not before the date is filled in.
        QVERIFY(!ToastService::current());
        screen.fechaField()->setText(QStringLiteral("2026-12-01"));
        screen.form()->saveAction()->trigger();
        QTRY_VERIFY(ToastService::current());
        QCOMPARE(ToastService::current()->text, QStringLiteral("Seleccione un cliente"));

        // Entry 1 is "Hotel Plaza", whose id is the text "7" in the lookups. The body further down
        // carries it as the number 7.
        screen.clienteField()->setCurrentIndex(1);
        emit screen.clienteField()->activated(1);
        screen.addLineButton()->click();
        QTRY_COMPARE(screen.lineCount(), 1);
        QCOMPARE(screen.line(0).cantidad->text(), QStringLiteral("1.0"));
        QCOMPARE(screen.line(0).precio->text(), QStringLiteral("0.0"));
        QCOMPARE(screen.line(0).subtotal->text(), QStringLiteral("L. 0.00"));
        screen.line(0).producto->setCurrentIndex(4); // "Pollo", 490
        emit screen.line(0).producto->activated(4);
        QCOMPARE(screen.line(0).precio->text(), QStringLiteral("490.0"));
        screen.monedaField()->setCurrentIndex(1);
        emit screen.monedaField()->activated(1);
        // Changing the currency rewrites the price field of the existing line: 490 * 24.5 = 12005.
        // The label beside it takes the new symbol.
        QCOMPARE(screen.line(0).precio->text(), QStringLiteral("12005.0"));
        QCOMPARE(screen.line(0).precioLabel->text(), QStringLiteral("Precio ($)"));
        // Selecting the text first makes the typed keys replace the "1.0" in the field instead of
        // being added to it.
        screen.line(0).cantidad->selectAll();
        QTest::keyClicks(screen.line(0).cantidad, QStringLiteral("2.5"));
        // The total follows the typing, before a save: 2.5 * 12005 = 30012.5, written with a
        // thousands comma and two decimals.
        QCOMPARE(screen.totalLabel()->text(), QStringLiteral("Total estimado: $ 30,012.50"));
        screen.form()->saveAction()->trigger();
        // The toast about the customer may still be current, so the test waits for the text to
        // change and not just for a toast to exist.
        QTRY_COMPARE(
            ToastService::current()->text, QStringLiteral("La cantidad de la línea 1 debe ser un número entero."));
        QCOMPARE(m_bed.requestsTo("POST", "/api/cotizaciones/store"), 0);

        screen.line(0).cantidad->selectAll();
        QTest::keyClicks(screen.line(0).cantidad, QStringLiteral("2"));
        screen.form()->saveAction()->trigger();
        // The second press comes before control returns to the event loop, so the first save is
        // still running. It must not send a second request, which the count of 1 below confirms.
        screen.form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/cotizaciones/store"));
        QTRY_COMPARE(ToastService::current()->text, QStringLiteral("Cotización creada"));
        QCOMPARE(m_bed.requestsTo("POST", "/api/cotizaciones/store"), 1);
        // The price sent is the converted one, with the rate it was converted at: 2 * 12005 =
        // 24010.
        QCOMPARE(m_bed.lastBody(),
            QStringLiteral(R"({"cliente_id":7,"fecha":"2026-12-01","total":24010.0,"validez":null,"estado":"Borrador",)"
                           R"("notas":"","moneda_id":2,"tasa_cambio":24.5,"detalles":[)"
                           R"({"producto_id":8,"cantidad":2,"precio":12005.0,"subtotal":24010.0}]})"));
        // A finished save replaces the form with the list, and it does so once despite the two
        // presses.
        QCOMPARE(m_host.moves->moves, QStringList { QStringLiteral("replace /cotizaciones") });
    }

    // A refusal by the backend has to leave the user where they were: the server's message in the
    // toast, the typed date still in place, the save action enabled again and no navigation.
    void aRefusedSaveKeepsTheForm()
    {
        m_bed.reply("GET", "/api/cotizaciones/foraneas", 200, j(lookups));
        m_bed.reply("POST", "/api/cotizaciones/store", 422,
            j(R"({"message": "El cliente seleccionado no es válido.", "errors": {"cliente_id": ["No válido"]}})"));
        CrearCotizacionesScreen screen(service(), m_host.nav());
        QTRY_COMPARE(screen.clienteField()->count(), 2);
        screen.clienteField()->setCurrentIndex(0);
        emit screen.clienteField()->activated(0);
        screen.fechaField()->setText(QStringLiteral("2026-12-01"));
        screen.form()->saveAction()->trigger();
        // No toast exists before the reply arrives, so current() is tested for null before its
        // text is read.
        QTRY_VERIFY(
            ToastService::current() && ToastService::current()->text.startsWith(QStringLiteral("Error al crear: ")));
        QVERIFY(ToastService::current()->text.contains(QStringLiteral("El cliente seleccionado no es válido.")));
        QCOMPARE(screen.fechaField()->text(), QStringLiteral("2026-12-01"));
        QTRY_VERIFY(screen.form()->saveAction()->isEnabled());
        QVERIFY(m_host.moves->moves.isEmpty());
    }

    void aFailedLookupLeavesTheCreateFormUsable()
    {
        // A text in place of the currency list makes the lookups unreadable, though the request
        // itself succeeds. The create form still shows its content, with no currencies and the
        // fallback symbol "L.".
        m_bed.reply("GET", "/api/cotizaciones/foraneas", 200, j(R"({"monedas": "USD"})"));
        CrearCotizacionesScreen screen(service(), m_host.nav());
        QTRY_VERIFY(ToastService::current());
        QVERIFY(ToastService::current()->text.startsWith(QStringLiteral("Error cargando datos: ")));
        QCOMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(screen.monedaField()->count(), 0);
        QCOMPARE(screen.state().simboloMoneda(), QStringLiteral("L."));
    }

    // Editing needs both the lookups and the stored quote. Customer 99 is not among the lookups,
    // so the box shows no choice, yet the id is kept and goes out again with the save.
    void editsTheStoredQuote()
    {
        m_bed.reply("GET", "/api/cotizaciones/foraneas", 200, j(lookups));
        m_bed.reply("GET", "/api/cotizaciones/4", 200,
            j(R"({"cotizacion": {"id": 4, "cliente_id": 99, "fecha": "2026-12-01", "validez": "30",
                "estado": "Enviada", "moneda_id": 2, "tasa_cambio": 20, "total": 71,
                "detalles": [{"id": 11, "producto_id": 3, "cantidad": 2, "precio": 35.5, "subtotal": 71}]}})"));
        m_bed.reply("POST", "/api/cotizaciones/update/4", 200, j(R"({"cotizacion": {"id": 4}})"));
        EditarCotizacionesScreen screen(service(), 4, m_host.nav());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(screen.clienteField()->currentIndex(), -1); // a customer the list lacks is kept
        QCOMPARE(screen.lineCount(), 1);
        QCOMPARE(screen.line(0).producto->currentText(), QStringLiteral("Jugo"));
        // The subtotal is worked out from the line, 2 * 35.5 = 71, and takes the symbol of the
        // quote's own currency.
        QCOMPARE(screen.line(0).subtotal->text(), QStringLiteral("$ 71.00"));
        QCOMPARE(screen.totalLabel()->text(), QStringLiteral("Total: $ 71.00"));
        screen.line(0).quitar->click();
        QTRY_COMPARE(screen.lineCount(), 0);
        screen.form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/cotizaciones/update/4"));
        QTRY_COMPARE(ToastService::current()->text, QStringLiteral("Cotización actualizada"));
        // Today's rate of its currency, no state, no lines.
        QCOMPARE(m_bed.lastBody(),
            QStringLiteral(R"({"cliente_id":99,"fecha":"2026-12-01","total":0.0,"validez":"30","notas":"",)"
                           R"("moneda_id":2,"tasa_cambio":24.5})"));
        QCOMPARE(m_host.moves->moves, QStringList { QStringLiteral("replace /cotizaciones") });
    }

    // Saving after a failed read would send an empty form over the stored quote, so the save
    // action stays disabled until a read succeeds.
    void savesNothingAfterAFailedRead()
    {
        m_bed.reply("GET", "/api/cotizaciones/foraneas", 200, j(lookups));
        m_bed.reply("GET", "/api/cotizaciones/4", 500, j(R"({"message": "caído"})"));
        EditarCotizacionesScreen screen(service(), 4, m_host.nav());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Failed);
        QVERIFY(ToastService::current()->text.startsWith(QStringLiteral("Error al cargar: ")));
        QVERIFY(!screen.form()->saveAction()->isEnabled());
        screen.form()->saveAction()->trigger();
        // Lets pending events run first, so that a request queued by the trigger would be counted.
        QTest::qWait(0);
        QCOMPARE(m_bed.requestsTo("POST", "/api/cotizaciones/update/4"), 0);

        // "Reintentar" reads again; once read the form may save.
        m_bed.reply("GET", "/api/cotizaciones/4", 200, j(R"({"id": 4, "cliente_id": 5, "fecha": "2026-12-01"})"));
        screen.stack()->retryButton()->click();
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(screen.clienteField()->currentText(), QStringLiteral("Distribuidora El Sol"));
        QVERIFY(screen.form()->saveAction()->isEnabled());
    }

    // The screen is destroyed while its request is under way. The reply must then be dropped: no
    // toast, no navigation and no use of the destroyed form.
    void aSaveEndingAfterTheFormClosedShowsNothing()
    {
        m_bed.reply("GET", "/api/cotizaciones/foraneas", 200, j(lookups));
        FakeBackend::ScriptedReply late = FakeBackend::json(201, j(R"({"id": 9})"));
        // The delay keeps the reply back long enough for the screen to be destroyed between the
        // request and its answer.
        late.delay = std::chrono::milliseconds(300);
        m_bed.backend.script("POST", "/api/cotizaciones/store", late);
        auto screen = std::make_unique<CrearCotizacionesScreen>(service(), m_host.nav());
        QTRY_COMPARE(screen->clienteField()->count(), 2);
        emit screen->clienteField()->activated(0);
        screen->fechaField()->setText(QStringLiteral("2026-12-01"));
        screen->form()->saveAction()->trigger();
        // Waiting for the request to reach the backend proves that the save had started.
        // Destroying the screen earlier might test a save that was not sent.
        QVERIFY(m_bed.waitForRequests("POST", "/api/cotizaciones/store"));
        screen.reset();
        QVERIFY(m_bed.waitForSettled("POST", "/api/cotizaciones/store"));
        // Runs what the late reply may have queued, so the two checks below see its effects if
        // there are some.
        QTest::qWait(0);
        QVERIFY(!ToastService::current());
        QVERIFY(m_host.moves->moves.isEmpty());
    }

private:
    std::shared_ptr<CotizacionesService> service() { return std::make_shared<CotizacionesService>(m_bed.client); }
    ScreenHost m_host;
    // This reference is bound to a part of m_host. Members are initialised in the order they are
    // declared, so m_host has to stay above it.
    Testbed &m_bed = m_host.bed;
};

#include "runner/test_registry.h"
// The class uses Q_OBJECT inside a .cpp file, so the generated .moc has to be included after it.
// Without that its test slots would have no meta-object to be found through.
MARVA_TEST_MAIN(TestCotizacionForm)
#include "test_cotizacion_form.moc"
