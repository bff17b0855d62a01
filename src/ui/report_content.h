// The body of a report read on screen, under its filters: the busy mark while
// it loads, its empty text, or its rows, as a table on a card from `wideFrom`
// on and as one card a row below; and the boxes its totals stand in.
#pragma once

#include "data/json.h"
#include "ui/frames/json_table_model.h"
#include "ui/style_roles.h"

#include <QList>
#include <QStackedWidget>
#include <QString>

class CardDelegate;
class QFrame;
class QLabel;
class QListView;
class QTableView;
class WidthSwitch;

class ReportContent : public QStackedWidget {
    Q_OBJECT
public:
    struct Spec {
        QString name; // the stem of the object names: "<name>Table", "<name>Cards", "<name>Busy"
        QList<JsonColumn> columns;
        QList<int> widths; // the table's columns, in order
        QString emptyText;
        int wideFrom = 900; // the table from this width on, the cards below
    };

    explicit ReportContent(Spec spec, QWidget *parent = nullptr);

    JsonTableModel *model() const { return m_model; }
    QTableView *table() const { return m_table; }
    QListView *list() const { return m_list; }
    QLabel *emptyLabel() const { return m_empty; }
    // The delegate that draws the narrow list's cards (made with list() as its parent).
    void setCards(CardDelegate *cards);

    void setRows(const Json &rows);
    // The busy mark while a load runs, else the empty text or the rows at this width.
    void showState(bool busy);

protected:
    void changeEvent(QEvent *event) override;

private:
    void styleHeader();

    JsonTableModel *m_model;
    QWidget *m_spinner;
    QLabel *m_empty;
    QFrame *m_tableCard;
    QTableView *m_table;
    QListView *m_list;
    WidthSwitch *m_width;
    bool m_busy = false;
};

namespace report_content {
// A total's box: the value above its label, on the box's own colour; `value`
// is the label the screen writes the figure into ("<name>Value").
QFrame *metric(const QString &label, QLabel *&value, StyleRole role, const QString &name);
} // namespace report_content
