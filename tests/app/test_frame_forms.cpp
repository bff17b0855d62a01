// Every create and edit form the route table builds, opened as a user opens
// it over the demo company's data: Enter in a field runs its save and on a
// focused button presses that button, Escape goes back (asking first when
// something was typed), and no button or field moves when the form's
// messages show and clear or its optional rows come and go.
#include "route_program.h"
#include "support/json_text.h"
#include "ui/confirm_dialog.h"
#include "ui/field_error_line.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/searchable_select_field.h"
#include "ui/toast_service.h"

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
        runTask(onTop && router->currentPage() ? router->push(location) : router->go(location));
        if (router->currentLocation() != location)
            return nullptr;
        // A question or toast of the form before may have taken the
        // activation with it when it closed.
        router->view()->activateWindow();
        if (!QTest::qWaitForWindowActive(router->view()))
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
            settle();
        return form;
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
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
                FormProgram::settle();
                for (const QString &m : movedSince(before, page))
                    moved << QStringLiteral(" with messages: ") + m;
                form->clearErrors();
                FormProgram::settle();
                for (const QString &m : movedSince(before, page))
                    moved << QStringLiteral(" after the messages: ") + m;

                // Each row the form keeps room for while hidden, shown and hidden again.
                for (const QString &key : form->keys()) {
                    QWidget *field = form->field(key);
                    if (form->isRowShown(key) || !reserved_room::kept(field))
                        continue;
                    form->setRowShown(key, true);
                    FormProgram::settle();
                    for (const QString &m : movedSince(before, page))
                        moved << QStringLiteral(" with row ") + key + QStringLiteral(": ") + m;
                    form->setRowShown(key, false);
                    FormProgram::settle();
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

    // Saving from the keyboard (Space on the save button, which is then
    // disabled while the form is judged or sent) an empty create form, which
    // the form's own checks refuse, and an edit form of a demo record, which
    // the backend refuses with a 422 naming the form's last field or naming
    // none: either way the keyboard ends on a field, the first one with a
    // message, never on "Cancelar", "Volver" or the back arrow.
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
                FormProgram::settle();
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
            }
            // The next form replaces this one without asking.
            form->markClean();
        }
        m_program->backend.setHandler({});
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        QVERIFY2(refused >= 30, qPrintable(QStringLiteral("%1 forms refused").arg(refused)));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestFrameForms)
MARVA_TEST_MAIN(TestFrameFormKeys)
MARVA_TEST_MAIN(TestFrameFormRefusals)
#include "test_frame_forms.moc"
