/*
 * Shows one of three pages, loading, failure with a retry button, or the screen's content, and
 * announces changes between these states. Each show method switches the page before setState
 * emits, so listeners already find the new page current. The content may be set before or after
 * showContent.
 */
#include "ui/frames/load_state_stack.h"

#include "ui/busy_indicator.h"
#include "ui/frames/form_view.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

LoadStateStack::LoadStateStack(QWidget *parent)
    : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("loadStateStack"));
    m_loadingPage = busy_indicator::page(QStringLiteral("loadingSpinner"), 160, this);
    // Found by the object name given to the page above, so the two names must stay equal.
    m_spinner = m_loadingPage->findChild<QProgressBar *>(QStringLiteral("loadingSpinner"));

    m_failedPage = new QWidget(this);
    auto *layout = new QVBoxLayout(m_failedPage);
    layout->addStretch();
    m_failureText = new QLabel(m_failedPage);
    m_failureText->setObjectName(QStringLiteral("failureText"));
    m_failureText->setAlignment(Qt::AlignCenter);
    m_failureText->setWordWrap(true);
    layout->addWidget(m_failureText);
    m_retryButton = new QPushButton(QStringLiteral("Reintentar"), m_failedPage);
    m_retryButton->setObjectName(QStringLiteral("retryButton"));
    connect(m_retryButton, &QPushButton::clicked, this, [this] {
        // A copy: the retry may replace the function or close the screen.
        const auto retry = m_retry;
        if (retry)
            retry();
    });
    layout->addWidget(m_retryButton, 0, Qt::AlignHCenter);
    layout->addStretch();

    addWidget(m_loadingPage);
    addWidget(m_failedPage);
    setCurrentWidget(m_loadingPage);
}

// The stack owns its content: the previous widget is deleted here, so pointers to it end with this
// call. Null leaves the stack without content.
void LoadStateStack::setContent(QWidget *content)
{
    if (content == m_content)
        return;
    if (m_content) {
        removeWidget(m_content);
        delete m_content;
    }
    m_content = content;
    if (m_content) {
        addWidget(m_content);
        // showContent may have come first, with nothing to show; the new widget then appears at
        // once. In the other states it waits behind the current page.
        if (m_state == State::Content)
            setCurrentWidget(m_content);
    }
}

void LoadStateStack::setRetry(std::function<void()> retry)
{
    m_retry = std::move(retry);
}

void LoadStateStack::showLoading()
{
    setCurrentWidget(m_loadingPage);
    setState(State::Loading);
}

void LoadStateStack::showFailed(const QString &message)
{
    m_failureText->setText(message);
    setCurrentWidget(m_failedPage);
    setState(State::Failed);
}

void LoadStateStack::showContent()
{
    if (m_content)
        setCurrentWidget(m_content);
    // The state changes even without content, which is what setContent relies on.
    setState(State::Content);
    // A form shown once its record or choices are read opens on its first
    // field, unless the focus was put on a control meanwhile.
    QWidget *focus = QApplication::focusWidget();
    // Focus is read after the signal, so a control focused by a listener keeps it. Focus on a
    // widget that contains this stack counts as none chosen.
    if (m_content && (!focus || focus->isAncestorOf(this))) {
        if (FormView *form = FormView::soleIn(m_content))
            form->focusFirstField();
    }
}

QString LoadStateStack::failureMessage() const
{
    // The label keeps its last text after a retry, so the state decides whether it still applies.
    return m_state == State::Failed ? m_failureText->text() : QString();
}

void LoadStateStack::setState(State state)
{
    // A repeated state is not announced: a second failure in a row changes the text without a
    // signal.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}
