#include "documents/factura_totals.h"

#include "data/json_cast.h"
#include "documents/loose_flag.h"
#include "documents/sale_presentation.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The threshold of "positive" for the stored-value fallbacks.
constexpr double kPositivo = 0.0001;

struct Grupo {
    QString clave;
    Json id;
    QString nombre;
    double porcentaje = 0;
    double total = 0;
};

// The percentage a line is taxed at, with its record, or none when untaxed.
std::optional<std::pair<Json, double>> tasaActiva(const Json &detalle, const ImpuestoActivoPredicate &isActivo)
{
    std::optional<Json> impuesto = impuestoFromDetalle(detalle);
    if (!impuesto)
        return std::nullopt;
    const Json &activo = valueAt(*impuesto, "activo");
    if (!(isActivo ? isActivo(activo) : venta_doc::isImpuestoActivo(activo)))
        return std::nullopt;
    const double porcentaje = parseFacturaMoney(valueAt(*impuesto, "porcentaje"));
    if (!(porcentaje > 0))
        return std::nullopt;
    return std::make_pair(std::move(*impuesto), porcentaje);
}

QString nombreFallback(double tasa)
{
    if (!(tasa > 0))
        return QStringLiteral("ISV");
    const QString numero = tasa == std::trunc(tasa) ? QString::number(tasa, 'f', 0) : QString::number(tasa, 'f', 2);
    return QStringLiteral("ISV (") + numero + QStringLiteral("%)");
}

} // namespace

double parseFacturaMoney(const Json &value)
{
    return venta_doc::toDouble(value);
}

double roundFactura2(double value)
{
    return std::round(value * 100.0) / 100.0;
}

std::optional<Json> impuestoFromDetalle(const Json &detalle)
{
    if (!detalle.is_object())
        return std::nullopt;
    const Json &producto = valueAt(detalle, "producto");
    const Json &facturable = valueAt(detalle, "facturable");
    for (const Json *candidato :
        { &valueAt(detalle, "impuesto"), &valueAt(detalle, "impuestos"), &valueAt(producto, "impuestos"),
            &valueAt(producto, "impuesto"), &valueAt(facturable, "impuesto"), &valueAt(facturable, "impuestos") }) {
        if (candidato->is_object())
            return *candidato;
    }
    return std::nullopt;
}

double porcentajeImpuestoDeDetalle(const Json &detalle, const ImpuestoActivoPredicate &isActivo)
{
    const auto tasa = tasaActiva(detalle, isActivo);
    return tasa ? tasa->second : 0.0;
}

bool ventaLlevaIsv(const Json &venta)
{
    return readString(valueAt(venta, "tipo_documento")) == u"Factura";
}

double precioFilaDetalle(const Json &venta, const Json &empresa, const Json &detalle, bool conIsv)
{
    const double precio = venta_doc::toDouble(valueAt(detalle, "precio"));
    if (!ventaLlevaIsv(venta))
        return precio;
    const double tasa = porcentajeImpuestoDeDetalle(detalle, venta_doc::isImpuestoActivo);
    if (tasa <= 0)
        return precio;
    const bool isvInclusivo = venta_doc::isvInclusivo(empresa);
    if (isvInclusivo && !conIsv)
        return precio * 100.0 / (tasa + 100.0);
    if (!isvInclusivo && conIsv)
        return precio * (tasa + 100.0) / 100.0;
    return precio;
}

FacturaTotals calculateFacturaTotals(const Json &venta, const ImpuestoActivoPredicate &isActivo, bool isvInclusivo)
{
    const bool factura = ventaLlevaIsv(venta);
    const Json &lineas = valueAt(venta, "detalles");

    double neto = 0;
    double envio = 0;
    double bruto = 0; // the lines' amounts as sold, tax contained or not
    int lineasGravadas = 0;
    std::vector<Grupo> grupos; // in the order they were opened

    if (lineas.is_array()) {
        for (const Json &detalle : lineas) {
            if (!detalle.is_object())
                continue;
            const double monto
                = parseFacturaMoney(valueAt(detalle, "cantidad")) * parseFacturaMoney(valueAt(detalle, "precio"));
            if (isLooseFlagSet(valueAt(detalle, "es_envio"))) {
                envio += monto;
                continue;
            }
            bruto += monto;
            const auto tasa = factura ? tasaActiva(detalle, isActivo) : std::nullopt;
            if (!tasa) {
                neto += monto;
                continue;
            }
            const auto &[impuesto, porcentaje] = *tasa;
            // Each line's tax is taken to the cent by itself, as the point of
            // sale charged it: a sum rounded only at the end can come a cent
            // away from what was charged, and the paper would not match it.
            const double centavos = std::round(monto * 100.0);
            const double impuestoLinea
                = std::round(centavos * porcentaje / (isvInclusivo ? 100.0 + porcentaje : 100.0)) / 100.0;

            QString nombre = readString(valueAt(impuesto, "nombre")).trimmed();
            if (nombre.isEmpty())
                nombre = QStringLiteral("Impuesto");
            const Json &id = valueAt(impuesto, "id");
            const QString idTexto = readString(id).trimmed();
            const QString clave = idTexto.isEmpty() ? nombre + u'|' + QString::number(porcentaje, 'f', 4) : idTexto;

            auto grupo = std::find_if(grupos.begin(), grupos.end(), [&](const Grupo &g) { return g.clave == clave; });
            if (grupo == grupos.end()) {
                grupos.push_back(Grupo {
                    clave, idTexto.isEmpty() ? Json(toStd(clave)) : id, nombre, roundFactura2(porcentaje), 0.0 });
                grupo = grupos.end() - 1;
            }
            grupo->total += impuestoLinea;
            ++lineasGravadas;
            neto += isvInclusivo ? monto - impuestoLinea : monto;
        }
    }

    const double subtotalGuardado = parseFacturaMoney(valueAt(venta, "subtotal"));
    const double totalGuardado = parseFacturaMoney(valueAt(venta, "total"));
    const Json &isvValor = firstPresent(venta, { "isv", "impuesto", "total_isv" });
    const double isvGuardado = parseFacturaMoney(isvValor);

    std::stable_sort(grupos.begin(), grupos.end(), [](const Grupo &a, const Grupo &b) { return a.nombre < b.nombre; });
    double isvLineas = 0;
    for (Grupo &g : grupos) {
        g.total = roundFactura2(g.total);
        isvLineas += g.total;
    }

    // An invoice whose lines do not give the ISV it was stored with (a line
    // without its tax record, prices read in a tax mode the sale was not
    // sold in) cannot be worked out from its lines: adding a tax on top of
    // prices that already hold it, or taking out one they never held, would
    // print other amounts than were charged. Its stored subtotal and ISV are
    // its figures then (one group, named as its lines' only tax when they
    // have one). A cent a taxed line is allowed for another rounding.
    const double tolerancia = std::max(0.01, 0.005 * double(lineasGravadas));
    const bool desdeGuardado = factura && !isvValor.is_null() && std::abs(isvLineas - isvGuardado) > tolerancia + 1e-9;
    if (desdeGuardado) {
        if (grupos.size() == 1 && isvGuardado > kPositivo)
            grupos.front().total = roundFactura2(isvGuardado);
        else
            grupos.clear();
        neto = subtotalGuardado > kPositivo ? 0.0 : (isvInclusivo ? bruto - isvGuardado : bruto);
    }

    FacturaTotals result;
    double isvGrupos = 0;
    for (const Grupo &g : grupos) {
        isvGrupos += g.total;
        result.impuestos.push_back(Json {
            { "id", g.id }, { "nombre", toStd(g.nombre) }, { "porcentaje", g.porcentaje }, { "total", g.total } });
    }

    double subtotal = 0;
    if (neto > kPositivo) {
        subtotal = neto;
    } else if (subtotalGuardado > kPositivo) {
        const double sinEnvio = subtotalGuardado - envio;
        subtotal = sinEnvio > kPositivo ? sinEnvio : subtotalGuardado;
    } else {
        const double resto = totalGuardado - envio - (factura ? isvGuardado : 0.0);
        if (resto > kPositivo)
            subtotal = resto;
    }

    double isv = 0;
    if (desdeGuardado)
        isv = isvGuardado;
    else if (factura) {
        if (isvGrupos > kPositivo)
            isv = isvGrupos;
        else if (isvGuardado > kPositivo)
            isv = isvGuardado;
        else if (totalGuardado - subtotal - envio > kPositivo)
            isv = totalGuardado - subtotal - envio;
    }

    if (factura && grupos.empty() && isv > kPositivo) {
        const double tasa = subtotal > 0 ? isv * 100.0 / subtotal : 0.0;
        result.impuestos.push_back(Json { { "id", 0 }, { "nombre", toStd(nombreFallback(tasa)) },
            { "porcentaje", roundFactura2(tasa) }, { "total", roundFactura2(isv) } });
    }

    double total = subtotal + envio + (factura ? isv : 0.0);
    if (!(total > kPositivo))
        total = totalGuardado;

    result.subtotal = roundFactura2(subtotal);
    result.envio = roundFactura2(envio);
    result.isv = roundFactura2(isv);
    result.total = roundFactura2(total);
    return result;
}
