/*
 * Draws the sales-by-attribute report card and keeps it in step with a widget-free state object,
 * m_state. User edits go into the state first, and the rebuild methods then draw combos,
 * suggestion chips and condition rows from it again, so widgets can be thrown away without losing
 * input. Two requests feed it: the lookups, reloaded when a category is picked, and the report
 * itself, of which one runs at a time. The reply is stored in the state, and showResults picks the
 * busy, empty or filled page. The card's width decides between side-by-side and stacked layouts.
 */
#include "screens/atributos/reporte_atributos_card.h"

#include "core/clock.h"
#include "core/guarded_launch.h"
#include "data/json_cast.h"
#include "services/atributos_service.h"
#include "services/reportes_service.h"
#include "ui/busy_indicator.h"
#include "ui/date_fields.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/flow_layout.h"
#include "ui/frames/json_table_model.h"
#include "ui/material_icons.h"
#include "ui/searchable_select_field.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using atributos::ReporteAtributosState;

namespace {

// Both parameters are taken by value, so the coroutine keeps its own service pointer and its own
// snapshot of the filters while it is suspended. Edits made during the request change m_state and
// not the report under way.
QCoro::Task<Json> reporte(std::shared_ptr<ReportesService> service, ReporteAtributosState state)
{
    // Named arguments: a temporary inside the co_await is not kept alive by every compiler.
    Json condiciones = state.condiciones();
    co_return co_await service->obtenerVentasPorAtributos(
        state.fechaDesde, state.fechaHasta, state.categoria, state.marca, std::move(condiciones));
}

// The returned cell has no parent yet; the layout it is added to gives it one. Deleting the cell
// also deletes the caption and the field.
QWidget *captionedField(const QString &caption, QWidget *field)
{
    auto *cell = new QWidget;
    auto *column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *label = new QLabel(caption);
    style_roles::apply(label, StyleRole::Caption);
    column->addWidget(label);
    column->addWidget(field);
    return cell;
}

// Replaces the entries and selects the one whose stored id equals the chosen id. "Todas" is added
// first and carries no data, which is how choiceOf later tells it from a real entry.
void fillChoice(QComboBox *box, const Json &list, const std::optional<QString> &chosen)
{
    // Clearing, filling and selecting would otherwise send index changes to listeners as if the
    // choice had changed.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItem(QStringLiteral("Todas"));
    for (const Json &entry : list)
        box->addItem(readString(valueAt(entry, "nombre")), readString(valueAt(entry, "id")));
    // findData gives -1 when the chosen id is not in the new list, and that falls back to index 0,
    // "Todas". With ids "4" and "7" and "7" chosen, the index is 2.
    const int index = chosen ? box->findData(*chosen) : 0;
    box->setCurrentIndex(index < 0 ? 0 : index);
}

// Reads the id stored with an entry. The first entry has none, so its QVariant is invalid and the
// result is no value, which the state takes as no filter.
std::optional<QString> choiceOf(QComboBox *box, int index)
{
    const QVariant data = box->itemData(index);
    return data.isValid() ? std::optional(data.toString()) : std::nullopt;
}

// Empties a layout whose items hold widgets directly, as the four layouts cleared here do. The
// items leave at once, so count() is right straight away, while the widgets live until the event
// loop deletes them.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        // A plain delete could destroy a widget whose own signal is still being handled higher up
        // the call stack.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        // takeAt hands the item over to the caller, and deleting it does not delete its widget.
        delete item;
    }
}

} // namespace

// The clock is read in the initialiser list to set the date range, so it must not be null. The
// body builds the widgets from that state, connects them, and only then asks for the lookups.
ReporteAtributosCard::ReporteAtributosCard(std::shared_ptr<AtributosService> atributos,
    std::shared_ptr<ReportesService> reportes, std::shared_ptr<Clock> clock, QWidget *parent)
    : QWidget(parent)
    , m_atributos(std::move(atributos))
    , m_reportes(std::move(reportes))
    , m_state(clock->localToday())
{
    setObjectName(QStringLiteral("reporteAtributos"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new QFrame;
    style_roles::apply(card, StyleRole::Card, QStringLiteral("border-radius: 8px;"));
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);

    auto *titleRow = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(material_icons::themedIcon(QStringLiteral("analytics")).pixmap(22, 22));
    auto *title = new QLabel(QStringLiteral("Reporte de ventas por atributos"));
    style_roles::apply(title, StyleRole::Heading);
    titleRow->addWidget(icon);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);

    auto *filters = new QWidget;
    // A QBoxLayout rather than a QHBoxLayout, because relayout turns its direction when the width
    // changes.
    m_filtersRow = new QBoxLayout(QBoxLayout::LeftToRight, filters);
    m_filtersRow->setContentsMargins(0, 0, 0, 0);
    // The state's dates are text in the yyyy-MM-dd form that formatDate writes. The pattern here
    // must stay the same as that form, or fromString gives an invalid date.
    const auto dateField = [&](const QString &text) {
        auto *field = new DateField(clock, TodayIn::Local);
        field->setFormat(QStringLiteral("yyyy-MM-dd"));
        field->setLimits(QDate(2020, 1, 1), QDate(2100, 1, 1));
        field->setDate(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")));
        return field;
    };
    m_desde = dateField(m_state.fechaDesde);
    m_desde->setObjectName(QStringLiteral("fechaDesde"));
    m_hasta = dateField(m_state.fechaHasta);
    m_hasta->setObjectName(QStringLiteral("fechaHasta"));
    m_categoria = new QComboBox;
    m_categoria->setObjectName(QStringLiteral("categoria"));
    m_marca = new QComboBox;
    m_marca->setObjectName(QStringLiteral("marca"));
    // Until the lookups arrive both combos offer just "Todas", which matches a state with no
    // category and no brand.
    fillChoice(m_categoria, Json::array(), std::nullopt);
    fillChoice(m_marca, Json::array(), std::nullopt);
    m_filtersRow->addWidget(captionedField(QStringLiteral("Fecha desde"), m_desde), 1);
    m_filtersRow->addWidget(captionedField(QStringLiteral("Fecha hasta"), m_hasta), 1);
    m_filtersRow->addWidget(captionedField(QStringLiteral("Categoría"), m_categoria), 1);
    m_filtersRow->addWidget(captionedField(QStringLiteral("Marca"), m_marca), 1);
    column->addWidget(filters);

    // Hidden from the start, and shown by rebuildSugeridos when there are names to suggest.
    m_sugeridosBox = new QWidget;
    m_sugeridos = new FlowLayout(m_sugeridosBox, 8);
    m_sugeridosBox->hide();
    column->addWidget(m_sugeridosBox);

    auto *filasBox = new QWidget;
    m_filasLayout = new QVBoxLayout(filasBox);
    m_filasLayout->setContentsMargins(0, 0, 0, 0);
    m_filasLayout->setSpacing(8);
    column->addWidget(filasBox);

    auto *buttons = new QHBoxLayout;
    m_agregar = new QPushButton(
        material_icons::themedIcon(QStringLiteral("add")), QStringLiteral("Agregar filtro de atributo"));
    m_agregar->setObjectName(QStringLiteral("agregarFiltro"));
    style_roles::apply(m_agregar, StyleRole::OutlineButton);
    m_generar
        = new QPushButton(material_icons::themedIcon(QStringLiteral("analytics")), QStringLiteral("Generar reporte"));
    m_generar->setObjectName(QStringLiteral("generarReporte"));
    style_roles::apply(m_generar, StyleRole::PrimaryButton);
    buttons->addWidget(m_agregar);
    buttons->addWidget(m_generar);
    buttons->addStretch();
    column->addLayout(buttons);

    // The results: busy, none yet, or the chips above the lines.
    m_results = new QStackedWidget;
    // The busy page has to be added first and the filled page third, since showResults selects
    // them by index 0 and 2.
    auto *busy = new QWidget;
    auto *busyLayout = new QVBoxLayout(busy);
    busyLayout->addWidget(new BusyIndicator(QStringLiteral("reporteBusy")), 0, Qt::AlignCenter);
    m_empty = new QLabel(QStringLiteral("Todavía no hay resultados para mostrar."));
    m_empty->setObjectName(QStringLiteral("sinResultados"));
    style_roles::apply(m_empty, StyleRole::Muted);
    auto *shownResults = new QWidget;
    auto *shownColumn = new QVBoxLayout(shownResults);
    shownColumn->setContentsMargins(0, 0, 0, 0);
    m_chipsBox = new QWidget;
    m_chips = new FlowLayout(m_chipsBox, 8);
    shownColumn->addWidget(m_chipsBox);
    // Holds the same lines twice, as a table at index 0 and as cards at index 1; relayout chooses
    // by width.
    m_lines = new QStackedWidget;
    m_model = new JsonTableModel(
        {
            { QStringLiteral("Producto"), [](const Json &l) { return readString(valueAt(l, "producto")); } },
            { QStringLiteral("Categoría"), [](const Json &l) { return readString(valueAt(l, "categoria")); } },
            { QStringLiteral("Marca"), [](const Json &l) { return readString(valueAt(l, "marca")); } },
            { QStringLiteral("Cantidad"),
                [](const Json &l) { return atributos::shown(valueAt(l, "cantidad_vendida")); },
                Qt::AlignRight | Qt::AlignVCenter },
            { QStringLiteral("Total"),
                [](const Json &l) { return QStringLiteral("L ") + atributos::shown(valueAt(l, "total_vendido")); },
                Qt::AlignRight | Qt::AlignVCenter },
            { QStringLiteral("Atributos"), [](const Json &l) { return atributos::atributosTexto(l); } },
        },
        this);
    m_table = new QTableView;
    m_table->setObjectName(QStringLiteral("resultadosTabla"));
    m_table->setModel(m_model);
    m_table->verticalHeader()->hide();
    m_table->setWordWrap(true);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Column 5 is "Atributos", the last one. The width has to be set after setModel, as the header
    // has no columns before that.
    m_table->setColumnWidth(5, 320);
    m_table->setMinimumHeight(220);
    // The heading row keeps the brand's colour in either theme.
    m_table->horizontalHeader()->setStyleSheet(QStringLiteral(
        "QHeaderView::section { background-color: #4B0082; color: white; font-weight: bold; padding: 4px; }"));
    auto *cardsBox = new QWidget;
    m_cards = new QVBoxLayout(cardsBox);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_lines->addWidget(m_table);
    m_lines->addWidget(cardsBox);
    shownColumn->addWidget(m_lines);
    m_results->addWidget(busy);
    m_results->addWidget(m_empty);
    m_results->addWidget(shownResults);
    column->addWidget(m_results);
    // No lines are stored yet, so this opens on the empty page instead of the busy one, which is
    // the stack's first.
    showResults();

    // A date field without a date leaves the stored text as it was, so the request still carries
    // the last date given. The same holds for the end date below.
    connect(m_desde, &DateField::dateChanged, this, [this](std::optional<QDate> date) {
        if (date)
            m_state.fechaDesde = atributos::formatDate(*date);
    });
    connect(m_hasta, &DateField::dateChanged, this, [this](std::optional<QDate> date) {
        if (date)
            m_state.fechaHasta = atributos::formatDate(*date);
    });
    // activated comes from the user's own picks, not from setCurrentIndex, so refilling the combo
    // after a reply does not start another load.
    connect(m_categoria, &QComboBox::activated, this, [this](int index) {
        m_state.categoria = choiceOf(m_categoria, index);
        // "Todas" is passed on as an empty text, because leaving the argument out means "use the
        // stored category".
        cargarForaneas(m_state.categoria ? m_state.categoria : std::optional<QString>(QString()));
    });
    // The brand narrows the report alone, so no lookups are loaded for it.
    connect(m_marca, &QComboBox::activated, this, [this](int index) { m_state.marca = choiceOf(m_marca, index); });
    connect(m_agregar, &QPushButton::clicked, this, [this] {
        m_state.agregarFiltro();
        rebuildFilas();
    });
    connect(m_generar, &QPushButton::clicked, this, [this] { ejecutar(); });
    // Comes last because its reply rebuilds the combos, the suggestions and the rows, all of which
    // must exist by then.
    cargarForaneas();
}

// Works out the category id, then hands the request to m_lookups together with the code that takes
// the reply. An error shows a toast and leaves the earlier lookups, and so the choices on screen,
// as they were.
QCoro::Task<void> ReporteAtributosCard::cargarForaneas(std::optional<QString> categoria)
{
    // An empty text stands for "Todas": no category, whatever is chosen.
    const std::optional<qint64> id
        = categoria && categoria->isEmpty() ? std::nullopt : m_state.lookupCategory(categoria);
    return m_lookups.run(m_atributos->obtenerForaneas(id), [this](Outcome<Json> outcome) {
        if (!outcome.ok())
            return failure_report::toastPrefixed(this, QStringLiteral("Error cargando filtros: "), outcome.error());
        // The state must take the reply before the three rebuilds, which read it. The rows are
        // rebuilt too, since each selector holds its own copy of the attribute options; their
        // typed names and values come back from the state.
        m_state.applyLookups(outcome.get());
        rebuildChoices();
        rebuildSugeridos();
        rebuildFilas();
    });
}

// The stored category and brand are passed back in, so a reload keeps the selection where the new
// lists still have it.
void ReporteAtributosCard::rebuildChoices()
{
    fillChoice(m_categoria, m_state.categorias(), m_state.categoria);
    fillChoice(m_marca, m_state.marcas(), m_state.marca);
}

void ReporteAtributosCard::rebuildSugeridos()
{
    clearLayout(m_sugeridos);
    for (const QString &nombre : m_state.sugeridos()) {
        auto *chip = new QPushButton(nombre);
        chip->setObjectName(QStringLiteral("sugerido:") + nombre);
        style_roles::apply(chip, StyleRole::Chip);
        // The name is captured by copy, as the list being looped over is cleared by the next
        // applyLookups while the chip may still exist.
        connect(chip, &QPushButton::clicked, this, [this, nombre] { agregarSugerido(nombre); });
        m_sugeridos->addWidget(chip);
    }
    // Hiding the whole box spares an empty strip, with its spacing, between the filters and the
    // rows.
    m_sugeridosBox->setVisible(!m_state.sugeridos().isEmpty());
}

void ReporteAtributosCard::agregarSugerido(const QString &nombre)
{
    m_state.agregarFiltro(nombre);
    rebuildFilas();
}

// Deletes the row editors and makes new ones from the state. Handlers capture the row's index, so
// it must run after each change in the number of rows: when row 0 of three goes, the old row 1
// becomes row 0 and its handlers have to follow.
void ReporteAtributosCard::rebuildFilas()
{
    clearLayout(m_filasLayout);
    // These pointers lead to the widgets just scheduled for deletion, so they are dropped before
    // anyone can read them through filas().
    m_filas.clear();
    const QList<ReporteAtributosState::Opcion> options = m_state.atributoOptions();
    // 32 is the card's left and right margin, 16 each. Rows lie side by side from a width of 792,
    // the same limit that resizeEvent watches.
    const bool wide = width() - 32 >= 760;
    for (int i = 0; i < m_state.filas().size(); ++i) {
        const atributos::Condicion &condicion = m_state.filas()[i];
        Fila w;
        auto *card = new QFrame;
        card->setObjectName(QStringLiteral("condicion:%1").arg(i));
        style_roles::apply(card, StyleRole::Outline, QStringLiteral("border-radius: 8px;"));
        w.card = card;
        SearchableSelectField<qint64>::Config config;
        config.label = QStringLiteral("Atributo");
        config.hint = QStringLiteral("Selecciona un atributo");
        config.searchHint = QStringLiteral("Buscar atributo...");
        config.emptyText = QStringLiteral("No hay atributos registrados");
        for (const auto &option : options)
            config.options.append({ option.id, option.nombre, std::nullopt });
        config.initialValue = condicion.atributoId;
        config.selectedLabel = condicion.nombre;
        config.key = QStringLiteral("condicion-%1").arg(i);
        config.onChanged = [this, i](const qint64 &id) {
            m_state.elegirAtributo(i, id);
            // The rebuild waits for the next turn of the event loop, so that the selector making
            // this call is not replaced in the middle of its own callback. With this as the
            // context, the timer does nothing once the card is gone.
            QTimer::singleShot(0, this, [this] { rebuildFilas(); });
        };
        auto *atributo = new SearchableSelectField<qint64>(config);
        w.atributo = atributo;
        w.nombre = new QLineEdit(condicion.nombre);
        w.nombre->setObjectName(QStringLiteral("nombrePersonalizado"));
        // A row is bound to an attribute or has a free name. While an attribute is chosen its name
        // field is locked, and elegirAtributo has already emptied the name.
        w.nombre->setEnabled(!condicion.atributoId);
        w.valor = new QLineEdit(condicion.valor);
        w.valor->setObjectName(QStringLiteral("valor"));
        w.quitar = new QToolButton;
        w.quitar->setObjectName(QStringLiteral("quitarCondicion"));
        w.quitar->setIcon(
            material_icons::icon(QStringLiteral("delete"), style_roles::color(style_roles::Tone::Danger)));
        w.quitar->setToolTip(QStringLiteral("Quitar"));
        w.quitar->setAutoRaise(true);
        auto *row = new QBoxLayout(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, card);
        row->setContentsMargins(10, 8, 10, 8);
        row->addWidget(atributo, 2);
        row->addWidget(captionedField(QStringLiteral("Nombre personalizado"), w.nombre), 1);
        row->addWidget(captionedField(QStringLiteral("Valor"), w.valor), 1);
        row->addWidget(w.quitar, 0, wide ? Qt::AlignVCenter : Qt::AlignRight);
        m_filasLayout->addWidget(card);

        // Typing goes to the state without a rebuild, which would replace the field and take the
        // focus and cursor with it.
        connect(w.nombre, &QLineEdit::textEdited, this,
            [this, i](const QString &text) { m_state.escribirNombre(i, text); });
        connect(
            w.valor, &QLineEdit::textEdited, this, [this, i](const QString &text) { m_state.escribirValor(i, text); });
        connect(w.quitar, &QToolButton::clicked, this, [this, i] {
            m_state.quitarFila(i);
            // Deferred as above, because the button sending this signal belongs to the row that is
            // being removed.
            QTimer::singleShot(0, this, [this] { rebuildFilas(); });
        });
        m_filas.append(w);
    }
}

// Sends the filters and shows the busy page until the reply or the error comes in. m_running, the
// button and the page change together at both ends.
void ReporteAtributosCard::ejecutar()
{
    // Disabling the button stops clicks, but this method is public and can also be called
    // directly, so the flag guards it as well.
    if (m_running)
        return;
    m_running = true;
    m_generar->setEnabled(false);
    showResults();
    // The request is built from the filters as they stand at the press.
    launchGuarded(this, reporte(m_reportes, m_state), [this](Outcome<Json> outcome) {
        // Must be cleared before showResults below, which stays on the busy page as long as it is
        // set. After an error the state still holds the previous lines, so they come back into
        // view.
        m_running = false;
        m_generar->setEnabled(true);
        if (!outcome.ok())
            failure_report::toastPrefixed(this, QStringLiteral("Error generando reporte: "), outcome.error());
        else
            m_state.applyResult(outcome.get());
        showResults();
    });
}

// Decided by the page on show, so it is also empty while a report is running.
QString ReporteAtributosCard::emptyText() const
{
    return m_results->currentWidget() == m_empty ? m_empty->text() : QString();
}

// Read from the layout's labels and not from the state, so these are the chips last drawn, even
// when another page covers them.
QStringList ReporteAtributosCard::chipTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_chips->count(); ++i) {
        if (auto *label = qobject_cast<QLabel *>(m_chips->itemAt(i)->widget()))
            texts << label->text();
    }
    return texts;
}

// Chooses the page from m_running first and the stored lines second, so it can be called after any
// change of either. A reply with no lines ends on the empty page, whatever its summary says.
void ReporteAtributosCard::showResults()
{
    if (m_running) {
        m_results->setCurrentIndex(0);
        return;
    }
    const Json &lineas = m_state.lineas();
    if (lineas.empty()) {
        m_results->setCurrentWidget(m_empty);
        return;
    }
    clearLayout(m_chips);
    for (const QString &text : m_state.chips()) {
        auto *chip = new QLabel(text);
        style_roles::apply(chip, StyleRole::Pill);
        m_chips->addWidget(chip);
    }
    m_model->setRows(lineas);
    // Row heights depend on the wrapped text, so they are measured after the new rows are in the
    // model.
    m_table->resizeRowsToContents();
    // The cards are built even when the table is showing. A later resize then has only to switch
    // pages and needs no data.
    clearLayout(m_cards);
    for (const Json &linea : lineas) {
        auto *card = new QFrame;
        style_roles::apply(card, StyleRole::Outline, QStringLiteral("border-radius: 8px;"));
        auto *lines = new QVBoxLayout(card);
        auto *producto = new QLabel(readString(valueAt(linea, "producto")));
        style_roles::apply(producto, StyleRole::Strong, QStringLiteral("font-size: 16pt;"));
        lines->addWidget(producto);
        QStringList texts { QStringLiteral("Categoría: ") + readString(valueAt(linea, "categoria")),
            QStringLiteral("Marca: ") + readString(valueAt(linea, "marca")),
            QStringLiteral("Cantidad vendida: ") + atributos::shown(valueAt(linea, "cantidad_vendida")),
            QStringLiteral("Total vendido: L ") + atributos::shown(valueAt(linea, "total_vendido")) };
        // A line without attributes gives an empty text and gets no "Atributos" label at all.
        if (const QString attrs = atributos::atributosTexto(linea); !attrs.isEmpty())
            texts << QStringLiteral("Atributos: ") + attrs;
        for (const QString &text : texts) {
            auto *label = new QLabel(text);
            label->setWordWrap(true);
            lines->addWidget(label);
        }
        m_cards->addWidget(card);
    }
    m_results->setCurrentIndex(2);
    // The filled page is in front now, and the table or the cards are picked for the current
    // width.
    relayout();
}

// Rebuilding the rows replaces their editors, so it happens just when the width crosses the row
// limit. Going from 800 to 780 does (768 is wide, 748 is not), while going from 1000 to 900 does
// not.
void ReporteAtributosCard::resizeEvent(QResizeEvent *event)
{
    const bool wasWide = event->oldSize().width() - 32 >= 760;
    QWidget::resizeEvent(event);
    relayout();
    if (wasWide != (width() - 32 >= 760))
        rebuildFilas();
}

// The limit here is higher than the one for the rows: 900 after the margins, a width of 932. At
// 850, for example, the rows lie side by side while the filters are stacked and the results show
// as cards.
void ReporteAtributosCard::relayout()
{
    const bool wide = width() - 32 >= 900;
    m_filtersRow->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_lines->setCurrentIndex(wide ? 0 : 1);
}
