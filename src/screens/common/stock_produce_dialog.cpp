/*
 * Builds a dialog from a StockProduceSpec and sends the quantity typed into it. Each change of the
 * field runs recalc, which parses the text and rewrites the figure labels. A press runs produce,
 * which parses again, asks the spec for a problem, and either refuses or hands the request to the
 * write of StockWriteDialog.
 */
#include "screens/common/stock_produce_dialog.h"

#include "ui/material_icons.h"
#include "ui/toast_service.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *styledLabel(const QString &objectName, const std::optional<StyleRole> &role)
{
    auto *label = new QLabel;
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    if (role)
        style_roles::apply(label, *role);
    return label;
}

} // namespace

// The base is built first and reads `spec` before it is moved into m_spec; from then on only
// m_spec is used.
StockProduceDialog::StockProduceDialog(StockProduceSpec spec, std::function<void()> onDone, QWidget *parent)
    : StockWriteDialog(spec.objectName, spec.title, 420, spec.words, spec.toastsOnOpener, std::move(onDone), parent)
    , m_spec(std::move(spec))
{
    QVBoxLayout *column = this->column();
    for (const StockProduceSpec::Line &line : m_spec.lines) {
        QLabel *label = styledLabel(line.objectName, line.role);
        label->setText(line.text);
        label->setWordWrap(line.wrap);
        column->addWidget(label);
        // A hidden line is still added to m_lines, so line(index) keeps matching the spec's
        // numbering.
        if (!line.shown)
            label->hide();
        m_lines << label;
    }
    column->addWidget(new QLabel(m_spec.fieldLabel));
    m_field = new QLineEdit(QStringLiteral("1"));
    m_field->setObjectName(m_spec.fieldName);
    if (m_spec.digitsOnly)
        digitsOnly(m_field);
    else
        m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(m_field);
    QLabel *hint = styledLabel(QString(), StyleRole::Caption);
    hint->setText(m_spec.hint);
    column->addWidget(hint);
    for (const StockProduceSpec::Figure &figure : m_spec.figures) {
        QLabel *label = styledLabel(figure.objectName, figure.role);
        column->addWidget(label);
        m_figures << label;
    }

    addButtons(QStringLiteral("Producir"), QStringLiteral("producir"), QDialogButtonBox::ActionRole);
    sendButton()->setIcon(material_icons::themedIcon(QStringLiteral("add")));
    connect(sendButton(), &QPushButton::clicked, this, [this] { produce(); });
    connect(m_field, &QLineEdit::textChanged, this, [this] { recalc(); });
    // The field got its "1" before the signal was connected, so the first figures are worked out
    // by hand, once their labels exist.
    recalc();
}

// Figures and labels are paired by index. The quantity is not checked by problem here, so each
// figure's text function must accept whatever parse returns, also for an empty field.
void StockProduceDialog::recalc()
{
    const double quantity = m_spec.parse(m_field->text());
    for (int i = 0; i < m_figures.size(); ++i)
        m_figures.at(i)->setText(m_spec.figures.at(i).text(quantity));
}

void StockProduceDialog::produce()
{
    // One request per press: a press while one is on its way does nothing.
    if (!sendButton()->isEnabled())
        return;
    const double quantity = m_spec.parse(m_field->text());
    if (const auto problem = m_spec.problem(quantity))
        return refuse(*problem);
    // Without a failure text of its own: the unknown outcome in the dialog's
    // words, or the backend's refusal.
    auto failure = m_spec.failure ? m_spec.failure : [words = m_spec.words](const std::exception_ptr &error) {
        if (write_outcome::isUnknown(error))
            return write_outcome::unknownText(words);
        return write_outcome::refusedText(error, QStringLiteral("Error al producir"));
    };
    // The quantity is fixed at the press: if 8 was sent, the toast speaks of 8 whatever the field
    // holds by then.
    write([send = m_spec.send, quantity] { return send(quantity); }, std::move(failure),
        [done = m_spec.done, quantity] {
            return Toasts { { done(quantity), ToastKind::Success } };
        });
}
