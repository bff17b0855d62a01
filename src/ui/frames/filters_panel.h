// The filters of a list: on a wide area they stand in a row, which wraps
// onto a second line rather than make the window wider; on a narrow
// one they are stacked inside a "Filtros" card that the user opens and
// closes, closed at first, and that stays as the user left it while the
// panel lives, whatever the width does meanwhile.
#pragma once

#include <QList>
#include <QSet>
#include <QWidget>

class FlowLayout;
class QFrame;
class QLabel;
class QToolButton;
class QVBoxLayout;
class WidthSwitch;

class FiltersPanel : public QWidget {
    Q_OBJECT
public:
    // From `wideWidth` on (the panel's own width) the filters form a row.
    explicit FiltersPanel(QWidget *parent = nullptr, int wideWidth = 800);

    // Adds a filter at the end; `rowWidth` > 0 fixes its width in the row
    // (in the card every filter takes the whole width).
    void addFilter(QWidget *filter, int rowWidth = 0);
    // A filter shown only in the narrow card, never in the wide row.
    void addNarrowFilter(QWidget *filter);
    const QList<QWidget *> &filters() const { return m_filters; }

    bool isWide() const;
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    QToolButton *toggleButton() const { return m_toggle; }
    // The row (wide) or the card's body (narrow) is on screen.
    bool filtersShown() const;

private:
    void arrange();
    void updateToggle();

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
    QSet<QWidget *> m_hiddenHere; // narrow-only filters hidden while the row shows
    bool m_expanded = false;
};
