/*
 * Loads what a product form needs and builds some of the widgets it is assembled from. The loads
 * are coroutines that wait on the services one request at a time and hand back the result or
 * throw. A photo travels from elegirFoto to the menu of sources, from the chosen source to
 * tomarImagen, and through fotoProblem before the caller receives it. Nothing is kept between
 * calls: what must outlive one is held by shared pointers, captured callbacks or parent widgets.
 */
#include "screens/productos/producto_form_parts.h"

#include "core/guarded_launch.h"
#include "data/app_error.h"
#include "screens/productos/crear_producto_rules.h"
#include "screens/productos/productos_state.h"
#include "services/empresa_service.h"
#include "services/image_loader.h"
#include "services/image_service.h"
#include "services/productos_service.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/form_view.h"
#include "ui/material_icons.h"
#include "ui/network_image.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace producto_form {

namespace {

    // A source this machine lacks, told in the sentence alone.
    class FuenteAusente : public AppError {
    public:
        using AppError::AppError;
        QString printed() const override { return m_message; }
    };

} // namespace

// The service is taken by value so that the coroutine's frame keeps it alive while the request is
// pending; a reference could dangle once the caller had returned.
QCoro::Task<Json> cargarLookups(
    std::shared_ptr<ProductosService> service, std::optional<qint64> sucursal, std::optional<qint64> categoria)
{
    co_return co_await service->obtenerTablasForaneas(sucursal, categoria);
}

QCoro::Task<bool> cargarRestaurante(std::shared_ptr<EmpresaService> service)
{
    const Json reply = co_await service->obtenerEmpresa();
    co_return productos::isRestaurante(reply);
}

// The requests run strictly in sequence because the product's own branch and category ids decide
// what the following ones ask for.
QCoro::Task<ProductoGuardado> cargarProductoGuardado(std::shared_ptr<ProductosService> service, qint64 id)
{
    ProductoGuardado out;
    out.reply = co_await service->obtenerProducto(id);
    // productoOf falls back to the reply itself, so a bare product object passes as well; a list,
    // or a "producto" that holds a number, stops here before any id is read.
    if (!out.reply.is_object() || !productoOf(out.reply).is_object())
        throw PlainError(QStringLiteral("Respuesta invalida del servidor"));
    // The branch and category the copy will hold, read as the form reads them.
    ProductoCampos campos;
    ProductoFormState state;
    // Both targets are scratch copies: only the two ids in `state` are used below, and nothing of
    // them reaches the caller.
    crear_producto::fillFromDuplicate(productoOf(out.reply), campos, state);
    if (const auto sucursal = state.sucursalNumero())
        out.sucursal = co_await service->obtenerTablasForaneas(sucursal, std::nullopt);
    // Sent whatever the ids are: with neither of them it is the same request as cargarLookups with
    // its defaults.
    out.categoria = co_await service->obtenerTablasForaneas(state.sucursalNumero(), state.categoriaNumero());
    co_return out;
}

QCoro::Task<std::optional<ImageData>> tomarImagen(std::shared_ptr<FilePicker> picker, PickSource source)
{
    // The pointer is not moved in, because `picker` is asked again after the wait.
    ImageService images(picker);
    std::optional<ImageData> image;
    switch (source) {
    case PickSource::Gallery:
        image = co_await images.pickImageFromGallery();
        break;
    case PickSource::Camera:
        image = co_await images.pickImageFromCamera();
        break;
    case PickSource::File:
        image = co_await images.pickImageFromFile();
        break;
    }
    // Without the source the pick ends with nothing, which would read as a
    // cancel: the user must learn why nothing opened.
    if (!image && !picker->offers(source))
        throw FuenteAusente(source == PickSource::Camera
                ? QStringLiteral("Este equipo no tiene cámara; elige \"Archivo\".")
                : QStringLiteral("Este equipo no tiene galería de fotos; elige \"Archivo\"."));
    co_return image;
}

namespace {

    // Judges the outcome in a fixed order: failure, cancel, unusable picture, success. Only the
    // last one reaches `onPicked`, so the earlier exits leave the form's current photo alone.
    void pickFrom(QWidget *owner, std::shared_ptr<FilePicker> picker, PickSource source,
        std::function<void(FotoElegida)> onPicked)
    {
        launchGuarded(owner, tomarImagen(std::move(picker), source),
            [owner, onPicked = std::move(onPicked)](Outcome<std::optional<ImageData>> outcome) {
                if (!outcome.ok())
                    return failure_report::toastPrefixed(
                        owner, QStringLiteral("Error al cargar imagen: "), outcome.error());
                if (!outcome.get())
                    return;
                const ImageData &image = *outcome.get();
                // The bytes tested are the very ones put into FotoElegida, so the size limit
                // applies to the processed picture and not to the file the user chose.
                if (const auto problem = fotoProblem(image.bytes))
                    return ToastService::show(
                        owner, QStringLiteral("Error al cargar imagen: ") + *problem, ToastKind::Error);
                // The form takes the picture before the toast appears, so it already holds the
                // photo when the user is told.
                onPicked(FotoElegida { image.fileName, image.bytes, image.contentType });
                ToastService::show(owner, imagenCargadaText(image.bytes.size()), ToastKind::Success);
            });
    }

} // namespace

void elegirFuente(QWidget *anchor, FuenteTextos textos, std::function<void(PickSource)> onChosen)
{
    const bool acentos = textos == FuenteTextos::ConAcentos;
    const struct {
        PickSource source;
        QString text;
        const char *icon;
        const char *name;
    } sources[] = {
        { PickSource::Gallery, acentos ? QStringLiteral("Galería") : QStringLiteral("Galeria"), "photo_library",
            "gallery" },
        { PickSource::Camera, acentos ? QStringLiteral("Cámara") : QStringLiteral("Camara"), "photo_camera", "camera" },
        { PickSource::File, QStringLiteral("Archivo"), "folder", "file" },
    };
    // Allocated on the heap because popup() returns at once while the menu is still open. It
    // deletes itself on closing, and its parent `anchor` deletes it if that goes first.
    auto *menu = new QMenu(anchor);
    menu->setObjectName(QStringLiteral("fuenteMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const auto &s : sources) {
        QAction *action = menu->addAction(material_icons::themedIcon(QString::fromLatin1(s.icon)), s.text);
        action->setObjectName(QString::fromLatin1(s.name));
        // Copied out because `s` refers into the local array, which no longer exists when the
        // action fires.
        const PickSource source = s.source;
        QObject::connect(action, &QAction::triggered, anchor, [onChosen, source] { onChosen(source); });
    }
    // Closed however the action was triggered, so that a later menu is the only one.
    QObject::connect(menu, &QMenu::triggered, menu, &QMenu::close);
    // The point is the anchor's lower left corner: for a button 32 px high, (0, 32) turned into
    // screen coordinates. The choice arrives later through `onChosen`.
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

void elegirFoto(
    QWidget *owner, QWidget *anchor, std::shared_ptr<FilePicker> picker, std::function<void(FotoElegida)> onPicked)
{
    // The menu hangs on `anchor`, which need not be `owner`; if `owner` is destroyed while the
    // menu is open, the guard turns null and the choice is dropped.
    QPointer<QWidget> guard(owner);
    elegirFuente(anchor, FuenteTextos::ConAcentos, [guard, picker, onPicked = std::move(onPicked)](PickSource source) {
        if (guard)
            pickFrom(guard, picker, source, onPicked);
    });
}

// The returned box has no parent yet, so the caller must place it in a layout or delete it. The
// image becomes the box's child through the row, and the pointer written to `preview` is valid
// only as long as the box lives.
QWidget *vistaPrevia(NetworkImage **preview)
{
    auto *image = new NetworkImage(ImageLoader());
    image->setObjectName(QStringLiteral("fotoPreview"));
    image->setFixedBox(QSize(120, 120));
    image->setCornerRadius(8);
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(image);
    // The stretch takes the spare width and so keeps the image at the start of the row.
    row->addStretch(1);
    *preview = image;
    return box;
}

// The box owns the editor and the button through its layout; the other two pointers are there for
// access and must not be used after the box is gone.
SeccionReceta seccionReceta(RecetaRowsEditor::Actions actions)
{
    SeccionReceta out;
    out.box = new QWidget;
    auto *column = new QVBoxLayout(out.box);
    column->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(QStringLiteral("Ingredientes"));
    style_roles::apply(title, StyleRole::Strong, QStringLiteral("font-weight: bold;"));
    column->addWidget(title);
    out.editor = new RecetaRowsEditor(std::move(actions));
    column->addWidget(out.editor);
    out.agregar
        = new QPushButton(material_icons::themedIcon(QStringLiteral("add")), QStringLiteral("Agregar ingrediente"));
    out.agregar->setObjectName(QStringLiteral("agregarIngrediente"));
    style_roles::apply(out.agregar, StyleRole::OutlineButton);
    column->addWidget(out.agregar, 0, Qt::AlignLeft);
    return out;
}

QPushButton *botonVolver(FormView *form)
{
    auto *volver = new QPushButton(QStringLiteral("Volver"));
    volver->setObjectName(QStringLiteral("volver"));
    style_roles::apply(volver, StyleRole::OutlineButton);
    form->addButton(volver);
    // Applies to the form's whole row of buttons, not to this one alone.
    form->setButtonsCentred(true);
    return volver;
}

} // namespace producto_form
