/*
 * Turns a stored product's JSON into the edit form's values, checks them and writes them back as a
 * multipart form, without touching a widget. cargar fills the plain fields and the shared
 * ProductoFormState, which holds the chosen ids, the recipe and the attributes. Before a save,
 * saveProblem has to run ahead of formulario, because it may rewrite recipe ids in that state
 * which formulario then resolves to the branch's records. Field checks, attributes and photo reuse
 * the creation form's rules. The remaining functions find a branch's stock and name, and the
 * address, id and label of each catalogue picture.
 */
#include "screens/productos/editar_producto_rules.h"

#include "data/app_error.h"
#include "data/json_cast.h"
#include "data/number_text.h"
#include "data/yes_no.h"
#include "screens/productos/crear_producto_rules.h"
#include "screens/productos/productos_state.h"
#include "services/image_loader.h"
#include "services/ingredientes_service.h"
#include "services/stored_file_address.h"

#include <QSet>

#include <cmath>

using namespace producto_form;

namespace editar_producto {

namespace {

    // An id of spaces counts as none, just like a missing one.
    bool blank(const std::optional<QString> &id)
    {
        return !id || id->trimmed().isEmpty();
    }

    QString rowKey(const char *list, int index, const char *field)
    {
        return MultipartForm::indexedKey(QString::fromLatin1(list), index, QString::fromLatin1(field));
    }

    // Whatever is not a list, null included, becomes an empty one, so callers can rely on getting
    // an array.
    Json listOrEmpty(const Json &value)
    {
        return value.is_array() ? value : Json::array();
    }

    // The product reply's product: its "producto" when it has one, else itself.
    const Json &productoChecked(const Json &reply)
    {
        // Checked twice: the reply itself may be no object, and so may the product found in it.
        // The reply must outlive the reference returned.
        if (!reply.is_object())
            throw PlainError(QStringLiteral("Respuesta invalida del servidor"));
        const Json &producto = productoOf(reply);
        if (!producto.is_object())
            throw PlainError(QStringLiteral("Respuesta invalida del servidor"));
        return producto;
    }

    // Overwrites all six ids. referenciasOf and cargar share it, so both read the same branch and
    // category from a reply.
    void fillReferencias(const Json &producto, ProductoFormState &state)
    {
        state.sucursalId = referenciaOf(producto, "sucursal_id", { "sucursal", "sucursales" });
        state.categoriaId = referenciaOf(producto, "categoria_id", { "categoria", "categorias" });
        state.marcaId = referenciaOf(producto, "marca_id", { "marca", "marcas" });
        state.impuestoId = referenciaOf(producto, "impuesto_id", { "impuesto", "impuestos" });
        state.unidadId = referenciaOf(producto, "unidad_id", { "unidad", "unidades" });
        state.proveedorId = referenciaOf(producto, "proveedor_id", { "proveedor" });
    }

    QString text(const Json &producto, const char *key)
    {
        return textOf(producto, key).value_or(QString());
    }

} // namespace

// Works on a throwaway state, so the branch and category can be learned without changing the
// form's own.
Referencias referenciasOf(const Json &reply)
{
    ProductoFormState state;
    fillReferencias(productoChecked(reply), state);
    return { state.sucursalNumero(), state.categoriaNumero() };
}

// The product is checked before the state is touched, so an invalid reply throws and leaves the
// state as it was. The order below matters: lookups, fields, ids, and then the stock, which needs
// both the fields and the branch.
Cargado cargar(const Json &lookups, const Json &reply, const Json &empresa, ProductoFormState &state)
{
    const Json &producto = productoChecked(reply);
    Cargado out;
    // Read from the reply itself, beside the product and not inside it.
    out.stocks = listOrEmpty(valueAt(reply, "stocks_por_sucursal"));
    const Json &imagenes = valueAt(producto, "catalogo_imagenes");
    // The list may come under either spelling; the second is read only when the first is null.
    out.imagenes = listOrEmpty(imagenes.is_null() ? valueAt(producto, "catalogoImagenes") : imagenes);

    // The lookups before any branch is selected: the general ingredient list
    // serves until the branch's own arrives.
    state.sucursalId.reset();
    state.applyForaneas(lookups.is_object() ? lookups : Json::object());

    ProductoCampos &c = out.campos;
    c.nombre = text(producto, "nombre");
    c.descripcion = text(producto, "descripcion");
    c.catalogoSlug = text(producto, "catalogo_slug");
    c.descripcionCatalogo = text(producto, "descripcion_catalogo");
    c.precioCatalogo = text(producto, "precio_catalogo");
    c.codigoBarra = text(producto, "codigo_barra");
    c.precioCompra = text(producto, "precio_compra");
    c.precio = text(producto, "precio");
    // Falls back to the retail price read just above: "12.50" with no wholesale price stored loads
    // as "12.50" in both fields.
    c.precioMayorista = textOf(producto, "precio_mayorista").value_or(c.precio);
    c.comision = text(producto, "comision");
    c.tipo = textOf(producto, "tipo").value_or(QStringLiteral("Estandar"));
    // Every yes/no value through the one lenient reader: a stored 1, 1.0 or "1"
    // must not load as off and be saved back as "0".
    c.acumulaPuntos = isYes(valueAt(producto, "acumula_puntos"));
    c.publicadoCatalogo = isYes(valueAt(producto, "publicado_catalogo"));
    c.mostrarPrecioCatalogo = isYes(valueAt(producto, "mostrar_precio_catalogo"), true);
    c.mostrarStockCatalogo = isYes(valueAt(producto, "mostrar_stock_catalogo"));
    c.catalogoDestacado = isYes(valueAt(producto, "catalogo_destacado"));
    // After applyForaneas, which needed the branch unset, and before stockCampo, which looks the
    // stock up by branch.
    fillReferencias(producto, state);

    const Json &existencias = valueAt(producto, "existencias");
    // A stored stock of -1 means no limit. It is recognised as the text "-1" and as a number, so
    // -1.0 counts too.
    const bool marcaSinLimite = readString(existencias) == QLatin1String("-1")
        || (existencias.is_number() && existencias.get<double>() == -1.0);
    // Any one of the three signs is enough. producible is read afterwards because it gives way to
    // it: a product stored as producible with a stock of -1 loads as unlimited and not producible.
    c.sinLimite = isYes(valueAt(producto, "sin_limite")) || marcaSinLimite || c.servicio();
    c.producible = isYes(valueAt(producto, "producible")) && !c.sinLimite;
    state.restaurante = productos::isRestaurante(empresa);
    c.existencias = stockCampo(c, out.stocks, state.sucursalId);

    state.loadRecetaYAtributos(recetaYAtributosOf(reply));
    out.fotoGuardada = textOf(producto, "foto").value_or(text(producto, "imagen"));
    return out;
}

// Ids are compared as text and the first entry for the branch wins. No branch chosen, a branch
// without an entry and an unreadable stock all give 0.
double stockSucursal(const Json &stocks, const std::optional<QString> &sucursalId)
{
    if (blank(sucursalId))
        return 0;
    for (const Json &entry : asDynamicList(stocks)) {
        if (readString(valueAt(entry, "sucursal_id")) == sucursalId->trimmed())
            return readDouble(valueAt(entry, "existencias")).value_or(0.0);
    }
    return 0;
}

// Whole amounts lose their decimals and others get two: 12.0 gives "12" and 2.5 gives "2.50". The
// finite and 1e15 tests keep the cast to qint64 within its range.
QString stockText(double stock)
{
    if (std::isfinite(stock) && stock == std::trunc(stock) && std::abs(stock) < 1e15)
        return QString::number(static_cast<qint64>(stock));
    return QString::number(stock, 'f', 2);
}

// An empty text means that stock does not apply, while a branch without an entry shows "0".
QString stockCampo(const ProductoCampos &campos, const Json &stocks, const std::optional<QString> &sucursalId)
{
    if (campos.sinLimite || campos.servicio())
        return QString();
    return stockText(stockSucursal(stocks, sucursalId));
}

// Gives an empty name both when no branch is chosen and when the list does not have it.
QString nombreSucursal(const Json &sucursales, const std::optional<QString> &sucursalId)
{
    if (blank(sucursalId))
        return QString();
    for (const Json &sucursal : asDynamicList(sucursales)) {
        if (readString(valueAt(sucursal, "id")) == sucursalId->trimmed())
            return readString(valueAt(sucursal, "nombre"));
    }
    return QString();
}

// Four units in a branch named "Centro" read "Centro: 4"; an entry without a named branch reads
// "Sucursal: 4".
QString stockChip(const Json &entry)
{
    const Json &sucursal = valueAt(entry, "sucursal");
    const Json &nombre = valueAt(sucursal, "nombre");
    const QString name = sucursal.is_object() && !nombre.is_null() ? readString(nombre) : QStringLiteral("Sucursal");
    return name + QStringLiteral(": ") + stockText(readDouble(valueAt(entry, "existencias")).value_or(0.0));
}

// Takes over the creation form's checks, except that a problem with the stock field is dropped and
// so does not hold up an edit.
FieldErrors fieldProblems(const ProductoCampos &campos)
{
    FieldErrors out;
    for (const FieldError &problem : crear_producto::fieldProblems(campos)) {
        if (problem.field != QLatin1String("existencias"))
            out.append(problem);
    }
    return out;
}

// Returns the first problem found, in the order branch, unit, recipe. A service needs no unit, and
// only a composed product has its recipe checked. The state is not const because recipe rows may
// be given new ids here.
std::optional<QString> saveProblem(const ProductoCampos &campos, ProductoFormState &state)
{
    if (!state.sucursalId)
        return QStringLiteral("Seleccione una sucursal");
    if (!campos.servicio() && blank(state.unidadId))
        return QStringLiteral("Seleccione la unidad");
    if (!campos.compuesto())
        return std::nullopt;
    // An ingredient the branch no longer lists may still be named by another
    // of its ids; one that is nowhere in the branch must be replaced.
    QSet<qint64> disponibles;
    for (const Json &entry : state.ingredientes) {
        if (const auto id = disponibleIngredienteId(entry))
            disponibles.insert(*id);
    }
    for (int i = 0; i < state.receta.size(); ++i) {
        RecetaRow &row = state.receta[i];
        // A row with no ingredient chosen is passed over here and left to recetaProblem at the
        // end.
        if (!row.ingredienteId || disponibles.contains(*row.ingredienteId))
            continue;
        // If a row holds 57 and the branch knows that ingredient as 12, the row is changed to 12.
        // Rows are counted from 1 in the message, as the user sees them.
        const auto mapped = state.mapAnyToIngredienteId(*row.ingredienteId);
        if (!mapped)
            return QStringLiteral("El ingrediente en la fila ") + QString::number(i + 1)
                + QStringLiteral(" no está disponible para esta sucursal. Reemplácelo.");
        row.ingredienteId = mapped;
    }
    return recetaProblem(state.receta);
}

// When problem is set the form is only partly filled, so the caller has to look at it before
// sending.
Formulario formulario(const ProductoCampos &campos, const ProductoFormState &state)
{
    Formulario out;
    MultipartForm &form = out.form;
    const QString precio = campos.precio.trimmed();
    form.addField(QStringLiteral("nombre"), campos.nombre.trimmed());
    form.addField(QStringLiteral("descripcion"), campos.descripcion.trimmed());
    form.addField(QStringLiteral("codigo_barra"), campos.codigoBarra.trimmed());
    const QString compra = campos.precioCompra.trimmed();
    // An emptied purchase price is sent as "0", and an emptied wholesale price below as the retail
    // price.
    form.addField(QStringLiteral("precio_compra"), compra.isEmpty() ? QStringLiteral("0") : compra);
    form.addField(QStringLiteral("precio"), precio);
    const QString mayorista = campos.precioMayorista.trimmed();
    form.addField(QStringLiteral("precio_mayorista"), mayorista.isEmpty() ? precio : mayorista);
    form.addField(QStringLiteral("tipo"), campos.tipo);
    if (!blank(state.categoriaId))
        form.addField(QStringLiteral("categoria_id"), *state.categoriaId);
    addRelaciones(form, state);
    form.addBool(QStringLiteral("acumula_puntos"), campos.acumulaPuntos);
    form.addBool(QStringLiteral("producible"), campos.producible);
    addCatalogoFlags(form, campos);
    // A cleared slug, catalogue price or commission is sent empty, which the
    // backend stores as no value: left out, the old value would stay.
    form.addField(QStringLiteral("catalogo_slug"), campos.catalogoSlug.trimmed());
    form.addField(QStringLiteral("descripcion_catalogo"), campos.descripcionCatalogo.trimmed());
    form.addField(QStringLiteral("precio_catalogo"), campos.precioCatalogo.trimmed());
    // A service is sent with unit "0" even if the state still holds a unit chosen under another
    // type.
    if (campos.servicio())
        form.addField(QStringLiteral("unidad_id"), QStringLiteral("0"));
    else if (state.unidadId)
        form.addField(QStringLiteral("unidad_id"), *state.unidadId);
    form.addField(QStringLiteral("comision"), campos.comision.trimmed());
    crear_producto::addAtributos(form, state.filasAtributos);
    if (campos.compuesto()) {
        for (int i = 0; i < state.receta.size(); ++i) {
            const RecetaRow &row = state.receta[i];
            // The row's own branch record comes first; only without one is it looked up from the
            // ingredient's id.
            std::optional<qint64> registro = row.ingredienteSucursalId;
            if (!registro && row.ingredienteId)
                registro = state.ingredienteSucursalIdFromIngredienteId(*row.ingredienteId);
            // One unresolved row stops the whole form. Skipping it would send a recipe that
            // silently lacks an ingredient.
            if (!registro) {
                out.problem = QStringLiteral("No se encontró el ingrediente en la sucursal (fila ")
                    + QString::number(i + 1) + QStringLiteral(").");
                return out;
            }
            form.addField(rowKey("ingredientes", i, "ingrediente_sucursal_id"), QString::number(*registro));
            form.addField(rowKey("ingredientes", i, "cantidad"), decimalNumberText(row.cantidad));
        }
    }
    crear_producto::addFoto(form, campos.foto);
    return out;
}

// ---- The online catalogue's pictures --------------------------------------

std::optional<QUrl> catalogoImagenUrl(const QString &baseUrl, const Json &imagen)
{
    // "ruta" is used only when "url" is null. A "url" that is present but empty gives no address
    // at all.
    const Json &url = valueAt(imagen, "url");
    const QString value = readString(url.is_null() ? valueAt(imagen, "ruta") : url).trimmed();
    if (value.isEmpty())
        return std::nullopt;
    // Lower case serves only to recognise the scheme; the address is passed on as stored, since
    // paths can be case-sensitive.
    const QString lower = value.toLower();
    if (lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://")))
        return ImageLoader::storedFileUrl(baseUrl, value);
    const QString origin = backend_image::originOf(QUrl(baseUrl));
    // The numbers passed to mid are the prefix lengths, here 10 and below 9 and 8.
    // "/storage/productos/a.webp" is therefore looked up as "productos/a.webp", the same as a path
    // stored without a prefix.
    if (value.startsWith(QLatin1String("/imagenes/")))
        return backend_image::pathUnder(origin, QStringLiteral("/imagenes/"), value.mid(10));
    if (value.startsWith(QLatin1String("/storage/")))
        return ImageLoader::imagenesUrl(baseUrl, value.mid(9));
    if (value.startsWith(QLatin1String("storage/")))
        return ImageLoader::imagenesUrl(baseUrl, value.mid(8));
    return ImageLoader::imagenesUrl(baseUrl, value);
}

std::optional<qint64> catalogoImagenId(const Json &imagen)
{
    const Json &id = valueAt(imagen, "id");
    // Goes through text, so an id stored as 7 or as "7" gives the same number.
    return id.is_null() ? std::nullopt : parseIntText(jsonToText(id));
}

QString catalogoImagenEtiqueta(const Json &imagen)
{
    const Json &principal = valueAt(imagen, "principal");
    // Only a JSON true marks the main picture; a stored 1 or "1" is labelled "Catalogo".
    return principal.is_boolean() && principal.get<bool>() ? QStringLiteral("Principal") : QStringLiteral("Catalogo");
}

Json sinImagen(const Json &imagenes, qint64 id)
{
    Json out = Json::array();
    for (const Json &imagen : asDynamicList(imagenes)) {
        // A picture without a readable id compares as different from any number, so it stays in
        // the list.
        if (catalogoImagenId(imagen) != id)
            out.push_back(imagen);
    }
    return out;
}

} // namespace editar_producto
