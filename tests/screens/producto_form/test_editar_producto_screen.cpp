// The product edit form over scripted replies: the three reads in order and
// the lookups of the product's branch and category, a failed read that
// offers "Reintentar" and never saves, one update per press, the fields each
// type shows, the catalogue dialog with its pictures uploaded and deleted at
// once, and the description's toolbar.
#include "screens/productos/editar_producto_screen.h"
#include "screens/productos/producto_receta_editor.h"
#include "services/empresa_service.h"
#include "services/productos_service.h"
#include "source_menu.h"
#include "support/testbed.h"
#include "ui/confirm_dialog.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/searchable_select_field.h"
#include "ui/toast_service.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QToolButton>
#include <QtTest>

using namespace std::chrono_literals;

namespace editar_screen_test {

// Gives an empty text when no toast is up, so QTRY_COMPARE can poll it until the expected one
// appears without first testing for null.
QString toastNow(QWidget *place)
{
    const auto current = ToastService::current(place);
    return current ? current->text : QString();
}

// Reads the parts from the request the backend recorded, so the checks cover what was really sent.
// A part counts as a file when it has a file name, and that name is shown in place of the bytes.
QStringList screenSentParts(const FakeBackend::RecordedRequest &request)
{
    QStringList out;
    for (const auto &part : request.parts)
        out << QString::fromStdString(
            part.name + "=" + (part.filename.empty() ? part.content : "<file:" + part.filename + ">"));
    return out;
}

// Encodes a real picture in memory. Arbitrary bytes would not do for the uploads, since a file
// that is no picture is refused before anything is sent.
QByteArray png()
{
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The question a press of `button` opens over `over`, or none. The screen
// takes a question's answer from the event loop, a turn or two after the
// dialog is gone; a press before that is still the old question's and asks
// nothing, so the press is repeated until it asks.
ConfirmDialog *questionOfPress(QWidget *over, QAbstractButton *button)
{
    ConfirmDialog *question = nullptr;
    (void)QTest::qWaitFor([&] {
        // qWaitFor runs this again until a dialog is found or its time is up. On a timeout the
        // result is null, so callers must check it before pressing a button of the dialog.
        button->click();
        question = over->findChild<ConfirmDialog *>();
        return question != nullptr;
    });
    return question;
}

// isHidden() tells whether the field itself was hidden. isVisible() would also be false when a
// parent is not on screen, and would mix the two cases.
bool shown(FormView *form, const char *key)
{
    return !form->field(QString::fromLatin1(key))->isHidden();
}

// One reply serves the lookups with and without a branch or category. The supplier list is empty,
// and only the first ingredient has a unit, which its picker adds after the name.
const char *lookupsReply = R"({"sucursales": [{"id": 1, "nombre": "Casa Matriz"}, {"id": 2, "nombre": "Norte"}],
    "categorias": [{"id": 4, "nombre": "Panadería"}, {"id": 5, "nombre": "Bebidas"}],
    "marcas": [{"id": 3, "nombre": "Propia"}], "impuestos": [{"id": 1, "nombre": "ISV 15%"}],
    "unidades": [{"id": 6, "nombre": "Unidad"}], "proveedores": [], "atributos": [{"id": 5, "nombre": "Color"}],
    "ingredientes": [{"id": 70, "ingrediente_id": 7, "nombre": "Harina", "unidad": "lb"},
                     {"id": 80, "ingrediente_id": 8, "nombre": "Azúcar"}]})";

// (The JSON's "\/" keeps moc from reading "//" as a comment.)
const char *storedProduct = R"({"producto": {"id": 9, "nombre": "Pan", "tipo": "Compuesto", "precio": "12.5",
    "precio_compra": "8", "codigo_barra": "750", "sucursal_id": 2, "categorias": {"id": 4}, "marca_id": 3,
    "impuesto_id": 1, "unidad_id": 6, "existencias": 30, "publicado_catalogo": 1, "mostrar_precio_catalogo": "1",
    "catalogo_slug": "pan", "foto": "pan.jpg",
    "catalogo_imagenes": [{"id": 1, "url": "storage/a.jpg", "principal": true}, {"id": "x", "ruta": "b.jpg"},
                          {"id": 3, "url": "https:\/\/cdn.example.com/c.jpg"}, {"id": 4}]},
    "stocks_por_sucursal": [{"sucursal_id": 1, "existencias": 4, "sucursal": {"nombre": "Casa Matriz"}},
                            {"sucursal_id": 2, "existencias": "12"}],
    "ingredientes": [{"ingrediente_id": 7, "ingrediente_sucursal_id": 70, "cantidad": 2, "nombre": "Harina"}],
    "atributos": [{"atributo_id": 5, "nombre": "Color", "valor": "Dorado"}]})";

// A service that claims to be "producible" and has no unit. Both matter below: the flag must be
// dropped, and the save must pass without a unit.
const char *servicio = R"({"producto": {"id": 9, "nombre": "Corte", "tipo": "Servicio", "precio": "100",
    "sucursal_id": 1, "producible": 1, "acumula_puntos": "1"},
    "stocks_por_sucursal": [{"sucursal_id": 1, "existencias": 0}]})";

} // namespace editar_screen_test

using namespace editar_screen_test;

// A test scripts the product's reply first, then calls open() and waits for isLoaded(), because
// the screen starts reading by itself and the replies arrive through the event loop. init() and
// cleanup() give each test its own backend, navigation record and screen.
class TestEditarProductoScreen : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_moves = std::make_shared<RecordingNavigation>();
        m_bed = std::make_unique<Testbed>();
        // The sign-in comes before the reset and the scripted replies after it. The first test
        // compares the whole list of API requests and expects it to begin with the screen's own
        // reads.
        QVERIFY(m_bed->signInHolding({ "productos.ver", "productos.editar" }));
        m_bed->reset();
        m_bed->reply("GET", "/api/productos/foraneas", 200, j(lookupsReply));
        m_bed->reply("GET", "/api/empresa", 200, j(R"({"data": {"actividad_economica": "restaurante"}})"));
    }
    void cleanup()
    {
        // The order matters. The toast and its host are let go while the screen still exists, so
        // the service is not left pointing at a deleted widget. The screen goes before the bed,
        // whose client its services use.
        ToastService::dismiss();
        ToastService::setMessengerHost(nullptr);
        m_screen.reset();
        m_bed.reset();
    }

    void aProductIsReadInOrderAndUpdatedOncePerPress()
    {
        m_bed->reply("GET", "/api/productos/9", 200, j(storedProduct));
        auto *screen = open();
        QCOMPARE(screen->appBar()->title(), QStringLiteral("Editar Producto"));
        // open() returns before any reply is handled, so the loading state and the disabled save
        // can be checked without waiting.
        QCOMPARE(screen->stack()->state(), LoadStateStack::State::Loading);
        QVERIFY(!screen->form()->saveAction()->isEnabled());
        QTRY_VERIFY(screen->isLoaded());
        QStringList asked;
        // The requests are written as method, path and query in the order received. The query
        // matters, because three of the reads share one path and differ only there.
        for (const auto &request : m_bed->backend.requests()) {
            if (request.path.rfind("/api/", 0) == 0) // not the photo
                asked << QString::fromStdString(
                    request.method + " " + request.path + (request.rawQuery.empty() ? "" : "?" + request.rawQuery));
        }
        // The last two reads depend on the product: its branch 2 and category 4 are known only
        // once it has arrived. They ask for the lookups again, first for the branch and then for
        // the branch with the category.
        QCOMPARE(asked,
            QStringList({ "GET /api/productos/foraneas", "GET /api/productos/9", "GET /api/empresa",
                "GET /api/productos/foraneas?sucursal_id=2",
                "GET /api/productos/foraneas?sucursal_id=2&categoria_id=4" }));

        QCOMPARE(screen->nombreField()->text(), QStringLiteral("Pan"));
        // The branch is shown by name but cannot be changed here, which fits the update: it sends
        // no branch.
        QCOMPARE(screen->sucursalField()->text(), QStringLiteral("Norte"));
        QVERIFY(!screen->sucursalField()->isEnabled());
        QCOMPARE(screen->existenciasField()->text(), QStringLiteral("12"));
        // The stored entry for branch 2 has no branch name in it, so its chip falls back to
        // "Sucursal". The name is not taken from the lookups.
        QCOMPARE(screen->stockChips(), QStringList({ "Casa Matriz: 4", "Sucursal: 12" }));
        QCOMPARE(screen->categoriaBox()->currentText(), QStringLiteral("Panadería"));
        QCOMPARE(screen->mayoristaField()->text(), QStringLiteral("12.5"));
        QCOMPARE(screen->fotoNombre()->text(), QStringLiteral("Sin archivo")); // the stored photo is no pick
        // A stored 1 publishes: a plain save must not unpublish the product.
        QCOMPARE(screen->catalogoTitle()->text(), QStringLiteral("Producto publicado en catalogo"));
        // The count covers the stored records, including the one with an unreadable id and the one
        // without an address, since they take up places in the limit of five too.
        QCOMPARE(screen->catalogoCount()->text(), QStringLiteral("4/5 imagenes de catalogo"));
        QCOMPARE(screen->receta()->lineCount(), 1);
        QCOMPARE(screen->receta()->picker(0)->displayText(), QStringLiteral("Harina | lb"));
        QCOMPARE(screen->receta()->cantidadField(0)->text(), QStringLiteral("2.0"));
        // No supplier is offered by the lookups or stored in the product, and the field is not
        // shown.
        QVERIFY(!shown(screen->form(), "proveedor_id"));
        QVERIFY(screen->form()->saveAction()->isEnabled());
        QCOMPARE(screen->form()->saveAction()->text(), QStringLiteral("Actualizar"));

        screen->nombreField()->setText(QStringLiteral("Pan dulce"));
        FakeBackend::ScriptedReply updated = FakeBackend::json(200, j(R"({"message": "ok"})"));
        // The delay keeps the first save running while the second trigger and "Volver" are tried.
        // With an instant reply a second request could pass unnoticed as a save of its own.
        updated.delay = 200ms;
        m_bed->backend.script("POST", "/api/productos/update/9", updated);
        screen->form()->saveAction()->trigger();
        screen->form()->saveAction()->trigger();
        QVERIFY(!screen->form()->saveAction()->isEnabled());
        screen->volverButton()->click(); // "Volver" still leaves while the save runs
        QVERIFY(m_bed->waitForSettled("POST", "/api/productos/update/9"));
        QTRY_COMPARE(toastNow(screen), QStringLiteral("Producto actualizado"));
        QCOMPARE(m_bed->requestsTo("POST", "/api/productos/update/9"), 1);
        // One move comes from "Volver" and one from the finished save. Leaving does not cancel the
        // update: its reply is still handled and its toast shown.
        QCOMPARE(m_moves->moves, QStringList({ "replace /productos", "replace /productos" }));
        const QStringList parts = screenSentParts(m_bed->lastTo("POST", "/api/productos/update/9"));
        for (const char *expected : { "nombre=Pan dulce", "publicado_catalogo=1", "mostrar_precio_catalogo=1",
                 "categoria_id=4", "catalogo_slug=pan", "unidad_id=6", "atributos[0][atributo_id]=5",
                 "ingredientes[0][ingrediente_sucursal_id]=70", "ingredientes[0][cantidad]=2.0" })
            QVERIFY2(parts.contains(QString::fromUtf8(expected)), expected);
        // The stock is shown in the form but is not part of the update, and the stored photo is
        // not sent back as if it had been picked again.
        for (const QString &part : parts)
            QVERIFY2(!part.startsWith(QLatin1String("existencias=")) && !part.startsWith(QLatin1String("foto=")),
                qPrintable(part));
    }

    void aFailedReadOffersRetryAndNeverSaves()
    {
        m_bed->reply("GET", "/api/productos/9", 500, j(R"({"message": "Error interno"})"));
        auto *screen = open();
        QTRY_COMPARE(screen->stack()->state(), LoadStateStack::State::Failed);
        QVERIFY(screen->stack()->failureMessage().startsWith(QStringLiteral("Error al cargar: ")));
        QCOMPARE(toastNow(screen), screen->stack()->failureMessage());
        QVERIFY(!screen->form()->saveAction()->isEnabled());
        // Two ways around the disabled button: save() is called directly, and the action is
        // triggered although disabled, which Qt ignores. save() has to refuse by itself while no
        // product is loaded.
        screen->save();
        screen->form()->saveAction()->trigger();
        // Lets the event loop turn so that a request sent by mistake would reach the backend
        // before the count is taken.
        QTest::qWait(20);
        QCOMPARE(m_bed->requestsTo("POST", "/api/productos/update/9"), 0);

        // A product reply of the wrong shape fails the same way.
        m_bed->reply("GET", "/api/productos/9", 200, j(R"({"producto": "Pan"})"));
        screen->stack()->retryButton()->click();
        // Waits for the second read to finish. The stack already showed Failed from the first
        // read, so the state alone could match before the new reply was handled.
        QVERIFY(m_bed->waitForSettled("GET", "/api/productos/9", 2));
        QTRY_COMPARE(screen->stack()->state(), LoadStateStack::State::Failed);
        QVERIFY(!screen->form()->saveAction()->isEnabled());

        // The new reply takes the place of the wrong one for the next read, and the retry must
        // bring back both the content and the save button.
        m_bed->reply("GET", "/api/productos/9", 200, j(storedProduct));
        screen->stack()->retryButton()->click();
        QTRY_VERIFY(screen->isLoaded());
        QCOMPARE(screen->stack()->state(), LoadStateStack::State::Content);
        QVERIFY(screen->form()->saveAction()->isEnabled());
    }

    void eachTypeShowsItsFieldsAndARefusalKeepsTheForm()
    {
        m_bed->reply("GET", "/api/productos/9", 200, j(servicio));
        auto *screen = open();
        QTRY_VERIFY(screen->isLoaded());
        FormView *form = screen->form();
        // These fields are about counted goods, so a service hides them, even the "producible" one
        // that its reply sets to 1.
        for (const char *key : { "stocks_por_sucursal", "unidad_id", "existencias", "sin_limite", "producible" })
            QVERIFY2(!shown(form, key), key);
        QVERIFY(shown(form, "acumula_puntos"));
        QVERIFY(screen->acumulaBox()->isChecked());
        // Changing the type brings the fields back without reading the product again, so they show
        // what was loaded for the service.
        screen->setTipo(QStringLiteral("Estandar"));
        QVERIFY(shown(form, "unidad_id"));
        QVERIFY(shown(form, "sin_limite"));
        QVERIFY(screen->sinLimiteBox()->isChecked()); // a service loads with unlimited stock
        QVERIFY(!screen->sinLimiteBox()->isEnabled());
        QVERIFY(shown(form, "producible")); // a restaurant
        // The reply said 1, but unlimited stock switches the flag off, and it stays off after the
        // type changes.
        QVERIFY(!screen->producibleBox()->isChecked());
        // With unlimited stock there is no number to show, while the list of stocks per branch
        // comes back with the type.
        QVERIFY(!shown(form, "existencias"));
        QVERIFY(shown(form, "stocks_por_sucursal"));

        // A service saves without a unit; the refusal keeps what was typed.
        screen->setTipo(QStringLiteral("Servicio"));
        screen->precioField()->setText(QStringLiteral("120"));
        // The backend's own message becomes the toast. The form must stay usable after it: the
        // typed price is kept, the save button works again and the screen does not leave.
        m_bed->reply("POST", "/api/productos/update/9", 422, j(R"({"message": "El nombre ya existe."})"));
        screen->save();
        QVERIFY(m_bed->waitForSettled("POST", "/api/productos/update/9"));
        QTRY_COMPARE(toastNow(screen), QStringLiteral("El nombre ya existe."));
        QCOMPARE(screen->precioField()->text(), QStringLiteral("120"));
        QVERIFY(form->saveAction()->isEnabled());
        QVERIFY(m_moves->moves.isEmpty());
        const QStringList parts = screenSentParts(m_bed->lastTo("POST", "/api/productos/update/9"));
        // The unit goes as 0 and not as an empty field, and "producible" goes as 0 although the
        // reply held 1. The points flag was stored as the text "1" and survives the round trip.
        QVERIFY(parts.contains(QStringLiteral("unidad_id=0")));
        QVERIFY(parts.contains(QStringLiteral("producible=0")));
        QVERIFY(parts.contains(QStringLiteral("acumula_puntos=1")));
    }

    void catalogueImagesAreUploadedAndDeletedAtOnce()
    {
        m_bed->reply("GET", "/api/productos/9", 200, j(storedProduct));
        auto *screen = open();
        QTRY_VERIFY(screen->isLoaded());
        screen->configurarButton()->click();
        ProductoCatalogoDialog *dialog = screen->catalogoDialog();
        QVERIFY(dialog);
        // The count is that of the four stored records, and the tiles below match it, even for the
        // record that has neither an address nor a label of its own.
        QCOMPARE(dialog->imagenesTitle()->text(), QStringLiteral("Imagenes de catalogo (4/5)"));
        QCOMPARE(dialog->agregarButton()->text(), QStringLiteral("Agregar imagen"));
        QCOMPARE(dialog->tileCount(), 4);
        QCOMPARE(dialog->tileLabel(0)->text(), QStringLiteral("Principal"));
        QCOMPARE(dialog->tileLabel(1)->text(), QStringLiteral("Catalogo"));
        QVERIFY(!dialog->tileDelete(1)->isEnabled()); // its id is no number

        // One upload per press, the fifth picture reaches the limit.
        m_bed->files->queue(PickedFile { QStringLiteral("/tmp/pan.png"), png() });
        // The dialog shows the list in the reply, not the old list plus one. It has five records,
        // which reaches the limit. The delay leaves time to see "Subiendo..." and to try a second
        // upload.
        FakeBackend::ScriptedReply uploaded = FakeBackend::json(
            200, j(R"({"data": [{"id": 1, "url": "storage/a.jpg"}, {"id": "x"}, {"id": 3}, {"id": 4}, {"id": 5}]})"));
        uploaded.delay = 200ms;
        m_bed->backend.script("POST", "/api/catalogo/productos/9/imagenes", uploaded);
        dialog->agregarButton()->click();
        // The button opens a menu of sources and the upload starts when one is chosen. The picture
        // queued above is what the file source hands over.
        QMenu *sources = openSourceMenu(dialog->agregarButton());
        QVERIFY(sources);
        QCOMPARE(sourceTexts(sources), (QStringList { "Galeria", "Camara", "Archivo" }));
        QVERIFY(chooseSource(dialog->agregarButton(), "file"));
        QTRY_COMPARE(dialog->agregarButton()->text(), QStringLiteral("Subiendo..."));
        QVERIFY(!dialog->agregarButton()->isEnabled());
        screen->subirImagenCatalogo(PickSource::File); // refused while one runs
        QVERIFY(m_bed->waitForSettled("POST", "/api/catalogo/productos/9/imagenes"));
        QTRY_COMPARE(dialog->imagenesTitle()->text(), QStringLiteral("Imagenes de catalogo (5/5)"));
        QCOMPARE(toastNow(screen), QStringLiteral("Imagen de catalogo subida"));
        QCOMPARE(m_bed->requestsTo("POST", "/api/catalogo/productos/9/imagenes"), 1);
        // The field name ends in "[]", so the backend receives a list even when a single picture
        // is sent.
        QCOMPARE(
            m_bed->lastTo("POST", "/api/catalogo/productos/9/imagenes").parts.at(0).name, std::string("imagenes[]"));
        QCOMPARE(dialog->agregarButton()->text(), QStringLiteral("Limite alcanzado"));
        QVERIFY(!dialog->agregarButton()->isEnabled());
        QCOMPARE(screen->catalogoCount()->text(), QStringLiteral("5/5 imagenes de catalogo"));
        // The button is disabled at the limit, so the method is called directly to show that it
        // checks the limit too. The count stays at one request after the short wait.
        screen->subirImagenCatalogo(PickSource::File);
        QTest::qWait(20);
        QCOMPARE(m_bed->requestsTo("POST", "/api/catalogo/productos/9/imagenes"), 1);

        // Cancelling the question sends nothing; the tile goes once the backend agreed.
        dialog->tileDelete(4)->click();
        ConfirmDialog *question = nullptr;
        // The dialog appears after the click, so the test polls for it. The inner parentheses mark
        // the assignment as intended, and the pointer is kept for the lines below.
        QTRY_VERIFY((question = dialog->findChild<ConfirmDialog *>()));
        QCOMPARE(question->windowTitle(), QStringLiteral("Eliminar imagen"));
        // Tile 4 is the fifth picture, counted from 0, and its id is 5. The request is addressed
        // by that id, not by the tile's position.
        question->cancelButton()->click();
        QTest::qWait(20);
        QCOMPARE(m_bed->requestsTo("DELETE", "/api/catalogo/productos/9/imagenes/5"), 0);
        // The old question must be gone before the next press. questionOfPress takes the first
        // dialog it finds, so it would otherwise return the cancelled one.
        QTRY_VERIFY(!dialog->findChild<ConfirmDialog *>());
        m_bed->reply("DELETE", "/api/catalogo/productos/9/imagenes/5", 200, j(R"({"message": "ok"})"));
        QVERIFY((question = questionOfPress(dialog, dialog->tileDelete(4))));
        question->confirmButton()->click();
        QVERIFY(m_bed->waitForSettled("DELETE", "/api/catalogo/productos/9/imagenes/5"));
        QCOMPARE(m_bed->requestsTo("DELETE", "/api/catalogo/productos/9/imagenes/5"), 1);
        // The tile is removed only after the reply, and the free place turns the button back from
        // "Limite alcanzado" to "Agregar imagen".
        QTRY_COMPARE(dialog->tileCount(), 4);
        QCOMPARE(toastNow(screen), QStringLiteral("Imagen eliminada"));
        QCOMPARE(dialog->agregarButton()->text(), QStringLiteral("Agregar imagen"));

        // A refused upload and one whose reply holds no list keep the pictures shown.
        m_bed->files->queue(PickedFile { QStringLiteral("/tmp/grande.png"), png() });
        m_bed->reply(
            "POST", "/api/catalogo/productos/9/imagenes", 422, j(R"({"message": "La imagen es muy grande."})"));
        dialog->agregarButton()->click();
        QVERIFY(chooseSource(dialog->agregarButton(), "file"));
        // The last argument is how many uploads must have finished by now, the earlier one
        // included. Without it the wait would be satisfied by the first upload.
        QVERIFY(m_bed->waitForSettled("POST", "/api/catalogo/productos/9/imagenes", 2));
        QTRY_COMPARE(toastNow(screen), QStringLiteral("Error subiendo imagen: La imagen es muy grande."));
        QCOMPARE(dialog->tileCount(), 4);
        QVERIFY(dialog->agregarButton()->isEnabled());
        m_bed->files->queue(PickedFile { QStringLiteral("/tmp/bien.png"), png() });
        // A success without a list counts as uploaded, but says nothing about the pictures. Taking
        // it for an empty list would clear the four tiles and show the empty text.
        m_bed->reply("POST", "/api/catalogo/productos/9/imagenes", 200, j(R"({"message": "Imágenes guardadas"})"));
        dialog->agregarButton()->click();
        QVERIFY(chooseSource(dialog->agregarButton(), "file"));
        QVERIFY(m_bed->waitForSettled("POST", "/api/catalogo/productos/9/imagenes", 3));
        QTRY_COMPARE(toastNow(screen), QStringLiteral("Imagen de catalogo subida"));
        QCOMPARE(dialog->tileCount(), 4);
        QVERIFY(dialog->emptyText()->isHidden());
        // A file that is no picture is not sent.
        m_bed->files->queue(PickedFile { QStringLiteral("/tmp/video.mp4"), QByteArray("no es imagen") });
        dialog->agregarButton()->click();
        QVERIFY(chooseSource(dialog->agregarButton(), "file"));
        QTRY_VERIFY(toastNow(screen).startsWith(QStringLiteral("Error subiendo imagen: ")));
        // Still three uploads: the bytes were refused on this side, before a request was made. The
        // button must come back afterwards, or one bad file would block further uploads.
        QCOMPARE(m_bed->requestsTo("POST", "/api/catalogo/productos/9/imagenes"), 3);
        QTRY_VERIFY(dialog->agregarButton()->isEnabled());
    }

    void theCatalogueSettingsTravelWithTheUpdate()
    {
        m_bed->reply("GET", "/api/productos/9", 200, j(storedProduct));
        auto *screen = open();
        QTRY_VERIFY(screen->isLoaded());
        screen->configurarButton()->click();
        ProductoCatalogoDialog *dialog = screen->catalogoDialog();
        QVERIFY(dialog->publicarBox()->isChecked());
        QCOMPARE(dialog->slugField()->text(), QStringLiteral("pan"));
        // Changes in the dialog go to the form's values at once or on closing, but not to the
        // backend. Closing updates the title on the screen and sends nothing; the next save
        // carries them.
        dialog->publicarBox()->setChecked(false);
        dialog->slugField()->clear();
        dialog->destacadoBox()->setChecked(true);
        dialog->cerrarButton()->click();
        // The dialog is not gone at the moment of the click, so the test polls until the screen no
        // longer reports one.
        QTRY_VERIFY(!screen->catalogoDialog());
        QCOMPARE(screen->catalogoTitle()->text(), QStringLiteral("Producto no publicado en catalogo"));
        QCOMPARE(m_bed->requestsTo("POST", "/api/productos/update/9"), 0);

        m_bed->reply("POST", "/api/productos/update/9", 200, j(R"({"message": "ok"})"));
        screen->save();
        QVERIFY(m_bed->waitForSettled("POST", "/api/productos/update/9"));
        const QStringList parts = screenSentParts(m_bed->lastTo("POST", "/api/productos/update/9"));
        // The cleared slug is sent as an empty field. Leaving it out would keep "pan" in the
        // stored product.
        for (const char *expected : { "publicado_catalogo=0", "catalogo_destacado=1", "catalogo_slug=" })
            QVERIFY2(parts.contains(QString::fromUtf8(expected)), expected);
        // The dialog opens again on the form's values.
        screen->configurarButton()->click();
        // The navigation is only recorded in these tests, so the screen is still there after the
        // save and can be asked again.
        QVERIFY(!screen->catalogoDialog()->publicarBox()->isChecked());
        QCOMPARE(screen->catalogoDialog()->slugField()->text(), QString());
    }

    void theDescriptionToolbarInserts()
    {
        m_bed->reply("GET", "/api/productos/9", 200, j(storedProduct));
        auto *screen = open();
        QTRY_VERIFY(screen->isLoaded());
        QPlainTextEdit *field = screen->descripcionField();
        // setPlainText leaves the cursor at the start. A bullet inserted at the end therefore
        // shows that the cursor was passed over while the field had not been focused.
        field->setPlainText(QStringLiteral("Pan suave"));
        // Never focused: at the end.
        screen->vinetaLineaButton()->click();
        QCOMPARE(field->toPlainText(), QStringLiteral("Pan suave\n• "));
        // The event is sent straight to the field, so the test does not depend on the window
        // system giving the window real focus. From here on the cursor's place is used.
        QFocusEvent focus(QEvent::FocusIn);
        QApplication::sendEvent(field, &focus);
        QTextCursor cursor = field->textCursor();
        cursor.setPosition(3);
        field->setTextCursor(cursor);
        screen->vinetaButton()->click();
        // The bullet and its space go in after "Pan", in front of the space that was already
        // there, which explains the two spaces. The cursor moves from 3 to 5, past the two
        // inserted characters.
        QCOMPARE(field->toPlainText(), QStringLiteral("Pan•  suave\n• "));
        QCOMPARE(field->textCursor().position(), 5);
        // A selection is replaced.
        cursor.setPosition(0);
        // Selects "Pan", from 0 to 3. The new line takes its place, so the text starts with a line
        // break and the bullet follows it.
        cursor.setPosition(3, QTextCursor::KeepAnchor);
        field->setTextCursor(cursor);
        screen->nuevaLineaButton()->click();
        QCOMPARE(field->toPlainText(), QStringLiteral("\n•  suave\n• "));
        QVERIFY(!field->textCursor().hasSelection());
    }

private:
    // The product's reply must be scripted before this is called, since the screen begins to read
    // on its own. The pointer returned does not own the screen: m_screen does, and cleanup()
    // deletes it.
    EditarProductoScreen *open()
    {
        auto *screen = new EditarProductoScreen(std::make_shared<ProductosService>(m_bed->client),
            std::make_shared<EmpresaService>(m_bed->client), m_bed->files, 9, Navigator(m_moves));
        m_screen.reset(screen);
        screen->resize(1000, 700);
        // The toasts need a host before the first reply can fail. cleanup() takes it away again
        // before the screen is deleted.
        ToastService::setMessengerHost(screen);
        screen->show();
        return screen;
    }

    // Members are destroyed in reverse order, so the screen, declared last, goes before the bed
    // whose client and files it uses, even if cleanup() has not run.
    std::unique_ptr<Testbed> m_bed;
    std::shared_ptr<RecordingNavigation> m_moves;
    std::unique_ptr<QWidget> m_screen;
};

#include "runner/test_registry.h"
// The test registers under its class name here, and the .moc include that follows supplies the
// meta-object code for a Q_OBJECT class defined in a .cpp file.
MARVA_TEST_MAIN(TestEditarProductoScreen)
#include "test_editar_producto_screen.moc"
