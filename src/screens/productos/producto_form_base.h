// What the product create and edit screens are built of alike: the page
// with its bar and the scrolled form, the rows from the barcode to the unit
// with the attributes between them, the recipe, the photo, "Volver", how
// the lookups and the type show, and how a save ends. Each screen adds its
// own rows (the branch, the catalogue, the stock) and its own loading.
#pragma once

#include "core/file_picker.h"
#include "core/guarded_launch.h"
#include "data/json.h"
#include "data/write_outcome.h"
#include "screens/productos/producto_form_state.h"
#include "ui/navigator.h"

#include <QString>
#include <QStringList>

#include <functional>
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
class QScrollArea;
class QWidget;
class RecetaRowsEditor;

namespace producto_form {

class ProductoFormBase {
public:
    AppBar *appBar() const { return m_bar; }
    FormView *form() const { return m_form; }
    LoadStateStack *stack() const { return m_stack; }
    const ProductoFormState &state() const { return m_state; }

    QLineEdit *nombreField() const { return m_nombre; }
    QPlainTextEdit *descripcionField() const { return m_descripcion; }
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

    virtual void save() = 0;
    virtual void setTipo(const QString &tipo) = 0;
    virtual void chooseCategoria(const std::optional<QString> &id) = 0;

protected:
    ProductoFormBase(std::shared_ptr<ProductosService> service, std::shared_ptr<EmpresaService> empresa,
        std::shared_ptr<FilePicker> picker, Navigator nav);
    ~ProductoFormBase() = default;

    // Draws again what follows the state: the choices, the rows, the type's fields.
    virtual void redraw() = 0;
    // The values that tell whether the form holds unsaved input.
    virtual QString snapshot() const = 0;
    // The photo's name and preview.
    virtual void showFoto() = 0;

    // The page of `self`: the bar titled `title`, whose back arrow goes to
    // the list, over the load stack.
    void buildPage(QWidget *self, const QString &objectName, const QString &title);
    // The form in its scroll area, telling an unknown save in `words`.
    QScrollArea *startForm(FormView *form, const write_outcome::Words &words);
    // From "Código de barra" to "Unidad", the attributes among them.
    void addSharedRows();
    // The recipe's section; `elegido` takes a row's chosen ingredient.
    void addReceta(std::function<void(int row, qint64 ingrediente)> elegido);
    // "Volver", the form in the page, and the commands both screens share.
    void finishForm(QWidget *self, QScrollArea *scroll);

    // The choices from the lookups, the supplier's row and the attributes.
    void showChoices();
    // The rows the type shows; a product without a stock limit hides
    // "producible" where `sinLimiteHidesProducible`.
    void showTypeRows(bool sinLimiteHidesProducible);
    // The photo picked here, named and shown; `none` shows what stands for
    // it when nothing was picked.
    void showPickedFoto(const std::function<void()> &none);
    // The attributes and suggestions of the chosen category; only the latest
    // request fills them, and a failed one leaves them as they were.
    void cargarAtributos(QWidget *self);

    // The fields both screens send, read from the form.
    ProductoCampos sharedCampos() const;
    // `parts` with the recipe's and the attributes' rows, as one text.
    QString fingerprint(QStringList parts) const;
    static QString idText(const std::optional<QString> &id);
    // The end of a save: refused in the backend's words (`fallo` when it
    // gave none; the form tells an unknown outcome itself), or `hecho` and
    // back to the list.
    void saved(QWidget *self, const Outcome<Json> &outcome, const QString &fallo, const QString &hecho);
    // A save the form's choices refuse (no branch, unit or category, a
    // recipe's row): the toast, and the message under the choice it names,
    // which takes the keyboard in view.
    void refuseChoice(QWidget *self, const QString &problem);

    std::shared_ptr<ProductosService> m_service;
    std::shared_ptr<EmpresaService> m_empresa;
    std::shared_ptr<FilePicker> m_picker;
    Navigator m_nav;
    ProductoFormState m_state;
    QString m_tipoActual = QStringLiteral("Estandar");
    std::optional<FotoElegida> m_foto;
    QString m_clean;
    LatestRequest m_categoriaLatest;

    AppBar *m_bar = nullptr;
    LoadStateStack *m_stack = nullptr;
    FormView *m_form = nullptr;
    QLineEdit *m_nombre = nullptr;
    QPlainTextEdit *m_descripcion = nullptr;
    QLineEdit *m_codigo = nullptr;
    QComboBox *m_tipo = nullptr;
    QComboBox *m_categoria = nullptr;
    QComboBox *m_marca = nullptr;
    QComboBox *m_proveedor = nullptr;
    ProductoAtributosEditor *m_atributos = nullptr;
    QLineEdit *m_precioCompra = nullptr;
    QLineEdit *m_precio = nullptr;
    QLineEdit *m_mayorista = nullptr;
    QComboBox *m_impuesto = nullptr;
    QComboBox *m_unidad = nullptr;
    QLineEdit *m_existencias = nullptr;
    QCheckBox *m_sinLimite = nullptr;
    QCheckBox *m_acumula = nullptr;
    QCheckBox *m_producible = nullptr;
    QLineEdit *m_comision = nullptr;
    QPushButton *m_fotoButton = nullptr;
    QLabel *m_fotoNombre = nullptr;
    NetworkImage *m_preview = nullptr;
    RecetaRowsEditor *m_receta = nullptr;
    QPushButton *m_agregarIngrediente = nullptr;
    QPushButton *m_volver = nullptr;
};

} // namespace producto_form
