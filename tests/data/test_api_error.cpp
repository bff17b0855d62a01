/*
 * Checks how a caught failure becomes a sentence for the user and how a failed write is judged.
 * Helpers build failures as exception_ptr values, with or without a server reply; apiErrorMessage
 * must turn them into text, and write_outcome::kindOf must say whether the write was refused or
 * may have gone through. write_outcome::tell joins both answers, and the slots on worded refusals
 * check that changing the wording leaves the judgement alone. The first two checks are table
 * driven, the others spell out their cases.
 */
#include "data/api_error.h"
#include "data/app_error.h"
#include "data/write_outcome.h"
#include "support/json_text.h"

#include <QTest>

#include <stdexcept>

// Lets Qt Test store an exception_ptr in a table column. The macro has to stand at global scope,
// before the type is first used with addColumn or QFETCH.
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {

// Passed as the last resort to every apiErrorMessage call here, so a row expecting it shows that
// no better text was found.
const QString fallback = QStringLiteral("No se pudo cargar la pantalla de notificaciones.");

// Builds the failure for a reply that did arrive. The body is given both parsed and as raw text,
// and the client's own message names the status, so 409 reads "El servidor respondió con el estado
// HTTP 409."
std::exception_ptr badResponse(int status, const Json &body)
{
    HttpResponseData response;
    response.status = status;
    response.body = body;
    response.raw = dumpJson(body);
    return std::make_exception_ptr(HttpError(HttpErrorKind::BadResponse, QStringLiteral("GET"),
        QStringLiteral("https://api.example.test/api/ventas"),
        QStringLiteral("El servidor respondió con el estado HTTP %1.").arg(status), response));
}

// A plain literal is parsed as JSON, so "{}" gives an object. To send a bare text as the body,
// wrap it in Json(...), which picks the other overload and skips the parsing.
std::exception_ptr badResponse(int status, const char *bodyJson)
{
    return badResponse(status, j(bodyJson));
}

// Builds a failure with no reply attached, so only its kind and the client's message are left to
// go by.
std::exception_ptr withoutResponse(HttpErrorKind kind, const QString &message)
{
    return std::make_exception_ptr(
        HttpError(kind, QStringLiteral("POST"), QStringLiteral("https://api.example.test/api/ventas/store"), message));
}

} // namespace

class TestApiError : public QObject {
    Q_OBJECT

private slots:
    // The groups follow the order of preference: words in the reply's body, then a fixed text for
    // the status, then the client's own message, and the fallback when all are blank. Failures
    // that are not HttpError use their printed text.
    void sentenceForAFailure_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("expected");

        // The backend's words.
        QTest::newRow("message trimmed, empty output")
            << badResponse(422, R"({"message":"  El nombre es obligatorio  ","output":""})")
            << "El nombre es obligatorio";
        // Message and output are joined with ". ", and each is trimmed first: "Falla" and "
        // salida  " in the next row give "Falla. salida".
        QTest::newRow("message and output")
            << badResponse(400, R"({"message":"Venta no encontrada","output":"Detalle del servidor"})")
            << "Venta no encontrada. Detalle del servidor";
        QTest::newRow("output trimmed after message")
            << badResponse(400, R"({"message":"Falla","output":"  salida  "})") << "Falla. salida";
        QTest::newRow("number as message") << badResponse(400, R"({"message":42})") << "42";
        // Only the first element of each errors list counts. The blank message is passed over, a
        // is empty, b starts with null so its "no" is never used, c is blank, and d gives the
        // sentence; e is not needed any more.
        QTest::newRow("first real entry of errors") << badResponse(422,
            R"({"message":"","errors":{"a":[],"b":[null,"no"],"c":["   "],)"
            R"("d":["El campo d es obligatorio."],"e":["Otro"]}})")
                                                    << "El campo d es obligatorio.";
        QTest::newRow("errors entry as plain text")
            << badResponse(422, R"({"errors":{"campo":"Texto plano"}})") << "Texto plano";
        // Unlike message and output, an errors entry keeps its outer spaces; trimming only serves
        // to find out whether it is blank.
        QTest::newRow("errors entry kept untrimmed")
            << badResponse(422, R"({"errors":{"x":["  Hola  "]}})") << "  Hola  ";
        // The answer "5" shows that a number among the errors is turned into text, as it is for
        // message.
        QTest::newRow("errors entry of other types skipped")
            << badResponse(422, R"({"errors":{"x":{"y":"z"},"n":5,"w":[5]}})") << "5";
        // Output is added only to a message. After an errors entry it is dropped, so the answer is
        // "Primero" alone.
        QTest::newRow("errors before output")
            << badResponse(422, R"({"errors":{"a":["Primero"]},"output":"Salida"})") << "Primero";
        // A blank message counts as none, so output stands alone without a leading ". ".
        QTest::newRow("blank message gives output")
            << badResponse(400, R"({"message":"   ","output":"Salida"})") << "Salida";
        // Words from the server win over the fixed text, even for a 500.
        QTest::newRow("output before the status text")
            << badResponse(500, R"({"output":"Fallo en la base"})") << "Fallo en la base";

        // Fixed texts by status.
        QTest::newRow("401") << badResponse(401, "{}") << api_error_text::sessionExpired;
        QTest::newRow("403") << badResponse(403, R"({"message":null})") << api_error_text::forbidden;
        // A list body has no message, errors or output to look up, so the status alone decides.
        QTest::newRow("404 with a list body") << badResponse(404, "[1,2]") << api_error_text::notFound;
        QTest::newRow("422 without words") << badResponse(422, R"({"errors":{"a":[]}})") << api_error_text::invalidData;
        // A body that is a bare text is not shown to the user, which keeps an HTML error page off
        // the screen.
        QTest::newRow("500 with an HTML page")
            << badResponse(500, Json("<html><body>Server Error</body></html>")) << api_error_text::serverError;
        QTest::newRow("503") << badResponse(503, Json()) << api_error_text::serverError;

        // The client's own message.
        QTest::newRow("409 with an empty object")
            << badResponse(409, "{}") << "El servidor respondió con el estado HTTP 409.";
        // No fixed text exists for 400 or 409, so the client's message, with the status in it, is
        // used, and the text body is again ignored.
        QTest::newRow("400 with a text body")
            << badResponse(400, Json("Bad Request")) << "El servidor respondió con el estado HTTP 400.";
        QTest::newRow("socket failure") << withoutResponse(
            HttpErrorKind::ConnectionError, QStringLiteral("SocketException: Connection refused"))
                                        << api_error_text::connection;
        QTest::newRow("browser request failure")
            << withoutResponse(HttpErrorKind::Unknown, QStringLiteral("XMLHttpRequest error."))
            << api_error_text::connection;
        // The client's name is found whatever its case, and the technical message is replaced by
        // the connection text. The same name in a failure that is not an HttpError gives the
        // fallback instead, as the last row shows.
        QTest::newRow("message naming the client") << withoutResponse(HttpErrorKind::Unknown,
            QStringLiteral("httperror: something")) << api_error_text::connection;
        // A client message fit for the user is kept, but trimmed.
        QTest::newRow("time-out") << withoutResponse(
            HttpErrorKind::ReceiveTimeout, QStringLiteral("  La respuesta del servidor tardó más de 30 segundos. "))
                                  << "La respuesta del servidor tardó más de 30 segundos.";
        QTest::newRow("cancelled") << withoutResponse(HttpErrorKind::Cancel, QStringLiteral("Solicitud cancelada."))
                                   << "Solicitud cancelada.";
        QTest::newRow("blank client message")
            << withoutResponse(HttpErrorKind::Unknown, QStringLiteral("  ")) << fallback;

        // Every other failure: its printed text.
        QTest::newRow("plain failure") << std::make_exception_ptr(
            PlainError(QStringLiteral("Respuesta inválida del servidor")))
                                       << "Exception: Respuesta inválida del servidor";
        // The printed text carries a prefix for its type: "Exception: ", "TypeError: " or
        // "FormatException: ". The expected values include it, so changing a prefix breaks these
        // rows.
        QTest::newRow("type failure") << std::make_exception_ptr(
            TypeFailure(QStringLiteral("Expected an object, got array")))
                                      << "TypeError: Expected an object, got array";
        QTest::newRow("format failure") << std::make_exception_ptr(FormatFailure(QStringLiteral("sin registro")))
                                        << "FormatException: sin registro";
        QTest::newRow("standard exception")
            << std::make_exception_ptr(std::runtime_error("disco lleno")) << "disco lleno";
        // Printed text is kept with its spaces, unlike the client's message above. A text made
        // only of spaces still counts as blank and gives the fallback.
        QTest::newRow("printed text kept untrimmed")
            << std::make_exception_ptr(std::runtime_error(" disco lleno ")) << " disco lleno ";
        QTest::newRow("empty printed text") << std::make_exception_ptr(std::runtime_error("")) << fallback;
        QTest::newRow("blank printed text") << std::make_exception_ptr(std::runtime_error("   ")) << fallback;
        QTest::newRow("printed text naming the client")
            << std::make_exception_ptr(std::runtime_error("Unhandled HttpError")) << fallback;
    }
    void sentenceForAFailure()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, expected);
        QCOMPARE(apiErrorMessage(error, fallback), expected);
        // Runs the same row through the overload that takes a std::exception. Catching by
        // reference keeps the real type, so both overloads must agree. Values that are not a
        // std::exception would pass this catch by, so they are checked in anythingElseThrown.
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            QCOMPARE(apiErrorMessage(e, fallback), expected);
        }
    }

    // How a write's failure is judged: only a refusal with a status, or a
    // request that never left, is known to have changed nothing.
    void judgesTheEndOfAWrite_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<int>("kind");
        const int refused = int(write_outcome::Kind::Refused), unknown = int(write_outcome::Kind::Unknown);
        HttpError neverSent(HttpErrorKind::ConnectionError, QStringLiteral("POST"), QStringLiteral("u"),
            QStringLiteral("SocketException: Connection refused"));
        // The mark must be set before make_exception_ptr, which stores a copy. It is also what
        // sets this failure apart from the "closed after sending" row, which has the same kind but
        // is judged Unknown.
        neverSent.markNeverSent();
        // A null exception_ptr stands for a write that ended without a failure.
        QTest::newRow("success") << std::exception_ptr() << int(write_outcome::Kind::Success);
        QTest::newRow("422") << badResponse(422, R"({"message":"Caja cerrada"})") << refused;
        QTest::newRow("401") << badResponse(401, "{}") << refused;
        QTest::newRow("409") << badResponse(409, "{}") << refused;
        QTest::newRow("never sent") << std::make_exception_ptr(neverSent) << refused;
        // A 200 whose body makes no sense is still Unknown: the server answered, so the write may
        // have been done.
        QTest::newRow("unreadable 200") << badResponse(200, R"("<html>")") << unknown;
        QTest::newRow("303 not followed") << badResponse(303, "null") << unknown;
        // The 5xx rows are Unknown where the 4xx rows are Refused, because a server or gateway
        // error does not show how far the write got.
        QTest::newRow("500") << badResponse(500, "{}") << unknown;
        QTest::newRow("502") << badResponse(502, "{}") << unknown;
        QTest::newRow("504") << badResponse(504, "{}") << unknown;
        QTest::newRow("receive time-out")
            << withoutResponse(HttpErrorKind::ReceiveTimeout, QStringLiteral("t")) << unknown;
        // A connect time-out alone is not taken as proof that nothing was sent; without the
        // never-sent mark it stays Unknown.
        QTest::newRow("connect time-out")
            << withoutResponse(HttpErrorKind::ConnectionTimeout, QStringLiteral("t")) << unknown;
        QTest::newRow("closed after sending")
            << withoutResponse(HttpErrorKind::ConnectionError, QStringLiteral("SocketException: closed")) << unknown;
        QTest::newRow("a reply that could not be read")
            << std::make_exception_ptr(TypeFailure(QStringLiteral("Expected an object"))) << unknown;
        QTest::newRow("anything else") << std::make_exception_ptr(std::runtime_error("x")) << unknown;
    }
    void judgesTheEndOfAWrite()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(int, kind);
        QCOMPARE(int(write_outcome::kindOf(error)), kind);
    }

    void tellsEachEndInPlainWords()
    {
        // Two phrases that fill the sentence for an unknown end: the first says what may have
        // happened, the second what to look at before trying again.
        const write_outcome::Words words { QStringLiteral("la venta pudo haberse guardado"),
            QStringLiteral("la lista de ventas") };
        // An empty exception_ptr means success, so the last argument is returned as it is; neither
        // the prefix nor the fallback shows up.
        QCOMPARE(write_outcome::tell(
                     {}, words, QStringLiteral("Error al guardar: "), fallback, QStringLiteral("Venta creada"))
                     .text,
            QStringLiteral("Venta creada"));
        // A refusal is the prefix followed by the sentence apiErrorMessage finds in the reply.
        QCOMPARE(write_outcome::tell(badResponse(422, R"({"message":"Caja cerrada"})"), words,
                     QStringLiteral("Error al guardar: "), fallback)
                     .text,
            QStringLiteral("Error al guardar: Caja cerrada"));
        const write_outcome::Told unknown = write_outcome::tell(
            withoutResponse(HttpErrorKind::ConnectionError, QStringLiteral("SocketException: Unknown error")), words,
            QStringLiteral("Error al guardar: "), fallback);
        QCOMPARE(unknown.kind, write_outcome::Kind::Unknown);
        // The prefix is left out here, since "Error al guardar" would claim a failure nobody can
        // confirm. The text warns against a blind second try, which could save the sale twice.
        QCOMPARE(unknown.text,
            QStringLiteral("No llegó la confirmación del servidor y la venta pudo haberse guardado: revisa la lista de "
                           "ventas antes de intentarlo de nuevo."));
        // A connection that never opened is said without the client's own words.
        HttpError refusedConnection(HttpErrorKind::ConnectionError, QStringLiteral("POST"), QStringLiteral("u"),
            QStringLiteral("SocketException: Connection refused"));
        refusedConnection.markNeverSent();
        const QString told
            = write_outcome::tell(std::make_exception_ptr(refusedConnection), words, QString(), fallback).text;
        QCOMPARE(told, api_error_text::connection);
    }

    // A refusal worded by its reader's own rules is told as it stands and is
    // judged as the failure it came from.
    void keepsARefusalInItsOwnWords()
    {
        const std::exception_ptr refused = badResponse(422, R"({"message":"The given data was invalid."})");
        // The failure is rethrown to get at the HttpError itself, which WordedRefusal needs
        // besides its new words.
        try {
            std::rethrow_exception(refused);
        } catch (const HttpError &error) {
            const auto worded
                = std::make_exception_ptr(WordedRefusal(error, QStringLiteral("Número final:  ya usado ")));
            // The double space inside and the space at the end must both survive, which shows that
            // the words are neither trimmed nor tidied.
            QCOMPARE(apiErrorMessage(worded, fallback), QStringLiteral("Número final:  ya usado "));
            QCOMPARE(write_outcome::kindOf(worded), write_outcome::Kind::Refused);
            // Blank words say what the reply says.
            QCOMPARE(apiErrorMessage(std::make_exception_ptr(WordedRefusal(error, QStringLiteral("  "))), fallback),
                QStringLiteral("The given data was invalid."));
        }

        // A service's own message of a reply stands before the reply's "message".
        HttpResponseData reply { 422, j(R"({"message":"Mensaje","error":"Error"})"), {}, {} };
        // The client's message is "Error" and the body's message is "Mensaje", so each of the next
        // two checks shows which source was used.
        const auto fromService = std::make_exception_ptr(HttpError(
            HttpErrorKind::BadResponse, QStringLiteral("POST"), QStringLiteral("u"), QStringLiteral("Error"), reply));
        QCOMPARE(apiErrorMessage(fromService, fallback), QStringLiteral("Mensaje"));
        // inItsOwnWords turns the preference round: the client's message "Error" now wins. The
        // kind stays Refused, since it still comes from the 422.
        QCOMPARE(apiErrorMessage(inItsOwnWords(fromService), fallback), QStringLiteral("Error"));
        QCOMPARE(write_outcome::kindOf(inItsOwnWords(fromService)), write_outcome::Kind::Refused);

        // Without a reply the client's words are no refusal's words: the general reading stays.
        HttpError neverSent(HttpErrorKind::ConnectionError, QStringLiteral("POST"), QStringLiteral("u"),
            QStringLiteral("SocketException: Connection refused"));
        neverSent.markNeverSent();
        const auto connection = inItsOwnWords(std::make_exception_ptr(neverSent));
        QCOMPARE(apiErrorMessage(connection, fallback), api_error_text::connection);
        // Refused here rests on the never-sent mark alone, as there is no status, so the mark must
        // survive inItsOwnWords. The time-out below has no mark and stays Unknown.
        QCOMPARE(write_outcome::kindOf(connection), write_outcome::Kind::Refused);
        const auto late
            = inItsOwnWords(withoutResponse(HttpErrorKind::ReceiveTimeout, QStringLiteral("receive timeout")));
        QCOMPARE(write_outcome::kindOf(late), write_outcome::Kind::Unknown);
    }

    void anythingElseThrown()
    {
        // A thrown int has no text to print, so a fixed sentence is given and the fallback is not
        // used. A null pointer, with nothing thrown at all, does give the fallback.
        QCOMPARE(apiErrorMessage(std::make_exception_ptr(42), fallback), QStringLiteral("Error desconocido"));
        QCOMPARE(apiErrorMessage(std::exception_ptr(), fallback), fallback);
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestApiError)
#include "test_api_error.moc"
