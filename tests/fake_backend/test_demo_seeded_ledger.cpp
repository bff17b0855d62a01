// The demo's seeded stock adds up as the backend's would: every product's
// and ingredient's stock in each branch is the sum of its ledger, which
// opens with the stock it was created with before any sale; every purchase
// a ledger row cites is that supplier's purchase of that item to that
// branch; every damaged-stock record took its quantity out of the stock
// when it came in; every invoiced sale took its lines out of its branch's
// stock (a voided one gave them back) and every return brought its own in.
#include "demo_http.h"
#include "support/demo_data_all.h"
#include "support/fake_backend.h"
#include "support/fake_kit.h"

#include <httplib.h>

#include <QStringList>
#include <QTest>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <utility>

using fakekit::field;
using fakekit::idOf;
using fakekit::num;
using fakekit::text;

namespace {

// The four names that let one check run over products and ingredients alike: the resource with the
// items, the resource with their movements, the field by which a movement row cites its item, and
// the start of the path that serves one item's ledger.
struct Ledger {
    const char *items; // "productos"
    const char *movements; // "productos_movimientos"
    const char *key; // "producto_id"
    const char *path; // "/api/productos/"
};

// The two resources of movements are spelled differently, with an underscore for products and a
// hyphen for ingredients, so neither name can be built from the other.
const Ledger products { "productos", "productos_movimientos", "producto_id", "/api/productos/" };
const Ledger ingredients { "ingredientes", "ingredientes-movimientos", "ingrediente_id", "/api/ingredientes/" };

using BranchStock = std::map<long long, double>;

// An item's stock per branch as the seed left it: a product's from its rows
// per branch, an ingredient's from its stock records.
std::map<long long, BranchStock> seededStock(FakeBackend &demo, const Ledger &ledger)
{
    // Quantities are added up per branch, so two rows of one item at the same branch count
    // together instead of the later one replacing the earlier.
    std::map<long long, BranchStock> out;
    // This compares the addresses of the two names, not their letters, so the argument has to be
    // one of the two constants above or a copy of one.
    if (ledger.items == products.items) {
        for (const Json &p : demo.records("productos")) {
            // Unlimited products and services keep no stock to compare. They stay out of the map,
            // and the sum check then asks nothing of them.
            if (fakekit::truthy(field(p, "sin_limite")) || text(field(p, "tipo")) == "Servicio")
                continue;
            // Taking the reference creates the product's entry even when it has no row for any
            // branch, so its ledger still has to come to zero.
            BranchStock &stock = out[idOf(field(p, "id")).value_or(0)];
            for (const Json &row : field(p, "stocks_por_sucursal"))
                stock[idOf(field(row, "sucursal_id")).value_or(0)] += num(field(row, "existencias"));
        }
        return out;
    }
    // Every ingredient gets an empty entry first. One without a stock record would otherwise be
    // missing from the map, and its ledger would go unchecked.
    for (const Json &i : demo.records("ingredientes"))
        out[idOf(field(i, "id")).value_or(0)];
    for (const Json &row : demo.records("ingredientes-stock"))
        out[idOf(field(row, "ingrediente_id")).value_or(0)][idOf(field(row, "sucursal_id")).value_or(0)]
            += num(field(row, "existencias"));
    return out;
}

// The start of a failure text: with the products' ledger, item 36 at branch 2 reads "producto_id
// 36 at branch 2".
QString itemAt(const Ledger &ledger, long long item, long long branch)
{
    return QStringLiteral("%1 %2 at branch %3").arg(QString::fromLatin1(ledger.key)).arg(item).arg(branch);
}

// Names a movement row in a failure text by its type, its document and its time, enough to find it
// in the seed.
QString rowText(const Json &row)
{
    return QString::fromStdString(
        text(field(row, "tipo")) + " " + text(field(row, "documento")) + " of " + text(field(row, "fecha_hora")));
}

} // namespace

// Each test runs against a freshly started demo. The checks read the records straight from the
// backend and go through the HTTP client only where the served answer is itself what is tested, so
// a request cannot alter the rows before they are added up.
class TestDemoSeededLedger : public QObject, private demohttp::Demo {
    Q_OBJECT

private:
    // The earliest date of any seeded sale, found anew by init() for each test. It is compared as
    // text, which follows time only while the seed writes its dates year first and in one format.
    std::string firstSale;

    Json movements(const Ledger &ledger) { return backend->records(ledger.movements); }

private slots:
    // The data the demo backend serves.
    void init()
    {
        QVERIFY(startDemo(addDemoData));
        firstSale.clear();
        for (const Json &venta : backend->records("ventas")) {
            // A sale without a date is passed over, since an empty text sorts before every date
            // and would be taken for the earliest.
            const std::string fecha = text(field(venta, "fecha"));
            if (!fecha.empty() && (firstSale.empty() || fecha < firstSale))
                firstSale = fecha;
        }
        // With no date found, each ledger row would compare as not before the sales, and the
        // failures would point at the rows instead of at the missing sales.
        QVERIFY(!firstSale.empty());
    }

    void cleanup() { stopDemo(); }

    void everySeededStockIsTheSumOfItsLedger_data()
    {
        QTest::addColumn<bool>("ofIngredients");
        QTest::newRow("products") << false;
        QTest::newRow("ingredients") << true;
    }
    // Replays the ledger row by row into a running sum per item and branch, then compares the end
    // of each sum with the seeded stock and with the item's own total. Only after that does it ask
    // the server for the same ledgers, to see that reading them writes nothing.
    void everySeededStockIsTheSumOfItsLedger()
    {
        QFETCH(bool, ofIngredients);
        const Ledger &ledger = ofIngredients ? ingredients : products;
        const std::map<long long, BranchStock> seeded = seededStock(*backend, ledger);
        // A floor on the number of items, so that a seed that came up empty or short fails here
        // instead of passing because there was nothing to compare.
        QVERIFY(seeded.size() > (ofIngredients ? 5u : 40u));

        // Straight from the seed, before any request could open a ledger.
        std::map<long long, BranchStock> sums, lowest;
        // The time of the item's latest row so far, over all its branches. An item with no entry
        // yet is at its first row, so the entry may be set only after the checks that ask for it.
        std::map<long long, std::string> last;
        std::map<long long, size_t> rows;
        QStringList wrong;
        for (const Json &row : movements(ledger)) {
            const long long item = idOf(field(row, ledger.key)).value_or(0);
            const long long branch = idOf(field(row, "sucursal_id")).value_or(0);
            const std::string at = text(field(row, "fecha_hora"));
            if (!last.count(item) && at >= firstSale)
                wrong << itemAt(ledger, item, branch) + ": its first row " + rowText(row) + " is not before the sales";
            // The rows have to be stored oldest first for the running sum to mean anything. Two
            // rows of the same time are accepted.
            if (last.count(item) && at < last[item])
                wrong << itemAt(ledger, item, branch) + ": " + rowText(row) + " is older than the row before it";
            // This holds for every opening row, also one that is not the item's first, such as the
            // opening of a second branch.
            if (text(field(row, "tipo")) == "Stock inicial" && at >= firstSale)
                wrong << itemAt(ledger, item, branch) + ": an opening dated " + QString::fromStdString(at);
            last[item] = at;
            ++rows[item];
            double &sum = sums[item][branch];
            // Rounding after each row keeps the errors of binary fractions from piling up, so the
            // sum can be compared exactly further down: 0.1 and 0.2 add up to slightly more than
            // 0.3 before it.
            sum = fakekit::round2(sum + num(field(row, "entrada")) - num(field(row, "salida")));
            // The lowest value starts at 0, so it drops below 0 only if the branch was short at
            // some moment, even when later rows make up for it. Rows of +5, -8 and +10 give sums
            // of 5, -3 and 7: the end looks right, but the lowest is -3.
            lowest[item][branch] = std::min(lowest[item][branch], sum);
        }
        for (const auto &[item, stock] : seeded) {
            // The branches to check are those with a stock and those with ledger rows together.
            // The insertion leaves entries that exist as they are, and only the branch ids of this
            // map are used below.
            BranchStock every = stock;
            every.insert(sums[item].begin(), sums[item].end());
            double total = 0;
            for (const auto &[branch, quantity] : every) {
                total += stock.count(branch) ? stock.at(branch) : 0.0;
                const double sum = sums[item].count(branch) ? sums[item].at(branch) : 0.0;
                // A branch with a seeded stock must match its ledger exactly. One that has rows
                // but no stock must have a ledger that comes to zero.
                if (stock.count(branch) ? stock.at(branch) != sum : sum != 0)
                    wrong << itemAt(ledger, item, branch)
                            + QStringLiteral(": stock %1, ledger %2")
                                  .arg(stock.count(branch) ? stock.at(branch) : 0)
                                  .arg(sum);
                if (lowest[item][branch] < 0)
                    wrong << itemAt(ledger, item, branch)
                            + QStringLiteral(": the ledger goes down to %1").arg(lowest[item][branch]);
            }
            const Json *record = nullptr;
            // The list is held in a local because the pointer to the found record points into it
            // and is used after the loop.
            const Json items = backend->records(ledger.items);
            for (const Json &r : items) {
                if (idOf(field(r, "id")) == item)
                    record = &r;
            }
            // The item's own total must be the sum over its branches, rounded here because adding
            // the branches can bring back a binary error. An item without a record is reported
            // with a total of -1.
            if (!record || num(field(*record, "existencias")) != fakekit::round2(total))
                wrong << QStringLiteral("%1 %2: a total of %3 for its branches' %4")
                             .arg(QString::fromLatin1(ledger.key))
                             .arg(item)
                             .arg(record ? num(field(*record, "existencias")) : -1)
                             .arg(total);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n"))));

        // Reading a ledger adds no opening to close a gap: it lists the seeded rows.
        for (const auto &[item, stock] : seeded) {
            const auto reply
                = client->Get(ledger.path + std::to_string(item) + "/movimientos", demohttp::bearer(token));
            QVERIFY(reply && reply->status == 200);
            // An item without any row gets a count of 0 here, so its answer has to be an empty
            // list.
            QCOMPARE(demohttp::body(reply).value("data", Json::array()).size(), rows[item]);
        }
        // Counted after the requests above, so a row that any of them had written to the backend
        // would show as a surplus over the rows replayed from the seed.
        QCOMPARE(movements(ledger).size(), [&] {
            size_t all = 0;
            for (const auto &[item, count] : rows)
                all += count;
            return all;
        }());
    }

    // Purchase #1 is Café Montaña's; the flour came in with purchase #2.
    void everyPurchaseALedgerRowCitesIsThatSuppliersPurchaseOfThatItem()
    {
        // Purchases and suppliers are indexed by id first, so that each ledger row can be followed
        // to its purchase and from there to the supplier's name.
        std::map<long long, Json> compras;
        for (const Json &compra : backend->records("compras"))
            compras[idOf(field(compra, "id")).value_or(0)] = compra;
        std::map<long long, std::string> proveedores;
        for (const Json &p : backend->records("proveedores"))
            proveedores[idOf(field(p, "id")).value_or(0)] = text(field(p, "nombre"));

        QStringList wrong;
        std::map<std::pair<std::string, long long>, int> cited; // (item key, purchase) -> rows
        int rows = 0;
        for (const Ledger *ledger : { &products, &ingredients }) {
            for (const Json &row : movements(*ledger)) {
                const std::string documento = text(field(row, "documento"));
                const std::string tipo = text(field(row, "tipo"));
                // Either sign is enough to pick a row: a document that cites a purchase or a type
                // that starts with the word. A row that has only one of the two is therefore still
                // held to all the checks below.
                if (documento.rfind("Compra #", 0) != 0 && tipo.rfind("Compra", 0) != 0)
                    continue;
                ++rows;
                const QString shown = QString::fromLatin1(ledger->key) + " "
                    + QString::number(idOf(field(row, ledger->key)).value_or(0)) + ": " + rowText(row);
                // "Compra #" is eight characters long, so "Compra #12" leaves "12", read as "012".
                // The minimum keeps substr from throwing on a shorter text, and the leading zero
                // gives stoll a digit when nothing or no number follows; the id is then 0.
                const long long id = std::stoll("0" + documento.substr(std::min(documento.size(), size_t(8))));
                if (!compras.count(id)) {
                    wrong << shown + " cites no purchase of the list";
                    continue;
                }
                const Json &compra = compras[id];
                const std::string proveedor = proveedores[idOf(field(compra, "proveedor_id")).value_or(0)];
                // Only the plain type brings goods in. Any other row that got this far is taken as
                // the void of a purchase, with the supplier at its destination and the quantity in
                // its outgoing column.
                const bool enters = tipo == "Compra";
                if (text(field(row, enters ? "origen" : "destino")) != proveedor
                    || text(field(row, "tercero")) != proveedor)
                    wrong << shown + " names another supplier than its purchase's " + QString::fromStdString(proveedor);
                if (idOf(field(row, "sucursal_id")) != idOf(field(compra, "sucursal_id")))
                    wrong << shown + " is at another branch than its purchase";
                if (!enters && text(field(compra, "estado")) != "Anulada")
                    wrong << shown + " voids a standing purchase";
                // A purchase may hold the same item on several lines while the ledger has one row
                // for it: lines of 3 and 2 need a row that moves 5. A sum of 0 means that the
                // purchase does not hold the item.
                double bought = 0;
                for (const Json &line : field(compra, "detalle")) {
                    if (idOf(field(line, ledger->key)) == idOf(field(row, ledger->key)))
                        bought += num(field(line, "cantidad"));
                }
                if (bought == 0 || num(field(row, enters ? "entrada" : "salida")) != bought)
                    wrong << shown + QStringLiteral(" moves what its purchase does not hold (%1 of it)").arg(bought);
                cited[{ ledger->key, id }] += enters ? 1 : -1;
            }
        }
        // And every purchase's lines came into the stock, and left it with its void.
        for (const auto &[id, compra] : compras) {
            for (const Json &line : field(compra, "detalle")) {
                // A purchase line is for a product or for an ingredient, and which of the two id
                // fields it has decides the ledger to look in.
                const char *key = line.contains("producto_id") ? products.key : ingredients.key;
                if (!cited.count({ key, id }))
                    wrong << QStringLiteral("Compra #%1's %2 %3 is in no ledger")
                                 .arg(id)
                                 .arg(QString::fromLatin1(key))
                                 .arg(idOf(field(line, key)).value_or(0));
            }
        }
        // Without a floor the test would pass on a ledger in which no row cites a purchase.
        QVERIFY(rows >= 5);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n"))));
    }

    // Splits the ledger rows of each record's item and branch into those that cite the record and
    // the rest. The first must tell its intake and recovery, and the second give the stock that
    // the branch would have without it.
    void everyDamagedRecordTookItsQuantityOutOfTheStock()
    {
        const Json records = backend->records("damaged-stock");
        QVERIFY(records.size() >= 10);
        QStringList wrong;
        int pending = 0;
        for (const Json &record : records) {
            const bool ingrediente = text(field(record, "item_type")) == "INGREDIENTE";
            // The record's type picks the ledger, since an item id alone does not tell a product
            // from an ingredient.
            const Ledger &ledger = ingrediente ? ingredients : products;
            const long long id = idOf(field(record, "id")).value_or(0);
            const long long item = idOf(field(record, "item_id")).value_or(0);
            const long long branch = idOf(field(record, "sucursal_id")).value_or(0);
            const double cantidad = num(field(record, "cantidad"));
            const std::string resultado = text(field(record, "resultado"));
            std::map<std::string, Json> moved; // tipo -> row
            // The net of all rows at this item and branch that do not cite this record, those of
            // other damaged records included.
            double others = 0;
            for (const Json &row : movements(ledger)) {
                if (idOf(field(row, ledger.key)) != item || idOf(field(row, "sucursal_id")) != branch)
                    continue;
                if (text(field(row, "documento")) == "Inventario dañado #" + std::to_string(id))
                    moved[text(field(row, "tipo"))] = row;
                else
                    others += num(field(row, "entrada")) - num(field(row, "salida"));
            }
            const QString shown = QStringLiteral("#%1 (%2 %3 of %4)")
                                      .arg(id)
                                      .arg(cantidad)
                                      .arg(QString::fromStdString(resultado))
                                      .arg(QString::fromStdString(text(field(record, "item_nombre"))));
            const bool recovered = resultado == "RECUPERADO";
            // A recovered record has its intake and its recovery, and one with any other result
            // only its intake. The count has to come before the lookups below, because asking the
            // map for a missing type adds an empty entry.
            if (moved.size() != (recovered ? 2u : 1u))
                wrong << shown + QStringLiteral(": %1 rows").arg(moved.size());
            const Json &intake = moved["Ingreso a cuarentena"];
            if (num(field(intake, "salida")) != cantidad || idOf(field(intake, "referencia_id")) != id
                || text(field(intake, "destino")) != "Inventario dañado"
                || text(field(intake, "fecha_hora")) != text(field(record, "created_at")))
                wrong << shown + ": no intake of its quantity at its intake's time, to the quarantine";
            if (recovered && num(field(moved["Recuperado de cuarentena"], "entrada")) != cantidad)
                wrong << shown + ": its recovery does not bring its quantity back";
            // Only a record that still waits is checked against what the branch offers.
            if (resultado != "PENDIENTE")
                continue;
            // What the branch offers leaves out what waits in the quarantine.
            ++pending;
            const std::string search = std::string("/api/damaged-stock/") + (ingrediente ? "ingredientes" : "productos")
                + "?sucursal_id=" + std::to_string(branch);
            const auto reply = client->Get(search, demohttp::bearer(token));
            QVERIFY(reply && reply->status == 200);
            // An item that is missing from the answer stays at -1, which the failure text then
            // tells apart from one offered with a stock of 0.
            double offered = -1;
            for (const Json &found : demohttp::body(reply)) {
                if (idOf(field(found, "id")) == item)
                    offered = num(field(found, "existencias"));
            }
            if (offered != fakekit::round2(others - cantidad))
                wrong << shown + QStringLiteral(": the branch offers %1 of %2 before it").arg(offered).arg(others);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n"))));
        // The exact number of waiting records in the seed. It also proves that the check of the
        // offered stock ran, and it has to change along with the seed.
        QCOMPARE(pending, 5);
    }

    // Each invoice took its lines out of its branch's stock at its own time,
    // as invoicing it does, and a voided invoice gave them back; a sale never
    // invoiced (pending, a layaway, annulled before its invoice) moved
    // nothing. Each return brought its lines back, an annulled one with its
    // void. No other row cites a sale or a return.
    void everySeededSaleAndReturnWroteItsRows()
    {
        // (tipo, document id, product) -> what the row must read.
        struct Expected {
            long long branch = 0;
            double quantity = 0; // entering the branch when above 0
            // The field destino holds the other party of the movement, whichever way it goes. For
            // a row that enters the branch it is compared with the row's origin.
            std::string at, documento, destino, usuario;
        };
        std::map<std::tuple<std::string, long long, long long>, Expected> expected;
        // Which products keep a stock at all, by the same rule as seededStock(). Lines of the
        // others are expected to write no row.
        std::map<long long, bool> tracked;
        for (const Json &p : backend->records("productos"))
            tracked[idOf(field(p, "id")).value_or(0)]
                = !fakekit::truthy(field(p, "sin_limite")) && text(field(p, "tipo")) != "Servicio";
        // Adds one document line to the row expected for its type, document and product. The sign
        // gives the direction: -1 takes the quantity out of the branch and +1 brings it in.
        const auto expect = [&](const char *tipo, long long document, const Json &line, int sign, long long branch,
                                const std::string &at, const std::string &documento, const std::string &other,
                                const std::string &usuario) {
            const long long product = idOf(field(line, "producto_id")).value_or(0);
            // A shipping charge is a line of the sale but moves no goods. A product id that is not
            // in the list reads as untracked and is left out too.
            if (!tracked[product] || fakekit::truthy(field(line, "es_envio")))
                return;
            Expected &row = expected[{ tipo, document, product }];
            row.branch = branch;
            // Lines of one product in one document add up to a single row, so two sale lines of 2
            // and 3 expect one row of -5. The other fields are the same for both lines and are
            // simply set again.
            row.quantity += sign * num(field(line, "cantidad"));
            row.at = at;
            row.documento = documento;
            row.destino = other;
            row.usuario = usuario;
        };
        int invoiced = 0, voided = 0, untouched = 0;
        for (const Json &sale : backend->records("ventas")) {
            const std::string estado = text(field(sale, "estado"));
            const std::string numero = text(field(sale, "numero_factura"));
            // An annulled sale counts as invoiced only if it has an invoice number. Without one it
            // was annulled before it could take anything out of the stock.
            const bool wasInvoiced = estado == "Facturada" || (estado == "Anulada" && !numero.empty());
            if (!wasInvoiced) {
                ++untouched;
                continue;
            }
            estado == "Facturada" ? ++invoiced : ++voided;
            const long long id = idOf(field(sale, "id")).value_or(0);
            const long long branch = idOf(field(sale, "sucursal_id")).value_or(0);
            // The document's type followed by its number. An invoiced sale without a number is
            // cited by its id instead, so sale 7 ends in "#7".
            const std::string documento
                = text(field(sale, "tipo_documento")) + " " + (numero.empty() ? "#" + std::to_string(id) : numero);
            const std::string cliente = text(field(field(sale, "cliente"), "nombre"));
            const std::string usuario = text(field(field(sale, "usuario"), "name"));
            for (const Json &line : field(sale, "detalles")) {
                expect("Venta", id, line, -1, branch, text(field(sale, "fecha")), documento,
                    cliente.empty() ? "Consumidor final" : cliente, usuario);
                // A voided sale expects two rows: the original one at the sale's date and an
                // opposite one at the time of its last update. Its first row is not removed.
                if (estado == "Anulada")
                    expect("Venta anulada", id, line, +1, branch, text(field(sale, "updated_at")), documento,
                        cliente.empty() ? "Consumidor final" : cliente, usuario);
            }
        }
        // Over both branches, with and without a customer, and voided ones.
        QVERIFY(invoiced > 60);
        QVERIFY(voided >= 4);
        QVERIFY(untouched >= 10);
        std::map<long long, std::string> clientes;
        for (const Json &c : backend->records("clientes"))
            clientes[idOf(field(c, "id")).value_or(0)] = text(field(c, "nombre"));
        int returns = 0;
        for (const Json &record : backend->records("devoluciones")) {
            ++returns;
            const long long id = idOf(field(record, "id")).value_or(0);
            const long long branch = idOf(field(record, "sucursal_id")).value_or(0);
            const std::string cliente = clientes[idOf(field(record, "cliente_id")).value_or(0)];
            const std::string documento = "Devolución #" + std::to_string(id);
            for (const Json &line : field(record, "detalle")) {
                expect("Devolución", id, line, +1, branch, text(field(record, "created_at")), documento, cliente,
                    "Ana Martínez");
                // Annulling a return takes the goods out of the branch again, so its sign is the
                // opposite of the return's.
                if (text(field(record, "estado")) == "Anulada")
                    expect("Devolución anulada", id, line, -1, branch, text(field(record, "updated_at")), documento,
                        cliente, "Ana Martínez");
            }
        }
        QCOMPARE(returns, 2);

        QStringList wrong;
        std::map<std::tuple<std::string, long long, long long>, int> seen;
        for (const Json &row : movements(products)) {
            const std::string tipo = text(field(row, "tipo"));
            // The prefixes match the voids too, because "Venta anulada" and "Devolución anulada"
            // begin with the same words.
            if (tipo.rfind("Venta", 0) != 0 && tipo.rfind("Devolución", 0) != 0)
                continue;
            const long long document = idOf(field(row, "referencia_id")).value_or(0);
            const long long product = idOf(field(row, "producto_id")).value_or(0);
            // Built from the same three parts as the keys of the expected rows. The type belongs
            // in it because a sale and its void share document and product.
            const auto key = std::make_tuple(tipo, document, product);
            const QString shown = QStringLiteral("producto_id %1: ").arg(product) + rowText(row);
            const auto found = expected.find(key);
            if (found == expected.end()) {
                wrong << shown + " cites no sale or return that moved it";
                continue;
            }
            // The lines of one product are merged into one expected row, so a second row with the
            // same key would move the stock twice.
            if (++seen[key] > 1)
                wrong << shown + " again";
            const Expected &want = found->second;
            const bool enters = want.quantity > 0;
            const std::string branchName = text(field(row, "sucursal"));
            if (idOf(field(row, "sucursal_id")) != want.branch)
                wrong << shown
                        + QStringLiteral(" is at branch %1, not %2")
                              .arg(idOf(field(row, "sucursal_id")).value_or(0))
                              .arg(want.branch);
            if (num(field(row, "entrada")) - num(field(row, "salida")) != want.quantity)
                wrong << shown
                        + QStringLiteral(" moves %1 of %2")
                              .arg(num(field(row, "entrada")) - num(field(row, "salida")))
                              .arg(want.quantity);
            if (text(field(row, "fecha_hora")) != want.at)
                wrong << shown + " is not at " + QString::fromStdString(want.at);
            if (text(field(row, "documento")) != want.documento)
                wrong << shown + " does not cite " + QString::fromStdString(want.documento);
            // Goods that enter have the branch as destination and the other party as origin, and
            // goods that leave the reverse. The branch is compared by the name the row itself
            // gives.
            if (text(field(row, enters ? "destino" : "origen")) != branchName
                || text(field(row, enters ? "origen" : "destino")) != want.destino)
                wrong << shown + " does not move between its branch and " + QString::fromStdString(want.destino);
            if (text(field(row, "usuario")) != want.usuario)
                wrong << shown + " is not by " + QString::fromStdString(want.usuario);
        }
        // The opposite direction of the check: the loop above finds rows that should not be there,
        // this one finds the movements for which no row was written.
        for (const auto &[key, want] : expected) {
            if (!seen.count(key))
                wrong << QStringLiteral("%1 #%2's producto_id %3 is in no ledger")
                             .arg(QString::fromStdString(std::get<0>(key)))
                             .arg(std::get<1>(key))
                             .arg(std::get<2>(key));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n"))));
    }

    // The main branch's sour cream: 2.4 counted, 0.75 of it in quarantine.
    void theQuarantinedCreamIsNotInTheMainBranchsStock()
    {
        const auto reply
            = client->Get("/api/damaged-stock/ingredientes?sucursal_id=1&q=Crema", demohttp::bearer(token));
        QVERIFY(reply && reply->status == 200);
        const Json found = demohttp::body(reply);
        // The search must match a single ingredient, or the first record might be another one.
        QCOMPARE(found.size(), size_t(1));
        // QCOMPARE allows doubles a small relative difference, so the subtraction behind this
        // stock need not give exactly the same binary value.
        QCOMPARE(num(field(found[0], "existencias")), 1.65);
    }
};

#include "runner/test_registry.h"
// The class with Q_OBJECT is defined in a source file, so the code that moc generates for it has
// to be included after it, as the last line does.
MARVA_TEST_GUILESS_MAIN(TestDemoSeededLedger)
#include "test_demo_seeded_ledger.moc"
