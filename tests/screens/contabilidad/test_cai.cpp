// The fiscal authorisations: the range checks, the limit date as shown, the
// words of a refused save by field label, the create form's multipart body
// sent once, and the edit form sending back what it cannot show.
#include "data/app_error.h"
#include "data/json_cast.h"
#include "form_fields.h"
#include "screens/contabilidad/cai_screens.h"
#include "screens/contabilidad/fecha_texto.h"
#include "support/table_checks.h"
#include "support/testbed.h"
#include "ui/field_error_line.h"
#include "ui/frames/form_view.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/paged_list_view.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace {

// Joins the recorded parts as name=content pairs in the order they were sent, so one string
// comparison checks the presence, order and content of every field. Nothing is escaped: a value
// holding "&" or "=" would read like another pair, so keep both out of the values typed in these
// tests.
QString partsOf(const FakeBackend::RecordedRequest &request)
{
    QStringList parts;
    for (const auto &part : request.parts)
        parts << QString::fromStdString(part.name + "=" + part.content);
    return parts.join(QLatin1Char('&'));
}

// Builds a backend refusal by hand, with no request made, so the wording can be checked apart from
// the screens. Only the status and the body vary between rows; the method and the path stay fixed.
HttpError refused(int status, const char *body)
{
    HttpResponseData response;
    response.status = status;
    response.body = j(body);
    return HttpError(HttpErrorKind::BadResponse, QStringLiteral("POST"), QStringLiteral("/cai/store"),
        QStringLiteral("Request failed"), response);
}

} // namespace

// The screen tests share one pattern: script the replies on m_bed, build the screen, then wait
// with the QTRY_ macros, because replies arrive through the event loop. The replies must be
// scripted before the screen is built, as the lists and records are awaited with no further
// prompting.
class TestCai : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test. If the sign-in fails, QVERIFY fails this function and Qt
    // Test runs none of the tests.
    void initTestCase()
    {
        QVERIFY(m_bed.signInAs("admin"));
        m_host = std::make_unique<QWidget>();
        // The service gets a bare pointer while m_host keeps the ownership, so the pointer has to
        // be withdrawn before the widget is destroyed.
        ToastService::setMessengerHost(m_host.get());
    }
    // Runs while the members are still alive, so the service lets go of the host before m_host
    // deletes it.
    void cleanupTestCase() { ToastService::setMessengerHost(nullptr); }
    // Runs before every test and before each data row. A toast left by an earlier test would
    // satisfy a later wait for ToastService::current(), hence the dismissal.
    void init()
    {
        m_bed.reset();
        ToastService::dismiss();
        // The second branch has no "nombre" on purpose: createsOnceWithItsRefusalInWords expects
        // it to be shown as "Sucursal 2". The ids 1 and 2 also matter to the edit test, which
        // needs a branch outside this list.
        m_bed.reply("GET", "/api/sucursales", 200,
            j(R"({"data": [{"id": 1, "nombre": "Casa Matriz"}, {"id": 2}], "meta": {"current_page": 1,
                "last_page": 1, "total": 2}})"));
    }

    // An empty expected text means that the field is accepted. Each row states the result for both
    // fields, so a row about one of them also shows that the other stays quiet.
    void checksTheRange_data()
    {
        QTest::addColumn<QString>("inicial");
        QTest::addColumn<QString>("final");
        QTest::addColumn<QString>("inicialError");
        QTest::addColumn<QString>("finalError");
        // The last number must be strictly greater: 1 against 1 is refused, and the message goes
        // to the last number alone.
        QTest::addRow("equal numbers") << "1"
                                       << "1"
                                       << ""
                                       << "Debe ser mayor que el número inicial";
        // Spaces around a number are ignored: " 1 " and " 2 " read as 1 and 2, a valid range.
        QTest::addRow("one above") << " 1 "
                                   << " 2 "
                                   << ""
                                   << "";
        QTest::addRow("a first number of 0") << "0"
                                             << "10"
                                             << "Debe ser un entero mayor o igual a 1"
                                             << "";
        QTest::addRow("a negative last number") << "1"
                                                << "-5"
                                                << ""
                                                << "Debe ser un entero positivo";
        // With "abc" there is no first number to compare with, so 10 is judged only as a positive
        // integer and passes. The user sees one message for one mistake.
        QTest::addRow("letters first: only its own check") << "abc"
                                                           << "10"
                                                           << "Debe ser un entero mayor o igual a 1"
                                                           << "";
        QTest::addRow("a decimal last number") << "1"
                                               << "2.5"
                                               << ""
                                               << "Debe ser un entero positivo";
        // Blanks count as empty and get the "Ingrese" wording, not the one about integers.
        QTest::addRow("both empty") << "  "
                                    << ""
                                    << "Ingrese el número inicial"
                                    << "Ingrese el número final";
    }
    void checksTheRange()
    {
        QFETCH(QString, inicial);
        // "final" is special to C++ only in certain positions, so it can name a variable here. The
        // name has to match the column, since QFETCH looks it up by that text.
        QFETCH(QString, final);
        QTEST(cai::inicialError(inicial), "inicialError");
        // The last number comes first in this call and the first number second. Swapping them
        // still compiles, as both are QString.
        QTEST(cai::finalError(final, inicial), "finalError");
    }

    void showsTheLimitDate_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addRow("a date") << "2026-12-31"
                                << "31/12/2026";
        // Without a zone the day is taken as written, however late the hour.
        QTest::addRow("a date-time keeps its day") << "2026-12-31T23:30:00"
                                                   << "31/12/2026";
        // 20:00 at six hours behind UTC is 02:00 UTC on the following day, so 31 December 2026
        // shows as 1 January 2027.
        QTest::addRow("with a zone, taken to UTC") << "2026-12-31T20:00:00-06:00"
                                                   << "01/01/2027";
        // Text that is no date passes through unchanged, so the user still sees what is stored.
        QTest::addRow("free text") << "fin de año"
                                   << "fin de año";
        QTest::addRow("empty") << ""
                               << "";
    }
    void showsTheLimitDate()
    {
        QFETCH(QString, stored);
        QTEST(cai::fechaTexto(stored), "shown");
    }

    void wordsARefusalByField_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("text"); // empty: the usual words
        // Only the first message of a list is used; "Otro" is dropped. The key numero_final is
        // replaced by its label on the form.
        QTest::addRow("a list of messages") << 422 << R"({"errors": {"numero_final": ["Es muy bajo.", "Otro"]}})"
                                            << "Número final: Es muy bajo.";
        QTest::addRow("a key without a label") << 422 << R"({"errors": {"rango": ["Se cruza con otro CAI."]}})"
                                               << "rango: Se cruza con otro CAI.";
        // An entry may also be a bare text instead of a list. Such a text is trimmed, unlike a
        // message inside a list, which the row "a list's message as written" keeps with its
        // spaces.
        QTest::addRow("an empty list goes on to the next entry")
            << 422 << R"({"errors": {"cai": [], "prefijo": " Ya existe. "}})"
            << "Prefijo: Ya existe.";
        // The number 5 is neither a text nor a list, so the entry is passed over and the general
        // message is used, trimmed and without a label.
        QTest::addRow("no usable entry: the message")
            << 422 << R"({"errors": {"cai": 5}, "message": " Datos inválidos "})"
            << "Datos inválidos";
        QTest::addRow("neither") << 422 << R"({"errors": {"cai": [""]}})"
                                 << "";
        // The errors object is read for a 422 only; the same shape under a 409 leaves the caller
        // with its usual words.
        QTest::addRow("not a 422") << 409 << R"({"errors": {"cai": ["Duplicado"]}})"
                                   << "";
        QTest::addRow("a list's message as written") << 422 << R"({"errors": {"numero_final": ["  Es muy bajo.  "]}})"
                                                     << "Número final:   Es muy bajo.  ";
        // For 401 and 403 the backend's English message is ignored in favour of a fixed Spanish
        // sentence.
        QTest::addRow("a 401") << 401 << R"({"message": "Unauthenticated."})"
                               << "No autorizado. Inicie sesión nuevamente.";
        QTest::addRow("a 403") << 403 << R"({"message": "Forbidden"})"
                               << "No tiene permisos para realizar esta acción.";
    }
    void wordsARefusalByField()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, text);
        // The temporary QByteArray from toUtf8() lives until the end of the full expression, so
        // the pointer given to refused() stays valid throughout the call.
        const std::optional<QString> words = cai::textoRechazo(refused(status, body.toUtf8().constData()));
        // No answer and an empty answer both compare equal to the empty text.
        QCOMPARE(words.value_or(QString()), text);
    }

    void createsOnceWithItsRefusalInWords()
    {
        m_bed.reply("POST", "/api/cai/store", 422,
            j(R"({"message": "Los datos no son válidos.", "errors": {"numero_final": ["Se cruza con otro rango.  "]}})"));
        CrearCaiScreen screen(services(), nav());
        auto *sucursal = qobject_cast<QComboBox *>(screen.field(QStringLiteral("sucursal_id")));
        // The branches arrive after the screen is built. The count of 2 also shows that no
        // placeholder entry is added.
        QTRY_COMPARE(sucursal->count(), 2);
        QCOMPARE(sucursal->itemText(1), QStringLiteral("Sucursal 2"));
        // Read-only stops typing, not setText(), which is how the test fills the date further
        // down.
        QVERIFY(lineOf(screen, "fecha_limite")->isReadOnly());
        // The current number belongs to the edit form only; here the key has no field at all.
        QCOMPARE(screen.field(QStringLiteral("numero_actual")), nullptr);

        // The first round is wrong in every checked way: no branch chosen, a CAI of blanks, no
        // date, and 5 against 5 for the range. The save must stop at the form, which the request
        // count of 1 at the end confirms.
        lineOf(screen, "cai")->setText(QStringLiteral("   "));
        lineOf(screen, "numero_inicial")->setText(QStringLiteral("5"));
        lineOf(screen, "numero_final")->setText(QStringLiteral("5"));
        screen.form()->saveAction()->trigger();
        QCOMPARE(screen.form()->errorOf(QStringLiteral("sucursal_id")), QStringLiteral("Seleccione una sucursal"));
        QCOMPARE(screen.form()->errorOf(QStringLiteral("cai")), QStringLiteral("Ingrese CAI"));
        QCOMPARE(screen.form()->errorOf(QStringLiteral("fecha_limite")), QStringLiteral("Seleccione la fecha límite"));
        QCOMPARE(screen.form()->errorOf(QStringLiteral("numero_final")),
            QStringLiteral("Debe ser mayor que el número inicial"));

        // Index 0 is "Casa Matriz", whose id 1 is what the body carries. The first number keeps
        // the 5 typed in the first round.
        sucursal->setCurrentIndex(0);
        lineOf(screen, "cai")->setText(QStringLiteral(" ABC123-DEF "));
        lineOf(screen, "fecha_limite")->setText(QStringLiteral("2027-06-30"));
        lineOf(screen, "prefijo")->setText(QStringLiteral("000-001-01"));
        lineOf(screen, "numero_final")->setText(QStringLiteral(" 500 "));
        // The second trigger comes before the event loop has run, so the first save cannot have
        // been answered yet. It must be ignored, or the request count below would be 2.
        screen.form()->saveAction()->trigger();
        screen.form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/cai/store"));
        QTRY_VERIFY(ToastService::current());
        // The backend's words as it wrote them: nothing trims them on the way.
        QCOMPARE(ToastService::current()->text, QStringLiteral("Número final: Se cruza con otro rango.  "));
        QCOMPARE(m_bed.requestsTo("POST", "/api/cai/store"), 1);
        // The values go out trimmed, " 500 " as 500. The state was never touched by the test, so
        // "Activo" is the form's own starting value.
        QCOMPARE(partsOf(m_bed.lastTo("POST", "/api/cai/store")),
            QStringLiteral("sucursal_id=1&cai=ABC123-DEF&fecha_limite=2027-06-30&prefijo=000-001-01&"
                           "numero_inicial=5&numero_final=500&estado=Activo"));
        QCOMPARE(lineOf(screen, "cai")->text(), QStringLiteral(" ABC123-DEF ")); // kept as typed
        // A refused save leaves the user on the form.
        QVERIFY(m_moves->moves.isEmpty());
    }

    // The messages under the fields come and go without moving the buttons.
    void keepsTheButtonsInPlaceWhileMessagesComeAndGo()
    {
        CrearCaiScreen screen(services(), nav());
        screen.resize(800, 600);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        auto *sucursal = qobject_cast<QComboBox *>(screen.field(QStringLiteral("sucursal_id")));
        // Waits for the branches first, so that their arrival cannot fall between the two
        // measurements.
        QTRY_COMPARE(sucursal->count(), 2);
        QWidget *save = screen.form()->findChild<QWidget *>(QStringLiteral("saveButton"));
        QVERIFY(save);
        // Handles pending events and activates both layouts before measuring; otherwise the
        // positions could date from before a message appeared. All points are mapped to the
        // screen, so they compare across different parents. A field is measured beside the two
        // buttons, as a growing message line would push it down.
        const auto places = [&screen, save] {
            QCoreApplication::processEvents();
            screen.layout()->activate();
            screen.form()->layout()->activate();
            return QList<QPoint> { save->mapTo(&screen, QPoint(0, 0)),
                screen.leaveButton()->mapTo(&screen, QPoint(0, 0)),
                lineOf(screen, "numero_final")->mapTo(&screen, QPoint(0, 0)) };
        };
        const QList<QPoint> before = places();

        screen.form()->saveAction()->trigger();
        QCOMPARE(screen.form()->errorOf(QStringLiteral("cai")), QStringLiteral("Ingrese CAI"));
        QVERIFY(screen.form()->errorLabel(QStringLiteral("numero_final"))->isVisible());
        QCOMPARE(places(), before);

        lineOf(screen, "cai")->setFocus();
        // Key events take the path of real typing, which emits textEdited as setText() does not.
        // The message must go at once, without another save.
        QTest::keyClicks(lineOf(screen, "cai"), QStringLiteral("ABC"));
        QCOMPARE(screen.form()->errorOf(QStringLiteral("cai")), QString());
        QCOMPARE(places(), before);
    }

    // Three stored values have no place in the widgets: branch 40 is not in the scripted list,
    // "Suspendido" is not offered as a state, and the date is free text. An untouched save must
    // return all three unchanged, or opening and saving a record would lose data.
    void editSendsBackWhatItCannotShow()
    {
        m_bed.reply("GET", "/api/cai/3", 200,
            j(R"({"id": 3, "sucursal_id": 40, "cai": "XYZ", "fecha_limite": "31 dic 2027", "prefijo": "000-002-01",
                "numero_inicial": 1, "numero_final": 900, "numero_actual": 120, "estado": "Suspendido"})"));
        m_bed.reply("POST", "/api/cai/update/3", 200, j(R"({"id": 3})"));
        EditarCaiScreen screen(services(), 3, nav());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        // An index of -1 means nothing is selected, so the form does not pass off the first entry
        // as the stored one.
        QCOMPARE(qobject_cast<QComboBox *>(screen.field(QStringLiteral("sucursal_id")))->currentIndex(), -1);
        QCOMPARE(qobject_cast<QComboBox *>(screen.field(QStringLiteral("estado")))->currentIndex(), -1);
        QCOMPARE(lineOf(screen, "numero_actual")->text(), QStringLiteral("120"));
        QVERIFY(lineOf(screen, "numero_actual")->isReadOnly());
        screen.form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/cai/update/3"));
        // The current number is shown but not sent. The branch and the state come last here,
        // whereas the create form sends the branch first.
        QCOMPARE(partsOf(m_bed.lastTo("POST", "/api/cai/update/3")),
            QStringLiteral("cai=XYZ&fecha_limite=31 dic 2027&prefijo=000-002-01&numero_inicial=1&numero_final=900&"
                           "sucursal_id=40&estado=Suspendido"));
        QTRY_COMPARE(ToastService::current()->text, QStringLiteral("CAI actualizado"));
    }

    void listsEveryRecordOnOnePage()
    {
        // The reply is a bare array without "meta", so the total of 2 and the page "1 / 1" have to
        // come from the records themselves.
        m_bed.reply("GET", "/api/cai", 200,
            j(R"([{"id": 1, "cai": "A", "sucursal_id": 7, "numero_inicial": 1, "numero_final": 100,
                "fecha_limite": "2026-12-31", "estado": "Activo"}, {"id": 2, "cai": "B"}])"));
        CaiScreen screen(services(), m_bed.session.get(), nav());
        QTRY_COMPARE(screen.list()->model()->rowCount(), 2);
        // An empty query shows that no page parameters are sent for this list.
        QCOMPARE(m_bed.last().rawQuery, std::string());
        const JsonTableModel *model = screen.list()->model();
        QCOMPARE(model->text(0, 2), QStringLiteral("7")); // no branch name: its id
        QCOMPARE(model->text(0, 4), QStringLiteral("1 - 100"));
        QCOMPARE(model->text(0, 6), QStringLiteral("31/12/2026"));
        // The second record has no range; its missing numbers read as 0.
        QCOMPARE(model->text(1, 4), QStringLiteral("0 - 0"));
        QCOMPARE(screen.list()->totalLabel()->text(), QStringLiteral("Total: 2 CAI"));
        QCOMPARE(screen.list()->pageLabel()->text(), QStringLiteral("1 / 1"));
    }

    // In the smallest window the table's eight columns give way to "Ver" and "Editar".
    void keepsItsCommandsInSightAt800By600()
    {
        m_bed.reply("GET", "/api/cai", 200,
            j(R"([{"id": 1, "cai": "35E3B1-2A4F8C-9D6E01-B7C2A3-F4E5D6-07", "sucursal": {"nombre": "Casa Matriz"},
                "prefijo": "000-001-01-", "numero_inicial": 1, "numero_final": 5000, "numero_actual": 12,
                "fecha_limite": "2026-12-31", "estado": "Activo"}])"));
        CaiScreen screen(services(), m_bed.session.get(), nav());
        screen.resize(800, 600);
        screen.show();
        QTableView *table = screen.list()->table();
        QTRY_COMPARE(screen.list()->model()->rowCount(), 1);
        QTRY_VERIFY(table->isVisible());
        QCOMPARE(screen.rowActionTexts(), (QStringList { QStringLiteral("Ver"), QStringLiteral("Editar") }));
        // The column widths settle only after the window is shown, hence the retry. The overflow
        // text is computed again for the failure message, so it describes the table as it stood
        // when the wait ran out.
        QTRY_VERIFY2(testsupport::sidewaysOverflow(table).isEmpty(), qPrintable(testsupport::sidewaysOverflow(table)));
    }

private:
    std::shared_ptr<CaiServicios> services() { return std::make_shared<CaiServicios>(m_bed.client); }
    // Each call replaces the recorder, so m_moves holds the moves of the screen built last. A test
    // with two screens has to keep the first recorder itself.
    Navigator nav()
    {
        m_moves = std::make_shared<RecordingNavigation>();
        return Navigator(m_moves);
    }

    std::shared_ptr<RecordingNavigation> m_moves;
    Testbed m_bed;
    std::unique_ptr<QWidget> m_host;
};

#include "runner/test_registry.h"
// Q_OBJECT in a .cpp file needs the matching .moc included after the class, so the include below
// has to stay at the end.
MARVA_TEST_MAIN(TestCai)
#include "test_cai.moc"
