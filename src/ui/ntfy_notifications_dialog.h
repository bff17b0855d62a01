// The notification centre: the state of the notification channel and the
// messages of the inbox received in this run, newest first. It keeps no
// state of its own and redraws whenever the inbox changes, so new messages
// appear while it is open. It does not clear the unread count; the bell
// does that before opening it.
#pragma once

#include "services/ntfy_notification_service.h"

#include <QColor>
#include <QDialog>
#include <QFrame>
#include <QPointer>

#include <memory>
#include <optional>

class AuthService;
class BusyRing;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class UrlOpener;

namespace ntfy_dialog {

// The channel's state as the dialog words it.
struct StatusLook {
    QString line; // under the title
    QString chip;
    QColor color;
};
StatusLook statusLook(NtfyConnectionStatus status);
QColor priorityColor(int priority);
// The address a notification's link may open: a well-formed http or https
// address with a host; none for anything else (another scheme could start
// a program on this computer).
std::optional<QUrl> openableLink(const QString &click);
// The pills under a card's message: the topic label, the time, the first
// three tags and "Abrir enlace" when the link is not blank.
QStringList metaPills(const NtfyNotificationItem &item, const QString &topicLabel);

} // namespace ntfy_dialog

// One inbox message; with a non-blank link the whole card opens it.
class NtfyNotificationCard : public QFrame {
    Q_OBJECT
public:
    NtfyNotificationCard(const NtfyNotificationItem &item, const QString &topicLabel, QWidget *parent = nullptr);
    bool opensLink() const { return m_opensLink; }

signals:
    void linkRequested(const QString &click);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_click;
    bool m_opensLink = false;
};

class NtfyNotificationsDialog : public QDialog {
    Q_OBJECT
public:
    // Reads the run's shared inbox and address opener unless given others;
    // the session tells whether the test send is offered.
    explicit NtfyNotificationsDialog(NtfyNotificationService *inbox = nullptr, QWidget *parent = nullptr,
        AuthService *session = nullptr, std::shared_ptr<UrlOpener> opener = nullptr);

    QLabel *emptyLabel() const { return m_empty; }
    QPushButton *testButton() const { return m_test; }
    QPushButton *reconnectButton() const { return m_reconnect; }
    QList<NtfyNotificationCard *> cards() const;
    // Opens a card's link by the rule above; done when the opener answered.
    QCoro::Task<void> openLink(QString click);

private:
    void redraw();

    QPointer<NtfyNotificationService> m_inbox;
    QPointer<AuthService> m_session;
    std::shared_ptr<UrlOpener> m_opener;
    QLabel *m_brand;
    QLabel *m_stateLine;
    QLabel *m_chip;
    QLabel *m_error;
    QLabel *m_empty;
    QScrollArea *m_scroll;
    QWidget *m_listBody;
    QVBoxLayout *m_listLayout;
    QPushButton *m_reconnect;
    QPushButton *m_test = nullptr;
    BusyRing *m_testSpinner = nullptr;
};
