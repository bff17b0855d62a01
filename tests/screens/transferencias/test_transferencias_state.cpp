// The bulk transfer's rules without a window: the batch request per case,
// the line dialog's and the save's checks, the stock texts, the failure
// text of a refusal, the batch list's page and its PDF path for a hostile
// lot code.
#include "data/app_error.h"
#include "data/json_cast.h"
#include "screens/transferencias/transferencia_masiva_state.h"
#include "screens/transferencias/transferencias_screen.h"
#include "support/json_text.h"

#include <QtTest>

using namespace transferencias;

namespace {

// Builds a line in the order the rows depend on: the type goes in before elegir, which receives it
// as part of the row, and the quantity goes in last, over whatever elegir returned. The quantity
// is stored as given, without trimming, so " 2,5 " reaches bulkJson with its spaces.
DetalleRow linea(const char *result, const QString &cantidad, const QString &tipo = QStringLiteral("Producto"))
{
    DetalleRow row;
    row.tipo = tipo;
    row = elegir(row, j(result));
    row.cantidad = cantidad;
    return row;
}

// Makes the server's refusal in the form friendlyError takes, an exception_ptr. The body is
// carried both parsed and as raw bytes, and the error's own message holds the status, such as
// "Http status error [400]", which is the text expected when the body offers nothing usable.
// Method and path are fillers that no expected text mentions.
std::exception_ptr refusal(int status, const char *body)
{
    return std::make_exception_ptr(HttpError(HttpErrorKind::BadResponse, QStringLiteral("POST"), QStringLiteral("/x"),
        QStringLiteral("Http status error [%1]").arg(status),
        HttpResponseData { status, j(body), QByteArray(body), {} }));
}

} // namespace

// The tests call the free functions of the namespace directly and keep no state between them, so
// they can run in any order. A slot ending in _data fills a table, and QtTest runs the slot of the
// same name once for each of its rows.
class TestTransferenciasState : public QObject {
    Q_OBJECT
private slots:
    // The expected value is the compact JSON text, so a row fixes the order of the keys and the
    // way numbers are written as well as the values. Changing the key order in bulkJson breaks
    // these rows.
    void buildsTheBatchRequest_data()
    {
        QTest::addColumn<QList<DetalleRow>>("rows");
        QTest::addColumn<QString>("expected");
        // The typed "5" leaves as 5.0 because quantities are written as decimals, while the id
        // stays the whole number 7.
        QTest::newRow("one product, whole quantity") << QList<DetalleRow> {
            linea(R"({"id": 7, "nombre": "Café", "existencias": 10})", "5")
        } << R"({"sucursal_origen_id":1,"sucursal_destino_id":2,"fecha":"2024-05-31","detalles":[{"tipo":"Producto","referencia_id":7,"cantidad":5.0}]})";
        // An id sent as the text "3" and one sent as the number 3 both become 3, and " 2,5 " is
        // trimmed and read as 2.5. The two lines of one item stay apart: they are not added up to
        // 3.75. The second has no stock at all, yet the request is built, so stock is not
        // bulkJson's concern.
        QTest::newRow("decimal comma, an ingredient, the same item twice") << QList<DetalleRow> {
            linea(R"({"id": "3", "nombre": "Harina", "existencias": 8})", " 2,5 ", QStringLiteral("Ingrediente")),
            linea(R"({"id": 3, "nombre": "Harina"})", "1.25", QStringLiteral("Ingrediente"))
        } << R"({"sucursal_origen_id":1,"sucursal_destino_id":2,"fecha":"2024-05-31","detalles":[{"tipo":"Ingrediente","referencia_id":3,"cantidad":2.5},{"tipo":"Ingrediente","referencia_id":3,"cantidad":1.25}]})";
    }
    void buildsTheBatchRequest()
    {
        QFETCH(QList<DetalleRow>, rows);
        QFETCH(QString, expected);
        const auto body = bulkJson(QStringLiteral("1"), QStringLiteral("2"), QDate(2024, 5, 31), rows);
        QVERIFY(body);
        QCOMPARE(compact(*body), expected);
        // The branch ids arrive as text and leave as numbers, so an origin that is not a number
        // gives no request at all.
        QVERIFY(!bulkJson(QStringLiteral("x"), QStringLiteral("2"), QDate(2024, 5, 31), rows));
    }

    // An empty result stands for a line with no item chosen, and an empty error means the line
    // passes.
    void checksALineBeforeTheDialogConfirms_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("cantidad");
        QTest::addColumn<QString>("error");
        const QString producto = QStringLiteral("Producto"), ingrediente = QStringLiteral("Ingrediente");
        const QString stock = R"({"id": 1, "nombre": "Café", "existencias": 10, "unidad": "lb"})";
        // The quantity is valid here, so the missing item is the only thing left to report.
        QTest::newRow("no item") << producto << QString() << "1"
                                 << "Seleccione un item";
        QTest::newRow("zero") << producto << stock << "0"
                              << "Ingrese una cantidad válida";
        QTest::newRow("negative") << producto << stock << "-1"
                                  << "Ingrese una cantidad válida";
        QTest::newRow("a word") << producto << stock << "dos"
                                << "Ingrese una cantidad válida";
        QTest::newRow("blank") << producto << stock << "  "
                               << "Ingrese una cantidad válida";
        // The limit is inclusive: 10 out of 10 may be moved.
        QTest::newRow("equal to the stock") << producto << stock << "10"
                                            << "";
        QTest::newRow("comma within the stock") << producto << stock << "2,5"
                                                << "";
        QTest::newRow("above the stock") << producto << stock << "10.01"
                                         << "La cantidad supera el stock disponible";
        const QString noLimit = "Los productos sin límite o tipo servicio no requieren transferencia";
        // The flag counts as set both as true and as 1, and a product's stock of exactly -1 means
        // the same. Any of them refuses the line before its quantity is compared with a stock.
        QTest::newRow("unlimited flag") << producto << R"({"id": 2, "nombre": "Baleada", "sin_limite": true})"
                                        << "1" << noLimit;
        QTest::newRow("unlimited as 1") << producto << R"({"id": 2, "nombre": "Baleada", "sin_limite": 1})"
                                        << "1" << noLimit;
        QTest::newRow("unlimited stock -1") << producto << R"({"id": 2, "nombre": "Baleada", "existencias": -1})"
                                            << "1" << noLimit;
        // The type alone refuses the line: 1 would fit in the stock of 5.
        QTest::newRow("a service") << producto
                                   << R"({"id": 2, "nombre": "Envío", "existencias": 5, "tipo": "Servicio"})"
                                   << "1" << noLimit;
        // The -1 that marks a product as unlimited has no such meaning for an ingredient. The line
        // is accepted, and 100 is not measured against the negative stock either.
        QTest::newRow("an ingredient with -1 is not checked")
            << ingrediente << R"({"id": 2, "nombre": "Sal", "existencias": -1})"
            << "100"
            << "";
        // A missing stock is not taken as unlimited: it counts as 0, so even 0.5 is too much.
        QTest::newRow("no stock reported reads 0") << producto << R"({"id": 2, "nombre": "Té"})"
                                                   << "0.5"
                                                   << "La cantidad supera el stock disponible";
        // Only -1 is the unlimited mark. With -3 the product is neither refused as unlimited nor
        // held to a maximum, so 50 passes.
        QTest::newRow("a stock below 0 turns the check off")
            << producto << R"({"id": 2, "nombre": "Té", "existencias": -3})"
            << "50"
            << "";
    }
    void checksALineBeforeTheDialogConfirms()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, result);
        QFETCH(QString, cantidad);
        QFETCH(QString, error);
        DetalleRow row;
        row.tipo = tipo;
        // Without a result elegir is skipped, which leaves a row with a type and no item.
        if (!result.isEmpty())
            row = elegir(row, j(result));
        // The quantity is trimmed before the check, so the "blank" row reaches checkLinea as empty
        // text.
        row.cantidad = cantidad.trimmed();
        // A line that passes gives no value, which becomes a null QString here. Qt compares null
        // and empty text as equal, so it matches the "" of the table.
        QCOMPARE(checkLinea(row).value_or(QString()), error);
    }

    void checksTheBranchesAndLinesBeforeSending()
    {
        using S = std::optional<QString>;
        QCOMPARE(checkSucursales(S(), S()).origen, S(QStringLiteral("Requerido")));
        QCOMPARE(checkSucursales(S(), S()).destino, S(QStringLiteral("Requerido")));
        // When both branches are the same the error belongs to the destination alone, and the
        // origin stays without one.
        QCOMPARE(checkSucursales(S("1"), S("1")).destino, S(QStringLiteral("Debe ser diferente a origen")));
        QVERIFY(!checkSucursales(S("1"), S("1")).origen);
        QVERIFY(!checkSucursales(S("1"), S("2")).any());

        QCOMPARE(checkDetalles({}), S(QStringLiteral("Agregue al menos un detalle")));
        // The empty line the form opens with.
        QCOMPARE(
            checkDetalles({ DetalleRow() }), S(QStringLiteral("Todos los detalles deben tener un item seleccionado")));
        const char *cafe = R"({"id": 1, "nombre": "Café", "existencias": 10})";
        QCOMPARE(checkDetalles({ linea(cafe, "0") }), S(QStringLiteral("Todas las cantidades deben ser mayores a 0")));
        // The comparison has a small tolerance: 10.00005 against a stock of 10 is accepted, while
        // 10.01 just below is refused. A strict comparison would fail this line.
        QCOMPARE(checkDetalles({ linea(cafe, "10.00005") }), S());
        QCOMPARE(checkDetalles({ linea(cafe, "10.01") }),
            S(QStringLiteral("La cantidad de Café supera el stock disponible")));
        // The first line is valid, so the check has to go on to the second. That one has no stock
        // either, and 1 over 0 would be too much, but the service rule is reported first. The
        // wording has a "de" that the line dialog's message lacks.
        QCOMPARE(checkDetalles({ linea(cafe, "2"), linea(R"({"id": 2, "nombre": "Envío", "tipo": "Servicio"})", "1") }),
            S(QStringLiteral("Los productos sin límite o de tipo servicio no requieren transferencia")));
    }

    void writesTheStock()
    {
        // A whole number keeps one decimal, and other values show all the digits that tell them
        // apart: 0.1 + 0.2 is not rounded to 0.3.
        QCOMPARE(stockText(5), QStringLiteral("5.0"));
        QCOMPARE(stockText(2.5), QStringLiteral("2.5"));
        QCOMPARE(stockText(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
        DetalleRow row;
        QCOMPARE(disponibleText(row), QStringLiteral("-"));
        // A stock sent as the text "12" is read as a number, and the unit follows it. Choosing
        // again on the same row then replaces the stock, and -1 is worded without a number.
        row = elegir(row, j(R"({"id": 1, "nombre": "Café", "existencias": "12", "unidad": "lb"})"));
        QCOMPARE(disponibleText(row), QStringLiteral("12.0 lb"));
        row = elegir(row, j(R"({"id": 1, "nombre": "Café", "existencias": -1})"));
        QCOMPARE(disponibleText(row), QStringLiteral("Sin límite"));
        QCOMPARE(disponibleResultado(j(R"({"nombre": "Té"})")), QStringLiteral("Disponible: 0.0"));
        QCOMPARE(nombreResultado(j(R"({"id": 1})")), QStringLiteral("Item"));
        QVERIFY(esRestaurante(QStringLiteral("  RestauRANTE ")));
        QVERIFY(!esRestaurante(QStringLiteral("tienda")));
        // The activity is found under "empresa" or under "data" and is trimmed. A reply that is a
        // list gives empty text instead of an exception.
        QCOMPARE(
            actividadDe(j(R"({"empresa": {"actividad_economica": " restaurante "}})")), QStringLiteral("restaurante"));
        QCOMPARE(actividadDe(j(R"({"data": {"actividad_economica": "tienda"}})")), QStringLiteral("tienda"));
        QCOMPARE(actividadDe(j("[]")), QString());
    }

    void wordsAFailure_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");
        // The search passes over the list in "a", whose only entry is a space, and the empty text
        // in "b", and stops at "Sin stock". The "x" beside it, the later "d" and the message are
        // not used.
        QTest::newRow("first non-blank error, in the fields' order, over the message")
            << 422
            << R"({"message": "Datos inválidos", "errors": {"a": [" "], "b": "", "c": ["Sin stock", "x"], "d": ["Otro"]}})"
            << "Sin stock";
        // A field's error may be plain text instead of a list, and it is trimmed before it is
        // shown.
        QTest::newRow("a plain text error") << 422 << R"({"errors": {"a": "  Falta origen "}})"
                                            << "Falta origen";
        QTest::newRow("only a message") << 409 << R"({"message": " Lote cerrado "})"
                                        << "Lote cerrado";
        QTest::newRow("errors not an object: the message") << 422 << R"({"errors": ["x"], "message": "M"})"
                                                           << "M";
        QTest::newRow("neither: the client's own words") << 400 << R"({"ok": false})"
                                                         << "Http status error [400]";
        // The body is valid JSON but has no fields to look into, so the error's own message is
        // used.
        QTest::newRow("no object") << 500 << R"("texto")"
                                   << "Http status error [500]";
    }
    void wordsAFailure()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, expected);
        const QByteArray bytes = body.toUtf8();
        // The caller's "Error al transferir" shows in none of the rows, because an HttpError with
        // a message of its own is worded from that before the fallback is reached.
        QCOMPARE(friendlyError(refusal(status, bytes.constData()), QStringLiteral("Error al transferir")), expected);
    }
    void wordsAnyOtherFailure()
    {
        QCOMPARE(friendlyError(std::make_exception_ptr(PlainError(QStringLiteral("sin red"))), QStringLiteral("F")),
            QStringLiteral("Exception: sin red"));
        // Here the message is only spaces and there is no response, so the caller's fallback is
        // used.
        QCOMPARE(friendlyError(std::make_exception_ptr(HttpError(HttpErrorKind::ConnectionError, "GET", "/x", "  ")),
                     QStringLiteral("Error cargando sucursales")),
            QStringLiteral("Error cargando sucursales"));
    }

    void readsAPageOfBatches()
    {
        // Without "meta" the list is taken as page 1 of 1 with a total of 0.
        const Json empty = paginaLotes(j(R"({"data": []})"));
        QCOMPARE(compact(empty["meta"]), QStringLiteral(R"({"current_page":1,"last_page":1,"total":0})"));
        const Json texts = paginaLotes(j(R"({"meta": {"current_page": "2", "last_page": "3", "total": "41"}})"));
        QCOMPARE(compact(texts["meta"]), QStringLiteral(R"({"current_page":2,"last_page":3,"total":41})"));
        // A page of 2.5 is not cut down to 2: a number that is not whole falls back to 1.
        QCOMPARE(paginaLotes(j(R"({"meta": {"current_page": 2.5}})"))["meta"]["current_page"], Json(1));
        // A reply that is not an object, or whose "data" is not a list, is a failure and is not
        // shown as an empty page.
        QVERIFY_THROWS_EXCEPTION(TypeFailure, paginaLotes(j("[]")));
        QVERIFY_THROWS_EXCEPTION(TypeFailure, paginaLotes(j(R"({"data": {}})")));
        // The day is taken as written, without moving it to another time zone: 03:30 UTC on the
        // 6th would still be the 5th at -06:00, yet both texts give the 6th.
        QCOMPARE(fechaLote(j(R"("2024-03-06T03:30:00Z")")), QStringLiteral("06/03/2024"));
        QCOMPARE(fechaLote(j(R"("2024-03-06T03:30:00-06:00")")), QStringLiteral("06/03/2024"));
        QCOMPARE(fechaLote(j(R"("2024-03-06")")), QStringLiteral("06/03/2024"));
        QCOMPARE(fechaLote(j(R"("ayer")")), QStringLiteral("-"));
        QCOMPARE(fechaLote(Json()), QStringLiteral("-"));
    }

    void encodesAHostileLotCodeInThePath()
    {
        QCOMPARE(pdfPath(QStringLiteral("TRF-1")), QStringLiteral("/inventario/transferencias/TRF-1/pdf"));
        const QString path = pdfPath(QStringLiteral("../a/b?x#y z"));
        // The slash, question mark, hash and space are escaped as %2F, %3F, %23 and %20, while the
        // dots stay as they are. Unescaped, the code could add path segments or start a query or
        // fragment.
        QCOMPARE(path, QStringLiteral("/inventario/transferencias/..%2Fa%2Fb%3Fx%23y%20z/pdf"));
        // The four slashes are the fixed ones of the path, so the code remains a single segment.
        QCOMPARE(path.count(u'/'), 4);
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestTransferenciasState)
#include "test_transferencias_state.moc"
