/*
 * Runs the form that creates a product, either blank or as a copy of a stored one. Texts and
 * checkboxes live in the widgets, while the chosen ids, the choice lists and the recipe live in
 * m_state; campos() gathers the first, and save() and snapshot() join both. A choice or a finished
 * load changes m_state first, and redraw() then carries it to the widgets. For a copy, "Guardar"
 * stays off until the source has been read, and applyDuplicate then fills widgets and state
 * together.
 */
#include "screens/productos/crear_producto_screen.h"

#include "data/json_cast.h"
#include "data/write_outcome.h"
#include "screens/common/form_widgets.h"
#include "screens/productos/crear_producto_rules.h"
#include "screens/productos/producto_atributos_editor.h"
#include "screens/productos/producto_form_parts.h"
#include "screens/productos/producto_receta_editor.h"
#include "services/empresa_service.h"
#include "services/productos_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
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
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace form_widgets;
using namespace producto_form;

namespace {

// The form is taken by value, so the coroutine's frame owns it for as long as the request is
// awaited.
QCoro::Task<Json> sendCreate(std::shared_ptr<ProductosService> service, MultipartForm form)
{
    co_return co_await service->agregarProducto(form);
}

// Wording for a save whose result is uncertain: the product may have been created, and the product
// list is the place to look. It reaches the form through startForm.
const write_outcome::Words saveWords { QStringLiteral("el producto pudo haberse creado"),
    QStringLiteral("la lista de productos") };

} // namespace

CrearProductoScreen::CrearProductoScreen(std::shared_ptr<ProductosService> service,
    std::shared_ptr<EmpresaService> empresa, std::shared_ptr<FilePicker> picker, std::optional<qint64> duplicar,
    Navigator nav, QWidget *parent)
    : QWidget(parent)
    , ProductoFormBase(std::move(service), std::move(empresa), std::move(picker), std::move(nav))
    , m_duplicar(duplicar)
{
    buildPage(this, QStringLiteral("crearProducto"),
        duplicar ? QStringLiteral("Duplicar Producto") : QStringLiteral("Nuevo Producto"));
    buildForm();
    // The failed view is shown here only after a copy's load has failed, so m_duplicar is set when
    // the retry runs.
    m_stack->setRetry([this] { cargarDuplicado(); });
    m_stack->showContent();

    // While m_clean is still null nothing counts as changed. Later each check builds a fresh
    // snapshot and compares it with the one kept.
    leave_guard::watch(this, [this] { return !m_clean.isNull() && snapshot() != m_clean; });
    redraw();
    // Taken after redraw(), so that what redraw() itself puts into the widgets does not count as
    // the user's change.
    m_clean = snapshot();

    // These loads and the copy's load run side by side and may end in any order. Each one writes
    // to m_state and redraws from it, so none has to wait for another.
    cargarForaneas();
    if (m_duplicar)
        cargarDuplicado();
}

// Creates the rows from top to bottom, then connects the signals and sets the first visible state.
// The order matters: the handlers and showType() touch widgets from several rows, so those must
// exist before the first of them runs.
void CrearProductoScreen::buildForm()
{
    QScrollArea *scroll = startForm(new FormView, saveWords);

    m_nombre = campoLinea(QStringLiteral("nombre"));
    // The first argument is the key by which the form knows the row. fieldProblems uses the same
    // keys, so that a message can find its field.
    m_form->addField(QStringLiteral("nombre"), QStringLiteral("Nombre"), m_nombre);
    m_descripcion = campoTexto(QStringLiteral("descripcion"), 2);
    m_form->addField(QStringLiteral("descripcion"), QStringLiteral("Descripción"), m_descripcion);

    // The online catalogue, closed at first.
    m_catalogoToggle = new QToolButton;
    m_catalogoToggle->setObjectName(QStringLiteral("catalogoToggle"));
    m_catalogoToggle->setText(QStringLiteral("Catalogo"));
    m_catalogoToggle->setIcon(material_icons::themedIcon(QStringLiteral("storefront")));
    m_catalogoToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_catalogoToggle->setCheckable(true);
    m_form->addField(QStringLiteral("catalogo"), QString(), m_catalogoToggle);
    m_publicar = casilla(QStringLiteral("Publicar producto"), QStringLiteral("publicar"));
    m_form->addField(QStringLiteral("publicado_catalogo"), QString(), m_publicar);
    m_slug = campoLinea(QStringLiteral("slug"));
    m_form->addField(QStringLiteral("catalogo_slug"), QStringLiteral("Slug de catalogo (opcional)"), m_slug);
    m_descripcionCatalogo = campoTexto(QStringLiteral("descripcionCatalogo"), 3);
    m_form->addField(
        QStringLiteral("descripcion_catalogo"), QStringLiteral("Descripcion de catalogo"), m_descripcionCatalogo);
    m_precioCatalogo = campoLinea(QStringLiteral("precioCatalogo"), true);
    m_form->addField(
        QStringLiteral("precio_catalogo"), QStringLiteral("Precio de catalogo (opcional)"), m_precioCatalogo);
    m_mostrarPrecio = casilla(QStringLiteral("Mostrar precio"), QStringLiteral("mostrarPrecio"));
    // On from the start, the same default that fillFromDuplicate uses when the source does not
    // say.
    m_mostrarPrecio->setChecked(true);
    m_form->addField(QStringLiteral("mostrar_precio_catalogo"), QString(), m_mostrarPrecio);
    m_mostrarStock = casilla(QStringLiteral("Mostrar stock"), QStringLiteral("mostrarStock"));
    m_form->addField(QStringLiteral("mostrar_stock_catalogo"), QString(), m_mostrarStock);
    m_destacado = casilla(QStringLiteral("Producto destacado"), QStringLiteral("destacado"));
    m_form->addField(QStringLiteral("catalogo_destacado"), QString(), m_destacado);

    m_sucursal = combo(QStringLiteral("sucursal"), QStringLiteral("Sucursal"));
    QLabel *sucursalNote = nullptr;
    // withNote hands its label back through the pointer, so the style can be applied only after
    // this call.
    m_form->addField(QStringLiteral("sucursal_id"), QStringLiteral("Sucursal"),
        withNote(m_sucursal, QStringLiteral("El stock inicial que ingreses abajo aplica solo a esta sucursal."),
            &sucursalNote));
    style_roles::apply(sucursalNote, StyleRole::Muted, QStringLiteral("font-size: 12px;"));
    // Widgets used later but not created in this method, such as m_precio, m_codigo and
    // m_precioCompra, belong to the shared part of the form.
    addSharedRows();
    m_existencias = campoLinea(QStringLiteral("existencias"), true);
    m_form->addField(QStringLiteral("existencias"), QStringLiteral("Stock inicial en sucursal"), m_existencias);

    // Both checkboxes sit in one row under the key "sin_limite", so hiding that row would take
    // "¿Acumula puntos?" with it.
    auto *checks = new QWidget;
    auto *checksRow = new QHBoxLayout(checks);
    checksRow->setContentsMargins(0, 0, 0, 0);
    m_sinLimite = casilla(QStringLiteral("Sin límite de Stock"), QStringLiteral("sinLimite"));
    m_acumula = casilla(QStringLiteral("¿Acumula puntos?"), QStringLiteral("acumulaPuntos"));
    checksRow->addWidget(m_sinLimite);
    checksRow->addWidget(m_acumula);
    checksRow->addStretch(1);
    m_form->addField(QStringLiteral("sin_limite"), QString(), checks);
    m_producible = casilla(QStringLiteral("Producible (se elabora con receta)"), QStringLiteral("producible"));
    // This note is kept in a member, unlike the branch's, because showType() shows it only while
    // the checkbox is ticked.
    m_form->addField(QStringLiteral("producible"), QString(),
        withNote(m_producible,
            QStringLiteral("Al producir se descuentan los ingredientes de la receta y se suma stock real del "
                           "producto. La venta ya no descuenta ingredientes."),
            &m_producibleNote));
    style_roles::apply(m_producibleNote, StyleRole::Muted, QStringLiteral("font-size: 12px;"));

    // The commission and the photo, side by side.
    auto *halves = new QWidget;
    auto *halvesRow = new QHBoxLayout(halves);
    halvesRow->setContentsMargins(0, 0, 0, 0);
    m_comision = campoLinea(QStringLiteral("comision"), true);
    halvesRow->addWidget(m_comision, 1);
    auto *fotoHalf = new QHBoxLayout;
    m_fotoButton = new QPushButton(material_icons::themedIcon(QStringLiteral("image"), QPalette::ButtonText, 18),
        QStringLiteral("Seleccionar imagen"));
    m_fotoButton->setObjectName(QStringLiteral("seleccionarImagen"));
    m_fotoNombre = new QLabel;
    m_fotoNombre->setObjectName(QStringLiteral("fotoNombre"));
    m_fotoNombre->setMinimumWidth(40);
    // Ignoring the label's own width keeps a long file name from widening the form; the label
    // takes whatever room is left beside the button, down to 40 pixels.
    m_fotoNombre->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    fotoHalf->addWidget(m_fotoButton);
    fotoHalf->addWidget(m_fotoNombre, 1);
    halvesRow->addLayout(fotoHalf, 1);
    m_form->addField(QStringLiteral("comision"), QStringLiteral("Comisión"), halves);
    m_form->addField(QStringLiteral("foto"), QString(), vistaPrevia(&m_preview));

    // The recipe of a composed product.
    addReceta([this](int row, qint64 id) { m_state.elegirIngredienteCrear(row, id); });
    finishForm(this, scroll);

    connect(m_catalogoToggle, &QToolButton::toggled, this, [this](bool open) { setCatalogoOpen(open); });
    // activated comes only from the user's choice, not from an index set by code, so refilling the
    // list in redraw() does not start another load of ingredients.
    connect(m_sucursal, &QComboBox::activated, this, [this] { chooseSucursal(chosen(m_sucursal)); });
    // Unlimited stock and producible exclude each other, the same rule that fillFromDuplicate and
    // formulario keep. Ticking this one clears the other; unticking it only shows the rows anew.
    connect(m_sinLimite, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_producible->setChecked(false);
        showType();
    });
    connect(m_producible, &QCheckBox::toggled, this, [this] { showType(); });
    // Called by hand because the button already starts unchecked: no toggled signal would come to
    // fold the catalogue rows.
    setCatalogoOpen(false);
    showFoto();
}

void CrearProductoScreen::setCatalogoOpen(bool open)
{
    // Changing the button emits toggled, which calls this method again with the same value. By
    // then the button agrees, so the nesting ends after one step, and this outer call just sets
    // the rows once more.
    if (m_catalogoToggle->isChecked() != open)
        m_catalogoToggle->setChecked(open); // comes back here through toggled
    for (const char *key : { "publicado_catalogo", "catalogo_slug", "descripcion_catalogo", "precio_catalogo",
             "mostrar_precio_catalogo", "mostrar_stock_catalogo", "catalogo_destacado" })
        // A section the user opens and closes: closed, it gives its room up.
        m_form->setRowShown(QString::fromLatin1(key), open, FormView::RowRoom::Folded);
}

void CrearProductoScreen::setTipo(const QString &tipo)
{
    // An empty type counts as "Estandar", so m_tipoActual is not left empty by this call.
    m_tipoActual = tipo.isEmpty() ? QStringLiteral("Estandar") : tipo;
    showType();
}

void CrearProductoScreen::chooseSucursal(const std::optional<QString> &id)
{
    // A true result has to mean that the branch has a numeric id, because it is dereferenced at
    // once. In the other case the load still running for an earlier branch is dropped, or its
    // ingredients could arrive under the new choice.
    if (m_state.elegirSucursal(id)) {
        cargarIngredientes(*m_state.sucursalNumero());
    } else {
        m_sucursalLatest.drop();
    }
    // Shows the new choice without waiting; when ingredients are being loaded, their arrival
    // redraws again.
    redraw();
}

void CrearProductoScreen::chooseCategoria(const std::optional<QString> &id)
{
    // Stored before the call, which is given no id of its own.
    m_state.categoriaId = id;
    cargarAtributos(this);
}

void CrearProductoScreen::showType()
{
    showTypeRows(true);
    m_producibleNote->setVisible(m_producible->isChecked());
}

// Carries m_state to the widgets and not the other way, so the state must be up to date before
// this is called.
void CrearProductoScreen::redraw()
{
    fillChoices(m_sucursal, m_state.sucursales, m_state.sucursalId);
    showChoices();
    m_receta->setLines(RecetaRowsEditor::linesCrear(m_state));
    showType();
}

void CrearProductoScreen::showFoto()
{
    showPickedFoto([this] { m_preview->setUrl(std::nullopt); });
}

void CrearProductoScreen::syncBusy()
{
    // "Guardar" waits for a copy's load, and never saves a copy whose source
    // could not be read; a save keeps it off on its own.
    if (!m_form->isSubmitting())
        m_form->saveAction()->setEnabled(!m_loadingDuplicate && !m_duplicateFailed);
}

void CrearProductoScreen::cargarForaneas()
{
    launchGuarded(this, cargarRestaurante(m_empresa), [this](Outcome<bool> outcome) {
        if (!outcome.ok())
            return; // the flag stays as it was
        m_state.restaurante = outcome.get();
        showType();
    });
    // Asked without a branch or a category, so this brings the general lists; ingredients are
    // loaded once a branch is chosen.
    launchGuarded(this, cargarLookups(m_service, std::nullopt, std::nullopt), [this](Outcome<Json> outcome) {
        // get() stands inside the try so that a failed request and a reply that cannot be applied
        // end in the same message, without a redraw.
        try {
            m_state.applyForaneas(outcome.get());
        } catch (...) {
            return failure_report::toastPrefixed(this, QStringLiteral("Error foráneas: "), std::current_exception());
        }
        redraw();
    });
}

void CrearProductoScreen::cargarIngredientes(qint64 sucursal)
{
    // Only the branch chosen last fills the list.
    launchLatest(
        this, m_sucursalLatest, cargarLookups(m_service, sucursal, std::nullopt), [this](Outcome<Json> outcome) {
            try {
                m_state.applyIngredientesCrear(outcome.get(), true);
            } catch (...) {
                return failure_report::toastPrefixed(
                    this, QStringLiteral("Error cargando ingredientes: "), std::current_exception());
            }
            redraw();
        });
}

// Serves both the first load and the retry, which is why it clears the earlier failure and brings
// the form back into view. m_duplicar must hold an id.
void CrearProductoScreen::cargarDuplicado()
{
    m_loadingDuplicate = true;
    m_duplicateFailed = false;
    m_stack->showContent();
    // Called after both flags are set and before the load starts, so there is no moment in which
    // an unfilled copy can be saved.
    syncBusy();
    launchLatest(this, m_duplicadoLatest, cargarProductoGuardado(m_service, *m_duplicar),
        [this](Outcome<ProductoGuardado> outcome) {
            m_loadingDuplicate = false;
            if (outcome.ok()) {
                applyDuplicate(std::move(outcome.get()));
            } else {
                // A copy whose source could not be read is no blank product to save.
                m_duplicateFailed = true;
                const QString message
                    = failure_report::prefixed(QStringLiteral("Error al duplicar producto: "), outcome.error());
                ToastService::show(this, message, ToastKind::Error);
                m_stack->showFailed(message);
            }
            // Runs on both paths: after a success it gives "Guardar" back, and after a failure
            // m_duplicateFailed keeps it off until a retry succeeds.
            syncBusy();
        });
}

// Fills the form in a fixed order: fields and ids, then recipe and attributes, then the lists of
// the branch and the category, and last the redraw and the new clean snapshot. The snapshot must
// stay at the end, or the copied values would look like the user's changes.
void CrearProductoScreen::applyDuplicate(ProductoGuardado stored)
{
    const Json &producto = productoOf(stored.reply);
    ProductoCampos c;
    // Splits the product in two: texts and flags land in c and are set on the widgets below, while
    // the selected ids go straight into m_state and appear with redraw().
    crear_producto::fillFromDuplicate(producto, c, m_state);
    m_nombre->setText(c.nombre);
    m_descripcion->setPlainText(c.descripcion);
    m_descripcionCatalogo->setPlainText(c.descripcionCatalogo);
    m_precioCatalogo->setText(c.precioCatalogo);
    m_codigo->clear();
    m_precioCompra->setText(c.precioCompra);
    m_precio->setText(c.precio);
    m_mayorista->setText(c.precioMayorista);
    // Set directly and not through setTipo(), since the redraw() at the end runs showType()
    // anyway.
    m_tipoActual = c.tipo;
    m_acumula->setChecked(c.acumulaPuntos);
    m_publicar->setChecked(c.publicadoCatalogo);
    m_mostrarPrecio->setChecked(c.mostrarPrecioCatalogo);
    m_mostrarStock->setChecked(c.mostrarStockCatalogo);
    m_destacado->setChecked(c.catalogoDestacado);
    // Ticking this clears producible through its handler, so producible is set afterwards. The
    // next line cannot bring both on, because fillFromDuplicate gives producible only when the
    // stock is limited.
    m_sinLimite->setChecked(c.sinLimite);
    m_producible->setChecked(c.producible);
    m_existencias->setText(c.existencias);
    m_comision->setText(c.comision);
    m_foto.reset();
    m_state.loadRecetaYAtributos(recetaYAtributosOf(stored.reply));

    // The copy's branch and category replace whatever was chosen meanwhile.
    m_sucursalLatest.drop();
    m_categoriaLatest.drop();
    // The replies for the branch and the category are extras: either may be absent, and an
    // exception while applying one does not keep the copy from opening.
    if (stored.sucursal) {
        try {
            m_state.applyIngredientesCrear(*stored.sucursal, false);
        } catch (...) {
            failure_report::toastPrefixed(
                this, QStringLiteral("Error cargando ingredientes: "), std::current_exception());
        }
    }
    if (stored.categoria) {
        try {
            m_state.applyCategoria(*stored.categoria);
        } catch (...) {
        }
    }
    // Has to follow the branch's ingredient list, because the recipe's selected ingredients are to
    // be present beside the ones that list brought.
    m_state.ensureSelectedIngredientesPresent();
    showFoto();
    redraw();
    // From here on the copy as loaded is the clean state: leaving at once raises no question,
    // while any later change to a compared value does.
    m_clean = snapshot();
}

ProductoCampos CrearProductoScreen::campos() const
{
    // The shared fields come first and the catalogue's are added. These are read whether or not
    // the section is open, so folding it does not lose what was typed.
    ProductoCampos c = sharedCampos();
    c.catalogoSlug = m_slug->text();
    c.descripcionCatalogo = m_descripcionCatalogo->toPlainText();
    c.precioCatalogo = m_precioCatalogo->text();
    c.publicadoCatalogo = m_publicar->isChecked();
    c.mostrarPrecioCatalogo = m_mostrarPrecio->isChecked();
    c.mostrarStockCatalogo = m_mostrarStock->isChecked();
    c.catalogoDestacado = m_destacado->isChecked();
    return c;
}

QString CrearProductoScreen::snapshot() const
{
    const ProductoCampos c = campos();
    // Everything the leave guard should notice has to be listed here; a new field left out could
    // be edited and lost without a question. The photo counts by name and size: "a.png" with 2048
    // bytes becomes "a.png2048".
    QStringList parts { c.nombre, c.descripcion, c.codigoBarra, c.precioCompra, c.precio, c.precioMayorista,
        c.existencias, c.comision, c.catalogoSlug, c.descripcionCatalogo, c.precioCatalogo, c.tipo,
        idText(m_state.sucursalId), idText(m_state.categoriaId), idText(m_state.marcaId), idText(m_state.impuestoId),
        idText(m_state.unidadId), idText(m_state.proveedorId),
        c.foto ? c.foto->nombre + QString::number(c.foto->bytes.size()) : QString() };
    // The flags are added in a fixed order, so a switch changes the text at its own place. Ticking
    // one box and clearing another therefore still gives a different snapshot.
    for (bool on : { c.acumulaPuntos, c.sinLimite, c.producible, c.publicadoCatalogo, c.mostrarPrecioCatalogo,
             c.mostrarStockCatalogo, c.catalogoDestacado })
        parts << (on ? QStringLiteral("1") : QStringLiteral("0"));
    return fingerprint(std::move(parts));
}

void CrearProductoScreen::save()
{
    // Read once, so the values that are checked are the very ones that are sent.
    const ProductoCampos c = campos();
    const FieldErrors problems = crear_producto::fieldProblems(c);
    for (const FieldError &problem : problems) {
        // A message under a folded row would not be seen, so the catalogue is opened before the
        // form shows its problems.
        if (problem.field == QLatin1String("precio_catalogo"))
            setCatalogoOpen(true);
    }
    // Also called when the list is empty; the save goes on only if nothing comes back.
    if (!m_form->validate(problems).isEmpty())
        return;
    // The choices and the recipe are looked at only after the fields pass, and one problem at a
    // time is told.
    if (const auto problem = crear_producto::saveProblem(c, m_state))
        return refuseChoice(this, *problem);
    // The request is built here from c and the state as they stand, so changes made while it is
    // under way do not reach it.
    m_form->submit(sendCreate(m_service, crear_producto::formulario(c, m_state)), [this](Outcome<Json> outcome) {
        saved(this, outcome, QStringLiteral("Error al crear producto"), QStringLiteral("Producto creado"));
    });
}
