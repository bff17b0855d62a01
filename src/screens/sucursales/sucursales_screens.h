// The company's branches: the list "Sucursales" (one page at a time, a
// search that narrows the page on screen, the page size, each branch's
// fiscal authorisation in a dialog), the forms "Crear Sucursal" and "Editar
// Sucursal" and the detail "Detalle de Sucursal". Every move between them
// replaces the location and every way back goes to the list.
#pragma once

#include "ui/frames/latest_loader.h"
#include "ui/frames/module_screens.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QToolButton;
class QGridLayout;
class SucursalesService;

ModuleDescription sucursalesModulo(std::shared_ptr<SucursalesService> service);

class SucursalesScreen : public QWidget {
    Q_OBJECT
public:
    SucursalesScreen(std::shared_ptr<SucursalesService> service, const AuthService *session, Navigator navigator,
        const QVariant &extra = {}, QWidget *parent = nullptr);

    PagedListView *list() const { return m_list; }
    QLineEdit *searchField() const { return m_search; }
    QComboBox *pageSizeMenu() const { return m_pageSize; }
    // "Agregar", hidden without "sucursales.crear".
    QAction *addAction() const { return m_add; }
    // The model column of "CAI".
    static constexpr int caiColumn = 5;
    // Opens the CAI dialog of a row of the page shown (a click on its "CAI" cell).
    void verCai(int row);

    // The branches asked for per page.
    struct Scope {
        int perPage = 10;
    };

private:
    std::shared_ptr<Scope> m_scope;
    PagedListView *m_list = nullptr;
    QLineEdit *m_search = nullptr;
    QComboBox *m_pageSize = nullptr;
    QAction *m_add = nullptr;
};

class CrearSucursalScreen : public ModuleCreate<SucursalesService, sucursalesModulo> {
    using ModuleCreate::ModuleCreate;
};
class EditarSucursalScreen : public ModuleEdit<SucursalesService, sucursalesModulo> {
    using ModuleEdit::ModuleEdit;
};

// One branch, read-only, in tiles: its id, name, address, telephone, e-mail
// and a summary of its authorisation, whose whole data opens in a dialog.
class VerSucursalScreen : public QWidget {
    Q_OBJECT
public:
    VerSucursalScreen(std::shared_ptr<SucursalesService> service, const AuthService *session, qint64 id,
        Navigator navigator, QWidget *parent = nullptr);

    AppBar *appBar() const { return m_bar; }
    // "Editar", only for a user who holds "sucursales.editar".
    QAction *editAction() const { return m_edit; }
    bool isLoading() const;
    // The text of a tile ("ID", "Nombre", "Dirección", "Teléfono", "Email", "CAI").
    QString tileText(const QString &label) const;
    // "Ver CAI" on the CAI tile; none while the branch has no authorisation to show.
    QToolButton *verCaiButton() const { return m_verCai; }
    // Two tiles a row (true) or one column.
    bool twoColumns() const { return m_twoColumns; }

private:
    void cargar();
    void mostrar();
    void relayout();

    std::shared_ptr<SucursalesService> m_service;
    qint64 m_id;
    Navigator m_nav;
    LatestLoader m_loader;
    Json m_record = Json::object();
    AppBar *m_bar = nullptr;
    QAction *m_edit = nullptr;
    LoadStateStack *m_stack = nullptr;
    QWidget *m_body = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<QWidget *> m_tiles;
    QToolButton *m_verCai = nullptr;
    bool m_twoColumns = false;
};
