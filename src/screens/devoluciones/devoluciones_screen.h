// The returns list: twenty to a page, searched on Enter, filtered by branch
// and state and put in either order of creation; a new return, a return's
// edit form and the annul dialog as far as the user's permissions allow.
#pragma once

#include "ui/navigator.h"

#include "screens/devoluciones/devoluciones_state.h"

#include <QWidget>

#include <memory>

class AuthService;
class DevolucionesService;
class PagedListView;
class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class VentaAccionDialog;

class DevolucionesScreen : public QWidget {
    Q_OBJECT
public:
    DevolucionesScreen(
        std::shared_ptr<DevolucionesService> service, AuthService *session, Navigator nav, QWidget *parent = nullptr);

    PagedListView *list() const { return m_list; }
    QLineEdit *searchField() const { return m_search; }
    QComboBox *sucursalBox() const { return m_sucursal; }
    QComboBox *estadoBox() const { return m_estado; }
    QComboBox *ordenBox() const { return m_orden; }
    QPushButton *nuevoButton() const { return m_nuevo; }
    QAction *refreshAction() const { return m_refresh; }
    const devoluciones::ListaState &state() const { return *m_state; }
    // Opens the annul dialog of a return (the row's cancel button).
    VentaAccionDialog *showAnularModal(qint64 id);

private:
    bool holds(const QString &permission) const;
    void cargarSucursales();
    void rebuildSucursales();
    // Hands the branch, state and order chosen to the list's request.
    void filtersToList();
    void load(int page);

    std::shared_ptr<DevolucionesService> m_service;
    AuthService *m_session;
    Navigator m_nav;
    std::shared_ptr<devoluciones::ListaState> m_state;
    Json m_sucursales = Json::array();
    PagedListView *m_list;
    QLineEdit *m_search;
    QComboBox *m_sucursal;
    QComboBox *m_estado;
    QComboBox *m_orden;
    QPushButton *m_nuevo;
    QAction *m_refresh;
};
