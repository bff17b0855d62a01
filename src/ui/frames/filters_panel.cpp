#include "ui/frames/filters_panel.h"

#include "ui/frames/flow_layout.h"
#include "ui/frames/width_switch.h"
#include "ui/material_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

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

    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("filtersCard"));
    m_card->setFrameShape(QFrame::StyledPanel);
    auto *cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(8, 4, 8, 8);
    m_toggle = new QToolButton(m_card);
    m_toggle->setObjectName(QStringLiteral("filtersToggle"));
    m_toggle->setText(QStringLiteral("Filtros"));
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle->setAutoRaise(true);
    m_toggle->setCheckable(true);
    m_toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_toggle, &QToolButton::toggled, this, [this](bool on) { setExpanded(on); });
    m_arrow = new QLabel(m_card);
    m_arrow->setObjectName(QStringLiteral("filtersArrow"));
    auto *header = new QHBoxLayout;
    header->addWidget(m_toggle, 1);
    header->addWidget(m_arrow);
    cardLayout->addLayout(header);
    m_cardBody = new QWidget(m_card);
    m_cardLayout = new QVBoxLayout(m_cardBody);
    m_cardLayout->setContentsMargins(0, 0, 0, 0);
    m_cardLayout->setSpacing(8);
    cardLayout->addWidget(m_cardBody);
    layout->addWidget(m_card);

    m_widths = new WidthSwitch(this, { wideWidth });
    connect(m_widths, &WidthSwitch::wideChanged, this, [this] { arrange(); });
    updateToggle();
    arrange();
}

void FiltersPanel::addFilter(QWidget *filter, int rowWidth)
{
    m_filters.append(filter);
    m_rowWidths.append(rowWidth);
    arrange();
}

void FiltersPanel::addNarrowFilter(QWidget *filter)
{
    m_narrowOnly.append(filter);
    addFilter(filter);
}

bool FiltersPanel::isWide() const
{
    return m_widths->isWide();
}

void FiltersPanel::setExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    updateToggle();
    m_cardBody->setVisible(m_expanded);
}

bool FiltersPanel::filtersShown() const
{
    return isWide() ? !m_row->isHidden() : !m_card->isHidden() && !m_cardBody->isHidden();
}

void FiltersPanel::updateToggle()
{
    const QColor color = palette().color(QPalette::ButtonText);
    m_toggle->setIcon(material_icons::icon(QStringLiteral("filter_list"), color, 20));
    m_arrow->setPixmap(
        material_icons::icon(m_expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), color, 20)
            .pixmap(20, 20));
    m_toggle->setToolTip(m_expanded ? QStringLiteral("Ocultar filtros") : QStringLiteral("Mostrar filtros"));
    if (m_toggle->isChecked() != m_expanded)
        m_toggle->setChecked(m_expanded);
}

void FiltersPanel::arrange()
{
    const bool wide = isWide();
    // The filters move between the row and the card; the widgets themselves
    // (their text, choice and focus) are kept.
    for (int i = 0; i < m_filters.size(); ++i) {
        QWidget *filter = m_filters[i];
        // A filter the screen hid (a command the user may not use) stays
        // hidden; one hidden here only because it belongs to the narrow card
        // does not count as hidden by the screen.
        const bool hidden = filter->isHidden() && filter->testAttribute(Qt::WA_WState_ExplicitShowHide)
            && !m_hiddenHere.contains(filter);
        if (wide) {
            m_rowLayout->insertWidget(i, filter);
            if (m_rowWidths[i] > 0)
                filter->setFixedWidth(m_rowWidths[i]);
        } else {
            m_cardLayout->insertWidget(i, filter);
            filter->setMinimumWidth(0);
            filter->setMaximumWidth(QWIDGETSIZE_MAX);
        }
        const bool narrowOnlyHere = wide && m_narrowOnly.contains(filter);
        filter->setVisible(!hidden && !narrowOnlyHere);
        if (narrowOnlyHere && !hidden)
            m_hiddenHere.insert(filter);
        else
            m_hiddenHere.remove(filter);
    }
    m_row->setVisible(wide);
    m_card->setVisible(!wide);
    m_cardBody->setVisible(m_expanded);
}
