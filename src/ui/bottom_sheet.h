// A sheet that rises from the bottom of the window: a grab handle, then a
// scrolling column that the opener fills. The content helpers build the rows
// most sheets are made of (heading, note, switch with its explanation, one
// choice out of several); OptionsSheet::choose is the sheet of tappable
// options that answers which one was tapped.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QVBoxLayout;

class BottomSheet : public QDialog {
    Q_OBJECT
public:
    // Deleted when closed; `parent` gives the window it rises over.
    explicit BottomSheet(QWidget *parent);

    // The scrolling column (the opener adds its own widgets there too).
    QVBoxLayout *content() const { return m_layout; }
    QWidget *contentWidget() const { return m_content; }

    QLabel *addHeading(const QString &text);
    // A wrapped line of text.
    QLabel *addNote(const QString &text);
    // A switch named "switch:" + label, its explanation (when not empty)
    // under it; `toggled` is called on every change by the user.
    QCheckBox *addSwitch(const QString &label, const QString &subtitle, bool value, std::function<void(bool)> toggled);
    void addDivider();
    struct Choice {
        int value = 0;
        QString label;
        QString line; // under the label; empty: none
    };
    // Radio buttons named "<namePrefix>" + value, `current` checked;
    // `chosen` gets the value the user picks.
    QButtonGroup *addChoices(
        const QList<Choice> &choices, int current, const QString &namePrefix, std::function<void(int)> chosen);

    // Shows the sheet at the bottom of its parent's window, at most 560 wide
    // and `share` of the window high (ends the content with a stretch).
    void rise(double share = 0.88);

private:
    QWidget *m_content = nullptr;
    QVBoxLayout *m_layout = nullptr;
    bool m_stretched = false;
};

// A sheet of options shown as rows (an icon, a label); tapping one closes the
// sheet and answers its position.
class OptionsSheet : public BottomSheet {
    Q_OBJECT
public:
    struct Option {
        QString label;
        QString icon; // a Material icon name; empty: none
        bool destructive = false; // drawn in red
    };

    OptionsSheet(const QString &title, const QList<Option> &options, QWidget *parent);

    // Rises over `parent` (read only before the first wait) and waits: the
    // tapped option's position, or none when the sheet was dismissed or
    // closed with its parent.
    static QCoro::Task<std::optional<int>> choose(QWidget *parent, QString title, QList<Option> options);

    void done(int result) override;

private:
    std::shared_ptr<std::optional<int>> m_answer = std::make_shared<std::optional<int>>();
    std::optional<int> m_tapped;
};
