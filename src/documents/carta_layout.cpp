/*
 * Gathers the data of a printed sale and builds the pieces of its page. load collects the options,
 * colour, sale, company and logo in a Loaded, and apply moves them into a Content. The other
 * functions read the sale's JSON and return blocks, a table or plain values, and leave placing
 * them to the caller. Functions that return a list of blocks leave out what has nothing to show,
 * in some cases down to an empty list.
 */
#include "documents/carta_layout.h"

#include "data/json_cast.h"
#include "documents/numero_letras.h"
#include "documents/pdf_theme.h"
#include "documents/sale_presentation.h"
#include "services/document_print_options_service.h"

using namespace pdf;

namespace carta {

namespace {

    QString textAt(const Json &object, std::string_view key)
    {
        return readString(valueAt(object, key));
    }

} // namespace

// Takes the sources by value, so the coroutine's own copy lasts across its awaits. The awaits run
// one after another and nothing is caught here: a failure in one of them reaches whoever awaits
// the result.
QCoro::Task<Loaded> load(qint64 ventaId, CartaPdfSources sources)
{
    Loaded loaded;
    const DocumentPrintOptions options = co_await DocumentPrintOptionsService(sources.prefs).load();
    loaded.posTemplate = options.posTemplate;
    loaded.secondary = loadSecondaryPdfColor(sources.prefs);
    CartaSale sale = co_await loadCartaSale(ventaId, sources);
    loaded.venta = std::move(sale.venta);
    loaded.empresa = std::move(sale.empresa);
    // Has to follow the sale, because the logo is looked up with the company that came with it.
    loaded.logo = co_await loadCartaLogo(sources, loaded.empresa);
    co_return loaded;
}

// Takes Loaded by value so that its JSON and image can be moved on; a caller that passes it with
// std::move avoids copying them. Fields of the content not named here keep their values.
void apply(Content &content, Loaded loaded)
{
    content.posTemplate = loaded.posTemplate;
    content.secondary = loaded.secondary;
    content.venta = std::move(loaded.venta);
    content.empresa = std::move(loaded.empresa);
    content.logo = std::move(loaded.logo);
}

// The sale's detail lines in their order, without those esEnvio picks out. A sum taken over this
// list, such as ahorroLineas, therefore leaves those lines out too.
QList<Json> lineasImpresas(const Json &venta)
{
    QList<Json> lineas;
    for (const Json &d : venta_doc::detalles(venta)) {
        if (!esEnvio(d))
            lineas.append(d);
    }
    return lineas;
}

double ahorroLineas(const QList<Json> &lineas)
{
    double ahorro = 0;
    for (const Json &d : lineas)
        ahorro += venta_doc::ahorroLinea(d);
    return ahorro;
}

// Template 1 gets no branch lines at all. For the others each line depends on its own text, so a
// branch with only a phone number gives a single line.
QList<Block> sucursalLines(const Json &venta, int posTemplate, const Styles &st)
{
    QList<Block> lines;
    if (posTemplate == 1)
        return lines;
    const Json &sucursal = valueAt(venta, "sucursal");
    if (const QString nombre = textAt(sucursal, "nombre"); !nombre.isEmpty())
        lines << text(QStringLiteral("Sucursal: ") + nombre, st.s10);
    if (const QString dir = textAt(sucursal, "direccion"); !dir.isEmpty())
        lines << text(dir, st.s10, Align::Left, 3);
    if (const QString tel = textAt(sucursal, "telefono"); !tel.isEmpty())
        lines << text(QStringLiteral("Tel.: ") + tel, st.s10);
    return lines;
}

// Looks for the address in the "direcciones" list first and in the customer's own "direccion"
// last. The two callbacks let each caller decide what counts as a default flag and how a part
// becomes text; both are called without a check, so neither may be empty.
QString direccionPrincipal(const Json &cliente, const std::function<bool(const Json &flag)> &esPredeterminada,
    const std::function<QString(const Json &part)> &parte)
{
    if (!cliente.is_object())
        return QString();
    const Json &direcciones = valueAt(cliente, "direcciones");
    if (direcciones.is_array() && !direcciones.empty()) {
        // Starting from the first element gives an address even when none is flagged as default;
        // with several flagged, the first one wins.
        const Json *elegida = &direcciones.front();
        for (const Json &d : direcciones) {
            if (d.is_object() && esPredeterminada(valueAt(d, "predeterminada"))) {
                elegida = &d;
                break;
            }
        }
        // Still needed after the loop: when no element matched, the first one stands and it may
        // not be an object.
        if (elegida->is_object()) {
            QStringList partes;
            for (const char *key : { "direccion", "ciudad", "departamento", "pais" }) {
                const QString texto = parte(valueAt(*elegida, key));
                // Trimming only decides whether a part counts; it is joined as the callback gave
                // it. "Col. Centro", a blank city and "Honduras" give "Col. Centro, Honduras",
                // with no empty place between commas.
                if (!texto.trimmed().isEmpty())
                    partes << texto;
            }
            if (!partes.isEmpty())
                return partes.join(QStringLiteral(", ")).trimmed();
        }
    }
    // Reached when there is no usable list, or when the chosen address has no text in its parts;
    // the other addresses of the list are not tried.
    return textAt(cliente, "direccion").trimmed();
}

// The name, RTN and phone lines are printed even when their values are empty, so the labels stay
// in place; only the address line is dropped when blank. The address comes from the caller and is
// not read from the customer here.
QList<Block> clienteLines(const Json &cliente, const QString &direccion, const Styles &st)
{
    QList<Block> lines { spacer(5), text(QStringLiteral("Datos del cliente"), st.base.bolded()),
        text(QStringLiteral("Nombre: ") + textAt(cliente, "nombre"), st.s10),
        text(QStringLiteral("RTN: ") + textAt(cliente, "rtn"), st.s10),
        text(QStringLiteral("Teléfono: ") + textAt(cliente, "telefono"), st.s10) };
    if (!direccion.trimmed().isEmpty())
        lines << text(QStringLiteral("Dirección: ") + direccion, st.s10, Align::Left, 2);
    return lines;
}

// Presence of the key decides whether a line is printed, not the name inside it. The spacer is
// added only once a line is sure to follow, so a sale with neither person takes up no height.
QList<Block> vendedorCajeroLines(const Json &venta, const Styles &st)
{
    QList<Block> lines;
    const bool hasVendedor = isPresent(venta, "vendedor");
    const bool hasUsuario = isPresent(venta, "usuario");
    if (!hasVendedor && !hasUsuario)
        return lines;
    lines << spacer(5);
    if (hasVendedor)
        lines << text(
            QStringLiteral("Vendedor: ") + textAt(valueAt(venta, "vendedor"), "name"), st.s10, Align::Right, 1);
    if (hasUsuario)
        lines << text(QStringLiteral("Cajero: ") + textAt(valueAt(venta, "usuario"), "name"), st.s10, Align::Right, 1);
    return lines;
}

QList<Block> empresaLines(const Json &empresa, const std::optional<QImage> &logo, bool upscale, const Styles &st)
{
    QList<Block> lines;
    // An optional can hold a null image, so both are tested before the logo and its spacer are
    // added.
    if (logo && !logo->isNull())
        lines << image(*logo, 120, 0, Align::Left, upscale) << spacer(2);
    if (const QString razon = textAt(empresa, "razon_social"); !razon.isEmpty())
        lines << text(razon, st.base.bolded());
    if (const QString rtn = textAt(empresa, "rtn"); !rtn.isEmpty())
        lines << text(QStringLiteral("RTN: ") + rtn, st.s10);
    return lines;
}

Block headerRow(const QList<Block> &left, const QList<Block> &right)
{
    // The widths and the gap add up to 548; widening one side means narrowing the other to keep
    // that total.
    return row({ fixed(328.8, column(left)), gap(10), fixed(209.2, column(right)) });
}

// Returns the table without rows. The caller's rows must match the columns: five cells with
// showCodigo, the code first, and four without it.
Table productTable(
    bool showCodigo, const QColor &headerColor, double gridWidth, std::optional<Align> headerAlign, const Styles &st)
{
    Table table;
    if (showCodigo)
        table.columns << TableColumn { QStringLiteral("Código"), 50, 0, Align::Left, headerAlign };
    table.columns << TableColumn { QStringLiteral("Producto"), 0, 1, Align::Left, headerAlign }
                  << TableColumn { QStringLiteral("Cant"), 40, 0, Align::Center, headerAlign }
                  << TableColumn { QStringLiteral("Precio"), 70, 0, Align::Right, headerAlign }
                  << TableColumn { QStringLiteral("Total"), 75, 0, Align::Right, headerAlign };
    table.style.header = st.cell.bolded().colored(Qt::white);
    table.style.body = st.cell;
    table.style.headerBackground = headerColor;
    table.style.gridWidth = gridWidth;
    table.style.gridColor = borderGrey();
    table.style.cellPadding = uniform(4);
    return table;
}

QString descripcionLinea(const Json &detalle, bool productoSinClaveCae)
{
    const Json &producto = valueAt(detalle, "producto");
    // With productoSinClaveCae set, a product lacking a description gives way to the "facturable"
    // object; without it, a product object settles the matter even if its description is empty.
    if (producto.is_object() && (!productoSinClaveCae || isPresent(producto, "descripcion")))
        return venta_doc::normalizeDescription(valueAt(producto, "descripcion"));
    const Json &facturable = valueAt(detalle, "facturable");
    if (facturable.is_object())
        return venta_doc::normalizeDescription(valueAt(facturable, "descripcion"));
    return QString();
}

// Each optional part brings its own spacer, so leaving one out leaves no gap. An engaged but empty
// descripcion still adds its line: pass nullopt to omit it.
Block productoCell(const Json &detalle, const std::optional<QString> &descripcion,
    const std::optional<QString> &precioNormal, const Styles &st)
{
    QList<Block> cell { text(venta_doc::getNombreDetalle(detalle), st.cell) };
    if (descripcion)
        cell << spacer(2) << text(*descripcion, st.small);
    if (precioNormal)
        cell << spacer(2)
             << text(
                    QStringLiteral("Precio normal: ") + *precioNormal, st.small.colored(QColor::fromRgba(0xFF616161u)));
    return column(cell);
}

// The currency's singular and plural names are passed along with the total, so the wording follows
// the sale's currency.
QList<Block> totalEnLetras(double total, const MonedaImpresa &moneda, const Styles &st)
{
    return { spacer(5), text(QStringLiteral("Total en letras:"), st.base),
        text(NumeroALetras::numeroALetras(total, moneda.singular, moneda.plural), st.base.italicized()) };
}

} // namespace carta
