// The product's own pages without a window: the detail's reply, rows and
// way back; the ledger's stock walked back per branch with its origin and
// destination texts; the adjustment's first branch, checks and request;
// and the product's sales rows with their collect offer.
#include "data/app_error.h"
#include "data/json_cast.h"
#include "models/venta.h"
#include "screens/productos/movimientos_producto_state.h"
#include "screens/productos/ventas_producto_state.h"
#include "screens/productos/ver_producto_state.h"
#include "support/testbed.h"

#include <QtTest>

namespace {

// Flattens one field of the rows into text, in row order, so a whole ledger is compared in one
// check. Numbers go through QString::number, which prints 10.0 as "10", so the expected lists can
// hold short texts.
QStringList column(const QList<Json> &rows, const char *key)
{
    QStringList out;
    for (const Json &row : rows) {
        const Json &value = valueAt(row, key);
        out << (value.is_number() ? QString::number(value.get<double>()) : readString(value));
    }
    return out;
}

} // namespace

// Qt runs the private slots one by one; a slot with a twin ending in _data runs once per row of
// that table, with the row's name in the report. The cases share no members, so a new one can go
// anywhere in the class.
class TestProductoPaginasState : public QObject {
    Q_OBJECT
private slots:
    // --- the ledger -------------------------------------------------------

    void theLedgerWalksEachBranchBackFromItsStock_data()
    {
        // The first two columns hold JSON text that the test body parses; resulting holds the
        // expected stock_resultante of the rows, in the same order as the rows.
        QTest::addColumn<QString>("stocks");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QStringList>("resulting");
        // A row shows the stock left after its own movement, and undoing that movement gives the
        // next older row of the branch, so rows must come newest first. A shows 10, then 10 - 5 =
        // 5 at its exit. B is missing from the stocks, so it shows 0, then 0 - 3 = -3: a negative
        // result is kept, not raised to 0.
        QTest::newRow("a branch without stock starts at 0") << R"([{"sucursal": {"nombre": "A"}, "existencias": 10}])"
                                                            << R"([{"sucursal": "A", "entrada": 5},
                      {"sucursal": "A", "salida": 2}, {"sucursal": "B", "entrada": 3}, {"sucursal": "B", "salida": 1}])"
                                                            << QStringList { "10", "5", "0", "-3" };
        // Each branch keeps its own running figure. A shows 10 and, with its entry of 2 undone, 8;
        // B starts from the text "4" and, with its exit of 1 added back, shows 5. The other
        // branch's rows in between change neither.
        QTest::newRow("two branches interleaved")
            << R"([{"sucursal": {"nombre": "A"}, "existencias": 10}, {"sucursal": {"nombre": "B"}, "existencias": "4"}])"
            << R"([{"sucursal": "A", "entrada": 2}, {"sucursal": "B", "salida": 1}, {"sucursal": "A", "salida": 3},
                  {"sucursal": "B", "entrada": "2.5"}])"
            << QStringList { "10", "4", "8", "5" };
        // A transfer: its exit at the origin and its entry at the destination
        // each move only their own branch.
        QTest::newRow("a transfer between two branches")
            << R"([{"sucursal": {"nombre": "Centro"}, "existencias": 7}, {"sucursal": {"nombre": "Norte"}, "existencias": 3}])"
            << R"([{"sucursal": "Norte", "tipo": "Transferencia entrada", "entrada": 3},
                  {"sucursal": "Centro", "tipo": "Transferencia salida", "salida": 3},
                  {"sucursal": "Centro", "tipo": "Stock inicial", "entrada": 10}])"
            << QStringList { "3", "7", "10" };
        // A blank name falls back to the id, and the number 2 and the text "2" give the same key.
        // The first two rows therefore share one branch: 6, then 6 - 1 = 5. Id 9 has no stock and
        // shows 0. The last row has neither name nor id and meets the stock entry that also has
        // neither, so it shows 1.
        QTest::newRow("keyed by id without a branch name")
            << R"([{"sucursal_id": 2, "sucursal": {"nombre": "  "}, "existencias": 6}, {"existencias": 1}])"
            << R"([{"sucursal": " ", "sucursal_id": "2", "entrada": 1}, {"sucursal": "2", "entrada": 1},
                  {"sucursal_id": 9, "salida": 1}, {"entrada": "abc"}])"
            << QStringList { "6", "5", "0", "1" };
        // The entry "x" is not a record and is passed over without an error; the second A replaces
        // the first instead of adding to it, so the row shows 9 and not 1 or 10.
        QTest::newRow("a later entry of the same branch wins")
            << R"([{"sucursal": {"nombre": "A"}, "existencias": 1}, "x", {"sucursal": {"nombre": "A"}, "existencias": 9}])"
            << R"([{"sucursal": "A", "salida": 2}])" << QStringList { "9" };
    }
    void theLedgerWalksEachBranchBackFromItsStock()
    {
        QFETCH(QString, stocks);
        QFETCH(QString, rows);
        QFETCH(QStringList, resulting);
        // The stocks come first and the ledger rows second; both are JSON arrays, so swapping them
        // would still compile.
        const QList<Json> prepared = movimientos_producto::prepared(j(stocks), j(rows));
        // Comparing whole lists also fails when a row is dropped, added or moved.
        QCOMPARE(column(prepared, "stock_resultante"), resulting);
    }

    // Both texts are worked out from tipo, sucursal and tercero. A missing side becomes a fixed
    // word for the kinds that have one, and "-" otherwise.
    void aMovementNamesItsOriginAndDestination_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("origen");
        QTest::addColumn<QString>("destino");
        // The kind is matched whatever its case: if the capitals were not recognised, this row
        // would be treated like the "other kind" row below and put Centro on the destination side.
        QTest::newRow("transfer out, no party") << R"({"tipo": "TRANSFERENCIA SALIDA", "sucursal": "Centro"})"
                                                << "Centro"
                                                << "-";
        // The mirror of the exit: the ledger's branch is now the destination, and the other party,
        // here the sending branch, is the origin.
        QTest::newRow("transfer in") << R"({"tipo": "Transferencia entrada", "sucursal": "Norte", "tercero": "Centro"})"
                                     << "Centro"
                                     << "Norte";
        QTest::newRow("purchase") << R"({"tipo": "Compra", "sucursal": "Centro"})"
                                  << "Proveedor"
                                  << "Centro";
        // The kind may carry a document number after it, so "Venta #12" still counts as a sale;
        // comparing the whole text would miss it.
        QTest::newRow("sale") << R"({"tipo": "Venta #12", "sucursal": "Centro"})"
                              << "Centro"
                              << "Consumidor final";
        // The party's name is trimmed and replaces the default "Consumidor final"; the origin
        // shows "-" because the row names no branch.
        QTest::newRow("sale to a customer") << R"({"tipo": "venta", "tercero": " Ana "})"
                                            << "-"
                                            << "Ana";
        QTest::newRow("return") << R"({"tipo": "Devolucion"})"
                                << "Cliente"
                                << "-";
        // Damaged stock is treated as a place of its own: goods go from the branch to it here, and
        // come back from it in the next case.
        QTest::newRow("damaged") << R"({"tipo": "Inventario dañado", "sucursal": "Centro"})"
                                 << "Centro"
                                 << "Inventario dañado";
        QTest::newRow("recovered") << R"({"tipo": "Recuperacion inventario", "sucursal": "Centro"})"
                                   << "Inventario dañado"
                                   << "Centro";
        QTest::newRow("initial stock") << R"({"tipo": "Stock inicial"})"
                                       << "Creación"
                                       << "-";
        QTest::newRow("adjustment") << R"({"tipo": "Ajuste entrada", "sucursal": "Centro"})"
                                    << "Ajuste manual"
                                    << "Centro";
        // A kind with no rule of its own reads as goods coming from the party into the branch.
        QTest::newRow("other kind") << R"({"tipo": "Producción", "sucursal": "Centro", "tercero": "Cocina"})"
                                    << "Cocina"
                                    << "Centro";
        // Texts already in the row come before the derived ones, but a blank one counts as
        // missing: "Bodega" stays, while the destination of two spaces is filled in from the sale
        // rule.
        QTest::newRow("its own texts stay") << R"({"tipo": "Venta", "origen": "Bodega", "destino": "  "})"
                                            << "Bodega"
                                            << "Consumidor final";
    }
    void aMovementNamesItsOriginAndDestination()
    {
        QFETCH(QString, row);
        QFETCH(QString, origen);
        QFETCH(QString, destino);
        // No stocks are passed, since the two texts depend on the row alone. One row goes in and
        // one is expected back, which is what front() relies on.
        const QList<Json> prepared = movimientos_producto::prepared(Json::array(), Json::array({ j(row) }));
        QCOMPARE(readString(valueAt(prepared.front(), "origen")), origen);
        QCOMPARE(readString(valueAt(prepared.front(), "destino")), destino);
    }

    void theLedgerReplyAndItsHeader()
    {
        // This reply has no resumen, which is accepted: a missing section is not an error, while
        // one of the wrong shape is, as the loop at the end checks.
        const auto ledger = movimientos_producto::read(j(R"({"producto": {"nombre": "Café", "codigo_barra": "750",
            "existencias": "2.5", "stocks_por_sucursal": [{"sucursal_id": 1}]}, "data": [{"usuario": "  Ana "}]})"));
        QVERIFY(ledger.producto);
        // The stocks sit inside producto in the reply, but read() hands them out beside it, ready
        // to be passed to prepared().
        QCOMPARE(ledger.stocks.size(), size_t(1));
        // The movement count comes from the summary and not from the rows: data holds one row
        // here, yet the header says 0 because there is no resumen. The text "2.5" is read as a
        // number and shown with two decimals.
        QCOMPARE(movimientos_producto::facts(ledger.producto, ledger.resumen),
            QStringList({ "Código: 750", "Stock actual: 2.50", "Stock total: 2.50", "Movimientos: 0" }));
        QCOMPARE(readString(valueAt(movimientos_producto::prepared(ledger.stocks, ledger.rows).front(), "usuario")),
            QStringLiteral("Ana"));
        // Without a product the code line is left out altogether, while both stock lines stay and
        // show a plain 0.
        QCOMPARE(movimientos_producto::facts(std::nullopt, j(R"({"total_movimientos": 4})")),
            QStringList({ "Stock actual: 0", "Stock total: 0", "Movimientos: 4" }));
        // Each reply has one section of the wrong type: a list for the product, a number for the
        // summary, a record for the rows, and a record for the stocks inside the product. Each
        // must end in a PlainError, not in an empty ledger.
        for (const char *bad : { R"({"producto": []})", R"({"resumen": 3})", R"({"data": {}})",
                 R"({"producto": {"stocks_por_sucursal": {}}})" })
            QVERIFY_THROWS_EXCEPTION(PlainError, movimientos_producto::read(j(bad)));
    }

    // --- the adjustment ---------------------------------------------------

    void theAdjustmentStartsOnTheFirstStockBranch()
    {
        using namespace ajuste_producto;
        const Json lookup = j(R"([{"id": 1, "nombre": "Centro"}, {"id": 2, "nombre": "Norte"}])");
        // The product's own stocks come before the lookup: branch 3 is chosen although the lookup
        // does not list it. Only with no stocks does the lookup's first branch, 1, apply, and with
        // both empty there is no choice. The id is returned as text.
        QCOMPARE(firstBranch(j(R"([{"sucursal_id": 3}])"), lookup), std::optional<QString>("3"));
        QCOMPARE(firstBranch(Json::array(), lookup), std::optional<QString>("1"));
        QCOMPARE(firstBranch(Json::array(), Json::array()), std::nullopt);
        // Whole numbers show no decimals and others show two, so 99.9 becomes "99.90"; a missing
        // number leaves the field empty instead of showing 0.
        QCOMPARE(formatInitialNumber(100), QStringLiteral("100"));
        QCOMPARE(formatInitialNumber(99.9), QStringLiteral("99.90"));
        QCOMPARE(formatInitialNumber(std::nullopt), QString());
    }

    void theAdjustmentChecksItsFields_data()
    {
        // The fields are kept as typed text, so a case can hold input that is not a number. The
        // last column lists the names of the fields expected to fail.
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("cantidad");
        QTest::addColumn<QString>("motivo");
        QTest::addColumn<QString>("precio");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("zero") << "entrada"
                              << "0"
                              << "x"
                              << "" << QStringList { "cantidad" };
        QTest::newRow("negative") << "salida"
                                  << "-2"
                                  << "x"
                                  << "" << QStringList { "cantidad" };
        QTest::newRow("empty") << "entrada"
                               << " "
                               << "x"
                               << "" << QStringList { "cantidad" };
        // Only a point is taken as the decimal sign: "2,5" is refused, not read as 2.5 or 25. The
        // last case does the same for a price of "1,000", next to a quantity of "1.5" that passes.
        QTest::newRow("decimal comma") << "entrada"
                                       << "2,5"
                                       << "x"
                                       << "" << QStringList { "cantidad" };
        QTest::newRow("blank reason") << "entrada"
                                      << "1"
                                      << "  "
                                      << "" << QStringList { "motivo" };
        QTest::newRow("negative price on an entry") << "entrada"
                                                    << "1"
                                                    << "x"
                                                    << "-1" << QStringList { "precio" };
        // Zero is a valid price but not a valid quantity, so the two fields need different lower
        // limits.
        QTest::newRow("price of 0 passes") << "entrada"
                                           << "1"
                                           << "x"
                                           << "0" << QStringList {};
        // Prices are checked on entries only. The same "-1" that fails above passes here, because
        // an exit's request leaves the prices out.
        QTest::newRow("negative price on an exit passes") << "salida"
                                                          << "1"
                                                          << "x"
                                                          << "-1" << QStringList {};
        QTest::newRow("unreadable price") << "entrada"
                                          << "1.5"
                                          << "x"
                                          << "1,000" << QStringList { "precio" };
    }
    void theAdjustmentChecksItsFields()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, cantidad);
        QFETCH(QString, motivo);
        QFETCH(QString, precio);
        QFETCH(QStringList, fields);
        ajuste_producto::Form form;
        form.tipo = tipo;
        form.cantidad = cantidad;
        form.motivo = motivo;
        form.precio = precio;
        QStringList failed;
        for (const FieldError &e : ajuste_producto::validate(form))
            failed << e.field;
        // The exact list is compared, so a case also fails when an extra field is reported. The
        // cases with an empty price rely on this to show that the price may be left blank.
        QCOMPARE(failed, fields);
    }

    void anExitSendsNoPrices()
    {
        // The spaces around the quantity and the reason are deliberate: the request has to carry
        // them trimmed, and a detail of spaces alone has to end up empty.
        ajuste_producto::Form form;
        form.tipo = QStringLiteral("salida");
        form.cantidad = QStringLiteral(" 4 ");
        form.motivo = QStringLiteral(" Merma ");
        form.detalle = QStringLiteral("   ");
        form.precio = QStringLiteral("12");
        const auto r = ajuste_producto::request(form, QStringLiteral("2"));
        // The checks below dereference r, so this one must come first; QVERIFY leaves the test
        // when it fails.
        QVERIFY(r);
        QCOMPARE(r->sucursalId, 2);
        QCOMPARE(r->cantidad, 4.0);
        QCOMPARE(r->motivo, QStringLiteral("Merma"));
        QVERIFY(r->detalle.isEmpty());
        // The form does hold a price of "12", but an exit drops it. Switching the same form to an
        // entry brings it back as 12, so the kind decides this and not the text.
        QVERIFY(!r->precio && !r->precioCompra && !r->precioMayorista);
        form.tipo = QStringLiteral("entrada");
        QCOMPARE(ajuste_producto::request(form, QStringLiteral("2"))->precio, std::optional<double>(12));
        // A branch id that is not a number gives no request at all, even though the form itself is
        // valid.
        QVERIFY(!ajuste_producto::request(form, QStringLiteral("dos")));
    }

    // --- the detail -------------------------------------------------------

    void theDetailReadsTheProductBesideItsLists()
    {
        // In this shape the product is nested under producto and its lists stand beside it at the
        // top level.
        const auto inner
            = ver_producto::read(j(R"({"producto": {"nombre": "Café"}, "ingredientes": [{"nombre": "Agua"}],
            "stocks_por_sucursal": [{"existencias": 1}]})"));
        QCOMPARE(readString(valueAt(inner.producto, "nombre")), QStringLiteral("Café"));
        QCOMPARE(inner.ingredientes.size(), size_t(1));
        QCOMPARE(inner.stocks.size(), size_t(1));
        // Without a producto key the reply itself is taken as the product, and the stocks are read
        // from that same record.
        const auto bare = ver_producto::read(j(R"({"nombre": "Té", "stocks_por_sucursal": [{}, {}]})"));
        QCOMPARE(readString(valueAt(bare.producto, "nombre")), QStringLiteral("Té"));
        QCOMPARE(bare.stocks.size(), size_t(2));
        // A producto key of the wrong type is an error and does not fall back to the bare shape;
        // otherwise the page would open on a product with no data.
        QVERIFY_THROWS_EXCEPTION(PlainError, ver_producto::read(j(R"({"producto": 3})")));
        QVERIFY_THROWS_EXCEPTION(PlainError, ver_producto::read(j("[]")));
    }

    void theDetailRows_data()
    {
        QTest::addColumn<QString>("producto");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        // A stock of -1, here as text, stands for unlimited and shows words instead of a number.
        QTest::newRow("unlimited stock") << R"({"tipo": "Estandar", "existencias": "-1"})"
                                         << "Existencias actuales"
                                         << "Sin Stock";
        // The kind comes before the figure: a service shows no stock even when the record says 40.
        QTest::newRow("a service") << R"({"tipo": "Servicio", "existencias": 40})"
                                   << "Existencias actuales"
                                   << "Sin Stock";
        // The symbol comes before the unit's name, which is used when there is no symbol. Numbers
        // take a point for thousands and a comma for decimals, so 1500 reads "1.500,00".
        QTest::newRow("unit symbol") << R"({"existencias": 1500, "unidades": {"simbolo": "kg", "nombre": "Kilo"}})"
                                     << "Existencias actuales"
                                     << "1.500,00 kg";
        QTest::newRow("unit name") << R"({"existencias": 1500, "unidades": {"nombre": "Litro"}})"
                                   << "Existencias actuales"
                                   << "1.500,00 Litro";
        // A symbol that is present but empty still comes before the name: the number stands alone,
        // with no "Litro" and no trailing space.
        QTest::newRow("empty symbol") << R"({"existencias": 1500, "unidades": {"simbolo": "", "nombre": "Litro"}})"
                                      << "Existencias actuales"
                                      << "1.500,00";
        QTest::newRow("price") << R"({"precio": "1234.5"})"
                               << "Precio"
                               << "1.234,50";
        QTest::newRow("no purchase price") << R"({})"
                                           << "Precio compra"
                                           << "0,00";
        // The value is present but empty here. Had it been absent, the test body would have turned
        // it into "-", as it does for a missing brand.
        QTest::newRow("no type") << R"({})"
                                 << "Tipo"
                                 << "";
        // Only a JSON true counts as yes; the number 1 and the text "1" in the next two cases show
        // "No".
        QTest::newRow("points true") << R"({"acumula_puntos": true})"
                                     << "Acumula Puntos"
                                     << "Sí";
        QTest::newRow("points 1") << R"({"acumula_puntos": 1})"
                                  << "Acumula Puntos"
                                  << "No";
        QTest::newRow("points text") << R"({"acumula_puntos": "1"})"
                                     << "Acumula Puntos"
                                     << "No";
        QTest::newRow("brand record") << R"({"marca": {"nombre": "Acme"}})"
                                      << "Marca"
                                      << "Acme";
        // The brand's name is used when the record comes along, and the bare id when only that is
        // known.
        QTest::newRow("brand id") << R"({"marca_id": 3})"
                                  << "Marca"
                                  << "3";
        QTest::newRow("no brand") << R"({})"
                                  << "Marca"
                                  << "-";
        QTest::newRow("supplier") << R"({"proveedores": {"nombre": "Dist"}})"
                                  << "Proveedor"
                                  << "Dist";
    }
    void theDetailRows()
    {
        QFETCH(QString, producto);
        QFETCH(QString, label);
        QFETCH(QString, value);
        QStringList found;
        // Values are gathered from the rows whose label matches and compared as a list of one, so
        // a missing row and a repeated label both fail.
        for (const ver_producto::Fila &fila : ver_producto::filas(j(producto), Json::array())) {
            if (fila.label == label)
                found << fila.value.value_or(QStringLiteral("-"));
        }
        QCOMPARE(found, QStringList { value });
    }

    void theBranchStockAndItsTotal()
    {
        // The total is 10 + 2.5 + 0 = 12.5: text amounts are added as numbers, and the third
        // entry, with no existencias, adds 0. It still counts as a branch, which is why the count
        // is 3.
        const Json stocks = j(R"([{"sucursal": {"nombre": "Centro"}, "existencias": 10, "stock_minimo": 0},
            {"existencias": "2.5", "stock_minimo": "5"}, {"stock_minimo": 2.5}])");
        QStringList rows;
        for (const ver_producto::Fila &fila : ver_producto::filas(Json::object(), stocks))
            rows << fila.label + QStringLiteral("=") + fila.value.value_or(QStringLiteral("-"));
        QVERIFY(rows.contains(QStringLiteral("Stock total=12,50")));
        QVERIFY(rows.contains(QStringLiteral("Sucursales con stock=3")));
        // A minimum of 0 gives no text at all, and an entry without a branch is named "Sucursal".
        // Minimums show one decimal after a point, unlike the amounts above with their two after a
        // comma.
        const auto lines = ver_producto::stockLineas(stocks);
        QCOMPARE(lines[0].sucursal, QStringLiteral("Centro"));
        QVERIFY(!lines[0].minimo);
        QCOMPARE(lines[1].sucursal, QStringLiteral("Sucursal"));
        QCOMPARE(lines[1].minimo, std::optional<QString>("Stock mínimo: 5.0"));
        QCOMPARE(lines[2].minimo, std::optional<QString>("Stock mínimo: 2.5"));
        // The amount formatter gives -1 no special meaning; the "Sin Stock" wording belongs to the
        // stock row alone.
        QCOMPARE(ver_producto::monto(Json(-1)), QStringLiteral("-1,00"));
    }

    void theWayBackToTheList_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("back");
        QTest::newRow("none") << ""
                              << "/productos";
        // The origen value picks the path and is not carried over; of the other two keys only page
        // survives.
        QTest::newRow("global lookup drops the branch") << "origen=consulta-global&page=2&sucursal=3"
                                                        << "/productos/consulta-global?page=2";
        // The link is rebuilt in a fixed order, page, busqueda, sucursal, orden, whatever order
        // the query had. marca holds only an encoded space, so it is dropped, and "é" is encoded
        // again on the way out.
        QTest::newRow("the list's keys in order, blanks left out")
            << "orden=Precio+Asc&busqueda=caf%C3%A9+molido&page=4&marca=%20&sucursal=2"
            << "/productos?page=4&busqueda=caf%C3%A9+molido&sucursal=2&orden=Precio+Asc";
    }
    void theWayBackToTheList()
    {
        QFETCH(QString, query);
        QFETCH(QString, back);
        QUrlQuery q(query);
        // The route gives "+" as a space, as the list reads its link.
        QUrlQuery decoded;
        // QUrlQuery leaves "+" as it is even when fully decoding, so "Precio+Asc" would keep its
        // sign. replace() changes the string in place, hence the copy of the const value.
        for (const auto &[key, value] : q.queryItems(QUrl::FullyDecoded))
            decoded.addQueryItem(key, QString(value).replace(QLatin1Char('+'), QLatin1Char(' ')));
        QCOMPARE(ver_producto::backUri(decoded), back);
    }

    void theLabelCountAndTheCompanyLogo()
    {
        // Input that is not a whole number of at least 1 falls back to one label; "2.5" is not
        // rounded. At the other end the count is capped, so 501 becomes 500.
        for (const char *one : { "0", "-3", "dos", "2.5", "" })
            QCOMPARE(ver_producto::etiquetas(QString::fromUtf8(one)), 1);
        QCOMPARE(ver_producto::etiquetas(QStringLiteral(" 7 ")), 7);
        QCOMPARE(ver_producto::etiquetas(QStringLiteral("501")), 500);
        // The logo is looked up under data as well as under empresa, and an empty name counts as
        // no logo.
        QCOMPARE(ver_producto::logoTicket(j(R"({"data": {"logo_ticket": "logo.png"}})")),
            std::optional<QString>("logo.png"));
        QCOMPARE(ver_producto::logoTicket(j(R"({"empresa": {"logo_ticket": ""}})")), std::nullopt);
        // The photo treats an empty name differently from the logo: a foto key that is present but
        // empty hides imagen, which is used only when foto is missing.
        QCOMPARE(ver_producto::fotoName(j(R"({"foto": "", "imagen": "b.png"})")), QString());
        QCOMPARE(ver_producto::fotoName(j(R"({"imagen": "b.png"})")), QStringLiteral("b.png"));
    }

    void theTransferTakesTheRightAndACountedStock()
    {
        // Both conditions must hold. The first pair changes only the right; the last two cases
        // keep the right and take a product without counted stock, first by its -1 and then by its
        // kind.
        const Json counted = j(R"({"tipo": "Estandar", "existencias": 5})");
        QVERIFY(ver_producto::offersTransfer({ .transferir = true }, counted));
        QVERIFY(!ver_producto::offersTransfer({ .transferir = false }, counted));
        QVERIFY(!ver_producto::offersTransfer({ .transferir = true }, j(R"({"existencias": -1})")));
        QVERIFY(!ver_producto::offersTransfer({ .transferir = true }, j(R"({"tipo": "Servicio"})")));
    }

    // --- the sales ----------------------------------------------------------

    void aSaleOffersCollectingOnlyAnInvoicedCreditBalance_data()
    {
        QTest::addColumn<QString>("sale");
        QTest::addColumn<bool>("cobrable");
        // The one case that passes every condition; the rows below each break a single one of
        // them.
        QTest::newRow("invoiced credit with a balance")
            << R"({"id": 4, "estado": "Facturada", "condicion_pago": "Credito", "saldo_pendiente": 215})" << true;
        QTest::newRow("no balance")
            << R"({"id": 4, "estado": "Facturada", "condicion_pago": "Credito", "saldo_pendiente": 0})" << false;
        QTest::newRow("pending")
            << R"({"id": 4, "estado": "Pendiente", "condicion_pago": "Credito", "saldo_pendiente": 5})" << false;
        // The condition is compared letter by letter, so "Crédito" with its accent does not match
        // "Credito" and gives no offer.
        QTest::newRow("accented condition")
            << R"({"id": 4, "estado": "Facturada", "condicion_pago": "Crédito", "saldo_pendiente": 5})" << false;
        QTest::newRow("no condition") << R"({"id": 4, "estado": "Facturada", "saldo_pendiente": 5})" << false;
    }
    void aSaleOffersCollectingOnlyAnInvoicedCreditBalance()
    {
        QFETCH(QString, sale);
        QFETCH(bool, cobrable);
        // The flag is compared as a JSON boolean, so a text such as "true" in the row would fail.
        QCOMPARE(valueAt(ventas_producto::fila(Venta::fromJson(j(sale))), "cobrable"), Json(cobrable));
    }

    void aSaleRowAsShown()
    {
        // The invoice number is blank on purpose: it counts as missing, so the document reads
        // "Recibo" and the title uses the id, 9.
        const Json row = ventas_producto::fila(Venta::fromJson(j(R"({"id": 9, "numero_factura": "  ",
            "estado": "Facturada", "condicion_pago": "Credito", "saldo_pendiente": 1215.5, "total": 2000,
            "updated_at": "2024-03-05T20:15:00.000000Z", "cliente": {"nombre": "Ana"}})")));
        QCOMPARE(readString(valueAt(row, "documento")), QStringLiteral("Recibo"));
        QCOMPARE(readString(valueAt(row, "titulo")), QStringLiteral("Venta #9 · Recibo"));
        QCOMPARE(readString(valueAt(row, "cliente")), QStringLiteral("Ana"));
        // Money here has a point for decimals and no thousands mark, "L. 1215.50", unlike the
        // product detail, which would write 1.215,50. The collect label repeats the same text.
        QCOMPARE(readString(valueAt(row, "saldo")), QStringLiteral("L. 1215.50"));
        QCOMPARE(readString(valueAt(row, "fecha")), QStringLiteral("2024-03-05 20:15"));
        QCOMPARE(readString(valueAt(row, "cobrar")), QStringLiteral("Cobrar (saldo: L. 1215.50)"));
        QCOMPARE(readString(valueAt(row, "cobro")), QStringLiteral("-"));
        // An empty code leaves its line out instead of showing a label with nothing after it.
        // Likewise, a product without a name is called by its id.
        QCOMPARE(ventas_producto::facts(j(R"({"codigo_barra": ""})"), 12), QStringList({ "Ventas: 12" }));
        QCOMPARE(ventas_producto::nombre(Json::object(), 5), QStringLiteral("Producto #5"));
    }
};

#include "runner/test_registry.h"
// The class is declared in a .cpp file with Q_OBJECT, so the moc output has to be included here,
// after the class is complete.
MARVA_TEST_MAIN(TestProductoPaginasState)
#include "test_producto_paginas_state.moc"
