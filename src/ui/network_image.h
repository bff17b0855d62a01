// A photo from the backend shown in a box: the placeholder picture while
// there is no address or when the photo cannot be had, a busy ring while it
// loads, then the photo covering the box (cropped) or fitted in it, with
// rounded corners. Painting never asks for anything: only a new address
// does, through the shared image loader (one request per address).
#pragma once

#include "core/guarded_launch.h"
#include "services/image_loader.h"

#include <QImage>
#include <QUrl>
#include <QWidget>

#include <optional>

class QTimer;

class NetworkImage : public QWidget {
    Q_OBJECT
public:
    enum class Fit { Cover, Contain };
    enum class State { Placeholder, Loading, Loaded };

    explicit NetworkImage(ImageLoader loader, QWidget *parent = nullptr);

    // The photo at this address (none: the placeholder at once).
    void setUrl(const std::optional<QUrl> &url);
    // A stored name, placed by the loader's stored-file rule.
    void setStoredName(const QString &name);
    // A picture the caller already holds (a photo just picked).
    void setImage(const QImage &image);

    void setFit(Fit fit);
    void setCornerRadius(int radius);
    void setFixedBox(const QSize &size);

    State state() const { return m_state; }
    std::optional<QUrl> url() const { return m_url; }
    // What the box shows now (the placeholder included).
    QImage shownImage() const;

signals:
    // The load of the current address ended (loaded or the placeholder).
    void settled();

protected:
    void paintEvent(QPaintEvent *event) override;
    QSize sizeHint() const override;

private:
    void setState(State state);

    ImageLoader m_loader;
    std::optional<QUrl> m_url;
    QImage m_image;
    State m_state = State::Placeholder;
    Fit m_fit = Fit::Cover;
    int m_radius = 8;
    int m_spin = 0;
    QTimer *m_spinner = nullptr;
    LatestRequest m_latest;
};
