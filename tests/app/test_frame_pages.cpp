// Every page of the route table, opened as the program opens it, inside the
// program's own window shell, over the demo company's data: the control it
// opens on is the page's own (a field when it has one, never a scroll
// area, a title-bar icon or an app bar's refresh or download command), and
// Tab goes through every stop of the page before the shell's icons, a
// form's fields before its save and back buttons.
#include "route_program.h"
#include "ui/date_fields.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/form_view.h"
#include "ui/key_rules.h"
#include "ui/layout_screen.h"
#include "ui/page_focus.h"
#include "ui/searchable_select_field.h"
#include "ui/toast_service.h"
#include "walk_checks.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QScrollArea>
#include <QTest>
#include <QTextEdit>

#include <algorithm>

namespace {

// A widget Tab stops at, as Qt's own chain judges it.
// A group of choices of which one is checked (a view switch) is one stop:
// the checked one, or the first while none is.
bool isTabStop(const QWidget *w, const QWidget *window)
{
    if (!(w->focusProxy() == nullptr && w->isEnabled() && w->isVisibleTo(window)))
        return false;
    if (const auto *button = qobject_cast<const QAbstractButton *>(w);
        button && button->isCheckable() && button->group() && button->group()->exclusive()) {
        const QList<QAbstractButton *> choices = button->group()->buttons();
        const QAbstractButton *stop = button->group()->checkedButton();
        return button == (stop ? stop : choices.value(0));
    }
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

bool inAppBar(const QWidget *w)
{
    for (const QWidget *at = w; at; at = at->parentWidget()) {
        if (qobject_cast<const AppBar *>(at))
            return true;
    }
    return false;
}

QString wordsOf(const QWidget *w)
{
    const auto *button = qobject_cast<const QAbstractButton *>(w);
    if (!button)
        return QString();
    return button->text().isEmpty() ? button->toolTip() : button->text();
}

// A command that reloads the page or downloads what it shows.
bool refreshesOrDownloads(const QWidget *w)
{
    const QString words = wordsOf(w);
    return words.startsWith(QLatin1String("Actualizar")) || words.startsWith(QLatin1String("Descargar"));
}

// A form's own save, or the "Volver" or "Cancelar" beside it.
bool savesOrLeaves(const QWidget *w, const QWidget *page)
{
    if (inAppBar(w) || !qobject_cast<const QPushButton *>(w))
        return false;
    for (const FormView *form : page->findChildren<FormView *>()) {
        if (w == form->saveButton())
            return true;
    }
    const QString words = wordsOf(w);
    return w->objectName() == QLatin1String("saveButton") || words == QLatin1String("Volver")
        || words == QLatin1String("Cancelar");
}

QString nameOf(const QWidget *w)
{
    if (!w)
        return QStringLiteral("(nothing)");
    QString name = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(':') + w->objectName();
    if (const QString words = wordsOf(w); !words.isEmpty())
        name += QStringLiteral(" \"") + words + QLatin1Char('"');
    return name;
}

QRect placeOf(const QWidget *w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// The program's routes over the demo company, for an administrator of the
// platform holding every permission the table names, each page framed by
// the program's own shell, in a window of a desktop's size.
struct PageProgram : RouteProgram {
    // A client as the pages make theirs: it shares their network manager.
    std::shared_ptr<ApiClient> probe;

    PageProgram()
        : RouteProgram(Frame::ProgramShell)
        , probe(ApiClient::create(bed.session.get()))
    {
        key_rules::install(qApp);
        // The pages as the demo shows them: its records read, its detail
        // and document views filled.
        backend.serveDomainEndpoints(true);
        QStringList names;
        for (const Route &route : routes)
            names << route.guard.permissions;
        names.removeDuplicates();
        signIn(names, QStringLiteral("Admin"), true);
        QWidget *view = router->view();
        view->resize(1280, 800);
        view->show();
        view->activateWindow();
    }

    // Every page put inside the shell, at a location of a demo record.
    QStringList pageLocations() const
    {
        QStringList out;
        for (const Route &route : routes) {
            if (!route.shell)
                continue;
            QStringList segments = route.pattern.split(QLatin1Char('/'));
            for (QString &segment : segments) {
                if (segment.startsWith(QLatin1Char(':')))
                    segment = segment == QLatin1String(":loteId") ? QStringLiteral("LT-0001") : QStringLiteral("1");
            }
            out << segments.join(QLatin1Char('/'));
        }
        return out;
    }

    // Whether no request of the pages is under way.
    bool networkQuiet() const
    {
        for (const QNetworkReply *reply : probe->networkManager()->findChildren<QNetworkReply *>()) {
            if (reply->isRunning())
                return false;
        }
        return true;
    }

    // Opens `location` and waits until its replies have come and been taken
    // in; the shell shown, or null when the page is not the one asked for.
    LayoutScreen *open(const QString &location)
    {
        if (!showAt(location))
            return nullptr;
        QPointer<QWidget> page = router->currentPage();
        // Quiet over several rounds: a reply taken in may ask for the next.
        int quiet = 0;
        const bool settled = QTest::qWaitFor(
            [&] {
                walk_checks::settle();
                quiet = networkQuiet() ? quiet + 1 : 0;
                return !page || quiet >= 3;
            },
            15000);
        walk_checks::settle();
        if (!settled)
            return nullptr;
        return qobject_cast<LayoutScreen *>(page.data());
    }
};

} // namespace

class TestFramePages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_program = std::make_unique<PageProgram>();
        QVERIFY(QTest::qWaitForWindowActive(m_program->router->view()));
    }
    void cleanupTestCase() { m_program.reset(); }

    // Each page as the program opens it, once its replies have come: the
    // control it opens on, then Tab round the page and the shell.
    void eachPageOpensOnItsOwnControlAndTabsThroughItBeforeTheShell()
    {
        QStringList failures;
        int walked = 0;
        int withFields = 0;
        int forms = 0;
        for (const QString &location : m_program->pageLocations()) {
            ToastService::dismiss();
            LayoutScreen *shell = m_program->open(location);
            if (!shell)
                continue;
            ++walked;
            QWidget *top = shell->window();
            const auto fail = [&failures, &location](const QString &what) { failures << location + ": " + what; };
            QList<QWidget *> page;
            QList<QWidget *> bar;
            for (QWidget *w : top->findChildren<QWidget *>()) {
                if (!isTabStop(w, top))
                    continue;
                if (shell->screen()->isAncestorOf(w))
                    page << w;
                else if (shell->titleBar()->isAncestorOf(w))
                    bar << w;
            }
            for (const QWidget *w : std::as_const(page)) {
                if (qobject_cast<const QScrollArea *>(w))
                    fail(QStringLiteral("Tab stops on a scroll area"));
            }

            // Where it opens. A page that opens with a message of its own
            // (a sale that cannot be edited) is left for its own tests.
            QWidget *opened = QApplication::focusWidget();
            if (opened && opened->window() != top) {
                QTest::keyClick(opened, Qt::Key_Escape);
                continue;
            }
            const bool ownOutsideBars
                = std::any_of(page.cbegin(), page.cend(), [](const QWidget *w) { return !inAppBar(w); });
            const bool hasField = std::any_of(page.cbegin(), page.cend(),
                [](const QWidget *w) { return !inAppBar(w) && walk_checks::takesInput(w, w->window()); });
            withFields += hasField ? 1 : 0;
            if (!page.isEmpty() && !page.contains(opened)) {
                fail(QStringLiteral("opens on %1, not on a control of its own").arg(nameOf(opened)));
                continue;
            }
            if (opened && refreshesOrDownloads(opened))
                fail(QStringLiteral("opens on %1").arg(nameOf(opened)));
            if (opened && ownOutsideBars && inAppBar(opened))
                fail(QStringLiteral("opens on its app bar's %1").arg(nameOf(opened)));
            // A page may name the control it opens on instead (the point
            // of sale's cards, which typing searches).
            if (hasField && !walk_checks::takesInput(opened, opened->window()) && !page_focus::isMarkedOpening(opened))
                fail(QStringLiteral("opens on %1, not on a field").arg(nameOf(opened)));
            if (page.isEmpty())
                continue;

            // Tab from there: every stop of the page once, then the shell's.
            QList<QWidget *> order;
            for (qsizetype i = 0; i < page.size() + bar.size(); ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                order << QApplication::focusWidget();
                if (!order.last())
                    break;
            }
            QList<QWidget *> pagePart = order.mid(0, page.size() - 1);
            pagePart.prepend(opened);
            QStringList walkNames;
            for (const QWidget *w : std::as_const(order))
                walkNames << nameOf(w);
            const QString walk = QStringLiteral(" (Tab: %1)").arg(walkNames.join(QStringLiteral(", ")));
            QStringList missed;
            for (QWidget *w : std::as_const(page)) {
                if (!pagePart.contains(w))
                    missed << nameOf(w);
            }
            if (!missed.isEmpty()) {
                fail(QStringLiteral("Tab reaches the shell before %1").arg(missed.join(QStringLiteral(", "))) + walk);
                continue;
            }
            if (order.value(page.size() - 1) && !bar.contains(order.value(page.size() - 1)))
                fail(QStringLiteral("Tab does not go on to the title bar after the page") + walk);

            // A form's fields before its save and its way back: a field
            // after them stands in a part of the page under them.
            bool form = false;
            for (qsizetype i = 0; i < pagePart.size(); ++i) {
                const QWidget *leave = pagePart.at(i);
                if (!savesOrLeaves(leave, shell->screen()))
                    continue;
                form = true;
                const QRect b = placeOf(leave);
                const auto field = std::find_if(pagePart.cbegin() + i, pagePart.cend(), [&b](const QWidget *w) {
                    return !inAppBar(w) && walk_checks::takesInput(w, w->window()) && placeOf(w).top() < b.bottom();
                });
                if (field != pagePart.cend()) {
                    fail(QStringLiteral("Tab reaches %1 before %2").arg(nameOf(leave), nameOf(*field)) + walk);
                    break;
                }
            }
            forms += form ? 1 : 0;
            // In a column, what stands higher comes first (a list's filters
            // before its table, a form's lines before the buttons under
            // them), but for what stands before the control the page opens
            // on, which Tab reaches once it has gone round the rest.
            const QRect from = placeOf(opened);
            const auto beforeOpening = [&from](const QRect &r) {
                const bool sameRow = r.top() < from.bottom() && from.top() < r.bottom();
                return r.bottom() < from.top() || (sameRow && r.right() <= from.left());
            };
            for (qsizetype i = 0; i < pagePart.size(); ++i) {
                for (qsizetype k = i + 1; k < pagePart.size(); ++k) {
                    const QWidget *early = pagePart.at(i);
                    const QWidget *late = pagePart.at(k);
                    if (inAppBar(early) || inAppBar(late))
                        continue;
                    const QRect a = placeOf(early);
                    const QRect b = placeOf(late);
                    const bool sameColumn = a.left() < b.right() && b.left() < a.right();
                    if (sameColumn && !beforeOpening(b) && b.bottom() < a.top()) {
                        fail(QStringLiteral("Tab goes up from %1 to %2").arg(nameOf(early), nameOf(late)) + walk);
                        i = pagePart.size();
                        break;
                    }
                }
            }
        }
        for (const QString &failure : std::as_const(failures))
            qWarning().noquote() << failure;
        QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 faults, told above").arg(failures.size())));
        // The walk reached the pages (a broken walk would prove nothing).
        QVERIFY2(walked >= 150 && withFields >= 100 && forms >= 50,
            qPrintable(QStringLiteral("%1 pages, %2 with fields, %3 forms").arg(walked).arg(withFields).arg(forms)));
    }

private:
    std::unique_ptr<PageProgram> m_program;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestFramePages)
#include "test_frame_pages.moc"
