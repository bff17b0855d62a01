/*
 * Builds a notice box once from a form's key: a lookup gives the icon name, title and text, and
 * the constructor lays them out inside a rounded inner frame. The outer frame only adds room below
 * it. The title and text stay in their labels, while the glyph is drawn anew at each paint.
 */
#include "ui/vinculacion_info_banner.h"

#include "ui/material_icons.h"
#include "ui/style_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vinculacion {

// The create keys share the "info" icon, while the edit keys show the opposite side of the link:
// "editar_usuario" gives "badge" for the employee, "editar_empleado" gives "person" for the user.
Contenido contenidoDe(const QString &contexto)
{
    if (contexto == QLatin1String("crear_usuario"))
        return { QStringLiteral("info"), QStringLiteral("Vinculación con empleado"),
            QStringLiteral(
                "Cada usuario debe estar vinculado a un empleado para funcionar correctamente. Selecciona un "
                "empleado existente o crea uno nuevo después de guardar este usuario.") };
    if (contexto == QLatin1String("editar_usuario"))
        return { QStringLiteral("badge"), QStringLiteral("Empleado vinculado"),
            QStringLiteral("Este usuario debería estar vinculado a un empleado. Si no tiene uno asignado, crea el "
                           "empleado y regresa a vincularlo aquí.") };
    if (contexto == QLatin1String("crear_empleado"))
        return { QStringLiteral("info"), QStringLiteral("Vinculación con usuario"),
            QStringLiteral("Cada empleado debe estar vinculado a un usuario para acceder al sistema. Selecciona un "
                           "usuario disponible o crea uno nuevo después de guardar este empleado.") };
    if (contexto == QLatin1String("editar_empleado"))
        return { QStringLiteral("person"), QStringLiteral("Usuario vinculado"),
            QStringLiteral("Este empleado debería estar vinculado a un usuario para acceder al sistema. Si no tiene "
                           "uno asignado, créalo desde aquí.") };
    // Every unmatched key ends here, so the box is never without content.
    return { QStringLiteral("info"), QStringLiteral("Vinculación requerida"),
        QStringLiteral("Los usuarios y empleados deben estar vinculados entre sí.") };
}

} // namespace vinculacion

namespace {

// The glyph in the theme's information colour, read whenever it is painted.
class InfoGlyph : public QWidget {
public:
    InfoGlyph(const QString &name, QWidget *parent)
        : QWidget(parent)
        , m_name(name)
    {
        // The same 22 pixels are asked of the icon in paintEvent, so the pixmap fills the widget
        // at its own size.
        setFixedSize(22, 22);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPixmap pixmap
            = material_icons::icon(m_name, style_roles::color(style_roles::Tone::Info), 22).pixmap(size());
        painter.drawPixmap(rect(), pixmap);
    }

private:
    QString m_name;
};

} // namespace

VinculacionInfoBanner::VinculacionInfoBanner(const QString &contexto, QWidget *parent)
    : QFrame(parent)
    , m_contexto(contexto)
{
    const vinculacion::Contenido contenido = vinculacion::contenidoDe(contexto);
    // Kept because the glyph stores the name privately and iconName() must still report it.
    m_icon = contenido.icon;
    setObjectName(QStringLiteral("vinculacionInfoBanner"));
    // The frame and its 16 pixels of room below it.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 16);
    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("vinculacionBox"));
    // The role goes on the inner box, not on this frame, so the 16 pixels below stay outside the
    // coloured area and separate it from what follows.
    style_roles::apply(box, StyleRole::InfoNotice, QStringLiteral("border-radius: 8px;"));
    outer->addWidget(box);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    // Without the top alignment the glyph would drift to the middle of the row as the text wraps
    // onto more lines.
    row->addWidget(new InfoGlyph(m_icon, box), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(contenido.title, box);
    m_title->setObjectName(QStringLiteral("vinculacionTitle"));
    // Changing a copy of the label's own font keeps its family and alters just the size and
    // weight.
    QFont titleFont = m_title->font();
    titleFont.setPointSize(13);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setWordWrap(true);
    m_text = new QLabel(box);
    m_text->setObjectName(QStringLiteral("vinculacionText"));
    QFont textFont = m_text->font();
    textFont.setPointSize(12);
    m_text->setFont(textFont);
    // Line height 1.4.
    m_text->setText(QStringLiteral("<div style=\"line-height: 140%;\">") + contenido.text.toHtmlEscaped()
        + QStringLiteral("</div>"));
    // Set explicitly, so the div is rendered without relying on the label's guess at the format.
    m_text->setTextFormat(Qt::RichText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::NoTextInteraction);
    texts->addWidget(m_title);
    texts->addWidget(m_text);
    // The stretch of 1 against the glyph's 0 gives the texts all the remaining width, which is
    // what they wrap to.
    row->addLayout(texts, 1);
}
