// The demo's staff amounts as the backend's decimal columns write them: the
// employee, contract, benefit and deduction screens print these values as
// received, so a JSON float would show as "16250.5" or "15000.0". A payroll's
// lines are worked out in cents from the contracts, benefits and deductions.
#include "demo_http.h"
#include "support/demo_data_employees.h"
#include "support/fake_backend.h"
#include "support/json_text.h"

#include <httplib.h>

#include <QRegularExpression>
#include <QTest>

#include <map>
#include <memory>

class TestDemoAdminMoney : public QObject, private demohttp::Demo {
    Q_OBJECT

private:
    long long stored(const std::string &path, const Json &body)
    {
        const auto reply = client->Post(path, demohttp::bearer(token), body.dump(), "application/json");
        if (!reply || reply->status != 201)
            return 0;
        return demohttp::body(reply).at("data").at("id").get<long long>();
    }

private slots:
    void init()
    {
        QVERIFY(startDemo([](FakeBackend &demo) { addDemoEmployees(demo); }));
    }

    void cleanup() { stopDemo(); }

    // Seeded or stored from a form (which sends numbers: 15000.0, 250.5),
    // every amount comes back as a text with two places.
    void writesStaffAmountsAsDecimalTexts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("seeded employee") << "/api/empleados/1"
                                         << QStringList { "/data/salario_base", "/data/comision" };
        QTest::newRow("employee list") << "/api/empleados"
                                       << QStringList { "/data/0/salario_base", "/data/0/comision" };
        QTest::newRow("employee stored from its form")
            << "/api/empleados/{empleado}" << QStringList { "/data/salario_base", "/data/comision" };
        QTest::newRow("seeded contract") << "/api/contratos/1" << QStringList { "/salario" };
        QTest::newRow("contract stored from its form") << "/api/contratos/{contrato}" << QStringList { "/salario" };
        QTest::newRow("contract list") << "/api/contratos" << QStringList { "/data/0/salario", "/data/4/salario" };
        QTest::newRow("benefit stored from its form") << "/api/beneficios/{beneficio}" << QStringList { "/monto" };
        QTest::newRow("benefit list") << "/api/beneficios" << QStringList { "/data/0/monto", "/data/2/monto" };
        QTest::newRow("deduction stored from its form")
            << "/api/deducciones/{deduccion}" << QStringList { "/monto_fijo" };
    }
    void writesStaffAmountsAsDecimalTexts()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, keys);
        const long long empleado = stored("/api/empleados/store",
            Json { { "nombre", "Marta" }, { "apellido", "Flores" }, { "identidad", "0801-1992-04567" },
                { "telefono", "9988-7766" }, { "fecha_ingreso", "2025-01-15" }, { "fecha_nacimiento", "1992-05-20" },
                { "direccion", "Col. Kennedy" }, { "salario_base", "16250.5" }, { "comision", "0" },
                { "sucursal_id", "1" } });
        const long long contrato = stored("/api/contratos/store",
            Json { { "empleado_id", 1 }, { "puesto_id", 1 }, { "moneda_id", 1 }, { "fecha_inicio", "2025-03-07" },
                { "salario", 15000.0 }, { "tipo_contrato", "Indefinido" }, { "jornada", "Completa" } });
        const long long beneficio
            = stored("/api/beneficios/store", Json { { "nombre", "Bono" }, { "monto", 250.5 }, { "activo", true } });
        const long long deduccion = stored(
            "/api/deducciones/store", Json { { "nombre", "Cuota" }, { "monto_fijo", 75 }, { "activo", true } });
        QVERIFY(empleado && contrato && beneficio && deduccion);
        std::string url = path.toStdString();
        for (const auto &[mark, id] : { std::pair { "{empleado}", empleado }, std::pair { "{contrato}", contrato },
                 std::pair { "{beneficio}", beneficio }, std::pair { "{deduccion}", deduccion } }) {
            if (const auto at = url.find(mark); at != std::string::npos)
                url.replace(at, std::string(mark).size(), std::to_string(id));
        }
        const QString wrong = amountsNotAsTexts(url, keys);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // What the screens show after an edit of the same record: the stored text,
    // not the float the form sent.
    void keepsAnEditedSalaryAsItsDecimalText()
    {
        const auto updated = client->Post("/api/contratos/update/1", demohttp::bearer(token),
            Json { { "puesto_id", 1 }, { "fecha_inicio", "2019-02-01" }, { "fecha_fin", nullptr },
                { "salario", 36000.5 }, { "tipo_contrato", "Indefinido" }, { "jornada", "Completa" },
                { "moneda_id", 1 } }
                .dump(),
            "application/json");
        QVERIFY(updated && updated->status == 200);
        const auto contrato = client->Get("/api/contratos/1", demohttp::bearer(token));
        QVERIFY(contrato && contrato->status == 200);
        QCOMPARE(demohttp::body(contrato).at("salario"), Json("36000.50"));
        const auto empleado = client->Post("/api/empleados/update/1", demohttp::bearer(token),
            Json { { "nombre", "Ana" }, { "apellido", "Martínez" }, { "telefono", "9999-0001" },
                { "fecha_ingreso", "2019-02-01" }, { "fecha_nacimiento", "1990-04-12" }, { "direccion", "Palmira" },
                { "salario_base", "35000.5" } }
                .dump(),
            "application/json");
        QVERIFY(empleado && empleado->status == 200);
        QCOMPARE(demohttp::body(empleado).at("data").at("salario_base"), Json("35000.50"));
    }

    // A line's income is its contract's salary and the active benefits; its
    // deductions the active ones' share of the salary, to the cent.
    void worksOutThePayrollLinesToTheCent()
    {
        const long long planilla = stored("/api/planillas/store",
            Json { { "fecha_inicio", "2026-12-01" }, { "fecha_fin", "2026-12-15" }, { "tipo", "Quincenal" },
                { "estado", "Borrador" } });
        QVERIFY(planilla);
        const auto generated = client->Post("/api/planillas/generar-detalles/" + std::to_string(planilla),
            demohttp::bearer(token), "{}", "application/json");
        QVERIFY(generated && generated->status == 200);
        const auto run = client->Get("/api/planillas/" + std::to_string(planilla), demohttp::bearer(token));
        QVERIFY(run && run->status == 200);
        const Json body = demohttp::body(run);
        std::map<long long, Json> lines;
        for (const Json &line : body.at("detalles"))
            lines[line.at("empleado_id").get<long long>()] = line;
        // Ana: contract 35,000.00 + benefits 800.00 and 600.00; IHSS 3.5 % is
        // 1,225.00 and RAP 1.5 % 525.00 (the cooperative loan is inactive).
        QCOMPARE(lines.at(1).at("salario_base"), Json("35000.00"));
        QCOMPARE(lines.at(1).at("total_ingresos"), Json("36400.00"));
        QCOMPARE(lines.at(1).at("total_deducciones"), Json("1750.00"));
        QCOMPARE(lines.at(1).at("salario_neto"), Json("34650.00"));
        // Fernando has no contract: his own 12,500.50; 3.5 % is 437.5175 and
        // 1.5 % 187.5075, each rounded on its own to 437.52 and 187.51.
        const Json &fernando = lines.at(6);
        QCOMPARE(fernando.at("salario_base"), Json("12500.50"));
        QCOMPARE(fernando.at("total_ingresos"), Json("13900.50"));
        QCOMPARE(fernando.at("total_deducciones"), Json("625.03"));
        QCOMPARE(fernando.at("salario_neto"), Json("13275.47"));
        // Only active staff: Elena (5) is inactive, Gabriela (7) suspended.
        QVERIFY(!lines.count(5));
        QVERIFY(!lines.count(7));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestDemoAdminMoney)
#include "test_demo_admin_money.moc"
