/*
 * Builds the description behind the brand list, create and edit screens. The base from
 * catalogo::maestro brings paths, permissions and list options; what is added here is the wording,
 * three columns, two fields and the calls that pass the form's values to the service by field key.
 */
#include "screens/catalogo/marcas_screens.h"

#include "screens/catalogo/catalogo_maestro.h"
#include "services/marcas_service.h"

ModuleDescription marcasModulo(std::shared_ptr<MarcasService> service)
{
    ModuleDescription m = catalogo::maestro(QStringLiteral("marcas"));
    ModuleTexts &t = m.texts;
    t.listTitle = QStringLiteral("Marcas");
    t.searchHint = QStringLiteral("Buscar marca...");
    t.totalNoun = QStringLiteral("marcas");
    t.listFailure = QStringLiteral("Error al obtener marcas: ");
    t.addText = QStringLiteral("Agregar Marca");
    t.confirmText = QStringLiteral("¿Seguro que deseas eliminar esta marca? Puede estar relacionada a productos.");
    t.deleted = QStringLiteral("Marca eliminada");
    t.createTitle = QStringLiteral("Nueva Marca");
    t.editTitle = QStringLiteral("Editar Marca");
    t.created = QStringLiteral("Marca creada");
    t.updated = QStringLiteral("Marca actualizada");
    t.createFailure = QStringLiteral("Error al crear marca: ");
    t.updateFailure = QStringLiteral("Error al actualizar marca: ");
    t.loadFailure = QStringLiteral("Error al cargar marca: ");

    // A missing, null or empty description reads "-", because the third argument counts empty text
    // as missing. The id and the name have no such replacement and stay blank.
    m.columns = {
        { QStringLiteral("#"), catalogo::texto("id") },
        { QStringLiteral("Nombre"), catalogo::texto("nombre") },
        { QStringLiteral("Descripción"), catalogo::texto("descripcion", QStringLiteral("-"), true) },
    };
    m.fields = {
        catalogo::nombre(),
        { .key = QStringLiteral("descripcion"),
            .label = QStringLiteral("Descripción (opcional)"),
            .kind = ModuleField::Kind::Text },
    };

    // Only the search text and the page number go to this service call; catalogo::pageSize has no
    // part in it.
    m.calls.list = [service](ListRequest r) { return service->listarMarcas(r.search, r.page); };
    m.calls.read = [service](qint64 id) { return service->obtenerMarca(id); };
    m.calls.create
        = [service](ModuleValues v) { return service->crearMarca(v.text("nombre"), v.optional("descripcion")); };
    m.calls.update = [service](qint64 id, ModuleValues v) {
        return service->actualizarMarca(id, v.text("nombre"), v.optional("descripcion"));
    };
    m.calls.remove = [service](qint64 id) { return service->eliminarMarca(id); };
    return m;
}
