// The currencies: the paged list "Monedas" searched on each change, the
// forms "Nueva Moneda" and "Editar Moneda" (names, symbol, code, an exchange
// rate above 0 and the default flag) and the detail "Ver Moneda". The client
// converts nothing with the rate: it stores and shows it. Every move
// replaces the location.
#pragma once

#include "ui/frames/module_screens.h"

#include <memory>

#include "services/monedas_service.h"

ModuleDescription monedasModulo(std::shared_ptr<MonedasService> service);

namespace monedas {
// The default flag: a boolean as it is, a number when not 0, else true only
// for the text "1".
bool predeterminada(const Json &value);
// The rate's check: "Requerido", "Número inválido", "Debe ser mayor a 0".
QString tasaError(const QString &typed);
// The currency as its form gives it; the rate as typed (integer or decimal).
DatosMoneda datos(const ModuleValues &values);
} // namespace monedas

class MonedasScreen : public ModuleList<MonedasService, monedasModulo> {
    using ModuleList::ModuleList;
};
class CrearMonedaScreen : public ModuleCreate<MonedasService, monedasModulo> {
    using ModuleCreate::ModuleCreate;
};
class EditarMonedaScreen : public ModuleEdit<MonedasService, monedasModulo> {
    using ModuleEdit::ModuleEdit;
};
class VerMonedaScreen : public ModuleDetail<MonedasService, monedasModulo> {
    using ModuleDetail::ModuleDetail;
};
