/*
 * Keeps one list of filter widgets and moves those same widgets between a wide row and a narrow
 * layout, which is a collapsible card or, once a lead is named, a column around that lead. The
 * methods that add a filter or change the layout record their change in the members first and then
 * call arrange(), which places the filters afresh from that state. `m_filters` and `m_rowWidths`
 * run in parallel, so an insertion in one needs the same in the other.
 */
#include "ui/frames/filters_panel.h"

#include "ui/frames/flow_layout.h"
#include "ui/frames/width_switch.h"
#include "ui/material_icons.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A card with a header that opens and closes its body: the button
// "<name>Toggle" with its text, the arrow "<name>Arrow", the body below.
QFrame *collapsible(QWidget *parent, const QString &name, const QString &text, QToolButton **toggle, QLabel **arrow,
    QWidget **body, QVBoxLayout **bodyLayout)
{
    // Only builds the widgets and hands them back through the pointers: the caller connects the
    // toggle, sets the arrow's picture and shows or hides the body.
    auto *card = new QFrame(parent);
    card->setObjectName(name + QStringLiteral("Card"));
    card->setFrameShape(QFrame::StyledPanel);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(8, 4, 8, 8);
    *toggle = new QToolButton(card);
    (*toggle)->setObjectName(name + QStringLiteral("Toggle"));
    (*toggle)->setText(text);
    (*toggle)->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    (*toggle)->setAutoRaise(true);
    (*toggle)->setCheckable(true);
    (*toggle)->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    *arrow = new QLabel(card);
    (*arrow)->setObjectName(name + QStringLiteral("Arrow"));
    auto *header = new QHBoxLayout;
    header->addWidget(*toggle, 1);
    header->addWidget(*arrow);
    cardLayout->addLayout(header);
    *body = new QWidget(card);
    *bodyLayout = new QVBoxLayout(*body);
    (*bodyLayout)->setContentsMargins(0, 0, 0, 0);
    (*bodyLayout)->setSpacing(8);
    cardLayout->addWidget(*body);
    return card;
}

void showArrow(QLabel *arrow, bool open, const QColor &color)
{
    arrow->setPixmap(
        material_icons::icon(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), color, 20)
            .pixmap(20, 20));
}

} // namespace

FiltersPanel::FiltersPanel(QWidget *parent, int wideWidth)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("filtersPanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_row = new QWidget(this);
    m_row->setObjectName(QStringLiteral("filtersRow"));
    m_rowLayout = new FlowLayout(m_row, 12);
    layout->addWidget(m_row);

    m_card = collapsible(
        this, QStringLiteral("filters"), QStringLiteral("Filtros"), &m_toggle, &m_arrow, &m_cardBody, &m_cardLayout);
    // updateToggle() may check the button and so come back here; setExpanded() then finds its
    // value already set and returns, which ends the loop.
    connect(m_toggle, &QToolButton::toggled, this, [this](bool on) { setExpanded(on); });
    layout->addWidget(m_card);

    m_widths = new WidthSwitch(this, { wideWidth });
    connect(m_widths, &WidthSwitch::wideChanged, this, [this] { arrange(); });
    // These two come last because they use the toggle, the row, the card and `m_widths`, which
    // must all exist by then.
    updateToggle();
    arrange();
}

void FiltersPanel::addFilter(QWidget *filter, int rowWidth, bool beforeOptions)
{
    // With filters a, b and an option c, `beforeOptions` inserts at 2, between b and c. Without
    // options find_if gives the end, so the filter is simply appended.
    const auto firstOption
        = std::find_if(m_filters.begin(), m_filters.end(), [this](QWidget *f) { return m_options.contains(f); });
    const qsizetype at = beforeOptions ? firstOption - m_filters.begin() : m_filters.size();
    m_filters.insert(at, filter);
    m_rowWidths.insert(at, rowWidth);
    arrange();
}

void FiltersPanel::addNarrowFilter(QWidget *filter)
{
    // Listed before addFilter(), since the arrange() inside it already decides by this list
    // whether the filter shows.
    m_narrowOnly.append(filter);
    addFilter(filter);
}

void FiltersPanel::addWideFilter(QWidget *filter, bool first)
{
    m_wideOnly.append(filter);
    if (!first) {
        addFilter(filter);
        return;
    }
    m_filters.prepend(filter);
    // A row width of 0 means that arrange() sets no fixed width in the row.
    m_rowWidths.prepend(0);
    arrange();
}

bool FiltersPanel::isWide() const
{
    return m_widths->isWide();
}

void FiltersPanel::setExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    // Stored before updateToggle(), whose setChecked() can call this method again and relies on
    // the early return above.
    m_expanded = expanded;
    updateToggle();
    m_cardBody->setVisible(m_expanded);
}

bool FiltersPanel::filtersShown() const
{
    // isHidden() tells only of the widget's own state, so the answer holds even while the window
    // or a parent is not on screen.
    return !m_row->isHidden() || (!m_card->isHidden() && !m_cardBody->isHidden());
}

void FiltersPanel::changeEvent(QEvent *event)
{
    // The arrows are pictures in the palette's ink: drawn again for a new theme.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        updateToggle();
        arrangeOptions();
    }
    QWidget::changeEvent(event);
}

void FiltersPanel::updateToggle()
{
    const QColor color = palette().color(QPalette::ButtonText);
    m_toggle->setIcon(material_icons::icon(QStringLiteral("filter_list"), color, 20));
    showArrow(m_arrow, m_expanded, color);
    m_toggle->setToolTip(m_expanded ? QStringLiteral("Ocultar filtros") : QStringLiteral("Mostrar filtros"));
    if (m_toggle->isChecked() != m_expanded)
        m_toggle->setChecked(m_expanded);
}

void FiltersPanel::addOption(QWidget *option)
{
    // Must precede addFilter(): arrange() looks here to tell options from plain filters.
    m_options.append(option);
    addFilter(option);
}

void FiltersPanel::setRowAtRight(bool right)
{
    m_rowLayout->setRightAligned(right);
}

void FiltersPanel::useOptionsLayout(QWidget *lead)
{
    // The lead must already have been added as a filter, and only the first call counts; any other
    // is ignored.
    if (!m_filters.contains(lead) || m_lead)
        return;
    m_lead = lead;
    buildOptionsLayout();
    arrange();
}

void FiltersPanel::buildOptionsLayout()
{
    // From top to bottom: the lead with its button, the plain filters, the options side by side,
    // and the collapsible section that holds the options instead while the button is on.
    m_narrow = new QWidget(this);
    m_narrow->setObjectName(QStringLiteral("filtersNarrow"));
    auto *column = new QVBoxLayout(m_narrow);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_leadLayout = new QHBoxLayout;
    m_leadLayout->setSpacing(4);
    m_optionsButton = new QToolButton(m_narrow);
    m_optionsButton->setObjectName(QStringLiteral("optionsButton"));
    m_optionsButton->setIcon(material_icons::themedIcon(QStringLiteral("filter_list"), QPalette::ButtonText, 22));
    m_optionsButton->setToolTip(QStringLiteral("Más opciones"));
    m_optionsButton->setAutoRaise(true);
    m_optionsButton->setCheckable(true);
    connect(m_optionsButton, &QToolButton::toggled, this, [this](bool on) { setOptionsOn(on); });
    m_leadLayout->addWidget(m_optionsButton);
    column->addLayout(m_leadLayout);
    m_stackLayout = new QVBoxLayout;
    m_stackLayout->setContentsMargins(0, 0, 0, 0);
    m_stackLayout->setSpacing(8);
    column->addLayout(m_stackLayout);
    m_direct = new QWidget(m_narrow);
    m_direct->setObjectName(QStringLiteral("optionsRow"));
    m_directLayout = new QHBoxLayout(m_direct);
    m_directLayout->setContentsMargins(0, 0, 0, 0);
    // The options are later inserted from index 0, before this stretch, so they gather at the
    // start of the line.
    m_directLayout->addStretch(1);
    column->addWidget(m_direct);
    m_section = collapsible(m_narrow, QStringLiteral("options"), QStringLiteral("Más opciones"), &m_sectionToggle,
        &m_sectionArrow, &m_sectionBody, &m_sectionLayout);
    connect(m_sectionToggle, &QToolButton::toggled, this, [this](bool open) { setOptionsSectionOpen(open); });
    column->addWidget(m_section);
    // The cast holds because the constructor gave the panel a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->addWidget(m_narrow);
}

void FiltersPanel::setOptionsOn(bool on)
{
    if (m_optionsOn == on)
        return;
    m_optionsOn = on;
    // The section is closed each time it comes.
    m_sectionOpen = false;
    // A full arrange() is needed, as the options change parent between the direct row and the
    // section.
    arrange();
}

void FiltersPanel::setOptionsSectionOpen(bool open)
{
    if (m_sectionOpen == open)
        return;
    m_sectionOpen = open;
    // Nothing moves here, only the body and arrow change, so arrangeOptions() is enough.
    arrangeOptions();
}

void FiltersPanel::arrangeOptions()
{
    // Without a lead the button and section below were never made; changeEvent() calls this in
    // either case.
    if (!m_lead)
        return;
    if (m_optionsButton->isChecked() != m_optionsOn)
        m_optionsButton->setChecked(m_optionsOn);
    if (m_sectionToggle->isChecked() != m_sectionOpen)
        m_sectionToggle->setChecked(m_sectionOpen);
    showArrow(m_sectionArrow, m_sectionOpen, palette().color(QPalette::ButtonText));
    m_sectionBody->setVisible(m_sectionOpen);
    m_section->setVisible(m_optionsOn);
    // No empty row where the user may use none of the options.
    bool anyShown = false;
    // Reads the visibility that arrange() has just set, so arrange() must call this after its
    // loop.
    for (QWidget *option : std::as_const(m_options))
        anyShown = anyShown || !option->isHidden();
    m_direct->setVisible(!m_optionsOn && anyShown);
}

void FiltersPanel::arrange()
{
    // A panel of commands alone (a list without a search or a filter) keeps
    // them in its row at any width: a closed "Filtros" card would hide them
    // behind a name that is not theirs.
    const bool onlyCommands = !m_lead && !m_filters.isEmpty()
        && std::all_of(m_filters.begin(), m_filters.end(), [this](QWidget *f) { return m_options.contains(f); });
    // all_of is true for an empty list, hence the emptiness test above: a panel with no filters
    // still follows the width.
    const bool wide = isWide() || onlyCommands;
    const bool aroundLead = m_lead && !wide;
    // Each narrow layout counts its own positions, since `i` also counts filters placed elsewhere.
    // For lead, a, option x, b, the stack gets a at 0 and b at 1, and x is option 0.
    int stacked = 0;
    int options = 0;
    // The filters move between the row and the card; the widgets themselves
    // (their text, choice and focus) are kept.
    for (int i = 0; i < m_filters.size(); ++i) {
        // Read before the filter is inserted anywhere, because a change of parent hides a widget.
        // A widget never yet shown also reports isHidden(); the explicit attribute tells it from
        // one the screen hid.
        QWidget *filter = m_filters[i];
        // A filter the screen hid (a command the user may not use) stays
        // hidden; one hidden here only because it belongs to the other layout
        // does not count as hidden by the screen.
        const bool hidden = filter->isHidden() && filter->testAttribute(Qt::WA_WState_ExplicitShowHide)
            && !m_hiddenHere.contains(filter);
        if (wide) {
            m_rowLayout->insertWidget(i, filter);
            if (m_rowWidths[i] > 0)
                filter->setFixedWidth(m_rowWidths[i]);
        } else {
            if (!aroundLead)
                m_cardLayout->insertWidget(i, filter);
            else if (filter == m_lead)
                m_leadLayout->insertWidget(0, filter, 1);
            else if (m_options.contains(filter))
                (m_optionsOn ? static_cast<QBoxLayout *>(m_sectionLayout) : m_directLayout)
                    ->insertWidget(options++, filter);
            else
                m_stackLayout->insertWidget(stacked++, filter);
            // Undoes the row's setFixedWidth(), which set both limits, so that the filter can take
            // the width of the narrow layout.
            filter->setMinimumWidth(0);
            filter->setMaximumWidth(QWIDGETSIZE_MAX);
        }
        // A wide-only filter hidden at narrow width enters `m_hiddenHere`; on the next pass it is
        // therefore not taken for hidden by the screen, and it shows again once the panel is wide.
        const bool notHere = wide ? m_narrowOnly.contains(filter) : m_wideOnly.contains(filter);
        filter->setVisible(!hidden && !notHere);
        if (notHere && !hidden)
            m_hiddenHere.insert(filter);
        else
            m_hiddenHere.remove(filter);
    }
    // One of the three holders shows at a time: the row when wide, otherwise the card without a
    // lead or the narrow column with one.
    m_row->setVisible(wide);
    m_card->setVisible(!wide && !m_lead);
    m_cardBody->setVisible(m_expanded);
    if (m_narrow) {
        m_narrow->setVisible(aroundLead);
        arrangeOptions();
    }
    chainTabOrder();
}

void FiltersPanel::chainTabOrder()
{
    // Tab goes from the search through the filters in the order they are
    // shown, whenever the screen made them (often after the list itself).
    QList<QWidget *> chain;
    if (m_lead && m_optionsButton) {
        // The lead and its button go first wherever the lead stands in `m_filters`: a, lead, b
        // gives lead, button, a, b. Tab passes over the button while it is hidden.
        chain << m_lead << m_optionsButton;
        for (QWidget *filter : std::as_const(m_filters)) {
            if (filter != m_lead)
                chain << filter;
        }
    } else {
        chain = m_filters;
    }
    for (qsizetype i = 1; i < chain.size(); ++i) {
        // Qt can chain only widgets of the same window, so a pair in different ones is skipped.
        if (chain.at(i - 1)->window() == chain.at(i)->window())
            QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
    }
}
