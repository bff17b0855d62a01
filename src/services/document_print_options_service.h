// What the printed sale documents show: the device's document print
// options, kept in the local preferences.
#pragma once

#include "core/preferences.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

struct DocumentPrintOptions {
    bool showCodigoBarra = true; // "doc_print_show_codigo_barra"
    bool showDescripcion = false; // "doc_print_show_descripcion"
    int posTemplate = 2; // "doc_print_pos_template" (as stored)
    bool printLogo = true; // "doc_print_pos_logo"
    bool autoPrintKitchenTicket = false; // "doc_print_auto_kitchen_ticket"
    bool mostrarPreciosConIsv = false; // "doc_print_precios_con_isv"

    bool operator==(const DocumentPrintOptions &) const = default;
};

// The optional values of a save; an absent one leaves its key untouched.
// Written with designated initializers: {.mostrarPreciosConIsv = true}
// (the braces keep -Wmissing-field-initializers quiet about the rest).
struct DocumentPrintOptionsExtra {
    std::optional<int> posTemplate {};
    std::optional<bool> printLogo {};
    std::optional<bool> autoPrintKitchenTicket {};
    std::optional<bool> mostrarPreciosConIsv {};
};

class DocumentPrintOptionsService {
public:
    explicit DocumentPrintOptionsService(std::shared_ptr<Preferences> prefs);

    QCoro::Task<DocumentPrintOptions> load() const;
    // Always writes the two flags, then each given extra value in order.
    QCoro::Task<void> save(bool showCodigoBarra, bool showDescripcion, DocumentPrintOptionsExtra extra = {});

private:
    std::shared_ptr<Preferences> m_prefs;
};
