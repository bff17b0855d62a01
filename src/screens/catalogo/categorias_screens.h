// The category screens: the list, and the create and edit forms (with the
// online catalog's switch and slug). There is no category detail.
#pragma once

#include "screens/catalogo/catalogo_form_screen.h"
#include "screens/catalogo/catalogo_list_screen.h"

#include <memory>

class CategoriasService;

class CategoriasScreen : public CatalogoListScreen {
public:
    CategoriasScreen(
        std::shared_ptr<CategoriasService> service, const AuthService *session, Navigate go, QWidget *parent = nullptr);
};

class CrearCategoriaScreen : public CatalogoFormScreen {
public:
    CrearCategoriaScreen(std::shared_ptr<CategoriasService> service, Navigate go, QWidget *parent = nullptr);
};

class EditarCategoriaScreen : public CatalogoFormScreen {
public:
    EditarCategoriaScreen(
        std::shared_ptr<CategoriasService> service, qint64 id, Navigate go, QWidget *parent = nullptr);
};
