#include "screens/catalogo/catalogo_state.h"

#include "data/app_error.h"
#include "data/json_cast.h"

namespace {

CatalogoModulo makeCategorias()
{
    CatalogoModulo m;
    m.listTitle = QStringLiteral("Categorías");
    m.searchHint = QStringLiteral("Buscar categoría...");
    m.searchKey = QStringLiteral("q");
    m.totalNoun = QStringLiteral("categorías");
    m.listFailure = QStringLiteral("Error al obtener categorías: ");
    m.addText = QStringLiteral("Agregar Categoría");
    m.confirmText = QStringLiteral("¿Seguro que deseas eliminar esta categoría? Puede estar relacionada a productos.");
    m.deleted = QStringLiteral("Categoría eliminada");
    m.createTitle = QStringLiteral("Nueva Categoría");
    m.editTitle = QStringLiteral("Editar Categoría");
    m.created = QStringLiteral("Categoría creada");
    m.updated = QStringLiteral("Categoría actualizada");
    m.createFailure = QStringLiteral("Error al crear categoría: ");
    m.updateFailure = QStringLiteral("Error al actualizar categoría: ");
    m.loadFailure = QStringLiteral("Error al cargar categoría: ");
    m.secondLabel = QStringLiteral("Descripción (opcional)");
    m.secondKey = "descripcion";
    m.secondMultiline = true;
    m.catalogFlag = true;
    m.listPath = QStringLiteral("/categorias");
    m.permission = QStringLiteral("categorias");
    return m;
}

CatalogoModulo makeMarcas()
{
    CatalogoModulo m;
    m.listTitle = QStringLiteral("Marcas");
    m.searchHint = QStringLiteral("Buscar marca...");
    m.searchKey = QStringLiteral("busqueda");
    m.totalNoun = QStringLiteral("marcas");
    m.listFailure = QStringLiteral("Error al obtener marcas: ");
    m.addText = QStringLiteral("Agregar Marca");
    m.confirmText = QStringLiteral("¿Seguro que deseas eliminar esta marca? Puede estar relacionada a productos.");
    m.deleted = QStringLiteral("Marca eliminada");
    m.createTitle = QStringLiteral("Nueva Marca");
    m.editTitle = QStringLiteral("Editar Marca");
    m.created = QStringLiteral("Marca creada");
    m.updated = QStringLiteral("Marca actualizada");
    m.createFailure = QStringLiteral("Error al crear marca: ");
    m.updateFailure = QStringLiteral("Error al actualizar marca: ");
    m.loadFailure = QStringLiteral("Error al cargar marca: ");
    m.secondLabel = QStringLiteral("Descripción (opcional)");
    m.secondKey = "descripcion";
    m.secondMultiline = true;
    m.listPath = QStringLiteral("/marcas");
    m.permission = QStringLiteral("marcas");
    return m;
}

CatalogoModulo makeUnidades()
{
    CatalogoModulo m;
    m.listTitle = QStringLiteral("Unidades");
    m.searchHint = QStringLiteral("Buscar unidad...");
    m.searchKey = QStringLiteral("q");
    m.totalNoun = QStringLiteral("unidades");
    m.listFailure = QStringLiteral("Error al obtener unidades: ");
    m.addText = QStringLiteral("Agregar Unidad");
    m.confirmText = QStringLiteral("¿Seguro que deseas eliminar esta unidad? Esta acción no se puede deshacer.");
    m.deleted = QStringLiteral("Unidad eliminada");
    m.createTitle = QStringLiteral("Nueva Unidad");
    m.editTitle = QStringLiteral("Editar Unidad");
    m.created = QStringLiteral("Unidad creada");
    m.updated = QStringLiteral("Unidad actualizada");
    m.createFailure = QStringLiteral("Error al crear unidad: ");
    m.updateFailure = QStringLiteral("Error al actualizar unidad: ");
    m.loadFailure = QStringLiteral("Error al cargar unidad: ");
    m.secondLabel = QStringLiteral("Símbolo (opcional)");
    m.secondKey = "simbolo";
    m.listPath = QStringLiteral("/unidades");
    m.viewPrefix = QStringLiteral("/unidades/ver/");
    m.permission = QStringLiteral("unidades");
    return m;
}

// A paging key: absent (or null) gives the fallback; present, it must be a
// JSON integer.
qint64 pagingValue(const Json &meta, std::string_view key, qint64 fallback)
{
    const Json &value = valueAt(meta, key);
    if (value.is_null())
        return fallback;
    if (!value.is_number_integer())
        throw DataError(QStringLiteral("La paginación de la respuesta no es válida"));
    return value.get<qint64>();
}

} // namespace

const CatalogoModulo &categoriasModulo()
{
    static const CatalogoModulo modulo = makeCategorias();
    return modulo;
}

const CatalogoModulo &marcasModulo()
{
    static const CatalogoModulo modulo = makeMarcas();
    return modulo;
}

const CatalogoModulo &unidadesModulo()
{
    static const CatalogoModulo modulo = makeUnidades();
    return modulo;
}

namespace catalogo {

bool publicadoEnCatalogo(const Json &record)
{
    const Json &flag = valueAt(record, "publicado_catalogo");
    return !(flag.is_boolean() && !flag.get<bool>());
}

std::optional<qint64> idOf(const Json &record)
{
    return readInt(valueAt(record, "id"));
}

Json pagina(const Json &servicePage)
{
    const Json &data = valueAt(servicePage, "data");
    if (!data.is_array())
        throw DataError(QStringLiteral("La respuesta no trae una lista"));
    const Json &meta = valueAt(servicePage, "meta");
    Json paging = Json::object();
    paging["current_page"] = pagingValue(meta, "current_page", 1);
    paging["last_page"] = pagingValue(meta, "last_page", 1);
    paging["total"] = pagingValue(meta, "total", qint64(data.size()));
    Json page = Json::object();
    page["data"] = data;
    page["meta"] = std::move(paging);
    return page;
}

QString searchOf(const Query &query, const QString &key)
{
    for (const QueryParam &param : query) {
        if (param.key == key)
            return param.value.value_or(QString());
    }
    return QString();
}

int pageOf(const Query &query)
{
    const auto page = parseIntText(searchOf(query, QStringLiteral("page")));
    return page && *page > 0 ? int(*page) : 1;
}

std::optional<QString> opcional(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace catalogo

FieldErrors CatalogoFormState::validate() const
{
    FieldErrors errors;
    if (nombre.trimmed().isEmpty())
        errors.append({ QStringLiteral("nombre"), QStringLiteral("Requerido") });
    return errors;
}

CatalogoFormState CatalogoFormState::fromRecord(const Json &record, const CatalogoModulo &modulo)
{
    CatalogoFormState state;
    state.nombre = readString(valueAt(record, "nombre"));
    state.segundo = readString(valueAt(record, modulo.secondKey));
    if (modulo.catalogFlag) {
        state.slug = readString(valueAt(record, "catalogo_slug"));
        state.publicado = catalogo::publicadoEnCatalogo(record);
    }
    return state;
}
