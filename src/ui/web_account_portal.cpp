/*
 * Provides the drawer row that opens the portal address and the turning arc it shows meanwhile. A
 * left click or a confirming key starts an attempt, and m_opening bars a second one until the
 * first ends. The opening runs as a coroutine that logs exceptions instead of passing them on,
 * after which the row's callback restores the icon and emits openFinished.
 */
#include "ui/web_account_portal.h"

#include "core/guarded_launch.h"
#include "core/url_opener.h"
#include "core/web_portal.h"
#include "ui/material_icons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QtDebug>

ProgressCircle::ProgressCircle(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(20, 20);
}

void ProgressCircle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Highlight), 2);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // Angles are in sixteenths of a degree and positive means counter-clockwise, so the minus sign
    // turns the arc clockwise. At m_angle 12 it starts at -192 and spans 4320, three quarters of a
    // circle. The 1 pixel inset keeps the 2 pixel stroke inside the widget.
    p.drawArc(QRectF(1, 1, 18, 18), -m_angle * 16, 270 * 16);
}

void ProgressCircle::timerEvent(QTimerEvent *)
{
    // Twelve degrees every 33 ms makes a full turn in 30 ticks, about a second; 348 wraps to 0.
    m_angle = (m_angle + 12) % 360;
    update();
}

void ProgressCircle::showEvent(QShowEvent *)
{
    // Show events can come again without a hide in between; the check keeps a second timer from
    // starting, whose id would replace the first.
    if (!m_timer)
        m_timer = startTimer(33);
}

void ProgressCircle::hideEvent(QHideEvent *)
{
    if (m_timer)
        killTimer(m_timer);
    // Zero means no timer is running, which lets the next showEvent start one.
    m_timer = 0;
}

WebAccountPortalListTile::WebAccountPortalListTile(
    std::shared_ptr<UrlOpener> opener, std::optional<QUrl> address, QWidget *parent)
    : QWidget(parent)
    , m_opener(std::move(opener))
    , m_address(std::move(address))
{
    setObjectName(QStringLiteral("webAccountPortalTile"));
    setAccessibleName(QStringLiteral("Portal Web"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 16, 6);
    row->setSpacing(24);

    m_glyph = new QLabel(this);
    m_glyph->setFixedSize(24, 24);
    m_glyph->setPixmap(
        material_icons::icon(QStringLiteral("open_in_new"), palette().color(QPalette::WindowText), 24).pixmap(24, 24));
    m_progress = new ProgressCircle(this);
    m_progress->setObjectName(QStringLiteral("portalProgress"));
    m_progress->hide();
    auto *lead = new QWidget(this);
    // The fixed holder keeps the texts from shifting when the 24 pixel icon and the 20 pixel
    // circle change places.
    lead->setFixedSize(24, 24);
    auto *leadLayout = new QHBoxLayout(lead);
    leadLayout->setContentsMargins(0, 0, 0, 0);
    leadLayout->addWidget(m_glyph, 0, Qt::AlignCenter);
    leadLayout->addWidget(m_progress, 0, Qt::AlignCenter);
    row->addWidget(lead);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *title = new QLabel(QStringLiteral("Portal Web"), this);
    auto *subtitle = new QLabel(QStringLiteral("Administra tu cuenta desde el navegador"), this);
    subtitle->setObjectName(QStringLiteral("portalSubtitle"));
    // Wrapped, not cut: the drawer is narrower than the sentence at this size.
    subtitle->setWordWrap(true);
    QFont small = subtitle->font();
    small.setPixelSize(11);
    subtitle->setFont(small);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    setMinimumHeight(56);
}

void WebAccountPortalListTile::mouseReleaseEvent(QMouseEvent *event)
{
    // Dragging off the row before releasing cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !m_opening)
        handleOpenPortal();
}

void WebAccountPortalListTile::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        if (!m_opening)
            handleOpenPortal();
        // The keys are consumed even during an attempt, so they do not reach the parent widget.
        return;
    }
    QWidget::keyPressEvent(event);
}

void WebAccountPortalListTile::setOpening(bool opening)
{
    m_opening = opening;
    m_glyph->setVisible(!opening);
    // Visibility also drives the animation, through the circle's show and hide events.
    m_progress->setVisible(opening);
    setCursor(opening ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

namespace {

// Opening the portal never fails for the row: a refusal is only logged. The
// opener is kept for as long as the desktop takes to answer.
QCoro::Task<void> openPortal(std::shared_ptr<UrlOpener> opener, std::optional<QUrl> address)
{
    try {
        co_await openVeltoOxaWebPortal(*opener, address);
    } catch (const std::exception &error) {
        qWarning().noquote() << "Portal Web:" << error.what();
    } catch (...) {
        qWarning() << "Portal Web: the platform failed to open the address";
    }
}

} // namespace

void WebAccountPortalListTile::handleOpenPortal()
{
    // Without an opener nothing starts, and openFinished is not emitted.
    if (m_opening || !m_opener)
        return;
    // Set before launching, so that an attempt ending at once is not marked as opening after its
    // callback has run.
    setOpening(true);
    // The drawer may be closed while the desktop opens the address.
    launchGuarded(this, openPortal(m_opener, m_address), [this](Outcome<void>) {
        // Reset before the signal, so a listener already sees isOpening() false.
        setOpening(false);
        emit openFinished();
    });
}
