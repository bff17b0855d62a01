#include "screens/registro/registration_parts.h"

#include "core/theme_notifier.h"
#include "ui/app_shared.h"
#include "ui/busy_indicator.h"
#include "ui/material_icons.h"
#include "ui/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace registration_parts {

namespace {

    bool darkBackground(const QWidget *place)
    {
        const QPalette pal = place ? place->palette() : QPalette();
        return pal.color(QPalette::Window).lightness() < 128;
    }

} // namespace

QColor primaryColor()
{
    QColor color = QColor::fromRgba(
        AppShared::current().theme ? AppShared::current().theme->primaryColor() : theme_defaults::primary);
    color.setAlpha(255);
    return color;
}

QColor errorTextColor(const QWidget *place)
{
    return darkBackground(place) ? QColor(0xEF, 0x9A, 0x9A) : QColor(0xC6, 0x28, 0x28);
}

QColor mutedTextColor(const QWidget *place)
{
    const QPalette pal = place ? place->palette() : QPalette();
    return pal.color(QPalette::PlaceholderText);
}

QWidget *centeredCard(const QString &name, QVBoxLayout **content)
{
    auto *area = new QScrollArea;
    area->setObjectName(name);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 24, 16, 24);
    column->addStretch(1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("registrationCard"));
    card->setMaximumWidth(540);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    card->setStyleSheet(QStringLiteral("QFrame#registrationCard { background: palette(base); border: 1px solid "
                                       "palette(mid); border-radius: 16px; }"));
    row->addWidget(card, 100);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(24, 24, 24, 24);
    cardColumn->setSpacing(10);
    area->setWidget(inner);
    *content = cardColumn;
    return area;
}

QLabel *stepHeader(QVBoxLayout *column, const QString &icon, const QString &title, const QString &text)
{
    QWidget *card = column->parentWidget();
    if (!icon.isEmpty()) {
        auto *glyph = new QLabel(card);
        glyph->setAlignment(Qt::AlignCenter);
        // The selection colour is the primary colour in the light theme and a
        // light tone of it in the dark one, where the primary would vanish.
        glyph->setPixmap(material_icons::themedIcon(icon, QPalette::Highlight, 48).pixmap(48, 48));
        column->addWidget(glyph);
    }
    auto *heading = new QLabel(title, card);
    heading->setFont(theme::appFont(22, QFont::Bold));
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    column->addWidget(heading);
    QLabel *intro = line(text, card);
    intro->setAlignment(Qt::AlignCenter);
    column->addWidget(intro);
    return intro;
}

QLabel *line(const QString &text, QWidget *parent, const QColor &color)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color.isValid() ? color : mutedTextColor(parent));
    label->setPalette(pal);
    return label;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(theme::appFont(13, QFont::DemiBold));
    return label;
}

QLineEdit *lineField(const QString &name, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setMinimumHeight(40);
    return field;
}

QLabel *fieldError(const QString &name, QWidget *parent)
{
    QLabel *label = line(QString(), parent, errorTextColor(parent));
    label->setObjectName(name);
    label->hide();
    return label;
}

void setFieldError(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

} // namespace registration_parts

BusyButton::BusyButton(const QString &text, const QString &icon, const QString &name, QWidget *parent)
    : QPushButton(text, parent)
    , m_icon(icon)
{
    setObjectName(name);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(44);
    setFont(theme::appFont(15, QFont::DemiBold));
    const QColor primary = registration_parts::primaryColor();
    setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px; "
                       "padding: 0 16px; }"
                       "QPushButton:disabled { background: %2; }")
            .arg(primary.name(), QColor(primary.red(), primary.green(), primary.blue(), 150).name(QColor::HexArgb)));
    if (!icon.isEmpty())
        setIcon(material_icons::icon(icon, Qt::white, 20));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 0, 0);
    m_ring = new BusyRing(QStringLiteral("busyCircle"), Qt::white, this, 20);
    m_ring->hide();
    row->addWidget(m_ring, 0, Qt::AlignLeft | Qt::AlignVCenter);
    row->addStretch(1);
}

void BusyButton::setBusy(bool busy)
{
    setEnabled(!busy);
    // The ring takes the icon's place.
    setIcon(busy || m_icon.isEmpty() ? QIcon() : material_icons::icon(m_icon, Qt::white, 20));
    m_ring->setRunning(busy);
}

bool BusyButton::isBusy() const
{
    return m_ring->isRunning();
}
