// The frames' keyboard rules: the focused control is framed plainly in both
// themes, whatever its kind; Enter presses the focused button and from a
// field runs a dialog's or form's main action, Escape goes its way back and
// Tab leaves a table or a multi-line field; and a field's error line has its
// room from the start, so that nothing moves when a message comes or goes.
#include "core/run_task.h"
#include "core/theme_notifier.h"
#include "data/app_error.h"
#include "data/json_cast.h"
#include "support/testbed.h"
#include "ui/confirm_dialog.h"
#include "ui/dialog_rules.h"
#include "ui/field_error_line.h"
#include "ui/focus_frame.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/form_view.h"
#include "ui/frames/json_table_model.h"
#include "ui/key_rules.h"
#include "ui/leave_guard.h"
#include "ui/style_roles.h"
#include "ui/theme.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTimer>

#include <functional>
#include <memory>

namespace {

// How many pixels of `after` differ from `before`; how many of those are
// the ring's colour (the commonest of them along the edge of `frame`, where
// the ring goes round, within a step for the rounded corners' blend); and
// how many of those stand out from what was drawn there before (the
// control's own fill, border or page) by at least 3:1, as a focus indicator
// must.
struct Change {
    int changed = 0;
    int inRing = 0;
    int standingOut = 0;
    QColor ring;
};

Change compare(const QImage &before, const QImage &after, const QRect &frame)
{
    Change change;
    const QImage a = before.convertToFormat(QImage::Format_RGB32);
    const QImage b = after.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    const QRect inner = frame.adjusted(4, 4, -4, -4);
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y) && frame.contains(x, y) && !inner.contains(x, y))
                ++counts[b.pixel(x, y)];
        }
    }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (!change.ring.isValid() || it.value() > counts.value(change.ring.rgb()))
            change.ring = QColor(it.key());
    }
    const QColor ring = change.ring;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QRgb was = a.pixel(x, y);
            const QRgb now = b.pixel(x, y);
            if (was == now)
                continue;
            ++change.changed;
            if (std::abs(qRed(now) - ring.red()) > 8 || std::abs(qGreen(now) - ring.green()) > 8
                || std::abs(qBlue(now) - ring.blue()) > 8)
                continue;
            ++change.inRing;
            if (theme::contrast(QColor(now), QColor(was)) >= 3.0)
                ++change.standingOut;
        }
    }
    return change;
}

using Make = std::function<QWidget *(QWidget *window)>;

QStandardItemModel *rowsModel(QObject *parent)
{
    auto *model = new QStandardItemModel(3, 3, parent);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            model->setItem(row, column, new QStandardItem(QStringLiteral("Fila %1 · %2").arg(row).arg(column)));
    }
    return model;
}

// A button drawn in a style role's colours.
Make buttonIn(const char *text, StyleRole role)
{
    return [text, role](QWidget *) {
        auto *button = new QPushButton(QString::fromUtf8(text));
        style_roles::apply(button, role);
        return button;
    };
}

} // namespace

class TestFocusFrame : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_app = qobject_cast<QApplication *>(QCoreApplication::instance());
        m_theme = std::make_unique<ThemeNotifier>(std::make_shared<MemoryPreferences>());
        m_controller = std::make_unique<ThemeController>(m_theme.get(), m_app);
    }
    void cleanupTestCase()
    {
        if (m_theme->isDark())
            m_theme->toggleTheme();
        m_controller.reset();
    }

    void everyKindOfControlShowsItPlainlyInBothThemes_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<Make>("make");
        const QList<std::pair<const char *, Make>> kinds = {
            { "button", [](QWidget *) { return new QPushButton(QStringLiteral("Guardar")); } },
            { "filled button", buttonIn("Cobrar", StyleRole::PrimaryButton) },
            { "red button", buttonIn("Eliminar", StyleRole::DangerButton) },
            { "green button", buttonIn("Recuperar", StyleRole::SuccessButton) },
            { "orange button", buttonIn("Ajustar", StyleRole::WarningButton) },
            { "button filled by a sheet of its own",
                [](QWidget *) {
                    // As the sign-in's "Ingresar": the brand's violet in either theme.
                    auto *button = new QPushButton(QStringLiteral("Ingresar"));
                    button->setStyleSheet(QStringLiteral("QPushButton { background-color: #4B0082; color: white; "
                                                         "border: none; border-radius: 8px; }"));
                    return button;
                } },
            { "outline button", buttonIn("Parámetros de venta", StyleRole::OutlineButton) },
            { "line edit", [](QWidget *) { return new QLineEdit(QStringLiteral("Café")); } },
            { "combo box",
                [](QWidget *) {
                    auto *combo = new QComboBox;
                    combo->addItems({ QStringLiteral("Efectivo"), QStringLiteral("Tarjeta") });
                    return combo;
                } },
            { "editable combo box",
                [](QWidget *) {
                    auto *combo = new QComboBox;
                    combo->setEditable(true);
                    combo->addItems({ QStringLiteral("Efectivo"), QStringLiteral("Tarjeta") });
                    return combo;
                } },
            { "spin box", [](QWidget *) { return new QSpinBox; } },
            { "check box", [](QWidget *) { return new QCheckBox(QStringLiteral("Activo")); } },
            { "chip",
                [](QWidget *) {
                    auto *chip = new QToolButton;
                    chip->setText(QStringLiteral("Bebidas"));
                    chip->setCheckable(true);
                    style_roles::apply(chip, StyleRole::Chip);
                    return chip;
                } },
            { "card",
                [](QWidget *) {
                    // A clickable card the keyboard can reach.
                    auto *card = new QPushButton(QStringLiteral("Mesa 4"));
                    style_roles::apply(card, StyleRole::Card);
                    return card;
                } },
            { "title of a folding card",
                [](QWidget *window) {
                    // A title that opens its card, drawn as text without a frame.
                    auto *card = new QFrame;
                    style_roles::apply(card, StyleRole::Card, QStringLiteral("border-radius: 10px;"));
                    auto *inside = new QVBoxLayout(card);
                    auto *title = new QToolButton;
                    title->setText(QStringLiteral("Parámetros de venta"));
                    title->setCheckable(true);
                    title->setAutoRaise(true);
                    title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
                    title->setStyleSheet(QStringLiteral("QToolButton, QToolButton:checked { font-weight: bold; "
                                                        "padding: 8px 0; background: transparent; border: none; }"));
                    inside->addWidget(title);
                    window->layout()->addWidget(card);
                    return title;
                } },
            { "tool button on the app bar",
                [](QWidget *window) {
                    auto *bar = new AppBar(QStringLiteral("Clientes"), window);
                    bar->setBackAction([] {});
                    window->layout()->addWidget(bar);
                    return bar->findChild<QToolButton *>(QStringLiteral("backButton"));
                } },
            { "table",
                [](QWidget *window) {
                    auto *table = new QTableView;
                    table->setModel(rowsModel(window));
                    table->setSelectionBehavior(QAbstractItemView::SelectRows);
                    return table;
                } },
            { "list of cards",
                [](QWidget *window) {
                    auto *model = new JsonTableModel(
                        { { QStringLiteral("Nombre"), [](const Json &r) { return readString(valueAt(r, "n")); } } },
                        window);
                    model->setRows(j(R"([{"n": "Ana"}, {"n": "Luis"}])"));
                    auto *cards = new QListView;
                    cards->setItemDelegate(new CardDelegate(cards));
                    cards->setModel(model);
                    cards->setCurrentIndex(model->index(0, 0));
                    return cards;
                } },
            { "scroll area",
                [](QWidget *) {
                    auto *area = new QScrollArea;
                    area->setFrameShape(QFrame::NoFrame);
                    area->setFocusPolicy(Qt::StrongFocus);
                    auto *content = new QLabel(QStringLiteral("Carrito vacío"));
                    content->setMinimumSize(300, 400);
                    area->setWidget(content);
                    return area;
                } },
            { "multi-line field", [](QWidget *) { return new QPlainTextEdit(QStringLiteral("Notas")); } },
        };
        for (const bool dark : { false, true }) {
            for (const auto &[name, make] : kinds)
                QTest::addRow("%s, %s", name, dark ? "dark" : "light") << dark << make;
        }
    }
    void everyKindOfControlShowsItPlainlyInBothThemes()
    {
        QFETCH(bool, dark);
        QFETCH(Make, make);
        if (m_theme->isDark() != dark)
            m_theme->toggleTheme();
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *elsewhere = new QLineEdit(&window);
        elsewhere->setObjectName(QStringLiteral("elsewhere"));
        layout->addWidget(elsewhere);
        QWidget *control = make(&window);
        QVERIFY(control);
        if (!control->parentWidget())
            layout->addWidget(control);
        if (qobject_cast<QAbstractScrollArea *>(control))
            control->setFixedSize(220, 120);
        else if (!qobject_cast<QToolButton *>(control) && !qobject_cast<QCheckBox *>(control))
            control->setFixedSize(160, 32);
        window.resize(320, 300);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        elsewhere->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(elsewhere->hasFocus());
        QTRY_VERIFY(!focus_frame::ringOver(control));
        // Read off the window, as the screen shows it: a see-through control
        // shows what is under it.
        const auto shown = [&window, control] {
            return window.grab(QRect(control->mapTo(&window, QPoint(0, 0)), control->size())).toImage();
        };
        const QImage without = shown();

        control->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(control->hasFocus());
        QTRY_VERIFY(focus_frame::ringOver(control));
        const QImage with = shown();

        // A frame all round, two pixels wide (several hundred pixels for a
        // field or a button): a band of changed pixels about twice the
        // control's perimeter, at least a whole line of it in the ring's own
        // colour (its rounded corners blend), and that line standing out
        // from what it covers, measured on the screen: a filled or red
        // button's own fill, whatever gave it.
        const QRect frame = focus_frame::ringRect(control);
        const Change change = compare(without, with, frame);
        const int perimeter = 2 * (frame.width() + frame.height());
        QVERIFY2(change.changed >= perimeter * 3 / 2 && change.inRing >= perimeter && change.standingOut >= perimeter,
            qPrintable(QStringLiteral("%1 of %2 changed pixels in the ring's colour %3, %4 of them at 3:1 or more "
                                      "against what they cover, perimeter %5")
                           .arg(change.inRing)
                           .arg(change.changed)
                           .arg(change.ring.name())
                           .arg(change.standingOut)
                           .arg(perimeter)));

        // The frame goes with the focus, and takes no click and no room.
        QWidget *over = focus_frame::ringOver(control);
        QVERIFY(over->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(over->focusPolicy(), Qt::NoFocus);
        const QRect placed = control->geometry();
        elsewhere->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!focus_frame::ringOver(control));
        QCOMPARE(control->geometry(), placed);
    }

    // A focused control moved and resized while hidden has those events
    // waiting; drawing it to judge the ring delivers them, which the ring
    // watches. Followed while hidden, it is ringed once shown, in a colour
    // that stands out on its own fill, in both themes.
    void aControlMovedAndResizedWhileHiddenIsRingedOnceShown()
    {
        for (const bool dark : { false, true }) {
            if (m_theme->isDark() != dark)
                m_theme->toggleTheme();
            QWidget window;
            auto *layout = new QVBoxLayout(&window);
            auto *elsewhere = new QLineEdit(&window);
            layout->addWidget(elsewhere);
            auto *holder = new QWidget(&window);
            holder->setFixedSize(300, 120);
            layout->addWidget(holder);
            auto *button = new QPushButton(QStringLiteral("Eliminar"), holder);
            style_roles::apply(button, StyleRole::DangerButton);
            button->setGeometry(10, 10, 120, 32);
            window.resize(340, 220);
            window.show();
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            elsewhere->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(!focus_frame::ringOver(button));
            const auto shown = [&window, button] {
                return window.grab(QRect(button->mapTo(&window, QPoint(0, 0)), button->size())).toImage();
            };

            holder->hide();
            button->setFocus(Qt::TabFocusReason);
            button->move(40, 30);
            button->resize(160, 40);
            QVERIFY(button->testAttribute(Qt::WA_PendingResizeEvent));
            QCoreApplication::processEvents();
            elsewhere->setFocus(Qt::TabFocusReason);
            const QImage without = [&] {
                holder->show();
                QCoreApplication::processEvents();
                return shown();
            }();
            holder->hide();
            button->resize(150, 36);
            button->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            button->resize(160, 40);
            holder->show();
            QTRY_VERIFY(button->hasFocus());
            QTRY_VERIFY(focus_frame::ringOver(button));
            const QRect frame = focus_frame::ringRect(button);
            const int perimeter = 2 * (frame.width() + frame.height());
            QTRY_VERIFY2(compare(without, shown(), frame).standingOut >= perimeter,
                dark ? "dark theme: the ring does not stand out on the red fill"
                     : "light theme: the ring does not stand out on the red fill");
        }
        if (m_theme->isDark())
            m_theme->toggleTheme();
    }

    void theCurrentRowOfAFocusedListIsFramedAndFollowsIt()
    {
        if (m_theme->isDark())
            m_theme->toggleTheme();
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *table = new QTableView;
        table->setModel(rowsModel(&window));
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        layout->addWidget(table);
        window.resize(400, 300);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        table->setFocus(Qt::TabFocusReason);
        table->setCurrentIndex(table->model()->index(0, 0));
        QTRY_VERIFY(focus_frame::ringOver(table));
        const auto rowBand = [table](int row) {
            const QRect cell = table->visualRect(table->model()->index(row, 1));
            return table->grab(QRect(table->viewport()->geometry().topLeft() + cell.topLeft(), cell.size())).toImage();
        };
        const QImage first = rowBand(0);
        const QImage second = rowBand(1);
        // Down one row: the frame leaves the first row for the second.
        QTest::keyClick(table, Qt::Key_Down);
        QTRY_COMPARE(table->currentIndex().row(), 1);
        QTRY_VERIFY(rowBand(0) != first);
        QTRY_VERIFY(rowBand(1) != second);
    }

    // Beside the current cell of a table of cells, the row's ring shows in a
    // colour that stands out on the row's own cells (not on the one
    // highlighted cell); a grid of cards rings its own current card, and the
    // frame keeps off the cards beside it.
    void theRingBesideTheCurrentCell_data()
    {
        QTest::addColumn<bool>("ownCards");
        QTest::newRow("a table that selects single cells") << false;
        QTest::newRow("a grid of cards") << true;
    }
    void theRingBesideTheCurrentCell()
    {
        QFETCH(bool, ownCards);
        if (m_theme->isDark())
            m_theme->toggleTheme();
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *view = new QTableView;
        view->setModel(rowsModel(&window));
        if (ownCards) {
            view->setSelectionMode(QAbstractItemView::NoSelection);
            focus_frame::ringsItsOwnCard(view);
        }
        auto *other = new QLineEdit;
        layout->addWidget(view);
        layout->addWidget(other);
        window.resize(400, 300);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        view->setCurrentIndex(view->model()->index(0, 0));
        if (!ownCards)
            QVERIFY(view->selectionModel()->isSelected(view->currentIndex()));
        const auto beside = [view] {
            const QRect cell = view->visualRect(view->model()->index(0, 1));
            return view->grab(QRect(view->viewport()->geometry().topLeft() + cell.topLeft(), cell.size())).toImage();
        };
        other->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(focus_frame::ringOver(other));
        const QImage unfocused = beside();
        view->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(focus_frame::ringOver(view));
        if (ownCards)
            QCOMPARE(beside(), unfocused);
        else
            QTRY_VERIFY(beside() != unfocused);
    }

private:
    QApplication *m_app = nullptr;
    std::unique_ptr<ThemeNotifier> m_theme;
    std::unique_ptr<ThemeController> m_controller;
};

class TestFieldErrorLine : public QObject {
    Q_OBJECT
private slots:
    void holdsItsRoomWithOrWithoutAMessage()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *field = new QLineEdit;
        auto *line = new FieldErrorLine;
        auto *below = new QPushButton(QStringLiteral("Guardar"));
        layout->addWidget(field);
        layout->addWidget(line);
        layout->addWidget(below);
        layout->addStretch();
        window.resize(240, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect before = below->geometry();

        const QString longMessage = QStringLiteral(
            "El correo ya está registrado por otro usuario de la empresa y no puede repetirse en esta cuenta");
        for (const QString &message : { QStringLiteral("Requerido"), longMessage, QString() }) {
            line->setMessage(message);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCOMPARE(below->geometry(), before);
            QCOMPARE(line->message(), message);
            QCOMPARE(line->isVisible(), !message.isEmpty());
        }
        // A message longer than the line is cut, and whole in its tooltip.
        line->setMessage(longMessage);
        QTRY_VERIFY(line->text().endsWith(QChar(0x2026)));
        QCOMPARE(line->toolTip(), longMessage);
        line->setMessage(QStringLiteral("Requerido"));
        QCOMPARE(line->text(), QStringLiteral("Requerido"));
        QCOMPARE(line->toolTip(), QString());
    }
};

namespace {

// A page with a form, its way back and a field outside the form.
// A save the backend refuses with `status` and `body` after a moment (-1:
// a time-out, whose outcome is unknown).
QCoro::Task<void> refusedLater(int status, QByteArray body)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    if (status < 0)
        throw HttpError(HttpErrorKind::ReceiveTimeout, QStringLiteral("POST"), QStringLiteral("/api/clientes/store"),
            QStringLiteral("receive timeout"));
    HttpResponseData response;
    response.status = status;
    response.raw = body;
    response.body = parseJson(body).value_or(Json());
    throw HttpError(HttpErrorKind::BadResponse, QStringLiteral("POST"), QStringLiteral("/api/clientes/store"),
        QStringLiteral("refused"), response);
}

struct FormPage {
    QWidget page;
    FormView *form = new FormView;
    QLineEdit *nombre = new QLineEdit;
    QPlainTextEdit *notas = new QPlainTextEdit;
    QCheckBox *activo = new QCheckBox(QStringLiteral("Activo"));
    QPushButton *cancelar = new QPushButton(QStringLiteral("Cancelar"));
    int saves = 0;

    FormPage()
    {
        auto *layout = new QVBoxLayout(&page);
        form->addField(QStringLiteral("nombre"), QStringLiteral("Nombre"), nombre);
        form->addField(QStringLiteral("notas"), QStringLiteral("Notas"), notas);
        form->addField(QStringLiteral("activo"), QString(), activo);
        form->addButton(cancelar);
        layout->addWidget(form);
        QObject::connect(form, &FormView::saveRequested, form, [this] { ++saves; });
    }
};

} // namespace

class TestFrameKeys : public QObject {
    Q_OBJECT
private slots:
    void enterSavesAFormFromAFieldAndPressesAFocusedButton_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("pressed"); // "save", "cancel" or nothing (a new line)
        QTest::newRow("a line field") << "nombre" << QStringLiteral("save");
        QTest::newRow("a check box") << "activo" << QStringLiteral("save");
        QTest::newRow("the save button") << "save" << QStringLiteral("save");
        QTest::newRow("Cancelar, focused") << "cancelar" << QStringLiteral("cancel");
        QTest::newRow("a multi-line field") << "notas" << QString();
    }
    void enterSavesAFormFromAFieldAndPressesAFocusedButton()
    {
        QFETCH(QString, focus);
        QFETCH(QString, pressed);
        FormPage f;
        QSignalSpy cancelled(f.cancelar, &QPushButton::clicked);
        f.page.show();
        f.page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.page));
        QWidget *target = focus == "nombre" ? static_cast<QWidget *>(f.nombre)
            : focus == "activo"             ? static_cast<QWidget *>(f.activo)
            : focus == "cancelar"           ? static_cast<QWidget *>(f.cancelar)
            : focus == "save"               ? static_cast<QWidget *>(f.form->saveButton())
                                            : static_cast<QWidget *>(f.notas);
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        QTest::keyClick(target, Qt::Key_Return);
        QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(f.saves, pressed == "save" ? 2 : 0);
        QCOMPARE(cancelled.count(), pressed == "cancel" ? 2 : 0);
        if (focus == "notas")
            QCOMPARE(f.notas->toPlainText().count(QLatin1Char('\n')), 2);
        // The save held back while one runs: Enter saves nothing then (the
        // save button itself is greyed and gives the focus away).
        f.form->saveAction()->setEnabled(false);
        if (target->isEnabled())
            QTest::keyClick(target, Qt::Key_Return);
        QCOMPARE(f.saves, pressed == "save" ? 2 : 0);
        QCOMPARE(cancelled.count(), pressed == "cancel" ? 3 : 0);
    }

    // Space on the focused "Guardar" disables it while the save is judged or
    // sent, which would hand the focus to "Cancelar": a refusal, the form's
    // own or the backend's, puts it on the first field with a message, or
    // the first field when none names one.
    void aRefusedSaveFocusesTheFirstFieldWithAMessage_data()
    {
        QTest::addColumn<QString>("check"); // the screen's own message, on a field or as a toast
        QTest::addColumn<int>("status"); // the backend's answer; 0: nothing sent; -1: a time-out
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("focused");
        QTest::newRow("the screen's check on a field") << "email" << 0 << QByteArray() << "email";
        QTest::newRow("the screen's check as a toast") << "toast" << 0 << QByteArray() << "nombre";
        QTest::newRow("a 422 naming the second field")
            << QString() << 422 << QByteArray(R"({"message": "No válido.", "errors": {"email": ["Ya existe."]}})")
            << "email";
        QTest::newRow("a 422 naming no field of the form")
            << QString() << 422 << QByteArray(R"({"message": "No válido.", "errors": {"detalles.0": ["Falta."]}})")
            << "nombre";
        QTest::newRow("a 409 in the backend's words")
            << QString() << 409 << QByteArray(R"({"message": "La caja ya está abierta."})") << "nombre";
        // Not a refusal, but not a reason to leave the keyboard on "Cancelar" either.
        QTest::newRow("an unknown outcome") << QString() << -1 << QByteArray() << "nombre";
    }
    void aRefusedSaveFocusesTheFirstFieldWithAMessage()
    {
        QFETCH(QString, check);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, focused);
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        auto *form = new FormView;
        for (const char *key : { "nombre", "email" }) {
            auto *edit = new QLineEdit;
            edit->setObjectName(QString::fromLatin1(key));
            form->addField(QString::fromLatin1(key), QString::fromLatin1(key), edit);
        }
        auto *cancelar = new QPushButton(QStringLiteral("Cancelar"));
        cancelar->setObjectName(QStringLiteral("cancelar"));
        form->addButton(cancelar);
        layout->addWidget(form);
        QObject::connect(form, &FormView::saveRequested, form, [form, check, status, body] {
            if (check == QLatin1String("toast"))
                return ToastService::show(form, QStringLiteral("Complete los campos obligatorios"), ToastKind::Error);
            if (!check.isEmpty()) {
                form->validate({ { check, QStringLiteral("Correo inválido") } });
                return;
            }
            form->submit(refusedLater(status, body), [](Outcome<void>) {});
        });
        page.show();
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        form->saveButton()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(form->saveButton()->hasFocus());
        QTest::keyClick(form->saveButton(), Qt::Key_Space);
        QTRY_VERIFY(!form->isSubmitting());
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), focused);
        ToastService::dismiss();
    }

    // The form and its buttons made and placed before its rows, as a screen
    // does: Tab still goes row by row, then to the buttons.
    void tabGoesThroughTheRowsThenTheButtons()
    {
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        auto *buscar = new QLineEdit;
        buscar->setObjectName(QStringLiteral("buscar"));
        layout->addWidget(buscar);
        auto *form = new FormView;
        auto *volver = new QPushButton(QStringLiteral("Volver"));
        volver->setObjectName(QStringLiteral("volver"));
        form->addButton(volver);
        layout->addWidget(form);
        form->placeButtons(layout);
        auto *nombre = new QLineEdit;
        nombre->setObjectName(QStringLiteral("nombre"));
        form->addField(QStringLiteral("nombre"), QStringLiteral("Nombre"), nombre);
        // A row of two chips in a box that takes no focus itself.
        auto *chips = new QWidget;
        auto *chipRow = new QHBoxLayout(chips);
        for (const char *name : { "chipA", "chipB" }) {
            auto *chip = new QPushButton(QString::fromLatin1(name));
            chip->setObjectName(QString::fromLatin1(name));
            chip->setCheckable(true);
            chipRow->addWidget(chip);
        }
        form->addField(QStringLiteral("tipo"), QStringLiteral("Tipo"), chips);
        auto *email = new QLineEdit;
        email->setObjectName(QStringLiteral("email"));
        form->addField(QStringLiteral("email"), QStringLiteral("Email"), email);
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        buscar->setFocus();
        QTRY_VERIFY(buscar->hasFocus());
        QStringList order { QStringLiteral("buscar") };
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(
            order, QStringList({ "buscar", "nombre", "chipA", "chipB", "email", "saveButton", "volver", "buscar" }));
    }

    void aDialogsKeysFollowItsButtons_data()
    {
        QTest::addColumn<QString>("focus"); // "field", "other" (a push button), "tool" or "cancel"
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("cancelEnabled");
        QTest::addColumn<QString>("pressed"); // "main", "cancel", "other", "tool" or nothing
        QTest::newRow("Enter in a field") << "field" << int(Qt::Key_Return) << true << "main";
        QTest::newRow("keypad Enter in a field") << "field" << int(Qt::Key_Enter) << true << "main";
        QTest::newRow("Enter on another button") << "other" << int(Qt::Key_Return) << true << "other";
        QTest::newRow("keypad Enter on another button") << "other" << int(Qt::Key_Enter) << true << "other";
        QTest::newRow("Enter on a tool button") << "tool" << int(Qt::Key_Return) << true << "tool";
        QTest::newRow("Enter on Cancelar") << "cancel" << int(Qt::Key_Return) << true << "cancel";
        QTest::newRow("Escape in a field") << "field" << int(Qt::Key_Escape) << true << "cancel";
        QTest::newRow("Escape on another button") << "other" << int(Qt::Key_Escape) << true << "cancel";
        QTest::newRow("Escape while Cancelar is held back") << "field" << int(Qt::Key_Escape) << false << "";
    }
    void aDialogsKeysFollowItsButtons()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(bool, cancelEnabled);
        QFETCH(QString, pressed);
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        auto *field = new QLineEdit;
        auto *other = new QPushButton(QStringLiteral("Agregar pago"));
        auto *tool = new QToolButton;
        tool->setText(QStringLiteral("Calendario"));
        tool->setFocusPolicy(Qt::StrongFocus);
        auto *cancel = new QPushButton(QStringLiteral("Cancelar"));
        auto *main = new QPushButton(QStringLiteral("Guardar"));
        for (QWidget *w : std::initializer_list<QWidget *> { field, other, tool, cancel, main })
            layout->addWidget(w);
        key_rules::bindDialog(&dialog, main, cancel);
        QSignalSpy mains(main, &QPushButton::clicked);
        QSignalSpy cancels(cancel, &QPushButton::clicked);
        QSignalSpy others(other, &QPushButton::clicked);
        QSignalSpy tools(tool, &QToolButton::clicked);
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QVERIFY(main->isDefault());
        QWidget *target = focus == "field" ? static_cast<QWidget *>(field)
            : focus == "tool"              ? static_cast<QWidget *>(tool)
            : focus == "cancel"            ? static_cast<QWidget *>(cancel)
                                           : static_cast<QWidget *>(other);
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        cancel->setEnabled(cancelEnabled);
        QTest::keyClick(target, Qt::Key(key));
        QCOMPARE(mains.count(), pressed == "main" ? 1 : 0);
        QCOMPARE(cancels.count(), pressed == "cancel" ? 1 : 0);
        QCOMPARE(others.count(), pressed == "other" ? 1 : 0);
        QCOMPARE(tools.count(), pressed == "tool" ? 1 : 0);
        // Escape only does what "Cancelar" does: the dialog stays while it is held back.
        QCOMPARE(rejected.count(), 0);
        QVERIFY(dialog.isVisible());
        // The main one stays the marked default whichever button has the focus.
        QVERIFY(main->isDefault());
    }

    // A dialog that binds no keys of its own, once the program's rule is in:
    // Enter presses its focused button too, a tool button or one that is
    // not "auto default".
    void aDialogWithoutItsOwnKeysPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("a tool button") << "tool";
        QTest::newRow("a push button that is not auto default") << "push";
    }
    void aDialogWithoutItsOwnKeysPressesTheFocusedButton()
    {
        QFETCH(QString, focus);
        key_rules::install(qApp);
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        auto *tool = new QToolButton;
        tool->setText(QStringLiteral("Cerrar"));
        tool->setFocusPolicy(Qt::StrongFocus);
        auto *push = new QPushButton(QStringLiteral("Cancelar"));
        push->setAutoDefault(false);
        auto *main = new QPushButton(QStringLiteral("Aceptar"));
        main->setDefault(true);
        for (QWidget *w : std::initializer_list<QWidget *> { tool, push, main })
            layout->addWidget(w);
        QSignalSpy tools(tool, &QToolButton::clicked);
        QSignalSpy pushes(push, &QPushButton::clicked);
        QSignalSpy mains(main, &QPushButton::clicked);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QWidget *target = focus == "tool" ? static_cast<QWidget *>(tool) : static_cast<QWidget *>(push);
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        QTest::keyClick(target, Qt::Key_Return);
        QCOMPARE(tools.count(), focus == "tool" ? 1 : 0);
        QCOMPARE(pushes.count(), focus == "push" ? 1 : 0);
        QCOMPARE(mains.count(), 0);
    }

    // A table, a list and a multi-line field are each one stop of Tab: the
    // arrows move inside a table, Tab and Shift+Tab go on to the next control.
    void tabLeavesTablesListsAndMultiLineFields_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a table") << "table";
        QTest::newRow("a list") << "list";
        QTest::newRow("a multi-line field") << "notes";
        QTest::newRow("a rich text field") << "rich";
    }
    void tabLeavesTablesListsAndMultiLineFields()
    {
        QFETCH(QString, kind);
        key_rules::install(qApp);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *before = new QLineEdit;
        before->setObjectName(QStringLiteral("before"));
        QWidget *inside = nullptr;
        if (kind == "table") {
            auto *table = new QTableView;
            table->setModel(rowsModel(table));
            inside = table;
        } else if (kind == "list") {
            auto *list = new QListView;
            list->setModel(rowsModel(list));
            inside = list;
        } else if (kind == "notes") {
            inside = new QPlainTextEdit(QStringLiteral("Entregar por la tarde"));
        } else {
            inside = new QTextEdit(QStringLiteral("Entregar por la tarde"));
        }
        inside->setObjectName(QStringLiteral("inside"));
        auto *after = new QPushButton(QStringLiteral("Guardar"));
        after->setObjectName(QStringLiteral("after"));
        for (QWidget *w : std::initializer_list<QWidget *> { before, inside, after })
            layout->addWidget(w);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        inside->setFocus();
        QTRY_VERIFY(inside->hasFocus());
        if (auto *view = qobject_cast<QAbstractItemView *>(inside)) {
            view->setCurrentIndex(view->model()->index(0, 0));
            QTest::keyClick(view, Qt::Key_Down);
            QCOMPARE(view->currentIndex().row(), 1);
            QVERIFY(view->hasFocus());
        }
        QTest::keyClick(inside, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
        inside->setFocus();
        QTRY_VERIFY(inside->hasFocus());
        QTest::keyClick(inside, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), before);
        if (auto *notes = qobject_cast<QPlainTextEdit *>(inside))
            QVERIFY(!notes->toPlainText().contains(QLatin1Char('\t')));
        if (auto *rich = qobject_cast<QTextEdit *>(inside))
            QVERIFY(!rich->toPlainText().contains(QLatin1Char('\t')));
    }

    void theSharedDialogsAnswerEnterAndEscape_data()
    {
        QTest::addColumn<bool>("destructive");
        QTest::addColumn<QString>("focus"); // "opening", "confirm", "cancel" or "tabbed" (one Tab from the opening)
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("answer");
        QTest::newRow("question, Enter") << false << "opening" << int(Qt::Key_Return) << true;
        QTest::newRow("question, Enter with Cancelar focused") << false << "cancel" << int(Qt::Key_Return) << false;
        QTest::newRow("question, Escape") << false << "confirm" << int(Qt::Key_Escape) << false;
        QTest::newRow("destructive question, Enter keeps") << true << "opening" << int(Qt::Key_Return) << false;
        QTest::newRow("destructive question, Tab to the red one and Enter")
            << true << "tabbed" << int(Qt::Key_Return) << true;
        QTest::newRow("destructive question, Enter with it focused")
            << true << "confirm" << int(Qt::Key_Return) << true;
        QTest::newRow("destructive question, Enter with Cancelar focused")
            << true << "cancel" << int(Qt::Key_Return) << false;
        QTest::newRow("destructive question, Escape") << true << "confirm" << int(Qt::Key_Escape) << false;
    }
    void theSharedDialogsAnswerEnterAndEscape()
    {
        QFETCH(bool, destructive);
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(bool, answer);
        QWidget parent;
        parent.show();
        auto task = confirm(&parent,
            { .title = QStringLiteral("Eliminar"),
                .text = QStringLiteral("¿Eliminar la línea?"),
                .destructive = destructive });
        ConfirmDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = parent.findChild<ConfirmDialog *>()) && dialog->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // It opens on the answer Enter gives: yes, or "Cancelar" over a deletion.
        QCOMPARE(QApplication::focusWidget(),
            destructive ? static_cast<QWidget *>(dialog->cancelButton()) : dialog->confirmButton());
        if (focus == "tabbed")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *target = focus == "confirm" ? static_cast<QWidget *>(dialog->confirmButton())
            : focus == "cancel"              ? static_cast<QWidget *>(dialog->cancelButton())
                                             : QApplication::focusWidget();
        QVERIFY(target);
        if (focus == "tabbed")
            QCOMPARE(target, dialog->confirmButton());
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        QTest::keyClick(target, Qt::Key(key));
        QCOMPARE(runTask(std::move(task)), answer);
    }

    void thePasswordQuestionTakesEnterFromItsField()
    {
        QWidget parent;
        parent.show();
        auto task = askPassword(&parent, { .title = QStringLiteral("Anular"), .text = QString() });
        ConfirmDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = parent.findChild<ConfirmDialog *>()) && dialog->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QLineEdit *field = dialog->passwordField();
        auto *error = dialog->findChild<FieldErrorLine *>(QStringLiteral("passwordError"));
        const QRect buttons = dialog->confirmButton()->geometry();
        // Blank: the message shows in its reserved line, nothing moves.
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(error->message(), QStringLiteral("Ingrese su contraseña"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(dialog->confirmButton()->geometry(), buttons);
        QTest::keyClicks(field, QStringLiteral("clave"));
        QCOMPARE(error->message(), QString());
        QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(runTask(std::move(task)), std::optional<QString>(QStringLiteral("clave")));
    }
};

// The rules every dialog keeps without code of its own (dialog_rules), on a
// made-up dialog over a made-up page.
class TestDialogRules : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { key_rules::install(qApp); }

    // It opens on its first field: past a scroll area and an icon before
    // it, on the field its code chose, on a button without a field, and on
    // the first field that shows after a load.
    void opensOnItsFirstField_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("opensOn");
        QTest::newRow("a scroll area and an icon before the field") << "scroll"
                                                                    << "nombre";
        QTest::newRow("the field its code chose") << "chosen"
                                                  << "monto";
        QTest::newRow("without a field: the first button") << "buttons"
                                                           << "aceptar";
        QTest::newRow("without a field: the button its code chose") << "chosenButton"
                                                                    << "cancelar";
        QTest::newRow("a field that shows after a load") << "late"
                                                         << "nombre";
    }
    void opensOnItsFirstField()
    {
        QFETCH(QString, kind);
        QFETCH(QString, opensOn);
        Page page;
        QDialog dialog(&page.window);
        auto *layout = new QVBoxLayout(&dialog);
        auto *refresh = new QToolButton;
        refresh->setObjectName(QStringLiteral("actualizar"));
        refresh->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(refresh);
        QLineEdit *nombre = nullptr;
        if (kind == "scroll" || kind == "late") {
            auto *scroll = new QScrollArea;
            scroll->setFocusPolicy(Qt::StrongFocus);
            scroll->setWidgetResizable(true);
            auto *body = new QWidget;
            auto *column = new QVBoxLayout(body);
            nombre = new QLineEdit;
            nombre->setObjectName(QStringLiteral("nombre"));
            column->addWidget(nombre);
            scroll->setWidget(body);
            layout->addWidget(scroll);
            nombre->setVisible(kind != "late");
        }
        if (kind == "chosen") {
            auto *first = new QLineEdit;
            auto *monto = new QLineEdit;
            monto->setObjectName(QStringLiteral("monto"));
            layout->addWidget(first);
            layout->addWidget(monto);
            monto->setFocus();
        }
        auto *aceptar = new QPushButton(QStringLiteral("Aceptar"));
        aceptar->setObjectName(QStringLiteral("aceptar"));
        auto *cancelar = new QPushButton(QStringLiteral("Cancelar"));
        cancelar->setObjectName(QStringLiteral("cancelar"));
        layout->addWidget(aceptar);
        layout->addWidget(cancelar);
        if (kind == "chosenButton")
            cancelar->setFocus();
        dialog.open();
        QVERIFY(activeNow(&dialog));
        if (kind == "late") {
            QTRY_VERIFY(QApplication::focusWidget());
            nombre->show();
        }
        QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), opensOn);
    }

    // The export dialog's case: "Cancelar" added to a button box before two
    // answers it lays out ahead of it; each reached by Tab and by Shift+Tab
    // (the box made its first button its focus proxy, and Tab went round
    // the two answers only).
    void tabReachesEveryButtonOfAButtonBox()
    {
        Page page;
        QDialog dialog(&page.window);
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(QStringLiteral("¿En qué formato?")));
        auto *buttons = new QDialogButtonBox(&dialog);
        QPushButton *cancelar = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
        QPushButton *excel = buttons->addButton(QStringLiteral("Excel (.xlsx)"), QDialogButtonBox::ActionRole);
        QPushButton *csv = buttons->addButton(QStringLiteral("CSV (.csv)"), QDialogButtonBox::ActionRole);
        layout->addWidget(buttons);
        connect(cancelar, &QPushButton::clicked, &dialog, &QDialog::reject);
        key_rules::setCancel(&dialog, cancelar);
        dialog.open();
        QVERIFY(activeNow(&dialog));
        // On the first button it shows, and Tab along them as they stand.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(excel));
        QTest::keyClick(excel, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(csv));
        QTest::keyClick(csv, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(cancelar));
        for (const Qt::KeyboardModifier modifier : { Qt::NoModifier, Qt::ShiftModifier }) {
            QSet<QWidget *> reached;
            for (int i = 0; i < 6; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifier);
                reached << QApplication::focusWidget();
            }
            QVERIFY(reached.contains(excel));
            QVERIFY(reached.contains(csv));
            QVERIFY(reached.contains(cancelar));
        }
        // Enter on "Cancelar" cancels.
        QSignalSpy exported(excel, &QPushButton::clicked);
        cancelar->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(cancelar->hasFocus());
        QTest::keyClick(cancelar, Qt::Key_Return);
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(exported.count(), 0);
    }

    // Escape closes at once without input, and asks the leaving question
    // once something was typed or chosen: staying keeps it, "Descartar"
    // drops it. A search box, and a letter typed and erased, are no input.
    void escapeAsksBeforeDroppingInput_data()
    {
        QTest::addColumn<QString>("typing");
        QTest::addColumn<bool>("asks");
        QTest::newRow("nothing typed") << "" << false;
        QTest::newRow("a letter in a line") << "line" << true;
        QTest::newRow("a number in a spin box") << "spin" << true;
        QTest::newRow("a choice in a drop-down") << "combo" << true;
        QTest::newRow("a letter typed and erased") << "erased" << false;
        QTest::newRow("a search") << "search" << false;
    }
    void escapeAsksBeforeDroppingInput()
    {
        QFETCH(QString, typing);
        QFETCH(bool, asks);
        Page page;
        QDialog dialog(&page.window);
        auto *layout = new QVBoxLayout(&dialog);
        auto *search = new QLineEdit;
        dialog_rules::notInput(search);
        auto *line = new QLineEdit;
        auto *spin = new QSpinBox;
        auto *combo = new QComboBox;
        combo->addItems({ QStringLiteral("Efectivo"), QStringLiteral("Tarjeta") });
        auto *cancelar = new QPushButton(QStringLiteral("Cancelar"));
        auto *guardar = new QPushButton(QStringLiteral("Guardar"));
        for (QWidget *w : std::initializer_list<QWidget *> { search, line, spin, combo, cancelar, guardar })
            layout->addWidget(w);
        key_rules::bindDialog(&dialog, guardar, cancelar);
        connect(cancelar, &QPushButton::clicked, &dialog, &QDialog::reject);
        dialog.open();
        QVERIFY(activeNow(&dialog));
        QWidget *field = typing == "search" ? static_cast<QWidget *>(search)
            : typing == "spin"              ? static_cast<QWidget *>(spin)
            : typing == "combo"             ? static_cast<QWidget *>(combo)
                                            : static_cast<QWidget *>(line);
        field->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(field->hasFocus() || field->isAncestorOf(QApplication::focusWidget()));
        QWidget *keys = QApplication::focusWidget();
        if (typing == "line" || typing == "search")
            QTest::keyClicks(keys, QStringLiteral("A"));
        else if (typing == "erased")
            QTest::keyClicks(keys, QStringLiteral("A\b"));
        else if (typing == "spin")
            QTest::keyClicks(keys, QStringLiteral("7"));
        else if (typing == "combo")
            QTest::keyClick(keys, Qt::Key_Down);
        QTest::keyClick(keys, Qt::Key_Escape);
        if (!asks) {
            QTRY_VERIFY(!dialog.isVisible());
            QVERIFY(!dialog.findChild<ConfirmDialog *>());
            return;
        }
        ConfirmDialog *question = nullptr;
        QTRY_VERIFY((question = dialog.findChild<ConfirmDialog *>()) && question->isVisible());
        QCOMPARE(question->confirmButton()->text(), leave_guard::discardText);
        QCOMPARE(question->cancelButton()->text(), leave_guard::stayText);
        QVERIFY(dialog.isVisible());
        const QString kept = line->text() + QString::number(spin->value()) + combo->currentText();
        // Staying keeps the dialog and what was typed.
        QTest::keyClick(question, Qt::Key_Escape);
        QTRY_VERIFY(!dialog.findChild<ConfirmDialog *>() || !dialog.findChild<ConfirmDialog *>()->isVisible());
        QVERIFY(dialog.isVisible());
        QCOMPARE(line->text() + QString::number(spin->value()) + combo->currentText(), kept);
        // Asked again, "Descartar" closes it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY((question = dialog.findChild<ConfirmDialog *>()) && question->isVisible());
        question->confirmButton()->click();
        QTRY_VERIFY(!dialog.isVisible());
    }

    // Once closed, the keyboard is back on the control the dialog was opened
    // from; when that went away or was disabled meanwhile, on the page's
    // first field.
    void theKeyboardGoesBackToWhereTheDialogWasOpenedFrom_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("after");
        QTest::newRow("the opener") << "kept"
                                    << "abrir";
        QTest::newRow("the opener deleted") << "deleted"
                                            << "buscar";
        QTest::newRow("the opener disabled") << "disabled"
                                             << "buscar";
    }
    void theKeyboardGoesBackToWhereTheDialogWasOpenedFrom()
    {
        QFETCH(QString, opener);
        QFETCH(QString, after);
        Page page;
        page.abrir->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(page.abrir->hasFocus());
        auto *dialog = new QDialog(&page.window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(dialog);
        layout->addWidget(new QLineEdit);
        auto *cerrar = new QPushButton(QStringLiteral("Cerrar"));
        layout->addWidget(cerrar);
        connect(cerrar, &QPushButton::clicked, dialog, &QDialog::reject);
        QPointer<QDialog> guarded(dialog);
        dialog->open();
        QVERIFY(activeNow(dialog));
        QCOMPARE(dialog_rules::openedFrom(dialog), static_cast<QWidget *>(page.abrir));
        if (opener == "deleted")
            delete page.abrir;
        else if (opener == "disabled")
            page.abrir->setEnabled(false);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!guarded);
        // What the page's window gives the keyboard to as it is active again.
        QTRY_COMPARE(page.window.focusWidget() ? page.window.focusWidget()->objectName() : QString(), after);
        page.window.activateWindow();
        QVERIFY(activeNow(&page.window));
        QCOMPARE(QApplication::focusWidget()->objectName(), after);
    }

    // Enter in a number field, a spin box or a line that takes numbers,
    // runs the dialog's main action as from a text field.
    void enterInANumberFieldRunsTheMainAction_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a spin box") << "spin";
        QTest::newRow("a decimal spin box") << "double";
        QTest::newRow("a line with a number validator") << "validated";
        QTest::newRow("a text line") << "text";
    }
    void enterInANumberFieldRunsTheMainAction()
    {
        QFETCH(QString, kind);
        Page page;
        QDialog dialog(&page.window);
        auto *layout = new QVBoxLayout(&dialog);
        QWidget *field = nullptr;
        if (kind == "spin") {
            field = new QSpinBox;
        } else if (kind == "double") {
            field = new QDoubleSpinBox;
        } else {
            auto *line = new QLineEdit;
            if (kind == "validated")
                line->setValidator(new QDoubleValidator(0, 1e6, 2, line));
            field = line;
        }
        layout->addWidget(field);
        auto *cancelar = new QPushButton(QStringLiteral("Cancelar"));
        auto *guardar = new QPushButton(QStringLiteral("Guardar"));
        layout->addWidget(cancelar);
        layout->addWidget(guardar);
        key_rules::bindDialog(&dialog, guardar, cancelar);
        QSignalSpy saved(guardar, &QPushButton::clicked);
        QSignalSpy cancelled(cancelar, &QPushButton::clicked);
        dialog.open();
        QVERIFY(activeNow(&dialog));
        QTRY_VERIFY(field->hasFocus() || field->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(saved.count(), 1);
        QCOMPARE(cancelled.count(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(saved.count(), 2);
    }

    // A refused save: the keyboard on the first field with a message under
    // it, scrolled into view; without a message, on the first field.
    void aRefusedSavePutsTheKeyboardOnTheFieldWithAMessage_data()
    {
        QTest::addColumn<int>("withMessage"); // the field whose line shows one, -1 for none
        QTest::addColumn<int>("focused");
        QTest::newRow("a message under the last field") << 11 << 11;
        QTest::newRow("a message under the third") << 2 << 2;
        QTest::newRow("no message") << -1 << 0;
    }
    void aRefusedSavePutsTheKeyboardOnTheFieldWithAMessage()
    {
        QFETCH(int, withMessage);
        QFETCH(int, focused);
        Page page;
        QDialog dialog(&page.window);
        dialog.resize(320, 240);
        auto *layout = new QVBoxLayout(&dialog);
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        QList<QLineEdit *> fields;
        for (int i = 0; i < 12; ++i) {
            auto *field = new QLineEdit;
            auto *error = new FieldErrorLine;
            column->addWidget(field);
            column->addWidget(error);
            fields << field;
            if (i == withMessage)
                error->setMessage(QStringLiteral("Requerido"));
        }
        scroll->setWidget(body);
        layout->addWidget(scroll);
        auto *guardar = new QPushButton(QStringLiteral("Guardar"));
        layout->addWidget(guardar);
        dialog.open();
        QVERIFY(activeNow(&dialog));
        guardar->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(guardar->hasFocus());
        QVERIFY(dialog_rules::focusRefused(&dialog));
        QTRY_VERIFY(fields[focused]->hasFocus());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QRect shown = scroll->viewport()->rect();
        const QRect at(fields[focused]->mapTo(scroll->viewport(), QPoint(0, 0)), fields[focused]->size());
        QVERIFY2(shown.contains(at), "the field is out of view");
    }

private:
    // The window active for the application, not only for its platform window.
    static bool activeNow(QWidget *window)
    {
        return QTest::qWaitForWindowActive(window)
            && QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 5000);
    }

    // A page of the program: a search field first and the button that opens the dialog.
    struct Page {
        QWidget window;
        QLineEdit *buscar = new QLineEdit(&window);
        QPushButton *abrir = new QPushButton(QStringLiteral("Abrir"), &window);
        Page()
        {
            auto *layout = new QVBoxLayout(&window);
            buscar->setObjectName(QStringLiteral("buscar"));
            abrir->setObjectName(QStringLiteral("abrir"));
            layout->addWidget(buscar);
            layout->addWidget(abrir);
            window.resize(400, 300);
            window.show();
            window.activateWindow();
            QVERIFY(activeNow(&window));
        }
    };
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestFocusFrame)
MARVA_TEST_MAIN(TestFieldErrorLine)
MARVA_TEST_MAIN(TestFrameKeys)
MARVA_TEST_MAIN(TestDialogRules)
#include "test_focus_and_keys.moc"
