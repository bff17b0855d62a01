/*
 * Maps the print options to six keys of the local preferences and back. load starts from the
 * defaults of DocumentPrintOptions and overlays what is stored, while save writes its two flags
 * and the extras it was given. Neither waits for anything, and both dereference the shared
 * Preferences, which must not be null.
 */
#include "services/document_print_options_service.h"

namespace {
// These texts are the stored format: after a rename, the value kept under the old key is no longer
// read and the option returns to its default.
const QString kShowCodigoBarra = QStringLiteral("doc_print_show_codigo_barra");
const QString kShowDescripcion = QStringLiteral("doc_print_show_descripcion");
const QString kPosTemplate = QStringLiteral("doc_print_pos_template");
const QString kPrintLogo = QStringLiteral("doc_print_pos_logo");
const QString kAutoKitchen = QStringLiteral("doc_print_auto_kitchen_ticket");
const QString kPreciosConIsv = QStringLiteral("doc_print_precios_con_isv");
} // namespace

DocumentPrintOptionsService::DocumentPrintOptionsService(std::shared_ptr<Preferences> prefs)
    : m_prefs(std::move(prefs))
{
}

QCoro::Task<DocumentPrintOptions> DocumentPrintOptionsService::load() const
{
    const Preferences &prefs = *m_prefs;
    DocumentPrintOptions o;
    // The fallback is the field's own default: with nothing stored for kShowDescripcion,
    // showDescripcion stays false.
    o.showCodigoBarra = prefs.getBool(kShowCodigoBarra).value_or(o.showCodigoBarra);
    o.showDescripcion = prefs.getBool(kShowDescripcion).value_or(o.showDescripcion);
    // The template is handed on as stored; each reader decides what a value
    // other than 1 or 2 means.
    o.posTemplate = prefs.getIntOr(kPosTemplate, o.posTemplate);
    o.printLogo = prefs.getBool(kPrintLogo).value_or(o.printLogo);
    o.autoPrintKitchenTicket = prefs.getBool(kAutoKitchen).value_or(o.autoPrintKitchenTicket);
    o.mostrarPreciosConIsv = prefs.getBool(kPreciosConIsv).value_or(o.mostrarPreciosConIsv);
    co_return o;
}

QCoro::Task<void> DocumentPrintOptionsService::save(
    bool showCodigoBarra, bool showDescripcion, DocumentPrintOptionsExtra extra)
{
    m_prefs->setBool(kShowCodigoBarra, showCodigoBarra);
    m_prefs->setBool(kShowDescripcion, showDescripcion);
    // A screen that does not offer an option leaves its stored value alone.
    if (extra.posTemplate)
        m_prefs->setInt(kPosTemplate, *extra.posTemplate);
    if (extra.printLogo)
        m_prefs->setBool(kPrintLogo, *extra.printLogo);
    if (extra.autoPrintKitchenTicket)
        m_prefs->setBool(kAutoKitchen, *extra.autoPrintKitchenTicket);
    if (extra.mostrarPreciosConIsv)
        m_prefs->setBool(kPreciosConIsv, *extra.mostrarPreciosConIsv);
    // Nothing is awaited here, so this statement is what makes the body a coroutine.
    co_return;
}
