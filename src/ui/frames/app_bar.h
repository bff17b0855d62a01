// The bar at the top of a page: a back arrow when the page has a way back,
// the centred title, and the page's commands. Commands are the QActions added
// with addAction (QWidget's own list): on a wide bar each visible one is a
// button, on a narrow one they sit in a "more" menu; an invisible action has
// no button and no menu entry, and a disabled one is shown disabled. The bar
// takes the theme's primary colour and follows its changes.
#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QToolButton;
class ThemeNotifier;

class AppBar : public QWidget {
    Q_OBJECT
public:
    // Bars narrower than this put their commands in the "more" menu.
    static constexpr int defaultWideWidth = 600;

    // Follows `theme` (the run's theme when none is given).
    explicit AppBar(const QString &title = QString(), QWidget *parent = nullptr, const ThemeNotifier *theme = nullptr);

    void setTitle(const QString &title);
    QString title() const;

    // The arrow appears with a function and calls it; an empty function hides
    // it. The router's pop is what a pushed page gives here.
    void setBackAction(std::function<void()> back);
    // The arrow's action ("Volver"), visible only while a back function is
    // set; triggering it goes back like a click.
    QAction *backAction() const { return m_back; }

    // A command with a Material icon drawn in the bar's colour on the bar and
    // in the text colour in the menu; added to the bar. `name` becomes the
    // action's object name and its button's name + "Button".
    QAction *addCommand(const QString &iconName, const QString &text, const QString &name);

    void setWideWidth(int width);
    bool isWide() const { return m_wide; }
    QToolButton *buttonFor(QAction *action) const { return m_buttons.value(action); }
    // The command a button of the bar stands for; null for any other widget.
    QAction *commandOf(const QWidget *button) const;
    // The Material icon a command was added with (addCommand); empty for
    // one added otherwise.
    static QString iconNameOf(const QAction *command);
    QToolButton *moreButton() const { return m_moreButton; }
    QMenu *moreMenu() const { return m_moreMenu; }

protected:
    void actionEvent(QActionEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void addButton(QAction *action);
    void syncButton(QAction *action);
    void syncAll();

    QToolButton *m_backButton;
    QAction *m_back;
    std::function<void()> m_backFunction;
    QLabel *m_title;
    QWidget *m_commands;
    QToolButton *m_moreButton;
    QMenu *m_moreMenu;
    QHash<QAction *, QToolButton *> m_buttons;
    int m_wideWidth = defaultWideWidth;
    bool m_wide = true;
};
