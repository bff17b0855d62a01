// The list of one catalog master module: the search (each change loads page
// 1 at once, and only the latest load is shown), the table on wide windows
// and cards on narrow ones, the pager, the "Agregar" command and the row
// actions view, edit and delete as the user's permissions allow. Deleting
// asks first, sends one request per confirmation and reloads the same page.
#pragma once

#include "screens/catalogo/catalogo_state.h"
#include "ui/frames/json_table_model.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class AppBar;
class AuthService;
class PagedListView;
class QAction;

// Where a screen goes: replaces the current location.
using Navigate = std::function<void(const QString &location)>;

class CatalogoListScreen : public QWidget {
    Q_OBJECT
public:
    // Both hold the service by value: they may outlive the screen.
    using Fetch = std::function<QCoro::Task<Json>(QString busqueda, int page)>;
    using Remove = std::function<QCoro::Task<void>(qint64 id)>;

    // `columns` end with the actions column ("Acciones").
    CatalogoListScreen(const CatalogoModulo &modulo, QList<JsonColumn> columns, Fetch fetch, Remove remove,
        const AuthService *session, Navigate go, QWidget *parent = nullptr);

    PagedListView *list() const { return m_list; }
    QAction *addAction() const { return m_add; }
    // The row commands the user's permissions left, in their order.
    QStringList rowActionTexts() const { return m_actionTexts; }
    // Asks and deletes; the task ends once the outcome was shown.
    QCoro::Task<void> eliminar(qint64 id);

private:
    const CatalogoModulo &m_modulo;
    Remove m_remove;
    Navigate m_go;
    PagedListView *m_list;
    QAction *m_add;
    QStringList m_actionTexts;
};
