/*
 * Turns amounts and sale data into the figures, texts and request body of a partial payment. Typed
 * text and JSON values first become doubles, which cutToCents() turns into integer cents, so sums
 * and comparisons with the balance are exact. AbonoState joins the sale given to setVenta() with
 * the payments added through agregar(). Totals and puedeGuardar() are worked out afresh from these
 * at every call, and body() builds the request from the composed payments alone, without checking
 * them against the balance.
 */
#include "screens/common/abono_state.h"

#include "data/app_error.h"
#include "data/date_format.h"
#include "data/formatters.h"
#include "data/json_cast.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace abono {

const QStringList &metodos()
{
    static const QStringList list { QStringLiteral("Efectivo"), QStringLiteral("Tarjeta"),
        QStringLiteral("Transferencia"), QStringLiteral("RarerAzo") };
    return list;
}

namespace {

    // Cents of a plain decimal text ("-12.345", "8.7", ".5"), cut toward zero.
    std::optional<qint64> centsOfDecimalText(const QString &text)
    {
        // Groups: sign, whole digits, fraction digits. Either digit group may be empty, so "150."
        // and ".5" match, and the test below turns away "" and ".", which have no digit at all.
        static const QRegularExpression plain(QStringLiteral(R"(^([+-]?)(\d*)(?:\.(\d*))?$)"));
        const auto m = plain.match(text);
        if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
            return std::nullopt;
        bool ok = true;
        const QString whole = m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2);
        const qint64 units = whole.toLongLong(&ok);
        // Leaves room for the multiplication by 100 and up to 99 cents more, so the sum below
        // cannot overflow. A digit run too long for qint64 has already cleared `ok`.
        if (!ok || units > std::numeric_limits<qint64>::max() / 100 - 1)
            return std::nullopt;
        // Padding before the cut gives two digits in all cases: "7" becomes "70", "345" becomes
        // "34" and an empty fraction "00".
        const QString fraction = (m.captured(3) + QStringLiteral("00")).left(2);
        const qint64 cents = units * 100 + fraction.toLongLong();
        // The sign is applied last, so negatives are cut toward zero too: "-12.345" gives -1234.
        return m.captured(1) == QLatin1String("-") ? -cents : cents;
    }

} // namespace

qint64 cutToCents(double amount)
{
    if (!std::isfinite(amount))
        return 0;
    // Multiplying the double would lose a cent, since 8.7 * 100 is slightly below 870 and would be
    // cut to 869. Printed with 12 decimals it reads "8.700000000000", then "8.7", then 870. The
    // fixed decimals keep a point in the text, so stripping zeros turns 150 into "150." and not
    // "15".
    if (const auto cents
        = centsOfDecimalText(QString::number(amount, 'f', 12).remove(QRegularExpression(QStringLiteral("0+$")))))
        return *cents;
    // Reached when the amount is too large to hold as cents.
    return 0;
}

double parseTyped(const QString &text)
{
    const QString t = text.trimmed();
    static const QRegularExpression plain(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)$)"));
    if (!plain.match(t).hasMatch())
        return 0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

double readAmount(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        if (const auto v = parseDoubleText(QString::fromStdString(value.get<std::string>()).trimmed()))
            return *v;
    }
    // Neither a number nor a readable text, for instance null or an object.
    return 0;
}

QString centsText(qint64 cents)
{
    // The sign is set aside because integer division would drop it: -50 / 100 is 0, yet the text
    // must be "-0.5".
    const bool negative = cents < 0;
    const qint64 abs = negative ? -cents : cents;
    QString text = QString::number(abs / 100);
    // 15000 gives "150.0", 870 gives "8.7" and 1005 gives "10.05"; without the zero padding in the
    // last case it would read "10.5".
    const qint64 fraction = abs % 100;
    if (fraction == 0)
        text += QStringLiteral(".0");
    else if (fraction % 10 == 0)
        text += QLatin1Char('.') + QString::number(fraction / 10);
    else
        text += QLatin1Char('.') + QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + text : text;
}

QString money(qint64 cents)
{
    return Formatters::formatMoney(static_cast<double>(cents) / 100.0);
}

QString shortenFilename(const QString &name)
{
    if (name.size() < 19)
        return name;
    // Keeps the extension visible: "comprobante_banco_2024.pdf" becomes "comprobante_….pdf". A
    // name with no point, or with just a leading one, has no extension to keep and is cut at 16
    // characters.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return name.left(16) + QStringLiteral("…");
    return name.left(dot).left(12) + QStringLiteral("…") + name.mid(dot);
}

bool puedeAgregar(const QString &montoTyped, double maximo)
{
    // Unreadable text is parsed as 0 and so refused, as is 0.009, which cuts to no cents. Against
    // a maximum of 100, 100.001 passes and is later cut to 10000 cents.
    const double monto = parseTyped(montoTyped);
    // The tolerance of a thousandth, with room for the binary form of the typed figure.
    return cutToCents(monto) > 0 && monto - maximo <= 0.001 + 1e-9;
}

QString cambioText(const QString &montoTyped, const QString &entregadoTyped)
{
    // Unreadable or empty fields count as 0, so an amount of 80 with nothing handed over reads
    // "-80.00". This figure is rounded, not cut.
    const double cambio = parseTyped(entregadoTyped) - parseTyped(montoTyped);
    return QString::number(cambio, 'f', 2);
}

QString registradoTitulo(const Json &pago)
{
    const QString metodo = readString(valueAt(pago, "metodo")).trimmed();
    return (metodo.isEmpty() ? QStringLiteral("-") : metodo) + QStringLiteral("  •  L. ")
        + money(cutToCents(readAmount(valueAt(pago, "monto"))));
}

QString registradoSubtitulo(const Json &pago)
{
    // A missing reference or unreadable date drops its part and the separator with it; with
    // neither, the line is empty.
    QStringList parts;
    const QString ref = readString(valueAt(pago, "referencia"));
    if (!ref.isEmpty())
        parts << QStringLiteral("Ref: ") + ref;
    if (const auto when = parseBackendDateTime(valueAt(pago, "created_at")))
        parts << QStringLiteral("Fecha: ") + when->toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    return parts.join(QStringLiteral("  •  "));
}

void AbonoState::setVenta(const Json &venta)
{
    // Anything but an object is stored as null, which is what makes hasVenta() false.
    m_venta = venta.is_object() ? venta : Json();
    m_registrados = Json::array();
    const Json &pagos = valueAt(m_venta, "pagos");
    if (pagos.is_array()) {
        for (const Json &p : pagos) {
            // Entries that are not objects are skipped, so positions here may differ from those in
            // the sale's own "pagos". The composed payments are left as they are.
            if (p.is_object())
                m_registrados.push_back(p);
        }
    }
}

qint64 AbonoState::totalCents() const
{
    return cutToCents(readAmount(valueAt(m_venta, "total")));
}

qint64 AbonoState::saldoPendienteCents() const
{
    return cutToCents(readAmount(valueAt(m_venta, "saldo_pendiente")));
}

QString AbonoState::documento() const
{
    const QString numero = readString(valueAt(m_venta, "numero_factura")).trimmed();
    return numero.isEmpty() ? QStringLiteral("Recibo") : numero;
}

QString AbonoState::cliente() const
{
    const QString nombre = readString(valueAt(valueAt(m_venta, "cliente"), "nombre"));
    return nombre.isEmpty() ? QStringLiteral("-") : nombre;
}

QString AbonoState::condicion() const
{
    const QString text = readString(valueAt(m_venta, "condicion_pago"));
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString AbonoState::cobro() const
{
    const QString text = readString(valueAt(m_venta, "estado_cobro"));
    return text.isEmpty() ? QStringLiteral("-") : text;
}

void AbonoState::quitar(int index)
{
    // An index out of range is ignored. Removing a payment moves the later ones down by one, so
    // indexes held from before are stale.
    if (index >= 0 && index < m_nuevos.size())
        m_nuevos.removeAt(index);
}

qint64 AbonoState::totalNuevoAbonoCents() const
{
    // Summing integers avoids drift: three payments of 3333 make exactly 9999.
    qint64 sum = 0;
    for (const NuevoPago &p : m_nuevos)
        sum += p.montoCents;
    return sum;
}

bool AbonoState::puedeGuardar() const
{
    // Paying the whole balance is allowed: with 10000 pending, 6000 plus 4000 passes and one cent
    // more does not.
    const qint64 abono = totalNuevoAbonoCents();
    return hasVenta() && saldoPendienteCents() > 0 && !m_nuevos.isEmpty() && abono > 0
        && abono <= saldoPendienteCents();
}

std::variant<Json, MultipartForm> AbonoState::body() const
{
    // One proof is enough to send all the payments as a form, including those without a file.
    bool withFiles = false;
    for (const NuevoPago &p : m_nuevos)
        withFiles = withFiles || p.bytes || p.rutaRecibo;

    if (!withFiles) {
        Json pagos = Json::array();
        for (const NuevoPago &p : m_nuevos) {
            Json item { { "metodo", toStd(p.metodo) }, { "monto", static_cast<double>(p.montoCents) / 100.0 } };
            // A handed amount of zero is left out of the request rather than sent as 0.
            if (p.entregadoCents > 0)
                item["monto_entregado"] = static_cast<double>(p.entregadoCents) / 100.0;
            if (p.referencia)
                item["referencia"] = toStd(*p.referencia);
            pagos.push_back(std::move(item));
        }
        return Json { { "pagos", std::move(pagos) } };
    }

    MultipartForm form;
    for (int i = 0; i < m_nuevos.size(); ++i) {
        const NuevoPago &p = m_nuevos.at(i);
        // The index is the payment's position in the list, so its fields and its file share the
        // same "pagos[i]" prefix.
        const auto key = [i](const char *field) {
            return MultipartForm::indexedKey(QStringLiteral("pagos"), i, QString::fromLatin1(field));
        };
        form.addField(key("metodo"), p.metodo);
        form.addField(key("monto"), centsText(p.montoCents));
        if (p.entregadoCents > 0)
            form.addField(key("monto_entregado"), centsText(p.entregadoCents));
        if (p.referencia)
            form.addField(key("referencia"), *p.referencia);
        // Content already in memory wins over the path, so the disk is read just for payments that
        // carry a path alone.
        if (p.bytes) {
            const QString name = p.nombre && !p.nombre->isEmpty()
                ? *p.nombre
                : QStringLiteral("recibo_") + QString::number(i) + QStringLiteral(".bin");
            form.addFile(key("recibo"), name, *p.bytes);
        } else if (p.rutaRecibo) {
            QFile file(*p.rutaRecibo);
            // The exception abandons the whole form, so no request body comes out with a proof
            // left behind.
            if (!file.open(QIODevice::ReadOnly))
                throw PlainError(QStringLiteral("No se pudo leer el comprobante ") + *p.rutaRecibo);
            // Both separators are handled, so "C:\fotos\recibo.jpg" is sent as "recibo.jpg"
            // without its folders.
            QString path = *p.rutaRecibo;
            path.replace(QLatin1Char('\\'), QLatin1Char('/'));
            form.addFile(key("recibo"), path.section(QLatin1Char('/'), -1), file.readAll());
        }
    }
    return form;
}

} // namespace abono
