#include "screens/productos/producto_form_parts.h"

#include "core/guarded_launch.h"
#include "data/app_error.h"
#include "screens/productos/crear_producto_rules.h"
#include "screens/productos/productos_state.h"
#include "services/empresa_service.h"
#include "services/image_service.h"
#include "services/productos_service.h"
#include "ui/frames/failure_report.h"
#include "ui/material_icons.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace producto_form {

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

QCoro::Task<ProductoGuardado> cargarProductoGuardado(std::shared_ptr<ProductosService> service, qint64 id)
{
    ProductoGuardado out;
    out.reply = co_await service->obtenerProducto(id);
    if (!out.reply.is_object() || !productoOf(out.reply).is_object())
        throw PlainError(QStringLiteral("Respuesta invalida del servidor"));
    // The branch and category the copy will hold, read as the form reads them.
    ProductoCampos campos;
    ProductoFormState state;
    crear_producto::fillFromDuplicate(productoOf(out.reply), campos, state);
    if (const auto sucursal = state.sucursalNumero())
        out.sucursal = co_await service->obtenerTablasForaneas(sucursal, std::nullopt);
    out.categoria = co_await service->obtenerTablasForaneas(state.sucursalNumero(), state.categoriaNumero());
    co_return out;
}

namespace {

    QCoro::Task<std::optional<ImageData>> pick(std::shared_ptr<FilePicker> picker, PickSource source)
    {
        ImageService images(picker);
        switch (source) {
        case PickSource::Gallery:
            co_return co_await images.pickImageFromGallery();
        case PickSource::Camera:
            co_return co_await images.pickImageFromCamera();
        case PickSource::File:
            break;
        }
        co_return co_await images.pickImageFromFile();
    }

    void pickFrom(QWidget *owner, std::shared_ptr<FilePicker> picker, PickSource source,
        std::function<void(FotoElegida)> onPicked)
    {
        launchGuarded(owner, pick(std::move(picker), source),
            [owner, onPicked = std::move(onPicked)](Outcome<std::optional<ImageData>> outcome) {
                if (!outcome.ok())
                    return failure_report::toastPrefixed(
                        owner, QStringLiteral("Error al cargar imagen: "), outcome.error());
                if (!outcome.get())
                    return;
                const ImageData &image = *outcome.get();
                if (const auto problem = fotoProblem(image.bytes))
                    return ToastService::show(
                        owner, QStringLiteral("Error al cargar imagen: ") + *problem, ToastKind::Error);
                onPicked(FotoElegida { image.fileName, image.bytes, image.contentType });
                ToastService::show(owner, imagenCargadaText(image.bytes.size()), ToastKind::Success);
            });
    }

} // namespace

void elegirFoto(
    QWidget *owner, QWidget *anchor, std::shared_ptr<FilePicker> picker, std::function<void(FotoElegida)> onPicked)
{
    const struct {
        PickSource source;
        const char *text;
        const char *icon;
    } sources[] = { { PickSource::Gallery, "Galería", "image" }, { PickSource::Camera, "Cámara", "image" },
        { PickSource::File, "Archivo", "description" } };
    int offered = 0;
    for (const auto &s : sources)
        offered += picker->offers(s.source) ? 1 : 0;
    if (offered <= 1)
        return pickFrom(owner, picker, PickSource::File, std::move(onPicked));
    auto *menu = new QMenu(anchor);
    menu->setObjectName(QStringLiteral("fotoMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const auto &s : sources) {
        if (!picker->offers(s.source))
            continue;
        QAction *action
            = menu->addAction(material_icons::themedIcon(QString::fromLatin1(s.icon)), QString::fromUtf8(s.text));
        const PickSource source = s.source;
        QObject::connect(action, &QAction::triggered, owner,
            [owner, picker, onPicked, source] { pickFrom(owner, picker, source, onPicked); });
    }
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

} // namespace producto_form
