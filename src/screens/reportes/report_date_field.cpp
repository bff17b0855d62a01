/*
 * Builds a push button whose face is a layout of child labels instead of the button's own text:
 * the caption above the day on the left, the icon on the right. The caption is fixed at
 * construction; setValue later changes the day and the tooltip together.
 */
#include "screens/reportes/report_date_field.h"

#include "ui/material_icons.h"
#include "ui/style_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ReportDateField::ReportDateField(const QString &label, QWidget *parent)
    : QPushButton(parent)
{
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    style_roles::apply(this, StyleRole::Outline, QStringLiteral("border-radius: 8px; text-align: left; padding: 0;"));
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    m_label = new QLabel(label, this);
    m_label->setObjectName(QStringLiteral("dateFieldLabel"));
    style_roles::apply(m_label, StyleRole::Caption);
    m_value = new QLabel(this);
    m_value->setObjectName(QStringLiteral("dateFieldValue"));
    // The labels and the icon lie over the button. Transparent to the mouse, they leave presses
    // and hovering to it as though they were not there.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_value->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(m_label);
    texts->addWidget(m_value);
    auto *icon = new QLabel(this);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setPixmap(material_icons::themedIcon(QStringLiteral("date_range"), QPalette::WindowText, 20).pixmap(20, 20));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 4, 10, 4);
    layout->addLayout(texts, 1);
    layout->addWidget(icon);
}

void ReportDateField::setValue(const QString &shownDate)
{
    m_value->setText(shownDate);
    setToolTip(m_label->text() + QStringLiteral(": ") + shownDate);
}

QString ReportDateField::label() const
{
    return m_label->text();
}

QString ReportDateField::value() const
{
    return m_value->text();
}

QSize ReportDateField::sizeHint() const
{
    // QPushButton would measure its own text, which is empty here, so the layout is asked instead
    // and raised to the floor: a layout hint of 120 by 50 gives 140 by 50.
    return layout() ? layout()->sizeHint().expandedTo(QSize(140, 44)) : QSize(140, 44);
}

QSize ReportDateField::minimumSizeHint() const
{
    // The width may shrink to 110 however long the texts are, so they are cut short before they
    // hold the window wide; the height still follows the layout.
    return QSize(110, layout() ? layout()->minimumSize().height() : 44);
}
