// One long view: the list every module shows, its table and its cards over one
// model, with the filters above and the pager below; the rules of a list
// (requests, pages, latest answer wins) live in paged_list_state, not here.
#include "ui/frames/paged_list_view.h"

#include "core/theme_notifier.h"
#include "data/json_cast.h"
#include "ui/app_shared.h"
#include "ui/busy_indicator.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/latest_loader.h"
#include "ui/frames/standard_actions.h"
#include "ui/frames/table_cells.h"
#include "ui/frames/width_switch.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/theme.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

// A veil over the rows while a page loads: the rows stay in sight, dimmed,
// and take no clicks.
class BusyVeil : public QWidget {
public:
    explicit BusyVeil(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("busyOverlay"));
        auto *bar = new BusyIndicator(QStringLiteral("listSpinner"), 160, this);
        auto *layout = new QVBoxLayout(this);
        layout->addStretch();
        layout->addWidget(bar, 0, Qt::AlignCenter);
        layout->addStretch();
        parent->installEventFilter(this);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor veil = palette().color(QPalette::Window);
        veil.setAlpha(150);
        painter.fillRect(rect(), veil);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(static_cast<QWidget *>(watched)->rect());
        return QWidget::eventFilter(watched, event);
    }
};

// The column a list's spare width goes to: the first headed by a name, else
// the first that is not the number nor the actions.
int nameColumn(const JsonTableModel *model, int actions)
{
    static const QStringList names { QStringLiteral("Nombre"), QStringLiteral("Cliente"), QStringLiteral("Item"),
        QStringLiteral("Producto"), QStringLiteral("Proveedor"), QStringLiteral("Descripción"), QStringLiteral("Plan"),
        QStringLiteral("Caja") };
    const int count = model->columnCount();
    const auto header = [model](int column) { return model->headerData(column, Qt::Horizontal).toString(); };
    for (int column = 0; column < count; ++column) {
        if (column != actions && names.contains(header(column)))
            return column;
    }
    for (int column = 0; column < count; ++column) {
        const QString text = header(column);
        if (column != actions && text != QLatin1String("#") && text != QLatin1String("ID"))
            return column;
    }
    return -1;
}

using Tint = PagedListView::Options::Tint;

// The fill of a tint and the text colour on it, as the theme stands now.
std::pair<QColor, QColor> tintColors(Tint tint)
{
    const QPalette palette = QGuiApplication::palette();
    switch (tint) {
    case Tint::Primary:
        return { style_roles::color(style_roles::Tone::Accent, palette),
            style_roles::color(style_roles::Tone::OnAccent, palette) };
    case Tint::Secondary: {
        const ThemeNotifier *notifier = AppShared::current().theme;
        QColor fill = QColor::fromRgba(notifier ? notifier->secondaryColor() : theme_defaults::secondary);
        fill.setAlpha(255);
        return { fill, QColor(Qt::white) };
    }
    case Tint::Brand:
        return { QColor(0x4B, 0x00, 0x82), QColor(Qt::white) };
    case Tint::Plain:
        break;
    }
    return { palette.color(QPalette::Window), palette.color(QPalette::WindowText) };
}

void tintHeader(QHeaderView *header, Tint tint)
{
    switch (tint) {
    case Tint::Primary:
        style_roles::apply(header, StyleRole::PrimaryHeader);
        break;
    case Tint::Brand:
        style_roles::apply(header, StyleRole::BrandHeader);
        break;
    case Tint::Secondary:
        theme::followSecondary(header, QStringLiteral("QHeaderView::section"), QStringLiteral("padding: 4px;"));
        break;
    case Tint::Plain:
        break;
    }
}

// A footer on a tint: the bar and its texts (a style sheet styles only its own widget).
void tintBar(QWidget *bar, std::initializer_list<QLabel *> labels, Tint tint)
{
    if (tint == Tint::Primary) {
        style_roles::apply(bar, StyleRole::PrimaryBar);
        for (QLabel *label : labels)
            style_roles::apply(label, StyleRole::PrimaryBar, QStringLiteral("border-radius: 0px;"));
    } else if (tint == Tint::Secondary) {
        theme::followSecondary(bar, QStringLiteral("QWidget#") + bar->objectName());
        for (QLabel *label : labels)
            theme::followSecondary(label, QStringLiteral("QLabel"));
    }
}

QCoro::Task<Json> failedFetch()
{
    throw std::logic_error("no fetch");
    co_return Json();
}

// The actions column holds its buttons and never less than its own title,
// which a single button would cut ("Accione").
int actionsColumnWidth(QTableView *table, int column, qsizetype buttons)
{
    const int cells = 8 + int(buttons) * row_actions::cellSize + 8;
    return std::max(cells, table->horizontalHeader()->sectionSizeHint(column));
}

} // namespace

PagedListView::PagedListView(QList<JsonColumn> columns, Options options, Fetch fetch, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_state(m_options.state)
    , m_fetch(std::move(fetch))
{
    setObjectName(QStringLiteral("pagedList"));
    m_model = new JsonTableModel(std::move(columns), this);
    m_model->setBoldHeadings(m_options.boldHeadings);
    m_loader = new LatestLoader(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(8);

    const int margins = 2 * 12;
    m_filters = new FiltersPanel(
        this, m_options.filtersWideWidth >= 0 ? m_options.filtersWideWidth : m_options.wideWidth - margins);
    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(m_options.searchDelayMs);
    connect(m_debounce, &QTimer::timeout, this, [this] { load(1); });
    if (!m_options.texts.searchHint.isEmpty()) {
        m_search = new QLineEdit(this);
        m_search->setObjectName(QStringLiteral("searchField"));
        m_search->setPlaceholderText(m_options.texts.searchHint);
        m_search->setClearButtonEnabled(true);
        m_search->addAction(
            material_icons::icon(QStringLiteral("search"), palette().color(QPalette::PlaceholderText), 18),
            QLineEdit::LeadingPosition);
        connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
            if (!m_options.searchAsSubmitted)
                m_state.setSearch(text);
            if (m_options.search == SearchTrigger::Local)
                refilter();
            else if (m_options.search == SearchTrigger::EachChange)
                load(1);
            else if (m_options.search == SearchTrigger::Debounced)
                m_debounce->start();
        });
        connect(m_search, &QLineEdit::returnPressed, this, [this] {
            if (m_options.search == SearchTrigger::EachChange || m_options.search == SearchTrigger::Local)
                return;
            m_state.setSearch(m_search->text());
            m_debounce->stop();
            load(1);
        });
        m_filters->addFilter(m_search, m_options.searchWidth);
        if (m_options.narrowOptions)
            m_filters->useOptionsLayout(m_search);
        m_find = standard_actions::make(StandardCommand::Buscar, this);
        connect(m_find, &QAction::triggered, this, [this] {
            m_search->setFocus(Qt::ShortcutFocusReason);
            m_search->selectAll();
        });
    }
    layout->addWidget(m_filters);
    m_refresh = standard_actions::make(StandardCommand::Actualizar, this);
    connect(m_refresh, &QAction::triggered, this, [this] { reload(); });

    auto *area = new QWidget(this);
    auto *areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(area);
    areaLayout->addWidget(m_pages);

    m_table = new QTableView(m_pages);
    m_table->setObjectName(QStringLiteral("listTable"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (m_options.alwaysShowScrollBars) {
        m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setWordWrap(false);
    m_table->setItemDelegate(new PillCellDelegate(m_table));
    // Room for a cell's avatar; a plain icon keeps its own size.
    if (std::any_of(m_model->columns().begin(), m_model->columns().end(),
            [](const JsonColumn &column) { return bool(column.icon); }))
        m_table->setIconSize(QSize(24, 24));
    // One stop of Tab: the arrows move through the rows, Tab leaves.
    m_table->setTabKeyNavigation(false);
    m_table->installEventFilter(this);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QTableView::activated, this, [this](const QModelIndex &index) { activate(index.row()); });
    connect(m_table, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &pos) { openContextMenu(m_table, pos); });
    if (m_options.actionsColumn >= 0) {
        // The actions take only their buttons' width; a name column takes the rest.
        QHeaderView *header = m_table->horizontalHeader();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(m_options.actionsColumn, QHeaderView::Fixed);
        m_stretch
            = m_options.stretchColumn >= 0 ? m_options.stretchColumn : nameColumn(m_model, m_options.actionsColumn);
        m_table->viewport()->installEventFilter(this);
        connect(header, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
            if (m_fitting)
                return;
            // Set by the screen or the user: the width the column takes when there is room.
            if (section != m_options.actionsColumn)
                m_bases.insert(section, size);
            fitColumns(section);
        });
    }
    m_actionsDelegate = new RowActionsDelegate(this);
    connect(m_actionsDelegate, &RowActionsDelegate::actionClicked, this,
        [this](int action, const QModelIndex &index) { runAction(action, index.row()); });
    m_pages->addWidget(m_table);

    // Rows of one card: the card as tall as its rows, the room under it empty.
    m_cardsPage = m_options.cardsAsRows ? new QWidget(m_pages) : nullptr;
    m_cards = new QListView(m_cardsPage ? m_cardsPage : m_pages);
    m_cards->setObjectName(QStringLiteral("listCards"));
    m_cards->setModel(m_model);
    // Cards differ in height: a record without an optional line has a
    // shorter card, and one size for all would cut the others' last lines.
    m_cards->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A card's chips wrap in the view's width: a new width lays the cards out again.
    m_cards->setResizeMode(QListView::Adjust);
    m_cards->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_cards->setFrameShape(QFrame::NoFrame);
    m_cards->setContextMenuPolicy(Qt::CustomContextMenu);
    m_cards->installEventFilter(this);
    m_cardDelegate = new CardDelegate(this);
    if (m_options.actionsColumn >= 0)
        m_cardDelegate->setHiddenColumns({ m_options.actionsColumn });
    m_cards->setItemDelegate(m_cardDelegate);
    connect(m_cardDelegate, &CardDelegate::actionClicked, this, [this](int action, const QModelIndex &index) {
        ignoreNextCardClick();
        runAction(action, index.row());
    });
    m_cardDelegate->setActionsAsMenu(m_options.cardActionsMenu);
    if (m_options.cardsAsRows) {
        // The rows stand in one card, each with its commands at its end; a
        // change of theme or font measures the card again.
        m_cardDelegate->setRowsLook(true);
        style_roles::apply(m_cards, StyleRole::Card);
    }
    // A card takes the view's width: nothing to scroll sideways.
    m_cards->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(m_cardDelegate, &CardDelegate::menuRequested, this, [this](const QModelIndex &, const QPoint &pos) {
        ignoreNextCardClick();
        openContextMenu(m_cards, pos);
    });
    // The view reports a click that a delegate took as a click all the same.
    connect(m_cards, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (!std::exchange(m_ignoreCardClick, false))
            activate(index.row());
    });
    connect(m_cards, &QListView::activated, this, [this](const QModelIndex &index) {
        // A click already activated the card; Enter has not.
        if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
            activate(index.row());
    });
    connect(m_cards, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &pos) { openContextMenu(m_cards, pos); });
    if (m_cardsPage) {
        auto *column = new QVBoxLayout(m_cardsPage);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_cards, 1);
        column->addStretch(0);
    } else {
        m_cardsPage = m_cards;
    }
    m_pages->addWidget(m_cardsPage);

    m_empty = new QLabel(m_options.texts.emptyText, m_pages);
    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(m_empty);

    m_overlay = new BusyVeil(area);
    layout->addWidget(area, 1);

    m_footer = new QWidget(this);
    m_footer->setObjectName(QStringLiteral("listFooter"));
    auto *footerLayout = new QHBoxLayout(m_footer);
    footerLayout->setContentsMargins(0, 0, 0, 0);
    // The total and what the screen puts beside it, together on the left.
    m_footerLead = new QWidget(m_footer);
    m_footerLead->setObjectName(QStringLiteral("listFooterLead"));
    auto *leadLayout = new QHBoxLayout(m_footerLead);
    leadLayout->setContentsMargins(0, 0, 0, 0);
    m_totalLabel = new QLabel(m_footerLead);
    m_totalLabel->setObjectName(QStringLiteral("pagingTotal"));
    leadLayout->addWidget(m_totalLabel);
    const bool firstToLast = m_options.pager == Options::Pager::FirstToLast;
    const Options::Tint barTint
        = m_options.footerTint == Options::Tint::Brand ? Options::Tint::Plain : m_options.footerTint;
    const bool centred = firstToLast || m_options.pagerInMiddle;
    // Centred, the bar stands in three equal thirds: the total on the left,
    // the pager in the middle of the middle one, the last one empty.
    footerLayout->addWidget(m_footerLead, centred ? 1 : 0);
    if (centred)
        leadLayout->addStretch();
    else
        footerLayout->addStretch();
    // The pager in a row of its own, which a narrow footer puts under the total.
    m_pager = new QWidget(m_footer);
    m_pager->setObjectName(QStringLiteral("listPager"));
    auto *pagerLayout = new QHBoxLayout(m_pager);
    pagerLayout->setContentsMargins(0, 0, 0, 0);
    footerLayout->addWidget(m_pager, centred ? 1 : 0);
    if (centred)
        pagerLayout->addStretch();
    const auto pagerButton = [this, pagerLayout, barTint](
                                 const char *name, const QString &tip, const char *icon, std::function<int()> page) {
        auto *button = new QToolButton(m_footer);
        button->setObjectName(QLatin1String(name));
        button->setToolTip(tip);
        if (barTint != Options::Tint::Plain) {
            // Flat on the bar, the arrow in the bar's text colour.
            button->setAutoRaise(true);
            button->setIcon(material_icons::inkedIcon(QLatin1String(icon), [barTint](QIcon::Mode mode) {
                const auto [fill, ink] = tintColors(barTint);
                return mode == QIcon::Disabled ? theme::mix(fill, ink, 0.45) : ink;
            }));
        } else {
            button->setIcon(material_icons::themedIcon(QLatin1String(icon), QPalette::ButtonText));
        }
        connect(button, &QToolButton::clicked, this, [this, page = std::move(page)] { load(page()); });
        pagerLayout->addWidget(button);
        return button;
    };
    if (firstToLast)
        m_first = pagerButton("firstPage", QStringLiteral("Primera página"), "first_page", [] { return 1; });
    m_previous
        = pagerButton("previousPage", m_options.previousTip, "chevron_left", [this] { return m_state.page() - 1; });
    m_pageLabel = new QLabel(m_pager);
    m_pageLabel->setObjectName(QStringLiteral("pagingPage"));
    pagerLayout->addWidget(m_pageLabel);
    m_next = pagerButton("nextPage", m_options.nextTip, "chevron_right", [this] { return m_state.page() + 1; });
    if (firstToLast)
        m_last = pagerButton(
            "lastPage", QStringLiteral("Última página"), "last_page", [this] { return m_state.lastPage(); });
    if (centred) {
        pagerLayout->addStretch();
        footerLayout->addStretch(1);
    }
    tintHeader(m_table->horizontalHeader(), m_options.headerTint);
    if (barTint != Options::Tint::Plain) {
        m_footer->setAttribute(Qt::WA_StyledBackground);
        footerLayout->setContentsMargins(12, 4, 12, 4);
        tintBar(m_footer, { m_totalLabel, m_pageLabel }, barTint);
    }
    layout->addWidget(m_footer);
    if (m_options.stackFooterBelow > 0) {
        m_footerWidths = new WidthSwitch(this, { m_options.stackFooterBelow });
        connect(m_footerWidths, &WidthSwitch::wideChanged, this, [this] { stackFooter(); });
    }

    // The veil shows once a load has taken a moment: one that answers
    // sooner would only flash it, and showing and hiding it over the table
    // redraws the whole table twice (with the veil's spinner moving over it
    // meanwhile), which made a quick page cost half again its drawing.
    m_veilDelay = new QTimer(this);
    m_veilDelay->setSingleShot(true);
    m_veilDelay->setInterval(veilDelayMs);
    connect(m_veilDelay, &QTimer::timeout, this, [this] {
        if (!m_loader->isBusy())
            return;
        m_overlay->show();
        m_overlay->raise();
    });
    connect(m_loader, &LatestLoader::busyChanged, this, [this](bool busy) {
        m_refresh->setEnabled(!busy);
        syncPager();
        if (busy) {
            m_veilDelay->start();
        } else {
            m_veilDelay->stop();
            m_overlay->hide();
        }
    });
    // One selection for both views: the row chosen stays chosen across a change of width.
    m_cards->setSelectionModel(m_table->selectionModel());
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { syncRowActions(); });

    m_widths = new WidthSwitch(this, { m_options.wideWidth });
    connect(m_widths, &WidthSwitch::wideChanged, this, [this] { applyWidth(); });
    showPage();
}

PagedListView::~PagedListView() = default;

bool PagedListView::eventFilter(QObject *watched, QEvent *event)
{
    if (opensRowMenu(watched, event))
        return true;
    if (event->type() == QEvent::Resize && watched == m_table->viewport())
        fitColumns();
    if (watched == m_cards && m_options.cardsAsRows
        && (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange
            || event->type() == QEvent::PaletteChange))
        // Once the new look is in place: its frame and fonts are measured then.
        QMetaObject::invokeMethod(
            this, [this] { fitRowsCard(); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void PagedListView::fitColumns(int keep)
{
    if (m_stretch < 0 || m_fitting)
        return;
    QHeaderView *header = m_table->horizontalHeader();
    if (m_stretch >= header->count())
        return;
    const int actionsColumn
        = m_options.actionsColumn >= 0 && m_options.actionsColumn < header->count() ? m_options.actionsColumn : -1;
    m_fitting = true;
    int room = m_table->viewport()->width();
    if (actionsColumn >= 0) {
        // Measured again here: the header's font is only known once it is shown.
        const int actions = actionsColumnWidth(m_table, actionsColumn, m_rowActions.size());
        if (header->sectionSize(actionsColumn) != actions)
            header->resizeSection(actionsColumn, actions);
        if (!header->isSectionHidden(actionsColumn))
            room -= actions;
    }
    // Each column's own width, and the least it gives way to: its heading
    // whole (a name a little more), or for a figure its widest text, never
    // more than its own width; below that, a column of texts may still give
    // way down to its last floor, its heading cut (the heading's tooltip has it).
    QList<int> sections;
    QHash<int, int> floors;
    QHash<int, int> lastFloors;
    int wanted = 0;
    for (int section = 0; section < header->count(); ++section) {
        if (section == actionsColumn || header->isSectionHidden(section))
            continue;
        const int base = m_bases.value(section, -1) >= 0 ? m_bases.value(section) : header->sectionSize(section);
        m_bases.insert(section, base);
        const JsonColumn &column = m_model->columns()[section];
        const bool whole = column.whole || (column.alignment & Qt::AlignRight);
        const int heading = header->sectionSizeHint(section);
        const int least = whole
            ? std::max(heading, static_cast<QAbstractItemView *>(m_table)->sizeHintForColumn(section))
            : std::max(heading, section == m_stretch ? 100 : 40);
        floors.insert(section, section == keep ? base : std::min(base, least));
        lastFloors.insert(
            section, section == keep || whole ? floors.value(section) : std::min(base, section == m_stretch ? 60 : 40));
        sections.append(section);
        wanted += base;
    }
    QHash<int, int> widths;
    for (int section : std::as_const(sections))
        widths.insert(section, m_bases.value(section));
    if (wanted <= room) {
        // Room to spare: the name column takes it.
        widths[m_stretch] += room - wanted;
    } else {
        // Too narrow for the row commands to stay in sight: the name column
        // gives way first, then the others alike, each down to its floor,
        // then the columns of texts down to their last floors; only below
        // all of those does the table scroll sideways.
        int short_ = wanted - room;
        const int byName = std::min(short_, widths[m_stretch] - floors.value(m_stretch));
        widths[m_stretch] -= byName;
        short_ -= byName;
        int slack = 0;
        for (int section : std::as_const(sections))
            slack += section == m_stretch ? 0 : widths[section] - floors.value(section);
        if (short_ > 0 && slack > 0) {
            const double share = std::min(1.0, double(short_) / slack);
            for (int section : std::as_const(sections)) {
                if (section == m_stretch)
                    continue;
                const int give = int(std::ceil((widths[section] - floors.value(section)) * share));
                const int taken = std::min({ give, short_, widths[section] - floors.value(section) });
                widths[section] -= taken;
                short_ -= taken;
            }
        }
        // Still too narrow: the columns of texts alike down to their last
        // floors, so that the commands and the figures stay whole.
        int rest = 0;
        for (int section : std::as_const(sections))
            rest += widths[section] - lastFloors.value(section);
        if (short_ > 0 && rest > 0) {
            const double share = std::min(1.0, double(short_) / rest);
            for (int section : std::as_const(sections)) {
                const int spare = widths[section] - lastFloors.value(section);
                const int taken = std::min({ int(std::ceil(spare * share)), short_, spare });
                widths[section] -= taken;
                short_ -= taken;
            }
        }
    }
    for (int section : std::as_const(sections)) {
        if (header->sectionSize(section) != widths.value(section))
            header->resizeSection(section, widths.value(section));
    }
    m_fitting = false;
}

bool PagedListView::isBusy() const
{
    return m_loader->isBusy();
}

bool PagedListView::showsCards() const
{
    return m_viewMode == ViewMode::Cards || (m_viewMode == ViewMode::Auto && !m_widths->isWide());
}

void PagedListView::setViewMode(ViewMode mode)
{
    m_viewMode = mode;
    applyWidth();
}

void PagedListView::setRowActions(QList<RowAction> actions)
{
    m_rowActions = std::move(actions);
    m_cardDelegate->setRowActions(m_rowActions);
    m_actionsDelegate->setRowActions(m_rowActions);
    if (m_options.actionsColumn >= 0) {
        m_table->setItemDelegateForColumn(m_options.actionsColumn, m_actionsDelegate);
        m_table->setColumnWidth(
            m_options.actionsColumn, actionsColumnWidth(m_table, m_options.actionsColumn, m_rowActions.size()));
    }
    for (QAction *old : std::as_const(m_rowQActions))
        delete old;
    m_rowQActions.clear();
    for (int i = 0; i < m_rowActions.size(); ++i) {
        const RowAction &spec = m_rowActions[i];
        auto *action = new QAction(material_icons::themedIcon(spec.icon, QPalette::WindowText), spec.text, this);
        action->setObjectName(QStringLiteral("row:") + spec.text);
        if (spec.role == RowRole::Delete) {
            // Only while the rows have the focus: Supr in the search field edits the text.
            action->setShortcut(standard_actions::specOf(StandardCommand::Eliminar).shortcut);
            action->setShortcutContext(Qt::WidgetShortcut);
            m_table->addAction(action);
            m_cards->addAction(action);
        }
        connect(action, &QAction::triggered, this, [this, i] { runAction(i, selectedRow()); });
        m_rowQActions.append(action);
    }
    syncRowActions();
    m_cards->doItemsLayout();
}

void PagedListView::setTableMenuActions(QList<RowAction> actions)
{
    m_tableMenuActions = std::move(actions);
}

QAction *PagedListView::rowAction(const QString &text) const
{
    for (QAction *action : m_rowQActions) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

void PagedListView::selectRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex index = m_model->index(row, 0);
    m_table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_table->scrollTo(index);
    m_cards->scrollTo(index);
}

int PagedListView::selectedRow() const
{
    const QModelIndex current = m_table->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void PagedListView::refreshRowActions()
{
    syncRowActions();
    m_table->viewport()->update();
    m_cards->viewport()->update();
}

void PagedListView::syncRowActions()
{
    const int row = selectedRow();
    const bool valid = row >= 0 && row < m_model->rowCount();
    for (int i = 0; i < m_rowQActions.size(); ++i)
        m_rowQActions[i]->setEnabled(valid && row_actions::offeredOn(m_rowActions[i], m_model->record(row)));
}

void PagedListView::activate(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    emit rowActivated(row, m_model->record(row));
    for (int i = 0; i < m_rowActions.size(); ++i) {
        if (m_rowActions[i].role == RowRole::Open)
            return runAction(i, row);
    }
}

void PagedListView::setFilter(const QString &key, const QString &value)
{
    m_state.setFilter(key, value);
    load(1);
}

QCoro::Task<void> PagedListView::load(int page)
{
    page = std::max(1, page);
    m_debounce->stop();
    QCoro::Task<Json> fetch = m_fetch ? m_fetch(m_state.request(page)) : failedFetch();
    return m_loader->run(std::move(fetch), [this, page](Outcome<Json> outcome) {
        std::exception_ptr failure = outcome.error();
        if (!failure) {
            try {
                m_state.apply(outcome.get(), page);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        if (failure && m_options.texts.failureText) {
            ToastService::show(this, m_options.texts.failureText(failure), ToastKind::Error);
        } else if (failure) {
            failure_report::toastPrefixed(this, m_options.texts.failurePrefix, failure);
        } else {
            showPage();
            m_shown.reset();
        }
        emit pageShown();
    });
}

void PagedListView::addFooterWidget(QWidget *widget)
{
    auto *lead = qobject_cast<QBoxLayout *>(m_footerLead->layout());
    lead->insertWidget(1 + m_footerExtras++, widget);
}

bool PagedListView::footerStacked() const
{
    return (m_footerWidths && !m_footerWidths->isWide()) || (m_options.stackFooterOnCards && showsCards());
}

void PagedListView::stackFooter()
{
    if (!m_footerWidths && !m_options.stackFooterOnCards)
        return;
    auto *footer = qobject_cast<QBoxLayout *>(m_footer->layout());
    const bool stacked = footerStacked();
    if (stacked == (footer->direction() == QBoxLayout::TopToBottom))
        return;
    auto *lead = qobject_cast<QBoxLayout *>(m_footerLead->layout());
    // Stacked: the total in bold, and under it the screen's own controls and
    // the arrows, all centred.
    const Qt::Alignment centre = stacked ? Qt::AlignHCenter : Qt::Alignment();
    for (QBoxLayout *row : { footer, lead }) {
        row->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        for (int i = 0; i < row->count(); ++i) {
            if (QWidget *widget = row->itemAt(i)->widget())
                row->setAlignment(widget, centre);
        }
    }
    QFont font = m_totalLabel->font();
    font.setBold(stacked);
    m_totalLabel->setFont(font);
}

void PagedListView::addAboveRows(QWidget *widget)
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    column->insertWidget(column->indexOf(m_pages->parentWidget()), widget);
}

void PagedListView::showRecord(Json record)
{
    m_shown = std::move(record);
}

void PagedListView::setLocalFilter(std::function<bool(const Json &record)> accepts)
{
    m_localFilter = std::move(accepts);
    refilter();
}

void PagedListView::refilter()
{
    showPage();
}

std::vector<Json> PagedListView::visibleRows() const
{
    if (!m_localFilter)
        return m_state.rows();
    std::vector<Json> rows;
    for (const Json &row : m_state.rows()) {
        if (m_localFilter(row))
            rows.push_back(row);
    }
    return rows;
}

void PagedListView::syncPager()
{
    const bool idle = !m_options.pagerIdle || !m_loader->isBusy();
    m_previous->setEnabled(idle && m_state.canGoBack());
    m_next->setEnabled(idle && m_state.canGoForward());
    if (m_first) {
        m_first->setEnabled(m_previous->isEnabled());
        m_last->setEnabled(m_next->isEnabled());
    }
}

void PagedListView::showPage()
{
    if (!m_shown) {
        m_model->setRows(visibleRows());
    } else {
        std::vector<Json> rows = visibleRows();
        const std::optional<qint64> id = readInt(valueAt(*m_shown, "id"));
        const auto sameId = [&id](const Json &row) { return id && readInt(valueAt(row, "id")) == id; };
        const auto at = std::find_if(rows.begin(), rows.end(), sameId);
        int row = int(at - rows.begin());
        if (at == rows.end()) {
            rows.insert(rows.begin(), *m_shown);
            row = 0;
            // A light tint, as a tinted row's text is black in either theme.
            const auto screenTint = m_model->rowTint();
            m_model->setRowTint([screenTint, sameId](const Json &record) {
                if (sameId(record))
                    return QColor(0xE8, 0xF5, 0xE9);
                return screenTint ? screenTint(record) : QColor();
            });
            m_model->setRows(std::move(rows));
            m_model->setRowTint(screenTint);
        } else {
            m_model->setRows(std::move(rows));
        }
        selectRow(row);
    }
    syncRowActions();
    m_totalLabel->setText(m_state.totalText(m_options.texts.totalNoun));
    if (m_options.pager == Options::Pager::FirstToLast) {
        m_pageLabel->setText(QStringLiteral("Página %1 de %2").arg(m_state.page()).arg(m_state.lastPage()));
    } else {
        m_pageLabel->setText(m_state.pageText());
    }
    syncPager();
    fitRowsCard();
    applyWidth();
}

void PagedListView::fitRowsCard()
{
    if (!m_options.cardsAsRows)
        return;
    int height = 2 * m_cards->frameWidth();
    for (int row = 0; row < m_model->rowCount(); ++row)
        height += m_cards->sizeHintForRow(row);
    m_cards->setMaximumHeight(std::max(height, 1));
}

int PagedListView::firstVisibleRow() const
{
    const QAbstractItemView *view = m_pages->currentWidget() == m_table ? static_cast<QAbstractItemView *>(m_table)
        : m_pages->currentWidget() == m_cardsPage                       ? static_cast<QAbstractItemView *>(m_cards)
                                                                        : nullptr;
    if (!view)
        return -1;
    return view->indexAt(QPoint(2, 2)).row();
}

void PagedListView::syncFooter()
{
    const bool withoutRows = m_options.footerWithoutRows && m_options.pager != Options::Pager::FirstToLast;
    m_footer->setVisible(
        m_options.footer && (m_options.footerOnCards || !showsCards()) && (withoutRows || m_model->rowCount() > 0));
}

void PagedListView::applyWidth()
{
    syncFooter();
    stackFooter();
    if (m_model->rowCount() == 0 && (!m_options.tableWhenEmpty || showsCards())) {
        m_pages->setCurrentWidget(m_empty);
        return;
    }
    QAbstractItemView *target = showsCards() ? static_cast<QAbstractItemView *>(m_cards) : m_table;
    QWidget *page = target == m_cards ? m_cardsPage : m_table;
    if (m_pages->currentWidget() == page)
        return;
    const int top = firstVisibleRow();
    m_pages->setCurrentWidget(page);
    if (top <= 0)
        return;
    // The row the user was looking at stays at the top; the view lays its
    // rows out on its next pass, so the scroll is done again then.
    const QModelIndex index = m_model->index(top, 0);
    target->scrollTo(index, QAbstractItemView::PositionAtTop);
    QPointer<QAbstractItemView> guard(target);
    QTimer::singleShot(0, target, [guard, index] {
        if (guard && index.isValid())
            guard->scrollTo(index, QAbstractItemView::PositionAtTop);
    });
}

void PagedListView::runAction(int action, int row)
{
    if (action < 0 || action >= m_rowActions.size() || row < 0 || row >= m_model->rowCount())
        return;
    // Later and with a copy: the action may open a page or close this one,
    // which must not happen inside the view's own mouse event.
    const auto run = m_rowActions[action].run;
    const Json record = m_model->record(row);
    if (!row_actions::offeredOn(m_rowActions[action], record))
        return;
    QTimer::singleShot(0, this, [run, record] {
        if (run)
            run(record);
    });
}

bool PagedListView::opensRowMenu(QObject *watched, QEvent *event)
{
    if (watched != m_table && watched != m_cards)
        return false;
    // The Menu key, Shift+F10 or the platform's own keyboard request (the
    // Menu key on some desktops): at the current row, whatever the pointer's
    // place.
    if (!row_actions::asksRowMenu(event))
        return false;
    openRowMenu();
    return true;
}

void PagedListView::openRowMenu()
{
    QAbstractItemView *view = showsCards() ? static_cast<QAbstractItemView *>(m_cards) : m_table;
    if (m_model->rowCount() == 0)
        return;
    int row = selectedRow();
    if (row < 0 || row >= m_model->rowCount())
        row = 0;
    selectRow(row);
    // At the row's start, where the eye reads it: the leftmost column in sight.
    const int column = view == m_table ? std::max(0, m_table->columnAt(0)) : 0;
    const QRect cell = view->visualRect(m_model->index(row, column));
    openContextMenu(view, QPoint(std::max(0, cell.left()) + 8, cell.center().y()), true);
}

void PagedListView::openContextMenu(QWidget *view, const QPoint &pos, bool byKey)
{
    auto *itemView = static_cast<QAbstractItemView *>(view);
    const QModelIndex index = itemView->indexAt(pos);
    if (!index.isValid())
        return;
    if (view == m_cards && m_cardsMenu) {
        selectRow(index.row());
        QMenu *menu = m_cardsMenu(index.row(), itemView->viewport()->mapToGlobal(pos));
        if (byKey)
            row_actions::readyFirstCommand(menu);
        return;
    }
    if (m_rowActions.isEmpty() && (view != m_table || m_tableMenuActions.isEmpty()))
        return;
    selectRow(index.row());
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const Json &record = m_model->record(index.row());
    for (int i = 0; i < m_rowQActions.size(); ++i) {
        // A card leaves out a command its list greys only in the table.
        const RowAction &spec = m_rowActions[i];
        if (view == m_cards && !row_actions::offeredOn(spec, record) && spec.notOffered && !spec.greyedOnCards)
            continue;
        menu->addAction(m_rowQActions[i]);
    }
    if (view == m_table && !m_tableMenuActions.isEmpty()) {
        if (!menu->isEmpty())
            menu->addSeparator();
        for (const RowAction &spec : std::as_const(m_tableMenuActions)) {
            QAction *action = menu->addAction(
                material_icons::themedIcon(spec.icon, QPalette::WindowText), spec.text, this, [this, spec, record] {
                    // Once the menu has closed, as a row action runs.
                    QTimer::singleShot(0, this, [run = spec.run, record] {
                        if (run)
                            run(record);
                    });
                });
            action->setObjectName(QStringLiteral("row:") + spec.text);
            action->setEnabled(row_actions::offeredOn(spec, record));
        }
    }
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    menu->popup(itemView->viewport()->mapToGlobal(pos));
    if (byKey)
        row_actions::readyFirstCommand(menu);
}
