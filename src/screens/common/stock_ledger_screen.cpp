/*
 * Builds and drives a page that shows one record's stock movements as a table or as cards. A load
 * runs the configured fetch, has the configured read turn the reply into m_ledger, and redraws the
 * header and the rows from that one member. The table and the card list share one JsonTableModel,
 * so changing the view only swaps the visible widget of the stack. Config carries the texts and
 * functions that vary by kind of record; its facts, prepare and fetch must be set before
 * construction, because the constructor already calls all three.
 */
#include "screens/common/stock_ledger_screen.h"

#include "core/guarded_launch.h"
#include "data/app_error.h"
#include "data/json_cast.h"
#include "screens/common/stock_ledger.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/flow_layout.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/standard_actions.h"
#include "ui/frames/width_switch.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"

#include <QAction>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The text of a key, "-" when absent.
QString orDash(const Json &row, const char *key)
{
    // Only a null value becomes "-"; an empty string is present, so it goes on to readString.
    const Json &value = valueAt(row, key);
    return value.is_null() ? QStringLiteral("-") : readString(value);
}

// Stricter than orDash: a user name made only of spaces also gives "-". The trimmed copy serves
// the test alone, so a real name comes back with its own spacing.
QString usuarioOf(const Json &row)
{
    const QString usuario = readString(valueAt(row, "usuario"));
    return usuario.trimmed().isEmpty() ? QStringLiteral("-") : usuario;
}

// Prefers "fecha_hora" and falls back to "fecha" when that is null; both go through the same
// formatter.
QString fechaOf(const Json &row)
{
    const Json &fechaHora = valueAt(row, "fecha_hora");
    return stock_ledger::fecha(fechaHora.is_null() ? valueAt(row, "fecha") : fechaHora);
}

// Caps the text at `chars` UTF-16 units with the ellipsis counted in: at 120, a text of 121 units
// keeps its first 119 and gains the ellipsis, while one of exactly 120 stays whole.
QString limited(const QString &text, int chars)
{
    return text.size() > chars ? text.left(chars - 1) + QChar(0x2026) : text;
}

// A figure: the value above its label, on a tinted ground.
QLabel *figure(const QString &name, StyleRole role, QWidget *parent)
{
    // The label starts without text; showHeader writes the value, a line break and the caption
    // into it.
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(120);
    style_roles::apply(label, role, QStringLiteral("padding: 8px 16px; border-radius: 8px;"));
    return label;
}

} // namespace

// For "producto" this gives the object name "movimientosProducto", the heading prefix "Producto #"
// and the back path "/productos". The plural is a bare "s", so a noun with another plural needs
// its backPath set afterwards. The functions stay empty here, and calling an empty std::function
// throws, so the caller fills fetch, read, facts and prepare before building the screen; adjust
// may stay empty.
StockLedgerScreen::Config StockLedgerScreen::namedFor(const QString &noun)
{
    const QString capitalised = noun.left(1).toUpper() + noun.mid(1);
    Config c;
    c.objectName = QStringLiteral("movimientos") + capitalised;
    c.title = QStringLiteral("Movimientos del ") + noun;
    c.emptyText = QStringLiteral("Sin movimientos para este ") + noun;
    c.unnamed = capitalised + QStringLiteral(" #");
    c.backPath = QStringLiteral("/") + noun + QLatin1Char('s');
    return c;
}

// The parameters are moved into the members, so the body reads m_config and m_nav and never
// `config` or `nav`. The order of the body matters: the widgets, the model and m_areaWidth must
// exist before showHeader and showRows run at the end, since both use them without a check.
StockLedgerScreen::StockLedgerScreen(Config config, qint64 id, Navigator nav, QWidget *parent)
    : QWidget(parent)
    , m_config(std::move(config))
    , m_id(id)
    , m_nav(std::move(nav))
{
    setObjectName(m_config.objectName);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_bar = new AppBar(m_config.title, this);
    m_bar->setBackAction([nav = m_nav, back = m_config.backPath] { nav.back(back); });
    layout->addWidget(m_bar);
    m_stack = new LoadStateStack(this);
    layout->addWidget(m_stack, 1);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);

    // The header card: what the ingredient is and the three commands.
    auto *header = new QFrame(body);
    style_roles::apply(header, StyleRole::Card);
    m_headerLayout = new QBoxLayout(QBoxLayout::LeftToRight, header);
    auto *info = new QVBoxLayout;
    m_nombre = new QLabel(header);
    m_nombre->setObjectName(QStringLiteral("nombre"));
    style_roles::apply(m_nombre, StyleRole::Title);
    info->addWidget(m_nombre);
    m_resumen = new QLabel(header);
    m_resumen->setObjectName(QStringLiteral("resumen"));
    m_resumen->setWordWrap(true);
    info->addWidget(m_resumen);
    m_headerLayout->addLayout(info, 1);
    auto *commands = new QHBoxLayout;
    m_ajuste = new QPushButton(
        material_icons::themedIcon(QStringLiteral("tune")), QStringLiteral("Registrar ajuste"), header);
    m_ajuste->setObjectName(QStringLiteral("registrarAjuste"));
    style_roles::apply(m_ajuste, StyleRole::PrimaryButton);
    m_refrescar
        = new QPushButton(material_icons::themedIcon(QStringLiteral("refresh")), QStringLiteral("Refrescar"), header);
    m_refrescar->setObjectName(QStringLiteral("refrescar"));
    m_volver = new QPushButton(QStringLiteral("Volver"), header);
    m_volver->setObjectName(QStringLiteral("volver"));
    for (QPushButton *button : { m_ajuste, m_refrescar, m_volver })
        commands->addWidget(button);
    m_headerLayout->addLayout(commands);
    column->addWidget(header);
    auto *headerWidth = new WidthSwitch(header, { 700 });
    // Wide puts the commands at the right of the texts, narrow puts them below at the left.
    // setAlignment finds only a layout that m_headerLayout already holds, so addLayout(commands)
    // has to come before the first call.
    const auto arrange = [this, commands](bool wide) {
        m_headerLayout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        m_headerLayout->setAlignment(commands, wide ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft);
    };
    connect(headerWidth, &WidthSwitch::wideChanged, this, arrange);
    // Connecting the signal arranges nothing by itself, so the first arrangement is made by hand
    // from the current width.
    arrange(headerWidth->isWide());

    // The two figures and the view switch.
    auto *figuresBox = new QWidget(body);
    auto *figures = new FlowLayout(figuresBox, 12);
    m_entradas = figure(QStringLiteral("entradas"), StyleRole::SuccessNotice, figuresBox);
    m_salidas = figure(QStringLiteral("salidas"), StyleRole::DangerNotice, figuresBox);
    figures->addWidget(m_entradas);
    figures->addWidget(m_salidas);
    auto *switchBox = new QWidget(figuresBox);
    auto *switchRow = new QHBoxLayout(switchBox);
    switchRow->setContentsMargins(0, 0, 0, 0);
    switchRow->setSpacing(0);
    auto *group = new QButtonGroup(this);
    const QList<QPair<QString, QString>> vistas = { { QStringLiteral("auto"), QStringLiteral("Auto") },
        { QStringLiteral("tabla"), QStringLiteral("Tabla") }, { QStringLiteral("movil"), m_config.movilText } };
    for (const auto &vista : vistas) {
        const QString value = vista.first;
        auto *button = new QPushButton(vista.second, switchBox);
        button->setObjectName(QStringLiteral("vista-") + value);
        button->setCheckable(true);
        // The property ties a button to its view name; vistaButton searches by it, not by the
        // object name or the caption.
        button->setProperty("vista", value);
        group->addButton(button);
        switchRow->addWidget(button);
        m_vistas.append(button);
        // Listens to clicked, not toggled: setVista calls setChecked, which emits toggled but not
        // clicked, so it does not call itself again.
        connect(button, &QPushButton::clicked, this, [this, value] { setVista(value); });
    }
    // In an exclusive group, checking one button unchecks the others, so setVista only has to
    // check the new one.
    group->setExclusive(true);
    // The first button is "auto", the starting value of m_vista. Checking it here emits no clicked
    // signal, so showRows does not run while m_model and m_views are still unset.
    m_vistas.front()->setChecked(true);
    figures->addWidget(switchBox);
    column->addWidget(figuresBox);

    // The stock of each branch.
    auto *stockCard = new QFrame(body);
    style_roles::apply(stockCard, StyleRole::Card);
    auto *stockColumn = new QVBoxLayout(stockCard);
    auto *stockTitle = new QLabel(QStringLiteral("Stock por sucursal"), stockCard);
    style_roles::apply(stockTitle, StyleRole::Heading);
    stockColumn->addWidget(stockTitle);
    m_chips = new QWidget(stockCard);
    m_chips->setObjectName(QStringLiteral("chips"));
    // Given its widget as parent, the layout becomes that widget's layout; showHeader gets it back
    // through m_chips->layout() and casts it to FlowLayout, so another layout type here would
    // break that cast.
    new FlowLayout(m_chips, 8);
    stockColumn->addWidget(m_chips);
    column->addWidget(stockCard);

    // The movements: the table from 1180 wide, else cards.
    m_area = new QWidget(body);
    auto *areaLayout = new QVBoxLayout(m_area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    m_views = new QStackedWidget(m_area);
    areaLayout->addWidget(m_views);
    // Made without a parent, like the table and the cards below; the stacked widget takes
    // ownership of each when it is added.
    m_empty = new QLabel(m_config.emptyText);
    m_empty->setObjectName(QStringLiteral("sinMovimientos"));
    m_empty->setAlignment(Qt::AlignCenter);
    style_roles::apply(m_empty, StyleRole::Muted);
    m_views->addWidget(m_empty);
    // The order of these columns is also the order of the widths further down. Each display
    // function gets the whole row, so a column can fall back to another key, as the date does.
    const QList<JsonColumn> columns = {
        { QStringLiteral("#"), [](const Json &r) { return orDash(r, "referencia_id"); } },
        { QStringLiteral("Documento"), [](const Json &r) { return orDash(r, "documento"); } },
        { QStringLiteral("Movimiento"), [](const Json &r) { return orDash(r, "tipo"); } },
        { QStringLiteral("Usuario"), [](const Json &r) { return limited(usuarioOf(r), 120); } },
        { QStringLiteral("Sucursal de Origen"), [](const Json &r) { return orDash(r, "origen"); } },
        { QStringLiteral("Sucursal de Destino"), [](const Json &r) { return orDash(r, "destino"); } },
        { QStringLiteral("Estado"), [](const Json &r) { return orDash(r, "estado"); } },
        { QStringLiteral("Entrada"), [](const Json &r) { return stock_ledger::qty(valueAt(r, "entrada")); },
            Qt::AlignRight | Qt::AlignVCenter },
        { QStringLiteral("Salida"), [](const Json &r) { return stock_ledger::qty(valueAt(r, "salida")); },
            Qt::AlignRight | Qt::AlignVCenter },
        { .header = QStringLiteral("Stock Resultante"),
            .display = [](const Json &r) { return stock_ledger::qty(valueAt(r, "stock_resultante")); },
            .alignment = Qt::AlignRight | Qt::AlignVCenter,
            .look =
                [](const Json &) {
                    return CellLook { QColor(), true };
                } },
        { QStringLiteral("Fecha"), [](const Json &r) { return fechaOf(r); } },
        { QStringLiteral("Notas"),
            [](const Json &r) {
                // Trimmed before the test, so notes of spaces alone also show as "-".
                const QString notas = readString(valueAt(r, "notas")).trimmed();
                return notas.isEmpty() ? QStringLiteral("-") : limited(notas, 160);
            } },
    };
    m_model = new JsonTableModel(columns, this);
    m_table = new QTableView;
    m_table->setObjectName(QStringLiteral("movimientosTable"));
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->verticalHeader()->hide();
    m_table->setWordWrap(true);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // 1450 wide at least: the table scrolls inside its frame.
    const int widths[] = { 70, 130, 120, 150, 140, 140, 100, 90, 90, 120, 160, 220 };
    for (int c = 0; c < int(std::size(widths)); ++c)
        m_table->horizontalHeader()->resizeSection(c, widths[c]);
    m_views->addWidget(m_table);
    m_cards = new QListView;
    m_cards->setObjectName(QStringLiteral("movimientosCards"));
    m_cards->setModel(m_model);
    m_cards->setUniformItemSizes(false);
    m_cards->setSpacing(5);
    m_cards->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A card has no "#" line, and the kind of movement is its title. The user and the notes appear
    // uncut here, where the table caps them at 120 and 160.
    auto *delegate = new CardDelegate(m_cards);
    delegate->setTitle([](const Json &r) { return orDash(r, "tipo"); });
    delegate->setOwnLines({
        { QStringLiteral("Documento: "), [](const Json &r) { return orDash(r, "documento"); } },
        { QStringLiteral("Usuario: "), [](const Json &r) { return usuarioOf(r); } },
        { QStringLiteral("Sucursal de origen: "), [](const Json &r) { return orDash(r, "origen"); } },
        { QStringLiteral("Sucursal de destino: "), [](const Json &r) { return orDash(r, "destino"); } },
        { QStringLiteral("Estado: "), [](const Json &r) { return orDash(r, "estado"); } },
        { QStringLiteral("Entrada: "), [](const Json &r) { return stock_ledger::qty(valueAt(r, "entrada")); } },
        { QStringLiteral("Salida: "), [](const Json &r) { return stock_ledger::qty(valueAt(r, "salida")); } },
        { QStringLiteral("Stock resultante: "),
            [](const Json &r) { return stock_ledger::qty(valueAt(r, "stock_resultante")); } },
        { QStringLiteral("Fecha: "), [](const Json &r) { return fechaOf(r); } },
        { QStringLiteral("Notas: "), [](const Json &r) { return readString(valueAt(r, "notas")).trimmed(); } },
    });
    m_cards->setItemDelegate(delegate);
    m_views->addWidget(m_cards);
    m_areaWidth = new WidthSwitch(m_area, { 1180 });
    // Crossing the limit matters only in the "auto" view, but showRows runs either way and decides
    // from m_vista.
    connect(m_areaWidth, &WidthSwitch::wideChanged, this, [this] { showRows(); });
    column->addWidget(m_area, 1);
    m_stack->setContent(body);

    QAction *refresh = standard_actions::make(StandardCommand::Actualizar, this, {}, QStringLiteral("Refrescar"));
    m_bar->addAction(refresh);
    // The guard keeps a second load from starting while one runs. The header's button triggers
    // this same action, so both ways to refresh pass through it.
    connect(refresh, &QAction::triggered, this, [this] {
        if (!m_loading)
            load();
    });
    connect(m_refrescar, &QPushButton::clicked, refresh, &QAction::trigger);
    connect(m_ajuste, &QPushButton::clicked, this, [this] { abrirAjuste(); });
    // An empty adjust function hides the button for good; showHeader only turns enabling on and
    // off.
    m_ajuste->setVisible(bool(m_config.adjust));
    connect(m_volver, &QPushButton::clicked, this, [nav = m_nav, back = m_config.backPath] { nav.back(back); });
    // Draws once from the default ledger, so that the labels have their texts and the stack a
    // valid page before the first reply. The facts and prepare functions must therefore accept a
    // ledger without a record or rows.
    showHeader();
    showRows();
    load();
}

// Gives nullptr for a name that no button carries; setVista relies on that to skip the check mark.
QAbstractButton *StockLedgerScreen::vistaButton(const QString &vista) const
{
    for (QAbstractButton *button : m_vistas) {
        if (button->property("vista").toString() == vista)
            return button;
    }
    return nullptr;
}

// Any name is stored, even one without a button. showRows shows cards for every value other than
// "tabla" and "auto", so "movil" needs no test of its own.
void StockLedgerScreen::setVista(const QString &vista)
{
    m_vista = vista;
    if (QAbstractButton *button = vistaButton(vista))
        button->setChecked(true);
    showRows();
}

// Reads the answer from the stack, not from m_vista: with no rows it says "vacio" even when
// "tabla" is chosen.
QString StockLedgerScreen::showing() const
{
    if (m_views->currentWidget() == m_empty)
        return QStringLiteral("vacio");
    return m_views->currentWidget() == m_table ? QStringLiteral("tabla") : QStringLiteral("tarjetas");
}

// With no branch stock the notice label is itself a child of the box, so the list then holds that
// one text and is not empty.
QStringList StockLedgerScreen::chipTexts() const
{
    QStringList texts;
    for (QLabel *label : m_chips->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        texts << label->text();
    return texts;
}

// Does not look at m_loading itself; the refresh action and abrirAjuste test it before they get
// here.
void StockLedgerScreen::load()
{
    // The whole body gives way to the wait: nothing can be pressed twice.
    m_loading = true;
    m_stack->showLoading();
    launchGuarded(this, m_config.fetch(), [this](Outcome<Json> outcome) {
        // Catches a failed request as well as anything thrown while the reply is read or drawn,
        // and tells either in a toast. The two lines after the catch run in both cases; without
        // them a failure would leave the page waiting and the refresh action blocked.
        try {
            apply(outcome.get());
        } catch (...) {
            failure_report::toastPrefixed(
                this, QStringLiteral("Error cargando movimientos: "), std::current_exception());
        }
        m_loading = false;
        m_stack->showContent();
    });
}

void StockLedgerScreen::apply(const Json &reply)
{
    // m_ledger is assigned only once read has returned, so a reply that read rejects leaves the
    // earlier ledger in place and on screen.
    m_ledger = m_config.read(reply);
    showHeader();
    showRows();
}

void StockLedgerScreen::showHeader()
{
    // An empty object stands in for a missing record, so the name lookup takes one path. Without a
    // name, id 7 of a "producto" is headed "Producto #7".
    const Json record = m_ledger.record.value_or(Json::object());
    const QString nombre = readString(valueAt(record, "nombre"));
    m_nombre->setText(nombre.isEmpty() ? m_config.unnamed + QString::number(m_id) : nombre);
    m_resumen->setText(m_config.facts(m_ledger.record, m_ledger.resumen).join(QStringLiteral("    ")));
    // Matches the first test in abrirAjuste: without a record there is nothing to adjust.
    m_ajuste->setEnabled(m_ledger.record.has_value());
    m_entradas->setText(stock_ledger::qty(valueAt(m_ledger.resumen, "total_entradas")) + QStringLiteral("\nEntradas"));
    m_salidas->setText(stock_ledger::qty(valueAt(m_ledger.resumen, "total_salidas")) + QStringLiteral("\nSalidas"));

    auto *chips = static_cast<FlowLayout *>(m_chips->layout());
    // takeAt hands the item over but leaves its widget alive under m_chips, so both are deleted,
    // the widget first because the item is what leads to it. Deleting at once keeps old chips out
    // of chipTexts.
    while (QLayoutItem *item = chips->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_ledger.stocks.empty()) {
        auto *none = new QLabel(QStringLiteral("Sin sucursales con stock registradas."), m_chips);
        style_roles::apply(none, StyleRole::Muted);
        chips->addWidget(none);
        // Leaves the whole method, so anything added to the header later has to go above the
        // chips.
        return;
    }
    for (const Json &entry : m_ledger.stocks) {
        const Json &nombreSucursal = valueAt(valueAt(entry, "sucursal"), "nombre");
        auto *chip = new QLabel((nombreSucursal.is_null() ? QStringLiteral("Sucursal") : readString(nombreSucursal))
                + QStringLiteral(": ") + stock_ledger::qty(valueAt(entry, "existencias")),
            m_chips);
        style_roles::apply(chip, StyleRole::Chip);
        chips->addWidget(chip);
    }
}

// Runs after a reply, a change of view and a change of width, and prepares the rows afresh from
// m_ledger each time. No rows wins over the chosen view.
void StockLedgerScreen::showRows()
{
    const QList<Json> prepared = m_config.prepare(m_ledger.stocks, m_ledger.rows);
    m_model->setRows(std::vector<Json>(prepared.begin(), prepared.end()));
    if (prepared.isEmpty())
        return m_views->setCurrentWidget(m_empty);
    // "tabla" forces the table at any width, while "auto" takes it only when the area is wide; at
    // 900, say, "auto" gives cards.
    const bool table = m_vista == QLatin1String("tabla") || (m_vista == QLatin1String("auto") && m_areaWidth->isWide());
    // The cast gives both branches one type; QTableView and QListView pointers have no common type
    // that the conditional would find alone.
    m_views->setCurrentWidget(table ? static_cast<QWidget *>(m_table) : m_cards);
}

void StockLedgerScreen::abrirAjuste()
{
    // Repeats the button's conditions because the method is public and can be called without a
    // click; calling an empty adjust would throw.
    if (!m_ledger.record || m_loading || !m_config.adjust)
        return;
    // The dialog gets the heading as shown, which may be the "#" form with the id. The reload
    // callback holds this screen by plain pointer, so it may run only while the screen exists.
    m_config.adjust(this, m_nombre->text(), m_ledger, [this] { load(); });
}
