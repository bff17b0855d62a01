#include "screens/catalogo/marcas_screens.h"

#include "screens/catalogo/catalogo_columns.h"
#include "services/marcas_service.h"

namespace {

QList<JsonColumn> columnas()
{
    return {
        { QStringLiteral("#"), catalogo_columns::texto("id", QString(), false) },
        { QStringLiteral("Nombre"), catalogo_columns::texto("nombre", QString(), false) },
        { QStringLiteral("Descripción"), catalogo_columns::texto("descripcion", QStringLiteral("-"), true) },
        { QStringLiteral("Acciones"), nullptr },
    };
}

} // namespace

MarcasScreen::MarcasScreen(
    std::shared_ptr<MarcasService> service, const AuthService *session, Navigate go, QWidget *parent)
    : CatalogoListScreen(
        marcasModulo(), columnas(),
        [service](QString busqueda, int page) { return service->listarMarcas(busqueda, page); },
        [service](qint64 id) { return service->eliminarMarca(id); }, session, std::move(go), parent)
{
}

CrearMarcaScreen::CrearMarcaScreen(std::shared_ptr<MarcasService> service, Navigate go, QWidget *parent)
    : CatalogoFormScreen(
        marcasModulo(), nullptr,
        [service](CatalogoFormState v) { return service->crearMarca(v.nombreEnviado(), v.segundoEnviado()); },
        std::move(go), parent)
{
}

EditarMarcaScreen::EditarMarcaScreen(std::shared_ptr<MarcasService> service, qint64 id, Navigate go, QWidget *parent)
    : CatalogoFormScreen(
        marcasModulo(), [service, id] { return service->obtenerMarca(id); },
        [service, id](
            CatalogoFormState v) { return service->actualizarMarca(id, v.nombreEnviado(), v.segundoEnviado()); },
        std::move(go), parent)
{
}
