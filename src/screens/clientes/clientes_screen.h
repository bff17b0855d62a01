// The customer list: paged, searched on Enter, filtered by type and put in
// one of four orders; rows open the detail, the edit form and the sales of a
// customer as far as the user's permissions allow.
#pragma once

#include "ui/navigator.h"

#include <QStringList>
#include <QWidget>

#include <memory>

class AuthService;
class ClientesService;
class PagedListView;
class QAction;
class QComboBox;
class QPushButton;

class ClientesScreen : public QWidget {
    Q_OBJECT
public:
    ClientesScreen(
        std::shared_ptr<ClientesService> service, AuthService *session, Navigator nav, QWidget *parent = nullptr);

    PagedListView *list() const { return m_list; }
    QComboBox *tipoBox() const { return m_tipo; }
    QComboBox *ordenBox() const { return m_orden; }
    QComboBox *vistaBox() const { return m_vista; }
    QPushButton *nuevoButton() const { return m_nuevo; }
    QAction *refreshAction() const { return m_refresh; }
    // The actions each row offers, as far as the user's permissions allow.
    QStringList rowActionTexts() const { return m_actionTexts; }

private:
    bool holds(const QString &permission) const;
    void open(const QString &location, bool onTop);

    AuthService *m_session;
    Navigator m_nav;
    PagedListView *m_list;
    QComboBox *m_tipo;
    QComboBox *m_orden;
    QComboBox *m_vista;
    QPushButton *m_nuevo;
    QAction *m_refresh;
    QStringList m_actionTexts;
};
