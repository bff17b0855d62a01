/*
 * Builds a modal dialog that works on one transfer line, held in m_row. A search runs through
 * m_loader into m_items, showResults lists those entries in the same order, and elegir uses the
 * list row as the index into m_items to merge the pick into m_row. The typed quantity stays in its
 * field until confirmar joins it to a copy of the row and checks it. A line that passes goes into
 * the shared m_answer, which choose returns once the dialog has closed.
 */
#include "screens/transferencias/transfer_detalle_dialog.h"

#include "data/json_cast.h"
#include "screens/common/key_hooks.h"
#include "ui/busy_indicator.h"
#include "ui/dialog_rules.h"
#include "ui/dialog_wait.h"
#include "ui/field_error_line.h"
#include "ui/frames/latest_loader.h"
#include "ui/key_rules.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using transferencias::DetalleRow;

TransferDetalleDialog::TransferDetalleDialog(
    DetalleRow row, bool editing, bool restaurante, Search search, QWidget *parent)
    : QDialog(parent)
    , m_row(std::move(row))
    , m_search_fn(std::move(search))
    , m_loader(new LatestLoader(this))
{
    setObjectName(QStringLiteral("transferDetalleDialog"));
    setWindowTitle(editing ? QStringLiteral("Editar detalle") : QStringLiteral("Agregar detalle"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    resize(680, 560);
    // Without the type box the user could not see or change another type, so the row is set to the
    // one type this form offers before anything reads it.
    if (!restaurante)
        m_row.tipo = QStringLiteral("Producto");

    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(windowTitle(), this);
    style_roles::apply(title, StyleRole::Title);
    layout->addWidget(title);

    if (restaurante) {
        auto *tipoRow = new QHBoxLayout;
        tipoRow->addWidget(new QLabel(QStringLiteral("Tipo"), this));
        m_tipo = new QComboBox(this);
        m_tipo->setObjectName(QStringLiteral("tipoBox"));
        m_tipo->addItems({ QStringLiteral("Producto"), QStringLiteral("Ingrediente") });
        // On a non-editable combo box this selects the entry with the same text; a text matching
        // neither entry leaves the first one selected.
        m_tipo->setCurrentText(m_row.tipo);
        tipoRow->addWidget(m_tipo, 1);
        layout->addLayout(tipoRow);
        // activated comes only from the user's choice, so the setCurrentText above does not run
        // setTipo while the form is still being built.
        connect(m_tipo, &QComboBox::activated, this, [this](int) { setTipo(m_tipo->currentText()); });
    } else {
        layout->addWidget(new QLabel(QStringLiteral("Tipo: Producto"), this));
    }

    auto *searchRow = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("itemSearch"));
    dialog_rules::notInput(m_search);
    m_search->addAction(
        material_icons::themedIcon(QStringLiteral("search"), QPalette::Text), QLineEdit::LeadingPosition);
    searchRow->addWidget(m_search, 1);
    m_searchButton = new QToolButton(this);
    m_searchButton->setObjectName(QStringLiteral("searchButton"));
    m_searchButton->setIcon(material_icons::themedIcon(QStringLiteral("arrow_forward")));
    m_searchButton->setToolTip(QStringLiteral("Buscar"));
    searchRow->addWidget(m_searchButton);
    m_busy = new BusyIndicator(QStringLiteral("searchBusy"), 40, this);
    m_busy->hide();
    searchRow->addWidget(m_busy);
    layout->addLayout(searchRow);
    // Enter in the search field searches; it does not confirm the line.
    key_hooks::onEnter(m_search, [this] { buscar(); });
    connect(m_searchButton, &QToolButton::clicked, this, &TransferDetalleDialog::buscar);
    // The button and the indicator swap places, so a running search cannot be started again from
    // the button.
    connect(m_loader, &LatestLoader::busyChanged, this, [this](bool busy) {
        m_searchButton->setVisible(!busy);
        m_busy->setVisible(busy);
    });

    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("selectedBox"));
    style_roles::apply(box, StyleRole::Outline, QStringLiteral("border-radius: 6px;"));
    auto *boxLayout = new QVBoxLayout(box);
    m_selected = new QLabel(box);
    m_selected->setObjectName(QStringLiteral("selectedItem"));
    m_selected->setWordWrap(true);
    m_selectedStock = new QLabel(box);
    m_selectedStock->setObjectName(QStringLiteral("selectedStock"));
    // The box is as tall with an item as without, so that choosing one moves
    // nothing below it: two lines for the name (a longer one is cut), one
    // kept for the stock while there is none to show.
    const int line = m_selected->fontMetrics().lineSpacing();
    m_selected->setFixedHeight(2 * line);
    m_selected->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_selectedStock->setMinimumHeight(line);
    reserved_room::keep(m_selectedStock);
    boxLayout->addWidget(m_selected);
    boxLayout->addWidget(m_selectedStock);
    layout->addWidget(box);

    m_results = new QListWidget(this);
    m_results->setObjectName(QStringLiteral("results"));
    m_results->setMaximumHeight(220);
    m_results->setWordWrap(true);
    m_results->setSpacing(2);
    m_empty = new QLabel(QStringLiteral("Sin resultados"), this);
    m_empty->setObjectName(QStringLiteral("noResults"));
    m_empty->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    style_roles::apply(m_empty, StyleRole::Muted);
    // The results or their absence take the same room: a search that finds
    // something does not push the quantity down.
    m_found = new QStackedWidget(this);
    m_found->setObjectName(QStringLiteral("resultsArea"));
    m_found->addWidget(m_empty);
    m_found->addWidget(m_results);
    // Taken from the list's own maximum, 220, so that the two heights cannot drift apart.
    m_found->setFixedHeight(m_results->maximumHeight());
    layout->addWidget(m_found);
    // Keyboard activation and a plain click both choose. One gesture can raise both signals;
    // elegir then runs again with the same row.
    connect(
        m_results, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { elegir(m_results->row(item)); });
    connect(
        m_results, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { elegir(m_results->row(item)); });

    layout->addWidget(new QLabel(QStringLiteral("Cantidad"), this));
    m_cantidad = new QLineEdit(m_row.cantidad, this);
    m_cantidad->setObjectName(QStringLiteral("cantidad"));
    // A hint for on-screen keyboards, not a validator: other text can still be typed, and it is
    // checked only in confirmar.
    m_cantidad->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    layout->addWidget(m_cantidad);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("dialogError"));
    m_error->setWordWrap(true);
    style_roles::apply(m_error, StyleRole::Danger);
    m_error->setMinimumHeight(line);
    reserved_room::keep(m_error);
    m_error->hide();
    layout->addWidget(m_error);
    layout->addStretch();

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Push buttons in a QDialog are auto-default unless told otherwise, which would let Enter
    // press this one.
    cancel->setAutoDefault(false);
    QPushButton *ok = buttons->addButton(
        editing ? QStringLiteral("Guardar") : QStringLiteral("Agregar"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("confirmButton"));
    // Enter in the quantity confirms the line; Enter in the results picks
    // the item (a list keeps Enter) without confirming.
    key_rules::bindDialog(this, buttons);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Goes to confirmar and not straight to accept, so a line with a problem keeps the dialog
    // open.
    connect(ok, &QPushButton::clicked, this, &TransferDetalleDialog::confirmar);

    // The row's own type is passed, so setTipo skips its reset and an edited line keeps its item;
    // only the placeholder is set.
    setTipo(m_row.tipo);
    showSelected();
    showResults();
    m_search->setFocus();
}

QCoro::Task<std::optional<DetalleRow>> TransferDetalleDialog::choose(
    QWidget *parent, DetalleRow row, bool editing, bool restaurante, Search search)
{
    // Nothing deletes this pointer here: WA_DeleteOnClose frees the dialog when it closes.
    auto *dialog = new TransferDetalleDialog(std::move(row), editing, restaurante, std::move(search), parent);
    // The shared pointer is copied before the wait because `dialog` may be gone after it.
    // Cancelling never writes the answer, so the optional comes back empty.
    const auto answer = dialog->m_answer;
    co_await openAndWait(dialog);
    co_return *answer;
}

bool TransferDetalleDialog::isSearching() const
{
    return m_loader->isBusy();
}

void TransferDetalleDialog::setTipo(const QString &tipo)
{
    if (tipo != m_row.tipo) {
        // Another kind of item: what was chosen and found belongs to the other list.
        const QString cantidad = m_row.cantidad;
        // The quantity is saved before this call and put back after it, so it survives a change of
        // type whatever limpiarItem resets.
        m_row.limpiarItem();
        m_row.cantidad = cantidad;
        m_row.tipo = tipo;
        m_items = Json::array();
        // A search still running was asked for the former type; its answer must not refill m_items
        // under the new one.
        m_loader->drop();
        m_search->clear();
        showSelected();
        showResults();
    }
    m_search->setPlaceholderText(QStringLiteral("Buscar ") + m_row.tipo.toLower() + QStringLiteral("..."));
}

// Passes the row's type and the text as typed, even when empty. m_items and the list are replaced
// together in the callback, which keeps list rows valid as indexes for elegir.
void TransferDetalleDialog::buscar()
{
    const QString tipo = m_row.tipo;
    m_loader->run(m_search_fn(tipo, m_search->text()), [this](Outcome<Json> outcome) {
        // A failed search says nothing: the results found before stay.
        if (outcome.ok() && outcome.get().is_array()) {
            m_items = outcome.get();
            showResults();
        }
    });
}

void TransferDetalleDialog::elegir(int index)
{
    // Also covers the -1 that QListWidget::row gives for an item it does not hold.
    if (index < 0 || index >= int(m_items.size()))
        return;
    // The field may be ahead of m_row.cantidad, so its text is read first and written over
    // whatever quantity the merged row carries.
    const QString cantidad = m_cantidad->text();
    m_row = transferencias::elegir(m_row, m_items[size_t(index)]);
    m_row.cantidad = cantidad;
    // The message may have been about the missing item, so it goes as soon as one is picked.
    m_error->hide();
    m_error->clear();
    showSelected();
}

void TransferDetalleDialog::confirmar()
{
    // The check runs on a copy: a rejected line leaves m_row as it was.
    DetalleRow row = m_row;
    // Spaces around the number are dropped for both the check and the answer: " 5 " becomes "5".
    row.cantidad = m_cantidad->text().trimmed();
    if (const auto problem = transferencias::checkLinea(row)) {
        m_error->setText(*problem);
        m_error->show();
        // The keyboard goes where the problem is: the search without an
        // item, the quantity for the rest.
        QLineEdit *field = !row.itemId || !row.itemNombre ? m_search : m_cantidad;
        field->setFocus(Qt::OtherFocusReason);
        // With the text selected, the next key typed replaces it.
        field->selectAll();
        return;
    }
    *m_answer = row;
    // The answer is stored before closing, because choose reads it as soon as its wait ends.
    accept();
}

void TransferDetalleDialog::showSelected()
{
    if (!m_row.itemNombre) {
        m_selected->setText(QStringLiteral("Ningún item seleccionado"));
        // Removes the strong style that an earlier selection may have left on the label.
        style_roles::clear(m_selected);
    } else {
        m_selected->setText(*m_row.itemNombre);
        style_roles::apply(m_selected, StyleRole::Strong);
    }
    // Only an absent stock hides the label; a stock of 0 is a value and is shown.
    if (!m_row.disponible) {
        m_selectedStock->hide();
        return;
    }
    QString text;
    // -1 stands for unlimited stock, so it gives "Disponible: Sin límite" with no unit, even if
    // the row has one.
    if (*m_row.disponible == -1) {
        text = QStringLiteral("Disponible: Sin límite");
    } else {
        text = QStringLiteral("Disponible: ") + transferencias::stockText(*m_row.disponible);
        if (m_row.unidad)
            text += u' ' + *m_row.unidad;
    }
    m_selectedStock->setText(text);
    m_selectedStock->show();
}

void TransferDetalleDialog::showResults()
{
    m_results->clear();
    // Adds one entry per element, in order, so row 2 of the list is m_items[2]. The line break
    // keeps name and stock in a single entry.
    for (const Json &item : m_items)
        m_results->addItem(transferencias::nombreResultado(item) + u'\n' + transferencias::disponibleResultado(item));
    // The cast is needed because the two branches are pointers to different classes, which the
    // conditional operator cannot bring to a common type itself.
    m_found->setCurrentWidget(m_items.empty() ? static_cast<QWidget *>(m_empty) : m_results);
}
