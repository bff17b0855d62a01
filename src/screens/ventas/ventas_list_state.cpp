/*
 * Decides, without touching a widget, what the list of sales or layaways asks for and what each
 * record offers. The chosen filters leave through filters() as pairs of name and text, and
 * filtrosOf() turns a request carrying them into the service's query, so both must use the same
 * filter names. acciones() derives a record's actions from its state and the user's rights, and
 * cardEntries() narrows them to the card menu. The other functions keep no state and supply
 * wording, dates and row tints.
 */
#include "screens/ventas/ventas_list_state.h"

#include "data/app_error.h"
#include "data/json_cast.h"

namespace ventas_list {

VentasListState::VentasListState(QString tipoRegistro, bool admin, std::optional<qint64> userSucursal)
    : m_tipoRegistro(std::move(tipoRegistro))
    , m_admin(admin)
    , m_userSucursal(userSucursal)
{
}

QString VentasListState::estadoEditable() const
{
    return esApartados() ? QStringLiteral("Apartado") : QStringLiteral("Pendiente");
}

// The user's own branch wins, for administrators too. Only a non-administrator without one falls
// back to the first of the list, so without a filled array that user's filter stays as it was and
// the result is false.
bool VentasListState::aplicarSucursalRestringida(const Json &sucursales)
{
    QString branch = m_userSucursal ? QString::number(*m_userSucursal) : QString();
    if (branch.isEmpty() && !m_admin && sucursales.is_array() && !sucursales.empty())
        branch = readString(valueAt(sucursales.front(), "id"));
    if (branch.isEmpty())
        return false;
    // Compared before the assignment below, which would otherwise make the two equal every time.
    const bool changed = sucursal != branch;
    sucursal = branch;
    // Runs even when the branch stayed the same; the result speaks of the branch alone, not of
    // this reset.
    if (!m_admin)
        vendedor = QStringLiteral("all");
    return changed;
}

QList<QPair<QString, QString>> VentasListState::filters() const
{
    // One date alone counts as no range: with only desde set, both dates go out empty.
    const bool fechas = desde && hasta;
    const QString format = QStringLiteral("yyyy-MM-dd");
    return { { QStringLiteral("sucursal"), sucursal }, { QStringLiteral("vendedor"), vendedor },
        { QStringLiteral("estado"), estado }, { QStringLiteral("desde"), fechas ? desde->toString(format) : QString() },
        { QStringLiteral("hasta"), fechas ? hasta->toString(format) : QString() } };
}

VentasFiltros filtrosOf(const ListRequest &request, const QString &tipoRegistro)
{
    // The list leaves out a filter set to "all" or to nothing.
    const auto orAll = [](const QString &value) { return value.isEmpty() ? QStringLiteral("all") : value; };
    VentasFiltros f;
    f.sucursal = orAll(request.filter(QStringLiteral("sucursal")));
    f.vendedor = orAll(request.filter(QStringLiteral("vendedor")));
    const QString estado = request.filter(QStringLiteral("estado"));
    if (estado != QLatin1String("all"))
        f.estado = estado;
    const QString desde = request.filter(QStringLiteral("desde"));
    const QString hasta = request.filter(QStringLiteral("hasta"));
    if (!desde.isEmpty() && !hasta.isEmpty()) {
        f.fechaDesde = desde;
        f.fechaHasta = hasta;
    }
    f.tipoSaldo = QStringLiteral("all");
    f.tipoRegistro = tipoRegistro;
    return f;
}

// An unset payment condition counts as not being credit, and a credit sale whose balance is 0
// takes no more payments.
bool puedeAbonar(const Venta &venta)
{
    return (venta.estado == QLatin1String("Facturada") || venta.estado == QLatin1String("Apartado"))
        && venta.condicionPago.value_or(QString()) == QLatin1String("Credito") && venta.saldoPendiente > 0;
}

// The order of the appends is the order of the result. A "Facturada" credit sale with id 7 and 50
// pending, seen by a user holding only the abonar right, gives Abonar, Notas, Imprimir.
QList<Accion> VentasListState::acciones(const Venta &venta, const Rights &rights) const
{
    QList<Accion> out;
    if (venta.estado == estadoEditable() && rights.editar)
        out << Accion::Editar;
    if (puedeAbonar(venta) && rights.abonar)
        out << Accion::Abonar;
    out << Accion::Notas;
    if (venta.estado != QLatin1String("Anulada") && rights.anular)
        out << Accion::Anular;
    // Asks for the right alone, so an "Anulada" record can still be deleted.
    if (rights.eliminar)
        out << Accion::Eliminar;
    if (venta.id > 0)
        out << Accion::Imprimir;
    if (rights.admin)
        out << Accion::Historial;
    return out;
}

QList<CardEntry> cardEntries(const QList<Accion> &acciones)
{
    // This table sets the menu's order, whatever the order of the argument; an action without a
    // row here never reaches the card.
    static const QList<CardEntry> all = {
        { Accion::Editar, QStringLiteral("Editar"), QStringLiteral("edit") },
        { Accion::Abonar, QStringLiteral("Abonar"), QStringLiteral("payments") },
        { Accion::Notas, QStringLiteral("Notas"), QStringLiteral("note") },
        { Accion::Anular, QStringLiteral("Anular"), QStringLiteral("cancel") },
        { Accion::Eliminar, QStringLiteral("Eliminar"), QStringLiteral("delete") },
        { Accion::Imprimir, QStringLiteral("Imprimir"), QStringLiteral("print") },
    };
    QList<CardEntry> out;
    for (const CardEntry &entry : all) {
        if (acciones.contains(entry.accion))
            out << entry;
    }
    return out;
}

QString loadFailure(const std::exception_ptr &error)
{
    return QStringLiteral("Error al obtener ventas: ")
        + printedText(error).remove(QStringLiteral("Exception:")).trimmed();
}

// The conditions add up: a "Facturada" sale on credit gets all five paragraphs, a cash sale still
// pending gets three.
QStringList eliminarParrafos(const Venta &venta)
{
    QStringList out { QStringLiteral("Esta acción eliminará permanentemente la venta y no se puede deshacer."),
        QStringLiteral("También se borrarán los pagos registrados y el detalle de productos o servicios vinculados.") };
    if (venta.estado == QLatin1String("Facturada"))
        out << QStringLiteral("Como la venta ya está facturada, el sistema revertirá inventario y movimientos "
                              "relacionados antes de eliminarla.");
    if (venta.condicionPago.value_or(QString()) == QLatin1String("Credito"))
        out << QStringLiteral("La cuenta por cobrar asociada también se eliminará o desvinculará según corresponda.");
    out << QStringLiteral("Verifica bien que realmente quieres eliminarla por completo.");
    return out;
}

QColor tintOf(const Json &record)
{
    const QString estado = readString(valueAt(record, "estado")).trimmed().toLower();
    if (estado == QLatin1String("facturada"))
        return QColor(0xE8, 0xF5, 0xE9);
    if (estado == QLatin1String("anulada"))
        return QColor(0xFF, 0xEB, 0xEE);
    // An invalid colour stands for no tint.
    return QColor();
}

QString fechaLocal(const Venta &venta)
{
    if (!venta.updatedAt || !venta.updatedAt->isValid())
        return QStringLiteral("-");
    // With AP in the format, hh counts twelve hours: 15:05 local time ends as "03:05 PM".
    return venta.updatedAt->toLocalTime().toString(QStringLiteral("dd/MM/yyyy hh:mm AP"));
}

} // namespace ventas_list
