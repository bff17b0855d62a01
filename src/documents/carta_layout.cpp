#include "documents/carta_layout.h"

#include "data/json_cast.h"
#include "documents/numero_letras.h"
#include "documents/sale_presentation.h"

using namespace pdf;

namespace carta {

namespace {

    QString textAt(const Json &object, std::string_view key)
    {
        return readString(valueAt(object, key));
    }

} // namespace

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

Block headerRow(const QList<Block> &left, const QList<Block> &right)
{
    return row({ fixed(328.8, column(left)), gap(10), fixed(209.2, column(right)) });
}

QList<Block> totalEnLetras(double total, const MonedaImpresa &moneda, const Styles &st)
{
    return { spacer(5), text(QStringLiteral("Total en letras:"), st.base),
        text(NumeroALetras::numeroALetras(total, moneda.singular, moneda.plural), st.base.italicized()) };
}

} // namespace carta
