/*
 * Turns sales into the JSON rows that a record's page lists, and builds that list with its
 * actions. A reply goes through pagina(), which calls the page's row function (usually built on
 * fila()) for each sale, and the columns of lista() then read the rows by key. acciones() works on
 * the same rows, taking "id", "cobrable" and "cobrar" from them. The keys written in fila()
 * therefore have to match those read in lista() and acciones().
 */
#include "screens/common/ventas_registro.h"

#include "core/auth_service.h"
#include "core/guarded_launch.h"
#include "data/json_cast.h"
#include "models/ventas_response.h"
#include "screens/common/abonar_venta_dialog.h"
#include "screens/common/record_texts.h"
#include "services/ventas_service.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/filters_panel.h"

#include <QHeaderView>
#include <QTableView>

namespace ventas_registro {

// Trimming serves the blank test alone: "   " becomes "Recibo", while a real number is returned
// with its spaces as they came.
QString documento(const Venta &venta)
{
    const QString numero = venta.numeroFactura.trimmed();
    return numero.isEmpty() ? QStringLiteral("Recibo") : venta.numeroFactura;
}

// The comparisons are exact and case-sensitive. A sale without a payment condition compares as an
// empty string and so isn't collectable.
bool cobrable(const Venta &venta)
{
    return venta.estado == QLatin1String("Facturada")
        && venta.condicionPago.value_or(QString()) == QLatin1String("Credito") && venta.saldoPendiente > 0;
}

QString cobrarTooltip(const Venta &venta)
{
    return QStringLiteral("Cobrar (saldo: ") + record_texts::money(venta.saldoPendiente) + QLatin1Char(')');
}

Json fila(const Venta &venta, const QString &fecha, bool conCliente)
{
    // A missing and an empty text both show as "-", so a cell isn't left blank.
    const auto orDash = [](const std::optional<QString> &text) {
        return toStd(text && !text->isEmpty() ? *text : QStringLiteral("-"));
    };
    const QString doc = documento(venta);
    Json row = Json::object();
    row["id"] = venta.id;
    row["titulo"] = toStd(QStringLiteral("Venta #") + QString::number(venta.id) + QStringLiteral(" · ") + doc);
    if (conCliente)
        row["cliente"] = orDash(venta.clienteNombre);
    row["documento"] = toStd(doc);
    row["estado"] = toStd(venta.estado);
    row["condicion"] = orDash(venta.condicionPago);
    row["cobro"] = orDash(venta.estadoCobro);
    row["total"] = toStd(record_texts::money(venta.total));
    row["saldo"] = toStd(record_texts::money(venta.saldoPendiente));
    row["fecha"] = toStd(fecha);
    // Stored as a boolean because acciones() compares it with Json(true); a text such as "true"
    // would hide "Cobrar".
    row["cobrable"] = cobrable(venta);
    row["cobrar"] = toStd(cobrarTooltip(venta));
    return row;
}

// The rows keep the order of the reply, and the page numbers pass through unchanged.
Json pagina(const Json &body, const std::function<Json(const Venta &)> &row)
{
    const VentasResponse page = VentasResponse::fromJson(body);
    Json rows = Json::array();
    for (const Venta &v : page.ventas)
        rows.push_back(row(v));
    return Json { { "data", std::move(rows) },
        { "meta", { { "current_page", page.currentPage }, { "last_page", page.lastPage }, { "total", page.total } } } };
}

PagedListView *lista(const ListaSpec &spec, PagedListView::Fetch fetch, QWidget *parent)
{
    // Makes a reader for one key. The lambda keeps the bare pointer, which is fine for string
    // literals but not for a temporary string.
    const auto cell = [](const char *key) { return [key](const Json &row) { return readString(valueAt(row, key)); }; };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    QList<JsonColumn> columns = { { QStringLiteral("#"), cell("id") } };
    // This column moves the later ones one place to the right, so the indexes in spec.widths and
    // spec.cardHidden have to be counted with it when conCliente is set.
    if (spec.conCliente)
        columns.append({ QStringLiteral("Cliente"), cell("cliente") });
    columns += QList<JsonColumn> {
        { QStringLiteral("Documento"), cell("documento") }, { QStringLiteral("Estado"), cell("estado") },
        { QStringLiteral("Condición"), cell("condicion") }, { QStringLiteral("Cobro"), cell("cobro") },
        { QStringLiteral("Total"), cell("total"), right }, { QStringLiteral("Saldo"), cell("saldo"), right },
        { QStringLiteral("Fecha"), cell("fecha") }, { QStringLiteral("Acciones"), nullptr },
        { QStringLiteral("Venta"), cell("titulo") }, // the cards' title
    };
    // Counted from the end so that the optional "Cliente" column doesn't matter: 10 columns give
    // actions 8 and title 9, and 11 columns give 9 and 10. A new column has to go before
    // "Acciones" to keep this true.
    const int actionsColumn = int(columns.size()) - 2;
    const int titleColumn = int(columns.size()) - 1;

    PagedListView::Options options;
    // An empty key leaves the default of the list's options in place.
    if (!spec.searchKey.isEmpty())
        options.state.searchKey = spec.searchKey;
    options.texts.emptyText = spec.emptyText;
    options.texts.totalNoun = QStringLiteral("ventas");
    options.texts.failurePrefix = QStringLiteral("Error cargando ventas: ");
    options.wideWidth = 900;
    options.actionsColumn = actionsColumn;
    options.alwaysShowScrollBars = true;
    auto *list = new PagedListView(columns, options, std::move(fetch), parent);
    list->filtersPanel()->hide(); // a record's page has no search of its own
    list->cardDelegate()->setTitleColumn(titleColumn);
    QList<int> hidden = spec.cardHidden;
    hidden.append(actionsColumn);
    list->cardDelegate()->setHiddenColumns(hidden);
    QTableView *table = list->table();
    // The title column exists for the cards. It is hidden in the table but has to stay in the
    // model, where the card delegate finds it by index.
    table->setColumnHidden(titleColumn, true);
    // Widths apply by position from "#" on. A shorter list leaves the remaining columns at their
    // own width.
    for (int c = 0; c < spec.widths.size(); ++c)
        table->horizontalHeader()->resizeSection(c, spec.widths[c]);
    return list;
}

// The permission is read once, when the actions are built, so a later change of rights needs a new
// list of actions. A null session gets no "Cobrar".
QList<RowAction> acciones(
    const AuthService *session, std::function<void(qint64)> verFactura, std::function<void(qint64)> cobrar)
{
    // A row without a readable id runs the action with 0.
    const auto idOf = [](const Json &row) { return readInt(valueAt(row, "id")).value_or(0); };
    QList<RowAction> actions = { { QStringLiteral("receipt_long"), QStringLiteral("Ver factura"),
        [verFactura, idOf](const Json &row) { verFactura(idOf(row)); } } };
    // Collecting takes the right to record payments, as on every other sales page.
    if (session && session->hasPermission(QStringLiteral("ventas.abonar")))
        actions.append(RowAction { .icon = QStringLiteral("payments"),
            .text = QStringLiteral("Cobrar"),
            .run = [cobrar, idOf](const Json &row) { cobrar(idOf(row)); },
            .offered = [](const Json &row) { return valueAt(row, "cobrable") == Json(true); },
            .tooltip = [](const Json &row) { return readString(valueAt(row, "cobrar")); } });
    return actions;
}

// Applies the same offeredOn() test per action. A null record, as opposed to a row with data,
// yields an empty list.
QStringList ofrecidas(const PagedListView *list, const QList<RowAction> &actions, int row)
{
    QStringList texts;
    const Json &record = list->model()->record(row);
    for (const RowAction &action : actions) {
        if (!record.is_null() && row_actions::offeredOn(action, record))
            texts << action.text;
    }
    return texts;
}

void cobrar(QWidget *owner, std::shared_ptr<VentasService> ventas, qint64 ventaId, std::shared_ptr<FilePicker> picker,
    std::function<void()> saved)
{
    launchGuarded(owner, AbonarVentaDialog::ask(owner, std::move(ventas), ventaId, std::move(picker)),
        [saved = std::move(saved)](Outcome<std::optional<bool>> outcome) {
            // Three results leave `saved` uncalled: a failure, an empty answer and false. `saved`
            // is called without an emptiness check, so it has to hold a function.
            if (outcome.ok() && outcome.get() == std::optional<bool>(true))
                saved();
        });
}

} // namespace ventas_registro
