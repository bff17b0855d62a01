/*
 * Builds the form that creates or edits a combo and keeps it in step with one ComboFormState.
 * Edits go from the widgets into that state at once, and the prices, schedule texts and error
 * messages are drawn back from it, so validation and saving read the state and not the widgets. A
 * load fills the state, then the fields, then the product lines, and only after that takes the
 * clean JSON against which unsaved changes are measured. Line handlers know their line by its
 * index, so adding, removing or changing a product rebuilds the whole list.
 */
#include "screens/combos/combo_form_screen.h"

#include "data/formatters.h"
#include "data/write_outcome.h"
#include "screens/combos/time_picker_dialog.h"
#include "screens/common/form_page.h"
#include "services/combos_service.h"
#include "services/productos_service.h"
#include "ui/date_fields.h"
#include "ui/field_error_line.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/leave_guard.h"
#include "ui/material_icons.h"
#include "ui/refusal_focus.h"
#include "ui/searchable_select_field.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using combos::ComboFormState;

namespace {

const QString combosListPath = QStringLiteral("/combos");

QString lempiras(double amount)
{
    return QStringLiteral("L ") + Formatters::formatMoney(amount);
}

// The products, then the stored combo in edit mode (the two empty lines of
// a new one otherwise).
QCoro::Task<ComboFormState> leerFormulario(
    std::shared_ptr<ProductosService> productos, std::shared_ptr<CombosService> service, std::optional<qint64> id)
{
    // The products go in before the stored combo or the empty lines. If either request throws, no
    // half-filled state gets out.
    ComboFormState state;
    state.setProducts(co_await productos->obtenerProductosPOS());
    if (id)
        state.applyStored(co_await service->obtenerCombo(*id));
    else
        state.startNew();
    co_return state;
}

// An id selects the update, no id the creation. As in the load, the services and the JSON are held
// by value for as long as the request runs.
QCoro::Task<Json> guardarCombo(std::shared_ptr<CombosService> service, std::optional<qint64> id, Json combo)
{
    if (id)
        co_return co_await service->actualizarCombo(*id, std::move(combo));
    co_return co_await service->crearCombo(std::move(combo));
}

// The cast is unchecked: the label must have been created as a FieldErrorLine, as rebuildLines
// does for the quantity and price errors passed here.
void showError(QLabel *label, const QString &text)
{
    static_cast<FieldErrorLine *>(label)->setMessage(text);
}

} // namespace

// Builds the whole page once, connects it, shows the state's defaults and starts the load. The
// product lines are not made here: they appear when the load ends and rebuildLines runs.
ComboFormScreen::ComboFormScreen(std::shared_ptr<CombosService> combos, std::shared_ptr<ProductosService> productos,
    std::optional<qint64> id, Navigator navigator, QWidget *parent)
    : QWidget(parent)
    , m_combos(std::move(combos))
    , m_productos(std::move(productos))
    , m_id(id)
    , m_nav(std::move(navigator))
{
    setObjectName(isEdit() ? QStringLiteral("combosEdit") : QStringLiteral("combosCreate"));
    const form_page::Shell shell = form_page::begin(
        this, isEdit() ? QStringLiteral("Editar Combo") : QStringLiteral("Nuevo Combo"), 1000, [this] { leave(); });
    m_bar = shell.bar;
    m_stack = shell.stack;
    QVBoxLayout *column = shell.column;

    // Created without a parent; adding it to the column below gives it one.
    m_form = new FormView(nullptr, isEdit() ? QStringLiteral("Actualizar") : QStringLiteral("Guardar"));
    m_form->setWriteWords({ QStringLiteral("el combo pudo haberse guardado"), QStringLiteral("la lista de combos") });
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("nameField"));
    m_description = new QPlainTextEdit;
    m_description->setObjectName(QStringLiteral("descriptionField"));
    form_page::shortNotes(m_description);
    m_form->addField(QStringLiteral("name"), QStringLiteral("Nombre del combo"), m_name);
    m_form->addField(QStringLiteral("description"), QStringLiteral("Descripcion"), m_description);

    // Type and amount share one form field under the key "discount_value", so the message guardar
    // files under that key belongs to the pair. The field's own label is empty because both halves
    // carry a caption.
    auto *discount = new QWidget;
    m_discountRow = new QBoxLayout(QBoxLayout::LeftToRight, discount);
    m_discountRow->setContentsMargins(0, 0, 0, 0);
    m_discountType = new QComboBox;
    m_discountType->setObjectName(QStringLiteral("discountType"));
    // The item data is the value the state stores and fillFields searches for; the visible text
    // can change without touching saved combos.
    m_discountType->addItem(QStringLiteral("Porcentaje"), combo_pricing::percentage);
    m_discountType->addItem(QStringLiteral("Monto fijo"), combo_pricing::fixed);
    m_discount = new QLineEdit;
    m_discount->setObjectName(QStringLiteral("discountField"));
    m_discount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto *discountCell = new QWidget;
    auto *discountColumn = new QVBoxLayout(discountCell);
    discountColumn->setContentsMargins(0, 0, 0, 0);
    discountColumn->setSpacing(2);
    // Left empty here; refreshPricing sets the text, since it depends on the discount type.
    m_discountCaption = new QLabel;
    style_roles::apply(m_discountCaption, StyleRole::Caption);
    discountColumn->addWidget(m_discountCaption);
    discountColumn->addWidget(m_discount);
    m_discountRow->addWidget(form_page::captioned({ QStringLiteral("Descuento global opcional") }, m_discountType), 1);
    m_discountRow->addWidget(discountCell, 1);
    m_form->addField(QStringLiteral("discount_value"), QString(), discount);
    column->addWidget(m_form);

    // The pricing summary.
    auto *summary = new QFrame;
    summary->setObjectName(QStringLiteral("pricingSummary"));
    style_roles::apply(summary, StyleRole::Card, QStringLiteral("border-radius: 8px;"));
    auto *summaryColumn = new QVBoxLayout(summary);
    summaryColumn->setContentsMargins(12, 12, 12, 12);
    auto *summaryTitle = new QLabel(QStringLiteral("Resumen del combo"));
    style_roles::apply(summaryTitle, StyleRole::Heading);
    summaryColumn->addWidget(summaryTitle);
    auto *statsRow = new QHBoxLayout;
    const QString statNames[3]
        = { QStringLiteral("Precio normal"), QStringLiteral("Precio combo"), QStringLiteral("Ahorro estimado") };
    // The order is fixed by refreshPricing, which writes the normal total to 0, the combo total to
    // 1 and the saving to 2. A new figure needs a place in both.
    for (int i = 0; i < 3; ++i) {
        auto *stat = new QFrame;
        stat->setFixedWidth(180);
        style_roles::apply(stat, StyleRole::Outline, QStringLiteral("border-radius: 8px;"));
        auto *statColumn = new QVBoxLayout(stat);
        statColumn->setContentsMargins(10, 8, 10, 8);
        auto *name = new QLabel(statNames[i]);
        style_roles::apply(name, StyleRole::Caption);
        m_stats[i] = new QLabel;
        m_stats[i]->setObjectName(QStringLiteral("stat%1").arg(i));
        style_roles::apply(m_stats[i], StyleRole::Strong);
        statColumn->addWidget(name);
        statColumn->addWidget(m_stats[i]);
        statsRow->addWidget(stat);
    }
    statsRow->addStretch();
    summaryColumn->addLayout(statsRow);
    auto *note = new QLabel(QStringLiteral(
        "El descuento global es opcional y sirve como punto de partida. Si la publicidad ya existe, puedes escribir "
        "el precio exacto de cada producto para que el total del combo coincida al centavo."));
    note->setWordWrap(true);
    style_roles::apply(note, StyleRole::Muted);
    summaryColumn->addWidget(note);
    column->addWidget(summary);

    m_active = new QCheckBox(QStringLiteral("Combo activo"));
    m_active->setObjectName(QStringLiteral("activeSwitch"));
    column->addWidget(m_active);
    m_limited = new QCheckBox(QStringLiteral("Vigencia limitada"));
    m_limited->setObjectName(QStringLiteral("limitedSwitch"));
    column->addWidget(m_limited);
    auto *limitedNote = new QLabel(QStringLiteral("Define una ventana de aplicacion para la promo"));
    style_roles::apply(limitedNote, StyleRole::Muted);
    column->addWidget(limitedNote);
    // One container for both buttons, so refreshSchedule can hide or show them together.
    m_schedule = new QWidget;
    m_scheduleRow = new QBoxLayout(QBoxLayout::LeftToRight, m_schedule);
    m_scheduleRow->setContentsMargins(0, 0, 0, 0);
    m_startButton = new QPushButton(material_icons::themedIcon(QStringLiteral("schedule")), QString());
    m_startButton->setObjectName(QStringLiteral("startButton"));
    m_endButton = new QPushButton(material_icons::themedIcon(QStringLiteral("event")), QString());
    m_endButton->setObjectName(QStringLiteral("endButton"));
    for (QPushButton *button : { m_startButton, m_endButton })
        style_roles::apply(button, StyleRole::OutlineButton);
    m_scheduleRow->addWidget(m_startButton, 1);
    m_scheduleRow->addWidget(m_endButton, 1);
    column->addWidget(m_schedule);

    auto *linesHeading = new QHBoxLayout;
    auto *linesTitle = new QLabel(QStringLiteral("Productos del combo"));
    style_roles::apply(linesTitle, StyleRole::Heading);
    m_addItem = new QPushButton(material_icons::themedIcon(QStringLiteral("add")), QStringLiteral("Agregar producto"));
    m_addItem->setObjectName(QStringLiteral("addItemButton"));
    style_roles::apply(m_addItem, StyleRole::OutlineButton);
    linesHeading->addWidget(linesTitle);
    linesHeading->addStretch();
    linesHeading->addWidget(m_addItem);
    column->addLayout(linesHeading);
    // Holds only the line cards, because rebuildLines empties this layout completely; anything
    // else put in it would be removed with them.
    auto *linesBox = new QWidget;
    m_linesLayout = new QVBoxLayout(linesBox);
    m_linesLayout->setContentsMargins(0, 0, 0, 0);
    m_linesLayout->setSpacing(8);
    column->addWidget(linesBox);

    m_cancel = new QPushButton(QStringLiteral("Cancelar"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    style_roles::apply(m_cancel, StyleRole::OutlineButton);
    m_form->addButton(m_cancel);
    column->addSpacing(8);
    // The buttons are placed here, apart from the form's fields, so that they come after the
    // summary, the schedule and the product lines.
    m_form->placeButtons(column);
    column->addStretch();

    form_page::finish(this, shell, [this] { cargar(); });

    connect(m_name, &QLineEdit::textChanged, this, [this](const QString &text) { m_state.name = text; });
    connect(m_description, &QPlainTextEdit::textChanged, this,
        [this] { m_state.description = m_description->toPlainText(); });
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
    // filling the form cannot overwrite the stored type.
    connect(m_discountType, &QComboBox::activated, this, [this](int index) {
        m_state.setDiscountType(m_discountType->itemData(index).toString());
        refreshPricing();
    });
    connect(m_discount, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_state.setDiscountText(text);
        refreshPricing();
    });
    connect(m_active, &QCheckBox::toggled, this, [this](bool on) { m_state.active = on; });
    connect(m_limited, &QCheckBox::toggled, this, [this](bool on) {
        m_state.setLimitedTime(on);
        refreshSchedule();
    });
    connect(m_startButton, &QPushButton::clicked, this, [this] { pickDateTime(false); });
    connect(m_endButton, &QPushButton::clicked, this, [this] { pickDateTime(true); });
    // The rebuild can run at once here, unlike in the lines' own handlers, because this button is
    // outside the cards being replaced.
    connect(m_addItem, &QPushButton::clicked, this, [this] {
        m_state.addItem();
        rebuildLines();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] { leave(); });
    connect(m_form, &FormView::saveRequested, this, [this] { guardar(); });
    // Unsaved means that the JSON differs from the clean copy, so typing a change and undoing it
    // by hand counts as unchanged. While a load runs, or after a failed one in edit mode, m_loaded
    // is off and nothing is reported.
    leave_guard::watch(linesBox, [this] { return m_loaded && m_state.toJson() != m_cleanJson; });

    // Drawn once from the default state, so that captions, schedule texts and totals are set
    // before the load answers.
    fillFields();
    cargar();
}

// An index outside 0 to 2 gives an empty text.
QString ComboFormScreen::statText(int index) const
{
    return index >= 0 && index < 3 ? m_stats[index]->text() : QString();
}

// Runs at construction and again whenever the page shell asks for it. Until it ends, m_loaded is
// off, which makes guardar return at once, and the save action is disabled.
QCoro::Task<void> ComboFormScreen::cargar()
{
    m_loaded = false;
    m_stack->showLoading();
    m_form->saveAction()->setEnabled(false);
    return m_loader.run(leerFormulario(m_productos, m_combos, m_id), [this](Outcome<ComboFormState> outcome) {
        if (!outcome.ok()) {
            const QString message
                = failure_report::prefixed(QStringLiteral("Error al cargar formulario: "), outcome.error());
            ToastService::show(this, message, ToastKind::Error);
            // The two modes part here: a stored combo that cannot be read leaves the page in its
            // failed state with saving off, while a new one goes on below with a default state and
            // stays usable.
            if (isEdit()) {
                // Nothing is saved over a stored combo that could not be read.
                m_stack->showFailed(message);
                return;
            }
            m_state = ComboFormState();
        } else {
            m_state = std::move(outcome.get());
        }
        // The fields and lines must show the new state before it is declared clean. m_loaded comes
        // last, so the leave guard starts comparing only once m_cleanJson belongs to this load.
        fillFields();
        rebuildLines();
        m_stack->showContent();
        m_form->saveAction()->setEnabled(true);
        markClean();
        m_loaded = true;
    });
}

// Sets both baselines, the form's own and the JSON the leave guard compares with. Call it only
// when m_state holds what was just loaded or saved; otherwise real edits would pass as unchanged.
void ComboFormScreen::markClean()
{
    m_form->markClean();
    m_cleanJson = m_state.toJson();
}

void ComboFormScreen::fillFields()
{
    // Without the blockers these setters would run the change handlers and write back into the
    // state that is being shown. As the handlers stay silent, the schedule and the prices are
    // refreshed by hand at the end.
    const QSignalBlocker a(m_name), b(m_description), c(m_discount), d(m_discountType), e(m_active), f(m_limited);
    m_name->setText(m_state.name);
    m_description->setPlainText(m_state.description);
    m_discount->setText(m_state.discountText());
    // A stored type the choice lacks stays the state's and prices as a fixed amount.
    m_discountType->setCurrentIndex(m_discountType->findData(m_state.discountType()));
    m_active->setChecked(m_state.active);
    m_limited->setChecked(m_state.limitedTime());
    refreshSchedule();
    refreshPricing();
}

void ComboFormScreen::refreshSchedule()
{
    // Only the visibility follows the switch; the texts are set either way, so they are right when
    // the row appears.
    m_schedule->setVisible(m_state.limitedTime());
    const auto text = [](const std::optional<QDateTime> &moment) {
        return moment ? combos::formatDateTime(*moment) : QStringLiteral("Seleccionar");
    };
    m_startButton->setText(QStringLiteral("Inicio: ") + text(m_state.start()));
    m_endButton->setText(QStringLiteral("Fin: ") + text(m_state.end()));
}

// Drops the cards and builds them again from the state. What was typed survives because the
// handlers have already stored it, but keyboard focus and the error messages on display do not.
// Use it when lines or products change; for an amount, refreshPricing is enough and leaves the
// cursor in place.
void ComboFormScreen::rebuildLines()
{
    // takeAt hands over the layout item, which must be deleted here. Its widget is a separate
    // object and goes through deleteLater, as a signal of one of its children may still be
    // running.
    while (QLayoutItem *item = m_linesLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // Cleared with the cards, so that refreshPricing and relayout never reach widgets awaiting
    // deletion.
    m_lines.clear();
    const QList<ComboFormState::Option> options = m_state.productOptions();
    for (int i = 0; i < m_state.items().size(); ++i) {
        const combo_pricing::ItemInput &item = m_state.items()[i];
        Line w;
        w.card = new QFrame;
        w.card->setObjectName(QStringLiteral("comboItem:%1").arg(i));
        style_roles::apply(w.card, StyleRole::Card, QStringLiteral("border-radius: 8px;"));
        auto *cardColumn = new QVBoxLayout(w.card);
        cardColumn->setContentsMargins(12, 10, 12, 10);

        SearchableSelectField<qint64>::Config config;
        config.hint = QStringLiteral("Selecciona un producto");
        config.searchHint = QStringLiteral("Buscar producto...");
        config.emptyText = QStringLiteral("No hay productos disponibles");
        for (const ComboFormState::Option &option : options)
            config.options.append({ option.id, option.label, option.extra });
        config.initialValue = item.productId;
        config.key = QStringLiteral("combo-item-product-%1-%2")
                         .arg(i)
                         .arg(item.productId ? QString::number(*item.productId) : QStringLiteral("none"));
        config.onChanged = [this, i](const qint64 &id) {
            m_state.setProduct(i, id);
            // Later: the field that called is rebuilt with its line.
            QTimer::singleShot(0, this, [this] { rebuildLines(); });
        };
        // Asks the state and ignores the value passed in, since onChanged has already stored the
        // choice there. An empty error text becomes nullopt, meaning the field passes.
        config.validator = [this, i](const std::optional<qint64> &) -> std::optional<QString> {
            const QString error = m_state.productError(i);
            return error.isEmpty() ? std::nullopt : std::optional(error);
        };
        w.product = new SearchableSelectField<qint64>(config);
        w.product->setObjectName(config.key);
        // The texts are given in the constructors, before textChanged is connected below, so a
        // rebuild does not write to the state.
        w.quantity = new QLineEdit(item.quantity);
        w.quantity->setObjectName(QStringLiteral("quantity"));
        w.quantity->setInputMethodHints(Qt::ImhDigitsOnly);
        w.price = new QLineEdit(item.comboUnitPrice);
        w.price->setObjectName(QStringLiteral("price"));
        w.price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        w.quantityError = new FieldErrorLine;
        w.priceError = new FieldErrorLine;
        w.remove = new QToolButton;
        w.remove->setObjectName(QStringLiteral("removeItem"));
        w.remove->setIcon(
            material_icons::icon(QStringLiteral("delete"), style_roles::color(style_roles::Tone::Danger)));
        w.remove->setToolTip(QStringLiteral("Quitar"));
        w.remove->setAutoRaise(true);

        auto *fieldsBox = new QWidget;
        w.fields = new QBoxLayout(QBoxLayout::LeftToRight, fieldsBox);
        w.fields->setContentsMargins(0, 0, 0, 0);
        // The stretches 3, 1 and 2 share the spare width, about half to the product, a sixth to
        // the quantity and a third to the price; the remove button takes only its own size.
        w.fields->addWidget(form_page::captioned({}, w.product), 3);
        w.fields->addWidget(form_page::captioned({ QStringLiteral("Cantidad"), w.quantityError }, w.quantity), 1);
        auto *priceCell = form_page::captioned({ QStringLiteral("Precio unitario combo"), w.priceError }, w.price);
        auto *priceHelp = new QLabel(QStringLiteral("Dejalo vacio para usar el descuento global"));
        style_roles::apply(priceHelp, StyleRole::Caption);
        priceHelp->setWordWrap(true);
        priceCell->layout()->addWidget(priceHelp);
        w.fields->addWidget(priceCell, 2);
        w.fields->addWidget(w.remove, 0, Qt::AlignTop | Qt::AlignRight);
        cardColumn->addWidget(fieldsBox);

        auto *figuresRow = new QHBoxLayout;
        w.figures = new QLabel;
        w.figures->setObjectName(QStringLiteral("figures"));
        w.figures->setWordWrap(true);
        w.tag = new QLabel;
        w.tag->setObjectName(QStringLiteral("priceTag"));
        figuresRow->addWidget(w.figures, 1);
        figuresRow->addWidget(w.tag);
        cardColumn->addLayout(figuresRow);
        m_linesLayout->addWidget(w.card);

        connect(w.quantity, &QLineEdit::textChanged, this, [this, i](const QString &text) {
            m_state.setQuantity(i, text);
            refreshPricing();
        });
        connect(w.price, &QLineEdit::textChanged, this, [this, i](const QString &text) {
            m_state.setPrice(i, text);
            refreshPricing();
        });
        connect(w.remove, &QToolButton::clicked, this, [this, i] {
            // A refused removal changes nothing in the state, so the cards stay as they are and
            // only the message is shown.
            if (!m_state.removeItem(i))
                return ToastService::show(this, ComboFormState::minItemsMessage, ToastKind::Error);
            // Later: the button that asked is inside the card being taken away.
            QTimer::singleShot(0, this, [this] { rebuildLines(); });
        });
        m_lines.append(w);
    }
    // New rows start side by side and no resize event need follow, so the direction for the
    // present width is set here. The figures and tags are still empty until refreshPricing fills
    // them.
    relayout();
    refreshPricing();
}

void ComboFormScreen::refreshPricing()
{
    // Any type other than percentage is captioned as a fixed amount.
    m_discountCaption->setText(m_state.discountType() == combo_pricing::percentage
            ? QStringLiteral("Descuento %")
            : QStringLiteral("Descuento fijo en lempiras"));
    const combo_pricing::Preview preview = m_state.preview();
    m_stats[0]->setText(lempiras(preview.normalTotal));
    m_stats[1]->setText(lempiras(preview.comboTotal));
    m_stats[2]->setText(lempiras(preview.saving));
    // Bounded by both lists because they can differ for a moment: during a load fillFields calls
    // this with the new state while the old cards still stand.
    for (int i = 0; i < m_lines.size() && i < preview.lines.size(); ++i) {
        const combo_pricing::LinePreview &line = preview.lines[i];
        m_lines[i].figures->setText(
            QStringLiteral("Precio base: %1    Total normal: %2    Total combo: %3")
                .arg(lempiras(line.baseUnitPrice), lempiras(line.normalTotal), lempiras(line.comboTotal)));
        m_lines[i].tag->setText(line.manual ? QStringLiteral("Precio manual") : QStringLiteral("Precio calculado"));
        style_roles::apply(m_lines[i].tag, line.manual ? StyleRole::Warning : StyleRole::Success);
    }
}

// Goes through all the lines, not just the first bad one. A field that passes is given its empty
// text too, which replaces a message from an earlier attempt.
void ComboFormScreen::showLineErrors()
{
    for (int i = 0; i < m_lines.size(); ++i) {
        m_lines[i].product->validate();
        showError(m_lines[i].quantityError, m_state.quantityError(i));
        showError(m_lines[i].priceError, m_state.priceError(i));
    }
}

void ComboFormScreen::guardar()
{
    // Stops a save before the load has ended and a second one while the first is still being sent.
    if (!m_loaded || m_form->isSubmitting())
        return;
    FieldErrors errors;
    if (const QString e = m_state.nameError(); !e.isEmpty())
        errors.append({ QStringLiteral("name"), e });
    if (const QString e = m_state.discountError(); !e.isEmpty())
        errors.append({ QStringLiteral("discount_value"), e });
    // Run even if the form's own fields fail, so that one attempt shows the problems of both
    // parts. It also has to precede the focus search below, which reads the messages it sets.
    showLineErrors();
    const bool formPasses = m_form->validate(errors).isEmpty();
    // Entered only when the form's fields pass, so the lines do not compete with them for the
    // keyboard. Within a line the product comes first, then the quantity, then the price.
    if (formPasses && !m_state.fieldsPass()) {
        // The lines stand under the form's fields: the first of their
        // controls with a message takes the keyboard.
        for (const Line &line : std::as_const(m_lines)) {
            if (!line.product->errorText().isEmpty()) {
                refusal_focus::focus(line.product, line.product);
                return;
            }
            if (refusal_focus::focusFirst({ { line.quantity, line.quantityError }, { line.price, line.priceError } }))
                return;
        }
    }
    if (!formPasses || !m_state.fieldsPass())
        return;
    // Checked last, when the single fields are in order; its message goes to a toast because it is
    // not tied to one field.
    if (const QString message = m_state.saveCheck(); !message.isEmpty())
        return ToastService::show(this, message, ToastKind::Error);
    // Built before it is sent: what is typed while it runs is not part of it.
    Json combo = m_state.toJson();
    m_form->submit(guardarCombo(m_combos, m_id, std::move(combo)), [this](Outcome<Json> outcome) {
        if (!outcome.ok()) {
            // An unknown outcome is told by the form; a refusal in the backend's words.
            if (!write_outcome::isUnknown(outcome.error()))
                ToastService::show(this,
                    QStringLiteral("Error al guardar combo: ")
                        + write_outcome::refusedText(outcome.error(), QStringLiteral("no se pudo guardar.")),
                    ToastKind::Error);
            // The page stays open and the clean JSON is not renewed, so the edits still count as
            // unsaved and can be sent again.
            return;
        }
        ToastService::show(
            this, isEdit() ? QStringLiteral("Combo actualizado") : QStringLiteral("Combo creado"), ToastKind::Success);
        // Must come before the navigation, so that the leave guard finds no difference when the
        // page is replaced.
        markClean();
        m_nav.replace(combosListPath);
    });
}

// Serves both ends of the schedule: false sets the start, true the end. The pickers run in a
// coroutine, so this returns before the user has chosen.
void ComboFormScreen::pickDateTime(bool end)
{
    const QDateTime initial = m_state.pickerStart(end, QDateTime::currentDateTime());
    DatePickerSpec spec;
    spec.initial = initial.date();
    spec.first = QDate(2020, 1, 1);
    spec.last = QDate(2100, 1, 1);
    // The date, then the time; either cancelled changes nothing.
    auto ask = [](QPointer<QWidget> parent, DatePickerSpec spec,
                   QDateTime initial) -> QCoro::Task<std::optional<QDateTime>> {
        const std::optional<QDate> date = co_await DatePickerDialog::pick(parent, spec, QDate::currentDate());
        // The QPointer turns null if the form is destroyed while the date dialog is open; the time
        // dialog is then not opened on a dead parent.
        if (!date || !parent)
            co_return std::nullopt;
        const std::optional<QTime> time = co_await TimePickerDialog::pick(parent, initial.time());
        if (!time)
            co_return std::nullopt;
        // Built from hour and minute only, so the seconds are zero: 14:30:45 is stored as
        // 14:30:00.
        co_return QDateTime(*date, QTime(time->hour(), time->minute()));
    };
    launchGuarded(
        this, ask(QPointer<QWidget>(this), spec, initial), [this, end](Outcome<std::optional<QDateTime>> outcome) {
            // A failure and a cancelled dialog both end here with the earlier date kept.
            if (!outcome.ok() || !outcome.get())
                return;
            if (end)
                m_state.setEnd(*outcome.get());
            else
                m_state.setStart(*outcome.get());
            refreshSchedule();
        });
}

void ComboFormScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Switches the rows between side by side and stacked. The schedule and discount rows stand side by
// side from a page width of 732 (732 - 32 = 700), the product lines from 816 (816 - 32 - 24 =
// 760). At 800, then, the first two are in a row while the lines are stacked.
void ComboFormScreen::relayout()
{
    const int available = width() - 32;
    const auto direction = [](bool wide) { return wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom; };
    m_discountRow->setDirection(direction(available >= 700));
    m_scheduleRow->setDirection(direction(available >= 700));
    for (const Line &line : m_lines)
        line.fields->setDirection(direction(available - 24 >= 760));
}

// Shared by the cancel button and the page shell. It asks nothing about unsaved changes itself;
// that condition is registered with leave_guard in the constructor.
void ComboFormScreen::leave()
{
    m_nav.replace(combosListPath);
}
