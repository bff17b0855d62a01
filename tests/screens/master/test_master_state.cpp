// The operator console's rules without a window: the new tenant's checks,
// the tenant records as read, and the sender's tags, actions and body.
#include "screens/master/master_ntfy_state.h"
#include "screens/master/master_tenants_state.h"

#include "runner/test_registry.h"
#include "support/json_text.h"

#include <QTest>

// Calls the rule functions behind the tenant console and the notification sender directly, with
// literal texts and small JSON records, and compares what they return. Test methods ending in
// _data supply the rows for the method of the same name, where an empty error column means the
// input is accepted. No state is shared between the methods, so they can run alone or in any
// order. JSON results are compared as written text, which makes the order of the keys part of what
// is checked.
class TestMasterState : public QObject {
    Q_OBJECT
private slots:
    void checksANewTenant_data();
    void checksANewTenant();
    void readsTenantRecords();
    void splitsTheTags();
    void readsTheActions_data();
    void readsTheActions();
    void checksTheAddresses_data();
    void checksTheAddresses();
    void buildsTheSendBodyInTheBackendsOrder();
    void resolvesTheTargetAndPriority();
};

// The last column is the domain after cleaning, and it is compared for refused rows too. A plan of
// 0 stands for none chosen. Name, domain and plan share one message, while the e-mail has its own
// and may be left blank.
void TestMasterState::checksANewTenant_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<qint64>("plan");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("sentDomain");
    QTest::newRow("domain trimmed and lower case") << " Acme "
                                                   << ""
                                                   << "  VeLto123 " << qint64(2) << ""
                                                   << "velto123";
    QTest::newRow("no plan chosen") << "Acme"
                                    << ""
                                    << "acme" << qint64(0) << "Debe completar nombre, domain y plan"
                                    << "acme";
    QTest::newRow("blank name") << "  "
                                << ""
                                << "acme" << qint64(1) << "Debe completar nombre, domain y plan"
                                << "acme";
    QTest::newRow("blank domain") << "Acme"
                                  << ""
                                  << "   " << qint64(1) << "Debe completar nombre, domain y plan"
                                  << "";
    QTest::newRow("e-mail without @") << "Acme"
                                      << "admin.acme.hn"
                                      << "acme" << qint64(1) << "Ingrese un correo valido"
                                      << "acme";
    QTest::newRow("e-mail with @") << "Acme"
                                   << " a@acme.hn "
                                   << "acme" << qint64(1) << ""
                                   << "acme";
}

void TestMasterState::checksANewTenant()
{
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(QString, domain);
    QFETCH(qint64, plan);
    QFETCH(QString, error);
    QFETCH(QString, sentDomain);
    // The values are given by position: name, e-mail, phone, domain, plan. The phone is the same
    // in each row, with a leading blank and a trailing one, so the trimming is checked even when
    // the tenant is refused. The cleaned values must therefore be filled in whether or not there
    // is an error.
    const auto checked = master_tenants::check({ name, email, QStringLiteral(" +50499998888 "), domain, plan });
    QCOMPARE(checked.error.value_or(QString()), error);
    QCOMPARE(checked.values.domain, sentDomain);
    QCOMPARE(checked.values.phone, QStringLiteral("+50499998888"));
}

void TestMasterState::readsTenantRecords()
{
    // A record with nothing but an id shows the fallbacks: the state reads "Activo", the heading
    // uses "Tenant" with empty brackets for the missing domain, the database is a dash, and the
    // e-mail line is absent altogether rather than blank.
    const Json bare = j(R"({"id": 4})");
    QCOMPARE(master_tenants::estadoOf(bare), QStringLiteral("Activo"));
    QCOMPARE(master_tenants::headingOf(bare), QStringLiteral("Tenant ()"));
    QCOMPARE(master_tenants::databaseLine(bare), QStringLiteral("Base: -"));
    QVERIFY(!master_tenants::emailLine(bare));
    // The number 1 counts as yes, but the text "1" does not. Ids are just as strict: the text "7"
    // gives 0, the same as "x", so a quoted id is never taken for a real one.
    QCOMPARE(master_tenants::superTenantLine(j(R"({"super_tenant": 1})")), QStringLiteral("Super tenant: Si"));
    QCOMPARE(master_tenants::superTenantLine(j(R"({"super_tenant": "1"})")), QStringLiteral("Super tenant: No"));
    QCOMPARE(master_tenants::planEntry(j(R"({"id": "x", "nombre": "Básico"})")), QStringLiteral("Básico (#0)"));
    QCOMPARE(master_tenants::idOf(j(R"({"id": "7"})")), qint64(0));
    QCOMPARE(master_tenants::createdText(j(R"({"output": "Base creada\nlista"})")),
        QStringLiteral("Tenant creado. Base creada"));
    QCOMPARE(master_tenants::createdText(j(R"({"output": ""})")), QStringLiteral("Tenant creado correctamente"));
    // The filter entry "all" and an empty search both become absent values, so neither turns into
    // a query parameter.
    const auto q = master_tenants::listQuery(QStringLiteral("all"), QString());
    QVERIFY(!q.estado && !q.busqueda);
    QCOMPARE(q.perPage, 100);
}

// Commas and line breaks both separate tags. Each piece is trimmed and empty pieces are dropped,
// so the seven separators and blanks around three words leave exactly those words, in the order
// typed, and a text of separators alone gives an empty list.
void TestMasterState::splitsTheTags()
{
    QCOMPARE(master_ntfy::parseTags(QStringLiteral(" loudspeaker, warning,,  \noffice ")),
        QStringList({ "loudspeaker", "warning", "office" }));
    QVERIFY(master_ntfy::parseTags(QStringLiteral(" , \n ")).isEmpty());
}

// The "sent" column holds the actions as compact JSON, or nothing when there are none to send.
// Blank text and "[]" both end there without an error. The three bad rows fail at different
// stages: the text is not JSON, the JSON is not an array, or an entry of the array is not an
// object.
void TestMasterState::readsTheActions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("error");
    const QString prefix = QStringLiteral("No se pudo interpretar el JSON de acciones: ");
    QTest::newRow("blank") << "  "
                           << ""
                           << "";
    QTest::newRow("empty array") << "[]"
                                 << ""
                                 << "";
    QTest::newRow("one action") << R"([{"action": "view", "label": "Abrir", "url": "https://v.test", "clear": true}])"
                                << R"([{"action":"view","label":"Abrir","url":"https://v.test","clear":true}])"
                                << "";
    QTest::newRow("an object alone") << R"({"action": "view"})"
                                     << "" << prefix + "El JSON de acciones debe ser un arreglo.";
    QTest::newRow("a number inside") << R"([{"action": "view"}, 3])"
                                     << "" << prefix + "Cada acción debe ser un objeto JSON con sus propiedades.";
    QTest::newRow("not JSON") << "[{action: view}]"
                              << "" << prefix + "el texto no es JSON válido.";
}

void TestMasterState::readsTheActions()
{
    QFETCH(QString, text);
    QFETCH(QString, sent);
    QFETCH(QString, error);
    const auto parsed = master_ntfy::parseActions(text);
    QCOMPARE(parsed.error.value_or(QString()), error);
    // A present but empty array would be written as "[]" and fail the "empty array" row, so
    // parseActions has to return no actions at all in that case.
    QCOMPARE(parsed.actions ? QString::fromStdString(parsed.actions->dump()) : QString(), sent);
}

// A blank address passes because the field is optional, and blanks around a good address are
// ignored. Without a scheme, or with a space inside the host, the address is refused.
void TestMasterState::checksTheAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("blank") << "   " << true;
    QTest::newRow("https") << " https://velto.test/app " << true;
    QTest::newRow("host and path without scheme") << "velto.test/app" << false;
    QTest::newRow("spaces inside") << "https://velto test" << false;
}

void TestMasterState::checksTheAddresses()
{
    QFETCH(QString, url);
    QFETCH(bool, accepted);
    QCOMPARE(!master_ntfy::urlError(url).has_value(), accepted);
    if (!accepted)
        QCOMPARE(*master_ntfy::urlError(url), QStringLiteral("Escribe una URL válida."));
    // Does not depend on the row. A message made of blanks and line breaks counts as empty.
    QCOMPARE(master_ntfy::messageError(QStringLiteral(" \n ")).value_or(QString()),
        QStringLiteral("Escribe el mensaje a enviar."));
}

void TestMasterState::buildsTheSendBodyInTheBackendsOrder()
{
    master_ntfy::Form form;
    form.tenantId = 5;
    form.message = QStringLiteral("  Cierre a las 6  ");
    form.priority = 4;
    form.markdown = true;
    form.title = QStringLiteral(" Aviso ");
    form.tags = QStringLiteral("warning, office");
    form.click = QStringLiteral(" https://velto.test ");
    form.icon = QStringLiteral("https://velto.test/i.png");
    // Slashes are escaped in the JSON texts: moc reads a double slash in a
    // raw string as a comment. The expected text is parsed and written back,
    // so the comparison still holds the key order.
    const Json actions = j(R"([{"action": "view", "label": "Ver", "url": "https:\/\/velto.test"}])");
    const std::string expected
        = j(R"({"tenant_id":5,"message":"Cierre a las 6","priority":4,"markdown":true,"title":"Aviso",)"
            R"("tags":["warning","office"],"click":"https:\/\/velto.test","icon":"https:\/\/velto.test/i.png",)"
            R"("actions":[{"action":"view","label":"Ver","url":"https:\/\/velto.test"}]})")
              .dump();
    // Both sides are written out by dump(), so spacing cannot differ, but a key in the wrong place
    // does. Expected from this form: the message and title trimmed, the tag text split into an
    // array, and the actions last.
    QCOMPARE(QString::fromStdString(master_ntfy::sendBody(form, actions).dump()), QString::fromStdString(expected));
    // Just the tenant and message are really filled in; the click address is blank. The body still
    // carries priority 3 and markdown false from the form's defaults, while the blank title, tags,
    // click and icon and the absent actions leave no keys behind.
    master_ntfy::Form bare;
    bare.tenantId = 2;
    bare.message = QStringLiteral("Hola");
    bare.click = QStringLiteral("  ");
    QCOMPARE(QString::fromStdString(master_ntfy::sendBody(bare, std::nullopt).dump()),
        QStringLiteral(R"({"tenant_id":2,"message":"Hola","priority":3,"markdown":false})"));
}

void TestMasterState::resolvesTheTargetAndPriority()
{
    // The 7 is not an object and is dropped, leaving three tenants. "Alfa" and "alfa" differ in
    // case alone, and the one with domain "a", id 2, is expected ahead of the one with domain "b".
    const Json tenants = master_ntfy::sortedTenants(j(R"({"data": [{"id": 3, "name": "zeta", "domain": "z"},
        7, {"id": 1, "name": "Alfa", "domain": "b"}, {"id": 2, "name": "alfa", "domain": "a"}]})"));
    QCOMPARE(tenants.size(), size_t(3));
    QCOMPARE(master_ntfy::tenantIdOf(tenants[0]), qint64(2));
    // A chosen tenant that is still listed is kept. Id 9 is not listed, so the first tenant, id 2,
    // takes its place, and an empty list gives no tenant at all.
    QCOMPARE(master_ntfy::resolveTenant(tenants, 3), std::optional<qint64>(3));
    QCOMPARE(master_ntfy::resolveTenant(tenants, 9), std::optional<qint64>(2));
    QVERIFY(!master_ntfy::resolveTenant(Json::array(), 3));
    // With no options the answer is 3, even when 5 was asked for.
    QCOMPARE(master_ntfy::resolvePriority(Json::array(), 5), 3);
    // The text "x" is dropped. The entry without a value stays and reads as 3, as its text "3 -
    // Sin valor" shows.
    const Json options = master_ntfy::priorityOptions(j(R"({"priority_options": [{"value": 4, "label": "Alta"}, "x",
        {"label": "Sin valor"}]})"));
    QCOMPARE(options.size(), size_t(2));
    // Priority 1 is not offered, so the first option's 4 is used. Clearing follows another rule
    // and goes to 3, although 4 stands first.
    QCOMPARE(master_ntfy::resolvePriority(options, 1), 4);
    QCOMPARE(master_ntfy::clearedPriority(options), 3);
    QCOMPARE(master_ntfy::optionText(options[1]), QStringLiteral("3 - Sin valor"));
    // A missing label is replaced by the value itself, giving "2 - 2".
    QCOMPARE(master_ntfy::optionText(j(R"({"value": 2})")), QStringLiteral("2 - 2"));
    // The tenant is plain text here instead of an object, so its name and domain both become
    // dashes. A missing role falls back to "Admin" and a missing status to a dash.
    QCOMPARE(master_ntfy::lastResultLines(j(R"({"tenant": "x", "published": {"topic": "t"}})")),
        QStringList({ "Tenant: - (-)", "Rol destino: Admin", "Topic: t", "Estado publish: -" }));
}

// Nothing above creates a widget, so these tests can run without a GUI application.
MARVA_TEST_GUILESS_MAIN(TestMasterState)
#include "test_master_state.moc"
