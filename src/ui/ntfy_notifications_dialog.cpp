/*
 * Shows the inbox as a dialog: status, last error, message cards and action buttons. The
 * constructor builds the fixed parts once and redraw fills them from the inbox, first at the end
 * of construction and then on each changed signal. A card keeps its message's link text and emits
 * it when clicked or activated by key; openLink checks that text with openableLink, then opens it
 * or shows a toast. The list body's ntfyIds property remembers which messages the cards stand for,
 * so redraw can tell whether to rebuild them.
 */
#include "ui/ntfy_notifications_dialog.h"

#include "core/auth_service.h"
#include "core/guarded_launch.h"
#include "core/url_opener.h"
#include "ui/app_shared.h"
#include "ui/busy_indicator.h"
#include "ui/frames/flow_layout.h"
#include "ui/key_rules.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int ntfyDialogContentWidth = 680;
constexpr int ntfyDialogListHeight = 420;

QString ntfyChipSheet(const QColor &color)
{
    // The text takes the full colour and the background the same colour at 16 % opacity. name()
    // gives #rrggbb without alpha, so the tint goes in as separate channels: #D32F2F gives red
    // 211, green 47, blue 47 and an alpha of about 41 out of 255.
    QColor tint = color;
    tint.setAlphaF(0.16);
    return QStringLiteral("QLabel { color: %1; background: rgba(%2, %3, %4, %5); border-radius: 9px;"
                          " padding: 2px 8px; font-weight: bold; }")
        .arg(color.name())
        .arg(tint.red())
        .arg(tint.green())
        .arg(tint.blue())
        .arg(tint.alpha());
}

QLabel *ntfyChip(const QString &text, const QColor &color, QWidget *parent)
{
    auto *chip = new QLabel(text, parent);
    chip->setTextFormat(Qt::PlainText);
    chip->setStyleSheet(ntfyChipSheet(color));
    return chip;
}

// Finishes at once; openLink hands it to launchGuarded on the paths with nothing to wait for, so
// that each path returns a task made the same way.
QCoro::Task<void> ntfyNothing()
{
    co_return;
}

// Takes the opener and the address by value: both live in the coroutine's frame and stay valid
// while the open is awaited, even if the dialog is gone by then. References would tie them to the
// caller's variables.
QCoro::Task<bool> ntfyOpenWith(std::shared_ptr<UrlOpener> opener, QUrl url)
{
    co_return co_await opener->open(url);
}

} // namespace

namespace ntfy_dialog {

StatusLook statusLook(NtfyConnectionStatus status)
{
    switch (status) {
    case NtfyConnectionStatus::Disabled:
        return { QStringLiteral("Deshabilitado"), QStringLiteral("Apagado"), QColor(0x75, 0x75, 0x75) };
    case NtfyConnectionStatus::Connecting:
        return { QStringLiteral("Conectando"), QStringLiteral("Conectando"), QColor(0xEF, 0x6C, 0x00) };
    case NtfyConnectionStatus::Connected:
        return { QStringLiteral("Activo"), QStringLiteral("Activo"), QColor(0x2E, 0x7D, 0x32) };
    case NtfyConnectionStatus::Error:
        break;
    }
    return { QStringLiteral("Con error"), QStringLiteral("Error"), QColor(0xD3, 0x2F, 0x2F) };
}

QColor priorityColor(int priority)
{
    if (priority >= 5)
        return QColor(0xD3, 0x2F, 0x2F); // red
    switch (priority) {
    case 1:
        return QColor(0x75, 0x75, 0x75); // grey
    case 2:
        return QColor(0x54, 0x6E, 0x7A); // blue-grey
    case 4:
        return QColor(0xEF, 0x6C, 0x00); // orange
    // 3 lands here, and so do 0 and negative numbers; 5 and above were taken before the switch.
    default:
        return QColor(0x19, 0x76, 0xD2); // blue
    }
}

std::optional<QUrl> openableLink(const QString &click)
{
    const QString text = click.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return std::nullopt;
    return url;
}

// Topic and local time come first, then at most three tags, so five tags and a link make six
// pills. The link pill only needs text that is not blank, the same test that makes the card
// clickable; whether the address can be opened is decided on the click.
QStringList metaPills(const NtfyNotificationItem &item, const QString &topicLabel)
{
    QStringList pills { topicLabel, item.time.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")) };
    for (const QString &tag : item.tags.mid(0, 3))
        pills << QStringLiteral("#") + tag;
    if (item.click && !item.click->trimmed().isEmpty())
        pills << QStringLiteral("Abrir enlace");
    return pills;
}

} // namespace ntfy_dialog

// m_opensLink is computed from m_click, so m_click has to be declared first in the class: members
// are initialised in declaration order, whatever the order written here. A message without a link
// gives an empty m_click and a card that takes neither the hand cursor nor keyboard focus.
NtfyNotificationCard::NtfyNotificationCard(const NtfyNotificationItem &item, const QString &topicLabel, QWidget *parent)
    : QFrame(parent)
    , m_click(item.click.value_or(QString()))
    , m_opensLink(!m_click.trimmed().isEmpty())
{
    setObjectName(QStringLiteral("ntfyCard"));
    style_roles::apply(this, StyleRole::Card, QStringLiteral("padding: 4px;"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(6);

    auto *head = new QHBoxLayout;
    auto *title = new QLabel(item.headline(), this);
    title->setObjectName(QStringLiteral("ntfyCardTitle"));
    // What a server sends is shown as written, never read as markup.
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    style_roles::apply(title, StyleRole::Strong);
    head->addWidget(title, 1);
    auto *priority = ntfyChip(
        QStringLiteral("P") + QString::number(item.priority), ntfy_dialog::priorityColor(item.priority), this);
    priority->setObjectName(QStringLiteral("ntfyPriority"));
    head->addWidget(priority, 0, Qt::AlignTop);
    layout->addLayout(head);

    auto *message = new QLabel(item.message, this);
    message->setObjectName(QStringLiteral("ntfyCardMessage"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    layout->addWidget(message);

    auto *pills = new QWidget(this);
    auto *flow = new FlowLayout(pills, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString &text : ntfy_dialog::metaPills(item, topicLabel)) {
        auto *pill = new QLabel(text, pills);
        pill->setObjectName(QStringLiteral("ntfyPill"));
        pill->setTextFormat(Qt::PlainText);
        style_roles::apply(pill, StyleRole::Pill);
        flow->addWidget(pill);
    }
    layout->addWidget(pills);

    if (m_opensLink) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setToolTip(m_click.trimmed());
    }
}

void NtfyNotificationCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A release reaches the widget that took the press even when the pointer has left it; the rect
    // test lets the user back out of a click by dragging off the card.
    if (m_opensLink && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit linkRequested(m_click);
    QFrame::mouseReleaseEvent(event);
}

void NtfyNotificationCard::keyPressEvent(QKeyEvent *event)
{
    if (m_opensLink
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        emit linkRequested(m_click);
        // Returning here keeps the key from QFrame, whose handler would ignore it and let it
        // travel on to the dialog, where Enter closes.
        return;
    }
    QFrame::keyPressEvent(event);
}

// A missing inbox or opener is taken from AppShared, and the code below still allows for either
// being null. A missing session is not replaced; it just leaves out the test button.
NtfyNotificationsDialog::NtfyNotificationsDialog(
    NtfyNotificationService *inbox, QWidget *parent, AuthService *session, std::shared_ptr<UrlOpener> opener)
    : QDialog(parent)
    , m_inbox(inbox ? inbox : AppShared::current().inbox)
    , m_session(session)
    , m_opener(opener ? std::move(opener) : AppShared::current().urlOpener)
{
    setObjectName(QStringLiteral("ntfyNotificationsDialog"));
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    auto *titleRow = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_brand = new QLabel(this);
    m_brand->setObjectName(QStringLiteral("ntfyBrand"));
    m_brand->setTextFormat(Qt::PlainText);
    style_roles::apply(m_brand, StyleRole::Title);
    m_stateLine = new QLabel(this);
    m_stateLine->setObjectName(QStringLiteral("ntfyStatus"));
    style_roles::apply(m_stateLine, StyleRole::Muted);
    titles->addWidget(m_brand);
    titles->addWidget(m_stateLine);
    titleRow->addLayout(titles, 1);
    m_chip = new QLabel(this);
    m_chip->setObjectName(QStringLiteral("ntfyStatusChip"));
    titleRow->addWidget(m_chip, 0, Qt::AlignTop);
    layout->addLayout(titleRow);

    auto *content = new QWidget(this);
    content->setFixedWidth(ntfyDialogContentWidth);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 8, 0, 8);
    m_error = new QLabel(content);
    m_error->setObjectName(QStringLiteral("ntfyError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    style_roles::apply(m_error, StyleRole::DangerNotice);
    contentLayout->addWidget(m_error);
    m_empty = new QLabel(content);
    m_empty->setObjectName(QStringLiteral("ntfyEmpty"));
    m_empty->setWordWrap(true);
    contentLayout->addWidget(m_empty);
    m_scroll = new QScrollArea(content);
    m_scroll->setObjectName(QStringLiteral("ntfyList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setMaximumHeight(ntfyDialogListHeight);
    m_listBody = new QWidget(m_scroll);
    m_listLayout = new QVBoxLayout(m_listBody);
    m_listLayout->setContentsMargins(0, 0, 8, 0);
    m_listLayout->setSpacing(10);
    m_listLayout->addStretch(1);
    m_scroll->setWidget(m_listBody);
    contentLayout->addWidget(m_scroll);
    layout->addWidget(content);

    auto *buttons = new QDialogButtonBox(this);
    m_reconnect = new QPushButton(material_icons::themedIcon(QStringLiteral("refresh")), QStringLiteral("Reconectar"));
    m_reconnect->setObjectName(QStringLiteral("ntfyReconnect"));
    // Push buttons in a QDialog are auto-default, so Enter could fire this one while it has focus;
    // turning that off leaves Enter to the close button.
    m_reconnect->setAutoDefault(false);
    buttons->addButton(m_reconnect, QDialogButtonBox::ActionRole);
    connect(m_reconnect, &QPushButton::clicked, this, [this] {
        if (m_inbox)
            m_inbox->refresh();
    });
    // Only a session of the platform's own tenant may ask for a test message.
    if (m_session && m_session->isSuperTenant()) {
        m_test
            = new QPushButton(material_icons::themedIcon(QStringLiteral("science")), QStringLiteral("Enviar prueba"));
        m_test->setObjectName(QStringLiteral("ntfyTest"));
        m_test->setAutoDefault(false);
        m_testSpinner = new BusyRing(QStringLiteral("ntfyTestBusy"), QColor(), m_test, 14);
        // Only the horizontal place is final here; redraw centres the ring vertically once the
        // button has a height.
        m_testSpinner->move(10, 0);
        m_testSpinner->hide();
        buttons->addButton(m_test, QDialogButtonBox::ActionRole);
        connect(m_test, &QPushButton::clicked, this, [this] {
            if (m_inbox)
                m_inbox->sendTestNotification();
        });
    }
    QPushButton *close = buttons->addButton(QStringLiteral("Cerrar"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("ntfyClose"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Its one answer: Enter and Escape both close it.
    key_rules::bindDialog(this, close, close);

    if (m_inbox)
        connect(m_inbox, &NtfyNotificationService::changed, this, &NtfyNotificationsDialog::redraw);
    redraw();
}

QList<NtfyNotificationCard *> NtfyNotificationsDialog::cards() const
{
    return m_listBody->findChildren<NtfyNotificationCard *>(Qt::FindDirectChildrenOnly);
}

void NtfyNotificationsDialog::redraw()
{
    const NtfyConnectionStatus status = m_inbox ? m_inbox->status() : NtfyConnectionStatus::Disabled;
    const std::optional<NtfyNotificationConfig> config
        = m_inbox ? m_inbox->config() : std::optional<NtfyNotificationConfig>();
    const QString brand = config ? config->brandName : QStringLiteral("Velto Notifica");
    setWindowTitle(brand);
    m_brand->setText(brand);
    const ntfy_dialog::StatusLook look = ntfy_dialog::statusLook(status);
    m_stateLine->setText(look.line);
    m_chip->setText(look.chip);
    m_chip->setStyleSheet(ntfyChipSheet(look.color));

    const QString error = m_inbox ? m_inbox->lastError().value_or(QString()) : QString();
    m_error->setText(error);
    m_error->setVisible(!error.trimmed().isEmpty());

    const QList<NtfyNotificationItem> items = m_inbox ? m_inbox->messages() : QList<NtfyNotificationItem>();
    // A missing configuration counts as disabled. Messages already received stay hidden while it
    // is off, because the list needs both an enabled configuration and at least one item.
    const bool off = !config || !config->enabled;
    if (off)
        m_empty->setText(QStringLiteral("El servidor de notificaciones está deshabilitado. Configura NTFY_ENABLED y "
                                        "NTFY_BASE_URL en Laravel para activar Velto Notifica."));
    else
        m_empty->setText(QStringLiteral("Todavía no hay notificaciones recibidas en esta sesión."));
    m_empty->setVisible(off || items.isEmpty());
    m_scroll->setVisible(!off && !items.isEmpty());

    // The cards are made again only when the messages changed, so the
    // regular status updates keep the reader's place in the list.
    QStringList ids;
    for (const NtfyNotificationItem &item : items)
        ids << item.id;
    // Ids are compared in order, so an added, removed or moved message rebuilds the whole list.
    // Before the first build the property is unset and reads as an empty list, so an empty inbox
    // builds nothing.
    if (ids != m_listBody->property("ntfyIds").toStringList()) {
        // Deleted at once rather than later: the cards leave the layout and the child list right
        // away, so only the stretch remains and the cards() call below measures just the new ones.
        // cards() returns its own list, which the deletions do not disturb.
        for (NtfyNotificationCard *card : cards())
            delete card;
        for (const NtfyNotificationItem &item : items) {
            auto *card = new NtfyNotificationCard(item, m_inbox->labelForTopic(item.topic), m_listBody);
            connect(
                card, &NtfyNotificationCard::linkRequested, this, [this](const QString &click) { openLink(click); });
            // With only the stretch left, count() - 1 is 0 for the first card, 1 for the second
            // and so on: the cards keep the order of messages() and the stretch stays last, taking
            // the spare height.
            m_listLayout->insertWidget(m_listLayout->count() - 1, card);
        }
        m_listBody->setProperty("ntfyIds", ids);
        // A scroll area keeps the size its list had when first asked, and
        // cards added to an open dialog count in its layout only once shown,
        // so an open dialog would keep showing one card at a time: the list
        // asks for its cards' own height, up to the list's limit.
        int listHeight = 0;
        for (NtfyNotificationCard *card : cards())
            listHeight += card->sizeHint().height() + m_listLayout->spacing();
        // Three cards of 100 px with 10 px spacing ask for 330; five would ask for 550 and are
        // held to 420, where scrolling takes over.
        m_scroll->setMinimumHeight(std::min(listHeight, ntfyDialogListHeight));
        if (isVisible() && height() < sizeHint().height())
            resize(width(), sizeHint().height());
    }
    if (m_test) {
        const bool sending = m_inbox && m_inbox->sendingTest();
        m_test->setEnabled(config && config->enabled && !sending);
        m_test->setText(sending ? QStringLiteral("Enviando...") : QStringLiteral("Enviar prueba"));
        m_test->setIcon(sending ? QIcon() : material_icons::themedIcon(QStringLiteral("science")));
        // Worked out on each redraw because the button's height follows its layout: a 32 px button
        // and a 14 px ring give y = 9.
        m_testSpinner->move(10, (m_test->height() - m_testSpinner->height()) / 2);
        m_testSpinner->setVisible(sending);
        m_testSpinner->setRunning(sending);
    }
}

QCoro::Task<void> NtfyNotificationsDialog::openLink(QString click)
{
    const std::optional<QUrl> url = ntfy_dialog::openableLink(click);
    QWidget *place = parentWidget() ? parentWidget() : this;
    if (!url) {
        ToastService::show(place, QStringLiteral("El enlace de la notificación no es válido."), ToastKind::Plain);
        return launchGuarded(this, ntfyNothing(), [](Outcome<void>) {});
    }
    if (!m_opener)
        return launchGuarded(this, ntfyNothing(), [](Outcome<void>) {});
    return launchGuarded(this, ntfyOpenWith(m_opener, *url), [this](Outcome<bool> opened) {
        bool ok = false;
        try {
            // A failed open may arrive as false or as an exception from get(); swallowing the
            // exception leaves ok false, so both end in the same toast.
            ok = opened.get();
        } catch (...) {
        }
        // The answer can come after the dialog was closed or hidden; no toast is shown then.
        if (!ok && isVisible()) {
            QWidget *where = parentWidget() ? parentWidget() : this;
            ToastService::show(
                where, QStringLiteral("No se pudo abrir el enlace de la notificación."), ToastKind::Plain);
        }
    });
}
