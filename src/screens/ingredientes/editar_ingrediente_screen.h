// The edit form of one ingredient ("/ingredientes/editar/<id>"): its name,
// unit, type and components, saved together; under it the stock in every
// branch, and the minimum and the batch size of one branch, each saved on
// its own. Nothing can be saved before the ingredient was read.
#pragma once

#include "core/guarded_launch.h"
#include "data/json.h"
#include "screens/ingredientes/ingredientes_state.h"
#include "ui/navigator.h"
#include "ui/resend_guard.h"

#include <QWidget>

#include <memory>
#include <optional>

class AppBar;
class ComponentesEditor;
class FormView;
class IngredientesService;
class LoadStateStack;
class ProductosService;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// Apart from the widgets, the state falls into what was last read (m_unidades, m_sucursales,
// m_stocks), what is chosen now (the ids, the filter and the type) and whether saving is allowed
// (m_busy, m_loaded).
class EditarIngredienteScreen : public QWidget {
    Q_OBJECT
public:
    EditarIngredienteScreen(std::shared_ptr<IngredientesService> ingredientes,
        std::shared_ptr<ProductosService> productos, qint64 id, Navigator nav, QWidget *parent = nullptr);

    AppBar *appBar() const { return m_bar; }
    LoadStateStack *stack() const { return m_stack; }
    FormView *form() const { return m_form; }
    QLineEdit *nombreField() const { return m_nombre; }
    QComboBox *unidadBox() const { return m_unidad; }
    QComboBox *tipoBox() const { return m_tipo; }
    QComboBox *sucursalComponentesBox() const { return m_sucComp; }
    ComponentesEditor *componentes() const { return m_componentes; }
    QPushButton *agregarComponenteButton() const { return m_agregarComponente; }
    QComboBox *filtroStocksBox() const { return m_filtro; }
    // The lines inside are deleted and rebuilt on each load, type change and filter choice, so a
    // pointer to one of them must not be kept.
    QWidget *stocksList() const { return m_stocksBox; }
    QComboBox *sucursalLoteBox() const { return m_sucLote; }
    QLineEdit *cantidadLoteField() const { return m_lote; }
    QPushButton *guardarLoteButton() const { return m_guardarLote; }
    QComboBox *sucursalMinimoBox() const { return m_sucMin; }
    QLineEdit *stockMinimoField() const { return m_minimo; }
    QPushButton *guardarMinimoButton() const { return m_guardarMinimo; }
    QString tipo() const { return m_tipoActual; }
    // True from construction until the first load ends, then again during each save or reload.
    bool isBusy() const { return m_busy; }
    bool loaded() const { return m_loaded; }
    // The stock lines shown now ("Sin stocks" alone when there are none).
    QStringList stockLines() const;

    // Returns before the request is over; the result is told later in a toast. While busy or
    // before the first load it returns without a message.
    void save();
    void guardarCantidadLote();
    void guardarStockMinimo();
    // Also what the type combo calls; "Compuesto" may start a read of the simple ingredients.
    void setTipo(const QString &tipo);

private:
    void loadAll();
    void apply(const Json &unidades, const Json &sucursales, const Json &record);
    void cargarSimples();
    void showType();
    void fillStocks();
    void setBusy(bool busy);
    void saveBranch(bool lote);

    std::shared_ptr<IngredientesService> m_service;
    std::shared_ptr<ProductosService> m_productos;
    qint64 m_id;
    Navigator m_nav;
    Json m_unidades = Json::array();
    Json m_sucursales = Json::array();
    // The figures as last read. Typing in the batch or minimum field does not change them; a
    // reload does.
    Json m_stocks = Json::array();
    // Ids are kept as text, as the combos hold them, and nullopt means none chosen. Unit, batch
    // and minimum ids are parsed to numbers at save time.
    std::optional<QString> m_unidadId, m_sucursalComp, m_sucursalLote, m_sucursalMin;
    QString m_filtroStocks;
    QString m_tipoActual = QStringLiteral("Simple");
    // Starts true because the constructor goes straight into the first load.
    bool m_busy = true;
    // Never goes back to false, so a later failed reload does not take the form away.
    bool m_loaded = false;
    LatestRequest m_simplesLatest;
    // One guard for both branch saves: an unknown outcome of the batch size also makes the next
    // save of the minimum ask first.
    ResendGuard m_branchResend;
    // The widget pointers from here on are set once in the constructor and belong to Qt's parent
    // tree.
    AppBar *m_bar;
    LoadStateStack *m_stack;
    FormView *m_form;
    QLineEdit *m_nombre;
    QComboBox *m_unidad;
    QComboBox *m_tipo;
    QComboBox *m_sucComp;
    QPushButton *m_agregarComponente;
    ComponentesEditor *m_componentes;
    QComboBox *m_filtro;
    QWidget *m_stocksBox;
    QVBoxLayout *m_stocksColumn;
    QWidget *m_loteBox;
    QLabel *m_simpleNote;
    QComboBox *m_sucLote;
    QLineEdit *m_lote;
    QPushButton *m_guardarLote;
    QComboBox *m_sucMin;
    QLineEdit *m_minimo;
    QPushButton *m_guardarMinimo;
};
