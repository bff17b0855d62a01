// The form that creates one ingredient ("/ingredientes/nuevo"), empty or
// filled as a copy of another ("?duplicar=<id>"): a simple ingredient with
// its initial stock and minimum in one branch, or a composed one with its
// components and, optionally, its batch size and minimum in one branch,
// sent as one multipart request.
#pragma once

#include "core/guarded_launch.h"
#include "data/json.h"
#include "screens/ingredientes/ingredientes_state.h"
#include "ui/navigator.h"

#include <QWidget>

#include <memory>
#include <optional>

class AppBar;
class ComponentesEditor;
class FormView;
class IngredientesService;
class ProductosService;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CrearIngredienteScreen : public QWidget {
    Q_OBJECT
public:
    CrearIngredienteScreen(std::shared_ptr<IngredientesService> ingredientes,
        std::shared_ptr<ProductosService> productos, std::optional<qint64> duplicar, Navigator nav,
        QWidget *parent = nullptr);

    AppBar *appBar() const { return m_bar; }
    FormView *form() const { return m_form; }
    QLineEdit *nombreField() const { return m_nombre; }
    QComboBox *unidadBox() const { return m_unidad; }
    QComboBox *tipoBox() const { return m_tipo; }
    QComboBox *sucursalStockBox() const { return m_sucStock; }
    QComboBox *sucursalComponentesBox() const { return m_sucComp; }
    QComboBox *sucursalLoteBox() const { return m_sucLote; }
    QLineEdit *existenciasField() const { return m_existencias; }
    QLineEdit *cantidadLoteField() const { return m_lote; }
    QLineEdit *stockMinimoField() const { return m_minimo; }
    ComponentesEditor *componentes() const { return m_componentes; }
    QPushButton *agregarComponenteButton() const { return m_agregarComponente; }
    QString tipo() const { return m_tipoActual; }
    bool isBusy() const { return m_loadingDuplicate; }
    // The values as they stand, as the save reads them.
    ingredientes::CrearValores values() const;
    void save();
    // Chooses a type as the type selector does.
    void setTipo(const QString &tipo);

private:
    void cargarUnidades();
    void cargarSucursales();
    void cargarDuplicado(qint64 id);
    void cargarSimples();
    void applyDuplicate(const Json &record);
    void showType();
    void syncBusy();
    QString snapshot() const;

    std::shared_ptr<IngredientesService> m_service;
    std::shared_ptr<ProductosService> m_productos;
    Navigator m_nav;
    Json m_unidades = Json::array();
    Json m_sucursales = Json::array();
    std::optional<QString> m_unidadId, m_sucursalStock, m_sucursalComp, m_sucursalLote;
    QString m_tipoActual = QStringLiteral("Simple");
    bool m_loadingDuplicate = false;
    QString m_clean;
    AppBar *m_bar;
    FormView *m_form;
    QLineEdit *m_nombre;
    QComboBox *m_unidad;
    QComboBox *m_tipo;
    QComboBox *m_sucStock;
    QLineEdit *m_existencias;
    QComboBox *m_sucComp;
    QPushButton *m_agregarComponente;
    ComponentesEditor *m_componentes;
    QComboBox *m_sucLote;
    QLineEdit *m_lote;
    QLineEdit *m_minimo;
    QLabel *m_minimoNote;
    LatestRequest m_simplesLatest;
};
