#include "ui/frames/form_view.h"

#include "ui/searchable_select_field.h"
#include "ui/toast_service.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

constexpr QRgb fieldErrorColor = 0xFFD32F2F;

} // namespace

FormView::FormView(QWidget *parent, const QString &saveText)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("formView"));
    auto *layout = new QVBoxLayout(this);
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(2);
    m_grid->setColumnStretch(1, 1);
    layout->addLayout(m_grid);

    m_save = new QAction(saveText, this);
    m_save->setObjectName(QStringLiteral("saveAction"));
    connect(m_save, &QAction::triggered, this, [this] { pressSave(); });
    auto *button = new QPushButton(saveText, this);
    button->setObjectName(QStringLiteral("saveButton"));
    connect(button, &QPushButton::clicked, m_save, &QAction::trigger);
    connect(m_save, &QAction::changed, button, [this, button] {
        button->setEnabled(m_save->isEnabled());
        button->setVisible(m_save->isVisible());
        button->setText(m_save->text());
    });
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch();
    m_buttons->addWidget(button);
    layout->addLayout(m_buttons);
    layout->addStretch();
}

void FormView::addButton(QWidget *button)
{
    button->setParent(this);
    m_buttons->addWidget(button);
}

void FormView::addField(const QString &key, const QString &label, QWidget *field)
{
    addRow(key, label, field, {});
}

void FormView::addRow(const QString &key, const QString &label, QWidget *field, Hooks hooks)
{
    const int row = m_grid->rowCount();
    auto *name = new QLabel(label, this);
    name->setObjectName(QStringLiteral("label:") + key);
    name->setBuddy(field);
    m_grid->addWidget(name, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    field->setParent(this);
    field->setObjectName(field->objectName().isEmpty() ? QStringLiteral("field:") + key : field->objectName());
    m_grid->addWidget(field, row, 1);
    auto *error = new QLabel(this);
    error->setObjectName(QStringLiteral("error:") + key);
    error->setWordWrap(true);
    // No taller than its lines: a form filling a page would otherwise give
    // the room left over to the message, far from its field.
    QSizePolicy policy = error->sizePolicy();
    policy.setVerticalPolicy(QSizePolicy::Maximum);
    error->setSizePolicy(policy);
    QPalette pal = error->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(fieldErrorColor));
    error->setPalette(pal);
    error->hide();
    m_grid->addWidget(error, row + 1, 1);
    auto *select = qobject_cast<SearchableSelectFieldBase *>(field);
    m_rows.append({ key, field, error, select, std::move(hooks) });

    // Typing into a field takes its message away: it may no longer hold.
    const auto clear = [error] {
        error->clear();
        error->hide();
    };
    if (select)
        connect(select, &SearchableSelectFieldBase::changed, select, [select] { select->setErrorText(QString()); });
    else if (auto *edit = qobject_cast<QLineEdit *>(field))
        connect(edit, &QLineEdit::textEdited, error, clear);
    else if (auto *combo = qobject_cast<QComboBox *>(field))
        connect(combo, &QComboBox::activated, error, clear);
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(field))
        connect(spin, &QAbstractSpinBox::editingFinished, error, clear);
    else if (auto *text = qobject_cast<QPlainTextEdit *>(field))
        connect(text, &QPlainTextEdit::textChanged, error, clear);
    else if (auto *rich = qobject_cast<QTextEdit *>(field))
        connect(rich, &QTextEdit::textChanged, error, clear);
}

void FormView::addSection(const QString &title)
{
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("section:") + title);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    m_grid->addWidget(heading, m_grid->rowCount(), 0, 1, 2);
}

const FormView::Row *FormView::rowOf(const QString &key) const
{
    for (const Row &row : m_rows) {
        if (row.key == key)
            return &row;
    }
    return nullptr;
}

QWidget *FormView::field(const QString &key) const
{
    const Row *row = rowOf(key);
    return row ? row->field : nullptr;
}

QLabel *FormView::errorLabel(const QString &key) const
{
    const Row *row = rowOf(key);
    return row ? row->error : nullptr;
}

QString FormView::errorOf(const QString &key) const
{
    const Row *row = rowOf(key);
    if (row && row->select)
        return row->select->errorText();
    return row && !row->error->isHidden() ? row->error->text() : QString();
}

QStringList FormView::keys() const
{
    QStringList out;
    for (const Row &row : m_rows)
        out << row.key;
    return out;
}

FieldErrors FormView::showErrors(const FieldErrors &errors)
{
    FieldErrors unmatched;
    for (const FieldError &error : errors) {
        if (!rowOf(error.field))
            unmatched.append(error);
    }
    QWidget *first = nullptr;
    for (const Row &row : m_rows) {
        const QString message = fieldErrorOf(errors, row.key);
        setMessage(row, message);
        if (!message.isEmpty() && !first)
            first = row.field;
    }
    if (first)
        first->setFocus(Qt::OtherFocusReason);
    return unmatched;
}

void FormView::setMessage(const Row &row, const QString &message)
{
    if (row.select) {
        row.select->setErrorText(message);
        return;
    }
    row.error->setText(message);
    row.error->setVisible(!message.isEmpty());
}

FieldErrors FormView::validate(const FieldErrors &errors)
{
    FieldErrors all;
    for (const Row &row : m_rows) {
        QString message = fieldErrorOf(errors, row.key);
        if (row.hooks.check) {
            const QString own = row.hooks.check();
            if (message.isEmpty())
                message = own;
        }
        if (!message.isEmpty())
            all.append({ row.key, message });
    }
    for (const FieldError &error : errors) {
        if (!rowOf(error.field))
            all.append(error);
    }
    showErrors(all);
    return all;
}

void FormView::reset()
{
    clearErrors();
    for (const Row &row : m_rows) {
        if (row.hooks.reset)
            row.hooks.reset();
    }
}

void FormView::pressSave()
{
    if (m_submitting || m_pressing || m_asking)
        return;
    if (m_resend.armed()) {
        // The last save may be stored: asked first, sent only on yes.
        m_asking = true;
        m_save->setEnabled(false);
        launchGuarded(this, m_resend.mayResend(this), [this](Outcome<bool> again) {
            m_asking = false;
            m_save->setEnabled(true);
            if (again.ok() && again.get())
                pressSave();
        });
        return;
    }
    m_pressing = true;
    m_save->setEnabled(false);
    emit saveRequested();
    m_pressing = false;
    if (!m_submitting)
        m_save->setEnabled(true);
}

void FormView::tellUnknown(const std::exception_ptr &error)
{
    if (write_outcome::isUnknown(error))
        ToastService::show(this, write_outcome::unknownText(m_resend.words()), ToastKind::Plain);
}

void FormView::beginSubmit()
{
    m_submitting = true;
    m_save->setEnabled(false);
}

void FormView::endSubmit(const std::exception_ptr &error)
{
    m_submitting = false;
    m_save->setEnabled(true);
    m_resend.note(error);
    if (error) {
        const FieldErrors errors = fieldErrors(error);
        if (!errors.isEmpty())
            showErrors(errors);
    } else {
        clearErrors();
    }
}
