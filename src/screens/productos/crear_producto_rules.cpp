/*
 * Turns a stored product into a copy for the create form, checks the form's values and builds the
 * multipart request from them, keeping no state between calls. fieldProblems reports field by
 * field, saveProblem then gives one message about the choices or the recipe, and formulario is
 * meant to run after both, since it reports no problems itself. Services and products without a
 * stock limit are treated alike wherever stock matters: their stock is neither checked nor sent as
 * typed.
 */
#include "screens/productos/crear_producto_rules.h"

#include "data/json_cast.h"
#include "data/number_text.h"
#include "data/yes_no.h"
#include "services/ingredientes_service.h"
#include "ui/frames/validators.h"

using namespace producto_form;

namespace crear_producto {

namespace {

    // A missing id and an id made only of spaces count the same.
    bool blank(const std::optional<QString> &id)
    {
        return !id || id->trimmed().isEmpty();
    }

    // A number the form will send: a plain decimal with a point, not
    // negative, and of a size a shop's price or stock can have.
    QString numberProblem(const QString &text)
    {
        return validators::firstError(text,
            { validators::decimal(QStringLiteral("Ingrese un número válido, con punto decimal")),
                validators::atLeast(0, QStringLiteral("No puede ser negativo")),
                validators::atMost(999999999.99, QStringLiteral("El valor es demasiado grande")) });
    }

    // Builds the key of one field in one row of a list, for example field "valor" of row 0 in
    // "atributos"; the spelling itself is left to indexedKey.
    QString rowKey(const char *list, int index, const char *field)
    {
        return MultipartForm::indexedKey(QString::fromLatin1(list), index, QString::fromLatin1(field));
    }

} // namespace

void fillFromDuplicate(const Json &producto, ProductoCampos &campos, ProductoFormState &state)
{
    // The suffix is added to whatever name there is: "Pan" becomes "Pan + Copia", and a product
    // without a name gives the suffix alone.
    campos.nombre = textOf(producto, "nombre").value_or(QString()) + QStringLiteral(" + Copia");
    campos.descripcion = textOf(producto, "descripcion").value_or(QString());
    campos.descripcionCatalogo = textOf(producto, "descripcion_catalogo").value_or(QString());
    campos.precioCatalogo = textOf(producto, "precio_catalogo").value_or(QString());
    campos.codigoBarra.clear();
    campos.precioCompra = textOf(producto, "precio_compra").value_or(QStringLiteral("0"));
    campos.precio = textOf(producto, "precio").value_or(QString());
    // Falls back on the sale price, and on an empty text when that is missing too. With a precio
    // of 25 and no wholesale price stored, the copy opens with 25 in both.
    campos.precioMayorista
        = textOf(producto, "precio_mayorista").value_or(textOf(producto, "precio").value_or(QString()));
    campos.tipo = textOf(producto, "tipo").value_or(QStringLiteral("Estandar"));
    state.sucursalId = referenciaOf(producto, "sucursal_id", { "sucursal", "sucursales" });
    state.categoriaId = referenciaOf(producto, "categoria_id", { "categoria", "categorias" });
    state.marcaId = referenciaOf(producto, "marca_id", { "marca", "marcas" });
    state.impuestoId = referenciaOf(producto, "impuesto_id", { "impuesto", "impuestos" });
    state.unidadId = referenciaOf(producto, "unidad_id", { "unidad", "unidades" });
    state.proveedorId = referenciaOf(producto, "proveedor_id", { "proveedor" });
    campos.acumulaPuntos = isYes(valueAt(producto, "acumula_puntos"));
    campos.publicadoCatalogo = false;
    // Read as flags whatever their form: a stored 0 or "0" must not open
    // switched on, nor a stored 1 or "1" switched off.
    campos.mostrarPrecioCatalogo = isYes(valueAt(producto, "mostrar_precio_catalogo"), true);
    campos.mostrarStockCatalogo = isYes(valueAt(producto, "mostrar_stock_catalogo"));
    campos.catalogoDestacado = isYes(valueAt(producto, "catalogo_destacado"));
    // Has to come before the next two assignments, which read it. A service therefore opens as
    // unlimited, not producible and with an empty stock text, whatever was stored for it.
    campos.sinLimite = isYes(valueAt(producto, "sin_limite")) || campos.servicio();
    campos.producible = isYes(valueAt(producto, "producible")) && !campos.sinLimite;
    // The source's stock is not read at all: a copy with limited stock starts from 0.
    campos.existencias = campos.sinLimite ? QString() : QStringLiteral("0");
    campos.comision = textOf(producto, "comision").value_or(QString());
    campos.foto.reset();
}

FieldErrors fieldProblems(const ProductoCampos &campos)
{
    FieldErrors out;
    // An empty message means that the field passed, so callers can take an empty list as no
    // problems.
    const auto add = [&out](const char *key, const QString &message) {
        if (!message.isEmpty())
            out.append({ QString::fromLatin1(key), message });
    };
    add("nombre",
        validators::firstError(campos.nombre,
            { validators::required(QStringLiteral("Requerido")),
                validators::maxLength(255, QStringLiteral("Máximo 255 caracteres")) }));
    // The one number field that reports a blank as "Requerido"; the blank is caught first so that
    // this message is shown and not one about the number's form.
    add("precio", campos.precio.trimmed().isEmpty() ? QStringLiteral("Requerido") : numberProblem(campos.precio));
    add("precio_compra", numberProblem(campos.precioCompra));
    add("precio_mayorista", numberProblem(campos.precioMayorista));
    // For a service or unlimited stock the text is skipped, because formulario sends 0 in its
    // place; a leftover text there must not block the save.
    if (!campos.servicio() && !campos.sinLimite)
        add("existencias", numberProblem(campos.existencias));
    add("comision", numberProblem(campos.comision));
    add("precio_catalogo", numberProblem(campos.precioCatalogo));
    return out;
}

std::optional<QString> saveProblem(const ProductoCampos &campos, const ProductoFormState &state)
{
    if (!state.sucursalId)
        return QStringLiteral("Seleccione una sucursal");
    // A service needs no unit, since formulario sends "0" for it.
    if (!campos.servicio() && blank(state.unidadId))
        return QStringLiteral("Seleccione la unidad");
    if (blank(state.categoriaId))
        return QStringLiteral("Seleccione la categoría");
    // Only a composed product has its recipe checked. This stands last, so a recipe problem is
    // told only once branch, unit and category are chosen.
    if (!campos.compuesto())
        return std::nullopt;
    return recetaProblem(state.receta);
}

MultipartForm formulario(const ProductoCampos &campos, const ProductoFormState &state)
{
    MultipartForm form;
    const bool servicio = campos.servicio();
    // One flag decides three fields below: sin_limite is sent as set, existencias as 0 and
    // producible as not set, even if the form's own values say otherwise.
    const bool sinStock = servicio || campos.sinLimite;
    // Leaves the key out of the request when the text is blank. Fields added directly, such as
    // descripcion or codigo_barra, are sent even when empty.
    const auto addIfSet = [&form](const char *key, const QString &text) {
        if (!text.trimmed().isEmpty())
            form.addField(QString::fromLatin1(key), text.trimmed());
    };
    const QString sucursal = state.sucursalId.value_or(QString());
    form.addField(QStringLiteral("nombre"), campos.nombre.trimmed());
    form.addField(QStringLiteral("descripcion"), campos.descripcion.trimmed());
    form.addField(QStringLiteral("codigo_barra"), campos.codigoBarra.trimmed());
    const QString compra = campos.precioCompra.trimmed();
    form.addField(QStringLiteral("precio_compra"), compra.isEmpty() ? QStringLiteral("0") : compra);
    form.addField(QStringLiteral("precio"), campos.precio.trimmed());
    const QString mayorista = campos.precioMayorista.trimmed();
    // A blank wholesale price is sent as the sale price: precio 25 with nothing typed here sends
    // 25 twice. A blank purchase price above becomes 0 instead.
    form.addField(QStringLiteral("precio_mayorista"), mayorista.isEmpty() ? campos.precio.trimmed() : mayorista);
    form.addField(QStringLiteral("sucursal_id"), sucursal);
    form.addField(QStringLiteral("tipo"), campos.tipo);
    form.addField(QStringLiteral("categoria_id"), state.categoriaId.value_or(QString()));
    addRelaciones(form, state);
    form.addBool(QStringLiteral("acumula_puntos"), campos.acumulaPuntos);
    addCatalogoFlags(form, campos);
    addIfSet("catalogo_slug", campos.catalogoSlug);
    addIfSet("descripcion_catalogo", campos.descripcionCatalogo);
    addIfSet("precio_catalogo", campos.precioCatalogo);
    // A service sends unit 0 even if a unit is still chosen in the state. Other products send
    // their own, or leave the field out when there is none.
    if (servicio)
        form.addField(QStringLiteral("unidad_id"), QStringLiteral("0"));
    else if (state.unidadId)
        form.addField(QStringLiteral("unidad_id"), *state.unidadId);
    form.addBool(QStringLiteral("sin_limite"), sinStock);
    const QString existencias = campos.existencias.trimmed();
    form.addField(QStringLiteral("existencias"), sinStock || existencias.isEmpty() ? QStringLiteral("0") : existencias);
    form.addBool(QStringLiteral("producible"), !sinStock && campos.producible);
    addIfSet("comision", campos.comision);
    addAtributos(form, state.filasAtributos);
    // Rows left in the state while the product is of another type are not sent. Each row repeats
    // the product's own branch, so the recipe cannot name a different one.
    if (campos.compuesto()) {
        for (int i = 0; i < state.receta.size(); ++i) {
            const RecetaRow &row = state.receta[i];
            form.addField(rowKey("ingredientes", i, "ingrediente_id"),
                row.ingredienteId ? QString::number(*row.ingredienteId) : QString());
            form.addField(rowKey("ingredientes", i, "sucursal_id"), sucursal);
            form.addField(rowKey("ingredientes", i, "cantidad"), decimalNumberText(row.cantidad));
        }
    }
    addFoto(form, campos.foto);
    return form;
}

void addAtributos(MultipartForm &form, const QList<AtributoRow> &rows)
{
    // Added before the loop, so it is sent even when no row has a value to send.
    form.addField(QStringLiteral("atributos_presentes"), QStringLiteral("1"));
    // The index is the row's place in the editor, not a count of the rows sent. With rows 0 and 2
    // filled and row 1 blank, the keys carry 0 and 2.
    for (int i = 0; i < rows.size(); ++i) {
        const AtributoRow &row = rows[i];
        const QString valor = row.valor.trimmed();
        const QString nombre = row.nombre.trimmed();
        if (valor.isEmpty())
            continue;
        // A known attribute id wins over a typed name. A row with neither is left here, before its
        // value is added, so no value goes out without the attribute it belongs to.
        if (row.atributoId)
            form.addField(rowKey("atributos", i, "atributo_id"), QString::number(*row.atributoId));
        else if (!nombre.isEmpty())
            form.addField(rowKey("atributos", i, "nombre"), nombre);
        else
            continue;
        form.addField(rowKey("atributos", i, "valor"), valor);
    }
}

void addFoto(MultipartForm &form, const std::optional<FotoElegida> &foto)
{
    if (!foto)
        return;
    // A picked photo without a name or content type still goes out with both, using these stand-by
    // values; with no photo the field is left out altogether.
    const QString name = foto->nombre.isEmpty() ? QStringLiteral("producto.webp") : foto->nombre;
    const QByteArray type
        = foto->contentType.isEmpty() ? QByteArrayLiteral("application/octet-stream") : foto->contentType;
    form.addFile(QStringLiteral("foto"), name, foto->bytes, type);
}

} // namespace crear_producto
