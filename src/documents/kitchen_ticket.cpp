/*
 * Builds the kitchen's copy of a sale as a list of print lines. kitchenDetalles picks the items to
 * prepare, and the same selection decides whether a ticket is worth previewing and what it lists.
 * buildKitchenEscPosPreviewLines goes from top to bottom: order, people, sale notes, items with
 * their own notes, total quantity. Lines with nothing to say are mostly left out rather than
 * printed empty.
 */
#include "documents/kitchen_ticket.h"

#include "data/json_cast.h"
#include "documents/escpos_ticket.h"
#include "documents/loose_flag.h"
#include "documents/sale_presentation.h"

#include <initializer_list>
#include <string_view>

namespace venta_doc {

namespace {

    // The order of the keys is their priority. A note that is empty once cleaned does not count,
    // so an empty "notas" beside an "observacion" of "Sin sal" gives "Sin sal".
    QString firstNote(const Json &object, std::initializer_list<std::string_view> keys)
    {
        for (std::string_view key : keys) {
            const QString note = normalizeDescription(valueAt(object, key));
            if (!note.isEmpty())
                return note;
        }
        return {};
    }

    // Splits a note into one printed line per written line. Blank ones are dropped: "Sin sal", an
    // empty line and " Extra " give "Sin sal" and "Extra".
    QStringList noteLines(const QString &note)
    {
        QStringList out;
        const QStringList parts = note.split(QLatin1Char('\n'));
        for (const QString &part : parts) {
            const QString line = part.trimmed();
            if (!line.isEmpty())
                out.append(line);
        }
        return out;
    }

    // The line carries the finished row in text and its two halves in label and value. All three
    // come from the same trimmed strings, so they must be changed together.
    void writeCompactRow(EscPosLines &lines, const QString &left, const QString &right, bool bold)
    {
        const QString l = left.trimmed();
        const QString r = right.trimmed();
        if (l.isEmpty() && r.isEmpty())
            return;
        EscPosPreviewLine line;
        line.text = compactRow(l, r);
        line.bold = bold;
        line.compact = true;
        line.label = l;
        line.value = r;
        lines.append(line);
    }

} // namespace

Json kitchenDetalles(const Json &venta)
{
    Json items = Json::array();
    for (const Json &d : detalles(venta)) {
        if (!d.is_object())
            continue;
        // An absent or unrecognised flag counts as not set, so a doubtful line stays on the ticket
        // instead of being lost to the kitchen.
        if (isLooseFlagSet(valueAt(d, "is_combo_line")) || isLooseFlagSet(valueAt(d, "es_envio")))
            continue;
        items.push_back(d);
    }
    return items;
}

bool hasKitchenItems(const Json &venta)
{
    // Uses the ticket's own filter, so a sale of shipping lines alone has no kitchen items. A
    // "detalles" that is not a list raises here as well.
    return !kitchenDetalles(venta).empty();
}

bool includeKitchenTicketInPrintPreview(const Json &venta, const DocumentPrintOptions &options)
{
    // The option is tested first; with it off the sale is not read at all, and malformed lines
    // cannot raise.
    return options.autoPrintKitchenTicket && hasKitchenItems(venta);
}

QString kitchenClienteNombre(const Json &venta)
{
    const QString nombre = readString(valueAt(valueAt(venta, "cliente"), "nombre")).trimmed();
    return nombre.isEmpty() ? QStringLiteral("Cliente mostrador") : nombre;
}

QString kitchenMesaNombre(const Json &venta)
{
    return readString(valueAt(valueAt(venta, "mesa"), "nombre")).trimmed();
}

QString kitchenVentaNotas(const Json &venta)
{
    return firstNote(venta, { "notas", "observacion", "observaciones", "comentario", "comentarios", "indicaciones" });
}

QString kitchenItemNotas(const Json &item)
{
    return firstNote(
        item, { "nota", "notas", "observacion", "observaciones", "comentario", "comentarios", "indicaciones" });
}

QString compactRow(const QString &left, const QString &right)
{
    return summaryRow(left.trimmed(), right, escpos_width::compact, 8);
}

EscPosLines buildKitchenEscPosPreviewLines(const Json &venta)
{
    const EscPosLineStyle plain { .compact = true };
    const EscPosLineStyle bold { .bold = true, .compact = true };

    EscPosLines lines;
    writeEscPosLine(lines, QStringLiteral("TICKET COCINA"), { .align = 1, .bold = true, .compact = true, .size = 1 });
    writeCompactRow(
        lines, QStringLiteral("Orden #") + readString(valueAt(venta, "id")), formatDate(valueAt(venta, "fecha")), true);
    // The customer line is written for every sale because the name has a fallback; table and
    // cashier have none and are skipped when empty.
    writeEscPosLine(lines, QStringLiteral("Cliente: ") + kitchenClienteNombre(venta), bold);
    const QString mesa = kitchenMesaNombre(venta);
    if (!mesa.isEmpty())
        writeEscPosLine(lines, QStringLiteral("Mesa: ") + mesa, bold);
    const QString cajero = readString(valueAt(valueAt(venta, "usuario"), "name")).trimmed();
    if (!cajero.isEmpty())
        writeEscPosLine(lines, QStringLiteral("Cajero: ") + cajero, plain);

    const QString notas = kitchenVentaNotas(venta);
    if (!notas.isEmpty()) {
        writeEscPosLine(lines, QStringLiteral("NOTAS"), bold);
        for (const QString &line : noteLines(notas))
            writeEscPosLine(lines, line, plain);
    }

    writeEscPosLine(lines, QStringLiteral("PRODUCTOS"), bold);
    // Adds up quantities, not lines: items of 2 and 1.5 make 3.5. It is a double because
    // quantities may be fractions.
    double total = 0;
    for (const Json &item : kitchenDetalles(venta)) {
        const double cantidad = toDouble(valueAt(item, "cantidad"));
        total += cantidad;
        QString nombre = getNombreDetalle(item).trimmed();
        if (nombre.isEmpty())
            nombre = QStringLiteral("Producto");
        writeEscPosLine(lines, fmtCantidad(cantidad) + QStringLiteral(" x ") + nombre, bold);
        // Item notes follow their item at once, and the asterisk sets them apart from the next
        // product.
        for (const QString &line : noteLines(kitchenItemNotas(item)))
            writeEscPosLine(lines, QStringLiteral("* ") + line, plain);
    }
    writeEscPosLine(lines, QStringLiteral("Cantidad total: ") + fmtCantidad(total), bold);

    EscPosPreviewLine blank = EscPosPreviewLine::blank();
    // The blank line is made without the compact style, so it is set here to keep the whole ticket
    // in one font.
    blank.compact = true;
    lines.append(blank);
    return lines;
}

} // namespace venta_doc
