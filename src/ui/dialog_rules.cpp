#include "ui/dialog_rules.h"

#include "core/guarded_launch.h"
#include "ui/confirm_dialog.h"
#include "ui/date_fields.h"
#include "ui/field_error_line.h"
#include "ui/key_rules.h"
#include "ui/leave_guard.h"
#include "ui/page_focus.h"
#include "ui/refusal_focus.h"
#include "ui/searchable_select_field.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace {

const char *const notInputProperty = "dialogRulesNotInput";
const char *const watchName = "dialogWatch";

// Qt's own dialogs (and what derives from them) keep Qt's behaviour: a file
// dialog's typed name is not a form to protect, its focus is its own.
bool isOwn(const QDialog *dialog)
{
    static const QSet<QByteArray> qtDialogs { "QFileDialog", "QColorDialog", "QFontDialog", "QInputDialog",
        "QMessageBox", "QProgressDialog", "QErrorMessage", "QWizard", "QAbstractPrintDialog", "QPageSetupDialog",
        "QPrintPreviewDialog" };
    for (const QMetaObject *meta = dialog->metaObject(); meta && meta != &QDialog::staticMetaObject;
         meta = meta->superClass()) {
        if (qtDialogs.contains(QByteArray(meta->className())))
            return false;
    }
    return true;
}

QDialog *ownDialog(QObject *object)
{
    auto *dialog = qobject_cast<QDialog *>(object);
    return dialog && dialog->isWindow() && isOwn(dialog) ? dialog : nullptr;
}

bool insideCalendar(const QWidget *widget, const QWidget *scope)
{
    for (const QWidget *p = widget; p && p != scope; p = p->parentWidget()) {
        if (qobject_cast<const QCalendarWidget *>(p))
            return true;
    }
    return false;
}

// A field made of several widgets, or one whose keys and clicks land on a
// part of it (a spin box's line, a multi-line field's viewport).
bool isWholeField(const QWidget *w)
{
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
        return !spin->isReadOnly();
    if (qobject_cast<const QComboBox *>(w) || qobject_cast<const SearchableSelectFieldBase *>(w)
        || qobject_cast<const DateField *>(w) || qobject_cast<const DateRangeField *>(w))
        return true;
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return !plain->isReadOnly();
    if (const auto *rich = qobject_cast<const QTextEdit *>(w))
        return !rich->isReadOnly();
    return false;
}

// The field `w` is part of inside `scope`; null when it is none.
QWidget *fieldOf(QWidget *w, const QWidget *scope)
{
    if (!w || insideCalendar(w, scope))
        return nullptr;
    for (QWidget *p = w; p && p != scope; p = p->parentWidget()) {
        if (isWholeField(p))
            return p;
        if (p->isWindow())
            break;
    }
    if (auto *line = qobject_cast<QLineEdit *>(w); line && !line->isReadOnly())
        return line;
    return nullptr;
}

QString valueOf(const QWidget *field)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(field))
        return line->text();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(field))
        return spin->text();
    if (const auto *combo = qobject_cast<const QComboBox *>(field))
        return QString::number(combo->currentIndex()) + QLatin1Char('\n') + combo->currentText();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(field))
        return plain->toPlainText();
    if (const auto *rich = qobject_cast<const QTextEdit *>(field))
        return rich->toPlainText();
    if (const auto *select = qobject_cast<const SearchableSelectFieldBase *>(field))
        return select->displayText();
    if (const auto *date = qobject_cast<const DateField *>(field))
        return date->text();
    if (const auto *range = qobject_cast<const DateRangeField *>(field))
        return range->text();
    return QString();
}

bool isNotInput(const QWidget *field)
{
    for (const QWidget *p = field; p && !p->isWindow(); p = p->parentWidget()) {
        if (p->property(notInputProperty).toBool())
            return true;
    }
    return false;
}

// The controls Tab stops at inside `scope`, in the order Tab takes them.
std::vector<QWidget *> tabStops(const QWidget *scope)
{
    std::vector<QWidget *> stops;
    QSet<const QWidget *> seen;
    for (QWidget *w = scope->nextInFocusChain(); w && w != scope && !seen.contains(w); w = w->nextInFocusChain()) {
        seen.insert(w);
        if (!scope->isAncestorOf(w) || !w->isEnabled() || !w->isVisibleTo(scope) || w->focusProxy()
            || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        stops.push_back(w);
    }
    return stops;
}

bool usable(const QWidget *w)
{
    return w && w->isVisible() && w->isEnabled() && w->window()->isVisible();
}

// The page a control stands on: the router's page (or shell) holding it,
// else its window.
QWidget *pageOf(QWidget *control)
{
    for (QWidget *p = control; p; p = p->parentWidget()) {
        const QWidget *parent = p->parentWidget();
        if (p->isWindow() || (parent && parent->objectName() == QLatin1String("routerPageStack")))
            return p;
    }
    return nullptr;
}

// What the rules keep of one open dialog; a child of it, gone with it.
class DialogWatch : public QObject {
public:
    explicit DialogWatch(QDialog *dialog)
        : QObject(dialog)
    {
        setObjectName(QLatin1String(watchName));
    }

    QPointer<QWidget> opener;
    QPointer<QWidget> page;
    // The opener was greyed or hidden while the dialog was open (a button
    // held back until the dialog answers): Qt then gave its window's focus
    // to the control after it, which is nobody's choice.
    bool openerLapsed = false;
    // Opened before its fields were shown (still loading them): the
    // control it opened on, left for the first field once one shows, unless
    // the user acted meanwhile.
    bool awaitingField = false;
    bool lookQueued = false;
    QPointer<QWidget> openedOn;
    // Each field the user reached for, with what it held before.
    std::vector<std::pair<QPointer<QWidget>, QString>> touched;

    void touch(QWidget *field)
    {
        for (const auto &entry : touched) {
            if (entry.first == field)
                return;
        }
        touched.emplace_back(field, valueOf(field));
    }

    void watchOpener(QWidget *from)
    {
        if (opener)
            opener->removeEventFilter(this);
        opener = from;
        openerLapsed = false;
        if (from)
            from->installEventFilter(this);
    }

    bool changed() const
    {
        for (const auto &[field, before] : touched) {
            if (field && !isNotInput(field) && valueOf(field) != before)
                return true;
        }
        return false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == opener
            && ((event->type() == QEvent::EnabledChange && !opener->isEnabled()) || event->type() == QEvent::Hide))
            openerLapsed = true;
        return false;
    }
};

DialogWatch *watchOf(const QDialog *dialog)
{
    return dialog ? dialog->findChild<DialogWatch *>(QLatin1String(watchName), Qt::FindDirectChildrenOnly) : nullptr;
}

// The first control a dialog without a field opens on: a push button
// ("Cerrar", an answer), else any control but a scroll area or a tool
// button of its title row.
QWidget *firstButton(const QDialog *dialog)
{
    const std::vector<QWidget *> stops = tabStops(dialog);
    for (QWidget *w : stops) {
        if (qobject_cast<QPushButton *>(w))
            return w;
    }
    for (QWidget *w : stops) {
        if (!qobject_cast<QToolButton *>(w) && !qobject_cast<QAbstractScrollArea *>(w))
            return w;
    }
    return stops.empty() ? nullptr : stops.front();
}

// The focus the dialog opened on, where the field comes later.
void awaitField(QDialog *dialog, QWidget *on)
{
    if (DialogWatch *watch = watchOf(dialog)) {
        watch->awaitingField = true;
        watch->openedOn = on;
    }
}

void focusOnOpening(QDialog *dialog)
{
    QWidget *chosen = dialog->focusWidget();
    if (chosen
        && (chosen == dialog || !dialog->isAncestorOf(chosen) || !chosen->isEnabled() || !chosen->isVisibleTo(dialog)))
        chosen = nullptr;
    if (QWidget *field = dialog_rules::firstField(dialog)) {
        // A field the dialog's code chose (the amount of a payment) stays.
        if (chosen && fieldOf(chosen, dialog))
            return;
        field->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A question opens on the answer Enter gives there; a calendar or a
    // list its code focused keeps it.
    if (chosen
        && (qobject_cast<QPushButton *>(chosen) || qobject_cast<QAbstractItemView *>(chosen)
            || insideCalendar(chosen, dialog))) {
        awaitField(dialog, chosen);
        return;
    }
    QWidget *button = firstButton(dialog);
    if (button)
        button->setFocus(Qt::OtherFocusReason);
    awaitField(dialog, button);
}

// A control of a dialog still waiting for its fields was shown: once the
// events of that change are delivered, the first field takes the focus,
// as long as it is still where the dialog opened.
void fieldsMayHaveCome(QDialog *dialog, DialogWatch *watch)
{
    if (watch->lookQueued)
        return;
    watch->lookQueued = true;
    const QPointer<QDialog> guarded(dialog);
    QTimer::singleShot(0, watch, [guarded, watch] {
        watch->lookQueued = false;
        if (!guarded || !watch->awaitingField)
            return;
        QWidget *field = dialog_rules::firstField(guarded);
        if (!field)
            return;
        watch->awaitingField = false;
        QWidget *now = guarded->focusWidget();
        if (!now || now == watch->openedOn || !now->isVisible() || !now->isEnabled())
            field->setFocus(Qt::OtherFocusReason);
    });
}

void opened(QDialog *dialog)
{
    DialogWatch *watch = watchOf(dialog);
    if (!watch)
        watch = new DialogWatch(dialog);
    watch->touched.clear();
    watch->awaitingField = false;
    watch->openedOn = nullptr;
    // Before the dialog is active the focus is still where it was opened from.
    QWidget *from = QApplication::focusWidget();
    if (!from || from == dialog || dialog->isAncestorOf(from))
        from = dialog->parentWidget() ? dialog->parentWidget()->window()->focusWidget() : nullptr;
    watch->watchOpener(from);
    watch->page = from ? pageOf(from) : (dialog->parentWidget() ? pageOf(dialog->parentWidget()) : nullptr);
    // A button box hands the focus given to it to its first button in its
    // layout, which Qt also takes for Tab: when that is not its first in the
    // Tab chain, Tab goes round the buttons after it and never reaches those
    // before ("Cancelar" before "Excel" and "CSV"). Its buttons are in the
    // chain themselves, in the order the box shows them, so that Tab goes
    // along them as they stand and the first shown is the first button.
    for (QDialogButtonBox *box : dialog->findChildren<QDialogButtonBox *>()) {
        if (box->focusProxy())
            box->setFocusProxy(nullptr);
        QList<QWidget *> shown;
        if (QLayout *row = box->layout()) {
            for (int i = 0; i < row->count(); ++i) {
                if (auto *button = qobject_cast<QAbstractButton *>(row->itemAt(i)->widget()))
                    shown << button;
            }
        }
        // Each put right after the first shown, the last first: Qt 6.4
        // moves nothing after the last control of a window's chain, which
        // the pairs in order would ask of a button made before the others
        // and shown after them ("Cancelar"). (A first shown that is itself
        // the chain's last keeps the order as made.)
        for (qsizetype i = shown.size() - 1; i >= 1; --i)
            QWidget::setTabOrder(shown.first(), shown[i]);
    }
    focusOnOpening(dialog);
}

void closed(QDialog *dialog)
{
    DialogWatch *watch = watchOf(dialog);
    if (!watch)
        return;
    QWidget *opener = watch->opener;
    QWidget *page = watch->page;
    QWidget *window = opener ? opener->window() : (page ? page->window() : nullptr);
    if (!window || window == dialog)
        return;
    // The page's code chose another control meanwhile (a field to go on
    // with after a pick): that choice stands.
    QWidget *current = window->focusWidget();
    const bool lapsed = watch->openerLapsed;
    watch->watchOpener(nullptr);
    if (current && current != opener && usable(current) && !(lapsed && usable(opener)))
        return;
    QWidget *target = usable(opener) ? opener : nullptr;
    if (!target && page && page->isVisible()) {
        // Where the page opens: its first field, as the shell's pages do.
        target = page_focus::openingControl(page);
        if (!target || !usable(target))
            target = dialog_rules::firstField(page);
        if (!target) {
            const std::vector<QWidget *> stops = tabStops(page);
            target = stops.empty() ? nullptr : stops.front();
        }
    }
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

// Escape or the window's close button: asked first over input.
void askThenCancel(QDialog *dialog, DialogWatch *watch)
{
    const QPointer<QDialog> guarded(dialog);
    launchGuarded(watch, leave_guard::askDiscard(dialog), [guarded](Outcome<bool> discard) {
        if (!guarded || !discard.ok() || !discard.get())
            return;
        QAbstractButton *cancel = key_rules::cancelButton(guarded);
        if (!cancel) {
            guarded->reject();
        } else if (cancel->isEnabled() && cancel->isVisibleTo(guarded)) {
            cancel->click();
        }
    });
}

// Whether the question is open over `dialog` (the keys go to it then, but
// a close the window asks for comes to the dialog).
bool asking(const QDialog *dialog)
{
    for (const ConfirmDialog *question : dialog->findChildren<ConfirmDialog *>(Qt::FindDirectChildrenOnly)) {
        if (question->isVisible())
            return true;
    }
    return false;
}

// Whether Escape would drop the dialog now: not while its "Cancelar" is
// held back (a save under way), which the key rule keeps.
bool escapeCloses(const QDialog *dialog)
{
    const QAbstractButton *cancel = key_rules::cancelButton(dialog);
    return !cancel || (cancel->isEnabled() && cancel->isVisibleTo(dialog));
}

class DialogRule : public QObject {
public:
    explicit DialogRule(QObject *parent)
        : QObject(parent)
    {
        setObjectName(QStringLiteral("dialogRule"));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            if (QDialog *dialog = ownDialog(watched))
                opened(dialog);
            else
                shown(watched);
            break;
        case QEvent::Hide:
            if (QDialog *dialog = ownDialog(watched); dialog && !event->spontaneous())
                closed(dialog);
            break;
        case QEvent::Close:
            if (QDialog *dialog = ownDialog(watched); dialog && event->spontaneous())
                return closeAsked(dialog, event);
            break;
        case QEvent::KeyPress: {
            if (QDialog *dialog = ownDialog(watched)) {
                auto *key = static_cast<QKeyEvent *>(event);
                if (key->key() == Qt::Key_Escape && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
                    return closeAsked(dialog, event);
                break;
            }
            touch(watched);
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::InputMethod:
        case QEvent::Drop:
            touch(watched);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A field of an open dialog is about to take the user's key, click or
    // wheel: what it holds now is what Escape compares with. The user acting
    // also ends the wait for late fields.
    static void touch(QObject *watched)
    {
        if (!watched->isWidgetType())
            return;
        auto *widget = static_cast<QWidget *>(watched);
        QDialog *dialog = ownDialog(widget->window());
        DialogWatch *watch = watchOf(dialog);
        if (!watch)
            return;
        watch->awaitingField = false;
        if (QWidget *field = fieldOf(widget, dialog))
            watch->touch(field);
    }

    static void shown(QObject *watched)
    {
        if (!watched->isWidgetType())
            return;
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow())
            return;
        QDialog *dialog = ownDialog(widget->window());
        DialogWatch *watch = watchOf(dialog);
        if (watch && watch->awaitingField)
            fieldsMayHaveCome(dialog, watch);
    }

    static bool closeAsked(QDialog *dialog, QEvent *event)
    {
        DialogWatch *watch = watchOf(dialog);
        if (!watch)
            return false;
        if (asking(dialog)) {
            event->accept();
            return true;
        }
        if (!escapeCloses(dialog) || !dialog_rules::holdsInput(dialog))
            return false;
        // A close the window asked for is refused until the answer.
        if (event->type() == QEvent::Close)
            event->ignore();
        else
            event->accept();
        askThenCancel(dialog, watch);
        return true;
    }
};

QPointer<QObject> &installedDialogRule()
{
    static QPointer<QObject> rule;
    return rule;
}

} // namespace

namespace dialog_rules {

void install(QApplication *app)
{
    if (!app || installedDialogRule())
        return;
    auto *rule = new DialogRule(app);
    app->installEventFilter(rule);
    installedDialogRule() = rule;
}

bool isInstalled()
{
    return bool(installedDialogRule());
}

void notInput(QWidget *field)
{
    if (field)
        field->setProperty(notInputProperty, true);
}

QWidget *firstField(const QWidget *scope)
{
    if (!scope)
        return nullptr;
    for (QWidget *w : tabStops(scope)) {
        if (page_focus::isField(w))
            return w;
    }
    return nullptr;
}

bool focusRefused(QWidget *scope)
{
    if (!scope)
        return false;
    std::vector<QWidget *> fields;
    for (QWidget *w : tabStops(scope)) {
        if (page_focus::isField(w))
            fields.push_back(w);
    }
    if (fields.empty())
        return false;
    // A message's field: the nearest field above its line, beside it.
    const auto placeOf = [scope](const QWidget *w) { return QRect(w->mapTo(scope, QPoint(0, 0)), w->size()); };
    std::size_t first = fields.size();
    const FieldErrorLine *message = nullptr;
    for (const FieldErrorLine *line : scope->findChildren<FieldErrorLine *>()) {
        if (!line->hasMessage() || !line->isVisibleTo(scope))
            continue;
        const QRect at = placeOf(line);
        std::size_t owner = fields.size();
        int ownerBottom = std::numeric_limits<int>::min();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const QRect field = placeOf(fields[i]);
            if (field.bottom() > at.top() + 2 || field.right() < at.left() || field.left() > at.right())
                continue;
            if (field.bottom() > ownerBottom) {
                owner = i;
                ownerBottom = field.bottom();
            }
        }
        if (owner < first) {
            first = owner;
            message = line;
        }
    }
    // In view with its message, in every scroll area around it, as a form's.
    refusal_focus::focus(fields[first < fields.size() ? first : 0], message);
    return true;
}

bool holdsInput(const QDialog *dialog)
{
    const DialogWatch *watch = watchOf(dialog);
    return (watch && watch->changed()) || leave_guard::hasChanges(dialog);
}

QWidget *openedFrom(const QDialog *dialog)
{
    const DialogWatch *watch = watchOf(dialog);
    return watch ? watch->opener.data() : nullptr;
}

} // namespace dialog_rules
