// The employee list: one page of 20 from the backend at a time, searched as
// typed (one request a pause of 350 ms), filtered by branch and department
// and put in one of four orders; an administrator starts on the branch of
// the signed-in user. Rows open the detail and, for a user who may edit, the
// edit form; "Agregar" opens the create form. Every move replaces the list.
#pragma once

#include "core/repeating_timer.h"
#include "data/json.h"
#include "ui/navigator.h"

#include <QStringList>
#include <QWidget>

#include <memory>

class AuthService;
class EmpleadosService;
class PagedListView;
class QAction;
class QComboBox;
class QPushButton;

class EmpleadosScreen : public QWidget {
    Q_OBJECT
public:
    // `searchTimer` paces the search (a QTimer when none is given).
    EmpleadosScreen(std::shared_ptr<EmpleadosService> service, const AuthService *session, Navigator nav,
        std::unique_ptr<RepeatingTimer> searchTimer = nullptr, QWidget *parent = nullptr);

    PagedListView *list() const { return m_list; }
    QComboBox *sucursalBox() const { return m_sucursal; }
    QComboBox *departamentoBox() const { return m_departamento; }
    QComboBox *ordenBox() const { return m_orden; }
    QPushButton *agregarButton() const { return m_agregar; }
    QPushButton *agregarVacioButton() const { return m_agregarVacio; }
    QAction *nuevoAction() const { return m_nuevo; }
    // The row actions offered in the layout shown.
    QStringList rowActionTexts() const;
    static constexpr int searchDelayMs = 350;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool holds(const QString &permission) const;
    void cargarFiltros();
    void fillLookup(QComboBox *box, const QString &allLabel, const QString &prefix, const Json &list);
    void choose(QComboBox *box, const QString &key, const QString &none);
    void arrangeForLayout();
    void setRowActions();

    std::shared_ptr<EmpleadosService> m_service;
    const AuthService *m_session;
    Navigator m_nav;
    std::unique_ptr<RepeatingTimer> m_searchTimer;
    PagedListView *m_list = nullptr;
    QComboBox *m_sucursal = nullptr;
    QComboBox *m_departamento = nullptr;
    QComboBox *m_orden = nullptr;
    QPushButton *m_agregar = nullptr;
    QPushButton *m_agregarVacio = nullptr;
    QAction *m_nuevo = nullptr;
    int m_cardsShown = -1; // the layout the row actions were made for
};
