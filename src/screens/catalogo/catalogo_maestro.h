// What the catalog's small master lists (categories, brands, units) hold
// without a widget: each module's texts, paths and permission names, the
// reading of a list page, the catalog flag rule, and the values of the create
// and edit form with their check and the request arguments they give.
#pragma once

#include "core/api_request.h"
#include "data/field_errors.h"
#include "data/json.h"

#include <QString>

#include <optional>

// One master-data module: everything its screens say and where they lead.
struct CatalogoModulo {
    QString listTitle; // "Categorías"
    QString searchHint; // "Buscar categoría..."
    QString searchKey; // the list's query key of the search text
    QString totalNoun; // "categorías", after "Total: N "
    QString listFailure; // "Error al obtener categorías: "
    QString addText; // "Agregar Categoría"
    QString confirmText; // the deletion question
    QString deleted; // "Categoría eliminada"
    QString createTitle, editTitle;
    QString created, updated;
    QString createFailure, updateFailure, loadFailure;
    // The optional second field: its label and the record's key.
    QString secondLabel;
    std::string secondKey;
    bool secondMultiline = false;
    bool catalogFlag = false; // the categories' "Mostrar en catálogo" and slug
    QString listPath; // "/categorias"
    QString viewPrefix; // "/unidades/ver/" or empty: no detail
    QString permission; // "categorias": the names are permission + ".ver" and so on

    QString perm(const char *action) const { return permission + QLatin1Char('.') + QLatin1String(action); }
    QString newPath() const { return listPath + QStringLiteral("/nuevo"); }
    QString editPath(qint64 id) const { return listPath + QStringLiteral("/editar/") + QString::number(id); }
    QString viewPath(qint64 id) const { return viewPrefix + QString::number(id); }
};

const CatalogoModulo &categoriasModulo();
const CatalogoModulo &marcasModulo();
const CatalogoModulo &unidadesModulo();

namespace catalogo {

constexpr int pageSize = 25;

// A category is hidden from the online catalog only when its flag is the
// JSON boolean false; any other value, or none, counts as shown.
bool publicadoEnCatalogo(const Json &record);

// A record's id, when it reads as an integer.
std::optional<qint64> idOf(const Json &record);

// The list page a service gave ({"data", "meta"}) checked and completed:
// "data" must be a list and each paging key present must be a JSON integer
// (DataError otherwise); a missing "current_page" or "last_page" is 1 and a
// missing "total" the number of rows. The paging keys are read in "meta".
Json pagina(const Json &servicePage);

// The search text and the page a list query carries.
QString searchOf(const Query &query, const QString &key);
int pageOf(const Query &query);

// The trimmed text, or none when it is blank.
std::optional<QString> opcional(const QString &text);

} // namespace catalogo

// The values of a create or edit form.
struct CatalogoFormState {
    QString nombre;
    QString segundo; // the description or the symbol
    QString slug;
    bool publicado = true;

    // "Requerido" under "nombre" when the name is blank.
    FieldErrors validate() const;
    QString nombreEnviado() const { return nombre.trimmed(); }
    std::optional<QString> segundoEnviado() const { return catalogo::opcional(segundo); }
    std::optional<QString> slugEnviado() const { return catalogo::opcional(slug); }

    // The fields of a record read for editing: missing or null texts are
    // empty; the flag by the catalog rule.
    static CatalogoFormState fromRecord(const Json &record, const CatalogoModulo &modulo);
};
