/*
 * Builds the dashboard's cards out of two self-painted shapes: a bordered box that the three cards
 * derive from, and a filled label used for icon tiles, dots and rank badges. Each card derives its
 * fill and edge from an accent colour by changing the alpha, and sets text colours through the
 * palette. Layout, fonts and shortened texts are settled in the constructors; afterwards only
 * painting and, for the quick action, mouse and key input remain.
 */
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
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Replaces the accent's alpha, on a scale of 0 to 255, so what lies behind shows through. An alpha
// of 20 covers about 8 percent.
QColor tint(const QColor &accent, int alpha)
{
    QColor c = accent;
    c.setAlpha(alpha);
    return c;
}

// A figure's own colour as an edge on the theme's card: a dark theme takes a
// light tone of it, as the colour itself may vanish on the page.
QColor edgeOf(const QColor &accent)
{
    return style_roles::isDark(QApplication::palette()) ? theme::mix(accent, Qt::white, 0.45) : accent;
}

// A text of a card in the page's main ink, or its secondary one.
QLabel *label(const QString &text, const QFont &font, bool secondary, QWidget *parent)
{
    // The main ink is passed as an invalid colour, which inicioLabel takes as leaving the palette
    // alone. Such text follows the inherited palette, while muted text keeps the colour read when
    // it was built.
    return inicioLabel(text, font, secondary ? style_roles::color(style_roles::Tone::Muted) : QColor(), parent);
}

QLabel *badge(const QString &text, const QFont &font, const QColor &accent, int size, QWidget *parent)
{
    auto *b = new InicioPill(accent, 8, parent);
    b->setText(text);
    b->setFont(font);
    setTextColor(b, style_roles::onColor(accent));
    b->setAlignment(Qt::AlignCenter);
    b->setFixedSize(size, size);
    return b;
}

} // namespace

InicioBox::InicioBox(const QColor &fill, const QColor &border, int radius, QWidget *parent)
    : QFrame(parent)
    , m_fill(fill)
    , m_border(border)
    , m_radius(radius)
{
    // The border's pixel is outside the contents, as a style sheet's border is.
    setContentsMargins(1, 1, 1, 1);
}

// An invalid colour switches the hover effect off. The attribute is needed because it makes Qt
// repaint the box when the pointer enters or leaves; without it the test in paintEvent would not
// be run at those moments.
void InicioBox::setHoverFill(const QColor &fill)
{
    m_hoverFill = fill;
    setAttribute(Qt::WA_Hover, fill.isValid());
}

void InicioBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_border, 1));
    // The theme colour is looked up at each paint and not stored, so a box without a fill picks up
    // a palette change on its next repaint.
    const QColor fill = m_fill.isValid() ? m_fill : style_roles::color(style_roles::Tone::CardBackground, palette());
    p.setBrush(m_hoverFill.isValid() && underMouse() ? m_hoverFill : fill);
    // A one-pixel pen is centred on its path, so the path is moved in by half a pixel. On a box
    // 100 pixels wide it runs from 0.5 to 99.5 and covers the outermost pixels whole; on the bare
    // edge, half the line would be clipped.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
}

InicioPill::InicioPill(const QColor &fill, int radius, QWidget *parent)
    : QLabel(parent)
    , m_fill(fill)
    , m_radius(radius)
{
}

void InicioPill::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before QLabel draws the text or picture, since two
        // painters may not be active on one widget at once. The patch must come first to lie
        // beneath them.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_fill);
        // The radius is capped at half the shorter side. An 8 by 8 dot with radius 4 comes out as
        // a circle, while a 44 pixel tile with radius 12 keeps its 12.
        const qreal radius = std::min<qreal>(m_radius, std::min(width(), height()) / 2.0);
        p.drawRoundedRect(QRectF(rect()), radius, radius);
    }
    QLabel::paintEvent(event);
}

QLabel *inicioLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setFont(font);
    if (color.isValid())
        setTextColor(l, color);
    return l;
}

void fillWithWindow(QWidget *widget)
{
    // The role only names the colour; a child widget does not paint it until automatic filling is
    // switched on.
    widget->setBackgroundRole(QPalette::Window);
    widget->setAutoFillBackground(true);
}

void setTextColor(QWidget *widget, const QColor &color)
{
    // Works on a copy of the widget's palette, so the other roles are kept. All three groups get
    // the colour, which means the text does not turn grey when the widget is disabled.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, color);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, color);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, color);
    widget->setPalette(palette);
}

QString elideLines(const QString &text, const QFont &font, int width, int lines)
{
    // With no width or no lines to fit into, the text is returned uncut.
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
        // The last permitted line takes all the remaining text, not just what the layout put
        // there, so that elidedText can see whether something is left over. With two lines, the
        // first is copied as wrapped and the second is everything after it, shortened if too wide.
        // A text that fits in fewer lines leaves the loop earlier, when no further line can be
        // created.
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

// The base class is initialised before m_spec, so the accent is read from spec before it is moved
// away. The body must use m_spec from then on.
InicioQuickActionCard::InicioQuickActionCard(InicioQuickActionSpec spec, QWidget *parent)
    : InicioBox(tint(spec.accent, 20), tint(spec.accent, 70), 18, parent)
    , m_spec(std::move(spec))
{
    setObjectName(QStringLiteral("quickAction"));
    setHoverFill(tint(m_spec.accent, 40));
    setCursor(Qt::PointingHandCursor);
    // Strong focus lets the card be reached with Tab as well as by clicking, without which
    // keyPressEvent would get no keys.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(m_spec.title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    auto *icon = new InicioPill(m_spec.accent, 12, this);
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(material_icons::icon(m_spec.icon, style_roles::onColor(m_spec.accent), 24).pixmap(24, 24));
    layout->addWidget(icon);
    layout->addWidget(label(m_spec.title, theme::appFont(16, QFont::ExtraBold), false, this));
    auto *subtitle = label(m_spec.subtitle, theme::appFont(13), false, this);
    subtitle->setWordWrap(true);
    layout->addWidget(subtitle);
    layout->addStretch(1);
}

void InicioQuickActionCard::trigger()
{
    // A spec without an action is allowed; calling an empty std::function would throw.
    if (m_spec.action)
        m_spec.action();
}

void InicioQuickActionCard::mouseReleaseEvent(QMouseEvent *event)
{
    // The action runs on release and only inside the card, so pressing and then dragging off it
    // cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        trigger();
    InicioBox::mouseReleaseEvent(event);
}

void InicioQuickActionCard::keyPressEvent(QKeyEvent *event)
{
    // These keys end here, while others go on to the base class and from there to the parent.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        return trigger();
    InicioBox::keyPressEvent(event);
}

InicioMetricCard::InicioMetricCard(const QString &title, const QString &value, const QString &caption,
    const QColor &accent, bool compact, QWidget *parent)
    : InicioBox(QColor(), tint(edgeOf(accent), 90), 16, parent)
{
    setObjectName(QStringLiteral("metricCard"));
    // Only the full-size card has a shadow. The effect is owned by the widget once set.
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
    auto *dot = new InicioPill(edgeOf(accent), 4, this);
    dot->setFixedSize(8, 8);
    head->addWidget(dot);
    head->addWidget(label(title, theme::appFont(13, QFont::Bold), true, this), 1);
    layout->addLayout(head);
    // One font serves both the measuring and the label; with different ones the cut would not
    // match the drawn width.
    const QFont valueFont = theme::appFont(compact ? 15 : 18, QFont::ExtraBold);
    // Two lines at most: the card is at least this wide in every arrangement.
    m_value = label(elideLines(value, valueFont, compact ? 220 : 180, 2), valueFont, false, this);
    m_value->setObjectName(QStringLiteral("metricValue"));
    // The label has no word wrap and shows just the breaks elideLines put in, so the tooltip is
    // where a shortened value can be read in full.
    m_value->setToolTip(value);
    layout->addWidget(m_value);
    auto *captionLabel = label(caption, theme::appFont(12), true, this);
    captionLabel->setWordWrap(true);
    layout->addWidget(captionLabel);
}

InicioRankingTile::InicioRankingTile(int position, const QString &title, const QString &detail, const QString &amount,
    const QColor &accent, QWidget *parent)
    : InicioBox(tint(accent, 16), tint(accent, 60), 14, parent)
{
    setObjectName(QStringLiteral("rankingTile"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 12, 8);
    row->setSpacing(10);
    row->addWidget(badge(QString::number(position), theme::appFont(14, QFont::Bold), accent, 34, this));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = label(title, theme::appFont(14, QFont::Bold), false, this);
    name->setObjectName(QStringLiteral("rankingName"));
    // An explicit minimum replaces the one QLabel derives from its text, so a narrow row can
    // squeeze the name below its full width.
    name->setMinimumWidth(40);
    name->setToolTip(title);
    // The name is cut at a fixed 200 pixels, whatever the tile's width, and the tooltip keeps the
    // whole title.
    name->setText(QFontMetrics(name->font()).elidedText(title, Qt::ElideRight, 200));
    texts->addWidget(name);
    texts->addWidget(label(detail, theme::appFont(12), false, this));
    // The texts take the spare width, which pushes the amount to the right edge.
    row->addLayout(texts, 1);
    auto *amountLabel = label(amount, theme::appFont(14, QFont::ExtraBold), false, this);
    amountLabel->setObjectName(QStringLiteral("rankingAmount"));
    row->addWidget(amountLabel);
}
