/*
 * Builds a report page that sets ingredient use beside product sales for a range of days and one
 * branch or all. A picked date or branch changes m_range or m_sucursal and then calls refresh,
 * which shows the spinner and hands a fetch to m_loader. A good reply goes to showReport, which
 * refills the branch menu, the totals, the alerts and both table models before it turns the body
 * to the report; a failure becomes text in m_error. The constructor ends with fillSucursales,
 * showRange and refresh, which write into widgets, so those widgets must exist by then.
 */
#include "screens/reportes/balance_ingredientes_screen.h"

#include "core/guarded_launch.h"
#include "screens/reportes/balance_ingredientes_state.h"
#include "screens/reportes/report_date_field.h"
#include "services/reportes_service.h"
#include "ui/busy_indicator.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/flow_layout.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/standard_actions.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace balance_ingredientes;

namespace {

// fromRgba reads the number as alpha, red, green, blue, so the leading FF is what makes the colour
// opaque. The rest is 244, 67, 54, the same red that the alert style sheet in fillAlerts spells
// out in decimals; change both together.
const QColor biRed = QColor::fromRgba(0xFFF44336u);

// The parameters are taken by value because a coroutine keeps them in its own frame: the shared
// pointer holds the service alive while the request is pending, even if the screen has gone by
// then.
QCoro::Task<Json> biFetch(std::shared_ptr<ReportesService> service, QString desde, QString hasta, QString sucursal)
{
    co_return co_await service->obtenerBalanceIngredientesProductos(
        std::move(desde), std::move(hasta), std::move(sucursal));
}

// Works on its own copy, so passing biRed leaves the constant opaque. The opacity runs from 0 to
// 1.
QColor biAlpha(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

// The ingredients' rows, a low-stock one on a light red wash under the
// theme's own text colour (so it reads in either theme).
class BiLowStockModel : public JsonTableModel {
public:
    using JsonTableModel::JsonTableModel;

    // Answers the background role alone and leaves the rest to the base model, text colour
    // included. The index is tested before record is called because an invalid index has row -1. A
    // row that is not low in stock also falls through to the base answer.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::BackgroundRole && index.isValid() && bajoStock(record(index.row())))
            return biAlpha(biRed, 0.08);
        return JsonTableModel::data(index, role);
    }
};

// Starts from the given font so that its family and other traits carry over; size and weight are
// what change.
QFont biFont(const QFont &base, int pointSize, QFont::Weight weight)
{
    QFont f = base;
    f.setPointSize(pointSize);
    f.setWeight(weight);
    return f;
}

// The round badge of a summary card: the icon in the tint on the tint at 12 %.
QLabel *biBadge(const QString &icon, const QColor &tint)
{
    constexpr int size = 44;
    // Twice the pixels at a ratio of 2: the pixmap is 88 by 88 device pixels but the painter below
    // still works in 0 to 44, which keeps the circle sharp on dense displays.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    // A new pixmap has undefined content, so it is cleared before the circle is drawn; the corners
    // outside the circle stay see-through.
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the label; a pixmap
        // should not be copied while it is still being painted.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(biAlpha(tint, 0.12));
        p.drawEllipse(QRectF(0, 0, size, size));
        // Centres the 24-wide icon in the 44-wide circle: (44 - 24) / 2 = 10, so it covers 10 to
        // 34 on both axes.
        material_icons::icon(icon, tint, 24).paint(&p, QRect((size - 24) / 2, (size - 24) / 2, 24, 24));
    }
    auto *badge = new QLabel;
    badge->setPixmap(pixmap);
    badge->setFixedSize(size, size);
    return badge;
}

// The card has no parent yet; the layout that it is added to gives it one, and with that an owner.
QFrame *biCard(const QString &name)
{
    auto *card = new QFrame;
    card->setObjectName(name);
    style_roles::apply(card, StyleRole::Card);
    return card;
}

QLabel *biHeading(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(biFont(label->font(), 16, QFont::Bold));
    return label;
}

// Sets up a read-only table that scrolls sideways by itself and leaves vertical scrolling to the
// page. The view does not own the model, so the caller must keep the model alive. The height is
// not settled here: fitTable sets it after the rows arrive.
QTableView *biTable(JsonTableModel *model, const QString &name, const QList<int> &widths)
{
    auto *table = new QTableView;
    table->setObjectName(name);
    table->setModel(model);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Kept on at all times, so the bar height that fitTable adds is really taken up, whatever the
    // window width.
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setWordWrap(false);
    // The last column takes the space left over, so its entry in widths does not fix its final
    // width.
    table->horizontalHeader()->setStretchLastSection(true);
    // Ignored lets the table be narrower than its columns. The ingredient columns add up to 900,
    // and without this the table could ask the page for more width than the window has.
    table->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Must follow setModel, since the header has no sections to size before the model supplies the
    // columns.
    for (int c = 0; c < widths.size(); ++c)
        table->setColumnWidth(c, widths[c]);
    return table;
}

// Makes one column per header; each getter builds the texts of the whole row and picks entry c.
// Headers and texts are therefore matched by position alone and must keep the same order. value(c)
// gives an empty text if the row has fewer entries than there are headers.
QList<JsonColumn> biColumns(const QStringList &headers, QStringList (*texts)(const Json &), QList<int> rightAligned)
{
    QList<JsonColumn> columns;
    for (int c = 0; c < headers.size(); ++c)
        columns.append({ headers[c], [texts, c](const Json &r) { return texts(r).value(c); },
            rightAligned.contains(c) ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter });
    return columns;
}

} // namespace

// The range needs today's date already in the initialiser list, so the clock fallback is worked
// out there once. It reads m_deps because deps has been moved from by then, which also means that
// m_deps must stay declared before m_range in the class.
BalanceIngredientesProductosScreen::BalanceIngredientesProductosScreen(
    std::shared_ptr<ReportesService> service, ReportScreenDeps deps, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_deps(std::move(deps))
    , m_range(ReportStart::LastSevenDays, (m_deps.clock ? m_deps.clock : Clock::system())->localToday())
{
    // Stores the same fallback, so that the date picking, which receives m_deps, finds a clock as
    // well.
    if (!m_deps.clock)
        m_deps.clock = Clock::system();
    setObjectName(QStringLiteral("BalanceIngredientesProductosScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(balance_ingredientes::titulo, this);
    layout->addWidget(m_bar);

    auto *outer = new QVBoxLayout;
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSpacing(12);
    layout->addLayout(outer, 1);

    // The filter card, always shown.
    QFrame *filter = biCard(QStringLiteral("filterCard"));
    auto *filterLayout = new FlowLayout(filter, 12);
    filterLayout->setContentsMargins(12, 12, 12, 12);
    m_desdeField = new ReportDateField(QStringLiteral("Fecha inicio"));
    m_desdeField->setObjectName(QStringLiteral("fechaInicio"));
    m_desdeField->setFixedWidth(210);
    m_hastaField = new ReportDateField(QStringLiteral("Fecha final"));
    m_hastaField->setObjectName(QStringLiteral("fechaFinal"));
    m_hastaField->setFixedWidth(210);
    connect(m_desdeField, &QPushButton::clicked, this, [this] { pickDesde(); });
    connect(m_hastaField, &QPushButton::clicked, this, [this] { pickHasta(); });
    const report_frame::LabelledMenu branch
        = report_frame::labelledMenu(QStringLiteral("Sucursal"), QStringLiteral("sucursal"));
    QWidget *branchBox = branch.box;
    branchBox->setFixedWidth(260);
    m_sucursalMenu = branch.menu;
    // activated fires when the user chooses, not when code sets the index. fillSucursales relies
    // on this: it rebuilds the menu after each good reply, and with currentIndexChanged that could
    // start another request from the reply itself.
    connect(m_sucursalMenu, &QComboBox::activated, this,
        [this](int index) { selectSucursal(m_sucursalMenu->itemData(index).toString()); });
    m_refreshButton = new QPushButton(QStringLiteral("Actualizar"));
    m_refreshButton->setObjectName(QStringLiteral("actualizar"));
    style_roles::apply(m_refreshButton, StyleRole::PrimaryButton);
    m_refreshButton->setIcon(material_icons::icon(QStringLiteral("refresh"), Qt::white, 18));
    connect(m_refreshButton, &QPushButton::clicked, this, [this] { refresh(); });
    auto *refreshShortcut = standard_actions::make(StandardCommand::Actualizar, this, {}, QStringLiteral("Actualizar"));
    connect(refreshShortcut, &QAction::triggered, this, [this] { refresh(); });
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    // Adding the widgets to the layout also gives them the card as parent.
    for (QWidget *w : { static_cast<QWidget *>(m_desdeField), static_cast<QWidget *>(m_hastaField), branchBox,
             static_cast<QWidget *>(m_refreshButton) })
        filterLayout->addWidget(w);
    outer->addWidget(filter);

    // The body: the spinner, the failure, or the report.
    m_body = new QStackedWidget;
    m_body->setObjectName(QStringLiteral("body"));
    m_spinner = busy_indicator::page(QStringLiteral("balanceBusy"));
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("errorText"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    // Lets the user select the error text with the mouse and copy it.
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *scroll = new QScrollArea;
    // The page follows the width of the viewport, so the summary cards wrap instead of running out
    // of sight; sideways scrolling is left to the tables.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_reportPage = scroll;
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(12);
    scroll->setWidget(page);

    // The four summary cards.
    auto *summary = new QWidget;
    auto *summaryFlow = new FlowLayout(summary, 12);
    summaryFlow->setContentsMargins(0, 0, 0, 0);
    // Icon and tint by position: entry i belongs to entry i of resumen. The loop below runs over
    // the labels and indexes this array without a bounds check, so a new summary figure needs a
    // new entry here too.
    const struct {
        const char *icon;
        QColor tint;
    } looks[] = {
        { "inventory_2", style_roles::color(style_roles::Tone::Accent) },
        { "warning", biRed },
        { "shopping_cart", QColor::fromRgba(0xFFFF9800u) },
        { "receipt", QColor::fromRgba(0xFF4CAF50u) },
    };
    // Called with an empty object for the sake of the labels. The values it returns are not used,
    // and the value labels stay blank until showReport fills them.
    const QList<Resumen> labels = resumen(Json::object());
    for (int i = 0; i < labels.size(); ++i) {
        QFrame *card = biCard(QStringLiteral("summary%1").arg(i));
        card->setFixedWidth(270);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(12);
        row->addWidget(biBadge(QString::fromLatin1(looks[i].icon), looks[i].tint));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto *label = new QLabel(labels[i].label);
        label->setFont(biFont(label->font(), 9, QFont::Normal));
        auto *value = new QLabel;
        value->setObjectName(QStringLiteral("summaryValue%1").arg(i));
        value->setFont(biFont(value->font(), 16, QFont::Bold));
        texts->addWidget(label);
        texts->addWidget(value);
        row->addLayout(texts, 1);
        summaryFlow->addWidget(card);
        // Appended in the order of resumen, since showReport writes value i into label i.
        m_summaryValues.append(value);
    }
    pageLayout->addWidget(summary);

    // The alerts.
    QFrame *alerts = biCard(QStringLiteral("alertsCard"));
    // The card is kept for alertTexts, which searches it; the layout is kept for fillAlerts, which
    // empties and refills it.
    m_alertsCard = alerts;
    m_alertsLayout = new QVBoxLayout(alerts);
    m_alertsLayout->setContentsMargins(12, 12, 12, 12);
    m_alertsLayout->setSpacing(0);
    pageLayout->addWidget(alerts);

    // The two tables.
    m_ingredientes = new BiLowStockModel(biColumns(ingredienteHeaders(), ingredienteTexts, { 2, 3, 4, 5, 6 }), this);
    // One width for each of the eight headers, in their order.
    m_ingredientesTable
        = biTable(m_ingredientes, QStringLiteral("ingredientesTable"), { 140, 170, 120, 100, 90, 90, 90, 100 });
    QFrame *ingredientesCard = biCard(QStringLiteral("ingredientesCard"));
    auto *ingredientesLayout = new QVBoxLayout(ingredientesCard);
    ingredientesLayout->setContentsMargins(12, 12, 12, 12);
    ingredientesLayout->setSpacing(12);
    ingredientesLayout->addWidget(biHeading(QStringLiteral("Balance de ingredientes por sucursal")));
    ingredientesLayout->addWidget(m_ingredientesTable);
    pageLayout->addWidget(ingredientesCard);

    // Columns 2 and 3, the quantity and the amount, are set to the right; the two names stay on
    // the left.
    m_productos = new JsonTableModel(biColumns(productoHeaders(), productoTexts, { 2, 3 }), this);
    m_productosTable = biTable(m_productos, QStringLiteral("productosTable"), { 160, 240, 140, 140 });
    QFrame *productosCard = biCard(QStringLiteral("productosCard"));
    auto *productosLayout = new QVBoxLayout(productosCard);
    productosLayout->setContentsMargins(12, 12, 12, 12);
    productosLayout->setSpacing(12);
    productosLayout->addWidget(biHeading(QStringLiteral("Productos vendidos en el periodo")));
    productosLayout->addWidget(m_productosTable);
    pageLayout->addWidget(productosCard);
    // Takes up spare height at the bottom, so that short tables do not pull the cards apart.
    pageLayout->addStretch(1);

    m_body->addWidget(m_spinner);
    m_body->addWidget(m_error);
    m_body->addWidget(m_reportPage);
    outer->addWidget(m_body, 1);

    // No reply has come yet, so this leaves a single item, "all", which matches the initial
    // m_sucursal.
    fillSucursales();
    showRange();
    refresh();
}

BalanceIngredientesProductosScreen::~BalanceIngredientesProductosScreen() = default;

// Writes both ends even when one was picked, so the two fields agree with m_range whatever its
// setters did.
void BalanceIngredientesProductosScreen::showRange()
{
    m_desdeField->setValue(m_range.shownDesde());
    m_hastaField->setValue(m_range.shownHasta());
}

// Rebuilds the menu from m_sucursales and selects m_sucursal again, because clearing the menu
// loses the selection. The item data, not the label, identifies a branch, so two branches with the
// same name remain distinct.
void BalanceIngredientesProductosScreen::fillSucursales()
{
    m_sucursalMenu->clear();
    m_sucursalMenu->addItem(QStringLiteral("Todas las sucursales"), QStringLiteral("all"));
    for (const Json &s : m_sucursales)
        m_sucursalMenu->addItem(sucursalLabel(s), sucursalValue(s));
    // findData gives -1 when no item carries the value. With m_sucursal "7" and no such branch in
    // the list, the block below adds "Sucursal #7" and selects it.
    int index = m_sucursalMenu->findData(m_sucursal);
    if (index < 0) {
        // A branch the latest reply no longer lists stays the one asked for.
        m_sucursalMenu->addItem(QStringLiteral("Sucursal #") + m_sucursal, m_sucursal);
        index = m_sucursalMenu->count() - 1;
    }
    m_sucursalMenu->setCurrentIndex(index);
}

// Reads range and branch at the moment of the call and passes them as values, so a change made
// while the request runs does not alter it. m_loader drops the result of a request that a later
// one has replaced.
void BalanceIngredientesProductosScreen::refresh()
{
    // Counts the requests started, including those whose reply is later dropped.
    ++m_requests;
    m_body->setCurrentWidget(m_spinner);
    m_loader.run(biFetch(m_service, m_range.apiDesde(), m_range.apiHasta(), m_sucursal), [this](Outcome<Json> outcome) {
        if (outcome.ok()) {
            showReport(outcome.get());
        } else {
            // A failure touches neither the models nor m_sucursales: the branch menu keeps its
            // entries, and the previous rows stay hidden behind the error page.
            m_error->setText(QStringLiteral("Error cargando reporte: ")
                + failure_report::sentence(outcome.error(), QStringLiteral("Respuesta inválida del reporte")));
            m_body->setCurrentWidget(m_error);
        }
        // Sent after success and failure alike, once the body has changed page, so a listener
        // finds the final state.
        emit reportShown();
    });
}

// The order matters: m_sucursales is set before the menu is rebuilt from it, the models are filled
// before fitTable measures their rows, and the page is shown last, when all of it is in place.
// Missing lists show as empty tables, not as an error.
void BalanceIngredientesProductosScreen::showReport(const Json &reply)
{
    const balance_ingredientes::Reporte r = balance_ingredientes::readReporte(reply);
    m_sucursales = r.sucursales;
    fillSucursales();
    const QList<Resumen> values = resumen(r.resumen);
    // Bounded by both lists, so a difference in length leaves labels untouched instead of reading
    // past an end.
    for (int i = 0; i < values.size() && i < m_summaryValues.size(); ++i)
        m_summaryValues[i]->setText(values[i].value);
    fillAlerts(alertas(r.ingredientes));
    m_ingredientes->setRows(std::vector<Json>(r.ingredientes.begin(), r.ingredientes.end()));
    m_productos->setRows(std::vector<Json>(r.productos.begin(), r.productos.end()));
    fitTable(m_ingredientesTable);
    fitTable(m_productosTable);
    m_body->setCurrentWidget(m_reportPage);
}

// Replaces the whole content of the alerts card. The object name "alertText" marks the labels that
// alertTexts gathers, so any new label whose text should be listed there needs it.
void BalanceIngredientesProductosScreen::fillAlerts(const QList<Json> &rows)
{
    // takeAt hands the item over but deleting an item does not delete its widget, so both are
    // deleted. For the spacings widget() is null, and deleting null does nothing.
    while (QLayoutItem *item = m_alertsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (rows.isEmpty()) {
        auto *none = new QLabel(sinAlertas);
        none->setObjectName(QStringLiteral("alertText"));
        none->setWordWrap(true);
        m_alertsLayout->addWidget(none);
        return;
    }
    QLabel *heading = biHeading(QStringLiteral("Ingredientes para comprar o producir mañana"));
    heading->setObjectName(QStringLiteral("alertText"));
    m_alertsLayout->addWidget(heading);
    m_alertsLayout->addSpacing(12);
    for (const Json &row : rows) {
        auto *alert = new QFrame;
        alert->setObjectName(QStringLiteral("alerta"));
        // The selector names the frame by its id because QLabel derives from QFrame: a plain
        // QFrame rule would draw the same border around the labels inside.
        alert->setStyleSheet(QStringLiteral("QFrame#alerta { background: rgba(244, 67, 54, 15); border: 1px solid "
                                            "rgba(244, 67, 54, 41); border-radius: 12px; }"));
        auto *line = new QHBoxLayout(alert);
        line->setContentsMargins(12, 12, 12, 12);
        line->setSpacing(12);
        auto *icon = new QLabel;
        icon->setPixmap(material_icons::icon(QStringLiteral("warning"), biRed, 22).pixmap(22, 22));
        line->addWidget(icon, 0, Qt::AlignTop);
        const QStringList lines = alertaLines(row);
        auto *column = new QVBoxLayout;
        column->setSpacing(2);
        auto *name = new QLabel(lines.value(0));
        name->setFont(biFont(name->font(), name->font().pointSize(), QFont::Bold));
        // Plain text keeps a label from guessing at rich text, so a name that contains markup
        // characters appears exactly as received.
        name->setTextFormat(Qt::PlainText);
        auto *texts = new QLabel(lines.mid(1).join(QLatin1Char('\n')));
        texts->setObjectName(QStringLiteral("alertText"));
        texts->setWordWrap(true);
        texts->setTextFormat(Qt::PlainText);
        // The label shows the second and third lines, as the first stands in its own bold label.
        // The property keeps all three together for alertTexts.
        texts->setProperty("alertLines", lines.join(QLatin1Char('\n')));
        column->addWidget(name);
        column->addWidget(texts);
        line->addLayout(column, 1);
        m_alertsLayout->addWidget(alert);
        m_alertsLayout->addSpacing(10);
    }
}

// Takes the stored three lines where a label has them and its visible text otherwise. With two
// low-stock rows the result has three entries: the heading and one for each alert. The bold name
// labels carry no object name and so are not listed twice.
QStringList BalanceIngredientesProductosScreen::alertTexts() const
{
    QStringList out;
    for (QLabel *label : m_alertsCard->findChildren<QLabel *>(QStringLiteral("alertText"))) {
        const QVariant lines = label->property("alertLines");
        out.append(lines.isValid() ? lines.toString() : label->text());
    }
    return out;
}

// Call it after the model has its rows, since the height is a fixed sum. With a header of 30, a
// frame of 1, a bar of 14 and three rows of 30 it gives 30 + 2 + 14 + 90 = 136. Without rows,
// header, frame and bar remain.
void BalanceIngredientesProductosScreen::fitTable(QTableView *table)
{
    // Every row shown: the page scrolls, the table only sideways.
    int height = table->horizontalHeader()->sizeHint().height() + 2 * table->frameWidth()
        + table->horizontalScrollBar()->sizeHint().height();
    for (int row = 0; row < table->model()->rowCount(); ++row)
        height += table->rowHeight(row);
    table->setFixedHeight(height);
}

void BalanceIngredientesProductosScreen::pickDesde()
{
    pick(true);
}

void BalanceIngredientesProductosScreen::pickHasta()
{
    pick(false);
}

// Serves both ends of the range. The callback captures desde by value because it may run after
// this method has returned.
QCoro::Task<void> BalanceIngredientesProductosScreen::pick(bool desde)
{
    return report_frame::pickRangeDay(this, m_deps, m_range, desde, [this, desde](QDate day) {
        if (desde)
            applyDesde(day);
        else
            applyHasta(day);
    });
}

// The range changes first, since showRange and refresh both read it.
void BalanceIngredientesProductosScreen::applyDesde(QDate day)
{
    m_range.setDesde(day);
    showRange();
    refresh();
}

void BalanceIngredientesProductosScreen::applyHasta(QDate day)
{
    m_range.setHasta(day);
    showRange();
    refresh();
}

// An empty value counts as "all", so m_sucursal is never left empty here. The menu itself is not
// touched; the next good reply selects the matching item through fillSucursales.
void BalanceIngredientesProductosScreen::selectSucursal(const QString &value)
{
    m_sucursal = value.isEmpty() ? QStringLiteral("all") : value;
    refresh();
}
