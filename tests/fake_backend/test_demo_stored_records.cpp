// The demo stores what a form sends as the backend's columns hold it
// (integers as integers, decimals as decimal texts, flags as booleans, dates
// as days) and refuses, in the backend's words, what a column cannot hold:
// a table made in "Mesas" is then a table the point of sale can offer.
#include "demo_http.h"
#include "models/mesa_pos.h"
#include "support/fake_backend.h"
#include "support/json_text.h"

#include <httplib.h>

#include <QTest>

#include <string>

namespace {

// A form's fields as the program sends them: a JSON body, or each field as
// a text part of a multipart form.
httplib::Result send(
    httplib::Client &client, const std::string &token, const std::string &path, const Json &fields, bool multipart)
{
    if (!multipart)
        return client.Post(path, demohttp::bearer(token), fields.dump(), "application/json");
    httplib::MultipartFormDataItems items;
    for (const auto &[key, value] : fields.items())
        items.push_back({ key, value.is_string() ? value.get<std::string>() : value.dump(), "", "" });
    return client.Post(path, demohttp::bearer(token), items);
}

} // namespace

class TestDemoStoredRecords : public QObject, private demohttp::Demo {
    Q_OBJECT

private slots:
    void init() { QVERIFY(startDemo()); }

    void cleanup() { stopDemo(); }

    // The tables form sends its capacity as the text typed and neither a
    // state nor a branch; the point of sale reads tables strictly.
    void aTableMadeInTheFormIsOfferedAtThePointOfSale_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("stored");
        QTest::newRow("by the cashier") << "cajero"
                                        << "{'nombre': 'Mesa Terraza 2', 'capacidad': '4'}"
                                        << "{'nombre': 'Mesa Terraza 2', 'capacidad': 4, 'estado': 'Libre', "
                                           "'comentarios': null, 'sucursal_id': 1}";
        QTest::newRow("by the administrator, for the other branch")
            << "admin"
            << "{'nombre': 'Mesa Norte 2', 'capacidad': ' 6 ', 'comentarios': 'Patio', 'sucursal_id': '2'}"
            << "{'nombre': 'Mesa Norte 2', 'capacidad': 6, 'estado': 'Libre', 'comentarios': 'Patio', "
               "'sucursal_id': 2}";
    }

    void aTableMadeInTheFormIsOfferedAtThePointOfSale()
    {
        QFETCH(QString, login);
        QFETCH(QString, form);
        QFETCH(QString, stored);
        const std::string as = backend->issueToken(login.toStdString());
        const auto created = send(*client, as, "/api/mesas/store", J(form), true);
        QVERIFY(created);
        QCOMPARE(created->status, 201);
        Json table = demohttp::body(created).at("data");
        const long long id = table.at("id").get<long long>();
        for (const char *key : { "id", "created_at", "updated_at" })
            table.erase(key);
        QCOMPARE(compact(table), compact(J(stored)));

        // Listed as stored, and every user's point of sale offers it.
        for (const std::string &reader : { std::string("cajero"), std::string("admin") }) {
            const auto listed = client->Get("/api/mesas", demohttp::bearer(backend->issueToken(reader)));
            QVERIFY(listed && listed->status == 200);
            const QList<mesa_pos::Mesa> offered = mesa_pos::Mesa::fromPosReply(demohttp::body(listed));
            const auto found
                = std::find_if(offered.begin(), offered.end(), [&](const mesa_pos::Mesa &m) { return m.id == id; });
            QVERIFY2(found != offered.end(), reader.c_str());
            QCOMPARE(found->capacidad, table.at("capacidad").get<qint64>());
        }
    }

    void storesWhatAFormSendsInItsColumnsType_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("multipart");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("stored");
        QTest::newRow("a rate with four places")
            << "/api/monedas/store" << false << "{'nombre': 'Euro', 'codigo': 'EUR', 'tasa_cambio': '27.1'}"
            << "/tasa_cambio"
            << "'27.1000'";
        QTest::newRow("a percentage sent as a number")
            << "/api/impuestos/store" << false << "{'nombre': 'ISV 18%', 'porcentaje': 18, 'activo': true}"
            << "/porcentaje"
            << "'18.00'";
        QTest::newRow("a flag of a multipart form")
            << "/api/categorias/store" << true << "{'nombre': 'Postres', 'publicado_catalogo': '0'}"
            << "/publicado_catalogo"
            << "false";
        QTest::newRow("an account's level and parent as texts")
            << "/api/cuentas-contables/store" << false
            << "{'codigo': '1101', 'nombre': 'Bancos', 'nivel': '2', 'cuenta_padre_id': '1', 'activa': true}"
            << "/cuenta_padre_id"
            << "1";
        QTest::newRow("a period's day") << "/api/periodos-contables/store" << false
                                        << "{'fecha_inicio': '2026-01-01', 'fecha_fin': '2026-12-31', 'estado': "
                                           "'Abierto'}"
                                        << "/fecha_fin"
                                        << "'2026-12-31'";
        QTest::newRow("an entry's lines")
            << "/api/asientos/store" << false
            << "{'fecha': '2026-12-17', 'descripcion': 'Depósito', 'tipo': 'Manual', 'detalles': ["
               "{'cuenta_contable_id': '2', 'debe': 50, 'haber': 0.0}, "
               "{'cuenta_contable_id': 3, 'debe': 0.0, 'haber': 50.0}]}"
            << "/detalles"
            << "[{'cuenta_contable_id': 2, 'debe': '50.00', 'haber': '0.00'}, "
               "{'cuenta_contable_id': 3, 'debe': '0.00', 'haber': '50.00'}]";
        QTest::newRow("a moment typed without seconds")
            << "/api/actividades/store" << false
            << "{'cliente_id': 5, 'tipo': 'Visita', 'fecha_programada': '2026-12-17 10:00', 'estado': 'pendiente'}"
            << "/fecha_programada"
            << "'2026-12-17 10:00:00'";
    }

    void storesWhatAFormSendsInItsColumnsType()
    {
        QFETCH(QString, path);
        QFETCH(bool, multipart);
        QFETCH(QString, form);
        QFETCH(QString, pointer);
        QFETCH(QString, stored);
        const auto created = send(*client, token, path.toStdString(), J(form), multipart);
        QVERIFY(created);
        QCOMPARE(created->status, 201);
        const long long id = demohttp::body(created).at("data").at("id").get<long long>();
        // Read back as the screens read it.
        const std::string resource = path.toStdString().substr(0, path.size() - std::string("/store").size());
        const auto shown = client->Get(resource + "/" + std::to_string(id), demohttp::bearer(token));
        QVERIFY(shown && shown->status == 200);
        Json record = demohttp::body(shown);
        if (record.contains("data"))
            record = record.at("data");
        QCOMPARE(compact(record.at(Json::json_pointer(pointer.toStdString()))), compact(J(stored)));
    }

    void refusesWhatAColumnCannotHold_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("multipart");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QString>("errors");
        QTest::addColumn<QString>("message");
        const QString inicio = QStringLiteral("El campo fecha inicio debe ser una fecha válida.");
        const QString fin = QStringLiteral("El campo fecha fin debe ser una fecha válida.");
        const QString lines = QStringLiteral("'detalles': [{'cuenta_contable_id': 2, 'debe': 10.0, 'haber': 0.0}, "
                                             "{'cuenta_contable_id': 3, 'debe': 0.0, 'haber': 10.0}]");
        QTest::newRow("a capacity of letters")
            << "/api/mesas/store" << true << "{'nombre': 'Mesa X', 'capacidad': 'abc'}"
            << "mesas"
            << "{'capacidad': ['El campo capacidad debe ser un número entero.']}"
            << "El campo capacidad debe ser un número entero.";
        QTest::newRow("a capacity with a fraction")
            << "/api/mesas/store" << true << "{'nombre': 'Mesa X', 'capacidad': '4.5'}"
            << "mesas"
            << "{'capacidad': ['El campo capacidad debe ser un número entero.']}"
            << "El campo capacidad debe ser un número entero.";
        QTest::newRow("a table without a capacity") << "/api/mesas/store" << true << "{'nombre': 'Barra'}"
                                                    << "mesas"
                                                    << "{'capacidad': ['El campo capacidad es obligatorio.']}"
                                                    << "El campo capacidad es obligatorio.";
        QTest::newRow("a table without seats") << "/api/mesas/store" << true << "{'nombre': 'Barra', 'capacidad': '0'}"
                                               << "mesas"
                                               << "{'capacidad': ['El campo capacidad debe ser al menos 1.']}"
                                               << "El campo capacidad debe ser al menos 1.";
        QTest::newRow("a period's first day written day first")
            << "/api/periodos-contables/store" << false
            << "{'fecha_inicio': '17/12/2026', 'fecha_fin': '2026-12-31', 'estado': 'Abierto'}"
            << "periodos-contables"
            << "{'fecha_inicio': ['" + inicio + "']}" << inicio;
        QTest::newRow("a day that no month has")
            << "/api/periodos-contables/store" << false
            << "{'fecha_inicio': '2026-02-31', 'fecha_fin': '2026-12-31', 'estado': 'Abierto'}"
            << "periodos-contables"
            << "{'fecha_inicio': ['" + inicio + "']}" << inicio;
        QTest::newRow("both days wrong: the message counts the other")
            << "/api/periodos-contables/store" << false
            << "{'fecha_inicio': '31/02/2026', 'fecha_fin': '17/12/2026', 'estado': 'Abierto'}"
            << "periodos-contables"
            << "{'fecha_inicio': ['" + inicio + "'], 'fecha_fin': ['" + fin + "']}" << inicio + " (y 1 error más)";
        QTest::newRow("a period's update") << "/api/periodos-contables/update/1" << false
                                           << "{'fecha_inicio': '2024-01-01', 'fecha_fin': '31/12/2024'}"
                                           << "periodos-contables"
                                           << "{'fecha_fin': ['" + fin + "']}" << fin;
        QTest::newRow("a journal entry's day")
            << "/api/asientos/store" << false
            << "{'fecha': '17/12/2026', 'descripcion': '', 'tipo': 'Manual', " + lines + "}"
            << "asientos"
            << "{'fecha': ['El campo fecha debe ser una fecha válida.']}"
            << "El campo fecha debe ser una fecha válida.";
        QTest::newRow("a journal entry's update")
            << "/api/asientos/update/1" << false << "{'fecha': '31/02/2026', 'tipo': 'Manual', " + lines + "}"
            << "asientos"
            << "{'fecha': ['El campo fecha debe ser una fecha válida.']}"
            << "El campo fecha debe ser una fecha válida.";
        QTest::newRow("a line's amount with a decimal comma")
            << "/api/asientos/store" << false
            << "{'fecha': '2026-12-17', 'tipo': 'Manual', 'detalles': ["
               "{'cuenta_contable_id': 2, 'debe': '1,5', 'haber': 0}, {'cuenta_contable_id': 3, 'debe': 0, "
               "'haber': 1.5}]}"
            << "asientos"
            << "{'detalles.0.debe': ['El campo detalles.0.debe debe ser un número.']}"
            << "El campo detalles.0.debe debe ser un número.";
        QTest::newRow("a rate of letters")
            << "/api/monedas/store" << false << "{'nombre': 'Euro', 'codigo': 'EUR', 'tasa_cambio': 'abc'}"
            << "monedas"
            << "{'tasa_cambio': ['El campo tasa cambio debe ser un número.']}"
            << "El campo tasa cambio debe ser un número.";
        QTest::newRow("a flag that is a word")
            << "/api/categorias/store" << true << "{'nombre': 'Postres', 'publicado_catalogo': 'si'}"
            << "categorias"
            << "{'publicado_catalogo': ['El campo publicado catalogo debe tener un valor verdadero o falso.']}"
            << "El campo publicado catalogo debe tener un valor verdadero o falso.";
    }

    void refusesWhatAColumnCannotHold()
    {
        QFETCH(QString, path);
        QFETCH(bool, multipart);
        QFETCH(QString, form);
        QFETCH(QString, resource);
        QFETCH(QString, errors);
        QFETCH(QString, message);
        const Json before = backend->records(resource.toStdString());
        const auto refused = send(*client, token, path.toStdString(), J(form), multipart);
        QVERIFY(refused);
        QCOMPARE(refused->status, 422);
        const Json answer = demohttp::body(refused);
        QCOMPARE(compact(answer.at("errors")), compact(J(errors)));
        QCOMPARE(QString::fromStdString(answer.at("message").get<std::string>()), message);
        // Nothing stored, nothing changed.
        QCOMPARE(compact(backend->records(resource.toStdString())), compact(before));
    }

    // The demo's seeds are written loosely; the backend's tables hold them typed.
    void seedsItsRecordsInTheirColumnsTypes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("stored");
        QTest::newRow("an entry's debit") << "/api/asientos/1"
                                          << "/data/detalles/0/debe"
                                          << "'25000.00'";
        QTest::newRow("a currency's rate") << "/api/monedas/1"
                                           << "/data/tasa_cambio"
                                           << "'1.0000'";
        QTest::newRow("a tax's percentage") << "/api/impuestos/1"
                                            << "/data/porcentaje"
                                            << "'15.00'";
    }

    void seedsItsRecordsInTheirColumnsTypes()
    {
        QFETCH(QString, path);
        QFETCH(QString, pointer);
        QFETCH(QString, stored);
        const auto shown = client->Get(path.toStdString(), demohttp::bearer(token));
        QVERIFY(shown && shown->status == 200);
        QCOMPARE(compact(demohttp::body(shown).at(Json::json_pointer(pointer.toStdString()))), compact(J(stored)));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestDemoStoredRecords)
#include "test_demo_stored_records.moc"
