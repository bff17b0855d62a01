// "Flujo de Caja": the flows of the registers a page at a time, scoped by the
// user's role (an administrator sees every register's and filters them by
// branch; anyone else sees only his register's), with "Abrir Caja" while no
// flow of that scope is open, and for each flow its tickets, its count, its
// closing and the correction of its balances.
#pragma once

#include "screens/flujo_caja/flujo_caja_state.h"
#include "ui/navigator.h"

#include <QWidget>

#include <memory>

class AuthService;
class CajasService;
class FlujoCajaService;
class PagedListView;
class QAction;
class QComboBox;

class FlujoCajaScreen : public QWidget {
    Q_OBJECT
public:
    FlujoCajaScreen(std::shared_ptr<FlujoCajaService> flujoCajaService, std::shared_ptr<CajasService> cajasService,
        const AuthService *authService, Navigator navigator, QWidget *parent = nullptr);

    PagedListView *list() const { return m_list; }
    QAction *abrirAction() const { return m_abrir; }
    QComboBox *sucursalFilter() const { return m_sucursal; }
    QComboBox *estadoFilter() const { return m_estado; }
    const flujo_caja::Scope &scope() const { return *m_scope; }
    bool started() const { return m_started; }

    // The edit dialog for one flow (with "cajas.flujo.editar").
    void editarFlujo(const Json &flujo);

signals:
    // The first page was asked for (after the branches or the register).
    void startedLoading();

public:
    // What the latest load's open-flow check found (shared with the loads).
    struct Shared;

private:
    void start();
    void ticket(const Json &flujo, bool cierre);

    std::shared_ptr<FlujoCajaService> m_flujos;
    std::shared_ptr<CajasService> m_cajas;
    const AuthService *m_auth;
    Navigator m_nav;
    std::shared_ptr<flujo_caja::Scope> m_scope;
    std::shared_ptr<Shared> m_shared;
    PagedListView *m_list = nullptr;
    QAction *m_abrir = nullptr;
    QComboBox *m_sucursal = nullptr;
    QComboBox *m_estado = nullptr;
    bool m_started = false;
};
