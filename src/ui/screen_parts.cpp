#include "ui/screen_parts.h"

#include "ui/material_icons.h"
#include "ui/theme.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace screen_parts {

QToolButton *appBarButton(
    const QString &icon, const QString &tooltip, const QString &name, QWidget *parent, const QColor &color)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    button->setIcon(material_icons::icon(icon, color.isValid() ? color : theme::appBarForeground(), 24));
    return button;
}

QWidget *loadingPage(const QString &spinnerName, int width, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *spinner = new QProgressBar(page);
    spinner->setObjectName(spinnerName);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(width);
    auto *layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    layout->addStretch();
    return page;
}

QWidget *retryPage(QWidget *titleBar, const QString &message, std::function<void()> retry)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(titleBar);
    layout->addStretch();
    auto *text = new QLabel(message, page);
    text->setObjectName(QStringLiteral("failureText"));
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    auto *button = new QPushButton(QStringLiteral("Reintentar"), page);
    button->setObjectName(QStringLiteral("retryButton"));
    QObject::connect(button, &QPushButton::clicked, page, std::move(retry));
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
}

} // namespace screen_parts
