/*
 * Reads the backend's replies about a product and turns them into the texts, rows and links its
 * detail page shows, without touching widgets or keeping state. read splits the reply into
 * product, ingredients and stocks; filas, stockLineas and ingredientes then make display rows from
 * those parts. The helpers at the top settle what a missing value means: an empty list, a zero
 * amount or no text. sinStock is the one test of whether a product keeps stock, used for both the
 * stock text and the transfer offer.
 */
#include "screens/productos/ver_producto_state.h"

#include "data/app_error.h"
#include "data/json_cast.h"
#include "data/number_text.h"

#include <cmath>

namespace ver_producto {

namespace {

    QString invalid()
    {
        return QStringLiteral("Respuesta invalida del servidor");
    }

    // Anything but an array becomes an empty one, so the loops over stocks and ingredients need no
    // check of their own.
    Json listAt(const Json &reply, const char *key)
    {
        const Json &value = valueAt(reply, key);
        return value.is_array() ? value : Json::array();
    }

    // An amount that is absent or cannot be read counts as 0, in sums as well as in the shown
    // text.
    double number(const Json &value)
    {
        return readDouble(value).value_or(0);
    }

    // The "nombre" of the record under `key`: none when the key holds no record or no name.
    std::optional<QString> nombreOf(const Json &producto, const char *key)
    {
        const Json &record = valueAt(producto, key);
        if (!record.is_object())
            return std::nullopt;
        const Json &nombre = valueAt(record, "nombre");
        if (nombre.is_null())
            return std::nullopt;
        return readString(nombre);
    }

    // Only null gives none; an empty string is a value and comes back empty. Chains of fallbacks
    // built on this therefore stop at an empty text.
    std::optional<QString> textOf(const Json &value)
    {
        if (value.is_null())
            return std::nullopt;
        return readString(value);
    }

} // namespace

Detalle read(const Json &reply)
{
    if (!reply.is_object())
        throw PlainError(invalid());
    // Two shapes are accepted: the record under "producto", or the reply being the record itself
    // when that key is null. Any other value there, such as text or a list, is refused. The two
    // lists are read from the outer reply in both cases.
    const Json &inner = valueAt(reply, "producto");
    if (!inner.is_null() && !inner.is_object())
        throw PlainError(invalid());
    Detalle d;
    d.producto = inner.is_object() ? inner : reply;
    d.ingredientes = listAt(reply, "ingredientes");
    d.stocks = listAt(reply, "stocks_por_sucursal");
    return d;
}

// Finds the company record under "empresa", then under "data", and otherwise takes the reply
// itself. Only a reply that is no object gives none.
std::optional<Json> empresaMap(const Json &reply)
{
    if (!reply.is_object())
        return std::nullopt;
    if (valueAt(reply, "empresa").is_object())
        return valueAt(reply, "empresa");
    if (valueAt(reply, "data").is_object())
        return valueAt(reply, "data");
    return reply;
}

std::optional<QString> logoTicket(const Json &empresaReply)
{
    const std::optional<Json> empresa = empresaMap(empresaReply);
    if (!empresa)
        return std::nullopt;
    const QString logo = readString(valueAt(*empresa, "logo_ticket"));
    if (logo.isEmpty())
        return std::nullopt;
    return logo;
}

QString monto(const Json &value)
{
    const double amount = number(value);
    // Whole cents, half away from zero.
    const qint64 cents = std::isfinite(amount) ? std::llround(amount * 100) : 0;
    // Sign and digits are handled apart. For -0.5 the cents are -50 and the whole part is 0, which
    // has no sign of its own, so the minus is taken from the cents and the text is "-0,50".
    const qint64 whole = std::llabs(cents) / 100;
    QString digits = QString::number(whole);
    // Dots go in from the right, so each insertion leaves the positions still to come unchanged.
    // 1234567.5 has the digits "1234567": a dot at 4, then at 1, gives "1.234.567", and the cents
    // make it "1.234.567,50".
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char('.'));
    return (cents < 0 ? QStringLiteral("-") : QString()) + digits + QLatin1Char(',')
        + QStringLiteral("%1").arg(std::llabs(cents) % 100, 2, 10, QLatin1Char('0'));
}

// A service keeps no stock, and neither does a product whose existencias is exactly -1. That value
// is a marker, not an amount: -2 is shown as a number, and a missing amount does not count as the
// marker.
bool sinStock(const Json &producto)
{
    if (readString(valueAt(producto, "tipo")) == QLatin1String("Servicio"))
        return true;
    const std::optional<double> existencias = readDouble(valueAt(producto, "existencias"));
    return existencias && *existencias == -1;
}

QString existenciasActuales(const Json &producto)
{
    if (sinStock(producto))
        return QStringLiteral("Sin Stock");
    const Json &unidades = valueAt(producto, "unidades");
    QString unidad;
    if (unidades.is_object()) {
        const Json &simbolo = valueAt(unidades, "simbolo");
        // The unit's name is used only when the symbol is null. A stock of 3 with the symbol "kg"
        // gives "3,00 kg"; an empty unit leaves the amount alone.
        unidad = simbolo.is_null() ? readString(valueAt(unidades, "nombre")) : readString(simbolo);
    }
    const QString amount = monto(valueAt(producto, "existencias"));
    return unidad.isEmpty() ? amount : amount + QLatin1Char(' ') + unidad;
}

// Takes the first source that has a value: the record under "marcas", the one under "marca",
// "marca_nombre", a plain value in "marca", and last the bare "marca_id". The order matters, since
// the id is there only to avoid an empty row.
std::optional<QString> marca(const Json &producto)
{
    if (auto name = nombreOf(producto, "marcas"))
        return name;
    if (auto name = nombreOf(producto, "marca"))
        return name;
    if (auto text = textOf(valueAt(producto, "marca_nombre")))
        return text;
    const Json &own = valueAt(producto, "marca");
    if (!own.is_null() && !own.is_object() && !own.is_array())
        return readString(own);
    return textOf(valueAt(producto, "marca_id"));
}

QList<Fila> filas(const Json &producto, const Json &stocks)
{
    double total = 0;
    // Adds up the branches, so 2.5 and 4 give "6,50". This total is separate from the product's
    // own existencias, which has its own row.
    for (const Json &entry : stocks)
        total += number(valueAt(entry, "existencias"));
    std::optional<QString> proveedor = nombreOf(producto, "proveedor");
    if (!proveedor)
        proveedor = nombreOf(producto, "proveedores");
    // The order of this list is the order on the page. An empty optional is passed on as it is,
    // and the screen shows it as "-". Points count as "Sí" only for a JSON true.
    return {
        { QStringLiteral("ID"), textOf(valueAt(producto, "id")) },
        { QStringLiteral("Código"), textOf(valueAt(producto, "codigo_barra")) },
        { QStringLiteral("Precio compra"), monto(valueAt(producto, "precio_compra")) },
        { QStringLiteral("Precio"), monto(valueAt(producto, "precio")) },
        { QStringLiteral("Tipo"), readString(valueAt(producto, "tipo")) },
        { QStringLiteral("Existencias actuales"), existenciasActuales(producto) },
        { QStringLiteral("Stock total"), monto(Json(total)) },
        { QStringLiteral("Sucursales con stock"), QString::number(stocks.size()) },
        { QStringLiteral("Sucursal actual"), nombreOf(producto, "sucursales") },
        { QStringLiteral("Categoría"), nombreOf(producto, "categorias") },
        { QStringLiteral("Marca"), marca(producto) },
        { QStringLiteral("Proveedor"), proveedor },
        { QStringLiteral("Unidad"), nombreOf(producto, "unidades") },
        { QStringLiteral("Impuesto"), nombreOf(producto, "impuestos") },
        { QStringLiteral("Acumula Puntos"),
            valueAt(producto, "acumula_puntos") == Json(true) ? QStringLiteral("Sí") : QStringLiteral("No") },
    };
}

QList<StockLinea> stockLineas(const Json &stocks)
{
    QList<StockLinea> lines;
    for (const Json &entry : stocks) {
        StockLinea line;
        line.sucursal = nombreOf(entry, "sucursal").value_or(QStringLiteral("Sucursal"));
        line.existencias = monto(valueAt(entry, "existencias"));
        // A missing minimum reads as 0, and a minimum of 0 or less adds no text to the line.
        const double minimo = number(valueAt(entry, "stock_minimo"));
        if (minimo > 0)
            line.minimo = QStringLiteral("Stock mínimo: ") + decimalNumberText(minimo);
        lines.append(line);
    }
    return lines;
}

QList<Ingrediente> ingredientes(const Json &lista)
{
    QList<Ingrediente> out;
    for (const Json &entry : lista) {
        // Name, amount and unit can each stand in the entry itself or in a nested record, so each
        // is looked up separately, the entry's own value first. An entry with nothing usable still
        // gives a row, with "-" for name and amount.
        std::optional<QString> nombre = textOf(valueAt(entry, "nombre"));
        if (!nombre)
            nombre = nombreOf(entry, "ingrediente");
        if (!nombre)
            nombre = nombreOf(entry, "producto");
        std::optional<QString> cantidad = textOf(valueAt(entry, "cantidad"));
        if (!cantidad)
            cantidad = textOf(valueAt(valueAt(entry, "pivot"), "cantidad"));
        if (!cantidad)
            cantidad = textOf(valueAt(entry, "cant"));
        std::optional<QString> unidad = textOf(valueAt(entry, "unidad"));
        if (!unidad)
            unidad = nombreOf(entry, "unidades");
        out.append({ nombre.value_or(QStringLiteral("-")),
            cantidad.value_or(QStringLiteral("-")) + QLatin1Char(' ') + unidad.value_or(QString()) });
    }
    return out;
}

QString backUri(const QUrlQuery &query)
{
    // The origin chooses the path, and the global list is not given a branch filter. With
    // origen=consulta-global, page=2, sucursal=3 and busqueda "pan dulce" the result is
    // "/productos/consulta-global?page=2&busqueda=pan+dulce". The parameters come out in the order
    // of the key list, not of the query.
    const bool global
        = query.queryItemValue(QStringLiteral("origen"), QUrl::FullyDecoded) == QLatin1String("consulta-global");
    QStringList parts;
    for (const char *key : { "page", "busqueda", "sucursal", "categoria", "marca", "orden" }) {
        const QString name = QString::fromLatin1(key);
        if (!query.hasQueryItem(name) || (global && name == QLatin1String("sucursal")))
            continue;
        const QString value = query.queryItemValue(name, QUrl::FullyDecoded);
        if (value.trimmed().isEmpty())
            continue;
        // A query component, a space as "+", as the list writes its link.
        QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(value));
        // A plus sign typed by the user is already "%2B" at this point, so it cannot be mistaken
        // for a space.
        encoded.replace(QStringLiteral("%20"), QStringLiteral("+"));
        parts << name + QLatin1Char('=') + encoded;
    }
    const QString path = global ? QStringLiteral("/productos/consulta-global") : QStringLiteral("/productos");
    return parts.isEmpty() ? path : path + QLatin1Char('?') + parts.join(QLatin1Char('&'));
}

// The older key is not merged in: "imagen" is read only when "foto" is null, and an empty "foto"
// stays empty.
QString fotoName(const Json &producto)
{
    const Json &foto = valueAt(producto, "foto");
    return readString(foto.is_null() ? valueAt(producto, "imagen") : foto);
}

int etiquetas(const QString &text)
{
    const std::optional<qint64> count = parseIntText(text.trimmed());
    if (!count || *count < 1)
        return 1;
    // Cut to 500 while still 64 bits wide, so a huge count cannot overflow the int. "0" gives 1, "
    // 12 " gives 12 and "9999" gives 500.
    return int(std::min<qint64>(*count, 500));
}

bool offersTransfer(const Rights &rights, const Json &producto)
{
    return rights.transferir && !sinStock(producto);
}

} // namespace ver_producto
