// The form and detail frames: the pure checks of a value, the field messages
// of a rejected save, and an example form over the fake backend (its own
// validation, a 422 reply mapped onto the fields, the first bad field
// focused, one request per press), a select field inside a form, and a
// detail card.
#include "data/field_errors.h"
#include "support/testbed.h"
#include "ui/confirm_dialog.h"
#include "ui/frames/detail_card.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/form_view.h"
#include "ui/frames/validators.h"
#include "ui/leave_guard.h"
#include "ui/searchable_list_dialog.h"
#include "ui/searchable_select_field.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace std::chrono_literals;

// Drives form code from a single value up to a whole page. Validators turn a text into a message
// or an empty string, and those messages, or a 422 reply's, are collected as FieldErrors and
// handed to a FormView, which shows them under its fields and moves the focus. ArticuloForm ties
// these steps together for TestFormFrame, whose requests go through the client of a Testbed that
// is shared by its tests and reset before each one. The select, column and part tests build their
// own windows and need no backend. Many checks wait with QTRY macros, because layout, dialogs and
// replies arrive through the event loop.
class TestValidators : public QObject {
    Q_OBJECT
private slots:
    // The check column is a key into the hash that decidesEachValue() builds, so a new check needs
    // an entry there too. QHash::value() gives a default-constructed Validator for a key it does
    // not have.
    void decidesEachValue_data()
    {
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("passes");
        // Each entry holds the check, the row's name, the value and whether it passes. Of the
        // checks tried on an empty value only required rejects it; minLength, integer and email
        // let it through, so an optional field takes them without required. Lengths are counted on
        // the trimmed text: "  12345  " has 9 characters but passes a limit of 5.
        const QList<std::tuple<const char *, const char *, const char *, bool>> cases = {
            { "required", "filled", "Ana", true },
            { "required", "empty", "", false },
            { "required", "blanks", "   ", false },
            { "maxLength", "at the limit", "12345", true },
            { "maxLength", "over", "123456", false },
            { "maxLength", "blanks around ignored", "  12345  ", true },
            { "minLength", "empty passes", "", true },
            { "minLength", "short", "ab", false },
            { "minLength", "enough", "abc", true },
            { "integer", "signed", "-12", true },
            { "integer", "decimal", "1.5", false },
            { "integer", "text", "doce", false },
            { "integer", "empty", "", true },
            { "decimal", "whole", "12", true },
            { "decimal", "point", "12.50", true },
            { "decimal", "leading point", ".5", true },
            { "decimal", "comma", "12,5", false },
            { "decimal", "grouping", "1,234.50", false },
            { "decimal", "exponent", "1e3", false },
            { "decimal", "two points", "1.2.3", false },
            { "atLeast", "zero", "0", true },
            { "atLeast", "negative", "-0.01", false },
            { "atLeast", "not a number is left to decimal", "abc", true },
            { "atMost", "at the bound", "100", true },
            { "atMost", "over", "100.5", false },
            { "email", "plain", "ana@tienda.hn", true },
            { "email", "subdomain", "ana.lopez@correo.tienda.hn", true },
            { "email", "no domain dot", "ana@tienda", false },
            { "email", "blank inside", "ana lopez@tienda.hn", false },
            { "email", "two ats", "ana@@tienda.hn", false },
            { "email", "empty", "", true },
        };
        for (const auto &[check, name, value, passes] : cases)
            QTest::addRow("%s: %s", check, name) << QString::fromLatin1(check) << QString::fromUtf8(value) << passes;
    }
    void decidesEachValue()
    {
        QFETCH(QString, check);
        QFETCH(QString, value);
        QFETCH(bool, passes);
        // The checks all get the same message, so one comparison serves every row: an empty string
        // for a pass, this text for a failure.
        const QString message = QStringLiteral("mal");
        // The limits belong to the rows of the data table. With maxLength at 5, "12345" passes and
        // "123456" fails; with atMost at 100, "100" passes and "100.5" fails. Change a limit and
        // its rows together.
        const QHash<QString, Validator> checks = {
            { QStringLiteral("required"), validators::required(message) },
            { QStringLiteral("maxLength"), validators::maxLength(5, message) },
            { QStringLiteral("minLength"), validators::minLength(3, message) },
            { QStringLiteral("integer"), validators::integer(message) },
            { QStringLiteral("decimal"), validators::decimal(message) },
            { QStringLiteral("atLeast"), validators::atLeast(0, message) },
            { QStringLiteral("atMost"), validators::atMost(100, message) },
            { QStringLiteral("email"), validators::email(message) },
        };
        QCOMPARE(checks.value(check)(value), passes ? QString() : message);
    }

    void givesTheFirstFailingMessage()
    {
        // The order of the list decides what the user reads. An empty value stops at required. "x"
        // gets past required and stops at decimal; atLeast would have let it through, since it
        // leaves text that is no number to decimal. "-1" is a good decimal, so only the last check
        // refuses it.
        const QList<Validator> checks = { validators::required(QStringLiteral("El precio es obligatorio")),
            validators::decimal(QStringLiteral("El precio debe ser un número")),
            validators::atLeast(0, QStringLiteral("El precio no puede ser negativo")) };
        QCOMPARE(validators::firstError(QString(), checks), QStringLiteral("El precio es obligatorio"));
        QCOMPARE(validators::firstError(QStringLiteral("x"), checks), QStringLiteral("El precio debe ser un número"));
        QCOMPARE(
            validators::firstError(QStringLiteral("-1"), checks), QStringLiteral("El precio no puede ser negativo"));
        QCOMPARE(validators::firstError(QStringLiteral("10"), checks), QString());
    }
};

// Covers how a reply's errors object becomes FieldErrors, first from a JSON body and then from a
// caught exception, where the status decides whether the body is read at all.
class TestFieldErrors : public QObject {
    Q_OBJECT
private slots:
    void readsTheErrorsObjectInTheBackendsOrder()
    {
        // One key for each shape a message can have: a list, of which the first entry counts, a
        // bare string, an empty list, a null, and lists that open with a blank or a null entry.
        const Json body = j(R"({"message": "Datos inválidos", "errors": {
            "precio": ["El precio es obligatorio", "Otro"], "nombre": "Ya existe",
            "vacio": [], "nulo": null, "blancos": ["  ", "Segundo"], "codigo": [null, "Repetido"]}})");
        const FieldErrors errors = fieldErrors(body);
        // "vacio" and "nulo" give no entry, while "blancos" and "codigo" give their second text
        // because the first holds nothing to show. The comparison depends on order: precio comes
        // before nombre as in the body, which an alphabetical JSON object would turn round.
        const FieldErrors expected = { { QStringLiteral("precio"), QStringLiteral("El precio es obligatorio") },
            { QStringLiteral("nombre"), QStringLiteral("Ya existe") },
            { QStringLiteral("blancos"), QStringLiteral("Segundo") },
            { QStringLiteral("codigo"), QStringLiteral("Repetido") } };
        QCOMPARE(errors, expected);
        QCOMPARE(fieldErrorOf(errors, QStringLiteral("nombre")), QStringLiteral("Ya existe"));
        // A key without an entry gives an empty string, so callers need no separate test for a
        // missing field.
        QCOMPARE(fieldErrorOf(errors, QStringLiteral("otro")), QString());
        // An errors value that is a list, or a body that is a list itself, yields no field
        // messages rather than an exception.
        QVERIFY(fieldErrors(j(R"({"errors": ["no es un objeto"]})")).isEmpty());
        QVERIFY(fieldErrors(j(R"([1, 2])")).isEmpty());
    }

    void onlyAnHttp422HasFieldErrors()
    {
        // Wraps the same body in an HttpError for a given status. Since nothing else differs
        // between 422 and 500, the status alone explains why one gives a message and the other
        // none.
        const auto failure = [](int status) {
            HttpResponseData response;
            response.status = status;
            response.body = j(R"({"errors": {"nombre": ["Ya existe"]}})");
            return std::make_exception_ptr(HttpError(HttpErrorKind::BadResponse, QStringLiteral("POST"),
                QStringLiteral("/api/x"), QStringLiteral("Error HTTP"), response));
        };
        QCOMPARE(fieldErrors(failure(422)).size(), 1);
        QVERIFY(fieldErrors(failure(500)).isEmpty());
        // Errors that carry no HTTP response, and a null exception_ptr, must come back as an empty
        // list, so a caller can pass on whatever failure it holds.
        QVERIFY(fieldErrors(std::make_exception_ptr(PlainError(QStringLiteral("x")))).isEmpty());
        QVERIFY(fieldErrors(std::exception_ptr()).isEmpty());
    }
};

namespace {

// Both parameters are taken by value, so the coroutine frame keeps the client and the body alive
// across the co_await even if the form that started the save is destroyed meanwhile. With
// references they could dangle once the caller has returned. Nothing is caught here: an exception
// from post() leaves through the task.
QCoro::Task<Json> saveArticulo(std::shared_ptr<ApiClient> client, Json body)
{
    const ApiResponse response = co_await client->post(QStringLiteral("/articulos/store"), body);
    co_return response.body;
}

// An example create form as a screen would build it: its checks, its body,
// the save through the form's submit, and the outcome's toast.
class ArticuloForm : public QWidget {
public:
    // The keys given to addField() are the ones validate() and the backend's errors object use; a
    // message under another key finds no field. The order of the calls is also the order in which
    // the form looks for the first bad field: nombre, correo, precio.
    explicit ArticuloForm(std::shared_ptr<ApiClient> client)
        : m_client(std::move(client))
    {
        auto *layout = new QVBoxLayout(this);
        form = new FormView(this);
        nombre = new QLineEdit;
        correo = new QLineEdit;
        precio = new QLineEdit;
        form->addSection(QStringLiteral("Datos"));
        form->addField(QStringLiteral("nombre"), QStringLiteral("Nombre"), nombre);
        form->addField(QStringLiteral("correo"), QStringLiteral("Correo del proveedor"), correo);
        form->addField(QStringLiteral("precio"), QStringLiteral("Precio"), precio);
        layout->addWidget(form);
        // The save button, the save action and Ctrl+S all end in saveRequested, so save() is the
        // one way in. With this as the context object, the connection ends when the screen is
        // destroyed.
        connect(form, &FormView::saveRequested, this, [this] { save(); });
    }

    // Gives at most one message per field, in the fields' order, and changes nothing on the
    // screen; showing the result is left to save().
    FieldErrors validate() const
    {
        FieldErrors errors;
        // Adds an entry only for a failed check. An entry with an empty message would make the
        // list non-empty, and save() would then stop without telling the user why.
        const auto check = [&errors](const QString &key, const QString &value, const QList<Validator> &checks) {
            const QString message = validators::firstError(value, checks);
            if (!message.isEmpty())
                errors.append({ key, message });
        };
        check(QStringLiteral("nombre"), nombre->text(),
            { validators::required(QStringLiteral("El nombre es obligatorio")) });
        // No required check here, so a blank e-mail passes and only a filled, malformed one is
        // reported.
        check(
            QStringLiteral("correo"), correo->text(), { validators::email(QStringLiteral("El correo no es válido")) });
        check(QStringLiteral("precio"), precio->text(),
            { validators::required(QStringLiteral("El precio es obligatorio")),
                validators::decimal(QStringLiteral("El precio debe ser un número")) });
        return errors;
    }

    // Checks, shows, then sends. A bad field ends the method before submit(), so no request
    // leaves.
    void save()
    {
        const FieldErrors errors = validate();
        // Called before the test for errors, and so also with an empty list: the new list replaces
        // what was shown, and a field mended since the last press loses its message.
        form->showErrors(errors);
        if (!errors.isEmpty())
            return;
        // The values go out trimmed and as text: a price of 120.50 is sent as "120.50", not as a
        // number. The order of the keys matters to onePressSendsOneRequest(), which compares the
        // sent body as a string.
        const Json body { { "nombre", toStd(nombre->text().trimmed()) }, { "correo", toStd(correo->text().trimmed()) },
            { "precio", toStd(precio->text().trimmed()) } };
        // submit() runs the task and calls back with its Outcome. The callback only counts a
        // success or raises a toast. It uses this, so it must not run once the screen is gone,
        // which aFormClosedDuringTheSaveIsNotTouched() exercises.
        form->submit(saveArticulo(m_client, body), [this](Outcome<Json> outcome) {
            if (outcome.ok()) {
                ++saved;
                ToastService::show(this, QStringLiteral("Artículo guardado"), ToastKind::Success);
            } else {
                failure_report::toastSentence(this, outcome.error(), QStringLiteral("No se pudo guardar el artículo"));
            }
        });
    }

    FormView *form;
    QLineEdit *nombre;
    QLineEdit *correo;
    QLineEdit *precio;
    // Counts successful outcomes only, which gives the tests something to wait on and shows that a
    // refused or unconfirmed save was not taken for a stored one.
    int saved = 0;

private:
    std::shared_ptr<ApiClient> m_client;
};

} // namespace

// Runs ArticuloForm against the fake backend. Each test gets a new screen and a reset bed, scripts
// the reply it wants before pressing save, and then waits for the request to settle or for the
// form to stop submitting before it looks at the result.
class TestFormFrame : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_bed.signInAs("admin")); }
    void init()
    {
        // The bed is reset before the screen is built on its client, so requests and scripts of
        // the previous test are not counted in this one.
        m_bed.reset();
        m_screen = std::make_unique<ArticuloForm>(m_bed.client);
        m_screen->resize(600, 400);
        ToastService::setMessengerHost(m_screen.get());
        m_screen->show();
        // QApplication::focusWidget() gives a widget only while a window of the application is
        // active, so the focus checks below would fail without the activation and the wait.
        QApplication::setActiveWindow(m_screen.get());
        QVERIFY(QTest::qWaitForWindowActive(m_screen.get()));
    }
    void cleanup()
    {
        // The host is taken back before the screen is destroyed; in the other order the toast
        // service would still be set to a deleted widget.
        ToastService::setMessengerHost(nullptr);
        m_screen.reset();
    }

    void ownChecksShowUnderTheFieldsAndFocusTheFirst()
    {
        // All three fields are bad in different ways: nombre is empty, correo has no @, and "doce"
        // passes required but is no number. Each therefore shows a different message, and nombre
        // takes the focus as the first in the form's order.
        m_screen->correo->setText(QStringLiteral("no-es-correo"));
        m_screen->precio->setText(QStringLiteral("doce"));
        m_screen->nombre->setFocus();
        pressSave();
        FormView *form = m_screen->form;
        QCOMPARE(form->errorOf(QStringLiteral("nombre")), QStringLiteral("El nombre es obligatorio"));
        QCOMPARE(form->errorOf(QStringLiteral("correo")), QStringLiteral("El correo no es válido"));
        QCOMPARE(form->errorOf(QStringLiteral("precio")), QStringLiteral("El precio debe ser un número"));
        QVERIFY(form->errorLabel(QStringLiteral("nombre"))->isVisible());
        QCOMPARE(QApplication::focusWidget(), m_screen->nombre);
        // No request, because save() returned before submit(). The form must still enable its save
        // action again, or the user could not try a second time after mending the field.
        QCOMPARE(m_bed.requestsTo("POST", "/api/articulos/store"), 0);
        QVERIFY2(form->saveAction()->isEnabled(), "a press that sent nothing gives the action back");

        // Mending the first leaves the focus on the next bad field.
        m_screen->nombre->setText(QStringLiteral("Café"));
        pressSave();
        QCOMPARE(form->errorOf(QStringLiteral("nombre")), QString());
        QVERIFY(!form->errorLabel(QStringLiteral("nombre"))->isVisible());
        QCOMPARE(QApplication::focusWidget(), m_screen->correo);

        // Typing into a field takes its message away.
        QTest::keyClick(m_screen->correo, Qt::Key_A);
        // Whatever the key leaves in the box is still no e-mail address, so the message goes
        // because of the edit itself and not because the value was checked again. The next press
        // decides anew.
        QCOMPARE(form->errorOf(QStringLiteral("correo")), QString());
    }

    void aShownMessageTakesOnlyTheLinesItNeeds()
    {
        // A form filling a page (a stacked page hands it all its height):
        // the room left over must not go to the message lines.
        QStackedWidget page;
        // The form has far more height than it needs: the page is 600 high, nombre is a single
        // line and notas is fixed at 60, so neither field can take up the rest. What is left over
        // would show as a stretched message line.
        auto *form = new FormView;
        auto *nombre = new QLineEdit;
        auto *notas = new QPlainTextEdit;
        notas->setFixedHeight(60);
        form->addField(QStringLiteral("nombre"), QStringLiteral("Nombre"), nombre);
        form->addField(QStringLiteral("notas"), QStringLiteral("Notas"), notas);
        page.addWidget(form);
        page.resize(1000, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        form->showErrors({ { QStringLiteral("nombre"), QStringLiteral("Requerido") } });
        QLabel *message = form->errorLabel(QStringLiteral("nombre"));
        QTRY_VERIFY(message->isVisible());
        // The bounds are in text lines so that they hold for any font. With a line spacing of 16,
        // the message may be 32 high, and the gap from the bottom of nombre to the top of notas
        // 48. The gap is computed from y(), which counts from the parent, so both fields must
        // share one.
        QTRY_VERIFY2(message->height() <= 2 * message->fontMetrics().lineSpacing(),
            qPrintable(QString::number(message->height())));
        QVERIFY(notas->y() - (nombre->y() + nombre->height()) <= 3 * message->fontMetrics().lineSpacing());
    }

    void aRejectedSaveShowsTheBackendsMessagesOnTheFields()
    {
        // The reply names two fields of the form and one, sucursal_id, that the form does not
        // have.
        m_bed.reply("POST", "/api/articulos/store", 422, j(R"({"message": "El correo ya está registrado",
            "errors": {"correo": ["El correo ya está registrado"], "precio": ["El precio excede el límite"],
                       "sucursal_id": ["La sucursal es obligatoria"]}})"));
        // The values must pass the screen's own checks, or the press would end in validate() and
        // the scripted 422 would never be asked for.
        fillValid();
        pressSave();
        FormView *form = m_screen->form;
        QTRY_VERIFY(!form->isSubmitting());
        QCOMPARE(form->errorOf(QStringLiteral("correo")), QStringLiteral("El correo ya está registrado"));
        QCOMPARE(form->errorOf(QStringLiteral("precio")), QStringLiteral("El precio excede el límite"));
        QCOMPARE(form->errorOf(QStringLiteral("nombre")), QString());
        // nombre has no message this time, so the focus goes past it to correo, the first field
        // that has one.
        QCOMPARE(QApplication::focusWidget(), m_screen->correo);
        QCOMPARE(ToastService::current(m_screen.get())->text, QStringLiteral("El correo ya está registrado"));
        // What the user typed stays for the next try.
        QCOMPARE(m_screen->nombre->text(), QStringLiteral("Café molido"));
        QCOMPARE(m_screen->precio->text(), QStringLiteral("120.50"));
        QVERIFY(form->saveAction()->isEnabled());
        QCOMPARE(m_screen->saved, 0);
        // showErrors() returns the messages that found no field, so a screen can still tell the
        // user about them. Here the only key is sucursal_id, and it comes back whole.
        const FieldErrors left = form->showErrors(fieldErrors(j(R"({"errors": {"sucursal_id": ["x"]}})")));
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.front().field, QStringLiteral("sucursal_id"));
    }

    void onePressSendsOneRequest()
    {
        // The delay keeps the first request under way while the second click and the trigger are
        // made. With an instant reply they could count as new presses, and the test would prove
        // nothing.
        FakeBackend::ScriptedReply slow = FakeBackend::json(200, Json { { "id", 77 } });
        slow.delay = 200ms;
        m_bed.backend.script("POST", "/api/articulos/store", slow);
        fillValid();
        auto *button = m_screen->form->findChild<QPushButton *>(QStringLiteral("saveButton"));
        QTest::mouseClick(button, Qt::LeftButton);
        // Button and action are both checked, since either one left enabled would let a second
        // request out. The click and the trigger that follow must add nothing to the count of one.
        QVERIFY(!button->isEnabled());
        QVERIFY(!m_screen->form->saveAction()->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        m_screen->form->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/articulos/store"));
        QTRY_COMPARE(m_screen->saved, 1);
        QVERIFY(button->isEnabled());
        QCOMPARE(m_bed.requestsTo("POST", "/api/articulos/store"), 1);
        QCOMPARE(m_bed.lastBody(),
            QStringLiteral(R"({"nombre":"Café molido","correo":"compras@tienda.hn","precio":"120.50"})"));
        QCOMPARE(ToastService::current(m_screen.get())->text, QStringLiteral("Artículo guardado"));

        // The next press is a new request.
        pressSave();
        // The 2 is the total since the start of the test, not the number of new requests.
        QVERIFY(m_bed.waitForSettled("POST", "/api/articulos/store", 2));
        QTRY_COMPARE(m_screen->saved, 2);
    }

    void knowsWhetherTheUserChangedAField()
    {
        FormView *form = m_screen->form;
        // What the form first shows, or what a screen fills in, is no change.
        QVERIFY(!form->hasChanges());
        // Text set by code does not count as a change, while typed keys do. QLineEdit itself draws
        // this line: textEdited is emitted for typing but not for setText().
        m_screen->nombre->setText(QStringLiteral("Leído del servidor"));
        QVERIFY(!form->hasChanges());
        // Takes the present text as the one to compare with. The "x" typed next makes "Leído del
        // servidorx", a change; the Backspace restores the marked text, and the form is unchanged
        // again.
        form->markClean();

        QTest::keyClicks(m_screen->nombre, QStringLiteral("x"));
        QVERIFY(form->hasChanges());
        // The guard is given the whole screen, not the form, so it has to find the form's changes
        // among the widgets inside it.
        QVERIFY(leave_guard::hasChanges(m_screen.get()));
        // Typed back to what it was: no change.
        QTest::keyClick(m_screen->nombre, Qt::Key_Backspace);
        QVERIFY(!form->hasChanges());
        QTest::keyClicks(m_screen->precio, QStringLiteral("5"));
        QVERIFY(form->hasChanges());
        form->markClean();
        QVERIFY(!form->hasChanges());
        QVERIFY(!leave_guard::hasChanges(m_screen.get()));
    }

    void ctrlSSavesAndTheRowKeepsOneSaveButton()
    {
        fillValid();
        // The key goes to precio, where the user's focus would be, so the shortcut has to work
        // from inside a field and not just from the form or its button.
        QTest::keyClick(m_screen->precio, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(m_bed.waitForSettled("POST", "/api/articulos/store"));
        QTRY_COMPARE(m_screen->saved, 1);
        // The screen's own button joins the form's one row.
        auto *cancel = new QPushButton(QStringLiteral("Cancelar"));
        // The form moves the button into its own row, which becomes its parent. The save button
        // must not be made a second time when the row gains another one.
        m_screen->form->addButton(cancel);
        QCOMPARE(cancel->parentWidget(), m_screen->form->buttonRow());
        QCOMPARE(m_screen->form->findChildren<QPushButton *>(QStringLiteral("saveButton")).size(), 1);
    }

    // A save that may be stored is told as such, whatever the screen's
    // callback said, the input stays, and the next press asks before a
    // second copy goes.
    void aSaveOfUnknownOutcomeIsToldAndAsksBeforeSendingAgain_data()
    {
        QTest::addColumn<int>("status"); // 0: the connection drops
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("type");
        // In none of these rows is there a confirmation to trust. The connection drops, a gateway
        // answers in place of the backend, or a 200 arrives with HTML where JSON is expected; in
        // each the article may or may not be stored.
        QTest::newRow("dropped") << 0 << ""
                                 << "application/json";
        QTest::newRow("gateway time-out") << 504 << "<html>Gateway Time-out</html>"
                                          << "text/html";
        QTest::newRow("html 200") << 200 << "<html>Guardado</html>"
                                  << "text/html";
    }
    void aSaveOfUnknownOutcomeIsToldAndAsksBeforeSendingAgain()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, type);
        FakeBackend::ScriptedReply reply;
        // 0 is no HTTP status, so the dropped row scripts a 200 and lets dropConnection cut it
        // off.
        reply.status = status ? status : 200;
        reply.body = body.toStdString();
        reply.contentType = type.toStdString();
        reply.dropConnection = status == 0;
        m_bed.backend.script("POST", "/api/articulos/store", reply);
        FormView *form = m_screen->form;
        // The two phrases are put into the form's warning: the first after "del servidor y", the
        // second after "revisa". The expected toast below is the sentence with both in place.
        form->setWriteWords({ QStringLiteral("el artículo pudo haberse guardado"), QStringLiteral("la lista") });
        fillValid();
        pressSave();
        QVERIFY(m_bed.waitForSettled("POST", "/api/articulos/store"));
        QTRY_VERIFY(!form->isSubmitting());
        QCOMPARE(ToastService::current(m_screen.get())->text,
            QStringLiteral("No llegó la confirmación del servidor y el artículo pudo haberse guardado: revisa la "
                           "lista antes de intentarlo de nuevo."));
        QCOMPARE(m_screen->nombre->text(), QStringLiteral("Café molido"));
        // The armed guard is what makes the next press ask. It stays armed after "Cancelar", as
        // the later press asks again, and is released only when a save is confirmed.
        QVERIFY(form->resendGuard().armed());

        // Asked first; "Cancelar" sends nothing.
        pressSave();
        // The dialog is looked for under the screen and may take a turn of the event loop to
        // appear, hence the retry.
        ConfirmDialog *question = nullptr;
        QTRY_VERIFY((question = m_screen->findChild<ConfirmDialog *>()));
        // The action is off while the question is open, so another press must not stack a second
        // dialog on the first.
        QVERIFY(!form->saveAction()->isEnabled());
        pressSave();
        QCOMPARE(m_screen->findChildren<ConfirmDialog *>().size(), 1);
        question->cancelButton()->click();
        // Answering no gives the action back, and the count of requests stays at the one that was
        // sent before the question.
        QTRY_VERIFY(form->saveAction()->isEnabled());
        QCOMPARE(m_bed.requestsTo("POST", "/api/articulos/store"), 1);

        // On yes the save goes, and a stored one asks nothing afterwards.
        m_bed.backend.clearScripts();
        // The earlier script is cleared first, so that the new save meets the 201 and not the
        // unconfirmed reply again.
        m_bed.reply("POST", "/api/articulos/store", 201, Json { { "id", 8 } });
        pressSave();
        QTRY_VERIFY((question = m_screen->findChild<ConfirmDialog *>()));
        question->confirmButton()->click();
        QVERIFY(m_bed.waitForSettled("POST", "/api/articulos/store", 2));
        // A count of 1, not 2, also shows that the first attempt was never reported as a success,
        // even in the row where its status was 200.
        QTRY_COMPARE(m_screen->saved, 1);
        QVERIFY(!form->resendGuard().armed());
    }

    // A refusal stored nothing: the next press sends at once.
    void aRefusedSaveAsksNothingBeforeTheNext()
    {
        // The 409 comes from the backend with a readable JSON message, so the outcome is known.
        // The toast shows that message rather than the screen's fallback sentence.
        m_bed.reply("POST", "/api/articulos/store", 409, j(R"({"message": "Caja cerrada"})"));
        fillValid();
        pressSave();
        QVERIFY(m_bed.waitForSettled("POST", "/api/articulos/store"));
        QTRY_VERIFY(!m_screen->form->isSubmitting());
        QCOMPARE(ToastService::current(m_screen.get())->text, QStringLiteral("Caja cerrada"));
        pressSave();
        QVERIFY(m_bed.waitForSettled("POST", "/api/articulos/store", 2));
        QVERIFY(m_screen->findChildren<ConfirmDialog *>().isEmpty());
    }

    void aFormClosedDuringTheSaveIsNotTouched()
    {
        // The delay leaves time to destroy the screen between the arrival of the request and its
        // reply.
        FakeBackend::ScriptedReply slow = FakeBackend::json(200, Json { { "id", 1 } });
        slow.delay = 150ms;
        m_bed.backend.script("POST", "/api/articulos/store", slow);
        fillValid();
        pressSave();
        // Waits only until the request has reached the backend. Closing earlier would test a save
        // that was never sent; waiting for it to settle would be too late.
        QVERIFY(m_bed.waitForRequests("POST", "/api/articulos/store"));
        // The host is taken back here because the screen dies inside the test, before cleanup()
        // runs. cleanup() then finds an empty pointer, which reset() accepts.
        ToastService::setMessengerHost(nullptr);
        m_screen.reset();
        QVERIFY(m_bed.waitForSettled("POST", "/api/articulos/store"));
        // Runs what the late reply may have queued. There is no value to compare: a callback that
        // still used the destroyed screen would fail here, while the test is running.
        QCoreApplication::processEvents();
    }

private:
    // Values that pass every check in validate() and need no trimming, so a test can compare them
    // unchanged with the fields or the sent body.
    void fillValid()
    {
        m_screen->nombre->setText(QStringLiteral("Café molido"));
        m_screen->correo->setText(QStringLiteral("compras@tienda.hn"));
        m_screen->precio->setText(QStringLiteral("120.50"));
    }
    // Goes through the action rather than the button, so a press while the action is disabled has
    // no effect, as some of the tests rely on.
    void pressSave() { m_screen->form->saveAction()->trigger(); }

    // Declared before the screen because members are destroyed in reverse order: the screen and
    // its hold on the client go first, the bed after them.
    Testbed m_bed;
    std::unique_ptr<ArticuloForm> m_screen;
};

// A form with a select field between two text fields: its validator, the
// screen's own checks and a rejected save all reach the select's own line.
class TestFormSelectField : public QObject {
    Q_OBJECT
private slots:
    // Destroys the widget tree. The raw pointers below are then stale until the next build() sets
    // them, so each test must call build() before using them.
    void cleanup() { m_window.reset(); }

    void validateJoinsTheFieldsCheckWithTheScreensAndFocusesTheFirst()
    {
        // With no initial value the select's own validator fails, which is the message the
        // caller's list does not contain.
        build(std::nullopt);
        const FieldErrors screen { { QStringLiteral("precio"), QStringLiteral("El precio es obligatorio") },
            { QStringLiteral("bodega_id"), QStringLiteral("La bodega es obligatoria") } };
        const FieldErrors shown = m_form->validate(screen);
        // validate() returns the whole merged list, unlike showErrors(), which returns only what
        // found no field. sucursal_id comes before precio as in the form, though it was not in the
        // list passed in; bodega_id has no field here and is kept at the end.
        QCOMPARE(shown,
            FieldErrors({ { QStringLiteral("sucursal_id"), QStringLiteral("La sucursal es obligatoria") },
                { QStringLiteral("precio"), QStringLiteral("El precio es obligatorio") },
                { QStringLiteral("bodega_id"), QStringLiteral("La bodega es obligatoria") } }));
        // precio is bad too, but the select stands above it. nombre had the focus from build() and
        // has no message, so the form moved it.
        QCOMPARE(focused(), m_sucursal);
        // One line under the select: its own, not a second one from the form.
        QCOMPARE(selectLine()->text(), QStringLiteral("La sucursal es obligatoria"));
        QVERIFY(selectLine()->isVisible());
        QVERIFY(!m_form->errorLabel(QStringLiteral("sucursal_id"))->isVisible());
        QCOMPARE(m_form->errorOf(QStringLiteral("sucursal_id")), QStringLiteral("La sucursal es obligatoria"));
        QCOMPARE(m_form->errorOf(QStringLiteral("precio")), QStringLiteral("El precio es obligatorio"));

        // The screen's message for the select wins over the field's own.
        m_form->validate({ { QStringLiteral("sucursal_id"), QStringLiteral("La sucursal está cerrada") } });
        QCOMPARE(m_form->errorOf(QStringLiteral("sucursal_id")), QStringLiteral("La sucursal está cerrada"));

        // Taking an option clears the line at once; the next check passes it.
        pick(1);
        // Row 1 counts from zero and is "Norte", whose id is 2.
        QCOMPARE(m_sucursal->value(), std::optional(2));
        QVERIFY(!selectLine()->isVisible());
        QCOMPARE(m_form->errorOf(QStringLiteral("sucursal_id")), QString());
        // The select now passes, so only the screen's own message for precio is left, and the
        // focus follows it. Calling validate() without a list then clears that one as well.
        QCOMPARE(m_form->validate({ screen.front() }), FieldErrors({ screen.front() }));
        QCOMPARE(focused(), m_precio);
        QVERIFY(m_form->validate().isEmpty());
        QCOMPARE(m_form->errorOf(QStringLiteral("precio")), QString());
    }

    void aRejectedSaveReachesTheSelectAndResetTakesItBack()
    {
        // Starts with a value so that reset() has something to go back to that differs from what
        // is picked next: 3 is "Sur", and row 0 is "Centro" with id 1.
        build(3);
        QCOMPARE(m_sucursal->displayText(), QStringLiteral("Sur"));
        pick(0);
        QCOMPARE(m_sucursal->value(), std::optional(1));

        const FieldErrors left = m_form->showErrors(fieldErrors(j(R"({"errors": {
            "sucursal_id": ["La sucursal no admite ventas"], "nombre": ["Ya existe"], "otro": ["x"]}})")));
        // Only "otro" finds no field. In the reply sucursal_id comes before nombre, yet nombre
        // gets the focus: the form's order counts, not the backend's.
        QCOMPARE(left.size(), 1);
        QCOMPARE(selectLine()->text(), QStringLiteral("La sucursal no admite ventas"));
        QCOMPARE(m_form->errorOf(QStringLiteral("nombre")), QStringLiteral("Ya existe"));
        QCOMPARE(focused(), m_nombre);

        m_form->reset();
        // reset() goes back to the initial value, not to an empty select, and takes the messages
        // away with it. The validate() at the end passes because 3 is a value.
        QCOMPARE(m_sucursal->value(), std::optional(3));
        QCOMPARE(m_sucursal->displayText(), QStringLiteral("Sur"));
        QVERIFY(!selectLine()->isVisible());
        QCOMPARE(m_form->errorOf(QStringLiteral("nombre")), QString());
        QVERIFY(m_form->validate().isEmpty());
    }

private:
    // Called by each test rather than from an init(), since the initial value differs. It leaves
    // the focus on nombre, so a later focus on another field is the form's doing.
    void build(std::optional<int> initial)
    {
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        m_form = new FormView(m_window.get());
        m_nombre = new QLineEdit;
        SearchableSelectField<int>::Config c;
        c.hint = QStringLiteral("Selecciona una sucursal");
        c.emptyText = QStringLiteral("No hay sucursales");
        c.searchHint = QStringLiteral("Buscar sucursal...");
        c.options = { { 1, QStringLiteral("Centro"), std::nullopt }, { 2, QStringLiteral("Norte"), std::nullopt },
            { 3, QStringLiteral("Sur"), std::nullopt } };
        c.initialValue = initial;
        // The select's validator signals a pass with nullopt, whereas the validators:: checks do
        // so with an empty string.
        c.validator = [](const std::optional<int> &v) -> std::optional<QString> {
            if (!v)
                return QStringLiteral("La sucursal es obligatoria");
            return std::nullopt;
        };
        m_sucursal = new SearchableSelectField<int>(c);
        m_precio = new QLineEdit;
        m_form->addField(QStringLiteral("nombre"), QStringLiteral("Nombre"), m_nombre);
        m_form->addField(QStringLiteral("sucursal_id"), QStringLiteral("Sucursal"), m_sucursal);
        m_form->addField(QStringLiteral("precio"), QStringLiteral("Precio"), m_precio);
        layout->addWidget(m_form);
        m_window->resize(600, 400);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_nombre->setFocus();
    }

    // The window's focus field: the one that has the focus whenever the
    // window is active (the picker takes the activation while it is open).
    QWidget *focused() const { return m_window->focusWidget(); }

    // Finds the label inside the select itself. The form's errorLabel() for the same key is
    // another widget and has to stay hidden, or the message would show twice.
    QLabel *selectLine() const { return m_sucursal->findChild<QLabel *>(QStringLiteral("selectError")); }

    // Takes the option at this row of the picker, as a user would.
    void pick(int row)
    {
        // The spy is set up before the click so that the change cannot be missed. The dialog is
        // expected as soon as the click returns; the change may come later, so it is waited for,
        // and it must come exactly once.
        QSignalSpy changed(m_sucursal, &SearchableSelectFieldBase::changed);
        QTest::mouseClick(m_sucursal, Qt::LeftButton);
        auto *dialog = m_sucursal->findChild<SearchableListDialog *>();
        QVERIFY(dialog);
        dialog->pickListedRow(row);
        QTRY_COMPARE(changed.count(), 1);
    }

    std::unique_ptr<QWidget> m_window;
    // These point to widgets inside m_window, which takes them down with it; nothing here deletes
    // them.
    FormView *m_form = nullptr;
    QLineEdit *m_nombre = nullptr;
    SearchableSelectField<int> *m_sucursal = nullptr;
    QLineEdit *m_precio = nullptr;
};

// A form wider than its two-column width stands its fields in two columns,
// the first half on the left; at that width and less, one column in order.
class TestFormColumns : public QObject {
    Q_OBJECT
private slots:
    void placesTheFieldsByTheFormsWidth_data()
    {
        QTest::addColumn<int>("fields");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("onTheLeft"); // 0: one column
        // 901 and 900 lie on either side of the limit, since two columns need a width strictly
        // greater than it. The left column takes half of the fields, rounded up: 2 of 4, and 2 of
        // 3.
        QTest::newRow("four, one wider than the limit") << 4 << 901 << 2;
        QTest::newRow("four, at the limit") << 4 << 900 << 0;
        QTest::newRow("four, narrow") << 4 << 500 << 0;
        QTest::newRow("three, wide: the odd one on the left") << 3 << 1200 << 2;
    }

    void placesTheFieldsByTheFormsWidth()
    {
        QFETCH(int, fields);
        QFETCH(int, width);
        QFETCH(int, onTheLeft);
        FormView form;
        QList<QLineEdit *> edits;
        for (int i = 0; i < fields; ++i) {
            edits << new QLineEdit;
            form.addField(QStringLiteral("f%1").arg(i), QStringLiteral("Campo %1").arg(i), edits.last());
        }
        form.setTwoColumnsAbove(900);
        form.resize(width, 400);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.showsTwoColumns(), onTheLeft > 0);
        // Positions are mapped to the form because pos() counts from a field's own parent, and the
        // two columns may not share one.
        const auto place = [&](int i) { return edits[i]->mapTo(&form, QPoint(0, 0)); };
        // The grid takes its new places once the events have run.
        QTRY_VERIFY(onTheLeft == 0 || place(onTheLeft).y() == place(0).y());
        if (onTheLeft == 0) {
            // In one column the fields share their left edge, and each starts below the one before
            // it.
            for (int i = 1; i < fields; ++i) {
                QCOMPARE(place(i).x(), place(0).x());
                QVERIFY(place(i).y() > place(i - 1).y());
            }
            return;
        }
        for (int i = 0; i < fields; ++i) {
            const bool left = i < onTheLeft;
            const int line = left ? i : i - onTheLeft;
            const QPoint first = place(left ? 0 : onTheLeft);
            QCOMPARE(place(i).x(), first.x());
            QCOMPARE(place(i).y(), place(line).y());
            // The right column has to start beyond the right edge of the field on the same line,
            // not merely further right, or the two would overlap.
            if (!left)
                QVERIFY(place(i).x() > place(line).x() + edits[line]->width());
        }
        // Narrowed again: one column.
        form.resize(900, 400);
        // 900 is the limit itself, so the form falls back to one column. The last field is the one
        // to watch, as it was on the right in every two-column row.
        QTRY_VERIFY(!form.showsTwoColumns());
        QTRY_COMPARE(place(fields - 1).x(), place(0).x());
    }
};

// A form made of parts: a small form inside one of its rows (two fields side
// by side) and a section beside it. Its save covers them: the messages, the
// keyboard after a refusal in the page's order, Enter in any of their fields;
// and the field with the first message comes into view in every scroll area
// around it.
class TestFormParts : public QObject {
    Q_OBJECT

    struct Page {
        // First on purpose: members are initialised in the order they are declared, and outer
        // takes the window as its parent. It is also destroyed last, and deletes its child widgets
        // then.
        QWidget window;
        QScrollArea *outer = new QScrollArea(&window);
        QScrollArea *inner = new QScrollArea;
        FormView *form = new FormView;
        FormView *pair = new FormView;
        FormView *beside = new FormView;
        QHash<QString, QLineEdit *> lines;

        // Builds the page in an order that differs from the one on screen. p2 joins its form after
        // c and the f rows, and the section beside is added as a part before the pair that stands
        // above it. A form that went by the order of the calls would choose the wrong first field.
        Page()
        {
            const auto line = [this](FormView *on, const QString &key) {
                auto *edit = new QLineEdit;
                lines.insert(key, edit);
                on->addField(key, key, edit);
            };
            line(form, QStringLiteral("a"));
            // The small form sits in a plain widget that is the row's field, so the outer form has
            // to find its place through the holder and not by comparing it with the field
            // directly.
            auto *holder = new QWidget;
            auto *row = new QHBoxLayout(holder);
            row->addWidget(pair);
            line(pair, QStringLiteral("p1"));
            form->addField(QStringLiteral("pair"), QString(), holder);
            line(form, QStringLiteral("c"));
            // Tall rows: the last fields stand far below the first.
            for (int i = 0; i < 12; ++i)
                line(form, QStringLiteral("f%1").arg(i));
            line(pair, QStringLiteral("p2"));
            line(beside, QStringLiteral("s1"));
            form->addPart(beside);
            form->addPart(pair);
            auto *body = new QWidget;
            auto *column = new QVBoxLayout(body);
            column->addWidget(form);
            column->addWidget(beside);
            inner->setWidgetResizable(true);
            inner->setWidget(body);
            // The inner area is three times as high as the window, and the spacing of 400 above it
            // exceeds the window's 300. Even the first field therefore starts out of sight, and
            // scrolling just one of the two areas is not enough.
            inner->setMinimumHeight(900);
            auto *outerBody = new QWidget;
            auto *outerColumn = new QVBoxLayout(outerBody);
            outerColumn->addSpacing(400);
            outerColumn->addWidget(inner);
            outer->setWidgetResizable(true);
            outer->setWidget(outerBody);
            outer->resize(500, 300);
            window.resize(500, 300);
            window.show();
        }
    };

    // True only if the whole widget is visible, not just part of it. mapTo() requires the widget
    // to be a descendant of the area's viewport.
    static bool inViewport(const QScrollArea *area, const QWidget *w)
    {
        return area->viewport()->rect().contains(QRect(w->mapTo(area->viewport(), QPoint(0, 0)), w->size()));
    }

private slots:
    void theFirstMessageInThePagesOrderTakesTheKeyboard_data()
    {
        QTest::addColumn<QStringList>("bad");
        QTest::addColumn<QString>("first");
        // The keys are not listed in the page's order, so taking the first entry would fail: c is
        // named first, but p2 stands in the row above it.
        QTest::newRow("inside a row, before the rows after it") << QStringList { "c", "p2", "s1" } << "p2";
        QTest::newRow("the part's first field") << QStringList { "s1", "p2", "p1" } << "p1";
        QTest::newRow("the form's own first row") << QStringList { "p1", "a" } << "a";
        QTest::newRow("the section beside, after every row") << QStringList { "s1", "f11" } << "f11";
        QTest::newRow("the section beside alone") << QStringList { "s1" } << "s1";
    }
    void theFirstMessageInThePagesOrderTakesTheKeyboard()
    {
        QFETCH(QStringList, bad);
        QFETCH(QString, first);
        Page page;
        QVERIFY(QTest::qWaitForWindowExposed(&page.window));
        // A part's fields come directly after the row that holds them, so p1 and p2 lie between
        // pair and c. The section beside has no row of its own and comes after all the others.
        QCOMPARE(page.form->keys().mid(0, 5), (QStringList { "a", "pair", "p1", "p2", "c" }));
        QCOMPARE(page.form->keys().last(), QStringLiteral("s1"));
        FieldErrors errors;
        for (const QString &key : bad)
            errors.append({ key, QStringLiteral("Mal: ") + key });
        // A key that neither the form nor its parts know. That exactly one message is returned
        // shows that the parts' own keys were matched.
        errors.append({ QStringLiteral("otro"), QStringLiteral("De nadie") });
        const FieldErrors unmatched = page.form->showErrors(errors);
        QCOMPARE(unmatched.size(), 1);
        for (const QString &key : bad) {
            QCOMPARE(page.form->errorOf(key), QStringLiteral("Mal: ") + key);
            QVERIFY(page.form->errorLabel(key)->hasMessage());
        }
        QTRY_COMPARE(QApplication::focusWidget(), page.lines.value(first));
        // Lets pending events run first, so that positions are read after any scrolling they
        // cause.
        QTest::qWait(0);
        // In view inside both scroll areas, with its message.
        for (const QWidget *w :
            { static_cast<QWidget *>(page.lines.value(first)), static_cast<QWidget *>(page.form->errorLabel(first)) }) {
            QVERIFY(inViewport(page.inner, w));
            QVERIFY(inViewport(page.outer, w));
        }
        // Cleared from the form, the parts' messages go too.
        page.form->clearErrors();
        for (const QString &key : bad)
            QCOMPARE(page.form->errorOf(key), QString());
    }

    void enterInAPartSavesTheForm_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("inside a row") << "p2";
        QTest::newRow("the section beside") << "s1";
        QTest::newRow("the form's own") << "a";
    }
    void enterInAPartSavesTheForm()
    {
        QFETCH(QString, key);
        Page page;
        QVERIFY(QTest::qWaitForWindowExposed(&page.window));
        // Both forms are watched: the press has to arrive at the outer form once, and the pair
        // must not emit a save of its own.
        QSignalSpy saves(page.form, &FormView::saveRequested);
        QSignalSpy partSaves(page.pair, &FormView::saveRequested);
        QLineEdit *field = page.lines.value(key);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(saves.count(), 1);
        QCOMPARE(partSaves.count(), 0);
        // Nothing in Page hides the pair's save action, so becoming a part of the form has to do
        // it. Otherwise the page would show a second save.
        QVERIFY(!page.pair->saveAction()->isVisible());
    }

    // A form whose save is hidden, the page saving otherwise: Enter in its
    // number field is not swallowed, it goes on to the form around it.
    void aHiddenSaveLetsEnterRise()
    {
        QWidget window;
        auto *outer = new FormView(&window);
        auto *inner = new FormView;
        // Here the inner form is only a field of the outer one and is not added as a part, so
        // Enter has to travel up through the widgets to reach it.
        inner->saveAction()->setVisible(false);
        auto *number = new QLineEdit;
        number->setInputMethodHints(Qt::ImhDigitsOnly);
        inner->addField(QStringLiteral("n"), QStringLiteral("Número"), number);
        outer->addField(QStringLiteral("inner"), QString(), inner);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy saves(outer, &FormView::saveRequested);
        number->setFocus();
        // Key_Enter is the one on the number pad, a different key code from the Key_Return used
        // for the parts above.
        QTest::keyClick(number, Qt::Key_Enter);
        QCOMPARE(saves.count(), 1);
    }
};

// Checks a card through the text it shows. Rows are looked up by their label, and a row's value
// label is handed out, so a screen can update it later without building the card again.
class TestDetailCard : public QObject {
    Q_OBJECT
private slots:
    void showsLabelledValuesInSections()
    {
        DetailCard card(QStringLiteral("Cotización #12"));
        card.addSection(QStringLiteral("Cliente"));
        card.addRow(QStringLiteral("Nombre"), QStringLiteral("Ana López"));
        card.addRow(QStringLiteral("Teléfono"), QString());
        card.addSection(QStringLiteral("Montos"));
        QLabel *total = card.addRow(QStringLiteral("Total"), QStringLiteral("L. 1,250.00"));
        card.show();
        QCOMPARE(card.findChild<QLabel *>(QStringLiteral("detailTitle"))->text(), QStringLiteral("Cotización #12"));
        QCOMPARE(card.valueOf(QStringLiteral("Nombre")), QStringLiteral("Ana López"));
        // An empty value is shown as a dash, so valueOf() gives "-" for it. An empty string from
        // valueOf() means that there is no such row, as after clear().
        QCOMPARE(card.valueOf(QStringLiteral("Teléfono")), QStringLiteral("-"));
        QCOMPARE(card.valueOf(QStringLiteral("Total")), QStringLiteral("L. 1,250.00"));
        QCOMPARE(card.findChildren<QLabel *>(QStringLiteral("detailSection")).size(), 2);
        // The text is changed on the label itself, and valueOf() reports the new one, so it reads
        // what the label shows and not a copy kept from addRow().
        total->setText(QStringLiteral("L. 0.00"));
        QCOMPARE(card.valueOf(QStringLiteral("Total")), QStringLiteral("L. 0.00"));

        // Removes the rows but keeps the title. The label "Nombre" can be used again afterwards,
        // and its lookup must find the new row rather than the old one.
        card.clear();
        QCOMPARE(card.valueOf(QStringLiteral("Nombre")), QString());
        card.addRow(QStringLiteral("Nombre"), QStringLiteral("Luis"));
        QCOMPARE(card.valueOf(QStringLiteral("Nombre")), QStringLiteral("Luis"));
        QCOMPARE(card.findChild<QLabel *>(QStringLiteral("detailTitle"))->text(), QStringLiteral("Cotización #12"));
    }
};

#include "runner/test_registry.h"
// Each test class above has its line here; a new class needs one too. The .moc file is included at
// the end because the Q_OBJECT classes are defined in a .cpp, and its generated code needs their
// full definitions.
MARVA_TEST_MAIN(TestValidators)
MARVA_TEST_MAIN(TestFieldErrors)
MARVA_TEST_MAIN(TestFormFrame)
MARVA_TEST_MAIN(TestFormSelectField)
MARVA_TEST_MAIN(TestFormColumns)
MARVA_TEST_MAIN(TestFormParts)
MARVA_TEST_MAIN(TestDetailCard)
#include "test_form_frames.moc"
