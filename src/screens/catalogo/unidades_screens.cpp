/*
 * Builds the description behind the unit list, create, edit and detail screens. On top of the base
 * from catalogo::maestro it adds a path for viewing one unit and fills the detail part: heading,
 * rows, back button and the text for a unit that is not found. The list and the detail read the
 * same record keys but treat a missing symbol differently.
 */
#include "screens/catalogo/unidades_screens.h"

#include "data/json_cast.h"
#include "screens/catalogo/catalogo_maestro.h"
#include "services/unidades_service.h"

ModuleDescription unidadesModulo(std::shared_ptr<UnidadesService> service)
{
    ModuleDescription m = catalogo::maestro(QStringLiteral("unidades"));
    // maestro leaves its fourth path empty, so the view path has to be set here, after the base is
    // made.
    m.paths.viewPrefix = QStringLiteral("/unidades/ver/");
    ModuleTexts &t = m.texts;
    t.listTitle = QStringLiteral("Unidades");
    t.searchHint = QStringLiteral("Buscar unidad...");
    t.totalNoun = QStringLiteral("unidades");
    t.listFailure = QStringLiteral("Error al obtener unidades: ");
    t.addText = QStringLiteral("Agregar Unidad");
    t.confirmText = QStringLiteral("¿Seguro que deseas eliminar esta unidad? Esta acción no se puede deshacer.");
    t.deleted = QStringLiteral("Unidad eliminada");
    t.createTitle = QStringLiteral("Nueva Unidad");
    t.editTitle = QStringLiteral("Editar Unidad");
    t.created = QStringLiteral("Unidad creada");
    t.updated = QStringLiteral("Unidad actualizada");
    t.createFailure = QStringLiteral("Error al crear unidad: ");
    t.updateFailure = QStringLiteral("Error al actualizar unidad: ");
    t.loadFailure = QStringLiteral("Error al cargar unidad: ");
    t.detailTitle = QStringLiteral("Detalle de Unidad");
    t.notFound = QStringLiteral("No se encontró la unidad");

    m.columns = {
        { QStringLiteral("#"), catalogo::texto("id") },
        { QStringLiteral("Nombre"), catalogo::texto("nombre") },
        { QStringLiteral("Símbolo"), catalogo::texto("simbolo") },
    };
    // The card writes the label without its accent, the table's heading with it.
    m.list.cardLines = { { .column = 2, .label = QStringLiteral("Simbolo: "), .value = catalogo::texto("simbolo") } };
    m.fields = {
        catalogo::nombre(),
        { .key = QStringLiteral("simbolo"), .label = QStringLiteral("Símbolo (opcional)") },
    };
    // An empty symbol stays empty; only a missing one reads "-".
    m.detail.heading = [](const Json &r) { return readString(valueAt(r, "nombre")); };
    // A record whose symbol is null gives "-" in this row, but blank text in the table column and
    // on the card, where texto is called without a replacement.
    m.detail.rows = {
        { QStringLiteral("ID:"), catalogo::texto("id", QStringLiteral("-")) },
        { QStringLiteral("Símbolo:"), catalogo::texto("simbolo", QStringLiteral("-")) },
    };
    m.detail.backButton = true;

    // Pages of 25 rows are asked for, with the search text and the page taken from the list's
    // request. Each call holds its own reference to the service.
    m.calls.list = [service](ListRequest r) { return service->listarUnidades(catalogo::pageSize, r.search, r.page); };
    m.calls.read = [service](qint64 id) { return service->obtenerUnidad(id); };
    m.calls.create
        = [service](ModuleValues v) { return service->crearUnidad(v.text("nombre"), v.optional("simbolo")); };
    m.calls.update = [service](qint64 id, ModuleValues v) {
        return service->actualizarUnidad(id, v.text("nombre"), v.optional("simbolo"));
    };
    m.calls.remove = [service](qint64 id) { return service->eliminarUnidad(id); };
    return m;
}
