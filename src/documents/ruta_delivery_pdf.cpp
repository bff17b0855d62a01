/*
 * Draws the delivery sheet in two stages: the coroutines at the end gather sale, company, colour
 * and logo into a Content, and render, which requests nothing itself, lays that out as a single
 * page. The address rule serves both the PDF and the screen. Both go through the same lookup in
 * the customer's list and differ in the function they pass for maps without a usable text, and in
 * what they do when the result is empty.
 */
#include "documents/ruta_delivery_pdf.h"

#include "data/app_error.h"
#include "data/date_format.h"
#include "data/json_cast.h"
#include "documents/pdf_theme.h"

#include <QLocale>
#include <QStringList>

#include <functional>
#include <utility>

namespace ruta_delivery {

namespace {

    // A map or list written the way the sheet's first version showed it:
    // "{ciudad: Tela, zona: 3}", texts bare and nested values alike.
    QString genericText(const Json &value)
    {
        // Recurses into each member, so a nested map or list keeps its own braces or brackets.
        if (value.is_object()) {
            QStringList parts;
            for (const auto &[key, item] : value.items())
                parts << QString::fromStdString(key) + QStringLiteral(": ") + genericText(item);
            return u'{' + parts.join(QStringLiteral(", ")) + u'}';
        }
        if (value.is_array()) {
            QStringList parts;
            for (const Json &item : value)
                parts << genericText(item);
            return u'[' + parts.join(QStringLiteral(", ")) + u']';
        }
        // Reached only for a null nested inside a map or list: pick turns a null part into the
        // empty text before this function is called.
        if (value.is_null())
            return QStringLiteral("null");
        return jsonToText(value);
    }

    // One address part as text. `unusableMap` says what a map without a
    // usable "name", "nombre" or "direccion" gives.
    QString pick(const Json &part, const std::function<QString(const Json &)> &unusableMap)
    {
        // An empty text makes listedAddress drop the part, so a null city leaves no stray comma.
        if (part.is_null())
            return QString();
        if (!part.is_object())
            return jsonToText(part);
        // The first key with a non-empty text wins: {"name": "", "nombre": "Tela"} gives "Tela".
        for (const char *key : { "name", "nombre", "direccion" }) {
            const QString text = readString(valueAt(part, key));
            if (!text.isEmpty())
                return text;
        }
        return unusableMap(part);
    }

    // The PDF's answer to a map without a usable text: its non-empty values without their keys.
    // {"ciudad": "Tela", "zona": "Norte"} prints as "Tela Norte", where genericText gives
    // "{ciudad: Tela, zona: Norte}".
    QString joinedValues(const Json &map)
    {
        QStringList texts;
        for (const auto &item : map.items()) {
            const QString text = readString(item.value());
            if (!text.isEmpty())
                texts << text;
        }
        return texts.join(u' ');
    }

    // true, the number 1 or the text "1" exactly (no trimming: " 1" is not main).
    bool isMainAddress(const Json &entry)
    {
        // A boolean is settled here; other kinds are compared by their text, so the text "true"
        // does not mark an address.
        const Json &flag = valueAt(entry, "predeterminada");
        if (flag.is_boolean())
            return flag.get<bool>();
        return !flag.is_null() && jsonToText(flag) == QStringLiteral("1");
    }

    // The list must not be empty, because front() needs an element; listedAddress checks that
    // first. Of several marked entries the first wins, and the fallback may be an entry that is
    // not a map. The pointer goes into the caller's list and is valid only as long as it.
    const Json *chosenAddress(const Json &direcciones)
    {
        for (const Json &entry : direcciones) {
            if (entry.is_object() && isMainAddress(entry))
                return &entry;
        }
        return &direcciones.front();
    }

    // Steps 1 to 3 of the address rule; none when the customer has no
    // non-empty "direcciones" list.
    std::optional<QString> listedAddress(const Json &cliente, const std::function<QString(const Json &)> &unusableMap)
    {
        const Json &direcciones = valueAt(cliente, "direcciones");
        // None and an empty text mean different things to the callers: none sends both to the
        // customer's own address, while an empty text says an entry was found with nothing to
        // show.
        if (!direcciones.is_array() || direcciones.empty())
            return std::nullopt;
        const Json &entry = *chosenAddress(direcciones);
        if (!entry.is_object()) {
            // Not a form the backend sends; a bare text is taken as the address.
            return pick(entry, unusableMap);
        }
        QStringList parts;
        // This order is the printed order, and empty parts are skipped: "Calle 1" with only the
        // country "Honduras" gives "Calle 1, Honduras".
        for (const char *key : { "direccion", "ciudad", "departamento", "pais" }) {
            const QString text = pick(valueAt(entry, key), unusableMap);
            if (!text.isEmpty())
                parts << text;
        }
        return parts.join(QStringLiteral(", "));
    }

    QString ownAddress(const Json &cliente)
    {
        return readString(valueAt(cliente, "direccion"));
    }

} // namespace

QString formatDate(const Json &updatedAt)
{
    const QString text = readString(updatedAt);
    if (text.isEmpty())
        return QString();
    const std::optional<QDateTime> parsed = parseBackendDateTime(text, ZoneLess::Utc);
    if (!parsed)
        return text;
    // There is no toLocalTime() before this, so the sheet reads the same on machines in different
    // zones. 15:05 prints as "03:05 PM".
    return QLocale::c().toString(*parsed, QStringLiteral("dd/MM/yyyy hh:mm AP"));
}

QString pdfAddress(const Json &cliente)
{
    if (!cliente.is_object())
        return QString();
    const std::optional<QString> listed = listedAddress(cliente, joinedValues);
    // Tests only whether there is a list result, so an empty listed address is printed as empty.
    return listed ? *listed : ownAddress(cliente);
}

QString screenAddress(const Json &cliente)
{
    if (!cliente.is_object())
        return QString();
    const std::optional<QString> listed = listedAddress(cliente, genericText);
    // Stricter than pdfAddress: an entry whose four parts are all empty counts as no address here.
    if (listed && !listed->isEmpty())
        return *listed;
    return ownAddress(cliente);
}

pdf::RenderedPdf render(const Content &content)
{
    using namespace pdf;
    const TextStyle base = TextStyle::helvetica(14);
    const TextStyle bold = base.bolded();
    const Json &venta = content.venta;
    const Json &cliente = valueAt(venta, "cliente");

    Document doc(PageFormat::letter(32, PageMode::SinglePage));
    doc.setTitle(QStringLiteral("Ruta delivery #") + readString(valueAt(venta, "id")));

    // The gap is added together with the logo, so a sheet without one does not start with blank
    // space.
    if (content.logo && !content.logo->isNull()) {
        doc.add(image(*content.logo, 200));
        doc.add(spacer(8));
    }
    const QString razonSocial = readString(valueAt(content.empresa, "razon_social"));
    if (!razonSocial.isEmpty())
        doc.add(text(razonSocial, base.sized(16).bolded()));
    const QString sucursal = readString(valueAt(valueAt(venta, "sucursal"), "nombre"));
    if (!sucursal.isEmpty())
        doc.add(text(QStringLiteral("Sucursal: ") + sucursal, base));

    // From here on the labels are printed even when their value is empty, unlike the company and
    // branch lines above, which disappear.
    doc.add(spacer(4));
    doc.add(text(QStringLiteral("Fecha: ") + formatDate(valueAt(venta, "updated_at")), bold.colored(content.primary)));

    doc.add(spacer(10));
    doc.add(text(QStringLiteral("Datos del cliente"), bold));
    doc.add(spacer(4));
    doc.add(text(QStringLiteral("Nombre: ") + readString(valueAt(cliente, "nombre")), base));
    doc.add(text(QStringLiteral("Teléfono: ") + readString(valueAt(cliente, "telefono")), base));

    doc.add(spacer(12));
    doc.add(text(QStringLiteral("Dirección principal:"), bold));
    doc.add(spacer(4));
    BoxStyle boxStyle;
    boxStyle.border = Border::all(0.5);
    boxStyle.padding = uniform(8);
    doc.add(box(text(pdfAddress(cliente), base), boxStyle));
    return doc.render();
}

} // namespace ruta_delivery

namespace {

// The parameters are taken by value because a coroutine keeps its own copies across a co_await,
// while a reference could outlive what it points to.
QCoro::Task<QByteArray> renderWithLogo(Json venta, Json empresa, QColor primary, CartaPdfSources sources)
{
    ruta_delivery::Content content;
    content.venta = venta.is_object() ? std::move(venta) : Json::object();
    content.empresa = empresa.is_object() ? std::move(empresa) : Json::object();
    content.primary = primary;
    // Needs content.empresa filled in first, since the logo is looked up from it.
    content.logo = co_await loadCartaLogo(sources, content.empresa);
    const QByteArray bytes = ruta_delivery::render(content).bytes;
    co_return bytes;
}

} // namespace

QCoro::Task<QByteArray> buildRutaDeliveryPdfCarta(qint64 ventaId, CartaPdfSources sources)
{
    // Read before the sale is requested, so a colour changed while the request runs does not reach
    // this sheet.
    const QColor primary = loadPrimaryPdfColor(sources.prefs);
    CartaSale sale = co_await loadCartaSale(ventaId, sources);
    // sources is moved only in this last use; the colour and the sale were loaded with it above.
    const QByteArray bytes
        = co_await renderWithLogo(std::move(sale.venta), std::move(sale.empresa), primary, std::move(sources));
    co_return bytes;
}

QCoro::Task<QByteArray> buildRutaDeliveryPdfCarta(Json venta, Json empresa, CartaPdfSources sources)
{
    const QColor primary = loadPrimaryPdfColor(sources.prefs);
    const QByteArray bytes = co_await renderWithLogo(std::move(venta), std::move(empresa), primary, std::move(sources));
    co_return bytes;
}
