// The unit screens: the list (with a view action), the create and edit
// forms, and the read-only detail of one unit.
#pragma once

#include "ui/frames/module_screens.h"

class UnidadesService;

ModuleDescription unidadesModulo(std::shared_ptr<UnidadesService> service);

class UnidadesScreen : public ModuleList<UnidadesService, unidadesModulo> {
    using ModuleList::ModuleList;
};
class CrearUnidadScreen : public ModuleCreate<UnidadesService, unidadesModulo> {
    using ModuleCreate::ModuleCreate;
};
class EditarUnidadScreen : public ModuleEdit<UnidadesService, unidadesModulo> {
    using ModuleEdit::ModuleEdit;
};
// The unit's name, id and symbol; "No se encontró la unidad" when it cannot be read.
class VerUnidadScreen : public ModuleDetail<UnidadesService, unidadesModulo> {
    using ModuleDetail::ModuleDetail;
};
