/*
 * Builds the whole sheet once, in the constructor, from the Spec it is handed; after that only the
 * subtitle changes, through the label kept from the build.
 */
#include "screens/ventas/print_options_sheet.h"

#include <QLabel>

PrintOptionsSheet::PrintOptionsSheet(Spec spec, QWidget *parent)
    : BottomSheet(parent)
{
    setObjectName(spec.objectName);
    setWindowTitle(spec.title);
    addHeading(spec.title);
    m_subtitle = addNote(spec.subtitle);
    m_subtitle->setObjectName(spec.subtitleName);

    // The sheet has its own copy of the spec, so each callback can be moved out of it.
    for (Switch &item : spec.switches)
        addSwitch(item.label, item.subtitle, item.value, std::move(item.toggled));

    if (!spec.templates.isEmpty()) {
        addDivider();
        addHeading(spec.templateHeading);
        addNote(spec.templateNote);
        QList<Choice> choices;
        for (const TemplateChoice &choice : spec.templates)
            choices.append({ choice.value, choice.label, choice.line });
        addChoices(choices, spec.currentTemplate, QStringLiteral("template:"), spec.templateChosen);
    }
}

void PrintOptionsSheet::setSubtitle(const QString &text)
{
    m_subtitle->setText(text);
}
