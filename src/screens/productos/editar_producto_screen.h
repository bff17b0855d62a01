// The form that changes a stored product ("/productos/editar/<id>"): it
// reads the lookups, the product and the company one after the other, shows
// the product's branch and its stock there read-only (they change only from
// the product's movements), and sends the whole product as one multipart
// update per "Actualizar". The online catalogue's settings live in a dialog
// opened from a summary card; its pictures are uploaded and deleted at once,
// one request each.
#pragma once

#include "screens/productos/producto_catalogo_dialog.h"
#include "screens/productos/producto_form_base.h"

#include <QPointer>
#include <QWidget>

// The description's toolbar, the catalogue's summary and the stock card are this form's own.
class FlowLayout;
class QFrame;
class QToolButton;

namespace editar_producto {
struct Cargado;
}

class EditarProductoScreen : public QWidget, public producto_form::ProductoFormBase {
    Q_OBJECT
public:
    EditarProductoScreen(std::shared_ptr<ProductosService> service, std::shared_ptr<EmpresaService> empresa,
        std::shared_ptr<FilePicker> picker, qint64 id, Navigator nav, QWidget *parent = nullptr);

    producto_form::ProductoCampos campos() const;
    const CatalogoImagenes &imagenes() const { return m_imagenes; }
    bool isLoaded() const { return m_loaded; }

    QToolButton *nuevaLineaButton() const { return m_nuevaLinea; }
    QToolButton *vinetaButton() const { return m_vineta; }
    QToolButton *vinetaLineaButton() const { return m_vinetaLinea; }
    QLabel *catalogoTitle() const { return m_catalogoTitle; }
    QLabel *catalogoCount() const { return m_catalogoCount; }
    QPushButton *configurarButton() const { return m_configurar; }
    QFrame *stocksCard() const { return m_stocksCard; }
    QStringList stockChips() const;
    QLineEdit *sucursalField() const { return m_sucursal; }
    // The catalogue dialog while it is open.
    ProductoCatalogoDialog *catalogoDialog() const { return m_dialog; }

    void save() override;
    void setTipo(const QString &tipo) override;
    void chooseCategoria(const std::optional<QString> &id) override;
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
    void redraw() override;
    void showType();
    void showFoto() override;
    void showCatalogo();
    void showStocks();
    void refreshDialog();
    QString snapshot() const override;

    qint64 m_id;
    QString m_baseUrl;
    CatalogoValores m_catalogo;
    CatalogoImagenes m_imagenes;
    Json m_stocks = Json::array();
    QString m_fotoGuardada;
    bool m_loaded = false;
    bool m_descripcionTocada = false;
    bool m_preguntando = false;
    LatestRequest m_cargaLatest;
    QPointer<ProductoCatalogoDialog> m_dialog;

    QToolButton *m_nuevaLinea;
    QToolButton *m_vineta;
    QToolButton *m_vinetaLinea;
    QLabel *m_catalogoIcon;
    QLabel *m_catalogoTitle;
    QLabel *m_catalogoCount;
    QPushButton *m_configurar;
    QFrame *m_stocksCard;
    FlowLayout *m_stocksFlow;
    QLineEdit *m_sucursal;
};
