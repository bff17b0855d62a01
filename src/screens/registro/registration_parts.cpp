/*
 * Builds the widgets that the registration steps share, so that each step only puts them in order.
 * A step first makes a card and gets its column back, then adds the header, captions, fields and
 * error lines to it, with the card as their parent. Error lines are handed out as plain labels and
 * must be written through setFieldError. The button at the end keeps its icon's name so that it
 * can swap the icon for a ring and back.
 */
#include "screens/registro/registration_parts.h"

#include "ui/busy_indicator.h"
#include "ui/field_error_line.h"
#include "ui/material_icons.h"
#include "ui/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace registration_parts {

QWidget *centeredCard(const QString &name, QVBoxLayout **content)
{
    auto *area = new QScrollArea;
    area->setObjectName(name);
    // Makes the inner widget follow the size of the view; without it the stretches below would
    // have no spare room to centre the card in.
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
    style_roles::apply(card, StyleRole::Card, QStringLiteral("border-radius: 16px;"));
    // The factor of 100 against 1 on each side gives the card nearly all the width until its
    // maximum stops it. In a row 968 wide the card takes 540 and about 214 is left on each side.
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
    // The column must already be set on its card, as centeredCard does, or there is no parent to
    // find here.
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

QLabel *line(const QString &text, QWidget *parent, StyleRole role)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    // Keeps markup from being interpreted, also in a text that is set later: "<b>" is shown as
    // written.
    label->setTextFormat(Qt::PlainText);
    style_roles::apply(label, role);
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
    auto *line = new FieldErrorLine(parent);
    line->setObjectName(name);
    return line;
}

// The cast is unchecked, so the label must be one that fieldError made; any other is undefined
// behaviour. An empty text takes the message away.
void setFieldError(QLabel *label, const QString &text)
{
    static_cast<FieldErrorLine *>(label)->setMessage(text);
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
    style_roles::apply(this, StyleRole::PrimaryButton, QStringLiteral("border-radius: 10px; padding: 0 16px;"));
    // The icon and the ring in the ink of the theme's main colour.
    if (!icon.isEmpty())
        setIcon(material_icons::themedIcon(icon, QPalette::HighlightedText, 20));
    // A layout on the button itself, which puts the ring at the left edge over the button's own
    // drawing.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 0, 0);
    m_ring = new BusyRing(QStringLiteral("busyCircle"), QColor(), this, 20);
    m_ring->hide();
    row->addWidget(m_ring, 0, Qt::AlignLeft | Qt::AlignVCenter);
    row->addStretch(1);
}

// Called with true and false in pairs around a request. The colour is fetched anew each time, so a
// theme changed since the last call is followed.
void BusyButton::setBusy(bool busy)
{
    setEnabled(!busy);
    // The ring takes the icon's place.
    setIcon(busy || m_icon.isEmpty() ? QIcon() : material_icons::themedIcon(m_icon, QPalette::HighlightedText, 20));
    m_ring->setColor(style_roles::color(style_roles::Tone::OnAccent));
    m_ring->setRunning(busy);
}

bool BusyButton::isBusy() const
{
    return m_ring->isRunning();
}
