// The cash-flow list without a window: whose flows a user sees (an
// administrator every register's, filtered by branch; anyone else only his
// register's), the page and the open-flow check it asks for, the cells of a
// flow, and the edit dialog's body.
#pragma once

#include "core/user.h"
#include "data/json.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace flujo_caja {

// The query of the page and of the open-flow check: "sucursal_id" for an
// administrator (unless "all"), "caja_id" for anyone else.
struct Scope {
    bool isAdmin = false;
    QString sucursal = QStringLiteral("all");
    std::optional<QString> cajaAsignada;
    // A non-administrator without a register asks for nothing.
    bool askNothing() const { return !isAdmin && (!cajaAsignada || cajaAsignada->isEmpty()); }
};

// What one load found: the page ({"data", "meta"} with whole paging
// numbers: 1, 1 and 0 where the reply had none) and whether no flow is open
// in the scope (only that decides whether "Abrir Caja" is offered).
struct Load {
    Json page;
    bool sinFlujoAbierto = false;
};
Json normalizedPage(const Json &reply);

// The "Fecha" cell: the opening moment and, under it, the last update,
// "dd/MM/yyyy hh:mm:ss AM" in the machine's time; `today` stands in for a
// flow that has only an opening hour.
QString aperturaCell(const Json &flujo, const QDate &today);
QString actualizacionCell(const Json &flujo);
// A stamp "yyyy-MM-dd", "...T10:00:00", "... 10:00:00" with an optional zone;
// a zone is moved to the machine's time.
std::optional<QDateTime> readStamp(const QString &text);
QString fmtStamp(const QDateTime &moment);

QString estadoOf(const Json &flujo); // "Abierta" when missing
bool estaAbierta(const Json &flujo);
bool estaCerrada(const Json &flujo);
// The id when it reads as an integer above 0.
std::optional<qint64> flujoId(const Json &flujo);

// The edit dialog's fields read leniently. A blank field gives nothing; an
// unreadable one is an error under it; both blank is refused.
struct Edicion {
    std::optional<QString> errorInicial;
    std::optional<QString> errorFinal;
    bool ningunSaldo = false;
    Json body;
    bool valid() const { return !errorInicial && !errorFinal && !ningunSaldo; }
};
Edicion editar(const QString &inicial, const QString &final_, const QString &estado);
inline const QString ningunSaldoText = QStringLiteral("Ingrese al menos un saldo válido");

} // namespace flujo_caja
