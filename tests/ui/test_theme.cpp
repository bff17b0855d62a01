/*
 * Checks the theme from end to end: how its mode, colours and record id are restored, stored,
 * exchanged with the colour service and turned into palettes, style roles, icons, fonts and app
 * bars. Storage tests build a ThemeNotifier on in-memory preferences; network tests script replies
 * on a fake server, run the coroutine to its end with runTask, then compare theme, preferences and
 * recorded requests. Preferences are filled before the theme is built, and replies are scripted
 * before a task starts. The look tests measure contrast on derived palettes or drive real widgets.
 * The application palette, the configured base URL and the installed AppShared belong to the whole
 * process, so a change to them can reach later tests.
 */
#include "core/api_client.h"
#include "core/assets.h"
#include "core/auth_service.h"
#include "core/client_settings.h"
#include "core/run_task.h"
#include "core/theme_notifier.h"
#include "data/app_error.h"
#include "services/colores_service.h"
#include "support/fake_backend.h"
#include "support/tests_dir.h"
#include "ui/app_shared.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/theme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <cmath>

namespace {

// With no delay given the reply has a delay of zero; tests pass one only when something has to
// happen while the request is still open.
FakeBackend::ScriptedReply reply(int status, std::string body, std::chrono::milliseconds delay = {})
{
    FakeBackend::ScriptedReply r;
    r.status = status;
    r.body = std::move(body);
    r.delay = delay;
    return r;
}

// The record is pasted in unescaped as the single element of "data", so it must be one complete
// JSON value. For example {"id": 1} gives {"data": [{"id": 1}], "current_page": 1, ...}.
std::string coloresPage(const std::string &record)
{
    return R"({"data": [)" + record + R"(], "current_page": 1, "last_page": 1, "total": 1})";
}

// Relative luminance as WCAG defines it, from 0 for black to 1 for white. Alpha is ignored, so the
// result describes what is seen only when the colour is opaque.
double luminance(const QColor &c)
{
    // Undoes the sRGB curve for one channel of 0 to 255: near black it is a straight line, above
    // that a power. Channel 119 becomes 0.467 and then about 0.184.
    const auto linear = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

// WCAG contrast ratio, from 1 for equal colours to 21 for black on white (1.05 / 0.05). The
// lighter colour is always the numerator, so the order of the arguments does not matter, and the
// added 0.05 keeps the divisor above zero.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Eight digits, AARRGGBB, padded with zeros so that a low alpha still shows: 0x00ABCDEF gives
// "00ABCDEF". Comparing these texts instead of numbers makes a failed QCOMPARE print a readable
// colour.
QString hex(Argb v)
{
    return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper();
}

// A theme talking to the fake backend through a session's configured client
// (not signed in: the scripted replies need no token).
struct Backend {
    // Declared first and so destroyed last: the theme and the session go away while the server
    // still exists.
    FakeBackend server;
    // Shared, so a test can fill it before makeTheme, inspect it after the theme is gone, and
    // build a second ThemeNotifier on it to imitate the next run.
    std::shared_ptr<Preferences> prefs = std::make_shared<MemoryPreferences>();
    std::unique_ptr<AuthService> auth;
    // Null until makeTheme is called; a test may also reset it early while the rest of the Backend
    // stays alive.
    std::unique_ptr<ThemeNotifier> theme;

    // The order matters: the server is started before its base URL is read, and the URL is in the
    // settings before the session is built. Each Backend writes the URL anew, so the setting
    // points at the latest server.
    Backend()
    {
        server.start();
        ClientSettings::configured().baseUrl = QString::fromStdString(server.baseUrl());
        auth = std::make_unique<AuthService>(nullptr, prefs, std::make_shared<MemorySecureStore>());
    }

    // Kept out of the constructor so that a test can first store the values the theme is to start
    // with.
    void makeTheme() { theme = std::make_unique<ThemeNotifier>(prefs); }
    // Each call builds a new service over a new client. The client is given a plain pointer to the
    // session, which this struct owns, so the Backend must outlive the requests made through it.
    std::shared_ptr<ColoresService> colores()
    {
        return std::make_shared<ColoresService>(ApiClient::create(auth.get()));
    }

    // Copies of the recorded requests with this method, in the order the server lists them. A test
    // can so count the POSTs of a save without the GET that may come before them.
    std::vector<FakeBackend::RecordedRequest> requests(const std::string &method) const
    {
        std::vector<FakeBackend::RecordedRequest> out;
        for (const auto &r : server.requests()) {
            if (r.method == method)
                out.push_back(r);
        }
        return out;
    }
};

} // namespace

// Qt Test runs the private slots in the order declared here. A slot whose name ends in _data fills
// the table for the test of the same name, which then runs once per row, so both names have to
// change together.
class TestTheme : public QObject {
    Q_OBJECT

private slots:
    void startsWithTheDefaultsAndStoresNothing();
    void restoresTheStoredTheme();
    void storesAndAnnouncesEveryChange();

    void readsHexColours_data();
    void readsHexColours();
    void writesHexColours_data();
    void writesHexColours();

    void takesTheBackendRecord_data();
    void takesTheBackendRecord();
    void asksForTheFirstRecordOnly();
    void ignoresUnusableColourReplies_data();
    void ignoresUnusableColourReplies();

    void savesToTheKnownRecord();
    void savesToTheBackendsLatestRecordWhenNoneIsKnown();
    void createsARecordWhenTheBackendHasNone();
    void saveFailuresReachTheCaller_data();
    void saveFailuresReachTheCaller();
    void aThemeGoneDuringARequestIsLeftAlone_data();
    void aThemeGoneDuringARequestIsLeftAlone();

    void derivesAReadablePalette_data();
    void derivesAReadablePalette();
    void styleRolesReadInBothThemes_data();
    void styleRolesReadInBothThemes();
    void styleRolesFollowAChangeOfTheme();
    void ownPalettesSurviveAChangeOfTheme();
    void applicationFollowsTheTheme();
    void appBarsFollowTheTheme();
    void themedIconsFollowTheTheme();
    void shipsTheFontUnderItsFamilyName();
    void findsAssetsWhereTheEnvironmentSays();
};

// Besides the default values this checks that building a theme writes nothing: a key found here
// would mean that defaults had been stored as if the user had chosen them.
void TestTheme::startsWithTheDefaultsAndStoresNothing()
{
    auto prefs = std::make_shared<MemoryPreferences>();
    ThemeNotifier theme(prefs);
    QCOMPARE(theme.isDark(), false);
    QCOMPARE(hex(theme.primaryColor()), hex(0xFF4B0082));
    QCOMPARE(hex(theme.secondaryColor()), hex(0xFF2196F3));
    QCOMPARE(hex(theme.tertiaryColor()), hex(0xFF4CAF50));
    QVERIFY(!theme.coloresId());
    // The key is passed as the failure message, which tells the iterations of the loop apart.
    for (const QString &key : { theme_keys::isDark, theme_keys::primaryColor, theme_keys::secondaryColor,
             theme_keys::tertiaryColor, theme_keys::coloresId })
        QVERIFY2(!prefs->contains(key), qPrintable(key));
}

// Covers present, signed and absent values in one go. The tertiary colour is deliberately not
// stored, so it has to come from the defaults while its neighbours are restored.
void TestTheme::restoresTheStoredTheme()
{
    auto prefs = std::make_shared<MemoryPreferences>();
    prefs->setBool(theme_keys::isDark, true);
    prefs->setInt(theme_keys::primaryColor, qint64(0xFF112233));
    // A value kept as a signed 32-bit number is the same colour.
    prefs->setInt(theme_keys::secondaryColor, qint64(qint32(0xFF445566)));
    // The id is stored as a number and comes back as a filled optional; without the key it would
    // be empty.
    prefs->setInt(theme_keys::coloresId, 12);
    ThemeNotifier theme(prefs);
    QCOMPARE(theme.isDark(), true);
    QCOMPARE(hex(theme.primaryColor()), hex(0xFF112233));
    QCOMPARE(hex(theme.secondaryColor()), hex(0xFF445566));
    QCOMPARE(hex(theme.tertiaryColor()), hex(theme_defaults::tertiary));
    QCOMPARE(theme.coloresId(), std::optional<qint64>(12));
}

// Each change must both reach the preferences and emit the signal once. The running count of the
// spy shows this: two toggles and three colours make 5.
void TestTheme::storesAndAnnouncesEveryChange()
{
    auto prefs = std::make_shared<MemoryPreferences>();
    ThemeNotifier theme(prefs);
    QSignalSpy changed(&theme, &ThemeNotifier::changed);

    theme.toggleTheme();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(prefs->getBool(theme_keys::isDark), std::optional<bool>(true));
    theme.toggleTheme();
    QCOMPARE(prefs->getBool(theme_keys::isDark), std::optional<bool>(false));

    theme.setPrimaryColor(0xFF010203);
    // Alpha 0x80 puts the value above the signed 32-bit range. It must be stored as the positive
    // 2147747078, not as a negative number, and its alpha must survive the round trip.
    theme.setSecondaryColor(0x80040506);
    theme.setTertiaryColor(0xFF070809);
    QCOMPARE(changed.count(), 5);
    QCOMPARE(prefs->getInt(theme_keys::primaryColor), std::optional<qint64>(0xFF010203));
    QCOMPARE(prefs->getInt(theme_keys::secondaryColor), std::optional<qint64>(0x80040506));
    QCOMPARE(prefs->getInt(theme_keys::tertiaryColor), std::optional<qint64>(0xFF070809));

    // What was stored is what the next run starts with.
    ThemeNotifier next(prefs);
    QCOMPARE(hex(next.secondaryColor()), hex(0x80040506));
}

// The text column is a QVariant so that the last row can leave it invalid, which stands for no
// text at all; a QString column could not tell that from a blank one.
void TestTheme::readsHexColours_data()
{
    QTest::addColumn<QVariant>("text");
    QTest::addColumn<QString>("expected");
    // The same colour the test passes as the fallback. It equals none of the readable inputs, so a
    // row expecting it proves that the text was refused.
    const QString fallback = hex(0xFF123456);
    QTest::newRow("#RRGGBB") << QVariant(QStringLiteral("#4B0082")) << hex(0xFF4B0082);
    QTest::newRow("lower case, no #") << QVariant(QStringLiteral("4b0082")) << hex(0xFF4B0082);
    QTest::newRow("AARRGGBB") << QVariant(QStringLiteral("FF4B0082")) << hex(0xFF4B0082);
    // Eight digits carry their own alpha, which is taken as it is; with six digits the alpha
    // becomes FF.
    QTest::newRow("alpha kept") << QVariant(QStringLiteral("#804B0082")) << hex(0x804B0082);
    QTest::newRow("blanks around") << QVariant(QStringLiteral("  #FF4B0082 ")) << hex(0xFF4B0082);
    QTest::newRow("five digits") << QVariant(QStringLiteral("#4B008")) << fallback;
    QTest::newRow("not hex") << QVariant(QStringLiteral("#GG0000")) << fallback;
    // Only one leading # is accepted; stripping them all would turn this into a valid colour.
    QTest::newRow("two #") << QVariant(QStringLiteral("##4B0082")) << fallback;
    // A plus sign is not a hex digit, although number parsers commonly accept one in front.
    QTest::newRow("signed") << QVariant(QStringLiteral("+4B0082")) << fallback;
    QTest::newRow("seven digits") << QVariant(QStringLiteral("#4B00821")) << fallback;
    QTest::newRow("blank") << QVariant(QStringLiteral("   ")) << fallback;
    QTest::newRow("none") << QVariant() << fallback;
}

void TestTheme::readsHexColours()
{
    QFETCH(QVariant, text);
    QFETCH(QString, expected);
    // Turns the invalid variant of the last row into nullopt, the form in which hexToColor
    // receives a missing text.
    const std::optional<QString> input = text.isValid() ? std::optional<QString>(text.toString()) : std::nullopt;
    QCOMPARE(hex(hexToColor(input, 0xFF123456)), expected);
}

// The written form has six digits and no alpha, so writing and reading back does not return a
// translucent colour: 0x80FF0000 goes out as #FF0000, which reads as 0xFFFF0000.
void TestTheme::writesHexColours_data()
{
    QTest::addColumn<uint>("color");
    QTest::addColumn<QString>("expected");
    QTest::newRow("opaque") << uint(0xFF4B0082) << QStringLiteral("#4B0082");
    QTest::newRow("half-transparent red drops alpha") << uint(0x80FF0000) << QStringLiteral("#FF0000");
    QTest::newRow("zero padded") << uint(0xFF000001) << QStringLiteral("#000001");
    // Even an alpha of zero is simply dropped, and the digits a to f come out as capitals.
    QTest::newRow("upper case") << uint(0x00abcdef) << QStringLiteral("#ABCDEF");
}

void TestTheme::writesHexColours()
{
    QFETCH(uint, color);
    QFETCH(QString, expected);
    QCOMPARE(colorToHex(Argb(color)), expected);
}

// Each row gives a record and the state expected after it. Colours are compared as hex texts.
// memoryId is what the theme then holds, with an invalid variant for none; storedId is what the
// preferences hold, and the last row shows that the two may differ.
void TestTheme::takesTheBackendRecord_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QString>("secondary");
    QTest::addColumn<QString>("tertiary");
    QTest::addColumn<QVariant>("memoryId");
    QTest::addColumn<qint64>("storedId");

    // The theme starts dark, with stored id 3 and the default colours.
    const QString p = hex(theme_defaults::primary), s = hex(theme_defaults::secondary);
    // Three spellings of a colour in one record: with #, without it, and with an alpha byte, which
    // the theme keeps (0x80778899).
    QTest::newRow("whole record, light")
        << R"({"id": 7, "tema_color": "light", "color_primario": "#112233", "color_secundario": "445566",
               "color_terciario": "#80778899"})"
        << false << hex(0xFF112233) << hex(0xFF445566) << hex(0x80778899) << QVariant(7) << qint64(7);
    QTest::newRow("DARK in capitals") << R"({"id": 8, "tema_color": "DARK", "color_primario": "#112233"})" << true
                                      << hex(0xFF112233) << s << hex(theme_defaults::tertiary) << QVariant(8)
                                      << qint64(8);
    QTest::newRow("another mode leaves it")
        << R"({"id": 8, "tema_color": "Dark mode", "color_primario": "#112233"})" << true << hex(0xFF112233) << s
        << hex(theme_defaults::tertiary) << QVariant(8) << qint64(8);
    // One unusable field does not spoil the record: the colours on both sides of it are still
    // taken, and the missing mode leaves the theme dark.
    QTest::newRow("empty secondary keeps its colour")
        << R"({"id": 8, "color_primario": "#010101", "color_secundario": "", "color_terciario": "#030303"})" << true
        << hex(0xFF010101) << s << hex(0xFF030303) << QVariant(8) << qint64(8);
    QTest::newRow("unreadable colour keeps its colour") << R"({"id": 8, "color_primario": "#GG0000"})" << true << p << s
                                                        << hex(theme_defaults::tertiary) << QVariant(8) << qint64(8);
    QTest::newRow("id as text") << R"({"id": "7"})" << true << p << s << hex(theme_defaults::tertiary) << QVariant(7)
                                << qint64(7);
    // The id held in memory becomes empty while the stored 3 stays, so a theme built later on
    // these preferences would start with 3 again.
    QTest::newRow("id not a number: memory forgets, storage keeps")
        << R"({"id": "x"})" << true << p << s << hex(theme_defaults::tertiary) << QVariant() << qint64(3);
}

// Runs one synchronisation per row against a theme that is dark and has a stored id. Mode, colours
// and id are checked first in the theme and then in the preferences.
void TestTheme::takesTheBackendRecord()
{
    QFETCH(QString, record);
    QFETCH(bool, dark);
    QFETCH(QString, primary);
    QFETCH(QString, secondary);
    QFETCH(QString, tertiary);
    QFETCH(QVariant, memoryId);
    QFETCH(qint64, storedId);

    Backend b;
    // Stored before makeTheme so that the theme starts from these values. Starting dark makes the
    // light row a visible change, and the 3 shows whether the stored id was replaced.
    b.prefs->setBool(theme_keys::isDark, true);
    b.prefs->setInt(theme_keys::coloresId, 3);
    b.makeTheme();
    b.server.script("GET", "/api/colores", reply(200, coloresPage(record.toStdString())));
    QSignalSpy changed(b.theme.get(), &ThemeNotifier::changed);

    runTask(b.theme->syncFromApi(b.colores()));

    // The record is announced once as a whole, however many of its fields changed, so listeners do
    // not redraw for every colour.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(b.theme->isDark(), dark);
    QCOMPARE(hex(b.theme->primaryColor()), primary);
    QCOMPARE(hex(b.theme->secondaryColor()), secondary);
    QCOMPARE(hex(b.theme->tertiaryColor()), tertiary);
    // Both sides are brought to a 64-bit number or to an invalid variant, because the rows hold a
    // plain int.
    QCOMPARE(b.theme->coloresId() ? QVariant(qlonglong(*b.theme->coloresId())) : QVariant(),
        memoryId.isValid() ? QVariant(memoryId.toLongLong()) : QVariant());
    QCOMPARE(b.prefs->getInt(theme_keys::coloresId), std::optional<qint64>(storedId));
    // Everything held is stored, so the next run starts from the backend's colours.
    ThemeNotifier next(b.prefs);
    QCOMPARE(next.isDark(), dark);
    QCOMPARE(hex(next.primaryColor()), primary);
    QCOMPARE(hex(next.secondaryColor()), secondary);
    QCOMPARE(hex(next.tertiaryColor()), tertiary);
}

// Only one record is ever used, so the request asks for a page of one. The raw query is compared
// as text, which also fixes the order of its parameters.
void TestTheme::asksForTheFirstRecordOnly()
{
    Backend b;
    b.makeTheme();
    b.server.script("GET", "/api/colores", reply(200, coloresPage(R"({"id": 1})")));
    runTask(b.theme->syncFromApi(b.colores()));
    const auto gets = b.requests("GET");
    QCOMPARE(gets.size(), size_t(1));
    QCOMPARE(QString::fromStdString(gets[0].path), QStringLiteral("/api/colores"));
    QCOMPARE(QString::fromStdString(gets[0].rawQuery), QStringLiteral("page=1&per_page=1"));
}

// Replies a synchronisation has to pass over without a change. Most rows carry a dark mode or a
// colour, so that a value taken by mistake would show against the light default theme.
void TestTheme::ignoresUnusableColourReplies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::newRow("bare list") << 200 << R"([{"id": 1, "tema_color": "dark", "color_primario": "#000000"}])";
    QTest::newRow("no records") << 200 << R"({"data": []})";
    QTest::newRow("data not a list") << 200 << R"({"data": {"id": 1, "tema_color": "dark"}})";
    // The valid record in second place must not be used instead of the broken first one.
    QTest::newRow("first record not an object") << 200 << R"({"data": [5, {"id": 1, "tema_color": "dark"}]})";
    QTest::newRow("server error") << 500 << R"({"message": "Error"})";
    QTest::newRow("not JSON") << 200 << "<html></html>";
}

void TestTheme::ignoresUnusableColourReplies()
{
    QFETCH(int, status);
    QFETCH(QString, body);
    Backend b;
    b.makeTheme();
    b.server.script("GET", "/api/colores", reply(status, body.toStdString()));
    QSignalSpy changed(b.theme.get(), &ThemeNotifier::changed);

    // There is no try block here: an error status or unreadable JSON must end inside the
    // synchronisation, and an exception leaving it would fail the test. Saving behaves differently
    // and reports its errors to the caller.
    runTask(b.theme->syncFromApi(b.colores()));

    // No signal, and below no stored key either: a reply that is passed over leaves neither the
    // theme nor the next run any different.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(b.theme->isDark(), false);
    QCOMPARE(hex(b.theme->primaryColor()), hex(theme_defaults::primary));
    QVERIFY(!b.prefs->contains(theme_keys::isDark));
    QVERIFY(!b.prefs->contains(theme_keys::primaryColor));
    QVERIFY(!b.prefs->contains(theme_keys::coloresId));
}

// With an id in hand the save posts straight to that record, with no lookup first. The reply then
// decides which id is kept: it names 6, which replaces the 5 in memory and in the preferences.
void TestTheme::savesToTheKnownRecord()
{
    Backend b;
    b.prefs->setInt(theme_keys::coloresId, 5);
    b.prefs->setBool(theme_keys::isDark, true);
    b.makeTheme();
    // Half-transparent red goes out without its alpha byte.
    b.theme->setPrimaryColor(0x80FF0000);
    b.server.script("POST", "/api/colores/update/5", reply(200, R"({"id": 6, "tema_color": "dark"})"));
    // Created after setPrimaryColor, whose own signal would otherwise be counted below.
    QSignalSpy changed(b.theme.get(), &ThemeNotifier::changed);

    runTask(b.theme->saveToApi(b.colores()));

    const auto posts = b.requests("POST");
    QCOMPARE(posts.size(), size_t(1));
    QCOMPARE(QString::fromStdString(posts[0].path), QStringLiteral("/api/colores/update/5"));
    // Compared as raw text, so the order of the keys and the compact form count too, not just the
    // values.
    QCOMPARE(QString::fromStdString(posts[0].body),
        QStringLiteral(R"({"tema_color":"dark","color_primario":"#FF0000","color_secundario":"#2196F3",)"
                       R"("color_terciario":"#4CAF50"})"));
    QVERIFY(b.requests("GET").empty());
    QCOMPARE(b.theme->coloresId(), std::optional<qint64>(6));
    QCOMPARE(b.prefs->getInt(theme_keys::coloresId), std::optional<qint64>(6));
    // A new record id changes nothing visible, so it is stored without a signal.
    QCOMPARE(changed.count(), 0);
}

// Without an id the save first asks for the backend's record and then updates that one. The id
// arrives as the text "12" and ends up as a number in the path and in the preferences.
void TestTheme::savesToTheBackendsLatestRecordWhenNoneIsKnown()
{
    Backend b;
    b.makeTheme();
    b.server.script("GET", "/api/colores", reply(200, coloresPage(R"({"id": "12", "tema_color": "dark"})")));
    // This reply has no id, so the 12 from the lookup must be the one that is kept.
    b.server.script("POST", "/api/colores/update/12", reply(200, R"({"message": "ok"})"));

    runTask(b.theme->saveToApi(b.colores()));

    const auto posts = b.requests("POST");
    QCOMPARE(posts.size(), size_t(1));
    QCOMPARE(QString::fromStdString(posts[0].path), QStringLiteral("/api/colores/update/12"));
    QCOMPARE(QString::fromStdString(posts[0].json()->value("tema_color", "")), QStringLiteral("light"));
    QCOMPARE(b.theme->coloresId(), std::optional<qint64>(12));
    QCOMPARE(b.prefs->getInt(theme_keys::coloresId), std::optional<qint64>(12));
    // Saving sends the theme; it does not take the backend's mode.
    QCOMPARE(b.theme->isDark(), false);
}

// The third way of saving: no id is known and the lookup finds no record, so the theme is posted
// to the store path. The id 9 in the reply is kept, which lets the next save update that record.
void TestTheme::createsARecordWhenTheBackendHasNone()
{
    Backend b;
    b.makeTheme();
    b.server.script("GET", "/api/colores", reply(200, R"({"data": [], "current_page": 1, "last_page": 1})"));
    b.server.script("POST", "/api/colores/store", reply(201, R"({"id": 9, "tema_color": "light"})"));

    runTask(b.theme->saveToApi(b.colores()));

    const auto posts = b.requests("POST");
    QCOMPARE(posts.size(), size_t(1));
    QCOMPARE(QString::fromStdString(posts[0].path), QStringLiteral("/api/colores/store"));
    QCOMPARE(QString::fromStdString(posts[0].body),
        QStringLiteral(R"({"tema_color":"light","color_primario":"#4B0082","color_secundario":"#2196F3",)"
                       R"("color_terciario":"#4CAF50"})"));
    QCOMPARE(b.theme->coloresId(), std::optional<qint64>(9));
    QCOMPARE(b.prefs->getInt(theme_keys::coloresId), std::optional<qint64>(9));
}

// When the printed column is empty the test expects an HttpError with the row's status; otherwise
// it compares the error's printed text. The second row fails although its status is 200, because
// the body is a list and not an object.
void TestTheme::saveFailuresReachTheCaller_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("printed");
    QTest::newRow("server error") << 500 << R"({"message": "Error"})" << QString();
    QTest::newRow("reply not an object") << 200 << "[1]"
                                         << QStringLiteral("Invalid argument(s): Expected a Map, got array");
}

// The error of a failed save has to come out of the task, and the known id must stay at 5 so that
// a later attempt goes to the same record.
void TestTheme::saveFailuresReachTheCaller()
{
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(QString, printed);
    Backend b;
    b.prefs->setInt(theme_keys::coloresId, 5);
    b.makeTheme();
    b.server.script("POST", "/api/colores/update/5", reply(status, body.toStdString()));

    std::exception_ptr failure;
    // Any exception is caught and kept as a pointer, because the two rows throw different errors
    // and printedText takes it in this form. The check after the block fails if nothing was
    // thrown.
    try {
        runTask(b.theme->saveToApi(b.colores()));
    } catch (...) {
        failure = std::current_exception();
    }
    QVERIFY(failure);
    if (printed.isEmpty()) {
        try {
            // Thrown again only to look at its type: an HttpError is compared by status, and
            // anything else fails the test.
            std::rethrow_exception(failure);
        } catch (const HttpError &e) {
            QCOMPARE(e.status(), std::optional<int>(status));
        } catch (...) {
            QFAIL("expected the client's HttpError");
        }
    } else {
        QCOMPARE(printedText(failure), printed);
    }
    QCOMPARE(b.theme->coloresId(), std::optional<qint64>(5));
}

// The rows destroy the theme at different waits: during the GET of a synchronisation, during the
// POST of a save, and during the GET that a save makes before its POST.
void TestTheme::aThemeGoneDuringARequestIsLeftAlone_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<int>("knownId"); // 0: none known
    QTest::addColumn<QString>("post"); // what a save sends; empty for none
    QTest::newRow("synchronising") << false << 0 << QString();
    QTest::newRow("saving to the known record") << true << 5 << QStringLiteral("/api/colores/update/5");
    QTest::newRow("saving after looking the record up") << true << 0 << QStringLiteral("/api/colores/update/12");
}

void TestTheme::aThemeGoneDuringARequestIsLeftAlone()
{
    QFETCH(bool, save);
    QFETCH(int, knownId);
    QFETCH(QString, post);
    using namespace std::chrono_literals;
    Backend b;
    if (knownId)
        b.prefs->setInt(theme_keys::coloresId, knownId);
    b.makeTheme();
    // The delay keeps the request open until the theme is gone. The record is dark and has another
    // primary colour, so a late write would leave a dark mode in the preferences.
    b.server.script("GET", "/api/colores",
        reply(200, coloresPage(R"({"id": 12, "tema_color": "dark", "color_primario": "#112233"})"), 150ms));
    b.server.script("POST", "/api/colores/update/5", reply(200, R"({"id": 5})", 150ms));
    // Needs no delay: in the row that comes here the theme is already destroyed while the lookup
    // is waiting.
    b.server.script("POST", "/api/colores/update/12", reply(200, R"({"id": 12})"));

    // A QCoro task starts running when it is called, up to its first wait, so the work is already
    // under way when the theme is reset on the next line. The save therefore has to carry on
    // without reading anything from the theme.
    auto task = save ? b.theme->saveToApi(b.colores()) : b.theme->syncFromApi(b.colores());
    b.theme.reset();
    // Under AddressSanitizer a reply taken by the destroyed theme fails here.
    runTask(std::move(task));

    // Nothing was stored for the theme that is gone; a save still went out once.
    QVERIFY(!b.prefs->contains(theme_keys::isDark));
    // The id is as it was before: 5 where one was known, and none otherwise, even though the
    // lookup found record 12.
    QCOMPARE(b.prefs->getInt(theme_keys::coloresId), knownId ? std::optional<qint64>(knownId) : std::nullopt);
    const auto posts = b.requests("POST");
    QCOMPARE(posts.size(), size_t(post.isEmpty() ? 0 : 1));
    if (!post.isEmpty())
        QCOMPARE(QString::fromStdString(posts[0].path), post);
}

// Primary colours from both ends of the scale and from the awkward middle. Grey 0x777777 reaches
// only about 4.48 against white but 4.69 against black, so text on it meets 4.5 only if it is
// close to black.
void TestTheme::derivesAReadablePalette_data()
{
    QTest::addColumn<uint>("primary");
    QTest::newRow("default purple") << uint(theme_defaults::primary);
    QTest::newRow("yellow") << uint(0xFFFFEB3B);
    QTest::newRow("mid grey") << uint(0xFF777777);
    QTest::newRow("black") << uint(0xFF000000);
    QTest::newRow("white") << uint(0xFFFFFFFF);
    QTest::newRow("half-transparent blue") << uint(0x802196F3);
}

// Derives the light and the dark palette from the same colours and checks in both that texts stand
// out from what lies behind them. WCAG asks 4.5 for normal text and 7 for its strictest level,
// used here for page and field texts.
void TestTheme::derivesAReadablePalette()
{
    QFETCH(uint, primary);
    const QColor p = QColor::fromRgba(primary);
    // The primary colour without its alpha, which is what the light palette must select with:
    // 0x802196F3 becomes 0xFF2196F3.
    const QColor opaque(p.red(), p.green(), p.blue());
    const theme::Colors light { p, QColor::fromRgba(theme_defaults::secondary),
        QColor::fromRgba(theme_defaults::tertiary), false };
    theme::Colors dark = light;
    dark.dark = true;
    const QPalette lp = theme::paletteFor(light);
    const QPalette dp = theme::paletteFor(dark);

    for (const QPalette *pal : { &lp, &dp }) {
        QVERIFY(contrast(pal->color(QPalette::Text), pal->color(QPalette::Base)) >= 7.0);
        QVERIFY(contrast(pal->color(QPalette::WindowText), pal->color(QPalette::Window)) >= 7.0);
        QVERIFY(contrast(pal->color(QPalette::ButtonText), pal->color(QPalette::Button)) >= 4.5);
        QVERIFY(contrast(pal->color(QPalette::HighlightedText), pal->color(QPalette::Highlight)) >= 4.5);
        // Contrast is computed without alpha, so the ratios for these backgrounds mean something
        // only if the backgrounds are opaque.
        QCOMPARE(pal->color(QPalette::Window).alpha(), 255);
        QCOMPARE(pal->color(QPalette::Highlight).alpha(), 255);
    }
    // The light palette uses the chosen colours unchanged, so a badly readable primary has to be
    // answered by the text on it. The dark palette may select with another tone and is compared by
    // brightness only.
    QCOMPARE(lp.color(QPalette::Highlight), opaque);
    QCOMPARE(lp.color(QPalette::Link), QColor::fromRgba(theme_defaults::secondary));
    QCOMPARE(lp.color(QPalette::LinkVisited), QColor::fromRgba(theme_defaults::tertiary));
    QVERIFY(luminance(dp.color(QPalette::Window)) < luminance(lp.color(QPalette::Window)));
    QVERIFY(luminance(dp.color(QPalette::Text)) > luminance(lp.color(QPalette::Text)));
}

// Shares the rows of the palette test; the column must keep the name "primary", which both tests
// fetch.
void TestTheme::styleRolesReadInBothThemes_data()
{
    derivesAReadablePalette_data();
}

// Checks each tone against the backgrounds it is drawn on, in both modes. The roles receive
// nothing but the palette, so they must be able to tell a dark one from its colours.
void TestTheme::styleRolesReadInBothThemes()
{
    QFETCH(uint, primary);
    using style_roles::Tone;
    theme::Colors colors { QColor::fromRgba(primary), QColor::fromRgba(theme_defaults::secondary),
        QColor::fromRgba(theme_defaults::tertiary), false };
    for (const bool dark : { false, true }) {
        colors.dark = dark;
        const QPalette pal = theme::paletteFor(colors);
        QCOMPARE(style_roles::isDark(pal), dark);
        const QColor window = pal.color(QPalette::Window);
        const QColor card = style_roles::color(Tone::CardBackground, pal);
        const QString where = QStringLiteral("%1 theme").arg(dark ? "dark" : "light");
        // Coloured text on the page and on a card; secondary text a little less.
        for (const Tone tone : { Tone::Danger, Tone::Success, Tone::Warning, Tone::Info }) {
            // The same text colour must serve on three backgrounds: the page, a card and the
            // notice of its own tone.
            QVERIFY2(contrast(style_roles::color(tone, pal), window) >= 4.5, qPrintable(where));
            QVERIFY2(contrast(style_roles::color(tone, pal), card) >= 4.5, qPrintable(where));
            QVERIFY2(contrast(style_roles::color(tone, pal), style_roles::noticeBackground(tone, pal)) >= 4.5,
                qPrintable(where));
        }
        // Secondary text only has to reach 3, the WCAG limit for large text.
        QVERIFY2(contrast(style_roles::color(Tone::Muted, pal), window) >= 3.0, qPrintable(where));
        QVERIFY2(contrast(pal.color(QPalette::WindowText), card) >= 7.0, qPrintable(where));
        QVERIFY2(contrast(pal.color(QPalette::WindowText), style_roles::color(Tone::PillBackground, pal)) >= 4.5,
            qPrintable(where));
        QVERIFY2(contrast(style_roles::color(Tone::OnAccent, pal), style_roles::color(Tone::Accent, pal)) >= 4.5,
            qPrintable(where));
        // A card stands apart from the page.
        QVERIFY2(contrast(style_roles::color(Tone::CardBorder, pal), card) >= 1.3, qPrintable(where));
    }
}

// Follows styled widgets through a change to dark, a change of role, the removal of the role and a
// change back to light. No ThemeController takes part: setting the application palette must be
// enough to restyle them.
void TestTheme::styleRolesFollowAChangeOfTheme()
{
    // The palette belongs to the whole application; it is kept here and put back at the end for
    // the tests that follow.
    const QPalette before = QApplication::palette();
    theme::Colors colors { QColor::fromRgba(theme_defaults::primary), QColor::fromRgba(theme_defaults::secondary),
        QColor::fromRgba(theme_defaults::tertiary), false };
    QApplication::setPalette(theme::paletteFor(colors));
    // A page as screens build them: a card with a plain text inside, a
    // danger text and a text with a sheet of layout only, all inside a window.
    QWidget page;
    auto *card = new QFrame(&page);
    style_roles::apply(card, StyleRole::Card);
    auto *inCard = new QLabel(QStringLiteral("en la tarjeta"), card);
    auto *label = new QLabel(QStringLiteral("error"), &page);
    style_roles::apply(label, StyleRole::Danger);
    auto *spaced = new QLabel(QStringLiteral("texto"), &page);
    spaced->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    page.show();
    QCOMPARE(label->property("styleRole").toString(), QStringLiteral("danger"));
    // Kept for comparison: once the sheet differs from this text, the label has been restyled.
    const QString light = label->styleSheet();
    QVERIFY(light.contains(style_roles::color(style_roles::Tone::Danger).name()));

    colors.dark = true;
    const QPalette dark = theme::paletteFor(colors);
    QApplication::setPalette(dark);
    // Retried while events are processed, since the new sheet need not be there as soon as
    // setPalette returns.
    QTRY_VERIFY(label->styleSheet() != light);
    QVERIFY(label->styleSheet().contains(style_roles::color(style_roles::Tone::Danger, dark).name()));
    QVERIFY(card->styleSheet().contains(style_roles::color(style_roles::Tone::CardBackground, dark).name()));
    // The texts take the dark theme's ink, inside the card and beside it.
    const QColor ink = dark.color(QPalette::WindowText);
    QTRY_COMPARE(inCard->palette().color(QPalette::WindowText), ink);
    QCOMPARE(spaced->palette().color(QPalette::WindowText), ink);

    // Another role replaces the first.
    style_roles::apply(label, StyleRole::Muted, QStringLiteral("padding: 2px;"));
    QCOMPARE(label->property("styleRole").toString(), QStringLiteral("muted"));
    QVERIFY(label->styleSheet().contains(QStringLiteral("padding: 2px;")));
    // Applying a second role leaves one keeper child on the label, not one per role, so the first
    // role has nothing left that could restore it.
    QCOMPARE(label->findChildren<QObject *>(QStringLiteral("styleRoleKeeper")).size(), 1);
    // Taken away, the role no longer comes back with the next theme.
    style_roles::clear(label);
    QVERIFY(label->property("styleRole").toString().isEmpty());
    QVERIFY(label->styleSheet().isEmpty());
    QVERIFY(label->findChildren<QObject *>(QStringLiteral("styleRoleKeeper")).isEmpty());
    colors.dark = false;
    QApplication::setPalette(theme::paletteFor(colors));
    // Waiting for the card first shows that the change of theme has been handled; only then does
    // the empty sheet of the label prove that it was left out.
    QTRY_VERIFY(card->styleSheet().contains(style_roles::color(style_roles::Tone::CardBackground).name()));
    QVERIFY(label->styleSheet().isEmpty());
    QApplication::setPalette(before);
}

// A palette set by hand on a panel has to reach every text inside it, through plain boxes and
// layout-only sheets, and outlast changes of theme. Two labels act as the counter-check: one
// beside the panel and one in a card within it must follow the theme.
void TestTheme::ownPalettesSurviveAChangeOfTheme()
{
    // A panel of its own colours (light texts and clear fields, as on a card
    // that is dark in either theme) set through its palette, under a scroll
    // area whose sheet is set again on each change of theme.
    style_roles::followThemeChanges();
    const QPalette before = QApplication::palette();
    theme::Colors colors { QColor::fromRgba(theme_defaults::primary), QColor::fromRgba(theme_defaults::secondary),
        QColor::fromRgba(theme_defaults::tertiary), false };
    QApplication::setPalette(theme::paletteFor(colors));
    QWidget page;
    auto *scroll = new QScrollArea(&page);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    (new QVBoxLayout(&page))->addWidget(scroll);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *panel = new QFrame(content);
    // A copy of the panel's palette with three roles set. Qt remembers which roles were set
    // explicitly, and these win over what the parent or the application passes down.
    QPalette own = panel->palette();
    own.setColor(QPalette::WindowText, Qt::white);
    own.setColor(QPalette::Text, Qt::white);
    own.setColor(QPalette::Base, Qt::transparent);
    panel->setPalette(own);
    column->addWidget(panel);
    auto *inPanel = new QVBoxLayout(panel);
    auto *heading = new QLabel(QStringLiteral("título"), panel);
    auto *spaced = new QLabel(QStringLiteral("espaciado"), panel);
    spaced->setStyleSheet(QStringLiteral("padding: 2px;"));
    auto *field = new QLineEdit(panel);
    auto *box = new QWidget(panel); // a plain box between the panel and a text
    auto *inBox = new QLabel(QStringLiteral("en la caja"), box);
    (new QVBoxLayout(box))->addWidget(inBox);
    // A card inside the panel has the theme's look, its texts the theme's ink.
    auto *card = new QFrame(panel);
    style_roles::apply(card, StyleRole::Card);
    auto *inCard = new QLabel(QStringLiteral("en la tarjeta"), card);
    (new QVBoxLayout(card))->addWidget(inCard);
    for (QWidget *w : std::initializer_list<QWidget *> { heading, spaced, field, box, card })
        inPanel->addWidget(w);
    auto *beside = new QLabel(QStringLiteral("fuera del panel"), content);
    column->addWidget(beside);
    scroll->setWidget(content);
    page.show();

    // Null until the first round of the loop below has added the label; check holds it by
    // reference and so includes it from then on.
    QLabel *later = nullptr;
    const auto check = [&](const QString &where) {
        // Read on every call, because the application's ink changes with each theme.
        const QColor ink = QApplication::palette().color(QPalette::WindowText);
        for (const QLabel *text : { heading, spaced, inBox, later }) {
            if (text)
                QVERIFY2(text->palette().color(QPalette::WindowText) == QColor(Qt::white),
                    qPrintable(where + QStringLiteral(": ") + text->text()));
        }
        QVERIFY2(field->palette().color(QPalette::Text) == QColor(Qt::white), qPrintable(where));
        QVERIFY2(field->palette().color(QPalette::Base).alpha() == 0, qPrintable(where));
        QVERIFY2(beside->palette().color(QPalette::WindowText) == ink, qPrintable(where));
        QVERIFY2(inCard->palette().color(QPalette::WindowText) == ink, qPrintable(where));
    };
    // Sheets and inherited palettes settle when a widget is polished, so the first check waits for
    // that.
    QTRY_VERIFY(heading->testAttribute(Qt::WA_WState_Polished));
    check(QStringLiteral("at first"));
    // Starting from light this gives three real changes. The label added in the first round, under
    // the dark theme, then goes through one change to light and one back to dark.
    for (const bool dark : { true, false, true }) {
        colors.dark = dark;
        QApplication::setPalette(theme::paletteFor(colors));
        // Handles the events queued by the new palette before the check, which looks once and does
        // not retry.
        QCoreApplication::processEvents();
        check(QStringLiteral("%1 theme").arg(dark ? "dark" : "light"));
        if (!later) { // a text added to the panel after it was first shown
            later = new QLabel(QStringLiteral("añadido"), panel);
            inPanel->addWidget(later);
            QTRY_VERIFY(later->testAttribute(Qt::WA_WState_Polished));
        }
    }
    QApplication::setPalette(before);
}

// An icon made once must be drawn again in the colour of the current palette. The controller
// passes the theme's changes on to the application, and the test reads the colour from the drawn
// pixels.
void TestTheme::themedIconsFollowTheTheme()
{
    if (material_icons::family().isEmpty())
        QSKIP("the icon font is not installed");
    auto prefs = std::make_shared<MemoryPreferences>();
    ThemeNotifier theme(prefs);
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    // Declared after the theme it points to, so it is destroyed first.
    ThemeController controller(&theme, app);
    // The colour of the most opaque pixel: the glyph's own.
    const auto inkOf = [](const QIcon &icon, QIcon::Mode mode) {
        // The format has unmultiplied channels, so a half-covered edge pixel still shows the
        // glyph's colour and not a darkened one.
        const QImage image = icon.pixmap(QSize(20, 20), mode).toImage().convertToFormat(QImage::Format_ARGB32);
        QRgb ink = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Strictly greater, so the first of several equally opaque pixels is taken. An
                // icon with nothing drawn would give black.
                if (qAlpha(image.pixel(x, y)) > qAlpha(ink))
                    ink = image.pixel(x, y);
            }
        }
        return QColor::fromRgb(ink);
    };
    // Within one step of each channel: the glyph's edge rounds a translucent colour.
    const auto near = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1
            && std::abs(a.blue() - b.blue()) <= 1;
    };
    // Made once, in the light theme, as a page makes its buttons.
    const QIcon icon = material_icons::themedIcon(QStringLiteral("print"), QPalette::ButtonText, 20);
    QVERIFY(near(inkOf(icon, QIcon::Normal), QApplication::palette().color(QPalette::ButtonText)));
    const QColor light = inkOf(icon, QIcon::Normal);

    theme.toggleTheme();
    QVERIFY(theme.isDark());
    QVERIFY(near(inkOf(icon, QIcon::Normal), QApplication::palette().color(QPalette::ButtonText)));
    // The same QIcon must have changed its ink; a pixmap kept from the light theme would fail
    // here.
    QVERIFY(!near(inkOf(icon, QIcon::Normal), light));
    QVERIFY(
        near(inkOf(icon, QIcon::Disabled), QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText)));
    // Back to light, so that the two passes below cover light first and then dark.
    theme.toggleTheme();

    // On a filled button the glyph takes the button's text colour (white on
    // the theme's purple, where the window's dark ink would not read), in
    // either theme; a plain button keeps the window's.
    QPushButton filled(
        material_icons::themedIcon(QStringLiteral("add"), QPalette::ButtonText, 20), QStringLiteral("Nuevo"));
    style_roles::apply(&filled, StyleRole::PrimaryButton);
    QPushButton plain(
        material_icons::themedIcon(QStringLiteral("add"), QPalette::ButtonText, 20), QStringLiteral("Nuevo"));
    style_roles::apply(&plain, StyleRole::OutlineButton);
    for (int pass = 0; pass < 2; ++pass) {
        // The second part of the fill is the text colour that belongs on it; the glyph has to
        // match it.
        const QColor onAccent = style_roles::fillOf(StyleRole::PrimaryButton, QApplication::palette())->second;
        QVERIFY2(near(inkOf(filled.icon(), QIcon::Normal), onAccent), theme.isDark() ? "dark" : "light");
        QVERIFY(near(inkOf(plain.icon(), QIcon::Normal), QApplication::palette().color(QPalette::ButtonText)));
        theme.toggleTheme();
    }
}

// Building the controller alone must set style, palette and font; afterwards each signal of the
// theme updates the application and the registered bars.
void TestTheme::applicationFollowsTheTheme()
{
    auto prefs = std::make_shared<MemoryPreferences>();
    ThemeNotifier theme(prefs);
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    ThemeController controller(&theme, app);

    QCOMPARE(app->style()->name().toLower(), QStringLiteral("fusion"));
    QCOMPARE(QApplication::palette().color(QPalette::Highlight), QColor::fromRgba(theme_defaults::primary));
    QCOMPARE(QApplication::font().family(), theme::appFontFamily());

    QWidget bar;
    auto *title = new QLabel(QStringLiteral("Clientes"), &bar);
    // The title already exists inside the bar, and its text must turn white when the bar is
    // registered.
    controller.addAppBar(&bar);
    QCOMPARE(bar.height(), theme::appBarHeight);
    // Equal minimum and maximum pin the height. The literal 40 stands beside the constant, so
    // changing the constant fails here until the expectation is changed as well.
    QCOMPARE(bar.minimumHeight(), 40);
    QCOMPARE(bar.maximumHeight(), 40);
    QVERIFY(bar.autoFillBackground());
    QCOMPARE(bar.palette().color(QPalette::Window), QColor::fromRgba(theme_defaults::primary));
    QCOMPARE(title->palette().color(QPalette::WindowText), QColor(Qt::white));

    const double lightWindow = luminance(QApplication::palette().color(QPalette::Window));
    theme.toggleTheme();
    QVERIFY(luminance(QApplication::palette().color(QPalette::Window)) < lightWindow);

    // The app bar is the primary colour exactly, transparency included.
    theme.setPrimaryColor(0xCC00897B);
    QCOMPARE(bar.palette().color(QPalette::Window), QColor::fromRgba(0xCC00897B));
    QCOMPARE(bar.palette().color(QPalette::Window).alpha(), 0xCC);
    // Compared through rgb(), without alpha; the theme is dark by now, so the expected value comes
    // from paletteFor rather than from the primary colour.
    QCOMPARE(QApplication::palette().color(QPalette::Highlight).rgb(),
        theme::paletteFor(theme::colorsOf(theme)).color(QPalette::Highlight).rgb());

    // A bar that is gone is simply forgotten.
    {
        QWidget shortLived;
        controller.addAppBar(&shortLived);
    }
    // Signals the controller once more after the short-lived bar has been destroyed, which must
    // not touch that bar.
    theme.toggleTheme();
}

// Here the bars follow a ThemeNotifier directly, with no controller, so the application palette
// plays no part. The three ways to name the theme are covered: a pointer, a null pointer and the
// one installed in AppShared.
void TestTheme::appBarsFollowTheTheme()
{
    auto prefs = std::make_shared<MemoryPreferences>();
    ThemeNotifier theme(prefs);
    // Draws the bar into an image and reads one pixel near the corner, which proves that the
    // background is really painted and not merely set in the palette.
    const auto background = [](QWidget &bar) {
        bar.resize(120, theme::appBarHeight);
        return bar.grab().toImage().pixelColor(2, 2);
    };

    QWidget bar;
    auto *title = new QLabel(QStringLiteral("Ticket"), &bar);
    theme::followTheme(&bar, &theme);
    QCOMPARE(bar.height(), theme::appBarHeight);
    QCOMPARE(background(bar), QColor::fromRgba(theme_defaults::primary));
    QCOMPARE(title->palette().color(QPalette::WindowText), QColor(Qt::white));

    // Dark, the bar keeps the primary colour itself, not the lighter tone
    // the dark palette selects with.
    theme.toggleTheme();
    // First shows that the dark palette's highlight is a different colour; otherwise the next
    // comparison could not tell which of the two the bar uses.
    QVERIFY(theme::paletteFor(theme::colorsOf(theme)).color(QPalette::Highlight)
        != QColor::fromRgba(theme_defaults::primary));
    QCOMPARE(background(bar), QColor::fromRgba(theme_defaults::primary));

    theme.setPrimaryColor(0xFF00897B);
    QCOMPARE(background(bar), QColor(0x00, 0x89, 0x7B));

    // Without a theme, the default primary colour; with the run's theme,
    // that theme's colour and its changes.
    QWidget unthemed;
    theme::followTheme(&unthemed, nullptr);
    QCOMPARE(background(unthemed), QColor::fromRgba(theme_defaults::primary));
    AppShared shared;
    shared.theme = &theme;
    AppShared::install(shared);
    QWidget runBar;
    // With no theme passed, the one installed just above is used, so AppShared must be filled
    // before this call.
    theme::followTheme(&runBar);
    QCOMPARE(background(runBar), QColor(0x00, 0x89, 0x7B));
    theme.setPrimaryColor(0xFFFF9800);
    QCOMPARE(background(runBar), QColor(0xFF, 0x98, 0x00));
    // The installed struct points to a theme that lives only in this test, so an empty one
    // replaces it before the theme is destroyed.
    AppShared::install(AppShared {});

    // A bar that is gone is left alone by later changes.
    {
        QWidget shortLived;
        theme::followTheme(&shortLived, &theme);
    }
    theme.toggleTheme();
    QCOMPARE(background(bar), QColor(0xFF, 0x98, 0x00));
}

// QFontInfo reports the font that was actually matched, not the one asked for, so these checks
// show that the alias leads to the shipped family, in regular and in bold.
void TestTheme::shipsTheFontUnderItsFamilyName()
{
    const QString family = theme::installAppFonts();
    QCOMPARE(family, QStringLiteral("Noto Sans"));
    QCOMPARE(theme::appFontFamily(), family);
    QCOMPARE(QFontInfo(QFont(theme::fontAlias)).family(), family);

    QFont bold(theme::fontAlias);
    bold.setWeight(QFont::Bold);
    QCOMPARE(QFontInfo(bold).family(), family);
    QVERIFY(QFontInfo(bold).bold());

    const QFont title = theme::appBarTitleFont();
    QCOMPARE(title.pixelSize(), 18);
    QCOMPARE(title.weight(), QFont::Bold);
    QCOMPARE(QFontInfo(title).family(), family);
    QVERIFY(QFile::exists(assetPath(QStringLiteral("fonts/LICENSE-OFL.txt"))));
}

// Points the assets variable at a temporary folder with one file and looks up three names: one
// that is there, one found in a later folder, and one found nowhere, which still yields a path.
// The second expectation is cleaned because paths come back without "..".
void TestTheme::findsAssetsWhereTheEnvironmentSays()
{
    // The variable belongs to the whole process, so its value is kept and written back at the end.
    const QByteArray saved = qgetenv("MARVA_ASSETS_DIR");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("isrg-root-x1.pem")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file stays empty: the lookup is judged by the path it returns, not by the content.
    file.close();
    qputenv("MARVA_ASSETS_DIR", dir.path().toUtf8());

    QCOMPARE(assetPath(QStringLiteral("isrg-root-x1.pem")), dir.filePath(QStringLiteral("isrg-root-x1.pem")));
    // What that folder lacks comes from the next one that has it.
    QCOMPARE(assetPath(QStringLiteral("fonts/NotoSans-Bold.ttf")),
        QDir::cleanPath(testsupport::testsDir() + QStringLiteral("/../assets/fonts/NotoSans-Bold.ttf")));
    // Nowhere at all: named in the first folder tried.
    QCOMPARE(assetPath(QStringLiteral("images/none.png")), dir.filePath(QStringLiteral("images/none.png")));

    qputenv("MARVA_ASSETS_DIR", saved);
}

#include "runner/test_registry.h"
// The class has Q_OBJECT but is declared in a source file, so the moc output has to be included
// below, after the class definition it refers to.
MARVA_TEST_MAIN(TestTheme)
#include "test_theme.moc"
