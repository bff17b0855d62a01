// Texts and the template rule of the POS print options, shared by the
// invoice view, its options sheet and the documents that name the template.
#pragma once

#include <QString>

// The POS header template as the invoice view holds it: 1 stays 1, any other
// stored value (2, 3, 0, ...) is 2, which shows the branch's data.
int heldTicketTemplate(int storedTemplate);

// "Plantilla 1: ..." for 1, "Plantilla 2: ..." for any other value.
QString ticketTemplateLabel(int ticketTemplate);
