/*
 * Builds the form for a new ingredient, simple or composed, blank or filled from an existing one,
 * and sends it. The constructor lays out the fields of both types and then starts loading the
 * units, the branches and, for a duplicate, the record; these loads may end in any order. The
 * chosen unit, type and branches therefore live in members, which showType writes back to the
 * boxes whenever lists or choices change. save gathers the values, checks them and builds one of
 * two requests by type. m_clean holds the state that the leave guard compares with the present
 * one.
 */
#include "screens/ingredientes/crear_ingrediente_screen.h"

#include "data/app_error.h"
#include "data/json_cast.h"
#include "data/number_text.h"
#include "data/write_outcome.h"
#include "screens/common/form_widgets.h"
#include "screens/ingredientes/componentes_editor.h"
#include "screens/ingredientes/ingrediente_form_parts.h"
#include "services/ingredientes_service.h"
#include "services/productos_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/form_view.h"
#include "ui/leave_guard.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace ingredientes;
using namespace form_widgets;
using namespace ingrediente_form;

namespace {

// The service is taken by value so that the coroutine keeps it alive while it waits, whatever
// happens to the screen. A reply that is not an object is raised as an error and reaches the
// caller as a failed outcome.
QCoro::Task<Json> fetchIngrediente(std::shared_ptr<IngredientesService> service, qint64 id)
{
    const Json record = co_await service->obtenerIngrediente(id);
    if (!record.is_object())
        throw PlainError(QStringLiteral("Respuesta invalida del servidor"));
    co_return record;
}

// Awaiting here, rather than handing on the inner task, keeps the form in this coroutine's frame
// until the request has ended.
QCoro::Task<Json> sendCreate(std::shared_ptr<IngredientesService> service, MultipartForm form)
{
    co_return co_await service->agregarIngrediente(form);
}

std::optional<qint64> idOfText(const std::optional<QString> &text)
{
    return text ? parseIntText(*text) : std::nullopt;
}

// No value and an empty text both count as no choice.
bool unset(const std::optional<QString> &value)
{
    return !value || value->isEmpty();
}

// The hint only suggests a keyboard for numbers; it does not restrict what can be typed, so the
// value remains free text until it is checked on saving.
QLineEdit *numberField(const QString &name)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return edit;
}

} // namespace

CrearIngredienteScreen::CrearIngredienteScreen(std::shared_ptr<IngredientesService> ingredientes,
    std::shared_ptr<ProductosService> productos, std::optional<qint64> duplicar, Navigator nav, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(ingredientes))
    , m_productos(std::move(productos))
    , m_nav(std::move(nav))
{
    setObjectName(QStringLiteral("crearIngrediente"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_bar = new AppBar(duplicar ? QStringLiteral("Duplicar Ingrediente") : QStringLiteral("Nuevo Ingrediente"), this);
    m_bar->setBackAction([nav = m_nav] { nav.replace(QStringLiteral("/ingredientes")); });
    layout->addWidget(m_bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_form = new FormView;
    m_form->setWriteWords(saveWords);
    const Encabezado cabeza = encabezado(m_form);
    m_nombre = cabeza.nombre;
    m_unidad = cabeza.unidad;
    m_tipo = cabeza.tipo;

    // Simple: the branch and quantity of the initial stock.
    m_sucStock = combo(QStringLiteral("sucursalStock"), QStringLiteral("Sucursal"));
    m_form->addField(QStringLiteral("sucursal_stock"), QStringLiteral("Stock inicial"), m_sucStock);
    m_existencias = numberField(QStringLiteral("existencias"));
    m_form->addField(QStringLiteral("existencias"), QStringLiteral("Cantidad (existencias)"), m_existencias);

    // Compuesto: the components and the optional batch.
    m_sucComp = combo(QStringLiteral("sucursalComponentes"), QStringLiteral("Sucursal"));
    m_form->addField(QStringLiteral("sucursal_componentes"), QStringLiteral("Sucursal para componentes"), m_sucComp);
    const SeccionComponentes componentes = seccionComponentes(QStringLiteral("componente-create-"));
    m_agregarComponente = componentes.agregar;
    m_componentes = componentes.editor;
    m_form->addField(QStringLiteral("componentes"), QStringLiteral("Componentes del Ingrediente"), componentes.box);
    m_sucLote = combo(QStringLiteral("sucursalLote"), QStringLiteral("Sucursal"));
    m_form->addField(QStringLiteral("sucursal_lote"), QStringLiteral("Producción por lote (opcional)"), m_sucLote);
    m_lote = numberField(QStringLiteral("cantidadLote"));
    m_form->addField(QStringLiteral("cantidad_lote"), QStringLiteral("Cantidad por lote"),
        withNote(m_lote, QStringLiteral("0 para desactivar")));

    // The minimum: one field for both types, its note by type.
    m_minimo = numberField(QStringLiteral("stockMinimo"));
    // withNote hands back the label of the note, which showType fills, so this must come before
    // the first showType call.
    m_form->addField(QStringLiteral("stock_minimo"), QStringLiteral("Umbral mínimo para el siguiente día"),
        withNote(m_minimo, QString(), &m_minimoNote));

    auto *volver = new QPushButton(QStringLiteral("Volver"));
    volver->setObjectName(QStringLiteral("volver"));
    m_form->addButton(volver);
    m_form->setButtonsCentred(true);
    scroll->setWidget(m_form);
    layout->addWidget(scroll, 1);

    connect(volver, &QPushButton::clicked, this, [nav = m_nav] { nav.replace(QStringLiteral("/ingredientes")); });
    connect(m_form, &FormView::saveRequested, this, [this] { save(); });
    // activated fires only when the user picks an entry, not when code sets the index. showType
    // and fillChoices can therefore set these boxes without setting off the handlers again.
    connect(m_tipo, &QComboBox::activated, this, [this] { setTipo(m_tipo->currentData().toString()); });
    connect(m_unidad, &QComboBox::activated, this, [this] { m_unidadId = chosen(m_unidad); });
    connect(m_sucStock, &QComboBox::activated, this, [this] { m_sucursalStock = chosen(m_sucStock); });
    connect(m_sucLote, &QComboBox::activated, this, [this] { m_sucursalLote = chosen(m_sucLote); });
    // A new branch changes only which simple ingredients are offered; the component rows already
    // entered stay.
    connect(m_sucComp, &QComboBox::activated, this, [this] {
        m_sucursalComp = chosen(m_sucComp);
        cargarSimples();
    });
    connect(m_agregarComponente, &QPushButton::clicked, m_componentes, &ComponentesEditor::addRow);
    // Until the first snapshot is taken m_clean is null, and the form counts as unchanged.
    leave_guard::watch(this, [this] { return !m_clean.isNull() && snapshot() != m_clean; });
    showType();
    // The form as first shown is the starting point for the leave guard, taken before any load is
    // started.
    m_clean = snapshot();

    cargarUnidades();
    cargarSucursales();
    if (duplicar)
        cargarDuplicado(*duplicar);
}

// Joins the entered values into one text, so that two states of the form can be compared at once.
// The separator is a control character that is not normally typed, which keeps "ab" next to an
// empty field apart from "a" next to "b". The components branch is left out because it is not sent
// with the ingredient. A row with ingredient 12 and the quantity "0.5" adds "12=0.5"; without an
// ingredient it adds "=0.5".
QString CrearIngredienteScreen::snapshot() const
{
    QStringList parts { m_nombre->text(), m_unidadId.value_or(QString()), m_tipoActual, m_existencias->text(),
        m_lote->text(), m_minimo->text(), m_sucursalStock.value_or(QString()), m_sucursalLote.value_or(QString()) };
    for (const Componente &row : m_componentes->rows())
        parts << (row.ingredienteId ? QString::number(*row.ingredienteId) : QString()) + QLatin1Char('=')
                + readString(row.cantidad);
    return parts.join(QChar(0x1f));
}

void CrearIngredienteScreen::setTipo(const QString &tipo)
{
    // Any text other than "Compuesto" counts as "Simple".
    m_tipoActual = tipo == QLatin1String("Compuesto") ? tipo : QStringLiteral("Simple");
    // Empty while the branches have not arrived. The type then changes without a default branch,
    // and cargarSucursales fills it in later.
    const QString firstBranch = m_sucursales.empty() ? QString() : readString(valueAt(m_sucursales.front(), "id"));
    if (m_tipoActual == QLatin1String("Compuesto")) {
        // Only an open choice takes the first branch, so one made earlier survives switching
        // between the types.
        if (unset(m_sucursalComp) && !firstBranch.isEmpty())
            m_sucursalComp = firstBranch;
        showType();
        cargarSimples();
    } else {
        if (unset(m_sucursalStock) && !firstBranch.isEmpty())
            m_sucursalStock = firstBranch;
        showType();
    }
}

// Brings the widgets in line with the members: the type box, the rows that belong to the type, the
// note under the minimum and the four choice boxes. Rows of the other type are only hidden and
// their values kept, so they are there again when the user switches back.
void CrearIngredienteScreen::showType()
{
    const bool compuesto = m_tipoActual == QLatin1String("Compuesto");
    // Relies on the type box listing the simple type first and the composed one second.
    m_tipo->setCurrentIndex(compuesto ? 1 : 0);
    for (const char *key : { "sucursal_stock", "existencias" })
        setRowShown(m_form, QString::fromLatin1(key), !compuesto);
    for (const char *key : { "sucursal_componentes", "componentes", "sucursal_lote", "cantidad_lote" })
        setRowShown(m_form, QString::fromLatin1(key), compuesto);
    m_minimoNote->setText(compuesto
            ? QStringLiteral("Si el compuesto queda por debajo, el reporte sugerirá producirlo mañana.")
            : QStringLiteral("Si queda por debajo, el reporte lo marcará para comprar o reponer."));
    // Refilled from the lists loaded so far, with the member as the selection; a choice made
    // before its list arrived appears once the list is there.
    fillChoices(m_sucStock, m_sucursales, m_sucursalStock);
    fillChoices(m_sucComp, m_sucursales, m_sucursalComp);
    fillChoices(m_sucLote, m_sucursales, m_sucursalLote);
    fillChoices(m_unidad, m_unidades, m_unidadId);
}

void CrearIngredienteScreen::syncBusy()
{
    // "Guardar" waits for a duplicate's load; a save keeps it off on its own.
    if (!m_form->isSubmitting())
        m_form->saveAction()->setEnabled(!m_loadingDuplicate);
}

void CrearIngredienteScreen::cargarUnidades()
{
    launchGuarded(this, ingrediente_form::cargarUnidades(m_service), [this](Outcome<Json> outcome) {
        // A failed load or a reply that is not a list leaves the box without units. m_unidadId is
        // not touched, so a duplicate's unit is selected whether it arrives before or after the
        // list.
        m_unidades = outcome.ok() && outcome.get().is_array() ? outcome.get() : Json::array();
        fillChoices(m_unidad, m_unidades, m_unidadId);
    });
}

void CrearIngredienteScreen::cargarSucursales()
{
    launchGuarded(this, ingrediente_form::cargarSucursales(m_productos), [this](Outcome<Json> outcome) {
        if (!outcome.ok())
            return failure_report::toastPrefixed(this, QStringLiteral("Error sucursales: "), outcome.error());
        m_sucursales = outcome.get();
        if (!m_sucursales.empty()) {
            // Only the choices still open take the first branch: a
            // duplicate's own branch wins whichever load ends first.
            const QString first = readString(valueAt(m_sucursales.front(), "id"));
            for (std::optional<QString> *branch : { &m_sucursalComp, &m_sucursalStock, &m_sucursalLote }) {
                if (!*branch)
                    *branch = first;
            }
        }
        const bool clean = !leave_guard::hasChanges(this);
        showType();
        if (clean)
            m_clean = snapshot();
        // The type may already be composed, through a duplicate or the user, when the branches
        // arrive. The components branch may only now be known, so the simple ingredients are
        // loaded here too.
        if (m_tipoActual == QLatin1String("Compuesto"))
            cargarSimples();
    });
}

// Loads the simple ingredients of the components branch and offers them in the pickers. When a
// load fails, the options offered before stay in place.
void CrearIngredienteScreen::cargarSimples()
{
    if (unset(m_sucursalComp)) {
        // Without a branch, a load still under way is given up, or its late reply would fill the
        // pickers that are emptied here.
        m_simplesLatest.drop();
        m_componentes->setOptions(Json::array());
        return;
    }
    // Only the load of the branch chosen last is shown.
    launchLatest(this, m_simplesLatest, ingrediente_form::cargarSimples(m_service, *m_sucursalComp),
        [this](Outcome<Json> outcome) {
            if (!outcome.ok())
                return failure_report::toastPrefixed(
                    this, QStringLiteral("Error cargando ingredientes simples: "), outcome.error());
            m_componentes->setOptions(outcome.get());
        });
}

void CrearIngredienteScreen::cargarDuplicado(qint64 id)
{
    // Set before syncBusy, which reads it to turn "Guardar" off. The callback clears it on success
    // and on failure alike, so a failed load leaves a form that can be filled by hand and saved.
    m_loadingDuplicate = true;
    syncBusy();
    launchGuarded(this, fetchIngrediente(m_service, id), [this](Outcome<Json> outcome) {
        m_loadingDuplicate = false;
        if (outcome.ok())
            applyDuplicate(outcome.get());
        else
            failure_report::toastPrefixed(this, QStringLiteral("Error al duplicar ingrediente: "), outcome.error());
        syncBusy();
    });
}

// Fills the form from a stored ingredient. The branches must be set before the batch and the
// minimum, which are looked up by branch, and the snapshot comes last so that it holds all the
// copied values.
void CrearIngredienteScreen::applyDuplicate(const Json &record)
{
    const Json &stocks = valueAt(record, "sucursales");
    m_componentes->setRows(componentesOf(record));
    // "Salsa" becomes "Salsa + Copia".
    m_nombre->setText(readString(valueAt(record, "nombre")) + QStringLiteral(" + Copia"));
    const Json &unidadId = valueAt(record, "unidad_id");
    // The unit is taken from "unidad_id" or, where that is null, from the id of the nested
    // "unidades" object; with neither, none is chosen.
    const Json &unidadObj = valueAt(valueAt(record, "unidades"), "id");
    m_unidadId = !unidadId.is_null() ? std::optional(readString(unidadId))
        : !unidadObj.is_null()       ? std::optional(readString(unidadObj))
                                     : std::nullopt;
    const Json &tipo = valueAt(record, "tipo");
    m_tipoActual = tipo.is_null() ? QStringLiteral("Simple") : readString(tipo);
    // The stock is not copied: the new ingredient starts at 0, whatever the original has.
    m_existencias->setText(QStringLiteral("0"));
    // The record's first branch replaces all three choices, even those already defaulted by
    // cargarSucursales. A record without one leaves them as they are.
    if (const std::optional<QString> branch = primeraSucursal(stocks)) {
        m_sucursalStock = branch;
        m_sucursalLote = branch;
        m_sucursalComp = branch;
    }
    const bool compuesto = m_tipoActual == QLatin1String("Compuesto");
    // Both figures belong to a branch. The batch comes from the batch branch; the minimum comes
    // from that same branch for a composed ingredient and from the stock branch for a simple one.
    m_lote->setText(fieldText(stockValue(stocks, m_sucursalLote.value_or(QString()), "cantidad_lote")));
    m_minimo->setText(fieldText(
        stockValue(stocks, (compuesto ? m_sucursalLote : m_sucursalStock).value_or(QString()), "stock_minimo")));
    showType();
    // The filled copy counts as unchanged, so leaving it untouched raises no question about lost
    // changes.
    m_clean = snapshot();
    if (compuesto)
        cargarSimples();
}

// Collects what the checks and the request need, reading texts from the fields and choices from
// the members. The values of both types are included; save picks those that fit.
CrearValores CrearIngredienteScreen::values() const
{
    CrearValores v;
    v.nombre = m_nombre->text();
    v.existencias = m_existencias->text();
    v.stockMinimo = m_minimo->text();
    v.cantidadLote = m_lote->text();
    v.tipo = m_tipoActual;
    v.unidad = m_unidadId;
    v.sucursalStock = m_sucursalStock;
    v.sucursalLote = m_sucursalLote;
    v.componentes = m_componentes->rows();
    return v;
}

// Goes through three gates: problems shown at their fields, then a single problem shown as a
// toast, and only then the request. Nothing is sent while either check finds something.
void CrearIngredienteScreen::save()
{
    const CrearValores v = values();
    if (!m_form->validate(fieldProblems(v)).isEmpty())
        return;
    if (const auto problem = crearProblem(v))
        return ToastService::show(this, *problem, ToastKind::Error);
    MultipartForm form;
    if (v.tipo == QLatin1String("Compuesto")) {
        // A quantity may be a loaded number or a typed text; cantidadOf turns both into a number,
        // so they are sent written alike.
        QList<ComponenteIngrediente> rows;
        for (const Componente &row : v.componentes)
            rows.append({ row.ingredienteId, decimalNumberText(cantidadOf(row)) });
        // The initial stock is not passed for a composed ingredient, even if it was typed before
        // the type was switched. A batch branch that is missing or empty is sent as none.
        form = formularioIngredienteCompuesto(v.nombre, idOfText(v.unidad), rows,
            unset(v.sucursalLote) ? std::nullopt : idOfText(v.sucursalLote), v.cantidadLote, v.stockMinimo);
    } else {
        // Component rows and batch values left over from the other type are not passed on here.
        form = formularioIngredienteSimple(
            v.nombre, idOfText(v.unidad), idOfText(v.sucursalStock), v.existencias, v.stockMinimo);
    }
    // The request is moved into the coroutine, so form must not be read after this line.
    m_form->submit(sendCreate(m_service, std::move(form)), [this](Outcome<Json> outcome) {
        if (!outcome.ok()) {
            // An unknown outcome means that the ingredient may have been created after all. No
            // toast is shown from here then, as "Error al crear" would state a refusal that nobody
            // has confirmed.
            if (!write_outcome::isUnknown(outcome.error()))
                ToastService::show(this,
                    QStringLiteral("Error al crear: ") + write_outcome::refusedText(outcome.error(), QString()),
                    ToastKind::Error);
            return;
        }
        ToastService::show(this, QStringLiteral("Ingrediente creado"), ToastKind::Success);
        // Both marks come before the navigation; otherwise the leave guard would still see unsaved
        // changes in a form that has just been saved.
        m_clean = snapshot();
        m_form->markClean();
        m_nav.replace(QStringLiteral("/ingredientes"));
    });
}
