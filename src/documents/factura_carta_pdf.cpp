/*
 * Turns one stored sale into the bytes of a letter-size PDF. buildFacturaCartaPdf gathers the
 * print options, waits for the sale and its surroundings to be loaded, and hands the filled
 * content to renderFacturaCarta, which does the whole layout without waiting on anything. The
 * totals and row prices come from the shared invoice calculations in the sale's stored currency,
 * and are multiplied by one conversion factor before they are formatted. Whether the sale is a
 * fiscal invoice decides the title, the number, the tax lines and the CAI block; the header, table
 * and closing block are built first and added to the document in print order at the end.
 */
#include "documents/factura_carta_pdf.h"

#include "data/json_cast.h"
#include "documents/cai_range.h"
#include "documents/carta_layout.h"
#include "documents/carta_moneda.h"
#include "documents/factura_totals.h"
#include "documents/loose_flag.h"
#include "documents/sale_presentation.h"

using namespace pdf;

namespace {

QString textAt(const Json &object, std::string_view key)
{
    return readString(valueAt(object, key));
}

// Text made only of white space counts as blank, so it does not leave an empty line or a bare
// label. The test does not alter the text: what passes is printed untrimmed.
bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// The main address of the customer as this document reads it: from
// "direcciones" only (the default entry by the lenient flag), else the
// customer's own "direccion".
QString direccionCliente(const Json &cliente)
{
    // Only a flag that reads as LooseFlag::Set marks the default address; any other reading of it
    // leaves the entry an ordinary one.
    return carta::direccionPrincipal(
        cliente, [](const Json &flag) { return readLooseFlag(flag) == LooseFlag::Set; }, venta_doc::direccionParte);
}

} // namespace

RenderedPdf renderFacturaCarta(const FacturaCartaContent &c)
{
    const carta::Styles st;
    const Json &venta = c.venta;
    // A company that is not an object becomes an empty one, so the lookups below find nothing in
    // it instead of meeting another type.
    const Json empresa = c.empresa.is_object() ? c.empresa : Json::object();
    const carta::MonedaImpresa moneda = carta::monedaImpresa(c.moneda);
    // The one conversion factor of the page. A new amount has to be multiplied by it exactly once,
    // or it will not agree with the other figures.
    const double factor = c.moneda ? carta::factorTasa(moneda.tasa, c.tasaBase) : 1.0;
    // Adds the symbol and formats, but does not convert: callers pass amounts already multiplied
    // by `factor`.
    const auto money = [&](double amount) { return moneda.simbolo + u' ' + venta_doc::moneyFmt(amount); };

    const bool esFactura = ventaLlevaIsv(venta);
    const bool inclusivo = venta_doc::isvInclusivo(empresa);
    // The same test of an active tax that precioFilaDetalle uses, so the rows and the totals agree
    // on which lines are taxed.
    const auto activo = [](const Json &a) { return venta_doc::isImpuestoActivo(a); };

    const QList<Json> lineas = carta::lineasImpresas(venta);
    const double ahorro = carta::ahorroLineas(lineas) * factor;

    // The figures come back rounded to two places in the stored currency, and each is converted
    // from that rounded value.
    const FacturaTotals totals = calculateFacturaTotals(venta, activo, inclusivo);
    const double subtotal = totals.subtotal * factor;
    const double envio = totals.envio * factor;
    const double total = totals.total * factor;

    // --- Header -----------------------------------------------------------
    QList<Block> left = carta::empresaLines(empresa, c.logo, true, st);
    if (const QString dir = textAt(empresa, "direccion"); !isBlank(dir))
        left << text(dir, st.s10, Align::Left, 3);
    if (const QString tel = textAt(empresa, "telefono"); !isBlank(tel))
        left << text(QStringLiteral("Tel.: ") + tel, st.s10);
    const Json &cliente = valueAt(venta, "cliente");
    left << carta::sucursalLines(venta, c.posTemplate, st)
         << carta::clienteLines(cliente, direccionCliente(cliente), st);

    QList<Block> right;
    right << text(esFactura ? QStringLiteral("FACTURA") : QStringLiteral("RECIBO"),
        st.base.sized(18).bolded().colored(c.secondary), Align::Right)
          << spacer(8);
    if (esFactura)
        right << text(textAt(venta, "numero_factura"), st.base.bolded().colored(c.secondary), Align::Right);
    right << text(QStringLiteral("Fecha: ") + venta_doc::formatDate(valueAt(venta, "fecha")), st.s10, Align::Right)
          << text(moneda.linea(), st.s10, Align::Right) << carta::vendedorCajeroLines(venta, st);

    // --- Product table ----------------------------------------------------
    Table table = carta::productTable(c.showCodigo, c.secondary, 0.6, std::nullopt, st);

    for (const Json &d : lineas) {
        const double q = venta_doc::toDouble(valueAt(d, "cantidad"));
        const double p = venta_doc::toDouble(valueAt(d, "precio"));
        // The printed unit price, converted and with ISV in or out as the option asks. At 15%, a
        // stored 115 that includes the tax prints as 115 × 100 / 115 = 100 when prices go without
        // it. `p` stays the raw stored price.
        const double u = precioFilaDetalle(venta, empresa, d, c.preciosConIsv) * factor;

        std::optional<QString> descripcion;
        if (c.showDescripcion) {
            if (QString desc = carta::descripcionLinea(d, false); !isBlank(desc))
                descripcion = std::move(desc);
        }
        std::optional<QString> precioNormal;
        // Compared before conversion and against the stored price, not the printed one, so neither
        // the rate nor the ISV option can make a discount appear. A normal price of 120 over a
        // charged 100 is shown; 100 over 100 is not, and 0.001 absorbs floating-point noise.
        if (const double normal = venta_doc::precioNormalDetalle(d); normal > 0 && p + 0.001 < normal)
            precioNormal = money(normal * factor);

        TableRow row;
        // The code cell exists only when productTable was given the code column; both must follow
        // showCodigo or the cells shift under the wrong headings.
        if (c.showCodigo)
            row << TableCell(carta::codigoLinea(d));
        // The amount multiplies the unrounded unit price. Three units at 10 with 15% inside give 3
        // × 8.6957 = 26.09, where the rounded 8.70 would give 26.10.
        row << TableCell(carta::productoCell(d, descripcion, precioNormal, st)) << TableCell(venta_doc::fmtCantidad(q))
            << TableCell(money(u)) << TableCell(money(q * u));
        table.rows << row;
    }
    if (lineas.isEmpty()) {
        TableRow row;
        if (c.showCodigo)
            row << TableCell(QString());
        row << TableCell(QStringLiteral("Sin productos"));
        table.rows << row;
    }

    // --- Closing block ----------------------------------------------------
    const Json pagos = venta_doc::pagosDisplay(venta);
    const auto pdfLine = [&](const QString &label, double amount, bool bold = false) {
        const TextStyle style = st.base.bolded(bold);
        return labelValue(label, money(amount), style, style);
    };
    QList<Block> totalesCol;
    // Shipping is kept apart from the subtotal and joins it in the total: 50 of shipping, 100 of
    // subtotal and 15 of ISV make 165.
    if (envio > 0)
        totalesCol << pdfLine(QStringLiteral("Envío:"), envio);
    totalesCol << pdfLine(QStringLiteral("Subtotal:"), subtotal);
    if (esFactura) {
        for (const Json &grupo : totals.impuestos)
            totalesCol << pdfLine(
                textAt(grupo, "nombre") + u':', venta_doc::toDouble(valueAt(grupo, "total")) * factor);
    }
    totalesCol << pdfLine(QStringLiteral("Total:"), total, true);

    Block contenidoCaja;
    // With payments the box has two columns, payments on the left and totals on the right; without
    // them the totals stand alone against the right edge.
    if (!pagos.empty()) {
        QList<Block> pagosCol { text(QStringLiteral("Pagos"), st.s10.bolded()), spacer(4) };
        for (const Json &pago : pagos) {
            const QString metodo = textAt(pago, "metodo");
            const double monto = venta_doc::toDouble(valueAt(pago, "monto")) * factor;
            pagosCol << text(metodo + QStringLiteral(": ") + money(monto), st.s10, Align::Left, 1);
            if (metodo == QStringLiteral("Efectivo")) {
                // Only a method named exactly "Efectivo" shows the cash handed over and the
                // change. 500 handed over for 460 gives 40; an absent amount reads as 0, and the
                // clamp then prints a change of 0 rather than a negative one.
                const double entregado = venta_doc::toDouble(valueAt(pago, "monto_entregado")) * factor;
                pagosCol << text(QStringLiteral("Entregado: ") + money(entregado), st.s10, Align::Left, 1)
                         << text(QStringLiteral("Cambio: ") + money(std::max(0.0, entregado - monto)), st.s10,
                                Align::Left, 1);
            }
            pagosCol << spacer(4);
        }
        // The box is 420 wide with 8 of padding on each side, so 404 remain; after the fixed 200
        // and the gap of 10, the payments get about 194.
        contenidoCaja = row({ flex(1, column(pagosCol)), gap(10), fixed(200, column(totalesCol)) });
    } else {
        contenidoCaja = row({ fixed(220, column(totalesCol)) }, Align::Right);
    }

    QList<Block> cierre;
    cierre << box(contenidoCaja, BoxStyle { Border::all(0.5), std::nullopt, uniform(8), 420, Align::Right })
           << carta::totalEnLetras(total, moneda, st);
    // `ahorro` was converted when it was computed, so it is not multiplied again here.
    if (ahorro > 0.001)
        cierre << spacer(4) << text(QStringLiteral("SU AHORRO: ") + money(ahorro), st.base.sized(14).bolded());
    const Json &cai = valueAt(venta, "cai");
    if (esFactura && cai.is_object()) {
        // The prefix and the number are joined by one dash, also for a prefix
        // that was stored with its own ("000-001-01-").
        QString prefijo = textAt(cai, "prefijo");
        if (prefijo.endsWith(u'-'))
            prefijo.chop(1);
        cierre << rule(1, Qt::black, 16) << text(QStringLiteral("Datos del CAI"), st.base.bolded())
               << text(QStringLiteral("CAI: ") + textAt(cai, "cai"), st.s10)
               << text(QStringLiteral("Fecha límite: ") + textAt(cai, "fecha_limite"), st.s10)
               << text(QStringLiteral("Rango autorizado:"), st.s10)
               << text(prefijo + u'-' + venta_doc::pad8(valueAt(cai, "numero_inicial")) + QStringLiteral(" a ")
                          + prefijo + u'-' + venta_doc::pad8(valueAt(cai, "numero_final")),
                      st.s10)
               << text(QStringLiteral("Original: Cliente. Copia: Obligado Tributario Emisor"), st.s10);
    }
    cierre << spacer(6) << text(QStringLiteral("¡Gracias por su compra!"), st.s10, Align::Center);

    Document doc(PageFormat::letter(32));
    doc.setTitle(QStringLiteral("Factura carta"));
    doc.add(carta::headerRow(left, right));
    doc.add(spacer(10));
    doc.add(text(QStringLiteral("Detalle de productos"), st.base.bolded()));
    doc.add(spacer(3));
    doc.add(pdf::table(table));
    doc.add(spacer(10));
    // The box, the words, the savings and the CAI data go in as one block, so that a page break
    // does not separate them.
    doc.add(keepTogether(cierre));
    return doc.render();
}

// The parameters are taken by value because the coroutine suspends while loading: a reference to a
// caller's temporary could be dead when it resumes.
QCoro::Task<QByteArray> buildFacturaCartaPdf(qint64 ventaId, CartaPdfSources sources, std::optional<Json> moneda,
    bool preciosConIsv, bool showCodigo, bool showDescripcion, double tasaBase)
{
    FacturaCartaContent content;
    content.moneda = std::move(moneda);
    content.tasaBase = tasaBase;
    content.preciosConIsv = preciosConIsv;
    content.showCodigo = showCodigo;
    content.showDescripcion = showDescripcion;
    // The layout needs what `apply` puts into the content, so it runs only after the load has
    // finished. An exception from the load leaves through this co_await, before anything is drawn.
    carta::apply(content, co_await carta::load(ventaId, std::move(sources)));
    const QByteArray bytes = renderFacturaCarta(content).bytes;
    co_return bytes;
}
