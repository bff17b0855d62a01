// The supplies module: the paged list with its search on each keystroke and
// the low-stock pill, and the create and edit forms over the category and
// unit catalogs. The pages are descriptions on the module frame; the forms
// differ only in their texts.
#pragma once

#include "ui/frames/module_screens.h"

#include <memory>

class ApiClient;
class CategoriasService;
class InsumosService;
class UnidadesService;

// The three services the supplies pages use, on one client.
struct InsumosServicios {
    explicit InsumosServicios(std::shared_ptr<ApiClient> client);
    std::shared_ptr<InsumosService> insumos;
    std::shared_ptr<CategoriasService> categorias;
    std::shared_ptr<UnidadesService> unidades;
};

ModuleDescription insumosModulo(std::shared_ptr<InsumosServicios> services);
ModuleDescription crearInsumoModulo(std::shared_ptr<InsumosServicios> services);
ModuleDescription editarInsumoModulo(std::shared_ptr<InsumosServicios> services);

class InsumosScreen : public ModuleList<InsumosServicios, insumosModulo> {
public:
    // The cards: a tile that tells a low stock, the last change under the
    // name, and the row's commands behind one menu button.
    InsumosScreen(std::shared_ptr<InsumosServicios> services, const AuthService *session, Navigator navigator,
        const QVariant &extra = {}, QWidget *parent = nullptr);
};
class CrearInsumoScreen : public ModuleCreate<InsumosServicios, crearInsumoModulo> {
    using ModuleCreate::ModuleCreate;
};
class EditarInsumoScreen : public ModuleEdit<InsumosServicios, editarInsumoModulo> {
    using ModuleEdit::ModuleEdit;
};
