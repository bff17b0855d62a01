// The restaurant tables: the list "Mesas" (searched on Enter, with
// "Actualizar" and "Nueva"), the forms "Nueva Mesa" and "Editar Mesa" (the
// latter with the state), and the detail "Detalle de Mesa". Every move
// between them replaces the location; every "Volver" and every save goes to
// the list.
#pragma once

#include "ui/frames/module_screens.h"

class MesasService;

ModuleDescription mesasModulo(std::shared_ptr<MesasService> service);

class MesasScreen : public ModuleList<MesasService, mesasModulo> {
    using ModuleList::ModuleList;
};
class CrearMesaScreen : public ModuleCreate<MesasService, mesasModulo> {
    using ModuleCreate::ModuleCreate;
};
class EditarMesaScreen : public ModuleEdit<MesasService, mesasModulo> {
    using ModuleEdit::ModuleEdit;
};
class VerMesaScreen : public ModuleDetail<MesasService, mesasModulo> {
    using ModuleDetail::ModuleDetail;
};
