/*
 * Builds the description from which the category list, create and edit screens are made. It takes
 * the shared base from catalogo::maestro, then sets the texts, columns, card line and form fields,
 * and last binds the calls to the service. A form value travels by its field's key: the create and
 * update calls ask for it by that same string. The column, the card line and the checkbox read the
 * catalog flag through one function, so they agree on a record that lacks it.
 */
#include "screens/catalogo/categorias_screens.h"

#include "screens/catalogo/catalogo_maestro.h"
#include "services/categorias_service.h"

ModuleDescription categoriasModulo(std::shared_ptr<CategoriasService> service)
{
    ModuleDescription m = catalogo::maestro(QStringLiteral("categorias"));
    ModuleTexts &t = m.texts;
    t.listTitle = QStringLiteral("Categorías");
    t.searchHint = QStringLiteral("Buscar categoría...");
    t.totalNoun = QStringLiteral("categorías");
    t.listFailure = QStringLiteral("Error al obtener categorías: ");
    t.addText = QStringLiteral("Agregar Categoría");
    t.confirmText = QStringLiteral("¿Seguro que deseas eliminar esta categoría? Puede estar relacionada a productos.");
    t.deleted = QStringLiteral("Categoría eliminada");
    t.createTitle = QStringLiteral("Nueva Categoría");
    t.editTitle = QStringLiteral("Editar Categoría");
    t.created = QStringLiteral("Categoría creada");
    t.updated = QStringLiteral("Categoría actualizada");
    t.createFailure = QStringLiteral("Error al crear categoría: ");
    t.updateFailure = QStringLiteral("Error al actualizar categoría: ");
    t.loadFailure = QStringLiteral("Error al cargar categoría: ");

    // Positions matter here: maestro titles the card with column 1, hides column 0 on it and lists
    // the widths 60, 220, 240, 140 in order, and the card line below names column 3. Moving a
    // column means changing those numbers too.
    m.columns = {
        { QStringLiteral("#"), catalogo::texto("id") },
        { QStringLiteral("Nombre"), catalogo::texto("nombre") },
        { QStringLiteral("Descripción"), catalogo::texto("descripcion", QStringLiteral("-"), true) },
        { QStringLiteral("Catálogo"),
            [](const Json &r) {
                return catalogo::publicadoEnCatalogo(r) ? QStringLiteral("Visible") : QStringLiteral("Oculta");
            } },
    };
    // On a card the catalog state is a line of its own, without the heading.
    m.list.cardLines = { { .column = 3, .value = [](const Json &r) {
                              return catalogo::publicadoEnCatalogo(r) ? QStringLiteral("Visible en catálogo")
                                                                      : QStringLiteral("Oculta en catálogo");
                          } } };
    m.fields = {
        catalogo::nombre(),
        { .key = QStringLiteral("descripcion"),
            .label = QStringLiteral("Descripción (opcional)"),
            .kind = ModuleField::Kind::Text },
        { .key = QStringLiteral("publicado_catalogo"),
            .kind = ModuleField::Kind::Check,
            .checkText = QStringLiteral("Mostrar en catálogo"),
            .read = [](const Json &r) { return QVariant(catalogo::publicadoEnCatalogo(r)); } },
        { .key = QStringLiteral("catalogo_slug"), .label = QStringLiteral("Slug de catálogo (opcional)") },
    };

    // Each lambda keeps its own copy of the shared_ptr, so the service lives as long as the
    // description does. With a null service the description can still be built, since the pointer
    // is dereferenced only when a call runs.
    m.calls.list = [service](ListRequest r) { return service->listarCategorias(catalogo::pageSize, r.search, r.page); };
    m.calls.read = [service](qint64 id) { return service->obtenerCategoria(id); };
    m.calls.create = [service](ModuleValues v) {
        return service->crearCategoria(
            v.text("nombre"), v.optional("descripcion"), v.flag("publicado_catalogo"), v.optional("catalogo_slug"));
    };
    m.calls.update = [service](qint64 id, ModuleValues v) {
        return service->actualizarCategoria(
            id, v.text("nombre"), v.optional("descripcion"), v.flag("publicado_catalogo"), v.optional("catalogo_slug"));
    };
    m.calls.remove = [service](qint64 id) { return service->eliminarCategoria(id); };
    return m;
}
