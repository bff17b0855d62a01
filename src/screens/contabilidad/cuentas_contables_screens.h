// The chart of accounts: the paged list "Cuentas Contables" searched on each
// change, the forms "Nueva Cuenta Contable" and "Editar Cuenta Contable"
// (code, name, type, level of at least 1, parent, currency, active) and the
// detail "Ver Cuenta Contable". The chart is kept flat: nothing checks the
// level against the parent's. Every move replaces the location.
#pragma once

#include "ui/frames/module_screens.h"

#include <memory>

class ApiClient;
class CuentasContablesService;
class MonedasService;

struct CuentasServicios {
    explicit CuentasServicios(std::shared_ptr<ApiClient> client);
    std::shared_ptr<CuentasContablesService> cuentas;
    std::shared_ptr<MonedasService> monedas;
};

ModuleDescription cuentasContablesModulo(std::shared_ptr<CuentasServicios> services);

namespace cuentas_contables {
// The saved body: "codigo" and "nombre" trimmed, "tipo", "nivel" (checked
// first: see nivelError), "activa", then "cuenta_padre_id" and "moneda_id"
// only when one is chosen (an id that is no integer as null).
Json cuerpo(const ModuleValues &values);
// "Nivel inválido" for a level that is no whole number of at least 1.
QString nivelError(const ModuleValues &values);
} // namespace cuentas_contables

class CuentasContablesScreen : public ModuleList<CuentasServicios, cuentasContablesModulo> {
    using ModuleList::ModuleList;
};
class CrearCuentaContableScreen : public ModuleCreate<CuentasServicios, cuentasContablesModulo> {
    using ModuleCreate::ModuleCreate;
};
class EditarCuentaContableScreen : public ModuleEdit<CuentasServicios, cuentasContablesModulo> {
    using ModuleEdit::ModuleEdit;
};
class VerCuentaContableScreen : public ModuleDetail<CuentasServicios, cuentasContablesModulo> {
    using ModuleDetail::ModuleDetail;
};
