// The customer screens over scripted replies: the list's query keys, view
// modes and actions by permission; the create form with a photo and its
// multipart fields, one customer per press; the edit form's load chain and
// the balance it sends only when changed; the detail with its balance log;
// the picker; and the points settings loaded and saved.
#include "screens/clientes/cliente_form_screen.h"
#include "screens/clientes/clientes_screen.h"
#include "screens/clientes/puntos_screen.h"
#include "screens/clientes/ver_cliente_screen.h"
#include "screens/common/cliente_picker_dialog.h"
#include "screens/common/comprobante_viewer.h"
#include "screens/common/history_dialog.h"
#include "services/clientes_service.h"
#include "services/puntos_service.h"
#include "support/testbed.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/detail_card.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/paged_list_view.h"
#include "ui/frames/row_actions.h"
#include "ui/leave_guard.h"
#include "ui/navigator.h"
#include "ui/router.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Joins the query as key=value pairs in the order they are listed, so a comparison with it checks
// the order of the keys as well. A key without a value comes out as "key=".
QString queryOf(const FakeBackend::RecordedRequest &request)
{
    QStringList parts;
    for (const auto &[key, value] : request.queryItems())
        parts << QString::fromStdString(key + "=" + value.value_or(""));
    return parts.join(QLatin1Char('&'));
}

// The multipart fields of a request as name=value (a file as name=@filename).
QStringList partsOf(const FakeBackend::RecordedRequest &request)
{
    QStringList out;
    for (const auto &part : request.parts)
        out << QString::fromStdString(part.name + "=" + (part.filename.empty() ? part.content : "@" + part.filename));
    return out;
}

// An 8 by 8 image that is really encoded as PNG, because the form looks at the content of a picked
// file: aFileThatIsNoImageIsRefused() shows plain text being turned away under a .png name.
QByteArray pngBytes()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Stands for a choice made by the user. Setting the index from code does not make Qt emit
// activated(), so the signal is emitted by hand; it goes out even when the index was already the
// current one.
void choose(QComboBox *box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// María López (id 2) as the backend answers her record: her default
// address with its lookups' names.
Json maria()
{
    return j(R"({"id": 2, "nombre": "María López", "dni": "0801-1985-01234", "tipo_dni": "DNI",
        "email": "maria@correo.test", "telefono": "9876-5432", "rtn": null, "puntos": 42, "credito": 0, "saldo": 150.5,
        "foto": null, "tipo_cliente": "Persona", "mayorista": false,
        "direccion_predeterminada": {"direccion": "Colonia Palmira, calle 3, casa 12", "pais": {"id": 1, "name": "Honduras"},
            "departamento": {"id": 8, "name": "Francisco Morazán"}, "ciudad": {"id": 801, "name": "Tegucigalpa"}},
        "created_at": "2024-01-15T14:00:00.000000Z", "updated_at": "2024-01-15T14:00:00.000000Z"})");
}

// Wraps the rows as a page that is both the first and the last. The total follows the number of
// rows, so a list of one customer reports 1.
Json customerPage(const Json &rows)
{
    return Json { { "data", rows },
        { "meta", { { "current_page", 1 }, { "last_page", 1 }, { "per_page", 15 }, { "total", rows.size() } } } };
}

// A company customer, the one the search for "Sol" among companies finds.
Json distribuidora()
{
    return j(R"({"id": 5, "nombre": "Distribuidora El Sol", "rtn": "08019005001122", "telefono": "2234-8899",
        "tipo_cliente": "Empresa", "mayorista": true, "saldo": 1200, "credito": 0, "puntos": 310,
        "direccion_predeterminada": {"direccion": "Boulevard Suyapa", "pais": {"id": 1, "name": "Honduras"},
            "departamento": {"id": 8, "name": "Francisco Morazán"}, "ciudad": {"id": 802, "name": "Comayagüela"}}})");
}

// What the customer screens read, as the backend answers it: the list, María's
// record, the address lookups, the point-of-sale customers, the points settings.
void scriptCustomers(Testbed &bed)
{
    // The order counts: Valeria, id 20, is the first row, the one whose actions the navigation
    // test clicks. Her null address also makes the list cope with a customer that has no city.
    bed.reply("GET", "/api/clientes", 200,
        customerPage(Json::array({ j(R"({"id": 20, "nombre": "Valeria Mendoza", "tipo_cliente": "Persona",
                                       "telefono": "3345-9900", "direccion_predeterminada": null})"),
            maria(), distribuidora() })));
    bed.reply("GET", "/api/clientes/2", 200, maria());
    bed.reply("GET", "/api/geo/paises", 200,
        j(R"([{"id": 1, "name": "Honduras"}, {"id": 2, "name": "Guatemala"}, {"id": 3, "name": "El Salvador"}])"));
    // Departments are scripted for country 1 and cities for department 8, no others. A test that
    // goes down the address chain has to pass through these two to get its lists filled.
    bed.reply("GET", "/api/geo/1/departamentos", 200,
        j(R"([{"id": 8, "name": "Francisco Morazán"}, {"id": 5, "name": "Cortés"}, {"id": 1, "name": "Atlántida"}])"));
    bed.reply("GET", "/api/geo/8/ciudades", 200,
        j(R"([{"id": 801, "name": "Tegucigalpa"}, {"id": 802, "name": "Comayagüela"}, {"id": 803, "name": "Valle de Ángeles"}])"));
    bed.reply("GET", "/api/clientes/clientesPOS", 200, j(R"({"clientes": [
        {"id": 1, "nombre": "Consumidor Final", "dni": null, "rtn": null, "telefono": null, "puntos": 0, "saldo": 0},
        {"id": 2, "nombre": "María López", "dni": "0801-1985-01234", "rtn": null, "telefono": "9876-5432", "puntos": 42},
        {"id": 3, "nombre": "José Hernández", "dni": "0501-1979-04567", "rtn": null, "telefono": "3344-5566"},
        {"id": 4, "nombre": "Ángela Cruz", "dni": "0801-2000-07890", "rtn": null, "telefono": "9512-3478"},
        {"id": 5, "nombre": "Distribuidora El Sol", "dni": null, "rtn": "08019005001122", "telefono": "2234-8899"},
        {"id": 6, "nombre": "Hotel Plaza Morazán", "dni": null, "rtn": "08019010003344", "telefono": "2220-1100"},
        {"id": 7, "nombre": "Luis Fernández", "dni": "1804-1992-00321", "rtn": null, "telefono": "8877-6655"},
        {"id": 8, "nombre": "Sofía Zelaya", "dni": "0801-1998-06543", "rtn": null, "telefono": "9765-4321"}]})"));
    bed.reply("GET", "/api/puntos/configuracion", 200,
        j(R"({"id": 1, "valor_punto": 0.5, "factor_acumulacion": 0.01, "created_at": "2024-01-15T14:00:00.000000Z"})"));
}

// The full set for these screens. The shared session holds it, and the permission table uses it as
// its "every right" row.
const QStringList allPermissions = { "clientes.ver", "clientes.crear", "clientes.editar", "ventas.ver",
    "configuracion_puntos.ver", "configuracion_puntos.editar" };

} // namespace

// The tests share one testbed that is signed in once; init() gives it fresh replies and show()
// puts the screen under test in a window of its own. A test that needs other permissions builds a
// local Testbed and must drop m_screen before that one goes out of scope.
class TestClientesScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_bed.signInHolding(allPermissions)); }
    // Every test starts from the replies of the customer fixture.
    void init()
    {
        // The reset comes first, since the fixture's replies are scripted onto the emptied
        // testbed. Request counts start again too, which is why the tests can expect totals such
        // as 1 or 2. The session from initTestCase() is still used afterwards.
        m_bed.reset();
        scriptCustomers(m_bed);
    }
    void cleanup()
    {
        // The toast and its host are let go before the window that hosts them is destroyed, so the
        // service is not left pointing at a deleted widget.
        ToastService::dismiss();
        ToastService::setMessengerHost(nullptr);
        m_screen.reset();
    }

    // Follows the query through five requests. The number given to waitForSettled() is the running
    // total for that path, so a step added in the middle shifts the ones after it.
    void listAsksWithTheTypeOrderAndWhateverIsTyped()
    {
        auto *screen = show(new ClientesScreen(service(), m_bed.session.get(), nullptr));
        QVERIFY(m_bed.waitForSettled("GET", "/api/clientes"));
        QCOMPARE(queryOf(m_bed.last()), QStringLiteral("page=1&orden=Fecha creado Desc"));
        PagedListView *list = screen->list();
        QTRY_VERIFY(list->model()->rowCount() > 0);
        // The default address's city is read under "name".
        int maria = -1;
        // The row is found by name, so the check on the city does not depend on where María stands
        // in the page. The index stays at -1 when she is missing, and the next check stops the
        // test before it is used.
        for (int r = 0; r < list->model()->rowCount(); ++r) {
            if (list->model()->text(r, 1) == QStringLiteral("María López"))
                maria = r;
        }
        QVERIFY(maria >= 0);
        QCOMPARE(list->model()->text(maria, 9), QStringLiteral("Tegucigalpa"));

        // Typed but not submitted: the type choice takes it along, trimmed.
        m_bed.reply("GET", "/api/clientes", 200, customerPage(Json::array({ distribuidora() })));
        list->searchField()->setText(QStringLiteral("  Sol  "));
        // Typing by itself must send nothing. The short wait gives a stray request time to show
        // up, and the count is still the 1 of the opening load.
        QTest::qWait(30);
        QCOMPARE(m_bed.requestsTo("GET", "/api/clientes"), 1);
        choose(screen->tipoBox(), 2);
        QVERIFY(m_bed.waitForSettled("GET", "/api/clientes", 2));
        QCOMPARE(
            queryOf(m_bed.last()), QStringLiteral("page=1&orden=Fecha creado Desc&tipo_cliente=Empresa&busqueda=Sol"));
        QTRY_COMPARE(list->model()->rowCount(), 1);
        QCOMPARE(list->model()->text(0, 1), QStringLiteral("Distribuidora El Sol"));

        // Index 0 takes the type filter off again: the query checked after the next choice has no
        // "tipo_cliente", while "busqueda=Sol" is still there.
        choose(screen->tipoBox(), 0);
        QVERIFY(m_bed.waitForSettled("GET", "/api/clientes", 3));
        choose(screen->ordenBox(), 2);
        QVERIFY(m_bed.waitForSettled("GET", "/api/clientes", 4));
        QCOMPARE(queryOf(m_bed.last()), QStringLiteral("page=1&orden=Nombre Asc&busqueda=Sol"));
        // Spaces alone are trimmed to nothing, and the key "busqueda" is then left out altogether
        // instead of being sent empty.
        list->searchField()->setText(QStringLiteral("   "));
        QTest::keyClick(list->searchField(), Qt::Key_Return);
        QVERIFY(m_bed.waitForSettled("GET", "/api/clientes", 5));
        QCOMPARE(queryOf(m_bed.last()), QStringLiteral("page=1&orden=Nombre Asc"));
    }

    void theViewModeHoldsAtAnyWidth()
    {
        auto *screen = show(new ClientesScreen(service(), m_bed.session.get(), nullptr));
        QVERIFY(m_bed.waitForSettled("GET", "/api/clientes"));
        PagedListView *list = screen->list();
        QTRY_VERIFY(list->model()->rowCount() > 0);
        QVERIFY(!list->showsCards());
        // The selector stands only in the narrow panel.
        QVERIFY(screen->vistaBox()->isHidden());
        // With nothing chosen the width decides: a table at 1200, cards at 600. The screen can be
        // resized apart from its window because show() uses no layout.
        screen->resize(600, 600);
        QTRY_VERIFY(list->showsCards());
        QVERIFY(!screen->vistaBox()->isHidden());
        // From here the choice wins over the width: a table although the panel is narrow, and
        // further down cards although it is wide.
        choose(screen->vistaBox(), 2); // "Tabla con scroll horizontal"
        QVERIFY(!list->showsCards());
        screen->resize(1200, 600);
        QTRY_VERIFY(screen->vistaBox()->isHidden());
        // The selector is hidden at this width but still drives the list, which lets the test set
        // the opposite of what 1200 would give by itself.
        choose(screen->vistaBox(), 1); // "Vista movil (cards)"
        QVERIFY(list->showsCards());
        QTest::qWait(20);
        // Changing between table and cards works on the rows already loaded, so the opening
        // request remains the only one.
        QCOMPARE(m_bed.requestsTo("GET", "/api/clientes"), 1);
    }

    void theListOffersWhatThePermissionsAllow_data()
    {
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<bool>("nuevo");
        QTest::newRow("view only") << QStringList { "clientes.ver" } << QStringList { "Ver" } << false;
        QTest::newRow("every right") << allPermissions << QStringList { "Ver", "Editar", "Ver Ventas" } << true;
        // Has the same row actions as the full set but lacks "clientes.crear", which shows that
        // the button for a new customer hangs on that permission and not on the right to edit.
        QTest::newRow("edit and sales") << QStringList { "clientes.ver", "clientes.editar", "ventas.ver" }
                                        << QStringList { "Ver", "Editar", "Ver Ventas" } << false;
    }
    void theListOffersWhatThePermissionsAllow()
    {
        QFETCH(QStringList, held);
        // The shared testbed is signed in with all permissions, so each row of the table signs in
        // on its own, with its own client and session.
        Testbed bed;
        QVERIFY(bed.signInHolding(held));
        scriptCustomers(bed);
        auto *screen
            = show(new ClientesScreen(std::make_shared<ClientesService>(bed.client), bed.session.get(), nullptr));
        QTEST(screen->rowActionTexts(), "actions");
        QTEST(!screen->nuevoButton()->isHidden(), "nuevo");
        QVERIFY(bed.waitForSettled("GET", "/api/clientes"));
        // The screen uses the client and session of the local testbed. It has to go here, because
        // cleanup() runs after that testbed has been destroyed.
        m_screen.reset();
    }

    // The sales open on top of the list, which is there again as it was.
    void theSalesOpenOverTheListAndTheDetailReplacesIt()
    {
        Router router(m_bed.session.get(), m_bed.prefs);
        // Builds a route without guard or shell, so the page itself is what the router shows and
        // no permission stands in the way.
        const auto route = [](const QString &pattern, PageBuilder builder) {
            Route r;
            r.pattern = pattern;
            r.guard = RouteGuard::none();
            r.shell = false;
            r.builder = std::move(builder);
            return r;
        };
        const auto stub = [](const RouteState &, PageContext &) -> QWidget * { return new QLabel(); };
        // The local name hides the member function, hence the explicit this. The builder captures
        // the shared pointer by value and so keeps the service alive for as long as the route
        // exists.
        auto service = this->service();
        router.setRoutes({ route(QStringLiteral("/clientes"),
                               [service](const RouteState &, PageContext &context) -> QWidget * {
                                   return new ClientesScreen(service, context.session, context.router);
                               }),
            route(QStringLiteral("/clientes/:id/ventas"), stub), route(QStringLiteral("/clientes/ver/:id"), stub) });
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(router.view());
        window.resize(1300, 700);
        window.show();
        runTask(router.go(QStringLiteral("/clientes")));
        auto *screen = qobject_cast<ClientesScreen *>(router.currentPage());
        QVERIFY(screen);
        QVERIFY(m_bed.waitForSettled("GET", "/api/clientes"));
        // Rows alone are not enough: the list must also have stopped being busy before a click is
        // sent to it.
        QTRY_VERIFY(screen->list()->model()->rowCount() > 0 && !screen->list()->isBusy());
        // Column 0 holds the id. With the fixture it is 20, so the sales are expected at
        // /clientes/20/ventas and the detail at /clientes/ver/20.
        const QString firstId = screen->list()->model()->text(0, 0);
        // The actions are areas of one cell that the delegate works out, not buttons to look up.
        // The click therefore goes to the viewport, in whose coordinates visualRect() answers, at
        // the centre of the area for that action in column 10.
        const auto clickAction = [screen](int action) {
            QTableView *table = screen->list()->table();
            const QRect cell = table->visualRect(screen->list()->model()->index(0, 10));
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                screen->list()->actionsDelegate()->actionRect(cell, action).center());
        };
        clickAction(2); // "Ver Ventas"
        QTRY_COMPARE(router.currentLocation(), QStringLiteral("/clientes/") + firstId + QStringLiteral("/ventas"));
        // Two pages deep: the list stays alive under the sales. That is why pop() brings back the
        // very same widget and the request count below is still 1.
        QCOMPARE(router.depth(), 2);
        router.pop();
        QTRY_COMPARE(router.currentPage(), static_cast<QWidget *>(screen));
        QCOMPARE(m_bed.requestsTo("GET", "/api/clientes"), 1);

        clickAction(0); // "Ver"
        QTRY_COMPARE(router.currentLocation(), QStringLiteral("/clientes/ver/") + firstId);
        // The depth stays at 1, since the detail takes the place of the list. The pointer to the
        // list screen is not used after this.
        QCOMPARE(router.depth(), 1);
    }

    void createsOneCustomerWithItsPhotoPerPress()
    {
        m_bed.reply("POST", "/api/clientes/store", 201,
            j(R"({"message": "Cliente creado", "data": {"id": 21, "nombre": "Ana Ñúñez 😀", "foto": "ana.png"}})"));
        auto *form = static_cast<ClienteFormScreen *>(show(new CrearClienteScreen(service(), m_bed.files, nullptr)));
        // Honduras is chosen at once and its departments asked for.
        QVERIFY(m_bed.waitForSettled("GET", "/api/geo/1/departamentos"));
        QTRY_VERIFY(form->departamentoBox()->count() == 3);
        // The department is found by the id stored with the entry, kept as text, and the city by
        // its visible name. Comayagüela is 802, the number expected in the address below.
        choose(form->departamentoBox(), form->departamentoBox()->findData(QStringLiteral("8")));
        QVERIFY(m_bed.waitForSettled("GET", "/api/geo/8/ciudades"));
        QTRY_COMPARE(form->ciudadBox()->count(), 3);
        choose(form->ciudadBox(), form->ciudadBox()->findText(QStringLiteral("Comayagüela")));

        // The file is queued before the button is pressed, because the picker answers from this
        // queue instead of opening a dialog.
        m_bed.files->queue(PickedFile { QStringLiteral("/fotos/ana.png"), pngBytes() });
        form->fotoButton()->click();
        QTRY_COMPARE(form->fotoButton()->text(), QStringLiteral("ana.png"));

        form->field(QStringLiteral("nombre"))->setText(QStringLiteral("  Ana Ñúñez 😀 "));
        form->field(QStringLiteral("telefono"))->setText(QStringLiteral("9999-0000"));
        form->direccionField()->setPlainText(QStringLiteral(" Colonia Miraflores "));
        form->form()->saveAction()->trigger();
        // The second press comes before the event loop has run, so the first save is still under
        // way and this one must be ignored.
        form->form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/clientes/store"));
        // Leaves time for a second request to arrive; without the wait a late duplicate would
        // escape the count.
        QTest::qWait(50);
        QCOMPARE(m_bed.requestsTo("POST", "/api/clientes/store"), 1);
        // The whole list is compared, so the order and the absence of other fields are checked
        // too: the identity number and the e-mail were left empty and are not sent. Name and
        // address arrive without their outer spaces, the unticked box as 0, and the address as one
        // JSON text with its lookups as numeric ids.
        QCOMPARE(partsOf(m_bed.last()),
            (QStringList { QStringLiteral("nombre=Ana Ñúñez 😀"), "tipo_dni=DNI", "telefono=9999-0000",
                "tipo_cliente=Persona", "mayorista=0", "puntos=0",
                QStringLiteral(
                    R"(direccion={"direccion":"Colonia Miraflores","pais":1,"departamento":8,"ciudad":802,"predeterminada":true})"),
                "foto=@ana.png" }));
        // The wording is the screen's own; the reply said "Cliente creado".
        QTRY_COMPARE(ToastService::current(m_screen.get()).value_or(ToastService::Snapshot {}).text,
            QStringLiteral("Cliente registrado"));
    }

    // Both sections of the form (the fields and the address) count as stored
    // once the save is confirmed: leaving then asks nothing.
    void aSavedFormHasNothingLeftToDiscard_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("create") << false;
        QTest::newRow("edit") << true;
    }
    void aSavedFormHasNothingLeftToDiscard()
    {
        QFETCH(bool, edit);
        m_bed.reply("POST", "/api/clientes/store", 201,
            j(R"({"message": "Cliente creado", "data": {"id": 21, "nombre": "Ana Núñez"}})"));
        m_bed.reply(
            "POST", "/api/clientes/update/2", 200, Json { { "message", "Cliente actualizado" }, { "data", maria() } });
        // Shared with the Navigator handed to the form, so the test can read the moves the form
        // asked for without a real router.
        const auto moves = std::make_shared<RecordingNavigation>();
        ClienteFormScreen *form = nullptr;
        if (edit) {
            form = show(new EditarClienteScreen(service(), 2, m_bed.files, Navigator(moves)));
            // The cities are the last link of the load chain. Waiting until the city is also
            // selected makes sure the form has finished filling itself before it is asked about
            // changes.
            QVERIFY(m_bed.waitForSettled("GET", "/api/geo/8/ciudades"));
            QTRY_COMPARE(form->stack()->state(), LoadStateStack::State::Content);
            QTRY_COMPARE(form->ciudadBox()->currentText(), QStringLiteral("Tegucigalpa"));
        } else {
            form = show(new CrearClienteScreen(service(), m_bed.files, Navigator(moves)));
            QTRY_VERIFY(form->departamentoBox()->count() == 3);
            choose(form->departamentoBox(), form->departamentoBox()->findData(QStringLiteral("8")));
            QTRY_COMPARE(form->ciudadBox()->count(), 3);
            choose(form->ciudadBox(), 0);
        }
        // In the create case the department and city have been chosen by now, and the form must
        // still count as untouched. In the edit case it is the loaded record that must not count
        // as a change.
        QVERIFY(!leave_guard::hasChanges(form));
        // Typed in both sections, as a user does.
        QTest::keyClicks(form->field(QStringLiteral("nombre")), QStringLiteral("Ana Nunez"));
        // Typed into the address section, so that both sections have something pending. If saving
        // marked just one of them as stored, the last check would still find changes.
        QTest::keyClicks(form->direccionField(), QStringLiteral(" casa 4"));
        QVERIFY(leave_guard::hasChanges(form));

        form->form()->saveAction()->trigger();
        // The form leaves by replacing itself with the list, and does so once. Waiting for the
        // move also means that the save has been confirmed by the time the changes are checked
        // again.
        QTRY_COMPARE(moves->moves, QStringList { QStringLiteral("replace /clientes") });
        QCOMPARE(m_bed.requestsTo("POST", edit ? "/api/clientes/update/2" : "/api/clientes/store"), 1);
        QVERIFY(!leave_guard::hasChanges(form));
    }

    // The name ends in .png but the bytes are plain text, so the refusal has to come from the
    // content. The button keeps its first caption, which shows that the file was not taken as the
    // photo.
    void aFileThatIsNoImageIsRefused()
    {
        auto *form = static_cast<ClienteFormScreen *>(show(new CrearClienteScreen(service(), m_bed.files, nullptr)));
        m_bed.files->queue(PickedFile { QStringLiteral("/fotos/nota.png"), QByteArray("no soy una imagen") });
        form->fotoButton()->click();
        QTRY_VERIFY(ToastService::current(m_screen.get()).has_value());
        QCOMPARE(ToastService::current(m_screen.get())->text,
            QStringLiteral("Error al cargar foto: Exception: El archivo no es una imagen válida."));
        QVERIFY(form->fotoButton()->text().startsWith(QStringLiteral("Subir foto")));
    }

    // A customer that could not be read is never saved over: the failure
    // stays in place with "Reintentar" (and its toast), nothing is sent by
    // Ctrl+S, and a retry that reads it gives the form back.
    void anEditFormWhoseCustomerWasNotReadSavesNothing()
    {
        // Scripted over the fixture's good reply, and before the form exists, because the form
        // reads its customer as it opens.
        m_bed.reply("GET", "/api/clientes/2", 500, Json { { "message", "Error interno" } });
        auto *form
            = static_cast<ClienteFormScreen *>(show(new EditarClienteScreen(service(), 2, m_bed.files, nullptr)));
        QTRY_COMPARE(form->stack()->state(), LoadStateStack::State::Failed);
        QVERIFY(form->stack()->failureMessage().startsWith(QStringLiteral("Error cargando cliente: ")));
        QTRY_VERIFY(ToastService::current(m_screen.get()).has_value());
        QVERIFY(!form->form()->saveAction()->isEnabled());
        // Qt ignores trigger() on a disabled action. The keys are tried as well, since a shortcut
        // could reach the save by another way.
        form->form()->saveAction()->trigger();
        QTest::keySequence(form, QKeySequence::Save);
        QCoreApplication::processEvents();
        QCOMPARE(m_bed.requestsTo("POST", "/api/clientes/update/2"), 0);

        // The good reply must be in place before the retry is pressed, or the form would read the
        // same failure again.
        m_bed.reply("GET", "/api/clientes/2", 200, maria());
        form->stack()->retryButton()->click();
        QTRY_COMPARE(form->stack()->state(), LoadStateStack::State::Content);
        QTRY_COMPARE(form->field(QStringLiteral("nombre"))->text(), QStringLiteral("María López"));
        QVERIFY(form->form()->saveAction()->isEnabled());
    }

    // Opens the same customer twice: saved untouched, the balance stays out of the request; saved
    // after an edit, it goes along. The credit is sent even when nobody touched it.
    void editLoadsTheChainAndSendsTheBalanceOnlyWhenChanged()
    {
        // Flags and amounts as text, as some records carry them.
        Json record = maria();
        record["mayorista"] = "true";
        record["saldo"] = "150.5";
        record["credito"] = 2000;
        // Opens the edit form on the altered record and waits until it is filled. The replies are
        // scripted in here because the testbed is reset between the two openings, and they come
        // before the form, which starts to read at once.
        const auto open = [this, record] {
            scriptCustomers(m_bed);
            m_bed.reply("GET", "/api/clientes/2", 200, record);
            m_bed.reply("POST", "/api/clientes/update/2", 200,
                Json { { "message", "Cliente actualizado" }, { "data", record } });
            auto *form
                = static_cast<ClienteFormScreen *>(show(new EditarClienteScreen(service(), 2, m_bed.files, nullptr)));
            // A failed QVERIFY returns without a value, which a lambda that returns the form
            // cannot do. A warning and a plain wait take its place, and the caller's checks on the
            // fields do the failing.
            if (!m_bed.waitForSettled("GET", "/api/geo/8/ciudades", ++m_citiesAsked))
                qWarning("the cities were never asked for");
            (void)QTest::qWaitFor([form] { return form->stack()->state() == LoadStateStack::State::Content; }, 5000);
            return form;
        };
        m_citiesAsked = 0;
        auto *form = open();
        QCOMPARE(form->field(QStringLiteral("nombre"))->text(), QStringLiteral("María López"));
        // Amounts are shown with two decimals whatever form they came in: the text "150.5" becomes
        // 150.50 and the number 2000 becomes 2000.00.
        QCOMPARE(form->field(QStringLiteral("saldo"))->text(), QStringLiteral("150.50"));
        QCOMPARE(form->field(QStringLiteral("credito"))->text(), QStringLiteral("2000.00"));
        QVERIFY(form->mayoristaBox()->isChecked());
        QCOMPARE(form->paisBox()->currentText(), QStringLiteral("Honduras"));
        QCOMPARE(form->departamentoBox()->currentText(), QStringLiteral("Francisco Morazán"));
        QCOMPARE(form->ciudadBox()->currentText(), QStringLiteral("Tegucigalpa"));
        QCOMPARE(form->direccionField()->toPlainText(), QStringLiteral("Colonia Palmira, calle 3, casa 12"));

        form->form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/clientes/update/2"));
        QStringList sent = partsOf(m_bed.last());
        // The record had the text "true". It was read as a ticked box and goes back as 1.
        QVERIFY2(sent.contains(QStringLiteral("mayorista=1")), qPrintable(sent.join(' ')));
        QVERIFY(sent.contains(QStringLiteral("credito=2000.00")));
        // The field shows 150.50 where the record said 150.5. That difference in writing must not
        // pass for a change of balance.
        QVERIFY(std::none_of(sent.begin(), sent.end(), [](const QString &p) { return p.startsWith("saldo="); }));

        m_bed.reset();
        // The reset cleared the recorded requests, so the expected number of city lookups starts
        // again from zero with them; otherwise open() would wait for a second one that does not
        // come.
        m_citiesAsked = 0;
        form = open();
        form->field(QStringLiteral("saldo"))->setText(QStringLiteral("90"));
        form->form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/clientes/update/2"));
        sent = partsOf(m_bed.last());
        // The new balance travels as it was typed, 90 and not 90.00.
        QVERIFY(sent.contains(QStringLiteral("saldo=90")));
    }

    void detailShowsTheRecordAndItsBalanceLog()
    {
        auto *detail
            = static_cast<VerClienteScreen *>(show(new VerClienteScreen(service(), m_bed.session.get(), 2, nullptr)));
        QVERIFY(m_bed.waitForSettled("GET", "/api/clientes/2"));
        QTRY_COMPARE(detail->stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(detail->heading()->text(), QStringLiteral("Cliente #2"));
        QCOMPARE(detail->card()->valueOf(QStringLiteral("Nombre")), QStringLiteral("María López"));
        QCOMPARE(detail->card()->valueOf(QStringLiteral("Ciudad")), QStringLiteral("Tegucigalpa"));
        QCOMPARE(detail->card()->valueOf(QStringLiteral("País")), QStringLiteral("Honduras"));
        QCOMPARE(detail->card()->valueOf(QStringLiteral("Saldo a favor")), QStringLiteral("L. 150.50"));
        QVERIFY(detail->bitacoraAction()->isVisible() && detail->editarAction()->isVisible());
        // The record's "foto" is null, so there is nothing to view.
        // seeingThePhotoOpensTheProofViewer() covers the other case.
        QVERIFY(!detail->verFotoAction()->isVisible());

        m_bed.reply("GET", "/api/clientes/2/history", 200,
            j(R"([{"id": 1, "cliente_id": 2, "cambios_hechos": {"saldo": {"anterior": 0, "nuevo": 150.5}},
                   "modificado_por": "Ana Martínez", "modificado_por_email": "admin@demo.test",
                   "creado_en": "2024-03-02 10:15:00"}])"));
        detail->bitacoraAction()->trigger();
        QVERIFY(m_bed.waitForSettled("GET", "/api/clientes/2/history"));
        HistoryDialog *dialog = nullptr;
        // The dialog appears some time after the action, so the lookup is repeated until it finds
        // one. The assignment sits inside the condition to keep the pointer from the attempt that
        // succeeded.
        QTRY_VERIFY((dialog = detail->findChild<HistoryDialog *>()) != nullptr);
        QTRY_COMPARE(dialog->shownState(), QStringLiteral("table"));
        // The log has one entry with one changed field, from 0 to 150.5, and gives one row.
        QCOMPARE(dialog->table()->rowCount(), 1);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Bitácora de saldo del cliente"));
        dialog->reject();
    }

    // "Ver foto", on the detail and on the edit form, opens the proof viewer
    // on the stored name as it is, titled "Foto del cliente".
    void seeingThePhotoOpensTheProofViewer()
    {
        // Must come before the screens are built, since both read the customer on opening and need
        // the record that has a photo.
        givePhoto("abc123.jpg");

        auto *detail
            = static_cast<VerClienteScreen *>(show(new VerClienteScreen(service(), m_bed.session.get(), 2, nullptr)));
        // Handed over after construction but before the viewer is opened; the enabled save button
        // further down depends on it.
        detail->setPrintPlatform(m_bed.print);
        // No event has been processed since the screen was shown, so the reply cannot have been
        // handled yet and the action is still hidden.
        QVERIFY(!detail->verFotoAction()->isVisible()); // nothing read yet
        QTRY_VERIFY(detail->verFotoAction()->isVisible());
        detail->verFotoAction()->trigger();
        ComprobanteViewer *viewer = nullptr;
        QTRY_VERIFY((viewer = detail->findChild<ComprobanteViewer *>()));
        QVERIFY2(viewer->url().endsWith(QStringLiteral("/imagenes/abc123.jpg")), qPrintable(viewer->url()));
        QVERIFY(!viewer->isPdf());
        const QList<QLabel *> labels = viewer->findChildren<QLabel *>();
        QVERIFY(std::any_of(
            labels.begin(), labels.end(), [](QLabel *l) { return l->text() == QStringLiteral("Foto del cliente"); }));
        QTRY_VERIFY(viewer->saveButton()->isEnabled()); // its platform given: saving is offered
        viewer->reject();

        // show() replaces the window, and the detail goes with it. The viewer found there must not
        // be touched again; the pointer is filled anew from the form below.
        auto *form
            = static_cast<ClienteFormScreen *>(show(new EditarClienteScreen(service(), 2, m_bed.files, nullptr)));
        form->setPrintPlatform(m_bed.print);
        QTRY_VERIFY(form->verFotoAction()->isVisible());
        form->verFotoAction()->trigger();
        QTRY_VERIFY((viewer = form->findChild<ComprobanteViewer *>()));
        QVERIFY(viewer->url().endsWith(QStringLiteral("/imagenes/abc123.jpg")));
        viewer->reject();
    }

    // The forms' two breakpoints (the body's 800, the form's 900) and the
    // detail's 600 for its heading and "Ver foto".
    void arrangeThemselvesByTheirWidth()
    {
        auto *form = static_cast<ClienteFormScreen *>(show(new CrearClienteScreen(service(), m_bed.files, nullptr)));
        QVERIFY(form->sectionsSideBySide()); // a form of 1152
        auto *volver = form->findChild<QPushButton *>(QStringLiteral("volver"));
        auto *guardar = form->findChild<QPushButton *>(QStringLiteral("saveButton"));
        // Positions are settled when the layout runs, so the first check on them is retried; the
        // ones after it then read a finished arrangement.
        QTRY_VERIFY(guardar->x() > volver->x());
        QCOMPARE(guardar->y(), volver->y());
        // The gap runs from the right edge of one button to the left edge of the other: 16 in the
        // wide arrangement, 8 once the body is narrow.
        QVERIFY(guardar->x() - (volver->x() + volver->width()) == 16);
        // Both sections hold their own fields.
        QVERIFY(form->addressForm()->isAncestorOf(form->direccionField()));
        QVERIFY(form->form()->isAncestorOf(form->field(QStringLiteral("nombre"))));
        QTRY_VERIFY(form->addressForm()->x() > form->form()->x());

        // Both figures leave 48 for what surrounds the form: 1200 gives 1152, over the limit of
        // 900, and 940 gives 892, just under it. The sections stack while the body is still above
        // its own 800.
        form->resize(940, 700); // the body is wide, the form (892) is not
        QTRY_VERIFY(!form->sectionsSideBySide());
        QTRY_VERIFY(form->addressForm()->y() > form->form()->y());
        // Now the body is below 800 too. The buttons stay on one line, but they share its width
        // equally and stand closer together.
        form->resize(700, 700);
        QTRY_COMPARE(guardar->x() - (volver->x() + volver->width()), 8);
        QCOMPARE(guardar->y(), volver->y());
        QCOMPARE(guardar->width(), volver->width()); // sharing the row
        QVERIFY(guardar->width() > 250);

        // An empty address is refused under its own field.
        form->field(QStringLiteral("nombre"))->setText(QStringLiteral("Ana"));
        form->form()->saveAction()->trigger();
        QCOMPARE(form->addressForm()->errorOf(QStringLiteral("direccion")), QStringLiteral("Requerido"));

        givePhoto("abc123.jpg");
        auto *detail
            = static_cast<VerClienteScreen *>(show(new VerClienteScreen(service(), m_bed.session.get(), 2, nullptr)));
        auto *verFoto = detail->findChild<QPushButton *>(QStringLiteral("verFotoButton"));
        QTRY_VERIFY(verFoto->isVisible());
        // The button starts above the bottom edge of the heading, so the two share a line, and the
        // next check puts it to the right. At 560, under the limit of 600, it must start at or
        // below that edge, on a line of its own.
        QTRY_VERIFY(verFoto->y() < detail->heading()->y() + detail->heading()->height());
        QVERIFY(verFoto->x() > detail->heading()->x() + detail->heading()->width());
        detail->resize(560, 700);
        QTRY_VERIFY(verFoto->y() >= detail->heading()->y() + detail->heading()->height());
    }

    // The request fails for good here, so besides the toast the page itself has to say that there
    // is no customer, and the actions that need one are not offered.
    void aDetailThatCannotBeReadSaysSo()
    {
        m_bed.reply("GET", "/api/clientes/404", 404, j(R"({"message": "Cliente no encontrado."})"));
        auto *detail
            = static_cast<VerClienteScreen *>(show(new VerClienteScreen(service(), m_bed.session.get(), 404, nullptr)));
        QVERIFY(m_bed.waitForSettled("GET", "/api/clientes/404"));
        QTRY_VERIFY(ToastService::current(m_screen.get()).has_value());
        QVERIFY(ToastService::current(m_screen.get())->text.startsWith(QStringLiteral("Error al cargar cliente: ")));
        QVERIFY(!detail->notFoundLabel()->isHidden());
        QVERIFY(!detail->bitacoraAction()->isVisible() && !detail->editarAction()->isVisible());
    }

    void thePickerFiltersAsTypedAndHandsBackTheWholeMap()
    {
        QWidget host;
        host.show();
        // Two levels of optional. The outer one is empty until the dialog has answered; the inner
        // one is empty when it answered without a customer. It is shared with the callback, which
        // may run after the current statement.
        auto answer = std::make_shared<std::optional<std::optional<Json>>>();
        launchGuarded(&host, showClientePickerDialog(service(), &host),
            [answer](Outcome<std::optional<Json>> o) { *answer = o.ok() ? o.get() : std::nullopt; });
        ClientePickerDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = host.findChild<ClientePickerDialog *>()) != nullptr);
        QVERIFY(m_bed.waitForSettled("GET", "/api/clientes/clientesPOS"));
        QTRY_VERIFY(dialog->list()->count() >= 8);
        // The spaces around the text are dropped, and "9876" is found in the telephone number
        // 9876-5432. The result is checked at once, without waiting: the filter works on the
        // customers already loaded.
        dialog->searchField()->setText(QStringLiteral("  9876 "));
        QCOMPARE(dialog->list()->count(), 1);
        QCOMPARE(dialog->list()->item(0)->text(), QStringLiteral("María López\nTel: 9876-5432"));
        dialog->searchField()->setText(QStringLiteral("zzz"));
        QVERIFY(!dialog->emptyLabel()->isHidden());
        // Upper case finds "Distribuidora El Sol" as well. This customer has a telephone too, but
        // its second line shows the RTN, whereas María, who has none, is shown with her telephone.
        dialog->searchField()->setText(QStringLiteral("SOL"));
        QCOMPARE(dialog->list()->item(0)->text(), QStringLiteral("Distribuidora El Sol\nRTN: 08019005001122"));
        // Emitted by hand in place of a click on the row, which would need the item's position in
        // the list.
        emit dialog->list()->itemClicked(dialog->list()->item(0));
        QTRY_VERIFY(answer->has_value());
        QVERIFY(answer->value().has_value());
        QCOMPARE((*answer->value())["id"], Json(5));
        // The telephone is not part of the row's text here, so finding it shows that the whole
        // record is handed back and not just what the list displays.
        QCOMPARE((*answer->value())["telefono"], Json("2234-8899"));

        // Empties the outer optional, not the shared pointer, so the wait below is for the answer
        // of the second dialog and not for the first one's.
        answer->reset();
        launchGuarded(&host, showClientePickerDialog(service(), &host),
            [answer](Outcome<std::optional<Json>> o) { *answer = o.ok() ? o.get() : std::nullopt; });
        QTRY_VERIFY((dialog = host.findChild<ClientePickerDialog *>()) != nullptr);
        dialog->findChild<QPushButton *>()->click(); // "Cerrar"
        QTRY_VERIFY(answer->has_value());
        QVERIFY(!answer->value().has_value());
    }

    // Saves settings typed with spaces and a decimal comma, then waits for the screen to read them
    // back. The reply for that second reading is scripted before the save is triggered, because
    // the reload follows the save without further action.
    void pointsLoadAndSaveNormalised()
    {
        auto *screen = static_cast<PuntosScreen *>(
            show(new PuntosScreen(std::make_shared<PuntosService>(m_bed.client), m_bed.session.get())));
        QVERIFY(m_bed.waitForSettled("GET", "/api/puntos/configuracion"));
        QTRY_COMPARE(screen->stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(screen->configuracionId(), qint64(1));
        QCOMPARE(screen->idLabel()->text(), QStringLiteral("ID de configuración: 1"));
        screen->factorField()->setText(QStringLiteral(" 0,05 "));
        screen->valorField()->setText(QStringLiteral("0.10"));
        // The example is worked out again as soon as the fields change; nothing has been saved at
        // this point.
        QVERIFY(screen->resultado()->text().contains(QStringLiteral("25.0 puntos")));
        m_bed.reply("POST", "/api/puntos/update/1", 200, j(R"({"message": "Configuración actualizada"})"));
        m_bed.reply("GET", "/api/puntos/configuracion", 200,
            j(R"({"id": 1, "valor_punto": "0.10", "factor_acumulacion": "0.05"})"));
        screen->form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/puntos/update/1"));
        // The reload may already be under way: read the save itself.
        const auto saved = m_bed.backend.requestsTo("POST", "/api/puntos/update/1");
        QCOMPARE(saved.size(), size_t(1));
        // Both values go as text. " 0,05 " has lost its spaces and has a point for its comma,
        // while 0.10 keeps its last zero, which a number would lose.
        QCOMPARE(QString::fromStdString(saved.front().json().value_or(Json()).dump()),
            QStringLiteral(R"({"valor_punto":"0.10","factor_acumulacion":"0.05"})"));
        // What the backend stored is read back.
        QVERIFY(m_bed.waitForSettled("GET", "/api/puntos/configuracion", 2));
        QTRY_COMPARE(screen->factorField()->text(), QStringLiteral("0.05"));
    }

    void pointsThatFailedToLoadAreNotSaved()
    {
        // The request succeeds but brings a list where an object is expected. That counts as a
        // failed load with a message, unlike the empty object and the null body in the test
        // further down.
        m_bed.reply("GET", "/api/puntos/configuracion", 200, j("[]"));
        auto *screen = static_cast<PuntosScreen *>(
            show(new PuntosScreen(std::make_shared<PuntosService>(m_bed.client), m_bed.session.get())));
        QVERIFY(m_bed.waitForSettled("GET", "/api/puntos/configuracion"));
        QTRY_VERIFY(ToastService::current(m_screen.get()).has_value());
        QVERIFY(
            ToastService::current(m_screen.get())->text.startsWith(QStringLiteral("Error cargando configuración: ")));
        screen->factorField()->setText(QStringLiteral("0.01"));
        screen->valorField()->setText(QStringLiteral("0.10"));
        screen->form()->saveAction()->trigger();
        QTest::qWait(50);
        // No configuration was read, so a save would have gone to the id 0; that is the path to
        // watch.
        QCOMPARE(m_bed.requestsTo("POST", "/api/puntos/update/0"), 0);

        // The second half needs a user who may see the settings but not edit them: the values load
        // and are shown, while saving is disabled.
        Testbed bed;
        QVERIFY(bed.signInHolding({ "configuracion_puntos.ver" }));
        scriptCustomers(bed);
        auto *readOnly = static_cast<PuntosScreen *>(
            show(new PuntosScreen(std::make_shared<PuntosService>(bed.client), bed.session.get())));
        QVERIFY(bed.waitForSettled("GET", "/api/puntos/configuracion"));
        QTRY_COMPARE(readOnly->stack()->state(), LoadStateStack::State::Content);
        QVERIFY(!readOnly->form()->saveAction()->isEnabled());
        QVERIFY(!readOnly->factorField()->text().isEmpty());
        // As in the permission test, the screen must go before the local testbed whose client and
        // session it uses.
        m_screen.reset();
    }

    // A tenant without stored settings saves them (to the id 0); a request
    // that failed shows the same empty fields without a message, but saves
    // nothing until a load has succeeded.
    void pointsSaveAnEmptyRecordButNotAfterAFailedRequest_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("saves");
        QTest::newRow("no stored settings") << 200 << "{}" << 1;
        QTest::newRow("no reply body") << 200 << "null" << 1;
        QTest::newRow("the request failed") << 500 << R"({"message": "caído"})" << 0;
    }
    void pointsSaveAnEmptyRecordButNotAfterAFailedRequest()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(int, saves);
        // The temporary string lives until the whole statement ends, so the pointer given to j()
        // stays valid while the text is parsed.
        m_bed.reply("GET", "/api/puntos/configuracion", status, j(body.toStdString().c_str()));
        auto *screen = static_cast<PuntosScreen *>(
            show(new PuntosScreen(std::make_shared<PuntosService>(m_bed.client), m_bed.session.get())));
        QVERIFY(m_bed.waitForSettled("GET", "/api/puntos/configuracion"));
        QTRY_COMPARE(screen->stack()->state(), LoadStateStack::State::Content);
        QVERIFY(!ToastService::current(m_screen.get()).has_value()); // neither case says anything
        QCOMPARE(screen->factorField()->text(), QString());
        // With no stored id the screen reports 0, the same number that ends the path of the save
        // below, and the label with the id stays hidden.
        QCOMPARE(screen->configuracionId(), qint64(0));
        QVERIFY(!screen->idLabel()->isVisible());
        screen->factorField()->setText(QStringLiteral("0.01"));
        screen->valorField()->setText(QStringLiteral("0.10"));
        screen->form()->saveAction()->trigger();
        m_bed.reply("POST", "/api/puntos/update/0", 200, j(R"({"message": "Configuración guardada"})"));
        // An expected save is waited for by its request. When none is expected there is nothing to
        // wait for, so a fixed pause gives a wrong one time to appear before the count.
        if (saves)
            QVERIFY(m_bed.waitForSettled("POST", "/api/puntos/update/0"));
        else
            QTest::qWait(50);
        QCOMPARE(m_bed.requestsTo("POST", "/api/puntos/update/0"), saves);
        // The fields carry the labels as written, the point value its "L. ".
        QCOMPARE(screen->form()->findChild<QLabel *>(QStringLiteral("label:valor_punto"))->text(),
            QStringLiteral("Valor por punto"));
        QCOMPARE(screen->valorField()->findChild<QLabel *>(QStringLiteral("prefix"))->text(), QStringLiteral("L. "));
        QCOMPARE(screen->montoField()->findChild<QLabel *>(QStringLiteral("prefix"))->text(), QStringLiteral("L. "));
    }

private:
    // María's record with a stored photo.
    void givePhoto(const char *foto)
    {
        Json record = maria();
        record["foto"] = foto;
        m_bed.reply("GET", "/api/clientes/2", 200, record);
    }
    // Makes a new service on each call; all of them talk through the one client of the shared
    // testbed.
    std::shared_ptr<ClientesService> service() { return std::make_shared<ClientesService>(m_bed.client); }
    // The screen inside a window without a layout, so that a test may make it
    // narrower than its wide filter row.
    template<typename W> W *show(W *screen)
    {
        m_screen = std::make_unique<QWidget>();
        m_screen->resize(1200, 700);
        screen->setParent(m_screen.get());
        screen->setGeometry(0, 0, 1200, 700);
        ToastService::setMessengerHost(m_screen.get());
        m_screen->show();
        screen->show();
        return screen;
    }
    // Declared before the window, so that it is destroyed after it: members go in reverse order,
    // and the screen still uses the testbed's client and session.
    Testbed m_bed;
    std::unique_ptr<QWidget> m_screen;
    // The number of city lookups expected so far on the shared testbed. It has to be set back to
    // zero whenever that testbed is reset.
    int m_citiesAsked = 0;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestClientesScreens)
#include "test_clientes_screens.moc"
