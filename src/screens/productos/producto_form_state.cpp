/*
 * Holds the rules of a product form apart from its widgets: it reads loosely shaped JSON into
 * lookups, recipe rows and attribute rows, edits those rows by index, and checks the recipe and
 * the photo. The apply functions replace the lookups, and labels and options are worked out from
 * them again at each call. An ingredient goes by two ids, its own and that of the listed record;
 * opcionesCrear offers the first, opcionesEditar the second, and the mapping functions translate.
 * Stored rows and names must be loaded before an ingredient list is applied, since that is when
 * chosen ingredients absent from the list are added.
 */
#include "screens/productos/producto_form_state.h"

#include "core/api_request.h"
#include "data/app_error.h"
#include "data/json_cast.h"

#include <QSet>
#include <algorithm>

namespace producto_form {

namespace {

    // Reads through text so that an id may come as a number or as a string: 7 and "7" both give 7.
    // Null and text that is no whole number give nothing instead of failing.
    std::optional<qint64> wholeOf(const Json &value)
    {
        if (value.is_null())
            return std::nullopt;
        return parseIntText(jsonToText(value));
    }

    // A lookup list of the reply: empty when the key is missing, a failure
    // when it holds anything but a list.
    Json listOf(const Json &reply, const char *key)
    {
        const Json &value = valueAt(reply, key);
        if (value.is_null())
            return Json::array();
        if (!value.is_array())
            throw TypeFailure(
                QStringLiteral("%1: expected a list, got %2").arg(QString::fromLatin1(key), jsonTypeName(value)));
        return value;
    }

    QStringList textsOf(const Json &list)
    {
        QStringList out;
        for (const Json &entry : list)
            out << readString(entry);
        return out;
    }

    // The apply functions call this before touching any member, so a reply of another shape throws
    // with the form unchanged. An empty object passes and reads as empty lists.
    void requireReplyObject(const Json &reply)
    {
        if (!reply.is_object())
            throw TypeFailure(QStringLiteral("expected a Map, got ") + jsonTypeName(reply));
    }

} // namespace

// ---- Readers ----------------------------------------------------------------

std::optional<qint64> disponibleIngredienteId(const Json &entry)
{
    // When "ingrediente_id" is present it decides alone, even if it cannot be read as a whole
    // number. The entry's own "id" is not consulted, because it may be that of another record:
    // {"id": 90, "ingrediente_id": 7} gives 7.
    const Json &own = valueAt(entry, "ingrediente_id");
    if (!own.is_null())
        return wholeOf(own);
    return wholeOf(valueAt(valueAt(entry, "ingrediente"), "id"));
}

std::optional<qint64> ingId(const Json &entry)
{
    // The entry's own "id" comes first here, so {"id": 90, "ingrediente_id": 7} gives 90 where
    // disponibleIngredienteId gives 7. A value that is no whole number falls through to the nested
    // records.
    const Json &first = firstPresent(entry, { "id", "ingrediente_id", "producto_id" });
    if (const auto id = wholeOf(first))
        return id;
    if (const auto id = wholeOf(valueAt(valueAt(entry, "ingrediente"), "id")))
        return id;
    return wholeOf(valueAt(valueAt(entry, "producto"), "id"));
}

QString ingNombre(const Json &entry)
{
    // Only null moves on to the nested records; an empty name counts as an answer and is returned
    // as it is.
    const Json &own = valueAt(entry, "nombre");
    if (!own.is_null())
        return readString(own);
    const Json &ingrediente = valueAt(valueAt(entry, "ingrediente"), "nombre");
    if (!ingrediente.is_null())
        return readString(ingrediente);
    return readString(valueAt(valueAt(entry, "producto"), "nombre"));
}

QString ingUnidad(const Json &entry)
{
    const Json &own = valueAt(entry, "unidad");
    if (!own.is_null())
        return readString(own);
    // The unit's symbol is preferred to its name, and both are looked for only when the entry has
    // no unit of its own.
    const Json &unidades = valueAt(valueAt(entry, "ingrediente"), "unidades");
    const Json &simbolo = valueAt(unidades, "simbolo");
    if (!simbolo.is_null())
        return readString(simbolo);
    return readString(valueAt(unidades, "nombre"));
}

// "Harina" with the unit "kg" reads "Harina | kg", and without a unit just "Harina". A blank name
// shows the id alone: for record 90 of ingredient 7 that is "Ingrediente #7" on the create form
// and "Ingrediente #90" on the edit form. With neither name nor id the blank name is used.
QString labelForIngrediente(const Json &entry, Form form)
{
    std::optional<qint64> id = form == Form::Crear ? disponibleIngredienteId(entry) : std::nullopt;
    if (!id)
        id = ingId(entry);
    const QString nombre = ingNombre(entry);
    if (nombre.trimmed().isEmpty() && id)
        return QStringLiteral("Ingrediente #") + QString::number(*id);
    const QString unidad = ingUnidad(entry);
    return unidad.isEmpty() ? nombre : nombre + QStringLiteral(" | ") + unidad;
}

std::optional<qint64> atributoId(const Json &attribute)
{
    return wholeOf(firstPresent(attribute, { "id", "atributo_id" }));
}

QString atributoNombre(const Json &attribute)
{
    return readString(valueAt(attribute, "nombre"));
}

// ---- A stored product ------------------------------------------------------

std::optional<QString> textOf(const Json &producto, const char *key)
{
    // Null gives no value while an empty string is kept as one, so callers can tell "not set" from
    // "set to nothing".
    const Json &value = valueAt(producto, key);
    return value.is_null() ? std::nullopt : std::optional(readString(value));
}

// The product's own key wins, even when it holds an empty text; after it, the first related record
// with an id. With the key "marca_id" and the record "marca", a product holding only {"marca":
// {"id": 4}} gives "4".
std::optional<QString> referenciaOf(const Json &producto, const char *key, std::initializer_list<const char *> related)
{
    if (auto own = textOf(producto, key))
        return own;
    for (const char *record : related) {
        if (auto id = textOf(valueAt(producto, record), "id"))
            return id;
    }
    return std::nullopt;
}

// The result refers into `reply` or is `reply` itself, so the argument must outlive it; a
// temporary would leave the reference dangling.
const Json &productoOf(const Json &reply)
{
    const Json &producto = valueAt(reply, "producto");
    return producto.is_null() ? reply : producto;
}

RecetaYAtributos recetaYAtributosOf(const Json &reply)
{
    RecetaYAtributos out;
    for (const Json &entry : asDynamicList(valueAt(reply, "ingredientes"))) {
        // An entry whose ids cannot be read still becomes a row, so it stays in the recipe and
        // recetaProblem can point to it by number.
        RecetaRow row;
        row.ingredienteId = wholeOf(valueAt(entry, "ingrediente_id"));
        row.ingredienteSucursalId = wholeOf(valueAt(entry, "ingrediente_sucursal_id"));
        // The quantity may stand in three places, and only null leads on to the next: {"cantidad":
        // null, "pivot": {"cantidad": 2.5}} gives 2.5. One that cannot be read becomes 0, which
        // recetaProblem refuses.
        Json cantidad = valueAt(entry, "cantidad");
        if (cantidad.is_null())
            cantidad = valueAt(valueAt(entry, "pivot"), "cantidad");
        if (cantidad.is_null())
            cantidad = valueAt(entry, "cant");
        row.cantidad = readDouble(cantidad).value_or(0.0);
        Json nombre = valueAt(entry, "nombre");
        if (nombre.is_null())
            nombre = valueAt(valueAt(entry, "ingrediente"), "nombre");
        // Names are kept by ingredient id, apart from the rows, for
        // ensureSelectedIngredientesPresent to label an ingredient the lookups no longer list.
        if (row.ingredienteId && !readString(nombre).isEmpty())
            out.nombres.insert(*row.ingredienteId, readString(nombre));
        out.receta.append(row);
    }
    for (const Json &entry : asDynamicList(valueAt(reply, "atributos"))) {
        out.atributos.append(AtributoRow { wholeOf(valueAt(entry, "atributo_id")), readString(valueAt(entry, "nombre")),
            readString(valueAt(entry, "valor")) });
    }
    return out;
}

// ---- Lookups ----------------------------------------------------------------

std::optional<qint64> ProductoFormState::sucursalNumero() const
{
    // The id is stored as text; one that is no whole number counts as no branch wherever a number
    // is needed.
    return sucursalId ? parseIntText(*sucursalId) : std::nullopt;
}

std::optional<qint64> ProductoFormState::categoriaNumero() const
{
    return categoriaId ? parseIntText(*categoriaId) : std::nullopt;
}

void ProductoFormState::applyForaneas(const Json &reply)
{
    requireReplyObject(reply);
    // Read whole before anything changes: a bad list leaves the form as it was.
    Json next[] = { listOf(reply, "sucursales"), listOf(reply, "categorias"), listOf(reply, "marcas"),
        listOf(reply, "impuestos"), listOf(reply, "unidades"), listOf(reply, "atributos"),
        listOf(reply, "proveedores") };
    // This and the next line can still throw, so they too must come before the first assignment.
    const QStringList nextSugeridos = textsOf(listOf(reply, "atributos_sugeridos"));
    const Json nextIngredientes = listOf(reply, "ingredientes");
    sucursales = std::move(next[0]);
    categorias = std::move(next[1]);
    marcas = std::move(next[2]);
    impuestos = std::move(next[3]);
    unidades = std::move(next[4]);
    atributos = std::move(next[5]);
    proveedores = std::move(next[6]);
    sugeridos = nextSugeridos;
    // Once a branch is chosen the ingredients belong to it, and the general list must not replace
    // them. The other lists are replaced in either case, and a missing key empties its list.
    if (!sucursalId)
        ingredientes = nextIngredientes;
}

void ProductoFormState::applyCategoria(const Json &reply)
{
    requireReplyObject(reply);
    // A reply without "atributos" keeps the current list, while an empty list clears it.
    // Suggestions have no such exception: a missing key leaves none, so those of the previous
    // category do not linger.
    const bool hasAtributos = !valueAt(reply, "atributos").is_null();
    const Json nextAtributos = hasAtributos ? listOf(reply, "atributos") : Json();
    const QStringList nextSugeridos = textsOf(listOf(reply, "atributos_sugeridos"));
    if (hasAtributos)
        atributos = nextAtributos;
    sugeridos = nextSugeridos;
}

// Unlike applyCategoria, this keeps the current suggestions as well when the reply does not
// mention them. Everything that can throw is read before the members change.
void ProductoFormState::applyIngredientesCrear(const Json &reply, bool clearSelection)
{
    requireReplyObject(reply);
    const Json nextIngredientes = listOf(reply, "ingredientes");
    const bool hasAtributos = !valueAt(reply, "atributos").is_null();
    const bool hasSugeridos = !valueAt(reply, "atributos_sugeridos").is_null();
    const Json nextAtributos = hasAtributos ? listOf(reply, "atributos") : Json();
    const QStringList nextSugeridos = hasSugeridos ? textsOf(listOf(reply, "atributos_sugeridos")) : QStringList();
    ingredientes = nextIngredientes;
    if (hasAtributos)
        atributos = nextAtributos;
    if (hasSugeridos)
        sugeridos = nextSugeridos;
    // Either the recipe starts over, or the chosen ingredients missing from the new list are added
    // to it; otherwise opcionesCrear would have no entry for a row's own choice.
    if (clearSelection)
        receta.clear();
    else
        ensureSelectedIngredientesPresent();
}

void ProductoFormState::applyIngredientesEditar(const Json &reply)
{
    requireReplyObject(reply);
    // listOf throws before the assignment takes place, so a bad list leaves the previous
    // ingredients standing.
    ingredientes = listOf(reply, "ingredientes");
    ensureSelectedIngredientesPresent();
}

// True means the branch has a numeric id, and the old ingredients and recipe stay until a new list
// is applied. False means there is no such branch: both are emptied at once, since the recipe's
// choices come from a branch's list.
bool ProductoFormState::elegirSucursal(const std::optional<QString> &id)
{
    sucursalId = id;
    if (sucursalNumero())
        return true;
    ingredientes = Json::array();
    receta.clear();
    return false;
}

// Adds an entry of its own making for each chosen ingredient the list lacks. If a row holds 7 and
// its stored name is "Harina", the entry carries "ingrediente_id" 7 and that name, both on itself
// and on the nested "ingrediente". It has no "id", because no listed record is known for it.
void ProductoFormState::ensureSelectedIngredientesPresent()
{
    QSet<qint64> present;
    for (const Json &entry : ingredientes) {
        if (const auto id = disponibleIngredienteId(entry))
            present.insert(*id);
    }
    bool added = false;
    for (const RecetaRow &row : receta) {
        if (!row.ingredienteId || present.contains(*row.ingredienteId))
            continue;
        const qint64 id = *row.ingredienteId;
        Json ingrediente = Json { { "id", id } };
        Json entry = Json { { "ingrediente_id", id } };
        if (const auto known = nombresIngredientes.find(id); known != nombresIngredientes.end()) {
            ingrediente["nombre"] = toStd(*known);
            entry["nombre"] = toStd(*known);
        } else {
            entry["nombre"] = toStd(QStringLiteral("Ingrediente #") + QString::number(id));
        }
        entry["ingrediente"] = std::move(ingrediente);
        ingredientes.push_back(std::move(entry));
        // Noted at once so that two rows with the same ingredient add a single entry.
        present.insert(id);
        added = true;
    }
    // The backend's order is kept when nothing was added; after an addition the whole list is
    // sorted.
    if (!added)
        return;
    // By character code, not by a language's collation: "Zanahoria" before "ajo".
    auto &list = ingredientes.get_ref<Json::array_t &>();
    // Stable, so entries of equal name keep their relative order. Sorting needs the array inside
    // the Json value, and get_ref throws if the value is no array.
    std::stable_sort(list.begin(), list.end(),
        [](const Json &a, const Json &b) { return ingNombre(a).compare(ingNombre(b), Qt::CaseSensitive) < 0; });
}

QSet<qint64> ProductoFormState::selectedIngredienteIds() const
{
    QSet<qint64> out;
    for (const RecetaRow &row : receta) {
        if (row.ingredienteId)
            out.insert(*row.ingredienteId);
    }
    return out;
}

// Replaces the rows but only adds to the names, so names learnt earlier remain. Run it before
// applying an ingredient list, because the missing entries are worked out from the rows and names
// present at that moment.
void ProductoFormState::loadRecetaYAtributos(const RecetaYAtributos &stored)
{
    receta = stored.receta;
    filasAtributos = stored.atributos;
    for (auto it = stored.nombres.begin(); it != stored.nombres.end(); ++it)
        nombresIngredientes.insert(it.key(), it.value());
}

// ---- Attribute rows ----------------------------------------------------------

void ProductoFormState::agregarAtributo()
{
    filasAtributos.append(AtributoRow {});
}

// An index outside the list is ignored here and in the other row edits, so one left over from a
// removed row changes nothing.
void ProductoFormState::quitarAtributo(int row)
{
    if (row >= 0 && row < filasAtributos.size())
        filasAtributos.removeAt(row);
}

void ProductoFormState::elegirAtributo(int row, std::optional<qint64> id)
{
    if (row < 0 || row >= filasAtributos.size())
        return;
    filasAtributos[row].atributoId = id;
    // These edits let a row point to its attribute by id or by typed name, not both. Choosing an
    // id clears the name; withdrawing the id leaves the name as it is.
    if (id)
        filasAtributos[row].nombre.clear();
}

void ProductoFormState::nombreAtributo(int row, const QString &text)
{
    if (row < 0 || row >= filasAtributos.size())
        return;
    filasAtributos[row].nombre = text;
    // The other half of that rule. Blank text keeps the id, so emptying the name field after a
    // choice does not undo the choice.
    if (!text.trimmed().isEmpty())
        filasAtributos[row].atributoId.reset();
}

void ProductoFormState::valorAtributo(int row, const QString &text)
{
    if (row >= 0 && row < filasAtributos.size())
        filasAtributos[row].valor = text;
}

// Compares trimmed and lower-cased names, so " Color " finds "color". The first match decides,
// even if its id cannot be read and the result is therefore empty.
std::optional<qint64> ProductoFormState::findAtributoIdByName(const QString &nombre) const
{
    const QString wanted = nombre.trimmed().toLower();
    for (const Json &attribute : atributos) {
        if (atributoNombre(attribute).trimmed().toLower() == wanted)
            return atributoId(attribute);
    }
    return std::nullopt;
}

void ProductoFormState::agregarAtributoSugerido(const QString &nombre)
{
    // A suggestion already in the catalogue is stored by id with an empty name, and an unknown one
    // by name with no id. Existing rows are not checked, so asking twice adds two rows.
    const std::optional<qint64> id = findAtributoIdByName(nombre);
    filasAtributos.append(AtributoRow { id, id ? QString() : nombre, QString() });
}

// ---- Recipe rows ----------------------------------------------------------------

std::optional<QString> ProductoFormState::agregarIngrediente()
{
    // Takes the first ingredient no row uses: with 7 and 9 listed and 7 taken, the new row gets 9.
    // The returned text is the reason for a refusal, and no value means the row was added. Its
    // quantity starts at 0, which recetaProblem refuses until the user enters one.
    const QSet<qint64> used = selectedIngredienteIds();
    for (const Json &entry : ingredientes) {
        const auto id = disponibleIngredienteId(entry);
        if (id && !used.contains(*id)) {
            receta.append(RecetaRow { id, 0.0, std::nullopt });
            return std::nullopt;
        }
    }
    return QStringLiteral("No hay más ingredientes disponibles");
}

void ProductoFormState::quitarIngrediente(int row)
{
    if (row >= 0 && row < receta.size())
        receta.removeAt(row);
}

void ProductoFormState::cantidadIngrediente(int row, const QString &text)
{
    // Text that is no number counts as 0 and does not keep the previous quantity, so recetaProblem
    // catches it.
    if (row >= 0 && row < receta.size())
        receta[row].cantidad = parseDoubleText(text).value_or(0.0);
}

QList<IngredienteOpcion> ProductoFormState::opcionesCrear(int row) const
{
    // The row's own choice stays on offer; the ones other rows took do not.
    // (Kept as a flag and a number: GCC 12 warns at -O2 that an optional
    // compared with != may be read uninitialised.)
    const bool hasOwn = row >= 0 && row < receta.size() && receta[row].ingredienteId.has_value();
    const qint64 own = hasOwn ? *receta[row].ingredienteId : 0;
    const QSet<qint64> used = selectedIngredienteIds();
    QList<IngredienteOpcion> out;
    for (const Json &entry : ingredientes) {
        const auto id = disponibleIngredienteId(entry);
        // With 7, 9 and 12 listed and rows holding 7 and 9, the first row is offered 7 and 12.
        // Entries without an ingredient id are left out, since the option's value is that id.
        if (!id || (!(hasOwn && *id == own) && used.contains(*id)))
            continue;
        out.append({ *id, labelForIngrediente(entry, Form::Crear),
            QString::number(*id) + QLatin1Char(' ') + ingNombre(entry) + QLatin1Char(' ') + ingUnidad(entry) });
    }
    return out;
}

void ProductoFormState::elegirIngredienteCrear(int row, qint64 ingredienteId)
{
    if (row >= 0 && row < receta.size())
        receta[row].ingredienteId = ingredienteId;
}

// Goes from ingredient to listed record: with {"id": 90, "ingrediente_id": 7}, 7 gives 90. An
// entry added by ensureSelectedIngredientesPresent has no "id" and gives nothing.
std::optional<qint64> ProductoFormState::ingredienteSucursalIdFromIngredienteId(qint64 ingredienteId) const
{
    for (const Json &entry : ingredientes) {
        if (disponibleIngredienteId(entry) == ingredienteId)
            return wholeOf(valueAt(entry, "id"));
    }
    return std::nullopt;
}

// Takes an id of either kind: with {"id": 90, "ingrediente_id": 7}, both 7 and 90 give 7. Entries
// are tried in list order, and within one the ingredient id is compared before the record's and
// the product's.
std::optional<qint64> ProductoFormState::mapAnyToIngredienteId(qint64 id) const
{
    for (const Json &entry : ingredientes) {
        const auto ingrediente = disponibleIngredienteId(entry);
        if (!ingrediente)
            continue;
        if (*ingrediente == id)
            return id;
        if (wholeOf(valueAt(entry, "id")) == id || wholeOf(valueAt(entry, "producto_id")) == id)
            return ingrediente;
    }
    return std::nullopt;
}

std::optional<qint64> ProductoFormState::ingredienteIdFromSucursalRecord(qint64 recordId) const
{
    for (const Json &entry : ingredientes) {
        // Matches by ingId, the same id opcionesEditar offers as a value. A match without an
        // ingredient id does not end the search, as a later entry may have one.
        if (ingId(entry) != recordId)
            continue;
        if (const auto ingrediente = disponibleIngredienteId(entry))
            return ingrediente;
    }
    return std::nullopt;
}

std::optional<qint64> ProductoFormState::valorEditar(int row) const
{
    if (row < 0 || row >= receta.size())
        return std::nullopt;
    const RecetaRow &r = receta[row];
    // The record stored with the row wins; the lookup by ingredient serves rows that know only the
    // ingredient, such as those agregarIngrediente appends.
    if (r.ingredienteSucursalId)
        return r.ingredienteSucursalId;
    if (r.ingredienteId)
        return ingredienteSucursalIdFromIngredienteId(*r.ingredienteId);
    return std::nullopt;
}

QList<IngredienteOpcion> ProductoFormState::opcionesEditar(int row) const
{
    const std::optional<qint64> selected = valorEditar(row);
    // Holds ingredient ids, not record ids, so that rows known by either kind can be compared. A
    // row with only a record id is translated through the list and ignored when the list does not
    // know it.
    QSet<qint64> used;
    for (const RecetaRow &r : receta) {
        if (r.ingredienteId)
            used.insert(*r.ingredienteId);
        else if (r.ingredienteSucursalId) {
            if (const auto id = ingredienteIdFromSucursalRecord(*r.ingredienteSucursalId))
                used.insert(*id);
        }
    }
    QList<IngredienteOpcion> out;
    for (const Json &entry : ingredientes) {
        const auto own = ingId(entry);
        const auto ingrediente = disponibleIngredienteId(entry);
        if (!own || !ingrediente)
            continue;
        // For records 90, 91 and 92 of ingredients 7, 8 and 9, with rows on 90 and 91, the first
        // row is offered 90 and 92. A row without a value has no exception of its own, because an
        // empty `selected` equals no id.
        if (used.contains(*ingrediente) && own != selected)
            continue;
        out.append({ *own, labelForIngrediente(entry, Form::Editar),
            QStringList { QString::number(*own), QString::number(*ingrediente), ingNombre(entry), ingUnidad(entry) }
                .join(QLatin1Char(' ')) });
    }
    return out;
}

void ProductoFormState::elegirIngredienteEditar(int row, qint64 recordId)
{
    if (row < 0 || row >= receta.size())
        return;
    // Sets the record first and then the ingredient behind it. Both matter: valorEditar shows the
    // record, while recetaProblem and the used-ingredient checks go by the ingredient.
    receta[row].ingredienteSucursalId = recordId;
    for (const Json &entry : ingredientes) {
        if (ingId(entry) != recordId)
            continue;
        if (const auto ingrediente = disponibleIngredienteId(entry))
            receta[row].ingredienteId = ingrediente;
        break;
    }
}

// ---- The photo ----------------------------------------------------------------

QString imagenCargadaText(qsizetype bytes)
{
    // A KB is 1024 bytes here: 153600 bytes read "150.00 KB".
    return QStringLiteral("Imagen cargada: ") + QString::number(double(bytes) / 1024.0, 'f', 2) + QStringLiteral(" KB");
}

std::optional<QString> fotoProblem(const QByteArray &bytes)
{
    // What the backend keeps as a product photo, after the picture was
    // shrunk: a larger file is refused there, and no picture needs more.
    constexpr qsizetype maxBytes = 5 * 1024 * 1024;
    // The format is judged by the leading bytes, so a file's name or declared type cannot make it
    // pass.
    const bool jpeg = bytes.startsWith("\xFF\xD8\xFF");
    const bool png = bytes.startsWith("\x89PNG\r\n\x1A\n");
    const bool gif = bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a");
    // Bytes 4 to 7 of a WebP file hold its size and vary, so the test skips them and looks for
    // "WEBP" at offset 8; that takes at least 12 bytes.
    const bool webp = bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP";
    // The format comes before the size, so an empty file is reported as no image.
    if (!jpeg && !png && !gif && !webp)
        return QStringLiteral("El archivo no es una imagen válida (JPG, PNG, GIF o WEBP).");
    // Exactly 5242880 bytes still pass; one more is refused.
    if (bytes.size() > maxBytes)
        return QStringLiteral("La imagen es demasiado grande (máximo 5 MB).");
    return std::nullopt;
}

// Returns the first problem in row order, counting rows from 1 as the user sees them. An empty
// recipe has no problem, so a caller that needs at least one ingredient must check that itself.
std::optional<QString> recetaProblem(const QList<RecetaRow> &receta)
{
    QSet<qint64> seen;
    for (int i = 0; i < receta.size(); ++i) {
        const RecetaRow &row = receta[i];
        const QString n = QString::number(i + 1);
        if (!row.ingredienteId)
            return QStringLiteral("Seleccione el ingrediente en la fila ") + n;
        // The smallest quantity accepted is 0.01; zero, negative values and smaller fractions are
        // refused.
        if (row.cantidad < 0.01)
            return QStringLiteral("La cantidad debe ser mayor a 0 en la fila ") + n;
        // Compared by ingredient id: rows with 7, 9 and 7 fail at the third.
        if (seen.contains(*row.ingredienteId))
            return QStringLiteral("Hay ingredientes duplicados. Verifique la selección.");
        seen.insert(*row.ingredienteId);
    }
    return std::nullopt;
}

void addRelaciones(MultipartForm &form, const ProductoFormState &state)
{
    // An unset id sends no field at all. The tests differ for ids that are set: a blank brand or
    // an empty supplier is left out too, while a tax id is sent as it stands.
    if (state.marcaId && !state.marcaId->trimmed().isEmpty())
        form.addField(QStringLiteral("marca_id"), *state.marcaId);
    if (state.impuestoId)
        form.addField(QStringLiteral("impuesto_id"), *state.impuestoId);
    if (state.proveedorId && !state.proveedorId->isEmpty())
        form.addField(QStringLiteral("proveedor_id"), *state.proveedorId);
}

void addCatalogoFlags(MultipartForm &form, const ProductoCampos &campos)
{
    // The flags are added whether true or false, so an unticked one is sent as a value instead of
    // being absent.
    form.addBool(QStringLiteral("publicado_catalogo"), campos.publicadoCatalogo);
    form.addBool(QStringLiteral("mostrar_precio_catalogo"), campos.mostrarPrecioCatalogo);
    form.addBool(QStringLiteral("mostrar_stock_catalogo"), campos.mostrarStockCatalogo);
    form.addBool(QStringLiteral("catalogo_destacado"), campos.catalogoDestacado);
}

} // namespace producto_form
