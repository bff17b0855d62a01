/*
 * Turns the loose JSON of a sale into the texts and figures the documents print. A few small
 * readers for trimmed texts, nested maps and lists carry the rest. Names and descriptions are
 * sought in the product, then the billable item, then the line itself, while codes start from the
 * line. Savings are added up line by line, and payments are filtered in several passes. Nothing is
 * remembered between calls except compiled patterns, so the functions can be called in any order.
 */
#include "documents/sale_presentation.h"

#include "data/app_error.h"
#include "data/date_format.h"
#include "data/formatters.h"
#include "data/json_cast.h"
#include "documents/loose_flag.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <cmath>
#include <vector>

namespace venta_doc {

namespace {

    // Because of the trim, a text of blanks counts as empty where a rule tests the result, and the
    // next source gets its turn.
    QString trimmedText(const Json &value)
    {
        return readString(value).trimmed();
    }

    // Null both for a missing key and for a value that is not a map, so callers need one test. The
    // pointer goes into `object` and must not outlive it.
    const Json *objectAt(const Json &object, std::string_view key)
    {
        const Json *v = findValue(object, key);
        return v && v->is_object() ? v : nullptr;
    }

    QString codigoDe(const Json &object)
    {
        // The first spelling present decides, even when it holds the empty text:
        // the backend writes "codigo_barra": "" for a line without a code of its own.
        return trimmedText(firstPresent(object, { "codigo_barra", "codigoBarra", "barcode" }));
    }

    // Gives amounts one spelling so they can be compared as text: the number 100 and the text
    // "100.0" both become "100.00" in the keys of pagosDisplay.
    QString fixed2(double value)
    {
        return QString::number(value, 'f', 2);
    }

    Json listAt(const Json &venta, std::string_view key)
    {
        const Json &v = valueAt(venta, key);
        // Tested before the kind, so an absent list is an empty one instead of raising.
        if (v.is_null())
            return Json::array();
        if (!v.is_array())
            throw TypeFailure(QStringLiteral("%1: expected a list, got %2")
                                  .arg(QString::fromUtf8(key.data(), qsizetype(key.size())), jsonTypeName(v)));
        return v;
    }

} // namespace

double toDouble(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        QString text = toQString(value.get<std::string>());
        // Every comma is replaced, not just the last. "1,234.5" becomes "1.234.5", which does not
        // parse and gives 0, and "1,234" is read as 1.234.
        text.replace(u',', u'.');
        return parseDoubleText(text).value_or(0.0);
    }
    return 0.0;
}

QString formatDate(const Json &value)
{
    const QString text = readString(value);
    if (text.isEmpty())
        return {};
    const std::optional<QDateTime> parsed = parseBackendDateTime(text, ZoneLess::Local);
    if (!parsed || !parsed->isValid())
        return text;
    const QDateTime local = parsed->toLocalTime();
    const int hour = local.time().hour();
    // Hours 0 and 12 both show as 12, and later hours drop 12: 00:05 prints as "12:05 AM", 13:05
    // as "01:05 PM".
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    return local.toString(QStringLiteral("dd/MM/yyyy ")) + QStringLiteral("%1").arg(hour12, 2, 10, QLatin1Char('0'))
        + local.toString(QStringLiteral(":mm ")) + (hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString fmtCantidad(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    // Must come before the whole-number test, which an infinity would pass because it equals its
    // own truncation.
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Negative zero equals 0 as well, so it prints as "0" and not "-0".
    if (value == std::trunc(value))
        return value == 0 ? QStringLiteral("0") : QString::number(value, 'f', 0);
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString moneyFmt(double amount)
{
    return Formatters::formatMoney(amount);
}

QString moneyFmt(const Json &amount)
{
    return Formatters::formatMoney(toDouble(amount));
}

bool isImpuestoActivo(const Json &activo)
{
    return isLooseFlagSet(activo, /*otherwise=*/true);
}

bool isvInclusivo(const Json &empresa)
{
    return trimmedText(valueAt(empresa, "modo_isv")).toLower() == u"inclusivo";
}

// A product with a blank name does not end the search; the billable item is tried next.
QString getNombreDetalle(const Json &detalle)
{
    if (!detalle.is_object())
        return {};
    if (const Json *producto = objectAt(detalle, "producto")) {
        const QString nombre = trimmedText(valueAt(*producto, "nombre"));
        if (!nombre.isEmpty())
            return nombre;
    }
    if (const Json *facturable = objectAt(detalle, "facturable")) {
        const QString nombre = trimmedText(valueAt(*facturable, "nombre"));
        if (!nombre.isEmpty())
            return nombre;
    }
    return trimmedText(valueAt(detalle, "descripcion"));
}

QString getCodigoDetalle(const Json &detalle)
{
    if (!detalle.is_object())
        return {};
    // The line's own code comes first, unlike in the name and description rules. A line with
    // "codigo_barra": "" and "barcode": "77" yields nothing here, so its product is asked next.
    QString codigo = codigoDe(detalle);
    if (!codigo.isEmpty())
        return codigo;
    if (const Json *producto = objectAt(detalle, "producto")) {
        codigo = codigoDe(*producto);
        if (!codigo.isEmpty())
            return codigo;
    }
    if (const Json *facturable = objectAt(detalle, "facturable"))
        return codigoDe(*facturable);
    return {};
}

QString getDescripcionDetalle(const Json &detalle)
{
    if (!detalle.is_object())
        return {};
    if (const Json *producto = objectAt(detalle, "producto")) {
        // Normalized before the test, so a description made only of markup, such as "<p></p>",
        // counts as empty and the next source is tried.
        const QString d = normalizeDescription(valueAt(*producto, "descripcion"));
        if (!d.isEmpty())
            return d;
    }
    if (const Json *facturable = objectAt(detalle, "facturable")) {
        const QString d = normalizeDescription(valueAt(*facturable, "descripcion"));
        if (!d.isEmpty())
            return d;
    }
    return normalizeDescription(valueAt(detalle, "descripcion"));
}

QString normalizeDescription(const Json &value)
{
    static const QRegularExpression lineBreak(
        QStringLiteral("<\\s*br\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression paragraphEnd(
        QStringLiteral("</\\s*p\\s*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression anyTag(QStringLiteral("<[^>]+>"));
    static const QRegularExpression blankLines(QStringLiteral("\\n{3,}"));

    QString text = readString(value);
    if (text.trimmed().isEmpty())
        return {};
    // Line and paragraph ends must be replaced before anyTag runs, which would remove them too and
    // run the lines together.
    text.replace(lineBreak, QStringLiteral("\n"));
    text.replace(paragraphEnd, QStringLiteral("\n"));
    // Tags go before the entities are decoded, so "&lt;b&gt;" survives as the visible text "<b>".
    text.remove(anyTag);
    // One entity at a time in this order, so "&amp;lt;" ends as "<".
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    // Runs after the steps that add line feeds: "A</p><br><br>B" has three in a row by now and
    // keeps two, which is one blank line.
    text.replace(blankLines, QStringLiteral("\n\n"));
    return text.trimmed();
}

double precioNormalDetalle(const Json &detalle)
{
    const Json *producto = objectAt(detalle, "producto");
    if (!producto)
        return 0.0;
    // The first key present decides even when it holds 0: "precio": 0 beside "precio_venta": 50
    // gives 0, and ahorroLinea then counts no saving.
    return toDouble(firstPresent(*producto, { "precio", "precio_venta", "precio_lista", "precio_normal" }));
}

double ahorroLinea(const Json &detalle)
{
    if (!detalle.is_object())
        return 0.0;
    const double cantidad = toDouble(valueAt(detalle, "cantidad"));
    if (cantidad <= 0)
        return 0.0;
    // A line without a normal price saves nothing of its own: a combo's
    // discount line (no product, a negative price) already takes its amount
    // off the subtotal, and counting it here again would print it twice.
    const double normal = precioNormalDetalle(detalle);
    if (normal <= 0)
        return 0.0;
    const double diferencia = normal - toDouble(valueAt(detalle, "precio"));
    // Normal 120, charged 100, quantity 3 gives 20 x 3 = 60. A line charged above its normal price
    // gives 0, so it does not eat into the savings of other lines in ahorroTotalVenta.
    return diferencia > 0 ? diferencia * cantidad : 0.0;
}

double ahorroTotalVenta(const Json &venta)
{
    double total = 0.0;
    for (const Json &d : detalles(venta))
        total += ahorroLinea(d);
    return total;
}

Json detalles(const Json &venta)
{
    return listAt(venta, "detalles");
}

Json pagos(const Json &venta)
{
    return listAt(venta, "pagos");
}

// For example, cash of 100 arrives once plain and once with 150 handed over. The entries differ,
// so both pass the first step, but they share the group "100.00|". Exactly one of them shows
// change, so the plain one is left out.
Json pagosDisplay(const Json &venta)
{
    // 1 and 2: copies of the payment maps, without exact repeats.
    std::vector<Json> unicos;
    QSet<QString> vistos;
    for (const Json &p : pagos(venta)) {
        // An entry that is not a map is passed over; only a "pagos" value that is not a list
        // raises.
        if (!p.is_object())
            continue;
        // Two payments are repeats only when all five fields agree. The first copy is kept, so the
        // order of the list holds.
        const QString clave = QStringList { readString(valueAt(p, "metodo")), fixed2(toDouble(valueAt(p, "monto"))),
            fixed2(toDouble(valueAt(p, "monto_entregado"))), readString(valueAt(p, "referencia")),
            readString(valueAt(p, "recibo")) }
                                  .join(u'|');
        if (vistos.contains(clave))
            continue;
        vistos.insert(clave);
        unicos.push_back(p);
    }

    // 3: cash payments grouped by amount and reference.
    const auto esEfectivo = [](const Json &p) { return readString(valueAt(p, "metodo")) == u"Efectivo"; };
    // Leaves out the cash handed over and the receipt, the fields in which two reports of one
    // payment may differ.
    const auto claveGrupo = [](const Json &p) {
        return fixed2(toDouble(valueAt(p, "monto"))) + u'|' + readString(valueAt(p, "referencia"));
    };
    // A missing or zero handed-over amount counts as the exact amount, so such a payment is plain
    // and not short of cash.
    const auto entregadoEfectivo = [](const Json &p) {
        const double entregado = toDouble(valueAt(p, "monto_entregado"));
        return entregado > 0 ? entregado : toDouble(valueAt(p, "monto"));
    };
    // The groups hold pointers into unicos, so unicos must not grow or change order from here on.
    QHash<QString, std::vector<const Json *>> grupos;
    for (const Json &p : unicos)
        if (esEfectivo(p))
            grupos[claveGrupo(p)].push_back(&p);

    Json result = Json::array();
    for (const Json &p : unicos) {
        // The method must read exactly "Efectivo" here; any other spelling is printed without this
        // check. metodoLlevaEfectivo is the looser test.
        if (esEfectivo(p)) {
            const std::vector<const Json *> &grupo = grupos[claveGrupo(p)];
            int conCambio = 0;
            for (const Json *g : grupo)
                if (entregadoEfectivo(*g) > toDouble(valueAt(*g, "monto")) + 0.001)
                    ++conCambio;
            // The same cash payment reported plain beside its copy with the
            // cash handed over: print only the copy that shows the change.
            const bool plano = std::abs(entregadoEfectivo(p) - toDouble(valueAt(p, "monto"))) <= 0.001;
            // With no change shown, or with change in two or more copies, it is unclear which
            // entry a plain one repeats, so all stay: 100 plain, 100 with 150 and 100 with 200
            // print as three. The 0.001 margin absorbs rounding of doubles and is well below one
            // cent.
            if (grupo.size() >= 2 && conCambio == 1 && plano)
                continue;
        }
        result.push_back(p);
    }
    return result;
}

bool metodoLlevaEfectivo(const Json &metodo)
{
    return readString(metodo).trimmed().toLower().contains(QStringLiteral("efectivo"));
}

double montoEntregado(const Json &pago)
{
    return toDouble(valueAt(pago, "monto_entregado"));
}

double cambioPago(const Json &pago)
{
    // Without "monto_entregado" a payment of 80 gives 0 - 80 = -80, which becomes 0; with 100
    // handed over the change is 20.
    const double cambio = montoEntregado(pago) - toDouble(valueAt(pago, "monto"));
    return cambio < 0 ? 0.0 : cambio;
}

QString clienteRtn(const Json &cliente)
{
    if (!cliente.is_object())
        return {};
    return trimmedText(valueAt(cliente, "rtn"));
}

std::optional<Json> clienteDireccionPrincipal(const Json &cliente)
{
    // Decides without a look at the list, even when an entry there is marked.
    if (const Json *predeterminada = objectAt(cliente, "direccion_predeterminada"))
        return *predeterminada;
    const Json &direcciones = valueAt(cliente, "direcciones");
    if (!direcciones.is_array() || direcciones.empty())
        return std::nullopt;
    for (const Json &d : direcciones)
        if (d.is_object() && readLooseFlag(valueAt(d, "predeterminada")) == LooseFlag::Set)
            return d;
    // Without a marked entry only the first element is considered; when it is not a map the result
    // is none, even if maps follow it.
    if (direcciones.front().is_object())
        return direcciones.front();
    return std::nullopt;
}

QString direccionParte(const Json &value)
{
    if (value.is_null())
        return {};
    if (value.is_object()) {
        for (const char *key : { "name", "nombre", "direccion" }) {
            const QString parte = trimmedText(valueAt(value, key));
            if (!parte.isEmpty())
                return parte;
        }
        // A map with none of these texts adds nothing to the address, whereas the delivery sheet
        // prints the map's values or the map itself.
        return {};
    }
    return trimmedText(value);
}

QString clienteDireccion(const Json &cliente)
{
    if (!cliente.is_object())
        return {};
    if (const std::optional<Json> principal = clienteDireccionPrincipal(cliente)) {
        QStringList partes;
        for (const char *key : { "direccion", "ciudad", "departamento", "pais" }) {
            const QString parte = direccionParte(valueAt(*principal, key));
            if (!parte.isEmpty())
                partes << parte;
        }
        // A main address whose four parts are all empty is treated like none, so the customer's
        // own text below is used.
        if (!partes.isEmpty())
            return partes.join(QStringLiteral(", "));
    }
    return trimmedText(valueAt(cliente, "direccion"));
}

} // namespace venta_doc
