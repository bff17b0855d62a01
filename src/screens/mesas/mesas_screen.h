// The tables list "Mesas": the search "Buscar mesas" (Enter reloads), the
// commands "Actualizar" and "Nueva", one row per table with "Ver" and
// "Editar" as the user's permissions allow, and the footer with the count.
#pragma once

#include <QWidget>

#include <memory>

class AuthService;
class MesasService;
class PagedListView;
class Router;
class QAction;

class MesasScreen : public QWidget {
    Q_OBJECT
public:
    MesasScreen(std::shared_ptr<MesasService> service, AuthService *session, Router *router, QWidget *parent = nullptr);

    PagedListView *list() const { return m_list; }
    QAction *refreshAction() const { return m_refresh; }
    QAction *newAction() const { return m_new; }

private:
    PagedListView *m_list;
    QAction *m_refresh;
    QAction *m_new;
};
