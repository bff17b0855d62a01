// The kitchen board without any widget: how an order of the backend's
// kitchen list is read (its sale id, state, customer, table, total, date and
// lines), the filter and the counters, the next kitchen state and the look of
// each card's button, and the board's own state: the orders, the ids already
// known (so that only orders that were not on the board are announced), the
// orders whose state change is under way and the loading flag.
#pragma once

#include "data/json.h"

#include <QList>
#include <QRgb>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace cocina {

inline const QString estadoOrden = QStringLiteral("Orden");
inline const QString estadoListo = QStringLiteral("Listo para Entrega");
inline const QString estadoEntregado = QStringLiteral("Entregado");
inline const QString filtroActivas = QStringLiteral("activas");

// The sale id of an order: an integer "id" as it is, another number cut to
// its whole part, else its text read as a whole number; none when unreadable.
std::optional<qint64> ventaIdOf(const Json &order);
// "estado_cocina" as text, "Orden" when missing.
QString estadoOf(const Json &order);
// Orden -> Listo para Entrega -> Entregado; none after that or for any other text.
std::optional<QString> nextEstado(const QString &estado);
// Green when ready, blue-grey when delivered, orange for the rest.
QRgb colorOf(const QString &estado);
bool passesFilter(const Json &order, const QString &filter);

struct OrderLine {
    qint64 cantidad = 0;
    QString nombre;
    bool operator==(const OrderLine &) const = default;
};

struct ButtonLook {
    QString text;
    QString icon; // a Material icon name; empty while the spinner shows
    bool enabled = false;
    bool spinner = false;
    bool operator==(const ButtonLook &) const = default;
};

// Everything one card shows, read loosely: a bad field falls back, never raises.
struct OrderCard {
    std::optional<qint64> id;
    QString titulo; // "Orden #12", "Orden #-"
    QString fecha; // "05/03 02:30 PM" in local time, "-"
    QString estado;
    QRgb color = 0;
    QString cliente;
    QString mesa; // empty: no table pill
    QString total; // "L. 1,250.00"
    QString notas; // trimmed; empty: none
    QList<OrderLine> lineas;
};

QString clienteOf(const Json &order);
QString mesaOf(const Json &order);
QString totalText(const Json &order);
QString fechaText(const Json &order);
// The lines a card shows: not combo or shipping lines, maps only.
QList<OrderLine> lineasOf(const Json &order);
OrderCard cardOf(const Json &order);
ButtonLook buttonOf(const Json &order, bool canUpdate, bool changing);

// The order grid by the width it has: 3 columns from 1350 px, 2 from 860,
// else 1; each card's width-to-height ratio 1.18 from 860 px, 1.02 below.
// A kitchen reads the board from across the room: few, large cards, whose
// item lists scroll inside them.
int columnsFor(int width);
double aspectFor(int width);

// "Hay N nueva(s) orden(es) en cocina."
QString anuncio(int nuevas);

} // namespace cocina

class CocinaState {
public:
    const std::vector<Json> &orders() const { return m_orders; }
    bool isLoading() const { return m_loading; }
    void setLoading(bool on) { m_loading = on; }
    bool isFirstLoad() const { return m_firstLoad; }
    const QSet<qint64> &knownIds() const { return m_known; }

    // A successful reply (the list of VentasService::obtenerOrdenesCocina):
    // its maps replace the orders, the known ids become theirs, and the ids
    // that were not known are given, in order (an id twice counts twice);
    // nothing is given for the first load, whose orders are simply the
    // board's. A failed load never comes here, so the board keeps its orders.
    QList<qint64> applyLoad(const Json &reply);
    // A failed load: the loading flag off; orders and known ids stay. It
    // still ends the first load, so after a failed first load the next good
    // one announces every order it holds (none of them was ever seen).
    void applyFailure()
    {
        m_loading = false;
        m_firstLoad = false;
    }

    const QString &filter() const { return m_filter; }
    void setFilter(const QString &filter) { m_filter = filter; }
    std::vector<Json> filtered() const;
    int visibles() const;
    int listos() const;
    int entregadas() const;

    // Advancing an order: the id and the next state, and the id marked as
    // under way; none (and nothing marked) without a readable id, without a
    // next state, or while that order's change is already under way.
    struct Advance {
        qint64 id = 0;
        QString estado;
    };
    std::optional<Advance> beginAdvance(const Json &order);
    bool isChanging(qint64 id) const { return m_changing.contains(id); }
    bool isChanging(const Json &order) const;
    // The reply to a change: its "venta" map replaces the first order with
    // that id (when there still is one); gives the success message.
    QString applyAdvance(qint64 id, const Json &reply);
    void endAdvance(qint64 id) { m_changing.remove(id); }

private:
    std::vector<Json> m_orders;
    QSet<qint64> m_known;
    QSet<qint64> m_changing;
    QString m_filter = cocina::filtroActivas;
    bool m_loading = true;
    bool m_firstLoad = true;
};
