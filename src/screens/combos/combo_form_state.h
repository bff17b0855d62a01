// What the combo create and edit form holds and decides, without widgets:
// the sellable products (by name), the stored combo read for editing, the
// lines, the discount and the validity window, each field's check, the
// checks of a save in their order with their messages, and the combo JSON
// that is sent.
#pragma once

#include "data/json.h"
#include "screens/combos/combo_pricing.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace combos {

// A flag: a boolean stays; the trimmed, lower-cased text "1" or "true" is
// on, "0" or "false" off; anything else, an absent value too, the fallback.
bool toBool(const Json &value, bool fallback);
// An ISO-8601 date-time ("T" or a blank between date and time, with or
// without a zone) in local time; none for a blank or unreadable text.
std::optional<QDateTime> parseDate(const Json &value);
// "01/03/2025 14:30".
QString formatDateTime(const QDateTime &moment);
// The local wall-clock time as the backend stores it: "2025-03-01T14:30:00.000".
QString localIsoText(const QDateTime &moment);
// The option text of a product: "Café | L 25", or its name alone without a price.
QString productLabel(const Json &product);

class ComboFormState {
public:
    QString name;
    QString description;
    bool active = true;

    const combo_pricing::Inputs &pricing() const { return m_inputs; }
    const Json &products() const { return m_inputs.products; }
    const QList<combo_pricing::ItemInput> &items() const { return m_inputs.items; }
    const QString &discountType() const { return m_inputs.discountType; }
    const QString &discountText() const { return m_inputs.discountText; }
    bool limitedTime() const { return m_limited; }
    const std::optional<QDateTime> &start() const { return m_start; }
    const std::optional<QDateTime> &end() const { return m_end; }

    // The "productos" of the sellable products' reply, by name in plain
    // character order. An entry that is no object raises DataError and
    // leaves the list as it was.
    void setProducts(const Json &reply);
    // The fields of a stored combo and its items as lines; a record without
    // items gives two empty lines. An item that is no object raises
    // DataError, the fields read before it kept and no lines installed.
    void applyStored(const Json &combo);
    // The two empty lines of a new combo.
    void startNew();

    void setDiscountType(const QString &type) { m_inputs.discountType = type; }
    void setDiscountText(const QString &text) { m_inputs.discountText = text; }
    void setProduct(int line, std::optional<qint64> id);
    void setQuantity(int line, const QString &text);
    void setPrice(int line, const QString &text);
    void addItem();
    // False (nothing removed) while two lines or fewer are left.
    bool removeItem(int line);
    static inline const QString minItemsMessage = QStringLiteral("El combo debe tener al menos 2 productos");

    // Off clears the start and the end as well.
    void setLimitedTime(bool on);
    // A new start; an end before it moves to an hour after it.
    void setStart(const QDateTime &moment);
    void setEnd(const QDateTime &moment) { m_end = moment; }
    // Where the start's or the end's picker opens: the value itself, for the
    // end the start when it has none, else `now`.
    QDateTime pickerStart(bool forEnd, const QDateTime &now) const;

    // The product options: the products whose "id" reads, in list order.
    struct Option {
        qint64 id;
        QString label;
        QString extra;
    };
    QList<Option> productOptions() const;

    combo_pricing::Preview preview() const { return combo_pricing::buildPricingPreview(m_inputs); }

    // The fields' checks, each the message under its field or empty.
    QString nameError() const;
    QString discountError() const;
    QString productError(int line) const;
    QString quantityError(int line) const;
    QString priceError(int line) const;
    bool fieldsPass() const;

    // The save's own checks once the fields passed, in their order: the
    // first failing one's message, or empty.
    QString saveCheck() const;
    // The combo JSON in the backend's key order.
    Json toJson() const;

private:
    void ensureProductPresent(std::optional<qint64> id, const Json &product);
    void sortProducts();

    combo_pricing::Inputs m_inputs;
    bool m_limited = false;
    std::optional<QDateTime> m_start;
    std::optional<QDateTime> m_end;
};

} // namespace combos
