// The company's cash registers: the list "Cajas" (every branch's for an
// administrator, narrowed by branch; only his own for anyone else), the
// forms "Nueva Caja" and "Editar Caja" and the detail "Detalle de Caja".
// Every move between them replaces the location and every way back goes to
// the list.
#pragma once

#include "ui/frames/module_screens.h"

#include <memory>

class ApiClient;
class CajasService;
class EmpleadosService;
class QComboBox;
class SucursalesService;

// The services the register screens read from, on one client.
struct CajasServicios {
    explicit CajasServicios(std::shared_ptr<ApiClient> client);
    std::shared_ptr<CajasService> cajas;
    std::shared_ptr<SucursalesService> sucursales;
    std::shared_ptr<EmpleadosService> empleados;
};

ModuleDescription cajasModulo(std::shared_ptr<CajasServicios> services);

// The list: the frame's list with the branch filter and the user's scope.
class CajasScreen : public QWidget {
    Q_OBJECT
public:
    CajasScreen(std::shared_ptr<CajasServicios> services, const AuthService *session, Navigator navigator,
        const QVariant &extra = {}, QWidget *parent = nullptr);

    PagedListView *list() const { return m_list; }
    QAction *addAction() const { return m_add; }
    QComboBox *sucursalFilter() const { return m_sucursal; }
    bool started() const { return m_started; }

    // Whose registers the list asks for.
    struct Scope {
        bool isAdmin = false;
        QString sucursal = QStringLiteral("all");
        std::optional<QString> cajaAsignada;
    };

private:
    std::shared_ptr<CajasServicios> m_services;
    std::shared_ptr<Scope> m_scope;
    PagedListView *m_list = nullptr;
    QAction *m_add = nullptr;
    QComboBox *m_sucursal = nullptr;
    bool m_started = false;
};

class CrearCajaScreen : public ModuleCreate<CajasServicios, cajasModulo> {
    using ModuleCreate::ModuleCreate;
};
class EditarCajaScreen : public ModuleEdit<CajasServicios, cajasModulo> {
    using ModuleEdit::ModuleEdit;
};
class VerCajaScreen : public ModuleDetail<CajasServicios, cajasModulo> {
    using ModuleDetail::ModuleDetail;
};
