// The self-update service: versions, the manifest, the tenant's preparation,
// the download from a loopback update host with its digest check, the
// installer script (checked by bash and run in a sandbox of stand-in macOS
// commands) and the installer's argument list through the recording runner.
#include "services/update_service.h"
#include "support/hostile_server.h"
#include "support/json_text.h"
#include "support/request_shape.h"
#include "support/testbed.h"
#include "support/update_platform.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Blanks, quotes of both kinds, a command substitution, backticks and a
// backslash: none of them may ever run or change what a command gets.
const QString hostileName = QStringLiteral("it's \"x\" $(touch pwned) `touch pwned2` a\\b");

// Gives the same bytes for the same size and seed, so a test can compare a download with what it
// sent. With seed 7 the run starts 7, 38, 69; since 31 is odd, all 256 byte values, zero and line
// ends among them, occur before it repeats.
QByteArray bytesOf(int size, char seed)
{
    // The buffer starts with undefined contents, which is fine only because the loop writes each
    // index from 0 to size - 1.
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed) & 0xFF);
    return bytes;
}

// The result is 64 lower-case hex digits. Tests that pass an upper-case digest change it
// themselves, to show that the service accepts either case.
QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Finds work folders by the name prefix that placeImage() and the download share. An empty list is
// how the tests state that nothing was left behind, so the pattern must change together with that
// prefix.
QStringList workFolders(const QString &root)
{
    return QDir(root).entryList({ QStringLiteral("velto_update-*") }, QDir::Dirs | QDir::Hidden);
}

// A private work folder as a download leaves it, with the image in it.
QString placeImage(const QString &root, const QByteArray &bytes)
{
    // QTemporaryDir replaces the X's with random characters and creates the folder for the current
    // user alone, the state createMacUpdateScript() expects to find.
    QTemporaryDir folder(QDir(root).filePath(QStringLiteral("velto_update-XXXXXX")));
    // Without this the folder and its image would be deleted when the local object goes out of
    // scope, before the caller could use the returned path.
    folder.setAutoRemove(false);
    const QString image = QDir(folder.path()).filePath(UpdateService::imageFileName);
    QFile file(image);
    file.open(QIODevice::WriteOnly);
    // The file is closed by its destructor on return, so the bytes are on disk before the caller
    // hands the path to the service.
    file.write(bytes);
    return image;
}

// The two lists grow together, one entry in each per progress call, so equal indexes belong to the
// same call.
struct Progress {
    QList<qint64> received;
    QList<qint64> totals;
};

// A sandbox that stands in for a Mac: "Applications" and "Volumes" folders
// and the macOS commands as small scripts that log what they were asked.
// The disk image is a tar archive the stand-in hdiutil unpacks.
class MacSandbox {
public:
    // The folders must exist before the scripts are written and before run() uses work() as its
    // working directory. OXA.app is not created here: a test that needs an installed version adds
    // it with addFile().
    explicit MacSandbox(const QString &root)
        : m_root(root)
    {
        QDir().mkpath(applications());
        QDir().mkpath(volumes());
        QDir().mkpath(stubs());
        QDir().mkpath(work());
        // Attach takes the image from the second argument and searches the rest for -mountpoint,
        // then unpacks the archive there; detach deletes that folder, so a later look finds it
        // empty as after a real unmount. The call is logged first, so it shows up even when the
        // unpacking fails.
        stub(QStringLiteral("hdiutil"), R"(echo "hdiutil $*" >> "$STUB_LOG"
if [ "$1" = attach ]; then
  image="$2"; shift 2; mp=""
  while [ $# -gt 0 ]; do [ "$1" = -mountpoint ] && mp="$2"; shift; done
  mkdir -p "$mp" && (cd "$mp" && tar -xf - < "$image")
elif [ "$1" = detach ]; then
  rm -rf "$2"
fi)");
        // The last two arguments are the source and the destination. The source must end in a
        // slash, since "OXA.app/" plus "." copies the contents and not the folder itself. With
        // STUB_RSYNC_FAIL set it leaves a half-made destination and exits with 23, which gives the
        // script something to clean up.
        stub(QStringLiteral("rsync"), R"(echo "rsync $*" >> "$STUB_LOG"
src="${@: -2:1}"; dst="${@: -1}"
if [ -n "${STUB_RSYNC_FAIL:-}" ]; then mkdir -p "$dst"; echo partial > "$dst/partial"; exit 23; fi
rm -rf "$dst" && mkdir -p "$dst" && cp -a "${src}." "$dst")");
        // Reads only the third argument, where the file stands in "shasum -a 256 file". It writes
        // nothing to the log, so a run that ends at the digest check still has an empty log.
        stub(QStringLiteral("shasum"), R"(sha256sum "$3")");
        stub(QStringLiteral("xattr"), R"(echo "xattr $*" >> "$STUB_LOG")");
        stub(QStringLiteral("open"), R"(echo "open $*" >> "$STUB_LOG")");
        stub(QStringLiteral("sudo"), R"(echo "sudo $1 $2" >> "$STUB_LOG"; shift 2; exec "$@")");
        // Returns at once, so the pauses in the script cost the tests no time. RunningProgram is
        // not affected, because it starts /bin/sleep by its full path.
        stub(QStringLiteral("sleep"), R"(exit 0)");
    }

    QString applications() const { return m_root + QStringLiteral("/Applications"); }
    QString volumes() const { return m_root + QStringLiteral("/Volumes"); }
    // The blank in the folder name is deliberate test input: it ends up in the search path, which
    // the script has to quote correctly.
    QString stubs() const { return m_root + QStringLiteral("/bin stubs"); }
    // The working folder the script runs in: a substitution that ran would leave "pwned" there.
    QString work() const { return m_root + QStringLiteral("/work"); }
    QString log() const { return m_root + QStringLiteral("/stub.log"); }
    QString app() const { return applications() + QStringLiteral("/OXA.app"); }

    // Creates missing parent folders and replaces a file that is already there, which is how a
    // test swaps an image. The file is closed on return, so a process started next reads it whole.
    void addFile(const QString &path, const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }

    // A disk image holding OXA.app with one file, as a tar archive.
    QByteArray image(const QString &fileInApp) const
    {
        // The source tree is needed only until tar has read it; it is deleted on return, while the
        // archive lives on in the returned bytes.
        QTemporaryDir source;
        addFile(source.filePath(QStringLiteral("OXA.app/Contents/") + fileInApp), "new");
        QProcess tar;
        // With -C the names in the archive start at OXA.app and not at the temporary path, so
        // unpacking puts the bundle directly at the top of the mount point. The lone "-" sends the
        // archive to standard output.
        tar.start(QStringLiteral("tar"),
            { QStringLiteral("-cf"), QStringLiteral("-"), QStringLiteral("-C"), source.path(),
                QStringLiteral("OXA.app") });
        tar.waitForFinished();
        return tar.readAllStandardOutput();
    }

    // Builds the installer text with the sandbox's folders in place of the real ones. Nothing is
    // read from disk here, so the image may be missing, or be replaced after the text was made.
    QString script(const QString &dmgPath, const QString &sha256) const
    {
        InstallerScriptValues values;
        values.dmgPath = dmgPath;
        values.sha256 = sha256;
        values.applicationsFolder = applications();
        values.volumesFolder = volumes();
        values.searchPath = stubs() + QStringLiteral(":/usr/bin:/bin");
        return installerScriptText(values);
    }

    // run() fills this by position. Both texts are QString, so swapping them here would still
    // compile and quietly exchange output and errors in the tests.
    struct Run {
        int exitCode = -1;
        QString output;
        QString errors;
    };
    // Writes the script into the sandbox and runs it to its end, blocking the test for up to a
    // minute. The pid is the program the script must end; tests without such a program pass 0.
    Run run(const QString &scriptText, qint64 pid, bool rsyncFails = false) const
    {
        const QString path = m_root + QStringLiteral("/update_oxa_mac.command");
        addFile(path, scriptText.toUtf8());
        QProcess bash;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("STUB_LOG"), log());
        if (rsyncFails)
            env.insert(QStringLiteral("STUB_RSYNC_FAIL"), QStringLiteral("1"));
        bash.setProcessEnvironment(env);
        bash.setWorkingDirectory(work());
        // The arguments go as a list with no shell between, so a path with blanks or quotes
        // arrives in one piece. 1000 is the user id that shows up again in the log as "sudo -u
        // #1000".
        bash.start(QStringLiteral("/bin/bash"), { path, QString::number(pid), QStringLiteral("1000") });
        bash.waitForFinished(60000);
        return { bash.exitCode(), QString::fromUtf8(bash.readAllStandardOutput()),
            QString::fromUtf8(bash.readAllStandardError()) };
    }

    // Gives one entry per logged call in the order they were made, which lets a test check the
    // last one. No log file gives an empty list, the same as no calls.
    QStringList logged() const
    {
        QFile file(log());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The backup names start with a dot, so without the Hidden filter the list would be empty and
    // the checks that no backup is left would prove nothing.
    QStringList backups() const
    {
        return QDir(applications()).entryList({ QStringLiteral(".OXA.backup_*") }, QDir::Dirs | QDir::Hidden);
    }
    // The hostile names use "touch pwned" and "touch pwned2" with relative paths, so a
    // substitution that ran would leave its file in the working directory run() sets.
    bool injected() const
    {
        return QFile::exists(work() + QStringLiteral("/pwned")) || QFile::exists(work() + QStringLiteral("/pwned2"));
    }

private:
    void stub(const QString &name, const char *body) const
    {
        const QString path = stubs() + QLatin1Char('/') + name;
        addFile(path, QByteArray("#!/bin/bash\n") + body + '\n');
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString m_root;
};

// A child standing for the running program, which the installer must end.
struct RunningProgram {
    QProcess process;
    RunningProgram()
    {
        // The 60 seconds are long enough for the program to be alive when a script looks for it,
        // yet it ends by itself if the test dies.
        process.start(QStringLiteral("/bin/sleep"), { QStringLiteral("60") });
        // The process id is handed to the script as an argument, so the child must have started
        // before the constructor returns.
        process.waitForStarted();
    }
    // Covers both outcomes: a child the script spared is killed and waited for, and for one that
    // has already ended the calls have no effect.
    ~RunningProgram()
    {
        process.kill();
        process.waitForFinished();
    }
};

} // namespace

// The Testbed and its session are shared by all tests. Manifest and tenant tests script replies on
// its backend, downloads use a HostileServer that writes raw HTTP, and the script tests need only
// the sandbox. Data functions supply the rows that the function of the same name fetches.
class TestUpdateService : public QObject {
    Q_OBJECT

    Testbed m_bed;

    // Derives the update address from the loopback backend's own, so the service's requests arrive
    // where script() set the replies; the manifest is then asked for at
    // /velto_oxa/windows/version.json.
    QString hostBase() const
    {
        return UpdateService::updateBaseUrlFor(QString::fromStdString(m_bed.backend.baseUrl()));
    }

private slots:
    // Signs in once for the whole class. preparesTheTenant() relies on this session when it looks
    // for the Authorization header, and the manifest test relies on it to show that the header is
    // held back.
    void initTestCase() { QVERIFY(m_bed.signInAs("admin", QStringLiteral("demo"))); }
    void init() { m_bed.reset(); }

    void comparesVersions_data()
    {
        QTest::addColumn<QString>("manifest");
        QTest::addColumn<QString>("running");
        QTest::addColumn<int>("result");
        QTest::newRow("newer patch") << "1.6.6"
                                     << "1.6.5.58" << 1;
        QTest::newRow("build after +") << "1.6.5+58"
                                       << "1.6.5.58" << 0;
        QTest::newRow("missing part is 0") << "1.6.5"
                                           << "1.6.5.0" << 0;
        // The first differing part decides: 2 is above 1, so the 99s after it are not weighed.
        QTest::newRow("major wins") << "2"
                                    << "1.99.99" << 1;
        QTest::newRow("non-number part is 0") << "1.6.x"
                                              << "1.6.0" << 0;
        // Compared as text, "1.10" would sort before "1.9" and a real update would be missed; as
        // numbers 10 is above 9.
        QTest::newRow("numbers, not text") << "1.10"
                                           << "1.9" << 1;
        QTest::newRow("older build") << "1.6.5+57"
                                     << "1.6.5.58" << -1;
        QTest::newRow("blanks around") << " 1.6.6 "
                                       << "1.6.6" << 0;
    }
    void comparesVersions()
    {
        QFETCH(QString, manifest);
        QFETCH(QString, running);
        QFETCH(int, result);
        VersionInfo info;
        info.version = manifest;
        QCOMPARE(info.compareVersion(running), result);
    }

    void readsTheBuildVersion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("version");
        QTest::newRow("none") << ""
                              << "1.6.5.58";
        QTest::newRow("three parts") << "1.7.0"
                                     << "1.7.0";
        QTest::newRow("build number") << "1.7.0+61"
                                      << "1.7.0.61";
        QTest::newRow("four parts") << " 1.7.0.61 "
                                    << "1.7.0.61";
        // Stricter than the comparison above, which fills a missing part with 0: here two parts
        // are refused as a whole.
        QTest::newRow("two parts") << "1.7"
                                   << "1.6.5.58";
        QTest::newRow("suffix") << "1.7.0-beta"
                                << "1.6.5.58";
        // The whole text must be a version. The valid "1.7.0+61" inside the line is not picked
        // out.
        QTest::newRow("yaml line") << "version: 1.7.0+61"
                                   << "1.6.5.58";
    }
    void readsTheBuildVersion()
    {
        QFETCH(QString, text);
        QFETCH(QString, version);
        QCOMPARE(update_version::fromBuildText(text), version);
    }

    // Version, releaseDate and downloadUrl must be present as text. Changelog and sha256 may be
    // null or absent, but a value of another type rejects the manifest.
    void readsTheManifest_data()
    {
        QTest::addColumn<QString>("manifest");
        QTest::addColumn<QString>("read"); // version|date|changelog|sha or "rejected"
        QTest::newRow("all keys") << R"({"version": "1.6.6+60", "releaseDate": "2025-01-31", "downloadUrl": "x",
            "changelog": "Mejoras", "sha256": "ABC"})"
                                  << "1.6.6+60|2025-01-31|Mejoras|ABC";
        // A null key reads the same as an absent one: the changelog becomes empty text and the
        // digest no value, which the test prints as "1.6.6|d||-".
        QTest::newRow("optional keys null") << R"({"version": "1.6.6", "releaseDate": "d", "downloadUrl": "x",
            "changelog": null, "sha256": null})"
                                            << "1.6.6|d||-";
        QTest::newRow("optional keys absent") << R"({"version": "1.6.6", "releaseDate": "d", "downloadUrl": "x"})"
                                              << "1.6.6|d||-";
        QTest::newRow("no downloadUrl") << R"({"version": "1.6.6", "releaseDate": "d"})"
                                        << "rejected";
        // A JSON number is not converted to text, so 1.6 is refused and not read as "1.6".
        QTest::newRow("version a number") << R"({"version": 1.6, "releaseDate": "d", "downloadUrl": "x"})"
                                          << "rejected";
        QTest::newRow("releaseDate null") << R"({"version": "1.6.6", "releaseDate": null, "downloadUrl": "x"})"
                                          << "rejected";
        QTest::newRow("changelog a list") << R"({"version": "1", "releaseDate": "d", "downloadUrl": "x",
            "changelog": ["a"]})"
                                          << "rejected";
        QTest::newRow("sha256 a number") << R"({"version": "1", "releaseDate": "d", "downloadUrl": "x",
            "sha256": 5})"
                                         << "rejected";
    }
    void readsTheManifest()
    {
        QFETCH(QString, manifest);
        QFETCH(QString, read);
        QString got;
        try {
            const VersionInfo info = VersionInfo::fromJson(Json::parse(manifest.toStdString()));
            // An absent digest is printed as "-", so it cannot be confused with a digest that is
            // present but empty.
            got = QStringList { info.version, info.releaseDate, info.changelog, info.sha256.value_or("-") }.join('|');
        } catch (const DataError &) {
            // Only DataError counts as a refusal. Any other exception leaves the function and
            // fails the test, so a wrong error type is noticed too.
            got = QStringLiteral("rejected");
        }
        QCOMPARE(got, read);
    }

    void checksTheManifestWithoutTheSession()
    {
        m_bed.backend.script("GET", "/velto_oxa/windows/version.json",
            FakeBackend::json(200, j(R"({"version": "1.6.6+60", "releaseDate": "2025-01-31", "downloadUrl": "y.dmg",
                      "changelog": "Nuevo reporte", "sha256": null})")));
        QTemporaryDir temp;
        const UpdateService service(m_bed.client, hostBase(), recordedUpdatePlatform(temp.path()));
        const VersionInfo info = runTask(service.checkForUpdates());
        // The version comes back as the manifest wrote it, with its "+"; taking it apart is left
        // to compareVersion().
        QCOMPARE(info.version, QStringLiteral("1.6.6+60"));
        QCOMPARE(info.changelog, QStringLiteral("Nuevo reporte"));
        QVERIFY(!info.sha256);
        // The backend that holds the session also serves the manifest here, so a session header
        // sent by mistake would be visible in its last request.
        const auto sent = m_bed.last();
        QCOMPARE(sent.path, std::string("/velto_oxa/windows/version.json"));
        // The download host gets no token and no company.
        QVERIFY(!sent.header("Authorization"));
        QVERIFY(!sent.header("X-Tenant"));
    }

    void refusesManifestsAndHostsItCannotTrust_data()
    {
        QTest::addColumn<QString>("base"); // "" = the loopback host
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("failure");
        // The body is a valid manifest in each row. Here the content type alone is wrong, so the
        // refusal cannot come from parsing.
        QTest::newRow("served as text") << ""
                                        << "text/plain"
                                        << "El servidor de actualizaciones no envió un manifiesto JSON.";
        // Plain http is accepted on the loopback host, as the download tests show, but not for
        // another host. The message names the full manifest address.
        QTest::newRow("plain http elsewhere") << "http://updates.example.com/velto_oxa/windows"
                                              << "application/json"
                                              << "El servidor de actualizaciones debe usar https: "
                                                 "http://updates.example.com/velto_oxa/windows/version.json";
        // A base with a path but no host gets a message of its own and not the one about https.
        QTest::newRow("no host configured") << "/velto_oxa/windows"
                                            << "application/json"
                                            << "No hay un servidor de actualizaciones configurado.";
    }
    void refusesManifestsAndHostsItCannotTrust()
    {
        QFETCH(QString, base);
        QFETCH(QString, contentType);
        QFETCH(QString, failure);
        FakeBackend::ScriptedReply reply;
        reply.body = R"({"version": "9", "releaseDate": "d", "downloadUrl": "x"})";
        reply.contentType = contentType.toStdString();
        m_bed.backend.script("GET", "/velto_oxa/windows/version.json", reply);
        QTemporaryDir temp;
        const UpdateService service(
            m_bed.client, base.isEmpty() ? hostBase() : base, recordedUpdatePlatform(temp.path()));
        QCOMPARE(failureOf(service.checkForUpdates()), failure);
    }

    // Rows fall into three groups: a successful reply, a failure that is skipped because it only
    // concerns the cache table, and a failure that stops the update with the backend's words or a
    // default sentence.
    void preparesTheTenant_data()
    {
        QTest::addColumn<int>("status"); // 0: the connection drops
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("outcome"); // the result, or "error: " and the failure
        QTest::newRow("applied") << 200 << R"({"message": "Listo", "applied_count": 3, "already_up_to_date": false})"
                                 << R"({"message":"Listo","applied_count":3,"already_up_to_date":false})";
        // A 200 whose body is not JSON still counts as success and yields a made-up result with
        // applied_count 0.
        QTest::newRow("plain text reply")
            << 200 << "listo"
            << R"({"message":"La base de datos del tenant fue preparada para la actualizacion.","applied_count":0,"already_up_to_date":true})";
        // The result shared by the three skipped rows. They differ in status and wording, so it
        // must not depend on either the status 500 or one exact message.
        const QString skipped
            = R"({"message":"Se omitio una verificacion de migracion no critica y la actualizacion continuara normalmente.","applied_count":0,"already_up_to_date":true,"skipped_non_critical":true})";
        QTest::newRow("cache table, any case") << 500
                                               << "{\"message\": \"SQLSTATE[42S01]: Base table or view already exists: "
                                                  "1050 TABLE 'CACHE' already EXISTS\"}"
                                               << skipped;
        QTest::newRow("cache migration name")
            << 422 << R"({"message": "Fallo 0001_01_01_000001_create_cache_table"})" << skipped;
        QTest::newRow("create table cache")
            << 500 << R"({"message": "Error: CREATE TABLE `cache_locks` falló"})" << skipped;
        // The message alone would qualify for skipping, but 403 takes precedence. The backend's
        // text is trimmed and the sentence about missing access is added after it.
        QTest::newRow("403 is never skipped")
            << 403 << "{\"message\": \" Table 'cache' already exists \"}"
            << "error: Table 'cache' already exists No tienes acceso para completar esta accion.";
        QTest::newRow("403 without a body") << 403 << ""
                                            << "error: No se pudo preparar la base de datos del tenant. No tienes "
                                               "acceso para completar esta accion.";
        QTest::newRow("backend's words") << 409 << R"({"message": "Migración bloqueada"})"
                                         << "error: Migración bloqueada";
        // A message of blanks, like one that is not text in the next row, is treated as no
        // message, so the user sees the default sentence and not an empty error.
        QTest::newRow("blank message") << 500 << R"({"message": "   "})"
                                       << "error: No se pudo preparar la base de datos del tenant.";
        QTest::newRow("message not text") << 500 << R"({"message": 5})"
                                          << "error: No se pudo preparar la base de datos del tenant.";
        QTest::newRow("dropped") << 0 << ""
                                 << "error: No se pudo preparar la base de datos del tenant: HttpError [connection "
                                    "error]: ";
    }
    void preparesTheTenant()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, outcome);
        FakeBackend::ScriptedReply reply;
        reply.status = status;
        reply.body = body.toStdString();
        // Status 0 is not sent as a status; it tells the fake backend to close the connection
        // without an answer.
        reply.dropConnection = status == 0;
        if (!body.startsWith('{'))
            reply.contentType = "text/plain";
        m_bed.backend.script("POST", "/api/tenant/system/apply-pending-migrations", reply);
        QTemporaryDir temp;
        const UpdateService service(m_bed.client, hostBase(), recordedUpdatePlatform(temp.path()));
        QString got;
        try {
            got = compact(runTask(service.prepareTenantForUpdate()));
        } catch (...) {
            // Failures are turned into text with a prefix, so a row can expect either a result or
            // an error in the same column.
            got = QStringLiteral("error: ") + printedText(std::current_exception());
        }
        // The end of the connection error is not part of the expectation, so the text is cut to
        // the expected length and only its beginning is compared.
        if (status == 0)
            got.truncate(outcome.size());
        QCOMPARE(got, outcome);
        // One request with the session, no body, never sent again.
        QCOMPARE(m_bed.requestsTo("POST", "/api/tenant/system/apply-pending-migrations"), 1);
        const auto sent = m_bed.last();
        QVERIFY(sent.header("Authorization"));
        QVERIFY(sent.body.empty());
    }

    // Both ways HTTP/1.1 can end a body are covered: by a stated length, or by closing the
    // connection. In the second case the total is unknown and progress reports -1.
    void downloadsWithAndWithoutALength_data()
    {
        QTest::addColumn<bool>("withLength");
        QTest::newRow("content-length") << true;
        QTest::newRow("no length, closed when done") << false;
    }
    void downloadsWithAndWithoutALength()
    {
        QFETCH(bool, withLength);
        // 300 KiB are 307200 bytes, sent below as four pieces of 65536 and a last one of 45056.
        const QByteArray image = bytesOf(300 * 1024, 7);
        // The handler captures the image and the flag by reference. Both are declared before the
        // host and so outlive it.
        HostileServer host([&](QTcpSocket *socket, const HostileServer::Request &) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n");
            if (withLength)
                socket->write("Content-Length: " + QByteArray::number(image.size()) + "\r\n");
            socket->write("Connection: close\r\n\r\n");
            // In pieces, so that progress comes more than once.
            for (qsizetype at = 0; at < image.size(); at += 64 * 1024)
                socket->write(image.mid(at, 64 * 1024));
            // Bytes still waiting in the socket are written before it closes, so this does not cut
            // the body short. For the row without a length this close is what marks the end.
            socket->disconnectFromHost();
        });
        QTemporaryDir temp;
        const UpdateService service(
            m_bed.client, UpdateService::updateBaseUrlFor(host.base()), recordedUpdatePlatform(temp.path()));
        Progress progress;
        // The digest is passed in upper case with blanks around it, so the download succeeds only
        // if the service trims it and ignores case.
        const QString path = runTask(service.downloadMacInstaller(
            [&progress](qint64 received, qint64 total) {
                progress.received << received;
                progress.totals << total;
            },
            QStringLiteral("  ") + sha256Hex(image).toUpper() + QStringLiteral(" ")));

        QVERIFY(
            host.requests().constFirst().requestLine().startsWith("GET /velto_oxa/macos/Velto%20OXA%20Installer.dmg "));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), image);
        QCOMPARE(QFileInfo(path).fileName(), UpdateService::imageFileName);
        // Its folder: of this user's own, under the temporary folder, named by chance.
        const QFileInfo folder(QFileInfo(path).absolutePath());
        QCOMPARE(folder.absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
        QVERIFY(folder.fileName().startsWith(QStringLiteral("velto_update-")));
        // The mask picks the bits that must be off, so other bits that Qt reports for the owner or
        // the current user do not disturb the comparison.
        QCOMPARE(
            folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
        QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

        // Must come before the next check, since constLast() may not be called on an empty list.
        QVERIFY(!progress.received.isEmpty());
        QCOMPARE(progress.received.constLast(), qint64(image.size()));
        // Sorted means the count never goes back; two equal values in a row are allowed.
        QVERIFY(std::is_sorted(progress.received.cbegin(), progress.received.cend()));
        for (const qint64 total : std::as_const(progress.totals))
            QCOMPARE(total, withLength ? qint64(image.size()) : qint64(-1));
    }

    // The requests column tells a refusal before the download (0) from one after it (1). A missing
    // or malformed digest must stop the service before it contacts the host.
    void leavesNothingWhenTheDownloadFails_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("digest"); // "ok": the image's own
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("requests");
        const QString integrity = QStringLiteral("El instalador descargado no pasó la verificación de integridad "
                                                 "(SHA-256); se eliminó y no se instaló nada.");
        const QByteArray image = "the image bytes";
        QTest::newRow("digest differs") << HostileServer::reply(200, image, {}, "application/octet-stream")
                                        << sha256Hex("other bytes") << integrity << 1;
        QTest::newRow("no digest: nothing fetched")
            << HostileServer::reply(200, image, {}, "application/octet-stream") << "" << integrity << 0;
        // "abc" is not the 64 hex digits of a SHA-256, so it is refused like a missing digest,
        // without a request.
        QTest::newRow("not a digest") << HostileServer::reply(200, image, {}, "application/octet-stream") << "abc"
                                      << integrity << 0;
        QTest::newRow("error status") << HostileServer::reply(404, "no", {}, "text/plain") << "ok"
                                      << "HttpError [bad response]: El servidor respondió con el estado HTTP 404." << 1;
        // The header promises 1000 bytes and 9 follow, so the transfer must count as failed
        // although the status was 200.
        QTest::newRow("cut short") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly part") << "ok"
                                   << "HttpError [connection error]: La respuesta del servidor llegó incompleta" << 1;
    }
    void leavesNothingWhenTheDownloadFails()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, digest);
        QFETCH(QString, failure);
        QFETCH(int, requests);
        HostileServer host(HostileServer::answer(reply));
        QTemporaryDir temp;
        const UpdateService service(
            m_bed.client, UpdateService::updateBaseUrlFor(host.base()), recordedUpdatePlatform(temp.path()));
        // Maps the column to the argument: "ok" becomes the digest of the image in the rows, empty
        // text becomes no digest at all, and anything else is passed as it stands.
        const std::optional<QString> expected = digest == QLatin1String("ok")
            ? std::optional<QString>(sha256Hex("the image bytes"))
            : (digest.isEmpty() ? std::nullopt : std::optional<QString>(digest));
        // The empty progress callback is on purpose: a caller may leave it out.
        const QString got = failureOf(service.downloadMacInstaller({}, expected));
        // Compares only the beginning, because the expected text of the cut-off row is just the
        // start of the message.
        QVERIFY2(got.startsWith(failure), qPrintable(got));
        QCOMPARE(host.requests().size(), requests);
        // Holds for all rows, whether the service failed before or after it had something to
        // store.
        QCOMPARE(workFolders(temp.path()), QStringList());
    }

    void writesTheScriptBesideTheImage()
    {
        QTemporaryDir temp;
        const UpdateService service(m_bed.client, hostBase(), recordedUpdatePlatform(temp.path()));
        const QString image = placeImage(temp.path(), "img");
        // The digest goes in as upper case, while the check below looks for it in lower case: the
        // script must hold the normalised form.
        const QString script = runTask(service.createMacUpdateScript(image, sha256Hex("img").toUpper()));
        QCOMPARE(QFileInfo(script).absolutePath(), QFileInfo(image).absolutePath());
        QCOMPARE(QFileInfo(script).fileName(), UpdateService::scriptFileName);
        // Qt reports the rights of the current user in separate User bits next to the Owner bits.
        // They are masked out, leaving exactly read, write and execute for the owner and nothing
        // for anyone else.
        QCOMPARE(QFileInfo(script).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile file(script);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.contains(QStringLiteral("DMG_PATH='") + image + QLatin1Char('\'')));
        QVERIFY(text.contains(QStringLiteral("EXPECTED_SHA256='") + sha256Hex("img") + QLatin1Char('\'')));

        // An image anywhere else (a folder others can reach) gets no script.
        QFile loose(temp.filePath(QStringLiteral("loose.dmg")));
        // The file is really created, so the refusal is due to its folder and not to a missing
        // image.
        loose.open(QIODevice::WriteOnly);
        loose.close();
        QVERIFY(failureOf(service.createMacUpdateScript(loose.fileName(), sha256Hex("img")))
                    .startsWith(QStringLiteral("El instalador no está en su carpeta privada de descarga")));
    }

    // Each path is legal on a Unix file system, so the script text must carry it as plain data.
    // Some rows would break the syntax if badly quoted, others would run a command.
    void scriptParsesWhateverThePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("single quote") << "/tmp/it's/x.dmg";
        QTest::newRow("double quotes") << "/tmp/\"x\"/x.dmg";
        QTest::newRow("substitution") << "/tmp/$(touch pwned)/x.dmg";
        QTest::newRow("backticks") << "/tmp/`touch pwned`/x.dmg";
        QTest::newRow("blanks and backslash") << "/tmp/a b\\ c/x y.dmg";
        QTest::newRow("quote, then a command") << "/tmp/x'; touch pwned; echo '.dmg";
        // Guards the filling in of the template: a path that looks like a placeholder must stay as
        // it is and not be replaced by a later value.
        QTest::newRow("placeholder inside") << "/tmp/@APP_NAME@/@SHA256@.dmg";
        QTest::newRow("line break") << "/tmp/a\nb.dmg";
    }
    void scriptParsesWhateverThePath()
    {
        QFETCH(QString, path);
        QTemporaryDir temp;
        MacSandbox mac(temp.path());
        const QString text = mac.script(path, sha256Hex("x"));
        QProcess check;
        // With -n bash reads the script from standard input and checks its syntax without running
        // any of it.
        check.start(QStringLiteral("/bin/bash"), { QStringLiteral("-n") });
        check.write(text.toUtf8());
        // Bash reads until the end of its input; without closing the channel it would keep waiting
        // and the next check would time out.
        check.closeWriteChannel();
        QVERIFY(check.waitForFinished());
        QVERIFY2(check.exitCode() == 0, check.readAllStandardError().constData());

        // Run, it stops at the missing image and names the path exactly as given.
        const MacSandbox::Run run = mac.run(text, 0);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(QStringLiteral("[ERROR] No se encontró el archivo DMG: ") + path),
            qPrintable(run.errors));
        QVERIFY(!mac.injected());
        // The missing image is noticed before any logged command is called, so nothing was mounted
        // or opened.
        QCOMPARE(mac.logged(), QStringList());
    }

    // Runs the whole path on hostile folder names: check the image, end the old program, back up,
    // copy, detach, prune old backups and open the new version.
    void scriptInstallsAndKeepsThreeBackups()
    {
        QTemporaryDir temp;
        // The temporary folder itself holds every troublesome character.
        MacSandbox mac(temp.filePath(hostileName));
        mac.addFile(mac.app() + QStringLiteral("/Contents/old.txt"), "old");
        // Four older backups and the new one make five. Three are kept, so those of the 1st and
        // 2nd must go and those of the 3rd and 4th stay.
        const QStringList older = { ".OXA.backup_20240101_000001", ".OXA.backup_20240102_000001",
            ".OXA.backup_20240103_000001", ".OXA.backup_20240104_000001" };
        for (int i = 0; i < older.size(); ++i) {
            const QString dir = mac.applications() + QLatin1Char('/') + older.at(i);
            QDir().mkpath(dir);
            // Folders made in a loop would have nearly the same modification time. Index 0 gets
            // 2024-01-01, index 3 gets 2024-01-04, so sorting by time and sorting by name give the
            // same order.
            QProcess::execute(
                QStringLiteral("touch"), { QStringLiteral("-d"), QStringLiteral("2024-01-0%1").arg(i + 1), dir });
        }
        const QByteArray image = mac.image(QStringLiteral("new.txt"));
        // The ".." is kept in the path, and the output check below expects it back exactly as
        // given.
        const QString dmg = mac.applications() + QStringLiteral("/../downloads/Velto_OXA_Installer.dmg");
        mac.addFile(dmg, image);
        RunningProgram program;

        const MacSandbox::Run run = mac.run(mac.script(dmg, sha256Hex(image)), program.process.processId());
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QVERIFY(run.output.contains(QStringLiteral("[ACTUALIZACIÓN OXA macOS] Instalador DMG: ") + dmg));
        QVERIFY(run.output.contains(QStringLiteral("[ACTUALIZACIÓN OXA macOS] ¡Actualización completada con éxito!")));
        QVERIFY(QFile::exists(mac.app() + QStringLiteral("/Contents/new.txt")));
        // The old file must be gone: the new bundle replaces the previous one and is not merged
        // into it.
        QVERIFY(!QFile::exists(mac.app() + QStringLiteral("/Contents/old.txt")));
        QVERIFY(!QFile::exists(dmg));
        // The backup just made and the two newest older ones.
        const QStringList backups = mac.backups();
        QCOMPARE(backups.size(), 3);
        QVERIFY(backups.contains(older.at(2)) && backups.contains(older.at(3)));
        QVERIFY(!backups.contains(older.at(0)) && !backups.contains(older.at(1)));
        // The running program is ended by its id, the new one opened for its user.
        QVERIFY(program.process.waitForFinished(10000));
        const QStringList log = mac.logged();
        QVERIFY2(log.contains(QStringLiteral("sudo -u #1000")), qPrintable(log.join('\n')));
        QVERIFY(log.contains(QStringLiteral("open -a ") + mac.app()));
        QVERIFY(std::any_of(log.cbegin(), log.cend(), [](const QString &l) { return l.startsWith("hdiutil detach"); }));
        QVERIFY(!mac.injected());
    }

    // The digest stored in the script has to be compared again at run time, because the image can
    // change between the download and the start of the script.
    void scriptChecksTheImageAgainBeforeUsingIt()
    {
        QTemporaryDir temp;
        MacSandbox mac(temp.path());
        mac.addFile(mac.app() + QStringLiteral("/Contents/old.txt"), "old");
        const QByteArray image = mac.image(QStringLiteral("new.txt"));
        const QString dmg = temp.filePath(QStringLiteral("Velto_OXA_Installer.dmg"));
        // The text is built from the first image's digest, so the other image written to the same
        // path next can no longer match.
        const QString script = mac.script(dmg, sha256Hex(image));
        // Swapped after it was verified and the script was written.
        mac.addFile(dmg, mac.image(QStringLiteral("evil.txt")));
        RunningProgram program;

        const MacSandbox::Run run = mac.run(script, program.process.processId());
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.errors.contains(QStringLiteral("no pasó la verificación de integridad")));
        // Nothing was touched: the program runs on, its bundle and no backup.
        QCOMPARE(program.process.state(), QProcess::Running);
        QVERIFY(QFile::exists(mac.app() + QStringLiteral("/Contents/old.txt")));
        QCOMPARE(mac.backups(), QStringList());
        // An empty log shows that the swapped image was not even attached, as hdiutil would have
        // logged that.
        QCOMPARE(mac.logged(), QStringList());
    }

    // Lets the copy fail halfway, after the old bundle has been set aside, and checks that the
    // script undoes its steps.
    void scriptPutsThePreviousVersionBackWhenTheCopyFails()
    {
        QTemporaryDir temp;
        MacSandbox mac(temp.path());
        mac.addFile(mac.app() + QStringLiteral("/Contents/old.txt"), "old");
        const QByteArray image = mac.image(QStringLiteral("new.txt"));
        const QString dmg = temp.filePath(QStringLiteral("Velto_OXA_Installer.dmg"));
        mac.addFile(dmg, image);

        const MacSandbox::Run run = mac.run(mac.script(dmg, sha256Hex(image)), 0, /*rsyncFails=*/true);
        QVERIFY(run.exitCode != 0);
        QVERIFY(QFile::exists(mac.app() + QStringLiteral("/Contents/old.txt")));
        // The failing rsync left this file in its destination. Its absence shows that the
        // half-made copy was removed and the old bundle was not put back on top of it.
        QVERIFY(!QFile::exists(mac.app() + QStringLiteral("/partial")));
        // The backup has become the installed version again, so none remains under its backup
        // name.
        QCOMPARE(mac.backups(), QStringList());
        // The image is deleted only after a successful install; here it must still be there.
        QVERIFY(QFile::exists(dmg));
        const QStringList log = mac.logged();
        // The mount must be released on the failing path too, or the volume would stay attached.
        QVERIFY(std::any_of(log.cbegin(), log.cend(), [](const QString &l) { return l.startsWith("hdiutil detach"); }));
        // The previous version is opened again for its user.
        QVERIFY2(log.constLast() == QStringLiteral("open -a ") + mac.app(), qPrintable(log.join('\n')));
    }

    // An empty failure means success. A cancelled prompt is told apart by the words in the error
    // output and not by the exit code, which is 1 in all three failing rows.
    void runsTheInstallerWithThePathAsAnArgument_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("errorOutput");
        QTest::addColumn<QString>("failure");
        QTest::newRow("installed") << 0 << ""
                                   << "";
        QTest::newRow("prompt cancelled") << 1 << "0:255: execution error: User canceled. (-128)"
                                          << "El usuario canceló la autorización de actualización.";
        // Lower case and without the number, so the match must rest on the words alone and ignore
        // case.
        QTest::newRow("cancelled, other words") << 1 << "user canceled"
                                                << "El usuario canceló la autorización de actualización.";
        QTest::newRow("script failed") << 1 << "[ERROR] No se encontró OXA.app dentro del DMG."
                                       << "Error en script macOS: [ERROR] No se encontró OXA.app dentro del DMG.";
    }
    void runsTheInstallerWithThePathAsAnArgument()
    {
        QFETCH(int, exitCode);
        QFETCH(QString, errorOutput);
        QFETCH(QString, failure);
        QTemporaryDir temp;
        // The hostile name becomes part of the script's path, so the argument check below also
        // shows that the path is passed on unchanged.
        const QString root = temp.filePath(hostileName);
        QDir().mkpath(root);
        auto runner = std::make_shared<RecordingProcessRunner>();
        // The result must be set before the script is executed, since the runner answers with it
        // instead of starting osascript.
        runner->setResult(QStringLiteral("/usr/bin/osascript"), { exitCode, {}, errorOutput.toUtf8() });
        const UpdateService service(m_bed.client, hostBase(), recordedUpdatePlatform(root, runner, /*installs=*/true));
        const QString script = runTask(service.createMacUpdateScript(placeImage(root, "img"), sha256Hex("img")));

        QCOMPARE(failureOf(service.executeMacUpdateScript(script)), failure);
        QCOMPARE(runner->calls().size(), 1);
        // The path is item 1 of argv and not part of the AppleScript source. "quoted form of" then
        // quotes it for the shell, so it is protected at both levels however it is spelled.
        const RecordingProcessRunner::Call call = runner->calls().constFirst();
        QCOMPARE(call.program, QStringLiteral("/usr/bin/osascript"));
        // A fixed AppleScript; the path and the ids are items of their own.
        QCOMPARE(call.arguments,
            (QStringList { "-e", "on run argv", "-e",
                "do shell script \"/bin/bash \" & quoted form of (item 1 of argv) & \" \" & quoted form of (item 2 of "
                "argv) & \" \" & quoted form of (item 3 of argv) with administrator privileges",
                "-e", "end run", script, "4242", "501" }));
        // Whatever its end, the private folder goes.
        QCOMPARE(workFolders(root), QStringList());
    }

    // On a platform that cannot install, writing the script still works; only executing it fails,
    // with an error type of its own.
    void saysInstallingIsNotAvailableHere()
    {
        QTemporaryDir temp;
        auto runner = std::make_shared<RecordingProcessRunner>();
        const UpdateService service(
            m_bed.client, hostBase(), recordedUpdatePlatform(temp.path(), runner, /*installs=*/false));
        const QString script = runTask(service.createMacUpdateScript(placeImage(temp.path(), "img"), sha256Hex("img")));
        // Keeps the exception itself and not just its text, because the type matters here as well
        // as the message.
        const std::exception_ptr failure = failureIn(service.executeMacUpdateScript(script));
        // Rethrowing a null exception_ptr is undefined, so a call that unexpectedly succeeds has
        // to be caught here.
        QVERIFY(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const UpdateUnavailableError &e) {
            QCOMPARE(e.message(),
                QStringLiteral("La instalación automática no está disponible en este sistema (solo en macOS): el "
                               "instalador se descargó y verificó, pero no se ejecutó."));
        } catch (...) {
            QFAIL("another failure");
        }
        QVERIFY(runner->calls().isEmpty());
        // The private folder is removed even though nothing was run, so the refusal leaves no
        // image behind.
        QCOMPARE(workFolders(temp.path()), QStringList());
    }
};

#include "runner/test_registry.h"
// Must stay after the class: the moc file included next is there because a class with Q_OBJECT is
// declared in a .cpp, and it needs the full declaration.
MARVA_TEST_MAIN(TestUpdateService)
#include "test_update_service.moc"
