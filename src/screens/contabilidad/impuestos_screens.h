// The company's taxes: the list "Impuestos" (a table from 800 px, cards
// below, no search), the forms "Nuevo Impuesto" and "Editar Impuesto" (name,
// percentage typed with a point or a comma, active). There is no detail.
// Every move replaces the location.
#pragma once

#include "ui/frames/module_screens.h"

#include <memory>

class ImpuestosService;

ModuleDescription impuestosModulo(std::shared_ptr<ImpuestosService> service);

namespace impuestos {
// The list page of a reply whose paging keys stand beside "data": each one
// present must be a JSON integer (else the load fails); missing, the page is
// 1 of 1 and the total the number of rows.
Json pagina(const Json &servicePage);
// The percentage typed, every "," read as "."; none when it is no finite number.
std::optional<double> porcentaje(const QString &typed);
// The percentage as the backend sent it: a number in its own form, a text unchanged.
QString porcentajeTexto(const Json &value);
} // namespace impuestos

class ImpuestosScreen : public ModuleList<ImpuestosService, impuestosModulo> {
    using ModuleList::ModuleList;
};
class CrearImpuestoScreen : public ModuleCreate<ImpuestosService, impuestosModulo> {
    using ModuleCreate::ModuleCreate;
};
class EditarImpuestoScreen : public ModuleEdit<ImpuestosService, impuestosModulo> {
    using ModuleEdit::ModuleEdit;
};
