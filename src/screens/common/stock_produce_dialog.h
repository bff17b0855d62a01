// Recording a production run of one stocked item (a product from its recipe,
// a composed ingredient in batches): what is produced, its stock now, a
// quantity and the figures it would give. One request per press (the button
// stays off until the backend answered); the input stays when the write was
// refused or its outcome is unknown, and the next press after an unknown
// outcome asks first; the opener learns of a booked production only through
// its callback. What differs by item kind (texts, the rows shown, the
// reading of the quantity, the checks, the request) comes in its
// `StockProduceSpec`.
#pragma once

#include "data/write_outcome.h"
#include "screens/common/stock_write_dialog.h"
#include "ui/style_roles.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

struct StockProduceSpec {
    // A fixed line of the dialog, above the quantity.
    struct Line {
        QString text {};
        QString objectName {};
        std::optional<StyleRole> role {};
        bool wrap = false;
        bool shown = true;
    };
    // A line worked out from the quantity as read, below it.
    struct Figure {
        QString objectName;
        std::optional<StyleRole> role;
        std::function<QString(double quantity)> text;
    };

    QString objectName;
    QString title; // "Producir producto"
    QList<Line> lines; // "Producto: Pan", "Stock actual: 10"…
    QString fieldLabel; // "Cantidad a producir"
    QString fieldName; // the field's object name
    QString hint; // "Ej: 8"
    bool digitsOnly = false; // the field takes only digits and one decimal mark
    bool toastsOnOpener = false; // checks and failures are told over the opener, not the dialog
    QList<Figure> figures;
    write_outcome::Words words;
    std::function<double(const QString &typed)> parse;
    // The refusal before sending, none when it may be sent.
    std::function<std::optional<QString>(double quantity)> problem;
    std::function<QCoro::Task<void>(double quantity)> send;
    // What a failed send says; empty: the unknown outcome in `words`, or the
    // backend's refusal ("Error al producir" when it gives no words).
    std::function<QString(const std::exception_ptr &failure)> failure;
    // The toast after a booked production.
    std::function<QString(double quantity)> done;
};

class StockProduceDialog : public StockWriteDialog {
    Q_OBJECT
public:
    StockProduceDialog(StockProduceSpec spec, std::function<void()> onDone, QWidget *parent);

    QLineEdit *field() const { return m_field; }
    // The spec's lines and figures, in their order.
    QLabel *line(int index) const { return m_lines.value(index); }
    QLabel *figure(int index) const { return m_figures.value(index); }
    QPushButton *produceButton() const { return sendButton(); }
    void produce();

private:
    void recalc();

    StockProduceSpec m_spec;
    QList<QLabel *> m_lines;
    QList<QLabel *> m_figures;
    QLineEdit *m_field;
};
