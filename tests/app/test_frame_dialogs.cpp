// Every dialog the route table's pages open, found as a user finds them over
// the demo company's data: each page's buttons, its lists' first rows (Enter
// and the row's commands) and its picker fields are pressed one at a time;
// a press that changed the page, or opened a dialog, is followed by the
// presses of what it brought, and a page it led to (a record of a list) is
// walked in its turn. Each dialog met is held to the keys every dialog
// keeps: it opens on its first field (on a button without one), Tab and
// Shift+Tab reach every shown button, Escape closes it at once with
// nothing typed and asks once something was typed (staying keeps it), and
// Enter from a field runs its main action. The backend refuses every write
// while the walk presses, so that none lands on the cases after.
#include "route_program.h"
#include "screens/ventas/pos/cart_lines_view.h"
#include "support/demo_data_all.h"
#include "support/toast_text.h"
#include "ui/confirm_dialog.h"
#include "ui/dialog_rules.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/key_rules.h"
#include "ui/leave_guard.h"
#include "ui/searchable_select_field.h"
#include "ui/toast_service.h"
#include "walk_checks.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

// The addresses a page would hand to the desktop stay in the test.
class UrlSink : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl &url) { opened << url; }

public:
    QList<QUrl> opened;
};

const char *const urlSchemes[] = { "http", "https", "file", "mailto", "tel", "whatsapp" };

QString describe(const QWidget *w)
{
    if (!w)
        return QStringLiteral("nothing");
    QString out = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        out += QLatin1Char('#') + w->objectName();
    if (const auto *b = qobject_cast<const QAbstractButton *>(w); b && !b->text().isEmpty())
        out += QStringLiteral(" \"%1\"").arg(b->text());
    else if (!w->toolTip().isEmpty())
        out += QStringLiteral(" (%1)").arg(w->toolTip());
    return out;
}

using walk_checks::isPartOfAControl;
using walk_checks::takesInput;

// The controls Tab stops at in `scope`, in its order.
QList<QWidget *> tabStops(QWidget *scope)
{
    QList<QWidget *> out;
    QSet<QWidget *> seen;
    for (QWidget *w = scope->nextInFocusChain(); w && w != scope && !seen.contains(w); w = w->nextInFocusChain()) {
        seen.insert(w);
        if (scope->isAncestorOf(w) && w->isVisible() && w->isEnabled() && !w->focusProxy()
            && (w->focusPolicy() & Qt::TabFocus))
            out << w;
    }
    return out;
}

// The first field Tab stops at; null without one.
QWidget *firstField(QWidget *scope)
{
    for (QWidget *w : tabStops(scope)) {
        if (takesInput(w, scope))
            return w;
    }
    return nullptr;
}

// What `focus` stands on, as one control: a spin box for its line.
QWidget *focusedControlOf(QWidget *focus)
{
    if (focus && focus->parentWidget()
        && (qobject_cast<QAbstractSpinBox *>(focus->parentWidget())
            || qobject_cast<QComboBox *>(focus->parentWidget())))
        return focus->parentWidget();
    return focus;
}

QWidget *focusedControl()
{
    return focusedControlOf(QApplication::focusWidget());
}

// One press of the walk: a button, Enter on a list's first row, one of that
// row's commands, or opening a picker field; named by what it shows and its
// rank among its namesakes, so that it is found again on a page made anew.
struct Step {
    enum class Kind { Button, MenuCommand, Activate, RowCommand, Picker, Recipe };
    Kind kind = Kind::Button;
    QString name;
    int rank = 0;
    QString command; // the text of the row's or the button's command
    int row = 0;

    QString text() const
    {
        const QString base = rank ? QStringLiteral("%1 [%2]").arg(name).arg(rank) : name;
        switch (kind) {
        case Kind::Activate:
            return QStringLiteral("Enter on the first row of ") + base;
        case Kind::RowCommand:
            return QStringLiteral("\"%1\" on row %2 of %3").arg(command).arg(row + 1).arg(base);
        case Kind::MenuCommand:
            return QStringLiteral("\"%1\" in the menu of %2").arg(command, base);
        case Kind::Picker:
            return QStringLiteral("the picker ") + base;
        case Kind::Recipe:
            return QStringLiteral("the way to ") + name;
        case Kind::Button:
            break;
        }
        return base;
    }
};

QMenu *menuOf(const QAbstractButton *b)
{
    if (const auto *push = qobject_cast<const QPushButton *>(b))
        return push->menu();
    if (const auto *tool = qobject_cast<const QToolButton *>(b))
        return tool->menu();
    return nullptr;
}

using Path = QList<Step>;

QString pathText(const Path &path)
{
    QStringList parts;
    for (const Step &s : path)
        parts << s.text();
    return parts.join(QStringLiteral(" > "));
}

QList<QAbstractButton *> buttonsIn(QWidget *scope)
{
    QList<QAbstractButton *> out;
    for (QAbstractButton *b : scope->findChildren<QAbstractButton *>()) {
        if (b->window() != scope->window() || !b->isVisible() || !b->isEnabled() || isPartOfAControl(b, scope))
            continue;
        // The way back and the end of the session open nothing.
        if (b->objectName() == QLatin1String("backButton") || b->objectName() == QLatin1String("logoutButton"))
            continue;
        out << b;
    }
    return out;
}

QList<QAbstractItemView *> viewsIn(QWidget *scope)
{
    QList<QAbstractItemView *> out;
    for (QAbstractItemView *v : scope->findChildren<QAbstractItemView *>()) {
        if (v->window() == scope->window() && v->isVisible() && v->isEnabled() && v->model()
            && v->model()->rowCount() > 0 && !isPartOfAControl(v, scope))
            out << v;
    }
    return out;
}

QList<SearchableSelectFieldBase *> pickersIn(QWidget *scope)
{
    QList<SearchableSelectFieldBase *> out;
    for (SearchableSelectFieldBase *f : scope->findChildren<SearchableSelectFieldBase *>()) {
        if (f->window() == scope->window() && f->isVisible() && f->isEnabled())
            out << f;
    }
    return out;
}

template<typename W> W *nth(const QList<W *> &widgets, const QString &name, int rank)
{
    int seen = 0;
    for (W *w : widgets) {
        if (describe(w) == name && seen++ == rank)
            return w;
    }
    return nullptr;
}

template<typename W> void addSteps(QList<Step> &out, Step::Kind kind, const QList<W *> &widgets)
{
    QHash<QString, int> ranks;
    for (W *w : widgets) {
        const QString name = describe(w);
        const int rank = ranks[name]++;
        if constexpr (std::is_same_v<W, QAbstractButton>) {
            // A button with a menu: each of its commands, as the menu runs them.
            if (const QMenu *menu = menuOf(w)) {
                for (const QAction *a : menu->actions()) {
                    if (a->isEnabled() && a->isVisible() && !a->isSeparator() && !a->menu())
                        out.append({ Step::Kind::MenuCommand, name, rank, a->text() });
                }
                continue;
            }
        }
        out.append({ kind, name, rank, QString() });
    }
}

// The presses a page or dialog offers now, its rows' commands aside.
QList<Step> stepsIn(QWidget *scope)
{
    QList<Step> out;
    addSteps(out, Step::Kind::Button, buttonsIn(scope));
    addSteps(out, Step::Kind::Picker, pickersIn(scope));
    addSteps(out, Step::Kind::Activate, viewsIn(scope));
    return out;
}

QStringList names(const QList<Step> &steps)
{
    QStringList out;
    for (const Step &s : steps)
        out << s.text();
    return out;
}

// The dialogs shown, the topmost last: one opened over another comes after
// it (the list of top-level windows keeps no stacking order).
QList<QDialog *> openDialogs()
{
    QList<QDialog *> out;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
            out << dialog;
    }
    const auto depth = [](const QWidget *w) {
        int n = 0;
        for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            n += qobject_cast<const QDialog *>(p) ? 1 : 0;
        return n;
    };
    const QWidget *modal = QApplication::activeModalWidget();
    std::stable_sort(out.begin(), out.end(), [&](const QDialog *a, const QDialog *b) {
        if (depth(a) != depth(b))
            return depth(a) < depth(b);
        return b == modal && a != modal;
    });
    return out;
}

QMenu *openMenu()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *menu = qobject_cast<QMenu *>(top); menu && menu->isVisible())
            return menu;
    }
    return nullptr;
}

// Qt's own dialogs (a file to pick) are not the program's.
bool isQtsOwn(const QDialog *dialog)
{
    const QByteArray name(dialog->metaObject()->className());
    return name.startsWith('Q') && name != "QDialog";
}

// The leaving question, open over `dialog`.
ConfirmDialog *questionOver(const QDialog *dialog)
{
    for (QDialog *open : openDialogs()) {
        auto *question = qobject_cast<ConfirmDialog *>(open);
        if (question && question != dialog && question->parentWidget() == dialog)
            return question;
    }
    return nullptr;
}

bool isLeaveQuestion(const ConfirmDialog *question)
{
    const auto *text = question->findChild<QLabel *>(QStringLiteral("confirmText"));
    return text && text->text() == leave_guard::question
        && question->confirmButton()->text() == leave_guard::discardText
        && question->cancelButton()->text() == leave_guard::stayText;
}

// The main action Enter from a field runs: the bound one, else the default button.
QAbstractButton *mainOf(QDialog *dialog)
{
    if (QAbstractButton *main = key_rules::mainButton(dialog))
        return main;
    for (QPushButton *push : dialog->findChildren<QPushButton *>()) {
        if (push->isDefault() && push->window() == dialog)
            return push;
    }
    return nullptr;
}

// A field that takes a typed digit: a line or a spin box.
bool takesADigit(const QWidget *w)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(w))
        return !line->isReadOnly();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
        return !spin->isReadOnly();
    return false;
}

bool isNumeric(const QWidget *w)
{
    if (qobject_cast<const QAbstractSpinBox *>(w))
        return !w->inherits("QDateTimeEdit");
    const auto *line = qobject_cast<const QLineEdit *>(w);
    return line
        && (line->validator() || (line->inputMethodHints() & (Qt::ImhFormattedNumbersOnly | Qt::ImhDigitsOnly)));
}

QString textOf(const QWidget *w)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(w))
        return line->text();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
        return spin->text();
    return QString();
}

// The questions only an answer closes, and why: Escape leaves them open.
const QSet<QString> answerOnly {
    // The cash handed over beyond what is owed is given back, kept as the
    // customer's credit or the payment mended: nothing is left undecided.
    QStringLiteral("ExcessDialog"),
};

// The dialogs that open on a field of their own choice rather than the
// first, and why: class -> the field.
const QHash<QString, QString> choseItsField {
    // The amount handed over is what the cashier types at once; the method
    // above it is chosen only for another way of paying.
    { QStringLiteral("PagoDialog"), QStringLiteral("entregado") },
    // A line of a transfer starts with the search for its item; the kind of
    // item above it is changed only for supplies.
    { QStringLiteral("TransferDetalleDialog"), QStringLiteral("itemSearch") },
};

struct DialogProgram : RouteProgram {
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<std::atomic<bool>> refuseWrites = std::make_shared<std::atomic<bool>>(true);
    UrlSink urls;

    explicit DialogProgram(bool operatorPages)
    {
        for (const char *scheme : urlSchemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &urls, "open");
        // The demo program's whole company: its sales on credit, the open
        // till, the month's business.
        addDemoData(backend);
        // What the demo's administrator holds, and whatever a route asks for besides.
        QStringList names;
        for (const Route &route : routes)
            names << route.guard.permissions;
        const Json admin = backend.userRecord("admin").value_or(Json::object());
        for (const Json &role : admin.value("roles", Json::array())) {
            for (const Json &permiso : role.value("permisos", Json::array()))
                names << QString::fromStdString(permiso.value("nombre", std::string()));
        }
        // Held by no demo user, yet a role may be given it: what it opens is walked too.
        names << QStringLiteral("ventas.ajuste");
        names.removeDuplicates();
        bed.restoreAs(QStringLiteral("Admin"), names, operatorPages);
        runTask(bed.secure->write(session_keys::token, QString::fromStdString(backend.issueToken("admin"))));
        runTask(bed.session->init());
        // The demo's own business endpoints (a sale's invoice, the till), as the demo program serves them.
        backend.serveDomainEndpoints(true);
        key_rules::install(qApp);
        client = ApiClient::create(bed.session.get());
        backend.setHandler(
            [refuse = refuseWrites](
                const FakeBackend::RecordedRequest &request) -> std::optional<FakeBackend::ScriptedReply> {
                // A sale's edit lock guards no data: taking it lets the editor open.
                if (request.method == "GET" || !*refuse || request.path.find("/edit-lock/") != std::string::npos)
                    return std::nullopt;
                FakeBackend::ScriptedReply reply;
                reply.status = 422;
                reply.body = R"({"message": "Los datos proporcionados no son válidos."})";
                return reply;
            });
        QWidget *view = router->view();
        view->resize(1024, 720);
        view->show();
        view->activateWindow();
    }
    ~DialogProgram()
    {
        for (const char *scheme : urlSchemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    int inFlight() const
    {
        QNetworkAccessManager *nam = client->networkManager();
        if (!nam)
            return 0;
        int n = 0;
        for (const QNetworkReply *reply : nam->findChildren<QNetworkReply *>()) {
            if (!reply->isFinished())
                ++n;
        }
        return n;
    }

    // Until no request is unanswered and the events are delivered, three
    // rounds running; false when that did not come.
    bool settle()
    {
        const QDeadlineTimer deadline(20000);
        int quiet = 0;
        while (!deadline.hasExpired()) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (inFlight() == 0) {
                if (++quiet >= 3)
                    return true;
            } else {
                quiet = 0;
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
            }
        }
        return false;
    }

    // Closes every dialog and menu left open, Qt's own and questions too.
    void closeAll()
    {
        // What a closing delivers (the opener's own wait ending) comes first.
        settle();
        for (int round = 0; round < 8; ++round) {
            if (QMenu *menu = openMenu())
                menu->close();
            const QList<QDialog *> open = openDialogs();
            if (open.isEmpty())
                break;
            for (QDialog *d : open)
                d->reject();
            settle();
        }
        ToastService::dismiss();
    }

    // The page at `location`, opened afresh; null when it could not be had
    // or failed to read its data.
    QWidget *open(const QString &location)
    {
        closeAll();
        if (!showAt(location))
            return nullptr;
        settle();
        QWidget *page = router->currentPage();
        for (const LoadStateStack *stack : page->findChildren<LoadStateStack *>()) {
            if (stack->isVisible() && stack->state() == LoadStateStack::State::Failed)
                return nullptr;
        }
        return page;
    }
};

// The name a dialog is counted under: its class, and a plain QDialog's object name.
QString dialogKey(const QDialog *dialog)
{
    const QString name = QString::fromLatin1(dialog->metaObject()->className());
    return name == QLatin1String("QDialog") ? name + QLatin1Char('#') + dialog->objectName() : name;
}

// What a recipe does on a page, as a user would, each press followed by
// what it brings; after a failed step the others do nothing.
struct Hand {
    DialogProgram &program;
    QWidget *page;
    QPointer<QWidget> last; // the control last pressed
    bool ok = true;

    // The dialog on top, else the page.
    QWidget *top() const
    {
        const QList<QDialog *> open = openDialogs();
        return open.isEmpty() ? page : open.last();
    }
    template<typename W> W *find(const QString &name) const
    {
        for (W *w : top()->findChildren<W *>()) {
            const auto *b = qobject_cast<const QAbstractButton *>(w);
            if (w->isVisible() && w->isEnabled() && (w->objectName() == name || (b && b->text() == name)))
                return w;
        }
        return nullptr;
    }
    // What a press brings may take the pressed control away (a pick closes its list).
    Hand &done(QWidget *pressed)
    {
        ok = pressed != nullptr;
        last = pressed;
        const QString what = describe(pressed);
        program.settle();
        if (qEnvironmentVariableIsSet("WALK_DEBUG"))
            qInfo("    hand: %s, then %s on top %s", qPrintable(what), qPrintable(describe(top())),
                qPrintable(toastText()));
        return *this;
    }
    // The first shown button of these names (object name or text).
    Hand &press(const QStringList &names)
    {
        if (!ok)
            return *this;
        for (const QString &name : names) {
            if (QAbstractButton *b = find<QAbstractButton>(name)) {
                b->setFocus(Qt::TabFocusReason);
                b->click();
                return done(b);
            }
        }
        return done(nullptr);
    }
    Hand &press(const QString &name) { return press(QStringList { name }); }
    // Its main button, from the keyboard.
    Hand &confirm()
    {
        auto *dialog = qobject_cast<QDialog *>(top());
        QAbstractButton *main = ok && dialog ? mainOf(dialog) : nullptr;
        if (main)
            main->click();
        return done(main);
    }
    // The drop-down's first entry, as Down on it takes it; by its name or its placeholder.
    Hand &choose(const QString &name)
    {
        if (!ok)
            return *this;
        for (QComboBox *box : top()->findChildren<QComboBox *>()) {
            if (box->isVisible() && box->count() > 0 && (box->objectName() == name || box->placeholderText() == name)) {
                box->setFocus(Qt::TabFocusReason);
                if (box->currentIndex() < 0)
                    QTest::keyClick(box, Qt::Key_Down);
                return done(box->currentIndex() >= 0 ? box : nullptr);
            }
        }
        return done(nullptr);
    }
    // Enter on a row of the named list.
    Hand &enter(const QString &name, int row = 0)
    {
        if (!ok)
            return *this;
        auto *view = find<QAbstractItemView>(name);
        if (!view || !view->model() || view->model()->rowCount() <= row)
            return done(nullptr);
        view->setFocus(Qt::TabFocusReason);
        view->setCurrentIndex(view->model()->index(row, 0));
        QTest::keyClick(view, Qt::Key_Return);
        return done(view);
    }
    // Types into the named line; with `submit`, Enter after it.
    Hand &type(const QString &name, const QString &text, bool submit = false)
    {
        if (!ok)
            return *this;
        auto *line = find<QLineEdit>(name);
        if (line) {
            line->setFocus(Qt::TabFocusReason);
            line->selectAll();
            QTest::keyClicks(line, text);
            if (submit)
                QTest::keyClick(line, Qt::Key_Return);
        }
        return done(line);
    }
    // Until the named list shows a row holding `text` (a search is sent a moment after the typing).
    Hand &waitForRow(const QString &name, const QString &text)
    {
        if (!ok)
            return *this;
        auto *view = find<QAbstractItemView>(name);
        const bool shown = view
            && QTest::qWaitFor(
                [view, &text] {
                    const QAbstractItemModel *m = view->model();
                    for (int row = 0; row < m->rowCount(); ++row) {
                        for (int column = 0; column < m->columnCount(); ++column) {
                            if (m->index(row, column).data().toString().contains(text))
                                return true;
                        }
                    }
                    return false;
                },
                10000);
        if (!shown && view && qEnvironmentVariableIsSet("WALK_DEBUG")) {
            for (int row = 0; row < std::min(5, view->model()->rowCount()); ++row)
                qInfo("    row %d: %s", row, qPrintable(view->model()->index(row, 1).data().toString()));
        }
        return done(shown ? view : nullptr);
    }
    // The command of the row of `view`, when the row offers it.
    Hand &rowCommandAt(QAbstractItemView *view, int row, const QString &command)
    {
        if (!ok)
            return *this;
        view->setFocus(Qt::TabFocusReason);
        view->setCurrentIndex(view->model()->index(row, 0));
        QTest::keyClick(view, Qt::Key_Menu);
        QMenu *menu = openMenu();
        for (QAction *a : menu ? menu->actions() : QList<QAction *>()) {
            if (a->text() == command && a->isEnabled()) {
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                return done(view);
            }
        }
        if (menu)
            menu->close();
        return done(nullptr);
    }
    // The command of the first row of the named list that offers it.
    Hand &rowCommand(const QString &name, const QString &command)
    {
        if (!ok)
            return *this;
        auto *view = find<QAbstractItemView>(name);
        for (int row = 0; view && row < std::min(20, view->model()->rowCount()); ++row) {
            if (rowCommandAt(view, row, command).ok)
                return *this;
            ok = true;
        }
        return done(nullptr);
    }
    QWidget *result() const { return ok ? last : nullptr; }
};

// A dialog the walk's presses alone do not reach: the page, and what a user
// does there first (chooses a branch, fills the cart, types an amount).
struct Recipe {
    QString dialog; // what it opens (dialogKey)
    QString location;
    // The presses, on the page as opened; the control the last one was made on, null when one failed.
    std::function<QWidget *(Hand &)> open;
    // Set before the dialog is walked, and undone after (true, then false).
    std::function<void(DialogProgram &, bool)> arrange = {};
};

const QList<Recipe> &recipes()
{
    static const QList<Recipe> list {
        // A purchase's product is searched within the chosen branch.
        { QStringLiteral("ItemSearchDialog"), QStringLiteral("/compras/nuevo"),
            [](Hand &h) {
                h.choose(QStringLiteral("Seleccione sucursal"));
                if (!h.find<QAbstractButton>(QStringLiteral("item")))
                    h.press(QStringLiteral("agregarDetalle"));
                return h.press(QStringLiteral("item")).result();
            } },
        // A line of a transfer is chosen from the stock of its origin.
        { QStringLiteral("TransferDetalleDialog"), QStringLiteral("/inventario/transferencias/masiva"),
            [](Hand &h) {
                return h.choose(QStringLiteral("origenBox"))
                    .press({ QStringLiteral("addLineButton"), QStringLiteral("nuevoButton") })
                    .result();
            } },
        // More cash handed over than owed, for a customer's layaway.
        { QStringLiteral("ExcessDialog"), QStringLiteral("/apartados/nuevo"),
            [](Hand &h) {
                return h.enter(QStringLiteral("catalogoGrid"))
                    .press(QStringLiteral("parametrosToggle"))
                    .press(QStringLiteral("buscarClienteButton"))
                    .enter(QStringLiteral("clienteList"), 1) // past "Consumidor Final"
                    .press(QStringLiteral("Agregar forma de pago"))
                    .type(QStringLiteral("entregado"), QStringLiteral("99999"))
                    .confirm()
                    .result();
            } },
        // A line's price, which an administrator opens from the line's
        // commands by the Menu key.
        { QStringLiteral("PrecioItemDialog"), QStringLiteral("/ventas/pos"),
            [](Hand &h) {
                h.enter(QStringLiteral("catalogoGrid"));
                auto *lines = h.find<CartLinesView>(QStringLiteral("cartLines"));
                if (!h.ok || !lines)
                    return static_cast<QWidget *>(nullptr);
                return h.rowCommandAt(lines, 0, QStringLiteral("Editar precio")).result();
            } },
        // The proof of a payment of the sale that has them: the hotel's on credit.
        { QStringLiteral("ComprobanteViewer"), QStringLiteral("/clientes/6/ventas"),
            [](Hand &h) {
                auto *list = h.find<QAbstractItemView>(QStringLiteral("listTable"));
                for (int row = 0; list && row < std::min(20, list->model()->rowCount()); ++row) {
                    if (!h.rowCommandAt(list, row, QStringLiteral("Cobrar")).ok) {
                        h.ok = true;
                        continue;
                    }
                    // The payments registered, each until one with a proof.
                    auto *paid = h.find<QAbstractItemView>(QStringLiteral("registrados"));
                    for (int p = 0; paid && p < paid->model()->rowCount(); ++p) {
                        h.enter(QStringLiteral("registrados"), p);
                        const auto *viewer = qobject_cast<QDialog *>(h.top());
                        if (h.ok && viewer && dialogKey(viewer) == QLatin1String("ComprobanteViewer"))
                            return h.result();
                        h.ok = true;
                    }
                    h.program.closeAll();
                }
                return static_cast<QWidget *>(nullptr);
            } },
        // A dish the kitchen makes by its recipe, found by its name.
        { QStringLiteral("ProduceProductDialog"), QStringLiteral("/productos"),
            [](Hand &h) {
                return h.type(QStringLiteral("searchField"), QStringLiteral("Tres leches"), true)
                    .waitForRow(QStringLiteral("listTable"), QStringLiteral("Tres leches"))
                    .rowCommand(QStringLiteral("listTable"), QStringLiteral("Producir"))
                    .result();
            } },
        // The cart in its sheet, on a window too narrow to show it beside the catalogue.
        { QStringLiteral("BottomSheet"), QStringLiteral("/ventas/pos"),
            [](Hand &h) {
                return h.enter(QStringLiteral("catalogoGrid")).press(QStringLiteral("carritoButton")).result();
            },
            [](DialogProgram &program, bool on) {
                program.router->view()->resize(on ? 600 : 1024, 720);
                program.settle();
            } },
    };
    return list;
}

// Every dialog of the program and the first segment of the path of the page
// a share meets it on: a share fails when it did not meet one of its own,
// and on a dialog missing here, so that a new one is added.
const QHash<QString, QString> dialogHomes {
    { QStringLiteral("AbonarVentaDialog"), QStringLiteral("apartados") },
    { QStringLiteral("AgregarPagoDialog"), QStringLiteral("apartados") },
    { QStringLiteral("AjusteOperativoDialog"), QStringLiteral("inventario-operativo") },
    { QStringLiteral("AjustePagosDialog"), QStringLiteral("ventas") },
    { QStringLiteral("AtributoDialog"), QStringLiteral("atributos") },
    { QStringLiteral("BottomSheet"), QStringLiteral("ventas") },
    { QStringLiteral("BuscarClienteDialog"), QStringLiteral("ventas") },
    { QStringLiteral("CaiDetalleDialog"), QStringLiteral("sucursales") },
    { QStringLiteral("CantidadItemDialog"), QStringLiteral("ventas") },
    { QStringLiteral("ClienteDevolucionDialog"), QStringLiteral("devoluciones") },
    { QStringLiteral("ClientePickerDialog"), QStringLiteral("gastos") },
    { QStringLiteral("CobroDialog"), QStringLiteral("suscripciones-clientes") },
    { QStringLiteral("ColorPickerDialog"), QStringLiteral("configuracion") },
    { QStringLiteral("CombosDialog"), QStringLiteral("ventas") },
    { QStringLiteral("ComprobanteViewer"), QStringLiteral("clientes") },
    { QStringLiteral("ConfirmDialog"), QStringLiteral("productos") },
    { QStringLiteral("ContarDineroDialog"), QStringLiteral("flujo-caja") },
    { QStringLiteral("CrearClienteRapidoDialog"), QStringLiteral("ventas") },
    { QStringLiteral("DamagedStockDetailDialog"), QStringLiteral("damaged-stock") },
    { QStringLiteral("DamagedStockEditDialog"), QStringLiteral("damaged-stock") },
    { QStringLiteral("DatePickerDialog"), QStringLiteral("vacaciones") },
    { QStringLiteral("DateRangePickerDialog"), QStringLiteral("ventas") },
    { QStringLiteral("DescuentoDialog"), QStringLiteral("ventas") },
    { QStringLiteral("EnvioDialog"), QStringLiteral("ventas") },
    { QStringLiteral("ExcessDialog"), QStringLiteral("apartados") },
    { QStringLiteral("ExportIngredientesDialog"), QStringLiteral("ingredientes") },
    { QStringLiteral("ExportProductosDialog"), QStringLiteral("productos") },
    { QStringLiteral("FlujoEditDialog"), QStringLiteral("flujo-caja") },
    { QStringLiteral("GananciaProyeccionDialog"), QStringLiteral("productos") },
    { QStringLiteral("HistoryDialog"), QStringLiteral("productos") },
    { QStringLiteral("HoraDialog"), QStringLiteral("asistencias") },
    { QStringLiteral("IngredientStockAdjustDialog"), QStringLiteral("ingredientes") },
    { QStringLiteral("ItemOperativoDialog"), QStringLiteral("inventario-operativo") },
    { QStringLiteral("ItemSearchDialog"), QStringLiteral("compras") },
    { QStringLiteral("MetaFormDialog"), QStringLiteral("negocio-inteligente") },
    { QStringLiteral("MovimientosOperativoDialog"), QStringLiteral("inventario-operativo") },
    { QStringLiteral("NetworkPrinterDialog"), QStringLiteral("ventas") },
    { QStringLiteral("PagoDialog"), QStringLiteral("ventas") },
    { QStringLiteral("PlanDialog"), QStringLiteral("suscripciones-clientes") },
    { QStringLiteral("PrecioItemDialog"), QStringLiteral("ventas") },
    { QStringLiteral("PrintOptionsSheet"), QStringLiteral("ventas") },
    { QStringLiteral("ProduceIngredientDialog"), QStringLiteral("ingredientes") },
    { QStringLiteral("ProduceProductDialog"), QStringLiteral("productos") },
    { QStringLiteral("ProductStockAdjustDialog"), QStringLiteral("productos") },
    { QStringLiteral("ProductoCatalogoDialog"), QStringLiteral("productos") },
    { QStringLiteral("PropinaDialog"), QStringLiteral("ventas") },
    { QStringLiteral("PropinaVentaDialog"), QStringLiteral("ventas") },
    { QStringLiteral("QDialog#createTenantDialog"), QStringLiteral("master") },
    { QStringLiteral("RenovacionesDialog"), QStringLiteral("suscripciones-clientes") },
    { QStringLiteral("RevertirVentaDialog"), QStringLiteral("ventas") },
    { QStringLiteral("SearchableListDialog"), QStringLiteral("combos") },
    { QStringLiteral("SeleccionarInsumosDialog"), QStringLiteral("ventas") },
    { QStringLiteral("SuscripcionDialog"), QStringLiteral("suscripciones-clientes") },
    { QStringLiteral("TimePickerDialog"), QStringLiteral("combos") },
    { QStringLiteral("TransferDetalleDialog"), QStringLiteral("inventario") },
    { QStringLiteral("TransferIngredientDialog"), QStringLiteral("ingredientes") },
    { QStringLiteral("TransferStockDialog"), QStringLiteral("productos") },
    { QStringLiteral("VentaAccionDialog"), QStringLiteral("ventas") },
    { QStringLiteral("VentaLineaDialog"), QStringLiteral("devoluciones") },
};

// The heavier first segments, in seconds of a walk of their own (others
// count one): the shares take them heaviest first, each the lightest share.
const QHash<QString, int> segmentCost {
    { QStringLiteral("productos"), 20 },
    { QStringLiteral("ventas"), 19 },
    { QStringLiteral("combos"), 6 },
    { QStringLiteral("apartados"), 5 },
    { QStringLiteral("reportes"), 5 },
    { QStringLiteral("ingredientes"), 5 },
    { QStringLiteral("flujo-caja"), 3 },
    { QStringLiteral("clientes"), 3 },
    { QStringLiteral("cotizaciones"), 3 },
};

} // namespace

// A walk over a share of the route table's pages: the shares run side by
// side, each in a process of its own.
class DialogWalk : public QObject {
    Q_OBJECT
private slots:
    // The offscreen platform warns whenever a window gets size constraints,
    // is raised or grabs the keyboard, which dialogs and menus do; nothing
    // the walk checks depends on it.
    void initTestCase()
    {
        // What the pages save for the user (an export, an invoice's PDF)
        // goes to the downloads of a home of the test's own.
        QVERIFY(m_home.isValid());
        m_realHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(m_home.path()));
        s_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (text.startsWith(QLatin1String("This plugin does not support")))
                return;
            if (s_previous)
                s_previous(type, context, text);
        });
    }
    void cleanupTestCase()
    {
        qInstallMessageHandler(s_previous);
        qputenv("HOME", m_realHome);
    }

protected:
    // The pages of one first segment of the path ("/productos...") go to the
    // same share, so that a list and the records it leads to are walked together.
    void walk(bool operatorPages, int share, int shares)
    {
        m_program = std::make_unique<DialogProgram>(operatorPages);
        QVERIFY(QTest::qWaitForWindowActive(m_program->router->view()));
        QStringList segments;
        for (const Route &route : m_program->routes) {
            const QString &p = route.pattern;
            if (p == QLatin1String("/login") || p == QLatin1String("/registro-empresa")
                || p.startsWith(QLatin1String("/master")) != operatorPages)
                continue;
            const QString segment = p.section(QLatin1Char('/'), 1, 1);
            if (!segments.contains(segment))
                segments << segment;
        }
        // Heaviest first, each to the lightest share so far.
        QStringList byCost = segments;
        std::stable_sort(byCost.begin(), byCost.end(),
            [](const QString &a, const QString &b) { return segmentCost.value(a, 1) > segmentCost.value(b, 1); });
        QList<int> load(shares, 0);
        for (const QString &segment : std::as_const(byCost)) {
            const int lightest = int(std::min_element(load.begin(), load.end()) - load.begin());
            load[lightest] += segmentCost.value(segment, 1);
            if (lightest == share)
                m_segments << segment;
        }
        for (const Route &route : m_program->routes) {
            const QString &p = route.pattern;
            if (p == QLatin1String("/login") || p == QLatin1String("/registro-empresa")
                || p.startsWith(QLatin1String("/master")) != operatorPages
                || !m_segments.contains(p.section(QLatin1Char('/'), 1, 1)))
                continue;
            m_mine << p;
            if (!p.contains(QLatin1Char(':')))
                m_locations << p;
        }
        const QStringList only = qEnvironmentVariable("WALK_ONLY").split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (!only.isEmpty()) {
            m_locations = only;
            m_mine.clear();
        }
        // A copy of each: the walk adds the records it finds to the list.
        for (int i = 0; i < m_locations.size(); ++i) {
            const QString location = m_locations[i];
            walkPage(location);
        }
        // A record no list led to: its first one, as a guess.
        for (const QString &pattern : std::as_const(m_mine)) {
            if (m_walked.contains(pattern) || !pattern.contains(QLatin1Char(':')))
                continue;
            QStringList parts = pattern.split(QLatin1Char('/'));
            for (QString &part : parts) {
                if (part.startsWith(QLatin1Char(':')))
                    part = part == QLatin1String(":loteId") ? QStringLiteral("LT-0001") : QStringLiteral("1");
            }
            walkPage(parts.join(QLatin1Char('/')));
        }
        for (int i = 0; i < recipes().size(); ++i) {
            const Recipe &recipe = recipes()[i];
            if (only.isEmpty() ? m_segments.contains(recipe.location.section(QLatin1Char('/'), 1, 1))
                               : only.contains(recipe.location))
                walkRecipe(i);
        }
        m_program.reset();
        if (qEnvironmentVariableIsSet("WALK_DEBUG")) {
            for (auto it = m_met.cbegin(); it != m_met.cend(); ++it)
                qInfo("%s: %s", qPrintable(it.key()), qPrintable(it.value()));
        }
        // Each dialog of the share's pages met, and each met one known.
        for (auto it = dialogHomes.cbegin(); only.isEmpty() && it != dialogHomes.cend(); ++it) {
            if (m_segments.contains(it.value()) && !m_met.contains(it.key()))
                m_failures << it.key() + QStringLiteral(": not met on the pages of /") + it.value();
        }
        for (auto it = m_met.cbegin(); it != m_met.cend(); ++it) {
            if (!dialogHomes.contains(it.key()))
                m_failures << it.key() + QStringLiteral(" (") + it.value()
                        + QStringLiteral("): met, but missing from the table of dialogs");
        }
        // Each on a line of its own: QtTest cuts a long message.
        for (const QString &failure : std::as_const(m_failures))
            qWarning("%s", qPrintable(failure));
        QVERIFY2(m_failures.isEmpty(), qPrintable(QStringLiteral("%1 failures").arg(m_failures.size())));
    }

    // The dialog classes met, for the share's own list of them.
    QSet<QString> metClasses() const
    {
        QSet<QString> out;
        for (auto it = m_met.cbegin(); it != m_met.cend(); ++it)
            out << it.key().section(QLatin1Char(' '), 0, 0);
        return out;
    }

private:
    // Opens `location` and makes the presses of `path`; the scope the last
    // one leaves (the page, or the dialog on top), or null when one of them
    // could not be made.
    QWidget *replay(const QString &location, const Path &path)
    {
        m_program->closeAll();
        // The page as it was first opened is used again rather than made anew.
        QWidget *scope = nullptr;
        QWidget *page = m_program->router->currentPage();
        // A recipe's page is made anew: what it did there stays on it.
        if (!path.isEmpty() && path.first().kind != Step::Kind::Recipe
            && m_program->router->currentLocation() == location && page
            && m_fresh.value(location) == names(stepsIn(page))) {
            scope = page;
        } else {
            ++m_opens;
            scope = m_program->open(location);
            if (scope && !m_fresh.contains(location))
                m_fresh.insert(location, names(stepsIn(scope)));
        }
        for (const Step &step : path) {
            if (!scope || !press(scope, step))
                return nullptr;
            scope = current(location);
        }
        return scope;
    }

    // The topmost dialog, else the page while it is still at `location`.
    QWidget *current(const QString &location) const
    {
        const QList<QDialog *> open = openDialogs();
        if (!open.isEmpty())
            return open.last();
        return m_program->router->currentLocation() == location ? m_program->router->currentPage() : nullptr;
    }

    bool press(QWidget *scope, const Step &step)
    {
        ++m_presses;
        bool pressed = false;
        switch (step.kind) {
        case Step::Kind::Button:
            // As a user who went to it with Tab.
            if (QAbstractButton *b = nth(buttonsIn(scope), step.name, step.rank)) {
                b->setFocus(Qt::TabFocusReason);
                m_pressedOn = b;
                b->click();
                pressed = true;
            }
            break;
        case Step::Kind::MenuCommand:
            if (QAbstractButton *b = nth(buttonsIn(scope), step.name, step.rank); b && menuOf(b)) {
                b->setFocus(Qt::TabFocusReason);
                m_pressedOn = b;
                for (QAction *a : menuOf(b)->actions()) {
                    if (a->text() == step.command && a->isEnabled()) {
                        a->trigger();
                        pressed = true;
                        break;
                    }
                }
            }
            break;
        case Step::Kind::Recipe: {
            Hand hand { *m_program, scope, {}, true };
            m_pressedOn = recipes()[step.rank].open(hand);
            pressed = m_pressedOn != nullptr;
            break;
        }
        case Step::Kind::Picker:
            if (SearchableSelectFieldBase *f = nth(pickersIn(scope), step.name, step.rank)) {
                f->setFocus(Qt::TabFocusReason);
                m_pressedOn = f;
                f->openPicker();
                pressed = true;
            }
            break;
        case Step::Kind::Activate:
        case Step::Kind::RowCommand:
            if (QAbstractItemView *v = nth(viewsIn(scope), step.name, step.rank);
                v && step.row < v->model()->rowCount()) {
                v->setFocus(Qt::TabFocusReason);
                m_pressedOn = v;
                v->setCurrentIndex(v->model()->index(step.row, 0));
                if (step.kind == Step::Kind::Activate) {
                    QTest::keyClick(v, Qt::Key_Return);
                    pressed = true;
                    break;
                }
                QTest::keyClick(v, Qt::Key_Menu);
                QMenu *menu = openMenu();
                for (QAction *a : menu ? menu->actions() : QList<QAction *>()) {
                    if (a->text() == step.command && a->isEnabled()) {
                        menu->setActiveAction(a);
                        QTest::keyClick(menu, Qt::Key_Return);
                        pressed = true;
                        break;
                    }
                }
                if (menu && !pressed)
                    menu->close();
            }
            break;
        }
        m_program->settle();
        return pressed;
    }

    // The commands of the first rows of each list of `scope` (a row of
    // another state offers others: a sale with a balance is paid on), each
    // at the first row offering it.
    QList<Step> rowCommands(QWidget *scope)
    {
        QList<Step> out;
        QHash<QString, int> ranks;
        QList<QPointer<QAbstractItemView>> views;
        for (QAbstractItemView *v : viewsIn(scope))
            views << v;
        for (const QPointer<QAbstractItemView> &v : std::as_const(views)) {
            if (!v)
                continue;
            const QString name = describe(v);
            const int rank = ranks[name]++;
            QSet<QString> offered;
            for (int row = 0; v && row < std::min(12, v->model()->rowCount()); ++row) {
                v->setFocus(Qt::TabFocusReason);
                v->setCurrentIndex(v->model()->index(row, 0));
                QTest::keyClick(v, Qt::Key_Menu);
                QMenu *menu = openMenu();
                if (!menu)
                    break;
                for (const QAction *a : menu->actions()) {
                    if (a->isEnabled() && a->isVisible() && !a->isSeparator() && !offered.contains(a->text())) {
                        offered << a->text();
                        out.append({ Step::Kind::RowCommand, name, rank, a->text(), row });
                    }
                }
                menu->close();
                m_program->settle();
            }
        }
        return out;
    }

    // The presses `location` offers, from the page, or from the dialog
    // `start` opens.
    void walkPage(const QString &location, const Path &start = {})
    {
        QElapsedTimer timer;
        timer.start();
        const int pressesBefore = m_presses;
        const int opensBefore = m_opens;
        const auto report = qScopeGuard([&] {
            if (qEnvironmentVariableIsSet("WALK_DEBUG"))
                qInfo("TIME %s %lld ms, %d presses, %d opens", qPrintable(location), timer.elapsed(),
                    m_presses - pressesBefore, m_opens - opensBefore);
        });
        QList<Path> queue { start };
        while (!queue.isEmpty()) {
            const Path path = queue.takeFirst();
            QWidget *scope = replay(location, path);
            if (!scope)
                continue;
            if (path.isEmpty())
                m_walked << m_program->router->currentState()->pattern;
            const bool inDialog = qobject_cast<QDialog *>(scope) != nullptr;
            QList<Step> steps;
            for (const Step &step : stepsIn(scope)) {
                // A dialog's options (check boxes, radio buttons) open nothing.
                const bool option = step.name.startsWith(QLatin1String("QCheckBox"))
                    || step.name.startsWith(QLatin1String("QRadioButton"));
                if (!inDialog || step.kind != Step::Kind::Button || !option)
                    steps << step;
            }
            if (!inDialog)
                steps += rowCommands(scope);
            // Each press once for a kind of page or dialog, wherever it shows.
            const QString where = describe(scope) + QLatin1Char(' ');
            const QStringList before = names(stepsIn(scope));
            for (const Step &step : std::as_const(steps)) {
                if (m_pressed.contains(where + step.text()))
                    continue;
                m_pressed << where + step.text();
                if (!scope || current(location) != scope || names(stepsIn(scope)) != before)
                    scope = replay(location, path);
                if (!scope)
                    break;
                const QList<QDialog *> dialogsBefore = openDialogs();
                const QStringList pageBefore = names(stepsIn(m_program->router->currentPage()));
                if (!press(scope, step))
                    continue;
                Path next = path;
                next << step;
                QWidget *now = current(location);
                auto *dialog = qobject_cast<QDialog *>(now);
                if (qEnvironmentVariableIsSet("WALK_DEBUG"))
                    qInfo(
                        "  %s: %s -> %s", qPrintable(location), qPrintable(pathText(next)), qPrintable(describe(now)));
                if (dialog && !dialogsBefore.contains(dialog)) {
                    if (!isQtsOwn(dialog)) {
                        met(location, next, dialog);
                        if (next.size() < start.size() + 3)
                            queue << next;
                    }
                    // Back where the press was made, unless the checks made the page anew.
                    m_program->closeAll();
                    if (current(location) != scope)
                        scope = nullptr;
                } else if (!now) {
                    // It led to another page: a record of this one's is walked in its turn.
                    const RouteState *state = m_program->router->currentState();
                    if (qEnvironmentVariableIsSet("WALK_DEBUG") && state)
                        qInfo("    led to %s (%s)", qPrintable(state->location), qPrintable(state->pattern));
                    if (state && m_mine.contains(state->pattern) && !m_walked.contains(state->pattern)
                        && !m_locations.contains(state->location) && !state->location.contains(QLatin1Char('?')))
                        m_locations << state->location;
                    // Back to the page below, as it was.
                    if (m_program->router->canPop()) {
                        m_program->router->pop();
                        m_program->settle();
                    }
                    if (current(location) != scope)
                        scope = nullptr;
                } else if (next.size() < start.size() + 3
                    && (now != scope || names(stepsIn(now)) != (now == scope ? before : pageBefore))) {
                    // The press changed the page, or a pick in a dialog did:
                    // what it brought is walked too.
                    queue << next;
                    scope = nullptr;
                } else if (now != scope) {
                    scope = nullptr;
                }
            }
        }
    }

    // A dialog met for the first time under its class and title: its keys.
    void met(const QString &location, const Path &path, QDialog *dialog)
    {
        // Once for each kind of dialog.
        const QString key = dialogKey(dialog);
        if (m_met.contains(key))
            return;
        const QString where = location + QStringLiteral(": ") + pathText(path);
        m_met.insert(key, where);
        const QString name = QStringLiteral("%1 (%2)").arg(key, where);
        const QPointer<QWidget> opener = m_pressedOn;
        if (qEnvironmentVariableIsSet("WALK_CHAIN")) {
            QStringList chain;
            QWidget *w = dialog;
            for (int i = 0; i < 40; ++i) {
                w = w->nextInFocusChain();
                chain << describe(w)
                        + QStringLiteral("/%1%2%3")
                              .arg(int(w->focusPolicy()))
                              .arg(w->isVisible() ? "v" : "h")
                              .arg(w->focusProxy() ? "p" : "");
                if (w == dialog)
                    break;
            }
            qInfo("chain of %s: %s", qPrintable(name), qPrintable(chain.join(QStringLiteral(" -> "))));
        }
        checkOpening(name, dialog, opener);
        checkEscape(name, location, path);
        checkEnter(name, location, path);
        checkRefusal(name, location, path);
        m_program->closeAll();
    }

    // A dialog of the recipes: opened their way, held to the same keys, and
    // what it opens walked too.
    void walkRecipe(int index)
    {
        const Recipe &recipe = recipes()[index];
        if (recipe.arrange)
            recipe.arrange(*m_program, true);
        const auto undo = qScopeGuard([&] {
            m_program->closeAll();
            if (recipe.arrange)
                recipe.arrange(*m_program, false);
        });
        const Path path { { Step::Kind::Recipe, recipe.dialog, int(index), QString() } };
        auto *dialog = qobject_cast<QDialog *>(replay(recipe.location, path));
        if (!dialog || dialogKey(dialog) != recipe.dialog) {
            m_failures << recipe.dialog
                    + QStringLiteral(": its recipe at %1 opened %2").arg(recipe.location, describe(dialog));
            return;
        }
        met(recipe.location, path, dialog);
        walkPage(recipe.location, path);
    }

    // It opens on its first field, else on a button; Tab and Shift+Tab go
    // round every shown button; Escape with nothing typed closes it at once.
    void checkOpening(const QString &name, QDialog *dialog, const QPointer<QWidget> &opener)
    {
        if (!QTest::qWaitForWindowActive(dialog)) {
            m_failures << name + QStringLiteral(": never active");
            return;
        }
        QWidget *focus = focusedControl();
        QWidget *field = firstField(dialog);
        const QString chosen = choseItsField.value(QString::fromLatin1(dialog->metaObject()->className()));
        if (field && focus != field && !(focus && field->isAncestorOf(focus))
            && !(focus && focus->objectName() == chosen))
            m_failures << name
                    + QStringLiteral(": opens on %1, not on its first field %2").arg(describe(focus), describe(field));
        // Without a field: on an answer, an option or a list, never on a
        // title-bar icon or a scroll area; a viewer of icon buttons alone
        // (share, download, close) on its close button.
        bool pushButtons = false;
        for (const QPushButton *push : dialog->findChildren<QPushButton *>())
            pushButtons = pushButtons || push->isVisible();
        const bool closes
            = qobject_cast<QToolButton *>(focus) && !pushButtons && focus->toolTip() == QLatin1String("Cerrar");
        if (!field
            && !((qobject_cast<QAbstractButton *>(focus) && !qobject_cast<QToolButton *>(focus))
                || qobject_cast<QAbstractItemView *>(focus) || closes))
            m_failures << name + QStringLiteral(": opens on %1, not on a button").arg(describe(focus));

        // An exclusive choice (radio buttons, segments) is one stop of Tab,
        // its other choices taken with the arrows.
        QSet<QWidget *> shown;
        QList<QList<QAbstractButton *>> choices;
        for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>()) {
            if (!b->isVisible() || !b->isEnabled() || isPartOfAControl(b, dialog))
                continue;
            const bool exclusive = b->isCheckable() && ((b->group() && b->group()->exclusive()) || b->autoExclusive());
            if (!exclusive) {
                shown << b;
                continue;
            }
            auto sameChoice = [b](const QList<QAbstractButton *> &c) {
                return b->group() ? c.first()->group() == b->group()
                                  : !c.first()->group() && c.first()->parentWidget() == b->parentWidget();
            };
            auto it = std::find_if(choices.begin(), choices.end(), sameChoice);
            if (it == choices.end())
                choices.append({ b });
            else
                it->append(b);
        }
        const int stops = int(tabStops(dialog).size());
        QSet<QWidget *> tabbed;
        for (const int key : { int(Qt::Key_Tab), int(Qt::Key_Backtab) }) {
            QSet<QWidget *> reached;
            QWidget *start = QApplication::focusWidget();
            // Round the dialog twice: a time field takes a Tab per part.
            for (int i = 0; i < 2 * stops + 8 && QApplication::focusWidget(); ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                    key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                reached << QApplication::focusWidget();
            }
            tabbed += reached;
            if (qEnvironmentVariableIsSet("WALK_CHAIN")) {
                QStringList seq;
                for (QWidget *r : std::as_const(reached))
                    seq << describe(r);
                qInfo("tab from %s: %s", qPrintable(describe(start)), qPrintable(seq.join(QStringLiteral(", "))));
            }
            QStringList missed;
            for (QWidget *b : std::as_const(shown)) {
                if (!reached.contains(b))
                    missed << describe(b);
            }
            if (!missed.isEmpty())
                m_failures << name
                        + QStringLiteral(": %1 does not reach %2")
                              .arg(key == Qt::Key_Tab ? QStringLiteral("Tab") : QStringLiteral("Shift+Tab"),
                                  missed.join(QStringLiteral(", ")));
            if (start)
                start->setFocus(Qt::TabFocusReason);
        }
        for (const QList<QAbstractButton *> &choice : std::as_const(choices)) {
            QAbstractButton *stop = nullptr;
            for (QAbstractButton *b : choice) {
                if (tabbed.contains(b))
                    stop = b;
            }
            if (!stop) {
                m_failures << name + QStringLiteral(": Tab does not reach the choice of ") + describe(choice.first());
                continue;
            }
            QSet<QWidget *> reached { stop };
            for (const int arrow : { int(Qt::Key_Right), int(Qt::Key_Left), int(Qt::Key_Down), int(Qt::Key_Up) }) {
                stop->setFocus(Qt::TabFocusReason);
                for (int i = 0; i < int(choice.size()); ++i) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key(arrow));
                    reached << QApplication::focusWidget();
                }
            }
            for (QAbstractButton *b : choice) {
                if (!reached.contains(b))
                    m_failures << name + QStringLiteral(": neither Tab nor the arrows reach ") + describe(b);
            }
        }
        QPointer<QDialog> guarded(dialog);
        if (answerOnly.contains(QString::fromLatin1(dialog->metaObject()->className())))
            return;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_Escape);
        if (!QTest::qWaitFor([&] { return !guarded || !guarded->isVisible() || questionOver(guarded); }, 5000)
            || (guarded && guarded->isVisible()))
            m_failures << name
                    + (guarded && questionOver(guarded)
                            ? QStringLiteral(": Escape with nothing typed asks")
                            : QStringLiteral(": Escape with nothing typed does not close it"));
        // The keyboard is back on the control it was opened from.
        m_program->settle();
        if (opener && opener->isVisible() && opener->isEnabled() && opener->window()->focusWidget() != opener)
            m_failures << name
                    + QStringLiteral(": once closed, the keyboard is on %1, not on %2")
                          .arg(describe(opener->window()->focusWidget()), describe(opener));
    }

    // Escape once a digit was typed into its first line or number field
    // asks, and staying keeps the digit; a search box is not input.
    void checkEscape(const QString &name, const QString &location, const Path &path)
    {
        auto *dialog = qobject_cast<QDialog *>(replay(location, path));
        if (!dialog || !QTest::qWaitForWindowActive(dialog)) {
            m_failures << name + QStringLiteral(": could not be opened again");
            return;
        }
        QWidget *field = nullptr;
        for (QWidget *w : tabStops(dialog)) {
            if (takesInput(w, dialog) && takesADigit(w)) {
                field = w;
                break;
            }
        }
        if (!field)
            return;
        field->setFocus(Qt::TabFocusReason);
        if (!QTest::qWaitFor([field] { return field->hasFocus(); }, 2000))
            return;
        const QString before = textOf(field);
        QTest::keyClick(field, Qt::Key_End);
        for (const QChar digit : QStringLiteral("72")) {
            if (textOf(field) != before)
                break;
            QTest::keyClicks(field, QString(digit));
        }
        const QString typed = textOf(field);
        if (typed == before)
            return; // a field that takes no digit
        ++m_typed;
        const bool search = field->property("dialogRulesNotInput").toBool();
        QPointer<QDialog> guarded(dialog);
        QTest::keyClick(field, Qt::Key_Escape);
        ConfirmDialog *question = nullptr;
        const bool answered = QTest::qWaitFor(
            [&] { return !guarded || !guarded->isVisible() || (question = questionOver(guarded)); }, 5000);
        if (!answered) {
            m_failures << name + QStringLiteral(": Escape after typing does nothing");
            return;
        }
        if (search) {
            if (guarded && guarded->isVisible())
                m_failures << name + QStringLiteral(": Escape after typing in its search box does not close it");
            return;
        }
        if (!question) {
            m_failures << name + QStringLiteral(": Escape after typing in %1 does not ask").arg(describe(field));
            return;
        }
        if (!isLeaveQuestion(question))
            m_failures << name + QStringLiteral(": the question over typed input is not the leaving question");
        QTest::keyClick(question, Qt::Key_Escape);
        if (!QTest::qWaitFor([&] { return guarded && !questionOver(guarded); }, 5000) || !guarded->isVisible()
            || textOf(field) != typed) {
            m_failures << name + QStringLiteral(": staying did not keep the dialog and its input");
            return;
        }
        // Leaving after all: "Descartar" closes it.
        QTest::keyClick(field, Qt::Key_Escape);
        question = nullptr;
        if (!QTest::qWaitFor([&] { return (question = questionOver(guarded)) != nullptr; }, 5000)) {
            m_failures << name + QStringLiteral(": Escape a second time does not ask");
            return;
        }
        question->confirmButton()->click();
        if (!QTest::qWaitFor([&] { return !guarded || !guarded->isVisible(); }, 5000))
            m_failures << name + QStringLiteral(": \"Descartar\" does not close it");
    }

    // Enter from its first one-line field and from its first number field
    // presses its main button.
    void checkEnter(const QString &name, const QString &location, const Path &path)
    {
        for (const bool numeric : { false, true }) {
            auto *dialog = qobject_cast<QDialog *>(replay(location, path));
            if (!dialog || !QTest::qWaitForWindowActive(dialog))
                return;
            QAbstractButton *main = mainOf(dialog);
            if (!main || !main->isVisible() || !main->isEnabled())
                return;
            QWidget *field = nullptr;
            // A search box's Enter is its search's (or takes the row found).
            for (QWidget *w : tabStops(dialog)) {
                if (takesInput(w, dialog) && takesADigit(w) && (!numeric || isNumeric(w))
                    && !w->property("dialogRulesNotInput").toBool()) {
                    field = w;
                    break;
                }
            }
            if (!field)
                continue;
            field->setFocus(Qt::TabFocusReason);
            if (!QTest::qWaitFor([field] { return field->hasFocus(); }, 2000))
                continue;
            QSignalSpy pressed(main, &QAbstractButton::clicked);
            // A form inside the dialog runs its save action, as its button does.
            std::vector<std::unique_ptr<QSignalSpy>> saves;
            for (FormView *form : dialog->findChildren<FormView *>()) {
                QObject::disconnect(form, &FormView::saveRequested, nullptr, nullptr);
                saves.push_back(std::make_unique<QSignalSpy>(form, &FormView::saveRequested));
            }
            QTest::keyClick(field, Qt::Key_Return);
            ++m_entered;
            int ran = int(pressed.count());
            for (const auto &spy : saves)
                ran += pressed.count() ? 0 : int(spy->count());
            if (ran != 1)
                m_failures << name
                        + QStringLiteral(": Enter in %1 does not press %2").arg(describe(field), describe(main));
            m_program->settle();
        }
    }

    // Its main button pressed from the keyboard (Space, which greys it while
    // the press is judged or sent) with the backend refusing every write:
    // when the dialog stays, refused by its own checks or by the backend,
    // the keyboard is on one of its fields, never left on a button.
    void checkRefusal(const QString &name, const QString &location, const Path &path)
    {
        auto *dialog = qobject_cast<QDialog *>(replay(location, path));
        if (!dialog || !QTest::qWaitForWindowActive(dialog) || !firstField(dialog))
            return;
        QAbstractButton *main = mainOf(dialog);
        if (!main || !main->isVisible() || !main->isEnabled())
            return;
        main->setFocus(Qt::TabFocusReason);
        if (!QTest::qWaitFor([main] { return main->hasFocus(); }, 2000))
            return;
        QPointer<QDialog> guarded(dialog);
        QTest::keyClick(main, Qt::Key_Space);
        m_program->settle();
        if (!guarded || !guarded->isVisible() || openDialogs().last() != guarded)
            return; // it closed, or asks something first
        ++m_refused;
        QWidget *focus = guarded->focusWidget();
        if (!focus || !takesInput(focusedControlOf(focus), guarded))
            m_failures << name + QStringLiteral(": a refused save leaves the keyboard on ") + describe(focus);
    }

protected:
    std::unique_ptr<DialogProgram> m_program;
    int m_refused = 0;
    QStringList m_failures;
    int m_typed = 0;
    int m_entered = 0;

private:
    QStringList m_segments; // the first segments of the paths of this share
    QStringList m_mine; // the patterns of this share
    QStringList m_locations; // the pages to walk, those found on the way included
    QSet<QString> m_walked; // the patterns walked
    QHash<QString, QString> m_met; // the dialog's class -> where it was met
    QSet<QString> m_pressed; // "page or dialog class" + the press
    QHash<QString, QStringList> m_fresh; // a location -> the presses its page offers when opened
    int m_presses = 0;
    int m_opens = 0;
    QPointer<QWidget> m_pressedOn; // the control the last press was made on
    static inline QtMessageHandler s_previous = nullptr;
    QTemporaryDir m_home;
    QByteArray m_realHome;
};

// The company's pages in four shares, and the operator's pages.
constexpr int kShares = 4;

class TestFrameDialogs : public DialogWalk {
    Q_OBJECT
private slots:
    void walkFirstShare() { walk(false, 0, kShares); }
};

class TestFrameDialogsSecond : public DialogWalk {
    Q_OBJECT
private slots:
    void walkSecondShare() { walk(false, 1, kShares); }
};

class TestFrameDialogsThird : public DialogWalk {
    Q_OBJECT
private slots:
    void walkThirdShare() { walk(false, 2, kShares); }
};

class TestFrameDialogsFourth : public DialogWalk {
    Q_OBJECT
private slots:
    void walkFourthShare() { walk(false, 3, kShares); }
};

class TestFrameDialogsOperator : public DialogWalk {
    Q_OBJECT
private slots:
    void walkOperatorPages() { walk(true, 0, 1); }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestFrameDialogs)
MARVA_TEST_MAIN(TestFrameDialogsSecond)
MARVA_TEST_MAIN(TestFrameDialogsThird)
MARVA_TEST_MAIN(TestFrameDialogsFourth)
MARVA_TEST_MAIN(TestFrameDialogsOperator)
#include "test_frame_dialogs.moc"
