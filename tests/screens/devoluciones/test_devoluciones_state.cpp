// The returns screens' rules without a window: the list's request and the
// administrator's branch, what a row shows and offers, the annul outcomes,
// the quantity clamp and credited amounts, the checks, the body, the sum of
// each sold line, and the edit form's stored lines going back as they came.
#include "data/app_error.h"
#include "screens/devoluciones/devoluciones_state.h"
#include "support/testbed.h"

#include <QTest>

using namespace devoluciones;

// Lets the data tables below carry RowButton as a column type; the macro has to stand outside any
// namespace and before the type is first used as a metatype.
Q_DECLARE_METATYPE(devoluciones::RowButton)

namespace {

// The outcome functions take an exception_ptr, so the error is wrapped without being thrown.
// Message and body are passed separately, which lets a test make them disagree and see which one
// the wording comes from.
std::exception_ptr httpFailure(int status, const Json &body, const QString &message)
{
    return std::make_exception_ptr(HttpError(HttpErrorKind::BadResponse, QStringLiteral("POST"),
        QStringLiteral("/api/devoluciones/store"), message, HttpResponseData { status, body, {}, {} }));
}

// Carries no response data, unlike httpFailure: the request went out and no answer was read, so
// the tests expect an unknown outcome and not a plain failure.
std::exception_ptr timeoutFailure()
{
    return std::make_exception_ptr(HttpError(HttpErrorKind::ReceiveTimeout, QStringLiteral("POST"),
        QStringLiteral("/api/devoluciones/store"), QStringLiteral("receive timeout")));
}

// A sale with one sold line of 3 units at 125.5.
const Json &venta()
{
    static const Json v = j(R"({"id": 7, "numero_factura": "000-001-01-00000007", "detalles": [
        {"producto_id": 4, "producto": {"nombre": "Silla"}, "cantidad": 3, "precio": 125.5},
        {"producto_id": 5, "producto": {"nombre": "Mesa"}, "cantidad": "2", "precio": "12,5"},
        {"producto": {"nombre": "Sin id"}, "cantidad": 1, "precio": 1}]})");
    return v;
}

// A create form whose header passes every check: nuevo gives the date and the reason, the branch
// and customer are set here. Its single line still has no product, so planGuardar refuses it until
// elegirLineaVendida fills one.
DevolucionForm listo()
{
    DevolucionForm form = DevolucionForm::nuevo(QDate(2025, 3, 4));
    form.sucursalId = QStringLiteral("1");
    form.clienteId = QStringLiteral("2");
    return form;
}

} // namespace

// Covers the list screen: ListaState and the request built from it, the texts and buttons of a
// row, and the reading of an annul reply. Each test builds its own state, so they can run in any
// order.
class TestDevolucionesLista : public QObject {
    Q_OBJECT
private slots:
    // QTest pairs a test with the slot of the same name plus _data and runs it once per row.
    // Renaming one without the other leaves QFETCH with no columns to read.
    void opensOnTheRightBranch_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<int>("sucursal"); // -1: none
        QTest::addColumn<QString>("shown");
        QTest::newRow("a cashier with a branch sees them all") << false << 3 << QStringLiteral("all");
        QTest::newRow("an administrator starts on their branch") << true << 3 << QStringLiteral("3");
        QTest::newRow("an administrator without a branch sees them all") << true << -1 << QStringLiteral("all");
    }
    void opensOnTheRightBranch()
    {
        QFETCH(bool, admin);
        QFETCH(int, sucursal);
        ListaState state;
        // The column is a plain int, so -1 is turned into nullopt here. The branch id comes back
        // as text: 3 becomes "3", the form the filter compares with.
        state.aplicarSucursalAdminPorDefecto(admin, sucursal < 0 ? std::nullopt : std::optional<qint64>(sucursal));
        QTEST(state.sucursal, "shown");
        QCOMPARE(state.estado, QStringLiteral("all"));
        QCOMPARE(state.orden, QStringLiteral("Fecha creado Desc"));
    }

    void keepsAChosenFilter()
    {
        ListaState state;
        // The choice is made before the default arrives. Administrator branch 3 must then leave
        // the chosen "2" in place, or a late default would undo what the user picked.
        state.elegirSucursal(QStringLiteral("2"));
        state.aplicarSucursalAdminPorDefecto(true, 3);
        QCOMPARE(state.sucursal, QStringLiteral("2"));
        state.elegirEstado(QStringLiteral("Anulada"));
        state.elegirOrden(QStringLiteral("Fecha creado Asc"));
        QCOMPARE(state.estado, QStringLiteral("Anulada"));
        QCOMPARE(state.orden, QStringLiteral("Fecha creado Asc"));
        // Choosing nothing goes back to no filter and the default order.
        state.elegirSucursal(std::nullopt);
        state.elegirEstado(std::nullopt);
        state.elegirOrden(std::nullopt);
        QCOMPARE(state.sucursal, QStringLiteral("all"));
        QCOMPARE(state.estado, QStringLiteral("all"));
        QCOMPARE(state.orden, QStringLiteral("Fecha creado Desc"));
    }

    void asksForThePageTheListRequests()
    {
        // The list leaves out a filter set to "all"; the backend is told "all" again.
        PagedListState list;
        // The search text is trimmed on its way to the request: "  roto " is sent as "roto".
        list.setSearch(QStringLiteral("  roto "));
        list.setFilter(QStringLiteral("sucursal"), QStringLiteral("all"));
        list.setFilter(QStringLiteral("estado"), QStringLiteral("Anulada"));
        list.setFilter(QStringLiteral("orden"), QStringLiteral("Fecha creado Asc"));
        // The page number given to request goes through unchanged, and the missing branch filter
        // is filled in as "all".
        QCOMPARE(argsOf(list.request(4)),
            (ListaArgs { QStringLiteral("roto"), QStringLiteral("Anulada"), QStringLiteral("Fecha creado Asc"), 4,
                QStringLiteral("all") }));
        // Only the two filters change on the same list, so this also checks that the search and
        // the order survive from the first request, and that "all" removes the earlier "Anulada".
        list.setFilter(QStringLiteral("sucursal"), QStringLiteral("2"));
        list.setFilter(QStringLiteral("estado"), QStringLiteral("all"));
        QCOMPARE(argsOf(list.request(1)),
            (ListaArgs { QStringLiteral("roto"), QStringLiteral("all"), QStringLiteral("Fecha creado Asc"), 1,
                QStringLiteral("2") }));
    }

    void listsTheBranchOptions()
    {
        // Three shapes of entry: an object with a name, one without (its label stays empty), and a
        // bare string that serves as both value and label. The "all" choice goes in front, so
        // three entries give four options.
        const QList<Choice> options = sucursalOptions(j(R"([{"id": 3, "nombre": "Norte"}, {"id": 4}, "Sur"])"));
        QCOMPARE(options.size(), 4);
        QCOMPARE(options[0].value, QStringLiteral("all"));
        QCOMPARE(options[0].label, QStringLiteral("Todas las Sucursales"));
        QCOMPARE(options[1].value + '|' + options[1].label, QStringLiteral("3|Norte"));
        QCOMPARE(options[2].value + '|' + options[2].label, QStringLiteral("4|"));
        QCOMPARE(options[3].value + '|' + options[3].label, QStringLiteral("Sur|Sur"));
    }

    void showsARow_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QStringList>("shown"); // fecha, sucursal, cliente, motivo, estado, items
        QTest::newRow("full") << R"({"id": 5, "fecha": "2025-03-04T15:20:00.000000Z", "sucursal": {"nombre": "Centro"},
            "cliente": {"nombre": "Ana"}, "motivo": "Roto", "estado": "Registrada", "detalle": [{}, {}]})"
                              << QStringList { "2025-03-04", "Centro", "Ana", "Roto", "Registrada", "2" };
        // The date is cut at the "T", not at a fixed length, so a text with a space instead keeps
        // its time.
        QTest::newRow("a date without T shows whole") << R"({"id": 5, "fecha": "2025-03-04 15:20"})"
                                                      << QStringList { "2025-03-04 15:20", "-", "-", "-", "-", "0" };
        // A null field and a missing one read alike: an empty text for the date, a dash for the
        // other texts, and 0 for the number of items.
        QTest::newRow("nothing but the id")
            << R"({"id": 5, "sucursal": null, "detalle": null})" << QStringList { "", "-", "-", "-", "-", "0" };
    }
    void showsARow()
    {
        QFETCH(QString, row);
        const Json r = j(row.toStdString());
        QCOMPARE(idText(r), QStringLiteral("5"));
        // The six texts are compared as one list, so their order must match the order given for
        // the "shown" column.
        QTEST((QStringList { fechaText(r), sucursalText(r), clienteText(r), motivoText(r), estadoText(r),
                  QString::number(itemsOf(r)) }),
            "shown");
    }

    void offersTheButtonsByRightAndState_data()
    {
        QTest::addColumn<QString>("estado");
        QTest::addColumn<bool>("may");
        QTest::addColumn<RowButton>("editar");
        QTest::addColumn<RowButton>("anular");
        QTest::newRow("standing") << "Registrada" << true << RowButton { true, true, "Editar" }
                                  << RowButton { true, true, "Anular devolución" };
        // Annulment turns off only the second flag and changes the text to say why; the first flag
        // stays on. Without the right, the row below expects a default RowButton instead.
        QTest::newRow("annulled, in capitals") << "ANULADA" << true << RowButton { true, false, "Devolución anulada" }
                                               << RowButton { true, false, "Ya anulada" };
        QTest::newRow("without the rights") << "Registrada" << false << RowButton {} << RowButton {};
    }
    void offersTheButtonsByRightAndState()
    {
        QFETCH(QString, estado);
        QFETCH(bool, may);
        const Json row = Json { { "id", 1 }, { "estado", estado.toStdString() } };
        // The state is matched without regard to case, so "ANULADA" counts as annulled just as
        // "Anulada" does.
        QCOMPARE(anulada(row), estado.toLower() == QLatin1String("anulada"));
        QTEST(editarButton(row, may), "editar");
        QTEST(anularButton(row, may), "anular");
    }

    void tellsHowAnAnnulEnded_data()
    {
        QTest::addColumn<QString>("reply"); // empty: a failure
        QTest::addColumn<int>("failure"); // 0: none, 1: 422 with a message, 2: time-out
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("message");
        QTest::newRow("2xx") << R"({"message": "ok"})" << 0 << true << "Devolución anulada";
        // The error key alone does not make a failure: a null value counts as no error.
        QTest::newRow("2xx with a null error") << R"({"error": null})" << 0 << true << "Devolución anulada";
        // A reply that is not an object has no error key to look up; it must count as success and
        // not throw.
        QTest::newRow("2xx that is a list") << R"([])" << 0 << true << "Devolución anulada";
        QTest::newRow("2xx carrying an error")
            << R"({"error": "Tiene movimientos"})" << 0 << false << "Tiene movimientos";
        // A blank error still means the annul was refused. There are no words to show, so the
        // general text takes their place.
        QTest::newRow("2xx carrying an empty error")
            << R"({"error": " "})" << 0 << false << "No se pudo anular la devolución";
        QTest::newRow("4xx") << "" << 1 << false << "Error anulando devolución: Ya anulada";
        // It may be annulled: the dialog closes on a reloaded page.
        QTest::newRow("time-out after sending")
            << "" << 2 << true
            << "No llegó la confirmación del servidor y la devolución pudo haberse anulado: revisa la lista de "
               "devoluciones antes de intentarlo de nuevo.";
    }
    void tellsHowAnAnnulEnded()
    {
        QFETCH(QString, reply);
        QFETCH(int, failure);
        // Only the chosen branch is evaluated, so the empty reply of the failure rows is never
        // parsed.
        const AnularOutcome outcome = failure == 0 ? anularOk(j(reply.toStdString()))
            : failure == 1 ? anularFailed(httpFailure(422, j(R"({"message": "Ya anulada"})"), "Ya anulada"))
                           : anularFailed(timeoutFailure());
        QTEST(outcome.done, "done");
        QTEST(outcome.message, "message");
        // A time-out gives done as true as well, because the dialog has to close. A caller that
        // needs to tell a confirmed annul from an unconfirmed one must look at unknown.
        QCOMPARE(outcome.unknown, failure == 2);
    }
};

// Covers the create and edit form from first values to request body: lines are picked or loaded,
// cambiarCantidad corrects a quantity and recomputes its amount, validate checks the fields, and
// planGuardar gives either a body to send or the reason for refusing. saveFailure then words what
// went wrong after sending.
class TestDevolucionForm : public QObject {
    Q_OBJECT
private slots:
    void startsANewReturn()
    {
        DevolucionForm form = DevolucionForm::nuevo(QDate(2025, 3, 4));
        QCOMPARE(form.fecha, QStringLiteral("2025-03-04"));
        QCOMPARE(form.motivo, QStringLiteral("Producto dañado"));
        QCOMPARE(form.lineas.size(), size_t(1));
        // A new form starts with one line, so the user has something to fill; with no product its
        // amount is 0.00.
        QCOMPARE(form.lineas[0].cantidad + ' ' + form.lineas[0].monto, QStringLiteral("1 0.00"));
        QCOMPARE(form.total(), 0.0);
        // With no branch chosen, the first of the list is taken. The second call shows that an
        // existing choice is kept even when the new list no longer holds it.
        form.setSucursales(j(R"([{"id": 2, "nombre": "Norte"}, {"id": 1}])"));
        QCOMPARE(form.sucursalId.value_or("-"), QStringLiteral("2"));
        form.setSucursales(j(R"([{"id": 1}])"));
        QCOMPARE(form.sucursalId.value_or("-"), QStringLiteral("2"));
    }

    void clampsTheQuantityAndCreditsItsPrice_data()
    {
        QTest::addColumn<int>("soldLine");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cantidad");
        QTest::addColumn<QString>("monto");
        QTest::addColumn<QString>("limite"); // what the line says of a lowered quantity
        QTest::newRow("picked") << 0 << "<none>"
                                << "1"
                                << "125.50"
                                << "";
        QTest::newRow("two") << 0 << "2"
                             << "2"
                             << "251.00"
                             << "";
        // 5 is lowered to the 3 sold, and the amount follows the lowered figure: 3 x 125.5 =
        // 376.50. A corrected quantity is written as "3.0", while an accepted one keeps the text
        // as typed.
        QTest::newRow("above what was sold") << 0 << "5"
                                             << "3.0"
                                             << "376.50"
                                             << "Máximo: 3.0";
        // An empty, zero or unreadable quantity falls back to one unit, 1.0, with its amount. No
        // limit is reported, since that text is only for a quantity that was lowered.
        QTest::newRow("cleared") << 0 << ""
                                 << "1.0"
                                 << "125.50"
                                 << "";
        QTest::newRow("zero") << 0 << "0"
                              << "1.0"
                              << "125.50"
                              << "";
        QTest::newRow("letters") << 0 << "abc"
                                 << "1.0"
                                 << "125.50"
                                 << "";
        // The comma is read as a decimal point, 2.5 x 125.5 = 313.75, but the field keeps "2,5" so
        // the typed text is not rewritten under the user.
        QTest::newRow("a decimal comma") << 0 << "2,5"
                                         << "2,5"
                                         << "313.75"
                                         << "";
        // Both the sold quantity and the price arrive as text here: 2 x 12.5 = 25.00.
        QTest::newRow("texts with a decimal comma") << 1 << "2"
                                                    << "2"
                                                    << "25.00"
                                                    << "";
        QTest::newRow("texts above the sold text") << 1 << "3"
                                                   << "2.0"
                                                   << "25.00"
                                                   << "Máximo: 2.0";
    }
    void clampsTheQuantityAndCreditsItsPrice()
    {
        QFETCH(int, soldLine);
        QFETCH(QString, typed);
        QFETCH(QString, limite);
        DevolucionForm form = listo();
        form.elegirLineaVendida(0, venta(), soldLine);
        // The quantity is changed inside the comparison itself, so dropping this check would also
        // drop the step that the lines after it depend on.
        if (typed != QLatin1String("<none>"))
            QCOMPARE(form.cambiarCantidad(0, typed).limite.value_or(QString()), limite);
        QTEST(form.lineas[0].cantidad, "cantidad");
        QTEST(form.lineas[0].monto, "monto");
        // The form has a single line, so its total must equal that line's amount.
        QTEST(twoDecimals(form.total()), "monto");
    }

    void showsTheSoldSaleAsMoneyAndWholeQuantities_data()
    {
        QTest::addColumn<QString>("venta");
        QTest::addColumn<QString>("subtitulo");
        QTest::addColumn<QString>("cantidad");
        // Numbers are formatted: 306.7 gains a second decimal and 2.0 loses its empty one. The
        // date is cut at the "T" and joined to the total by the bullet.
        QTest::newRow("numbers")
            << R"({"fecha": "2024-03-05T10:00:00Z", "total": 306.7, "detalles": [{"cantidad": 2.0}]})"
            << "2024-03-05  •  Total: 306.70"
            << "Cantidad: 2";
        // Values sent as text are shown untouched, so "306.7" and "2.50" keep their digits. With
        // no date the bullet goes too.
        QTest::newRow("texts as sent") << R"({"total": "306.7", "detalles": [{"cantidad": "2.50"}]})"
                                       << "Total: 306.7"
                                       << "Cantidad: 2.50";
        QTest::newRow("a fraction of a unit") << R"({"total": 12, "detalles": [{"cantidad": 0.5}]})"
                                              << "Total: 12.00"
                                              << "Cantidad: 0.5";
    }
    void showsTheSoldSaleAsMoneyAndWholeQuantities()
    {
        // This local hides the venta() helper for the rest of the function.
        QFETCH(QString, venta);
        const Json sale = Json::parse(venta.toStdString());
        QTEST(ventaSubtitulo(sale), "subtitulo");
        QTEST(lineaVendidaCantidad(sale["detalles"][0]), "cantidad");
    }

    void leavesALineWithoutProductAlone()
    {
        DevolucionForm form = listo();
        // A line without a product has no price or maximum to work from, so cambiarCantidad stores
        // the text as typed and reports no rewrite. The bad quantity is left for validate to find.
        const Rewrite rewrite = form.cambiarCantidad(0, QStringLiteral("abc"));
        QVERIFY(!rewrite.cantidad && !rewrite.monto);
        QCOMPARE(form.lineas[0].cantidad, QStringLiteral("abc"));
        QCOMPARE(form.lineas[0].monto, QStringLiteral("0.00"));
        // Error keys join the field name and the line's index, so "cantidad_0" belongs to the
        // first line.
        QCOMPARE(form.validate(), (FieldErrors { { "cantidad_0", "Cantidad inválida" } }));
        // A readable quantity clears the field error, which lets the plan get as far as finding
        // that no line has a product. That refusal comes as a toast, and body stays empty.
        form.lineas[0].cantidad = QStringLiteral("2");
        const SavePlan plan = planGuardar(form);
        QCOMPARE(plan.toast, QStringLiteral("Agregue al menos un producto"));
        QVERIFY(!plan.body);
    }

    void checksTheFields_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("cantidad");
        QTest::addColumn<QString>("monto");
        // The two messages are joined by "|" so one column covers both fields; an empty side means
        // that field passed.
        QTest::addColumn<QString>("message"); // of "cantidad_0", then "monto_0"
        QTest::newRow("blank") << false << "  "
                               << "0.00"
                               << "Requerido|";
        // The edit form accepts half a unit and the create form does not; zero is refused on the
        // edit form too. An empty amount passes on both.
        QTest::newRow("a half on the create form") << false << "0.5"
                                                   << ""
                                                   << "Cantidad inválida|";
        QTest::newRow("a half on the edit form") << true << "0.5"
                                                 << ""
                                                 << "|";
        QTest::newRow("zero on the edit form") << true << "0"
                                               << "1"
                                               << "Cantidad inválida|";
        QTest::newRow("above the maximum") << false << "4"
                                           << "1"
                                           << "Máximo: 3.0|";
        QTest::newRow("a negative amount") << false << "1"
                                           << "-1"
                                           << "|Monto inválido";
        QTest::newRow("an amount that is no number") << false << "1"
                                                     << "x"
                                                     << "|Monto inválido";
    }
    void checksTheFields()
    {
        QFETCH(bool, edit);
        QFETCH(QString, cantidad);
        QFETCH(QString, monto);
        DevolucionForm form = listo();
        form.edit = edit;
        // The texts are written straight into the line, not through cambiarCantidad, so validate
        // sees them uncorrected. With a maximum of 3, "4" must give "Máximo: 3.0".
        form.lineas[0].cantidadMaxima = 3;
        form.lineas[0].cantidad = cantidad;
        form.lineas[0].monto = monto;
        const FieldErrors errors = form.validate();
        QTEST(fieldErrorOf(errors, "cantidad_0") + '|' + fieldErrorOf(errors, "monto_0"), "message");
    }

    void refusesBeforeSending()
    {
        DevolucionForm form = listo();
        // Each refusal has its own place in the plan: branch and customer have a member each,
        // while the date is reported among the field errors. The form is rebuilt between cases so
        // that only one thing is wrong at a time.
        form.sucursalId.reset();
        QCOMPARE(planGuardar(form).sucursalError, QStringLiteral("Seleccione una sucursal"));
        form = listo();
        form.fecha = QStringLiteral(" ");
        QCOMPARE(planGuardar(form).fields, (FieldErrors { { "fecha", "Requerido" } }));
        form = listo();
        // A customer id of spaces alone counts as no customer.
        form.clienteId = QStringLiteral("  ");
        QCOMPARE(planGuardar(form).clienteError, QStringLiteral("Seleccione un cliente"));
    }

    void buildsTheBody()
    {
        DevolucionForm form = listo();
        form.motivo = QStringLiteral("  Roto ");
        form.elegirLineaVendida(0, venta(), 0);
        form.cambiarCantidad(0, QStringLiteral("2"));
        form.lineas[0].observacion = QStringLiteral(" golpe ");
        form.agregarDetalle();
        // Left as picked: one unit at 12.5, with no note, so its entry in the body has no
        // "observacion" key.
        form.elegirLineaVendida(1, venta(), 1);
        form.agregarDetalle(); // no product: left out
        SavePlan plan = planGuardar(form);
        QVERIFY(plan.body);
        // Compared as text, so key order and number form count too. Ids kept as text in the form
        // go out as numbers, the reason and the note are trimmed, 2 x 125.5 gives 251.0, and blank
        // notes leave out their key.
        QCOMPARE(compact(*plan.body),
            QStringLiteral(R"({"sucursal_id":1,"cliente_id":2,"fecha":"2025-03-04","motivo":"Roto","detalles":[)"
                           R"({"producto_id":4,"cantidad":2.0,"monto_saldo":251.0,"observacion":"golpe"},)"
                           R"({"producto_id":5,"cantidad":1.0,"monto_saldo":12.5}]})"));
        form.notas = QStringLiteral(" Caja abierta ");
        plan = planGuardar(form);
        QCOMPARE(compact((*plan.body)["notas"]), QStringLiteral("\"Caja abierta\""));
    }

    void refusesCreditingASoldLineBeyondWhatWasSold_data()
    {
        QTest::addColumn<QList<int>>("picks"); // the sold line each return line comes from
        QTest::addColumn<QStringList>("quantities");
        QTest::addColumn<QString>("refusal"); // empty: sent
        // Each line's 2 is within the 3 sold, but both credit the same sold line: 2 + 2 = 4. Only
        // the sum across lines can catch this.
        QTest::newRow("each line alone within, together beyond")
            << QList<int> { 0, 0 } << QStringList { "2", "2" } << "Se devuelven 4 de Silla, pero solo se vendieron 3.";
        QTest::newRow("together exactly what was sold") << QList<int> { 0, 0 } << QStringList { "2", "1" } << "";
        // Each sold line has its own sum, so 3 of one and 2 of the other both stay at their
        // limits.
        QTest::newRow("different sold lines") << QList<int> { 0, 1 } << QStringList { "3", "2" } << "";
        // 1 + 1 + 0.5 = 2.5 against the 2 sold. The refusal writes whole quantities without
        // decimals.
        QTest::newRow("halves that add up beyond") << QList<int> { 1, 1, 1 } << QStringList { "1", "1", "0.5" }
                                                   << "Se devuelven 2.5 de Mesa, pero solo se vendieron 2.";
    }
    void refusesCreditingASoldLineBeyondWhatWasSold()
    {
        QFETCH(QList<int>, picks);
        QFETCH(QStringList, quantities);
        QFETCH(QString, refusal);
        DevolucionForm form = listo();
        form.edit = true; // a quantity of 0.5 passes the edit form's own check
        // The starting line is removed so that index i below is the line just added.
        form.lineas.clear();
        for (int i = 0; i < picks.size(); ++i) {
            form.agregarDetalle();
            form.elegirLineaVendida(i, venta(), picks[i]);
            // Set directly, so the quantity reaches the plan exactly as the table gives it,
            // without cambiarCantidad's correction of 0.5 to 1.0.
            form.lineas[size_t(i)].cantidad = quantities[i];
        }
        // No field may object on its own; otherwise a refusal below could come from a single line
        // and not from the sum.
        QVERIFY(form.validate().isEmpty());
        const SavePlan plan = planGuardar(form);
        QCOMPARE(plan.toast, refusal);
        QCOMPARE(plan.body.has_value(), refusal.isEmpty());
    }

    void boundsStoredLinesByWhatWasSold()
    {
        // A stored line has no maximum of its own; what the customer was sold
        // of the product bounds it together with any line picked anew.
        DevolucionForm form = DevolucionForm::fromStored(12, j(R"({"sucursal_id": 1, "cliente_id": 2,
            "fecha": "2025-03-04", "motivo": "Roto", "detalle": [{"producto_id": 4, "producto": {"nombre": "Silla"},
            "cantidad": 2, "monto_saldo": 251}]})"));
        // The sales supply the bound: until they are set, the form has no sold quantity to compare
        // a stored line with.
        form.setVentas(Json::array({ venta() }));
        QVERIFY(planGuardar(form).body);
        form.cambiarCantidad(0, QStringLiteral("10")); // accepted by the field: no maximum
        // The unit price is worked out from the stored amount, 251 / 2 = 125.5, and ten units give
        // 1255.00.
        QCOMPARE(form.lineas[0].monto, QStringLiteral("1255.00"));
        QCOMPARE(planGuardar(form).toast, QStringLiteral("Se devuelven 10 de Silla, pero solo se vendieron 3."));
        form.cambiarCantidad(0, QStringLiteral("2"));
        form.agregarDetalle();
        form.elegirLineaVendida(1, venta(), 0);
        form.cambiarCantidad(1, QStringLiteral("2"));
        // The stored line and the newly picked one are added up because they share a product: 2 +
        // 2 = 4 against 3 sold.
        QCOMPARE(planGuardar(form).toast, QStringLiteral("Se devuelven 4 de Silla, pero solo se vendieron 3."));
        // Another customer's sales say nothing of this one's.
        form.elegirCliente(QStringLiteral("3"), QStringLiteral("Otro"));
        // The lines still add up to 4, yet the plan now has a body: changing the customer lifts
        // the bound taken from the earlier one's sales.
        QVERIFY(planGuardar(form).body);
    }

    void neverRefusesAStoredReturnLeftAsItCame()
    {
        // The sales may already count this return's units as returned.
        DevolucionForm form = DevolucionForm::fromStored(12, j(R"({"sucursal_id": 1, "cliente_id": 2,
            "fecha": "2025-03-04", "motivo": "Roto", "detalle": [{"producto_id": 4, "cantidad": 5,
            "monto_saldo": 627.5}]})"));
        form.setVentas(Json::array({ venta() }));
        // 5 units exceed the 3 sold and are still accepted, because the quantity is the one that
        // was stored. Without this allowance an old return could not be saved again even to change
        // its notes.
        QVERIFY(planGuardar(form).body);
        // Raising the quantity ends the allowance, and the plan is refused.
        form.cambiarCantidad(0, QStringLiteral("6"));
        QVERIFY(!planGuardar(form).body);
    }

    void readsAStoredReturn_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shown"); // cantidad|monto|precio|button
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after"); // cantidad|monto after typing
        // The stored line gives only an amount, so the unit price is derived from it: 100 / 2 =
        // 50, then 3 x 50 = 150.00.
        QTest::newRow("two for 100") << R"({"producto_id": 4, "producto": {"nombre": "Silla"}, "cantidad": 2,
            "monto_saldo": 100})"
                                     << "2.00|100.00|50|Silla"
                                     << "3"
                                     << "3|150.00";
        QTest::newRow("no maximum") << R"({"producto_id": 4, "cantidad": 2, "monto_saldo": 100})"
                                    << "2.00|100.00|50|-"
                                    << "10"
                                    << "10|500.00";
        // Typing 0.5 is raised to one unit here, although validate on an edit form would accept a
        // half.
        QTest::newRow("quantity as text") << R"({"producto_id": 4, "cantidad": "2", "monto_saldo": "100"})"
                                          << "2.00|100.00|50|-"
                                          << "0.5"
                                          << "1.0|50.00";
        // A missing quantity counts as 1, so the whole amount becomes the unit price.
        QTest::newRow("quantity missing") << R"({"producto_id": 4, "monto_saldo": 80})"
                                          << "1.00|80.00|80|-"
                                          << "2"
                                          << "2|160.00";
        // Zero is not treated as missing: no price can be derived by dividing by it, so the line
        // has none. A new quantity then leaves the amount at 9.00.
        QTest::newRow("quantity zero keeps its amount") << R"({"producto_id": 4, "cantidad": 0, "monto_saldo": 9})"
                                                        << "0.00|9.00|none|-"
                                                        << "4"
                                                        << "4|9.00";
    }
    void readsAStoredReturn()
    {
        QFETCH(QString, line);
        QFETCH(QString, typed);
        DevolucionForm form
            = DevolucionForm::fromStored(12, Json { { "detalle", Json::array({ j(line.toStdString()) }) } });
        const DetalleRow &row = form.lineas[0];
        QTEST(row.cantidad + '|' + row.monto + '|'
                + (row.precioUnitario ? QString::number(*row.precioUnitario) : QStringLiteral("none")) + '|'
                + row.productoNombre.value_or("-"),
            "shown");
        QVERIFY(!row.cantidadMaxima);
        form.cambiarCantidad(0, typed);
        QTEST(form.lineas[0].cantidad + '|' + form.lineas[0].monto, "after");
    }

    void readsTheStoredHeader()
    {
        // The branch id is taken from the nested object when sucursal_id is absent, while the
        // customer comes as a bare id and so has no name to show.
        const DevolucionForm form = DevolucionForm::fromStored(12, j(R"({"fecha": "2025-03-04T10:00:00Z",
            "sucursal": {"id": 3}, "cliente_id": 9, "motivo": "Roto", "detalle": []})"));
        QCOMPARE(form.fecha, QStringLiteral("2025-03-04"));
        QCOMPARE(form.sucursalId.value_or("-"), QStringLiteral("3"));
        QCOMPARE(form.clienteId.value_or("-"), QStringLiteral("9"));
        QVERIFY2(!form.clienteNombre, "without a customer map the button reads \"Seleccionar cliente\"");
        QCOMPARE(form.notas, QString());
        // An empty list of lines still gives one blank line to edit; it has no product, so the
        // form cannot be saved as it stands.
        QCOMPARE(form.lineas.size(), size_t(1));
        QCOMPARE(form.lineas[0].cantidad + ' ' + form.lineas[0].monto, QStringLiteral("1.00 0.00"));
        QCOMPARE(planGuardar(form).toast, QStringLiteral("Agregue al menos un producto"));
        // A "detalle" that is an object is refused with DataError, not read as an empty list,
        // which would show a return as having no lines.
        QVERIFY_THROWS_EXCEPTION(DataError, DevolucionForm::fromStored(1, j(R"({"detalle": {"a": 1}})")));
    }

    void sendsUntouchedStoredLinesBackAsTheyCame()
    {
        const Json stored = j(R"({"sucursal_id": 1, "cliente_id": 2, "fecha": "2025-03-04", "motivo": "Roto",
            "notas": "Caja", "detalle": [
            {"producto_id": 4, "producto": {"nombre": "Silla"}, "cantidad": 2, "monto_saldo": 10.126,
             "observacion": "golpe"},
            {"producto_id": "5", "cantidad": 1.5, "monto_saldo": 30, "observacion": ""},
            {"producto_id": 6, "cantidad": 3, "monto_saldo": 0, "observacion": null}]})");
        const SavePlan plan = planGuardar(DevolucionForm::fromStored(12, stored));
        QVERIFY(plan.body);
        // Amounts are not recomputed: 10.126 is only rounded to 10.13, and 0 stays 0 for three
        // units. The id "5" goes out as a number, 1.5 units stay a fraction, and an empty or null
        // note drops its key.
        QCOMPARE(compact(*plan.body),
            QStringLiteral(R"({"sucursal_id":1,"cliente_id":2,"fecha":"2025-03-04","motivo":"Roto","notas":"Caja",)"
                           R"("detalles":[{"producto_id":4,"cantidad":2.0,"monto_saldo":10.13,"observacion":"golpe"},)"
                           R"({"producto_id":5,"cantidad":1.5,"monto_saldo":30.0},)"
                           R"({"producto_id":6,"cantidad":3.0,"monto_saldo":0.0}]})"));
    }

    void wordsAFailedSave_data()
    {
        QTest::addColumn<int>(
            "kind"); // 0: 422 with message and error, 1: 400 with error, 2: blank, 3: time-out, 4: 500
        QTest::addColumn<QString>("message");
        const QString unknown
            = QStringLiteral("No llegó la confirmación del servidor y la devolución pudo haberse "
                             "guardado: revisa la lista de devoluciones antes de intentarlo de nuevo.");
        QTest::newRow("422 gives its message first") << 0 << "Datos inválidos";
        QTest::newRow("the server's own words") << 1 << "Sin saldo";
        QTest::newRow("no words") << 2 << "Error guardando devolución";
        QTest::newRow("time-out after sending") << 3 << unknown;
        // A 500 does not prove that nothing was stored, so it gets the same warning as a time-out
        // and not the general failure text.
        QTest::newRow("a server error after it may have stored") << 4 << unknown;
    }
    void wordsAFailedSave()
    {
        QFETCH(int, kind);
        // For kind 0 the error's own message is "Sin saldo" while the body's message differs, so
        // the expected text shows that the body's message wins, trimmed. Kinds 2 and 4 differ only
        // in status: the 400 gives the general text, the 500 the unknown outcome.
        const std::exception_ptr error = kind == 0
            ? httpFailure(422, j(R"({"message": " Datos inválidos ", "error": "Sin saldo"})"), "Sin saldo")
            : kind == 1 ? httpFailure(400, j(R"({"error": "Sin saldo"})"), "Sin saldo")
            : kind == 2 ? httpFailure(400, Json(), "  ")
            : kind == 4 ? httpFailure(500, Json(), "  ")
                        : timeoutFailure();
        QTEST(saveFailure(error), "message");
    }
};

#include "runner/test_registry.h"
// Both classes use Q_OBJECT inside a .cpp, so the .moc include at the end has to stay: it brings
// in the meta-object code that lets QTest find their slots.
MARVA_TEST_MAIN(TestDevolucionesLista)
MARVA_TEST_MAIN(TestDevolucionForm)
#include "test_devoluciones_state.moc"
