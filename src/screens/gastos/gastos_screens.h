// The expense list "Gastos" (paged, searched on Enter, by branch: an
// administrator starts on his own) with each expense's proof, receipt,
// detail and edit form as the user's rights allow, and the detail "Detalle
// del Gasto" with its proof and the way to its edit form.
#pragma once

#include "ui/frames/module_screens.h"
#include "ui/navigator.h"

#include <QWidget>

#include <memory>

class ApiClient;
class AuthService;
class GastosService;
class PagedListView;
class QAction;
class PrintPlatform;
class QComboBox;
class QPushButton;

// What the expense screens read from and show with.
struct GastosServicios {
    std::shared_ptr<GastosService> gastos;
    std::shared_ptr<ApiClient> client; // fetches the stored proofs
    std::shared_ptr<PrintPlatform> platform;
};

class GastosScreen : public QWidget {
    Q_OBJECT
public:
    GastosScreen(GastosServicios services, const AuthService *session, Navigator nav, QWidget *parent = nullptr);

    PagedListView *list() const { return m_list; }
    QComboBox *sucursalBox() const { return m_sucursal; }
    QPushButton *nuevoButton() const { return m_nuevo; }
    // The branch the list asks for ("all" or a branch id).
    QString sucursal() const { return m_filtro; }

private:
    GastosServicios m_services;
    Navigator m_nav;
    QString m_filtro = QStringLiteral("all");
    PagedListView *m_list = nullptr;
    QComboBox *m_sucursal = nullptr;
    QPushButton *m_nuevo = nullptr;
};

// The detail's description: its heading, rows, proof and edit command.
ModuleDescription gastoDetalleModulo(const GastosServicios &services);

class VerGastoScreen : public ModuleDetailScreen {
    Q_OBJECT
public:
    VerGastoScreen(
        GastosServicios services, const AuthService *session, qint64 id, Navigator nav, QWidget *parent = nullptr);
    // "Editar": for a user who may edit expenses, once the expense was read.
    QAction *editarAction() const { return m_editar; }

private:
    QAction *m_editar = nullptr;
};
