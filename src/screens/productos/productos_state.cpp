/*
 * Holds the rules of the product screens as functions without widgets: reading the link, choosing
 * the branch, wording a product's stock and names, and deciding which actions a row shows. Records
 * are read leniently, so a missing field becomes zero, false, an empty text or "-" instead of an
 * error. linkOf and verProductoUri are two ends of one format and must change together, as must
 * restrictedBranch and holdsFirstLoad. ProyeccionSuma gathers totals page by page through add()
 * and gives the averages in result().
 */
#include "screens/productos/productos_state.h"

#include "data/app_error.h"
#include "data/formatters.h"
#include "data/json_cast.h"
#include "data/number_text.h"

#include <QUrl>

#include <limits>

namespace productos {

namespace {

    const Json &nested(const Json &product, const char *key, const char *inner)
    {
        // The function returns a reference, so the "nothing there" value has to outlive the call;
        // a local Json would leave the caller with a dangling one.
        static const Json none;
        const Json &record = valueAt(product, key);
        if (!record.is_object())
            return none;
        return valueAt(record, inner);
    }

    // "-" is also the mark by which the product cards recognise a name they should leave out.
    QString nameOr(const Json &value, const QString &missing = QStringLiteral("-"))
    {
        const QString text = readString(value);
        return text.isEmpty() ? missing : text;
    }

    bool notAll(const QString &value)
    {
        return !value.isEmpty() && value != QLatin1String(todas);
    }

} // namespace

// Each text is both the label in the box and the value sent as the order. The first one also
// stands in when the order chosen is empty.
QStringList ordenes()
{
    return { QStringLiteral("Fecha creado Desc"), QStringLiteral("Fecha creado Asc"), QStringLiteral("Precio Asc"),
        QStringLiteral("Precio Desc") };
}

Link linkOf(const QUrlQuery &query)
{
    // A "+" in the link is a space, as the detail writes it; in the pretty
    // form a literal "+" stays and an encoded one stays "%2B".
    const auto value = [&](const char *key) {
        QString raw = query.queryItemValue(QString::fromLatin1(key), QUrl::PrettyDecoded);
        // Plus signs are replaced before the percent decoding, so "pan+dulce%2B" gives "pan
        // dulce+". The other way round, the encoded plus would become a space as well.
        raw.replace(QLatin1Char('+'), QLatin1Char(' '));
        return QUrl::fromPercentEncoding(raw.toUtf8());
    };
    Link link;
    link.busqueda = value("busqueda");
    link.sucursal = value("sucursal");
    link.categoria = value("categoria");
    link.marca = value("marca");
    link.orden = value("orden");
    const std::optional<qint64> page = parseIntText(value("page"));
    // A page that is missing, not a number, below 1 or too large for an int becomes 1, so "0" and
    // "abc" both open the first page.
    link.page = page && *page >= 1 && *page <= std::numeric_limits<int>::max() ? int(*page) : 1;
    return link;
}

// The viewer's own branch wins. A non-administrator without one gets the first branch of the list:
// with ids 4 and 9 the result is "4". With no list, or a first entry without an id, the current
// value stays.
QString restrictedBranch(const Viewer &viewer, const QString &current, const Json &branches)
{
    QString branch = viewer.branch;
    if (branch.isEmpty() && !viewer.admin && branches.is_array() && !branches.empty())
        branch = readString(valueAt(branches.front(), "id"));
    return branch.isEmpty() ? current : branch;
}

// Starts from the defaults of Filtros and lets the link override them where it has a value. The
// branch is the exception, as it depends on who is looking.
Filtros startFilters(const Viewer &viewer, const Link &link)
{
    Filtros f;
    if (!viewer.global)
        f.sucursal = restrictedBranch(viewer, f.sucursal);
    f.busqueda = link.busqueda;
    if (viewer.global)
        f.sucursal = QString::fromLatin1(todas);
    else if (viewer.admin) {
        // The link's branch is taken for an administrator alone. Another viewer who opens a link
        // with sucursal=9 still gets their own branch.
        if (!link.sucursal.isEmpty())
            f.sucursal = link.sucursal;
    } else if (!viewer.branch.isEmpty())
        f.sucursal = viewer.branch;
    if (!link.categoria.isEmpty())
        f.categoria = link.categoria;
    if (!link.marca.isEmpty())
        f.marca = link.marca;
    if (!link.orden.isEmpty())
        f.orden = link.orden;
    return f;
}

bool holdsFirstLoad(const Viewer &viewer)
{
    // This is the one case in which restrictedBranch needs the list of branches to settle the
    // filter, so a page asked earlier could be for the wrong branch.
    return !viewer.global && !viewer.admin && viewer.branch.isEmpty();
}

QString branchAfterLookups(const Viewer &viewer, const QString &current, const Json &branches)
{
    if (viewer.global)
        return QString::fromLatin1(todas);
    // An administrator keeps the branch the link chose: the selector shows
    // what the list shows.
    if (viewer.admin)
        return current;
    return restrictedBranch(viewer, current, branches);
}

// The company may come wrapped in "empresa" or "data", or bare; "empresa" is tried first. The
// activity is compared without regard to case or outer spaces, so " Restaurante " counts.
bool isRestaurante(const Json &reply)
{
    const Json *company = &reply;
    if (reply.is_object()) {
        if (valueAt(reply, "empresa").is_object())
            company = &valueAt(reply, "empresa");
        else if (valueAt(reply, "data").is_object())
            company = &valueAt(reply, "data");
    }
    if (!company->is_object())
        return false;
    return readString(valueAt(*company, "actividad_economica")).trimmed().toLower() == QLatin1String("restaurante");
}

qint64 idOf(const Json &product)
{
    // Zero stands for "no readable id"; callers test for an id above zero before they act on a
    // product.
    return readInt(valueAt(product, "id")).value_or(0);
}

double existencias(const Json &product)
{
    // A missing or unreadable figure counts as 0. The value -1 passes through unchanged, and
    // stockStateOf, shows and the projection treat it as stock that is not counted.
    return readDouble(valueAt(product, "existencias")).value_or(0);
}

bool unlimited(const Json &product)
{
    return readBool(valueAt(product, "sin_limite")).value_or(false);
}

bool producible(const Json &product)
{
    // The text "1" is not taken as producible: only true or the number 1.
    const Json &value = valueAt(product, "producible");
    return !value.is_string() && readBool(value).value_or(false);
}

QString tipoOf(const Json &product)
{
    return readString(valueAt(product, "tipo"));
}

QString categoryName(const Json &product)
{
    return nameOr(nested(product, "categorias", "nombre"));
}

// The first name that is not null decides. An empty name under "marcas" therefore gives "-" and
// the search stops there, while a missing one moves on to "marca" and then to the flat
// "marca_nombre".
QString brandName(const Json &product)
{
    for (const char *key : { "marcas", "marca" }) {
        const Json &name = nested(product, key, "nombre");
        if (!name.is_null())
            return nameOr(name);
    }
    return nameOr(valueAt(product, "marca_nombre"));
}

QString taxName(const Json &product)
{
    return nameOr(nested(product, "impuestos", "nombre"));
}

QString unitOf(const Json &product)
{
    const QString symbol = readString(nested(product, "unidades", "simbolo"));
    // The short symbol is preferred; the full name serves when it is missing, and the result is
    // empty when there is neither.
    return symbol.isEmpty() ? readString(nested(product, "unidades", "nombre")) : symbol;
}

QList<Json> stockRows(const Json &product)
{
    QList<Json> rows;
    const Json &list = valueAt(product, "stocks_por_sucursal");
    if (!list.is_array())
        return rows;
    for (const Json &row : list) {
        // Entries that are not objects are dropped, so callers can count the rows and read fields
        // from them without checking again.
        if (row.is_object())
            rows.append(row);
    }
    return rows;
}

double stockTotal(const Json &product)
{
    const QList<Json> rows = stockRows(product);
    // Without rows per branch the product's own figure is the total. With rows, that figure is
    // ignored: branches holding 3 and 4.5 give 7.5 whatever existencias says.
    if (rows.isEmpty())
        return existencias(product);
    double sum = 0;
    for (const Json &row : rows)
        sum += readDouble(valueAt(row, "existencias")).value_or(0);
    return sum;
}

QString stockDisplay(const Json &product, bool totals)
{
    // The unlimited flag is tested before the type, so a service marked as unlimited reads "Sin
    // Límite". stockStateOf tests in the same order, which keeps text and colour in agreement.
    if (unlimited(product))
        return QStringLiteral("Sin Límite");
    if (tipoOf(product) == QLatin1String("Servicio"))
        return QStringLiteral("Sin Stock");
    const double qty = totals ? stockTotal(product) : existencias(product);
    const QString unit = unitOf(product);
    const QString text = Formatters::formatQty(qty);
    return unit.isEmpty() ? text : text + QLatin1Char(' ') + unit;
}

QString branchSummary(const Json &product)
{
    const QList<Json> rows = stockRows(product);
    // Three rows give "3 sucursales", a single row gives that branch's name, and without rows the
    // product's own branch record is used.
    if (rows.size() > 1)
        return QString::number(rows.size()) + QStringLiteral(" sucursales");
    if (rows.size() == 1)
        return nameOr(nested(rows.front(), "sucursal", "nombre"));
    return nameOr(nested(product, "sucursales", "nombre"));
}

QString limitChars(const QString &text, int maximum)
{
    const QString trimmed = text.trimmed();
    // The ellipsis is added beyond the limit: 61 letters with a maximum of 60 become 60 letters
    // and the mark, while exactly 60 stay whole.
    if (trimmed.size() > maximum)
        return trimmed.left(maximum) + QStringLiteral("…");
    return trimmed;
}

StockState stockStateOf(const Json &product)
{
    if (unlimited(product))
        return StockState::Unlimited;
    const double stock = existencias(product);
    if (tipoOf(product) == QLatin1String("Servicio") || stock == -1)
        return StockState::NotCounted;
    // Ten is already enough and 9.5 is low. Negative figures other than -1 count as low too.
    return stock >= 10 ? StockState::Enough : StockState::Low;
}

// Differs from stockDisplay for a product holding -1: the chip says "Sin Stock", where
// stockDisplay would format a figure. The state comes from the product's own existencias even when
// the total is shown.
QString stockChip(const Json &product, bool totals)
{
    switch (stockStateOf(product)) {
    case StockState::Unlimited:
        return QStringLiteral("Sin Límite");
    case StockState::NotCounted:
        return QStringLiteral("Sin Stock");
    default:
        return stockDisplay(product, totals);
    }
}

QString actionText(Action action)
{
    switch (action) {
    case Action::Ver:
        return QStringLiteral("Ver");
    case Action::Editar:
        return QStringLiteral("Editar");
    case Action::Duplicar:
        return QStringLiteral("Duplicar");
    case Action::Eliminar:
        return QStringLiteral("Eliminar");
    case Action::Movimientos:
        return QStringLiteral("Movimientos");
    case Action::Producir:
        return QStringLiteral("Producir");
    case Action::Transferir:
        return QStringLiteral("Transferir");
    case Action::Historial:
        return QStringLiteral("Historial");
    }
    return QString();
}

// The product is read for Producir and Transferir alone; the other actions follow from the rights,
// which lets a caller ask about them with an empty object.
bool shows(Action action, const Rights &rights, const Json &product)
{
    if (rights.global)
        return false;
    switch (action) {
    case Action::Ver:
        return rights.ver;
    case Action::Editar:
        return rights.editar;
    case Action::Duplicar:
        return rights.crear;
    case Action::Eliminar:
        return rights.eliminar;
    case Action::Movimientos:
        return true;
    case Action::Producir:
        return rights.restaurante && producible(product) && rights.editar;
    case Action::Transferir: {
        // Zero stock does not hide the transfer; the amount is checked against the stock later, in
        // transferProblem.
        const QString tipo = tipoOf(product);
        // An unlimited product counts no stock: there is nothing to move.
        return rights.transferir && tipo != QLatin1String("Ingrediente") && tipo != QLatin1String("Servicio")
            && !unlimited(product) && existencias(product) != -1;
    }
    case Action::Historial:
        return rights.admin;
    }
    return false;
}

bool enabled(Action, const Json &product)
{
    return idOf(product) > 0;
}

QString verProductoUri(qint64 id, const Filtros &f, int page, bool global)
{
    QStringList parts;
    const auto add = [&](const char *key, const QString &value) {
        // A query component, a space as "+".
        QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(value));
        // A plus typed by the user is already "%2B" at this point, so the new plus signs can only
        // mean spaces: "pan dulce" is written as busqueda=pan+dulce, and linkOf turns it back.
        encoded.replace(QStringLiteral("%20"), QStringLiteral("+"));
        parts << QString::fromLatin1(key) + QLatin1Char('=') + encoded;
    };
    add("page", QString::number(page));
    if (!f.busqueda.trimmed().isEmpty())
        add("busqueda", f.busqueda.trimmed());
    // The global lookup always covers all branches, so its link names none.
    if (!global && notAll(f.sucursal))
        add("sucursal", f.sucursal);
    if (notAll(f.categoria))
        add("categoria", f.categoria);
    if (notAll(f.marca))
        add("marca", f.marca);
    if (!f.orden.isEmpty())
        add("orden", f.orden);
    return QStringLiteral("/productos/ver/") + QString::number(id) + QLatin1Char('?') + parts.join(QLatin1Char('&'));
}

int pageAfterDelete(int page, int rowsOnPage)
{
    // rowsOnPage still includes the deleted product. With five rows page 3 stays; with one row it
    // would be empty, so page 2 is given, and page 1 is the lowest.
    if (rowsOnPage > 1)
        return page;
    return page > 1 ? page - 1 : 1;
}

std::optional<double> parseQuantity(const QString &text)
{
    QString t = text.trimmed();
    // A decimal comma is accepted as well as a point, so "2,5" reads as 2.5. Text that is no
    // number gives an empty result.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return parseDoubleText(t);
}

QString qtyText(double value)
{
    return Formatters::formatQty(value);
}

std::optional<QString> transferProblem(std::optional<qint64> destino, std::optional<double> cantidad, double stock)
{
    // Written as "not above zero" so that a NaN is refused along with zero and negative amounts.
    if (!destino || !cantidad || !(*cantidad > 0))
        return QStringLiteral("Selecciona sucursal y cantidad válida (>0)");
    // Moving the whole stock is allowed: 5 of 5 passes, 5.5 of 5 is refused with the available
    // figure in the text.
    if (*cantidad > stock) {
        return QStringLiteral("Cantidad supera el stock disponible (") + decimalNumberText(stock)
            + QStringLiteral(").");
    }
    return std::nullopt;
}

QStringList transferDoneToasts(double stock, double cantidad)
{
    const double rest = stock - cantidad;
    QStringList toasts { QStringLiteral("Transferencia realizada"),
        QStringLiteral("Stock restante en origen: ") + qtyText(rest) };
    // The warning starts below 5: moving 6 of 10 leaves 4 and adds the third message, while moving
    // 5 leaves 5 and does not.
    if (rest < 5)
        toasts << QStringLiteral("Stock bajo (restante: ") + qtyText(rest) + QLatin1Char(')');
    return toasts;
}

QString stockWriteFailure(const std::exception_ptr &failure, const QString &fallback, const write_outcome::Words &words)
{
    // Tested first, because a write whose outcome is unknown must not be told as refused; the
    // fallback text is for refusals alone.
    if (write_outcome::isUnknown(failure))
        return write_outcome::unknownText(words);
    return write_outcome::refusedText(failure, fallback);
}

QString exportFileName(const QDate &today, bool excel)
{
    return QStringLiteral("Productos_") + today.toString(QStringLiteral("yyyy-MM-dd"))
        + (excel ? QStringLiteral(".xlsx") : QStringLiteral(".csv"));
}

// Adds one page to the running sums and returns the number of the last page, 1 when the reply
// names none. Both type checks come before any sum changes, so a reply refused by them leaves the
// earlier totals intact.
int ProyeccionSuma::add(const Json &reply)
{
    const Json &data = valueAt(reply, "data");
    const Json &meta = valueAt(reply, "meta");
    if (!data.is_null() && !data.is_array())
        throw PlainError(QStringLiteral("Respuesta invalida del servidor"));
    if (!meta.is_null() && !meta.is_object())
        throw PlainError(QStringLiteral("Respuesta invalida del servidor"));
    const int lastPage = meta.is_object() ? int(readInt(valueAt(meta, "last_page")).value_or(1)) : 1;
    // Replaced and not added up: the reply's total speaks for the whole list, and summing it over
    // three pages would triple it.
    m_productos = meta.is_object() ? readInt(valueAt(meta, "total")).value_or(0) : 0;
    if (data.is_array()) {
        for (const Json &product : data) {
            if (!product.is_object())
                continue;
            const double stock = existencias(product);
            // Services, uncounted products and stock that is not above zero add nothing, so the
            // units can only grow from page to page.
            if (tipoOf(product) == QLatin1String("Servicio") || stock == -1 || !(stock > 0))
                continue;
            const double precio = readDouble(valueAt(product, "precio")).value_or(0);
            const double costo = readDouble(valueAt(product, "precio_compra")).value_or(0);
            m_unidades += stock;
            // Price 50, cost 30 and stock 4 add 80 to the margin, 200 to the sale, 120 to the
            // purchase and 80 to the profit.
            m_margen += (precio - costo) * stock;
            m_venta += precio * stock;
            m_compra += costo * stock;
            m_ganancia += precio * stock - costo * stock;
        }
    }
    return lastPage;
}

Proyeccion ProyeccionSuma::result() const
{
    // The margin per unit is weighted by stock: 80 over 4 units and 30 over 6 units give 110 / 10
    // = 11. With no units the result is 0, which avoids dividing by zero.
    return { m_productos, m_unidades, m_unidades > 0 ? m_margen / m_unidades : 0, m_compra, m_venta, m_ganancia };
}

} // namespace productos
