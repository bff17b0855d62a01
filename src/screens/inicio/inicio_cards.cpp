#include "screens/inicio/inicio_cards.h"

#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/theme.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

QString tint(const QColor &accent, int alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(accent.red()).arg(accent.green()).arg(accent.blue()).arg(alpha);
}

// A text of a card in the page's main ink, or its secondary one.
QLabel *label(const QString &text, const QFont &font, bool secondary, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setFont(font);
    const QString plain = QStringLiteral("background: transparent; border: none;");
    if (secondary)
        style_roles::apply(l, StyleRole::Muted, plain);
    else
        l->setStyleSheet(plain);
    return l;
}

QLabel *badge(const QString &text, const QFont &font, const QColor &accent, int size, QWidget *parent)
{
    auto *b = new QLabel(text, parent);
    b->setFont(font);
    b->setAlignment(Qt::AlignCenter);
    b->setFixedSize(size, size);
    b->setStyleSheet(
        QStringLiteral("background: %1; color: white; border-radius: 8px; border: none;").arg(accent.name()));
    return b;
}

} // namespace

QString elideLines(const QString &text, const QFont &font, int width, int lines)
{
    if (width <= 0 || lines <= 0)
        return text;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList out;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (int(out.size()) == lines - 1) {
            const QString rest = text.mid(line.textStart());
            out.append(QFontMetrics(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        out.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return out.join(QLatin1Char('\n'));
}

InicioQuickActionCard::InicioQuickActionCard(InicioQuickActionSpec spec, QWidget *parent)
    : QFrame(parent)
    , m_spec(std::move(spec))
{
    setObjectName(QStringLiteral("quickAction"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(m_spec.title);
    setStyleSheet(QStringLiteral("#quickAction { background: %1; border: 1px solid %2; border-radius: 18px; }"
                                 "#quickAction:hover { background: %3; }")
                      .arg(tint(m_spec.accent, 20), tint(m_spec.accent, 70), tint(m_spec.accent, 40)));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    auto *icon = new QLabel(this);
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(material_icons::icon(m_spec.icon, Qt::white, 24).pixmap(24, 24));
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px; border: none;").arg(m_spec.accent.name()));
    layout->addWidget(icon);
    layout->addWidget(label(m_spec.title, theme::appFont(16, QFont::ExtraBold), false, this));
    auto *subtitle = label(m_spec.subtitle, theme::appFont(13), false, this);
    subtitle->setWordWrap(true);
    layout->addWidget(subtitle);
    layout->addStretch(1);
}

void InicioQuickActionCard::trigger()
{
    if (m_spec.action)
        m_spec.action();
}

void InicioQuickActionCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        trigger();
    QFrame::mouseReleaseEvent(event);
}

void InicioQuickActionCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        return trigger();
    QFrame::keyPressEvent(event);
}

InicioMetricCard::InicioMetricCard(const QString &title, const QString &value, const QString &caption,
    const QColor &accent, bool compact, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("metricCard"));
    // The card of the theme, edged in the figure's own colour; a dark theme
    // takes a light tone of it, as the colour itself may vanish on the page.
    const QColor edge = style_roles::isDark(QApplication::palette()) ? theme::mix(accent, Qt::white, 0.45) : accent;
    style_roles::apply(
        this, StyleRole::Card, QStringLiteral("border: 1px solid %1; border-radius: 16px;").arg(tint(edge, 90)));
    if (!compact) {
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(18);
        shadow->setOffset(0, 4);
        shadow->setColor(QColor(0, 0, 0, 28));
        setGraphicsEffect(shadow);
    }
    auto *layout = new QVBoxLayout(this);
    const int pad = compact ? 12 : 16;
    layout->setContentsMargins(pad, pad, pad, pad);
    layout->setSpacing(compact ? 4 : 6);
    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    auto *dot = new QLabel(this);
    dot->setFixedSize(8, 8);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px; border: none;").arg(edge.name()));
    head->addWidget(dot);
    head->addWidget(label(title, theme::appFont(13, QFont::Bold), true, this), 1);
    layout->addLayout(head);
    const QFont valueFont = theme::appFont(compact ? 15 : 18, QFont::ExtraBold);
    // Two lines at most: the card is at least this wide in every arrangement.
    m_value = label(elideLines(value, valueFont, compact ? 220 : 180, 2), valueFont, false, this);
    m_value->setObjectName(QStringLiteral("metricValue"));
    m_value->setToolTip(value);
    layout->addWidget(m_value);
    auto *captionLabel = label(caption, theme::appFont(12), true, this);
    captionLabel->setWordWrap(true);
    layout->addWidget(captionLabel);
}

InicioRankingTile::InicioRankingTile(int position, const QString &title, const QString &detail, const QString &amount,
    const QColor &accent, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("rankingTile"));
    setStyleSheet(QStringLiteral("#rankingTile { background: %1; border: 1px solid %2; border-radius: 14px; }")
                      .arg(tint(accent, 16), tint(accent, 60)));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 12, 8);
    row->setSpacing(10);
    row->addWidget(badge(QString::number(position), theme::appFont(14, QFont::Bold), accent, 34, this));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = label(title, theme::appFont(14, QFont::Bold), false, this);
    name->setObjectName(QStringLiteral("rankingName"));
    name->setMinimumWidth(40);
    name->setToolTip(title);
    name->setText(QFontMetrics(name->font()).elidedText(title, Qt::ElideRight, 200));
    texts->addWidget(name);
    texts->addWidget(label(detail, theme::appFont(12), false, this));
    row->addLayout(texts, 1);
    auto *amountLabel = label(amount, theme::appFont(14, QFont::ExtraBold), false, this);
    amountLabel->setObjectName(QStringLiteral("rankingAmount"));
    row->addWidget(amountLabel);
}
