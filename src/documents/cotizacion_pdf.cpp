/*
 * Reads a quote's JSON record into display texts and lays those texts out as a letter-size PDF.
 * The readers keep no state and work from the record they are given, so they can be called in any
 * order. fechaBase gives the date that both fechaTexto and venceTexto start from, and diasValidez
 * supplies the days between the two. renderCotizacion puts the texts together from top to bottom:
 * heading, customer, line table, total and notes. Line subtotals are multiplied out here, while
 * the total is the one stored in the record and is not summed from the lines.
 */
#include "documents/cotizacion_pdf.h"

#include "data/date_format.h"
#include "data/formatters.h"
#include "data/json_cast.h"
#include "documents/carta_moneda.h"
#include "documents/cotizacion_carta_pdf.h"

#include <QLocale>

#include <cmath>

namespace cotizacion_doc {

namespace {

    // The longest validity read as days: a hundred years.
    constexpr qint64 maxDias = 36500;

    // Must pick the same field as cotizacionBaseDate, because fechaTexto prints this value when
    // that date could not be read. Returns a reference, so the record has to outlive its use.
    const Json &valorFecha(const Json &cotizacion)
    {
        return isPresent(cotizacion, "updated_at") ? valueAt(cotizacion, "updated_at") : valueAt(cotizacion, "fecha");
    }

    // A text that is "-" when empty or absent.
    QString oGuion(const Json &value)
    {
        const QString text = readString(value);
        return text.isEmpty() ? QStringLiteral("-") : text;
    }

    QString nombreProducto(const Json &linea)
    {
        return oGuion(valueAt(valueAt(linea, "producto"), "nombre"));
    }

} // namespace

QString simbolo(const Json &cotizacion)
{
    // A "moneda" that is not a map, for example a bare code, counts as having no symbol.
    const Json &moneda = valueAt(cotizacion, "moneda");
    const QString s = moneda.is_object() ? readString(valueAt(moneda, "simbolo")) : QString();
    return s.isEmpty() ? QStringLiteral("L.") : s;
}

QString dinero(const QString &simbolo, double amount)
{
    return simbolo + QLatin1Char(' ') + Formatters::formatMoney(amount);
}

QString monedaLabel(const Json &moneda, bool conPredeterminada)
{
    if (!moneda.is_object())
        return QStringLiteral("-");
    // The dash stands in only when readText yields no value. A currency with "nombre" Lempira and
    // "codigo" HNL reads "Lempira (HNL)".
    QString label = readText(valueAt(moneda, "nombre")).value_or(QStringLiteral("-"));
    const QString codigo = readString(valueAt(moneda, "codigo"));
    if (!codigo.isEmpty())
        label += QStringLiteral(" (") + codigo + u')';
    if (conPredeterminada && carta::esPredeterminada(moneda))
        label += QStringLiteral(" — Predeterminada");
    return label;
}

double total(const Json &cotizacion)
{
    return numero(valueAt(cotizacion, "total"));
}

double numero(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    // Text that does not parse counts as 0, as do null, booleans, lists and maps, so one bad field
    // leaves the rest of the document printable.
    if (value.is_string())
        return parseDoubleText(readString(value)).value_or(0);
    return 0;
}

QString cantidadTexto(double cantidad)
{
    // The finite test and the 1e15 bound keep the cast to qint64 within range. 3.0 prints as "3",
    // while 2.5 and anything from 1e15 up take the shortest form below.
    if (std::isfinite(cantidad) && std::trunc(cantidad) == cantidad && std::fabs(cantidad) < 1e15)
        return QString::number(qint64(cantidad));
    return QString::number(cantidad, 'g', QLocale::FloatingPointShortest);
}

std::optional<QDateTime> fechaBase(const Json &cotizacion)
{
    // The letter quotation of a sale dates itself by the same rule.
    return cotizacionBaseDate(cotizacion);
}

QString fechaTexto(const Json &cotizacion)
{
    if (const std::optional<QDateTime> base = fechaBase(cotizacion))
        return base->toString(QStringLiteral("dd/MM/yyyy"));
    return readString(valorFecha(cotizacion));
}

int diasValidez(const Json &cotizacion)
{
    const Json &validez = valueAt(cotizacion, "validez");
    // Stays empty for a type or a fraction that is no day count: 7 and 7.0 give 7, while 7.5 falls
    // through to the default.
    std::optional<qint64> dias;
    if (validez.is_number_integer())
        dias = validez.get<qint64>();
    else if (validez.is_number_float() && std::trunc(validez.get<double>()) == validez.get<double>())
        dias = qint64(validez.get<double>());
    else if (validez.is_string())
        dias = parseIntText(readString(validez));
    // The range is checked before narrowing to int. 0 is kept, so such a quote falls due on its
    // own date; -1 and 36501 both become 15.
    if (!dias || *dias < 0 || *dias > maxDias)
        return 15;
    return int(*dias);
}

QString venceTexto(const Json &cotizacion)
{
    // The days are widened to qint64 before multiplying, because 36500 days are 3,153,600,000
    // seconds, more than a 32-bit int holds. The step is counted in days of 24 hours: a base on
    // the 1st with 15 days gives the 16th.
    if (const std::optional<QDateTime> base = fechaBase(cotizacion))
        return base->addSecs(qint64(diasValidez(cotizacion)) * 24 * 3600)
            .toLocalTime()
            .toString(QStringLiteral("dd/MM/yyyy"));
    // Without a base date there is nothing to count from, so "validez" itself is shown.
    const QString validez = readString(valueAt(cotizacion, "validez"));
    if (validez.isEmpty())
        return QString();
    // A date as written, without moving it to another zone.
    if (const std::optional<QDateTime> fecha = parseBackendDateTime(validez, ZoneLess::Utc))
        return fecha->toUTC().toString(QStringLiteral("dd/MM/yyyy"));
    return validez;
}

pdf::RenderedPdf renderCotizacion(const Json &cotizacion)
{
    using namespace pdf;
    const TextStyle base = TextStyle::helvetica(12);
    const TextStyle bold = base.bolded();
    const QString s = simbolo(cotizacion);
    const QString id = readString(valueAt(cotizacion, "id"));

    Document doc(PageFormat::letter(32, PageMode::Paginate));
    doc.setTitle(QStringLiteral("Cotización #") + id);

    QList<Block> left { text(QStringLiteral("COTIZACIÓN"), base.sized(20).bolded()), spacer(8),
        text(QStringLiteral("Fecha: ") + fechaTexto(cotizacion), base) };
    // An empty due date drops the whole line, so no caption is left without a value.
    if (const QString vence = venceTexto(cotizacion); !vence.isEmpty())
        left << text(QStringLiteral("Vence: ") + vence, base);
    QList<Block> right { text(QStringLiteral("Cotización #") + id, bold, Align::Right) };
    if (isPresent(cotizacion, "estado"))
        right << text(QStringLiteral("Estado: ") + readString(valueAt(cotizacion, "estado")), base, Align::Right);
    if (isPresent(cotizacion, "moneda"))
        right << text(
            QStringLiteral("Moneda: ") + monedaLabel(valueAt(cotizacion, "moneda"), false), base, Align::Right);
    // Equal flex shares give each side half the width, and top alignment keeps both headings level
    // when one column has more lines.
    doc.add(row({ flex(1, column(left)), flex(1, column(right)) }, Align::Left, VAlign::Top));
    doc.add(spacer(24));

    const Json &cliente = valueAt(cotizacion, "cliente");
    doc.add(text(QStringLiteral("Cliente"), bold));
    doc.add(spacer(4));
    doc.add(text(oGuion(valueAt(cliente, "nombre")), base));
    // RTN, and the phone below, are left out when empty, whereas the name always takes a line and
    // shows "-" when missing.
    if (const QString rtn = readString(valueAt(cliente, "rtn")); !rtn.isEmpty())
        doc.add(text(QStringLiteral("RTN: ") + rtn, base));
    if (const QString telefono = readString(valueAt(cliente, "telefono")); !telefono.isEmpty())
        doc.add(text(QStringLiteral("Teléfono: ") + telefono, base));

    doc.add(spacer(16));
    doc.add(text(QStringLiteral("Detalles"), bold));
    doc.add(spacer(8));
    Table lineas;
    lineas.columns
        = { { QStringLiteral("#"), 0, 5 }, { QStringLiteral("Producto"), 0, 35 }, { QStringLiteral("Cant."), 0, 10 },
              { QStringLiteral("Precio"), 0, 15, Align::Right }, { QStringLiteral("Subtotal"), 0, 15, Align::Right } };
    lineas.style.header = bold;
    lineas.style.body = base;
    lineas.style.headerBackground = borderGrey();
    lineas.style.gridWidth = 1;
    lineas.style.gridColor = borderGrey();
    lineas.style.cellPadding = uniform(4);
    lineas.style.valign = VAlign::Center;
    const Json &detalles = valueAt(cotizacion, "detalles");
    int numeroLinea = 0;
    // Both arms of the conditional yield one temporary Json, which the range-for keeps alive for
    // the whole loop. A "detalles" that is not a list gives a table with its header alone.
    for (const Json &linea : detalles.is_array() ? detalles : Json::array()) {
        const double cantidad = numero(valueAt(linea, "cantidad"));
        const double precio = numero(valueAt(linea, "precio"));
        // The subtotal multiplies the unformatted numbers, so formatting touches only the result:
        // 2.5 at 10 gives 25. Line numbers start at 1.
        lineas.rows.append({ QString::number(++numeroLinea), nombreProducto(linea), cantidadTexto(cantidad),
            dinero(s, precio), dinero(s, cantidad * precio) });
    }
    doc.add(table(lineas));

    doc.add(spacer(16));
    const QString caption = QStringLiteral("Total: ");
    const QString amount = dinero(s, total(cotizacion));
    // Each text gets a fixed cell of its measured width plus one point of slack, which keeps the
    // pair together at the right edge. The width must be measured in the same bold style that is
    // drawn.
    doc.add(row({ fixed(textWidth(caption, bold) + 1, text(caption, bold)), gap(8),
                    fixed(textWidth(amount, bold) + 1, text(amount, bold)) },
        Align::Right));

    if (const QString notas = readString(valueAt(cotizacion, "notas")); !notas.isEmpty()) {
        doc.add(spacer(16));
        doc.add(text(QStringLiteral("Notas:"), bold));
        doc.add(text(notas, base));
    }
    return doc.render();
}

} // namespace cotizacion_doc
