/*
 * Keeps the whole message apart from the label's text, which fit() cuts anew whenever the message,
 * width or font changes. The room of a hidden widget is held through a flag in its size policy.
 */
#include "ui/field_error_line.h"

#include "ui/style_roles.h"

#include <QEvent>
#include <QFontMetrics>
#include <QSizePolicy>
#include <QWidget>

FieldErrorLine::FieldErrorLine(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    style_roles::apply(this, StyleRole::Danger);
    // Its height is one line whatever it says; its width never widens the
    // column it stands in.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Comes after setSizePolicy(), which would replace the policy and lose the flag.
    reserved_room::keep(this);
    hide();
}

void FieldErrorLine::setMessage(const QString &message)
{
    // A message of several lines (a backend's list) reads on one.
    m_message = message.simplified();
    fit();
    setVisible(!m_message.isEmpty());
}

QSize FieldErrorLine::sizeHint() const
{
    return { 0, fontMetrics().height() };
}

QSize FieldErrorLine::minimumSizeHint() const
{
    return sizeHint();
}

void FieldErrorLine::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fit();
}

void FieldErrorLine::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // The height hint comes from the font, so the layout must ask for it again.
        updateGeometry();
        fit();
    }
}

void FieldErrorLine::fit()
{
    // Before the first layout the width may be too small; resizeEvent() cuts again from m_message,
    // so nothing is lost.
    const QString shown = fontMetrics().elidedText(m_message, Qt::ElideRight, std::max(0, contentsRect().width()));
    if (text() != shown)
        setText(shown);
    // A tooltip only when the text was cut; a message that fits clears the old one.
    const QString tip = shown == m_message ? QString() : m_message;
    if (toolTip() != tip)
        setToolTip(tip);
    setAccessibleDescription(m_message);
}

namespace reserved_room {

void keep(QWidget *widget)
{
    if (!widget)
        return;
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

bool kept(const QWidget *widget)
{
    return widget && widget->sizePolicy().retainSizeWhenHidden();
}

} // namespace reserved_room
