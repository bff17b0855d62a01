// The commands every page words and keys the same way: "Nuevo" (Ctrl+N),
// "Guardar" (Ctrl+S), "Actualizar" (F5), "Imprimir" (Ctrl+P), "Eliminar"
// (Supr) and "Buscar" (Ctrl+F), each a QAction with its icon, text, object
// name and shortcut, shown only to a user who holds its permission. The
// shortcut reaches every widget of the page the action is made for, and only
// while that page is the one shown.
#pragma once

#include <QKeySequence>
#include <QString>

class AuthService;
class QAction;
class QWidget;

enum class StandardCommand { Nuevo, Guardar, Actualizar, Imprimir, Eliminar, Buscar };

namespace standard_actions {

struct Spec {
    QString icon; // a Material icon name
    QString text;
    QString objectName;
    QKeySequence shortcut;
};
Spec specOf(StandardCommand command);
// The shortcut as the tooltip names it: "Ctrl+N", "F5", "Supr".
QString keyText(StandardCommand command);

// Who may use a command: no permission named means everyone.
struct Gate {
    const AuthService *session = nullptr;
    QString permission;
    bool allows() const;
};

// The command's action, owned by and keyed on `page`; `text` replaces the
// standard text ("Nuevo cliente", "Agregar Marca"). Hidden when the gate
// does not allow it. Add it to the page's AppBar for its button.
QAction *make(StandardCommand command, QWidget *page, const Gate &gate = {}, const QString &text = QString());

// Gives `action` the command's shortcut on `page` (the action keeps its own
// text and icon): for an action another frame made, such as a form's save.
void bindShortcut(QAction *action, StandardCommand command, QWidget *page);

} // namespace standard_actions
