// The stock ledger of one stocked record (a product, an ingredient): a
// header with its name and figures, the totals of entries and exits, the
// stock in each branch, and every movement with the stock its branch held
// right after it, as a table from 1180 wide or as cards. A manual
// adjustment is registered from here, and the ledger reads itself again
// afterwards. Each kind of record describes its reply, its header and its
// adjustment dialog; the page is the same.
#pragma once

#include "data/json.h"
#include "screens/common/stock_ledger.h"
#include "ui/navigator.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class AppBar;
class JsonTableModel;
class LoadStateStack;
class QAbstractButton;
class QBoxLayout;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QTableView;
class WidthSwitch;

class StockLedgerScreen : public QWidget {
    Q_OBJECT
public:
    // What one reply of the ledger holds; `read` throws on a reply it cannot take.
    using Ledger = stock_ledger::Reply;
    struct Config {
        QString objectName;
        QString title; // "Movimientos del producto"
        QString emptyText; // "Sin movimientos para este producto"
        QString unnamed; // "Producto #": the heading without a name, before the id
        QString backPath; // where "Volver" goes without a page to go back to
        QString movilText = QStringLiteral("Movil");
        // The request, holding what it needs by value.
        std::function<QCoro::Task<Json>()> fetch;
        std::function<Ledger(const Json &reply)> read;
        // The header's facts, shown on one wrapped line.
        std::function<QStringList(const std::optional<Json> &record, const Json &resumen)> facts;
        // The rows as shown, from the branch stock and the reply's rows.
        std::function<QList<Json>(const Json &stocks, const Json &rows)> prepare;
        // Opens the adjustment dialog; the callback reloads the ledger. None
        // (a user without the right) hides "Registrar ajuste".
        std::function<void(QWidget *self, const QString &nombre, const Ledger &ledger, std::function<void()> reload)>
            adjust;
    };

    // The texts of the ledger of a kind of record named by `noun` ("producto"),
    // its list at "/" and the noun in the plural; the rest is left to fill.
    static Config namedFor(const QString &noun);

    StockLedgerScreen(Config config, qint64 id, Navigator nav, QWidget *parent = nullptr);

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
    const Ledger &ledger() const { return m_ledger; }

    void load();
    void abrirAjuste();

private:
    void apply(const Json &reply);
    void showRows();
    void showHeader();

    Config m_config;
    qint64 m_id;
    Navigator m_nav;
    Ledger m_ledger;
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
