#include "screens/catalogo/catalogo_maestro.h"

#include "data/app_error.h"
#include "data/json_cast.h"

namespace {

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

namespace catalogo {

bool publicadoEnCatalogo(const Json &record)
{
    const Json &flag = valueAt(record, "publicado_catalogo");
    return !(flag.is_boolean() && !flag.get<bool>());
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

std::function<QString(const Json &)> texto(std::string key, QString missing, bool emptyIsMissing)
{
    return [key = std::move(key), missing = std::move(missing), emptyIsMissing](const Json &record) {
        const Json &value = valueAt(record, key);
        if (value.is_null())
            return missing;
        const QString text = readString(value);
        return emptyIsMissing && text.isEmpty() ? missing : text;
    };
}

ModuleField nombre()
{
    return { .key = QStringLiteral("nombre"),
        .label = QStringLiteral("Nombre"),
        .checks = { validators::required(QStringLiteral("Requerido")) } };
}

ModuleDescription maestro(const QString &name)
{
    ModuleDescription m;
    m.name = name;
    const QString base = QLatin1Char('/') + name;
    m.paths = { base, base + QStringLiteral("/nuevo"), base + QStringLiteral("/editar/"), QString() };
    m.permissions = ModulePermissions::of(name);
    m.replaces = true;
    m.list.search = PagedListView::SearchTrigger::EachChange;
    m.list.form = pagina;
    // A card is titled by the name and shows no id; the id narrow, the texts
    // wide enough for a name, and the actions still in sight at 800 px.
    m.list.cardTitle = 1;
    m.list.cardHidden = { 0 };
    m.list.widths = { 60, 220, 240, 140 };
    // The heading row in the brand's indigo, the total and pager on a bar of
    // the secondary colour; the cards (with "Ver" and "Eliminar" outlined and
    // "Editar" filled) show the page loaded without either, and an empty page
    // says nothing.
    m.list.headerTint = PagedListView::Options::Tint::Brand;
    m.list.footerTint = PagedListView::Options::Tint::Secondary;
    m.list.footerOnCards = false;
    m.list.cardButtons = true;
    m.list.tableWhenEmpty = true;
    m.texts.emptyText = QString();
    return m;
}

} // namespace catalogo
