// The commission movements the backend recorded, read only: searched
// among the loaded rows, with the total and the count of what is shown, and
// narrowed to one employee when the route names one.
#pragma once

#include "screens/relaciones/comisiones_state.h"
#include "ui/frames/latest_loader.h"
#include "ui/navigator.h"

#include <QWidget>

#include <memory>
#include <optional>

class ComisionesService;
class JsonTableModel;
class QAction;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTableView;
class QToolButton;

class ComisionesScreen : public QWidget {
    Q_OBJECT
public:
    ComisionesScreen(std::shared_ptr<ComisionesService> service, std::optional<qint64> empleado, Navigator navigator,
        QWidget *parent = nullptr);

    const ComisionesState &state() const { return m_state; }
    QLineEdit *searchField() const { return m_search; }
    QAction *refreshAction() const { return m_refresh; }
    QLabel *bannerLabel() const { return m_banner; }
    QWidget *bannerCard() const { return m_bannerCard; }
    QToolButton *clearFilterButton() const { return m_clearFilter; }
    QLabel *totalLabel() const { return m_total; }
    QLabel *countLabel() const { return m_count; }
    JsonTableModel *model() const { return m_model; }
    QTableView *table() const { return m_table; }
    // The busy mark, the table or "No hay comisiones para mostrar.".
    QStackedWidget *content() const { return m_content; }

    QCoro::Task<void> cargar();

protected:
    void changeEvent(QEvent *event) override;

private:
    void mostrar();
    // The table's header row in the theme's main colour, with the text meant for it.
    void pintarEncabezado();

    std::shared_ptr<ComisionesService> m_service;
    Navigator m_nav;
    ComisionesState m_state;
    LatestLoader m_loader;
    QLineEdit *m_search;
    QAction *m_refresh;
    QWidget *m_bannerCard;
    QLabel *m_banner;
    QToolButton *m_clearFilter;
    QLabel *m_total;
    QLabel *m_count;
    JsonTableModel *m_model;
    QTableView *m_table = nullptr;
    QStackedWidget *m_content;
};
