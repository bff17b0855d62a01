// The purchase screens' rules without a window: when a purchase counts as
// voided, the lines' subtotal and the total rule, a line's kind clearing its
// item, the checks of the entry form, the request's fields and lines, the
// words of a refused save, and a purchase of ingredients read for the detail.
#include "data/app_error.h"
#include "screens/compras/compras_state.h"
#include "support/testbed.h"

#include <QTest>

using namespace compras;

namespace {

// Builds the failure as an exception_ptr because friendlyError takes it in that form, so no test
// has to throw and catch. Method, path and message are fixed; only the status and the parsed body
// vary from row to row.
std::exception_ptr httpFailure(int status, const Json &body)
{
    return std::make_exception_ptr(
        HttpError(HttpErrorKind::BadResponse, QStringLiteral("POST"), QStringLiteral("/api/compras/store"),
            QStringLiteral("Http status error"), HttpResponseData { status, body, {}, {} }));
}

CompraForm listo()
{
    CompraForm form;
    form.fecha = QStringLiteral("2024-03-05");
    form.proveedorId = 2;
    form.sucursalId = 1;
    form.setItem(0, 4, QStringLiteral("Agua"));
    return form;
}

} // namespace

// QtTest runs each private slot as a test and calls a slot once for every row that its _data twin
// adds. The slots share no members, so each builds its own form or row and their order does not
// matter.
class TestComprasState : public QObject {
    Q_OBJECT

private slots:
    void tellsAVoidedPurchase_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("voided");
        QTest::newRow("estado Anulada") << R"({"estado": "Anulada"})" << true;
        // The state is compared without regard to case.
        QTest::newRow("estado in capitals") << R"({"estado": "ANULADA"})" << true;
        // The flag alone is enough, even against a state that says the purchase was completed.
        QTest::newRow("anulada true") << R"({"estado": "Completada", "anulada": true})" << true;
        // Only a JSON true counts as the flag. Text "1" and number 1 are both refused, so
        // loosening the check to truthy values would break these two rows.
        QTest::newRow("anulada as text 1") << R"({"anulada": "1"})" << false;
        QTest::newRow("anulada as number 1") << R"({"anulada": 1})" << false;
        QTest::newRow("completed") << R"({"estado": "Completada", "anulada": false})" << false;
        QTest::newRow("nothing said") << R"({})" << false;
    }
    void tellsAVoidedPurchase()
    {
        QFETCH(QString, row);
        QFETCH(bool, voided);
        QCOMPARE(anulada(j(row)), voided);
    }

    // An expected -1 stands for no id at all: the test turns an empty optional into -1. Numeric
    // text is accepted, while zero and negatives are dropped just like unreadable text.
    void readsOnlyUsableIds_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<qint64>("id");
        QTest::newRow("number") << R"({"id": 12})" << qint64(12);
        QTest::newRow("text") << R"({"id": "7"})" << qint64(7);
        QTest::newRow("zero") << R"({"id": 0})" << qint64(-1);
        QTest::newRow("negative") << R"({"id": -3})" << qint64(-1);
        QTest::newRow("unreadable") << R"({"id": "abc"})" << qint64(-1);
        QTest::newRow("missing") << R"({})" << qint64(-1);
    }
    void readsOnlyUsableIds()
    {
        QFETCH(QString, row);
        QFETCH(qint64, id);
        QCOMPARE(usableId(j(row)).value_or(-1), id);
    }

    void showsTheRowsTexts()
    {
        // One row mixes the shapes to cope with: a nested name, a null branch and a total sent as
        // text.
        const Json row = j(R"({"id": 3, "fecha": "2024-03-05T10:00:00Z", "total": "1500.5",
            "proveedor": {"nombre": "Lácteos"}, "sucursal": null, "comprobante": "c.pdf"})");
        QCOMPARE(proveedorText(row), QStringLiteral("Lácteos"));
        QCOMPARE(sucursalText(row), QStringLiteral("-"));
        // A total that comes as text is shown as it came, without padding to "1500.50"; only a
        // missing one becomes "0.00".
        QCOMPARE(totalText(row), QStringLiteral("1500.5"));
        QCOMPARE(totalText(j(R"({})")), QStringLiteral("0.00"));
        QCOMPARE(comprobanteOf(row), QStringLiteral("c.pdf"));
        QCOMPARE(comprobanteOf(j(R"({"comprobante": null})")), QString());
    }

    void recomputesTheTotalFromTheLines()
    {
        CompraForm form;
        // A new form's single line is 1 x 0. The subtotal shows at least one decimal, while the
        // total has a fixed two, hence "0.0" here and "0.00" below.
        QCOMPARE(subtotalText(form.lineas[0]), QStringLiteral("Subtotal: 0.0"));
        QCOMPARE(form.total, QStringLiteral("0.00"));
        form.setCantidad(0, QStringLiteral("3"));
        form.setPrecio(0, QStringLiteral("2.5"));
        // 3 x 2.5 = 7.5, and the setters have already carried it into form.total as "7.50".
        QCOMPARE(subtotalText(form.lineas[0]), QStringLiteral("Subtotal: 7.5"));
        QCOMPARE(form.total, QStringLiteral("7.50"));
        // A typed total stands until a quantity or price changes again.
        form.total = QStringLiteral("100");
        // Adding a line and choosing its item both leave the typed 100 alone, since neither
        // touches a quantity or price.
        form.agregarDetalle();
        form.setItem(1, 9, QStringLiteral("Pan"));
        QCOMPARE(form.total, QStringLiteral("100"));
        // The setter recomputes over both lines, so the typed 100 is lost: 3 x 2.5 plus 1 x 0
        // gives 7.50.
        form.setPrecio(1, QStringLiteral("abc")); // reads as 0
        QCOMPARE(form.total, QStringLiteral("7.50"));
        form.setCantidad(1, QStringLiteral("1.5"));
        form.setPrecio(1, QStringLiteral("1234.5"));
        QCOMPARE(form.total, QStringLiteral("1859.25")); // no grouping
        // Removing a line recomputes the total as well. The higher index goes first so that 0
        // still names the first line afterwards.
        form.eliminarDetalle(1);
        form.eliminarDetalle(0);
        QCOMPARE(form.total, QStringLiteral("0.00"));
        QVERIFY(!form.hasValidLines());
    }

    void clearsTheItemWhenTheKindChanges()
    {
        CompraForm form = listo();
        form.setTipo(0, LineaCompra::Tipo::Producto); // the same kind keeps it
        QCOMPARE(form.lineas[0].itemId, std::optional<qint64>(4));
        // The id and the name go together; a name left behind would show an item that the line no
        // longer holds.
        form.setTipo(0, LineaCompra::Tipo::Ingrediente);
        QVERIFY(!form.lineas[0].itemId);
        QVERIFY(form.lineas[0].itemNombre.isEmpty());
        QCOMPARE(fieldErrorOf(form.validate(), lineKey(0, "item")), QStringLiteral("Requerido"));
        // Nothing is sent under the new kind's key for the old kind's item.
        const MultipartForm sent = form.toForm(std::nullopt);
        // The line carries neither producto_id nor ingrediente_id. toForm builds the request even
        // though validate() has just reported an error, so checking first is up to the caller.
        // Both sides are compared as parsed JSON, not as text.
        QCOMPARE(j(QString::fromUtf8(sent.value(QStringLiteral("detalles")).value_or(QByteArray()))),
            j(R"([{"cantidad": 1.0, "precio": 0.0}])"));
    }

    // An empty message means that the value must pass. Rows with a line's field take their key
    // from lineKey, since errors are filed per line.
    void checksTheFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("quantity 0") << "cantidad"
                                    << "0" << lineKey(0, "cantidad") << "Inválido";
        QTest::newRow("quantity -1") << "cantidad"
                                     << "-1" << lineKey(0, "cantidad") << "Inválido";
        QTest::newRow("quantity letters") << "cantidad"
                                          << "dos" << lineKey(0, "cantidad") << "Inválido";
        // Quantities may be fractions; they only have to be above zero.
        QTest::newRow("quantity 0.5") << "cantidad"
                                      << "0.5" << lineKey(0, "cantidad") << "";
        QTest::newRow("price -1") << "precio"
                                  << "-1" << lineKey(0, "precio") << "Inválido";
        // Zero is allowed for a price, unlike for a quantity.
        QTest::newRow("price 0") << "precio"
                                 << "0" << lineKey(0, "precio") << "";
        QTest::newRow("total with a comma") << "total"
                                            << "1,5"
                                            << "total"
                                            << "Monto inválido";
        QTest::newRow("total with letters") << "total"
                                            << "abc"
                                            << "total"
                                            << "Monto inválido";
        // The line adds up to 1 x 0 = 0, yet a total of 100 passes: validate() checks that the
        // total is a number, not that it matches the lines.
        QTest::newRow("total typed") << "total"
                                     << "100"
                                     << "total"
                                     << "";
        QTest::newRow("no date") << "fecha"
                                 << ""
                                 << "fecha"
                                 << "Requerido";
    }
    void checksTheFields()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, key);
        QFETCH(QString, message);
        CompraForm form = listo();
        // The fields are assigned directly because setCantidad and setPrecio would also rewrite
        // the total, and only the named field should differ from listo().
        if (field == QLatin1String("cantidad"))
            form.lineas[0].cantidad = value;
        else if (field == QLatin1String("precio"))
            form.lineas[0].precio = value;
        else if (field == QLatin1String("total"))
            form.total = value;
        else
            form.fecha = value;
        const FieldErrors errors = form.validate();
        QCOMPARE(fieldErrorOf(errors, key), message);
        // The count shows that a bad value raises its own error and no second one elsewhere.
        QCOMPARE(errors.size(), message.isEmpty() ? 0 : 1);
    }

    void asksForTheSupplierAndBranchFirst()
    {
        CompraForm form = listo();
        form.proveedorId.reset();
        QCOMPARE(
            form.validateHeader(), (FieldErrors { { QStringLiteral("proveedor_id"), QStringLiteral("Requerido") } }));
        form.sucursalId.reset();
        QCOMPARE(form.validateHeader().size(), 2);
    }

    void sendsTheLinesOfBothKinds()
    {
        CompraForm form = listo();
        // Direct assignment skips the recomputed total, so it is set by hand below: 2 x 10 + 2 x
        // 10 = 40.
        form.lineas[0].cantidad = QStringLiteral("2");
        form.lineas[0].precio = QStringLiteral("10");
        form.agregarDetalle();
        form.setTipo(1, LineaCompra::Tipo::Ingrediente);
        form.setItem(1, 7, QStringLiteral("Harina"));
        form.lineas[1].cantidad = QStringLiteral("2");
        form.lineas[1].precio = QStringLiteral("10");
        form.total = QStringLiteral("40.00");
        const MultipartForm sent = form.toForm(ComprobanteAdjunto { QStringLiteral("factura.pdf"), "%PDF-1.4" });
        QStringList names;
        for (const MultipartForm::Part &part : sent.parts())
            names << part.name;
        // The list comparison fixes the order of the parts too, with the attachment at the end,
        // which is why the last part is the one checked for the file name.
        QCOMPARE(names, (QStringList { "proveedor_id", "sucursal_id", "fecha", "total", "detalles", "comprobante" }));
        QCOMPARE(sent.value(QStringLiteral("proveedor_id")), std::optional<QByteArray>("2"));
        QCOMPARE(sent.value(QStringLiteral("total")), std::optional<QByteArray>("40.00"));
        // Compared as text this time, so it pins the key order and the decimals: whole amounts go
        // out as 2.0 and 10.0. Each kind of line has its own id key.
        QCOMPARE(QString::fromUtf8(*sent.value(QStringLiteral("detalles"))),
            QStringLiteral(R"([{"producto_id":4,"cantidad":2.0,"precio":10.0},)"
                           R"({"ingrediente_id":7,"cantidad":2.0,"precio":10.0}])"));
        QCOMPARE(sent.parts().last().fileName, QStringLiteral("factura.pdf"));
    }

    void knowsARestaurant_data()
    {
        QTest::addColumn<QString>("actividad");
        QTest::addColumn<bool>("restaurante");
        QTest::newRow("plain") << "restaurante" << true;
        // Case and surrounding blanks are ignored.
        QTest::newRow("capital and blanks") << "  Restaurante " << true;
        QTest::newRow("a shop") << "comercio" << false;
        QTest::newRow("none") << "" << false;
    }
    void knowsARestaurant()
    {
        QFETCH(QString, actividad);
        QFETCH(bool, restaurante);
        QCOMPARE(esRestaurante(actividad), restaurante);
    }

    // The activity may sit under "empresa", under "data" or at the top level. It is trimmed but
    // keeps its capitals, which esRestaurante ignores anyway. A reply that is not an object gives
    // an empty text instead of an exception.
    void readsTheActivityWhereverTheReplyHasIt()
    {
        QCOMPARE(
            actividadDe(j(R"({"empresa": {"actividad_economica": " Restaurante "}})")), QStringLiteral("Restaurante"));
        QCOMPARE(actividadDe(j(R"({"data": {"actividad_economica": "comercio"}})")), QStringLiteral("comercio"));
        QCOMPARE(actividadDe(j(R"({"actividad_economica": "comercio"})")), QStringLiteral("comercio"));
        QCOMPARE(actividadDe(j(R"([1])")), QString());
    }

    void wordsARefusedSave_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("text");
        // "fecha" has an empty list and is passed over, so the first message of "detalles" is
        // used, trimmed and put after the field's label. Field errors win over the general message
        // "x".
        QTest::newRow("first field with a message")
            << 422 << R"({"message": "x", "errors": {"fecha": [], "detalles": ["  Falta el producto ", "otro"]}})"
            << "Detalles: Falta el producto";
        // A field without a label keeps its raw key, and a bare string is read as well as a list.
        QTest::newRow("a field of its own name") << 422 << R"({"errors": {"notas": "Muy largo"}})"
                                                 << "notas: Muy largo";
        QTest::newRow("message when no field has one") << 422 << R"({"errors": {}, "message": " Datos inválidos "})"
                                                       << "Datos inválidos";
        QTest::newRow("unauthorised") << 401 << R"({})"
                                      << "No autorizado. Inicie sesión nuevamente.";
        // 401 and 403 have fixed words, so the server's own "Forbidden" is not shown.
        QTest::newRow("forbidden") << 403 << R"({"message": "Forbidden"})"
                                   << "No tiene permisos para realizar esta acción.";
    }
    void wordsARefusedSave()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, text);
        QCOMPARE(friendlyError(httpFailure(status, j(body)), QStringLiteral("Error al guardar")), text);
    }

    // With no reply to read, the HttpErrorKind picks the words; the technical text, such as
    // "refused", stays hidden.
    void wordsAFailureWithoutAReply()
    {
        const auto timeout = std::make_exception_ptr(HttpError(HttpErrorKind::ReceiveTimeout, QStringLiteral("POST"),
            QStringLiteral("/api/compras/store"), QStringLiteral("receive timeout")));
        QCOMPARE(friendlyError(timeout, QStringLiteral("Error al guardar")),
            QStringLiteral("Tiempo de espera agotado. Verifique su conexión."));
        const auto offline = std::make_exception_ptr(HttpError(HttpErrorKind::ConnectionError, QStringLiteral("POST"),
            QStringLiteral("/api/compras/store"), QStringLiteral("refused")));
        QCOMPARE(friendlyError(offline, QStringLiteral("Error al guardar")),
            QStringLiteral("No se pudo conectar al servidor. Verifique su conexión."));
        // A message of blanks counts as none, which leaves the caller's fallback text.
        QCOMPARE(friendlyError(
                     std::make_exception_ptr(DataError(QStringLiteral("   "))), QStringLiteral("Error al guardar")),
            QStringLiteral("Error al guardar"));
    }

    void readsAPurchaseOfIngredients()
    {
        // Lines without a product, as a purchase of ingredients has them.
        const Detalle d = detalleOf(j(R"({"data": {"id": 4, "proveedor_id": 3, "sucursal_id": 1,
            "fecha": "2024-03-05T18:30:00.000000Z", "total": 1500, "comprobante": null, "estado": "Anulada",
            "proveedor": {"id": 3, "nombre": null}, "sucursal": {"id": 1, "nombre": "Casa Matriz"},
            "detalle": [{"id": 1, "compra_id": 4, "ingrediente_id": 2, "cantidad": 10, "precio": 150, "subtotal": 1500}]}})"));
        QCOMPARE(d.id, std::optional<qint64>(4));
        // The timestamp is cut to its day, the same form that the entry form's date has.
        QCOMPARE(d.fecha, QStringLiteral("2024-03-05"));
        // The supplier object is there but its name is null, which reads the same as no supplier.
        QCOMPARE(d.proveedor, QStringLiteral("-"));
        QCOMPARE(d.sucursal, QStringLiteral("Casa Matriz"));
        // A total sent as a number gets two decimals, unlike the text total in showsTheRowsTexts.
        QCOMPARE(d.total, QStringLiteral("1500.00"));
        QVERIFY(d.comprobante.isEmpty());
        QVERIFY(d.anulada);
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestComprasState)
#include "test_compras_state.moc"
