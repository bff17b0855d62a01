// The demo's product export answers the records the product list answers for
// the same filters, with the category, brand and tax the list names, and
// its figures as the backend writes them: prices as texts with two places,
// a whole stock without decimals.
#include "demo_http.h"
#include "support/fake_backend.h"
#include "support/json_text.h"

#include <httplib.h>

#include <QMap>
#include <QStringList>
#include <QTest>

#include <cmath>
#include <set>
#include <string>

namespace {

// The records of a list by their ids.
QMap<long long, Json> byId(const Json &records)
{
    QMap<long long, Json> out;
    if (records.is_array()) {
        for (const Json &record : records)
            out.insert(record.value("id", 0LL), record);
    }
    return out;
}

// What differs between two records: the keys one lacks or holds otherwise.
QStringList differences(const Json &listed, const Json &exported)
{
    std::set<std::string> keys;
    for (const Json *record : { &listed, &exported }) {
        for (const auto &item : record->items())
            keys.insert(item.key());
    }
    QStringList out;
    for (const std::string &key : keys) {
        const Json a = listed.value(key, Json("(missing)"));
        const Json b = exported.value(key, Json("(missing)"));
        if (a != b)
            out << QString::fromStdString(key + ": " + a.dump() + " / " + b.dump());
    }
    return out;
}

// A stock figure as the backend writes it: a number, whole ones without decimals.
bool stockAsWritten(const Json &value)
{
    if (!value.is_number())
        return false;
    return !value.is_number_float() || std::trunc(value.get<double>()) != value.get<double>();
}

} // namespace

class TestDemoProductExport : public QObject, private demohttp::Demo {
    Q_OBJECT

private:
    Json get(const std::string &path)
    {
        const auto result = client->Get(path, demohttp::bearer(token));
        return result && result->status == 200 ? demohttp::body(result) : Json();
    }

    Json listed(const std::string &filters)
    {
        const Json page = get("/api/productos?page=1&per_page=500&" + filters);
        return page.is_object() ? page.value("data", Json()) : Json();
    }

    Json exported(const std::string &filters)
    {
        const Json reply = get("/api/productos/export?" + filters);
        return reply.is_object() ? reply.value("productos", Json()) : Json();
    }

private slots:
    void init() { QVERIFY(startDemo(demohttp::seedCatalogue)); }

    void cleanup() { stopDemo(); }

    void theExportAnswersTheListsRecords_data()
    {
        QTest::addColumn<QString>("filters");
        QTest::newRow("no filter") << "";
        QTest::newRow("every branch") << "sucursal=all&categoria=all";
        QTest::newRow("the north branch") << "sucursal=2&categoria=all";
        QTest::newRow("a category") << "sucursal=all&categoria=4";
        QTest::newRow("a brand") << "sucursal=all&categoria=all&marca=2";
        QTest::newRow("a search") << "sucursal=all&categoria=all&busqueda=Jugo";
        QTest::newRow("a branch and a category") << "sucursal=1&categoria=1";
    }
    void theExportAnswersTheListsRecords()
    {
        QFETCH(QString, filters);
        const QMap<long long, Json> list = byId(listed(filters.toStdString()));
        const QMap<long long, Json> file = byId(exported(filters.toStdString()));
        QVERIFY(!list.isEmpty());
        QCOMPARE(file.keys(), list.keys());
        QStringList wrong;
        for (auto it = list.cbegin(); it != list.cend(); ++it) {
            const QStringList differ = differences(it.value(), file.value(it.key()));
            if (!differ.isEmpty())
                wrong << QString::number(it.key()) + QStringLiteral(": ") + differ.join(QStringLiteral(", "));
            // Every seeded product has a category, a brand and a tax, which the list names.
            for (const char *relation : { "categorias", "marcas", "impuestos" }) {
                const Json &named = file.value(it.key()).value(relation, Json::object());
                if (!named.is_object() || named.value("nombre", "").empty())
                    wrong << QString::number(it.key()) + QStringLiteral(" has no ") + QLatin1String(relation);
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    // The export writes each figure's text as the backend gave it, so the
    // backend's shapes are what the file shows: "88.00" beside "125.50",
    // and a stock of 12 as 12, also after an entry that set new prices.
    void theFiguresAreWrittenAsTheBackendWritesThem()
    {
        const auto adjusted = client->Post("/api/productos/36/ajustar-stock", demohttp::bearer(token),
            Json { { "sucursal_id", 2 }, { "tipo", "entrada" }, { "cantidad", 5 }, { "motivo", "Conteo" },
                { "precio_compra", 88 }, { "precio", 125.5 }, { "precio_mayorista", 120 } }
                .dump(),
            "application/json");
        QVERIFY(adjusted);
        QCOMPARE(adjusted->status, 200);
        for (const Json &records : { listed("sucursal=all&categoria=all"), exported("") }) {
            QVERIFY(records.is_array() && records.size() > 40);
            QStringList wrong;
            for (const Json &record : records) {
                const QString name = QString::fromStdString(record.value("nombre", ""));
                for (const char *price : { "precio", "precio_compra", "precio_mayorista" }) {
                    if (record.contains(price) && !demohttp::twoPlaces(record.at(price)))
                        wrong << name + QLatin1Char(' ') + QLatin1String(price) + QLatin1Char(' ')
                                + QString::fromStdString(record.at(price).dump());
                }
                std::vector<Json> stocks { record.value("existencias", Json()) };
                for (const Json &branch : record.value("stocks_por_sucursal", Json::array()))
                    stocks.push_back(branch.value("existencias", Json()));
                for (const Json &stock : stocks) {
                    if (!stockAsWritten(stock))
                        wrong << name + QStringLiteral(" stock ") + QString::fromStdString(stock.dump());
                }
                if (record.value("id", 0LL) == 36) {
                    QCOMPARE(record.value("precio_compra", Json()), Json("88.00"));
                    QCOMPARE(record.value("precio", Json()), Json("125.50"));
                }
            }
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        }
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestDemoProductExport)
#include "test_demo_product_export.moc"
