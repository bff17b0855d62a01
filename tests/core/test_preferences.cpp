// The settings file of the program: it holds the signed-in user's record, so
// only its owner may read it, however it was left before.
#include "core/preferences.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// The file's permission bits, or -1 when it does not exist.
int modeOf(const QString &path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// The usual umask for the test's duration, whatever the runner set.
struct UsualUmask {
    mode_t previous = ::umask(022);
    ~UsualUmask() { ::umask(previous); }
};

} // namespace

class TestPreferences : public QObject {
    Q_OBJECT

private slots:
    void theSettingsFileIsOwnerOnly_data()
    {
        QTest::addColumn<int>("initialMode"); // -1: no file yet
        QTest::newRow("new file") << -1;
        QTest::newRow("left world-readable") << 0644;
        QTest::newRow("left world-writable") << 0666;
        QTest::newRow("already private") << 0600;
    }
    void theSettingsFileIsOwnerOnly()
    {
        QFETCH(int, initialMode);
        const UsualUmask umaskForTest;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("config/marva.conf"));
        if (initialMode >= 0) {
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("config"))));
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("[General]\ntenant_id=t1\n");
            old.close();
            QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(initialMode)) == 0);
            QCOMPARE(modeOf(path), initialMode);
        }

        {
            SettingsPreferences prefs(path);
            // A file found open to others is closed at once, before any write.
            if (initialMode >= 0) {
                QCOMPARE(modeOf(path), 0600);
                QCOMPARE(prefs.getString(QStringLiteral("tenant_id")), std::optional<QString>(QStringLiteral("t1")));
            }
            prefs.setString(QStringLiteral("velto_oxa_user"), QStringLiteral(R"({"id":7,"email":"ana@x.hn"})"));
            QCOMPARE(modeOf(path), 0600);
            prefs.setBool(QStringLiteral("is_super_tenant"), true);
            prefs.remove(QStringLiteral("is_super_tenant"));
            QCOMPARE(modeOf(path), 0600);
        }

        // What was written is there for the next run.
        SettingsPreferences again(path);
        QCOMPARE(again.getString(QStringLiteral("velto_oxa_user")),
            std::optional<QString>(QStringLiteral(R"({"id":7,"email":"ana@x.hn"})")));
        QVERIFY(!again.contains(QStringLiteral("is_super_tenant")));
        QCOMPARE(modeOf(path), 0600);
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestPreferences)
#include "test_preferences.moc"
