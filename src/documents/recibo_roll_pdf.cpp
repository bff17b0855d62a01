/*
 * Builds the purchase and the expense receipt from JSON records. Each builder collects a flat list
 * of blocks in printing order, from the header through the record's own lines to the amount and
 * the footer, and render lays them out on a roll page of an estimated height. Null fields are read
 * as an empty text or as 0, so a sparse record still gives a receipt with the optional lines left
 * out. The height estimates are worked out apart from the blocks, so a change to the layout calls
 * for a look at them too.
 */
#include "documents/recibo_roll_pdf.h"

#include "data/app_error.h"
#include "data/date_format.h"
#include "data/json_cast.h"
#include "documents/pdf/pdf_document.h"
#include "documents/pos_money.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace recibo_roll {

using namespace pdf;

namespace {

    QString textOf(const Json &value)
    {
        // Null becomes an empty text, which is what the builders test to leave an optional line
        // out.
        return value.is_null() ? QString() : jsonToText(value);
    }

    // The "nombre" of a nested record; empty when it has none.
    QString nombreOf(const Json &nested)
    {
        return nested.is_object() ? textOf(valueAt(nested, "nombre")) : QString();
    }

    QString dashed(const QString &text)
    {
        return text.isEmpty() ? QStringLiteral("-") : text;
    }

    // The header block every receipt starts with, centred, down to the date.
    QList<Block> header(const Json &record, const Json &empresa, const std::optional<QImage> &logo,
        const QString &title, const Json &fecha, const TextStyle &base)
    {
        QList<Block> out;
        // Both tests are needed: a QImage that holds no picture can still sit in a filled
        // optional.
        if (logo && !logo->isNull()) {
            out << image(*logo, 120, 0, Align::Center, false) << spacer(6);
        }
        if (empresa.is_object()) {
            out << text(textOf(valueAt(empresa, "razon_social")), base.bolded(), Align::Center);
            const QString rtn = textOf(valueAt(empresa, "rtn"));
            if (!rtn.isEmpty())
                out << text(QStringLiteral("RTN: ") + rtn, base, Align::Center);
        }
        const QString sucursal = nombreOf(valueAt(record, "sucursal"));
        if (!sucursal.isEmpty())
            out << text(sucursal, base, Align::Center);
        out << spacer(6);
        out << text(title + textOf(valueAt(record, "id")), base.bolded(), Align::Center);
        out << text(dateTime(fecha), base, Align::Center);
        return out;
    }

    Block divider()
    {
        return column({ spacer(3), rule(0.5), spacer(3) });
    }

    // The amount at the right edge: the label, 8 points, the amount in bold.
    Block amountLine(const QString &label, double amount, const TextStyle &base)
    {
        // The page is 212.6 points wide less two margins of 8.5, which leaves 195.6; the amount
        // takes 80 and the gap 8, so the label has about 107.6 points.
        return column({ spacer(2),
            row({ flex(1, text(label, base, Align::Right)), gap(8),
                fixed(80, text(money(amount), base.bolded(), Align::Right)) }),
            spacer(2) });
    }

    QList<Block> footer(const TextStyle &base)
    {
        return { spacer(10), text(QStringLiteral("Recibo generado por Velto OXA"), base, Align::Center), spacer(60) };
    }

    QByteArray render(double height, const QList<Block> &blocks)
    {
        Document doc(PageFormat::roll(kPageWidthPt, height, kMarginPt, PageMode::GrowPage));
        doc.add(blocks);
        return doc.render().bytes;
    }

    void requireNested(const Json &record, const char *key)
    {
        const Json &value = valueAt(record, key);
        // Null passes, since the relation may be absent. A text or a number raises, where nombreOf
        // alone would quietly read it as having no name.
        if (!value.is_null() && !value.is_object())
            throw TypeFailure(
                QStringLiteral("%1: expected an object, got %2").arg(QLatin1String(key), jsonTypeName(value)));
    }

} // namespace

double numberOf(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    // Null, booleans, arrays and objects all count as 0.
    if (!value.is_string())
        return 0;
    QString text = readString(value);
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    // "12,5" has become "12.5" by now and reads as 12.5; a text that does not parse gives 0.
    return parseDoubleText(text).value_or(0);
}

QString money(double amount)
{
    // The fixed locale keeps the comma and the point the same on every machine, whatever its
    // regional settings.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(pos_money::round2(amount), 'f', 2);
}

QString quantity(double value)
{
    // The limit keeps the cast to qint64 within range, and whole numbers below 1e15 are held
    // exactly by a double. So 3.0 prints "3", while 2.5, infinities and NaN take the general form
    // below.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString dateTime(const Json &value)
{
    const QString text = textOf(value);
    if (text.isEmpty())
        return QString();
    const std::optional<QDateTime> moment = parseBackendDateTime(text, ZoneLess::Local);
    if (!moment)
        return text;
    // With the AP marker "hh" is the 12-hour clock: 13:05 local time prints as "01:05 PM".
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(moment->toLocalTime(), QStringLiteral("dd/MM/yyyy hh:mm AP"));
}

double compraPageHeight(const Json &compra)
{
    const Json &detalle = valueAt(compra, "detalle");
    const double lines = detalle.is_array() ? double(detalle.size()) : 0;
    // Two lines give 580 + 68 = 648 points; a "detalle" that is no array counts as no lines and
    // gives 580.
    return 580 + 34 * lines;
}

double gastoPageHeight(const Json &gasto)
{
    const qsizetype chars = textOf(valueAt(gasto, "descripcion")).size();
    // Adding 31 before dividing rounds up to whole lines of 32 characters. 33 characters make 64 /
    // 32 = 2 lines and 548 points; an empty description still counts as 1 line, 534 points; 200
    // characters would be 7 lines but stop at 5, 590 points.
    const qsizetype lines = std::clamp<qsizetype>((chars + 31) / 32, 1, 5);
    return 520 + 14 * double(lines);
}

std::optional<QString> logoName(const Json &empresa)
{
    const QString name = textOf(valueAt(empresa, "logo_light")).trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

QByteArray buildCompraPdf(const Json &compra, const Json &empresa, const std::optional<QImage> &logo)
{
    const TextStyle base = TextStyle::helvetica(10);
    QList<Block> blocks
        = header(compra, empresa, logo, QStringLiteral("RECIBO DE COMPRA #"), valueAt(compra, "fecha"), base);
    blocks << divider();
    blocks << text(QStringLiteral("Proveedor: ") + dashed(nombreOf(valueAt(compra, "proveedor"))), base);
    // A branch object without a name still gets its line, with "-"; a null branch gets none.
    if (valueAt(compra, "sucursal").is_object())
        blocks << text(QStringLiteral("Sucursal: ") + dashed(nombreOf(valueAt(compra, "sucursal"))), base);
    const QString estado = textOf(valueAt(compra, "estado"));
    if (!estado.isEmpty())
        blocks << text(QStringLiteral("Estado: ") + estado, base);
    const QString comprobante = textOf(valueAt(compra, "comprobante"));
    if (!comprobante.isEmpty())
        blocks << text(QStringLiteral("Comprobante: ") + comprobante, base);
    blocks << divider();

    const Json &detalle = valueAt(compra, "detalle");
    if (!detalle.is_array() || detalle.empty()) {
        blocks << text(QStringLiteral("Sin detalle."), base);
    } else {
        const TextStyle bold = base.bolded();
        blocks << row({ fixed(34, text(QStringLiteral("Cant"), bold)), flex(1, text(QStringLiteral("Detalle"), bold)),
            fixed(70, text(QStringLiteral("Subt"), bold, Align::Right)) });
        blocks << spacer(4);
        for (const Json &linea : detalle) {
            // An entry that is no object keeps an empty row instead of failing the receipt, and
            // the entries after it are still printed.
            if (!linea.is_object()) {
                blocks << text(QString(), base) << spacer(6);
                continue;
            }
            // The name is looked for in a fixed order: the product, then the ingredient, then
            // "Producto #" with the id, and at last the word "Detalle". Each step runs only while
            // the name is still empty, so a named product is never replaced.
            QString nombre = nombreOf(valueAt(linea, "producto"));
            if (nombre.isEmpty())
                nombre = nombreOf(valueAt(linea, "ingrediente"));
            if (nombre.isEmpty() && !valueAt(linea, "producto_id").is_null())
                nombre = QStringLiteral("Producto #") + textOf(valueAt(linea, "producto_id"));
            if (nombre.isEmpty())
                nombre = QStringLiteral("Detalle");
            blocks << row({ fixed(34, text(quantity(numberOf(valueAt(linea, "cantidad"))), base)),
                flex(1, text(nombre, base, Align::Left, 2)),
                fixed(70, text(money(numberOf(valueAt(linea, "subtotal"))), base, Align::Right)) });
            blocks << spacer(6);
        }
    }
    blocks << divider();
    // The total is the stored one, not a sum of the lines above, so a line that read as 0 does not
    // change it.
    blocks << amountLine(QStringLiteral("Total"), numberOf(valueAt(compra, "total")), base);
    blocks << footer(base);
    return render(compraPageHeight(compra), blocks);
}

QByteArray buildGastoPdf(const Json &gasto, const Json &empresa, const std::optional<QImage> &logo)
{
    // Checked before any block is built, so a malformed relation stops the receipt at the start.
    for (const char *key : { "proveedor", "cliente", "sucursal" })
        requireNested(gasto, key);
    const TextStyle base = TextStyle::helvetica(10);
    QList<Block> blocks
        = header(gasto, empresa, logo, QStringLiteral("RECIBO DE GASTO #"), valueAt(gasto, "created_at"), base);
    blocks << divider();
    blocks << text(QStringLiteral("Proveedor: ") + dashed(nombreOf(valueAt(gasto, "proveedor"))), base);
    // The supplier line above is always printed, with "-" for none; the client and branch lines
    // appear only when the record holds an object for them.
    if (valueAt(gasto, "cliente").is_object())
        blocks << text(QStringLiteral("Cliente: ") + dashed(nombreOf(valueAt(gasto, "cliente"))), base);
    if (valueAt(gasto, "sucursal").is_object())
        blocks << text(QStringLiteral("Sucursal: ") + dashed(nombreOf(valueAt(gasto, "sucursal"))), base);
    const QString metodo = textOf(valueAt(gasto, "metodo_pago"));
    if (!metodo.isEmpty())
        blocks << text(QStringLiteral("Método: ") + metodo, base);
    const QString comprobante = textOf(valueAt(gasto, "comprobante"));
    if (!comprobante.isEmpty())
        blocks << text(QStringLiteral("Comprobante: ") + comprobante, base);
    blocks << divider();
    blocks << text(QStringLiteral("Descripción:"), base.bolded());
    blocks << text(textOf(valueAt(gasto, "descripcion")), base);
    blocks << divider();
    blocks << amountLine(QStringLiteral("Monto"), numberOf(valueAt(gasto, "monto")), base);
    blocks << footer(base);
    return render(gastoPageHeight(gasto), blocks);
}

} // namespace recibo_roll
