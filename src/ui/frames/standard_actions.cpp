/*
 * Builds the actions that pages share from one table of commands. make takes the command's row
 * from specOf, turns it into a QAction parented to the page, binds its key through bindShortcut
 * and sets its visibility from the gate. The gate is read once, while the action is made, so a
 * permission that changes later does not by itself show or hide it.
 */
#include "ui/frames/standard_actions.h"

#include "core/auth_service.h"
#include "ui/material_icons.h"

#include <QAction>
#include <QWidget>

namespace standard_actions {

Spec specOf(StandardCommand command)
{
    switch (command) {
    case StandardCommand::Nuevo:
        return { QStringLiteral("add"), QStringLiteral("Nuevo"), QStringLiteral("nuevo"),
            QKeySequence(Qt::CTRL | Qt::Key_N) };
    case StandardCommand::Guardar:
        return { QStringLiteral("save"), QStringLiteral("Guardar"), QStringLiteral("guardar"),
            QKeySequence(Qt::CTRL | Qt::Key_S) };
    case StandardCommand::Actualizar:
        return { QStringLiteral("refresh"), QStringLiteral("Actualizar"), QStringLiteral("actualizar"),
            QKeySequence(Qt::Key_F5) };
    case StandardCommand::Imprimir:
        return { QStringLiteral("print"), QStringLiteral("Imprimir"), QStringLiteral("imprimir"),
            QKeySequence(Qt::CTRL | Qt::Key_P) };
    case StandardCommand::Eliminar:
        return { QStringLiteral("delete"), QStringLiteral("Eliminar"), QStringLiteral("eliminar"),
            QKeySequence(Qt::Key_Delete) };
    case StandardCommand::Buscar:
        return { QStringLiteral("search"), QStringLiteral("Buscar"), QStringLiteral("buscar"),
            QKeySequence(Qt::CTRL | Qt::Key_F) };
    }
    // Reached only by a value outside the enumerators; the empty shortcut in this Spec binds no
    // key.
    return {};
}

QString keyText(StandardCommand command)
{
    // As the keys of a Spanish keyboard read.
    if (command == StandardCommand::Eliminar)
        return QStringLiteral("Supr");
    // PortableText keeps the key names untranslated, so "Ctrl+N" reads the same under any locale.
    return specOf(command).shortcut.toString(QKeySequence::PortableText);
}

bool Gate::allows() const
{
    // An empty permission passes before session is looked at, so a default Gate allows everyone; a
    // named permission with a null session is refused.
    return permission.isEmpty() || (session && session->hasPermission(permission));
}

void bindShortcut(QAction *action, StandardCommand command, QWidget *page)
{
    if (!action || !page)
        return;
    action->setShortcut(specOf(command).shortcut);
    // Only while the focus is inside the page: a page below in the stack, or
    // another window, never hears it.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A widget-context shortcut works only through widgets the action was added to; being the
    // page's child is not enough.
    page->addAction(action);
}

QAction *make(StandardCommand command, QWidget *page, const Gate &gate, const QString &text)
{
    const Spec spec = specOf(command);
    auto *action = new QAction(material_icons::themedIcon(spec.icon), text.isEmpty() ? spec.text : text, page);
    action->setObjectName(spec.objectName);
    action->setProperty("appBarIcon", spec.icon);
    // Built from the action's own text, so a replacement shows here too: "Nuevo cliente" gives
    // "Nuevo cliente (Ctrl+N)".
    action->setToolTip(action->text() + QStringLiteral(" (") + keyText(command) + QLatin1Char(')'));
    bindShortcut(action, command, page);
    action->setVisible(gate.allows());
    return action;
}

} // namespace standard_actions
