/*
 * Common part of the product form pages: it builds the shared rows, wires them to m_state and
 * shows that state again. The build order is buildPage, startForm, addSharedRows, addReceta, then
 * finishForm, which connects widgets the earlier steps created. Choices and row edits go into
 * m_state at once, followed by redraw() where the visible rows must change, while plain text
 * fields and checkboxes keep their own values until sharedCampos reads them. Since the page widget
 * comes in as self, it serves as the context of connections and requests and as the anchor of
 * toasts.
 */
#include "screens/productos/producto_form_base.h"

#include "screens/common/form_widgets.h"
#include "screens/productos/producto_atributos_editor.h"
#include "screens/productos/producto_form_parts.h"
#include "screens/productos/producto_receta_editor.h"
#include "services/productos_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/network_image.h"
#include "ui/toast_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace form_widgets;

namespace producto_form {

ProductoFormBase::ProductoFormBase(std::shared_ptr<ProductosService> service, std::shared_ptr<EmpresaService> empresa,
    std::shared_ptr<FilePicker> picker, Navigator nav)
    : m_service(std::move(service))
    , m_empresa(std::move(empresa))
    , m_picker(std::move(picker))
    , m_nav(std::move(nav))
{
}

// Has to run before finishForm, which puts the form into m_stack. The stack takes all the height
// the bar leaves.
void ProductoFormBase::buildPage(QWidget *self, const QString &objectName, const QString &title)
{
    self->setObjectName(objectName);
    auto *layout = new QVBoxLayout(self);
    layout->setContentsMargins(0, 0, 0, 0);
    m_bar = new AppBar(title, self);
    // Captures a copy of the navigator instead of this, so the action does not depend on this
    // object. The button in finishForm does the same.
    m_bar->setBackAction([nav = m_nav] { nav.replace(QStringLiteral("/productos")); });
    layout->addWidget(m_bar);
    m_stack = new LoadStateStack(self);
    layout->addWidget(m_stack, 1);
}

// Returns the scroll area still empty: the caller adds its rows first and finishForm then places
// the form inside. m_form is set here, so the methods that add rows cannot run earlier.
QScrollArea *ProductoFormBase::startForm(FormView *form, const write_outcome::Words &words)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_form = form;
    m_form->setWriteWords(words);
    m_form->setContentsMargins(12, 12, 12, 12);
    return scroll;
}

// Appends the rows in the order they appear on the page, so a caller places its own rows by adding
// them before or after this call. The keys given to addField are the ones setRowShown and
// refuseChoice use later; renaming one here means renaming it there too. The combos stay empty,
// apart from the type, until showChoices fills them.
void ProductoFormBase::addSharedRows()
{
    m_codigo = campoLinea(QStringLiteral("codigoBarra"));
    m_form->addField(QStringLiteral("codigo_barra"), QStringLiteral("Código de barra"), m_codigo);
    m_tipo = combo(QStringLiteral("tipo"), QStringLiteral("Tipo"));
    // Text and data are the same string, which lets showTypeRows find the item with findData and
    // the activated handler read the type from currentData.
    for (const char *tipo : { "Estandar", "Compuesto", "Servicio" })
        m_tipo->addItem(QString::fromLatin1(tipo), QString::fromLatin1(tipo));
    m_form->addField(QStringLiteral("tipo"), QStringLiteral("Tipo"), m_tipo);
    m_categoria = combo(QStringLiteral("categoria"), QStringLiteral("Categoría"));
    m_form->addField(QStringLiteral("categoria_id"), QStringLiteral("Categoría"), m_categoria);
    m_marca = combo(QStringLiteral("marca"), QStringLiteral("Marca"));
    m_form->addField(QStringLiteral("marca_id"), QStringLiteral("Marca"), m_marca);
    m_proveedor = combo(QStringLiteral("proveedor"), QStringLiteral("Proveedor (Opcional)"));
    m_form->addField(QStringLiteral("proveedor_id"), QStringLiteral("Proveedor (Opcional)"), m_proveedor);

    ProductoAtributosEditor::Actions actions;
    // Adding, removing, picking and taking a suggestion change which rows or fields are due, so
    // these handlers update the state first and redraw from it afterwards.
    actions.agregar = [this] {
        m_state.agregarAtributo();
        redraw();
    };
    actions.quitar = [this](int row) {
        m_state.quitarAtributo(row);
        redraw();
    };
    actions.atributoElegido = [this](int row, std::optional<qint64> id) {
        m_state.elegirAtributo(row, id);
        redraw();
    };
    actions.nombreCambiado = [this](int row, const QString &text) { m_state.nombreAtributo(row, text); };
    actions.valorCambiado = [this](int row, const QString &text) { m_state.valorAtributo(row, text); };
    actions.sugerencia = [this](const QString &nombre) {
        m_state.agregarAtributoSugerido(nombre);
        redraw();
    };
    m_atributos = new ProductoAtributosEditor(std::move(actions));
    m_form->addField(QStringLiteral("atributos"), QString(), m_atributos);

    m_precioCompra = campoLinea(QStringLiteral("precioCompra"), true);
    m_form->addField(QStringLiteral("precio_compra"), QStringLiteral("Precio de compra"), m_precioCompra);
    m_precio = campoLinea(QStringLiteral("precio"), true);
    m_form->addField(QStringLiteral("precio"), QStringLiteral("Precio"), m_precio);
    m_mayorista = campoLinea(QStringLiteral("precioMayorista"), true);
    m_form->addField(QStringLiteral("precio_mayorista"), QStringLiteral("Precio mayorista"), m_mayorista);
    m_impuesto = combo(QStringLiteral("impuesto"), QStringLiteral("Impuesto"));
    m_form->addField(QStringLiteral("impuesto_id"), QStringLiteral("Impuesto"), m_impuesto);
    m_unidad = combo(QStringLiteral("unidad"), QStringLiteral("Unidad"));
    m_form->addField(QStringLiteral("unidad_id"), QStringLiteral("Unidad"), m_unidad);
}

// The page supplies what happens when an ingredient is picked, and redraw() follows it, so elegido
// only has to update the state. It must hold a callable, since it is invoked without a check. Also
// sets m_agregarIngrediente, which finishForm connects.
void ProductoFormBase::addReceta(std::function<void(int row, qint64 ingrediente)> elegido)
{
    RecetaRowsEditor::Actions actions;
    actions.ingredienteElegido = [this, elegido = std::move(elegido)](int row, qint64 ingrediente) {
        elegido(row, ingrediente);
        redraw();
    };
    // Stored without a redraw, so the quantity field is not rebuilt while the user types in it.
    actions.cantidadCambiada = [this](int row, const QString &text) { m_state.cantidadIngrediente(row, text); };
    actions.quitar = [this](int row) {
        m_state.quitarIngrediente(row);
        redraw();
    };
    const SeccionReceta receta = seccionReceta(std::move(actions));
    m_receta = receta.editor;
    m_agregarIngrediente = receta.agregar;
    m_form->addField(QStringLiteral("ingredientes"), QString(), receta.box);
}

// Last step of the build. m_fotoButton, m_agregarIngrediente and the shared combos must exist by
// now, because QObject::connect on a null sender only prints a warning and leaves the control
// dead.
void ProductoFormBase::finishForm(QWidget *self, QScrollArea *scroll)
{
    m_volver = botonVolver(m_form);
    scroll->setWidget(m_form);
    m_stack->setContent(scroll);

    QObject::connect(
        m_volver, &QPushButton::clicked, self, [nav = m_nav] { nav.replace(QStringLiteral("/productos")); });
    QObject::connect(m_form, &FormView::saveRequested, self, [this] { save(); });
    // activated fires for a user's choice but not for setCurrentIndex, so redrawing the combos
    // from the state does not come back here as a new choice and loop.
    QObject::connect(m_tipo, &QComboBox::activated, self, [this] { setTipo(m_tipo->currentData().toString()); });
    QObject::connect(m_categoria, &QComboBox::activated, self, [this] { chooseCategoria(chosen(m_categoria)); });
    // These four only record the id. No other row depends on them, and the combo already shows the
    // choice, so no redraw is needed.
    QObject::connect(m_marca, &QComboBox::activated, self, [this] { m_state.marcaId = chosen(m_marca); });
    QObject::connect(m_proveedor, &QComboBox::activated, self, [this] { m_state.proveedorId = chosen(m_proveedor); });
    QObject::connect(m_impuesto, &QComboBox::activated, self, [this] { m_state.impuestoId = chosen(m_impuesto); });
    QObject::connect(m_unidad, &QComboBox::activated, self, [this] { m_state.unidadId = chosen(m_unidad); });
    QObject::connect(m_agregarIngrediente, &QPushButton::clicked, self, [this, self] {
        // A returned text means the row was refused and is shown as a toast; an empty optional
        // means there was nothing to report. The redraw runs in both cases.
        if (const auto problem = m_state.agregarIngrediente())
            ToastService::show(self, *problem, ToastKind::Error);
        redraw();
    });
    QObject::connect(m_fotoButton, &QPushButton::clicked, self, [this, self] {
        // The result arrives in the callback, so m_foto keeps its previous picture until a new one
        // is delivered.
        elegirFoto(self, m_fotoButton, m_picker, [this](FotoElegida foto) {
            m_foto = std::move(foto);
            showFoto();
        });
    });
}

// Copies the option lists and chosen ids from m_state into the widgets, never the other way round.
// The supplier row is hidden when there are no suppliers to offer.
void ProductoFormBase::showChoices()
{
    fillChoices(m_categoria, m_state.categorias, m_state.categoriaId);
    fillChoices(m_marca, m_state.marcas, m_state.marcaId);
    fillChoices(m_proveedor, m_state.proveedores, m_state.proveedorId);
    fillChoices(m_impuesto, m_state.impuestos, m_state.impuestoId);
    fillChoices(m_unidad, m_state.unidades, m_state.unidadId);
    setRowShown(m_form, QStringLiteral("proveedor_id"), !m_state.proveedores.empty());
    m_atributos->setData(m_state.atributos, m_state.sugeridos, m_state.filasAtributos);
}

// Hides the rows that make no sense for m_tipoActual. "Servicio" loses unit, stock, the no-limit
// switch and producible, while the ingredients show for "Compuesto" alone. With the no-limit
// switch on, stock goes too, and producible goes only if the caller passes true: a restaurant's
// "Estandar" product with the switch on keeps producible for false and loses it for true.
void ProductoFormBase::showTypeRows(bool sinLimiteHidesProducible)
{
    const bool servicio = m_tipoActual == QLatin1String("Servicio");
    const bool sinLimite = m_sinLimite->isChecked();
    // findData gives -1 for a type that is not in the list, which leaves the combo with nothing
    // selected.
    m_tipo->setCurrentIndex(m_tipo->findData(m_tipoActual));
    setRowShown(m_form, QStringLiteral("unidad_id"), !servicio);
    setRowShown(m_form, QStringLiteral("existencias"), !servicio && !sinLimite);
    setRowShown(m_form, QStringLiteral("sin_limite"), !servicio);
    setRowShown(m_form, QStringLiteral("producible"),
        m_state.restaurante && !servicio && !(sinLimiteHidesProducible && sinLimite));
    setRowShown(m_form, QStringLiteral("ingredientes"), m_tipoActual == QLatin1String("Compuesto"));
}

// Shows the name and preview of the photo picked in this form. When there is no picture to draw,
// none() decides what the preview holds instead.
void ProductoFormBase::showPickedFoto(const std::function<void()> &none)
{
    if (m_foto) {
        const QString name = m_foto->nombre.isEmpty() ? QStringLiteral("producto.webp") : m_foto->nombre;
        // The name is cut in the middle to fit 220 pixels, which keeps its start and its extension
        // visible; the tooltip carries it whole.
        m_fotoNombre->setText(m_fotoNombre->fontMetrics().elidedText(name, Qt::ElideMiddle, 220));
        m_fotoNombre->setToolTip(name);
    } else {
        m_fotoNombre->setText(QStringLiteral("Sin archivo"));
        m_fotoNombre->setToolTip(QString());
    }
    // fromData returns a null image for bytes it cannot decode, so no photo, an empty file and an
    // unreadable one all end in none(). The file name above is still shown for the last two.
    const QImage image = m_foto && !m_foto->bytes.isEmpty() ? QImage::fromData(m_foto->bytes) : QImage();
    if (image.isNull())
        none();
    else
        m_preview->setImage(image);
}

// Asks for the attributes and suggestions that fit the branch and category chosen now. Both
// numbers are read before the request starts, so a later choice needs a new call.
void ProductoFormBase::cargarAtributos(QWidget *self)
{
    const auto sucursal = m_state.sucursalNumero();
    const auto categoria = m_state.categoriaNumero();
    launchLatest(self, m_categoriaLatest, cargarLookups(m_service, sucursal, categoria), [this](Outcome<Json> outcome) {
        // get() and applyCategoria share the try block, so a failure in either one skips the
        // redraw.
        try {
            m_state.applyCategoria(outcome.get());
        } catch (...) {
            return; // the attributes and suggestions stay as they were
        }
        redraw();
    });
}

// Gathers the typed texts as they stand, with no parsing or checks. The type comes from
// m_tipoActual, not from the combo, and the ids chosen in the other combos are not included: they
// stay in m_state.
ProductoCampos ProductoFormBase::sharedCampos() const
{
    ProductoCampos c;
    c.nombre = m_nombre->text();
    c.descripcion = m_descripcion->toPlainText();
    c.codigoBarra = m_codigo->text();
    c.precioCompra = m_precioCompra->text();
    c.precio = m_precio->text();
    c.precioMayorista = m_mayorista->text();
    c.existencias = m_existencias->text();
    c.comision = m_comision->text();
    c.tipo = m_tipoActual;
    c.acumulaPuntos = m_acumula->isChecked();
    c.sinLimite = m_sinLimite->isChecked();
    c.producible = m_producible->isChecked();
    c.foto = m_foto;
    return c;
}

// Turns the caller's parts plus the recipe and attribute rows into one string, so two states of
// the form can be compared with a plain ==. Ingredient 7 with quantity 2 adds "7=2"; a custom
// attribute Color with value Rojo adds "=Color=Rojo", the empty start standing for no id. Row
// order counts, so the same rows in another order give a different text.
QString ProductoFormBase::fingerprint(QStringList parts) const
{
    for (const RecetaRow &row : m_state.receta)
        parts << (row.ingredienteId ? QString::number(*row.ingredienteId) : QString()) + QLatin1Char('=')
                + QString::number(row.cantidad);
    for (const AtributoRow &row : m_state.filasAtributos)
        parts << (row.atributoId ? QString::number(*row.atributoId) : QString()) + QLatin1Char('=') + row.nombre
                + QLatin1Char('=') + row.valor;
    // Joined with a control character that is not normally typed, so text moving from one field to
    // the next still changes the result.
    return parts.join(QChar(0x1f));
}

// Shows a problem as a toast and, where possible, also at the row it concerns. The row is found by
// comparing the exact message, accents included, so rewording one of these texts where it is
// produced sends it to the default row, the ingredients.
void ProductoFormBase::refuseChoice(QWidget *self, const QString &problem)
{
    ToastService::show(self, problem, ToastKind::Error);
    QString key = QStringLiteral("ingredientes");
    if (problem == QLatin1String("Seleccione una sucursal"))
        key = QStringLiteral("sucursal_id");
    else if (problem == QLatin1String("Seleccione la unidad"))
        key = QStringLiteral("unidad_id");
    else if (problem == QLatin1String("Seleccione la categoría"))
        key = QStringLiteral("categoria_id");
    // A row that this form lacks or currently hides cannot show a message or take the focus, so
    // the toast has to do. The unit row of a "Servicio" is such a case.
    if (!m_form->field(key) || !m_form->isRowShown(key))
        return;
    m_form->showErrors({ { key, problem } });
    m_form->focusFirstMessage();
}

// Keeps an unset id apart from one that is set but empty, which would otherwise look alike in a
// comparison.
QString ProductoFormBase::idText(const std::optional<QString> &id)
{
    return id.value_or(QStringLiteral("<none>"));
}

// Ends a save. A refused write shows its reason, with fallo passed along for the wording, and
// leaves the form as it was for another try. An unknown outcome gets no toast from here, as it
// must not be reported as a refusal.
void ProductoFormBase::saved(QWidget *self, const Outcome<Json> &outcome, const QString &fallo, const QString &hecho)
{
    if (!outcome.ok()) {
        if (!write_outcome::isUnknown(outcome.error()))
            ToastService::show(self, write_outcome::refusedText(outcome.error(), fallo), ToastKind::Error);
        return;
    }
    ToastService::show(self, hecho, ToastKind::Success);
    // The saved state becomes the clean one before leaving, so the page no longer counts as having
    // unsaved changes when the navigation runs.
    m_clean = snapshot();
    m_form->markClean();
    m_nav.replace(QStringLiteral("/productos"));
}

} // namespace producto_form
