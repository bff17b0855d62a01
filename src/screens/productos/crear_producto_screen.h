// The form that creates one product ("/productos/nuevo"), empty or filled
// as a copy of a stored product ("?duplicar=<id>"): every product type with
// its prices, tax, unit and initial stock in one branch, the online
// catalogue's settings, the attributes, the recipe of a composed product
// and the photo, sent as one multipart request per "Guardar".
#pragma once

#include "core/file_picker.h"
#include "core/guarded_launch.h"
#include "screens/productos/producto_form_parts.h"
#include "screens/productos/producto_form_state.h"
#include "ui/navigator.h"

#include <QWidget>

#include <memory>
#include <optional>

class AppBar;
class EmpresaService;
class FormView;
class LoadStateStack;
class NetworkImage;
class ProductoAtributosEditor;
class ProductosService;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class RecetaRowsEditor;

class CrearProductoScreen : public QWidget {
    Q_OBJECT
public:
    CrearProductoScreen(std::shared_ptr<ProductosService> service, std::shared_ptr<EmpresaService> empresa,
        std::shared_ptr<FilePicker> picker, std::optional<qint64> duplicar, Navigator nav, QWidget *parent = nullptr);

    AppBar *appBar() const { return m_bar; }
    FormView *form() const { return m_form; }
    LoadStateStack *stack() const { return m_stack; }
    const producto_form::ProductoFormState &state() const { return m_state; }
    // The values as the save reads them.
    producto_form::ProductoCampos campos() const;
    bool isBusy() const { return m_loadingDuplicate; }

    QLineEdit *nombreField() const { return m_nombre; }
    QPlainTextEdit *descripcionField() const { return m_descripcion; }
    QLineEdit *codigoField() const { return m_codigo; }
    QComboBox *sucursalBox() const { return m_sucursal; }
    QComboBox *tipoBox() const { return m_tipo; }
    QComboBox *categoriaBox() const { return m_categoria; }
    QComboBox *marcaBox() const { return m_marca; }
    QComboBox *proveedorBox() const { return m_proveedor; }
    QComboBox *impuestoBox() const { return m_impuesto; }
    QComboBox *unidadBox() const { return m_unidad; }
    QLineEdit *precioCompraField() const { return m_precioCompra; }
    QLineEdit *precioField() const { return m_precio; }
    QLineEdit *mayoristaField() const { return m_mayorista; }
    QLineEdit *existenciasField() const { return m_existencias; }
    QLineEdit *comisionField() const { return m_comision; }
    QCheckBox *sinLimiteBox() const { return m_sinLimite; }
    QCheckBox *acumulaBox() const { return m_acumula; }
    QCheckBox *producibleBox() const { return m_producible; }
    QToolButton *catalogoToggle() const { return m_catalogoToggle; }
    QCheckBox *publicarBox() const { return m_publicar; }
    QCheckBox *mostrarPrecioBox() const { return m_mostrarPrecio; }
    QCheckBox *mostrarStockBox() const { return m_mostrarStock; }
    QCheckBox *destacadoBox() const { return m_destacado; }
    QLineEdit *slugField() const { return m_slug; }
    QPlainTextEdit *descripcionCatalogoField() const { return m_descripcionCatalogo; }
    QLineEdit *precioCatalogoField() const { return m_precioCatalogo; }
    QPushButton *fotoButton() const { return m_fotoButton; }
    QLabel *fotoNombre() const { return m_fotoNombre; }
    NetworkImage *preview() const { return m_preview; }
    ProductoAtributosEditor *atributos() const { return m_atributos; }
    RecetaRowsEditor *receta() const { return m_receta; }
    QPushButton *agregarIngredienteButton() const { return m_agregarIngrediente; }
    QPushButton *volverButton() const { return m_volver; }

    void save();
    // Chooses as the dropdowns do.
    void setTipo(const QString &tipo);
    void chooseSucursal(const std::optional<QString> &id);
    void chooseCategoria(const std::optional<QString> &id);

private:
    void buildForm();
    void cargarForaneas();
    void cargarDuplicado();
    void applyDuplicate(producto_form::ProductoGuardado stored);
    void cargarIngredientes(qint64 sucursal);
    void cargarAtributos();
    // Draws again what follows the state: the choices, the rows, the type's fields.
    void redraw();
    void showType();
    void showFoto();
    void syncBusy();
    void setCatalogoOpen(bool open);
    QString snapshot() const;

    std::shared_ptr<ProductosService> m_service;
    std::shared_ptr<EmpresaService> m_empresa;
    std::shared_ptr<FilePicker> m_picker;
    std::optional<qint64> m_duplicar;
    Navigator m_nav;
    producto_form::ProductoFormState m_state;
    QString m_tipoActual = QStringLiteral("Estandar");
    std::optional<producto_form::FotoElegida> m_foto;
    bool m_loadingDuplicate = false;
    bool m_duplicateFailed = false;
    QString m_clean;
    LatestRequest m_sucursalLatest;
    LatestRequest m_categoriaLatest;
    LatestRequest m_duplicadoLatest;

    AppBar *m_bar;
    LoadStateStack *m_stack;
    FormView *m_form;
    QLineEdit *m_nombre;
    QPlainTextEdit *m_descripcion;
    QToolButton *m_catalogoToggle;
    QCheckBox *m_publicar;
    QLineEdit *m_slug;
    QPlainTextEdit *m_descripcionCatalogo;
    QLineEdit *m_precioCatalogo;
    QCheckBox *m_mostrarPrecio;
    QCheckBox *m_mostrarStock;
    QCheckBox *m_destacado;
    QComboBox *m_sucursal;
    QLineEdit *m_codigo;
    QComboBox *m_tipo;
    QComboBox *m_categoria;
    QComboBox *m_marca;
    QComboBox *m_proveedor;
    ProductoAtributosEditor *m_atributos;
    QLineEdit *m_precioCompra;
    QLineEdit *m_precio;
    QLineEdit *m_mayorista;
    QComboBox *m_impuesto;
    QComboBox *m_unidad;
    QLineEdit *m_existencias;
    QCheckBox *m_sinLimite;
    QCheckBox *m_acumula;
    QCheckBox *m_producible;
    QLabel *m_producibleNote;
    QLineEdit *m_comision;
    QPushButton *m_fotoButton;
    QLabel *m_fotoNombre;
    NetworkImage *m_preview;
    RecetaRowsEditor *m_receta;
    QPushButton *m_agregarIngrediente;
    QPushButton *m_volver;
};
