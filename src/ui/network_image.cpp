/*
 * Keeps one current address and one state, and paints from them. setUrl first asks the loader what
 * it already knows; only an address it knows nothing of starts a load, whose outcome later sets
 * the picture and emits settled. Every path that ends without a new load drops the pending one, so
 * a late answer cannot replace what is shown now. setState ties the spinner timer to the Loading
 * state and asks for the repaint.
 */
#include "ui/network_image.h"
#include "ui/busy_indicator.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

NetworkImage::NetworkImage(ImageLoader loader, QWidget *parent)
    : QWidget(parent)
    , m_loader(std::move(loader))
{
    setObjectName(QStringLiteral("networkImage"));
    m_spinner = new QTimer(this);
    m_spinner->setInterval(80);
    connect(m_spinner, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees at 80 ms each make a full turn in 960 ms; the modulo keeps
        // the angle between 0 and 330.
        m_spin = (m_spin + 30) % 360;
        update();
    });
}

void NetworkImage::setUrl(const std::optional<QUrl> &url)
{
    // The same address again (loading, shown or failed) asks nothing.
    if (url && url == m_url)
        return;
    m_url = url;
    // Cleared before the answer is known, so the previous photo is not kept under the new address.
    m_image = QImage();
    if (!url) {
        m_latest.drop();
        setState(State::Placeholder);
        emit settled();
        return;
    }
    QImage kept;
    switch (m_loader.known(*url, &kept)) {
    case ImageLoader::Known::Ready:
        m_latest.drop();
        m_image = kept;
        setState(State::Loaded);
        emit settled();
        return;
    case ImageLoader::Known::Failed:
        m_latest.drop();
        setState(State::Placeholder);
        emit settled();
        return;
    case ImageLoader::Known::Nothing:
        break;
    }
    setState(State::Loading);
    launchLatest(this, m_latest, m_loader.load(*url), [this](Outcome<std::optional<QImage>> outcome) {
        // A failed load and a load that brings no picture end alike, in the placeholder.
        std::optional<QImage> image = outcome.ok() ? outcome.get() : std::nullopt;
        if (image) {
            m_image = *image;
            setState(State::Loaded);
        } else {
            setState(State::Placeholder);
        }
        emit settled();
    });
}

void NetworkImage::setStoredName(const QString &name)
{
    setUrl(m_loader.storedFileUrl(name));
}

void NetworkImage::setImage(const QImage &image)
{
    m_latest.drop();
    // With the address forgotten, a later setUrl with the one shown before counts as new and is
    // looked up again.
    m_url.reset();
    m_image = image;
    setState(image.isNull() ? State::Placeholder : State::Loaded);
}

void NetworkImage::setFit(Fit fit)
{
    m_fit = fit;
    update();
}

void NetworkImage::setCornerRadius(int radius)
{
    m_radius = radius;
    update();
}

void NetworkImage::setFixedBox(const QSize &size)
{
    setFixedSize(size);
}

QImage NetworkImage::shownImage() const
{
    switch (m_state) {
    case State::Loaded:
        return m_image;
    case State::Placeholder:
        return ImageLoader::placeholder();
    case State::Loading:
        break;
    }
    return QImage();
}

void NetworkImage::setState(State state)
{
    m_state = state;
    if (state == State::Loading)
        m_spinner->start();
    else
        m_spinner->stop();
    update();
}

QSize NetworkImage::sizeHint() const
{
    return QSize(120, 120);
}

void NetworkImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    QPainterPath clip;
    clip.addRoundedRect(box, m_radius, m_radius);
    painter.setClipPath(clip);
    painter.fillRect(box, palette().color(QPalette::AlternateBase));

    if (m_state == State::Loading) {
        const int side = int(std::min(box.width(), box.height()) / 4);
        busy_indicator::paintRing(
            painter, QRect(int(box.center().x()) - side / 2, int(box.center().y()) - side / 2, side, side), m_spin);
        return;
    }
    const QImage image = shownImage();
    if (image.isNull())
        return;
    // The placeholder always covers the box, as the photo does by default.
    const Qt::AspectRatioMode mode
        = (m_fit == Fit::Cover || m_state == State::Placeholder) ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio;
    // A 200 by 100 photo in a 120 by 120 box becomes 240 by 120 when covering, starting at x = -60
    // with its sides cut by the clip path, and 120 by 60 when contained, starting at y = 30.
    const QSizeF scaled = QSizeF(image.size()).scaled(box.size(), mode);
    const QRectF target(
        box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2, scaled.width(), scaled.height());
    painter.drawImage(target, image);
}
