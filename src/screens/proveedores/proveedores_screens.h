// The supplier screens: the list "Proveedores" (every match at once,
// searched on Enter, narrowed by category), the forms "Nuevo Proveedor" and
// "Editar Proveedor" (sent as multipart forms) and the detail "Detalle de
// Proveedor". Suppliers are never deleted from here. Every move replaces the
// location and every way back goes to the list.
#pragma once

#include "ui/frames/module_screens.h"

#include <memory>

class ProveedoresService;
class QComboBox;
class QLabel;
class WidthSwitch;

namespace proveedores {
// "Productos", "Servicios", "Logística", "Operativo".
const QStringList &categorias();
// A list reply as one page: each object read as a supplier (a text field of
// another type fails the whole reply), anything else left out.
Json pagina(const Json &body);
} // namespace proveedores

ModuleDescription proveedoresModulo(std::shared_ptr<ProveedoresService> service);

// The frame's list with the category filter.
class ProveedoresScreen : public ModuleListScreen {
    Q_OBJECT
public:
    ProveedoresScreen(std::shared_ptr<ProveedoresService> service, const AuthService *session, Navigator navigator,
        const QVariant &extra = {}, QWidget *parent = nullptr);
    QComboBox *categoriaFilter() const { return m_categoria; }
    // The line over the table: "N proveedores encontrados" and the category
    // shown ("Todas las categorías" for all); wide and with rows only.
    QWidget *heading() const { return m_heading; }
    QLabel *foundLabel() const { return m_encontrados; }
    QLabel *categoryShown() const { return m_filtroMostrado; }

private:
    QComboBox *m_categoria = nullptr;
    QWidget *m_heading = nullptr;
    QLabel *m_encontrados = nullptr;
    QLabel *m_filtroMostrado = nullptr;
    WidthSwitch *m_width = nullptr;
};
class CrearProveedorScreen : public ModuleCreate<ProveedoresService, proveedoresModulo> {
    using ModuleCreate::ModuleCreate;
};
class EditarProveedorScreen : public ModuleEdit<ProveedoresService, proveedoresModulo> {
    using ModuleEdit::ModuleEdit;
};
class VerProveedorScreen : public ModuleDetail<ProveedoresService, proveedoresModulo> {
    using ModuleDetail::ModuleDetail;
};
