// The category screens: the list, and the create and edit forms (with the
// online catalog's switch and slug). There is no category detail.
#pragma once

#include "ui/frames/module_screens.h"

class CategoriasService;

// The module as its screens are built from it (a null service serves to read it).
ModuleDescription categoriasModulo(std::shared_ptr<CategoriasService> service);

class CategoriasScreen : public ModuleList<CategoriasService, categoriasModulo> {
    using ModuleList::ModuleList;
};
class CrearCategoriaScreen : public ModuleCreate<CategoriasService, categoriasModulo> {
    using ModuleCreate::ModuleCreate;
};
class EditarCategoriaScreen : public ModuleEdit<CategoriasService, categoriasModulo> {
    using ModuleEdit::ModuleEdit;
};
