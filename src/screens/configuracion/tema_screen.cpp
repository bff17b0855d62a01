/*
 * Edits the three theme colours, with ThemeNotifier holding the current values. A typed or picked
 * colour is written to the notifier, whose changed signal leads back to syncFromTheme(), which
 * refreshes the swatches, lines and fields. Saving starts from the three texts: it applies what
 * they say to the notifier and then sends the theme through saveThemeToApi(). Without a notifier
 * the page is still built, but its colour actions have no effect.
 */
#include "screens/configuracion/tema_screen.h"

#include "core/api_client.h"
#include "core/guarded_launch.h"
#include "screens/configuracion/color_picker_dialog.h"
#include "services/colores_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QLabel *smallLabel(const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

QLabel *boldLabel(const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QFrame *divider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Suffix for the widgets' object names, such as "hex:primary". It is separate from the visible
// titles, so rewording a title does not change how a widget is found.
QString slotName(ThemeSlot slot)
{
    switch (slot) {
    case ThemeSlot::Primary:
        return QStringLiteral("primary");
    case ThemeSlot::Secondary:
        return QStringLiteral("secondary");
    case ThemeSlot::Tertiary:
        break;
    }
    return QStringLiteral("tertiary");
}

} // namespace

TemaScreen::TemaScreen(ThemeNotifier *theme, std::shared_ptr<ApiClient> client, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_client(std::move(client))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_bar = new AppBar(QStringLiteral("Colores del sistema"), this, theme);
    m_saveCommand = m_bar->addCommand(
        QStringLiteral("save"), QStringLiteral("Guardar en servidor"), QStringLiteral("guardarServidor"));
    m_saveCommand->setToolTip(QStringLiteral("Guardar en servidor"));
    connect(m_saveCommand, &QAction::triggered, this, [this] { saveToServer(); });
    layout->addWidget(m_bar);

    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(16, 16, 16, 16);
    for (const ThemeSlot slot : themeSlots)
        bodyLayout->addWidget(buildSection(slot));
    bodyLayout->addWidget(smallLabel(QStringLiteral(
        "Guardar: almacena esta configuración en la base de datos (API /colores) y en este dispositivo.\n"
        "Al iniciar sesión en cualquier equipo, se vuelve a descargar y aplicar en preferencias.\n"
        "Nota: las pantallas antiguas dibujadas con un color fijo (por ejemplo 0xFF4B0082) no "
        "cambian hasta que pasen a usar el color primario del tema.")));
    bodyLayout->addStretch();

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);

    if (m_theme)
        connect(m_theme, &ThemeNotifier::changed, this, [this] { syncFromTheme(); });
    // The first fill, needed because changed reports only later changes. It must come after the
    // buildSection() calls, since it uses the label and field pointers they store.
    syncFromTheme();
}

QWidget *TemaScreen::buildSection(ThemeSlot slot)
{
    // The enum value is the array index: Primary 0, Secondary 1, Tertiary 2. A new slot needs a
    // larger m_sections and an entry in themeSlots.
    Section &s = m_sections[std::size_t(slot)];
    const QString title = tema::slotTitle(slot);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("section:") + slotName(slot));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->addWidget(boldLabel(title));

    auto *frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    auto *frameLayout = new QVBoxLayout(frame);
    auto *row = new QHBoxLayout;
    s.swatch = new QLabel;
    s.swatch->setFixedSize(28, 28);
    row->addWidget(s.swatch);
    s.line = new QLabel;
    s.line->setObjectName(QStringLiteral("colorLine:") + slotName(slot));
    row->addWidget(s.line, 1);
    s.pick = new QPushButton(QStringLiteral("Elegir…"));
    s.pick->setObjectName(QStringLiteral("pick:") + slotName(slot));
    s.pick->setFlat(true);
    row->addWidget(s.pick);
    frameLayout->addLayout(row);

    frameLayout->addWidget(new QLabel(QStringLiteral("Hexadecimal (personalizado)")));
    s.hex = new QLineEdit;
    s.hex->setObjectName(QStringLiteral("hex:") + slotName(slot));
    frameLayout->addWidget(s.hex);
    frameLayout->addWidget(smallLabel(QStringLiteral("Tip: enter aplica el color. Formatos: #RRGGBB o #AARRGGBB")));
    layout->addWidget(frame);
    layout->addWidget(divider());

    // The slot is captured by value because the parameter is gone by the time the signals fire.
    connect(s.hex, &QLineEdit::returnPressed, this, [this, slot] { applyTyped(slot); });
    connect(s.pick, &QPushButton::clicked, this, [this, slot] { openPicker(slot); });
    return box;
}

void TemaScreen::syncFromTheme()
{
    if (!m_theme)
        return;
    for (const ThemeSlot slot : themeSlots) {
        const Section &s = section(slot);
        const Argb color = tema::colorOf(*m_theme, slot);
        const QString hex = tema::colorToHex(color);
        styleColorSwatch(s.swatch, color);
        s.line->setText(tema::colorLine(color));
        // The placeholder is updated even for the focused field, so a field the user empties shows
        // the colour currently in force.
        s.hex->setPlaceholderText(hex);
        // A field being edited never changes under the user's hands.
        if (!s.hex->hasFocus() && s.hex->text() != hex) {
            s.hex->setText(hex);
            s.hex->setCursorPosition(int(hex.size()));
        }
    }
}

void TemaScreen::applyTyped(ThemeSlot slot)
{
    QLineEdit *field = section(slot).hex;
    // Focus is dropped before the colour is set because syncFromTheme() skips a focused field.
    // This way a typed "4b0082" is rewritten as "#4B0082" when the change is announced. An invalid
    // text stays in the field for correction.
    field->clearFocus();
    const std::optional<Argb> color = tema::tryParseHexToColor(field->text());
    if (!color) {
        ToastService::show(this, tema::invalidHexMessage, { .error = true });
        return;
    }
    if (m_theme)
        tema::setColor(*m_theme, slot, *color);
}

void TemaScreen::openPicker(ThemeSlot slot)
{
    if (!m_theme)
        return;
    const Argb current = tema::colorOf(*m_theme, slot);
    launchGuarded(this, ColorPickerDialog::pick(this, QStringLiteral("Elegir ") + tema::slotTitle(slot), current),
        [this, slot](Outcome<std::optional<Argb>> outcome) {
            // Two things must hold: the task succeeded and the answer contains a colour. Otherwise
            // field and theme stay as they are, and pickFinished() is still emitted.
            if (outcome.ok() && outcome.get()) {
                const Argb color = *outcome.get();
                QLineEdit *field = section(slot).hex;
                const QString hex = tema::colorToHex(color);
                // Written directly, since syncFromTheme() would leave the field alone if it had
                // regained focus.
                field->setText(hex);
                field->setCursorPosition(int(hex.size()));
                // Checked again because the notifier may have been destroyed while the dialog was
                // open; the QPointer is then null.
                if (m_theme)
                    tema::setColor(*m_theme, slot, color);
            }
            emit pickFinished();
        });
}

void TemaScreen::saveToServer()
{
    if (!m_theme)
        return;
    // The plan reads the fields rather than the theme, so a colour typed without pressing Enter is
    // saved too. All three texts must be read before the first setColor(): its change signal runs
    // syncFromTheme(), which would overwrite another unfocused field's pending text with the old
    // colour.
    const tema::HexApplyPlan plan = tema::planHexApply({ hexField(ThemeSlot::Primary)->text(),
        hexField(ThemeSlot::Secondary)->text(), hexField(ThemeSlot::Tertiary)->text() });
    // What was valid before an invalid field stays applied here.
    for (const auto &[slot, color] : plan.apply)
        tema::setColor(*m_theme, slot, color);
    // With "#112233", "xyz" and "#445566", the primary colour is applied, the message names the
    // secondary one, the tertiary is left untouched and no request is sent.
    if (plan.error) {
        ToastService::show(this, *plan.error, { .error = true });
        emit saveFinished();
        return;
    }
    // One save at a time: two overlapping ones could each create a colours
    // record for a tenant that has none yet.
    m_saveCommand->setEnabled(false);
    launchGuarded(this, saveThemeToApi(m_theme.data(), m_client), [this](Outcome<void> outcome) {
        // Enabled again before the outcome is examined, so a failed save can be retried.
        m_saveCommand->setEnabled(true);
        if (outcome.ok())
            ToastService::show(this, QStringLiteral("Configuración de colores guardada"), { .success = true });
        else
            failure_report::toastErrorAl(this, QStringLiteral("guardar colores"), outcome.error());
        emit saveFinished();
    });
}
