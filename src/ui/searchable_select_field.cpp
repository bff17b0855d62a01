/*
 * Draws the outlined box with its label, text and error line, and turns a click or key into a run
 * of the list dialog. The typed subclass pushes in the texts and the display text, and supplies
 * the entries and the function that takes the answered position. The full text stays in m_display,
 * apart from the cut one on the label, so it can be cut afresh at each new width.
 */
#include "ui/searchable_select_field.h"

#include "core/guarded_launch.h"
#include "ui/field_error_line.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

SearchableSelectFieldBase::SearchableSelectFieldBase(QWidget *parent)
    : QWidget(parent)
{
    // A plain QWidget takes no focus, and without it keyPressEvent() would get no keys.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);

    m_box = new QFrame(this);
    m_box->setObjectName(QStringLiteral("selectBox"));
    style_roles::apply(m_box, StyleRole::Outline);
    auto *row = new QHBoxLayout(m_box);
    row->setContentsMargins(12, 6, 8, 6);
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    m_floatingLabel = new QLabel(m_box);
    m_floatingLabel->setObjectName(QStringLiteral("selectLabel"));
    QFont small = m_floatingLabel->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_floatingLabel->setFont(small);
    m_floatingLabel->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_floatingLabel);
    m_text = new QLabel(m_box);
    m_text->setObjectName(QStringLiteral("selectText"));
    m_text->setTextFormat(Qt::PlainText);
    // The text's own length must not set the field's width; the label takes what the layout gives
    // and the text is cut to fit.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_text);
    row->addLayout(column, 1);
    auto *icon = new QLabel(m_box);
    icon->setPixmap(
        material_icons::icon(QStringLiteral("search"), palette().color(QPalette::PlaceholderText), 20).pixmap(20, 20));
    row->addWidget(icon);
    outer->addWidget(m_box);

    m_errorLine = new FieldErrorLine(this);
    m_errorLine->setObjectName(QStringLiteral("selectError"));
    outer->addWidget(m_errorLine);
}

void SearchableSelectFieldBase::setTexts(const Texts &texts)
{
    m_texts = texts;
    m_label = texts.label;
    m_floatingLabel->setText(texts.label);
    m_floatingLabel->setVisible(!texts.label.isEmpty());
    // Shows the new hint if the box has no display text.
    setDisplayText(m_display);
}

void SearchableSelectFieldBase::setDisplayText(const QString &text)
{
    m_display = text;
    if (text.isEmpty()) {
        m_text->setText(m_texts.hint);
        m_text->setForegroundRole(QPalette::PlaceholderText);
        m_text->setToolTip(QString());
    } else {
        // One line, cut with an ellipsis; the whole text in the tooltip.
        const int width = std::max(m_text->width(), 40);
        m_text->setText(m_text->fontMetrics().elidedText(text, Qt::ElideRight, width));
        m_text->setForegroundRole(QPalette::Text);
        m_text->setToolTip(text);
    }
}

void SearchableSelectFieldBase::setErrorText(const QString &text)
{
    m_error = text;
    m_errorLine->setMessage(text);
    style_roles::apply(m_box, text.isEmpty() ? StyleRole::Outline : StyleRole::DangerOutline);
}

void SearchableSelectFieldBase::openPicker()
{
    // A second click while the dialog is up opens no second one.
    if (m_pickerOpen)
        return;
    m_pickerOpen = true;
    SearchableListDialog::Spec spec { m_texts.label, pickerItems(), m_texts.searchHint, m_texts.emptyText };
    // takeOption() runs now, right after pickerItems(), so the positions the dialog answers refer
    // to the same options it lists.
    launchGuarded(this, SearchableListDialog::choose(this, std::move(spec)),
        [this, take = takeOption()](Outcome<std::optional<int>> outcome) {
            // Cleared first and on every outcome, so the field can open again after a cancel or a
            // failure.
            m_pickerOpen = false;
            // Tests the optional and not the number, so position 0 counts as a choice.
            if (outcome.ok() && outcome.get())
                take(*outcome.get());
        });
}

void SearchableSelectFieldBase::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    setDisplayText(m_display);
}

void SearchableSelectFieldBase::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the field and released outside opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        openPicker();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void SearchableSelectFieldBase::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // These keys skip the base class, which would pass them on to the parent widget.
        openPicker();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
