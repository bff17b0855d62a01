// One long service: the self-update from the manifest to the installer
// (versions, download with its checksum, the install script and its
// process), each step feeding the next.
#include "services/update_service.h"

#include "core/api_client.h"
#include "core/reply_reading.h"
#include "data/json_cast.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QtConcurrent>

#include <QCoro/QCoroFuture>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

// The build's version text and download host (CMake: MARVA_APP_VERSION, MARVA_UPDATE_HOST).
#ifndef MARVA_APP_VERSION
#define MARVA_APP_VERSION ""
#endif
#ifndef MARVA_UPDATE_HOST
#define MARVA_UPDATE_HOST ""
#endif

using namespace std::chrono_literals;

namespace {

const QString preparationFallback = QStringLiteral("No se pudo preparar la base de datos del tenant.");
// workFolderOf recognises a download folder by this same prefix, so creation and lookup must share
// it.
const QString workFolderPrefix = QStringLiteral("velto_update-");
// A disk image is large, but not without end.
constexpr qint64 maxImageBytes = qint64(4) * 1024 * 1024 * 1024;

QString integrityFailure()
{
    return QStringLiteral("El instalador descargado no pasó la verificación de integridad (SHA-256); se eliminó y no "
                          "se instaló nada.");
}

// ---- manifest ----------------------------------------------------------

QString requiredText(const Json &json, std::string_view key)
{
    const Json *value = findValue(json, key);
    // The key is printed through its data() pointer, which needs a terminating zero: pass string
    // literals, not slices of a longer text.
    if (!value || !value->is_string())
        throw DataError(QStringLiteral("El manifiesto de actualización no trae \"") + QLatin1String(key.data())
            + QStringLiteral("\" como texto."));
    return toQString(value->get<std::string>());
}

// A missing key and an explicit null both mean "no value", but a number or an object is refused
// instead of being quietly dropped.
std::optional<QString> optionalText(const Json &json, std::string_view key)
{
    const Json *value = findValue(json, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        throw DataError(QStringLiteral("El manifiesto de actualización trae \"") + QLatin1String(key.data())
            + QStringLiteral("\" de un tipo que no es texto."));
    return toQString(value->get<std::string>());
}

// ---- addresses ---------------------------------------------------------

// Only https reaches a download host; plain http only on this computer
// itself, whose traffic never leaves it (a local update host).
QUrl checkedUpdateUrl(const QString &text)
{
    // Strict mode refuses a malformed address that the tolerant mode would repair, and callers go
    // on to send the text as given, not a repaired form.
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid() || url.host().isEmpty())
        throw UpdateError(QStringLiteral("No hay un servidor de actualizaciones configurado."));
    const QString scheme = url.scheme().toLower();
    const QString host = url.host().toLower();
    const bool loopback = host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
    if (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && loopback))
        return url;
    throw UpdateError(QStringLiteral("El servidor de actualizaciones debe usar https: ") + text);
}

std::shared_ptr<ApiClient> downloadClient(const std::optional<QSslConfiguration> &trust)
{
    ClientSettings settings = ClientSettings::configured();
    // Requests on this client carry the full address in their path, so no base may stand before
    // it.
    settings.baseUrl.clear();
    // No shipped root here: the download host is trusted through the system's roots only.
    auto client = std::make_shared<ApiClient>(settings, false);
    if (trust)
        client->setSslConfiguration(*trust);
    return client;
}

// ---- files -------------------------------------------------------------

bool isPrivateFolder(const QString &path)
{
    const QFileInfo info(path);
    // isDir() follows links, so a link to a private folder would pass without the separate
    // isSymLink() test.
    if (!info.exists() || info.isSymLink() || !info.isDir())
        return false;
#ifdef Q_OS_UNIX
    // The mode bits alone do not tell whose folder it is; one that belongs to another user is
    // refused even at 0700.
    if (info.ownerId() != uint(::geteuid()))
        return false;
#endif
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    // One group or other bit is enough to refuse: 0700 passes, 0750 does not.
    return (info.permissions() & others) == 0;
}

// The private folder an image and its script were written in; none for any
// other path.
std::optional<QString> workFolderOf(const QString &filePath)
{
    // Only the folder is examined; the file need not exist. A file in "velto_update-Ab12Cd" yields
    // that folder, the same file one level deeper yields none.
    const QFileInfo file(filePath);
    const QString folder = file.absolutePath();
    if (!QFileInfo(folder).fileName().startsWith(workFolderPrefix) || !isPrivateFolder(folder))
        return std::nullopt;
    return folder;
}

void removeWorkFolderOf(const QString &filePath)
{
    // The delete is recursive, so it goes through the prefix and ownership tests first. A path in
    // an ordinary folder gives no value and nothing is removed.
    if (const auto folder = workFolderOf(filePath))
        QDir(*folder).removeRecursively();
}

QCoro::Task<std::optional<QString>> sha256Of(QString path)
{
    // Reading and hashing a large image runs on a pool thread, so the caller's event loop keeps
    // turning. The lambda holds its own copy of the path. A file that cannot be opened or read
    // gives no value instead of an exception.
    QFuture<std::optional<QString>> digest = QtConcurrent::run([path]() -> std::optional<QString> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!hash.addData(&file))
            return std::nullopt;
        return QString::fromLatin1(hash.result().toHex());
    });
    co_return co_await digest;
}

// 64 hexadecimal digits, in lower case; none for anything else.
std::optional<QString> normalizedDigest(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // Trimmed and lowered first, so a digest written in capitals or with a trailing newline still
    // equals the lower-case text that toHex() produces in sha256Of.
    const QString digest = text->trimmed().toLower();
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    if (!hex.match(digest).hasMatch())
        return std::nullopt;
    return digest;
}

// Writes each piece of the image as it arrives and reports the progress.
class ImageSink : public ReplySink {
public:
    ImageSink(const QString &path, UpdateService::Progress onProgress)
        : m_file(path)
        , m_onProgress(std::move(onProgress))
    {
    }

    bool open()
    {
        // NewOnly fails when something already stands at the path, so an existing file is not
        // overwritten.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return false;
        m_file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return true;
    }

    void begin(const HeaderList &headers) override
    {
        // Progress starts from zero with the reply's headers, and a total of -1 tells the listener
        // that the size is unknown.
        m_received = 0;
        m_total = -1;
        QByteArray length;
        QByteArray encoding;
        for (const auto &[name, value] : headers) {
            if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                length = value.trimmed();
            else if (name.compare("content-encoding", Qt::CaseInsensitive) == 0)
                encoding = value.trimmed().toLower();
        }
        // The length of a compressed body says nothing of what it unpacks to.
        const bool compressed = encoding == "gzip" || encoding == "deflate" || encoding == "compress";
        bool ok = false;
        // Without a length header the text is empty, the conversion fails and the total stays -1;
        // a negative or unreadable length ends the same way.
        const qint64 total = length.toLongLong(&ok);
        if (ok && total >= 0 && !compressed)
            m_total = total;
    }

    bool write(const QByteArray &piece) override
    {
        // A short write, as on a full disk, counts as a failure. The reason is kept because
        // downloadImage reports it in place of the request's own error.
        if (m_file.write(piece) != piece.size()) {
            m_failure = m_file.errorString();
            return false;
        }
        m_received += piece.size();
        // The piece is counted before the report, so the listener sees what has been written so
        // far. An empty callback is allowed.
        if (m_onProgress)
            m_onProgress(m_received, m_total);
        return true;
    }

    // Closes the file; false when its last bytes could not be written.
    bool finish()
    {
        // close() ignores a failed flush, so the flush is done first and its error text read
        // before closing. The last buffered bytes may meet a full disk only here.
        const bool flushed = m_file.flush();
        if (!flushed)
            m_failure = m_file.errorString();
        m_file.close();
        return flushed;
    }

    const QString &failure() const { return m_failure; }

private:
    QFile m_file;
    UpdateService::Progress m_onProgress;
    qint64 m_received = 0;
    qint64 m_total = -1;
    QString m_failure;
};

// ---- the operations ----------------------------------------------------

QCoro::Task<VersionInfo> fetchManifest(std::shared_ptr<ApiClient> plain, QString url)
{
    // Called for its exception alone; the checked QUrl is not needed. The parameters are taken by
    // value because checkForUpdates passes a temporary address, which is gone once this coroutine
    // suspends.
    checkedUpdateUrl(url);
    ApiRequest request;
    request.method = "GET";
    request.path = url;
    request.setHeader("Accept", "application/json");
    request.sendTimeout = 10s;
    request.receiveTimeout = 10s;
    // One MiB is ample for a manifest and bounds what a misconfigured host can make the program
    // read.
    request.maxReplyBytes = 1024 * 1024;
    const ApiResponse response = co_await plain->send(std::move(request));
    // A successful reply can still be an HTML page or a JSON list; both stop here, before fromJson
    // looks for fields.
    if (!isJsonContentType(response.header("content-type").value_or(QByteArray())) || !response.body.is_object())
        throw UpdateError(QStringLiteral("El servidor de actualizaciones no envió un manifiesto JSON."));
    co_return VersionInfo::fromJson(response.body);
}

// Stands in for the backend's own result when its success carries no JSON object, so callers still
// find the keys they read.
Json readyResult()
{
    return Json { { "message", "La base de datos del tenant fue preparada para la actualizacion." },
        { "applied_count", 0 }, { "already_up_to_date", true } };
}

// The same keys as readyResult, plus the mark that tells a skipped failure from a real success.
Json skippedResult()
{
    return Json { { "message",
                      "Se omitio una verificacion de migracion no critica y la actualizacion continuara "
                      "normalmente." },
        { "applied_count", 0 }, { "already_up_to_date", true }, { "skipped_non_critical", true } };
}

// Turns the outcomes of the preparation into two: a JSON object when the update may go on, or an
// UpdateError with a text for the user. Failures that isSkippablePreparationMessage accepts count
// as the first kind, except a 403.
QCoro::Task<Json> prepareTenant(std::shared_ptr<ApiClient> backend)
{
    ApiRequest request;
    request.method = "POST";
    request.path = UpdateService::preparationPath;
    // The backend applies its changes once: like every write, the request
    // is never sent again by the network layer.
    request.sendTimeout = 120s;
    request.receiveTimeout = 600s;
    // Equals the send and receive limits together, 120 + 600 seconds.
    request.overallTimeout = 720s;
    std::exception_ptr failure;
    try {
        const ApiResponse response = co_await backend->send(std::move(request));
        if (response.body.is_object())
            co_return normalizeJson(response.body);
        co_return readyResult();
    } catch (...) {
        // Kept because it is needed twice: rethrown below to reach the HttpError's reply, then
        // printed as text when no branch there settled the matter.
        failure = std::current_exception();
    }

    try {
        std::rethrow_exception(failure);
    } catch (const HttpError &error) {
        // An HttpError without a reply leaves the status empty, and both status branches below are
        // then passed over.
        const std::optional<int> status
            = error.response() ? std::optional<int>(error.response()->status) : std::nullopt;
        // A success in some other form than JSON (a plain text) is still the
        // backend's "done"; a body declared JSON that does not read is a failure.
        if (status && *status >= 200 && *status <= 299) {
            QByteArray type;
            for (const auto &[name, value] : error.response()->headers) {
                if (name.compare("content-type", Qt::CaseInsensitive) == 0)
                    type = value;
            }
            if (!isJsonContentType(type))
                co_return readyResult();
        }
        // What this handler throws leaves the whole try statement; the catch-all beside it does
        // not see it, so the UpdateError keeps its text. That catch-all only swallows failures of
        // other types, which go on to the printed form.
        if (status && (*status < 200 || *status > 299)) {
            // The fallback stays when the reply has no "message", when it is not a string, or when
            // it is blank.
            QString message = preparationFallback;
            if (const Json *text = findValue(error.response()->body, "message"); text && text->is_string()) {
                const QString trimmed = toQString(text->get<std::string>()).trimmed();
                if (!trimmed.isEmpty())
                    message = trimmed;
            }
            // Refused access is told even when the text looks harmless.
            if (*status == 403)
                throw UpdateError(message + QStringLiteral(" No tienes acceso para completar esta accion."));
            if (isSkippablePreparationMessage(message))
                co_return skippedResult();
            throw UpdateError(message);
        }
    } catch (...) {
    }
    // Reached by failures without a status, by those that are no HttpError, and by a 2xx reply
    // declared as JSON that could not be read.
    const QString text = printedText(failure);
    if (isSkippablePreparationMessage(text))
        co_return skippedResult();
    throw UpdateError(QStringLiteral("No se pudo preparar la base de datos del tenant: ") + text);
}

// Returns the path of an image whose digest matched, or throws. The address and the digest are
// checked before anything is created on disk, and once the work folder exists each failure below
// removes it with its contents. The path is what createMacUpdateScript expects next.
QCoro::Task<QString> downloadImage(std::shared_ptr<ApiClient> plain, QString url, QString temporaryFolder,
    UpdateService::Progress onProgress, std::optional<QString> sha256)
{
    checkedUpdateUrl(url);
    // Without a digest nothing downloaded could be trusted: nothing is fetched.
    const std::optional<QString> expected = normalizedDigest(sha256);
    if (!expected)
        throw UpdateError(integrityFailure());

    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(temporaryFolder))
        throw UpdateError(QStringLiteral("No se pudo crear la carpeta de descarga en ") + temporaryFolder);
    // A folder of this user's own (0700) with a name nobody can guess.
    QTemporaryDir folder(QDir(temporaryFolder).filePath(workFolderPrefix + QStringLiteral("XXXXXX")));
    if (!folder.isValid())
        throw UpdateError(QStringLiteral("No se pudo crear la carpeta de descarga: ") + folder.errorString());
    // The folder must outlive this object: the script is written beside the image and run later.
    // From here on discard() cleans up after a failure, and runScript after the installation.
    folder.setAutoRemove(false);
    const QString folderPath = folder.path();
    const QString imagePath = QDir(folderPath).filePath(UpdateService::imageFileName);
    const auto discard = [folderPath] { QDir(folderPath).removeRecursively(); };

    // Shared with the request, because this function still needs it after the send, to close the
    // file and read its error.
    auto sink = std::make_shared<ImageSink>(imagePath, std::move(onProgress));
    if (!sink->open()) {
        discard();
        throw UpdateError(QStringLiteral("No se pudo crear el archivo de descarga ") + imagePath);
    }
    ApiRequest request;
    request.method = "GET";
    request.path = url;
    request.sink = sink;
    request.sendTimeout = 300s;
    request.receiveTimeout = 600s;
    request.overallTimeout = 3600s;
    request.maxReplyBytes = maxImageBytes;
    std::exception_ptr failure;
    try {
        co_await plain->send(std::move(request));
    } catch (...) {
        // Held back so that the file is closed first and the folder then removed, whichever way
        // the request ended.
        failure = std::current_exception();
    }
    const bool written = sink->finish();
    if (failure || !written) {
        discard();
        // The disk's own message goes before the request's error, which may be no more than the
        // consequence of the refused write.
        if (!sink->failure().isEmpty())
            throw UpdateError(QStringLiteral("No se pudo guardar el instalador descargado: ") + sink->failure());
        std::rethrow_exception(failure);
    }

    // Hashed from the closed file and not from the arriving pieces, so damage done while storing
    // shows as well.
    const std::optional<QString> actual = co_await sha256Of(imagePath);
    // A file that cannot be read back is treated like a wrong digest.
    if (!actual || *actual != *expected) {
        discard();
        throw UpdateError(integrityFailure());
    }
    co_return imagePath;
}

// Writes the script into the image's own folder, so one removal later takes both. It accepts only
// an image in a private download folder, which is what downloadImage returns.
QCoro::Task<QString> writeScript(QString dmgPath, QString sha256)
{
    const std::optional<QString> folder = workFolderOf(dmgPath);
    const QFileInfo image(dmgPath);
    if (!folder || image.isSymLink() || !image.isFile())
        throw UpdateError(QStringLiteral("El instalador no está en su carpeta privada de descarga: ") + dmgPath);
    // The digest is normalised again because the script compares it as plain text with a
    // lower-case result; capitals would make a good image fail there.
    const std::optional<QString> digest = normalizedDigest(sha256);
    if (!digest)
        throw UpdateError(integrityFailure());

    InstallerScriptValues values;
    // The path is made absolute since the script does not run in this program's working folder.
    // The fields not set here keep the values the struct starts with.
    values.dmgPath = image.absoluteFilePath();
    values.sha256 = *digest;
    const QString scriptPath = QDir(*folder).filePath(UpdateService::scriptFileName);
    // A script from an earlier call would make NewOnly fail. If a link stands there, the link
    // itself is removed and not its target.
    QFile::remove(scriptPath);
    QFile script(scriptPath);
    if (!script.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw UpdateError(QStringLiteral("No se pudo escribir el script de instalación: ") + script.errorString());
    // Readable and runnable by this user alone.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray text = installerScriptText(values).toUtf8();
    // write() may only fill the buffer, so the flush belongs to the test; a truncated script must
    // not be run.
    if (script.write(text) != text.size() || !script.flush())
        throw UpdateError(QStringLiteral("No se pudo escribir el script de instalación: ") + script.errorString());
    script.close();
    co_return scriptPath;
}

// The platform is a copy, so the process runner stays alive through the wait even when the service
// is destroyed meanwhile.
QCoro::Task<void> runScript(UpdatePlatform platform, QString scriptPath)
{
    if (!platform.installSupported) {
        // Nothing will use the image here: it goes with its folder.
        removeWorkFolderOf(scriptPath);
        throw UpdateUnavailableError();
    }
    // Checked before anything runs with administrator rights. A path refused here is not deleted
    // either, since it was not recognised as a download folder.
    if (!workFolderOf(scriptPath) || QFileInfo(scriptPath).isSymLink())
        throw UpdateError(QStringLiteral("El script de instalación no está en su carpeta privada: ") + scriptPath);
    if (!platform.runner)
        throw UpdateUnavailableError();

    std::exception_ptr failure;
    ProcessResult result;
    try {
        result = co_await platform.runner->run(QStringLiteral("/usr/bin/osascript"),
            UpdateService::installerArguments(scriptPath, platform.processId, platform.userId));
    } catch (...) {
        // Held until the work folder is gone; throwing at once would leave the image and the
        // script on disk.
        failure = std::current_exception();
    }
    // The script deleted the image after a good copy; what is left goes either way.
    removeWorkFolderOf(scriptPath);
    if (failure)
        std::rethrow_exception(failure);
    if (result.exitCode == 0)
        co_return;
    const QString errorOutput = QString::fromUtf8(result.errorOutput);
    // The wording can be translated by the system, so the error number is looked for beside the
    // text. This test stands before the general error, and as the cancellation is itself an
    // UpdateError, callers that tell them apart must catch it first.
    if (errorOutput.contains(QLatin1String("User canceled")) || errorOutput.contains(QLatin1String("-128"))
        || errorOutput.contains(QLatin1String("user canceled")))
        throw MacUpdateCanceledException();
    throw UpdateError(QStringLiteral("Error en script macOS: ") + errorOutput);
}

// One flag for the whole process, returned by reference so that the ticket can set and clear it.
// It is a plain bool without a lock, so tickets are to be taken and dropped on one thread.
bool &installFlag()
{
    static bool running = false;
    return running;
}

} // namespace

// ---- versions ----------------------------------------------------------

QList<qint64> update_version::parts(const QString &version)
{
    // "1.4.2+15" becomes 1, 4, 2, 15, so the build number counts as a fourth part. A piece that is
    // no number counts as 0: "1.x.3" gives 1, 0, 3, and an empty text gives a single 0.
    QString text = version.trimmed();
    text.replace(QLatin1Char('+'), QLatin1Char('.'));
    QList<qint64> parts;
    for (const QString &piece : text.split(QLatin1Char('.'))) {
        bool ok = false;
        const qint64 number = piece.toLongLong(&ok);
        parts.append(ok ? number : 0);
    }
    return parts;
}

int update_version::compare(const QString &a, const QString &b)
{
    const QList<qint64> left = parts(a);
    const QList<qint64> right = parts(b);
    const qsizetype length = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < length; ++i) {
        const qint64 l = i < left.size() ? left.at(i) : 0;
        const qint64 r = i < right.size() ? right.at(i) : 0;
        // The first difference decides, as numbers and not as text: for "1.10.0" and "1.9.9" the
        // second part compares 10 with 9, and the result is 1.
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

QString update_version::fromBuildText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+\\.\\d+\\.\\d+)(?:[+.](\\d+))?$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return builtIn;
    if (match.captured(2).isEmpty())
        return match.captured(1);
    return match.captured(1) + QLatin1Char('.') + match.captured(2);
}

VersionInfo VersionInfo::fromJson(const Json &json)
{
    if (!json.is_object())
        throw DataError(QStringLiteral("El manifiesto de actualización no es un objeto JSON."));
    VersionInfo info;
    info.version = requiredText(json, "version");
    info.releaseDate = requiredText(json, "releaseDate");
    // Only its presence as text is demanded; the value is not kept, and the image is fetched from
    // diskImageUrl() instead.
    requiredText(json, "downloadUrl");
    info.changelog = optionalText(json, "changelog").value_or(QString());
    // A manifest without a digest still reads, so its version can be shown; downloadImage then
    // refuses to fetch when it is handed none.
    info.sha256 = optionalText(json, "sha256");
    return info;
}

int VersionInfo::compareVersion(const QString &other) const
{
    // Negative when this version is older than the other, zero when equal, positive when newer.
    return update_version::compare(version, other);
}

MacUpdateCanceledException::MacUpdateCanceledException()
    : UpdateError(QStringLiteral("El usuario canceló la autorización de actualización."))
{
}

bool isSkippablePreparationMessage(const QString &message)
{
    // Lowered once so that the case of the database's message does not matter; the texts compared
    // below must therefore be in lower case.
    const QString text = message.toLower();
    return text.contains(QLatin1String("table 'cache' already exists"))
        || text.contains(QLatin1String("table `cache` already exists"))
        || (text.contains(QLatin1String("create table")) && text.contains(QLatin1String("cache")))
        || text.contains(QLatin1String("0001_01_01_000001_create_cache_table"));
}

// ---- the service -------------------------------------------------------

UpdatePlatform UpdatePlatform::system()
{
    UpdatePlatform platform;
    platform.runner = std::make_shared<SystemProcessRunner>();
    platform.temporaryFolder = QDir::tempPath();
#ifdef Q_OS_MACOS
    // Set only in a macOS build; where it is false, runScript deletes the download and refuses to
    // install.
    platform.installSupported = true;
#endif
    // Becomes the script's first argument, the process it ends before replacing the bundle.
    platform.processId = QCoreApplication::applicationPid();
#ifdef Q_OS_UNIX
    // The real user, so that the script, running as administrator, can reopen the program for the
    // person who started it.
    platform.userId = qint64(::getuid());
#endif
    return platform;
}

// Members are initialised in the order the class declares them, whatever the order written here.
// m_plain reads platform.downloadTrust, so it has to be declared before m_platform, which moves
// the platform away.
UpdateService::UpdateService(std::shared_ptr<ApiClient> backend, QString updateBaseUrl, UpdatePlatform platform)
    : m_backend(std::move(backend))
    , m_plain(downloadClient(platform.downloadTrust))
    , m_baseUrl(std::move(updateBaseUrl))
    , m_platform(std::move(platform))
{
    // Trailing slashes go so that the appended "/version.json" does not follow a second slash and
    // the suffix test below can match.
    while (m_baseUrl.endsWith(QLatin1Char('/')))
        m_baseUrl.chop(1);
    m_host = m_baseUrl;
    const QString suffix = QStringLiteral("/velto_oxa/windows");
    // Cutting the known suffix keeps a path before it: a base ending in
    // "/updates/velto_oxa/windows" leaves "/updates" on the host. A base of another form loses its
    // whole path, query and fragment.
    if (m_host.endsWith(suffix))
        m_host.chop(suffix.size());
    else
        m_host = QUrl(m_baseUrl).adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

QString UpdateService::downloadHost()
{
    // The environment goes before the host built in, so a running program can be pointed elsewhere
    // without a new build; a blank variable counts as unset.
    QString host = qEnvironmentVariable("MARVA_UPDATE_URL").trimmed();
    if (host.isEmpty())
        host = QStringLiteral(MARVA_UPDATE_HOST).trimmed();
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host;
}

QString UpdateService::updateBaseUrlFor(const QString &downloadHost)
{
    // The constructor strips this same suffix to find the host again, so the two texts must change
    // together.
    return downloadHost + QStringLiteral("/velto_oxa/windows");
}

QString UpdateService::hostNameOf(const QString &updateBaseUrl)
{
    const QUrl url(updateBaseUrl);
    if (url.host().isEmpty())
        return QString();
    // port() is -1 when the address names none, so a default port is not shown.
    return url.port() > 0 ? url.host() + QLatin1Char(':') + QString::number(url.port()) : url.host();
}

QString UpdateService::manifestUrl() const
{
    return m_baseUrl + QStringLiteral("/version.json");
}

QString UpdateService::diskImageUrl() const
{
    // Built from the host and not from the base, whose path is the Windows one. The spaces are
    // already written as %20 because checkedUpdateUrl parses strictly and would refuse them.
    return m_host + QStringLiteral("/velto_oxa/macos/Velto%20OXA%20Installer.dmg");
}

QString UpdateService::getCurrentVersion()
{
    return update_version::fromBuildText(QStringLiteral(MARVA_APP_VERSION));
}

QCoro::Task<VersionInfo> UpdateService::checkForUpdates() const
{
    // Hands copies to a free coroutine, so the request can finish even when this service is
    // destroyed before the reply; the other operations do the same.
    return fetchManifest(m_plain, manifestUrl());
}

QCoro::Task<Json> UpdateService::prepareTenantForUpdate() const
{
    return prepareTenant(m_backend);
}

QCoro::Task<QString> UpdateService::downloadMacInstaller(Progress onProgress, std::optional<QString> sha256) const
{
    return downloadImage(m_plain, diskImageUrl(), m_platform.temporaryFolder, std::move(onProgress), std::move(sha256));
}

QCoro::Task<QString> UpdateService::createMacUpdateScript(QString dmgPath, QString sha256) const
{
    // Needs the path that downloadMacInstaller returned and the digest it was checked against,
    // which the script compares once more.
    return writeScript(std::move(dmgPath), std::move(sha256));
}

QCoro::Task<void> UpdateService::executeMacUpdateScript(QString scriptPath) const
{
    // Once the installer has run, the image and the script are gone whatever the outcome, so
    // another try begins again with the download.
    return runScript(m_platform, std::move(scriptPath));
}

// The order is fixed on both sides: item 1 is the script, item 2 the process id and item 3 the
// user id, which the script reads as $1 and $2.
QStringList UpdateService::installerArguments(const QString &scriptPath, qint64 processId, qint64 userId)
{
    // A fixed script: the path and the ids arrive as its own arguments and
    // reach the shell through AppleScript's own quoting.
    return { QStringLiteral("-e"), QStringLiteral("on run argv"), QStringLiteral("-e"),
        QStringLiteral("do shell script \"/bin/bash \" & quoted form of (item 1 of argv) & \" \" & quoted form of "
                       "(item 2 of argv) & \" \" & quoted form of (item 3 of argv) with administrator privileges"),
        QStringLiteral("-e"), QStringLiteral("end run"), scriptPath, QString::number(processId),
        QString::number(userId) };
}

bool UpdateService::installRunning()
{
    return installFlag();
}

std::shared_ptr<UpdateService::InstallTicket> UpdateService::InstallTicket::take()
{
    // A null result means an installation is already under way, and the caller must not start
    // another.
    if (installFlag())
        return nullptr;
    installFlag() = true;
    // Copies share one ticket, so the flag stays set until the last of them is gone.
    return std::shared_ptr<InstallTicket>(new InstallTicket());
}

UpdateService::InstallTicket::~InstallTicket()
{
    // Runs also when an exception unwinds the holder, so a failed installation does not block the
    // next one.
    installFlag() = false;
}
