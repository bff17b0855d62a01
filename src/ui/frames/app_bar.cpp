/*
 * Builds the bar's widgets and keeps two presentations of the same QActions in step: tool buttons
 * in a row and entries in an overflow menu. Adding, changing or removing an action arrives in
 * actionEvent, which updates the menu, the button and the button map. The width decides which
 * presentation is on show: resizeEvent and setWideWidth compare it with the limit and call syncAll
 * when the answer flips. The back arrow stands apart from this, as its action is a child of the
 * bar but is not in the bar's action list.
 */
#include "ui/frames/app_bar.h"

#include "ui/app_shared.h"
#include "ui/material_icons.h"
#include "ui/theme.h"

#include <QAction>
#include <QActionEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

namespace {

// Dynamic property on a command's action that carries its icon name, so addButton can draw the
// icon again in the bar's colour.
const char *const iconNameProperty = "appBarIcon";

} // namespace

AppBar::AppBar(const QString &title, QWidget *parent, const ThemeNotifier *theme)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("appBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 8, 0);
    layout->setSpacing(4);

    // Not passed to addAction, so actionEvent does not see it and it gets neither a command button
    // nor a menu entry.
    m_back = new QAction(QStringLiteral("Volver"), this);
    m_back->setObjectName(QStringLiteral("backAction"));
    m_back->setVisible(false);
    connect(m_back, &QAction::triggered, this, [this] {
        // A copy: going back may destroy this bar.
        const auto back = m_backFunction;
        if (back)
            back();
    });
    m_backButton = new QToolButton(this);
    m_backButton->setObjectName(QStringLiteral("backButton"));
    m_backButton->setAutoRaise(true);
    m_backButton->setToolTip(m_back->text());
    m_backButton->setIcon(material_icons::icon(QStringLiteral("arrow_back"), theme::appBarForeground()));
    m_backButton->setVisible(false);
    // The click goes through the action, so the arrow and a trigger of backAction() run the same
    // function.
    connect(m_backButton, &QToolButton::clicked, m_back, &QAction::trigger);
    layout->addWidget(m_backButton);

    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("appBarTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(theme::appBarTitleFont());
    // The title is the one item with a stretch factor, so it takes the width the buttons leave.
    layout->addWidget(m_title, 1);

    m_commands = new QWidget(this);
    auto *commands = new QHBoxLayout(m_commands);
    commands->setContentsMargins(0, 0, 0, 0);
    commands->setSpacing(2);
    layout->addWidget(m_commands);

    m_moreButton = new QToolButton(this);
    m_moreButton->setObjectName(QStringLiteral("moreButton"));
    m_moreButton->setAutoRaise(true);
    m_moreButton->setToolTip(QStringLiteral("Más opciones"));
    m_moreButton->setIcon(material_icons::icon(QStringLiteral("more_vert"), theme::appBarForeground()));
    m_moreButton->setPopupMode(QToolButton::InstantPopup);
    // setMenu below does not take ownership; the parent given here is what deletes the menu with
    // its button.
    m_moreMenu = new QMenu(m_moreButton);
    m_moreMenu->setObjectName(QStringLiteral("moreMenu"));
    m_moreButton->setMenu(m_moreMenu);
    m_moreButton->setVisible(false);
    layout->addWidget(m_moreButton);

    // The shared application state is consulted only when no theme was passed, so a bar given its
    // own theme does not need it.
    theme::followTheme(this, theme ? theme : AppShared::current().theme);
}

void AppBar::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString AppBar::title() const
{
    return m_title->text();
}

void AppBar::setBackAction(std::function<void()> back)
{
    m_backFunction = std::move(back);
    // One test drives both the action and the arrow, so they cannot disagree about whether there
    // is a way back.
    const bool shown = bool(m_backFunction);
    m_back->setVisible(shown);
    m_backButton->setVisible(shown);
}

QAction *AppBar::addCommand(const QString &iconName, const QString &text, const QString &name)
{
    // The action's own icon is the menu's: drawn in the window's text colour.
    auto *action = new QAction(material_icons::icon(iconName, QPalette().color(QPalette::WindowText)), text, this);
    action->setObjectName(name);
    // Name and property must be set before addAction: it sends ActionAdded at once, and addButton
    // reads both while handling it.
    action->setProperty(iconNameProperty, iconName);
    addAction(action);
    return action;
}

QAction *AppBar::commandOf(const QWidget *button) const
{
    if (!button)
        return nullptr;
    // The map is keyed by action, so finding one by its button means walking the entries.
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        if (it.value() == button)
            return it.key();
    }
    return button == m_backButton ? m_back : nullptr;
}

QString AppBar::iconNameOf(const QAction *command)
{
    return command ? command->property(iconNameProperty).toString() : QString();
}

void AppBar::setWideWidth(int width)
{
    m_wideWidth = width;
    // A width equal to the limit counts as wide: with 600, a bar of 600 shows buttons and one of
    // 599 the menu.
    const bool wide = this->width() >= m_wideWidth;
    if (wide != m_wide) {
        m_wide = wide;
        syncAll();
    }
}

void AppBar::actionEvent(QActionEvent *event)
{
    QAction *action = event->action();
    switch (event->type()) {
    case QEvent::ActionAdded:
        addButton(action);
        // The menu holds the very same action, so its text, enabled state and visibility need no
        // copying there. A null before() appends, which keeps the menu in the bar's order.
        m_moreMenu->insertAction(event->before(), action);
        syncAll();
        break;
    case QEvent::ActionChanged:
        // The button is not bound to the action as a default action, so text, tooltip and enabled
        // state are copied by hand on each change.
        syncButton(action);
        syncAll();
        break;
    case QEvent::ActionRemoved:
        m_moreMenu->removeAction(action);
        // Later: the button may be the one whose click removed its action.
        if (QToolButton *button = m_buttons.take(action))
            button->deleteLater();
        syncAll();
        break;
    default:
        break;
    }
    QWidget::actionEvent(event);
}

void AppBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= m_wideWidth;
    // Only crossing the limit needs work; other resizes leave the buttons as they are.
    if (wide != m_wide) {
        m_wide = wide;
        syncAll();
    }
}

void AppBar::addButton(QAction *action)
{
    auto *button = new QToolButton(m_commands);
    const QString name = action->objectName();
    button->setObjectName(name.isEmpty() ? QString() : name + QStringLiteral("Button"));
    button->setAutoRaise(true);
    const QString iconName = action->property(iconNameProperty).toString();
    if (!iconName.isEmpty()) {
        button->setIcon(material_icons::icon(iconName, theme::appBarForeground()));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else if (!action->icon().isNull()) {
        button->setIcon(action->icon());
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else {
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    connect(button, &QToolButton::clicked, action, &QAction::trigger);
    // Keep the order of the bar's actions.
    auto *row = static_cast<QHBoxLayout *>(m_commands->layout());
    // The action is already in actions() when ActionAdded arrives, so its place there is the
    // button's place in the row; the clamp below keeps the insertion within the row.
    const int index = int(actions().indexOf(action));
    row->insertWidget(index < 0 ? row->count() : std::min(index, row->count()), button);
    m_buttons.insert(action, button);
    syncButton(action);
}

void AppBar::syncButton(QAction *action)
{
    QToolButton *button = m_buttons.value(action);
    if (!button)
        return;
    button->setText(action->text());
    button->setToolTip(action->toolTip());
    button->setEnabled(action->isEnabled());
    button->setVisible(m_wide && action->isVisible());
}

void AppBar::syncAll()
{
    bool anyVisible = false;
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        anyVisible = anyVisible || it.key()->isVisible();
        it.value()->setVisible(m_wide && it.key()->isVisible());
    }
    // The overflow button needs a narrow bar and at least one visible command, so it does not open
    // an empty menu.
    m_moreButton->setVisible(!m_wide && anyVisible);
}
