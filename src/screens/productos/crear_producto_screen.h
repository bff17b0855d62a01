// The form that creates one product ("/productos/nuevo"), empty or filled
// as a copy of a stored product ("?duplicar=<id>"): every product type with
// its prices, tax, unit and initial stock in one branch, the online
// catalogue's settings, the attributes, the recipe of a composed product
// and the photo, sent as one multipart request per "Guardar".
#pragma once

#include "screens/productos/producto_form_base.h"
#include "screens/productos/producto_form_parts.h"

#include <QWidget>

// The catalogue's rows and the branch are this form's own.
class QToolButton;

class CrearProductoScreen : public QWidget, public producto_form::ProductoFormBase {
    Q_OBJECT
public:
    CrearProductoScreen(std::shared_ptr<ProductosService> service, std::shared_ptr<EmpresaService> empresa,
        std::shared_ptr<FilePicker> picker, std::optional<qint64> duplicar, Navigator nav, QWidget *parent = nullptr);

    // The values as the save reads them.
    producto_form::ProductoCampos campos() const;
    bool isBusy() const { return m_loadingDuplicate; }

    QComboBox *sucursalBox() const { return m_sucursal; }
    QToolButton *catalogoToggle() const { return m_catalogoToggle; }
    QCheckBox *publicarBox() const { return m_publicar; }
    QCheckBox *mostrarPrecioBox() const { return m_mostrarPrecio; }
    QCheckBox *mostrarStockBox() const { return m_mostrarStock; }
    QCheckBox *destacadoBox() const { return m_destacado; }
    QLineEdit *slugField() const { return m_slug; }
    QPlainTextEdit *descripcionCatalogoField() const { return m_descripcionCatalogo; }
    QLineEdit *precioCatalogoField() const { return m_precioCatalogo; }

    void save() override;
    // Chooses as the dropdowns do.
    void setTipo(const QString &tipo) override;
    void chooseSucursal(const std::optional<QString> &id);
    void chooseCategoria(const std::optional<QString> &id) override;

private:
    void buildForm();
    void cargarForaneas();
    void cargarDuplicado();
    void applyDuplicate(producto_form::ProductoGuardado stored);
    void cargarIngredientes(qint64 sucursal);
    void redraw() override;
    void showType();
    void showFoto() override;
    void syncBusy();
    void setCatalogoOpen(bool open);
    QString snapshot() const override;

    std::optional<qint64> m_duplicar;
    bool m_loadingDuplicate = false;
    bool m_duplicateFailed = false;
    LatestRequest m_sucursalLatest;
    LatestRequest m_duplicadoLatest;

    QToolButton *m_catalogoToggle;
    QCheckBox *m_publicar;
    QLineEdit *m_slug;
    QPlainTextEdit *m_descripcionCatalogo;
    QLineEdit *m_precioCatalogo;
    QCheckBox *m_mostrarPrecio;
    QCheckBox *m_mostrarStock;
    QCheckBox *m_destacado;
    QComboBox *m_sucursal;
    QLabel *m_producibleNote;
};
