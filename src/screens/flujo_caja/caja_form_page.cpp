/*
 * Builds the shared page around the fields a screen supplies, and later carries that screen's
 * write to its end. build() connects only the two ways back to the flows; the caller connects the
 * returned print action and the form's save itself. send() leaves the page only after a success,
 * so a refused or unknown outcome keeps the form and what was typed in it.
 */
#include "screens/flujo_caja/caja_form_page.h"

#include "core/guarded_launch.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/form_view.h"
#include "ui/frames/standard_actions.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace caja_form_page {

QString flowsLocation()
{
    return QStringLiteral("/flujo-caja");
}

Page build(QWidget *screen, const Navigator &nav, const Texts &texts, const std::function<void(FormView *)> &addFields)
{
    Page page;
    auto *layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    page.bar = new AppBar(texts.title, screen);
    // Going back replaces the location, as "Volver" and a successful write also do. The lambda
    // keeps its own copy of the navigator, since `nav` is only a reference during this call.
    page.bar->setBackAction([nav] { nav.replace(flowsLocation()); });
    page.print = standard_actions::make(StandardCommand::Imprimir, screen, {}, QStringLiteral("Imprimir resumen"));
    page.bar->addAction(page.print);
    layout->addWidget(page.bar);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    page.form = new FormView(body, texts.saveText);
    page.form->setWriteWords(texts.words);
    // Runs before build() returns, so the caller may use the fields it creates here as soon as it
    // has the Page.
    addFields(page.form);
    auto *volver = new QPushButton(QStringLiteral("Volver"));
    volver->setObjectName(QStringLiteral("volver"));
    QObject::connect(volver, &QPushButton::clicked, screen, [nav] { nav.replace(flowsLocation()); });
    page.form->addButton(volver);
    page.form->setButtonsCentred(true);
    column->addWidget(page.form);
    column->addStretch(1);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);
    return page;
}

void send(QWidget *screen, FormView *form, QCoro::Task<Json> write, const Navigator &nav, const Texts &texts)
{
    // The outcome arrives after send() has returned, so the navigator and the texts are captured
    // as copies, not by reference.
    form->submit(std::move(write), [screen, form, nav, texts](Outcome<Json> outcome) {
        if (!outcome.ok()) {
            // An unknown outcome is told by the form.
            if (write_outcome::kindOf(outcome.error()) == write_outcome::Kind::Refused)
                ToastService::show(screen,
                    texts.refusedPrefix + write_outcome::refusedText(outcome.error(), texts.refusedFallback),
                    ToastKind::Error);
            return;
        }
        ToastService::show(screen, texts.done, ToastKind::Success);
        // Marked clean before navigating, so the form no longer counts as unsaved when the page is
        // left.
        form->markClean();
        nav.replace(flowsLocation());
    });
}

} // namespace caja_form_page
