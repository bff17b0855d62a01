#include "ui/key_rules.h"

#include "ui/dialog_rules.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QToolButton>

namespace {

const char *const ruleName = "keyRule";

// The keys of one scope, watching what rises to it unused: installed on
// the scope, it sees a key only after the focused control and the widgets
// between them let it go.
class KeyRule : public QObject {
public:
    explicit KeyRule(QWidget *scope)
        : QObject(scope)
        , m_scope(scope)
    {
        setObjectName(QLatin1String(ruleName));
        scope->installEventFilter(this);
    }

    QPointer<QAction> action;
    QPointer<QAbstractButton> button;
    QPointer<QAbstractButton> cancel;
    bool dialog = false;

    // The dialog's default button is its main one and stays drawn as such
    // (Qt's "auto default" would move that mark to each focused button);
    // Enter on another focused button is pressed in `enter`.
    void settleButtons()
    {
        if (!dialog)
            return;
        auto *main = qobject_cast<QPushButton *>(button.data());
        for (QPushButton *push : m_scope->findChildren<QPushButton *>()) {
            if (push->window() != m_scope->window())
                continue;
            push->setAutoDefault(false);
            if (push != main)
                push->setDefault(false);
        }
        if (main) {
            // Told again once it is inside the dialog: a button made
            // default before it had the dialog as an ancestor is not the
            // dialog's default.
            main->setDefault(false);
            main->setDefault(true);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_scope)
            return false;
        if (event->type() == QEvent::Show) {
            settleButtons();
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers != Qt::NoModifier)
            return false;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return enter(key);
        if (key->key() == Qt::Key_Escape)
            return escape(key);
        return false;
    }

private:
    bool enter(QKeyEvent *key)
    {
        // The focused button is what Enter presses, as Space does: on
        // "Cancelar" it cancels, on a red "Eliminar" it deletes.
        if (key_rules::pressFocusedButton(m_scope, key))
            return true;
        QWidget *focus = QApplication::focusWidget();
        if (!action && !button)
            return false;
        // A form inside another's row, or a section beside it, whose save is
        // the other's (its own hidden): Enter rises to the scope around it,
        // as from any field of the page.
        if (action && !action->isVisible())
            return false;
        key->accept();
        // A list or table used it already (it opened the row): the main
        // action is not run on top of that.
        if (key_rules::keepsEnter(focus))
            return true;
        if (action) {
            if (action->isEnabled() && action->isVisible())
                action->trigger();
        } else if (button->isEnabled() && button->isVisibleTo(m_scope)) {
            button->click();
        }
        return true;
    }

    bool escape(QKeyEvent *key)
    {
        if (!cancel)
            return false;
        key->accept();
        if (cancel->isEnabled() && cancel->isVisibleTo(m_scope))
            cancel->click();
        return true;
    }

    QWidget *m_scope;
};

KeyRule *ruleOf(const QWidget *scope);

// The program-wide part: a list or table is one stop of Tab (the arrows
// move inside it), a multi-line field is left by Tab, a scroll area is no
// stop, and a dialog that
// binds no keys of its own still has its focused button pressed by Enter
// (a tool button, or a push button that is not "auto default", ignores it).
class TabAndEnterRule : public QObject {
public:
    explicit TabAndEnterRule(QObject *parent)
        : QObject(parent)
    {
        setObjectName(QStringLiteral("tabAndEnterRule"));
    }

    static void settle(QObject *object)
    {
        if (auto *view = qobject_cast<QAbstractItemView *>(object)) {
            view->setTabKeyNavigation(false);
        } else if (auto *plain = qobject_cast<QPlainTextEdit *>(object)) {
            plain->setTabChangesFocus(true);
        } else if (auto *rich = qobject_cast<QTextEdit *>(object)) {
            rich->setTabChangesFocus(true);
        } else if (auto *area = qobject_cast<QScrollArea *>(object); area && area->focusPolicy() == Qt::StrongFocus) {
            // A scrolling part of a page or dialog is no stop of Tab and
            // never where one opens: the control focused inside it scrolls
            // it into view.
            area->setFocusPolicy(Qt::NoFocus);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish) {
            settle(watched);
        } else if (event->type() == QEvent::KeyPress && qobject_cast<QDialog *>(watched)
            && !ruleOf(static_cast<QWidget *>(watched))) {
            // Seen here as it rises to the dialog, after the focused
            // control let it go.
            auto *key = static_cast<QKeyEvent *>(event);
            const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
                if (key_rules::pressFocusedButton(static_cast<QWidget *>(watched), key))
                    return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

QPointer<QObject> &installedRule()
{
    static QPointer<QObject> rule;
    return rule;
}

KeyRule *ruleOf(const QWidget *scope)
{
    return scope ? scope->findChild<KeyRule *>(QLatin1String(ruleName), Qt::FindDirectChildrenOnly) : nullptr;
}

KeyRule *ensureRule(QWidget *scope)
{
    KeyRule *rule = ruleOf(scope);
    return rule ? rule : new KeyRule(scope);
}

} // namespace

namespace key_rules {

void install(QApplication *app)
{
    if (!app || installedRule())
        return;
    // A dialog's first field, Escape over its input and the focus going
    // back when it closes, beside the keys.
    dialog_rules::install(app);
    auto *rule = new TabAndEnterRule(app);
    app->installEventFilter(rule);
    installedRule() = rule;
    // The lists and fields already polished.
    for (QWidget *widget : QApplication::allWidgets())
        TabAndEnterRule::settle(widget);
}

bool isInstalled()
{
    return bool(installedRule());
}

void setMain(QWidget *scope, QAction *main)
{
    if (!scope)
        return;
    KeyRule *rule = ensureRule(scope);
    rule->action = main;
    rule->button = nullptr;
}

void setMain(QWidget *scope, QAbstractButton *main)
{
    if (!scope)
        return;
    KeyRule *rule = ensureRule(scope);
    rule->button = main;
    rule->action = nullptr;
    rule->settleButtons();
}

void setCancel(QWidget *scope, QAbstractButton *cancel)
{
    if (!scope)
        return;
    ensureRule(scope)->cancel = cancel;
}

void bindDialog(QDialog *dialog, QAbstractButton *main, QAbstractButton *cancel)
{
    if (!dialog)
        return;
    KeyRule *rule = ensureRule(dialog);
    rule->dialog = true;
    rule->button = main;
    rule->action = nullptr;
    rule->cancel = cancel;
    rule->settleButtons();
}

void bindDialog(QDialog *dialog, QDialogButtonBox *buttons)
{
    if (!buttons)
        return bindDialog(dialog, nullptr, nullptr);
    QAbstractButton *main = nullptr;
    QAbstractButton *cancel = nullptr;
    for (QAbstractButton *button : buttons->buttons()) {
        const QDialogButtonBox::ButtonRole role = buttons->buttonRole(button);
        auto *push = qobject_cast<QPushButton *>(button);
        const bool accepts = role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::YesRole
            || role == QDialogButtonBox::ApplyRole;
        if (accepts && (!main || (push && push->isDefault())))
            main = button;
        if (!cancel && (role == QDialogButtonBox::RejectRole || role == QDialogButtonBox::NoRole))
            cancel = button;
    }
    bindDialog(dialog, main, cancel);
}

bool keepsEnter(const QWidget *focus)
{
    if (!focus)
        return false;
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(focus))
        return !plain->isReadOnly();
    if (const auto *rich = qobject_cast<const QTextEdit *>(focus))
        return !rich->isReadOnly();
    return qobject_cast<const QAbstractItemView *>(focus) != nullptr;
}

QAbstractButton *pressedByEnter(QWidget *focus)
{
    auto *button = qobject_cast<QAbstractButton *>(focus);
    if (!button || button->isCheckable())
        return nullptr;
    return qobject_cast<QPushButton *>(button) || qobject_cast<QToolButton *>(button) ? button : nullptr;
}

bool pressFocusedButton(const QWidget *scope, QKeyEvent *key)
{
    QAbstractButton *own = pressedByEnter(QApplication::focusWidget());
    // Inside the scope, and so in its window too.
    if (!own || !scope || !scope->isAncestorOf(own))
        return false;
    key->accept();
    if (own->isEnabled())
        own->click();
    return true;
}

QAbstractButton *mainButton(const QWidget *scope)
{
    const KeyRule *rule = ruleOf(scope);
    return rule ? rule->button.data() : nullptr;
}

QAction *mainAction(const QWidget *scope)
{
    const KeyRule *rule = ruleOf(scope);
    return rule ? rule->action.data() : nullptr;
}

QAbstractButton *cancelButton(const QWidget *scope)
{
    const KeyRule *rule = ruleOf(scope);
    return rule ? rule->cancel.data() : nullptr;
}

} // namespace key_rules
