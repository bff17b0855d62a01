// Pages the router builds before their window is shown, as the program does
// at start, then shown at a desktop's size and walked with Tab field by
// field, in both themes: the ring that follows the focus draws each control
// whose move or resize is still waiting to be delivered without drawing it
// from inside that delivery (which delivered it again, until the stack ran
// out).
#include "app/app_launch.h"
#include "app/my_app.h"
#include "core/run_task.h"
#include "core/theme_notifier.h"
#include "support/testbed.h"
#include "ui/focus_frame.h"
#include "ui/frames/load_state_stack.h"
#include "ui/layout_screen.h"
#include "ui/router.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>

#include <memory>

namespace {

struct HiddenProgram : Testbed {
    std::unique_ptr<LaunchedApplication> launched;

    HiddenProgram()
    {
        start();
        prefs->setString(QStringLiteral("tenant_id"), QStringLiteral("demo"));
        prefs->setBool(QStringLiteral("tour_marva_viewed"), true);
        signInAs("admin", QStringLiteral("demo"));
        LaunchOptions options;
        options.urlOpener = urls;
        options.console = [](const QString &) {};
        options.showWindow = false;
        options.startNavigation = false;
        launched = buildApplication(*qApp, session.get(), prefs, options);
    }

    Router *router() const { return launched->myApp()->router(); }
    QMainWindow *window() const { return launched->window(); }
};

// Whether every load of `page` has ended (shown or failed).
bool loaded(const QWidget *page)
{
    for (const LoadStateStack *stack : page->findChildren<LoadStateStack *>()) {
        if (stack->state() == LoadStateStack::State::Loading)
            return false;
    }
    return true;
}

// The first control of `page` that shows and that Tab stops at, a field
// when there is one.
QWidget *firstShownField(const QWidget *page)
{
    QWidget *first = nullptr;
    for (QWidget *control : page->findChildren<QWidget *>()) {
        if (!control->isVisible() || !control->isEnabled() || !(control->focusPolicy() & Qt::TabFocus)
            || control->focusProxy())
            continue;
        if (qobject_cast<QLineEdit *>(control))
            return control;
        if (!first)
            first = control;
    }
    return first;
}

} // namespace

class TestPagesBeforeWindow : public QObject {
    Q_OBJECT
private slots:
    void builtHiddenThenShownAndTabbed_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("firstField");
        QTest::addColumn<bool>("dark");
        for (const bool dark : { false, true }) {
            const char *theme = dark ? "dark" : "light";
            QTest::addRow("point of sale, %s", theme)
                << QStringLiteral("/ventas/pos") << QStringLiteral("catalogoSearch") << dark;
            QTest::addRow("customer form, %s", theme) << QStringLiteral("/clientes/nuevo") << QString() << dark;
            QTest::addRow("products, %s", theme) << QStringLiteral("/productos") << QString() << dark;
        }
    }
    void builtHiddenThenShownAndTabbed()
    {
        QFETCH(QString, location);
        QFETCH(QString, firstField);
        QFETCH(bool, dark);
        // A program of its own: its window has never been shown.
        HiddenProgram program;
        ThemeNotifier *theme = program.launched->theme();
        if (theme->isDark() != dark)
            theme->toggleTheme();
        QMainWindow *window = program.window();
        window->resize(1024, 700);

        runTask(program.router()->go(location));
        QCOMPARE(program.router()->currentLocation(), location);
        QWidget *page = program.router()->currentPage();
        QVERIFY(page && !page->isVisible());

        window->resize(1366, 768);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_VERIFY_WITH_TIMEOUT(loaded(page), 10000);

        // The field named first, shown or folded away (the point of sale's
        // search stands in a folding card), then the first shown field.
        if (!firstField.isEmpty()) {
            QWidget *named = page->findChild<QWidget *>(firstField);
            QVERIFY(named);
            named->setFocus(Qt::OtherFocusReason);
            QCoreApplication::processEvents();
        }
        QWidget *start = firstShownField(page);
        QVERIFY(start);
        start->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(start->hasFocus());
        QTRY_VERIFY(focus_frame::ringOver(focus_frame::targetOf(start)));

        // Field by field, each drawn with its ring.
        for (int step = 0; step < 25; ++step) {
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            QTest::keyClick(focus, Qt::Key_Tab);
            QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget() != focus);
            QWidget *target = focus_frame::targetOf(QApplication::focusWidget());
            if (target)
                QTRY_VERIFY(focus_frame::ringOver(target));
        }
        if (theme->isDark())
            theme->toggleTheme();
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestPagesBeforeWindow)
#include "test_pages_before_window.moc"
