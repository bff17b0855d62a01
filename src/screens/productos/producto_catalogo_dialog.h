// "Configurar catalogo": a product's settings in the online catalogue (its
// switches, slug, description and price, which belong to the edit form and
// travel with its next "Actualizar") and its catalogue pictures, which the
// form uploads and deletes at once, one request each. The dialog holds no
// values of its own: it shows what the form gives it and reports each
// change and request through its actions.
#pragma once

#include "data/json.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class FlowLayout;
class NetworkImage;

struct CatalogoValores {
    bool publicado = false;
    bool mostrarPrecio = true;
    bool mostrarStock = false;
    bool destacado = false;
    QString slug, descripcion, precio;
};

// The catalogue pictures as the form holds them: the list, whether an
// upload runs, and the picture being deleted.
struct CatalogoImagenes {
    Json lista = Json::array();
    bool subiendo = false;
    std::optional<qint64> borrando;
};

class ProductoCatalogoDialog : public QDialog {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const CatalogoValores &)> cambiado;
        std::function<void(QWidget *anchor)> subir; // "Agregar imagen" pressed
        std::function<void(qint64 id)> eliminar; // a picture's "Eliminar imagen"
    };

    ProductoCatalogoDialog(
        const CatalogoValores &valores, const QString &baseUrl, Actions actions, QWidget *parent = nullptr);

    // Shows the pictures again as the form holds them now.
    void setImagenes(const CatalogoImagenes &imagenes);

    QCheckBox *publicarBox() const { return m_publicar; }
    QCheckBox *mostrarPrecioBox() const { return m_mostrarPrecio; }
    QCheckBox *mostrarStockBox() const { return m_mostrarStock; }
    QCheckBox *destacadoBox() const { return m_destacado; }
    QLineEdit *slugField() const { return m_slug; }
    QPlainTextEdit *descripcionField() const { return m_descripcion; }
    QLineEdit *precioField() const { return m_precio; }
    QLabel *imagenesTitle() const { return m_title; }
    QPushButton *agregarButton() const { return m_agregar; }
    QProgressBar *progress() const { return m_progress; }
    QLabel *emptyText() const { return m_empty; }
    int tileCount() const { return m_tiles.size(); }
    NetworkImage *tileImage(int i) const;
    QToolButton *tileDelete(int i) const;
    QLabel *tileLabel(int i) const;
    QPushButton *cerrarButton() const { return m_cerrar; }

private:
    CatalogoValores valores() const;
    void changed();

    QString m_baseUrl;
    Actions m_actions;
    QCheckBox *m_publicar;
    QLineEdit *m_slug;
    QPlainTextEdit *m_descripcion;
    QLineEdit *m_precio;
    QCheckBox *m_mostrarPrecio;
    QCheckBox *m_mostrarStock;
    QCheckBox *m_destacado;
    QLabel *m_title;
    QPushButton *m_agregar;
    QProgressBar *m_progress;
    QLabel *m_empty;
    QWidget *m_tilesBox;
    FlowLayout *m_tilesFlow;
    QList<QWidget *> m_tiles;
    QPushButton *m_cerrar;
};
