// What the lists of stored documents (returns, purchases) share without a
// window: the order and branch choices, the filters' rules and the request
// they make, a row's id and date, and how an annul ended.
#pragma once

#include "data/json.h"
#include "ui/frames/paged_list_state.h"

#include <QList>
#include <QString>

#include <optional>

namespace document_list {

struct Choice {
    QString value;
    QString label;
};
// "Fecha creado Desc" (the default) and "Fecha creado Asc".
const QList<Choice> &ordenes();
// "Todas las Sucursales" ("all") and one entry per branch: a map gives its
// "id" and "nombre" in text form, any other entry its text form for both.
QList<Choice> sucursalOptions(const Json &sucursales);

// The arguments of one page's request.
struct ListaArgs {
    QString busqueda; // trimmed
    QString estado;
    QString orden;
    int page = 1;
    QString sucursal;
    bool operator==(const ListaArgs &) const = default;
};

// The arguments of the page a list request asks for: the search trimmed,
// "all" of a branch or state not chosen (the backend is told so).
ListaArgs argsOf(const ListRequest &request);

// The choices of the filters and their rules; the list's request carries
// them (filters "sucursal", "estado" and "orden").
class ListaState {
public:
    QString sucursal = QStringLiteral("all");
    QString estado = QStringLiteral("all");
    QString orden = QStringLiteral("Fecha creado Desc");

    // The branch an administrator starts on: the user's branch id as text,
    // none for anyone else or an administrator without a branch.
    static std::optional<QString> adminSucursalId(bool admin, std::optional<qint64> userSucursal);
    // Takes that branch when the filter still says "all".
    void aplicarSucursalAdminPorDefecto(bool admin, std::optional<qint64> userSucursal);
    // A choice of nothing stores "all" (branch, state) or the default order.
    void elegirSucursal(const std::optional<QString> &value);
    void elegirEstado(const std::optional<QString> &value);
    void elegirOrden(const std::optional<QString> &value);
};

QString idText(const Json &row);
QString fechaText(const Json &row); // the part before the first "T"; "" when missing

// How an annul ended, and what the list does about it.
struct AnularOutcome {
    bool done = false; // close the dialog and reload the page
    QString message; // the toast
    bool unknown = false; // it may be annulled: the reloaded page shows whether
    bool operator==(const AnularOutcome &) const = default;
};

} // namespace document_list
