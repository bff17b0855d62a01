// What the product list knows without any widget: its filters and how the
// link restores them, the branch a user is held to, how a record's stock,
// names and tile state read, which row actions a user gets on a record, the
// link to a product's detail, and the sums of the profit projection. The
// product screens and dialogs are drawn over these; tests read them with
// tables.
#pragma once

#include "data/json.h"
#include "data/write_outcome.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <optional>

namespace productos {

inline constexpr auto todas = "all";

// The filters and order the list sends with every page.
struct Filtros {
    QString busqueda; // as submitted, blanks kept
    QString sucursal = QStringLiteral("all");
    QString categoria = QStringLiteral("all");
    QString marca = QStringLiteral("all");
    QString orden = QStringLiteral("Fecha creado Desc");
};

// The four orders, as the backend names them.
QStringList ordenes();

// The signed-in user as the list sees them.
struct Viewer {
    bool admin = false; // holds the role "Admin"
    QString branch; // the user's own branch id as text; empty without one
    bool global = false; // the global lookup (every branch)
};

// What the list's link carries ("busqueda", "sucursal", "categoria", "marca",
// "orden", each empty when missing; "page", 1 when missing or not a number).
struct Link {
    QString busqueda, sucursal, categoria, marca, orden;
    int page = 1;
};
Link linkOf(const QUrlQuery &query);

// The branch filter the restriction gives: the user's own branch; failing
// that, for a user who is not an administrator, the first branch of the
// list; failing both, `current` unchanged.
QString restrictedBranch(const Viewer &viewer, const QString &current, const Json &branches = Json::array());

// The filters at start-up: the restriction without a list outside the global
// lookup, then the link applied over it (see the list's opening).
Filtros startFilters(const Viewer &viewer, const Link &link);

// Whether the first page must wait for the branch list: a user who is not an
// administrator and has no branch of their own outside the global lookup,
// who would otherwise ask once for every branch before being held to one.
bool holdsFirstLoad(const Viewer &viewer);

// The branch filter once the lookups arrived ("all" in the global lookup).
QString branchAfterLookups(const Viewer &viewer, const QString &current, const Json &branches);

// Whether the company's business activity ("actividad_economica" of the
// reply's "empresa", else "data", else the reply) is "restaurante".
bool isRestaurante(const Json &empresaReply);

// --- a product record ------------------------------------------------

qint64 idOf(const Json &product); // 0 when unreadable
double existencias(const Json &product); // 0 when missing or unreadable
bool unlimited(const Json &product); // "sin_limite" true or 1
bool producible(const Json &product); // "producible" true or the number 1
QString tipoOf(const Json &product);
QString categoryName(const Json &product); // "-" when none
QString brandName(const Json &product); // "-" when none
QString taxName(const Json &product); // "-" when none
QString unitOf(const Json &product); // symbol, else name, else empty

// The records of "stocks_por_sucursal", and their stock summed (the
// product's own stock when there are none).
QList<Json> stockRows(const Json &product);
double stockTotal(const Json &product);
// The stock text of the card and the table; `totals`: summed over branches
// (the global lookup, or every branch shown).
QString stockDisplay(const Json &product, bool totals);
QString branchSummary(const Json &product);
// Trimmed and cut to `maximum` characters with "…".
QString limitChars(const QString &text, int maximum);

// How a record's stock reads at a glance (the card's tile).
enum class StockState { Unlimited, NotCounted, Enough, Low };
StockState stockStateOf(const Json &product);
// The stock chip's text: "Sin Límite", "Sin Stock" or the stock text.
QString stockChip(const Json &product, bool totals);

// --- row actions ------------------------------------------------------

// What a user may do, asked afresh at each drawing.
struct Rights {
    bool ver = false, editar = false, crear = false, eliminar = false, transferir = false;
    bool admin = false;
    bool restaurante = false;
    bool global = false;
};

enum class Action { Ver, Editar, Duplicar, Eliminar, Movimientos, Producir, Transferir, Historial };
QString actionText(Action action);
// Whether the row shows the action, and whether it can be pressed there: an
// action on one record needs a readable id (above 0).
bool shows(Action action, const Rights &rights, const Json &product);
bool enabled(Action action, const Json &product);

// The product detail's link, carrying the list's place.
QString verProductoUri(qint64 id, const Filtros &filtros, int page, bool global);
// The page to load after deleting one of `rowsOnPage` rows on `page`.
int pageAfterDelete(int page, int rowsOnPage);

// --- transfer and produce ---------------------------------------------

// The quantity typed: trimmed, "," read as ".", parsed; none when unreadable.
std::optional<double> parseQuantity(const QString &text);
// "#,##0.##" in en_US.
QString qtyText(double value);
// The check before a transfer: none when it may be sent.
std::optional<QString> transferProblem(std::optional<qint64> destino, std::optional<double> cantidad, double stock);
// The toasts after a transfer, in order (the last stays on screen).
QStringList transferDoneToasts(double stock, double cantidad);
// How a failed stock write is told: refused, in the backend's words (its
// "message"), else `fallback`; not known to have failed, with `words`, so
// that nobody presses again before looking.
QString stockWriteFailure(
    const std::exception_ptr &failure, const QString &fallback, const write_outcome::Words &words);
inline const write_outcome::Words transferWords { QStringLiteral("la transferencia pudo haberse registrado"),
    QStringLiteral("los movimientos del producto") };
inline const write_outcome::Words produceWords { QStringLiteral("la producción pudo haberse registrado"),
    QStringLiteral("los movimientos del producto") };

// --- export -------------------------------------------------------------

QString exportFileName(const QDate &today, bool excel);

// --- profit projection -------------------------------------------------

struct Proyeccion {
    qint64 productos = 0;
    double unidades = 0;
    double margenPromedio = 0;
    double totalCompra = 0;
    double totalVenta = 0;
    double ganancia = 0;
};

// The sums over the pages, one page reply at a time (no page is kept).
class ProyeccionSuma {
public:
    // Reads one page; raises when its "data" is not a list or its "meta"
    // not an object. Gives the last page that reply announces.
    int add(const Json &pageReply);
    Proyeccion result() const;

private:
    qint64 m_productos = 0;
    double m_unidades = 0, m_margen = 0, m_venta = 0, m_compra = 0, m_ganancia = 0;
};

} // namespace productos
