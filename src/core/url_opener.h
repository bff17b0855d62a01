// Opening an address in an outside application (the default web browser).
// The program uses the desktop's own handler (DesktopUrlOpener in the
// interface layer); tests use RecordingUrlOpener, which records each address
// and can hold its answer back until the test releases it.
#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

#include <QCoro/QCoroTask>

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // True when the platform accepted the request, false when it refused it;
    // raises when the platform failed.
    virtual QCoro::Task<bool> open(const QUrl &url) = 0;
};

class RecordingUrlOpener : public QObject, public UrlOpener {
    Q_OBJECT
public:
    QCoro::Task<bool> open(const QUrl &url) override;

    QList<QUrl> opened() const { return m_opened; }
    // What open() answers; with holding set it waits for release() first.
    void setAnswer(bool accepted) { m_answer = accepted; }
    void setFailure(bool fails) { m_fails = fails; }
    void setHolding(bool holding) { m_holding = holding; }
    bool isHolding() const { return m_holding; }
    void release();

signals:
    void released();

private:
    QList<QUrl> m_opened;
    bool m_answer = true;
    bool m_fails = false;
    bool m_holding = false;
};
