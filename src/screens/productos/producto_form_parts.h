// What the product create and edit forms share besides their state: the
// backend loads of the lookups (general, per branch, per category), the
// company's restaurant flag, a stored product with what follows it, and
// picking the photo from the sources the platform offers.
#pragma once

#include "core/file_picker.h"
#include "data/json.h"
#include "screens/productos/producto_form_state.h"
#include "screens/productos/producto_receta_editor.h"
#include "services/image_service.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class EmpresaService;
class FormView;
class NetworkImage;
class QPushButton;
class ProductosService;
class QWidget;

namespace producto_form {

// GET "/productos/foraneas" with the keys given (never fails: an empty
// object when the request failed).
QCoro::Task<Json> cargarLookups(std::shared_ptr<ProductosService> service,
    std::optional<qint64> sucursal = std::nullopt, std::optional<qint64> categoria = std::nullopt);
// Whether the company's activity is "restaurante" (GET "/empresa").
QCoro::Task<bool> cargarRestaurante(std::shared_ptr<EmpresaService> service);

// A stored product to copy, with the lookups of its branch and of its
// category, asked one after the other as the form applies them.
struct ProductoGuardado {
    Json reply; // the whole reply: the product, its recipe and attributes
    std::optional<Json> sucursal; // the branch's lookups, when its id is a whole number
    std::optional<Json> categoria; // the category's lookups; none when they failed
};
// Fails with "Respuesta invalida del servidor" when the reply or its product
// is no object.
QCoro::Task<ProductoGuardado> cargarProductoGuardado(std::shared_ptr<ProductosService> service, qint64 id);

// Picks one picture from that source through the image service (shrunk and
// re-encoded); none when the user cancelled. A source this machine does not
// have (a desktop has no camera and no photo gallery) fails with a sentence
// that says so and points to "Archivo".
QCoro::Task<std::optional<ImageData>> tomarImagen(std::shared_ptr<FilePicker> picker, PickSource source);

// How the menu of picture sources is worded: the product photo's menu with
// its accents ("Galería", "Cámara", "Archivo"), the catalogue pictures' menu
// without them ("Galeria", "Camara", "Archivo").
enum class FuenteTextos { ConAcentos, SinAcentos };
// Asks where a picture comes from: a menu of the three sources under
// `anchor`, whatever this machine has, so that the choice is always the same.
void elegirFuente(QWidget *anchor, FuenteTextos textos, std::function<void(PickSource)> onChosen);

// Lets the user pick the product's photo from the menu of sources under
// `anchor`. A picture that can be sent is handed to `onPicked`
// with the toast "Imagen cargada: … KB"; a failure or a file that is no
// usable picture toasts "Error al cargar imagen: …" and changes nothing; a
// cancelled pick changes nothing. Nothing runs once `owner` is gone.
void elegirFoto(
    QWidget *owner, QWidget *anchor, std::shared_ptr<FilePicker> picker, std::function<void(FotoElegida)> onPicked);

// The photo's preview (120 px, rounded corners) at the start of a row of its
// own; `preview` is set to the image.
QWidget *vistaPrevia(NetworkImage **preview);

// The recipe of a composed product: the heading "Ingredientes", the rows and
// the button "Agregar ingrediente" (which the form connects).
struct SeccionReceta {
    QWidget *box;
    RecetaRowsEditor *editor;
    QPushButton *agregar;
};
SeccionReceta seccionReceta(RecetaRowsEditor::Actions actions);

// The outlined "Volver" beside the form's save button, both centred.
QPushButton *botonVolver(FormView *form);

} // namespace producto_form
