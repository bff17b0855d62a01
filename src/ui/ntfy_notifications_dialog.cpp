#include "ui/ntfy_notifications_dialog.h"

#include "services/ntfy_notification_service.h"
#include "ui/app_shared.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

NtfyNotificationsDialog::NtfyNotificationsDialog(NtfyNotificationService *inbox, QWidget *parent)
    : QDialog(parent)
    , m_inbox(inbox ? inbox : AppShared::current().inbox)
{
    setObjectName(QStringLiteral("ntfyNotificationsDialog"));
    setMinimumSize(420, 320);
    auto *layout = new QVBoxLayout(this);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("ntfyStatus"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    m_empty = new QLabel(QStringLiteral("No hay notificaciones"), this);
    m_empty->setObjectName(QStringLiteral("ntfyEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_empty, 1);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ntfyList"));
    m_list->setWordWrap(true);
    layout->addWidget(m_list, 1);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Cerrar"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    if (m_inbox)
        connect(m_inbox, &NtfyNotificationService::changed, this, &NtfyNotificationsDialog::refresh);
    refresh();
}

void NtfyNotificationsDialog::refresh()
{
    const QString brand = m_inbox ? m_inbox->brandName() : QStringLiteral("Velto Notifica");
    setWindowTitle(brand);

    QString status;
    if (m_inbox) {
        switch (m_inbox->status()) {
        case NtfyConnectionStatus::Disabled:
            status = QStringLiteral("Las notificaciones no están activas.");
            break;
        case NtfyConnectionStatus::Connecting:
            status = QStringLiteral("Conectando...");
            break;
        case NtfyConnectionStatus::Connected:
            status = QStringLiteral("Conectado");
            break;
        case NtfyConnectionStatus::Error:
            status = m_inbox->lastError().value_or(QStringLiteral("No se pudo completar la solicitud."));
            break;
        }
    }
    m_status->setText(status);
    m_status->setVisible(!status.isEmpty());

    const QList<NtfyNotificationItem> items = m_inbox ? m_inbox->messages() : QList<NtfyNotificationItem>();
    m_list->clear();
    for (const NtfyNotificationItem &item : items) {
        const QString when
            = item.time.isValid() ? item.time.toLocalTime().toString(QStringLiteral("dd/MM/yyyy hh:mm AP")) : QString();
        auto *row
            = new QListWidgetItem(QStringLiteral("%1\n%2\n%3  %4")
                                      .arg(item.headline(), item.preview(), m_inbox->labelForTopic(item.topic), when)
                                      .trimmed());
        m_list->addItem(row);
    }
    m_empty->setVisible(items.isEmpty());
    m_list->setVisible(!items.isEmpty());
}
