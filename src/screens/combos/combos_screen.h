// The combo list "Combos de Productos": every stored combo loaded at once and
// searched on screen by name and description, each with its normal price,
// combo price and saving, its status and its validity window; "Nuevo combo",
// edit and delete by the user's rights on combos (or on products). The
// backend decides whether a deletion deletes or deactivates, and its message
// is shown.
#pragma once

#include "ui/navigator.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>

class AuthService;
class CombosService;
class PagedListView;
class QAction;
class QLineEdit;

class CombosScreen : public QWidget {
    Q_OBJECT
public:
    CombosScreen(std::shared_ptr<CombosService> service, const AuthService *session, Navigator navigator,
        QWidget *parent = nullptr);

    PagedListView *list() const { return m_list; }
    QLineEdit *searchField() const { return m_search; }
    // "Nuevo combo", hidden without "combos.crear" or "productos.crear".
    QAction *addAction() const { return m_add; }
    // Asks, deletes once, tells the backend's message and loads again.
    QCoro::Task<void> eliminar(qint64 id, const QString &name);

private:
    std::shared_ptr<CombosService> m_service;
    PagedListView *m_list = nullptr;
    QLineEdit *m_search = nullptr;
    QAction *m_add = nullptr;
    bool m_deleting = false;
};
