// The ingredient list ("/ingredientes"): the stock the backend keeps of each
// ingredient in each branch, a page at a time, filtered by branch, type and
// search text, as a table from 800 px and as cards below; from each row the
// detail, the movements, the edit and duplicate forms, the production of a
// composed ingredient and the transfer to another branch; and the export of
// the filtered list to a spreadsheet file.
#pragma once

#include "core/folders.h"
#include "data/json.h"
#include "screens/ingredientes/ingredientes_state.h"
#include "ui/navigator.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <memory>

class AuthService;
class IngredientesService;
class PagedListView;
class ProductosService;
class QComboBox;
class QPushButton;
class UrlOpener;

class IngredientesScreen : public QWidget {
    Q_OBJECT
public:
    struct Deps {
        std::shared_ptr<IngredientesService> ingredientes;
        std::shared_ptr<ProductosService> productos; // the branch list
        AuthService *session = nullptr;
        Navigator nav;
        std::shared_ptr<UrlOpener> opener; // opens an exported file
        Folders folders = Folders::system();
        std::function<QDate()> today = [] { return QDate::currentDate(); };
    };

    explicit IngredientesScreen(Deps deps, QWidget *parent = nullptr);

    PagedListView *list() const { return m_list; }
    QComboBox *sucursalBox() const { return m_sucursal; }
    QComboBox *tipoBox() const { return m_tipo; }
    QPushButton *agregarButton() const { return m_agregar; }
    QPushButton *exportarButton() const { return m_exportar; }
    const Json &sucursales() const { return m_sucursales; }
    QString sucursalFiltro() const { return m_filtroSucursal; }
    QString tipoFiltro() const { return m_filtroTipo; }
    ingredientes::Rights rights() const;
    // The row actions' own work, for the table, the cards and tests.
    void producir(const Json &row);
    void transferir(const Json &row);

private:
    void cargarSucursales(std::function<void()> then = {});
    void fillSucursales();
    void buildRowActions();
    bool holds(const QString &permission) const;

    Deps m_deps;
    QString m_filtroSucursal = QStringLiteral("all");
    QString m_filtroTipo = QStringLiteral("all");
    Json m_sucursales = Json::array();
    PagedListView *m_list;
    QComboBox *m_sucursal;
    QComboBox *m_tipo;
    QPushButton *m_agregar = nullptr;
    QPushButton *m_exportar;
};
