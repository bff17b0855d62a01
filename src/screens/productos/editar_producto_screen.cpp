/*
 * Loads one stored product into an editable form and sends it back as a single update. The
 * constructor builds the empty widgets once and starts the load; a coroutine gathers the replies,
 * which are read into a fresh form state that apply then shows in the widgets. After that the
 * choices and recipe rows live in m_state, the catalogue's settings in m_catalogo and the plain
 * texts in the widgets, and campos gathers the fields for both the change check and the save.
 * Until apply sets m_loaded, save does nothing and the leave guard sees no changes.
 */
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

// The three reads of the form, one after the other, then the lookups of the
// product's branch and category.
struct Edicion {
    Json lookups;
    Json reply;
    Json empresa;
    // Stays unset when the product names no branch; the loader then leaves the ingredients as the
    // general lookups gave them.
    std::optional<Json> sucursal;
    Json categoria;
};

// The services are taken by value, so the coroutine's frame keeps them alive across the awaits
// even if the screen goes away. A read that throws ends the sequence, and the caller gets that
// failure instead of a half-filled result.
QCoro::Task<Edicion> cargarEdicion(
    std::shared_ptr<ProductosService> service, std::shared_ptr<EmpresaService> empresa, qint64 id)
{
    Edicion out;
    out.lookups = co_await service->obtenerTablasForaneas();
    out.reply = co_await service->obtenerProducto(id);
    out.empresa = co_await empresa->obtenerEmpresa();
    // The ids come from the product's reply, so these lookups cannot start before it is in. A
    // product of branch 3 and category 7 asks first for (3, none) and then for (3, 7).
    const editar_producto::Referencias refs = editar_producto::referenciasOf(out.reply);
    if (refs.sucursal)
        out.sucursal = co_await service->obtenerTablasForaneas(refs.sucursal, std::nullopt);
    // Asked for even when both ids are missing, so this reply is present whenever the load
    // succeeds.
    out.categoria = co_await service->obtenerTablasForaneas(refs.sucursal, refs.categoria);
    co_return out;
}

// The form is a by-value parameter: the coroutine's frame owns it until the request has ended,
// after save has long returned.
QCoro::Task<Json> sendUpdate(std::shared_ptr<ProductosService> service, qint64 id, MultipartForm form)
{
    co_return co_await service->editarProducto(id, form);
}

const write_outcome::Words updateWords { QStringLiteral("el producto pudo haberse actualizado"),
    QStringLiteral("el producto en la lista") };

// A field that only shows: disabled, with a lock at its end.
QLineEdit *soloLectura(const QString &name)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setEnabled(false);
    edit->addAction(material_icons::themedIcon(QStringLiteral("security")), QLineEdit::TrailingPosition);
    return edit;
}

} // namespace

// The order matters: the page and form must exist before the load can show its progress in them,
// and the guard's snapshot reads widgets that buildForm creates.
EditarProductoScreen::EditarProductoScreen(std::shared_ptr<ProductosService> service,
    std::shared_ptr<EmpresaService> empresa, std::shared_ptr<FilePicker> picker, qint64 id, Navigator nav,
    QWidget *parent)
    : QWidget(parent)
    , ProductoFormBase(std::move(service), std::move(empresa), std::move(picker), std::move(nav))
    , m_id(id)
    , m_baseUrl(ImageLoader().baseUrl())
{
    buildPage(this, QStringLiteral("editarProducto"), QStringLiteral("Editar Producto"));
    buildForm();
    m_stack->setRetry([this] { cargar(); });

    // While a load runs or after it failed there is nothing to lose, so leaving asks no question;
    // afterwards the form counts as changed when its snapshot differs from the one apply kept.
    leave_guard::watch(this, [this] { return m_loaded && snapshot() != m_clean; });
    cargar();
}

// Creates the rows in the order they appear, without values; apply fills them after each
// successful load. The row keys given here are the ones later used to show or hide a row, as
// showStocks does with "stocks_por_sucursal".
void EditarProductoScreen::buildForm()
{
    QScrollArea *scroll = startForm(new FormView(nullptr, QStringLiteral("Actualizar")), updateWords);

    m_nombre = campoLinea(QStringLiteral("nombre"));
    m_form->addField(QStringLiteral("nombre"), QStringLiteral("Nombre"), m_nombre);
    m_form->addField(QStringLiteral("descripcion"), QStringLiteral("Descripción"), buildDescripcion());
    m_form->addField(QStringLiteral("catalogo"), QString(), buildCatalogoResumen());

    m_stocksCard = new QFrame;
    m_stocksCard->setObjectName(QStringLiteral("stocksResumen"));
    style_roles::apply(m_stocksCard, StyleRole::Card);
    auto *stocksColumn = new QVBoxLayout(m_stocksCard);
    auto *stocksTitle = new QLabel(QStringLiteral("Resumen actual por sucursal"));
    style_roles::apply(stocksTitle, StyleRole::Strong, QStringLiteral("font-weight: bold;"));
    stocksColumn->addWidget(stocksTitle);
    auto *chips = new QWidget;
    m_stocksFlow = new FlowLayout(chips, 8);
    m_stocksFlow->setContentsMargins(0, 0, 0, 0);
    stocksColumn->addWidget(chips);
    m_form->addField(QStringLiteral("stocks_por_sucursal"), QString(), m_stocksCard);

    m_sucursal = soloLectura(QStringLiteral("sucursal"));
    QLabel *sucursalNote = nullptr;
    m_form->addField(QStringLiteral("sucursal_id"), QStringLiteral("Sucursal asignada"),
        withNote(m_sucursal, QStringLiteral("La sucursal no se puede cambiar desde Editar producto."), &sucursalNote));
    style_roles::apply(sucursalNote, StyleRole::Muted, QStringLiteral("font-size: 12px;"));
    auto *movimientosNote = new QLabel(
        QStringLiteral("Los cambios de sucursal y stock se realizan solo desde Movimientos del producto."));
    movimientosNote->setWordWrap(true);
    style_roles::apply(movimientosNote, StyleRole::Muted, QStringLiteral("font-size: 12px;"));
    m_form->addField(QStringLiteral("nota_movimientos"), QString(), movimientosNote);

    addSharedRows();
    m_existencias = soloLectura(QStringLiteral("existencias"));
    QLabel *stockNote = nullptr;
    m_form->addField(QStringLiteral("existencias"), QStringLiteral("Stock actual en sucursal seleccionada"),
        withNote(m_existencias, QStringLiteral("El stock se ajusta solo desde Movimientos del producto."), &stockNote));
    style_roles::apply(stockNote, StyleRole::Muted, QStringLiteral("font-size: 12px;"));
    m_sinLimite = casilla(QStringLiteral("Sin límite de Stock"), QStringLiteral("sinLimite"));
    // Shows the stored setting without letting the user change it, which is why snapshot leaves it
    // out.
    m_sinLimite->setEnabled(false);
    m_form->addField(QStringLiteral("sin_limite"), QString(), m_sinLimite);
    m_producible = casilla(QStringLiteral("Producible (descuenta ingredientes al producir y genera stock real)"),
        QStringLiteral("producible"));
    m_form->addField(QStringLiteral("producible"), QString(), m_producible);
    m_acumula = casilla(QStringLiteral("¿Acumula puntos?"), QStringLiteral("acumulaPuntos"));
    m_form->addField(QStringLiteral("acumula_puntos"), QString(), m_acumula);
    m_comision = campoLinea(QStringLiteral("comision"), true);
    m_form->addField(QStringLiteral("comision"), QStringLiteral("Comisión"), m_comision);

    auto *fotoRow = new QWidget;
    auto *fotoLayout = new QHBoxLayout(fotoRow);
    fotoLayout->setContentsMargins(0, 0, 0, 0);
    m_fotoButton
        = new QPushButton(material_icons::themedIcon(QStringLiteral("image")), QStringLiteral("Cambiar imagen"));
    m_fotoButton->setObjectName(QStringLiteral("fotoButton"));
    fotoLayout->addWidget(m_fotoButton);
    m_fotoNombre = new QLabel;
    m_fotoNombre->setObjectName(QStringLiteral("fotoNombre"));
    fotoLayout->addWidget(m_fotoNombre, 1);
    m_form->addField(QStringLiteral("foto_boton"), QString(), fotoRow);
    m_form->addField(QStringLiteral("foto"), QString(), vistaPrevia(&m_preview));

    // Choosing an ingredient goes straight into m_state by row index, so the recipe is read from
    // the state when saving, not from the editor's widgets.
    addReceta([this](int row, qint64 record) { m_state.elegirIngredienteEditar(row, record); });
    finishForm(this, scroll);
}

// ---- Loading -----------------------------------------------------------------

void EditarProductoScreen::cargar()
{
    // Cleared first, so that a retry closes the form to save and to the leave guard until the new
    // data is in.
    m_loaded = false;
    m_form->saveAction()->setEnabled(false);
    m_stack->showLoading();
    launchLatest(this, m_cargaLatest, cargarEdicion(m_service, m_empresa, m_id), [this](Outcome<Edicion> outcome) {
        std::exception_ptr failure = outcome.error();
        if (!failure) {
            try {
                const Edicion &e = outcome.get();
                // The replies are read into a local state: if one of them turns out to be
                // unreadable, the throw leaves m_state as it was.
                ProductoFormState state;
                editar_producto::Cargado cargado = editar_producto::cargar(e.lookups, e.reply, e.empresa, state);
                if (e.sucursal)
                    state.applyIngredientesEditar(*e.sucursal);
                try {
                    // Optional step with its own try: a category reply that cannot be applied must
                    // not make the whole product fail to load.
                    state.applyCategoria(e.categoria);
                } catch (...) {
                    // the attributes stay those of the lookups
                }
                // Comes after the branch and category replies have been applied, so it works on
                // the lists the form will really use.
                state.ensureSelectedIngredientesPresent();
                // Must precede apply, which takes the branch name and the choices from m_state.
                m_state = std::move(state);
                apply(std::move(cargado));
                return;
            } catch (...) {
                // A reply that arrived but could not be read joins the failed request here, and
                // both end in the same message and retry page.
                failure = std::current_exception();
            }
        }
        // Nothing read is no product to save: the form stays closed
        // until a load succeeds.
        const QString message = failure_report::prefixed(QStringLiteral("Error al cargar: "), failure);
        ToastService::show(this, message, ToastKind::Error);
        m_stack->showFailed(message);
    });
}

// Puts a loaded product on screen and makes it the new reference for unsaved changes. It relies on
// m_state already belonging to the same product.
void EditarProductoScreen::apply(editar_producto::Cargado cargado)
{
    const ProductoCampos &c = cargado.campos;
    m_nombre->setText(c.nombre);
    m_descripcion->setPlainText(c.descripcion);
    // Reset after the text is set: a freshly loaded description counts as untouched, so a toolbar
    // insertion goes to its end.
    m_descripcionTocada = false;
    m_codigo->setText(c.codigoBarra);
    m_precioCompra->setText(c.precioCompra);
    m_precio->setText(c.precio);
    m_mayorista->setText(c.precioMayorista);
    m_comision->setText(c.comision);
    m_existencias->setText(c.existencias);
    // Assigned before showStocks and redraw, since both decide what is visible from the type.
    m_tipoActual = c.tipo;
    m_acumula->setChecked(c.acumulaPuntos);
    m_sinLimite->setChecked(c.sinLimite);
    m_producible->setChecked(c.producible);
    m_catalogo = CatalogoValores { c.publicadoCatalogo, c.mostrarPrecioCatalogo, c.mostrarStockCatalogo,
        c.catalogoDestacado, c.catalogoSlug, c.descripcionCatalogo, c.precioCatalogo };
    m_imagenes = CatalogoImagenes { cargado.imagenes, false, std::nullopt };
    m_stocks = cargado.stocks;
    m_fotoGuardada = cargado.fotoGuardada;
    // A photo picked before a reload is dropped, and the stored one is shown again.
    m_foto.reset();
    m_sucursal->setText(editar_producto::nombreSucursal(m_state.sucursales, m_state.sucursalId));
    showStocks();
    showFoto();
    showCatalogo();
    redraw();
    m_loaded = true;
    m_stack->showContent();
    // A load that finishes during a submit leaves the button disabled, so no second update can be
    // started from it.
    if (!m_form->isSubmitting())
        m_form->saveAction()->setEnabled(true);
    // Taken once all the widgets and choices are filled; taken earlier, the filling itself would
    // look like an edit by the user.
    m_clean = snapshot();
    m_form->markClean();
    refreshDialog();
}

// ---- Showing the state ---------------------------------------------------------

void EditarProductoScreen::setTipo(const QString &tipo)
{
    // An empty type falls back to "Estandar", so the rest of the form has a type to work with.
    m_tipoActual = tipo.isEmpty() ? QStringLiteral("Estandar") : tipo;
    showType();
    // The stock card depends on the type too: switching to "Servicio" hides it even when branches
    // have stock.
    showStocks();
}

// The id is stored before anything is redrawn or loaded, so the choices already show the new
// category while its attributes are being fetched.
void EditarProductoScreen::chooseCategoria(const std::optional<QString> &id)
{
    m_state.categoriaId = id;
    redraw();
    cargarAtributos(this);
}

// Separate from redraw so that setTipo can refresh the rows of a type without rebuilding the
// choices and the recipe.
void EditarProductoScreen::showType()
{
    showTypeRows(false);
}

void EditarProductoScreen::showStocks()
{
    // A layout item does not own its widget, so the chip and the item are deleted separately;
    // otherwise old labels would stay on the card after a reload.
    while (QLayoutItem *item = m_stocksFlow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const Json &entry : asDynamicList(m_stocks)) {
        auto *chip = new QLabel(editar_producto::stockChip(entry));
        chip->setObjectName(QStringLiteral("stockChip"));
        style_roles::apply(chip, StyleRole::Pill);
        m_stocksFlow->addWidget(chip);
    }
    // The row needs at least one entry and a type other than "Servicio"; two entries on a service
    // still give a hidden card.
    setRowShown(m_form, QStringLiteral("stocks_por_sucursal"),
        !asDynamicList(m_stocks).empty() && m_tipoActual != QLatin1String("Servicio"));
}

// Reads the texts back from the layout, in display order, so it reports what is shown and not what
// m_stocks holds.
QStringList EditarProductoScreen::stockChips() const
{
    QStringList out;
    for (int i = 0; i < m_stocksFlow->count(); ++i) {
        if (auto *label = qobject_cast<QLabel *>(m_stocksFlow->itemAt(i)->widget()))
            out << label->text();
    }
    return out;
}

// Redraws what depends on m_state. Call it after changing the state from code, as apply,
// chooseCategoria and save do.
void EditarProductoScreen::redraw()
{
    showChoices();
    m_receta->setLines(RecetaRowsEditor::linesEditar(m_state));
    showType();
}

void EditarProductoScreen::showFoto()
{
    // The stored photo is no file picked here: its name is not shown.
    showPickedFoto([this] { m_preview->setStoredName(m_fotoGuardada); });
}

// ---- Saving --------------------------------------------------------------------

ProductoCampos EditarProductoScreen::campos() const
{
    // The base collects the fields of the shared widgets; the catalogue's values have no widgets
    // in this form and are taken from m_catalogo.
    ProductoCampos c = sharedCampos();
    c.catalogoSlug = m_catalogo.slug;
    c.descripcionCatalogo = m_catalogo.descripcion;
    c.precioCatalogo = m_catalogo.precio;
    c.publicadoCatalogo = m_catalogo.publicado;
    c.mostrarPrecioCatalogo = m_catalogo.mostrarPrecio;
    c.mostrarStockCatalogo = m_catalogo.mostrarStock;
    c.catalogoDestacado = m_catalogo.destacado;
    return c;
}

// Reduces the editable values to one text, so that two moments can be compared. A picked photo
// counts by name and size, "a.png" with 2048 bytes giving "a.png2048", and no photo gives an empty
// part, which keeps the positions fixed. A new editable field must be added here, or changing it
// alone would not trigger the leave question.
QString EditarProductoScreen::snapshot() const
{
    const ProductoCampos c = campos();
    QStringList parts { c.nombre, c.descripcion, c.codigoBarra, c.precioCompra, c.precio, c.precioMayorista, c.comision,
        c.catalogoSlug, c.descripcionCatalogo, c.precioCatalogo, c.tipo, idText(m_state.categoriaId),
        idText(m_state.marcaId), idText(m_state.impuestoId), idText(m_state.unidadId), idText(m_state.proveedorId),
        c.foto ? c.foto->nombre + QString::number(c.foto->bytes.size()) : QString() };
    for (bool on : { c.acumulaPuntos, c.producible, c.publicadoCatalogo, c.mostrarPrecioCatalogo,
             c.mostrarStockCatalogo, c.catalogoDestacado })
        parts << (on ? QStringLiteral("1") : QStringLiteral("0"));
    return fingerprint(std::move(parts));
}

// Passes through the field checks, the checks on choices and recipe, and the building of the
// request; each can stop the save, and nothing is sent before all have passed.
void EditarProductoScreen::save()
{
    // A form whose product could not be read is no product to send.
    if (!m_loaded || m_form->isSubmitting())
        return;
    const ProductoCampos c = campos();
    if (!m_form->validate(editar_producto::fieldProblems(c)).isEmpty())
        return;
    // Takes m_state by reference and may change its recipe rows, even when it then reports a
    // problem; hence the redraw before the message.
    const auto problem = editar_producto::saveProblem(c, m_state);
    redraw(); // the availability pass may have named a row's ingredient anew
    if (problem)
        return refuseChoice(this, *problem);
    // Built after the availability pass, so the request carries the ingredients as that pass left
    // them.
    editar_producto::Formulario request = editar_producto::formulario(c, m_state);
    if (request.problem)
        return ToastService::show(this, *request.problem, ToastKind::Error);
    m_form->submit(sendUpdate(m_service, m_id, std::move(request.form)), [this](Outcome<Json> outcome) {
        saved(this, outcome, QStringLiteral("Error al actualizar producto"), QStringLiteral("Producto actualizado"));
    });
}
