// The brand screens: the list, and the create and edit forms. There is no
// brand detail.
#pragma once

#include "screens/catalogo/catalogo_form_screen.h"
#include "screens/catalogo/catalogo_list_screen.h"

#include <memory>

class MarcasService;

class MarcasScreen : public CatalogoListScreen {
public:
    MarcasScreen(
        std::shared_ptr<MarcasService> service, const AuthService *session, Navigate go, QWidget *parent = nullptr);
};

class CrearMarcaScreen : public CatalogoFormScreen {
public:
    CrearMarcaScreen(std::shared_ptr<MarcasService> service, Navigate go, QWidget *parent = nullptr);
};

class EditarMarcaScreen : public CatalogoFormScreen {
public:
    EditarMarcaScreen(std::shared_ptr<MarcasService> service, qint64 id, Navigate go, QWidget *parent = nullptr);
};
