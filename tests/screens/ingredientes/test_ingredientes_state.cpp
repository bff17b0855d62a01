// The ingredient screens' rules without a window: the ledger's stock after
// each movement walked back from each branch, its quantity and date texts;
// the production total and its refusals; the transfer checks and toasts;
// the component rows read from a record and checked before a save; the
// branch settings of a record; the adjustment's stock line and quantity;
// the create form's checks; and the message of a refused edit.
#include "data/app_error.h"
#include "data/json_cast.h"
#include "screens/ingredientes/ingredientes_state.h"
#include "services/ingredientes_service.h"
#include "support/json_text.h"

#include <QtTest>

// QTest::addColumn and QFETCH carry values through QVariant, so the exception pointer has to be a
// metatype before the refused edit rows can hold one. The macro specialises a Qt template and
// therefore stands outside any namespace.
Q_DECLARE_METATYPE(std::exception_ptr)

using namespace ingredientes;

namespace {

// Wraps a failure as the pointer a catch block would give, without throwing. The message stays
// blank unless a row sets it, so whatever text comes out of extractBackendMessage must come from
// the body or the fallback.
std::exception_ptr refused(const Json &body, const QString &message = QString(), int status = 422)
{
    HttpResponseData response;
    response.status = status;
    response.body = body;
    return std::make_exception_ptr(HttpError(HttpErrorKind::BadResponse, QStringLiteral("POST"),
        QStringLiteral("/api/ingredientes/update/3"), message, response));
}

// Runs the walk and renders every stock_resultante through ledgerQty, so the expected lists hold
// display texts: a stock of 7.5 is compared as "7.50" and one of 10 as "10".
QStringList resulting(const Json &stocks, const Json &rows)
{
    QStringList out;
    for (const Json &row : preparedMovimientos(stocks, rows))
        out << ledgerQty(valueAt(row, "stock_resultante"));
    return out;
}

} // namespace

// QtTest runs the private slots as tests, and a slot ending in _data fills the table for the slot
// of the same name. Since the Q_OBJECT class lives in a .cpp, its generated moc file has to be
// included after it.
class TestIngredientesState : public QObject {
    Q_OBJECT
private slots:
    // The << order of each row must follow the addColumn order, and the column names and types
    // must match the QFETCH lines of the test slot.
    void theLedgerWalksEachBranchBackFromItsStock_data()
    {
        QTest::addColumn<QString>("stocks");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QStringList>("expected");
        // Rows come newest first and each shows the stock after its own movement. The first shows
        // 10; undoing its entrada of 5 gives 5 for the second; undoing that salida of 3 gives 8
        // for the third.
        QTest::newRow("one branch, newest first")
            << R"([{"sucursal": {"nombre": "Centro"}, "sucursal_id": 1, "existencias": 10}])"
            << R"([{"sucursal": "Centro", "entrada": 5}, {"sucursal": "Centro", "salida": 3},
                   {"sucursal": "Centro", "entrada": 8}])"
            << QStringList { "10", "5", "8" };
        // Each branch keeps its own running figure whatever rows stand between. Norte goes 4, then
        // 4 - 1 = 3; Centro goes 10, then 10 + 2 = 12.
        QTest::newRow("two branches interleaved")
            << R"([{"sucursal": {"nombre": "Centro"}, "existencias": 10}, {"sucursal": {"nombre": "Norte"}, "existencias": 4}])"
            << R"([{"sucursal": "Norte", "entrada": 1}, {"sucursal": "Centro", "salida": 2},
                   {"sucursal": "Norte", "salida": 6}, {"sucursal": "Centro", "entrada": 12}])"
            << QStringList { "4", "10", "3", "12" };
        // The stock names its branch only by id while the rows give the name:
        // those rows start from 0.
        QTest::newRow("no stock for the key starts at 0")
            << R"([{"sucursal_id": 1, "existencias": 10}])"
            << R"([{"sucursal": "Centro", "entrada": 5}, {"sucursal": "Centro", "salida": 2}])"
            << QStringList { "0", "-5" };
        // The text "3" meets the integer 3 and shows 7.50. The real 3.0 does not meet that key:
        // had it done so, the second row would show 7.5 - 2.5 = 5 and not 0.
        QTest::newRow("ids meet as text")
            << R"([{"sucursal_id": 3, "existencias": "7.5"}])"
            << R"([{"sucursal_id": "3", "entrada": "2.5"}, {"sucursal_id": 3.0, "entrada": 1}])"
            << QStringList { "7.50", "0" };
        // A missing branch and a blank one share a single key, so all three rows form one walk: 6,
        // then 6 - 1 = 5, then 5 + 2 = 7. The text entry among the stocks is skipped.
        QTest::newRow("no branch on either side")
            << R"([{"existencias": 6}, "not an entry"])"
            << R"([{"entrada": 1}, {"salida": 2}, {"sucursal": "  ", "entrada": 3}])" << QStringList { "6", "5", "7" };
        // Branch names are trimmed on both sides before they meet. The text "4" counts, giving 10
        // - 4 = 6, while "2,5" counts 0 and leaves the third row at 6.
        QTest::newRow("quantities as text, a comma counts 0")
            << R"([{"sucursal": {"nombre": " Centro "}, "existencias": 10}])"
            << R"([{"sucursal": "Centro ", "entrada": "4"}, {"sucursal": "Centro", "salida": "2,5"},
                   {"sucursal": "Centro", "salida": "x", "entrada": null}])"
            << QStringList { "10", "6", "6" };
        // Repeated stock entries replace one another and are not added up: the result is 9,
        // neither 1 nor 10.
        QTest::newRow("a later entry of the same key wins")
            << R"([{"sucursal": {"nombre": "Centro"}, "existencias": 1}, {"sucursal": {"nombre": "Centro"}, "existencias": 9}])"
            << R"([{"sucursal": "Centro", "salida": 1}])" << QStringList { "9" };
    }
    void theLedgerWalksEachBranchBackFromItsStock()
    {
        QFETCH(QString, stocks);
        QFETCH(QString, rows);
        QFETCH(QStringList, expected);
        QCOMPARE(resulting(j(stocks.toStdString()), j(rows.toStdString())), expected);
    }

    // Takes a copy before the walk and compares afterwards, because the prepared rows gain a field
    // that must not appear in the caller's reply. It also pins stock_resultante as a number, not a
    // display text.
    void theReplyIsNeverChangedByTheWalk()
    {
        const Json rows = j(R"([{"sucursal": "A", "entrada": 2}])");
        const Json copy = rows;
        const QList<Json> prepared
            = preparedMovimientos(j(R"([{"sucursal": {"nombre": "A"}, "existencias": 5}])"), rows);
        QCOMPARE(rows, copy);
        QCOMPARE(prepared.front()["stock_resultante"].get<double>(), 5.0);
    }

    // Every value goes through both ledgerQty and ledgerDate, since either column may receive any
    // JSON value. Hence a number has a date text and a date has a quantity of 0.
    void ledgerTexts_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("date");
        // Fractions are padded to two decimals in the quantity, while the date text keeps the
        // value as the JSON writes it.
        QTest::newRow("a fraction") << "12.5"
                                    << "12.50"
                                    << "12.5";
        // A whole real loses its decimals only as a quantity; as a date text it stays "7.0", which
        // shows that the two functions format numbers separately.
        QTest::newRow("a whole real") << "7.0"
                                      << "7"
                                      << "7.0";
        QTest::newRow("negative") << "-3"
                                  << "-3"
                                  << "-3";
        QTest::newRow("a third") << "0.3333"
                                 << "0.33"
                                 << "0.3333";
        // The ledger does not take a comma as a decimal mark, unlike parseNum, which reads " 1,5 "
        // as 1.5 for the forms.
        QTest::newRow("comma text") << R"("2,5")"
                                    << "0"
                                    << "2,5";
        QTest::newRow("absent") << "null"
                                << "0"
                                << "-";
        // Blank text is treated like null by both functions, so the date shows a dash and not an
        // empty cell.
        QTest::newRow("blank") << R"("  ")"
                               << "0"
                               << "-";
        // The expected text is six hours behind the UTC instant and on a 12-hour clock: 18:30
        // becomes 12:30 PM.
        QTest::newRow("utc instant") << R"("2024-03-01T18:30:00Z")"
                                     << "0"
                                     << "01/03/2024 12:30 PM";
        // Text that is no date is shown as it came, so nothing the server sent is lost.
        QTest::newRow("not a date") << R"("ayer")"
                                    << "0"
                                    << "ayer";
    }
    void ledgerTexts()
    {
        QFETCH(QString, value);
        QFETCH(QString, qty);
        QFETCH(QString, date);
        const Json v = j(value.toStdString());
        QCOMPARE(ledgerQty(v), qty);
        QCOMPARE(ledgerDate(v), date);
    }

    void productionTotalAndRefusals()
    {
        // Ids and stock arrive as text here on purpose: produccionOf must turn "2" into the
        // integer 2. The unit carries both a symbol and a name, and the symbol wins.
        const Json row
            = j(R"({"ingrediente": {"id": 3, "nombre": "Masa", "unidades": {"simbolo": "kg", "nombre": "Kilo"}},
                               "sucursal_id": "2", "existencias": "10", "cantidad_lote": 2.5})");
        const Produccion p = produccionOf(row);
        QCOMPARE(p.ingredienteId, qint64(3));
        QCOMPARE(p.sucursalId, qint64(2));
        QCOMPARE(p.unidad, QStringLiteral("kg"));
        // The total is batch size times lots, 2.5 * 3 = 7.5.
        QCOMPARE(totalProduccion(p.cantidadLote, parseNum(QStringLiteral("3"))), 7.5);
        QCOMPARE(parseNum(QStringLiteral(" 1,5 ")), 1.5);
        QCOMPARE(produccionDone(p, 3), QStringLiteral("Producción registrada (+7.5 kg)"));
        QCOMPARE(totalProduccion(0, 3), 0.0);
        // A negative number of lots gives 0, not -2.5, so the total never shows a loss.
        QCOMPARE(totalProduccion(2.5, -1), 0.0);

        // Without a unit nothing trails the figure; a unit without symbol shows its name.
        Json plain = row;
        plain["ingrediente"].erase("unidades");
        QCOMPARE(produccionDone(produccionOf(plain), 2), QStringLiteral("Producción registrada (+5)"));
        plain["ingrediente"]["unidades"] = j(R"({"nombre": "Libra"})");
        QCOMPARE(produccionOf(plain).unidad, QStringLiteral("Libra"));

        // One refusal check: the row as JSON, the lots as typed, and the expected message, where
        // an empty message means the production is accepted.
        struct Case {
            const char *row;
            const char *lotes;
            const char *problem;
        };
        // The refusals have an order. The second row lacks a usable branch and also a batch size,
        // yet gets the row message, so ids are checked before the batch size. The third has valid
        // lots and is refused for the missing batch size alone.
        const Case cases[] = {
            { R"({"ingrediente": {"id": 3}, "cantidad_lote": 2})", "1", "Fila inválida (ingrediente/sucursal)." },
            { R"({"ingrediente": {"id": 3}, "sucursal_id": "x"})", "1", "Fila inválida (ingrediente/sucursal)." },
            { R"({"ingrediente_id": 3, "sucursal_id": 1})", "1",
                "Este ingrediente no tiene cantidad por lote configurada para esta sucursal." },
            { R"({"ingrediente_id": 3, "sucursal_id": 1, "cantidad_lote": 2})", "0", "Lotes inválidos (>0)." },
            { R"({"ingrediente_id": 3, "sucursal_id": 1, "cantidad_lote": 2})", "-1", "Lotes inválidos (>0)." },
            { R"({"ingrediente_id": 3, "sucursal_id": 1, "cantidad_lote": 2})", "abc", "Lotes inválidos (>0)." },
            { R"({"ingrediente_id": 3, "sucursal_id": 1, "cantidad_lote": 2})", "", "Lotes inválidos (>0)." },
            { R"({"ingrediente_id": 3, "sucursal_id": 1, "cantidad_lote": 2})", "1,5", "" },
        };
        for (const Case &c : cases) {
            // The typed lots pass through parseNum first, so "1,5" is accepted as 1.5 while "abc"
            // and an empty text end in the same refusal as 0 and -1.
            const auto problem = produccionProblem(produccionOf(j(c.row)), parseNum(QString::fromUtf8(c.lotes)));
            QCOMPARE(problem.value_or(QString()), QString::fromUtf8(c.problem));
        }
    }

    void transferChecksAndToasts_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("destino");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QStringList>("toasts");
        // The rows that reuse this record start from a stock of 12, so the remainder in each toast
        // is 12 minus the typed quantity.
        const QString row = QStringLiteral(R"({"ingrediente": {"id": 5}, "sucursal_id": 1, "existencias": 12})");
        // Moving the whole stock is allowed. 12 - 12 leaves 0, which adds the low stock toast as a
        // third message.
        QTest::newRow("all of it") << row << true << "12"
                                   << ""
                                   << QStringList { "Transferencia realizada", "Stock restante en origen: 0",
                                          "Stock bajo (restante: 0)" };
        // Together with the next row this fixes the low stock limit: a remainder of 5 gives no
        // warning, 4.5 does.
        QTest::newRow("leaves five") << row << true << "7"
                                     << "" << QStringList { "Transferencia realizada", "Stock restante en origen: 5" };
        QTest::newRow("leaves 4.5") << row << true << "7.5"
                                    << ""
                                    << QStringList { "Transferencia realizada", "Stock restante en origen: 4.5",
                                           "Stock bajo (restante: 4.5)" };
        // The limit is inclusive: 12 passes and 12.01 is refused. The message names the available
        // stock.
        QTest::newRow("above the stock") << row << true << "12.01"
                                         << "Cantidad supera el stock disponible (12)." << QStringList();
        // The transfer field takes a comma as a decimal mark: 12 - 2.5 = 9.5.
        QTest::newRow("a comma") << row << true << "2,5"
                                 << "" << QStringList { "Transferencia realizada", "Stock restante en origen: 9.5" };
        // Zero, negative, non-numeric and empty quantities share one message with a missing
        // destination, so the user gets the same text whichever half is wrong.
        for (const char *bad : { "0", "-1", "abc", "" })
            QTest::newRow(bad) << row << true << bad << "Selecciona sucursal y cantidad válida (>0)" << QStringList();
        QTest::newRow("no destination") << row << false << "2"
                                        << "Selecciona sucursal y cantidad válida (>0)" << QStringList();
        // Destination and quantity are valid in this row and the next, so the refusal can only
        // come from the record's own ids.
        QTest::newRow("row without branch") << R"({"ingrediente": {"id": 5}, "existencias": 12})" << true << "2"
                                            << "Fila inválida (ingrediente/sucursal)." << QStringList();
        QTest::newRow("row without ingredient") << R"({"sucursal_id": 1, "existencias": 12})" << true << "2"
                                                << "Fila inválida (ingrediente/sucursal)." << QStringList();
        // The ingredient id may stand directly on the row, even as text, when there is no nested
        // ingrediente object. 3 - 1 leaves 2, which is below the limit.
        QTest::newRow("only ingrediente_id")
            << R"({"ingrediente_id": "5", "sucursal_id": 1, "existencias": 3})" << true << "1"
            << ""
            << QStringList { "Transferencia realizada", "Stock restante en origen: 2", "Stock bajo (restante: 2)" };
    }
    void transferChecksAndToasts()
    {
        QFETCH(QString, row);
        QFETCH(bool, destino);
        QFETCH(QString, typed);
        QFETCH(QString, problem);
        QFETCH(QStringList, toasts);
        const Transferencia t = transferenciaOf(j(row.toStdString()));
        const std::optional<double> cantidad = parseCantidad(typed);
        // The destination is branch 2, different from the origin 1 used in the rows, so no check
        // can trip over equal branches.
        const auto found = transferProblem(t, destino ? std::optional<qint64>(2) : std::nullopt, cantidad);
        QCOMPARE(found.value_or(QString()), problem);
        // The toasts are compared only for accepted transfers. This also guards the dereference of
        // cantidad, which may be empty when the typed text was refused.
        if (!found)
            QCOMPARE(transferDone(t.disponible, *cantidad), toasts);
    }

    void componentRowsReadEveryShape()
    {
        // The id may come from the nested ingrediente, ingrediente_id, id or componente_id, and
        // the quantity from the row or its pivot. Entries without a usable id and entries that are
        // not objects are dropped, so four of the seven remain.
        const Json record = j(R"({"componentes": [
            {"ingrediente": {"id": 4, "nombre": "Harina"}, "cantidad": 2},
            {"ingrediente_id": "7", "cantidad": "1,5"},
            {"id": 9.8, "pivot": {"cantidad": "0.25"}},
            {"componente_id": 11, "cantidad": "x"},
            {"nombre": "sin id", "cantidad": 3},
            {"ingrediente_id": "abc", "cantidad": 1},
            "not an object"
        ]})");
        const QList<Componente> rows = componentesOf(record);
        // QCOMPARE leaves the slot on failure, so the loop below indexes the list only when it
        // really holds four rows.
        QCOMPARE(rows.size(), 4);
        // The real id 9.8 is cut to 9, not rounded to 10. The row with quantity "x" is kept and
        // reads as 0, which leaves its refusal to componentesProblem at save time.
        const qint64 ids[] = { 4, 7, 9, 11 };
        const double qty[] = { 2, 1.5, 0.25, 0 };
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(*rows[i].ingredienteId, ids[i]);
            QCOMPARE(cantidadOf(rows[i]), qty[i]);
        }
        QCOMPARE(componentesOf(j(R"({"componentes": null})")).size(), 0);
    }

    void componentRowsAreCheckedInOrder()
    {
        // Turns "no problem" into an empty text so that accepted and refused lists compare the
        // same way.
        const auto check = [](QList<Componente> rows) { return componentesProblem(rows).value_or(QString()); };
        // An empty list is no problem here: components are not required by this check.
        QCOMPARE(check({}), QString());
        // Row numbers in the messages start at 1, so the second entry is "fila 2".
        QCOMPARE(check({ { 1, Json("2") }, { std::nullopt, Json("1") } }),
            QStringLiteral("Componente sin ingrediente en fila 2"));
        // Blank text, zero and null all count as an invalid quantity and get the same message.
        QCOMPARE(check({ { 1, Json("") } }), QStringLiteral("Cantidad inválida (>0) en fila 1"));
        QCOMPARE(check({ { 1, Json("0") } }), QStringLiteral("Cantidad inválida (>0) en fila 1"));
        QCOMPARE(check({ { 1, Json() } }), QStringLiteral("Cantidad inválida (>0) en fila 1"));
        // Both quantities are valid, one as comma text and one as a number, so the repeated
        // ingredient 1 is the only thing left to refuse. With ids 1 and 2 the same quantities
        // pass.
        QCOMPARE(
            check({ { 1, Json("1,5") }, { 1, Json(2.0) } }), QStringLiteral("Ingrediente duplicado en componentes"));
        QCOMPARE(check({ { 1, Json("1,5") }, { 2, Json(2.0) } }), QString());
    }

    void branchSettingsOfARecord()
    {
        // The entries cover the ways a branch is named: by the nested object when sucursal_id is
        // null, by sucursal_id alone, and by both with different ids, 4 against 9, which separates
        // stockValue from stockValueEdit.
        const Json stocks = j(R"([
            {"sucursal_id": null, "sucursal": {"id": 1}, "stock_minimo": 5, "cantidad_lote": "2,5"},
            {"sucursal_id": 2, "stock_minimo": true},
            {"sucursal_id": 2, "stock_minimo": "3"},
            {"sucursal_id": "4", "sucursal": {"id": 9}, "stock_minimo": "x"}
        ])");
        QCOMPARE(stockValue(stocks, QStringLiteral("1"), "stock_minimo"), std::optional<double>(5));
        QCOMPARE(stockValue(stocks, QStringLiteral("1"), "cantidad_lote"), std::optional<double>(2.5));
        // An entry whose value is neither a number nor text is passed over.
        QCOMPARE(stockValue(stocks, QStringLiteral("2"), "stock_minimo"), std::optional<double>(3));
        // The entry is found under its sucursal_id 4, but "x" is no number, so there is no value.
        QCOMPARE(stockValue(stocks, QStringLiteral("4"), "stock_minimo"), std::nullopt);
        QCOMPARE(stockValue(stocks, QString(), "stock_minimo"), std::nullopt);
        // The first entry has a null sucursal_id, so the answer comes from its nested branch id
        // and is given as text.
        QCOMPARE(primeraSucursal(stocks), std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(primeraSucursal(Json::array()), std::nullopt);
        // The edit form reads the branch object first.
        QCOMPARE(stockValueEdit(stocks, QStringLiteral("9"), "stock_minimo"), std::nullopt);
        QCOMPARE(stockValueEdit(stocks, QStringLiteral("1"), "stock_minimo"), std::optional<double>(5));
        // stockValue finds 3 for this branch in the later entry; the edit form's reading yields
        // nothing, so the two functions are not interchangeable.
        QCOMPARE(stockValueEdit(stocks, QStringLiteral("2"), "stock_minimo"), std::nullopt);
        QCOMPARE(fieldText(stockValue(stocks, QStringLiteral("1"), "stock_minimo")), QStringLiteral("5.0"));
        QCOMPARE(fieldText(std::nullopt), QString());
        QCOMPARE(stocksFiltrados(stocks, QStringLiteral("1")).size(), 1);
        // Two entries carry sucursal_id 2 but no branch object, and the filter keeps neither. An
        // empty branch, below, means no filter and keeps all four.
        QCOMPARE(stocksFiltrados(stocks, QStringLiteral("2")).size(), 0);
        QCOMPARE(stocksFiltrados(stocks, QString()).size(), 4);
    }

    // Fields show whole numbers with a trailing ".0" and small ones in exponent form without
    // padding, "1e-7". On the way back in, a comma is a decimal mark, so "1,234.5" is refused and
    // not read as 1234.5.
    void numberTextAsTheFormsWriteIt()
    {
        QCOMPARE(fieldText(5), QStringLiteral("5.0"));
        QCOMPARE(fieldText(0.25), QStringLiteral("0.25"));
        QCOMPARE(fieldText(1.5), QStringLiteral("1.5"));
        QCOMPARE(fieldText(0), QStringLiteral("0.0"));
        QCOMPARE(fieldText(1e-7), QStringLiteral("1e-7"));
        QCOMPARE(typedQuantity(QStringLiteral("1,5")), std::optional<double>(1.5));
        QCOMPARE(typedQuantity(QStringLiteral("1,234.5")), std::nullopt);
    }

    void simpleOptionsAndTheirLabels()
    {
        // Each record holds its stock in another place: beside a nested ingrediente, in stock, in
        // a list per branch, or in pivot. The record with only an id has no name to show and is
        // left out, so six records give five options.
        const Json reply = j(R"({"data": [
            {"ingrediente": {"id": 1, "nombre": "Harina", "unidades": {"simbolo": "lb"}}, "existencias": 12.5},
            {"id": 2, "nombre": "Sal", "stock": "3"},
            {"id": 3, "nombre": "Azúcar", "unidades": {"nombre": "Libra"},
             "sucursales": [{"sucursal": {"id": 1}, "existencias": 1}, {"sucursal": {"id": 2}, "cantidad": 4}]},
            {"id": 4},
            {"id": 5, "nombre": "Agua", "pivot": {"existencias": 7}},
            {"id": 6, "nombre": "Hielo"}
        ]})");
        // Branch "2" selects the second entry of Azúcar, whose figure stands under cantidad; hence
        // 4 in its label and not the 1 of branch 1.
        const Json options = opcionesSimples(reply, QStringLiteral("2"));
        QCOMPARE(options.size(), size_t(5));
        QStringList labels;
        for (const Json &option : options)
            labels << optionLabel(option);
        QCOMPARE(labels, QStringList({ "Harina | 12.5 lb", "Sal | 3", "Azúcar | 4 Libra", "Agua | 7", "Hielo" }));
        // Stock and unit are each optional in the label: without a stock the unit follows the name
        // directly.
        QCOMPARE(optionLabel(j(R"({"nombre": "Sal", "unidades": {"simbolo": "g"}})")), QStringLiteral("Sal | g"));
        // The search text joins id, name and unit symbol, so an option can be found by any of
        // them. The stock is not part of it.
        QCOMPARE(optionSearch(options[0]), QStringLiteral("1 Harina lb"));
    }

    void theCreateFormChecks()
    {
        CrearValores v;
        v.nombre = QStringLiteral("  ");
        v.existencias = QStringLiteral("-1");
        v.stockMinimo = QStringLiteral("abc");
        FieldErrors errors = fieldProblems(v);
        // All field errors are reported together, keyed by field name, so each can stand beside
        // its input.
        QCOMPARE(errors,
            FieldErrors({ { "nombre", "Ingrese nombre" }, { "existencias", "Cantidad inválida (>=0)" },
                { "stock_minimo", "Umbral inválido (>=0)" } }));
        v.nombre = QStringLiteral("Sal");
        // A blank quantity has its own message, distinct from an invalid one, while a blank
        // stock_minimo is accepted as not set.
        v.existencias = QStringLiteral(" ");
        v.stockMinimo.clear();
        QCOMPARE(fieldProblems(v), FieldErrors({ { "existencias", "Ingrese cantidad" } }));
        v.existencias = QStringLiteral("0");
        QVERIFY(fieldProblems(v).isEmpty());
        // crearProblem reports one problem at a time. With the fields in order it asks for the
        // unit first and, once that is set, for the branch.
        QCOMPARE(crearProblem(v).value_or(QString()), QStringLiteral("Seleccione unidad"));
        v.unidad = QStringLiteral("2");
        QCOMPARE(crearProblem(v).value_or(QString()), QStringLiteral("Seleccione sucursal"));
        v.sucursalStock = QStringLiteral("1");
        QCOMPARE(crearProblem(v), std::nullopt);

        // A composed ingredient checks its own fields only.
        v.tipo = QStringLiteral("Compuesto");
        // A quantity that would be refused for a simple ingredient is put in, and the stock branch
        // is removed below. Neither shows up in the errors, as only the batch size is checked for
        // this type.
        v.existencias = QStringLiteral("-5");
        v.sucursalStock.reset();
        v.cantidadLote = QStringLiteral("-2");
        QCOMPARE(fieldProblems(v), FieldErrors({ { "cantidad_lote", "Cantidad inválida" } }));
        v.cantidadLote = QStringLiteral("10");
        // A batch size is stored for a branch, so giving one makes its own branch necessary.
        QCOMPARE(crearProblem(v).value_or(QString()), QStringLiteral("Seleccione sucursal para cantidad por lote"));
        // The batch size still has no branch at this point, yet the component message comes out,
        // so components are checked before that branch.
        v.componentes = { { std::nullopt, Json() } };
        QCOMPARE(crearProblem(v).value_or(QString()), QStringLiteral("Componente sin ingrediente en fila 1"));
    }

    void theAdjustmentsStockLineAndQuantity()
    {
        // The entries cover a number, numeric text, a missing existencias and padded text.
        const Json entries = j(R"([{"sucursal_id": 1, "existencias": 12.5}, {"sucursal_id": "2", "existencias": "7.0"},
                                   {"sucursal_id": 3}, {"sucursal_id": 4, "existencias": " 1 "}])");
        // No branch chosen gives a dash, while a chosen branch without an entry or without a
        // figure gives "0", as branches 9 and 3 show below.
        QCOMPARE(stockActualTexto(entries, std::nullopt), QStringLiteral("-"));
        QCOMPARE(stockActualTexto(entries, QString()), QStringLiteral("-"));
        QCOMPARE(stockActualTexto(entries, QStringLiteral("1")), QStringLiteral("12.50"));
        QCOMPARE(stockActualTexto(entries, QStringLiteral("2")), QStringLiteral("7"));
        QCOMPARE(stockActualTexto(entries, QStringLiteral("3")), QStringLiteral("0"));
        QCOMPARE(stockActualTexto(entries, QStringLiteral("4")), QStringLiteral("1"));
        QCOMPARE(stockActualTexto(entries, QStringLiteral("9")), QStringLiteral("0"));
        // The adjustment takes only a point as decimal mark: "2,5" is refused here although
        // typedQuantity and the transfer field accept a comma. Surrounding spaces are fine, as "
        // 2.5 " shows.
        for (const char *bad : { "0", "-3", "dos", "2,5", "", "  " })
            QCOMPARE(cantidadAjuste(QString::fromUtf8(bad)), std::nullopt);
        QCOMPARE(cantidadAjuste(QStringLiteral(" 2.5 ")), std::optional<double>(2.5));
    }

    void perBranchValues()
    {
        // The caller supplies the two messages, first for text that is no number, then for a
        // negative one. Blank input is no problem and counts as 0.
        const auto read = [](const char *typed) {
            return perBranchValue(QString::fromUtf8(typed), QStringLiteral("mal"), QStringLiteral("negativo"));
        };
        QCOMPARE(read("").value, 0.0);
        QVERIFY(!read("  ").problem);
        QCOMPARE(read("2,5").value, 2.5);
        QCOMPARE(read("-1").problem.value_or(QString()), QStringLiteral("negativo"));
        QCOMPARE(read("dos").problem.value_or(QString()), QStringLiteral("mal"));
    }

    void theMessageOfARefusedEdit_data()
    {
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<QString>("expected");
        // message takes precedence over the field errors when both are present.
        QTest::newRow("message") << refused(j(R"({"message": "Nombre repetido", "errors": {"nombre": ["x"]}})"))
                                 << "Nombre repetido";
        QTest::newRow("mensaje when message is null")
            << refused(j(R"({"message": null, "mensaje": "Sin permiso"})")) << "Sin permiso";
        QTest::newRow("error") << refused(j(R"({"error": "Fallo"})")) << "Fallo";
        // Blank text does not count as a message. The search then goes through errors, passes over
        // the empty list and takes only the first text of the next one.
        QTest::newRow("blank message goes on to errors")
            << refused(j(R"({"message": " ", "errors": {"nombre": [], "unidad_id": ["Unidad requerida", "otra"]}})"))
            << "Unidad requerida";
        // A field's error may be a bare text instead of a list, and a null is passed over.
        QTest::newRow("errors with a plain value") << refused(j(R"({"errors": {"a": null, "b": "Mal"}})")) << "Mal";
        QTest::newRow("a text body") << refused(Json("Servicio no disponible")) << "Servicio no disponible";
        // With nothing to read in the body, the message held by the HttpError itself is used; when
        // that is blank too, the next row falls back to the caller's text.
        QTest::newRow("a blank body, the error's words")
            << refused(Json(), QStringLiteral("Bad response")) << "Bad response";
        QTest::newRow("nothing at all") << refused(Json()) << "Respaldo";
        // Failures that are not HTTP replies have no body, so their own text is shown, or the
        // fallback when it is blank.
        QTest::newRow("not a request") << std::make_exception_ptr(PlainError(QStringLiteral("Sin red"))) << "Sin red";
        QTest::newRow("blank plain error") << std::make_exception_ptr(PlainError(QString())) << "Respaldo";
    }
    void theMessageOfARefusedEdit()
    {
        QFETCH(std::exception_ptr, failure);
        QFETCH(QString, expected);
        QCOMPARE(extractBackendMessage(failure, QStringLiteral("Respaldo")), expected);
    }

    void rowsOfTheList()
    {
        // A row without the nested ingrediente: the id column shows a dash, yet ingredienteId
        // still finds 4 in ingrediente_id.
        const Json none = j(R"({"existencias": 3, "ingrediente_id": 4})");
        QCOMPARE(idText(none), QStringLiteral("-"));
        QCOMPARE(nombreOf(none), QString());
        QCOMPARE(sucursalNombre(none), QStringLiteral("-"));
        QVERIFY(!enabled(none));
        QCOMPARE(ingredienteId(none), qint64(4));
        const Json row = j(R"({"ingrediente": {"id": 8, "tipo": "Compuesto", "unidades": {"nombre": "Libra"}},
                               "existencias": 1234.5, "sucursal": {"nombre": "Norte"}})");
        // The list groups thousands with a comma and keeps a single decimal, unlike ledgerQty,
        // which pads to two.
        QCOMPARE(existenciasText(row), QStringLiteral("1,234.5"));
        QCOMPARE(existenciasText(none), QStringLiteral("3"));
        QCOMPARE(existenciasText(Json::object()), QStringLiteral("0"));
        QCOMPARE(unidadNombre(row), QStringLiteral("Libra"));
        // Paths are built from the ingredient's id; duplicating opens the create form with that id
        // as a query value.
        QCOMPARE(pathOf(Action::Movimientos, row), QStringLiteral("/ingredientes/8/movimientos"));
        QCOMPARE(pathOf(Action::Duplicar, row), QStringLiteral("/ingredientes/nuevo?duplicar=8"));

        // Starts from no rights and grants one at a time, so each action is tied to the right that
        // reveals it. Viewing reveals the details and the movements only.
        Rights verOnly;
        verOnly.ver = true;
        QVERIFY(shows(Action::Ver, verOnly, row) && shows(Action::Movimientos, verOnly, row));
        QVERIFY(!shows(Action::Editar, verOnly, row) && !shows(Action::Duplicar, verOnly, row));
        QVERIFY(!shows(Action::Producir, verOnly, row) && !shows(Action::Transferir, verOnly, row));
        Rights editar;
        // Producing needs the edit right and a composed ingredient: the same right shows nothing
        // for a row of type "Simple".
        editar.editar = true;
        QVERIFY(shows(Action::Producir, editar, row));
        QVERIFY(!shows(Action::Producir, editar, j(R"({"ingrediente": {"tipo": "Simple"}})")));
        Rights transferir;
        transferir.transferir = true;
        QVERIFY(shows(Action::Transferir, transferir, row));
        // The given branch is used only when the flag is true and a branch exists; otherwise the
        // list starts on "all", even if an id was passed.
        QCOMPARE(startBranch(true, 4), QStringLiteral("4"));
        QCOMPARE(startBranch(true, std::nullopt), QStringLiteral("all"));
        QCOMPARE(startBranch(false, 4), QStringLiteral("all"));
        // The date is written year first with padded month and day, and the flag chooses between
        // the csv and xlsx extensions.
        QCOMPARE(exportFileName(QDate(2025, 3, 5), false), QStringLiteral("Ingredientes_2025-03-05.csv"));
        QCOMPARE(exportFileName(QDate(2025, 3, 5), true), QStringLiteral("Ingredientes_2025-03-05.xlsx"));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestIngredientesState)
#include "test_ingredientes_state.moc"
