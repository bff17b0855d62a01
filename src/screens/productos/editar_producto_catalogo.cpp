// The edit form's description toolbar and its catalogue: the summary card,
// the settings dialog and the catalogue pictures, uploaded and deleted at
// once, each by its own request.
#include "screens/productos/editar_producto_screen.h"

#include "data/json_cast.h"
#include "data/write_outcome.h"
#include "screens/common/form_widgets.h"
#include "screens/productos/editar_producto_rules.h"
#include "screens/productos/producto_atributos_editor.h"
#include "screens/productos/producto_form_parts.h"
#include "screens/productos/producto_receta_editor.h"
#include "services/empresa_service.h"
#include "services/image_loader.h"
#include "services/productos_service.h"
#include "ui/confirm_dialog.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/flow_layout.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/leave_guard.h"
#include "ui/material_icons.h"
#include "ui/network_image.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace form_widgets;
using namespace producto_form;

namespace {

// The service and the form are taken by value, so they live in the coroutine's frame until the
// request ends, even if the screen that started it is gone.
QCoro::Task<Json> sendImagen(std::shared_ptr<ProductosService> service, qint64 id, MultipartForm form)
{
    co_return co_await service->subirImagenesCatalogo(form, id);
}

// The service takes the picture first and the product second, the reverse of this function's
// parameters. Both are qint64, so the compiler would accept them swapped.
QCoro::Task<void> sendBorrarImagen(std::shared_ptr<ProductosService> service, qint64 id, qint64 imagen)
{
    co_await service->eliminarImagenCatalogo(imagen, id);
}

// Worded as a possibility, for an upload whose reply leaves it open whether the picture was
// stored. subirImagenCatalogo hands them to write_outcome::tell together with the texts for a
// plain failure.
const write_outcome::Words imagenWords { QStringLiteral("la imagen pudo haberse subido"),
    QStringLiteral("las imagenes del catalogo") };
const write_outcome::Words borrarImagenWords { QStringLiteral("la imagen pudo haberse eliminado"),
    QStringLiteral("las imagenes del catalogo") };

// The button has no parent here; the layout in buildDescripcion gives it one. Its visible text is
// only a glyph, so the tooltip doubles as the name a screen reader speaks.
QToolButton *herramienta(const QString &name, const QString &glyph, const QString &tip)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setText(glyph);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus); // the description keeps its selection
    return button;
}

} // namespace

// The three buttons differ only in the text they pass to insertarEnDescripcion, which decides
// where it lands.
QWidget *EditarProductoScreen::buildDescripcion()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *tools = new QHBoxLayout;
    m_nuevaLinea = herramienta(QStringLiteral("nuevaLinea"), QStringLiteral("↵"), QStringLiteral("Nueva línea"));
    m_vineta = herramienta(QStringLiteral("vineta"), QStringLiteral("•"), QStringLiteral("Viñeta"));
    m_vinetaLinea
        = herramienta(QStringLiteral("vinetaLinea"), QStringLiteral("↵•"), QStringLiteral("Viñeta en nueva línea"));
    tools->addWidget(m_nuevaLinea);
    tools->addWidget(m_vineta);
    tools->addWidget(m_vinetaLinea);
    tools->addStretch(1);
    auto *note = new QLabel(QStringLiteral("Soporta saltos y viñetas"));
    style_roles::apply(note, StyleRole::Muted, QStringLiteral("font-size: 12px;"));
    tools->addWidget(note);
    column->addLayout(tools);
    m_descripcion = new QPlainTextEdit;
    m_descripcion->setObjectName(QStringLiteral("descripcion"));
    // Tab moves on to the next field instead of typing a tab into the description.
    m_descripcion->setTabChangesFocus(true);
    // Lets eventFilter notice the field's first focus, on which insertarEnDescripcion depends.
    m_descripcion->installEventFilter(this);
    column->addWidget(m_descripcion);
    // From 3 to 8 lines high, as many as the text takes.
    const auto fit = [edit = m_descripcion] {
        // With a line spacing of 16, one line of text gives 3 * 16 + 14 = 62 pixels, five give 94,
        // and twenty stop at 8 lines, 142.
        const int line = edit->fontMetrics().lineSpacing();
        const int lines = std::clamp(edit->document()->lineCount(), 3, 8);
        edit->setFixedHeight(line * lines + 14);
    };
    // Called once by hand, since textChanged has not fired yet for the empty field.
    fit();
    connect(m_descripcion, &QPlainTextEdit::textChanged, this, fit);
    connect(m_nuevaLinea, &QToolButton::clicked, this, [this] { insertarEnDescripcion(QStringLiteral("\n")); });
    connect(m_vineta, &QToolButton::clicked, this, [this] { insertarEnDescripcion(QStringLiteral("• ")); });
    connect(m_vinetaLinea, &QToolButton::clicked, this, [this] { insertarEnDescripcion(QStringLiteral("\n• ")); });
    return box;
}

// Builds the card with empty labels. The icon, title and count come from showCatalogo, which has
// to run before the card says anything.
QWidget *EditarProductoScreen::buildCatalogoResumen()
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("catalogoResumen"));
    style_roles::apply(card, StyleRole::Card);
    auto *row = new QHBoxLayout(card);
    m_catalogoIcon = new QLabel;
    row->addWidget(m_catalogoIcon);
    auto *texts = new QVBoxLayout;
    m_catalogoTitle = new QLabel;
    m_catalogoTitle->setWordWrap(true);
    style_roles::apply(m_catalogoTitle, StyleRole::Strong, QStringLiteral("font-weight: bold;"));
    m_catalogoCount = new QLabel;
    style_roles::apply(m_catalogoCount, StyleRole::Muted);
    texts->addWidget(m_catalogoTitle);
    texts->addWidget(m_catalogoCount);
    row->addLayout(texts, 1);
    m_configurar
        = new QPushButton(material_icons::themedIcon(QStringLiteral("storefront")), QStringLiteral("Configurar"));
    m_configurar->setObjectName(QStringLiteral("configurarCatalogo"));
    style_roles::apply(m_configurar, StyleRole::OutlineButton);
    row->addWidget(m_configurar);
    connect(m_configurar, &QPushButton::clicked, this, [this] { abrirCatalogo(); });
    return card;
}

// Records that the user has been in the description; nothing here clears the flag again. The event
// is passed on to the base class, because swallowing it would keep the field from handling its own
// focus.
bool EditarProductoScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_descripcion && event->type() == QEvent::FocusIn)
        m_descripcionTocada = true;
    return QWidget::eventFilter(watched, event);
}

// Until the field has had focus its cursor does not reflect a choice of the user, so the text goes
// to the end: "Pan" with a bullet becomes "Pan• ". Afterwards it goes in at the cursor. The tool
// buttons take no focus, so pressing one does not count as a visit.
void EditarProductoScreen::insertarEnDescripcion(const QString &text)
{
    QTextCursor cursor = m_descripcion->textCursor();
    if (!m_descripcionTocada)
        cursor.movePosition(QTextCursor::End);
    cursor.insertText(text); // over the selection, when there is one
    // textCursor() returns a copy, so the field's own caret moves only when the cursor is set
    // back.
    m_descripcion->setTextCursor(cursor);
}

void EditarProductoScreen::showCatalogo()
{
    const bool publicado = m_catalogo.publicado;
    const QColor color = style_roles::color(publicado ? style_roles::Tone::Success : style_roles::Tone::Warning);
    m_catalogoIcon->setPixmap(
        material_icons::icon(publicado ? QStringLiteral("public") : QStringLiteral("public_off"), color, 28)
            .pixmap(28, 28));
    m_catalogoTitle->setText(publicado ? QStringLiteral("Producto publicado en catalogo")
                                       : QStringLiteral("Producto no publicado en catalogo"));
    // The 5 is fixed in this text, while subirImagenCatalogo stops at
    // editar_producto::maxImagenes, so a new limit has to be changed in both places.
    m_catalogoCount->setText(
        QString::number(asDynamicList(m_imagenes.lista).size()) + QStringLiteral("/5 imagenes de catalogo"));
}

// Called after each change of m_imagenes, so that the card's count and an open dialog show the
// same list and the same running upload or deletion.
void EditarProductoScreen::refreshDialog()
{
    showCatalogo();
    if (m_dialog)
        m_dialog->setImagenes(m_imagenes);
}

// ---- The catalogue -------------------------------------------------------------

void EditarProductoScreen::abrirCatalogo()
{
    // One dialog at a time: a second press brings the open one to the front.
    if (m_dialog)
        return m_dialog->raise();
    ProductoCatalogoDialog::Actions actions;
    // The dialog's values are copied into the screen and the card is redrawn; no request goes out
    // from here.
    actions.cambiado = [this](const CatalogoValores &valores) {
        m_catalogo = valores;
        showCatalogo();
    };
    actions.subir = [this](QWidget *anchor) {
        // The source may be chosen after the screen is gone; the guarded pointer is null by then
        // and the choice is dropped.
        QPointer<EditarProductoScreen> self(this);
        elegirFuente(anchor, FuenteTextos::SinAcentos, [self](PickSource source) {
            if (self)
                self->subirImagenCatalogo(source);
        });
    };
    actions.eliminar = [this](qint64 id) { eliminarImagenCatalogo(id); };
    auto *dialog = new ProductoCatalogoDialog(m_catalogo, m_baseUrl, std::move(actions), this);
    // The dialog deletes itself on closing, so each opening builds a new one from the current
    // m_catalogo.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog = dialog;
    connect(dialog, &QDialog::finished, this, [this] { showCatalogo(); });
    // Given before the dialog shows, so that one reopened during an upload or a deletion starts
    // with that state.
    dialog->setImagenes(m_imagenes);
    dialog->open();
}

// Runs in steps: pick, check, send, refresh. The upload flag goes up before the picker opens, so a
// second press is refused while the user is still choosing. Each way out of the callbacks below
// has to call done, or the flag would stay set and block further uploads.
void EditarProductoScreen::subirImagenCatalogo(PickSource source)
{
    if (asDynamicList(m_imagenes.lista).size() >= static_cast<size_t>(editar_producto::maxImagenes)
        || m_imagenes.subiendo)
        return;
    m_imagenes.subiendo = true;
    refreshDialog();
    // Captured by value in the callbacks, because this function has returned by the time they run.
    const auto done = [this] {
        m_imagenes.subiendo = false;
        refreshDialog();
    };
    launchGuarded(this, tomarImagen(m_picker, source), [this, done](Outcome<std::optional<ImageData>> picked) {
        if (!picked.ok()) {
            failure_report::toastPrefixed(this, QStringLiteral("Error subiendo imagen: "), picked.error());
            return done();
        }
        if (!picked.get())
            return done(); // cancelled
        const ImageData &image = *picked.get();
        // A picture that fails the check is reported here and no request is sent.
        if (const auto problem = fotoProblem(image.bytes)) {
            ToastService::show(this, QStringLiteral("Error subiendo imagen: ") + *problem, ToastKind::Error);
            return done();
        }
        MultipartForm form;
        // The field has the name of a list although each call sends one file. A picture without a
        // name or content type gets a neutral one.
        form.addFile(QStringLiteral("imagenes[]"),
            image.fileName.isEmpty() ? QStringLiteral("imagen.webp") : image.fileName, image.bytes,
            image.contentType.isEmpty() ? QByteArrayLiteral("application/octet-stream") : image.contentType);
        launchGuarded(this, sendImagen(m_service, m_id, std::move(form)), [this, done](Outcome<Json> sent) {
            if (sent.ok()) {
                // A reply without the list says nothing of the pictures:
                // the list shown stays.
                if (sent.get().is_array())
                    m_imagenes.lista = sent.get();
                ToastService::show(this, QStringLiteral("Imagen de catalogo subida"), ToastKind::Success);
            } else {
                const auto told = write_outcome::tell(sent.error(), imagenWords,
                    QStringLiteral("Error subiendo imagen: "), QStringLiteral("no se pudo subir la imagen."));
                ToastService::show(this, told.text, ToastKind::Error);
            }
            // Runs after the list is replaced, so a single refresh shows the new picture and the
            // end of the upload.
            done();
        });
    });
}

// Allows one deletion at a time: m_preguntando covers the time the question is open, and
// m_imagenes.borrando the request that follows.
void EditarProductoScreen::eliminarImagenCatalogo(qint64 id)
{
    if (m_imagenes.borrando || m_preguntando)
        return;
    m_preguntando = true;
    // The question belongs over the catalogue dialog when that is open, since the dialog blocks
    // the screen beneath it.
    QWidget *over = m_dialog ? static_cast<QWidget *>(m_dialog) : this;
    ConfirmTexts texts { QStringLiteral("Eliminar imagen"),
        QStringLiteral("Esta imagen se quitara del catalogo publico."), QStringLiteral("Eliminar"),
        QStringLiteral("Cancelar"), true };
    launchGuarded(this, confirm(over, texts), [this, id](Outcome<bool> answer) {
        // Cleared before the answer is looked at, so that a "Cancelar" or a failed question leaves
        // the next deletion possible.
        m_preguntando = false;
        if (!answer.ok() || !answer.get() || m_imagenes.borrando)
            return;
        // Holds the picture's id, not just a flag, and reaches the dialog with the rest of
        // m_imagenes.
        m_imagenes.borrando = id;
        refreshDialog();
        launchGuarded(this, sendBorrarImagen(m_service, m_id, id), [this, id](Outcome<void> sent) {
            if (sent.ok()) {
                // The reply to a deletion carries no list, unlike an upload's, so the picture is
                // taken out of the local one. After a failure the list stays as it was.
                m_imagenes.lista = editar_producto::sinImagen(m_imagenes.lista, id);
                ToastService::show(this, QStringLiteral("Imagen eliminada"), ToastKind::Success);
            } else {
                const auto told = write_outcome::tell(sent.error(), borrarImagenWords,
                    QStringLiteral("Error eliminando imagen: "), QStringLiteral("no se pudo eliminar la imagen."));
                ToastService::show(this, told.text, ToastKind::Error);
            }
            m_imagenes.borrando.reset();
            refreshDialog();
        });
    });
}
