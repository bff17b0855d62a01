// "Seleccionar Insumos Entregados": the supplies handed out with a sale. The
// user searches the supplies (the first 100 matches of the backend's list)
// and types the quantity of each; "Confirmar" answers the chosen supplies.
// The dialog itself writes nothing to the backend.
#pragma once

#include "core/guarded_launch.h"
#include "data/json.h"
#include "screens/ventas/pos/pos_lists.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class InsumosService;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

class SeleccionarInsumosDialog : public QDialog {
    Q_OBJECT
public:
    SeleccionarInsumosDialog(std::shared_ptr<InsumosService> insumos, QWidget *parent);

    // Opens the picker over `parent` (read only before the wait) and waits:
    // one {"id_insumo", "cantidad", "nombre", "unidad_medida"} per chosen
    // supply, or none when it was cancelled or dismissed.
    static QCoro::Task<std::optional<Json>> ask(QWidget *parent, std::shared_ptr<InsumosService> insumos);

    QLineEdit *searchBox() const { return m_search; }
    QPushButton *confirmButton() const { return m_confirmar; }
    bool isLoading() const { return m_loading; }
    // The card of the listed supply at this row: labels "insumoNombre" and
    // "insumoStock", and the field "cantidad" when the supply can be chosen.
    QWidget *card(int row) const;
    int cardCount() const { return int(m_cards.size()); }
    bool showsEmptyText() const;

private:
    void load(const QString &text);
    void setLoading(bool loading);
    void rebuild();

    std::shared_ptr<InsumosService> m_insumos;
    pos_lists::InsumosPicker m_picker;
    LatestRequest m_latest;
    bool m_loading = false;
    QLineEdit *m_search = nullptr;
    QWidget *m_busy = nullptr;
    QLabel *m_empty = nullptr;
    QWidget *m_scroll = nullptr;
    QWidget *m_listBox = nullptr;
    QVBoxLayout *m_list = nullptr;
    QList<QWidget *> m_cards;
    QPushButton *m_confirmar = nullptr;
    std::shared_ptr<std::optional<Json>> m_answer = std::make_shared<std::optional<Json>>();
};
