// The drawer row "Portal Web": opens the maker's web portal, where the
// customer manages the company's account, in the default browser.
#pragma once

#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class UrlOpener;

// A 20 x 20 progress circle with a 2-point stroke.
class ProgressCircle : public QWidget {
    Q_OBJECT
public:
    explicit ProgressCircle(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_timer = 0;
    int m_angle = 0;
};

class WebAccountPortalListTile : public QWidget {
    Q_OBJECT
public:
    WebAccountPortalListTile(std::shared_ptr<UrlOpener> opener, std::optional<QUrl> address, QWidget *parent = nullptr);

    bool isOpening() const { return m_opening; }

signals:
    // After every attempt, whatever its outcome (for those who wait on it).
    void openFinished();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void handleOpenPortal();
    void setOpening(bool opening);

    std::shared_ptr<UrlOpener> m_opener;
    std::optional<QUrl> m_address;
    bool m_opening = false;
    QLabel *m_glyph = nullptr;
    ProgressCircle *m_progress = nullptr;
};
