// What the branch screens work out without a widget: the page a list reply
// gives (its paging read leniently), the branch list's local filter, and the
// fiscal authorisation (CAI) a branch record embeds: which one is shown,
// its summary line and the rows of its dialog.
#pragma once

#include "data/json.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace sucursales {

// The em dash an empty CAI value shows as.
inline const QString sinValor = QStringLiteral("—");

// The page of a list reply: {"data": its rows, "meta": {"current_page",
// "last_page", "total"}}. Each paging value is an integer or a text holding
// one; when absent or unreadable the current page is the one asked for, the
// last page 1 and the total the number of rows. Raises DataError when "data"
// is present and no list, or "meta" present and no object.
Json pagina(const Json &reply, int askedPage);

// Whether a branch passes the list's search text: every branch when the text
// is empty or only blanks; otherwise the text lower-cased, blanks kept, must
// lie in the lower-cased name, address, telephone or e-mail.
bool pasaFiltro(const Json &sucursal, const QString &busqueda);

// The authorisation shown for a branch's "cai" value: the value itself when
// it is an object, else the first element of a non-empty list when that is
// an object; none otherwise.
std::optional<Json> caiMostrado(const Json &cai);

// The code of an authorisation: its "cai", or its "codigo" when "cai" is absent.
QString caiCodigo(const Json &autorizacion);

// The seven rows of the CAI dialog, each label with the value's text ("—"
// when empty).
QList<QPair<QString, QString>> caiFilas(const Json &autorizacion);

// The detail's summary of a branch's "cai" value: the code and "Límite: "
// with the limit date, each when not empty, joined by "  •  "; for a list
// whose first element has neither, "(N) registros". Empty when there is no
// authorisation to show.
QString caiResumen(const Json &cai);

} // namespace sucursales
