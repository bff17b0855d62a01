// The purchase list "Compras": twenty to a page, searched on Enter, filtered
// by branch (an administrator starts on his own), state and order; each
// purchase's detail, receipt, proof and void as the user's rights allow, and
// the way to a new purchase.
#pragma once

#include "screens/common/document_list.h"
#include "ui/navigator.h"

#include <QWidget>

#include <memory>

class ApiClient;
class AuthService;
class ComprasService;
class PagedListView;
class PrintPlatform;
class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class VentaAccionDialog;

class ComprasScreen : public QWidget {
    Q_OBJECT
public:
    // `client` fetches the proofs (the service's own); `platform` saves and
    // prints them.
    ComprasScreen(std::shared_ptr<ComprasService> service, std::shared_ptr<ApiClient> client,
        const AuthService *session, Navigator nav, std::shared_ptr<PrintPlatform> platform = nullptr,
        QWidget *parent = nullptr);

    PagedListView *list() const { return m_list; }
    QLineEdit *searchField() const;
    QComboBox *sucursalBox() const { return m_sucursal; }
    QComboBox *estadoBox() const { return m_estado; }
    QComboBox *ordenBox() const { return m_orden; }
    QPushButton *nuevoButton() const { return m_nuevo; }
    const document_list::ListaState &filters() const { return *m_filters; }
    VentaAccionDialog *showAnularModal(qint64 id, const QString &proveedor);

private:
    void filtersToList();
    void load(int page);
    void rebuildSucursales();

    std::shared_ptr<ComprasService> m_service;
    std::shared_ptr<ApiClient> m_client;
    std::shared_ptr<PrintPlatform> m_platform;
    Navigator m_nav;
    std::shared_ptr<document_list::ListaState> m_filters;
    Json m_sucursales = Json::array();
    PagedListView *m_list = nullptr;
    QComboBox *m_sucursal = nullptr;
    QComboBox *m_estado = nullptr;
    QComboBox *m_orden = nullptr;
    QPushButton *m_nuevo = nullptr;
};
