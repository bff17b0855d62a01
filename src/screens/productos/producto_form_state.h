// What the product create and edit forms share, without widgets: the lookup
// lists of "/productos/foraneas" and how each reply updates them, the
// restaurant flag, the ingredient option list of the chosen branch (kept
// holding every ingredient the recipe names), the recipe and attribute rows
// with their edits, the readers that take ids, names and units out of
// loosely shaped ingredient entries, the one yes/no reader of the product
// flags, and the values of the form's own fields.
//
// Both forms hold one ProductoFormState each. The create form's recipe rows
// carry the ingredient id only; the edit form's rows carry the id of the
// ingredient's record in the branch too, and the *Editar functions translate
// between the two.
#pragma once

#include "data/json.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class MultipartForm;

namespace producto_form {

// ---- Readers of one loosely shaped entry ----------------------------------

// "ingrediente_id", else the nested "ingrediente"'s "id"; none when missing
// or not a whole number.
std::optional<qint64> disponibleIngredienteId(const Json &entry);
// The entry's own id: the first present of "id", "ingrediente_id" and
// "producto_id"; when that is no whole number (or none is present), the
// nested "ingrediente"'s "id", then the nested "producto"'s.
std::optional<qint64> ingId(const Json &entry);
// "nombre", else the nested "ingrediente"'s, else the nested "producto"'s; "" when none.
QString ingNombre(const Json &entry);
// "unidad", else the nested "ingrediente"."unidades" "simbolo", else its "nombre"; "" when none.
QString ingUnidad(const Json &entry);

// Which form labels an entry: a nameless entry is "Ingrediente #<id>" with
// its ingredient id in the create form and with its own id in the edit form.
enum class Form { Crear, Editar };
QString labelForIngrediente(const Json &entry, Form form);

// An attribute's id: "id", else "atributo_id"; none when no whole number.
std::optional<qint64> atributoId(const Json &attribute);
// An attribute's "nombre" as text, "" when absent.
QString atributoNombre(const Json &attribute);

// ---- Rows ----------------------------------------------------------------

struct RecetaRow {
    std::optional<qint64> ingredienteId;
    double cantidad = 0;
    // Only on rows read from a stored product (and on the edit form's choices).
    std::optional<qint64> ingredienteSucursalId;
    bool operator==(const RecetaRow &) const = default;
};

struct AtributoRow {
    std::optional<qint64> atributoId;
    QString nombre;
    QString valor;
    bool operator==(const AtributoRow &) const = default;
};

// One choice of a recipe row's ingredient picker.
struct IngredienteOpcion {
    qint64 value = 0;
    QString label;
    QString extraSearchText;
};

// The recipe and the attributes of a stored product (GET "/productos/<id>",
// read from the reply's top level): the rows, and the names the recipe gives
// its ingredients.
struct RecetaYAtributos {
    QList<RecetaRow> receta;
    QList<AtributoRow> atributos;
    QMap<qint64, QString> nombres;
};
RecetaYAtributos recetaYAtributosOf(const Json &reply);

// The stored product inside GET "/productos/<id>": its "producto" when that
// is present, else the reply itself.
const Json &productoOf(const Json &reply);

// The stored text of a key of the product; none when absent or null.
std::optional<QString> textOf(const Json &producto, const char *key);
// A reference of the product as text: its own id key, else the "id" of the
// first related record present (the backend sends them as single records,
// under singular or plural keys); none when there is none.
std::optional<QString> referenciaOf(const Json &producto, const char *key, std::initializer_list<const char *> related);

// ---- The shared state ----------------------------------------------------

class ProductoFormState {
public:
    // The lookup lists (each a JSON list of records).
    Json sucursales = Json::array();
    Json categorias = Json::array();
    Json marcas = Json::array();
    Json impuestos = Json::array();
    Json unidades = Json::array();
    Json proveedores = Json::array();
    Json atributos = Json::array();
    QStringList sugeridos;
    // The ingredient option list: the selected branch's ingredients.
    Json ingredientes = Json::array();
    bool restaurante = false;

    // Selected ids as text; none until chosen or loaded.
    std::optional<QString> sucursalId, categoriaId, marcaId, impuestoId, unidadId, proveedorId;

    QList<RecetaRow> receta;
    QList<AtributoRow> filasAtributos;
    // Ingredient id to name, from a stored product's recipe; never emptied.
    QMap<qint64, QString> nombresIngredientes;

    // The selected branch and category as numbers (none when not whole numbers).
    std::optional<qint64> sucursalNumero() const;
    std::optional<qint64> categoriaNumero() const;

    // The create form's first lookups: every list, the suggestions, and the
    // ingredient list only while no branch is selected. Raises a data
    // failure when the reply is no object or a list key holds no list.
    void applyForaneas(const Json &reply);
    // A category's lookups: attributes when the reply has them; suggestions
    // always (empty without them). Raises like applyForaneas.
    void applyCategoria(const Json &reply);
    // A branch's lookups. Create form: the option list, the attributes and the
    // suggestions when present, the recipe emptied when `clearSelection`, else
    // the recipe's ingredients kept in the list. Edit form: the option list
    // only, then the recipe's ingredients kept in it.
    void applyIngredientesCrear(const Json &reply, bool clearSelection);
    void applyIngredientesEditar(const Json &reply);
    // The branch chosen: selected; without a whole-number id the option list
    // and the recipe are emptied at once. True when its ingredients must load.
    bool elegirSucursal(const std::optional<QString> &id);
    // Adds to the option list every ingredient a recipe row names that the
    // list lacks (named from nombresIngredientes, else "Ingrediente #<id>"),
    // then sorts the list by name in character-code order when it added any.
    void ensureSelectedIngredientesPresent();
    QSet<qint64> selectedIngredienteIds() const;
    // Puts a stored product's recipe and attributes into the form.
    void loadRecetaYAtributos(const RecetaYAtributos &stored);

    // Attribute rows, as the attribute editor reports its actions.
    void agregarAtributo();
    void quitarAtributo(int row);
    void elegirAtributo(int row, std::optional<qint64> id);
    void nombreAtributo(int row, const QString &text);
    void valorAtributo(int row, const QString &text);
    void agregarAtributoSugerido(const QString &nombre);
    std::optional<qint64> findAtributoIdByName(const QString &nombre) const;

    // Recipe rows. agregarIngrediente gives the message to show when no
    // ingredient is left ("No hay más ingredientes disponibles").
    std::optional<QString> agregarIngrediente();
    void quitarIngrediente(int row);
    // The quantity as typed: parsed as a decimal number, 0 when it does not parse.
    void cantidadIngrediente(int row, const QString &text);

    // The create form's picker of a row: every entry with an ingredient id
    // that is this row's own or used by no row, valued by that ingredient id.
    QList<IngredienteOpcion> opcionesCrear(int row) const;
    void elegirIngredienteCrear(int row, qint64 ingredienteId);

    // The edit form's picker of a row, valued by the branch record's id.
    std::optional<qint64> ingredienteSucursalIdFromIngredienteId(qint64 ingredienteId) const;
    std::optional<qint64> mapAnyToIngredienteId(qint64 id) const;
    std::optional<qint64> ingredienteIdFromSucursalRecord(qint64 recordId) const;
    std::optional<qint64> valorEditar(int row) const;
    QList<IngredienteOpcion> opcionesEditar(int row) const;
    void elegirIngredienteEditar(int row, qint64 recordId);
};

// ---- The form's own fields -------------------------------------------------

// A photo chosen for upload.
struct FotoElegida {
    QString nombre;
    QByteArray bytes;
    QByteArray contentType;
};

struct ProductoCampos {
    QString nombre, descripcion, codigoBarra, precioCompra, precio, precioMayorista, existencias, comision,
        catalogoSlug, descripcionCatalogo, precioCatalogo;
    QString tipo = QStringLiteral("Estandar");
    bool acumulaPuntos = false;
    bool sinLimite = false;
    bool producible = false;
    bool publicadoCatalogo = false;
    bool mostrarPrecioCatalogo = true;
    bool mostrarStockCatalogo = false;
    bool catalogoDestacado = false;
    std::optional<FotoElegida> foto;

    bool servicio() const { return tipo == QLatin1String("Servicio"); }
    bool compuesto() const { return tipo == QLatin1String("Compuesto"); }
};

// The photo toast: "Imagen cargada: " + the size in KB with two decimals + " KB".
QString imagenCargadaText(qsizetype bytes);
// Why picked bytes cannot be a product's photo (not a JPEG, PNG, GIF or
// WebP picture, or larger than the upload allows); none when they can.
std::optional<QString> fotoProblem(const QByteArray &bytes);

// What is wrong with a recipe's rows, the first problem found: a row without
// its ingredient, a quantity below 0.01, an ingredient twice; none when the
// rows can be sent.
std::optional<QString> recetaProblem(const QList<RecetaRow> &receta);

// The fields a product's create and edit requests send alike, in their
// order: the brand, tax and supplier chosen (each left out when none), and
// the four catalogue switches.
void addRelaciones(MultipartForm &form, const ProductoFormState &state);
void addCatalogoFlags(MultipartForm &form, const ProductoCampos &campos);

} // namespace producto_form
