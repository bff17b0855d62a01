/*
 * A modal dialog that shows a product's catalogue settings and pictures and passes what the user
 * does back through callbacks. The constructor builds the widgets, fills them from the given
 * values and only then connects their signals. After that an edit goes through changed(), which
 * reads all the inputs with valores() and hands the whole set to cambiado. Pictures take a
 * separate path: a press calls subir or eliminar, and nothing on screen moves until the owner
 * calls setImagenes, which redraws the picture section from the state passed in.
 */
#include "screens/productos/producto_catalogo_dialog.h"

#include "screens/common/form_widgets.h"
#include "screens/productos/editar_producto_rules.h"
#include "screens/productos/producto_form_parts.h"
#include "services/image_loader.h"
#include "ui/frames/flow_layout.h"
#include "ui/key_rules.h"
#include "ui/material_icons.h"
#include "ui/network_image.h"
#include "ui/style_roles.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace form_widgets;
using namespace producto_form;

// The order in here matters: inputs are filled before their signals are connected, and setImagenes
// runs last because it uses the title, button, progress bar, empty text and tile box created above
// it. The widgets need no deleting, since the layouts and the scroll area give them parents under
// this dialog.
ProductoCatalogoDialog::ProductoCatalogoDialog(
    const CatalogoValores &valores, const QString &baseUrl, Actions actions, QWidget *parent)
    : QDialog(parent)
    , m_baseUrl(baseUrl)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("catalogoDialog"));
    setWindowTitle(QStringLiteral("Configurar catalogo"));
    setModal(true);
    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(4, 4, 4, 4);
    auto *fields = new QFormLayout;
    fields->setRowWrapPolicy(QFormLayout::WrapLongRows);
    column->addLayout(fields);

    m_publicar = casilla(QStringLiteral("Publicar producto"), QStringLiteral("publicar"));
    fields->addRow(m_publicar);
    m_slug = campoLinea(QStringLiteral("slug"));
    fields->addRow(QStringLiteral("Slug de catalogo (opcional)"), m_slug);
    m_descripcion = campoTexto(QStringLiteral("descripcionCatalogo"), 3);
    fields->addRow(QStringLiteral("Descripcion de catalogo"), m_descripcion);
    m_precio = campoLinea(QStringLiteral("precioCatalogo"), true);
    fields->addRow(QStringLiteral("Precio de catalogo (opcional)"), m_precio);
    m_mostrarPrecio = casilla(QStringLiteral("Mostrar precio"), QStringLiteral("mostrarPrecio"));
    fields->addRow(m_mostrarPrecio);
    m_mostrarStock = casilla(QStringLiteral("Mostrar stock"), QStringLiteral("mostrarStock"));
    fields->addRow(m_mostrarStock);
    m_destacado = casilla(QStringLiteral("Producto destacado"), QStringLiteral("destacado"));
    fields->addRow(m_destacado);

    // Filled while no signal is connected yet, so opening the dialog does not report a change the
    // user never made.
    m_publicar->setChecked(valores.publicado);
    m_mostrarPrecio->setChecked(valores.mostrarPrecio);
    m_mostrarStock->setChecked(valores.mostrarStock);
    m_destacado->setChecked(valores.destacado);
    m_slug->setText(valores.slug);
    m_descripcion->setPlainText(valores.descripcion);
    m_precio->setText(valores.precio);

    auto *divider = new QFrame;
    divider->setFixedHeight(1);
    style_roles::apply(divider, StyleRole::Divider);
    column->addWidget(divider);

    // The pictures.
    auto *header = new QHBoxLayout;
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("imagenesTitle"));
    style_roles::apply(m_title, StyleRole::Strong, QStringLiteral("font-weight: bold;"));
    header->addWidget(m_title, 1);
    m_agregar = new QPushButton;
    m_agregar->setObjectName(QStringLiteral("agregarImagen"));
    m_agregar->setToolTip(QStringLiteral("Agregar imagen"));
    style_roles::apply(m_agregar, StyleRole::OutlineButton);
    header->addWidget(m_agregar);
    column->addLayout(header);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("subiendoProgress"));
    // A range of 0 to 0 makes Qt draw a busy bar without a percentage, so no upload progress has
    // to be fed to it.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(3);
    column->addWidget(m_progress);
    m_empty = new QLabel(QStringLiteral("Puedes subir hasta 5 imagenes para el catalogo publico."));
    m_empty->setObjectName(QStringLiteral("imagenesVacio"));
    m_empty->setWordWrap(true);
    style_roles::apply(m_empty, StyleRole::Muted);
    column->addWidget(m_empty);
    m_tilesBox = new QWidget;
    m_tilesFlow = new FlowLayout(m_tilesBox, 10);
    m_tilesFlow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_tilesBox);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto *buttons = new QDialogButtonBox;
    // The reject role makes a press arrive as the box's rejected signal, which closes the dialog.
    // Closing discards nothing, because edits were already reported as they were made.
    m_cerrar = buttons->addButton(QStringLiteral("Cerrar"), QDialogButtonBox::RejectRole);
    m_cerrar->setObjectName(QStringLiteral("cerrar"));
    outer->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    key_rules::bindDialog(this, m_cerrar, m_cerrar);

    // Connected after the fill above. Moving these connections up would make setChecked and
    // setText call cambiado with a half-filled set of values.
    for (QCheckBox *box : { m_publicar, m_mostrarPrecio, m_mostrarStock, m_destacado })
        connect(box, &QCheckBox::toggled, this, [this] { changed(); });
    connect(m_slug, &QLineEdit::textChanged, this, [this] { changed(); });
    connect(m_precio, &QLineEdit::textChanged, this, [this] { changed(); });
    connect(m_descripcion, &QPlainTextEdit::textChanged, this, [this] { changed(); });
    // The button itself is passed along as the anchor widget for whatever the owner opens.
    connect(m_agregar, &QPushButton::clicked, this, [this] {
        if (m_actions.subir)
            m_actions.subir(m_agregar);
    });

    // The width follows the parent less 40 pixels, kept between 360 and 660: a parent of 500 gives
    // 460, one of 300 gives 360, one of 1200 gives 660. Without a parent it is 660.
    resize(std::min(660, parent ? std::max(360, parent->width() - 40) : 660), 560);
    // Starts with an empty list and no upload, which hides the progress bar and shows the empty
    // text until the owner sends the real pictures.
    setImagenes({});
}

// Reads the texts exactly as typed, without trimming or checking the price; that is left to the
// receiver.
CatalogoValores ProductoCatalogoDialog::valores() const
{
    CatalogoValores v;
    v.publicado = m_publicar->isChecked();
    v.mostrarPrecio = m_mostrarPrecio->isChecked();
    v.mostrarStock = m_mostrarStock->isChecked();
    v.destacado = m_destacado->isChecked();
    v.slug = m_slug->text();
    v.descripcion = m_descripcion->toPlainText();
    v.precio = m_precio->text();
    return v;
}

// Sends the full set rather than the one field that changed, so the receiver can replace its copy
// outright. An unset callback is skipped, as calling an empty std::function would throw.
void ProductoCatalogoDialog::changed()
{
    if (m_actions.cambiado)
        m_actions.cambiado(valores());
}

// Rebuilds the picture section from scratch, so it can be called after any change in the list, the
// upload or the deletion. Nothing is kept from the previous call, and the catalogue fields above
// are not touched.
void ProductoCatalogoDialog::setImagenes(const CatalogoImagenes &imagenes)
{
    const int count = static_cast<int>(imagenes.lista.size());
    // Uses >= so that a list already longer than the maximum also blocks adding.
    const bool lleno = count >= editar_producto::maxImagenes;
    m_title->setText(QStringLiteral("Imagenes de catalogo (%1/%2)").arg(count).arg(editar_producto::maxImagenes));
    if (imagenes.subiendo) {
        m_agregar->setText(QStringLiteral("Subiendo..."));
        m_agregar->setIcon(QIcon());
    } else {
        m_agregar->setText(lleno ? QStringLiteral("Limite alcanzado") : QStringLiteral("Agregar imagen"));
        m_agregar->setIcon(material_icons::themedIcon(QStringLiteral("photo")));
    }
    m_agregar->setEnabled(!lleno && !imagenes.subiendo);
    m_progress->setVisible(imagenes.subiendo);
    m_empty->setVisible(count == 0);

    // A tile may be the sender of the press that led here.
    for (QWidget *old : std::as_const(m_tiles)) {
        // Hiding takes the old tile off the screen now; deleteLater waits for the event loop, so
        // the button whose click is still being handled stays alive until its handler returns.
        old->hide();
        old->deleteLater();
    }
    m_tiles.clear();
    ImageLoader loader(m_baseUrl);
    // 224 is twice the 112-pixel side of the box the picture is drawn in.
    loader.setShownSize(QSize(224, 224));
    for (const Json &imagen : imagenes.lista) {
        auto *tile = new QWidget;
        tile->setFixedWidth(112);
        auto *tileColumn = new QVBoxLayout(tile);
        tileColumn->setContentsMargins(0, 0, 0, 0);
        tileColumn->setSpacing(4);
        auto *image = new NetworkImage(loader);
        image->setObjectName(QStringLiteral("tileImage"));
        image->setFixedBox(QSize(112, 112));
        image->setCornerRadius(8);
        image->setUrl(editar_producto::catalogoImagenUrl(m_baseUrl, imagen));
        tileColumn->addWidget(image);
        const auto id = editar_producto::catalogoImagenId(imagen);
        // Child of the picture and in no layout, so it floats over the image at the position set
        // below and is destroyed along with it.
        auto *quitar = new QToolButton(image);
        quitar->setObjectName(QStringLiteral("tileDelete"));
        quitar->setToolTip(QStringLiteral("Eliminar imagen"));
        quitar->setAccessibleName(QStringLiteral("Eliminar imagen"));
        // The check on id comes first because two empty optionals compare equal: without it, a
        // picture with no id would look as if it were being deleted whenever borrando is empty.
        const bool borrandoEsta = id && imagenes.borrando == id;
        if (borrandoEsta) {
            quitar->setText(QStringLiteral("…"));
        } else {
            quitar->setIcon(material_icons::icon(QStringLiteral("close"), Qt::white, 16));
        }
        quitar->setStyleSheet(QStringLiteral(
            "QToolButton { background: rgba(0, 0, 0, 140); color: white; border: none; border-radius: 12px; }"));
        quitar->setFixedSize(24, 24);
        // Puts the 24-pixel button at x = 84, leaving 4 pixels to the right edge and 4 to the top.
        quitar->move(112 - 24 - 4, 4);
        // A picture without an id cannot be named in a delete request, so its button stays
        // disabled, as does the one whose deletion is running.
        quitar->setEnabled(id.has_value() && !borrandoEsta);
        if (id) {
            // The handler keeps a copy of the id, not the tile's index or the Json, so it still
            // names the right picture after the list changes.
            const qint64 value = *id;
            connect(quitar, &QToolButton::clicked, this, [this, value] {
                if (m_actions.eliminar)
                    m_actions.eliminar(value);
            });
        }
        auto *label = new QLabel(editar_producto::catalogoImagenEtiqueta(imagen));
        label->setObjectName(QStringLiteral("tileLabel"));
        style_roles::apply(label, StyleRole::Caption);
        tileColumn->addWidget(label);
        m_tilesFlow->addWidget(tile);
        m_tiles.append(tile);
    }
    m_tilesBox->setVisible(count > 0);
}

// QList::value gives a null pointer for an index out of range, so this and the two lookups below
// return null instead of reading past the list.
NetworkImage *ProductoCatalogoDialog::tileImage(int i) const
{
    return m_tiles.value(i) ? m_tiles[i]->findChild<NetworkImage *>() : nullptr;
}

QToolButton *ProductoCatalogoDialog::tileDelete(int i) const
{
    return m_tiles.value(i) ? m_tiles[i]->findChild<QToolButton *>() : nullptr;
}

// Looked up by object name, so another QLabel somewhere under the tile cannot be returned in its
// place.
QLabel *ProductoCatalogoDialog::tileLabel(int i) const
{
    return m_tiles.value(i) ? m_tiles[i]->findChild<QLabel *>(QStringLiteral("tileLabel")) : nullptr;
}
