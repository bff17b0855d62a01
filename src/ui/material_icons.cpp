/*
 * Turns icon names into pictures by drawing glyphs of an icon font. A name is looked up in a table
 * of code points and drawn straight from the font file; failing that, it is drawn as text in the
 * installed family, and failing that, a few names get a picture of the platform style. Fixed icons
 * are painted once in a given colour, while themed ones carry an engine that asks for its colour
 * at each paint and redraws through the same path when it has changed. The loaded faces and the
 * family name are shared by the whole process and settled on first use, so the application object
 * has to exist before then.
 */
#include "ui/material_icons.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QRawFont>
#include <QStyle>

#include <algorithm>
#include <functional>

namespace {

// Code points of the font's own name table, for the names used here.
const QHash<QString, char16_t> &codePoints()
{
    // Built on the first call and shared afterwards. Values must fit in 16 bits, since each
    // becomes a single QChar. Two names may share a code point, as notifications_off and
    // notifications_off_outlined do, so a glyph cannot be mapped back to one name.
    static const QHash<QString, char16_t> table = {
        { QStringLiteral("account_balance"), 0xe84f },
        { QStringLiteral("account_balance_wallet"), 0xe850 },
        { QStringLiteral("account_tree"), 0xe97a },
        { QStringLiteral("add"), 0xe145 },
        { QStringLiteral("add_business"), 0xe729 },
        { QStringLiteral("add_shopping_cart"), 0xe854 },
        { QStringLiteral("admin_panel_settings"), 0xef3d },
        { QStringLiteral("apartment"), 0xea40 },
        { QStringLiteral("app_registration"), 0xef40 },
        { QStringLiteral("arrow_back"), 0xe5c4 },
        { QStringLiteral("assessment"), 0xe85c },
        { QStringLiteral("assignment"), 0xe85d },
        { QStringLiteral("assignment_return"), 0xe860 },
        { QStringLiteral("attach_money"), 0xe227 },
        { QStringLiteral("auto_graph"), 0xe4fb },
        { QStringLiteral("badge"), 0xea67 },
        { QStringLiteral("balance"), 0xeaf6 },
        { QStringLiteral("beach_access"), 0xeb3e },
        { QStringLiteral("bolt"), 0xea0b },
        { QStringLiteral("broken_image"), 0xe3ad },
        { QStringLiteral("business"), 0xe0af },
        { QStringLiteral("business_center"), 0xeb3f },
        { QStringLiteral("campaign"), 0xef49 },
        { QStringLiteral("cancel"), 0xe5c9 },
        { QStringLiteral("card_giftcard"), 0xe8f6 },
        { QStringLiteral("category"), 0xe574 },
        { QStringLiteral("check"), 0xe5ca },
        { QStringLiteral("chevron_left"), 0xe5cb },
        { QStringLiteral("chevron_right"), 0xe5cc },
        { QStringLiteral("cleaning_services"), 0xf0ff },
        { QStringLiteral("close"), 0xe5cd },
        { QStringLiteral("confirmation_num"), 0xe638 },
        { QStringLiteral("dark_mode"), 0xe51c },
        { QStringLiteral("dashboard"), 0xe871 },
        { QStringLiteral("dashboard_customize"), 0xe99b },
        { QStringLiteral("date_range"), 0xe916 },
        { QStringLiteral("delete"), 0xe872 },
        { QStringLiteral("description"), 0xe873 },
        { QStringLiteral("edit"), 0xe3c9 },
        { QStringLiteral("email"), 0xe0be },
        { QStringLiteral("emoji_events"), 0xea23 },
        { QStringLiteral("expand_less"), 0xe5ce },
        { QStringLiteral("expand_more"), 0xe5cf },
        { QStringLiteral("fastfood"), 0xe57a },
        { QStringLiteral("file_download"), 0xe2c4 },
        { QStringLiteral("filter_list"), 0xe152 },
        { QStringLiteral("first_page"), 0xe5dc },
        { QStringLiteral("flash_on"), 0xe3e7 },
        { QStringLiteral("folder"), 0xe2c7 },
        { QStringLiteral("groups"), 0xf233 },
        { QStringLiteral("history"), 0xe889 },
        { QStringLiteral("image"), 0xe3f4 },
        { QStringLiteral("inventory"), 0xe179 },
        { QStringLiteral("inventory_2"), 0xe1a1 },
        { QStringLiteral("label"), 0xe892 },
        { QStringLiteral("last_page"), 0xe5dd },
        { QStringLiteral("light_mode"), 0xe518 },
        { QStringLiteral("local_grocery_store"), 0xe547 },
        { QStringLiteral("local_offer"), 0xe54e },
        { QStringLiteral("local_shipping"), 0xe558 },
        { QStringLiteral("logout"), 0xe9ba },
        { QStringLiteral("menu"), 0xe5d2 },
        { QStringLiteral("more_vert"), 0xe5d4 },
        { QStringLiteral("note"), 0xe06f },
        { QStringLiteral("notifications"), 0xe7f4 },
        { QStringLiteral("notifications_none"), 0xe7f5 },
        { QStringLiteral("notifications_off"), 0xe7f6 },
        { QStringLiteral("notifications_off_outlined"), 0xe7f6 },
        { QStringLiteral("open_in_new"), 0xe89e },
        { QStringLiteral("palette"), 0xe40a },
        { QStringLiteral("payments"), 0xef63 },
        { QStringLiteral("people"), 0xe7fb },
        { QStringLiteral("percent"), 0xeb58 },
        { QStringLiteral("person"), 0xe7fd },
        { QStringLiteral("person_add"), 0xe7fe },
        { QStringLiteral("photo"), 0xe410 },
        { QStringLiteral("photo_camera"), 0xe412 },
        { QStringLiteral("photo_library"), 0xe413 },
        { QStringLiteral("picture_as_pdf"), 0xe415 },
        { QStringLiteral("point_of_sale"), 0xf17e },
        { QStringLiteral("print"), 0xe8ad },
        { QStringLiteral("priority_high"), 0xe645 },
        { QStringLiteral("public"), 0xe80b },
        { QStringLiteral("public_off"), 0xf1ca },
        { QStringLiteral("receipt"), 0xe8b0 },
        { QStringLiteral("receipt_long"), 0xef6e },
        { QStringLiteral("refresh"), 0xe5d5 },
        { QStringLiteral("remove"), 0xe15b },
        { QStringLiteral("remove_circle"), 0xe15c },
        { QStringLiteral("repeat"), 0xe040 },
        { QStringLiteral("request_quote"), 0xf1b6 },
        { QStringLiteral("restaurant"), 0xe56c },
        { QStringLiteral("restaurant_menu"), 0xe561 },
        { QStringLiteral("save"), 0xe161 },
        { QStringLiteral("schedule"), 0xe8b5 },
        { QStringLiteral("school"), 0xe80c },
        { QStringLiteral("science"), 0xea4b },
        { QStringLiteral("search"), 0xe8b6 },
        { QStringLiteral("security"), 0xe32a },
        { QStringLiteral("send"), 0xe163 },
        { QStringLiteral("settings"), 0xe8b8 },
        { QStringLiteral("share"), 0xe80d },
        { QStringLiteral("shield"), 0xe9e0 },
        { QStringLiteral("shopping_bag"), 0xf1cc },
        { QStringLiteral("shopping_cart"), 0xe8cc },
        { QStringLiteral("soup_kitchen"), 0xe7d3 },
        { QStringLiteral("store"), 0xe8d1 },
        { QStringLiteral("storefront"), 0xea12 },
        { QStringLiteral("straighten"), 0xe41c },
        { QStringLiteral("swap_horiz"), 0xe8d4 },
        { QStringLiteral("sync"), 0xe627 },
        { QStringLiteral("system_update"), 0xe62a },
        { QStringLiteral("table_bar"), 0xead2 },
        { QStringLiteral("track_changes"), 0xe8e1 },
        { QStringLiteral("trending_up"), 0xe8e5 },
        { QStringLiteral("tune"), 0xe429 },
        { QStringLiteral("visibility"), 0xe8f4 },
        { QStringLiteral("visibility_off"), 0xe8f5 },
        { QStringLiteral("work"), 0xe8f9 },
        { QStringLiteral("workspace_premium"), 0xe7af },
    };
    return table;
}

// The package's uncompressed face. The system's font list also holds its
// WOFF2 copy, which a QFont of the family picks and which is decompressed
// (brotli) on first use: the glyphs of the table are drawn from this file.
const QString fontFile
    = QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");

// Gives the family name to use with QFont, or an empty string when the font is neither installed
// nor readable from its file; callers take the empty string as "no icon font".
QString loadFamily()
{
    const QString wanted = QStringLiteral("Material Icons");
    // An installed family is used as it is, which avoids registering the same face a second time.
    if (QFontDatabase::hasFamily(wanted))
        return wanted;
    const int id = QFontDatabase::addApplicationFont(fontFile);
    // addApplicationFont reports failure with -1.
    if (id < 0)
        return QString();
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    // The name the file itself declares is returned, as it need not equal the one asked for above.
    return families.isEmpty() ? QString() : families.first();
}

// The face read once from its file, at the size asked for (each size kept);
// invalid when the font is not installed. Kept to the end of the process:
// font engines must not outlive the application object's font set-up.
QRawFont rawFont(int pixelSize)
{
    static const QRawFont *base = [] {
        QFile file(fontFile);
        // A file that cannot be opened leaves an invalid face, and that result is kept as well:
        // the read is not tried again in this run. The 24 is only a starting size, replaced in the
        // copies below.
        return new QRawFont(file.open(QIODevice::ReadOnly) ? QRawFont(file.readAll(), 24) : QRawFont());
    }();
    // One entry per size, with none dropped, so sizes should come from a small set. The map
    // changes without a lock: calls belong on the GUI thread, like the pixmap drawing they serve.
    static auto *sized = new QHash<int, QRawFont>;
    if (!base->isValid())
        return *base;
    auto it = sized->find(pixelSize);
    if (it == sized->end()) {
        // The copy shares its data with the base until setPixelSize detaches it, so the base keeps
        // its own size.
        QRawFont font = *base;
        font.setPixelSize(pixelSize);
        it = sized->insert(pixelSize, font);
    }
    return *it;
}

// A transparent square of `pixelSize` at the screen's pixel ratio, drawn on
// by `draw` in that square's own coordinates.
QPixmap squarePicture(int pixelSize, const std::function<void(QPainter &)> &draw)
{
    // At size 24 and ratio 1.5 the pixmap has 36 by 36 device pixels, while `draw` still works in
    // coordinates from 0 to 24.
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(pixelSize, pixelSize) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    // A new pixmap starts with undefined contents, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    draw(painter);
    // Ended by hand so that painting is over before the pixmap is handed back; the destructor
    // would run only after the return value is formed.
    painter.end();
    return pixmap;
}

// The glyph of `codePoint` drawn as drawText(AlignCenter) in a square of
// `pixelSize` would place it; a null pixmap when the face lacks it.
QPixmap drawGlyph(char16_t codePoint, const QColor &color, int pixelSize)
{
    const QRawFont font = rawFont(pixelSize);
    if (!font.isValid())
        return QPixmap();
    const QList<quint32> glyphs = font.glyphIndexesForString(QString(QChar(codePoint)));
    // Glyph index 0 is the font's "missing glyph" box. Returning a null pixmap instead lets icon()
    // go on to its next way of drawing.
    if (glyphs.size() != 1 || glyphs.first() == 0)
        return QPixmap();
    const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
    const qreal advance = advances.isEmpty() ? pixelSize : advances.first().x();
    // Centres the advance width across and the line height down, then drops by the ascent to reach
    // the baseline. With size 24, advance 20, ascent 22 and descent 4, x is (24 - 20) / 2 = 2 and
    // y is (24 - 26) / 2 + 22 = 21.
    const QPointF baseline(
        (pixelSize - advance) / 2, (pixelSize - (font.ascent() + font.descent())) / 2 + font.ascent());
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(glyphs);
    // The single glyph sits at the run's origin, so the baseline point passed to drawGlyphRun
    // alone decides its place.
    run.setPositions({ QPointF(0, 0) });

    return squarePicture(pixelSize, [&](QPainter &painter) {
        painter.setPen(color);
        painter.drawGlyphRun(baseline, run);
    });
}

// Draws the glyph in the palette's colour of the moment, keeping the last
// picture made for each colour and size.
const QString glyphNamePrefix = QStringLiteral("glyph:");

// QIcon calls the engine for each paint, so a palette change shows at the next repaint without any
// signal or rebuilt icon. Just one picture is held: painting in turn with two sizes or colours
// redraws it each time.
class ThemedGlyphEngine : public QIconEngine {
public:
    using Ink = std::function<QColor(QIcon::Mode)>;

    ThemedGlyphEngine(QString name, Ink ink, int pixelSize)
        : m_name(std::move(name))
        , m_ink(std::move(ink))
        , m_pixelSize(pixelSize)
    {
    }

    // The copy takes the name, ink and size but starts with no picture, and draws its own on first
    // use.
    QIconEngine *clone() const override { return new ThemedGlyphEngine(m_name, m_ink, m_pixelSize); }
    // The name tells this program's glyphs apart from a theme's icons.
    QString iconName() override { return glyphNamePrefix + m_name; }
    // The one size reported is the size the icon was made with; glyphSizeOf() reads it back from
    // here.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return { QSize(m_pixelSize, m_pixelSize) }; }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        // The ink is called on every request, even when the picture is reused, because its answer
        // is what reveals a changed colour. It must not be an empty function, as calling one
        // throws.
        const QColor color = m_ink(mode);
        // Opaque black at 24 by 24 gives the key "24x24 4278190080". The icon state is left out,
        // so on and off look alike.
        const QString key = QStringLiteral("%1x%2 %3").arg(size.width()).arg(size.height()).arg(color.rgba());
        // The key starts empty, which no formatted key equals, so the first request draws.
        if (key != m_key) {
            // The glyph is square, fits the shorter side and does not exceed the icon's own size:
            // a request of 40 by 20 for a size of 24 gives 20. The lower bound of 1 keeps an empty
            // request from asking for a zero-sized font.
            const int side = std::max(1, std::min({ size.width(), size.height(), m_pixelSize }));
            m_pixmap = material_icons::icon(m_name, color, side).pixmap(QSize(side, side));
            m_key = key;
        }
        return m_pixmap;
    }

private:
    QString m_name;
    Ink m_ink;
    int m_pixelSize;
    QString m_key;
    QPixmap m_pixmap;
};

// Where the font is missing, the few actions a user must find get the
// platform's own pictures.
QIcon standIn(const QString &name)
{
    QStyle *style = QApplication::style();
    if (!style)
        return QIcon();
    if (name == QLatin1String("menu"))
        return style->standardIcon(QStyle::SP_TitleBarMenuButton);
    if (name == QLatin1String("logout"))
        return style->standardIcon(QStyle::SP_DialogCloseButton);
    if (name == QLatin1String("open_in_new"))
        return style->standardIcon(QStyle::SP_DirLinkIcon);
    if (name == QLatin1String("print"))
        return style->standardIcon(QStyle::SP_DialogSaveButton);
    // The prefix test covers the bell's variants too, such as notifications_none and
    // notifications_off.
    if (name.startsWith(QLatin1String("notifications")))
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    // Other names get a null icon, so a button that relies on one shows no picture.
    return QIcon();
}

}

QString material_icons::family()
{
    // The outcome of the first call stands for the whole run, an empty name included.
    static const QString loaded = loadFamily();
    return loaded;
}

QString material_icons::glyph(const QString &name)
{
    // A name outside the table gives a null string, which icon() takes as the sign to try
    // ligatures.
    const auto it = codePoints().constFind(name);
    if (it == codePoints().constEnd())
        return QString();
    return QString(QChar(it.value()));
}

QStringList material_icons::knownNames()
{
    // The names come in the hash's order, which is unspecified; sort them where order matters.
    return codePoints().keys();
}

QFont material_icons::font(int pixelSize)
{
    QFont f(family());
    f.setPixelSize(pixelSize);
    // Keeps Qt from borrowing a missing character from another font, which would put an unrelated
    // sign in place of the icon.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

QIcon material_icons::icon(const QString &name, const QColor &color, int pixelSize)
{
    if (const auto it = codePoints().constFind(name); it != codePoints().constEnd()) {
        // A null pixmap here means the file could not be read or its face lacks the glyph; the
        // installed family may still have it, so the search goes on below.
        const QPixmap pixmap = drawGlyph(it.value(), color, pixelSize);
        if (!pixmap.isNull())
            return QIcon(pixmap);
    }
    if (family().isEmpty())
        return standIn(name);
    QString text = glyph(name);
    if (text.isEmpty()) {
        // Names outside the table reach the glyph through the font's own
        // ligatures; a name the font does not know stays a long word.
        text = name;
        // A name joined into one ligature is about as wide as the font size, while an unknown one
        // stays a row of letters. At size 24 the limit is 36: a 24 wide glyph passes and a longer
        // word is refused.
        if (QFontMetrics(font(pixelSize)).horizontalAdvance(text) > pixelSize * 3 / 2)
            return standIn(name);
    }
    // Capturing by reference is fine because squarePicture() runs the function before it returns.
    return QIcon(squarePicture(pixelSize, [&](QPainter &painter) {
        painter.setFont(font(pixelSize));
        painter.setPen(color);
        painter.drawText(QRect(0, 0, pixelSize, pixelSize), Qt::AlignCenter, text);
    }));
}

QIcon material_icons::themedIcon(const QString &name, QPalette::ColorRole role, int pixelSize)
{
    // The role is captured by value, as the function lives on inside the icon. It reads the
    // application's palette at paint time, so a palette set on a single widget has no effect.
    // Modes other than Disabled share the Active group.
    return inkedIcon(
        name,
        [role](QIcon::Mode mode) {
            return QGuiApplication::palette().color(
                mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, role);
        },
        pixelSize);
}

QIcon material_icons::inkedIcon(const QString &name, std::function<QColor(QIcon::Mode mode)> ink, int pixelSize)
{
    // The raw face is tried first, so the font database is consulted only when the file gives
    // nothing. Without either, the platform picture is returned and the ink is not used.
    if (!rawFont(pixelSize).isValid() && family().isEmpty())
        return standIn(name);
    // The icon owns the engine, and its copies keep the ink alive. Whatever the ink refers to must
    // therefore outlive every copy of the icon.
    return QIcon(new ThemedGlyphEngine(name, std::move(ink), pixelSize));
}

QString material_icons::glyphNameOf(const QIcon &icon)
{
    const QString name = icon.name();
    // Only icons drawn by the themed engine carry the prefix: "glyph:menu" gives "menu", while a
    // fixed icon from icon() or a platform picture gives an empty string.
    return name.startsWith(glyphNamePrefix) ? name.mid(glyphNamePrefix.size()) : QString();
}

int material_icons::glyphSizeOf(const QIcon &icon)
{
    const QList<QSize> sizes = icon.availableSizes();
    // An icon that reports no sizes, such as a null one, counts as 24.
    return sizes.isEmpty() ? 24 : sizes.first().width();
}
