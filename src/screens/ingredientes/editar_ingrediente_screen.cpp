/*
 * Loads one ingredient together with the unit and branch lists, shows it in an editable form and
 * writes changes back through one kind of edit request. loadAll fetches, apply copies the answer
 * into the members and fields, and showType redraws the combos, the type-dependent parts and the
 * stock list from those members. The combos write the chosen id into a member, and the saves read
 * unit and branch from there. save sends name, unit, type and components and then leaves the
 * screen, while saveBranch sends one figure of one branch and then loads everything again. Both
 * return at once unless m_loaded is set and m_busy is clear.
 */
#include "screens/ingredientes/editar_ingrediente_screen.h"

#include "data/app_error.h"
#include "data/formatters.h"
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
#include "ui/frames/load_state_stack.h"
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

// What fetchAll hands to apply: sucursales is an empty array when its read failed, and record has
// been checked to be an object.
struct Loaded {
    Json unidades, sucursales, record;
};

// The three reads at once, awaited together; only the record can fail.
QCoro::Task<Loaded> fetchAll(
    std::shared_ptr<IngredientesService> service, std::shared_ptr<ProductosService> productos, qint64 id)
{
    // QCoro tasks start running when they are called, so creating all three before the first
    // co_await puts the requests in flight together. Awaiting each call where it is made would run
    // them one after another.
    QCoro::Task<Json> unidades = service->obtenerUnidades();
    QCoro::Task<Json> sucursales = ingrediente_form::cargarSucursales(productos);
    QCoro::Task<Json> record = service->obtenerIngrediente(id);
    Loaded loaded;
    loaded.unidades = co_await std::move(unidades);
    try {
        // A failed branch list does not stop the edit. On a first load the branch members then
        // stay unset, so the branch combos have nothing to offer and saveBranch stops at
        // "Seleccione sucursal".
        loaded.sucursales = co_await std::move(sucursales);
    } catch (...) {
        loaded.sucursales = Json::array();
    }
    loaded.record = co_await std::move(record);
    // Any other kind of answer is turned into a failure here, so apply is not run and the form is
    // not filled with blanks that a save could send.
    if (!loaded.record.is_object())
        throw PlainError(QStringLiteral("Respuesta invalida del servidor"));
    co_return loaded;
}

// The parameters are taken by value so that they live in the coroutine's frame until the request
// ends; the callers' local form is gone by then. Both save paths come through here and differ only
// in the form they pass.
QCoro::Task<Json> sendEdit(std::shared_ptr<IngredientesService> service, qint64 id, MultipartForm form)
{
    co_return co_await service->editarIngrediente(id, form);
}

// How a save of this form that did not succeed is told.
QString saveFailure(const std::exception_ptr &failure, const QString &fallback)
{
    // This case is asked first because the write may have taken effect, so the text must not claim
    // that the save failed.
    if (write_outcome::isUnknown(failure))
        return write_outcome::unknownText(saveWords);
    return extractBackendMessage(failure, fallback);
}

QLabel *heading(const QString &text)
{
    auto *label = new QLabel(text);
    style_roles::apply(label, StyleRole::Heading);
    return label;
}

} // namespace

// Builds all the widgets once and connects them before anything is loaded. showType touches the
// combos, the batch box, the note and the stock column, so it has to come after all of them exist,
// and loadAll comes last because it switches the stack that holds them.
EditarIngredienteScreen::EditarIngredienteScreen(std::shared_ptr<IngredientesService> ingredientes,
    std::shared_ptr<ProductosService> productos, qint64 id, Navigator nav, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(ingredientes))
    , m_productos(std::move(productos))
    , m_id(id)
    , m_nav(std::move(nav))
    , m_branchResend(saveWords)
{
    setObjectName(QStringLiteral("editarIngrediente"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_bar = new AppBar(QStringLiteral("Editar Ingrediente"), this);
    m_bar->setBackAction([nav = m_nav] { nav.replace(QStringLiteral("/ingredientes")); });
    layout->addWidget(m_bar);
    m_stack = new LoadStateStack(this);
    m_stack->setRetry([this] { loadAll(); });
    layout->addWidget(m_stack, 1);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);

    m_form = new FormView;
    m_form->setWriteWords(saveWords);
    const Encabezado cabeza = encabezado(m_form);
    m_nombre = cabeza.nombre;
    m_unidad = cabeza.unidad;
    m_tipo = cabeza.tipo;
    m_sucComp = combo(QStringLiteral("sucursalComponentes"), QStringLiteral("Sucursal"));
    // showType hides and shows this row and the "componentes" row by these same keys, so a key
    // changed here must be changed there too.
    m_form->addField(QStringLiteral("sucursal_componentes"), QStringLiteral("Sucursal para componentes"), m_sucComp);
    const SeccionComponentes componentes = seccionComponentes(QStringLiteral("componente-edit-"));
    m_agregarComponente = componentes.agregar;
    m_componentes = componentes.editor;
    m_form->addField(QStringLiteral("componentes"), QStringLiteral("Componentes del Ingrediente"), componentes.box);
    auto *movimientos = new QPushButton(QStringLiteral("Movimientos"));
    movimientos->setObjectName(QStringLiteral("movimientos"));
    m_form->addButton(movimientos);
    auto *volver = new QPushButton(QStringLiteral("Volver"));
    volver->setObjectName(QStringLiteral("volver"));
    m_form->addButton(volver);
    m_form->setButtonsCentred(true);
    column->addWidget(m_form);

    // The stock of every branch.
    column->addWidget(heading(QStringLiteral("Stocks por sucursal")));
    m_filtro = combo(QStringLiteral("filtroStocks"), QStringLiteral("Filtrar sucursal (opcional)"));
    column->addWidget(new QLabel(QStringLiteral("Filtrar sucursal (opcional)")));
    column->addWidget(m_filtro);
    m_stocksBox = new QWidget;
    m_stocksBox->setObjectName(QStringLiteral("stocks"));
    // Holds nothing but what fillStocks puts in, one widget per line; fillStocks empties it
    // completely each time and stockLines reads it back.
    m_stocksColumn = new QVBoxLayout(m_stocksBox);
    m_stocksColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_stocksBox);

    // The batch size of one branch (composed only).
    m_loteBox = new QWidget;
    auto *loteColumn = new QVBoxLayout(m_loteBox);
    loteColumn->setContentsMargins(0, 0, 0, 0);
    loteColumn->addWidget(heading(QStringLiteral("Producción por lote (configuración)")));
    auto *loteRow = new QHBoxLayout;
    m_sucLote = combo(QStringLiteral("sucursalLote"), QStringLiteral("Sucursal"));
    loteRow->addWidget(m_sucLote, 1);
    m_lote = new QLineEdit;
    m_lote->setObjectName(QStringLiteral("cantidadLote"));
    m_lote->setPlaceholderText(QStringLiteral("Cantidad por lote"));
    m_lote->setToolTip(QStringLiteral("Cantidad por lote"));
    m_lote->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    loteRow->addWidget(withNote(m_lote, QStringLiteral("0 para desactivar")), 1);
    m_guardarLote = new QPushButton(QStringLiteral("Guardar"));
    m_guardarLote->setObjectName(QStringLiteral("guardarLote"));
    loteRow->addWidget(m_guardarLote, 0, Qt::AlignTop);
    loteColumn->addLayout(loteRow);
    column->addWidget(m_loteBox);
    m_simpleNote = new QLabel(QStringLiteral("Nota: el stock de ingredientes simples se aumenta desde Compras."));
    m_simpleNote->setWordWrap(true);
    style_roles::apply(m_simpleNote, StyleRole::Muted);
    column->addWidget(m_simpleNote);

    // The minimum of one branch.
    column->addWidget(heading(QStringLiteral("Umbral mínimo por sucursal")));
    auto *minRow = new QHBoxLayout;
    m_sucMin = combo(QStringLiteral("sucursalMinimo"), QStringLiteral("Sucursal"));
    minRow->addWidget(m_sucMin, 1);
    m_minimo = new QLineEdit;
    m_minimo->setObjectName(QStringLiteral("stockMinimo"));
    m_minimo->setPlaceholderText(QStringLiteral("Umbral mínimo"));
    m_minimo->setToolTip(QStringLiteral("Umbral mínimo"));
    m_minimo->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    minRow->addWidget(withNote(m_minimo, QStringLiteral("Meta mínima para el siguiente día")), 1);
    m_guardarMinimo = new QPushButton(QStringLiteral("Guardar"));
    m_guardarMinimo->setObjectName(QStringLiteral("guardarMinimo"));
    minRow->addWidget(m_guardarMinimo, 0, Qt::AlignTop);
    column->addLayout(minRow);
    column->addStretch(1);
    scroll->setWidget(page);
    m_stack->setContent(scroll);

    connect(m_form, &FormView::saveRequested, this, [this] { save(); });
    connect(movimientos, &QPushButton::clicked, this, [this] {
        m_nav.replace(QStringLiteral("/ingredientes/") + QString::number(m_id) + QStringLiteral("/movimientos"));
    });
    connect(volver, &QPushButton::clicked, this, [nav = m_nav] { nav.replace(QStringLiteral("/ingredientes")); });
    // activated is emitted for a choice by the user, not when code sets the index. That lets
    // showType refill and reselect the combos without running these handlers again.
    connect(m_tipo, &QComboBox::activated, this, [this] { setTipo(m_tipo->currentData().toString()); });
    connect(m_unidad, &QComboBox::activated, this, [this] { m_unidadId = chosen(m_unidad); });
    // The simple ingredients on offer are read per branch, so another branch needs another read.
    connect(m_sucComp, &QComboBox::activated, this, [this] {
        m_sucursalComp = chosen(m_sucComp);
        cargarSimples();
    });
    connect(m_agregarComponente, &QPushButton::clicked, m_componentes, &ComponentesEditor::addRow);
    connect(m_filtro, &QComboBox::activated, this, [this] {
        // No choice and the entry "Todas" both end as the empty text, which stands for every
        // branch. The list is redrawn from m_stocks without a request.
        m_filtroStocks = chosen(m_filtro).value_or(QString());
        fillStocks();
    });
    connect(m_sucLote, &QComboBox::activated, this, [this] {
        m_sucursalLote = chosen(m_sucLote);
        // The field follows the branch and takes its stored figure, replacing what was typed. With
        // 5 typed for one branch, choosing another shows that one's cantidad_lote and the 5 is
        // dropped.
        m_lote->setText(fieldText(stockValueEdit(m_stocks, m_sucursalLote.value_or(QString()), "cantidad_lote")));
    });
    connect(m_sucMin, &QComboBox::activated, this, [this] {
        m_sucursalMin = chosen(m_sucMin);
        m_minimo->setText(fieldText(stockValueEdit(m_stocks, m_sucursalMin.value_or(QString()), "stock_minimo")));
    });
    connect(m_guardarLote, &QPushButton::clicked, this, [this] { guardarCantidadLote(); });
    connect(m_guardarMinimo, &QPushButton::clicked, this, [this] { guardarStockMinimo(); });
    // Brings the rows in line with the default type "Simple" while the lists are still empty;
    // apply calls it again with the data.
    showType();
    loadAll();
}

// When the wait ends without any load having succeeded, the stack is left as it is, so the failure
// panel that loadAll put up with its retry stays visible.
void EditarIngredienteScreen::setBusy(bool busy)
{
    m_busy = busy;
    if (busy)
        m_stack->showLoading();
    else if (m_loaded)
        m_stack->showContent();
}

// Runs at construction, on retry and after each successful branch save. A failed reload only shows
// a toast: m_loaded is still true from before, so setBusy(false) brings the earlier content back.
void EditarIngredienteScreen::loadAll()
{
    setBusy(true);
    launchGuarded(this, fetchAll(m_service, m_productos, m_id), [this](Outcome<Loaded> outcome) {
        if (outcome.ok()) {
            const Loaded &loaded = outcome.get();
            apply(loaded.unidades, loaded.sucursales, loaded.record);
            // Has to be set before setBusy(false) below, which shows the content only when this is
            // true.
            m_loaded = true;
        } else {
            failure_report::toastPrefixed(this, QStringLiteral("Error cargando ingrediente: "), outcome.error());
            // Without the stored ingredient there is nothing to save over:
            // the form stays away until a read succeeds.
            if (!m_loaded)
                m_stack->showFailed(QStringLiteral("No se pudo cargar el ingrediente"));
        }
        setBusy(false);
    });
}

// Copies the record into members and fields in an order that matters: the branch defaults come
// before the batch and minimum texts, which are looked up by branch, and markClean comes after all
// the filling.
void EditarIngredienteScreen::apply(const Json &unidades, const Json &sucursales, const Json &record)
{
    m_unidades = unidades.is_array() ? unidades : Json::array();
    m_sucursales = sucursales.is_array() ? sucursales : Json::array();
    m_nombre->setText(readString(valueAt(record, "nombre")));
    const Json &unidadId = valueAt(record, "unidad_id");
    const Json &unidadObj = valueAt(valueAt(record, "unidades"), "id");
    // The flat id wins and the nested unit object is the fallback. A record with unidad_id null
    // and unidades { id: 3 } gives the id 3; with both null there is no unit, and save asks for
    // one.
    m_unidadId = !unidadId.is_null() ? std::optional(readString(unidadId))
        : !unidadObj.is_null()       ? std::optional(readString(unidadObj))
                                     : std::nullopt;
    const Json &tipo = valueAt(record, "tipo");
    m_tipoActual = tipo.is_null() ? QStringLiteral("Simple") : readString(tipo);
    // One entry per branch with existencias, stock_minimo and cantidad_lote. The stock list and
    // the two branch fields all read from this array.
    m_stocks = valueAt(record, "sucursales").is_array() ? valueAt(record, "sucursales") : Json::array();
    m_componentes->setRows(componentesOf(record));
    if (!m_sucursales.empty()) {
        const QString first = readString(valueAt(m_sucursales.front(), "id"));
        // Only a branch that is not chosen yet gets the first one as default. If the user picked
        // branch 7 for the batch size, the reload after saving keeps 7 and shows its new figure
        // instead of jumping back to the first branch.
        for (std::optional<QString> *branch : { &m_sucursalComp, &m_sucursalLote, &m_sucursalMin }) {
            if (!*branch || (*branch)->isEmpty())
                *branch = first;
        }
    }
    m_lote->setText(fieldText(stockValueEdit(m_stocks, m_sucursalLote.value_or(QString()), "cantidad_lote")));
    m_minimo->setText(fieldText(stockValueEdit(m_stocks, m_sucursalMin.value_or(QString()), "stock_minimo")));
    showType();
    // Comes after the fields are filled, so that the values just loaded count as the unchanged
    // state and not as the user's edits.
    m_form->markClean();
    // The component choices are needed by a composed ingredient alone, so a simple one causes no
    // request for them. Options already present are kept on a reload.
    if (m_tipoActual == QLatin1String("Compuesto") && m_componentes->options().empty())
        cargarSimples();
}

// Any text other than "Compuesto" becomes "Simple", so a choice made here leaves one of two
// values. The type takes effect on the server only when save sends it.
void EditarIngredienteScreen::setTipo(const QString &tipo)
{
    m_tipoActual = tipo == QLatin1String("Compuesto") ? tipo : QStringLiteral("Simple");
    showType();
    // Switching between the types and back reads the choices again only if the list is still
    // empty.
    if (m_tipoActual == QLatin1String("Compuesto") && m_componentes->options().empty())
        cargarSimples();
}

// Redraws from the members and changes none of them, so it can be called at any time after
// construction. Whoever changes the type or replaces the lists sets the members first and then
// calls this.
void EditarIngredienteScreen::showType()
{
    const bool compuesto = m_tipoActual == QLatin1String("Compuesto");
    // Relies on the order of the type combo's entries: "Simple" at 0 and "Compuesto" at 1. A type
    // text that is neither is shown as "Simple".
    m_tipo->setCurrentIndex(compuesto ? 1 : 0);
    setRowShown(m_form, QStringLiteral("sucursal_componentes"), compuesto);
    setRowShown(m_form, QStringLiteral("componentes"), compuesto);
    m_loteBox->setVisible(compuesto);
    m_simpleNote->setVisible(!compuesto);
    fillChoices(m_unidad, m_unidades, m_unidadId);
    fillChoices(m_sucComp, m_sucursales, m_sucursalComp);
    fillChoices(m_sucLote, m_sucursales, m_sucursalLote);
    fillChoices(m_sucMin, m_sucursales, m_sucursalMin);
    // The extra entry carries an empty id, which equals the initial m_filtroStocks, so "Todas" is
    // the selection until the user picks a branch.
    fillChoices(m_filtro, m_sucursales, m_filtroStocks, std::pair { QString(), QStringLiteral("Todas") });
    fillStocks();
}

void EditarIngredienteScreen::fillStocks()
{
    // takeAt hands over the layout item but does not delete its widget, so both are deleted here.
    // The widget goes first because it is reached through the item.
    while (QLayoutItem *item = m_stocksColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Looks at the unfiltered stocks: "Sin stocks" means the ingredient has none in any branch. A
    // filter that matches no entry leaves the list without lines.
    if (!m_stocks.is_array() || m_stocks.empty()) {
        auto *none = new QLabel(QStringLiteral("Sin stocks"), m_stocksBox);
        style_roles::apply(none, StyleRole::Muted);
        m_stocksColumn->addWidget(none);
        return;
    }
    const QString pattern = QStringLiteral("#,##0.##");
    for (const Json &entry : stocksFiltrados(m_stocks, m_filtroStocks)) {
        auto *line = new QWidget(m_stocksBox);
        line->setObjectName(QStringLiteral("stockLine"));
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 2, 0, 2);
        const Json &nombre = valueAt(valueAt(entry, "sucursal"), "nombre");
        auto *name = new QLabel(nombre.is_null() ? QStringLiteral("-") : readString(nombre), line);
        row->addWidget(name, 1);
        // A branch without a minimum is shown with 0, so each line has both figures.
        const Json &minimo = valueAt(entry, "stock_minimo");
        auto *values = new QLabel(QStringLiteral("Existencias: ")
                + Formatters::formatNumber(valueAt(entry, "existencias"), pattern) + QStringLiteral(" | Umbral: ")
                + Formatters::formatNumber(minimo.is_null() ? Json(0) : minimo, pattern),
            line);
        row->addWidget(values);
        m_stocksColumn->addWidget(line);
    }
}

QStringList EditarIngredienteScreen::stockLines() const
{
    // One text per line: the branch and its figures, joined by " ".
    QStringList lines;
    for (int i = 0; i < m_stocksColumn->count(); ++i) {
        QWidget *widget = m_stocksColumn->itemAt(i)->widget();
        // The "Sin stocks" line is itself a label, while a stock line is a plain widget holding
        // two labels. They were created name first, so a branch "Centro" with 5 in stock and a
        // minimum of 2 reads "Centro Existencias: 5 | Umbral: 2".
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            lines << label->text();
            continue;
        }
        QStringList parts;
        for (QLabel *label : widget->findChildren<QLabel *>())
            parts << label->text();
        lines << parts.join(QLatin1Char(' '));
    }
    return lines;
}

void EditarIngredienteScreen::cargarSimples()
{
    // Without a branch there is nothing to ask for. The request still on its way is dropped as
    // well, because its late answer would fill the options that are emptied here.
    if (!m_sucursalComp || m_sucursalComp->isEmpty()) {
        m_simplesLatest.drop();
        m_componentes->setOptions(Json::array());
        return;
    }
    launchLatest(this, m_simplesLatest, ingrediente_form::cargarSimples(m_service, *m_sucursalComp),
        [this](Outcome<Json> outcome) {
            // A failed read leaves the options in the editor as they were.
            if (!outcome.ok())
                return failure_report::toastPrefixed(
                    this, QStringLiteral("Error cargando ingredientes simples: "), outcome.error());
            m_componentes->setOptions(outcome.get());
        });
}

// The checks run in order and the first problem stops the save: the name through the form's own
// validation, then the unit and the components, each told in a toast. Nothing is sent and the
// screen does not turn busy until all of them pass.
void EditarIngredienteScreen::save()
{
    // The edit form saves only over an ingredient it has read.
    if (!m_loaded || m_busy)
        return;
    FieldErrors errors;
    if (m_nombre->text().trimmed().isEmpty())
        errors.append({ QStringLiteral("nombre"), QStringLiteral("Ingrese nombre") });
    if (!m_form->validate(errors).isEmpty())
        return;
    if (!m_unidadId || m_unidadId->isEmpty())
        return ToastService::show(this, QStringLiteral("Seleccione unidad"), ToastKind::Error);
    const bool compuesto = m_tipoActual == QLatin1String("Compuesto");
    if (compuesto) {
        if (const auto problem = componentesProblem(m_componentes->rows()))
            return ToastService::show(this, *problem, ToastKind::Error);
    }
    Json rows = Json::array();
    // A row in which no ingredient is chosen is left out: a row with ingredient 3 and an empty row
    // give an array of one. The quantity travels as text made by decimalNumberText, not as a JSON
    // number.
    for (const Componente &row : m_componentes->rows()) {
        if (row.ingredienteId)
            rows.push_back(Json {
                { "ingrediente_id", *row.ingredienteId }, { "cantidad", toStd(decimalNumberText(cantidadOf(row))) } });
    }
    const MultipartForm form
        = formularioActualizarIngrediente(m_nombre->text(), parseIntText(*m_unidadId), m_tipoActual, rows);
    // Set before the request starts, so that a second press ends at the m_busy check above.
    setBusy(true);
    m_form->submit(sendEdit(m_service, m_id, form), [this](Outcome<Json> outcome) {
        setBusy(false);
        if (!outcome.ok()) {
            // An unknown outcome gets no toast here; the form was given saveWords in the
            // constructor. saveFailure is thus reached only with a refusal or another known error,
            // and the form stays open with its values.
            if (!write_outcome::isUnknown(outcome.error()))
                ToastService::show(this,
                    saveFailure(outcome.error(), QStringLiteral("Error al actualizar ingrediente")), ToastKind::Error);
            return;
        }
        ToastService::show(this, QStringLiteral("Ingrediente actualizado"), ToastKind::Success);
        // The saved values become the clean state before the screen is left, so they no longer
        // count as unsaved changes.
        m_form->markClean();
        m_nav.replace(QStringLiteral("/ingredientes"));
    });
}

void EditarIngredienteScreen::guardarCantidadLote()
{
    saveBranch(true);
}

void EditarIngredienteScreen::guardarStockMinimo()
{
    saveBranch(false);
}

// Saves the batch size when lote is true and the minimum otherwise. Validation comes first, then
// the resend question, then the request; the ingredient is read again only after a success.
void EditarIngredienteScreen::saveBranch(bool lote)
{
    if (!m_loaded || m_busy)
        return;
    const std::optional<QString> &branch = lote ? m_sucursalLote : m_sucursalMin;
    // An unset branch and an id that is not a number both end as nullopt and get the same message.
    const std::optional<qint64> branchId = branch ? parseIntText(*branch) : std::nullopt;
    if (!branchId)
        return ToastService::show(this, QStringLiteral("Seleccione sucursal"), ToastKind::Error);
    const PerBranch value = lote ? perBranchValue(m_lote->text(), QStringLiteral("Cantidad por lote inválida"),
                                QStringLiteral("Cantidad por lote inválida (>=0)"))
                                 : perBranchValue(m_minimo->text(), QStringLiteral("Umbral mínimo inválido"),
                                     QStringLiteral("Umbral mínimo inválido (>=0)"));
    if (value.problem)
        return ToastService::show(this, *value.problem, ToastKind::Error);
    const QString text = decimalNumberText(value.value);
    // The form is built from the branch and one figure alone, so edits to the name, unit, type or
    // components are not sent by this save.
    const MultipartForm form = lote ? formularioCantidadLote(*branchId, text) : formularioStockMinimo(*branchId, text);
    // Stays on through the question and the request. It is cleared when the user declines, when
    // the request fails, or by loadAll at the end of its read.
    setBusy(true);
    // Runs after this method has returned, so it holds copies of the form and the flag and no
    // references to locals.
    const auto send = [this, form, lote] {
        launchGuarded(this, sendEdit(m_service, m_id, form), [this, lote](Outcome<Json> outcome) {
            // Called before the outcome is looked at, so the guard learns of successes as well as
            // failures; the next mayResend depends on it.
            m_branchResend.note(outcome.error());
            if (!outcome.ok()) {
                setBusy(false);
                return ToastService::show(this,
                    saveFailure(outcome.error(),
                        lote ? QStringLiteral("Error actualizando cantidad por lote")
                             : QStringLiteral("Error actualizando umbral mínimo")),
                    ToastKind::Error);
            }
            ToastService::show(this,
                lote ? QStringLiteral("Cantidad por lote actualizada") : QStringLiteral("Umbral mínimo actualizado"),
                ToastKind::Success);
            // Busy is not cleared here: loadAll sets it again and clears it when the read is over.
            // The reload brings the stock list and both fields to the stored figures.
            loadAll();
        });
    };
    // After a save whose outcome is unknown the next press asks first.
    launchGuarded(this, m_branchResend.mayResend(this), [this, send](Outcome<bool> again) {
        // A declined question and a question that failed are treated alike: nothing is sent and
        // the form is given back.
        if (again.ok() && again.get())
            return send();
        setBusy(false);
    });
}
