// Where the keyboard goes in a page the window shell frames: the control it
// opens on, Tab in the order the page shows its controls (whatever order its
// code made them in) and round the page before the title bar's icons, parts
// shown once replies come; and the drawer, which keeps Tab among its entries
// while it is open and gives the keyboard back when it closes.
#include "shell_fixture.h"
#include "ui/app_shared.h"
#include "ui/frames/app_bar.h"
#include "ui/key_rules.h"
#include "ui/layout_screen.h"
#include "ui/navigation_menu.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// A page made by a test, framed by the shell alone in a window of its own.
struct Framed : ShellFixture {
    std::unique_ptr<LayoutScreen> shell;

    explicit Framed(QWidget *page, const QStringList &held = { QStringLiteral("ventas.crear") })
    {
        scriptEmpresa(R"({"empresa": {}})");
        signIn(held);
        key_rules::install(qApp);
        shell = std::make_unique<LayoutScreen>(session.get(), nullptr, page, nullptr, AppShared());
        shell->resize(1000, 700);
    }

    // Shown, handed the focus as the router hands it to a page it shows.
    bool open()
    {
        shell->show();
        shell->activateWindow();
        if (!QTest::qWaitForWindowActive(shell.get()))
            return false;
        shell->setFocus(Qt::OtherFocusReason);
        return true;
    }

    static QString focused()
    {
        const QWidget *focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QStringLiteral("(nothing)");
    }

    // The names Tab goes through, up to the first of the title bar's icons.
    static QStringList tabToTheBar(Qt::Key key = Qt::Key_Tab)
    {
        QStringList order;
        for (int i = 0; i < 20; ++i) {
            QTest::keyClick(QApplication::focusWidget(), key);
            order << focused();
            if (order.last() == QLatin1String("drawerButton") || order.last() == QLatin1String("themeButton"))
                break;
        }
        return order;
    }
};

template<class W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

using PageMaker = std::function<QWidget *()>;

} // namespace

class TestPageFocus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { quietOffscreenWarnings(); }

    void opensOnTheFirstFieldAndTabsInTheOrderShown_data()
    {
        QTest::addColumn<PageMaker>("make");
        QTest::addColumn<QString>("opensOn");
        QTest::addColumn<QStringList>("tab");

        QTest::newRow("a save made before the fields it stands under") << PageMaker([] {
            auto *page = new QWidget;
            auto *save = named(new QPushButton(QStringLiteral("Guardar"), page), "guardar");
            auto *column = new QVBoxLayout(page);
            column->addWidget(named(new QLineEdit(page), "nombre"));
            column->addWidget(named(new QLineEdit(page), "notas"));
            column->addWidget(save);
            return page;
        }) << QStringLiteral("nombre") << QStringList { "notas", "guardar", "drawerButton" };

        QTest::newRow("filters added after the table they stand over") << PageMaker([] {
            auto *page = new QWidget;
            auto *table = named(new QTableWidget(3, 2, page), "tabla");
            auto *filters = new QWidget(page);
            auto *row = new QHBoxLayout(filters);
            row->addWidget(named(new QLineEdit(filters), "buscar"));
            row->addWidget(named(new QComboBox(filters), "estado"));
            auto *column = new QVBoxLayout(page);
            column->addWidget(filters);
            column->addWidget(table);
            return page;
        }) << QStringLiteral("buscar") << QStringList { "estado", "tabla", "drawerButton" };

        QTest::newRow("a grid filled column by column reads row by row") << PageMaker([] {
            auto *page = new QWidget;
            auto *grid = new QGridLayout(page);
            grid->addWidget(named(new QLineEdit(page), "a"), 0, 0);
            grid->addWidget(named(new QLineEdit(page), "c"), 1, 0);
            grid->addWidget(named(new QLineEdit(page), "b"), 0, 1);
            grid->addWidget(named(new QLineEdit(page), "d"), 1, 1);
            return page;
        }) << QStringLiteral("a") << QStringList { "b", "c", "d", "drawerButton" };

        QTest::newRow("the app bar's commands after the page's own") << PageMaker([] {
            auto *page = new QWidget;
            auto *column = new QVBoxLayout(page);
            auto *bar = new AppBar(QStringLiteral("Clientes"), page);
            bar->addCommand(QStringLiteral("refresh"), QStringLiteral("Actualizar"), QStringLiteral("actualizar"));
            bar->addCommand(QStringLiteral("add"), QStringLiteral("Nuevo"), QStringLiteral("nuevo"));
            column->addWidget(bar);
            column->addWidget(named(new QPushButton(QStringLiteral("Ver"), page), "ver"));
            column->addWidget(named(new QLineEdit(page), "buscar"));
            return page;
        }) << QStringLiteral("buscar") << QStringList { "ver", "actualizarButton", "nuevoButton", "drawerButton" };

        QTest::newRow("a button before the first field comes round after the rest") << PageMaker([] {
            auto *page = new QWidget;
            auto *column = new QVBoxLayout(page);
            auto *row = new QHBoxLayout;
            row->addWidget(named(new QPushButton(QStringLiteral("Elegir…"), page), "elegir"));
            row->addWidget(named(new QLineEdit(page), "hex"));
            column->addLayout(row);
            column->addWidget(named(new QPushButton(QStringLiteral("Aplicar"), page), "aplicar"));
            return page;
        }) << QStringLiteral("hex") << QStringList { "aplicar", "elegir", "drawerButton" };

        QTest::newRow("a scrolling page: its controls, never the area") << PageMaker([] {
            auto *page = new QWidget;
            auto *column = new QVBoxLayout(page);
            auto *scroll = new QScrollArea(page);
            scroll->setWidgetResizable(true);
            auto *content = new QWidget;
            auto *inner = new QVBoxLayout(content);
            inner->addWidget(named(new QPushButton(QStringLiteral("Abrir caja"), content), "abrir"));
            inner->addWidget(named(new QPushButton(QStringLiteral("Actualizar"), content), "refrescar"));
            inner->addWidget(named(new QPushButton(QStringLiteral("Contar"), content), "contar"));
            scroll->setWidget(content);
            column->addWidget(scroll);
            return page;
        }) << QStringLiteral("abrir") << QStringList { "refrescar", "contar", "drawerButton" };

        QTest::newRow("only commands: the first that neither reloads nor downloads")
            << PageMaker([] {
                   auto *page = new QWidget;
                   auto *column = new QVBoxLayout(page);
                   auto *bar = new AppBar(QStringLiteral("Reporte"), page);
                   bar->addCommand(
                       QStringLiteral("file_download"), QStringLiteral("Descargar PDF"), QStringLiteral("descargar"));
                   bar->addCommand(
                       QStringLiteral("refresh"), QStringLiteral("Actualizar"), QStringLiteral("actualizar"));
                   bar->addCommand(QStringLiteral("print"), QStringLiteral("Imprimir"), QStringLiteral("imprimir"));
                   column->addWidget(bar);
                   column->addWidget(named(new QPushButton(QStringLiteral("Actualizar"), page), "refrescar"));
                   column->addStretch(1);
                   return page;
               })
            << QStringLiteral("imprimirButton")
            << QStringList { "refrescar", "descargarButton", "actualizarButton", "drawerButton" };
    }

    void opensOnTheFirstFieldAndTabsInTheOrderShown()
    {
        QFETCH(PageMaker, make);
        QFETCH(QString, opensOn);
        QFETCH(QStringList, tab);
        Framed framed(make());
        QVERIFY(framed.open());
        QTRY_COMPARE(Framed::focused(), opensOn);
        QWidget *opened = QApplication::focusWidget();
        QCOMPARE(Framed::tabToTheBar(), tab);
        // Shift+Tab goes back the same way, and from where it opened to the
        // bar's last icon.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(Framed::focused(), tab.value(tab.size() - 2, opensOn));
        opened->setFocus(Qt::TabFocusReason);
        QTest::keyClick(opened, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(framed.shell->themeButton()));
    }

    // A page whose fields come with its reply: shown while only its command
    // was there, it opens on its field once that shows, unless the user had
    // already moved the keyboard.
    void aFieldShownLaterTakesTheKeyboardUntilTheUserMovesIt_data()
    {
        QTest::addColumn<bool>("touched");
        QTest::newRow("untouched") << false;
        QTest::newRow("the user pressed Tab first") << true;
    }

    void aFieldShownLaterTakesTheKeyboardUntilTheUserMovesIt()
    {
        QFETCH(bool, touched);
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        auto *bar = new AppBar(QStringLiteral("Metas"), page);
        bar->addCommand(QStringLiteral("add"), QStringLiteral("Nueva meta"), QStringLiteral("nueva"));
        column->addWidget(bar);
        QWidget *search = named(new QLineEdit(page), "buscar");
        search->hide();
        column->addWidget(search);
        Framed framed(page);
        QVERIFY(framed.open());
        QTRY_COMPARE(Framed::focused(), QStringLiteral("nuevaButton"));
        if (touched)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const QString before = Framed::focused();
        search->show();
        if (touched) {
            for (int i = 0; i < 5; ++i) {
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
            }
            QCOMPARE(Framed::focused(), before);
        } else {
            QTRY_COMPARE(Framed::focused(), QStringLiteral("buscar"));
        }
    }

    // The part holding the focus rebuilt by a late reply: the focus goes to
    // the page's new control, not out to the title bar.
    void aRebuiltPartGivesTheKeyboardBackToThePage()
    {
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        auto *part = new QWidget(page);
        (new QVBoxLayout(part))->addWidget(named(new QLineEdit(part), "antes"));
        column->addWidget(part);
        Framed framed(page);
        QVERIFY(framed.open());
        QTRY_COMPARE(Framed::focused(), QStringLiteral("antes"));
        part->hide();
        part->deleteLater();
        auto *rebuilt = new QWidget(page);
        (new QVBoxLayout(rebuilt))->addWidget(named(new QLineEdit(rebuilt), "despues"));
        column->addWidget(rebuilt);
        QTRY_COMPARE(Framed::focused(), QStringLiteral("despues"));
    }

    // A page whose body is text in a scrolling area with its one button
    // under it: the area is no Tab stop, yet Page Down and Page Up from the
    // button read the text through.
    void pageKeysScrollABodyOfTextFromAButtonBesideIt()
    {
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        auto *area = named(new QScrollArea(page), "cuerpo");
        area->setWidgetResizable(true);
        auto *text = new QWidget;
        auto *lines = new QVBoxLayout(text);
        for (int i = 0; i < 80; ++i)
            lines->addWidget(new QLabel(QStringLiteral("Línea %1 del detalle").arg(i), text));
        area->setWidget(text);
        column->addWidget(area, 1);
        column->addWidget(named(new QPushButton(QStringLiteral("Volver"), page), "volver"));
        Framed framed(page);
        QVERIFY(framed.open());
        QTRY_COMPARE(Framed::focused(), QStringLiteral("volver"));
        QScrollBar *bar = area->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        QCOMPARE(bar->value(), bar->pageStep());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        QCOMPARE(bar->value(), std::min(bar->maximum(), 2 * bar->pageStep()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
        QCOMPARE(bar->value(), bar->pageStep());
        // The focus stays on the button.
        QCOMPARE(Framed::focused(), QStringLiteral("volver"));
    }
};

class TestShellDrawer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { quietOffscreenWarnings(); }

    // Opened from the menu button by keys: its first entry has the
    // keyboard, Tab and Shift+Tab go round its entries (a section opened
    // on the way included) and never into the page behind the dim, and
    // Escape closes it with the keyboard back where it was.
    void keepsTabInsideAndGivesTheKeyboardBack()
    {
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->addWidget(named(new QLineEdit(page), "buscar"));
        column->addWidget(named(new QPushButton(QStringLiteral("Guardar"), page), "guardar"));
        Framed framed(page, { QStringLiteral("ventas.ver"), QStringLiteral("ventas.crear") });
        QVERIFY(framed.open());
        QTRY_COMPARE(Framed::focused(), QStringLiteral("buscar"));
        LayoutScreen *shell = framed.shell.get();
        const auto entry = [shell]() -> MenuRow * {
            auto *row = qobject_cast<MenuRow *>(QApplication::focusWidget());
            return row && shell->drawer()->isAncestorOf(row) ? row : nullptr;
        };

        // Opened over the page: Escape gives the keyboard back to its field.
        shell->openDrawer();
        QVERIFY(shell->isDrawerOpen());
        QVERIFY2(entry() && entry()->label() == QStringLiteral("Dashboard"), qPrintable(Framed::focused()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!shell->isDrawerOpen());
        QCOMPARE(Framed::focused(), QStringLiteral("buscar"));

        // From the menu button, by keys.
        shell->menuButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(shell->menuButton(), Qt::Key_Space);
        QVERIFY(shell->isDrawerOpen());
        QVERIFY2(entry() && entry()->label() == QStringLiteral("Dashboard"), qPrintable(Framed::focused()));
        // Round the entries both ways; the first section opened on the way
        // brings its entries into the round.
        const auto round = [&](Qt::KeyboardModifiers modifiers) {
            QStringList labels;
            for (int i = 0; i < 30; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
                QWidget *focus = QApplication::focusWidget();
                if (!focus || !shell->drawer()->isAncestorOf(focus))
                    return QStringList { QStringLiteral("left the drawer for ") + Framed::focused() };
                if (MenuRow *row = entry())
                    labels << row->label();
            }
            return labels;
        };
        QStringList labels = round(Qt::NoModifier);
        QVERIFY2(labels.contains(QStringLiteral("Cerrar sesión")) && labels.contains(QStringLiteral("Dashboard")),
            qPrintable(labels.join(QStringLiteral(", "))));
        QVERIFY(!labels.contains(QStringLiteral("Ventas")));
        while (!entry() || entry()->label() != QStringLiteral("Punto de Venta"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        labels = round(Qt::ShiftModifier);
        QVERIFY2(labels.contains(QStringLiteral("Ventas")) && labels.contains(QStringLiteral("Apartados")),
            qPrintable(labels.join(QStringLiteral(", "))));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!shell->isDrawerOpen());
        QCOMPARE(QApplication::focusWidget(), shell->menuButton());
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestPageFocus)
MARVA_TEST_MAIN(TestShellDrawer)
#include "test_page_focus.moc"
