// The notification centre: the messages of the inbox received in this run,
// newest first, or a line saying there are none. It does not clear the
// unread count; the bell does that before opening it.
#pragma once

#include <QDialog>
#include <QPointer>

class NtfyNotificationService;
class QLabel;
class QListWidget;

class NtfyNotificationsDialog : public QDialog {
    Q_OBJECT
public:
    // Reads the run's shared inbox unless given one.
    explicit NtfyNotificationsDialog(NtfyNotificationService *inbox = nullptr, QWidget *parent = nullptr);

    QLabel *emptyLabel() const { return m_empty; }
    QListWidget *list() const { return m_list; }

private:
    void refresh();

    QPointer<NtfyNotificationService> m_inbox;
    QLabel *m_status;
    QLabel *m_empty;
    QListWidget *m_list;
};
