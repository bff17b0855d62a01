// The brand screens: the list, and the create and edit forms. There is no
// brand detail.
#pragma once

#include "ui/frames/module_screens.h"

class MarcasService;

ModuleDescription marcasModulo(std::shared_ptr<MarcasService> service);

class MarcasScreen : public ModuleList<MarcasService, marcasModulo> {
    using ModuleList::ModuleList;
};
class CrearMarcaScreen : public ModuleCreate<MarcasService, marcasModulo> {
    using ModuleCreate::ModuleCreate;
};
class EditarMarcaScreen : public ModuleEdit<MarcasService, marcasModulo> {
    using ModuleEdit::ModuleEdit;
};
