// The intake of damaged stock ("/damaged-stock/crear"): the item type and
// the branch, the item found by a search over that branch from two
// characters on, the quantity (no more than the item's stock), the stage
// and notes. One request per press; a refusal keeps the form as it was.
#pragma once

#include "screens/damaged_stock/damaged_stock_state.h"
#include "ui/navigator.h"

#include <QWidget>

#include <memory>

class AppBar;
class DamagedStockService;
class FormView;
class LatestLoader;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QVBoxLayout;
class QStackedWidget;

class CrearDamagedStockScreen : public QWidget {
    Q_OBJECT
public:
    CrearDamagedStockScreen(std::shared_ptr<DamagedStockService> service, Navigator nav, QWidget *parent = nullptr);

    AppBar *appBar() const { return m_bar; }
    FormView *form() const { return m_form; }
    QComboBox *tipoBox() const { return m_tipo; }
    QComboBox *sucursalBox() const { return m_sucursal; }
    QLineEdit *searchField() const { return m_search; }
    QListWidget *results() const { return m_results; }
    QFrame *selectedCard() const { return m_card; }
    QLineEdit *cantidadField() const { return m_cantidad; }
    QComboBox *etapaBox() const { return m_etapa; }
    QPlainTextEdit *notasField() const { return m_notas; }
    const damaged::Ingreso &ingreso() const { return m_ingreso; }

    void seleccionar(int index);
    void quitarSeleccion();
    void guardar();

signals:
    void branchesLoaded();
    void searched();
    void saveFinished();

private:
    void buscar(const QString &text);
    void limpiarBusqueda();
    void showSelection();
    void showResults();
    void readFields();

    std::shared_ptr<DamagedStockService> m_service;
    Navigator m_nav;
    damaged::Ingreso m_ingreso;
    Json m_items = Json::array();
    LatestLoader *m_searchLoader;
    AppBar *m_bar;
    QStackedWidget *m_body;
    FormView *m_form;
    QComboBox *m_tipo;
    QComboBox *m_sucursal;
    QWidget *m_searchBox;
    QLabel *m_searchLabel;
    QLineEdit *m_search;
    QListWidget *m_results;
    QWidget *m_slot;
    QVBoxLayout *m_slotLayout;
    QFrame *m_card;
    QLabel *m_cardName;
    QLabel *m_cardStock;
    QLabel *m_cardProveedor;
    QLineEdit *m_cantidad;
    QComboBox *m_etapa;
    QPlainTextEdit *m_notas;
};
