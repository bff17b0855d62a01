// The attribute rows of a product form ("Atributos"): each row points to an
// attribute that exists in the catalog (a searchable select field) or names
// a custom one, and gives its value. The editor holds no rows of its own:
// the owning form gives it the attribute list, the suggested names and the
// rows (setData), and hears of every action through its callbacks, after
// which it calls setData again where a redraw is due. Typing into a name or
// a value is reported without a redraw, so the fields keep the user's typing.
//
// A row's card is one line when 760 pixels or more are available inside it,
// and stacked (the three inputs, then the delete button at the right) below that.
#pragma once

#include "data/json.h"
#include "screens/productos/producto_form_state.h"

#include <QFrame>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
template<typename T> class SearchableSelectField;

class ProductoAtributosEditor : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(int row, std::optional<qint64> id)> atributoElegido;
        std::function<void(int row, const QString &text)> nombreCambiado;
        std::function<void(int row, const QString &text)> valorCambiado;
        std::function<void(int row)> quitar;
        std::function<void()> agregar;
        std::function<void(const QString &nombre)> sugerencia;
    };

    static constexpr int oneLineWidth = 760;

    explicit ProductoAtributosEditor(Actions actions, QWidget *parent = nullptr);

    // Draws the rows again from what the owner holds.
    void setData(const Json &atributos, const QStringList &sugeridos, const QList<producto_form::AtributoRow> &rows);

    // What a row's picker shows when its id is none of the options: the
    // attribute's name for a known id, else the row's own name, else nothing.
    static std::optional<QString> selectedLabel(const Json &atributos, const producto_form::AtributoRow &row);

    // For tests and the owner's focus handling.
    int rowCount() const { return m_cards.size(); }
    QFrame *card(int row) const;
    SearchableSelectField<qint64> *picker(int row) const;
    QLineEdit *nombreField(int row) const;
    QLineEdit *valorField(int row) const;
    QPushButton *quitarButton(int row) const;
    QPushButton *agregarButton() const { return m_agregar; }
    QList<QPushButton *> chips() const { return m_chipButtons; }
    bool isOneLine(int row) const;

private:
    Actions m_actions;
    QWidget *m_chips;
    QVBoxLayout *m_cardsColumn;
    QList<QFrame *> m_cards;
    QList<QPushButton *> m_chipButtons;
    QPushButton *m_agregar;
};
