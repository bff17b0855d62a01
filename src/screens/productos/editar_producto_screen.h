// The form that changes a stored product ("/productos/editar/<id>"): it
// reads the lookups, the product and the company one after the other, shows
// the product's branch and its stock there read-only (they change only from
// the product's movements), and sends the whole product as one multipart
// update per "Actualizar". The online catalogue's settings live in a dialog
// opened from a summary card; its pictures are uploaded and deleted at once,
// one request each.
#pragma once

#include "core/file_picker.h"
#include "core/guarded_launch.h"
#include "screens/productos/producto_catalogo_dialog.h"
#include "screens/productos/producto_form_state.h"
#include "ui/navigator.h"

#include <QPointer>
#include <QStringList>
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
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class RecetaRowsEditor;
class FlowLayout;

namespace editar_producto {
struct Cargado;
}

class EditarProductoScreen : public QWidget {
    Q_OBJECT
public:
    EditarProductoScreen(std::shared_ptr<ProductosService> service, std::shared_ptr<EmpresaService> empresa,
        std::shared_ptr<FilePicker> picker, qint64 id, Navigator nav, QWidget *parent = nullptr);

    AppBar *appBar() const { return m_bar; }
    FormView *form() const { return m_form; }
    LoadStateStack *stack() const { return m_stack; }
    const producto_form::ProductoFormState &state() const { return m_state; }
    producto_form::ProductoCampos campos() const;
    const CatalogoImagenes &imagenes() const { return m_imagenes; }
    bool isLoaded() const { return m_loaded; }

    QLineEdit *nombreField() const { return m_nombre; }
    QPlainTextEdit *descripcionField() const { return m_descripcion; }
    QToolButton *nuevaLineaButton() const { return m_nuevaLinea; }
    QToolButton *vinetaButton() const { return m_vineta; }
    QToolButton *vinetaLineaButton() const { return m_vinetaLinea; }
    QLabel *catalogoTitle() const { return m_catalogoTitle; }
    QLabel *catalogoCount() const { return m_catalogoCount; }
    QPushButton *configurarButton() const { return m_configurar; }
    QFrame *stocksCard() const { return m_stocksCard; }
    QStringList stockChips() const;
    QLineEdit *sucursalField() const { return m_sucursal; }
    QLineEdit *codigoField() const { return m_codigo; }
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
    QPushButton *fotoButton() const { return m_fotoButton; }
    QLabel *fotoNombre() const { return m_fotoNombre; }
    NetworkImage *preview() const { return m_preview; }
    ProductoAtributosEditor *atributos() const { return m_atributos; }
    RecetaRowsEditor *receta() const { return m_receta; }
    QPushButton *agregarIngredienteButton() const { return m_agregarIngrediente; }
    QPushButton *volverButton() const { return m_volver; }
    // The catalogue dialog while it is open.
    ProductoCatalogoDialog *catalogoDialog() const { return m_dialog; }

    void save();
    void setTipo(const QString &tipo);
    void chooseCategoria(const std::optional<QString> &id);
    void abrirCatalogo();
    // The description toolbar's insertion: over the selection, or at the end
    // while the field never had the focus.
    void insertarEnDescripcion(const QString &text);
    // The catalogue pictures: one upload from a source, one deletion after
    // the question.
    void subirImagenCatalogo(PickSource source);
    void eliminarImagenCatalogo(qint64 id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    QWidget *buildDescripcion();
    QWidget *buildCatalogoResumen();
    void cargar();
    void apply(editar_producto::Cargado cargado);
    void cargarAtributos();
    void redraw();
    void showType();
    void showFoto();
    void showCatalogo();
    void showStocks();
    void refreshDialog();
    QString snapshot() const;

    std::shared_ptr<ProductosService> m_service;
    std::shared_ptr<EmpresaService> m_empresa;
    std::shared_ptr<FilePicker> m_picker;
    qint64 m_id;
    Navigator m_nav;
    QString m_baseUrl;
    producto_form::ProductoFormState m_state;
    QString m_tipoActual = QStringLiteral("Estandar");
    CatalogoValores m_catalogo;
    CatalogoImagenes m_imagenes;
    Json m_stocks = Json::array();
    QString m_fotoGuardada;
    std::optional<producto_form::FotoElegida> m_foto;
    bool m_loaded = false;
    bool m_descripcionTocada = false;
    bool m_preguntando = false;
    QString m_clean;
    LatestRequest m_cargaLatest;
    LatestRequest m_categoriaLatest;
    QPointer<ProductoCatalogoDialog> m_dialog;

    AppBar *m_bar;
    LoadStateStack *m_stack;
    FormView *m_form;
    QLineEdit *m_nombre;
    QToolButton *m_nuevaLinea;
    QToolButton *m_vineta;
    QToolButton *m_vinetaLinea;
    QPlainTextEdit *m_descripcion;
    QLabel *m_catalogoIcon;
    QLabel *m_catalogoTitle;
    QLabel *m_catalogoCount;
    QPushButton *m_configurar;
    QFrame *m_stocksCard;
    FlowLayout *m_stocksFlow;
    QLineEdit *m_sucursal;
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
    QCheckBox *m_producible;
    QCheckBox *m_acumula;
    QLineEdit *m_comision;
    QPushButton *m_fotoButton;
    QLabel *m_fotoNombre;
    NetworkImage *m_preview;
    RecetaRowsEditor *m_receta;
    QPushButton *m_agregarIngrediente;
    QPushButton *m_volver;
};
