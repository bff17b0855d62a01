// The place of a screen's loaded content: a busy bar while the load runs, the
// failure's message with "Reintentar" when it failed, else the content. The
// app bar stays above it, so the way back is there in every state.
#pragma once

#include <QStackedWidget>
#include <QString>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

class LoadStateStack : public QStackedWidget {
    Q_OBJECT
public:
    enum class State { Loading, Failed, Content };

    explicit LoadStateStack(QWidget *parent = nullptr);

    // The page shown in the Content state; the stack takes it over. A second
    // call replaces (and deletes) the first content.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    // Called by "Reintentar".
    void setRetry(std::function<void()> retry);

    void showLoading();
    void showFailed(const QString &message);
    void showContent();
    State state() const { return m_state; }
    QString failureMessage() const;

    QProgressBar *spinner() const { return m_spinner; }
    QPushButton *retryButton() const { return m_retryButton; }

signals:
    void stateChanged(LoadStateStack::State state);

private:
    void setState(State state);

    QWidget *m_loadingPage;
    QWidget *m_failedPage;
    QWidget *m_content = nullptr;
    QProgressBar *m_spinner;
    QLabel *m_failureText;
    QPushButton *m_retryButton;
    std::function<void()> m_retry;
    State m_state = State::Loading;
};
