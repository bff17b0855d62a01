// The product list's rules without a window: filters from the link and the
// branch a user is held to, stock texts and tile states, the actions offered
// per right and per record, the detail link, the page after a deletion, the
// transfer checks and toasts, and the profit sums over several pages.
#include "data/app_error.h"
#include "screens/productos/productos_state.h"
#include "support/testbed.h"

#include <QtTest>

using namespace productos;

// Checks the free functions and small value types of the productos namespace by feeding them JSON,
// query strings and plain values and comparing the results, so no server is involved. Qt Test runs
// each private slot on its own; a slot whose name ends in _data fills a table first, and the slot
// of the same name without the suffix then runs once per row. Columns are looked up by name, so
// the text in addColumn, QFETCH and QTEST has to agree, as does the type. The slots share no
// members, and whatever state a case builds up stays in its local variables.
class TestProductosState : public QObject {
    Q_OBJECT
private slots:
    void startFiltersFromTheLink_data()
    {
        // The first four columns are inputs and the last five are expected results. Values in a
        // row are streamed in column order, so a new column needs a value at the same position in
        // every row.
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<bool>("global");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("sucursal");
        QTest::addColumn<QString>("busqueda");
        QTest::addColumn<QString>("orden");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("held");
        // The plus sign in the link has to come out as a space. QUrlQuery leaves a plus as it is,
        // so linkOf must do that step itself; otherwise the order would read "Precio+Asc" and
        // match no expected text.
        QTest::newRow("admin without branch") << true << "" << false << "page=3&busqueda=cafe&orden=Precio+Asc"
                                              << "all"
                                              << "cafe"
                                              << "Precio Asc" << 3 << false;
        // An unreadable page falls back to 1, and a link without an order gets "Fecha creado
        // Desc".
        QTest::newRow("page not a number") << true << "" << false << "page=abc"
                                           << "all"
                                           << ""
                                           << "Fecha creado Desc" << 1 << false;
        QTest::newRow("admin takes the link's branch") << true << "2" << false << "sucursal=5"
                                                       << "5"
                                                       << ""
                                                       << "Fecha creado Desc" << 1 << false;
        // For a user who is not an administrator the viewer's own branch wins over the link: 9 is
        // asked for, 4 is used.
        QTest::newRow("user held to own branch") << false << "4" << false << "sucursal=9"
                                                 << "4"
                                                 << ""
                                                 << "Fecha creado Desc" << 1 << false;
        // With no branch of their own the user does not get the link's 9 either. The filter stays
        // at "all" and the first load is held, so that a list across branches is not requested
        // before a branch is known.
        QTest::newRow("user without branch waits") << false << "" << false << "sucursal=9"
                                                   << "all"
                                                   << ""
                                                   << "Fecha creado Desc" << 1 << true;
        // The global flag outranks both the user's branch 4 and the link's 9, and nothing is held.
        // The page is still taken from the link.
        QTest::newRow("global ignores every branch") << false << "4" << true << "sucursal=9&page=2"
                                                     << "all"
                                                     << ""
                                                     << "Fecha creado Desc" << 2 << false;
    }
    void startFiltersFromTheLink()
    {
        QFETCH(bool, admin);
        QFETCH(QString, branch);
        QFETCH(bool, global);
        QFETCH(QString, query);
        const Viewer viewer { admin, branch, global };
        const Link link = linkOf(QUrlQuery(query));
        const Filtros f = startFilters(viewer, link);
        QTEST(f.sucursal, "sucursal");
        QTEST(f.busqueda, "busqueda");
        QTEST(f.orden, "orden");
        // The page is read from the link and not from the filters, because startFilters returns
        // only what narrows or orders the list.
        QTEST(link.page, "page");
        QTEST(holdsFirstLoad(viewer), "held");
        // No row's link names a category or brand, so both must start at "all" in every case.
        QCOMPARE(f.categoria, QStringLiteral("all"));
        QCOMPARE(f.marca, QStringLiteral("all"));
    }

    void branchOnceTheLookupsArrive()
    {
        const Json branches = j(R"([{"id": 7, "nombre": "Centro"}, {"id": 8}])");
        // A user without a branch gets the first one in the lookup, here id 7, and the numeric id
        // becomes text because the filter holds text.
        QCOMPARE(branchAfterLookups({ false, QString(), false }, QStringLiteral("all"), branches), QStringLiteral("7"));
        // With an empty lookup there is nothing to pick, so the current filter is returned
        // unchanged.
        QCOMPARE(branchAfterLookups({ false, QString(), false }, QStringLiteral("all"), Json::array()),
            QStringLiteral("all"));
        QCOMPARE(branchAfterLookups({ false, QStringLiteral("4"), false }, QStringLiteral("4"), branches),
            QStringLiteral("4"));
        // An administrator keeps the branch the link chose.
        QCOMPARE(branchAfterLookups({ true, QStringLiteral("2"), false }, QStringLiteral("5"), branches),
            QStringLiteral("5"));
        // The global flag clears even a branch that was already set, so 4 turns back into "all".
        QCOMPARE(branchAfterLookups({ false, QStringLiteral("4"), true }, QStringLiteral("4"), branches),
            QStringLiteral("all"));
    }

    void restaurantActivity()
    {
        // The activity may sit under "empresa", under "data" or at the top level. Surrounding
        // spaces and letter case must not matter.
        QVERIFY(isRestaurante(j(R"({"empresa": {"actividad_economica": "  Restaurante "}})")));
        QVERIFY(isRestaurante(j(R"({"data": {"actividad_economica": "restaurante"}})")));
        QVERIFY(isRestaurante(j(R"({"actividad_economica": "RESTAURANTE"})")));
        QVERIFY(!isRestaurante(j(R"({"empresa": {"actividad_economica": "Comercio"}})")));
        // A reply that is an array has no keys to look up; the answer must be false and not an
        // exception.
        QVERIFY(!isRestaurante(j(R"([1])")));
    }

    void stockTextsAndStates_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<bool>("totals");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<int>("state");
        // The states travel through the table as int, so the enum needs no metatype declaration to
        // be used as column data.
        const int unlimitedS = int(StockState::Unlimited), none = int(StockState::NotCounted),
                  enough = int(StockState::Enough), low = int(StockState::Low);
        // The unlimited flag wins over a stock of 3, and it counts both as the number 1 and, in
        // the next row, as the text "1".
        QTest::newRow("sin limite 1") << R"({"sin_limite": 1, "existencias": 3})" << false << "Sin Límite"
                                      << "Sin Límite" << unlimitedS;
        QTest::newRow("sin limite text") << R"({"sin_limite": "1"})" << false << "Sin Límite"
                                         << "Sin Límite" << unlimitedS;
        // Here the two texts part: the display keeps the raw "-1 u" while the chip says "Sin
        // Stock". A stock of -1 means not counted, which is a different state from low.
        QTest::newRow("minus one") << R"({"existencias": -1, "tipo": "Estandar", "unidades": {"simbolo": "u"}})"
                                   << false << "-1 u"
                                   << "Sin Stock" << none;
        // The type decides before the number does: a service with 50 in stock is still not
        // counted.
        QTest::newRow("service") << R"({"tipo": "Servicio", "existencias": 50})" << false << "Sin Stock"
                                 << "Sin Stock" << none;
        // This row and the next pin the limit: 9.5 is low, while 10, given as text, is already
        // enough.
        QTest::newRow("9.5 is low") << R"({"existencias": 9.5})" << false << "9.5"
                                    << "9.5" << low;
        QTest::newRow("10 is enough") << R"({"existencias": "10"})" << false << "10"
                                      << "10" << enough;
        QTest::newRow("missing is low") << R"({})" << false << "0"
                                        << "0" << low;
        // When a unit has both a symbol and a name the symbol is shown; the name is used only when
        // the symbol is missing, as in the next row. Thousands get a comma.
        QTest::newRow("unit symbol") << R"({"existencias": 1234.5, "unidades": {"simbolo": "kg", "nombre": "Kilo"}})"
                                     << false << "1,234.5 kg"
                                     << "1,234.5 kg" << enough;
        QTest::newRow("unit name") << R"({"existencias": 2, "unidades": {"nombre": "Caja"}})" << false << "2 Caja"
                                   << "2 Caja" << low;
        // With totals on, the branch stocks give 2 + 3 + 0 = 5: the text "3" is read as a number,
        // "x" adds nothing, and the product's own stock of 1 is left out. With totals off only
        // that 1 is shown.
        const char *branches = R"({"existencias": 1, "stocks_por_sucursal": [
            {"existencias": 2, "sucursal": {"nombre": "A"}}, {"existencias": "3"}, {"existencias": "x"}]})";
        QTest::newRow("summed over branches") << branches << true << "5"
                                              << "5" << low;
        QTest::newRow("own stock on one branch") << branches << false << "1"
                                                 << "1" << low;
    }
    void stockTextsAndStates()
    {
        QFETCH(QString, product);
        QFETCH(bool, totals);
        const Json p = Json::parse(product.toStdString());
        QTEST(stockDisplay(p, totals), "display");
        QTEST(stockChip(p, totals), "chip");
        // The state takes no totals argument, so it does not depend on whether the text shows the
        // sum or the product's own stock.
        QTEST(int(stockStateOf(p)), "state");
    }

    void namesSummariesAndCuts()
    {
        // Several branches are summed up as a count, a single one by its name. Without the list
        // the name comes from "sucursales", and a dash stands in when no name is found.
        QCOMPARE(branchSummary(j(R"({"stocks_por_sucursal": [{}, {}, {}]})")), QStringLiteral("3 sucursales"));
        QCOMPARE(branchSummary(j(R"({"stocks_por_sucursal": [{"sucursal": {"nombre": "Norte"}}]})")),
            QStringLiteral("Norte"));
        QCOMPARE(branchSummary(j(R"({"stocks_por_sucursal": [{}]})")), QStringLiteral("-"));
        QCOMPARE(branchSummary(j(R"({"sucursales": {"nombre": "Casa Matriz"}})")), QStringLiteral("Casa Matriz"));
        // The nested brand name is preferred to the flat "marca_nombre", so B wins over C.
        QCOMPARE(brandName(j(R"({"marca": {"nombre": "B"}, "marca_nombre": "C"})")), QStringLiteral("B"));
        QCOMPARE(brandName(j(R"({"marca_nombre": "C"})")), QStringLiteral("C"));
        QCOMPARE(brandName(j(R"({})")), QStringLiteral("-"));
        QCOMPARE(categoryName(j(R"({"categorias": {"nombre": "Bebidas"}})")), QStringLiteral("Bebidas"));
        QCOMPARE(taxName(j(R"({"impuestos": null})")), QStringLiteral("-"));
        const QString name61 = QString(61, QLatin1Char('a'));
        // The ellipsis comes on top of the limit: 61 characters cut at 60 give 60 letters plus the
        // mark. Text within the limit is only trimmed.
        QCOMPARE(limitChars(name61, 60), QString(60, QLatin1Char('a')) + QStringLiteral("…"));
        QCOMPARE(limitChars(name61, 255), name61);
        QCOMPARE(limitChars(QStringLiteral("  x  "), 60), QStringLiteral("x"));
    }

    void actionsPerRightAndRecord_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<bool>("restaurante");
        QTest::addColumn<QString>("offered");
        const QString all = QStringLiteral("Ver Editar Duplicar Eliminar Movimientos Transferir Historial");
        QTest::newRow("standard") << R"({"id": 1, "existencias": 5})" << false << all;
        QTest::newRow("producible in a restaurant")
            << R"({"id": 1, "existencias": 5, "producible": true})" << true
            << "Ver Editar Duplicar Eliminar Movimientos Producir Transferir Historial";
        QTest::newRow("producible 1") << R"({"id": 1, "existencias": 5, "producible": 1})" << true
                                      << "Ver Editar Duplicar Eliminar Movimientos Producir Transferir Historial";
        // The text "1" does not make a product producible, though the number 1 does. This is
        // stricter than the unlimited flag, which accepts both in the stock rows.
        QTest::newRow("producible text 1") << R"({"id": 1, "existencias": 5, "producible": "1"})" << true << all;
        QTest::newRow("producible, no restaurant")
            << R"({"id": 1, "existencias": 5, "producible": true})" << false << all;
        // The rows from here on lose only Transferir, each for a different reason: service,
        // ingredient, stock of -1, unlimited stock.
        QTest::newRow("service") << R"({"id": 1, "tipo": "Servicio"})" << false
                                 << "Ver Editar Duplicar Eliminar Movimientos Historial";
        QTest::newRow("ingredient") << R"({"id": 1, "tipo": "Ingrediente", "existencias": 5})" << false
                                    << "Ver Editar Duplicar Eliminar Movimientos Historial";
        QTest::newRow("minus one") << R"({"id": 1, "existencias": -1})" << false
                                   << "Ver Editar Duplicar Eliminar Movimientos Historial";
        QTest::newRow("unlimited") << R"({"id": 1, "existencias": 5, "sin_limite": true})" << false
                                   << "Ver Editar Duplicar Eliminar Movimientos Historial";
    }
    void actionsPerRightAndRecord()
    {
        QFETCH(QString, product);
        QFETCH(bool, restaurante);
        const Json p = Json::parse(product.toStdString());
        // Rights is filled by position with eight bools, so a reordered field would still compile.
        // The seventh is the restaurant flag and the eighth the global lookup.
        Rights r { true, true, true, true, true, true, restaurante, false };
        QStringList offered;
        // The order of the joined text comes from this list, so the rows prove which actions are
        // offered, not the order in which a menu shows them.
        for (Action a : { Action::Ver, Action::Editar, Action::Duplicar, Action::Eliminar, Action::Movimientos,
                 Action::Producir, Action::Transferir, Action::Historial }) {
            if (shows(a, r, p))
                offered << actionText(a);
        }
        QTEST(offered.join(QLatin1Char(' ')), "offered");
    }

    void actionsFollowEachRight()
    {
        // The product has stock and is producible, and the restaurant flag is on, so only the
        // missing rights can hide an action.
        const Json p = j(R"({"id": 3, "existencias": 5, "producible": true})");
        const Rights none { false, false, false, false, false, false, true, false };
        // Movimientos needs no right of its own.
        QVERIFY(shows(Action::Movimientos, none, p));
        for (Action a : { Action::Ver, Action::Editar, Action::Duplicar, Action::Eliminar, Action::Producir,
                 Action::Transferir, Action::Historial })
            QVERIFY2(!shows(a, none, p), qPrintable(actionText(a)));
        Rights editor = none;
        editor.editar = true;
        // Producir follows the edit right; there is no separate right for it, and editing does not
        // bring deletion along.
        QVERIFY(shows(Action::Producir, editor, p));
        QVERIFY(shows(Action::Editar, editor, p));
        QVERIFY(!shows(Action::Eliminar, editor, p));
        // The global lookup offers nothing on a single product.
        const Rights global { true, true, true, true, true, true, true, true };
        QVERIFY(!shows(Action::Ver, global, p));
        QVERIFY(!shows(Action::Movimientos, global, p));
        // No readable id: nothing can be pressed.
        QVERIFY(!enabled(Action::Duplicar, j(R"({"id": "x"})")));
        // Zero does not count as an id, while an id sent as the text "12" does.
        QVERIFY(!enabled(Action::Transferir, j(R"({"id": 0})")));
        QVERIFY(enabled(Action::Eliminar, j(R"({"id": "12"})")));
    }

    void detailLinkCarriesTheListsPlace()
    {
        Filtros f;
        f.busqueda = QStringLiteral("  cafe molido ");
        f.categoria = QStringLiteral("4");
        f.orden = QStringLiteral("Precio Desc");
        // The search is trimmed and its inner space written as a plus. Branch and brand were not
        // set, so they are left out. The parameter order is part of the expected text.
        QCOMPARE(verProductoUri(7, f, 2, false),
            QStringLiteral("/productos/ver/7?page=2&busqueda=cafe+molido&categoria=4&orden=Precio+Desc"));
        // The same filters are changed step by step, so category 4 and the order carry over. A
        // search of blanks only must vanish from the link.
        f.busqueda = QStringLiteral("   ");
        f.sucursal = QStringLiteral("3");
        f.marca = QStringLiteral("2");
        QCOMPARE(verProductoUri(7, f, 1, false),
            QStringLiteral("/productos/ver/7?page=1&sucursal=3&categoria=4&marca=2&orden=Precio+Desc"));
        // In global mode the branch is dropped even though the filters still hold 3.
        QCOMPARE(verProductoUri(7, f, 1, true),
            QStringLiteral("/productos/ver/7?page=1&categoria=4&marca=2&orden=Precio+Desc"));
        f.busqueda = QStringLiteral("a&b=c");
        // An unescaped & or = in the search would split it into extra parameters when the link is
        // read back.
        QVERIFY(verProductoUri(7, f, 1, true).contains(QStringLiteral("busqueda=a%26b%3Dc")));
    }

    void pageAfterADeletion()
    {
        // The second argument counts the rows before the deletion. Removing the only row of page 3
        // leads to page 2; with four rows the page stays, and page 1 never goes below 1.
        QCOMPARE(pageAfterDelete(3, 1), 2);
        QCOMPARE(pageAfterDelete(3, 4), 3);
        QCOMPARE(pageAfterDelete(1, 1), 1);
    }

    void transferChecksAndToasts()
    {
        // A decimal comma is accepted, and empty text gives no value instead of zero.
        QCOMPARE(parseQuantity(QStringLiteral(" 2,5 ")), std::optional<double>(2.5));
        QVERIFY(!parseQuantity(QStringLiteral("")).has_value());
        const QString pick = QStringLiteral("Selecciona sucursal y cantidad válida (>0)");
        // A missing branch and a zero, negative or missing quantity all give the same message.
        QCOMPARE(transferProblem(std::nullopt, 2, 10), std::optional<QString>(pick));
        QCOMPARE(transferProblem(2, 0, 10), std::optional<QString>(pick));
        QCOMPARE(transferProblem(2, -1, 10), std::optional<QString>(pick));
        QCOMPARE(transferProblem(2, std::nullopt, 10), std::optional<QString>(pick));
        // A whole stock is still written with one decimal, "10.0". Moving exactly the whole stock
        // is allowed, as the check of 10 against 10 shows.
        QCOMPARE(transferProblem(2, 10.01, 10),
            std::optional<QString>(QStringLiteral("Cantidad supera el stock disponible (10.0).")));
        QCOMPARE(transferProblem(2, 3, 2.5),
            std::optional<QString>(QStringLiteral("Cantidad supera el stock disponible (2.5).")));
        QVERIFY(!transferProblem(2, 10, 10).has_value());
        // The remainder is 10 - 6 = 4, low enough to add the third toast; 20 - 6 = 14 is not.
        QCOMPARE(transferDoneToasts(10, 6),
            QStringList({ "Transferencia realizada", "Stock restante en origen: 4", "Stock bajo (restante: 4)" }));
        QCOMPARE(transferDoneToasts(20, 6), QStringList({ "Transferencia realizada", "Stock restante en origen: 14" }));
        QCOMPARE(transferDoneToasts(10, 10).last(), QStringLiteral("Stock bajo (restante: 0)"));
        QCOMPARE(exportFileName(QDate(2025, 3, 5), true), QStringLiteral("Productos_2025-03-05.xlsx"));
        QCOMPARE(exportFileName(QDate(2025, 3, 5), false), QStringLiteral("Productos_2025-03-05.csv"));
    }

    void projectionOverSeveralPages()
    {
        ProyeccionSuma sum;
        // The first page announces three pages, the second only two: the walk ends after it.
        QCOMPARE(sum.add(j(R"({"data": [
                {"precio": 10, "precio_compra": 4, "existencias": 3},
                {"tipo": "Servicio", "precio": 99, "existencias": 5},
                {"precio": 5, "existencias": -1}, {"precio": 5, "existencias": 0}, {"precio": 5},
                "not a product"],
                "meta": {"last_page": 3, "total": 9}})")),
            3);
        // Numbers sent as text count, and unlimited stock does not exclude a product. This page
        // adds 2 units, 2 × 2 = 4 in sales and 3 × 2 = 6 in cost, so a loss is allowed to lower
        // the profit.
        QCOMPARE(sum.add(j(R"({"data": [{"precio": "2", "precio_compra": "3", "existencias": "2", "sin_limite": true}],
                "meta": {"last_page": "2", "total": "8"}})")),
            2);
        const Proyeccion p = sum.result();
        // The product count is the total the latest page announced, 8 in place of 9, not the
        // number of rows added.
        QCOMPARE(p.productos, 8);
        // Only two rows count: 3 + 2 = 5 units. Cost is 4 × 3 + 6 = 18 and sales 10 × 3 + 4 = 34,
        // leaving a profit of 16. Services, stocks of zero or less and entries that are not
        // objects add nothing.
        QCOMPARE(p.unidades, 5.0);
        QCOMPARE(p.totalCompra, 18.0);
        QCOMPARE(p.totalVenta, 34.0);
        QCOMPARE(p.ganancia, 16.0);
        // The margin is profit per unit, 16 / 5 = 3.2, and not a percentage or an average over
        // products.
        QCOMPARE(p.margenPromedio, 16.0 / 5.0);

        ProyeccionSuma one;
        // Without "meta" the reply counts as the only page and the total stays 0, though the sums
        // are still built: (30 - 12) / 3 = 6.
        QCOMPARE(one.add(j(R"({"data": [{"precio": 10, "precio_compra": 4, "existencias": 3}]})")), 1);
        QCOMPARE(one.result().margenPromedio, 6.0);
        QCOMPARE(one.result().productos, 0);

        ProyeccionSuma empty;
        QCOMPARE(empty.add(j(R"({"data": [], "meta": {"last_page": 1, "total": 0}})")), 1);
        // With no units the margin must be 0 and not the result of a division by zero.
        QCOMPARE(empty.result().margenPromedio, 0.0);

        ProyeccionSuma bad;
        // A reply of the wrong shape must raise an AppError; treated as an empty page, it would
        // give sums that look complete but are not.
        QVERIFY_THROWS_EXCEPTION(AppError, bad.add(j(R"({"data": {"id": 1}})")));
        QVERIFY_THROWS_EXCEPTION(AppError, bad.add(j(R"({"data": [], "meta": [1]})")));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestProductosState)
#include "test_productos_state.moc"
