/*
 * Checks the functions that bring differently shaped replies (object, bare list, plain value,
 * null) into the one form a caller expects. Most tests feed JSON literals straight in and compare
 * compact text. The wrappers around asynchronous calls get small coroutines that reply or throw
 * after a short timer, and runTask drives them to a plain result. Expected failures are compared
 * through their printed text, whose prefix tells a wrong type ("TypeError: ") from a general error
 * ("Exception: ").
 */
#include "core/run_task.h"
#include "data/reply_forms.h"
#include "support/json_text.h"

#include <QTest>

#include <QCoro/QCoroTimer>

#include <chrono>
#include <memory>

// Compares JSON values by their compact text, so key order counts too.
#define QCOMPARE_JSON(actual, expected) QCOMPARE(dumpJson(actual), dumpJson(expected))

namespace {

// Catches E and types derived from it; another exception escapes and fails the running test. When
// nothing is thrown the marker text comes back, which matches none of the expected messages, so a
// missing failure shows up as a failed check. F is deduced, so callers name just E.
template<typename E, typename F> QString failureOf(F &&call)
{
    try {
        call();
    } catch (const E &e) {
        return e.printed();
    }
    return QStringLiteral("(no failure)");
}

// The body is taken by value so that the coroutine frame owns it across the suspension; a
// reference to a temporary such as j("[3]") could dangle by the time of co_return.
QCoro::Task<Json> replyAfterAWhile(Json body)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    co_return body;
}

// Throws after the suspension, so the error is kept in the task and surfaces where the task is
// awaited, not where failingCall() is called.
QCoro::Task<Json> failingCall()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    HttpResponseData response;
    response.status = 500;
    throw HttpError(HttpErrorKind::BadResponse, QStringLiteral("GET"), QStringLiteral("/api/x"),
        QStringLiteral("El servidor respondió con el estado HTTP 500."), response);
}

struct Combo {
    qint64 id = 0;
    QString nombre;
};

// Missing keys fall back to 0 and an empty name, so {"id":4} reads as id 4 with no name.
Combo readCombo(const Json &json)
{
    return Combo { json.value("id", qint64(0)), toQString(json.value("nombre", std::string())) };
}

} // namespace

class TestReplyForms : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs objectForms() once for each row here. Of the three expected results, the first
    // replaces a non-object by {}, the second puts it under "data", and the third takes a list
    // from the body itself or from its "data", else []. The body [1] thus gives {}, {"data":[1]}
    // and [1].
    void objectForms_data()
    {
        QTest::addColumn<Json>("body");
        QTest::addColumn<Json>("orEmpty");
        QTest::addColumn<Json>("orWrapped");
        QTest::addColumn<Json>("listOrData");
        // The keys are out of alphabetical order, so a function that sorted them would fail the
        // comparison by text.
        QTest::newRow("object") << j(R"({"b":1,"a":2})") << j(R"({"b":1,"a":2})") << j(R"({"b":1,"a":2})")
                                << Json::array();
        QTest::newRow("object with data list")
            << j(R"({"data":[1,2]})") << j(R"({"data":[1,2]})") << j(R"({"data":[1,2]})") << j("[1,2]");
        QTest::newRow("object with data object")
            << j(R"({"data":{}})") << j(R"({"data":{}})") << j(R"({"data":{}})") << Json::array();
        QTest::newRow("list") << j("[1]") << Json::object() << j(R"({"data":[1]})") << j("[1]");
        QTest::newRow("text") << Json("ok") << Json::object() << j(R"({"data":"ok"})") << Json::array();
        QTest::newRow("number") << Json(5) << Json::object() << j(R"({"data":5})") << Json::array();
        QTest::newRow("nothing") << Json() << Json::object() << j(R"({"data":null})") << Json::array();
    }
    void objectForms()
    {
        QFETCH(Json, body);
        QFETCH(Json, orEmpty);
        QFETCH(Json, orWrapped);
        QFETCH(Json, listOrData);
        QCOMPARE_JSON(rawBody(body), body);
        QCOMPARE_JSON(objectOrEmpty(body), orEmpty);
        QCOMPARE_JSON(objectOrWrapped(body), orWrapped);
        QCOMPARE_JSON(listOrDataList(body), listOrData);
        // objectBody is the strict form: the list, text, number and null rows must throw where the
        // other functions substitute something.
        if (body.is_object())
            QCOMPARE_JSON(objectBody(body), body);
        else
            QVERIFY(failureOf<TypeFailure>([&] { objectBody(body); }).startsWith(QStringLiteral("TypeError: ")));
    }

    void wrappedPageBuildsOnePageFromAList()
    {
        const Json object = j(R"({"data":[],"meta":{"current_page":2}})");
        QCOMPARE_JSON(wrappedPage(object), object);
        QCOMPARE_JSON(
            wrappedPage(j("[1,2,3]")), j(R"({"data":[1,2,3],"meta":{"current_page":1,"last_page":1,"total":3}})"));

        // The asked page and page size are echoed, not checked against the list: one element with
        // page 3 gives current_page 3 beside last_page 1. Without these options the result has
        // neither per_page nor links, as the check above shows.
        WrappedPageOptions asked;
        asked.page = 3;
        asked.perPage = 20;
        asked.addLinks = true;
        QCOMPARE_JSON(wrappedPage(j("[7]"), asked),
            j(R"({"data":[7],"meta":{"current_page":3,"last_page":1,"total":1,"per_page":20},)"
              R"("links":{"first":null,"last":null,"prev":null,"next":null}})"));
    }

    void wrappedPageOfAnythingElse()
    {
        QCOMPARE_JSON(wrappedPage(Json("x")), j(R"({"data":[],"meta":{"current_page":1,"last_page":1,"total":0}})"));
        WrappedPageOptions strict;
        strict.other = WrappedPageOptions::Other::Fail;
        QVERIFY(failureOf<TypeFailure>([&] { wrappedPage(Json(), strict); }).startsWith(QStringLiteral("TypeError: ")));
        QVERIFY(
            failureOf<TypeFailure>([&] { wrappedPage(Json(3), strict); }).startsWith(QStringLiteral("TypeError: ")));
        // An empty list is still a list, so the strict option accepts it and counts 0.
        QCOMPARE_JSON(wrappedPage(j("[]"), strict)["meta"]["total"], Json(0));
    }

    void splitPage_data()
    {
        QTest::addColumn<Json>("body");
        QTest::addColumn<Json>("expected");
        const Json paged = j(R"({"data":[{"id":1}],"current_page":3,"last_page":7,"total":130})");
        // The expected meta is the whole reply, its own "data" included, and not just the paging
        // keys.
        QTest::newRow("top-level paging keys become meta")
            << paged << Json { { "data", paged["data"] }, { "meta", paged } };
        QTest::newRow("list") << j("[1,2]") << j(R"({"data":[1,2],"meta":{"current_page":1,"last_page":1,"total":2}})");
        // Without "data" the reply's own total of 3 is dropped and the counts of an empty page are
        // used.
        QTest::newRow("object without data")
            << j(R"({"total":3})") << j(R"({"data":[],"meta":{"current_page":1,"last_page":1,"total":0}})");
        QTest::newRow("text") << Json("x") << j(R"({"data":[],"meta":{"current_page":1,"last_page":1,"total":0}})");
    }
    void splitPage()
    {
        QFETCH(Json, body);
        QFETCH(Json, expected);
        // The leading :: is needed, because inside this slot the plain name finds the member
        // function splitPage() instead of the function under test.
        const Json page = ::splitPage(body);
        QCOMPARE_JSON(page, expected);
    }

    void splitPageShowsPageThreeOfSeven()
    {
        const Json page = ::splitPage(j(R"({"data":[],"current_page":3,"last_page":7,"total":130})"));
        QCOMPARE_JSON(page["meta"]["current_page"], Json(3));
        QCOMPARE_JSON(page["meta"]["last_page"], Json(7));
        QCOMPARE_JSON(page["meta"]["total"], Json(130));
    }

    void normalisedForms()
    {
        const Json object = j(R"({"z":1,"a":{"b":2}})");
        QCOMPARE_JSON(normalisedBody(object), object);
        QCOMPARE_JSON(normalisedBody(Json("x")), Json("x"));
        QCOMPARE_JSON(normalisedPage(object), object);
        // Here meta and links are added empty; unlike wrappedPage, nothing is counted from the
        // list.
        QCOMPARE_JSON(normalisedPage(j("[1]")), j(R"({"data":[1],"meta":{},"links":{}})"));
        QCOMPARE_JSON(normalisedPage(Json(true)), j(R"({"data":[],"meta":{},"links":{}})"));
    }

    void guardedPageWrapsWhatIsNotAnObject()
    {
        const Json object = j(R"({"data":[1],"meta":{"total":1}})");
        QCOMPARE_JSON(guardedPage(object), object);
        QCOMPARE_JSON(guardedPage(j("[1,2]")), j(R"({"data":[1,2],"meta":{},"links":{}})"));
        // A plain value is kept under "data" here, whereas normalisedPage replaces it with an
        // empty list.
        QCOMPARE_JSON(guardedPage(Json("x")), j(R"({"data":"x","meta":{},"links":{}})"));
    }

    void guardedCallNeverFails()
    {
        QCOMPARE_JSON(runTask(guardedPageCall(failingCall())), emptyGuardedPage());
        QCOMPARE_JSON(runTask(guardedPageCall(replyAfterAWhile(j("[3]")))), j(R"({"data":[3],"meta":{},"links":{}})"));
        // With no co_await or co_return in it, this lambda is an ordinary function that throws
        // before a task exists. It must therefore be handed over as a callable: calling it in the
        // argument would throw before guardedPageCall was entered.
        auto throwsWhileCalling = []() -> QCoro::Task<Json> { throw std::runtime_error("sin cliente"); };
        QCOMPARE_JSON(runTask(guardedPageCall([&] { return throwsWhileCalling(); })), emptyGuardedPage());
    }

    void recordUnwrap_data()
    {
        QTest::addColumn<Json>("body");
        QTest::addColumn<Json>("expected");
        QTest::newRow("one-element list") << j(R"([{"id":1}])") << j(R"({"id":1})");
        QTest::newRow("data") << j(R"({"data":{"id":1}})") << j(R"({"id":1})");
        QTest::newRow("record key") << j(R"({"empleado":{"id":2}})") << j(R"({"id":2})");
        QTest::newRow("result") << j(R"({"result":{"id":3}})") << j(R"({"id":3})");
        // A null under "data" does not count as a wrapper, so the search goes on to the record
        // key.
        QTest::newRow("null data skipped") << j(R"({"data":null,"empleado":{"id":4}})") << j(R"({"id":4})");
        // "data" wins by rank and not by position: it is written second here and still chosen.
        QTest::newRow("data before record key") << j(R"({"empleado":{"id":1},"data":{"id":2}})") << j(R"({"id":2})");
        // Unwrapping repeats: first "data" is opened, then the list of one.
        QTest::newRow("data list of one") << j(R"({"data":[{"id":5}]})") << j(R"({"id":5})");
        QTest::newRow("list of two stays") << j(R"([{"id":1},{"id":2}])") << j(R"([{"id":1},{"id":2}])");
        QTest::newRow("plain record") << j(R"({"id":9,"data":null})") << j(R"({"id":9,"data":null})");
        QTest::newRow("text") << Json("x") << Json("x");
        QTest::newRow("data holding text") << j(R"({"data":"x"})") << Json("x");
        // Nine nested "data" levels go in; eight are removed, so one is left around the record.
        QTest::newRow("eight steps at most")
            << j(R"({"data":{"data":{"data":{"data":{"data":{"data":{"data":{"data":{"data":{"id":1}}}}}}}}}})")
            << j(R"({"data":{"id":1}})");
    }
    void recordUnwrap()
    {
        QFETCH(Json, body);
        QFETCH(Json, expected);
        QCOMPARE_JSON(::recordUnwrap(body, "empleado"), expected);
    }

    // Success codes other than 200 are failures too. The plain call with 200 has no check of its
    // own: a throw would escape and fail the test.
    void status200Only()
    {
        ::status200Only(200);
        QCOMPARE(failureOf<PlainError>([] { ::status200Only(201); }), QStringLiteral("Exception: Error HTTP 201"));
        QCOMPARE(failureOf<PlainError>([] { ::status200Only(204); }), QStringLiteral("Exception: Error HTTP 204"));
    }

    void modelList()
    {
        const QList<Combo> combos
            = ::modelList(j(R"([{"id":1,"nombre":"A"},{"id":2,"nombre":"B"}])"), readCombo, QStringLiteral("x"));
        QCOMPARE(combos.size(), 2);
        QCOMPARE(combos[1].id, 2);
        QCOMPARE(combos[1].nombre, QStringLiteral("B"));
        QVERIFY(::modelList(j("[]"), readCombo, QStringLiteral("x")).isEmpty());
        const QList<qint64> ids = ::modelList<qint64>(
            j(R"([{"id":4},{"id":5}])"), [](const Json &e) { return readCombo(e).id; }, QString());
        QCOMPARE(ids, QList<qint64>({ 4, 5 }));
        // A list under "data" is not looked for; the caller's message becomes the error text.
        QCOMPARE(failureOf<PlainError>(
                     [] { ::modelList(j(R"({"data":[]})"), readCombo, QStringLiteral("Formato inesperado")); }),
            QStringLiteral("Exception: Formato inesperado"));
        // One unreadable element fails the whole list instead of being skipped.
        QVERIFY(failureOf<TypeFailure>([] {
            ::modelList(j(R"([{"id":1},3])"), readCombo, QStringLiteral("x"));
        }).startsWith(QStringLiteral("TypeError: ")));
    }

    void emptyOnFailureGivesTheFallback()
    {
        QCOMPARE_JSON(runTask(emptyOnFailure(failingCall(), Json::array())), Json::array());
        QCOMPARE_JSON(runTask(emptyOnFailure(replyAfterAWhile(j("[1]")), Json::array())), j("[1]"));

        // A reply form failing after the await is caught too.
        auto shaped
            = [](QCoro::Task<Json> call) -> QCoro::Task<Json> { co_return objectBody(co_await std::move(call)); };
        // objectBody rejects the list [1], so the fallback {} comes back.
        QCOMPARE_JSON(runTask(emptyOnFailure(shaped(replyAfterAWhile(j("[1]"))), Json::object())), Json::object());

        auto fallback = Json { { "total", 0 } };
        QCOMPARE_JSON(runTask(emptyOnFailure([] { return failingCall(); }, fallback)), fallback);
    }

    void emptyOnFailureKeepsTheCallableAlive()
    {
        // The lambda's capture is read after the await: it must still exist.
        auto label = std::make_shared<QString>(QStringLiteral("combos"));
        auto task = emptyOnFailure(
            [label]() -> QCoro::Task<QString> {
                co_await QCoro::sleepFor(std::chrono::milliseconds(1));
                co_return *label + QStringLiteral(" listos");
            },
            QString());
        // From here on the test holds no owner of the text; what keeps it alive is the capture
        // inside the callable that emptyOnFailure was given.
        label.reset();
        QCOMPARE(runTask(std::move(task)), QStringLiteral("combos listos"));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestReplyForms)
#include "test_reply_forms.moc"
