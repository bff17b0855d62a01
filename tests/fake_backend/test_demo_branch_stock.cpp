// The demo's stock as each branch holds it: every list or search given a
// branch answers that branch's stock (so that a transfer offers what its
// origin holds), every movement carries its origin and destination, and the
// seeded catalogue names each product once.
#include "demo_http.h"
#include "support/demo_data_sales.h"
#include "support/demo_data_stock.h"
#include "support/demo_stock_moves.h"
#include "support/fake_backend.h"
#include "support/json_text.h"

#include <httplib.h>

#include <QMap>
#include <QStringList>
#include <QTest>

#include <cmath>
#include <map>
#include <string>

namespace {

// The stock a reply gives product `id`: the element of the list at `pointer`
// with that id, or the record there; NaN when it is not there.
double stockOf(const Json &reply, const std::string &pointer, long long id)
{
    // An empty pointer names the whole reply, which suits the searches that answer a bare list,
    // while "/data", "/productos" or "/producto" step inside an object first.
    const Json::json_pointer at(pointer);
    // NaN equals no expected stock, so an absent list, row or field fails the comparison instead
    // of passing for a stock of zero. A null reply from a failed get() ends the same way: it holds
    // no named key, and under the empty pointer it has no elements to walk.
    if (!reply.contains(at))
        return std::nan("");
    const Json &found = reply.at(at);
    if (found.is_object())
        return found.value("existencias", std::nan(""));
    for (const Json &row : found) {
        if (row.value("id", 0LL) == id)
            return row.value("existencias", std::nan(""));
    }
    return std::nan("");
}

// A row's stock summed over its branches, as the list's "Stock total" sums it.
double overBranches(const Json &row)
{
    // A row without "stocks_por_sucursal" sums to 0, and so does a branch entry without
    // "existencias". With 70 at one branch and 10 at the other the result is 80.
    double sum = 0;
    for (const Json &branch : row.value("stocks_por_sucursal", Json::array()))
        sum += branch.value("existencias", 0.0);
    return sum;
}

// Turns a movement into one line of text, so that whole ledgers compare as string lists and a
// mismatch prints readably. Only the kind, the branch and the two ends take part; amounts are not
// compared.
QString shown(const demostock::Moved &row)
{
    return QString::fromStdString(row.tipo + " at " + row.sucursal + ": " + row.origen + " -> " + row.destino);
}

} // namespace

// The inherited demo supplies the backend, the HTTP client and the session token. Qt runs init()
// and cleanup() around each data row as well as each test, so every case starts from untouched
// stock and has to make its own transfers and users.
class TestDemoBranchStock : public QObject, private demohttp::Demo {
    Q_OBJECT

private:
    // The result converts to false when no reply arrived, so callers test it before they read its
    // status. It sends the demo's own token, whichever user a test reads with.
    httplib::Result post(const std::string &path, const Json &body)
    {
        return client->Post(path, demohttp::bearer(token), body.dump(), "application/json");
    }

    // Product 3 ("Jugo de naranja") keeps 70 at the main branch and 10 at the
    // north one, brought there by a transfer: its own branch is the main one.
    bool splitJuice()
    {
        // The main branch starts with 80, so giving 10 away leaves the 70 and 10 that the tests
        // below expect. Running it twice in one demo would shift those figures.
        const auto moved = post("/api/productos/transferir",
            Json {
                { "producto_id", 3 }, { "sucursal_origen_id", 1 }, { "sucursal_destino_id", 2 }, { "cantidad", 10 } });
        return moved && moved->status == 200;
    }

    // `as` is a token, not a login name. A missing reply or a status other than 200 becomes a null
    // Json, which stockOf() reads as NaN; calling value() directly on that null throws, so callers
    // that need a softer failure check its type first.
    Json get(const std::string &path, const std::string &as)
    {
        const auto result = client->Get(path, demohttp::bearer(as));
        return result && result->status == 200 ? demohttp::body(result) : Json();
    }

private slots:
    void init() { QVERIFY(startDemo()); }

    void cleanup() { stopDemo(); }

    void aListGivenABranchAnswersThatBranchsStock_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<double>("stock");
        // The query stops right after "sucursal=", so each row only appends a branch id or "all".
        const QString list = "/api/productos?page=1&categoria=all&orden=Precio%20Asc&sucursal=";
        QTest::newRow("list at the main branch") << "admin" << list + "1"
                                                 << "/data" << 70.0;
        QTest::newRow("list at the north branch") << "admin" << list + "2"
                                                  << "/data" << 10.0;
        // "all" expects 70 and not the 80 held in total: the row shows its own branch's stock, and
        // the total is left to the per-branch breakdown.
        QTest::newRow("list of every branch, at the row's own branch") << "admin" << list + "all"
                                                                       << "/data" << 70.0;
        QTest::newRow("export at the north branch") << "admin"
                                                    << "/api/productos/export?sucursal=2"
                                                    << "/productos" << 10.0;
        QTest::newRow("export of every branch, at the row's own branch") << "admin"
                                                                         << "/api/productos/export"
                                                                         << "/productos" << 70.0;
        // This path names no branch, so the two point of sale rows differ only in who asks: the
        // same request gives 70 to a user of branch 1 and 10 to one of branch 2.
        QTest::newRow("point of sale of a main branch user") << "admin"
                                                             << "/api/productos/productosPOS"
                                                             << "/productos" << 70.0;
        QTest::newRow("point of sale of a north branch user") << "norte"
                                                              << "/api/productos/productosPOS"
                                                              << "/productos" << 10.0;
        // The reply is the list itself, hence the empty pointer.
        QTest::newRow("purchase search at the north branch") << "admin"
                                                             << "/api/compras/productos?sucursal_id=2&q=Jugo"
                                                             << "" << 10.0;
        QTest::newRow("damaged stock search at the main branch") << "admin"
                                                                 << "/api/damaged-stock/productos?sucursal_id=1&q=Jugo"
                                                                 << "" << 70.0;
        // Here the pointer leads to a single record, so stockOf() reads its stock directly and
        // does not look at the id.
        QTest::newRow("the product read alone, at its own branch") << "admin"
                                                                   << "/api/productos/3"
                                                                   << "/producto" << 70.0;
        QTest::newRow("its ledger's header, at its own branch") << "admin"
                                                                << "/api/productos/3/movimientos"
                                                                << "/producto" << 70.0;
    }
    void aListGivenABranchAnswersThatBranchsStock()
    {
        QFETCH(QString, login);
        QFETCH(QString, path);
        QFETCH(QString, pointer);
        QFETCH(double, stock);
        // The north user is the admin's record with another id and branch, so what differs in its
        // answers comes from the branch and not from other fields of the user.
        Json norte = *backend->userRecord("admin");
        norte["id"] = 30;
        norte["sucursal_id"] = 2;
        backend->addUser("norte", "norte123", norte, "demo");
        // The stock has to be split before the read: until then the north branch has no juice to
        // answer with.
        QVERIFY(splitJuice());
        // The user must already be registered when its token is issued. The "admin" rows reuse the
        // token the demo started with.
        const std::string as = login == "norte" ? backend->issueToken("norte") : token;
        QCOMPARE(stockOf(get(path.toStdString(), as), pointer.toStdString(), 3), stock);
    }

    // The row of a branch's list stands for that branch: a transfer from it
    // leaves from there, and its stock is what that branch can give.
    void aTransferFromABranchsRowOffersWhatThatBranchHolds()
    {
        QVERIFY(splitJuice());
        // Reads one branch's list afresh on each call and keys its rows by product id, so the same
        // helper serves before and after the transfers.
        const auto rowAt = [this](int branch) {
            const Json page = get(
                "/api/productos?page=1&categoria=all&orden=Precio%20Asc&sucursal=" + std::to_string(branch), token);
            std::map<long long, Json> rows;
            for (const Json &row : page.value("data", Json::array()))
                rows[row.value("id", 0LL)] = row;
            return rows;
        };
        // The juice is the only product split so far, so the north list must hold exactly that one
        // row. The row is kept in this map and does not change with the later transfers.
        const auto north = rowAt(2);
        // Only what the branch keeps is listed there.
        QCOMPARE(north.size(), size_t(1));
        const Json &row = north.at(3);
        // Product 3 belongs to branch 1, yet in this list its row must carry branch 2, both as id
        // and as name, because a transfer takes its origin from there.
        QCOMPARE(row.at("sucursal_id"), Json(2));
        QCOMPARE(row.at("sucursales").at("nombre"), Json("Sucursal Norte"));
        const double disponible = row.at("existencias").get<double>();
        QCOMPARE(disponible, 10.0);
        // The origin comes from the listed row and not from a constant, so a row naming the wrong
        // branch would send the transfer from the wrong stock.
        const auto transfer = [&](double cantidad) {
            return post("/api/productos/transferir",
                Json { { "producto_id", 3 }, { "sucursal_origen_id", row.at("sucursal_id") },
                    { "sucursal_destino_id", 1 }, { "cantidad", cantidad } });
        };
        // 10.01 is one hundredth more than the north branch holds but far below the main branch's
        // 70, so a refusal shows that the limit is the origin's own stock.
        const auto refused = transfer(disponible + 0.01);
        QVERIFY(refused);
        QCOMPARE(refused->status, 422);
        QCOMPARE(demohttp::body(refused).at("message"), Json("La cantidad supera las existencias disponibles."));
        const auto accepted = transfer(disponible);
        QVERIFY(accepted);
        QCOMPARE(accepted->status, 200);
        // A branch that gave everything still lists the product, now at 0; at(3) would throw if
        // the row were gone. The main branch is back to 70 + 10 = 80.
        QCOMPARE(rowAt(2).at(3).at("existencias").get<double>(), 0.0);
        QCOMPARE(rowAt(1).at(3).at("existencias").get<double>(), 80.0);
    }

    // Without a branch asked for, each row stands for its own branch: its
    // stock is what that branch's ledger holds, and its stock per branch adds
    // up to the ledger's whole, which the list's "Stock total" sums.
    void anUnfilteredRowCarriesItsOwnBranchsStock_data()
    {
        // Each endpoint is asked twice, once with "sucursal=all" and once with no branch at all,
        // since both must mean the same. The list asks for 500 rows a page so that the catalogue
        // is not cut at a shorter page.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("pointer");
        QTest::newRow("the list of every branch")
            << "/api/productos?page=1&per_page=500&categoria=all&orden=Precio%20Asc&sucursal=all"
            << "/data";
        QTest::newRow("the list without a branch") << "/api/productos?page=1&per_page=500"
                                                   << "/data";
        QTest::newRow("the export of every branch") << "/api/productos/export?sucursal=all"
                                                    << "/productos";
        QTest::newRow("the export without a branch") << "/api/productos/export"
                                                     << "/productos";
    }
    void anUnfilteredRowCarriesItsOwnBranchsStock()
    {
        QFETCH(QString, path);
        QFETCH(QString, pointer);
        // init() has already started the small demo, so it is stopped before one with the full
        // catalogue takes its place.
        stopDemo();
        QVERIFY(startDemo(demohttp::seedCatalogue));
        QVERIFY(splitJuice());
        const Json reply = get(path.toStdString(), token);
        const Json::json_pointer at(pointer.toStdString());
        QVERIFY(reply.contains(at));
        const Json &rows = reply.at(at);
        // Without a minimum size, an empty or nearly empty reply would let the loop below pass
        // without checking much.
        QVERIFY(rows.is_array() && rows.size() > 40);
        QStringList wrong;
        int elsewhereToo = 0;
        for (const Json &row : rows) {
            if (row.value("sin_limite", false) || row.value("tipo", "") == "Servicio")
                continue; // keeps no stock
            const long long id = row.value("id", 0LL);
            // The ledger is the independent source here: entries less exits, gathered per branch
            // and in all. An entry of 80, then a transfer of 10 written as an exit at branch 1 and
            // an entry at branch 2, gives 70, 10 and a whole of 80.
            const Json ledger = get("/api/productos/" + std::to_string(id) + "/movimientos", token);
            std::map<long long, double> held;
            double whole = 0;
            for (const Json &move : ledger.value("data", Json::array())) {
                const double moved = move.value("entrada", 0.0) - move.value("salida", 0.0);
                held[move.value("sucursal_id", 0LL)] += moved;
                whole += moved;
            }
            const double perBranch = overBranches(row);
            // Adding doubles leaves tiny residues, so the sum is rounded to hundredths before the
            // exact comparison below. A branch without movements counts as 0, because the map
            // creates its entry on first use.
            const double own = std::round(held[row.value("sucursal_id", 0LL)] * 100) / 100;
            // A row lacking "existencias" yields NaN, which differs from everything and is
            // therefore reported. The totals are compared as whole hundredths for the same
            // rounding reason.
            if (row.value("existencias", std::nan("")) != own || std::round(perBranch * 100) != std::round(whole * 100))
                wrong << QStringLiteral("%1: %2 of %3 at its branch, %4 of %5 in all")
                             .arg(QString::fromStdString(row.value("nombre", "")))
                             .arg(row.value("existencias", std::nan("")))
                             .arg(own)
                             .arg(perBranch)
                             .arg(whole);
            // Counts the rows whose own branch holds less or more than the whole, the only ones
            // where showing the total by mistake would be noticed.
            if (own != std::round(whole * 100) / 100)
                ++elsewhereToo;
        }
        // Mismatches are gathered first, so one run names every wrong product and not just the
        // first.
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        // Some rows hold stock beyond their own branch, so the two figures differ there.
        QVERIFY(elsewhereToo > 0);
    }

    // "Todas las Sucursales", Atún en lata: its row is the north branch's,
    // and a transfer from it can give what the north branch holds, not the
    // total of both branches.
    void aTransferFromAnUnfilteredRowOffersWhatItsBranchHolds()
    {
        stopDemo();
        QVERIFY(startDemo(demohttp::seedCatalogue));
        const auto atun = [this] {
            const Json page = get("/api/productos?page=1&categoria=all&orden=Precio%20Asc&sucursal=all"
                                  "&busqueda=At%C3%BAn%20en%20lata",
                token);
            // The type check keeps a failed request from throwing in value(). No match gives an
            // empty object, whose missing name then fails the first comparison after the call.
            const Json data = page.is_object() ? page.value("data", Json::array()) : Json::array();
            return data.empty() ? Json::object() : data.at(0);
        };
        const Json row = atun();
        QCOMPARE(row.value("nombre", ""), std::string("Atún en lata"));
        QCOMPARE(row.value("sucursal_id", 0LL), 2LL);
        const double disponible = row.value("existencias", 0.0);
        const double total = overBranches(row);
        // The test proves something only if the north branch has stock and another branch has more
        // of the same product; otherwise its own stock and the total would be one figure.
        QVERIFY(disponible > 0 && total > disponible);
        const auto transfer = [&](double cantidad) {
            return post("/api/productos/transferir",
                Json { { "producto_id", row.at("id") }, { "sucursal_origen_id", row.at("sucursal_id") },
                    { "sucursal_destino_id", 1 }, { "cantidad", cantidad } });
        };
        // One hundredth above the branch's stock must be refused even though the product has more
        // elsewhere, and exactly the branch's stock must be accepted.
        const auto refused = transfer(disponible + 0.01);
        QVERIFY(refused);
        QCOMPARE(refused->status, 422);
        const auto accepted = transfer(disponible);
        QVERIFY(accepted);
        QCOMPARE(accepted->status, 200);
        const Json after = atun();
        // The default of -1 keeps a missing row or field from passing for an emptied branch. The
        // sum over branches stays as it was, since a transfer moves stock without creating or
        // losing any.
        QCOMPARE(after.value("existencias", -1.0), 0.0);
        QCOMPARE(overBranches(after), total);
    }

    void everyMovementCarriesItsOriginAndDestination_data()
    {
        QTest::addColumn<bool>("ingredients");
        QTest::newRow("a product's ledger") << false;
        QTest::newRow("the ingredients' ledgers") << true;
    }
    void everyMovementCarriesItsOriginAndDestination()
    {
        QFETCH(bool, ingredients);
        // Both helpers make the movements through the API and return the rows they expect, each
        // with the ledger it belongs in. A step that failed leaves its text in `failed`, which is
        // checked before anything is compared.
        const demostock::Outcome outcome = ingredients ? demostock::moveIngredientsThroughEveryKind(*client, token)
                                                       : demostock::moveAProductThroughEveryKind(*client, token);
        QVERIFY2(outcome.failed.empty(), outcome.failed.c_str());
        QMap<QString, QStringList> expected, listed;
        std::map<std::string, size_t> counts;
        for (const demostock::Moved &row : outcome.rows) {
            expected[QString::fromStdString(row.ledger)] << shown(row);
            // The number of rows expected per ledger decides how many of its newest rows are read
            // back, so movements that were there before stay out of the comparison.
            ++counts[row.ledger];
        }
        for (const auto &[ledger, count] : counts) {
            for (const demostock::Moved &row : demostock::newestRows(*client, token, ledger, count))
                listed[QString::fromStdString(ledger)] << shown(row);
        }
        // The lists compare in order, so a row in the wrong place, a missing row or a wrong end
        // each make the ledgers differ.
        QCOMPARE(listed, expected);
    }

    // One name is one product, and every seeded record that names a product
    // by its id names the product of that id.
    void theCatalogueNamesEachProductOnce()
    {
        stopDemo();
        QVERIFY(startDemo(demohttp::seedCatalogue));
        const Json productos = get("/api/productos/export", token).value("productos", Json::array());
        QVERIFY(productos.size() > 40);
        std::map<long long, std::string> names;
        QMap<QString, QStringList> byName;
        for (const Json &p : productos) {
            const std::string nombre = p.value("nombre", "");
            names[p.value("id", 0LL)] = nombre;
            // Names are trimmed and case-folded, so two that differ only in capitals or outer
            // spaces count as one. The id and price are kept only to tell the duplicates apart in
            // the failure message.
            byName[QString::fromStdString(nombre).trimmed().toCaseFolded()] << QString::number(p.value("id", 0LL))
                    + " at L. " + QString::fromStdString(p.value("precio", Json()).dump());
        }
        for (auto it = byName.cbegin(); it != byName.cend(); ++it)
            QVERIFY2(it.value().size() == 1, qPrintable(it.key() + ": " + it.value().join(", ")));

        QStringList wrong;
        // A sale line may copy its product's name, and the copy must match the catalogue's name
        // for that id. An id not in the catalogue looks up an empty name, so a line that names
        // such a product is reported too; a line without a name is passed over.
        for (const Json &venta : backend->records("ventas")) {
            for (const Json &line : venta.value("detalles", Json::array())) {
                const Json &producto = line.value("producto", Json::object());
                if (producto.contains("nombre") && names[line.value("producto_id", 0LL)] != producto.at("nombre"))
                    wrong << QString::fromStdString(producto.at("nombre").dump());
            }
        }
        // Only records typed "PRODUCTO" are looked up, because `names` holds product ids alone and
        // another type's id could match one by chance.
        for (const Json &record : backend->records("damaged-stock")) {
            if (record.value("item_type", "") == "PRODUCTO"
                && names[record.value("item_id", 0LL)] != record.value("item_nombre", ""))
                wrong << QString::fromStdString(record.value("item_nombre", ""));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(", ")));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestDemoBranchStock)
#include "test_demo_branch_stock.moc"
