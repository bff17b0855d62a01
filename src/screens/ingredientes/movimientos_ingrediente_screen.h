// The stock ledger of one ingredient ("/ingredientes/<id>/movimientos"): a
// header with its name, type, unit, total stock and number of movements,
// the totals of entries and exits, the stock in each branch, and every
// movement with the stock its branch held right after it, worked out
// backwards from each branch's current stock. A manual adjustment is
// registered from here, and the ledger reads itself again afterwards.
#pragma once

#include "data/json.h"
#include "ui/navigator.h"

#include <QWidget>

#include <memory>
#include <optional>

class AppBar;
class IngredientesService;
class JsonTableModel;
class LoadStateStack;
class QAbstractButton;
class QBoxLayout;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QTableView;
class QWidget;
class WidthSwitch;

class MovimientosIngredienteScreen : public QWidget {
    Q_OBJECT
public:
    MovimientosIngredienteScreen(
        std::shared_ptr<IngredientesService> service, qint64 id, Navigator nav, QWidget *parent = nullptr);

    AppBar *appBar() const { return m_bar; }
    LoadStateStack *stack() const { return m_stack; }
    QLabel *nombreLabel() const { return m_nombre; }
    QLabel *resumenLabel() const { return m_resumen; }
    QLabel *entradasLabel() const { return m_entradas; }
    QLabel *salidasLabel() const { return m_salidas; }
    QWidget *chipsBox() const { return m_chips; }
    QPushButton *ajusteButton() const { return m_ajuste; }
    QPushButton *refrescarButton() const { return m_refrescar; }
    QPushButton *volverButton() const { return m_volver; }
    QAbstractButton *vistaButton(const QString &vista) const;
    QString vista() const { return m_vista; }
    void setVista(const QString &vista);
    JsonTableModel *model() const { return m_model; }
    QTableView *table() const { return m_table; }
    QListView *cards() const { return m_cards; }
    QLabel *emptyLabel() const { return m_empty; }
    // Which of the three shows: "vacio", "tabla" or "tarjetas".
    QString showing() const;
    bool isLoading() const { return m_loading; }
    QStringList chipTexts() const;

    void load();
    void abrirAjuste();

private:
    void apply(const Json &reply);
    void showRows();
    void showHeader();

    std::shared_ptr<IngredientesService> m_service;
    qint64 m_id;
    Navigator m_nav;
    std::optional<Json> m_ingrediente;
    Json m_resumenData = Json::object();
    Json m_rows = Json::array();
    Json m_stocks = Json::array();
    QString m_vista = QStringLiteral("auto");
    bool m_loading = false;
    AppBar *m_bar;
    LoadStateStack *m_stack;
    QLabel *m_nombre;
    QLabel *m_resumen;
    QBoxLayout *m_headerLayout;
    QPushButton *m_ajuste;
    QPushButton *m_refrescar;
    QPushButton *m_volver;
    QLabel *m_entradas;
    QLabel *m_salidas;
    QList<QAbstractButton *> m_vistas;
    QWidget *m_chips;
    QWidget *m_area;
    WidthSwitch *m_areaWidth;
    QStackedWidget *m_views;
    QLabel *m_empty;
    JsonTableModel *m_model;
    QTableView *m_table;
    QListView *m_cards;
};
