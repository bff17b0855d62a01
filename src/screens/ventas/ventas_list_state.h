// What the sales and layaway list holds without any widget: the filters and
// the branch restriction of the user, the query of a page, the actions each
// record offers to the user's permissions, and the words of its failures.
#pragma once

#include "data/json.h"
#include "models/venta.h"
#include "services/ventas_service.h"
#include "ui/frames/paged_list_state.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace ventas_list {

// The permissions and role the list asks about, read once per draw.
struct Rights {
    bool admin = false;
    bool crear = false;
    bool editar = false;
    bool abonar = false;
    bool anular = false;
    bool eliminar = false;
};

enum class Accion { Editar, Abonar, Notas, Anular, Eliminar, Imprimir, Historial };

class VentasListState {
public:
    // "Venta" or "Apartado"; the user's branch id when the user has one.
    VentasListState(QString tipoRegistro, bool admin, std::optional<qint64> userSucursal);

    bool esApartados() const { return m_tipoRegistro == QLatin1String("Apartado"); }
    const QString &tipoRegistro() const { return m_tipoRegistro; }
    QString estadoEditable() const;
    bool isAdmin() const { return m_admin; }

    QString search;
    QString sucursal = QStringLiteral("all");
    QString vendedor = QStringLiteral("all");
    QString estado = QStringLiteral("all");
    std::optional<QDate> desde;
    std::optional<QDate> hasta;

    // The branch a non-administrator is held to, or an administrator starts
    // on; with a list, a user without a branch takes its first. True when the
    // branch filter changed.
    bool aplicarSucursalRestringida(const Json &sucursales = Json());

    // The list's filters of the choices: "sucursal", "vendedor", "estado",
    // and "desde" and "hasta" ("yyyy-MM-dd", empty unless both dates are set).
    QList<QPair<QString, QString>> filters() const;

    // What a record offers, in the card menu's order (Historial last,
    // and only for administrators).
    QList<Accion> acciones(const Venta &venta, const Rights &rights) const;

private:
    QString m_tipoRegistro;
    bool m_admin;
    std::optional<qint64> m_userSucursal;
};

// The filters of VentasService::obtenerVentas for a list request carrying
// those filters: "sucursal" and "vendedor" always (also "all"), "estado"
// unless "all", the dates when both are set, "tipo_saldo" "all" and the
// record type.
VentasFiltros filtrosOf(const ListRequest &request, const QString &tipoRegistro);

// The card menu's entries of a record's actions, in the card's order
// ("Editar", "Abonar", "Notas", "Anular", "Eliminar", "Imprimir"); the
// history is not among them.
struct CardEntry {
    Accion accion;
    QString text;
    QString icon; // a Material icon name
};
QList<CardEntry> cardEntries(const QList<Accion> &acciones);

bool puedeAbonar(const Venta &venta);
// "Error al obtener ventas: " and the failure's text without "Exception:".
QString loadFailure(const std::exception_ptr &error);
// The delete dialog's paragraphs for the record.
QStringList eliminarParrafos(const Venta &venta);
// "dd/MM/yyyy hh:mm AM" of the last update in local time, "-" when none.
QString fechaLocal(const Venta &venta);
// A row's tint by its state: "Facturada" light green, "Anulada" light red
// (in any case), none for any other state.
QColor tintOf(const Json &record);

} // namespace ventas_list
