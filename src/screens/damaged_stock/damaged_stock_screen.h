// The damaged stock in quarantine ("/damaged-stock", "Inventario Dañado"):
// the records page by page under a search and four filters, a record's
// detail, the edit of an open record's stage and notes, its deletion, and
// the ways to the intake form and to the resolution, after which the list
// is read again.
#pragma once

#include "models/damaged_stock.h"
#include "ui/navigator.h"

#include <QWidget>

#include <memory>

class AppBar;
class AuthService;
class DamagedStockService;
class PagedListView;
class QAction;
class QComboBox;
class QPushButton;

class DamagedStockScreen : public QWidget {
    Q_OBJECT
public:
    DamagedStockScreen(std::shared_ptr<DamagedStockService> service, const AuthService *session, Navigator nav,
        QWidget *parent = nullptr);

    AppBar *appBar() const { return m_bar; }
    PagedListView *list() const { return m_list; }
    QComboBox *sucursalBox() const { return m_sucursal; }
    QComboBox *tipoBox() const { return m_tipo; }
    QComboBox *etapaBox() const { return m_etapa; }
    QComboBox *resultadoBox() const { return m_resultado; }
    QPushButton *buscarButton() const { return m_buscar; }
    QAction *nuevoAction() const { return m_nuevo; }

    void mostrarDetalle(const DamagedStock &record);
    void editarItem(const DamagedStock &record);
    void eliminarItem(const DamagedStock &record);

signals:
    void branchesLoaded();
    void writeFinished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void cargarSucursales();
    void setFiltro(const QString &key, QComboBox *box);

    std::shared_ptr<DamagedStockService> m_service;
    Navigator m_nav;
    // Back from a pushed page: the page to load again (0: none).
    int m_reloadOnReturn = 0;
    bool m_deleting = false;
    AppBar *m_bar;
    PagedListView *m_list;
    QComboBox *m_sucursal;
    QComboBox *m_tipo;
    QComboBox *m_etapa;
    QComboBox *m_resultado;
    QPushButton *m_buscar;
    QAction *m_nuevo;
};
