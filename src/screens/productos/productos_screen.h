// The product list ("/productos") and the global lookup across branches
// ("/productos/consulta-global"): filters restored from the link, the branch
// a user is held to, pages of products as a table or cards, the row actions
// a user may take on each product, and the export and profit projection of
// the filtered list.
#pragma once

#include "data/json.h"
#include "screens/productos/productos_state.h"
#include "ui/navigator.h"

#include <QUrlQuery>
#include <QWidget>

#include <memory>

class AuthService;
class EmpresaService;
class PagedListView;
class ProductosService;
class QAction;
class QComboBox;
class QPushButton;
class UrlOpener;

class ProductosScreen : public QWidget {
    Q_OBJECT
public:
    struct Deps {
        std::shared_ptr<ProductosService> productos;
        std::shared_ptr<EmpresaService> empresa; // on the same client
        AuthService *session = nullptr;
        Navigator nav;
        std::shared_ptr<UrlOpener> opener; // opens an exported file
    };

    ProductosScreen(Deps deps, bool global, const QUrlQuery &link = {}, QWidget *parent = nullptr);

    PagedListView *list() const { return m_list; }
    QComboBox *sucursalBox() const { return m_sucursal; }
    QComboBox *categoriaBox() const { return m_categoria; }
    QComboBox *marcaBox() const { return m_marca; }
    QComboBox *ordenBox() const { return m_orden; }
    QComboBox *vistaBox() const { return m_vista; }
    QPushButton *consultaGlobalButton() const { return m_consultaGlobal; }
    QPushButton *agregarButton() const { return m_agregar; }
    QPushButton *gananciaButton() const { return m_ganancia; }
    QPushButton *exportarButton() const { return m_exportar; }
    const productos::Filtros &filtros() const { return m_filtros; }
    bool restaurante() const { return m_restaurante; }
    bool lookupsLoaded() const { return m_lookupsLoaded; }
    const Json &sucursales() const { return m_sucursales; }
    // Where the product detail link of a row leads.
    QString verUri(qint64 id) const;
    productos::Rights rights() const;

private:
    void loadLookups();
    void fillChoices(QComboBox *box, const QString &allText, const Json &records, const QString &current);
    void setFiltro(const QString &key, const QString &value);
    void buildRowActions();
    void eliminar(const Json &product);
    void transferir(const Json &product);
    void producir(const Json &product);
    void reload();
    bool holds(const QString &permission) const;

    Deps m_deps;
    bool m_global;
    productos::Viewer m_viewer;
    productos::Link m_link;
    productos::Filtros m_filtros;
    bool m_restaurante = false;
    bool m_lookupsLoaded = false;
    bool m_deleting = false;
    Json m_sucursales = Json::array();
    PagedListView *m_list;
    QComboBox *m_sucursal = nullptr;
    QComboBox *m_categoria;
    QComboBox *m_marca;
    QComboBox *m_orden;
    QComboBox *m_vista;
    QPushButton *m_consultaGlobal = nullptr;
    QPushButton *m_agregar = nullptr;
    QPushButton *m_ganancia;
    QPushButton *m_exportar;
};
