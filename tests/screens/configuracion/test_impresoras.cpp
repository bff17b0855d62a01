// The printer settings as a user meets them: what an empty computer shows,
// the two field checks, what a save stores under which key, the name field
// that follows the default-printer switch, and the system's printers offered.
#include "screens/configuracion/impresoras_screen.h"

#include "core/preferences.h"
#include "support/recording_print_platform.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/leave_guard.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Checks the printer settings at two levels. The state tests turn field texts into messages or a
// PrinterSettings record without a window; the screen tests run the same rules through controls,
// an in-memory preferences store and a recording print platform. Stored values and system printers
// have to be set before open(), because the screen reads them as it loads, and edits reach the
// store only through save(). Both helpers wait for the screen, so the checks after them see a
// finished load or save.
SystemPrinter printer(const char *name, bool isDefault = false)
{
    SystemPrinter p;
    p.name = QString::fromUtf8(name);
    p.isDefault = isDefault;
    return p;
}

} // namespace

class TestImpresorasState : public QObject {
    Q_OBJECT
private slots:
    void checksEachField_data()
    {
        // Every row gives a port, a feed count and the message expected for each; an empty message
        // means that the text is accepted.
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QString>("portError");
        QTest::addColumn<QString>("feedError");

        QTest::newRow("defaults") << "9100"
                                  << "6"
                                  << ""
                                  << "";
        // Both ranges include their ends: ports run from 1 to 65535, feed lines from 0 to 255.
        // Port 0 is refused further down, while 0 lines is a normal setting.
        QTest::newRow("lowest and highest") << "1"
                                            << "0"
                                            << ""
                                            << "";
        QTest::newRow("highest port, most lines") << "65535"
                                                  << "255"
                                                  << ""
                                                  << "";
        QTest::newRow("spaces around") << "  9100 "
                                       << " 3 "
                                       << ""
                                       << "";
        // Blank-only text counts as empty and gets its own message instead of the one for a bad
        // number.
        QTest::newRow("empty") << ""
                               << "   "
                               << "Requerido"
                               << "Requerido";
        QTest::newRow("port 0, 256 lines") << "0"
                                           << "256"
                                           << "Puerto inválido"
                                           << "Valor inválido (0-255)";
        QTest::newRow("port 65536, negative lines") << "65536"
                                                    << "-1"
                                                    << "Puerto inválido"
                                                    << "Valor inválido (0-255)";
        // A number with a fraction is refused and not rounded, even 9100.0.
        QTest::newRow("not whole numbers") << "9100.0"
                                           << "6,5"
                                           << "Puerto inválido"
                                           << "Valor inválido (0-255)";
        QTest::newRow("letters") << "91a0"
                                 << "seis"
                                 << "Puerto inválido"
                                 << "Valor inválido (0-255)";
    }
    void checksEachField()
    {
        QFETCH(QString, port);
        QFETCH(QString, feed);
        QFETCH(QString, portError);
        QFETCH(QString, feedError);
        // No error comes back as an empty optional; turning it into an empty text lets one column
        // hold both outcomes.
        QCOMPARE(ImpresorasState::validatePort(port).value_or(QString()), portError);
        QCOMPARE(ImpresorasState::validateFeedLines(feed).value_or(QString()), feedError);

        ImpresorasState state;
        state.port = port;
        state.feedLines = feed;
        const FieldErrors errors = state.validate();
        QCOMPARE(fieldErrorOf(errors, impresoras_keys::port), portError);
        QCOMPARE(fieldErrorOf(errors, impresoras_keys::feedLines), feedError);
    }

    void buildsTheStoredRecordFromTrimmedTexts()
    {
        ImpresorasState state;
        state.ip = QStringLiteral("  192.168.1.50 ");
        state.port = QStringLiteral(" 9101 ");
        // Zero is a value of its own here and must not turn into the default of 6.
        state.feedLines = QStringLiteral("0");
        state.autoCut = false;
        state.useDefault = true;
        state.printerName = QStringLiteral(" Caja 2 ");
        const PrinterSettings settings = state.toSettings();
        QCOMPARE(settings.ip, QStringLiteral("192.168.1.50"));
        QCOMPARE(settings.port, 9101);
        QCOMPARE(settings.feedLines, 0);
        QCOMPARE(settings.autoCut, false);
        QCOMPARE(settings.useDefault, true);
        QCOMPARE(settings.printerName, QStringLiteral("Caja 2"));
        // A record read into a state and built again stays equal. This starts from the record, not
        // from the first state, since that one still holds the untrimmed texts.
        QCOMPARE(ImpresorasState::fromSettings(settings).toSettings(), settings);
    }

    void offersTheDefaultPrinterFirstWithoutRepeats()
    {
        // Of five names three remain: POS-80 moves ahead of Oficina as the default, the blank name
        // is dropped and the second Oficina is a repeat. The others keep the order they came in.
        const QList<SystemPrinter> printers
            = { printer("Oficina"), printer("POS-80", true), printer("  "), printer("Oficina"), printer("PDF") };
        QCOMPARE(printerNameChoices(printers), (QStringList { "POS-80", "Oficina", "PDF" }));
        QCOMPARE(printerNameChoices({}), QStringList {});
    }
};

namespace {

// A preferences store whose reads fail, as a broken settings file would,
// until it is mended.
class FailingPreferences : public MemoryPreferences {
public:
    // Throws from the lookup itself, so the failure reaches the screen as an exception during
    // loading; once failing is false, the memory store answers.
    std::optional<QVariant> value(const QString &key) const override
    {
        if (failing)
            throw std::runtime_error("preferencias ilegibles");
        return MemoryPreferences::value(key);
    }
    bool failing = true;
};

} // namespace

class TestImpresorasScreen : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this ahead of each test, which gives every one a new store and a platform that
    // knows nothing of an earlier test.
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 700);
        ToastService::setMessengerHost(m_window.get());
        m_prefs = std::make_shared<MemoryPreferences>();
        m_platform = std::make_shared<RecordingPrintPlatform>();
    }
    void cleanup()
    {
        // The toast service lives on beyond the test and has to let go of the window before that
        // is destroyed, together with the screen it owns.
        ToastService::dismiss();
        ToastService::setMessengerHost(nullptr);
        m_window.reset();
    }

    void showsTheDefaultsOnAComputerWithoutSettings()
    {
        ImpresorasScreen *screen = open();
        QCOMPARE(screen->appBar()->title(), QStringLiteral("Impresoras"));
        QVERIFY(screen->appBar()->isVisible());
        QCOMPARE(screen->saveAction()->toolTip(), QStringLiteral("Guardar"));
        QCOMPARE(screen->ipField()->text(), QString());
        QCOMPARE(screen->portField()->text(), QStringLiteral("9100"));
        QCOMPARE(screen->feedLinesField()->text(), QStringLiteral("6"));
        QVERIFY(screen->autoCutSwitch()->isChecked());
        QVERIFY(screen->useDefaultSwitch()->isChecked());
        QCOMPARE(screen->printerNameField()->currentText(), QString());
        QVERIFY(!screen->printerNameField()->isEnabled());
    }

    void showsWhatWasStored()
    {
        // Written ahead of open(), since the screen fills its fields from the store while it
        // loads.
        m_prefs->setString(QStringLiteral("printer.pos.ip"), QStringLiteral("10.0.0.7"));
        m_prefs->setInt(QStringLiteral("printer.pos.port"), 9200);
        m_prefs->setInt(QStringLiteral("printer.pos.feedLines"), 3);
        m_prefs->setBool(QStringLiteral("printer.pos.autoCut"), false);
        m_prefs->setBool(QStringLiteral("printer.win.useDefault"), false);
        m_prefs->setString(QStringLiteral("printer.win.name"), QStringLiteral("Cocina"));
        ImpresorasScreen *screen = open();
        QCOMPARE(screen->ipField()->text(), QStringLiteral("10.0.0.7"));
        QCOMPARE(screen->portField()->text(), QStringLiteral("9200"));
        QCOMPARE(screen->feedLinesField()->text(), QStringLiteral("3"));
        QVERIFY(!screen->autoCutSwitch()->isChecked());
        QVERIFY(!screen->useDefaultSwitch()->isChecked());
        QCOMPARE(screen->printerNameField()->currentText(), QStringLiteral("Cocina"));
        QVERIFY(screen->printerNameField()->isEnabled());
    }

    void savesTheEditsUnderTheirKeys()
    {
        ImpresorasScreen *screen = open();
        screen->ipField()->setText(QStringLiteral(" 192.168.1.100 "));
        screen->portField()->setText(QStringLiteral("  9101 "));
        screen->feedLinesField()->setText(QStringLiteral("0"));
        screen->autoCutSwitch()->setChecked(false);
        screen->useDefaultSwitch()->setChecked(false);
        screen->printerNameField()->setEditText(QStringLiteral("POS-80 "));
        save(screen, screen->saveAction());

        // Read back by literal key, not through the screen: settings already stored on a computer
        // would be lost if a key changed its name.
        QCOMPARE(m_prefs->getString(QStringLiteral("printer.pos.ip")), QStringLiteral("192.168.1.100"));
        QCOMPARE(m_prefs->getInt(QStringLiteral("printer.pos.port")), 9101);
        QCOMPARE(m_prefs->getInt(QStringLiteral("printer.pos.feedLines")), 0);
        QCOMPARE(m_prefs->getBool(QStringLiteral("printer.pos.autoCut")), false);
        QCOMPARE(m_prefs->getBool(QStringLiteral("printer.win.useDefault")), false);
        QCOMPARE(m_prefs->getString(QStringLiteral("printer.win.name")), QStringLiteral("POS-80"));
        QVERIFY(ToastService::current());
        QCOMPARE(ToastService::current()->text, QStringLiteral("Configuración de impresoras guardada"));
        QCOMPARE(ToastService::current()->kind, ToastKind::Plain);
    }

    void aStoredSaveLeavesNothingUnsaved()
    {
        ImpresorasScreen *screen = open();
        // What the user types, as he types it: the page counts keys, not values set.
        const auto type = [](QLineEdit *field, const QString &text) {
            // Clearing needs its own key press, because keyClicks with an empty text sends nothing
            // and the old text would stay.
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClicks(field, text);
        };
        // Filling the fields from the store is no edit, so a freshly opened page has nothing to
        // lose.
        QVERIFY(!leave_guard::hasChanges(screen));
        type(screen->portField(), QStringLiteral("9101"));
        type(screen->feedLinesField(), QString());
        QVERIFY(leave_guard::hasChanges(screen));
        // Refused by its checks, the input is still unsaved.
        save(screen, screen->saveAction());
        QVERIFY(leave_guard::hasChanges(screen));
        type(screen->feedLinesField(), QStringLiteral("4"));
        save(screen, screen->saveAction());
        QCOMPARE(m_prefs->getInt(QStringLiteral("printer.pos.feedLines")), 4);
        QVERIFY(!leave_guard::hasChanges(screen));
        // A later edit counts again.
        type(screen->ipField(), QStringLiteral("10.0.0.8"));
        QVERIFY(leave_guard::hasChanges(screen));
    }

    void storesAnEmptyAddressAsEmptyText()
    {
        m_prefs->setString(QStringLiteral("printer.pos.ip"), QStringLiteral("10.0.0.7"));
        ImpresorasScreen *screen = open();
        screen->ipField()->setText(QStringLiteral("   "));
        // Goes through the form's own save action instead of the screen's; both must lead to the
        // same storing.
        save(screen, screen->form()->saveAction());
        QCOMPARE(m_prefs->getString(QStringLiteral("printer.pos.ip")), QString());
        // The whole record is written, not just the changed address: the port had not been stored
        // before.
        QVERIFY(m_prefs->contains(QStringLiteral("printer.pos.port")));
    }

    void refusesInvalidFieldsAndStoresNothing()
    {
        ImpresorasScreen *screen = open();
        // This address raises no error, yet it must not be stored either: one bad field holds back
        // the whole record.
        screen->ipField()->setText(QStringLiteral("10.0.0.9"));
        screen->portField()->setText(QStringLiteral("65536"));
        screen->feedLinesField()->setText(QString());
        save(screen, screen->saveAction());
        QCOMPARE(screen->errorOf(impresoras_keys::port), QStringLiteral("Puerto inválido"));
        QCOMPARE(screen->errorOf(impresoras_keys::feedLines), QStringLiteral("Requerido"));
        // The two stand side by side, each message under its own field.
        const QPoint port = screen->portField()->mapTo(screen, QPoint());
        // Both positions are mapped to the screen, since the coordinates of fields with different
        // parents couldn't be compared.
        const QPoint feed = screen->feedLinesField()->mapTo(screen, QPoint());
        QCOMPARE(feed.y(), port.y());
        QVERIFY(feed.x() > port.x() + screen->portField()->width());
        QVERIFY(!m_prefs->contains(QStringLiteral("printer.pos.ip")));
        QVERIFY(!m_prefs->contains(QStringLiteral("printer.pos.port")));
        QVERIFY(!ToastService::current());
        // Saving has no busy state: both controls stay usable.
        QVERIFY(screen->saveAction()->isEnabled());
        QVERIFY(screen->form()->saveAction()->isEnabled());

        // Corrected, the same press saves and the messages go.
        screen->portField()->setText(QStringLiteral("65535"));
        screen->feedLinesField()->setText(QStringLiteral("255"));
        save(screen, screen->saveAction());
        QCOMPARE(screen->errorOf(impresoras_keys::port), QString());
        QCOMPARE(m_prefs->getInt(QStringLiteral("printer.pos.port")), 65535);
        QCOMPARE(m_prefs->getInt(QStringLiteral("printer.pos.feedLines")), 255);
    }

    void keepsTheNameWhileTheDefaultPrinterIsUsed()
    {
        // The switch starts off, because a user can type a name only while the field is enabled.
        m_prefs->setBool(QStringLiteral("printer.win.useDefault"), false);
        ImpresorasScreen *screen = open();
        screen->printerNameField()->setEditText(QStringLiteral("Cocina"));
        QVERIFY(screen->printerNameField()->isEnabled());
        screen->useDefaultSwitch()->setChecked(true);
        QVERIFY(!screen->printerNameField()->isEnabled());
        // Switching to the default printer disables the name but keeps its text, and the save
        // stores it too, so it isn't lost when the switch goes off again.
        QCOMPARE(screen->printerNameField()->currentText(), QStringLiteral("Cocina"));
        save(screen, screen->saveAction());
        QCOMPARE(m_prefs->getBool(QStringLiteral("printer.win.useDefault")), true);
        QCOMPARE(m_prefs->getString(QStringLiteral("printer.win.name")), QStringLiteral("Cocina"));
    }

    void offersTheSystemPrintersAndKeepsTheTypedName()
    {
        m_platform->setPrinters({ printer("Oficina"), printer("POS-80", true) });
        m_prefs->setString(QStringLiteral("printer.win.name"), QStringLiteral("Vieja"));
        ImpresorasScreen *screen = open();
        QCOMPARE(m_platform->listCalls(), 1);
        QComboBox *name = screen->printerNameField();
        // The names may arrive after the Content state that open() waited for, so the count is
        // awaited and not read at once.
        QTRY_COMPARE(name->count(), 2);
        QCOMPARE(name->itemText(0), QStringLiteral("POS-80"));
        QCOMPARE(name->itemText(1), QStringLiteral("Oficina"));
        // A QComboBox makes its first entry the current one when an empty list is filled, which
        // would replace the text; the stored name has to survive this although no listed printer
        // bears it.
        QCOMPARE(name->currentText(), QStringLiteral("Vieja"));

        screen->useDefaultSwitch()->setChecked(false);
        name->setCurrentIndex(1);
        save(screen, screen->saveAction());
        QCOMPARE(m_prefs->getString(QStringLiteral("printer.win.name")), QStringLiteral("Oficina"));
    }

    void aFailedPrinterListLeavesTheNameFree()
    {
        // The list is only a help for typing: its failure raises no toast and leaves a free text
        // field that saves as usual.
        m_platform->setListFailure(QStringLiteral("sin servicio de impresión"));
        ImpresorasScreen *screen = open();
        QCOMPARE(screen->printerNameField()->count(), 0);
        QVERIFY(!ToastService::current());
        screen->useDefaultSwitch()->setChecked(false);
        screen->printerNameField()->setEditText(QStringLiteral("POS USB"));
        save(screen, screen->saveAction());
        QCOMPARE(m_prefs->getString(QStringLiteral("printer.win.name")), QStringLiteral("POS USB"));
    }

    void unreadablePreferencesOfferARetry()
    {
        auto prefs = std::make_shared<FailingPreferences>();
        // open() isn't used, as it would spend its two seconds waiting for Content, which a
        // failing store never reaches.
        auto *screen = new ImpresorasScreen(prefs, m_platform, m_window.get());
        m_window->show();
        QTRY_COMPARE(screen->stack()->state(), LoadStateStack::State::Failed);
        QCOMPARE(screen->stack()->failureMessage(),
            QStringLiteral("No se pudo leer la configuración de impresoras de este equipo."));
        QVERIFY(screen->appBar()->isVisible());

        // The screen shares this store, so the retry reads from it again and finds it empty: the
        // port shows its default of 9100.
        prefs->failing = false;
        QTest::mouseClick(screen->stack()->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(screen->stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(screen->portField()->text(), QStringLiteral("9100"));
    }

private:
    // Builds the screen as a child of the window, which then destroys it. The result of the wait
    // is dropped, so a screen that never reaches Content shows up only in the checks of the
    // calling test.
    ImpresorasScreen *open()
    {
        auto *screen = new ImpresorasScreen(m_prefs, m_platform, m_window.get());
        screen->resize(m_window->size());
        m_window->show();
        (void)QTest::qWaitFor([screen] { return screen->stack()->state() == LoadStateStack::State::Content; }, 2000);
        return screen;
    }

    // Expects exactly one saved signal, and that comes for a refused save as well: the tests with
    // bad fields pass through here too. The signal therefore says that the attempt is over, not
    // that something was stored.
    void save(ImpresorasScreen *screen, QAction *action)
    {
        QSignalSpy saved(screen, &ImpresorasScreen::saved);
        action->trigger();
        // A save that finishes inside trigger() has already been counted. Waiting then would look
        // for a second signal and run through the full two seconds.
        if (saved.isEmpty())
            saved.wait(2000);
        QCOMPARE(saved.size(), 1);
    }

    std::unique_ptr<QWidget> m_window;
    std::shared_ptr<MemoryPreferences> m_prefs;
    std::shared_ptr<RecordingPrintPlatform> m_platform;
};

#include "runner/test_registry.h"
// Two classes are registered from one source file, which QTEST_MAIN couldn't do because it would
// define main twice.
MARVA_TEST_MAIN(TestImpresorasState)
MARVA_TEST_MAIN(TestImpresorasScreen)
#include "test_impresoras.moc"
