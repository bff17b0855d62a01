// The combo create and edit form ("Nuevo Combo", "Editar Combo"): the name,
// the description, the optional global discount, the pricing summary that
// follows every keystroke, the active switch, the validity window and one
// card per product line with its own figures. Every way out goes to the
// combo list. The edit form saves only a combo it has read.
#pragma once

#include "screens/combos/combo_form_state.h"
#include "ui/frames/latest_loader.h"
#include "ui/navigator.h"

#include <QWidget>

#include <memory>
#include <optional>

class AppBar;
class CombosService;
class FormView;
class LoadStateStack;
class ProductosService;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
template<typename T> class SearchableSelectField;

class ComboFormScreen : public QWidget {
    Q_OBJECT
public:
    ComboFormScreen(std::shared_ptr<CombosService> combos, std::shared_ptr<ProductosService> productos,
        std::optional<qint64> id, Navigator navigator, QWidget *parent = nullptr);

    bool isEdit() const { return m_id.has_value(); }
    const combos::ComboFormState &state() const { return m_state; }

    AppBar *appBar() const { return m_bar; }
    LoadStateStack *stack() const { return m_stack; }
    FormView *form() const { return m_form; }
    QLineEdit *nameField() const { return m_name; }
    QPlainTextEdit *descriptionField() const { return m_description; }
    QComboBox *discountTypeField() const { return m_discountType; }
    QLineEdit *discountField() const { return m_discount; }
    QLabel *discountLabel() const { return m_discountCaption; }
    QCheckBox *activeSwitch() const { return m_active; }
    QCheckBox *limitedSwitch() const { return m_limited; }
    QPushButton *startButton() const { return m_startButton; }
    QPushButton *endButton() const { return m_endButton; }
    QPushButton *addItemButton() const { return m_addItem; }
    QPushButton *cancelButton() const { return m_cancel; }
    // "Precio normal", "Precio combo", "Ahorro estimado".
    QString statText(int index) const;

    // One product card's widgets.
    struct Line {
        QWidget *card = nullptr;
        SearchableSelectField<qint64> *product = nullptr;
        QLineEdit *quantity = nullptr;
        QLineEdit *price = nullptr;
        QLabel *quantityError = nullptr;
        QLabel *priceError = nullptr;
        QToolButton *remove = nullptr;
        QLabel *figures = nullptr;
        QLabel *tag = nullptr;
        QBoxLayout *fields = nullptr;
    };
    const QList<Line> &lines() const { return m_lines; }

    // Runs the save as the "Guardar" or "Actualizar" button does.
    void guardar();
    // Reads the products (and the stored combo) again.
    QCoro::Task<void> cargar();
    // The start's (false) or the end's (true) date and time pickers.
    void pickDateTime(bool end);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fillFields();
    void rebuildLines();
    void refreshPricing();
    void refreshSchedule();
    void showLineErrors();
    void relayout();
    void leave();
    void markClean();

    std::shared_ptr<CombosService> m_combos;
    std::shared_ptr<ProductosService> m_productos;
    std::optional<qint64> m_id;
    Navigator m_nav;
    combos::ComboFormState m_state;
    Json m_cleanJson; // what the form held when last loaded or saved
    LatestLoader m_loader;
    bool m_loaded = false;

    AppBar *m_bar = nullptr;
    LoadStateStack *m_stack = nullptr;
    FormView *m_form = nullptr;
    QLineEdit *m_name = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QComboBox *m_discountType = nullptr;
    QLineEdit *m_discount = nullptr;
    QLabel *m_discountCaption = nullptr;
    QBoxLayout *m_discountRow = nullptr;
    QLabel *m_stats[3] = {};
    QCheckBox *m_active = nullptr;
    QCheckBox *m_limited = nullptr;
    QWidget *m_schedule = nullptr;
    QBoxLayout *m_scheduleRow = nullptr;
    QPushButton *m_startButton = nullptr;
    QPushButton *m_endButton = nullptr;
    QPushButton *m_addItem = nullptr;
    QPushButton *m_cancel = nullptr;
    QVBoxLayout *m_linesLayout = nullptr;
    QList<Line> m_lines;
};
