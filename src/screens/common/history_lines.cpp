/*
 * Renders the JSON map of an entry's changes as display lines. linesFromCambios sorts the keys and
 * writes one line for a plain field, through displayName and stringify. Product lines and payments
 * that have both sides become two numbered lists instead, through block, itemLine and plain.
 * Shapes are tested before they are read, so a value of another form ends up as its JSON text.
 */
#include "screens/common/history_lines.h"

#include "data/date_format.h"

#include <algorithm>

namespace history_lines {

namespace {

    QString displayName(const std::string &key)
    {
        static const std::pair<const char *, const char *> names[] = {
            { "estado", "Estado" },
            { "estado_cobro", "Estado cobro" },
            { "tipo_documento", "Tipo documento" },
            { "tipo_registro", "Tipo registro" },
            { "condicion_pago", "Condicion pago" },
            { "saldo_pendiente", "Saldo pendiente" },
            { "fecha_vencimiento", "Fecha vencimiento" },
            { "numero_factura", "Numero factura" },
            { "cai_id", "CAI" },
            { "cliente_id", "Cliente" },
            { "mesa_id", "Mesa" },
            { "costo_envio", "Costo envio" },
            { "impuesto", "Impuesto" },
            { "subtotal", "Subtotal" },
            { "descuento", "Descuento" },
            { "total", "Total" },
            { "propina", "Propina" },
            { "notas", "Notas" },
        };
        for (const auto &[k, name] : names) {
            if (key == k)
                return QString::fromUtf8(name);
        }
        // A key outside the table is shown as received, underscores included: "fecha_entrega"
        // stays "fecha_entrega".
        return QString::fromStdString(key);
    }

    // Both sides are required: an object with "antes" alone is no pair, and stringify prints it
    // whole.
    bool isBeforeAfter(const Json &value)
    {
        return value.is_object() && value.contains("antes") && value.contains("despues");
    }

    // An item value as received: a text as it is, a number as the backend wrote it.
    QString plain(const Json &item, const char *key, const QString &missing)
    {
        // For anything but an object `it` is just the end, and the next test returns `missing`
        // before it is dereferenced. A null value counts as missing too.
        const auto it = item.is_object() ? item.find(key) : item.end();
        if (!item.is_object() || it == item.end() || it->is_null())
            return missing;
        if (it->is_string())
            return QString::fromStdString(it->get<std::string>());
        return QString::fromStdString(it->dump());
    }

    // A payment of 150 by "Efectivo" with a blank reference gives "Efectivo - L.150". A product
    // "Café" with 2, 35 and 70 gives "Café - Cant: 2 × L.35 = L.70"; the subtotal is the one
    // received, not a product worked out here.
    QString itemLine(const std::string &key, const Json &item)
    {
        if (key == "pagos") {
            QString line = plain(item, "metodo", QStringLiteral("Sin método")) + QStringLiteral(" - L.")
                + plain(item, "monto", QStringLiteral("0"));
            const QString ref = plain(item, "referencia", QString());
            if (!ref.trimmed().isEmpty())
                line += QStringLiteral(" (Ref: ") + ref + QLatin1Char(')');
            return line;
        }
        return plain(item, "producto", QStringLiteral("Sin nombre")) + QStringLiteral(" - Cant: ")
            + plain(item, "cantidad", QStringLiteral("0")) + QStringLiteral(" × L.")
            + plain(item, "precio", QStringLiteral("0")) + QStringLiteral(" = L.")
            + plain(item, "subtotal", QStringLiteral("0"));
    }

    // Numbering restarts at 1 on each call, so the before and after lists count separately and
    // equal numbers need not mean the same item. A value that is not an array is reported as
    // empty.
    void block(QStringList &lines, const std::string &key, const Json &list, const QString &label)
    {
        if (!list.is_array() || list.empty()) {
            lines << QStringLiteral("  ") + label + QStringLiteral(": (vacío)");
            return;
        }
        lines << QStringLiteral("  ") + label + QLatin1Char(':');
        int n = 1;
        for (const Json &item : list)
            lines << QStringLiteral("    ") + QString::number(n++) + QStringLiteral(". ") + itemLine(key, item);
    }

} // namespace

QString stringify(const Json &value)
{
    if (value.is_null())
        return QStringLiteral("-");
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
        return text.isEmpty() ? QStringLiteral("-") : text;
    }
    return QString::fromStdString(value.dump());
}

QStringList linesFromCambios(const Json &cambios)
{
    std::vector<std::string> keys;
    if (cambios.is_object()) {
        for (auto it = cambios.begin(); it != cambios.end(); ++it)
            keys.push_back(it.key());
    }
    // Null, any other value that is not an object and an empty object all end here, so the result
    // has at least one line.
    if (keys.empty())
        return { QStringLiteral("Sin cambios") };
    // "estado" first, the rest by their characters' codes.
    std::sort(keys.begin(), keys.end(), [](const std::string &a, const std::string &b) {
        // True when exactly one of the two is "estado"; otherwise the plain comparison decides,
        // which keeps the order consistent, as std::sort requires. "total", "estado", "cai_id"
        // become "estado", "cai_id", "total".
        if ((a == "estado") != (b == "estado"))
            return a == "estado";
        return a < b;
    });

    QStringList lines;
    for (const std::string &key : keys) {
        const Json &value = cambios[key];
        // Either key with a value of another shape falls through to the single line below.
        if ((key == "detalles_productos" || key == "pagos") && isBeforeAfter(value)) {
            // "detalles_productos" becomes "DETALLES PRODUCTOS".
            QString title = QString::fromStdString(key).replace(QLatin1Char('_'), QLatin1Char(' ')).toUpper();
            lines << QStringLiteral("━━━ ") + title + QStringLiteral(" ━━━");
            block(lines, key, value["antes"], QStringLiteral("ANTES"));
            block(lines, key, value["despues"], QStringLiteral("DESPUÉS"));
            // Sets the block apart from the next field; a block that comes last leaves this empty
            // line at the end.
            lines << QString();
            continue;
        }
        const QString label = displayName(key);
        // {"antes": null, "despues": "Pagado"} under "estado" gives "Estado: - → Pagado".
        if (isBeforeAfter(value))
            lines << label + QStringLiteral(": ") + stringify(value["antes"]) + QStringLiteral(" → ")
                    + stringify(value["despues"]);
        else
            lines << label + QStringLiteral(": ") + stringify(value);
    }
    return lines;
}

QString fecha(const HistoryEntry &entry)
{
    return formatDateTimeHondurasDMYHM(entry.creadoEn);
}

QString usuario(const HistoryEntry &entry)
{
    // An e-mail of nothing but spaces trims to empty and counts as missing.
    const QString email = entry.modificadoPorEmail.value_or(QString()).trimmed();
    return email.isEmpty() ? entry.modificadoPor : email;
}

} // namespace history_lines
