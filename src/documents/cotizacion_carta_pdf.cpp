/*
 * Draws the letter quotation of a stored sale. buildCotizacionPdfCarta keeps the caller's options,
 * awaits a fresh load of the sale and passes the filled content to renderCotizacionCarta, which
 * draws without suspending. The renderer first settles the currency and a single factor; totals
 * are worked out in the sale's stored amounts and multiplied by that factor afterwards, leaving
 * the sale itself untouched. The date and address helpers prepare heading texts and cope with
 * absent or unreadable fields.
 */
#include "documents/cotizacion_carta_pdf.h"

#include "data/date_format.h"
#include "data/json_cast.h"
#include "documents/carta_layout.h"
#include "documents/carta_moneda.h"
#include "documents/factura_totals.h"
#include "documents/loose_flag.h"
#include "documents/sale_presentation.h"

using namespace pdf;

namespace {

QString fieldText(const Json &object, std::string_view key)
{
    return readString(valueAt(object, key));
}

// One part of an address; a map without a readable name is written out as
// "{key: value, ...}" so that nothing the backend sent is silently dropped.
QString pick(const Json &value)
{
    if (value.is_null())
        return QString();
    if (value.is_object()) {
        // The keys are tried in order and an empty text does not count, so a map with an empty
        // "name" and a filled "nombre" gives the latter.
        for (const char *key : { "name", "nombre", "direccion" }) {
            if (isPresent(value, key)) {
                const QString t = fieldText(value, key);
                if (!t.isEmpty())
                    return t;
            }
        }
        QStringList entries;
        // A map holding only an "id" of 5 comes out as "{id: 5}", and an empty map as "{}".
        for (auto it = value.begin(); it != value.end(); ++it)
            entries << QString::fromStdString(it.key()) + QStringLiteral(": ") + readString(it.value());
        return u'{' + entries.join(QStringLiteral(", ")) + u'}';
    }
    return readString(value);
}

// The last update wins whenever it is present; "fecha" is not tried again if that text later
// proves unreadable. The result is a reference, so the sale must outlive its use.
const Json &dateValue(const Json &venta)
{
    return isPresent(venta, "updated_at") ? valueAt(venta, "updated_at") : valueAt(venta, "fecha");
}

} // namespace

// A text without a zone is taken as local time and one with a zone is converted to it. The two
// functions below also use this as their test for a readable date.
std::optional<QDateTime> cotizacionBaseDate(const Json &venta)
{
    const QString text = readString(dateValue(venta));
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<QDateTime> parsed = parseBackendDateTime(text, ZoneLess::Local);
    if (!parsed || !parsed->isValid())
        return std::nullopt;
    return parsed->toLocalTime();
}

QString cotizacionDateText(const Json &venta)
{
    // The parsed date serves only as a test here. A text that cannot be parsed is printed as the
    // backend sent it rather than lost.
    if (cotizacionBaseDate(venta))
        return venta_doc::formatDate(dateValue(venta));
    return readString(dateValue(venta));
}

QString cotizacionDueDateText(const Json &venta)
{
    const std::optional<QDateTime> base = cotizacionBaseDate(venta);
    if (!base)
        return QString();
    // The term is 15 days counted in seconds, 15 x 86,400 = 1,296,000, so a base of 20 January
    // falls due on 4 February. Without a readable base there is no due date to print.
    return base->addSecs(qint64(15) * 24 * 3600).toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
}

QString cotizacionDireccionCliente(const Json &cliente)
{
    // The default entry is marked true or "1" (the number 1 reads "1").
    const auto predeterminada = [](const Json &flag) {
        // Narrower than the rule for currencies: the number 2 marks a default currency but not a
        // default address.
        return (flag.is_boolean() && flag.get<bool>()) || (!flag.is_null() && readString(flag) == QStringLiteral("1"));
    };
    return carta::direccionPrincipal(cliente, predeterminada, pick);
}

RenderedPdf renderCotizacionCarta(const CotizacionCartaContent &c)
{
    const carta::Styles st;
    const TextStyle &base = st.base;
    const TextStyle &s10 = st.s10;
    const TextStyle &cell = st.cell;

    const Json &venta = c.venta;
    const Json empresa = c.empresa.is_object() ? c.empresa : Json::object();
    // The currency chosen by the caller comes first, then the map stored in the sale. With
    // neither, monedaImpresa gives the lempira defaults and a rate of 1.
    const std::optional<Json> monedaRecord = c.moneda
        ? c.moneda
        : (valueAt(venta, "moneda").is_object() ? std::optional<Json>(valueAt(venta, "moneda")) : std::nullopt);
    const carta::MonedaImpresa moneda = carta::monedaImpresa(monedaRecord);
    const double factor = carta::factorTasa(moneda.tasa, c.tasaBase);
    const auto fmt = [](double amount) { return venta_doc::moneyFmt(amount); };
    const auto money = [&](double amount) { return moneda.simbolo + u' ' + fmt(amount); };

    const bool esFactura = fieldText(venta, "tipo_documento") == QStringLiteral("Factura");
    const auto activo = [](const Json &a) { return venta_doc::isImpuestoActivo(a); };

    const QList<Json> lineas = carta::lineasImpresas(venta);
    const double ahorro = carta::ahorroLineas(lineas) * factor;

    // The same tax mode as the invoice: a quotation must ask for what the
    // sale will charge, not add the tax again to prices that hold it.
    const FacturaTotals totals = calculateFacturaTotals(venta, activo, venta_doc::isvInclusivo(empresa));
    const double envio = totals.envio * factor;
    const double subtotal = totals.subtotal * factor;
    const double isv = esFactura ? totals.isv * factor : 0.0;
    const double total = totals.total * factor;
    const QString nota = fieldText(venta, "notas").trimmed();

    // --- Header -----------------------------------------------------------
    QList<Block> left = carta::empresaLines(empresa, c.logo, false, st);
    const Json &cliente = valueAt(venta, "cliente");
    left << carta::sucursalLines(venta, c.posTemplate, st)
         << carta::clienteLines(cliente, cotizacionDireccionCliente(cliente), st);

    QList<Block> right;
    right << text(QStringLiteral("COTIZACIÓN"), base.sized(18).bolded().colored(c.secondary), Align::Right) << spacer(8)
          << text(QStringLiteral("Fecha: ") + cotizacionDateText(venta), s10, Align::Right)
          << text(QStringLiteral("Vence: ") + cotizacionDueDateText(venta), s10, Align::Right)
          << text(moneda.linea(), s10, Align::Right) << carta::vendedorCajeroLines(venta, st);

    // --- Product table ----------------------------------------------------
    Table table = carta::productTable(c.showCodigo, c.secondary, 0.5, Align::Center, st);

    for (const Json &d : lineas) {
        const double q = venta_doc::toDouble(valueAt(d, "cantidad"));
        const double p = venta_doc::toDouble(valueAt(d, "precio"));
        std::optional<QString> descripcion;
        if (c.showDescripcion) {
            if (QString desc = carta::descripcionLinea(d, true); !desc.isEmpty())
                descripcion = std::move(desc);
        }
        std::optional<QString> precioNormal;
        // The two prices are compared before conversion, so the margin means the same in every
        // currency. It keeps a rounding residue from passing as a discount: against a normal price
        // of 100, a price of 90 shows the note and 99.9995 does not.
        if (const double normal = venta_doc::precioNormalDetalle(d); normal * factor > 0 && p + 0.001 < normal)
            precioNormal = money(normal * factor);
        TableRow row;
        // The cells must follow the columns of productTable. The code cell depends on the same
        // flag as its column; otherwise the remaining cells would shift by one.
        if (c.showCodigo)
            row << TableCell(text(carta::codigoLinea(d), cell, Align::Left, 1));
        // The line total is worked out from the stored price, not from the unit price as printed,
        // so rounding in the latter is not multiplied by the quantity.
        row << TableCell(carta::productoCell(d, descripcion, precioNormal, st)) << TableCell(venta_doc::fmtCantidad(q))
            << TableCell(fmt(p * factor)) << TableCell(fmt(q * p * factor));
        table.rows << row;
    }

    // --- Totals and closing lines ---------------------------------------
    const auto totalLine = [&](const QString &label, double amount, bool boldAmount = false) {
        return labelValue(label, money(amount), base, base.bolded(boldAmount));
    };
    // Shipping lines are left out of the product table, so shipping appears only here, and only
    // when above zero.
    QList<Block> totales;
    if (envio > 0)
        totales << totalLine(QStringLiteral("Envío: "), envio);
    totales << totalLine(QStringLiteral("Subtotal: "), subtotal);
    if (esFactura)
        totales << totalLine(QStringLiteral("ISV: "), isv);
    totales << totalLine(QStringLiteral("Total: "), total, true);

    Document doc(PageFormat::letter(32, PageMode::SinglePage));
    doc.setTitle(QStringLiteral("Cotización"));
    doc.add(carta::headerRow(left, right));
    doc.add({ spacer(10), text(QStringLiteral("Detalle de productos"), base.bolded()), spacer(3) });
    doc.add(pdf::table(table));
    doc.add(spacer(10));
    doc.add(box(column(totales), BoxStyle { Border::all(0.5), std::nullopt, uniform(8), 240, Align::Right }));
    // Takes the converted total, so the words match the figure in the box above.
    doc.add(carta::totalEnLetras(total, moneda, st));
    // A saving of a thousandth or less counts as none, which keeps a floating-point residue from
    // printing a line of zero savings.
    if (ahorro > 0.001)
        doc.add({ spacer(4), text(QStringLiteral("SU AHORRO: ") + money(ahorro), base.sized(14).bolded()) });
    if (!nota.isEmpty())
        doc.add({ spacer(8), text(QStringLiteral("Nota de venta:"), base), text(nota, base) });
    doc.add({ spacer(6), text(QStringLiteral("¡Gracias por su preferencia!"), s10, Align::Center) });
    return doc.render();
}

QCoro::Task<QByteArray> buildCotizacionPdfCarta(qint64 ventaId, CartaPdfSources sources, std::optional<Json> moneda,
    bool showCodigo, bool showDescripcion, double tasaBase)
{
    CotizacionCartaContent content;
    content.moneda = std::move(moneda);
    content.tasaBase = tasaBase;
    content.showCodigo = showCodigo;
    content.showDescripcion = showDescripcion;
    // The sources are moved into the load and must not be used after this line. If the sale cannot
    // be had, the exception leaves from here and nothing is drawn; a failed logo does not stop the
    // build.
    carta::apply(content, co_await carta::load(ventaId, std::move(sources)));
    const QByteArray bytes = renderCotizacionCarta(content).bytes;
    co_return bytes;
}
