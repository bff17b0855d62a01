// "Seleccionar combo": the combos of the point of sale in a searchable list,
// each with its products and its discount; a tap on a combo answers it, and
// so do Enter and Space on the focused one.
#pragma once

#include "data/json.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class QWidget;

class CombosDialog : public QDialog {
    Q_OBJECT
public:
    CombosDialog(Json combos, QWidget *parent);

    // Opens the dialog over `parent` (read only before the wait) and waits:
    // the tapped combo, or none when it was closed without one.
    static QCoro::Task<std::optional<Json>> choose(QWidget *parent, Json combos);

    QLineEdit *searchBox() const { return m_search; }
    // The names of the combos listed now, in order.
    QStringList listedNames() const;
    // The tile of the listed combo at this row (its labels are named
    // "comboName", "comboItems" and "comboDiscount").
    QWidget *tile(int row) const;
    bool showsEmptyText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refill(const QString &text);
    void focusTile(int row);
    void pick(const Json &combo);

    Json m_combos;
    Json m_listed = Json::array();
    QLineEdit *m_search = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_listBox = nullptr;
    QVBoxLayout *m_list = nullptr;
    QLabel *m_empty = nullptr;
    QList<QWidget *> m_tiles;
    std::shared_ptr<std::optional<Json>> m_answer = std::make_shared<std::optional<Json>>();
};
