#include "ui/frames/form_view.h"

#include "ui/field_error_line.h"
#include "ui/frames/standard_actions.h"
#include "ui/key_rules.h"
#include "ui/leave_guard.h"
#include "ui/material_icons.h"
#include "ui/refusal_focus.h"
#include "ui/searchable_select_field.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <functional>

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

    m_save = new QAction(material_icons::themedIcon(QStringLiteral("save")), saveText, this);
    m_save->setObjectName(QStringLiteral("saveAction"));
    m_save->setProperty("appBarIcon", QStringLiteral("save"));
    standard_actions::bindShortcut(m_save, StandardCommand::Guardar, this);
    connect(m_save, &QAction::triggered, this, [this] { pressSave(); });
    m_buttonRow = new QWidget(this);
    m_buttonRow->setObjectName(QStringLiteral("formButtons"));
    auto *button = new QPushButton(saveText, m_buttonRow);
    m_saveButton = button;
    button->setObjectName(QStringLiteral("saveButton"));
    button->setDefault(true);
    connect(button, &QPushButton::clicked, m_save, &QAction::trigger);
    connect(m_save, &QAction::changed, button, [this, button] {
        button->setEnabled(m_save->isEnabled());
        button->setVisible(m_save->isVisible());
        button->setText(m_save->text());
    });
    m_buttons = new QHBoxLayout(m_buttonRow);
    m_buttons->setContentsMargins(0, 8, 0, 0);
    m_buttons->addStretch();
    m_buttons->addWidget(button);
    layout->addWidget(m_buttonRow);
    layout->addStretch();
    leave_guard::watch(this, [this] { return hasChanges(); });
    // Enter in any of the form's one-line fields saves, as the button does.
    key_rules::setMain(this, m_save);
}

void FormView::addButton(QWidget *button)
{
    button->setParent(m_buttonRow);
    // The key rules press a focused button on Enter and run the save from a
    // field; Qt's own auto-default would press the save instead.
    if (auto *push = qobject_cast<QPushButton *>(button))
        push->setAutoDefault(false);
    // Before the closing stretch of a centred row.
    const int last = m_buttons->count() - 1;
    if (last >= 1 && m_buttons->itemAt(last)->spacerItem())
        m_buttons->insertWidget(last, button);
    else
        m_buttons->addWidget(button);
    orderTabs();
}

void FormView::placeButtons(QBoxLayout *layout)
{
    layout->addWidget(m_buttonRow);
    orderTabs();
}

namespace {

bool takesTab(const QWidget *w)
{
    return w->isEnabled() && !w->isHidden() && (w->focusProxy() || (w->focusPolicy() & Qt::TabFocus));
}

// The control of a field that takes the keyboard: the field itself, or for
// a field made of several controls (lines of a list, a value with its
// buttons) the first of them that Tab reaches; none when nothing in it can.
QWidget *keyboardPartOf(QWidget *field)
{
    if (!field->isEnabled() || field->isHidden())
        return nullptr;
    if (takesTab(field))
        return field;
    for (QWidget *w = field->nextInFocusChain(); w && w != field; w = w->nextInFocusChain()) {
        if (field->isAncestorOf(w) && takesTab(w) && w->isVisibleTo(field))
            return w;
    }
    return nullptr;
}

// The control of a field its message speaks of: a field made of several
// controls may name it (a list's first line without an account) through
// an invokable refusalFocus(); else the field's keyboard part.
QWidget *partToMend(QWidget *field)
{
    QWidget *named = nullptr;
    if (field->metaObject()->indexOfMethod("refusalFocus()") >= 0
        && QMetaObject::invokeMethod(field, "refusalFocus", Qt::DirectConnection, Q_RETURN_ARG(QWidget *, named))
        && named && named->isEnabled() && field->isAncestorOf(named))
        return named;
    return keyboardPartOf(field);
}

} // namespace

bool FormView::focusFirstField()
{
    return focusFirstField(false);
}

bool FormView::focusFirstField(bool reveal)
{
    for (const Row *row : allRows()) {
        if (QWidget *part = keyboardPartOf(row->field)) {
            if (reveal)
                refusal_focus::focus(part, row->field);
            else
                part->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return false;
}

bool FormView::focusFirstMessage()
{
    for (const Row *row : allRows()) {
        if (errorOf(row->key).isEmpty())
            continue;
        if (QWidget *part = partToMend(row->field)) {
            // A select field tells its message inside itself.
            refusal_focus::focus(part, row->select ? row->field : static_cast<QWidget *>(row->error));
            return true;
        }
    }
    return false;
}

bool FormView::focusIsOnAMessage() const
{
    const QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    for (const FormView *form : window()->findChildren<FormView *>()) {
        for (const Row &row : form->m_rows) {
            if ((row.field == focus || row.field->isAncestorOf(focus)) && !form->errorOf(row.key).isEmpty())
                return true;
        }
    }
    return false;
}

void FormView::focusAfterRefusal()
{
    // A question the save opened keeps the keyboard; so does a field of
    // this window that tells its own message (another form of the page).
    if (!isVisible())
        return;
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != window())
        return;
    if (QWidget *focus = QApplication::focusWidget(); focus && focusIsOnAMessage()) {
        refusal_focus::reveal(focus);
        return;
    }
    if (!focusFirstMessage())
        focusFirstField(true);
}

FormView *FormView::soleIn(const QWidget *scope)
{
    if (!scope)
        return nullptr;
    FormView *sole = nullptr;
    for (FormView *form : scope->findChildren<FormView *>()) {
        if (!form->isVisible() || !form->saveAction()->isVisible())
            continue;
        if (sole)
            return nullptr; // two forms: which one is meant is not known
        sole = form;
    }
    return sole;
}

void FormView::orderTabs()
{
    // A row of several controls (chips, a field with its buttons, a value
    // that hands its focus to its line beside a button of its own) goes
    // control by control: Qt orders only widgets that take the focus, and
    // leaves one that only hands it on where it was made.
    QList<QWidget *> chain;
    std::function<void(QWidget *)> take = [&chain, &take](QWidget *w) {
        if (w->isWindow())
            return;
        if (w->focusPolicy() & Qt::TabFocus) {
            chain << w;
            return;
        }
        const qsizetype before = chain.size();
        for (QWidget *inner : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            take(inner);
        if (chain.size() == before && w->focusProxy())
            chain << w->focusProxy();
    };
    for (const Row &row : std::as_const(m_rows))
        take(row.field);
    for (int i = 0; i < m_buttons->count(); ++i) {
        if (QWidget *w = m_buttons->itemAt(i)->widget())
            take(w);
    }
    for (qsizetype i = 1; i < chain.size(); ++i) {
        if (chain.at(i - 1)->window() == chain.at(i)->window())
            QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
    }
}

void FormView::setButtonsCentred(bool centred)
{
    const int last = m_buttons->count() - 1;
    const bool hasEnd = last >= 1 && m_buttons->itemAt(last)->spacerItem();
    if (centred && !hasEnd)
        m_buttons->addStretch();
    else if (!centred && hasEnd)
        delete m_buttons->takeAt(last);
}

namespace {

// What a field holds, as text, for telling a change.
QString valueText(const QWidget *field)
{
    if (const auto *edit = qobject_cast<const QLineEdit *>(field))
        return edit->text();
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(field))
        return text->toPlainText();
    if (const auto *rich = qobject_cast<const QTextEdit *>(field))
        return rich->toPlainText();
    if (const auto *combo = qobject_cast<const QComboBox *>(field))
        return QString::number(combo->currentIndex()) + QLatin1Char(':') + combo->currentText();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(field))
        return spin->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(field))
        return button->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (const auto *select = qobject_cast<const SearchableSelectFieldBase *>(field))
        return select->displayText();
    const QMetaProperty user = field->metaObject()->userProperty();
    return user.isValid() ? user.read(field).toString() : QString();
}

} // namespace

QStringList FormView::snapshot() const
{
    QStringList values;
    for (const Row &row : m_rows)
        values << valueText(row.field);
    return values;
}

void FormView::markClean()
{
    m_clean = snapshot();
    m_touched = false;
    for (FormView *part : std::as_const(m_parts)) {
        if (part)
            part->markClean();
    }
}

bool FormView::hasChanges() const
{
    return m_touched && m_clean && *m_clean != snapshot();
}

void FormView::showEvent(QShowEvent *event)
{
    // The values a form first shows are its starting point.
    if (!m_clean)
        markClean();
    QWidget::showEvent(event);
}

bool FormView::eventFilter(QObject *watched, QEvent *event)
{
    // A key or a click inside a field is the user's doing; a screen filling
    // the form is not.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonRelease:
    case QEvent::InputMethod:
    case QEvent::Wheel:
        m_touched = true;
        break;
    case QEvent::ChildAdded:
        // A field's widgets made later (a line added to a list) are watched too.
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child())) {
            child->installEventFilter(this);
            for (QWidget *inner : child->findChildren<QWidget *>())
                inner->installEventFilter(this);
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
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
    field->installEventFilter(this);
    for (QWidget *inner : field->findChildren<QWidget *>())
        inner->installEventFilter(this);
    auto *select = qobject_cast<SearchableSelectFieldBase *>(field);
    // Every field's line has its room from the start; a select field keeps
    // its messages in its own line, reserved in the same way.
    auto *error = new FieldErrorLine(this);
    error->setObjectName(QStringLiteral("error:") + key);
    if (select) {
        QSizePolicy policy = error->sizePolicy();
        policy.setRetainSizeWhenHidden(false);
        error->setSizePolicy(policy);
    }
    m_grid->addWidget(error, row + 1, 1);
    m_rows.append({ key, name, field, error, select, std::move(hooks) });

    // Typing into a field takes its message away: it may no longer hold.
    const auto clear = [error] { error->clearMessage(); };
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
    orderTabs();
}

void FormView::addPart(FormView *part)
{
    if (!part || part == this || m_parts.contains(part))
        return;
    m_parts.append(part);
    part->m_save->setVisible(false);
    // Enter in the part's fields saves this form, wherever the part stands.
    key_rules::setMain(part, m_save);
}

QList<const FormView::Row *> FormView::allRows() const
{
    QList<const Row *> out;
    collectRows(out);
    return out;
}

void FormView::collectRows(QList<const Row *> &out) const
{
    QList<const FormView *> placed;
    for (const Row &row : m_rows) {
        out << &row;
        for (const FormView *part : m_parts) {
            if (part && row.field->isAncestorOf(part)) {
                part->collectRows(out);
                placed << part;
            }
        }
    }
    for (const FormView *part : m_parts) {
        if (part && !placed.contains(part))
            part->collectRows(out);
    }
}

void FormView::addSection(const QString &title)
{
    // A form with headings keeps one column: back to it before the heading
    // takes the row after the last field.
    m_sections = true;
    arrangeColumns();
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("section:") + title);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    m_grid->addWidget(heading, m_grid->rowCount(), 0, 1, 2);
}

void FormView::setRowShown(const QString &key, bool shown, RowRoom room)
{
    const Row *row = rowOf(key);
    if (!row)
        return;
    const bool keep = room == RowRoom::Kept;
    for (QWidget *part : { static_cast<QWidget *>(row->name), row->field, static_cast<QWidget *>(row->error) }) {
        // A select field's own line stands for the form's, which takes no room.
        if (part == row->error && row->select)
            continue;
        QSizePolicy policy = part->sizePolicy();
        policy.setRetainSizeWhenHidden(keep);
        part->setSizePolicy(policy);
    }
    row->name->setVisible(shown);
    row->field->setVisible(shown);
    row->error->setVisible(shown && row->error->hasMessage());
}

bool FormView::isRowShown(const QString &key) const
{
    const Row *row = rowOf(key);
    return row && !row->field->isHidden();
}

void FormView::setTwoColumnsAbove(int width)
{
    m_twoColumnsAbove = width;
    arrangeColumns();
}

void FormView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrangeColumns();
}

void FormView::arrangeColumns()
{
    const bool two = !m_sections && m_twoColumnsAbove > 0 && width() > m_twoColumnsAbove && m_rows.size() > 1;
    if (two == m_twoColumns)
        return;
    m_twoColumns = two;
    const int left = two ? int((m_rows.size() + 1) / 2) : int(m_rows.size());
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const Row &row = m_rows[i];
        const int line = 2 * (i < left ? i : i - left);
        const int column = i < left ? 0 : 2;
        for (QWidget *widget : { static_cast<QWidget *>(row.name), row.field, static_cast<QWidget *>(row.error) })
            m_grid->removeWidget(widget);
        m_grid->addWidget(row.name, line, column, Qt::AlignLeft | Qt::AlignVCenter);
        m_grid->addWidget(row.field, line, column + 1);
        m_grid->addWidget(row.error, line + 1, column + 1);
    }
    m_grid->setColumnStretch(3, two ? 1 : 0);
}

const FormView::Row *FormView::rowOf(const QString &key) const
{
    for (const Row *row : allRows()) {
        if (row->key == key)
            return row;
    }
    return nullptr;
}

QWidget *FormView::field(const QString &key) const
{
    const Row *row = rowOf(key);
    return row ? row->field : nullptr;
}

FieldErrorLine *FormView::errorLabel(const QString &key) const
{
    const Row *row = rowOf(key);
    return row ? row->error : nullptr;
}

QString FormView::errorOf(const QString &key) const
{
    const Row *row = rowOf(key);
    if (row && row->select)
        return row->select->errorText();
    return row ? row->error->message() : QString();
}

QStringList FormView::keys() const
{
    QStringList out;
    for (const Row *row : allRows())
        out << row->key;
    return out;
}

FieldErrors FormView::showErrors(const FieldErrors &errors)
{
    FieldErrors unmatched;
    for (const FieldError &error : errors) {
        if (!rowOf(error.field))
            unmatched.append(error);
    }
    for (const Row *row : allRows())
        setMessage(*row, fieldErrorOf(errors, row->key));
    focusFirstMessage();
    return unmatched;
}

void FormView::setMessage(const Row &row, const QString &message)
{
    if (row.select) {
        row.select->setErrorText(message);
        return;
    }
    row.error->setMessage(message);
    if (row.field->isHidden())
        row.error->hide();
}

FieldErrors FormView::validate(const FieldErrors &errors)
{
    FieldErrors all;
    for (const Row *row : allRows()) {
        QString message = fieldErrorOf(errors, row->key);
        if (row->hooks.check) {
            const QString own = row->hooks.check();
            if (message.isEmpty())
                message = own;
        }
        if (!message.isEmpty())
            all.append({ row->key, message });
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
    for (const Row *row : allRows()) {
        if (row->hooks.reset)
            row->hooks.reset();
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
    // A disabled button hands its focus to the next in the chain ("Cancelar",
    // "Volver"), where a second Enter would leave the form: the focus waits on
    // the form's first field instead.
    if (m_saveButton->hasFocus())
        focusFirstField();
    m_pressing = true;
    m_save->setEnabled(false);
    QPointer<FormView> self(this);
    const QPointer<QWidget> before = QApplication::focusWidget();
    const quint64 moved = refusal_focus::moves();
    emit saveRequested();
    if (!self)
        return;
    m_pressing = false;
    if (!m_submitting) {
        // Refused before sending: the screen's checks told why, and put the
        // keyboard on a control of theirs (a line of a list) or left it.
        m_save->setEnabled(true);
        QWidget *now = QApplication::focusWidget();
        const bool placed = refusal_focus::moves() != moved && now && !m_buttonRow->isAncestorOf(now);
        if (!placed && (!now || now == before || m_buttonRow->isAncestorOf(now)))
            focusAfterRefusal();
    }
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
        if (!write_outcome::isUnknown(error))
            focusAfterRefusal();
    } else {
        clearErrors();
    }
}
