// The product side of both point-of-sale screens: the collapsible "Parámetros
// de venta" card (search, customer buttons, seller, combo, document type,
// table, category chips) above the product grid. The pane keeps only what is
// its own (the search, the selected category, whether the card is open);
// everything about the sale is read from and written to the SaleModel.
//
// A screen hands it the lists as they arrive (setProductos, setCategorias,
// setMesas, setVendedores), the combo cache's loading flag, and its window
// width on every crossing (setWindowWidth); it answers the three requests
// (customer search, quick customer, combo picker) and shows `toast` with
// ToastService. A tap on a card adds to the cart by itself, asking first
// when the product is already there.
#pragma once

#include "data/json.h"
#include "models/categoria.h"
#include "models/mesa_pos.h"
#include "models/producto.h"
#include "screens/ventas/pos/sale_model.h"

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

class CatalogoGrid;
class ImageLoader;
class QAbstractButton;
class QBoxLayout;
class QButtonGroup;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;
class QVBoxLayout;

struct CatalogoPaneConfig {
    SalePolicy::Screen screen = SalePolicy::Screen::Editor; // the order of the parameters and the document field
    bool puedeCrearClientes = false;
    std::shared_ptr<ImageLoader> images; // may be null: placeholders only
    QUrl backendOrigin; // photos come from here + "/imagenes/" + name
};

class CatalogoPane : public QWidget {
    Q_OBJECT
public:
    CatalogoPane(SaleModel *model, CatalogoPaneConfig config, QWidget *parent = nullptr);
    ~CatalogoPane() override;

    void setProductos(QList<Producto> productos);
    void setCategorias(QList<Categoria> categorias);
    void setMesas(QList<mesa_pos::Mesa> mesas);
    // The sellers: maps with "usuario_id", "nombre" and "apellido".
    void setVendedores(Json vendedores);
    void setCombosLoading(bool loading);
    // The window width that decides the grid columns and the wide/narrow parameter layout.
    void setWindowWidth(int width);

    // What the pane shows now, for the screens and the tests.
    const QList<Producto> &productos() const;
    QList<Producto> shownProducts() const;
    std::optional<qint64> selectedCategory() const { return m_categoria; }
    // "Todos" or a category id; a chip never unselects itself.
    void setCategory(std::optional<qint64> categoria);
    bool parametrosAbiertos() const;
    void setParametrosAbiertos(bool open);
    int columns() const;
    bool customerButtonsInRow() const;

    QToolButton *parametrosToggle() const { return m_toggle; }
    QLineEdit *searchField() const { return m_search; }
    QPushButton *buscarClienteButton() const { return m_buscar; }
    QPushButton *nuevoClienteButton() const { return m_nuevo; }
    QPushButton *comboButton() const { return m_combo; }
    QLabel *seleccionadoLabel() const { return m_seleccionado; }
    QComboBox *vendedorField() const { return m_vendedor; }
    QComboBox *tipoDocumentoField() const { return m_tipo; }
    QComboBox *mesaField() const { return m_mesa; }
    QScrollArea *chipsArea() const { return m_chipsArea; }
    QList<QAbstractButton *> chips() const;
    CatalogoGrid *grid() const { return m_grid; }
    // The controls in the order Tab visits them (the chips through the selected one).
    QList<QWidget *> tabStops() const;
    // "Buscar" (Ctrl+F): the card opens and the search takes the focus, its text selected.
    void focusSearch();

signals:
    // New controls were made (the chips): the page puts them in its Tab order.
    void tabStopsChanged();
    void buscarClienteRequested();
    void nuevoClienteRequested();
    void agregarComboRequested();
    void toast(const QString &text, bool error); // e.g. the stock refusal

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Down from the search into the cards, the arrows along the chips.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildParametros(QVBoxLayout *content);
    void fitParametros();
    void arrangeParametros();
    void arrangeCustomerButtons();
    void refilter();
    void rebuildChips();
    void refreshVendedores();
    void refreshMesas();
    void refreshSelection();
    void onTap(int productRow);
    // Only the selected chip is a Tab stop; the arrows reach the others.
    void refreshChipFocus();
    void moveAlongChips(int step);

    QPointer<SaleModel> m_model;
    CatalogoPaneConfig m_config;
    QList<Categoria> m_categorias;
    QList<mesa_pos::Mesa> m_mesas;
    Json m_vendedores = Json::array();
    std::optional<qint64> m_categoria;
    int m_windowWidth = 0;
    bool m_combosLoading = false;
    // Where Qt put the focus when "Agregar combo" lost it by being disabled
    // for the load; the button takes it back when enabled again unless the
    // focus has moved on since.
    QPointer<QWidget> m_comboFocusMovedTo;
    bool m_comboLostFocus = false;
    bool m_wide = false;

    QScrollArea *m_parametrosScroll = nullptr;
    QWidget *m_parametros = nullptr;
    QToolButton *m_toggle = nullptr;
    QLineEdit *m_search = nullptr;
    QWidget *m_customerBox = nullptr;
    QBoxLayout *m_customerLayout = nullptr;
    QPushButton *m_buscar = nullptr;
    QPushButton *m_nuevo = nullptr;
    QPushButton *m_combo = nullptr;
    QLabel *m_seleccionado = nullptr;
    QComboBox *m_vendedor = nullptr;
    QComboBox *m_tipo = nullptr;
    QComboBox *m_mesa = nullptr;
    QWidget *m_mesaBox = nullptr;
    QWidget *m_tipoBox = nullptr;
    QWidget *m_docRow = nullptr;
    QBoxLayout *m_docLayout = nullptr;
    QScrollArea *m_chipsArea = nullptr;
    QHBoxLayout *m_chipsLayout = nullptr;
    QButtonGroup *m_chipGroup = nullptr;
    QObject *m_chipsDrag = nullptr;
    QTimer *m_spinner = nullptr;
    int m_spinStep = 0;
    CatalogoGrid *m_grid = nullptr;
    LatestRequest m_tapQuestion; // only the latest question's answer adds
};
