// The product create form over scripted replies: a copy filled from its
// source with its recipe and attributes and saved with one request per
// press, a copy whose source cannot be read, the checks before anything is
// sent, the photo, the fields each type shows; and the attribute editor's
// cards.
#include "screens/productos/crear_producto_screen.h"
#include "screens/productos/producto_atributos_editor.h"
#include "screens/productos/producto_receta_editor.h"
#include "services/empresa_service.h"
#include "services/productos_service.h"
#include "source_menu.h"
#include "support/testbed.h"
#include "support/toast_text.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/network_image.h"
#include "ui/searchable_select_field.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Drives the product form through its widgets against scripted server replies, then reads back the
// fields, the toasts, the navigation and the multipart request that was sent. The setup signs in
// and scripts the lookups and the company; a test may replace a reply before it opens the screen,
// either blank or as a copy of a product id. Replies arrive through the event loop, so a test
// waits for their effect before it goes on. The last test works on the attribute editor alone,
// with no server data.
void choose(QComboBox *box, int index)
{
    box->setCurrentIndex(index);
    // Setting the index from code does not emit activated, which Qt sends only for a user's
    // choice. It is emitted by hand, after the index is in place.
    emit box->activated(index);
}

QStringList partsOf(const FakeBackend::RecordedRequest &request)
{
    QStringList out;
    for (const auto &part : request.parts)
        out << QString::fromStdString(
            part.name + "=" + (part.filename.empty() ? part.content : "<file:" + part.filename + ">"));
    return out;
}

// Searches from the newest request backwards, so lookups fetched after the save are skipped. With
// no POST at all the result is an empty record, hence callers first wait for the request to
// settle.
FakeBackend::RecordedRequest lastPost(const Testbed &bed)
{
    const auto requests = bed.backend.requests();
    for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
        if (it->method == "POST")
            return *it;
    }
    return {};
}

// Encoded by Qt itself, so the bytes are a real PNG that an image reader accepts.
QByteArray pngBytes()
{
    QImage image(12, 12, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Asks for the field's own hidden flag, so the answer does not depend on whether its parents are
// on screen. The key has to name a field of the form, since the result of field is used unchecked.
bool rowShown(FormView *form, const char *key)
{
    return !form->field(QString::fromLatin1(key))->isHidden();
}

// Each ingredient carries two ids, such as 70 and 7, and it is the ingrediente_id that the saved
// recipe sends. Only the first has a unit, which gives "Harina | lb" against plain "Azúcar".
const char *lookups = R"({"sucursales": [{"id": 1, "nombre": "Casa Matriz"}, {"id": 2, "nombre": "Norte"}],
    "categorias": [{"id": 4, "nombre": "Panadería"}], "marcas": [{"id": 3, "nombre": "Propia"}],
    "impuestos": [{"id": 1, "nombre": "ISV 15%"}], "unidades": [{"id": 6, "nombre": "Unidad"}],
    "proveedores": [], "atributos": [{"id": 5, "nombre": "Color"}], "atributos_sugeridos": ["Color", "Tamaño"],
    "ingredientes": [{"id": 70, "ingrediente_id": 7, "nombre": "Harina", "unidad": "lb"},
                     {"id": 80, "ingrediente_id": 8, "nombre": "Azúcar"}]})";

// Mixes the shapes a reply may have: numbers as text, flags as "0" or 1, relations as an object or
// as an id, and a quantity on the line or inside its pivot. Ingredient 42 and the attribute Peso
// are absent from the lookups.
const char *source = R"({"producto": {"id": 9, "nombre": "Pan", "tipo": "Compuesto", "precio": "12.5",
    "codigo_barra": "750", "sucursal": {"id": 2}, "categorias": {"id": 4}, "marca_id": 3, "impuesto_id": 1,
    "unidad_id": 6, "mostrar_precio_catalogo": "0", "mostrar_stock_catalogo": 1, "existencias": 30,
    "foto": "pan.jpg"},
    "ingredientes": [{"ingrediente_id": 7, "cantidad": 2}, {"ingrediente_id": 42, "pivot": {"cantidad": "0.5"},
                      "ingrediente": {"nombre": "Levadura"}}],
    "atributos": [{"atributo_id": 5, "nombre": "Color", "valor": "Dorado"}, {"nombre": "Peso", "valor": "500 g"}]})";

} // namespace

class TestCrearProductoScreen : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_moves = std::make_shared<RecordingNavigation>();
        m_bed = std::make_unique<Testbed>();
        QVERIFY(m_bed->signInHolding({ "productos.ver", "productos.crear" }));
        m_bed->reset();
        m_bed->reply("GET", "/api/productos/foraneas", 200, j(lookups));
        // The blanks around the word matter: the form has to recognise the restaurant in spite of
        // them, which the producible row shows later.
        m_bed->reply("GET", "/api/empresa", 200, j(R"({"empresa": {"actividad_economica": " Restaurante "}})"));
    }
    void cleanup()
    {
        // Runs while the screen still exists, because the screen is the toast's host.
        ToastService::dismiss();
        ToastService::setMessengerHost(nullptr);
        // The screen goes before the testbed, whose client and file picker it was built with.
        m_screen.reset();
        m_bed.reset();
    }

    void aCopyIsFilledAndSavedOncePerPress()
    {
        FakeBackend::ScriptedReply stored = FakeBackend::json(200, j(source));
        // The delay holds the form in its loading state long enough to check that saving is
        // disabled.
        stored.delay = 150ms;
        m_bed->backend.script("GET", "/api/productos/9", stored);
        auto *screen = open(9);
        QCOMPARE(screen->appBar()->title(), QStringLiteral("Duplicar Producto"));
        QVERIFY(!screen->form()->saveAction()->isEnabled());
        QTRY_VERIFY(!screen->isBusy());
        QVERIFY(screen->form()->saveAction()->isEnabled());
        QCOMPARE(screen->nombreField()->text(), QStringLiteral("Pan + Copia"));
        // A copy does not take over what belongs to the stored product: barcode 750, a stock of 30
        // and the photo pan.jpg become an empty field, 0 and no file.
        QCOMPARE(screen->codigoField()->text(), QString());
        QCOMPARE(screen->tipoBox()->currentText(), QStringLiteral("Compuesto"));
        QCOMPARE(screen->sucursalBox()->currentText(), QStringLiteral("Norte"));
        QCOMPARE(screen->categoriaBox()->currentText(), QStringLiteral("Panadería"));
        // The source has a precio of 12.5 and no wholesale price of its own, and this field shows
        // the same 12.5.
        QCOMPARE(screen->mayoristaField()->text(), QStringLiteral("12.5"));
        QCOMPARE(screen->existenciasField()->text(), QStringLiteral("0"));
        // The stored flag is the text "0", which must read as false although the string is not
        // empty.
        QVERIFY(!screen->mostrarPrecioBox()->isChecked());
        QVERIFY(screen->mostrarStockBox()->isChecked());
        QVERIFY(!screen->publicarBox()->isChecked());
        QCOMPARE(screen->fotoNombre()->text(), QStringLiteral("Sin archivo"));
        QCOMPARE(screen->preview()->state(), NetworkImage::State::Placeholder);
        // The branch's and the category's lookups were asked for.
        bool branchAsked = false, categoryAsked = false;
        for (const auto &request : m_bed->backend.requests()) {
            if (request.path != "/api/productos/foraneas")
                continue;
            // The raw query is compared whole, so the order of its parameters counts. The flags
            // gather over all requests because the first, general load uses the same path.
            branchAsked = branchAsked || request.rawQuery == "sucursal_id=2";
            categoryAsked = categoryAsked || request.rawQuery == "sucursal_id=2&categoria_id=4";
        }
        QVERIFY(branchAsked && categoryAsked);
        // The recipe keeps an ingredient the branch lacks, named as stored.
        QCOMPARE(screen->receta()->lineCount(), 2);
        QCOMPARE(screen->receta()->picker(0)->displayText(), QStringLiteral("Harina | lb"));
        QCOMPARE(screen->receta()->picker(1)->displayText(), QStringLiteral("Levadura"));
        // This quantity comes from the pivot object, while the first line has its own directly on
        // it.
        QCOMPARE(screen->receta()->cantidadField(1)->text(), QStringLiteral("0.5"));
        QCOMPARE(screen->atributos()->rowCount(), 2);
        QCOMPARE(screen->atributos()->picker(0)->displayText(), QStringLiteral("Color"));
        // An attribute with an id takes its name from the picker, so the name cannot be typed;
        // Peso has no id and keeps its name in the text field.
        QVERIFY(!screen->atributos()->nombreField(0)->isEnabled());
        QCOMPARE(screen->atributos()->nombreField(1)->text(), QStringLiteral("Peso"));
        // Both suggestions are offered, although Color already has a row.
        QCOMPARE(screen->atributos()->chips().size(), 2);

        FakeBackend::ScriptedReply created = FakeBackend::json(201, j(R"({"message": "ok"})"));
        // Keeps the first request pending while the second press arrives.
        created.delay = 200ms;
        m_bed->backend.script("POST", "/api/productos/store", created);
        screen->form()->saveAction()->trigger();
        // This press must have no effect; the count of one POST below proves it.
        screen->form()->saveAction()->trigger();
        QVERIFY(m_bed->waitForSettled("POST", "/api/productos/store"));
        QTRY_COMPARE(m_moves->moves, QStringList({ "replace /productos" }));
        QCOMPARE(m_bed->requestsTo("POST", "/api/productos/store"), 1);
        QCOMPARE(toastText(screen), QStringLiteral("Producto creado"));
        const QStringList parts = partsOf(lastPost(*m_bed));
        // An empty barcode is still sent, as a part with no value. Recipe quantities are written
        // with a decimal, so the stored 2 goes out as 2.0 while 0.5 stays as it is. Recipe and
        // attribute lines are numbered from 0 in the order shown.
        for (const char *expected :
            { "nombre=Pan + Copia", "codigo_barra=", "precio_mayorista=12.5", "sucursal_id=2", "tipo=Compuesto",
                "categoria_id=4", "marca_id=3", "impuesto_id=1", "publicado_catalogo=0", "mostrar_precio_catalogo=0",
                "mostrar_stock_catalogo=1", "unidad_id=6", "existencias=0", "atributos[0][atributo_id]=5",
                "atributos[0][valor]=Dorado", "atributos[1][nombre]=Peso", "ingredientes[0][ingrediente_id]=7",
                "ingredientes[0][cantidad]=2.0", "ingredientes[1][ingrediente_id]=42", "ingredientes[1][sucursal_id]=2",
                "ingredientes[1][cantidad]=0.5" })
            QVERIFY2(parts.contains(QString::fromUtf8(expected)), expected);
        QVERIFY(!parts.join(QLatin1Char('\n')).contains(QStringLiteral("foto=")));
    }

    void aCopyWhoseSourceCannotBeReadOffersRetry()
    {
        m_bed->reply("GET", "/api/productos/9", 404, j(R"({"message": "Producto no encontrado."})"));
        auto *screen = open(9);
        QTRY_COMPARE(screen->stack()->state(), LoadStateStack::State::Failed);
        QVERIFY(screen->stack()->failureMessage().startsWith(QStringLiteral("Error al duplicar producto: ")));
        QCOMPARE(toastText(screen), screen->stack()->failureMessage());
        // No empty form to save as a blank product.
        QVERIFY(!screen->form()->saveAction()->isEnabled());
        // Triggering a disabled action does nothing in Qt, so this press must not reach the
        // server.
        screen->form()->saveAction()->trigger();
        // Gives a request sent by mistake the time to be recorded before the count of zero is
        // taken.
        QTest::qWait(20);
        QCOMPARE(m_bed->requestsTo("POST", "/api/productos/store"), 0);

        // The new reply is scripted before the click, since the retry asks for the same product
        // again.
        m_bed->reply("GET", "/api/productos/9", 200, j(source));
        screen->stack()->retryButton()->click();
        QTRY_COMPARE(screen->nombreField()->text(), QStringLiteral("Pan + Copia"));
        QCOMPARE(screen->stack()->state(), LoadStateStack::State::Content);
        QVERIFY(screen->form()->saveAction()->isEnabled());
    }

    void nothingWrongIsSent()
    {
        auto *screen = open(std::nullopt);
        // Two branches in the box mean that the lookups have arrived, so the checks below do not
        // race with them.
        QTRY_COMPARE(screen->sucursalBox()->count(), 2);
        QCOMPARE(screen->appBar()->title(), QStringLiteral("Nuevo Producto"));
        // Blanks alone count as an empty name.
        screen->nombreField()->setText(QStringLiteral("  "));
        screen->save();
        QCOMPARE(screen->form()->errorOf(QStringLiteral("nombre")), QStringLiteral("Requerido"));
        QCOMPARE(screen->form()->errorOf(QStringLiteral("precio")), QStringLiteral("Requerido"));
        QCOMPARE(toastText(screen), QString()); // the branch comes after the fields
        screen->nombreField()->setText(QStringLiteral("Café ☕"));
        // The comma is refused and not read as a decimal point.
        screen->precioField()->setText(QStringLiteral("12,50"));
        // A number that fits in a double and is refused all the same, with the message used for
        // malformed text.
        screen->existenciasField()->setText(QStringLiteral("1e308"));
        screen->save();
        QCOMPARE(screen->form()->errorOf(QStringLiteral("precio")),
            QStringLiteral("Ingrese un número válido, con punto decimal"));
        QCOMPARE(screen->form()->errorOf(QStringLiteral("existencias")),
            QStringLiteral("Ingrese un número válido, con punto decimal"));
        screen->precioField()->setText(QStringLiteral("12.50"));
        // An empty stock is accepted: the next save gets past it and stops at the catalogue price.
        screen->existenciasField()->clear();
        screen->precioCatalogoField()->setText(QStringLiteral("-1"));
        screen->save();
        QVERIFY(screen->publicarBox()->isVisibleTo(screen)); // opened to show the message
        QCOMPARE(screen->form()->errorOf(QStringLiteral("precio_catalogo")), QStringLiteral("No puede ser negativo"));
        screen->precioCatalogoField()->clear();
        screen->save();
        QCOMPARE(toastText(screen), QStringLiteral("Seleccione una sucursal"));
        // Also under the choice it names, which takes the keyboard.
        const auto focusedOn = [screen](QWidget *box) {
            // The focus may rest on a child of the box, such as the line edit of an editable one,
            // so an ancestor counts too. There may also be no focus widget at all.
            QWidget *focus = QApplication::focusWidget();
            return focus && (focus == box || box->isAncestorOf(focus));
        };
        QCOMPARE(screen->form()->errorOf(QStringLiteral("sucursal_id")), QStringLiteral("Seleccione una sucursal"));
        // Retried, because the focus may settle only after the event loop has run.
        QTRY_VERIFY(focusedOn(screen->sucursalBox()));
        // With the branch chosen, the same save moves on to the next missing choice, the unit.
        choose(screen->sucursalBox(), 0);
        screen->save();
        QCOMPARE(toastText(screen), QStringLiteral("Seleccione la unidad"));
        QCOMPARE(screen->form()->errorOf(QStringLiteral("unidad_id")), QStringLiteral("Seleccione la unidad"));
        QTRY_VERIFY(focusedOn(screen->unidadBox()));
        QTest::qWait(20);
        QCOMPARE(m_bed->requestsTo("POST", "/api/productos/store"), 0);

        // A refusal keeps the form as it was, ready for another try.
        choose(screen->unidadBox(), 0);
        choose(screen->categoriaBox(), 0);
        // The server's own message becomes the toast, word for word.
        m_bed->reply("POST", "/api/productos/store", 422, j(R"({"message": "El código de barra ya existe."})"));
        screen->save();
        QVERIFY(m_bed->waitForSettled("POST", "/api/productos/store"));
        QTRY_COMPARE(toastText(screen), QStringLiteral("El código de barra ya existe."));
        QCOMPARE(screen->nombreField()->text(), QStringLiteral("Café ☕"));
        QVERIFY(screen->form()->saveAction()->isEnabled());
        QVERIFY(m_moves->moves.isEmpty());
        // The accent and the symbol outside Latin-1 have to survive the trip into the request.
        QVERIFY(partsOf(lastPost(*m_bed)).contains(QStringLiteral("nombre=Café ☕")));
    }

    void thePhotoIsCheckedShownAndSent()
    {
        auto *screen = open(std::nullopt);
        QTRY_COMPARE(screen->sucursalBox()->count(), 2);
        // Queued before the menu is used, because the picker answers from this queue. The content
        // is plain text, so the file is refused and the form stays without a photo.
        m_bed->files->queue(PickedFile { QStringLiteral("/tmp/notas.txt"), QByteArray("no soy una foto") });
        screen->fotoButton()->click();
        QVERIFY(chooseSource(screen->fotoButton(), "file"));
        QTRY_VERIFY(
            toastText(screen).startsWith(QStringLiteral("Error al cargar imagen: El archivo no es una imagen")));
        QCOMPARE(screen->fotoNombre()->text(), QStringLiteral("Sin archivo"));

        // The quotes in the name are there for the check of the upload's file name at the end.
        m_bed->files->queue(PickedFile { QStringLiteral("/tmp/pan \"fresco\".png"), pngBytes() });
        screen->fotoButton()->click();
        QVERIFY(chooseSource(screen->fotoButton(), "file"));
        QTRY_VERIFY(toastText(screen).startsWith(QStringLiteral("Imagen cargada: ")));
        QVERIFY(toastText(screen).endsWith(QStringLiteral(" KB")));
        // The tooltip holds the name without its directory: /tmp/ is gone, the quotes remain.
        QCOMPARE(screen->fotoNombre()->toolTip(), QStringLiteral("pan \"fresco\".png"));
        QCOMPARE(screen->preview()->state(), NetworkImage::State::Loaded);
        // A cancelled pick keeps the photo.
        screen->fotoButton()->click();
        // Nothing is queued this time, which the picker reports as a cancelled choice.
        QVERIFY(chooseSource(screen->fotoButton(), "file"));
        // A cancelled pick changes nothing that could be waited for, so a short fixed wait stands
        // in.
        QTest::qWait(20);
        QCOMPARE(screen->fotoNombre()->toolTip(), QStringLiteral("pan \"fresco\".png"));

        screen->nombreField()->setText(QStringLiteral("Pan"));
        screen->precioField()->setText(QStringLiteral("10"));
        choose(screen->sucursalBox(), 0);
        choose(screen->unidadBox(), 0);
        choose(screen->categoriaBox(), 0);
        m_bed->reply("POST", "/api/productos/store", 201, j(R"({"message": "ok"})"));
        screen->save();
        QVERIFY(m_bed->waitForSettled("POST", "/api/productos/store"));
        const auto request = lastPost(*m_bed);
        // The photo comes after all the plain fields, as the last part.
        QCOMPARE(request.parts.back().name, std::string("foto"));
        // The quote of the name cannot close the header's parameter.
        const std::string filename = request.parts.back().filename;
        QVERIFY(filename.find('"') == std::string::npos);
        QVERIFY(filename.find("fresco") != std::string::npos);
        QCOMPARE(request.parts.back().contentType, std::string("image/png"));
    }

    void thePhotoComesFromAMenuOfThreeSources()
    {
        auto *screen = open(std::nullopt);
        QTRY_COMPARE(screen->sucursalBox()->count(), 2);
        // This machine has only files: the menu is the same, and the camera
        // and the gallery say why nothing opens.
        screen->fotoButton()->click();
        QMenu *menu = openSourceMenu(screen->fotoButton());
        QVERIFY(menu);
        QCOMPARE(sourceTexts(menu), (QStringList { "Galería", "Cámara", "Archivo" }));
        // The menu is still open from the check above, so it is found again without another click.
        QVERIFY(chooseSource(screen->fotoButton(), "camera"));
        QTRY_COMPARE(toastText(screen),
            QStringLiteral("Error al cargar imagen: Este equipo no tiene cámara; elige \"Archivo\"."));
        // The form did ask for the camera, so the refusal is an answer to that request and not a
        // file dialog opened in its place.
        QVERIFY(m_bed->files->requests().last().source == PickSource::Camera);
        screen->fotoButton()->click();
        QVERIFY(chooseSource(screen->fotoButton(), "gallery"));
        QTRY_COMPARE(toastText(screen),
            QStringLiteral("Error al cargar imagen: Este equipo no tiene galería de fotos; elige \"Archivo\"."));
        QCOMPARE(screen->fotoNombre()->text(), QStringLiteral("Sin archivo"));

        // Where there is a camera, its picture is the photo.
        m_bed->files->setOffersAllSources(true);
        m_bed->files->queue(PickedFile { QStringLiteral("/cam/foto.png"), pngBytes() });
        screen->fotoButton()->click();
        QVERIFY(chooseSource(screen->fotoButton(), "camera"));
        QTRY_VERIFY(toastText(screen).startsWith(QStringLiteral("Imagen cargada: ")));
        QVERIFY(m_bed->files->requests().last().source == PickSource::Camera);
        QCOMPARE(screen->fotoNombre()->toolTip(), QStringLiteral("foto.png"));
    }

    void eachTypeShowsItsFields()
    {
        auto *screen = open(std::nullopt);
        QTRY_COMPARE(screen->sucursalBox()->count(), 2);
        FormView *form = screen->form();
        // Waited for, because the company arrives in a reply of its own that may come later than
        // the branches.
        QTRY_VERIFY(rowShown(form, "producible")); // the company is a restaurant
        QVERIFY(!rowShown(form, "proveedor_id")); // no suppliers
        QVERIFY(!rowShown(form, "ingredientes"));
        // A value to follow through the changes below: hiding the row must not lose it.
        screen->existenciasField()->setText(QStringLiteral("8"));
        screen->producibleBox()->setChecked(true);
        screen->setTipo(QStringLiteral("Servicio"));
        // A service has neither unit nor stock, so the rows that depend on them disappear
        // together.
        for (const char *key : { "unidad_id", "existencias", "sin_limite", "producible" })
            QVERIFY2(!rowShown(form, key), key);
        screen->setTipo(QStringLiteral("Estandar"));
        QVERIFY(rowShown(form, "existencias"));
        QCOMPARE(screen->existenciasField()->text(), QStringLiteral("8"));
        screen->sinLimiteBox()->setChecked(true);
        QVERIFY(!rowShown(form, "existencias"));
        QVERIFY(!rowShown(form, "producible"));
        // Unlike the stock of 8, which returns once the limit is back, the tick set earlier is
        // gone.
        QVERIFY(!screen->producibleBox()->isChecked());
        screen->sinLimiteBox()->setChecked(false);
        QVERIFY(rowShown(form, "existencias"));
        QCOMPARE(screen->existenciasField()->text(), QStringLiteral("8"));

        // The recipe: each line offers its own ingredient and the unused ones.
        screen->setTipo(QStringLiteral("Compuesto"));
        QVERIFY(rowShown(form, "ingredientes"));
        choose(screen->sucursalBox(), 0);
        // The first request came from opening the form, the second from choosing the branch. The
        // ingredient lines can be added only once that reply is in.
        QVERIFY(m_bed->waitForSettled("GET", "/api/productos/foraneas", 2));
        screen->agregarIngredienteButton()->click();
        screen->agregarIngredienteButton()->click();
        screen->agregarIngredienteButton()->click();
        // The lookups hold two ingredients, so the third press finds none unused, adds no line and
        // only shows the message.
        QCOMPARE(toastText(screen), QStringLiteral("No hay más ingredientes disponibles"));
        QCOMPARE(screen->receta()->lineCount(), 2);
        screen->receta()->cantidadField(1)->setText(QStringLiteral("3"));
        // setText does not emit textEdited, which Qt reserves for typing, so it is sent by hand to
        // let the editor take the 3.
        emit screen->receta()->cantidadField(1)->textEdited(QStringLiteral("3"));
        // Removing the first line moves the second to index 0, with its ingredient and its
        // quantity: the 3 typed above is shown as 3.0.
        screen->receta()->quitarButton(0)->click();
        QTRY_COMPARE(screen->receta()->lineCount(), 1);
        QCOMPARE(screen->receta()->picker(0)->displayText(), QStringLiteral("Azúcar"));
        QCOMPARE(screen->receta()->cantidadField(0)->text(), QStringLiteral("3.0"));

        // A suggestion adds a row for the attribute of that name.
        screen->atributos()->chips().first()->click();
        // The first suggestion, Color, matches attribute 5 of the lookups by name, so the new row
        // has it selected.
        QTRY_COMPARE(screen->atributos()->rowCount(), 1);
        QCOMPARE(screen->atributos()->picker(0)->displayText(), QStringLiteral("Color"));
    }

    void unreadableLookupsAreToldAndTheFormStays()
    {
        // An object where a list is expected; it replaces the reply from the setup before the form
        // asks for it.
        m_bed->reply("GET", "/api/productos/foraneas", 200, j(R"({"sucursales": {"id": 1}})"));
        auto *screen = open(std::nullopt);
        QTRY_VERIFY(toastText(screen).startsWith(QStringLiteral("Error foráneas: ")));
        QCOMPARE(screen->sucursalBox()->count(), 0);
        QVERIFY(screen->form()->saveAction()->isEnabled());
        // A branch whose ingredients cannot be read keeps what the form held.
        m_bed->reply("GET", "/api/productos/foraneas", 200, j(R"({"ingredientes": "ninguno"})"));
        // Called directly, because the box has no entries to choose from after the unreadable
        // lookups.
        screen->chooseSucursal(QStringLiteral("1"));
        QTRY_VERIFY(toastText(screen).startsWith(QStringLiteral("Error cargando ingredientes: ")));
        // The chosen branch stands even though its ingredients could not be read.
        QCOMPARE(screen->state().sucursalId, std::optional(QStringLiteral("1")));
    }

    void anAttributeCardIsOneLineFrom760()
    {
        // No callbacks are given, since filling the rows and laying out the cards needs none here.
        ProductoAtributosEditor editor(ProductoAtributosEditor::Actions {});
        // Three cases: an id found in the list, which supplies the name; an id missing from it,
        // which falls back on the row's own name; and the same id without a name, which leaves the
        // picker on its hint.
        const QList<producto_form::AtributoRow> rows { { 4, QString(), QStringLiteral("Rojo") },
            { 9, QStringLiteral("Material"), QStringLiteral("Lana") }, { 9, QString(), QString() } };
        // The ids come under either key and as number or text. The second argument, the
        // suggestions, is empty, hence no chips.
        editor.setData(
            j(R"([{"id": 4, "nombre": "Color"}, {"atributo_id": "7", "nombre": "Talla"}, {"id": "x"}])"), {}, rows);
        editor.resize(900, 600);
        editor.show();
        QVERIFY(editor.chips().isEmpty());
        QCOMPARE(editor.rowCount(), 3);
        QCOMPARE(editor.picker(0)->displayText(), QStringLiteral("Color"));
        QVERIFY(!editor.nombreField(0)->isEnabled());
        QCOMPARE(editor.picker(1)->displayText(), QStringLiteral("Material"));
        QVERIFY(editor.picker(2)->showsHint());
        QFrame *card = editor.card(0);
        // The limit applies to the width inside the margins, so they are added to each size. With
        // 12 on both sides, the card would change at 784.
        const QMargins m = card->layout()->contentsMargins();
        card->resize(759 + m.left() + m.right(), 200);
        QVERIFY(!editor.isOneLine(0));
        card->resize(760 + m.left() + m.right(), 200);
        QVERIFY(editor.isOneLine(0));
        // Narrowing the card again has to bring back the stacked layout, so the change works in
        // both directions.
        card->resize(759 + m.left() + m.right(), 200);
        QVERIFY(!editor.isOneLine(0));
    }

private:
    // Opens the form as a copy of the given product id, or blank for nullopt. The pointer returned
    // belongs to m_screen and is valid until cleanup or the next call.
    CrearProductoScreen *open(std::optional<qint64> duplicar)
    {
        auto *screen = new CrearProductoScreen(std::make_shared<ProductosService>(m_bed->client),
            std::make_shared<EmpresaService>(m_bed->client), m_bed->files, duplicar, Navigator(m_moves));
        m_screen.reset(screen);
        screen->resize(1000, 700);
        // Set before the screen is shown, so that a toast raised by the first replies already has
        // its host.
        ToastService::setMessengerHost(screen);
        screen->show();
        return screen;
    }

    std::unique_ptr<Testbed> m_bed;
    // Shared with the screen's navigator, so a test can read the moves it made.
    std::shared_ptr<RecordingNavigation> m_moves;
    // Declared last and so destroyed first, ahead of the testbed, in the same order that cleanup
    // follows.
    std::unique_ptr<QWidget> m_screen;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestCrearProductoScreen)
#include "test_crear_producto_screen.moc"
