// The employee screens over scripted replies: the list's query (the
// administrator's branch first, the filters, the search paced by a timer
// the test fires), its pager and what it offers by permission; the create
// form with a photo, one employee per press, and its refusals; the edit form
// that saves nothing after a failed read, lets an empty date be picked and
// sends the linked user as the backend takes it; and the detail with its links.
#include "core/repeating_timer.h"
#include "screens/empleados/empleado_form_screen.h"
#include "screens/empleados/empleado_widgets.h"
#include "screens/empleados/empleados_screen.h"
#include "screens/empleados/ver_empleado_screen.h"
#include "services/empleados_service.h"
#include "support/table_checks.h"
#include "support/testbed.h"
#include "ui/date_fields.h"
#include "ui/frames/detail_card.h"
#include "ui/frames/form_view.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/paged_list_view.h"
#include "ui/network_image.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"
#include "ui/vinculacion_info_banner.h"

#include <QAction>
#include <QBuffer>
#include <QCalendarWidget>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <cstdlib>

namespace {

// Joins the parameters as "key=value" in the order the request yields them, so a comparison pins
// their order as well as their values. A key without a value comes out as "key=", and blanks stay
// readable, as in "orden=Fecha creado Desc".
QString queryOf(const FakeBackend::RecordedRequest &request)
{
    QStringList parts;
    for (const auto &[key, value] : request.queryItems())
        parts << QString::fromStdString(key + "=" + value.value_or(""));
    return parts.join(QLatin1Char('&'));
}

// Flattens a multipart body to one string per part, in the order sent. A part with a file name
// shows as "@" and that name instead of its bytes ("foto=@rosa.png"), and an empty field shows as
// "usuario_id=", which a comparison can tell from a field that was left out.
QStringList partsOf(const FakeBackend::RecordedRequest &request)
{
    QStringList out;
    for (const auto &part : request.parts)
        out << QString::fromStdString(part.name + "=" + (part.filename.empty() ? part.content : "@" + part.filename));
    return out;
}

// Encodes a real 8 by 8 image in memory, so the photo test needs no file on disk and the bytes are
// a valid PNG.
QByteArray pngBytes()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file extension from which Qt could infer it.
    image.save(&buffer, "PNG");
    return bytes;
}

// Chooses an entry by its data, not its text, the way a user would. setCurrentIndex() alone does
// not emit activated(), which Qt keeps for user interaction, so it is emitted by hand for screens
// that listen to it. An absent value fails here; QVERIFY2 returns from this helper only, so the
// calling test still runs on.
void choose(QComboBox *box, const QString &value)
{
    const int index = box->findData(value);
    QVERIFY2(index >= 0, qPrintable(value));
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Picks a day in the date field's picker.
void pickDate(FechaCampo *field, const QDate &day)
{
    field->openPicker();
    DatePickerDialog *dialog = nullptr;
    // The dialog is polled for, since it may need a turn of the event loop to appear. The inner
    // parentheses hold the assignment, so each try searches again and the pointer is set once the
    // check passes.
    QTRY_VERIFY((dialog = field->findChild<DatePickerDialog *>()) != nullptr);
    dialog->calendar()->setSelectedDate(day);
    dialog->confirmButton()->click();
    // Waiting for the field's text ensures the picked day has arrived before the caller saves the
    // form or opens another picker.
    QTRY_COMPARE(field->text(), day.toString(QStringLiteral("yyyy-MM-dd")));
}

// Two rows on purpose unlike: Ana has every key the list shows, Luis lacks surname, identity,
// branch and phone, which exercises the placeholders. The total of 45 differs from the two rows
// sent, so a screen that counted rows instead of reading "meta" would fail. At 20 a page, 45
// employees make 3 pages.
const QString kPagina = QStringLiteral(R"({"data": [
    {"id": 4, "nombre": "Ana", "apellido": "López", "dni": "0801", "sucursal": {"id": 7, "nombre": "Norte"},
     "telefono": "9999", "estado": "Activo"},
    {"id": 5, "nombre": "Luis", "estado": "Licencia"}],
    "meta": {"current_page": 1, "last_page": 3, "total": 45}})");
// Branch 7 is the one given to the signed-in users below, so the filter can show its name once
// this reply is in.
const QString kForaneas
    = QStringLiteral(R"({"sucursales": [{"id": 1, "nombre": "Centro"}, {"id": 7, "nombre": "Norte"}],
    "departamentos": [{"id": 2, "nombre": "Ventas"}]})");

// The form's lookups as the backend answers them: the branches, and the
// users without an employee (Marta Flores unlinked).
const QString kFormLookups = QStringLiteral(R"({"sucursales": [{"id": 1, "nombre": "Casa Matriz"},
        {"id": 2, "nombre": "Sucursal Norte"}],
    "departamentos": [{"id": 2, "nombre": "Ventas"}], "puestos": [{"id": 2, "nombre": "Cajero", "departamento_id": 2}],
    "usuarios": [{"id": 3, "name": "Luis Ortega"}, {"id": 40, "name": "Marta Flores"}]})");

// The demo's cashier Carlos Reyes with an entry date and no birth date, his
// user linked; the edit form's lookups then offer that user too.
const QString kCajero = QStringLiteral(R"({"data": {"id": 2, "nombre": "Carlos", "apellido": "Reyes",
    "dni": "0801-1995-00002", "identidad": "0801-1995-00002", "telefono": "9999-0002", "email": "carlos@demo.test",
    "puesto": "Cajero", "sucursal_id": 1, "sucursal": {"id": 1, "nombre": "Casa Matriz"}, "estado": "Suspendido",
    "direccion": "Centro", "fecha_ingreso": "2022-06-15", "fecha_nacimiento": null, "salario_base": 14500.0,
    "departamento_id": 2, "usuario": {"id": 2, "name": "Carlos Reyes"}}})");

// View, create and edit together. Tests about missing permissions pass a shorter list instead.
const QStringList kTodos = { "empleados.ver", "empleados.crear", "empleados.editar" };

} // namespace

// Tests the list screen, each test with a session of its own. The order inside a test matters:
// restore the user, script the replies, then show the screen, because the screen sends its first
// requests without being asked and they must find both in place.
class TestEmpleadosList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_bed.start()); }
    void init()
    {
        // Starts every test from a clean bed, which is why the request counts in the tests can be
        // absolute numbers.
        m_bed.reset();
        // A new recorder for each test, so moves.value(0) is the first move of that test and not
        // one left from the test before.
        m_moves = std::make_shared<RecordingNavigation>();
    }
    void cleanup()
    {
        // The toast goes and its host is detached while the window still exists; only then is the
        // window destroyed, and the screen with it as its child.
        ToastService::dismiss();
        ToastService::setMessengerHost(nullptr);
        m_window.reset();
    }

    // --- the list --------------------------------------------------------

    // At the narrowest width that shows the table, the row commands are
    // whole inside it, without scrolling sideways to reach them.
    void theCommandsShowWholeAt800()
    {
        m_bed.restoreOffline(Testbed::userHolding(kTodos, QStringLiteral("Admin")));
        m_bed.reply("GET", "/api/empleados", 200, j(kPagina.toStdString()));
        m_bed.reply("GET", "/api/empleados/foraneas", 200, j(kForaneas.toStdString()));
        auto *screen = show(new EmpleadosScreen(service(), m_bed.session.get(), nav()));
        // The window has no layout, so the screen does not follow its size: both have to be
        // resized.
        m_window->resize(800, 600);
        screen->setGeometry(0, 0, 800, 600);
        PagedListView *list = screen->list();
        QTRY_COMPARE(list->model()->rowCount(), 2);
        QTableView *table = list->table();
        QTRY_VERIFY(table->isVisible());
        QHeaderView *header = table->horizontalHeader();
        const int last = header->count() - 1;
        // Makes sure the column measured next really is the one with the row commands; a column
        // added after it would otherwise be measured in its place.
        QCOMPARE(list->model()->headerData(last, Qt::Horizontal).toString(), QStringLiteral("Acciones"));
        // The helper returns an empty text when the last column fits and a description when it
        // does not, so it serves as both condition and failure message. It is retried because
        // column widths may settle only after the resize has been processed.
        QTRY_VERIFY2(
            testsupport::lastColumnOverflow(table).isEmpty(), qPrintable(testsupport::lastColumnOverflow(table)));
    }

    // The heading row and the footer bar in the theme's main colour, the
    // footer's texts on it, the pager in the bar's middle.
    void theHeadingAndTheFooterAreInTheMainColour()
    {
        m_bed.restoreOffline(Testbed::userHolding(kTodos, QStringLiteral("Admin")));
        m_bed.reply("GET", "/api/empleados", 200, j(kPagina.toStdString()));
        m_bed.reply("GET", "/api/empleados/foraneas", 200, j(kForaneas.toStdString()));
        auto *screen = show(new EmpleadosScreen(service(), m_bed.session.get(), nav()));
        m_window->resize(1100, 700);
        screen->setGeometry(0, 0, 1100, 700);
        PagedListView *list = screen->list();
        QTRY_COMPARE(list->model()->rowCount(), 2);
        // The expected colour is taken from the style roles with the application's palette rather
        // than written as a number, so a change of theme colour does not break the test.
        const QColor main = style_roles::color(style_roles::Tone::Accent, QGuiApplication::palette());

        QHeaderView *header = list->table()->horizontalHeader();
        // A grab is only meaningful once the header has been laid out, hence the wait for a
        // visible header of some height.
        QTRY_VERIFY(header->isVisible() && header->height() > 8);
        const QImage heading = header->grab().toImage();
        // Samples four pixels into the second section, close to the top edge and close to the
        // bottom edge, so a heading that is coloured over only part of its height fails.
        const int x = header->sectionViewportPosition(1) + 4;
        for (const int y : { 2, heading.height() - 3 })
            QCOMPARE(QColor(heading.pixel(x, y)), main);

        QWidget *footer = list->footer();
        QTRY_VERIFY(footer->isVisible() && footer->height() > 8);
        // The bar must span exactly the table above it, neither narrower nor wider.
        QCOMPARE(footer->width(), list->table()->width());
        // Drawn as it stands on the list, where a corner shows what is behind.
        const QImage bar = list->grab(footer->geometry()).toImage();
        // Two points well away from the rounded corners, one in the left part near the top edge
        // and one near the right end at mid height.
        QCOMPARE(QColor(bar.pixel(bar.width() / 4, 2)), main);
        QCOMPARE(QColor(bar.pixel(bar.width() - 40, bar.height() / 2)), main);
        // Round lower corners: the very corner is not the bar's colour.
        QVERIFY(QColor(bar.pixel(0, bar.height() - 1)) != main);
        // The labels are grabbed by themselves and read at their top left pixel, which shows
        // whether their own background matches the bar.
        for (QLabel *label : { list->totalLabel(), list->pageLabel() }) {
            const QImage text = label->grab().toImage();
            QCOMPARE(QColor(text.pixel(0, 0)), main);
        }
        QCOMPARE(list->totalLabel()->text(), QStringLiteral("Total: 45 empleados"));
        // The middle of the pager is halfway between the left edge of the previous button and the
        // right edge of the next one, both mapped to the footer's coordinates because the buttons
        // may sit in nested widgets.
        const int pagerMiddle = (list->previousButton()->mapTo(footer, QPoint(0, 0)).x()
                                    + list->nextButton()->mapTo(footer, QPoint(list->nextButton()->width(), 0)).x())
            / 2;
        // The pager may be off centre by less than a tenth of the bar's width. For a bar 1000 wide
        // the middle has to lie between 401 and 599.
        QVERIFY2(std::abs(pagerMiddle - footer->width() / 2) < footer->width() / 10,
            qPrintable(QStringLiteral("pager at %1 of %2").arg(pagerMiddle).arg(footer->width())));
    }

    void anAdministratorStartsOnTheirBranchUntilTheyChooseAll()
    {
        // Both the role and the branch on the user matter here: the test after this one gives a
        // user of another role the same branch and expects no filter.
        Json admin = Testbed::userHolding(kTodos, QStringLiteral("Admin"));
        admin["sucursal_id"] = 7;
        m_bed.restoreOffline(admin);
        m_bed.reply("GET", "/api/empleados", 200, j(kPagina.toStdString()));
        m_bed.reply("GET", "/api/empleados/foraneas", 200, j(kForaneas.toStdString()));
        auto *screen = show(new EmpleadosScreen(service(), m_bed.session.get(), nav()));
        QVERIFY(m_bed.waitForSettled("GET", "/api/empleados"));
        // Looks at the very first request, not the latest: the branch has to be in it already,
        // without waiting for the lookups and without a first unfiltered query.
        QCOMPARE(queryOf(m_bed.backend.requestsTo("GET", "/api/empleados").front()),
            QStringLiteral("page=1&orden=Fecha creado Desc&per_page=20&sucursal_id=7"));
        QVERIFY(m_bed.waitForSettled("GET", "/api/empleados/foraneas"));
        // The "all" entry plus the two branches of the reply. Waiting for the count also means the
        // names have arrived before the current text is compared.
        QTRY_COMPARE(screen->sucursalBox()->count(), 3);
        QCOMPARE(screen->sucursalBox()->currentText(), QStringLiteral("Norte"));
        // Index 1 is the first department of the reply, since index 0 holds the "all" entry.
        QCOMPARE(screen->departamentoBox()->itemText(1), QStringLiteral("Ventas"));

        // The pager shows the reply's paging.
        PagedListView *list = screen->list();
        QTRY_COMPARE(list->model()->rowCount(), 2);
        QCOMPARE(list->pageLabel()->text(), QStringLiteral("1 / 3"));
        QVERIFY(!list->previousButton()->isEnabled());
        QVERIFY(list->nextButton()->isEnabled());
        QCOMPARE(list->totalLabel()->text(), QStringLiteral("Total: 45 empleados"));
        // The name cell joins "nombre" and "apellido" into one text.
        QCOMPARE(list->model()->text(0, 1), QStringLiteral("Ana López"));
        QCOMPARE(list->model()->text(0, 2), QStringLiteral("0801"));
        // A key the row does not have is shown as a dash, while a state the row does have, such as
        // "Licencia" below, is shown as it was sent.
        QCOMPARE(list->model()->text(1, 3), QStringLiteral("-"));
        QCOMPARE(list->model()->text(1, 6), QStringLiteral("Licencia"));

        // Choosing "all" removes sucursal_id from the query altogether; the word itself is not
        // sent. The last argument of waitForSettled() is the running number of requests to that
        // path, so 2 means the reload after the first load.
        choose(screen->sucursalBox(), QStringLiteral("all"));
        QVERIFY(m_bed.waitForSettled("GET", "/api/empleados", 2));
        QCOMPARE(queryOf(m_bed.last()), QStringLiteral("page=1&orden=Fecha creado Desc&per_page=20"));
        // The filters are independent: the department is added while the branch chosen before
        // stays at "all", and the page stays 1.
        choose(screen->departamentoBox(), QStringLiteral("2"));
        QVERIFY(m_bed.waitForSettled("GET", "/api/empleados", 3));
        QCOMPARE(queryOf(m_bed.last()), QStringLiteral("page=1&orden=Fecha creado Desc&per_page=20&departamento_id=2"));
    }

    void anyOtherUserStartsOnEveryBranch()
    {
        // Same branch as the administrator above, only the role differs, so the missing
        // sucursal_id in the query can come from the role alone.
        Json cajero = Testbed::userHolding(kTodos, QStringLiteral("Cajero"));
        cajero["sucursal_id"] = 7;
        m_bed.restoreOffline(cajero);
        m_bed.reply("GET", "/api/empleados", 200, j(kPagina.toStdString()));
        m_bed.reply("GET", "/api/empleados/foraneas", 500, j(R"({"message": "Sin conexión a la base"})"));
        auto *screen = show(new EmpleadosScreen(service(), m_bed.session.get(), nav()));
        QVERIFY(m_bed.waitForSettled("GET", "/api/empleados"));
        QCOMPARE(queryOf(m_bed.backend.requestsTo("GET", "/api/empleados").front()),
            QStringLiteral("page=1&orden=Fecha creado Desc&per_page=20"));
        // A failed lookup leaves the "all" entries and says why.
        QVERIFY(m_bed.waitForSettled("GET", "/api/empleados/foraneas"));
        QTRY_COMPARE(toastText(), QStringLiteral("Sin conexión a la base"));
        // Only the "all" entry is left, and the list itself has still been asked for: the two
        // requests do not depend on each other.
        QCOMPARE(screen->sucursalBox()->count(), 1);
        QCOMPARE(screen->departamentoBox()->currentText(), QStringLiteral("Todos los departamentos"));
    }

    void typingAsksOncePerPauseAlwaysForPageOne()
    {
        m_bed.restoreOffline(Testbed::userHolding(kTodos));
        m_bed.reply("GET", "/api/empleados", 200, j(kPagina.toStdString()));
        m_bed.reply("GET", "/api/empleados/foraneas", 200, j(kForaneas.toStdString()));
        // The screen takes ownership of the timer, so a plain pointer is kept to count its starts
        // and fire it. That pointer is valid only as long as the screen lives.
        auto timer = std::make_unique<ManualRepeatingTimer>();
        ManualRepeatingTimer *pause = timer.get();
        auto *screen = show(new EmpleadosScreen(service(), m_bed.session.get(), nav(), std::move(timer)));
        QVERIFY(m_bed.waitForSettled("GET", "/api/empleados"));
        PagedListView *list = screen->list();
        // The first load has to be over before another page is asked for, so that the request
        // counts below stay predictable.
        QTRY_VERIFY(!list->isBusy());
        // Moves to page 3 first. Without that, "page=1" in the search queries below would prove
        // nothing about going back to the first page.
        runTask(list->load(3));
        QVERIFY(m_bed.waitForSettled("GET", "/api/empleados", 2));

        QTest::keyClicks(list->searchField(), QStringLiteral("An "));
        // One start per key: "A", "n" and the blank each start the pause again, which is what
        // makes a quick typist cause one request instead of three.
        QCOMPARE(pause->starts(), 3);
        QCOMPARE(pause->interval().count(), 350);
        // Gives a request sent too early the chance to go out before the count is checked. It is
        // still 2: the first load and page 3.
        QCoreApplication::processEvents();
        QCOMPARE(m_bed.requestsTo("GET", "/api/empleados"), 2);
        pause->fire();
        QVERIFY(m_bed.waitForSettled("GET", "/api/empleados", 3));
        // The text as typed, blanks included, and page 1.
        QCOMPARE(queryOf(m_bed.last()), QStringLiteral("page=1&orden=Fecha creado Desc&per_page=20&busqueda=An "));
        QVERIFY(!pause->isActive());

        // An order asks at once, for page 1, and a pending pause is dropped.
        QTest::keyClicks(list->searchField(), QStringLiteral("a"));
        // The key typed just before is still waiting for its pause, yet the order's request
        // already carries "An a". The pause is then stopped, as firing it later would only repeat
        // the same query.
        choose(screen->ordenBox(), QStringLiteral("Nombre Asc"));
        QVERIFY(m_bed.waitForSettled("GET", "/api/empleados", 4));
        QCOMPARE(queryOf(m_bed.last()), QStringLiteral("page=1&orden=Nombre Asc&per_page=20&busqueda=An a"));
        QVERIFY(!pause->isActive());
        // An empty search leaves the key out.
        list->searchField()->clear();
        pause->fire();
        QVERIFY(m_bed.waitForSettled("GET", "/api/empleados", 5));
        QCOMPARE(queryOf(m_bed.last()), QStringLiteral("page=1&orden=Nombre Asc&per_page=20"));
    }

    void aReplyWithoutPagingIsOnePage()
    {
        m_bed.restoreOffline(Testbed::userHolding(kTodos));
        // No "meta" at all: the total falls back to the number of rows, here 2, and the paging to
        // one page with both buttons disabled. The second row has nothing but an id, so it also
        // covers the placeholders for name and state.
        m_bed.reply("GET", "/api/empleados", 200, j(R"({"data": [{"id": 1, "nombre": "Ana"}, {"id": 2}]})"));
        m_bed.reply("GET", "/api/empleados/foraneas", 200, j("{}"));
        auto *screen = show(new EmpleadosScreen(service(), m_bed.session.get(), nav()));
        PagedListView *list = screen->list();
        QTRY_COMPARE(list->model()->rowCount(), 2);
        QCOMPARE(list->pageLabel()->text(), QStringLiteral("1 / 1"));
        QVERIFY(!list->previousButton()->isEnabled());
        QVERIFY(!list->nextButton()->isEnabled());
        QCOMPARE(list->totalLabel()->text(), QStringLiteral("Total: 2 empleados"));
        QCOMPARE(list->model()->text(1, 1), QStringLiteral("-"));
        QCOMPARE(list->model()->text(1, 6), QStringLiteral("Sin estado"));
    }

    void offersWhatThePermissionsAllow()
    {
        // Permission to view only, neither to create nor to edit.
        m_bed.restoreOffline(Testbed::userHolding({ "empleados.ver" }));
        m_bed.reply("GET", "/api/empleados", 200, j(kPagina.toStdString()));
        m_bed.reply("GET", "/api/empleados/foraneas", 200, j(kForaneas.toStdString()));
        auto *screen = show(new EmpleadosScreen(service(), m_bed.session.get(), nav()));
        PagedListView *list = screen->list();
        QTRY_COMPARE(list->model()->rowCount(), 2);
        // isHidden() is asked rather than isVisible(), because it tells whether the button itself
        // was hidden and not merely whether some parent is out of sight.
        QVERIFY(screen->agregarButton()->isHidden());
        QVERIFY(!screen->nuevoAction()->isVisible());
        // The table shows "Editar" greyed; the cards leave it out.
        QTRY_COMPARE(screen->rowActionTexts(), (QStringList { "Ver", "Editar" }));
        // The row has to be selected first: both the state of the "Editar" command and the Return
        // key below refer to the selected row.
        list->selectRow(0);
        QVERIFY(!list->rowAction(QStringLiteral("Editar"))->isEnabled());
        QTest::keyClick(list->table(), Qt::Key_Return);
        // The first row has id 4, so the route shows that the record's id is used and not the row
        // number. value(0) gives an empty text while no move is recorded, which lets the check be
        // retried without reading past the end.
        QTRY_COMPARE(m_moves->moves.value(0), QStringLiteral("replace /empleados/ver/4"));
        // Narrow enough for the list to change from the table to cards; again window and screen
        // are both resized.
        m_window->resize(600, 600);
        screen->setGeometry(0, 0, 600, 600);
        QTRY_VERIFY(list->showsCards());
        QCOMPARE(screen->rowActionTexts(), (QStringList { "Ver", "Editar" }));
        // Narrow, the rows of the page shown stay, and the pager with them.
        QCOMPARE(list->model()->rowCount(), 2);

        // A reply scripted later for the same path takes the place of the earlier one, so the
        // reload below gets an empty page.
        m_bed.reply("GET", "/api/empleados", 200, j(R"({"data": []})"));
        runTask(list->load(1));
        QTRY_COMPARE(list->emptyLabel()->text(), QStringLiteral("No se encontraron empleados"));
        QVERIFY(screen->agregarVacioButton()->isHidden());
    }

    void anEmptyPageOffersToAddOne()
    {
        m_bed.restoreOffline(Testbed::userHolding(kTodos));
        // An explicit total of 0 along with no rows, for a user who may create employees.
        m_bed.reply("GET", "/api/empleados", 200, j(R"({"data": [], "meta": {"total": 0}})"));
        m_bed.reply("GET", "/api/empleados/foraneas", 200, j("{}"));
        auto *screen = show(new EmpleadosScreen(service(), m_bed.session.get(), nav()));
        QVERIFY(m_bed.waitForSettled("GET", "/api/empleados"));
        QTRY_VERIFY(screen->list()->emptyLabel()->isVisible());
        QCOMPARE(screen->list()->emptyLabel()->text(),
            QStringLiteral("No se encontraron empleados con los filtros actuales."));
        QVERIFY(screen->agregarVacioButton()->isVisible());
        // The button on the empty page and the one that is always there lead to the same route, so
        // the recorder holds the same move twice, at 0 and at 1.
        screen->agregarVacioButton()->click();
        QTRY_COMPARE(m_moves->moves.value(0), QStringLiteral("replace /empleados/nuevo"));
        screen->agregarButton()->click();
        QTRY_COMPARE(m_moves->moves.value(1), QStringLiteral("replace /empleados/nuevo"));
    }

private:
    // A new service for each screen, all over the bed's one client, so every request reaches the
    // scripted backend.
    std::shared_ptr<EmpleadosService> service() { return std::make_shared<EmpleadosService>(m_bed.client); }
    // Navigators share the test's recorder, so whatever the screen navigates to can be read from
    // m_moves.
    Navigator nav() { return Navigator(m_moves); }
    std::shared_ptr<Clock> clock()
    {
        return std::make_shared<FixedClock>(QDateTime(QDate(2024, 6, 10), QTime(15, 0), Qt::UTC));
    }
    // Gives an empty text when no toast is showing, so a test can compare or retry without
    // checking for a toast first.
    QString toastText() const { return ToastService::current(m_window.get()).value_or(ToastService::Snapshot {}).text; }
    // Puts the screen in a new window that owns it through Qt's parent link, so tests pass a plain
    // new and never delete. Calling it again destroys the previous window together with its
    // screen, and pointers to that screen must not be used afterwards.
    template<typename W> W *show(W *screen)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1100, 760);
        screen->setParent(m_window.get());
        screen->setGeometry(0, 0, 1100, 760);
        // The host is set before anything is shown, so a toast raised as the screen appears
        // already has a window to go to.
        ToastService::setMessengerHost(m_window.get());
        m_window->show();
        // setParent() hides a widget, so the screen needs its own show() besides the window's.
        screen->show();
        return screen;
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // window and its screen go before the navigation and the bed, whose session the screen holds
    // by plain pointer.
    Testbed m_bed;
    std::shared_ptr<RecordingNavigation> m_moves;
    std::unique_ptr<QWidget> m_window;
};

// Tests the create form, the edit form and the detail screen. The session is opened once and
// outlives the reset before each test, so tests script only replies; as in the list tests, that
// has to happen before the screen is shown.
class TestEmpleadosForms : public QObject {
    Q_OBJECT

private slots:
    // One signed-in user for the whole class; every test scripts the lookups
    // and the writes it meets.
    void initTestCase() { QVERIFY(m_bed.signInHolding(kTodos)); }
    void init()
    {
        m_bed.reset();
        // The default lookups for every test. A test that needs others scripts the same path
        // again, and the later reply is the one that counts.
        m_bed.reply("GET", "/api/empleados/foraneas", 200, j(kFormLookups.toStdString()));
        m_moves = std::make_shared<RecordingNavigation>();
    }
    void cleanup()
    {
        ToastService::dismiss();
        ToastService::setMessengerHost(nullptr);
        m_window.reset();
    }

    // --- the forms -------------------------------------------------------

    void createsOneEmployeeWithPhotoAndUserPerPress()
    {
        m_bed.reply("POST", "/api/empleados/store", 201,
            j(R"({"message": "Empleado creado", "data": {"id": 6, "nombre": "Rosa", "apellido": "Turcios",
                "foto": "rosa.png", "sucursal_id": 2, "usuario": {"id": 40, "name": "Marta Flores"}}})"));
        auto *form = show(new CrearEmpleadoScreen(service(), m_bed.files, nav(), clock()));
        QVERIFY(m_bed.waitForSettled("GET", "/api/empleados/foraneas"));
        QTRY_COMPARE(form->stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(form->banner()->titleLabel()->text(), QStringLiteral("Vinculación con usuario"));
        QCOMPARE(form->usuarioHelp()->text(), QStringLiteral("Solo usuarios sin empleado asignado"));
        // Index -1 means nothing is preselected, so a user or an identity type is sent only if
        // somebody chose it.
        QCOMPARE(form->usuarioBox()->currentIndex(), -1);
        QCOMPARE(form->tipoIdentidadBox()->currentIndex(), -1);

        // The blanks around the name are typed on purpose: the body checked below has
        // "nombre=Rosa" without them.
        form->line(QStringLiteral("nombre"))->setText(QStringLiteral(" Rosa "));
        form->line(QStringLiteral("apellido"))->setText(QStringLiteral("Turcios"));
        form->line(QStringLiteral("identidad"))->setText(QStringLiteral("0801-1999-01234"));
        choose(form->tipoIdentidadBox(), QStringLiteral("DNI"));
        form->line(QStringLiteral("telefono"))->setText(QStringLiteral("9988-7766"));
        form->line(QStringLiteral("direccion"))->setText(QStringLiteral("Col. Kennedy"));
        // A decimal comma is accepted and sent as a point: "15000,75" goes out as "15000.75".
        form->line(QStringLiteral("salario_base"))->setText(QStringLiteral("15000,75"));
        pickDate(form->fecha(QStringLiteral("fecha_ingreso")), QDate(2024, 3, 5));
        pickDate(form->fecha(QStringLiteral("fecha_nacimiento")), QDate(1999, 7, 1));

        // Without a branch nothing is sent.
        form->saveAction()->trigger();
        QTRY_COMPARE(toastText(), QStringLiteral("Selecciona una sucursal"));
        QCOMPARE(m_bed.requestsTo("POST", "/api/empleados/store"), 0);

        choose(form->sucursalBox(), QStringLiteral("2"));
        choose(form->usuarioBox(), QStringLiteral("40"));
        // The fake file picker hands out what was queued, so the file must be queued before the
        // button is clicked.
        m_bed.files->queue(PickedFile { QStringLiteral("/fotos/rosa.png"), pngBytes() });
        form->fotoButton()->click();
        QTRY_COMPARE(form->fotoName()->text(), QStringLiteral("rosa.png"));
        QVERIFY(toastText().startsWith(QStringLiteral("Imagen cargada: ")));

        // Two presses with no event processing in between: the second comes while the first save
        // is still under way and must not send another request. The count is checked after the
        // form has navigated away, when a second request would have shown.
        form->saveAction()->trigger();
        form->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/empleados/store"));
        QTRY_COMPARE(m_moves->moves.value(0), QStringLiteral("replace /empleados"));
        QCOMPARE(m_bed.requestsTo("POST", "/api/empleados/store"), 1);
        // Pins names, values and order of the whole body. "estado=Activo" is the form's default,
        // as the test never sets it, and the email left empty has no part at all.
        QCOMPARE(partsOf(m_bed.last()),
            (QStringList { "nombre=Rosa", "apellido=Turcios", "identidad=0801-1999-01234", "tipo_identidad=DNI",
                "telefono=9988-7766", "fecha_ingreso=2024-03-05", "fecha_nacimiento=1999-07-01",
                "direccion=Col. Kennedy", "salario_base=15000.75", "estado=Activo", "sucursal_id=2", "usuario_id=40",
                "foto=@rosa.png" }));
        // The photo is the last part, so back() is the file; its type has to be that of the image
        // and not a generic one.
        QCOMPARE(m_bed.last().parts.back().contentType, std::string("image/png"));
        // The toast is the form's own wording; the message in the reply is only "Empleado creado".
        QCOMPARE(toastText(), QStringLiteral("Empleado creado correctamente"));
    }

    void aRefusedCreateKeepsTheFormAndNamesTheField()
    {
        auto *form = show(new CrearEmpleadoScreen(service(), m_bed.files, nav(), clock()));
        QTRY_COMPARE(form->stack()->state(), LoadStateStack::State::Content);
        // Checked only when saving.
        form->line(QStringLiteral("email"))->setText(QStringLiteral("ana@demo"));
        // A thousands point together with a decimal comma is refused, whereas "15000,75" in the
        // test above, with the comma alone, is accepted.
        form->line(QStringLiteral("salario_base"))->setText(QStringLiteral("1.500,50"));
        QVERIFY(form->errorOf(QStringLiteral("email")).isEmpty());
        form->saveAction()->trigger();
        // All the errors are there right after one press, without waiting: the fields are checked
        // together and before any request.
        QCOMPARE(form->errorOf(QStringLiteral("email")), QStringLiteral("Email inválido"));
        QCOMPARE(form->errorOf(QStringLiteral("salario_base")), QStringLiteral("Número inválido"));
        QCOMPARE(form->errorOf(QStringLiteral("nombre")), QStringLiteral("Requerido"));
        QCOMPARE(form->errorOf(QStringLiteral("fecha_ingreso")), QStringLiteral("Requerido"));

        form->line(QStringLiteral("nombre"))->setText(QStringLiteral("Ana"));
        form->line(QStringLiteral("apellido"))->setText(QStringLiteral("Otra"));
        // An identity the backend already holds.
        form->line(QStringLiteral("identidad"))->setText(QStringLiteral("0801-1990-00001"));
        // Email is optional: an empty one passes, only a malformed one is refused.
        form->line(QStringLiteral("email"))->clear();
        form->line(QStringLiteral("telefono"))->setText(QStringLiteral("9999"));
        form->line(QStringLiteral("direccion"))->setText(QStringLiteral("Centro"));
        form->line(QStringLiteral("salario_base"))->setText(QStringLiteral("1500"));
        pickDate(form->fecha(QStringLiteral("fecha_ingreso")), QDate(2024, 1, 2));
        pickDate(form->fecha(QStringLiteral("fecha_nacimiento")), QDate(1990, 1, 2));
        choose(form->sucursalBox(), QStringLiteral("1"));
        m_bed.reply("POST", "/api/empleados/store", 422,
            j(R"({"message": "validation.unique", "errors": {"identidad": ["validation.unique"]}})"));
        form->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/empleados/store"));
        // The backend sends only the key "validation.unique"; the toast turns it into a sentence
        // and puts the field's label before it.
        QTRY_COMPARE(toastText(), QStringLiteral("Identidad: ya está registrado."));
        // The cleared email is left out of the body instead of being sent empty.
        QVERIFY(!partsOf(m_bed.last()).join(',').contains(QStringLiteral("email=")));
        QVERIFY(m_moves->moves.isEmpty());
        QCOMPARE(form->line(QStringLiteral("nombre"))->text(), QStringLiteral("Ana"));
        // After a refusal the save command has to come back, or the user could not correct the
        // identity and try again.
        QTRY_VERIFY(form->saveAction()->isEnabled());
    }

    void theCreateFormStacksItsPairsWhenNarrow()
    {
        auto *form = show(new CrearEmpleadoScreen(service(), m_bed.files, nav(), clock()));
        QTRY_COMPARE(form->stack()->state(), LoadStateStack::State::Content);
        // At the full 1100 the pairs stand side by side; this is checked first so that the narrow
        // result below shows a real change.
        QTRY_VERIFY(form->sideBySide(QStringLiteral("salario_base")));
        QVERIFY(form->sideBySide(QStringLiteral("sucursal_id")));
        m_window->resize(560, 700);
        form->setGeometry(0, 0, 560, 700);
        QTRY_VERIFY(!form->sideBySide(QStringLiteral("salario_base")));
        QVERIFY(!form->sideBySide(QStringLiteral("usuario_id")));
        // Not every pair is stacked: the name keeps its neighbour even at 560.
        QVERIFY(form->sideBySide(QStringLiteral("nombre")));
    }

    void anEditFormThatCouldNotReadSavesNothing()
    {
        // The read fails while the lookups are scripted to succeed, so their count of 0 below
        // shows that the form did not ask, not that the asking failed.
        m_bed.reply("GET", "/api/empleados/2", 500, j(R"({"message": "Caído"})"));
        auto *form = show(new EditarEmpleadoScreen(service(), 2, m_bed.files, nav(), clock()));
        QVERIFY(m_bed.waitForSettled("GET", "/api/empleados/2"));
        QTRY_COMPARE(form->stack()->state(), LoadStateStack::State::Failed);
        QCOMPARE(toastText(), QStringLiteral("Caído"));
        // The lookups are not asked after a failed read.
        QCOMPARE(m_bed.requestsTo("GET", "/api/empleados/foraneas"), 0);
        form->line(QStringLiteral("nombre"))->setText(QStringLiteral("Ana"));
        // Both ways to save are tried, the action and Ctrl+S. Saving here would overwrite a stored
        // employee with a form that never received its values.
        form->saveAction()->trigger();
        QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
        // Lets a request that was wrongly started go out before the count is taken.
        QCoreApplication::processEvents();
        QCOMPARE(m_bed.requestsTo("POST", "/api/empleados/update/2"), 0);
        QVERIFY(!form->isLoaded());
    }

    void editsWithTheStoredDatesAndTheLinkedUser()
    {
        m_bed.reply("GET", "/api/empleados/2", 200, j(kCajero.toStdString()));
        Json lookups = j(kFormLookups.toStdString());
        // The default lookups hold only users without an employee, so Carlos's own user is added,
        // as the backend does when it is told which employee is being edited.
        lookups["usuarios"].push_back(Json { { "id", 2 }, { "name", "Carlos Reyes" } });
        m_bed.reply("GET", "/api/empleados/foraneas", 200, lookups);
        m_bed.reply(
            "POST", "/api/empleados/update/2", 200, j(R"({"message": "Empleado actualizado", "data": {"id": 2}})"));
        auto *form = show(new EditarEmpleadoScreen(service(), 2, m_bed.files, nav(), clock()));
        QVERIFY(m_bed.waitForSettled("GET", "/api/empleados/foraneas"));
        // The lookups are asked with the employee's id and after the record, which makes them the
        // last request at this point.
        QCOMPARE(queryOf(m_bed.last()), QStringLiteral("empleado_id=2"));
        QTRY_COMPARE(form->stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(form->banner()->titleLabel()->text(), QStringLiteral("Usuario vinculado"));
        QCOMPARE(form->estadoBox()->currentText(), QStringLiteral("Suspendido"));
        QCOMPARE(form->usuarioBox()->itemText(0), QStringLiteral("Ninguno"));
        QCOMPARE(form->usuarioBox()->currentText(), QStringLiteral("Carlos Reyes"));
        QCOMPARE(form->usuarioHelp()->text(), QStringLiteral("Actualmente vinculado: Carlos Reyes"));
        QVERIFY(form->sinUsuariosWarning()->isHidden());
        QCOMPARE(form->fecha(QStringLiteral("fecha_ingreso"))->text(), QStringLiteral("2022-06-15"));
        // A date already stored cannot be picked again; only an empty one can, as the birth date
        // below shows.
        QVERIFY(!form->fecha(QStringLiteral("fecha_ingreso"))->isPickable());
        // The edit form has no identity type field, so tipoIdentidadBox() is null here and must
        // not be used without a check.
        QVERIFY(form->tipoIdentidadBox() == nullptr);

        // The empty birth date is required: it can be picked here.
        form->saveAction()->trigger();
        QCOMPARE(form->errorOf(QStringLiteral("fecha_nacimiento")), QStringLiteral("Requerido"));
        QCOMPARE(m_bed.requestsTo("POST", "/api/empleados/update/2"), 0);
        QVERIFY(form->fecha(QStringLiteral("fecha_nacimiento"))->isPickable());
        pickDate(form->fecha(QStringLiteral("fecha_nacimiento")), QDate(1995, 9, 30));
        // Picking the day also clears the error at once, without another press of save.
        QVERIFY(form->errorOf(QStringLiteral("fecha_nacimiento")).isEmpty());
        form->line(QStringLiteral("email"))->clear();
        form->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/empleados/update/2"));
        // The stored entry date and the linked user go back unchanged although nobody touched
        // them. The cleared email has no part, there is no identity type, and no photo is sent
        // because none was picked.
        QCOMPARE(partsOf(m_bed.last()),
            (QStringList { "nombre=Carlos", "apellido=Reyes", "identidad=0801-1995-00002", "telefono=9999-0002",
                "fecha_ingreso=2022-06-15", "fecha_nacimiento=1995-09-30", "direccion=Centro", "salario_base=14500.0",
                "estado=Suspendido", "sucursal_id=1", "usuario_id=2" }));
        QTRY_COMPARE(toastText(), QStringLiteral("Empleado actualizado correctamente"));
        QTRY_COMPARE(m_moves->moves.value(0), QStringLiteral("replace /empleados"));
    }

    void choosingNoUserUnlinksIt()
    {
        // User 3 and branch 9 are both absent from the empty lookups scripted next, so the form
        // can know them only from the record.
        m_bed.reply("GET", "/api/empleados/5", 200,
            j(R"({"data": {"id": 5, "nombre": "Luis", "apellido": "Paz", "telefono": "1", "direccion": "x",
                "fecha_ingreso": "2024-01-01", "fecha_nacimiento": "1990-01-01", "salario_base": "100",
                "sucursal_id": 9, "usuario": {"id": 3, "name": "luis"}, "foto": "empleados/luis.jpg"}})"));
        m_bed.reply("GET", "/api/empleados/foraneas", 200, j(R"({"sucursales": [], "usuarios": []})"));
        m_bed.reply("POST", "/api/empleados/update/5", 200, j(R"({"message": "ok"})"));
        auto *form = show(new EditarEmpleadoScreen(service(), 5, m_bed.files, nav(), clock()));
        QTRY_COMPARE(form->stack()->state(), LoadStateStack::State::Content);
        // A linked user the lookup does not offer is still shown and kept.
        QCOMPARE(form->usuarioBox()->currentText(), QStringLiteral("luis"));
        // The same holds for the branch: its id stays selected, so saving does not silently move
        // the employee elsewhere.
        QCOMPARE(form->sucursalBox()->currentData().toString(), QStringLiteral("9"));
        QVERIFY(form->sinUsuariosWarning()->isHidden());
        // The record's relative photo path is resolved under "/imagenes/"; only the path is
        // compared, so the host does not matter.
        QCOMPARE(form->preview()->url().value_or(QUrl()).path(), QStringLiteral("/imagenes/empleados/luis.jpg"));
        // An empty value picks the entry for no user. With none linked any more and none on offer,
        // the warning that was hidden above appears.
        choose(form->usuarioBox(), QString());
        QVERIFY(!form->sinUsuariosWarning()->isHidden());
        form->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/empleados/update/5"));
        const QStringList sent = partsOf(m_bed.last());
        // An unlinked user is sent as an empty usuario_id, unlike an empty email, which is left
        // out: without the field the backend would not be told of the change. It is also the last
        // part, so the stored photo is not sent again.
        QCOMPARE(sent.mid(sent.size() - 2), (QStringList { "sucursal_id=9", "usuario_id=" }));
    }

    // --- the detail ------------------------------------------------------

    void theDetailShowsTheRecordAndLinksByTheRoutesId()
    {
        // The record's id is 99 while the route's is 7, so the link checked at the end shows which
        // of the two is used.
        m_bed.reply("GET", "/api/empleados/7", 200,
            j(R"({"data": {"id": 99, "nombre": "Ana", "apellido": "López", "dni": "0801", "sucursal_id": 3,
                "usuario": {"nombre": "ana"}, "estado": "Activo", "salario_base": "1,234.5",
                "fecha_ingreso": "2024-03-05T00:00:00Z", "fecha_nacimiento": "5/3-1990", "telefono": "9999"}})"));
        auto *detail = show(new VerEmpleadoScreen(service(), 7, nav()));
        QTRY_COMPARE(detail->stack()->state(), LoadStateStack::State::Content);
        QVERIFY(detail->found());
        QCOMPARE(detail->nombreLabel()->text(), QStringLiteral("Ana López"));
        QCOMPARE(detail->headerLines()[0]->text(), QStringLiteral("Identidad: 0801"));
        // The record has a branch id but no branch object, and its user has "nombre" instead of
        // "name". Both lines show a dash rather than a bare id or a guess from another key.
        QCOMPARE(detail->headerLines()[1]->text(), QStringLiteral("Sucursal: -"));
        QCOMPARE(detail->headerLines()[2]->text(), QStringLiteral("Usuario: -"));
        QCOMPARE(detail->estadoChip()->text(), QStringLiteral("Activo"));
        QVERIFY(detail->foto()->isHidden());
        // The salary arrives as text with a thousands comma: "1,234.5" is read as 1234.5 and shown
        // with two decimals.
        QCOMPARE(detail->card()->valueOf(QStringLiteral("Salario base:")), QStringLiteral("L 1,234.50"));
        // The time after the date is dropped. The birth date below mixes its separators,
        // "5/3-1990", and is read day first and padded to 05/03/1990.
        QCOMPARE(detail->card()->valueOf(QStringLiteral("Fecha de ingreso:")), QStringLiteral("05/03/2024"));
        QCOMPARE(detail->card()->valueOf(QStringLiteral("Fecha de nacimiento:")), QStringLiteral("05/03/1990"));
        QCOMPARE(detail->card()->valueOf(QStringLiteral("Email:")), QStringLiteral("-"));
        // The number of links is pinned because the next line takes the last one and expects it to
        // be the new vacation.
        QCOMPARE(detail->linkButtons().size(), 6);
        detail->linkButtons().last()->click();
        QTRY_COMPARE(m_moves->moves.value(0), QStringLiteral("replace /vacaciones/nuevo?empleado_id=7"));
    }

    // The three known states keep their tones; any other text, whatever its
    // case, and none are blue-grey, as a plain message, not the deep blue.
    void colorsTheStateChipByItsState_data()
    {
        QTest::addColumn<QString>("estado");
        QTest::addColumn<QColor>("color");
        using style_roles::Tone;
        QTest::newRow("Activo") << "Activo" << style_roles::color(style_roles::Tone::Success);
        QTest::newRow("Inactivo") << "Inactivo" << style_roles::color(style_roles::Tone::Muted);
        QTest::newRow("Suspendido") << "Suspendido" << style_roles::color(style_roles::Tone::Warning);
        // The comparison with the known states is case sensitive, so "activo" does not get the
        // green of "Activo" but the colour for any other text.
        QTest::newRow("another case") << "activo" << QColor::fromRgba(0xFF607D8B);
        QTest::newRow("another text") << "De licencia" << QColor::fromRgba(0xFF607D8B);
        QTest::newRow("none") << "" << QColor::fromRgba(0xFF607D8B);
    }
    void colorsTheStateChipByItsState()
    {
        QFETCH(QString, estado);
        // The chip is tested alone, without a window or a request, since its background depends
        // only on the text it is given.
        EstadoChip chip;
        chip.setEstado(estado);
        // QTEST compares with the value in the "color" column of the current row, so that column
        // needs no QFETCH.
        QTEST(chip.background(), "color");
        QVERIFY(chip.background() != style_roles::color(style_roles::Tone::Info));
    }

    void aDetailWithoutKeysOrThatFailedSaysSo()
    {
        // A reply with an empty record is a success, not a failure: the screen shows its content
        // with a placeholder in each place.
        m_bed.reply("GET", "/api/empleados/3", 200, j(R"({"data": {}})"));
        auto *detail = show(new VerEmpleadoScreen(service(), 3, nav()));
        QTRY_COMPARE(detail->stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(detail->nombreLabel()->text(), QStringLiteral("Sin nombre"));
        QCOMPARE(detail->estadoChip()->text(), QStringLiteral("Sin estado"));
        QCOMPARE(detail->estadoChip()->background(), QColor::fromRgba(0xFF607D8B));
        QCOMPARE(detail->card()->valueOf(QStringLiteral("Salario base:")), QStringLiteral("-"));

        m_bed.reply("GET", "/api/empleados/404", 404, j(R"({"message": "No existe"})"));
        // Showing this second screen destroys the first, so detail must not be used from here on.
        auto *missing = show(new VerEmpleadoScreen(service(), 404, nav()));
        // A failed read of the detail still ends in the Content state, with found() false and a
        // label saying so. The edit form differs: it ends in Failed.
        QTRY_COMPARE(missing->stack()->state(), LoadStateStack::State::Content);
        QVERIFY(!missing->found());
        QVERIFY(missing->notFoundLabel()->isVisible());
        QVERIFY(toastText().startsWith(QStringLiteral("Error al cargar empleado: ")));
    }

private:
    std::shared_ptr<EmpleadosService> service() { return std::make_shared<EmpleadosService>(m_bed.client); }
    Navigator nav() { return Navigator(m_moves); }
    // A fixed moment, 10 June 2024 at 15:00 UTC, so what the forms take as today does not depend
    // on the day the tests run. The dates picked in the tests all lie before it.
    std::shared_ptr<Clock> clock()
    {
        return std::make_shared<FixedClock>(QDateTime(QDate(2024, 6, 10), QTime(15, 0), Qt::UTC));
    }
    QString toastText() const { return ToastService::current(m_window.get()).value_or(ToastService::Snapshot {}).text; }
    // As in the list tests, each call replaces the window and destroys the screen shown before,
    // and the screen is sized by hand because the window has no layout.
    template<typename W> W *show(W *screen)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1100, 760);
        screen->setParent(m_window.get());
        screen->setGeometry(0, 0, 1100, 760);
        ToastService::setMessengerHost(m_window.get());
        m_window->show();
        screen->show();
        return screen;
    }

    // Destroyed in reverse order, so a window still open goes before the recorder and the bed that
    // its screen works with.
    Testbed m_bed;
    std::shared_ptr<RecordingNavigation> m_moves;
    std::unique_ptr<QWidget> m_window;
};

#include "runner/test_registry.h"
// Each test class needs its own entry here. The .moc include at the end has to stay too, because
// both Q_OBJECT classes are defined in this source file and not in a header.
MARVA_TEST_MAIN(TestEmpleadosList)
MARVA_TEST_MAIN(TestEmpleadosForms)
#include "test_empleados_screens.moc"
