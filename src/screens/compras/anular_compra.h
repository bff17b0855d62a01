// The void dialog of a purchase, shared by the list and the detail: the
// question with an optional reason, one request per confirmation (the
// dialog stays busy until the reply), a refusal told with the dialog still
// open, a success or an unknown outcome closing it.
#pragma once

#include "screens/common/document_list.h"

#include <QString>

#include <functional>
#include <memory>

class ComprasService;
class VentaAccionDialog;
class QWidget;

namespace compras {

struct AnularTexts {
    QString proveedor; // "Proveedor: …" under the title when not empty
    QString notice;
    QString success; // the message of a success
};

// Opens the dialog over `owner`. `ended` runs once the dialog closed, on a
// success or an unknown outcome, with what to tell (the owner shows it),
// while owner exists.
VentaAccionDialog *showAnularModal(QWidget *owner, std::shared_ptr<ComprasService> service, qint64 id,
    const AnularTexts &texts, std::function<void(const document_list::AnularOutcome &outcome)> ended);

} // namespace compras
