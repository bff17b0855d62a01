// The return form's sold-line picker: the customer's invoiced sales at the
// branch, searched at every keystroke, each opening onto its sold lines.
// Only the latest search's reply is shown.
#pragma once

#include "core/guarded_launch.h"
#include "data/json.h"

#include <QDialog>

#include <memory>

class DevolucionesService;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

class VentaLineaDialog : public QDialog {
    Q_OBJECT
public:
    VentaLineaDialog(
        std::shared_ptr<DevolucionesService> service, qint64 clienteId, qint64 sucursalId, QWidget *parent);

    QLineEdit *searchField() const { return m_search; }
    QTreeWidget *tree() const { return m_tree; }
    QLabel *stateLabel() const { return m_state; }
    bool isLoading() const { return m_loading; }
    // The sold line at `index` of the shown sale `venta`, as a tap chooses it.
    void choose(int venta, int index);

signals:
    void chosen(const Json &venta, int index);

private:
    void load(const QString &text);
    void showVentas(const Json &ventas);
    void setLoading(bool loading);

    std::shared_ptr<DevolucionesService> m_service;
    qint64 m_clienteId;
    qint64 m_sucursalId;
    LatestRequest m_latest;
    Json m_ventas = Json::array();
    bool m_loading = false;
    QLineEdit *m_search;
    QLabel *m_state;
    QTreeWidget *m_tree;
};
