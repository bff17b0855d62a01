#include "screens/ventas/print_options_sheet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QLabel *wrappedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

PrintOptionsSheet::PrintOptionsSheet(Spec spec, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(spec.objectName);
    setWindowTitle(spec.title);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *outer = new QVBoxLayout(this);
    auto *handle = new QFrame(this);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: #BDBDBD; border-radius: 2px;"));
    outer->addWidget(handle, 0, Qt::AlignHCenter);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    auto *heading = new QLabel(spec.title, content);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    m_subtitle = wrappedLabel(spec.subtitle, content);
    m_subtitle->setObjectName(spec.subtitleName);
    layout->addWidget(m_subtitle);

    for (const Switch &item : spec.switches) {
        auto *box = new QCheckBox(item.label, content);
        box->setObjectName(QStringLiteral("switch:") + item.label);
        box->setChecked(item.value);
        connect(box, &QCheckBox::toggled, this, item.toggled);
        layout->addWidget(box);
        if (!item.subtitle.isEmpty())
            layout->addWidget(wrappedLabel(item.subtitle, content));
    }

    if (!spec.templates.isEmpty()) {
        auto *divider = new QFrame(content);
        divider->setFrameShape(QFrame::HLine);
        layout->addWidget(divider);
        auto *templateHeading = new QLabel(spec.templateHeading, content);
        templateHeading->setFont(bold);
        layout->addWidget(templateHeading);
        layout->addWidget(wrappedLabel(spec.templateNote, content));
        auto *group = new QButtonGroup(this);
        for (const TemplateChoice &choice : spec.templates) {
            auto *radio = new QRadioButton(choice.label, content);
            radio->setObjectName(QStringLiteral("template:") + QString::number(choice.value));
            radio->setChecked(spec.currentTemplate == choice.value);
            group->addButton(radio, choice.value);
            layout->addWidget(radio);
            layout->addWidget(wrappedLabel(choice.line, content));
        }
        if (spec.templateChosen)
            connect(group, &QButtonGroup::idClicked, this, spec.templateChosen);
    }
    layout->addStretch();
}

void PrintOptionsSheet::setSubtitle(const QString &text)
{
    m_subtitle->setText(text);
}

void PrintOptionsSheet::rise()
{
    const QWidget *win = parentWidget() ? parentWidget()->window() : this;
    setMaximumHeight(static_cast<int>(win->height() * 0.88));
    resize(std::min(win->width(), 560), std::min(sizeHint().height(), maximumHeight()));
    show();
    // Rises from the bottom of the window, as a sheet does.
    move(win->mapToGlobal(QPoint((win->width() - width()) / 2, win->height() - height())));
}
