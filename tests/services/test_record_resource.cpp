// The record resource's calls against the fake backend: the path and verb
// of each form, the JSON or multipart body as given, the reply form applied
// to the answer, and a call that outlives every other holder of its client.
#include "support/json_text.h"
#include "support/request_shape.h"
#include "support/testbed.h"

#include "data/reply_forms.h"
#include "services/record_resource.h"

#include <QTest>

#include <chrono>
#include <functional>

using namespace std::chrono_literals;

namespace {

using ResourceCall = std::function<QCoro::Task<Json>(std::shared_ptr<ApiClient>)>;

MultipartForm sampleForm()
{
    MultipartForm form;
    form.addField(QStringLiteral("nombre"), QStringLiteral("Mesa 1"));
    form.addFile(QStringLiteral("foto"), QStringLiteral("m.png"), QByteArrayLiteral("PNG"), "image/png");
    return form;
}

// Adapts a task without a result to the signature of ResourceCall, so deletions fit in the same
// table as the other calls. Success gives a null value, printed as "null", and an exception from
// the awaited task passes through to the caller. The task is taken by value and so lives in the
// coroutine for as long as it waits.
QCoro::Task<Json> nothing(QCoro::Task<void> task)
{
    co_await std::move(task);
    co_return Json();
}

// Puts the flag and the value into one object that can be compared as text. That keeps an empty
// list that was loaded apart from the empty list that stands for a reply without one.
QCoro::Task<Json> loadedValue(QCoro::Task<Loaded<Json>> task)
{
    const Loaded<Json> loaded = co_await std::move(task);
    co_return Json { { "loaded", loaded.loaded }, { "value", loaded.value } };
}

// The parts of a multipart request as "name=content" and "name@file=content".
QStringList partsOf(const FakeBackend::RecordedRequest &request)
{
    QStringList parts;
    for (const auto &part : request.parts) {
        // The file name is added only when there is one, so a file sent as a plain field, or the
        // reverse, shows up as a different text.
        const std::string file = part.filename.empty() ? std::string() : "@" + part.filename;
        parts << QString::fromStdString(part.name + file + "=" + part.content);
    }
    return parts;
}

} // namespace

// The alias lives in the unnamed namespace, but the macro must be used at global scope. Without it
// the callable could not be a column of the tables below.
Q_DECLARE_METATYPE(ResourceCall)

class TestRecordResource : public QObject {
    Q_OBJECT

    Testbed h;

private slots:
    void initTestCase() { QVERIFY(h.signInAs("admin")); }
    // This runs before every row, so each one starts with no recorded requests and the check for
    // exactly one request holds.
    void init() { h.reset(); }

    void sendsEachCallToItsPathWithItsBody_data();
    void sendsEachCallToItsPathWithItsBody();
    void turnsTheReplyIntoTheCallsForm_data();
    void turnsTheReplyIntoTheCallsForm();
    void endsACallWhoseClientNoOneElseHolds();
};

void TestRecordResource::sendsEachCallToItsPathWithItsBody_data()
{
    QTest::addColumn<ResourceCall>("call");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("body"); // compact JSON, "" for none
    QTest::addColumn<QStringList>("parts"); // multipart parts, none for a JSON call

    // The calls are given the path without "/api", while the expected paths carry it. The prefix
    // is thus added on the way to the backend and must not be part of what a caller passes.
    const QString p = QStringLiteral("/mesas");
    const Json body { { "nombre", "Mesa 1" }, { "capacidad", 4 } };
    // The expected text is printed from the same value that is sent, so the comparison does not
    // depend on how the keys are ordered.
    const QString bodyText = compact(body);
    const QStringList formParts { "nombre=Mesa 1", "foto@m.png=PNG" };
    const auto query = [] {
        Query q;
        addQuery(q, QStringLiteral("page"), QStringLiteral("2"));
        addQuery(q, QStringLiteral("q"), QStringLiteral("terraza"));
        return q;
    }();

    // The callables run after this function has returned, so they capture the path, body and query
    // by value. Without a reply form, list gives a Loaded result, which has to be wrapped; with
    // one, as in the next row, it gives the JSON directly.
    QTest::newRow("plain list") << ResourceCall([p](auto c) { return loadedValue(record_resource::list(c, p)); })
                                << "GET"
                                << "/api/mesas"
                                << ""
                                << "" << QStringList();
    QTest::newRow("list with a query") << ResourceCall([p, query](auto c) {
        return record_resource::list(c, p, query, rawBody);
    }) << "GET"
                                       << "/api/mesas"
                                       << "page=2&q=terraza"
                                       << "" << QStringList();
    QTest::newRow("one record") << ResourceCall([p](auto c) { return record_resource::one(c, p, 7, rawBody); }) << "GET"
                                << "/api/mesas/7"
                                << ""
                                << "" << QStringList();
    QTest::newRow("JSON creation") << ResourceCall([p, body](auto c) {
        return record_resource::create(c, p, body, rawBody);
    }) << "POST"
                                   << "/api/mesas/store"
                                   << "" << bodyText << QStringList();
    QTest::newRow("multipart creation") << ResourceCall([p](auto c) {
        return record_resource::create(c, p, sampleForm(), rawBody);
    }) << "POST"
                                        << "/api/mesas/store"
                                        << ""
                                        << "" << formParts;
    // Updates go out as POST to "/update/" plus the id, for JSON and multipart bodies alike.
    QTest::newRow("JSON update") << ResourceCall([p, body](auto c) {
        return record_resource::update(c, p, 7, body, rawBody);
    }) << "POST"
                                 << "/api/mesas/update/7"
                                 << "" << bodyText << QStringList();
    QTest::newRow("multipart update") << ResourceCall([p](auto c) {
        return record_resource::update(c, p, 7, sampleForm(), rawBody);
    }) << "POST"
                                      << "/api/mesas/update/7"
                                      << ""
                                      << "" << formParts;
    // Without a reply form, remove gives no value and needs the wrapper; the row after it passes a
    // form and gets JSON back. The request is the same in both cases.
    QTest::newRow("deletion") << ResourceCall([p](auto c) { return nothing(record_resource::remove(c, p, 7)); })
                              << "DELETE"
                              << "/api/mesas/7"
                              << ""
                              << "" << QStringList();
    QTest::newRow("deletion with a reply form")
        << ResourceCall([p](auto c) { return record_resource::remove(c, p, 7, rawBody); }) << "DELETE"
        << "/api/mesas/7"
        << ""
        << "" << QStringList();
}

void TestRecordResource::sendsEachCallToItsPathWithItsBody()
{
    QFETCH(ResourceCall, call);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, query);
    QFETCH(QString, body);
    QFETCH(QStringList, parts);
    // The script accepts any verb, so a call with the wrong one still gets its answer and fails at
    // the method comparison, where the mistake can be read directly.
    h.reply("*", path.toStdString(), 200, Json::object());

    runTask(call(h.client));
    QCOMPARE(h.backend.requests().size(), std::size_t(1));
    const auto request = h.last();
    QCOMPARE(QString::fromStdString(request.method), method);
    QCOMPARE(QString::fromStdString(request.path), path);
    QCOMPARE(QString::fromStdString(request.rawQuery), query);
    const auto json = request.json();
    // A request without a JSON body gives a null QString, which Qt treats as equal to the empty
    // text in the table. Multipart rows therefore expect "" here and are checked through their
    // parts.
    QCOMPARE(json ? compact(*json) : QString(), body);
    QCOMPARE(partsOf(request), parts);
}

void TestRecordResource::turnsTheReplyIntoTheCallsForm_data()
{
    QTest::addColumn<ResourceCall>("call");
    QTest::addColumn<QString>("reply"); // JSON text the backend answers
    QTest::addColumn<QString>("result"); // compact JSON, or "TypeFailure"

    const QString p = QStringLiteral("/mesas");
    const Json body = Json::object();
    // Builds a call with an explicit reply form. The calls below it leave that argument out, so
    // that the default of each function is what gets tested.
    const auto one = [p](record_resource::ReplyForm form) {
        return ResourceCall([p, form](auto c) { return record_resource::one(c, p, 1, form); });
    };
    const auto oneByDefault = ResourceCall([p](auto c) { return record_resource::one(c, p, 1); });
    const auto createByDefault = ResourceCall([p, body](auto c) { return record_resource::create(c, p, body); });
    const auto formByDefault = ResourceCall([p](auto c) { return record_resource::create(c, p, sampleForm()); });
    const auto updateByDefault = ResourceCall([p, body](auto c) { return record_resource::update(c, p, 1, body); });
    const auto list = ResourceCall([p](auto c) { return loadedValue(record_resource::list(c, p)); });

    QTest::newRow("an object by default") << oneByDefault << R"({"id":1})"
                                          << R"({"id":1})";
    // The default form takes an object and refuses anything else with a TypeFailure; a list, an
    // empty list and a bare text are tried on the calls that follow.
    QTest::newRow("a list refused by default") << oneByDefault << "[1,2]"
                                               << "TypeFailure";
    QTest::newRow("a creation's list refused by default") << createByDefault << "[1]"
                                                          << "TypeFailure";
    QTest::newRow("a multipart creation's text refused by default") << formByDefault << R"("ok")"
                                                                    << "TypeFailure";
    QTest::newRow("an update's list refused by default") << updateByDefault << "[]"
                                                         << "TypeFailure";
    QTest::newRow("a list kept by the raw form") << one(rawBody) << "[1,2]"
                                                 << "[1,2]";
    // The same list that the default form refuses and the raw form keeps becomes an empty object
    // here, without an error.
    QTest::newRow("a list emptied by the object-or-empty form") << one(objectOrEmpty) << "[1,2]"
                                                                << "{}";
    // The list goes to "data", and "meta" receives the whole body, so the list appears in both
    // places and the total is found under "meta".
    QTest::newRow("a data list split into a page") << one(splitPage) << R"({"data":[1],"total":1})"
                                                   << R"({"data":[1],"meta":{"data":[1],"total":1}})";
    // The reply is a bare text, which the default object form would refuse. Since this variant
    // does not look at the reply, the call still succeeds.
    QTest::newRow("a deletion's reply ignored")
        << ResourceCall([p](auto c) { return nothing(record_resource::remove(c, p, 1)); }) << R"("borrado")"
        << "null";
    QTest::newRow("a deletion's reply in its form")
        << ResourceCall([p](auto c) { return record_resource::remove(c, p, 1, objectOrEmpty); })
        << R"({"message":"Eliminado"})"
        << R"({"message":"Eliminado"})";
    QTest::newRow("a data list loaded") << list << R"({"data":[{"id":1}]})"
                                        << R"({"loaded":true,"value":[{"id":1}]})";
    QTest::newRow("a bare list loaded") << list << "[]"
                                        << R"({"loaded":true,"value":[]})";
    // The value is an empty list, just as in the row before; only the flag tells a reply without a
    // list from a list with nothing in it.
    QTest::newRow("an object without a list not loaded") << list << R"({"message":"x"})"
                                                         << R"({"loaded":false,"value":[]})";
}

void TestRecordResource::turnsTheReplyIntoTheCallsForm()
{
    QFETCH(ResourceCall, call);
    QFETCH(QString, reply);
    QFETCH(QString, result);
    // A row does not say which path its call uses, so the same reply is scripted for all four: the
    // list, record 1, the creation and the update of record 1. A new row has to keep to these
    // paths.
    h.replyText("*", "/api/mesas", 200, reply.toStdString());
    h.replyText("*", "/api/mesas/1", 200, reply.toStdString());
    h.replyText("*", "/api/mesas/store", 200, reply.toStdString());
    h.replyText("*", "/api/mesas/update/1", 200, reply.toStdString());

    QString outcome;
    // Only a TypeFailure counts as an expected outcome. Any other exception leaves the function
    // and is not mistaken for a refusal of the reply's form.
    try {
        outcome = compact(runTask(call(h.client)));
    } catch (const TypeFailure &) {
        outcome = QStringLiteral("TypeFailure");
    }
    QCOMPARE(outcome, result);
}

// The call holds the client itself: a page closed with its request in
// flight drops its own holders, and the reply must still arrive.
void TestRecordResource::endsACallWhoseClientNoOneElseHolds()
{
    FakeBackend::ScriptedReply slow = FakeBackend::json(200, Json { { "id", 3 } });
    // The delay keeps the reply outstanding while the client is released below; an immediate
    // answer could arrive before that and would prove nothing.
    slow.delay = 150ms;
    h.backend.script("GET", "/api/mesas/3", slow);

    // A separate client is made because the testbed holds on to its own. The session is passed as
    // a plain pointer and stays owned by the testbed, which outlives the call.
    std::shared_ptr<ApiClient> client = ApiClient::create(h.session.get());
    QCoro::Task<Json> inFlight = record_resource::one(client, QStringLiteral("/mesas"), 3);
    // This drops the test's only reference. From here on the client lives only through the copy
    // held by the pending call, and without that copy there would be nothing left to receive the
    // reply.
    client.reset();
    QCOMPARE(compact(runTask(std::move(inFlight))), QStringLiteral(R"({"id":3})"));
}

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestRecordResource)
#include "test_record_resource.moc"
