// The debug request log: what it writes of requests, replies and failures,
// and that no secret or personal value ever reaches it.
#include "core/request_log.h"
#include "core/run_task.h"
#include "data/app_error.h"
#include "support/testbed.h"

#include <QLoggingCategory>
#include <QTest>

namespace {

// Checks the text that RequestLog produces by planting known values in requests, replies,
// addresses and errors, then searching the result for them. A Carrier says which part of a message
// holds the planted value, and one helper turns a carrier, a name and a value into log text, so
// the data-driven tests need only rows. Other tests build a message by hand where several values
// or an exact result matter. The last test sends real calls through the testbed's client and reads
// what reached the logging category, which needs the capture in place before the calls.
enum class Carrier { RequestJson, ReplyJson, NestedJson, FormField, RequestHeader, ReplyHeader, Query };

// Where a named value travels, as the log describes it.
QString logged(Carrier carrier, const QString &name, const QString &value)
{
    // JSON keys and text take std::string, and toStdString gives UTF-8, so a name such as
    // "Contraseña" keeps its accent on the way in.
    const std::string key = name.toStdString();
    const std::string text = value.toStdString();
    ApiRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/x");
    QString url = QStringLiteral("https://h/api/x");
    ApiResponse reply;
    reply.status = 200;
    switch (carrier) {
    case Carrier::RequestJson:
        // The second pair is an ordinary neighbour. Finding "Ana" in the text later shows that one
        // field was masked and not the whole body dropped.
        request.body = Json { { key, text }, { "nombre", "Ana" } };
        return RequestLog::describeRequest(request, url);
    case Carrier::ReplyJson:
        reply.body = Json { { key, text }, { "nombre", "Ana" } };
        return RequestLog::describeResponse(url, reply);
    case Carrier::NestedJson:
        // The value sits three levels down, in an object within a list within an object, so a
        // check of top-level keys alone would miss it. There is no "Ana" here, which is why the
        // caller skips that test for this carrier.
        reply.body = Json { { "data", Json::array({ Json { { "user", Json { { key, text } } } } }) } };
        return RequestLog::describeResponse(url, reply);
    case Carrier::FormField: {
        MultipartForm form;
        form.addField(QStringLiteral("nombre"), QStringLiteral("Ana"));
        form.addField(name, value);
        request.body = form;
        return RequestLog::describeRequest(request, url);
    }
    case Carrier::RequestHeader:
        request.setHeader(name.toUtf8(), value.toUtf8());
        return RequestLog::describeRequest(request, url);
    case Carrier::ReplyHeader:
        reply.headers.append({ name.toUtf8(), value.toUtf8() });
        return RequestLog::describeResponse(url, reply);
    case Carrier::Query:
        // Name and value are percent-encoded as in a real address. The rows that use this carrier
        // have only letters, digits, "-" and "_", which encoding leaves alone, so the caller can
        // still search for them as written.
        url += QStringLiteral("?page=2&") + QString::fromLatin1(QUrl::toPercentEncoding(name)) + QLatin1Char('=')
            + QString::fromLatin1(QUrl::toPercentEncoding(value));
        request.method = "GET";
        return RequestLog::describeRequest(request, url);
    }
    // Each carrier returns inside the switch; this line gives the function a result for a value
    // outside the enumeration.
    return QString();
}

// Collects what the client writes to the request log's category.
struct LogCapture {
    // The list is static because Qt takes the message handler as a plain function pointer, which
    // cannot carry an object. All captures therefore share it, so only one should be alive at a
    // time.
    static QStringList &lines()
    {
        static QStringList collected;
        return collected;
    }
    static void handler(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        // The category name may be null, so that is tested first. Wrapping both sides in
        // QLatin1String compares the characters, not the pointers. Messages of other categories
        // are dropped while the capture lives, not passed on to the previous handler.
        if (context.category && QLatin1String(context.category) == QLatin1String("marva.http"))
            lines() << message;
    }
    static void enableHttp(QLoggingCategory *category)
    {
        // Debug output of a category can be switched off by the run's logging rules, so the filter
        // turns it on for this one and leaves the others as they are.
        if (QLatin1String(category->categoryName()) == QLatin1String("marva.http"))
            category->setEnabled(QtDebugMsg, true);
    }

    // Both previous hooks are process-wide settings, kept here so that the destructor can put them
    // back for the tests that follow.
    QtMessageHandler previousHandler;
    QLoggingCategory::CategoryFilter previousFilter;

    // Lines left by an earlier capture are cleared before the handler can add new ones.
    // installFilter runs the filter at once over the categories already registered, so one created
    // earlier is switched on too.
    LogCapture()
    {
        lines().clear();
        previousHandler = qInstallMessageHandler(handler);
        previousFilter = QLoggingCategory::installFilter(enableHttp);
    }
    // Runs on each way out of a test, including the early return of a failed QVERIFY, so neither
    // hook outlives the capture. Putting the old filter back also applies it again to the
    // registered categories.
    ~LogCapture()
    {
        qInstallMessageHandler(previousHandler);
        QLoggingCategory::installFilter(previousFilter);
    }
    QString text() const { return lines().join(QLatin1Char('\n')); }
};

} // namespace

// Lets QTest store a Carrier in a data column and QFETCH read it back. The macro has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Carrier)

class TestRequestLog : public QObject {
    Q_OBJECT

private slots:
    void hidesEverySecretWherever_data()
    {
        QTest::addColumn<Carrier>("carrier");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        // The value is derived from the name: "pin" gives "S3cr3t-PIN". With that prefix a name
        // that the log rightly shows cannot be mistaken for its value, and a failed row tells
        // which value leaked.
        const auto row = [](const char *label, Carrier carrier, const char *name) {
            QTest::newRow(label) << carrier << QString::fromUtf8(name)
                                 << QStringLiteral("S3cr3t-") + QString::fromUtf8(name).toUpper();
        };
        row("email verified token", Carrier::RequestJson, "email_verified_token");
        row("phone verified token", Carrier::RequestJson, "phone_verified_token");
        row("captcha token", Carrier::RequestJson, "captcha_token");
        row("verification page's ID token", Carrier::RequestJson, "firebase_id_token");
        row("new administrator's password", Carrier::RequestJson, "admin_password");
        row("e-mail code", Carrier::RequestJson, "code");
        row("verification code", Carrier::RequestJson, "verification_code");
        row("otp", Carrier::RequestJson, "otp");
        row("current password", Carrier::RequestJson, "current_password");
        row("new password", Carrier::RequestJson, "new_password");
        row("password confirmation", Carrier::RequestJson, "new_password_confirmation");
        row("contrasena", Carrier::RequestJson, "contrasena");
        // Covers a capital first letter and a non-ASCII letter together; the row builder reads the
        // literal as UTF-8.
        row("contraseña", Carrier::RequestJson, "Contraseña");
        row("pin", Carrier::RequestJson, "pin");
        // Here only the change of case marks where the word "Pin" begins, with no underscore to
        // split on.
        row("camel case pin", Carrier::RequestJson, "userPin");
        row("client secret", Carrier::RequestJson, "client_secret");
        row("api key", Carrier::RequestJson, "apiKey");
        row("access token in reply", Carrier::ReplyJson, "access_token");
        row("refresh token in reply", Carrier::ReplyJson, "refresh_token");
        row("remember token in reply", Carrier::ReplyJson, "remember_token");
        row("api token in reply", Carrier::ReplyJson, "api_token");
        row("token nested in a list", Carrier::NestedJson, "remember_token");
        row("upper-case key", Carrier::ReplyJson, "TOKEN");
        row("form password", Carrier::FormField, "password");
        // The telling word is inside the brackets of an indexed form name, so comparing the whole
        // name with "pin" would not find it.
        row("form indexed pin", Carrier::FormField, "items[0][pin]");
        row("form admin password", Carrier::FormField, "admin_password");
        row("proxy authorization", Carrier::RequestHeader, "Proxy-Authorization");
        row("x-api-key", Carrier::RequestHeader, "X-Api-Key");
        row("x-auth-token", Carrier::RequestHeader, "X-Auth-Token");
        row("lower-case authorization", Carrier::RequestHeader, "authorization");
        row("reply header token", Carrier::ReplyHeader, "X-Refresh-Token");
        row("reply cookie", Carrier::ReplyHeader, "Set-Cookie");
        row("query token", Carrier::Query, "token");
        row("query api key", Carrier::Query, "api_key");
        row("query signature secret", Carrier::Query, "secret");
    }
    void hidesEverySecretWherever()
    {
        QFETCH(Carrier, carrier);
        QFETCH(QString, name);
        QFETCH(QString, value);
        const QString text = logged(carrier, name, value);
        QVERIFY2(!text.contains(value), qPrintable(text));
        // The rest of the message is still there to read.
        QVERIFY2(text.contains(QStringLiteral("/api/x")), qPrintable(text));
        // Only these three carriers put "Ana" next to the planted value; the others have no such
        // neighbour to look for.
        if (carrier == Carrier::RequestJson || carrier == Carrier::ReplyJson || carrier == Carrier::FormField)
            QVERIFY2(text.contains(QStringLiteral("Ana")), qPrintable(text));
        // For the name "token" the text must hold "page=2&token=***": the parameter before it is
        // untouched, the name stays and only the value is replaced.
        if (carrier == Carrier::Query)
            QVERIFY2(text.contains(QStringLiteral("page=2&") + name + QStringLiteral("=***")), qPrintable(text));
    }

    // Whole words decide "code" and "pin": a product's code, a barcode and
    // the tips stay readable, and so does what is neither secret nor personal.
    void keepsWhatIsNotSecret_data()
    {
        QTest::addColumn<Carrier>("carrier");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        // QTestData converts these plain literals to QString, which is the type the columns
        // declare and QFETCH asks for.
        QTest::newRow("codigo") << Carrier::ReplyJson << "codigo"
                                << "P-0042";
        QTest::newRow("codigo_barra") << Carrier::RequestJson << "codigo_barra"
                                      << "7501234";
        QTest::newRow("barcode") << Carrier::ReplyJson << "barcode"
                                 << "7509999";
        // The letters "pin" occur inside "propina", as they do in "shipping" below, so a plain
        // substring search would wrongly mask both.
        QTest::newRow("propina") << Carrier::RequestJson << "propina"
                                 << "15.50";
        QTest::newRow("propinas_modo_pago") << Carrier::ReplyJson << "propinas_modo_pago"
                                            << "tarjeta";
        QTest::newRow("shipping") << Carrier::ReplyJson << "shipping"
                                  << "express";
        // An "email" key is masked as personal data and "email_verified_token" as a secret, yet
        // this key shares their words and holds just a date, so it must stay.
        QTest::newRow("e-mail verified date") << Carrier::ReplyJson << "email_verified_at"
                                              << "2024-01-02";
        QTest::newRow("tenant header") << Carrier::RequestHeader << "X-Tenant"
                                       << "t1";
        QTest::newRow("device header") << Carrier::RequestHeader << "X-Device-Name"
                                       << "macOS";
        QTest::newRow("search query") << Carrier::Query << "search"
                                      << "cafe";
        QTest::newRow("form product code") << Carrier::FormField << "codigo"
                                           << "P-7";
    }
    void keepsWhatIsNotSecret()
    {
        QFETCH(Carrier, carrier);
        QFETCH(QString, name);
        QFETCH(QString, value);
        const QString text = logged(carrier, name, value);
        QVERIFY2(text.contains(value), qPrintable(text));
    }

    // The body is a JSON string, not an object, so there are no keys to go by and the name=value
    // pairs within the text decide. "token_type" counts as a token name, hence "bearer" must go as
    // well, while "expires_in" stays. Text without such pairs is shown as it is.
    void aTextReplyHidesItsParameters()
    {
        ApiResponse reply;
        reply.status = 200;
        reply.body = Json("access_token=tx-1&token_type=bearer&expires_in=3600");
        const QString text = RequestLog::describeResponse(QStringLiteral("https://h/oauth"), reply);
        QVERIFY2(!text.contains(QStringLiteral("tx-1")) && !text.contains(QStringLiteral("bearer")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("expires_in=3600")), qPrintable(text));
        reply.body = Json("<html>Servicio no disponible</html>");
        QVERIFY(RequestLog::describeResponse(QStringLiteral("https://h/x"), reply)
                    .contains(QStringLiteral("Servicio no disponible")));
    }

    // true and null reveal nothing of a secret, and seeing them helps when reading a log. A number
    // can be the secret itself, so 1234 under "pin" must be hidden although it is not a string.
    void aYesOrNoUnderASecretNameStaysReadable()
    {
        ApiResponse reply;
        reply.status = 200;
        reply.body = Json { { "code_sent", true }, { "token", nullptr }, { "pin", 1234 } };
        const QString text = RequestLog::describeResponse(QStringLiteral("https://h/api/x"), reply);
        QVERIFY2(text.contains(QStringLiteral("\"code_sent\":true")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\"token\":null")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("1234")), qPrintable(text));
    }

    void leavesTheUserRecordsPersonalDataOut()
    {
        ApiResponse reply;
        reply.status = 200;
        reply.body = j(R"({"token": "tok-1", "user": {"id": 7, "name": "Luisa Pineda",
            "email": "luisa@example.hn", "telefono": "9999-1234", "phone": "+50499991234", "dni": "0801199012345",
            "empleado": {"id": 3, "nombre": "Luisa", "identidad": "0801-1990-12345", "celular": "8888-0000",
            "direccion": "Col. Palmira", "fecha_nacimiento": "1990-05-01", "rtn": "08011990123456",
            "sucursal": {"id": 4, "nombre": "Centro"}}}})");
        const QString text = RequestLog::describeResponse(QStringLiteral("https://h/api/login"), reply);
        // The tax number 08011990123456 begins with the identity number 0801199012345, so a leak
        // of the former is reported at the latter's turn in this loop.
        for (const char *value : { "tok-1", "luisa@example.hn", "9999-1234", "+50499991234", "0801199012345",
                 "0801-1990-12345", "8888-0000", "Col. Palmira", "1990-05-01", "08011990123456" })
            QVERIFY2(!text.contains(QLatin1String(value)), value);
        // Names and ids stay, even in nested records. The last entry has no space after the colon,
        // so it also relies on the body being written as compact JSON.
        for (const char *kept : { "Luisa Pineda", "Centro", "\"id\":3" })
            QVERIFY2(text.contains(QLatin1String(kept)), kept);

        // The same keys in a query or a form.
        ApiRequest request;
        request.method = "GET";
        const QString url = RequestLog::describeRequest(
            request, QStringLiteral("https://h/api/clientes?email=ana%40x.hn&telefono=3333-2222&page=1"));
        // The address is searched as it was given, so the e-mail is looked for with its "@" still
        // encoded as %40.
        QVERIFY2(
            !url.contains(QStringLiteral("ana%40x.hn")) && !url.contains(QStringLiteral("3333-2222")), qPrintable(url));
        QVERIFY(url.contains(QStringLiteral("page=1")));
    }

    // The rows are compared whole, so they also fix what must not change: port, order of
    // parameters and existing encoding.
    void redactsTheAddress_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "https://h:8443/api/ventas?page=2&per_page=10"
                               << "https://h:8443/api/ventas?page=2&per_page=10";
        QTest::newRow("token first") << "https://h/api/x?token=abc&page=1"
                                     << "https://h/api/x?token=***&page=1";
        // %5F is an underscore, so the key has to be decoded to be recognised as "api_key", yet it
        // is shown in its encoded spelling.
        QTest::newRow("encoded key") << "https://h/api/x?api%5Fkey=abc"
                                     << "https://h/api/x?api%5Fkey=***";
        // A key without "=" has no value to hide, and no mask is added for it.
        QTest::newRow("bare key kept") << "https://h/api/x?token&page=1"
                                       << "https://h/api/x?token&page=1";
        // User name and password are replaced together by a single mask, and the host after the
        // "@" stays.
        QTest::newRow("user info") << "https://ana:clave@h/api/x"
                                   << "https://***@h/api/x";
        // This "@" comes after the "?", so what precedes it is host and path, not user info, and
        // must not be masked.
        QTest::newRow("at sign in the query only") << "https://h/api/x?q=a@b"
                                                   << "https://h/api/x?q=a@b";
        // Parameters after "#" are treated like those of a query, since a sign-in callback can
        // carry its token there.
        QTest::newRow("fragment parameters") << "https://h/cb#access_token=abc&state=1"
                                             << "https://h/cb#access_token=***&state=1";
        QTest::newRow("no address") << ""
                                    << "";
    }
    void redactsTheAddress()
    {
        QFETCH(QString, url);
        QFETCH(QString, shown);
        QCOMPARE(RequestLog::redactUrl(url), shown);
    }

    void aFailureHidesTheSecretsOfItsAddressAndBody()
    {
        const QString url = QStringLiteral("https://h/api/x?token=abc123");
        HttpResponseData data { 401, Json { { "message", "No autorizado" }, { "access_token", "zzz999" } }, {}, {} };
        // The address is given to the error twice, as its own field and inside the message, so
        // masking only the first would still show abc123.
        const HttpError error(HttpErrorKind::BadResponse, QStringLiteral("GET"), url,
            QStringLiteral("Dirección no válida: ") + url, std::move(data));
        const QString text = RequestLog::describeError(url, error);
        QVERIFY2(
            !text.contains(QStringLiteral("abc123")) && !text.contains(QStringLiteral("zzz999")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("No autorizado")), qPrintable(text));
    }

    // What the configured client really writes while it talks to a backend.
    void theClientsLogCarriesNoSecret()
    {
        Testbed bed;
        QVERIFY(bed.signInAs("admin"));
        // The replies are registered with the /api prefix, while the calls below give their paths
        // without it.
        bed.reply("POST", "/api/users/update/7", 200,
            j(R"({"user": {"id": 7, "name": "Ana", "email": "ana@x.hn", "remember_token": "rt-555"},
                "access_token": "at-444"})"));
        bed.reply("GET", "/api/reportes/publico", 403, j(R"({"message": "Prohibido", "api_token": "pt-9"})"));

        // Created after signing in, so the text covers only the two calls below; it must stay
        // alive until they have finished.
        LogCapture capture;
        ApiRequest update;
        update.method = "POST";
        update.path = QStringLiteral("/users/update/7");
        update.setHeader("X-Api-Key", "key-333");
        update.body = Json { { "name", "Ana" }, { "current_password", "vieja-111" }, { "new_password", "nueva-222" } };
        runTask(bed.client->send(update));
        bool failed = false;
        try {
            runTask(bed.client->get(QStringLiteral("/reportes/publico"),
                Query { QueryParam { QStringLiteral("token"), QStringLiteral("qt-777") } }));
        } catch (const HttpError &) {
            failed = true;
        }
        // The 403 has to surface as an HttpError; otherwise the log of a failed call would go
        // untested.
        QVERIFY(failed);
        const QString text = capture.text();

        // With the log disabled the right result is no text at all, and the checks for expected
        // content below could not hold.
        if (!RequestLog::enabled()) {
            QVERIFY(text.isEmpty());
            return;
        }
        // These two come before the search for secrets, because an empty text would pass that
        // search without proving anything. One is from the successful call, the other from the
        // failed one.
        QVERIFY2(text.contains(QStringLiteral("/api/users/update/7")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Prohibido")), qPrintable(text));
        // Each secret has a value of its own, so the one printed on failure tells which header,
        // field or parameter let it through.
        for (const QString &secret :
            { QString::fromStdString(bed.token), QStringLiteral("key-333"), QStringLiteral("vieja-111"),
                QStringLiteral("nueva-222"), QStringLiteral("rt-555"), QStringLiteral("at-444"),
                QStringLiteral("ana@x.hn"), QStringLiteral("pt-9"), QStringLiteral("qt-777") })
            QVERIFY2(!text.contains(secret), qPrintable(secret));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestRequestLog)
#include "test_request_log.moc"
