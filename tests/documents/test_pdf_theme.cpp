/*
 * Checks which colours the PDF documents take from the preferences. Each test fills an in-memory
 * store, directly or through ThemeNotifier, and compares the loaded colour channel by channel.
 * Missing keys and a null store must both lead to the PDF defaults.
 */
#include "core/preferences.h"
#include "core/theme_notifier.h"
#include "documents/pdf_theme.h"

#include <QTest>

namespace {

struct Components {
    int a, r, g, b;
};

// Channels are given alpha first, matching the order of the bytes in a stored 0xAARRGGBB number.
void expectColor(const QColor &c, Components want)
{
    QCOMPARE(c.alpha(), want.a);
    QCOMPARE(c.red(), want.r);
    QCOMPARE(c.green(), want.g);
    QCOMPARE(c.blue(), want.b);
}

} // namespace

class TestPdfTheme : public QObject {
    Q_OBJECT
private slots:
    void defaultsBelongToThePdfsNotToTheWindowTheme()
    {
        MemoryPreferences prefs;
        expectColor(loadPrimaryPdfColor(prefs), { 255, 75, 0, 130 });
        expectColor(loadSecondaryPdfColor(prefs), { 255, 128, 0, 128 });
        expectColor(loadTertiaryPdfColor(prefs), { 255, 76, 175, 80 });
        // The window's own secondary default is blue; the PDFs keep purple.
        QVERIFY(loadSecondaryPdfColor(prefs) != QColor::fromRgba(theme_defaults::secondary));

        const std::shared_ptr<Preferences> none;
        expectColor(loadSecondaryPdfColor(none), { 255, 128, 0, 128 });
    }

    void storedColourKeepsItsAlpha()
    {
        MemoryPreferences prefs;
        // The top byte 0x80 is alpha 128, so the colour is half transparent red.
        prefs.setInt(theme_keys::secondaryColor, qint64(0x80FF0000));
        const QColor c = loadSecondaryPdfColor(prefs);
        expectColor(c, { 128, 255, 0, 0 });
        QVERIFY(qAbs(c.alphaF() - 128.0 / 255.0) < 1e-6);
        // Only the asked key is read.
        expectColor(loadPrimaryPdfColor(prefs), { 255, 75, 0, 130 });
    }

    void colourStoredAsSignedNumberReadsTheSame()
    {
        auto prefs = std::make_shared<MemoryPreferences>();
        // The cast makes 0xFF123456 the negative number -15584170. Its low 32 bits are unchanged,
        // so the same colour must come back.
        prefs->setInt(theme_keys::tertiaryColor, qint64(qint32(0xFF123456)));
        expectColor(loadTertiaryPdfColor(std::shared_ptr<Preferences>(prefs)), { 255, 0x12, 0x34, 0x56 });
    }

    void eachBuildReadsTheStoreAgain()
    {
        auto prefs = std::make_shared<MemoryPreferences>();
        ThemeNotifier theme(prefs);
        theme.setPrimaryColor(0xFF010203);
        expectColor(loadPrimaryPdfColor(*prefs), { 255, 1, 2, 3 });
        // The second write must show in the next load; a colour cached from the first would fail
        // here.
        theme.setPrimaryColor(0xFF0A0B0C);
        expectColor(loadPrimaryPdfColor(*prefs), { 255, 10, 11, 12 });
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestPdfTheme)
#include "test_pdf_theme.moc"
