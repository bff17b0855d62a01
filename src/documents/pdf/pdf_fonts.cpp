/*
 * Finds the font files of the document families, registers them with Qt and answers questions
 * about them: the installed family, the file behind a style, a QFont, and how far its glyphs
 * reach. resolvedFamily() and fontFile() run the registration themselves and font() goes through
 * resolvedFamily(), so callers of these need no set-up call. One registry under one mutex holds
 * the results. glyphReach() stands apart: it measures the QFont it is given and keeps its own
 * cache under a separate mutex.
 */
#include "documents/pdf/pdf_fonts.h"

#include "core/assets.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QRawFont>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <memory>

namespace pdf::fonts {

namespace {

    // Each style has its own candidate list, so a family may end up with some styles registered
    // and others not.
    struct FamilyFiles {
        QString documentFamily;
        QString fallbackFamily; // the installed name when registration fails
        QStringList regular, bold, italic, boldItalic; // candidates, first found wins
    };

    // Keeps the order of `dirs`, which firstExisting() later takes as the order of preference.
    QStringList inDirs(const QStringList &dirs, const QString &file)
    {
        QStringList out;
        for (const QString &d : dirs)
            out << d + QLatin1Char('/') + file;
        return out;
    }

    // The initialisers are positional: regular, bold, italic, bold italic, as FamilyFiles declares
    // them. Swapping two would still compile and register the wrong face under a style.
    QList<FamilyFiles> knownFamilies()
    {
        const QStringList liberation = { QStringLiteral("/usr/share/fonts/truetype/liberation2"),
            QStringLiteral("/usr/share/fonts/truetype/liberation") };
        const QStringList noto = { QStringLiteral("/usr/share/fonts/truetype/noto") };
        auto notoFile = [&](const QString &file) {
            return QStringList { assetPath(QStringLiteral("fonts/") + file) } + inDirs(noto, file);
        };
        return {
            { familyHelvetica, QStringLiteral("Liberation Sans"),
                inDirs(liberation, QStringLiteral("LiberationSans-Regular.ttf")),
                inDirs(liberation, QStringLiteral("LiberationSans-Bold.ttf")),
                inDirs(liberation, QStringLiteral("LiberationSans-Italic.ttf")),
                inDirs(liberation, QStringLiteral("LiberationSans-BoldItalic.ttf")) },
            { familyCourier, QStringLiteral("Liberation Mono"),
                inDirs(liberation, QStringLiteral("LiberationMono-Regular.ttf")),
                inDirs(liberation, QStringLiteral("LiberationMono-Bold.ttf")),
                inDirs(liberation, QStringLiteral("LiberationMono-Italic.ttf")),
                inDirs(liberation, QStringLiteral("LiberationMono-BoldItalic.ttf")) },
            { familyNotoSans, QStringLiteral("Noto Sans"), notoFile(QStringLiteral("NotoSans-Regular.ttf")),
                notoFile(QStringLiteral("NotoSans-Bold.ttf")), notoFile(QStringLiteral("NotoSans-Italic.ttf")),
                notoFile(QStringLiteral("NotoSans-BoldItalic.ttf")) },
        };
    }

    // Filled by ensureRegistered() and only read after that; each access holds registryMutex().
    struct Registry {
        bool done = false;
        bool complete = false;
        QHash<QString, QString> family; // document family -> installed family
        QHash<QString, QString> files; // "family|b|i" -> file
    };

    Registry &registry()
    {
        static Registry r;
        return r;
    }

    QMutex &registryMutex()
    {
        static QMutex m;
        return m;
    }

    // Both flags take a place, so bold upright Helvetica is "Helvetica|b|-" and the plain one
    // "Helvetica|-|-". Storing and looking up must both build their keys here.
    QString fileKey(const QString &family, bool bold, bool italic)
    {
        return family + (bold ? QStringLiteral("|b") : QStringLiteral("|-"))
            + (italic ? QStringLiteral("|i") : QStringLiteral("|-"));
    }

    QString firstExisting(const QStringList &candidates)
    {
        for (const QString &c : candidates)
            if (QFileInfo::exists(c))
                return c;
        return {};
    }

} // namespace

bool ensureRegistered()
{
    QMutexLocker lock(&registryMutex());
    Registry &r = registry();
    if (r.done)
        return r.complete;
    // Set before the work, so registration is attempted once: a file installed later is not picked
    // up by this process, and later calls return the stored result.
    r.done = true;
    r.complete = true;
    for (const FamilyFiles &f : knownFamilies()) {
        QString installed;
        const QList<std::pair<QStringList, std::pair<bool, bool>>> faces = { { f.regular, { false, false } },
            { f.bold, { true, false } }, { f.italic, { false, true } }, { f.boldItalic, { true, true } } };
        for (const auto &[candidates, style] : faces) {
            const QString file = firstExisting(candidates);
            if (file.isEmpty())
                continue;
            const int id = QFontDatabase::addApplicationFont(file);
            if (id < 0)
                continue;
            // Recorded only after Qt accepted the file, so fontFile() does not name one that
            // failed to load.
            r.files.insert(fileKey(f.documentFamily, style.first, style.second), file);
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            // The first face that loads names the family: the regular one if it did, as it leads
            // the list.
            if (installed.isEmpty() && !families.isEmpty())
                installed = families.constFirst();
        }
        // Regular and bold are what the documents need; italics may be
        // synthesised when their file is missing.
        if (!r.files.contains(fileKey(f.documentFamily, false, false))
            || !r.files.contains(fileKey(f.documentFamily, true, false)))
            r.complete = false;
        r.family.insert(f.documentFamily, installed.isEmpty() ? f.fallbackFamily : installed);
    }
    return r.complete;
}

QString resolvedFamily(const QString &documentFamily)
{
    // Must come before the lock: ensureRegistered() takes the same non-recursive mutex and would
    // deadlock if it were already held.
    ensureRegistered();
    QMutexLocker lock(&registryMutex());
    return registry().family.value(documentFamily, documentFamily);
}

// A style without a registered file yields an empty string, with no step back to another style: a
// missing italic does not return the regular file.
QString fontFile(const QString &documentFamily, bool bold, bool italic)
{
    ensureRegistered();
    QMutexLocker lock(&registryMutex());
    return registry().files.value(fileKey(documentFamily, bold, italic));
}

QFont font(const TextStyle &style)
{
    QFont f(resolvedFamily(style.family));
    // A size of zero or below becomes 10 points, as Qt accepts only positive point sizes.
    f.setPointSizeF(style.size > 0 ? style.size : 10);
    f.setWeight(style.bold ? QFont::Bold : QFont::Normal);
    f.setItalic(style.italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

// The returned reference outlives the lock: entries are never removed, and the shared_ptr keeps
// each GlyphReach in place when the hash grows. The lock is held through the measuring, so two
// threads cannot measure the same font twice.
const GlyphReach &glyphReach(const QFont &font)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const GlyphReach>> known;
    const QString key = font.key();
    QMutexLocker lock(&mutex);
    if (const auto it = known.constFind(key); it != known.constEnd())
        return **it;
    auto reach = std::make_shared<GlyphReach>();
    const QRawFont raw = QRawFont::fromFont(font);
    // "head": yMin and yMax of all glyphs at bytes 38 and 42, in font units.
    const QByteArray head = raw.isValid() ? raw.fontTable("head") : QByteArray();
    const double unitsPerEm = raw.isValid() ? raw.unitsPerEm() : 0;
    // 44 bytes cover both 16-bit values, the last one at 42 and 43. A font without a usable table
    // keeps zeros and no drawn characters, and that result is cached as well.
    if (head.size() >= 44 && unitsPerEm > 0) {
        // Font files store big-endian numbers with y pointing up, so yMin is usually negative and
        // its sign is turned: -400 at 2000 units per em gives a depth of 0.2.
        reach->below = -qFromBigEndian<qint16>(head.constData() + 38) / unitsPerEm;
        reach->above = qFromBigEndian<qint16>(head.constData() + 42) / unitsPerEm;
        const double em = raw.pixelSize() > 0 ? raw.pixelSize() : 1;
        // Boxes and advances come in pixels, so dividing by the pixel size gives ems. At 10
        // pixels, an advance of 5 and a right edge at 6 give 0.1. A glyph that stays inside its
        // advance leaves the initial 0, since max never goes below it.
        auto measure = [&](char16_t c, size_t entry) {
            if (!raw.supportsCharacter(QChar(c)))
                return false;
            const QList<quint32> glyphs = raw.glyphIndexesForString(QString(QChar(c)));
            const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
            for (qsizetype i = 0; i < glyphs.size() && i < advances.size(); ++i) {
                const QRectF box = raw.boundingRect(glyphs[i]);
                reach->left[entry] = std::max(reach->left[entry], float(-box.left() / em));
                reach->right[entry] = std::max(reach->right[entry], float((box.right() - advances[i].x()) / em));
            }
            return true;
        };
        for (char16_t c = 0x20; c < 0x100; ++c)
            reach->drawn[size_t(c)] = measure(c, size_t(c));
        // The result is dropped because `drawn` has no bits for these characters; a supported
        // ligature can only widen the entry of "f".
        for (char16_t c = 0xFB00; c <= 0xFB06; ++c)
            measure(c, size_t('f'));
    }
    known.insert(key, reach);
    return *reach;
}

} // namespace pdf::fonts
