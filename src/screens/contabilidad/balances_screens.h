// The stored balances: free documents of a type, a date and data of any
// JSON shape. The paged list "Balances", the forms "Nuevo Balance" and
// "Editar Balance" (the data must be valid JSON before anything is sent) and
// the detail "Ver Balance" with the data indented. Every move replaces the
// location.
#pragma once

#include "ui/frames/module_screens.h"

#include <memory>

class BalancesService;

ModuleDescription balancesModulo(std::shared_ptr<BalancesService> service);

namespace balances {
// The data typed, trimmed ("{}" when blank), decoded; none when it is no valid JSON.
std::optional<Json> datos(const QString &typed);
// The data indented by two blanks a level; "{}" for missing or null.
QString sangrado(const Json &datos);
// The saved body: "tipo" and "fecha" trimmed, "datos" as the decoded value.
Json cuerpo(const ModuleValues &values);
} // namespace balances

class BalancesScreen : public ModuleList<BalancesService, balancesModulo> {
    using ModuleList::ModuleList;
};
class CrearBalanceScreen : public ModuleCreate<BalancesService, balancesModulo> {
    using ModuleCreate::ModuleCreate;
};
class EditarBalanceScreen : public ModuleEdit<BalancesService, balancesModulo> {
    using ModuleEdit::ModuleEdit;
};
class VerBalanceScreen : public ModuleDetail<BalancesService, balancesModulo> {
    using ModuleDetail::ModuleDetail;
};
