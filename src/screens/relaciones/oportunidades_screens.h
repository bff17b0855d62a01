// The sales opportunities ("Prospectos"): the paged list, the create and
// edit forms with their customer and user choices from the lookups, and the
// read-only detail. The rows carry no actions: the detail and the edit form
// open at their own paths.
#pragma once

#include "ui/frames/module_screens.h"

class OportunidadesService;

ModuleDescription oportunidadesModulo(std::shared_ptr<OportunidadesService> service);

namespace oportunidades {
// The form's customer and user choices from the lookups' "clientes" ("id",
// "nombre") and "usuarios" ("id", "name").
QList<ModuleChoice> clientes(const Json &lookups);
QList<ModuleChoice> usuarios(const Json &lookups);
// The saved body: "cliente_id", "usuario_id" (left out when none is chosen),
// the texts trimmed and sent as typed, "fuente" (null when none is chosen).
Json cuerpo(const ModuleValues &values);
} // namespace oportunidades

class OportunidadesScreen : public ModuleList<OportunidadesService, oportunidadesModulo> {
    using ModuleList::ModuleList;
};
class CrearOportunidadesScreen : public ModuleCreate<OportunidadesService, oportunidadesModulo> {
    using ModuleCreate::ModuleCreate;
};
class EditarOportunidadesScreen : public ModuleEdit<OportunidadesService, oportunidadesModulo> {
    using ModuleEdit::ModuleEdit;
};
class VerOportunidadesScreen : public ModuleDetail<OportunidadesService, oportunidadesModulo> {
    using ModuleDetail::ModuleDetail;
};
