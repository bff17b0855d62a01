// The demo's staff records as the screens' forms write them: a seeded
// payroll's type and state are among the choices its edit form offers, so
// that the form opens with them chosen.
#include "demo_http.h"
#include "support/demo_data_employees.h"
#include "support/fake_backend.h"
#include "support/json_text.h"

#include <httplib.h>

#include <QStringList>
#include <QTest>

#include <memory>

class TestDemoAdminRecords : public QObject, private demohttp::Demo {
    Q_OBJECT

private:
private slots:
    void init()
    {
        QVERIFY(startDemo([](FakeBackend &demo) { addDemoEmployees(demo); }));
    }

    void cleanup() { stopDemo(); }

    void seedsPayrollsWithTheChoicesTheirFormsOffer()
    {
        const auto reply = client->Get("/api/planillas", demohttp::bearer(token));
        QVERIFY(reply && reply->status == 200);
        const Json body = Json::parse(reply->body, nullptr, false);
        const Json &runs = body.at("data");
        QVERIFY(!runs.empty());
        const QStringList tipos { "Mensual", "Quincenal", "Semanal" };
        const QStringList estados { "Borrador", "Procesada", "Pagada" };
        for (const Json &run : runs) {
            const QString tipo = QString::fromStdString(run.value("tipo", ""));
            const QString estado = QString::fromStdString(run.value("estado", ""));
            QVERIFY2(tipos.contains(tipo), qPrintable(tipo));
            QVERIFY2(estados.contains(estado), qPrintable(estado));
        }
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestDemoAdminRecords)
#include "test_demo_admin_records.moc"
