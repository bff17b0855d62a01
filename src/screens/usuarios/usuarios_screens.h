// The tenant's user accounts: the list "Usuarios" (fifteen a page), the
// detail "Detalle Usuario" and the forms "Crear Usuario" and "Editar
// Usuario" (name, sign-in name, e-mail, password, the linked employee and,
// editing, the roles). Every move between them replaces the location. The
// edit form saves a user's roles and employee link only after it read them.
#pragma once

#include "screens/usuarios/usuarios_state.h"
#include "ui/frames/latest_loader.h"
#include "ui/frames/module_screens.h"

#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class UsersService;

ModuleDescription usuariosModulo(std::shared_ptr<UsersService> service);

class UsuariosScreen : public ModuleList<UsersService, usuariosModulo> {
public:
    UsuariosScreen(std::shared_ptr<UsersService> service, const AuthService *session, Navigator navigator,
        const QVariant &extra = {}, QWidget *parent = nullptr);
};

class VerUsuarioScreen : public ModuleDetail<UsersService, usuariosModulo> {
    using ModuleDetail::ModuleDetail;
};

// The create form (no id) and the edit form (an id) of a user.
class UsuarioFormScreen : public QWidget {
    Q_OBJECT
public:
    UsuarioFormScreen(std::shared_ptr<UsersService> service, std::optional<qint64> id, Navigator navigator,
        QWidget *parent = nullptr);

    bool isEdit() const { return m_id.has_value(); }
    // The edit form read its user: only then may it be saved.
    bool isLoaded() const { return m_loaded; }
    LoadStateStack *stack() const { return m_stack; }
    FormView *form() const { return m_form; }
    QLineEdit *line(const QString &key) const;
    QComboBox *empleadoBox() const { return m_empleado; }
    bool empleadosLoading() const;
    QWidget *sinEmpleadosNotice() const { return m_sinEmpleados; }
    QWidget *rolesSelector() const { return m_roles; }
    // The chip of a role; none when the role is not offered.
    QToolButton *rolChip(qint64 id) const;
    QPushButton *volverButton() const { return m_volver; }
    // The values as "Guardar" would send them.
    usuarios::UsuarioForm values() const;

private:
    void build();
    void cargar();
    void cargarEmpleados();
    void showRoles(const QList<usuarios::RolOpcion> &roles);
    void showEmpleados(const QList<usuarios::EmpleadoOpcion> &empleados);
    void setEmpleadosLoading(bool loading);
    void guardar();

    std::shared_ptr<UsersService> m_service;
    std::optional<qint64> m_id;
    Navigator m_nav;
    LatestLoader m_loader;
    LatestLoader m_empleadosLoader;
    bool m_loaded = false;
    bool m_saved = false;
    // What the form held when last read or saved, and what it holds now.
    std::optional<usuarios::UsuarioForm> m_clean;
    std::optional<qint64> m_empleadoId;
    QString m_empleadoVinculado; // the linked employee's text, for its entry while not offered
    QList<qint64> m_rolesElegidos;
    int m_empleadosOfrecidos = 0;
    LoadStateStack *m_stack = nullptr;
    FormView *m_form = nullptr;
    QWidget *m_roles = nullptr;
    QWidget *m_rolesChips = nullptr;
    QStackedWidget *m_empleadoStack = nullptr;
    QComboBox *m_empleado = nullptr;
    QWidget *m_sinEmpleados = nullptr;
    QPushButton *m_volver = nullptr;
};

class CrearUsuarioScreen : public UsuarioFormScreen {
public:
    CrearUsuarioScreen(std::shared_ptr<UsersService> service, Navigator navigator, QWidget *parent = nullptr)
        : UsuarioFormScreen(std::move(service), std::nullopt, std::move(navigator), parent)
    {
    }
};

class EditarUsuarioScreen : public UsuarioFormScreen {
public:
    EditarUsuarioScreen(
        std::shared_ptr<UsersService> service, qint64 id, Navigator navigator, QWidget *parent = nullptr)
        : UsuarioFormScreen(std::move(service), id, std::move(navigator), parent)
    {
    }
};
