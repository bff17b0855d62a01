/*
 * Draws the bell and its badge from the inbox's current state. The constructor builds both widgets
 * once; refresh then derives icon, tooltip, accessible name and badge anew, at construction and on
 * each changed signal of the inbox. Without an inbox the bell shows the disabled glyph, a fixed
 * brand name and no badge, and a press is still reported.
 */
#include "ui/notification_bell.h"

#include "services/ntfy_notification_service.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/theme.h"

#include <QLabel>
#include <QToolButton>

#include <algorithm>

NotificationBell::NotificationBell(NtfyNotificationService *inbox, QWidget *parent)
    : QWidget(parent)
    , m_inbox(inbox)
{
    setObjectName(QStringLiteral("notificationBell"));
    // Room for the badge, which reaches 2 px beyond the bell's top and right edges.
    setFixedSize(title_bar::buttonSize + 4, theme::appBarHeight);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("notificationBellButton"));
    m_button->setAutoRaise(true);
    m_button->setFixedSize(title_bar::buttonSize, title_bar::buttonSize);
    m_button->setIconSize(QSize(title_bar::iconSize, title_bar::iconSize));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->move(0, (theme::appBarHeight - title_bar::buttonSize) / 2);

    m_badge = new QLabel(this);
    m_badge->setObjectName(QStringLiteral("unreadBadge"));
    m_badge->setAlignment(Qt::AlignCenter);
    // The badge lies over the button's corner; letting the mouse through keeps a click there a
    // click on the bell.
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont bold = font();
    bold.setPixelSize(10);
    bold.setBold(true);
    m_badge->setFont(bold);
    style_roles::apply(m_badge, StyleRole::Badge);
    m_badge->hide();

    connect(m_button, &QToolButton::clicked, this, &NotificationBell::pressed);
    if (m_inbox)
        connect(m_inbox, &NtfyNotificationService::changed, this, &NotificationBell::refresh);
    refresh();
}

QString NotificationBell::badgeText(int unread)
{
    // Negative counts are treated like zero; the empty text is what makes refresh hide the badge.
    if (unread <= 0)
        return QString();
    return unread > 99 ? QStringLiteral("99+") : QString::number(unread);
}

void NotificationBell::refresh()
{
    const bool disabled = !m_inbox || m_inbox->status() == NtfyConnectionStatus::Disabled;
    m_button->setIcon(material_icons::icon(
        disabled ? QStringLiteral("notifications_off_outlined") : QStringLiteral("notifications_none"), Qt::white,
        title_bar::iconSize));
    m_button->setProperty(
        "glyph", disabled ? QStringLiteral("notifications_off_outlined") : QStringLiteral("notifications_none"));
    const QString brand = m_inbox ? m_inbox->brandName() : QStringLiteral("Velto Notifica");
    m_button->setToolTip(brand);
    m_button->setAccessibleName(brand);

    const QString text = badgeText(m_inbox ? m_inbox->unreadCount() : 0);
    m_badge->setText(text);
    m_badge->setVisible(!text.isEmpty());
    if (!text.isEmpty()) {
        const int w = std::max(18, m_badge->fontMetrics().horizontalAdvance(text) + 10);
        const QRect bell = m_button->geometry();
        // QRect::right() is the last pixel inside, hence the + 1. With the button at x = 0 and 36
        // wide, an 18 px badge starts at 35 + 1 + 2 - 18 = 20 and ends 2 px past the button; a
        // wider text grows to the left.
        m_badge->setGeometry(bell.right() + 1 + 2 - w, bell.top() - 2, w, 18);
        m_badge->raise();
    }
}
