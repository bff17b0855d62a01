/*
 * Builds a read-only page for one record of a described module and fills it from the module's read
 * call. The constructor lays out the fixed parts (bar, heading, card, optional note, optional
 * extra part) once, then calls cargar(), which shows the busy page, reads the record and writes it
 * into those parts. The same cargar() serves the retry button and each return to the page, so its
 * steps must overwrite what an earlier read left.
 */
#include "ui/frames/module_screens.h"

#include "ui/frames/app_bar.h"
#include "ui/frames/detail_card.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/module_screen_parts.h"
#include "ui/style_roles.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

ModuleDetailScreen::ModuleDetailScreen(
    ModuleDescription module, const AuthService *session, qint64 id, Navigator navigator, QWidget *parent)
    : QWidget(parent)
    , m_module(std::make_shared<const ModuleDescription>(std::move(module)))
    , m_id(id)
    , m_nav(std::move(navigator))
{
    const ModuleDescription &m = *m_module;
    setObjectName(m.name + QStringLiteral("Detail"));
    QVBoxLayout *layout = module_parts::columnOf(this);
    m_bar = new AppBar(m.texts.detailTitle, this);
    // Shared by the bar's back action and the "Volver" button, so both ways out follow the
    // module's replace-or-back rule.
    const auto leave = [this] {
        if (m_module->replaces)
            m_nav.replace(m_module->paths.list);
        else
            m_nav.back(m_module->paths.list);
    };
    m_bar->setBackAction(leave);
    // m_edit stays null unless the module offers editing, has an update call and the session holds
    // the permission, so later uses test it first. When made, it starts hidden because no id is
    // known until a record was read.
    if (m.detail.editCommand && m.calls.update && module_parts::holds(session, m.permissions.editar)) {
        m_edit = m_bar->addCommand(QStringLiteral("edit"), m.texts.editText, QStringLiteral("editar"));
        m_edit->setVisible(false);
        connect(m_edit, &QAction::triggered, this, [this] {
            if (!m_editId)
                return;
            if (m_module->replaces)
                m_nav.replace(m_module->paths.editPath(*m_editId));
            else
                m_nav.open(m_module->paths.editPath(*m_editId));
        });
    }
    layout->addWidget(m_bar);

    m_stack = new LoadStateStack(this);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    m_heading = new QLabel;
    m_heading->setObjectName(QStringLiteral("detailHeading"));
    style_roles::apply(m_heading, StyleRole::Heading);
    m_heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_heading->setVisible(bool(m.detail.heading));
    column->addWidget(m_heading);
    m_card = new DetailCard;
    // The rows say "-" themselves where a module wants it.
    m_card->setMissingText(QString());
    column->addWidget(m_card);
    if (m.detail.note) {
        m_noteTitle = new QLabel(m.detail.note->title);
        m_noteTitle->setObjectName(QStringLiteral("noteTitle"));
        style_roles::apply(m_noteTitle, StyleRole::Strong);
        m_note = new QLabel;
        m_note->setObjectName(QStringLiteral("noteText"));
        m_note->setWordWrap(true);
        m_note->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(m_noteTitle);
        column->addWidget(m_note);
    }
    if (m.detail.below) {
        m_below = new QVBoxLayout;
        m_below->setContentsMargins(0, 8, 0, 0);
        column->addLayout(m_below);
    }
    if (m.detail.backButton) {
        auto *volver = new QPushButton(QStringLiteral("Volver"));
        volver->setObjectName(QStringLiteral("volverButton"));
        connect(volver, &QPushButton::clicked, this, leave);
        column->addWidget(volver, 0, Qt::AlignRight);
    }
    column->addStretch();
    m_stack->setContent(module_parts::scrolled(content));
    m_stack->setRetry([this] { cargar(); });
    layout->addWidget(m_stack, 1);
    // Back from its edit form: read again what may have changed.
    new module_parts::ShownAgain(this, [this] { cargar(); });
    cargar();
}

QCoro::Task<void> ModuleDetailScreen::cargar()
{
    m_stack->showLoading();
    return m_loader.run(module_parts::readHeld(m_module->calls.read, m_id), [this](Outcome<Json> outcome) {
        const ModuleTexts &t = m_module->texts;
        if (!outcome.ok()) {
            if (!t.detailFailure.isEmpty())
                failure_report::toastPrefixed(this, t.detailFailure, outcome.error());
            // A reload can fail after an earlier read succeeded; the edit command from that read
            // is hidden again.
            if (m_edit)
                m_edit->setVisible(false);
            return m_stack->showFailed(t.notFound);
        }
        const Json &record = outcome.get();
        if (m_module->detail.heading)
            m_heading->setText(m_module->detail.heading(record));
        // The card outlives each read, so its rows are dropped first: without this a second read
        // of a five-row record would show ten.
        m_card->clear();
        for (const ModuleDetailRow &row : m_module->detail.rows)
            m_card->addRow(row.label, row.value(record));
        // With text, title and text both show. With empty text the title shows alone when
        // whenEmpty is true, and neither shows when it is false.
        if (const std::optional<ModuleDetailNote> &note = m_module->detail.note) {
            const QString text = note->value(record);
            m_note->setText(text);
            m_noteTitle->setVisible(note->whenEmpty || !text.isEmpty());
            m_note->setVisible(!text.isEmpty());
        }
        if (m_below) {
            // The old part belongs to the previous record. The member is nulled before the delete,
            // and deleting a widget also takes it out of its layout, so m_below holds one part at
            // a time.
            delete std::exchange(m_belowPart, nullptr);
            m_belowPart = m_module->detail.below(record);
            m_below->addWidget(m_belowPart);
        }
        // The edit path is built from the id in the record, not from m_id; a record whose id does
        // not read as an integer leaves the command hidden.
        m_editId = module_frame::idOf(record);
        if (m_edit)
            m_edit->setVisible(m_editId.has_value());
        m_stack->showContent();
    });
}
