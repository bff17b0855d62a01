// The filters of a list: on a wide area they stand in a row, which wraps
// onto a second line rather than make the window wider; on a narrow
// one they are stacked inside a "Filtros" card that the user opens and
// closes, closed at first, and that stays as the user left it while the
// panel lives, whatever the width does meanwhile.
//
// With a lead (useOptionsLayout) the narrow panel is laid out the other way
// the lists know: the lead (the search field) with a filter-list button
// beside it, the other filters stacked under them, and then the options (the
// list's commands, addOption): shown as they are while the button is off,
// inside a "Más opciones" section, closed at first, while it is on. The
// wide row holds them all.
#pragma once

#include <QList>
#include <QSet>
#include <QWidget>

class FlowLayout;
class QFrame;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;
class WidthSwitch;

class FiltersPanel : public QWidget {
    Q_OBJECT
public:
    // From `wideWidth` on (the panel's own width) the filters form a row.
    explicit FiltersPanel(QWidget *parent = nullptr, int wideWidth = 800);

    // Adds a filter at the end, or with `beforeOptions` ahead of the list's
    // commands; `rowWidth` > 0 fixes its width in the row (in the card every
    // filter takes the whole width).
    void addFilter(QWidget *filter, int rowWidth = 0, bool beforeOptions = false);
    // A filter shown only in the narrow card, never in the wide row.
    void addNarrowFilter(QWidget *filter);
    // A widget shown only in the wide row, never in the narrow card (a
    // heading text beside the list's commands); `first` puts it at the
    // row's start, before what is already there.
    void addWideFilter(QWidget *filter, bool first = false);
    // A command of the list ("Agregar …"): in the row when wide; with a lead,
    // below the lead's row when narrow (see above); else like a filter.
    void addOption(QWidget *option);
    const QList<QWidget *> &filters() const { return m_filters; }
    // The wide row's widgets stand at its right end (a row of commands alone).
    void setRowAtRight(bool right);

    // The narrow layout with `lead` (already added) on top; see above.
    void useOptionsLayout(QWidget *lead);
    // The filter-list button's flag: the options inside "Más opciones".
    bool optionsOn() const { return m_optionsOn; }
    void setOptionsOn(bool on);
    QToolButton *optionsButton() const { return m_optionsButton; }
    // The "Más opciones" section, its header and whether it is open.
    QWidget *optionsSection() const { return m_section; }
    QToolButton *optionsSectionToggle() const { return m_sectionToggle; }
    bool optionsSectionOpen() const { return m_sectionOpen; }
    void setOptionsSectionOpen(bool open);

    bool isWide() const;
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    QToolButton *toggleButton() const { return m_toggle; }
    // The row (wide) or the card's body (narrow) is on screen.
    bool filtersShown() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void arrange();
    void chainTabOrder();
    void arrangeOptions();
    void updateToggle();
    void buildOptionsLayout();

    WidthSwitch *m_widths;
    QWidget *m_row;
    FlowLayout *m_rowLayout;
    QFrame *m_card;
    QToolButton *m_toggle;
    QLabel *m_arrow;
    QWidget *m_cardBody;
    QVBoxLayout *m_cardLayout;
    QList<QWidget *> m_filters;
    QList<int> m_rowWidths;
    QList<QWidget *> m_narrowOnly;
    QList<QWidget *> m_wideOnly;
    QSet<QWidget *> m_hiddenHere; // filters hidden only because this layout does not show them
    bool m_expanded = false;

    // The narrow layout around a lead.
    QWidget *m_lead = nullptr;
    QList<QWidget *> m_options;
    QWidget *m_narrow = nullptr;
    QHBoxLayout *m_leadLayout = nullptr;
    QToolButton *m_optionsButton = nullptr;
    QVBoxLayout *m_stackLayout = nullptr;
    QWidget *m_direct = nullptr;
    QHBoxLayout *m_directLayout = nullptr;
    QFrame *m_section = nullptr;
    QToolButton *m_sectionToggle = nullptr;
    QLabel *m_sectionArrow = nullptr;
    QWidget *m_sectionBody = nullptr;
    QVBoxLayout *m_sectionLayout = nullptr;
    bool m_optionsOn = false;
    bool m_sectionOpen = false;
};
