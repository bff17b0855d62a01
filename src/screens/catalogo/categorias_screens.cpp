#include "screens/catalogo/categorias_screens.h"

#include "screens/catalogo/catalogo_columns.h"
#include "services/categorias_service.h"

namespace {

QList<JsonColumn> columnas()
{
    return {
        { QStringLiteral("#"), catalogo_columns::texto("id", QString(), false) },
        { QStringLiteral("Nombre"), catalogo_columns::texto("nombre", QString(), false) },
        { QStringLiteral("Descripción"), catalogo_columns::texto("descripcion", QStringLiteral("-"), true) },
        { QStringLiteral("Catálogo"), catalogo_columns::catalogo },
        { QStringLiteral("Acciones"), nullptr },
    };
}

} // namespace

CategoriasScreen::CategoriasScreen(
    std::shared_ptr<CategoriasService> service, const AuthService *session, Navigate go, QWidget *parent)
    : CatalogoListScreen(
        categoriasModulo(), columnas(),
        [service](QString busqueda, int page) { return service->listarCategorias(catalogo::pageSize, busqueda, page); },
        [service](qint64 id) { return service->eliminarCategoria(id); }, session, std::move(go), parent)
{
}

CrearCategoriaScreen::CrearCategoriaScreen(std::shared_ptr<CategoriasService> service, Navigate go, QWidget *parent)
    : CatalogoFormScreen(
        categoriasModulo(), nullptr,
        [service](CatalogoFormState v) {
            return service->crearCategoria(v.nombreEnviado(), v.segundoEnviado(), v.publicado, v.slugEnviado());
        },
        std::move(go), parent)
{
}

EditarCategoriaScreen::EditarCategoriaScreen(
    std::shared_ptr<CategoriasService> service, qint64 id, Navigate go, QWidget *parent)
    : CatalogoFormScreen(
        categoriasModulo(), [service, id] { return service->obtenerCategoria(id); },
        [service, id](CatalogoFormState v) {
            return service->actualizarCategoria(
                id, v.nombreEnviado(), v.segundoEnviado(), v.publicado, v.slugEnviado());
        },
        std::move(go), parent)
{
}
