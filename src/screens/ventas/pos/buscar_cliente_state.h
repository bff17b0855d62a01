// The point of sale's customer search without widgets: which of the loaded
// customers a query finds, and the second line each shows.
#pragma once

#include "models/cliente.h"

#include <QList>
#include <QString>

namespace pos_clientes {

inline const QString sinPermisoCrear = QStringLiteral("No tiene permisos para crear clientes");

// The query trimmed and lower-cased is found in the lower-cased name, RTN
// or phone (the RTN and phone as they are stored); an empty query finds
// everyone. Accents count: "angela" does not find "Ángela".
bool matches(const QString &query, const Cliente &cliente);
// The matching customers in the order given.
QList<Cliente> filter(const QList<Cliente> &clientes, const QString &query);
// "RTN: " and the trimmed RTN, else "Tel: " and the trimmed phone, else empty.
QString subtitle(const Cliente &cliente);

} // namespace pos_clientes
