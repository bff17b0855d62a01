// The self-registration wizard's introduction: its slides, their counter
// and the buttons that turn them or skip them.
#include "screens/registro/self_registration_screen.h"

#include "core/api_client.h"
#include "core/auth_service.h"
#include "core/clock.h"
#include "core/preferences.h"
#include "data/field_errors.h"
#include "screens/registro/registration_parts.h"
#include "services/desktop_sms_bridge_service.h"
#include "services/self_registration_service.h"
#include "services/sms_attempt_limiter_service.h"
#include "ui/busy_indicator.h"
#include "ui/frames/app_bar.h"
#include "ui/material_icons.h"
#include "ui/route_resolver.h"
#include "ui/router.h"
#include "ui/swipe_pager.h"
#include "ui/theme.h"
#include "ui/toast_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using namespace registration_parts;
using namespace self_registration;

namespace {

// A flat button in the page's secondary ink.
QPushButton *textButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    style_roles::apply(
        button, StyleRole::Muted, QStringLiteral("background: transparent; border: none; padding: 8px 12px;"));
    return button;
}

} // namespace

// Builds the page without its changing parts: the counter and the next button get their text, and
// the button its colours, from showSlide, which the constructor calls once all the steps exist.
QWidget *SelfRegistrationScreen::buildOnboarding()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("onboardingView"));
    view->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(16, 12, 16, 20);

    auto *top = new QHBoxLayout;
    QPushButton *cancel = textButton(QStringLiteral("Cancelar"), QStringLiteral("cancelButton"), view);
    connect(cancel, &QPushButton::clicked, this, [this] { leaveToLogin(); });
    top->addWidget(cancel);
    top->addStretch(1);
    m_counter = new QLabel(view);
    m_counter->setObjectName(QStringLiteral("slideCounter"));
    style_roles::apply(m_counter, StyleRole::Muted);
    top->addWidget(m_counter);
    layout->addLayout(top);

    // A fifth of the width turns a slide, which slides over 280 ms, easing
    // out; with the focus the arrows turn them too.
    SwipePager::Options slides;
    slides.arrowKeys = true;
    m_pager = new SwipePager(slides, view);
    m_pager->setObjectName(QStringLiteral("slidePager"));
    // A slide's own colour as ink on the page: a light tone of it in the
    // dark theme, where the colour itself would be too dim.
    const bool dark = style_roles::isDark(view->palette());
    for (const OnboardingSlide &slide : onboardingSlides()) {
        const QColor ink = dark ? theme::mix(slide.color, Qt::white, 0.35) : slide.color;
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->addStretch(1);
        auto *circle = new QLabel;
        circle->setFixedSize(132, 132);
        circle->setAlignment(Qt::AlignCenter);
        // The 64 pixel icon is centred in the 132 pixel circle, which leaves 34 pixels on each
        // side.
        circle->setPixmap(material_icons::icon(slide.icon, ink, 64).pixmap(64, 64));
        // A radius of 66, half the side, turns the square label into a circle. The alpha of 31 out
        // of 255 leaves about 12 percent of the slide's own colour, which is used here even in the
        // dark theme, where the icon takes the lighter ink.
        circle->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, 31); border-radius: 66px;")
                                  .arg(slide.color.red())
                                  .arg(slide.color.green())
                                  .arg(slide.color.blue()));
        column->addWidget(circle, 0, Qt::AlignHCenter);
        column->addSpacing(20);
        auto *texts = new QWidget;
        texts->setMaximumWidth(560);
        auto *textColumn = new QVBoxLayout(texts);
        textColumn->setContentsMargins(8, 0, 8, 0);
        textColumn->setSpacing(8);
        // The labels are made without a parent; adding them to the layout of texts gives them one.
        // The label is returned so that the caller can still colour it.
        const auto centred = [textColumn](const QString &text, const QFont &font) {
            auto *label = new QLabel(text);
            label->setFont(font);
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignCenter);
            textColumn->addWidget(label);
            return label;
        };
        centred(slide.title, theme::appFont(26, QFont::Bold));
        QLabel *subtitle = centred(slide.subtitle, theme::appFont(17, QFont::DemiBold));
        // The palette is copied, changed and set back, since the label only hands out a constant
        // one. WindowText is the role a label draws its text with.
        QPalette subtitleInk = subtitle->palette();
        subtitleInk.setColor(QPalette::WindowText, ink);
        subtitle->setPalette(subtitleInk);
        style_roles::apply(centred(slide.text, theme::appFont(15)), StyleRole::Muted);
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        // With stretches of 1, 100 and 1 the texts take nearly the whole row until they reach
        // their 560 pixels; after that the sides share what is left. In a row 1000 wide, 440
        // remain, about 220 on each side.
        row->addWidget(texts, 100);
        row->addStretch(1);
        column->addLayout(row);
        column->addStretch(1);
        m_pager->addPage(page);
    }
    // Connected once the pages are in, so filling the pager cannot reach showSlide, which writes
    // to m_next and m_skip before they are made. Buttons and keys ask the pager to move and
    // m_slide follows through this signal.
    connect(m_pager, &SwipePager::currentChanged, this, [this](int index) { showSlide(index); });
    layout->addWidget(m_pager, 1);

    m_next = new QPushButton(view);
    m_next->setObjectName(QStringLiteral("nextButton"));
    m_next->setMinimumHeight(48);
    m_next->setFont(theme::appFont(16, QFont::DemiBold));
    m_next->setCursor(Qt::PointingHandCursor);
    // One button with two roles, told apart by the slide showing at the time of the click. With
    // four slides, m_slide 2 leads to index 3, and m_slide 3 leads to the e-mail step.
    connect(m_next, &QPushButton::clicked, this, [this] {
        if (m_slide + 1 < m_pager->count())
            m_pager->setCurrentIndex(m_slide + 1);
        else
            setStep(WizardStep::emailInput);
    });
    m_next->setMaximumWidth(480);
    auto *nextRow = new QHBoxLayout;
    nextRow->addStretch(1);
    nextRow->addWidget(m_next, 100);
    nextRow->addStretch(1);
    layout->addLayout(nextRow);
    m_skip = textButton(QStringLiteral("Saltar introducción"), QStringLiteral("skipButton"), view);
    connect(m_skip, &QPushButton::clicked, this, [this] { setStep(WizardStep::emailInput); });
    // The last page has none, and its button stays where it was.
    QSizePolicy keepPlace = m_skip->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_skip->setSizePolicy(keepPlace);
    layout->addWidget(m_skip, 0, Qt::AlignHCenter);
    // Their key presses pass through eventFilter first, which gives the plain arrows to turnSlide.
    for (QWidget *button :
        { static_cast<QWidget *>(cancel), static_cast<QWidget *>(m_next), static_cast<QWidget *>(m_skip) })
        button->installEventFilter(this);
    return view;
}

// Brings everything around the pager in line with the slide at this index: m_slide, the counter,
// the next button's text and colours, and the skip button. The index must be that of an existing
// slide, since it is also used to look up the colour.
void SelfRegistrationScreen::showSlide(int index)
{
    m_slide = index;
    const int count = m_pager->count();
    // The index counts from zero and the reader from one: index 0 of four slides shows "1 / 4".
    m_counter->setText(QStringLiteral("%1 / %2").arg(index + 1).arg(count));
    const bool last = index + 1 >= count;
    m_next->setText(last ? QStringLiteral("Comenzar registro") : QStringLiteral("Siguiente"));
    // The pages were added in the order of this list, so the pager's index is also the list's.
    const QColor color = onboardingSlides().at(index).color;
    // White on the darker colours, dark text where white would not read (amber, green).
    const auto luminance = [](const QColor &c) {
        const auto channel = [](qreal v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        // Relative luminance, from 0 for black to 1 for white. Each channel is first turned from
        // its sRGB value into linear light, then weighted by how bright the eye finds it; the
        // three weights add up to 1.
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    // The contrast ratio of white on this colour, white having a luminance of 1. The limit of 3
    // allows white up to a luminance of 0.30: at 0.2 the ratio is 1.05 / 0.25 = 4.2 and the text
    // is white, at 0.5 it is 1.05 / 0.55, about 1.9, and the text is dark.
    const bool whiteReads = 1.05 / (luminance(color) + 0.05) >= 3.0;
    m_next->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px; }")
            .arg(color.name(), whiteReads ? QStringLiteral("white") : QStringLiteral("#1F1B2E")));
    m_skip->setVisible(!last);
}
