/*
 * Builds a dialog that sits at the bottom of a window and, on top of it, a list of tappable rows
 * that a coroutine can wait for. The opener fills the scrolling column first and calls rise()
 * last, since rise() ends the column with a stretch and sizes the sheet from what it holds. A
 * tapped row records its position and accepts; done() copies that position into a shared answer,
 * which choose() reads once the wait is over, when the sheet itself may already be deleted.
 */
#include "ui/bottom_sheet.h"

#include "ui/dialog_wait.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

BottomSheet::BottomSheet(QWidget *parent)
    : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto *outer = new QVBoxLayout(this);
    auto *handle = new QFrame(this);
    handle->setFixedSize(40, 4);
    style_roles::apply(handle, StyleRole::Divider);
    outer->addWidget(handle, 0, Qt::AlignHCenter);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent: setWidget() below hands it to the scroll area, which then owns it.
    m_content = new QWidget;
    m_layout = new QVBoxLayout(m_content);
    scroll->setWidget(m_content);
    outer->addWidget(scroll);
}

QLabel *BottomSheet::addHeading(const QString &text)
{
    auto *heading = new QLabel(text, m_content);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    m_layout->addWidget(heading);
    return heading;
}

QLabel *BottomSheet::addNote(const QString &text)
{
    auto *label = new QLabel(text, m_content);
    label->setWordWrap(true);
    m_layout->addWidget(label);
    return label;
}

QCheckBox *BottomSheet::addSwitch(
    const QString &label, const QString &subtitle, bool value, std::function<void(bool)> toggled)
{
    auto *box = new QCheckBox(label, m_content);
    box->setObjectName(QStringLiteral("switch:") + label);
    // Set before the connection below, so the starting value does not reach the callback.
    box->setChecked(value);
    if (toggled)
        connect(box, &QCheckBox::toggled, this, std::move(toggled));
    m_layout->addWidget(box);
    if (!subtitle.isEmpty())
        addNote(subtitle);
    return box;
}

void BottomSheet::addDivider()
{
    auto *divider = new QFrame(m_content);
    divider->setFrameShape(QFrame::HLine);
    m_layout->addWidget(divider);
}

QButtonGroup *BottomSheet::addChoices(
    const QList<Choice> &choices, int current, const QString &namePrefix, std::function<void(int)> chosen)
{
    auto *group = new QButtonGroup(this);
    for (const Choice &choice : choices) {
        auto *radio = new QRadioButton(choice.label, m_content);
        radio->setObjectName(namePrefix + QString::number(choice.value));
        radio->setChecked(current == choice.value);
        // The value serves as the button's id, which is what idClicked passes to the callback;
        // being a click signal, it stays quiet when code checks a button. -1 is no usable value:
        // QButtonGroup would make up an id of its own for it.
        group->addButton(radio, choice.value);
        m_layout->addWidget(radio);
        if (!choice.line.isEmpty())
            addNote(choice.line);
    }
    if (chosen)
        connect(group, &QButtonGroup::idClicked, this, std::move(chosen));
    return group;
}

void BottomSheet::rise(double share)
{
    // One stretch is enough however often the sheet rises. Rows added later land below it.
    if (!m_stretched) {
        m_layout->addStretch();
        m_stretched = true;
    }
    const QWidget *win = parentWidget() ? parentWidget()->window() : this;
    // A window 800 high with the default share of 0.88 allows 704; a share outside 0.1 to 1.0 is
    // pulled to the nearer end. Set before the resize, which reads this maximum.
    setMaximumHeight(static_cast<int>(win->height() * std::clamp(share, 0.1, 1.0)));
    resize(std::min(win->width(), 560), std::min(sizeHint().height(), maximumHeight()));
    show();
    // Rises from the bottom of the window, as a sheet does.
    move(win->mapToGlobal(QPoint((win->width() - width()) / 2, win->height() - height())));
}

OptionsSheet::OptionsSheet(const QString &title, const QList<Option> &options, QWidget *parent)
    : BottomSheet(parent)
{
    setObjectName(QStringLiteral("optionsSheet"));
    setWindowTitle(title);
    if (!title.isEmpty())
        addHeading(title);
    for (int i = 0; i < options.size(); ++i) {
        const Option &option = options.at(i);
        auto *row = new QPushButton(option.label, contentWidget());
        row->setObjectName(QStringLiteral("option:") + option.label);
        row->setFlat(true);
        if (option.destructive) {
            style_roles::apply(row, StyleRole::Danger, QStringLiteral("text-align: left; padding: 10px;"));
            if (!option.icon.isEmpty())
                row->setIcon(material_icons::icon(option.icon, style_roles::color(style_roles::Tone::Danger)));
        } else {
            row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 10px; }"));
            if (!option.icon.isEmpty())
                row->setIcon(material_icons::themedIcon(option.icon, QPalette::WindowText));
        }
        connect(row, &QPushButton::clicked, this, [this, i] {
            m_tapped = i;
            accept();
        });
        content()->addWidget(row);
    }
}

void OptionsSheet::done(int result)
{
    // Dismissing the sheet leaves the answer empty. The copy comes before the base call, which
    // closes the sheet and so sets off its deletion.
    if (result == QDialog::Accepted)
        *m_answer = m_tapped;
    QDialog::done(result);
}

QCoro::Task<std::optional<int>> OptionsSheet::choose(QWidget *parent, QString title, QList<Option> options)
{
    auto *sheet = new OptionsSheet(title, options, parent);
    // Keeps the answer alive on its own, as the sheet deletes itself on closing.
    const std::shared_ptr<std::optional<int>> answer = sheet->m_answer;
    // open() cannot make a visible window modal: say so before it shows.
    sheet->setWindowModality(Qt::WindowModal);
    sheet->rise();
    co_await openAndWait(sheet);
    co_return *answer;
}
