/*
 * Reduces a stored template number to one of two and gives each its label, without keeping any
 * state.
 */
#include "documents/print_options_text.h"

int heldTicketTemplate(int storedTemplate)
{
    return storedTemplate == 1 ? 1 : 2;
}

QString ticketTemplateLabel(int ticketTemplate)
{
    if (ticketTemplate == 1)
        return QStringLiteral("Plantilla 1: diseño POS elegante, solo empresa");
    return QStringLiteral("Plantilla 2: mismo diseño, empresa y sucursal");
}
