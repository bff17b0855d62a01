// The roles and the permissions they hold: the list "Roles" and the
// catalogue "Permisos" (each read whole and searched on screen), the forms
// "Crear Rol" and "Editar Rol" (the edit form chooses the role's permissions
// from the catalogue) and a read-only role view. The forms and the view open
// over the list, which reads the roles again after a form closes.
#pragma once

#include "screens/roles/roles_state.h"
#include "ui/frames/latest_loader.h"
#include "ui/navigator.h"

#include <QWidget>

#include <memory>
#include <optional>

class AuthService;
class DetailCard;
class FormView;
class LoadStateStack;
class PagedListView;
class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class RolesPermisosService;

class RolesScreen : public QWidget {
    Q_OBJECT
public:
    RolesScreen(std::shared_ptr<RolesPermisosService> service, const AuthService *session, Navigator navigator,
        QWidget *parent = nullptr);

    PagedListView *list() const { return m_list; }
    QLineEdit *searchField() const { return m_search; }
    // "Agregar Rol" (Ctrl+N), hidden without "roles.crear".
    QAction *addAction() const { return m_add; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void openOver(const QString &location, bool reloadAfter);

    Navigator m_nav;
    PagedListView *m_list = nullptr;
    QLineEdit *m_search = nullptr;
    QAction *m_add = nullptr;
    bool m_reloadWhenBack = false;
    bool m_left = false;
};

class PermisosScreen : public QWidget {
    Q_OBJECT
public:
    explicit PermisosScreen(std::shared_ptr<RolesPermisosService> service, QWidget *parent = nullptr);

    PagedListView *list() const { return m_list; }
    QLineEdit *searchField() const { return m_search; }

private:
    PagedListView *m_list = nullptr;
    QLineEdit *m_search = nullptr;
};

// The create form (no id) and the edit form (an id) of a role.
class RolFormScreen : public QWidget {
    Q_OBJECT
public:
    RolFormScreen(std::shared_ptr<RolesPermisosService> service, std::optional<qint64> id, Navigator navigator,
        QWidget *parent = nullptr);

    bool isEdit() const { return m_id.has_value(); }
    // The edit form read the role and the catalogue: only then may it be saved.
    bool isLoaded() const { return m_loaded; }
    LoadStateStack *stack() const { return m_stack; }
    FormView *form() const { return m_form; }
    QLineEdit *nombre() const { return m_nombre; }
    QPlainTextEdit *descripcion() const { return m_descripcion; }
    QLineEdit *searchField() const { return m_search; }
    QLabel *countLabel() const { return m_count; }
    QListWidget *checklist() const { return m_checklist; }
    // Ticks or unticks the row of a permission (as a click on its box does).
    void setChecked(qint64 permisoId, bool on);
    const roles::Seleccion &seleccion() const { return m_seleccion; }
    // The name and description fields stand side by side.
    bool sideBySide() const;

private:
    void build();
    void cargar();
    void mostrarCatalogo();
    void guardar();
    void setSaving(bool saving);

    std::shared_ptr<RolesPermisosService> m_service;
    std::optional<qint64> m_id;
    Navigator m_nav;
    LatestLoader m_loader;
    bool m_loaded = false;
    bool m_saved = false;
    QList<roles_permisos::Permiso> m_catalogo;
    roles::Seleccion m_seleccion;
    QList<qint64> m_cleanSeleccion;
    LoadStateStack *m_stack = nullptr;
    FormView *m_form = nullptr;
    QWidget *m_fields = nullptr;
    QLineEdit *m_nombre = nullptr;
    QPlainTextEdit *m_descripcion = nullptr;
    QLineEdit *m_search = nullptr;
    QLabel *m_count = nullptr;
    QListWidget *m_checklist = nullptr;
    QPushButton *m_cancelar = nullptr;
};

class CrearRolScreen : public RolFormScreen {
public:
    CrearRolScreen(std::shared_ptr<RolesPermisosService> service, Navigator navigator, QWidget *parent = nullptr)
        : RolFormScreen(std::move(service), std::nullopt, std::move(navigator), parent)
    {
    }
};

class EditarRolScreen : public RolFormScreen {
public:
    EditarRolScreen(
        std::shared_ptr<RolesPermisosService> service, qint64 id, Navigator navigator, QWidget *parent = nullptr)
        : RolFormScreen(std::move(service), id, std::move(navigator), parent)
    {
    }
};

// One role read-only: its name and description, the permissions it holds
// and the users who hold it.
class VerRolScreen : public QWidget {
    Q_OBJECT
public:
    VerRolScreen(std::shared_ptr<RolesPermisosService> service, qint64 id, QWidget *parent = nullptr);

    LoadStateStack *stack() const { return m_stack; }
    DetailCard *card() const { return m_card; }

private:
    void cargar();

    std::shared_ptr<RolesPermisosService> m_service;
    qint64 m_id;
    LatestLoader m_loader;
    LoadStateStack *m_stack = nullptr;
    DetailCard *m_card = nullptr;
};
