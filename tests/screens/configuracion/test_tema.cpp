// The theme colours as a user sets them: the typed hexadecimal forms, the
// colour line, Enter and the picker applying at once (app bars and the PDF
// colours follow), the field being edited left alone, and the save that
// applies the fields and then sends the three colours to the backend.
#include "screens/configuracion/color_picker_dialog.h"
#include "screens/configuracion/tema_screen.h"

#include "documents/pdf_theme.h"
#include "support/testbed.h"
#include "ui/frames/app_bar.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <memory>

// Covers the theme colours from typed text to backend. The tema functions read a text into an Argb
// value, write one as text and plan which fields a save applies; the screen hands the results to a
// ThemeNotifier, which app bars and the PDF colours follow. Enter and the picker stop there,
// whereas a save goes on to the backend, where it creates a record or updates the one whose id is
// known. Each screen test begins with a fresh notifier and window on a store cleared of the theme
// keys.
class TestTemaState : public QObject {
    Q_OBJECT
private slots:
    void readsTypedHexTexts_data()
    {
        QTest::addColumn<QString>("text");
        // A qint64 holds every 32-bit colour, opaque white included, and leaves -1 free for a
        // refused text.
        QTest::addColumn<qint64>("color"); // -1: invalid

        // Six digits get full opacity: 4B0082 becomes FF4B0082. Eight digits bring their own alpha
        // in the first two, as 80FF0000 does below.
        QTest::newRow("bare") << "4B0082" << qint64(0xFF4B0082);
        QTest::newRow("hash") << "#4B0082" << qint64(0xFF4B0082);
        QTest::newRow("0x") << "0x4B0082" << qint64(0xFF4B0082);
        QTest::newRow("0X with alpha") << "0XFF4B0082" << qint64(0xFF4B0082);
        QTest::newRow("lower case") << "#4b0082" << qint64(0xFF4B0082);
        QTest::newRow("dashes") << "4B-00-82" << qint64(0xFF4B0082);
        QTest::newRow("blanks around") << "  #4B0082 " << qint64(0xFF4B0082);
        QTest::newRow("half-transparent red") << "80FF0000" << qint64(0x80FF0000);
        // The prefixes come off in a fixed order, 0x and then the hash, so the reverse order
        // further down leaves the 0x behind and is refused.
        QTest::newRow("0x then hash") << "0x#4B0082" << qint64(0xFF4B0082);
        QTest::newRow("five digits") << "4B008" << qint64(-1);
        QTest::newRow("seven digits") << "4B00820" << qint64(-1);
        QTest::newRow("hash then 0x") << "#0x4B0082" << qint64(-1);
        QTest::newRow("empty") << "   " << qint64(-1);
        QTest::newRow("no digits") << "#zzzzzz" << qint64(-1);
    }
    void readsTypedHexTexts()
    {
        QFETCH(QString, text);
        QFETCH(qint64, color);
        const std::optional<Argb> parsed = tema::tryParseHexToColor(text);
        QCOMPARE(parsed ? qint64(*parsed) : qint64(-1), color);
    }

    void writesTheColourLine()
    {
        QCOMPARE(tema::colorLine(0xFF4B0082), QStringLiteral("#4B0082  •  rgb(75, 0, 130)"));
        // The text form drops the alpha, so this half-transparent red reads like an opaque one:
        // 80FF0000 gives #FF0000.
        QCOMPARE(tema::colorLine(0x80FF0000), QStringLiteral("#FF0000  •  rgb(255, 0, 0)"));
        QCOMPARE(tema::colorToHex(0xFF00000A), QStringLiteral("#00000A"));
    }

    void plansWhatASaveApplies_data()
    {
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QString>("secondary");
        QTest::addColumn<QString>("tertiary");
        QTest::addColumn<QStringList>("applied"); // slot index:hex
        QTest::addColumn<QString>("error");

        QTest::newRow("all valid") << "#111111"
                                   << "222222"
                                   << "0x333333" << QStringList { "0:#111111", "1:#222222", "2:#333333" } << "";
        // A blank field isn't an error: its slot is left out and the plan goes on to the tertiary.
        QTest::newRow("empty secondary skipped") << "#111111"
                                                 << " "
                                                 << "#333333" << QStringList { "0:#111111", "2:#333333" } << "";
        // The plan runs in field order and ends at the first bad text. 12345 has five digits, so
        // slot 0 is already planned and the valid tertiary isn't reached.
        QTest::newRow("invalid secondary stops")
            << "#111111"
            << "12345"
            << "#333333" << QStringList { "0:#111111" }
            << "Hex inválido en \"Color secundario\". Use #RRGGBB o #AARRGGBB (ej: #4B0082)";
        QTest::newRow("invalid primary applies nothing")
            << "xyz"
            << "#222222"
            << "#333333" << QStringList {}
            << "Hex inválido en \"Color primario\". Use #RRGGBB o #AARRGGBB (ej: #4B0082)";
    }
    void plansWhatASaveApplies()
    {
        QFETCH(QString, primary);
        QFETCH(QString, secondary);
        QFETCH(QString, tertiary);
        QFETCH(QStringList, applied);
        QFETCH(QString, error);
        const tema::HexApplyPlan plan = tema::planHexApply({ primary, secondary, tertiary });
        QStringList got;
        // Writing the slot as a number ties the rows to the enum's values: Primary 0, Secondary 1,
        // Tertiary 2.
        for (const auto &[slot, color] : plan.apply)
            got << QString::number(int(slot)) + u':' + tema::colorToHex(color);
        QCOMPARE(got, applied);
        QCOMPARE(plan.error.value_or(QString()), error);
    }
};

class TestTemaScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_bed.signInAs("admin")); }
    void init()
    {
        m_bed.reset();
        // The testbed's store outlives a test. Its colours have to go before the notifier is built
        // on it, and a leftover coloresId would turn the next first save into an update.
        m_bed.prefs->remove(theme_keys::primaryColor);
        m_bed.prefs->remove(theme_keys::secondaryColor);
        m_bed.prefs->remove(theme_keys::tertiaryColor);
        m_bed.prefs->remove(theme_keys::coloresId);
        m_theme = std::make_unique<ThemeNotifier>(m_bed.prefs);
        m_window = std::make_unique<QWidget>();
        m_window->resize(700, 800);
        ToastService::setMessengerHost(m_window.get());
        m_screen = new TemaScreen(m_theme.get(), m_bed.client, m_window.get());
        m_screen->resize(m_window->size());
        m_window->show();
        // Focus, key presses and mouse clicks need a window that is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        ToastService::dismiss();
        ToastService::setMessengerHost(nullptr);
        // The screen was given a bare pointer to the notifier, so the window that owns the screen
        // goes first.
        m_window.reset();
        m_theme.reset();
    }

    void showsTheThemeColours()
    {
        QCOMPARE(m_screen->appBar()->title(), QStringLiteral("Colores del sistema"));
        QCOMPARE(m_screen->saveAction()->toolTip(), QStringLiteral("Guardar en servidor"));
        QCOMPARE(m_screen->hexField(ThemeSlot::Primary)->text(), QStringLiteral("#4B0082"));
        QCOMPARE(m_screen->hexField(ThemeSlot::Secondary)->text(), QStringLiteral("#2196F3"));
        QCOMPARE(m_screen->hexField(ThemeSlot::Tertiary)->placeholderText(), QStringLiteral("#4CAF50"));
        QCOMPARE(m_screen->colorLineLabel(ThemeSlot::Primary)->text(), QStringLiteral("#4B0082  •  rgb(75, 0, 130)"));
        QCOMPARE(m_screen->pickButton(ThemeSlot::Tertiary)->text(), QStringLiteral("Elegir…"));
    }

    void enterAppliesAtOnceEverywhere()
    {
        // Another bar of the window follows the same theme, as the shell's do.
        AppBar other(QStringLiteral("Otra"), nullptr, m_theme.get());
        QLineEdit *primary = m_screen->hexField(ThemeSlot::Primary);
        primary->setFocus();
        // The typed form differs from the shown one, lower case with 0x, so the field has to be
        // rewritten as #00897B once the colour is applied.
        primary->setText(QStringLiteral("0x00897b"));
        QTest::keyClick(primary, Qt::Key_Return);

        QCOMPARE(m_theme->primaryColor(), Argb(0xFF00897B));
        // Enter gives up the focus; a field that has it is left as typed when the theme changes,
        // and the new form of the text wouldn't appear.
        QVERIFY(!primary->hasFocus());
        QCOMPARE(primary->text(), QStringLiteral("#00897B"));
        QCOMPARE(m_screen->colorLineLabel(ThemeSlot::Primary)->text(), QStringLiteral("#00897B  •  rgb(0, 137, 123)"));
        QCOMPARE(m_screen->appBar()->palette().color(QPalette::Window), QColor(0x00, 0x89, 0x7B));
        QCOMPARE(other.palette().color(QPalette::Window), QColor(0x00, 0x89, 0x7B));
        // The PDF colour is read from the preferences, so Enter must have stored the colour, not
        // just changed the notifier.
        QCOMPARE(loadPrimaryPdfColor(m_bed.prefs), QColor(0x00, 0x89, 0x7B));
        QCOMPARE(m_bed.requestsTo("GET", "/api/colores"), 0);
    }

    void enterOnAnInvalidTextChangesNothing()
    {
        QLineEdit *secondary = m_screen->hexField(ThemeSlot::Secondary);
        secondary->setFocus();
        secondary->setText(QStringLiteral("#12345"));
        QTest::keyClick(secondary, Qt::Key_Return);
        QCOMPARE(m_theme->secondaryColor(), theme_defaults::secondary);
        QVERIFY(ToastService::current());
        QCOMPARE(ToastService::current()->text, tema::invalidHexMessage);
        QCOMPARE(ToastService::current()->kind, ToastKind::Error);
        // The refused text stays in the field so that the user can correct it, while the theme
        // keeps its default.
        QCOMPARE(secondary->text(), QStringLiteral("#12345"));
    }

    void keepsTheFieldBeingEdited()
    {
        QLineEdit *primary = m_screen->hexField(ThemeSlot::Primary);
        m_window->activateWindow();
        primary->setFocus();
        // Focus arrives only once the window system has activated the window; without waiting, the
        // theme change below could rewrite the field.
        QTRY_VERIFY(primary->hasFocus());
        primary->setText(QStringLiteral("#1234"));
        // The theme changes while the user is halfway through a text. The colour line follows at
        // once, but the field must not lose what is being typed.
        m_theme->setPrimaryColor(0xFF112233);
        QCOMPARE(primary->text(), QStringLiteral("#1234"));
        QCOMPARE(m_screen->colorLineLabel(ThemeSlot::Primary)->text(), QStringLiteral("#112233  •  rgb(17, 34, 51)"));

        primary->clearFocus();
        m_theme->setPrimaryColor(0xFF445566);
        QCOMPARE(primary->text(), QStringLiteral("#445566"));
        // Seven is the length of "#445566": the cursor ends up behind the last digit.
        QCOMPARE(primary->cursorPosition(), 7);
    }

    void pickerAnswers_data()
    {
        QTest::addColumn<bool>("use");
        QTest::addColumn<qint64>("picked"); // -1: left as the dialog started
        QTest::addColumn<qint64>("expected");

        // Cancelling after another colour was set in the dialog must leave the theme as it was.
        QTest::newRow("cancelled") << false << qint64(0xFF00FF00) << qint64(theme_defaults::tertiary);
        QTest::newRow("used unchanged") << true << qint64(-1) << qint64(theme_defaults::tertiary);
        QTest::newRow("used a new colour") << true << qint64(0xFF102030) << qint64(0xFF102030);
    }
    void pickerAnswers()
    {
        QFETCH(bool, use);
        QFETCH(qint64, picked);
        QFETCH(qint64, expected);
        // Set up before the click, so that the signal reporting the dialog's answer can't be
        // missed.
        QSignalSpy finished(m_screen, &TemaScreen::pickFinished);
        QTest::mouseClick(m_screen->pickButton(ThemeSlot::Tertiary), Qt::LeftButton);
        ColorPickerDialog *dialog = nullptr;
        // The click returns with the dialog still open, so it doesn't block in exec() and can be
        // looked up as a child of the screen. The inner brackets mark the assignment as intended.
        QTRY_VERIFY((dialog = m_screen->findChild<ColorPickerDialog *>()));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Elegir Color terciario"));
        QCOMPARE(dialog->colorLineLabel()->text(), QStringLiteral("#4CAF50  •  rgb(76, 175, 80)"));
        if (picked >= 0) {
            dialog->setColor(Argb(picked));
            QCOMPARE(dialog->colorLineLabel()->text(), tema::colorLine(Argb(picked)));
        }
        QTest::mouseClick(use ? dialog->useButton() : dialog->cancelButton(), Qt::LeftButton);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(qint64(m_theme->tertiaryColor()), expected);
        QCOMPARE(m_screen->hexField(ThemeSlot::Tertiary)->text(), tema::colorToHex(Argb(expected)));
    }

    void pickerMovesWithTheHueSlider()
    {
        ColorPickerDialog dialog(QStringLiteral("Elegir"), 0xFFFF0000);
        // Red has hue 0 and full saturation and value; moving only the hue to 120 degrees gives
        // pure green, 00FF00, with the alpha of FF kept.
        dialog.hueSlider()->setValue(120);
        QCOMPARE(dialog.color(), Argb(0xFF00FF00));
        QCOMPARE(dialog.hexReadout()->text(), QStringLiteral("#00FF00"));
        QCOMPARE(dialog.colorLineLabel()->text(), QStringLiteral("#00FF00  •  rgb(0, 255, 0)"));
    }

    void saveAppliesTheFieldsAndSendsTheColours()
    {
        // No colours stored yet: the first save creates the record, the next updates it.
        m_bed.reply(
            "GET", "/api/colores", 200, j(R"({"data": [], "meta": {"current_page": 1, "last_page": 1, "total": 0}})"));
        m_bed.reply("POST", "/api/colores/store", 201,
            Json { { "id", 7 }, { "color_primario", "#112233" }, { "color_secundario", "#2196F3" },
                { "color_terciario", "#FF0000" }, { "tema_color", "light" } });
        m_bed.reply("POST", "/api/colores/update/7", 200, Json { { "id", 7 }, { "color_primario", "#112233" } });
        m_screen->hexField(ThemeSlot::Primary)->setText(QStringLiteral("#112233"));
        // An empty field is skipped, so the theme's own secondary colour #2196F3 is the one sent.
        m_screen->hexField(ThemeSlot::Secondary)->setText(QString());
        // The notifier keeps the alpha, 0x80FF0000, but the field and the request carry #FF0000.
        m_screen->hexField(ThemeSlot::Tertiary)->setText(QStringLiteral("80FF0000"));
        save();

        QCOMPARE(m_theme->primaryColor(), Argb(0xFF112233));
        QCOMPARE(m_theme->secondaryColor(), theme_defaults::secondary);
        QCOMPARE(m_theme->tertiaryColor(), Argb(0x80FF0000));
        QCOMPARE(m_screen->hexField(ThemeSlot::Tertiary)->text(), QStringLiteral("#FF0000"));
        QCOMPARE(m_bed.requestsTo("GET", "/api/colores"), 1);
        QCOMPARE(m_bed.requestsTo("POST", "/api/colores/store"), 1);
        const Json body = j(m_bed.backend.requestsTo("POST", "/api/colores/store").front().body);
        QCOMPARE(body.value("color_primario", ""), std::string("#112233"));
        QCOMPARE(body.value("color_secundario", ""), std::string("#2196F3"));
        QCOMPARE(body.value("color_terciario", ""), std::string("#FF0000"));
        QCOMPARE(body.value("tema_color", ""), std::string("light"));
        // The id from the create reply is kept; the second save below posts to update/7 because of
        // it.
        QCOMPARE(m_theme->coloresId(), std::optional<qint64>(7));
        QVERIFY(ToastService::current());
        QCOMPARE(ToastService::current()->text, QStringLiteral("Configuración de colores guardada"));
        QCOMPARE(ToastService::current()->kind, ToastKind::Success);
        QVERIFY(m_screen->saveAction()->isEnabled());

        // The record now known, the next save updates it.
        save();
        QCOMPARE(m_bed.requestsTo("POST", "/api/colores/store"), 1);
        QCOMPARE(m_bed.requestsTo("POST", "/api/colores/update/7"), 1);
    }

    void saveStopsAtAnInvalidField()
    {
        m_screen->hexField(ThemeSlot::Primary)->setText(QStringLiteral("#112233"));
        // G is no hex digit. The primary before it is applied and stays, the tertiary after it
        // isn't, and no request goes out.
        m_screen->hexField(ThemeSlot::Secondary)->setText(QStringLiteral("#GG0000"));
        m_screen->hexField(ThemeSlot::Tertiary)->setText(QStringLiteral("#333333"));
        save();
        QCOMPARE(m_theme->primaryColor(), Argb(0xFF112233));
        QCOMPARE(m_theme->tertiaryColor(), theme_defaults::tertiary);
        QCOMPARE(ToastService::current()->text,
            QStringLiteral("Hex inválido en \"Color secundario\". Use #RRGGBB o #AARRGGBB (ej: #4B0082)"));
        QCOMPARE(m_bed.requestsTo("GET", "/api/colores"), 0);
        QCOMPARE(m_bed.requestsTo("POST", "/api/colores/store"), 0);
    }

    void aFailedSaveKeepsTheColoursHere()
    {
        // The lookup fails, so it isn't known whether a record exists, and no new one is created.
        // The colour applied before the request stays.
        m_bed.reply("GET", "/api/colores", 500, j(R"({"message": "Servidor caído"})"));
        m_screen->hexField(ThemeSlot::Primary)->setText(QStringLiteral("#112233"));
        save();
        QCOMPARE(m_theme->primaryColor(), Argb(0xFF112233));
        QVERIFY(ToastService::current());
        QVERIFY2(ToastService::current()->text.startsWith(QStringLiteral("Error al guardar colores: ")),
            qPrintable(ToastService::current()->text));
        QCOMPARE(ToastService::current()->kind, ToastKind::Error);
        QCOMPARE(m_bed.requestsTo("POST", "/api/colores/store"), 0);
        QVERIFY(m_screen->saveAction()->isEnabled());
    }

private:
    // Waits for the end of an attempt, not for success: saveFinished also comes after a bad field
    // and after a failed request. The spy is made before the trigger, or a save that ends at once
    // would be missed.
    void save()
    {
        QSignalSpy finished(m_screen, &TemaScreen::saveFinished);
        m_screen->saveAction()->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
    }

    Testbed m_bed;
    std::unique_ptr<ThemeNotifier> m_theme;
    std::unique_ptr<QWidget> m_window;
    TemaScreen *m_screen = nullptr;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestTemaState)
MARVA_TEST_MAIN(TestTemaScreen)
#include "test_tema.moc"
