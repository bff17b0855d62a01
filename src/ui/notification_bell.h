// The title bar's bell: its glyph follows the inbox's connection status, its
// tooltip the notification brand, and a red badge shows the unread count.
#pragma once

#include <QPointer>
#include <QWidget>

class NtfyNotificationService;
class QLabel;
class QToolButton;

// The title bar's buttons: the square each is clicked in, and its icon.
namespace title_bar {
constexpr int buttonSize = 36;
constexpr int iconSize = 22;
} // namespace title_bar

class NotificationBell : public QWidget {
    Q_OBJECT
public:
    explicit NotificationBell(NtfyNotificationService *inbox, QWidget *parent = nullptr);

    QToolButton *button() const { return m_button; }
    QLabel *badge() const { return m_badge; }
    // "" for none, the count up to 99, "99+" beyond.
    static QString badgeText(int unread);

signals:
    void pressed();

private:
    void refresh();

    QPointer<NtfyNotificationService> m_inbox;
    QToolButton *m_button;
    QLabel *m_badge;
};
