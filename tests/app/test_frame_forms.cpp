// Every create and edit form the route table builds, opened as a user opens
// it over the demo company's data: Enter in a field runs its save and on a
// focused button presses that button, Escape goes back (asking first when
// something was typed), and no button or field moves when the form's
// messages show and clear or its optional rows come and go.
#include "route_program.h"
#include "screens/configuracion/impresoras_screen.h"
#include "screens/contabilidad/asiento_lineas.h"
#include "support/in_view.h"
#include "support/json_text.h"
#include "ui/confirm_dialog.h"
#include "ui/field_error_line.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/searchable_select_field.h"
#include "ui/toast_service.h"
#include "walk_checks.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace {

// The program's routes over the demo company, for an administrator holding
// every permission the table names, in a window of a desktop's size.
struct FormProgram : RouteProgram {
    FormProgram()
    {
        QStringList names;
        for (const Route &route : routes)
            names << route.guard.permissions;
        names.removeDuplicates();
        signIn(names, QStringLiteral("Admin"));
        QWidget *view = router->view();
        view->resize(1024, 720);
        view->show();
        view->activateWindow();
    }

    // The create and edit forms of the modules outside the point of sale's
    // own folders, at a location of a demo record.
    QStringList formLocations() const
    {
        QStringList out;
        for (const Route &route : routes) {
            const QString &p = route.pattern;
            const bool form = p.endsWith(QLatin1String("/nuevo")) || p.endsWith(QLatin1String("/nueva"))
                || p.contains(QLatin1String("/editar/:"));
            const bool pos = p.startsWith(QLatin1String("/ventas")) || p.startsWith(QLatin1String("/apartados"))
                || p.startsWith(QLatin1String("/devoluciones")) || p.startsWith(QLatin1String("/transferencias"));
            if (!form || pos)
                continue;
            QStringList segments = p.split(QLatin1Char('/'));
            for (QString &segment : segments) {
                if (segment.startsWith(QLatin1Char(':')))
                    segment = segment == QLatin1String(":loteId") ? QStringLiteral("LT-0001") : QStringLiteral("1");
            }
            out << segments.join(QLatin1Char('/'));
        }
        return out;
    }

    // Opens `location` (over the current page when `onTop`, as the program
    // opens a form from its list) and waits for its form to be ready to save
    // (an edit form once its record was read); null when the page is not a
    // form or the record could not be read.
    FormView *open(const QString &location, bool onTop = false)
    {
        if (!showAt(location, onTop))
            return nullptr;
        QPointer<QWidget> page = router->currentPage();
        FormView *form = nullptr;
        const bool ready = QTest::qWaitFor(
            [&] {
                if (!page)
                    return true;
                // A record the demo company lacks: the page says it failed.
                for (const LoadStateStack *stack : page->findChildren<LoadStateStack *>()) {
                    if (stack->state() == LoadStateStack::State::Failed)
                        return true;
                }
                for (FormView *candidate : page->findChildren<FormView *>()) {
                    if (candidate->isVisible() && candidate->saveAction()->isEnabled()) {
                        form = candidate;
                        return true;
                    }
                }
                return false;
            },
            10000);
        if (ready && form)
            walk_checks::settle();
        return form;
    }
};

bool isControl(const QWidget *w)
{
    if (qobject_cast<const QLineEdit *>(w)) {
        // A drop-down's or spin box's own line is part of it.
        const QWidget *parent = w->parentWidget();
        return !qobject_cast<const QComboBox *>(parent) && !qobject_cast<const QAbstractSpinBox *>(parent);
    }
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QPlainTextEdit *>(w)
        || qobject_cast<const QTextEdit *>(w) || qobject_cast<const SearchableSelectFieldBase *>(w);
}

// Where every shown button and field of the page stands.
struct Places {
    QList<QPointer<QWidget>> widgets;
    QHash<QWidget *, QRect> rects;

    // Whether one of them was destroyed since: the page rebuilt a part of
    // itself (a late reply), which says nothing about the messages.
    bool rebuilt() const
    {
        return std::any_of(widgets.cbegin(), widgets.cend(), [](const QPointer<QWidget> &w) { return w.isNull(); });
    }
};

Places placesIn(QWidget *page)
{
    Places places;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (w->isVisible() && isControl(w)) {
            places.widgets << w;
            places.rects.insert(w, QRect(w->mapTo(page, QPoint(0, 0)), w->size()));
        }
    }
    return places;
}

// What moved, grew or went of `before`, named for the failure message.
QStringList movedSince(const Places &before, QWidget *page)
{
    const Places now = placesIn(page);
    QStringList moved;
    for (const QPointer<QWidget> &w : before.widgets) {
        if (!w)
            continue;
        const QRect was = before.rects.value(w);
        const QRect place = now.rects.value(w);
        if (place != was) {
            const QString name
                = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
            moved << QStringLiteral("%1 %2,%3 %4x%5 -> %6,%7 %8x%9")
                         .arg(name)
                         .arg(was.x())
                         .arg(was.y())
                         .arg(was.width())
                         .arg(was.height())
                         .arg(place.x())
                         .arg(place.y())
                         .arg(place.width())
                         .arg(place.height());
        }
    }
    return moved;
}

// A field of the form that takes Enter as a one-line control does.
QWidget *oneLineField(FormView *form)
{
    for (const QString &key : form->keys()) {
        QWidget *field = form->field(key);
        if (!field || !field->isVisible() || !field->isEnabled())
            continue;
        QWidget *focus = field->focusProxy() ? field->focusProxy() : field;
        if (qobject_cast<QLineEdit *>(focus) && !static_cast<QLineEdit *>(focus)->isReadOnly())
            return focus;
    }
    return nullptr;
}

// A button of the form's own row beside its save ("Volver", "Cancelar"),
// one that Enter presses; null without one.
QAbstractButton *otherButton(FormView *form)
{
    const QWidget *row = form->findChild<QWidget *>(QStringLiteral("formButtons"));
    if (!row)
        return nullptr;
    for (QAbstractButton *button : row->findChildren<QAbstractButton *>()) {
        if (button != form->saveButton() && button->isVisible() && button->isEnabled() && !button->isCheckable()
            && button->focusPolicy() != Qt::NoFocus)
            return button;
    }
    return nullptr;
}

// Types `text` over what `field` holds, as the user does.
void type(QLineEdit *field, const QString &text)
{
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// Gives `field` the focus, as Tab does; false when it takes none.
bool focusOn(QWidget *field)
{
    field->setFocus(Qt::TabFocusReason);
    return QTest::qWaitFor([field] { return field->hasFocus(); }, 5000);
}

// Whether the focus is on a field of one of the page's forms (not on a
// button or the page itself).
bool onAField(const QWidget *page)
{
    const QWidget *focus = QApplication::focusWidget();
    if (!page || !focus)
        return false;
    for (const FormView *form : page->findChildren<FormView *>()) {
        for (const QString &key : form->keys()) {
            const QWidget *field = form->field(key);
            if (field && (field == focus || field->isAncestorOf(focus)))
                return true;
        }
    }
    return false;
}

ConfirmDialog *openQuestion()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<ConfirmDialog *>(top); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Whether the focus stands in a field of the page's forms that shows a
// message, and whether any field of them shows one.
struct Messages {
    bool shown = false;
    bool focused = false;
};

Messages messagesOn(const QWidget *page)
{
    Messages out;
    const QWidget *focus = QApplication::focusWidget();
    for (const FormView *form : page->findChildren<FormView *>()) {
        for (const QString &key : form->keys()) {
            if (form->errorOf(key).isEmpty() || !form->isRowShown(key))
                continue;
            out.shown = true;
            const QWidget *field = form->field(key);
            if (focus && field && (field == focus || field->isAncestorOf(focus)))
                out.focused = true;
        }
    }
    return out;
}

// The last shown field of the form that takes the keyboard, for the
// backend to refuse by name.
QString lastFieldKey(FormView *form)
{
    const QStringList keys = form->keys();
    for (auto it = keys.crbegin(); it != keys.crend(); ++it) {
        const QWidget *field = form->field(*it);
        if (field && form->isRowShown(*it) && field->isEnabled() && field->focusPolicy() & Qt::TabFocus)
            return *it;
    }
    return QString();
}

// The first field of the form, in the form's order, that shows a message;
// empty when none does.
QString firstKeyWithAMessage(const FormView *form)
{
    for (const QString &key : form->keys()) {
        if (!form->errorOf(key).isEmpty() && form->isRowShown(key))
            return key;
    }
    return QString();
}

// The line that tells the message of `key`: the form's line under the
// field, or a select field's own inside it.
const QWidget *messageLineOf(const FormView *form, const QString &key)
{
    const FieldErrorLine *line = form->errorLabel(key);
    return line && line->hasMessage() ? static_cast<const QWidget *>(line) : form->field(key);
}

} // namespace

// The program, made once for the functions of a class that walks it.
class FormWalk : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_program = std::make_unique<FormProgram>();
        QVERIFY(QTest::qWaitForWindowActive(m_program->router->view()));
    }
    void cleanupTestCase() { m_program.reset(); }

protected:
    std::unique_ptr<FormProgram> m_program;
};

class TestFrameForms : public FormWalk {
    Q_OBJECT
private slots:

    void nothingMovesWhenMessagesOrOptionalRowsComeAndGo()
    {
        QStringList failures;
        QStringList notReached;
        int forms = 0;
        for (const QString &location : m_program->formLocations()) {
            FormView *form = m_program->open(location);
            if (!form) {
                notReached << location;
                continue;
            }
            ++forms;
            QWidget *page = m_program->router->currentPage();
            // A part rebuilt by a late reply is measured again.
            QStringList moved;
            for (int attempt = 0; attempt < 3; ++attempt) {
                moved.clear();
                const Places before = placesIn(page);
                // A message under every field at once, longer than a line.
                FieldErrors errors;
                for (const QString &key : form->keys())
                    errors.append({ key,
                        QStringLiteral("Este campo tiene un mensaje largo que no cabe en una sola "
                                       "línea del formulario y se corta donde termina el campo") });
                form->showErrors(errors);
                walk_checks::settle();
                for (const QString &m : movedSince(before, page))
                    moved << QStringLiteral(" with messages: ") + m;
                form->clearErrors();
                walk_checks::settle();
                for (const QString &m : movedSince(before, page))
                    moved << QStringLiteral(" after the messages: ") + m;

                // Each row the form keeps room for while hidden, shown and hidden again.
                for (const QString &key : form->keys()) {
                    QWidget *field = form->field(key);
                    if (form->isRowShown(key) || !reserved_room::kept(field))
                        continue;
                    form->setRowShown(key, true);
                    walk_checks::settle();
                    for (const QString &m : movedSince(before, page))
                        moved << QStringLiteral(" with row ") + key + QStringLiteral(": ") + m;
                    form->setRowShown(key, false);
                    walk_checks::settle();
                }
                if (!before.rebuilt())
                    break;
            }
            for (const QString &m : std::as_const(moved))
                failures << location + m;
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        // The walk reached the forms (a broken walk would prove nothing).
        QVERIFY2(
            forms >= 40, qPrintable(QStringLiteral("%1 forms; not reached: %2").arg(forms).arg(notReached.join(' '))));
    }
};

class TestFrameFormKeys : public FormWalk {
    Q_OBJECT
private slots:

    void enterSavesAndEscapeGoesBackAskingWhenSomethingWasTyped()
    {
        QStringList failures;
        int forms = 0;
        int withButton = 0;
        for (const QString &location : m_program->formLocations()) {
            // Escape with nothing typed leaves the form.
            FormView *form = m_program->open(location, true);
            if (!form)
                continue;
            // A create form opens on its first field, ready to type into.
            if (!location.contains(QLatin1String("/editar/")) && !onAField(m_program->router->currentPage()))
                failures << location + QStringLiteral(": the form did not open on its first field");
            QWidget *field = oneLineField(form);
            if (!field)
                continue;
            ++forms;
            if (!focusOn(field)) {
                failures << location + QStringLiteral(": the field takes no focus");
                continue;
            }
            QTest::keyClick(field, Qt::Key_Escape);
            if (!QTest::qWaitFor([&] { return m_program->router->currentLocation() != location; }, 5000))
                failures << location + QStringLiteral(": Escape did not go back");

            // Escape with something typed asks, and staying keeps the input.
            form = m_program->open(location, true);
            if (!form)
                continue;
            field = oneLineField(form);
            if (!focusOn(field))
                failures << location + QStringLiteral(": the field takes no focus");
            // A digit, which the number and date fields take too.
            QTest::keyClicks(field, QStringLiteral("1"));
            QTest::keyClick(field, Qt::Key_Escape);
            ConfirmDialog *question = nullptr;
            if (!QTest::qWaitFor([&] { return (question = openQuestion()) != nullptr; }, 5000)) {
                failures << location + QStringLiteral(": Escape with input did not ask");
                continue;
            }
            QTest::keyClick(question, Qt::Key_Escape);
            const Router *router = m_program->router.get();
            if (!QTest::qWaitFor([router] { return openQuestion() == nullptr && !router->isAskingToLeave(); }, 5000))
                failures << location + QStringLiteral(": Escape did not close the question");
            if (m_program->router->currentLocation() != location
                || !static_cast<QLineEdit *>(field)->text().endsWith(QLatin1Char('1'))) {
                failures << location + QStringLiteral(": staying lost the form or its input");
                continue;
            }

            // Enter in the one-line field asks for the save. The page's own
            // save is not run: its replies would land on the forms after.
            QObject::disconnect(form, &FormView::saveRequested, nullptr, nullptr);
            QSignalSpy saves(form, &FormView::saveRequested);
            QTest::keyClick(field, Qt::Key_Return);
            if (saves.count() != 1)
                failures << location + QStringLiteral(": Enter did not save");

            // Back to the page below, leaving the input (a page watching
            // more than its form may still ask): by Enter on the form's own
            // other button where it has one ("Volver", "Cancelar"), which
            // presses that button and never the save, else by Escape.
            form->markClean();
            const auto left = [&] {
                if (ConfirmDialog *asked = openQuestion())
                    asked->accept();
                return m_program->router->currentLocation() != location;
            };
            // The question closed above took the activation with it.
            m_program->router->view()->activateWindow();
            if (!QTest::qWaitForWindowActive(m_program->router->view()))
                failures << location + QStringLiteral(": the window did not come back");
            if (QAbstractButton *other = otherButton(form); other && focusOn(other)) {
                const QString text = other->text();
                QSignalSpy pressed(other, &QAbstractButton::clicked);
                QTest::keyClick(other, Qt::Key_Return);
                ++withButton;
                if (pressed.count() != 1 || saves.count() != 1)
                    failures << location + QStringLiteral(": Enter on \"%1\" did not press it").arg(text);
                if (m_program->router->currentLocation() == location && !openQuestion())
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            } else {
                QTest::keyClick(field, Qt::Key_Escape);
            }
            if (!QTest::qWaitFor(left, 5000))
                failures << location + QStringLiteral(": leaving after the save did not go back");
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        QVERIFY2(forms >= 30, qPrintable(QStringLiteral("%1 forms with a one-line field").arg(forms)));
        // The walk reached the forms' own buttons (a broken walk would prove nothing).
        QVERIFY2(
            withButton >= 30, qPrintable(QStringLiteral("%1 forms with a button beside the save").arg(withButton)));
    }
};

class TestFrameFormRefusals : public FormWalk {
    Q_OBJECT
private slots:

    // Saving from the keyboard (Space on the save button, scrolled to as Tab
    // scrolls, which is then disabled while the form is judged or sent) an
    // empty create form, which the form's own checks refuse, and an edit form
    // of a demo record, which the backend refuses with a 422 naming the
    // form's last field or naming none: either way the keyboard ends on a
    // field, the first one with a message in the form's order, never on
    // "Cancelar", "Volver" or the back arrow; and that field and its message
    // stand in view, inside every scroll area's viewport and not under the
    // page's app bar.
    void aRefusedSaveFocusesTheFirstFieldWithAMessage()
    {
        QStringList failures;
        int refused = 0;
        int walked = 0;
        // Read by the backend's thread.
        struct Refusal {
            std::mutex lock;
            std::string key;
            std::atomic<int> answered { 0 };
        };
        auto refusal = std::make_shared<Refusal>();
        m_program->backend.setHandler(
            [refusal](const FakeBackend::RecordedRequest &request) -> std::optional<FakeBackend::ScriptedReply> {
                if (request.method == "GET")
                    return std::nullopt;
                Json body = j(R"({"message": "Los datos proporcionados no son válidos."})");
                {
                    const std::lock_guard<std::mutex> held(refusal->lock);
                    if (!refusal->key.empty())
                        body["errors"][refusal->key] = Json::array({ "Este valor no es válido." });
                }
                ++refusal->answered;
                FakeBackend::ScriptedReply reply;
                reply.status = 422;
                reply.body = body.dump();
                return reply;
            });
        for (const QString &location : m_program->formLocations()) {
            ToastService::dismiss();
            FormView *form = m_program->open(location);
            if (!form)
                continue;
            QWidget *page = m_program->router->currentPage();
            // A form, create or edit, opens on a field, ready to type into.
            if (!onAField(page))
                failures << location + QStringLiteral(": the form did not open on a field");
            // Every other form is refused in the backend's words alone, with
            // no field named: the keyboard goes to the first field.
            {
                const std::lock_guard<std::mutex> held(refusal->lock);
                refusal->key = (++walked % 2 ? lastFieldKey(form) : QString()).toStdString();
            }
            const int sent = refusal->answered;
            QPushButton *save = form->saveButton();
            if (!save || !save->isVisible() || !save->isEnabled() || !focusOn(save))
                continue;
            in_view::scrollTo(save);
            QTest::keyClick(save, Qt::Key_Space);
            // Judged at once, or sent and answered.
            const bool answered = QTest::qWaitFor(
                [&] {
                    if (openQuestion())
                        return true;
                    // Refused by the form's checks, or sent, refused and told.
                    return !form->isSubmitting()
                        && (messagesOn(page).shown || ToastService::current(page) || refusal->answered > sent);
                },
                10000);
            if (ConfirmDialog *question = openQuestion()) {
                // A form that asks first (a closing, a deletion) is not refused here.
                question->reject();
                if (!QTest::qWaitFor([] { return openQuestion() == nullptr; }, 5000))
                    failures << location + QStringLiteral(": the question before the save did not close");
            } else if (!answered || m_program->router->currentLocation() != location) {
                // Not refused (a save the checks let through and a page that went on).
            } else {
                ++refused;
                walk_checks::settle();
                const Messages messages = messagesOn(page);
                const QWidget *focus = QApplication::focusWidget();
                const QString on = focus
                    ? (focus->objectName().isEmpty() ? QString::fromLatin1(focus->metaObject()->className())
                                                     : focus->objectName())
                    : QStringLiteral("nothing");
                if (!onAField(page))
                    failures << location + QStringLiteral(": the refused save left the focus on ") + on;
                else if (messages.shown && !messages.focused)
                    failures << location + QStringLiteral(": the focus is on a field without a message (") + on
                            + QLatin1Char(')');
                else if (const QString first = firstKeyWithAMessage(form);
                         !first.isEmpty() && !(form->field(first) == focus || form->field(first)->isAncestorOf(focus)))
                    failures << location
                            + QStringLiteral(": the focus is on %1, not on the first field with a message (%2)")
                                  .arg(on, first);
                else {
                    // Settled: what the form scrolls waits for the layouts.
                    QTest::qWait(0);
                    walk_checks::settle();
                    if (const QString out = in_view::whyNot(focus); !out.isEmpty())
                        failures << location + QStringLiteral(": the focused field (%1) is %2").arg(on, out);
                    if (!first.isEmpty()) {
                        if (const QString out = in_view::whyNot(messageLineOf(form, first)); !out.isEmpty())
                            failures << location + QStringLiteral(": the message of %1 is %2").arg(first, out);
                    }
                }
            }
            // The next form replaces this one without asking.
            form->markClean();
        }
        m_program->backend.setHandler({});
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        QVERIFY2(refused >= 30, qPrintable(QStringLiteral("%1 forms refused").arg(refused)));
    }
};

// The forms that a screen draws of several forms or of fields of its own,
// refused by their checks from the keyboard at the house's smallest window:
// the first field with a message in the page's order takes the keyboard,
// and it and its message stand in view.
class TestNamedFormRefusals : public FormWalk {
    Q_OBJECT
private slots:
    void init()
    {
        ToastService::dismiss();
        m_program->router->view()->resize(800, 600);
        walk_checks::settle();
    }

    void aRefusedSaveFocusesTheFirstFieldWithAMessageInView_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QStringList>("typed"); // key=text; "#n" picks entry n of a drop-down
        QTest::addColumn<QString>("first");
        QTest::addColumn<QStringList>("messages"); // key=message, the first one's included
        QTest::newRow("printer: an empty port before a bad feed")
            << "/configuracion/impresoras" << QStringList { "ip=", "port=", "feedLines=x" } << "port"
            << QStringList { "port=Requerido", "feedLines=Valor inválido (0-255)" };
        QTest::newRow("printer: the feed alone")
            << "/configuracion/impresoras" << QStringList { "port=9100", "feedLines=" } << "feedLines"
            << QStringList { "feedLines=Requerido" };
        QTest::newRow("customer: an empty name before the address")
            << "/clientes/nuevo" << QStringList {} << "nombre"
            << QStringList { "nombre=Requerido", "direccion=Requerido" };
        QTest::newRow("customer: an e-mail that is no address, negative points")
            << "/clientes/nuevo" << QStringList { "nombre=Ana", "email=abc", "puntos=-5", "direccion=Barrio Abajo" }
            << "email"
            << QStringList { "email=El correo debe tener la forma nombre@dominio.com, sin espacios.",
                   "puntos=Los puntos no pueden ser negativos." };
        QTest::newRow("expense: no payment method")
            << "/gastos/nuevo" << QStringList { "sucursal_id=#0", "descripcion=Agua", "monto=150" } << "metodo_pago"
            << QStringList { "metodo_pago=Seleccione el método de pago" };
        QTest::newRow("product: no price") << "/productos/nuevo" << QStringList { "nombre=Café de altura" } << "precio"
                                           << QStringList { "precio=Requerido" };
        QTest::newRow("product: a 2,000-character name")
            << "/productos/nuevo" << QStringList { QStringLiteral("nombre=") + QString(2000, QLatin1Char('x')) }
            << "nombre" << QStringList { "nombre=Máximo 255 caracteres", "precio=Requerido" };
        QTest::newRow("employee: everything empty") << "/empleados/nuevo" << QStringList {} << "nombre"
                                                    << QStringList { "nombre=Requerido", "apellido=Requerido" };
        QTest::newRow("employee: no surname")
            << "/empleados/nuevo" << QStringList { "nombre=Ana" } << "apellido" << QStringList { "apellido=Requerido" };
        QTest::newRow("company: no name")
            << "/empresa" << QStringList { "razon_social=", "email=abc" } << "razon_social"
            << QStringList { "razon_social=Requerido", "email=Email inválido" };
    }
    void aRefusedSaveFocusesTheFirstFieldWithAMessageInView()
    {
        QFETCH(QString, location);
        QFETCH(QStringList, typed);
        QFETCH(QString, first);
        QFETCH(QStringList, messages);
        // The expense form's branches, of which the walk's backend has no
        // list of its own.
        m_program->backend.setHandler(
            [](const FakeBackend::RecordedRequest &request) -> std::optional<FakeBackend::ScriptedReply> {
                if (request.method != "GET" || request.path != "/api/gastos/sucursales")
                    return std::nullopt;
                FakeBackend::ScriptedReply reply;
                reply.body = R"([{"id": 1, "nombre": "Casa Matriz"}, {"id": 2, "nombre": "Sucursal Norte"}])";
                return reply;
            });
        FormView *form = m_program->open(location);
        m_program->backend.setHandler({});
        QVERIFY2(form, qPrintable(location));
        // An edit form's record read (a page may show its form while it reads).
        QWidget *page = m_program->router->currentPage();
        const auto reading = [page] {
            const QList<LoadStateStack *> stacks = page->findChildren<LoadStateStack *>();
            return std::any_of(stacks.cbegin(), stacks.cend(),
                [](const LoadStateStack *stack) { return stack->state() == LoadStateStack::State::Loading; });
        };
        QTRY_VERIFY(!reading());

        for (const QString &entry : typed) {
            const QString key = entry.section(QLatin1Char('='), 0, 0);
            const QString text = entry.section(QLatin1Char('='), 1);
            QWidget *field = form->field(key);
            QVERIFY2(field, qPrintable(key));
            if (auto *line = qobject_cast<QLineEdit *>(field))
                line->setText(text);
            else if (auto *plain = qobject_cast<QPlainTextEdit *>(field))
                plain->setPlainText(text);
            else if (auto *box = qobject_cast<QComboBox *>(field); box && text.startsWith(QLatin1Char('#')))
                QTRY_VERIFY2((box->setCurrentIndex(text.mid(1).toInt()), box->currentIndex() == text.mid(1).toInt()),
                    qPrintable(key));
            else
                QFAIL(qPrintable(key));
        }
        // The save pressed at the page's end, where Tab reaches it.
        QPushButton *save = form->saveButton();
        QVERIFY(save && save->isVisible());
        QVERIFY(focusOn(save));
        in_view::scrollTo(save);
        QTest::keyClick(save, Qt::Key_Space);
        QTRY_VERIFY(!form->errorOf(first).isEmpty());
        QTest::qWait(0);
        walk_checks::settle();
        for (const QString &entry : messages)
            QCOMPARE(form->errorOf(entry.section(QLatin1Char('='), 0, 0)), entry.section(QLatin1Char('='), 1));
        QWidget *focus = QApplication::focusWidget();
        QWidget *field = form->field(first);
        QVERIFY2(focus && (focus == field || field->isAncestorOf(focus)),
            qPrintable(QStringLiteral("focus on %1").arg(focus ? focus->objectName() : QStringLiteral("nothing"))));
        QVERIFY2(in_view::inSight(focus), qPrintable(in_view::whyNot(focus)));
        QVERIFY2(in_view::inSight(messageLineOf(form, first)), qPrintable(in_view::whyNot(messageLineOf(form, first))));
        // Nothing typed was lost.
        for (const QString &entry : typed) {
            if (auto *line = qobject_cast<QLineEdit *>(form->field(entry.section(QLatin1Char('='), 0, 0))))
                QCOMPARE(line->text(), entry.section(QLatin1Char('='), 1));
        }
        QCOMPARE(m_program->router->currentLocation(), location);
        form->markClean();
    }

    void aJournalEntryGoesToTheLineItSpeaksOf()
    {
        FormView *form = m_program->open(QStringLiteral("/asientos/nuevo"));
        QVERIFY(form);
        auto *lineas = qobject_cast<AsientoLineas *>(form->field(QStringLiteral("detalles")));
        QVERIFY(lineas);
        QTRY_VERIFY(lineas->cuenta(0)->count() > 1);
        // The first line complete, the second without an account.
        lineas->cuenta(0)->setCurrentIndex(1);
        emit lineas->cuenta(0)->activated(1);
        type(lineas->debe(0), QStringLiteral("100"));
        lineas->agregar()->click();
        type(lineas->haber(1), QStringLiteral("100"));
        const auto press = [form] {
            QPushButton *save = form->saveButton();
            QVERIFY(focusOn(save));
            in_view::scrollTo(save);
            QTest::keyClick(save, Qt::Key_Space);
        };
        press();
        QTRY_COMPARE(QApplication::focusWidget(), lineas->cuenta(1));
        QCOMPARE(form->errorOf(QStringLiteral("detalles")), QStringLiteral("Selecciona una cuenta en cada línea"));
        QTest::qWait(0);
        QVERIFY2(in_view::inSight(lineas->cuenta(1)), qPrintable(in_view::whyNot(lineas->cuenta(1))));

        // Every line with its account, the sums apart: the first line's "Debe".
        lineas->cuenta(1)->setCurrentIndex(2);
        emit lineas->cuenta(1)->activated(2);
        type(lineas->haber(1), QStringLiteral("90"));
        press();
        QTRY_COMPARE(QApplication::focusWidget(), lineas->debe(0));
        QCOMPARE(
            form->errorOf(QStringLiteral("detalles")), QStringLiteral("El asiento no está cuadrado (Debe ≠ Haber)"));
        QTest::qWait(0);
        QVERIFY2(in_view::inSight(lineas->debe(0)), qPrintable(in_view::whyNot(lineas->debe(0))));
        QVERIFY2(in_view::inSight(form->errorLabel(QStringLiteral("detalles"))),
            qPrintable(in_view::whyNot(form->errorLabel(QStringLiteral("detalles")))));
        form->markClean();
    }

    void theEmployeeFormOpensOnItsFirstField()
    {
        FormView *form = m_program->open(QStringLiteral("/empleados/nuevo"));
        QVERIFY(form);
        QTRY_COMPARE(QApplication::focusWidget(), form->field(QStringLiteral("nombre")));
    }

    // Enter in any field of the printer settings, the numbers beside each
    // other included, saves as in a text field; refused, it goes to the
    // first bad field.
    void enterInTheNumberFieldsSaves_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("the address") << "ip";
        QTest::newRow("the port") << "port";
        QTest::newRow("the feed") << "feedLines";
    }
    void enterInTheNumberFieldsSaves()
    {
        QFETCH(QString, key);
        FormView *form = m_program->open(QStringLiteral("/configuracion/impresoras"));
        QVERIFY(form);
        auto *screen = qobject_cast<ImpresorasScreen *>(m_program->router->currentPage());
        QVERIFY(screen);
        auto *field = qobject_cast<QLineEdit *>(form->field(key));
        QVERIFY(field);
        screen->portField()->setText(QStringLiteral("9101"));
        screen->feedLinesField()->setText(QStringLiteral("4"));
        QSignalSpy saved(screen, &ImpresorasScreen::saved);
        QVERIFY(focusOn(field));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(saved.count(), 1);
        QCOMPARE(m_program->bed.prefs->getInt(QStringLiteral("printer.pos.port")), 9101);
        QVERIFY(ToastService::current(screen));
        QCOMPARE(ToastService::current(screen)->text, QStringLiteral("Configuración de impresoras guardada"));

        screen->portField()->clear();
        QVERIFY(focusOn(field));
        QTest::keyClick(field, Qt::Key_Enter);
        QTRY_COMPARE(saved.count(), 2);
        QCOMPARE(screen->errorOf(QStringLiteral("port")), QStringLiteral("Requerido"));
        QCOMPARE(QApplication::focusWidget(), screen->portField());
        form->markClean();
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestNamedFormRefusals)
MARVA_TEST_MAIN(TestFrameForms)
MARVA_TEST_MAIN(TestFrameFormKeys)
MARVA_TEST_MAIN(TestFrameFormRefusals)
#include "test_frame_forms.moc"
