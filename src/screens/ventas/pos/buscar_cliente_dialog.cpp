/*
 * Lets the user pick a customer from a list already in memory and passes the choice to the sale.
 * Each change of the search text refills the list through fill(), which keeps the matches in row
 * order; a click, an activation or Enter from the search ends in pickRow(), which stores the
 * customer and accepts. choose() waits for that and reads the shared answer, since the dialog
 * deletes itself on closing. buscarCliente() ties it to the model, which may disappear during the
 * wait.
 */
#include "screens/ventas/pos/buscar_cliente_dialog.h"

#include "core/guarded_launch.h"
#include "screens/common/key_hooks.h"
#include "screens/ventas/pos/buscar_cliente_state.h"
#include "screens/ventas/pos/sale_model.h"
#include "ui/dialog_rules.h"
#include "ui/dialog_wait.h"
#include "ui/key_rules.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// A customer entry: the name in bold and, under it, its RTN or phone in grey.
class ClienteDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString second = index.data(Qt::UserRole).toString();
        const QString name = index.data(TitleRole).toString();
        // With the text removed the style draws just the background, selection and focus;
        // otherwise it would draw the item's own text beneath the two lines painted here.
        opt.text.clear();
        QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        // Both lines are laid out inside this inset, which sizeHint counts as twice the padding.
        const QRect area = opt.rect.adjusted(padding, padding, -padding, -padding);
        const bool selected = opt.state & QStyle::State_Selected;
        // The painter is shared with the other rows, so font and pen are put back at the end.
        painter->save();
        QFont bold = opt.font;
        bold.setBold(true);
        painter->setFont(bold);
        // The highlight's own text colour keeps a marked row readable; the second line gives up
        // its muted tone for the same reason.
        painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QFontMetrics boldMetrics(bold);
        painter->drawText(QRect(area.left(), area.top(), area.width(), boldMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter, boldMetrics.elidedText(name, Qt::ElideRight, area.width()));
        if (!second.isEmpty()) {
            painter->setFont(opt.font);
            painter->setPen(selected ? opt.palette.color(QPalette::HighlightedText)
                                     : style_roles::color(style_roles::Tone::Muted, opt.palette));
            painter->drawText(
                QRect(area.left(), area.top() + boldMetrics.height() + 2, area.width(), opt.fontMetrics.height()),
                Qt::AlignLeft | Qt::AlignVCenter, opt.fontMetrics.elidedText(second, Qt::ElideRight, area.width()));
        }
        painter->restore();
    }

    // Has to agree with paint(). With a bold height of 16 and a plain height of 15, a name alone
    // needs 16 + 2 * 8 = 32, and a second line adds 15 + 2, giving 49. The width is left at 0
    // because paint() shortens long text to the row it gets.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QFont bold = option.font;
        bold.setBold(true);
        int height = QFontMetrics(bold).height() + padding * 2;
        if (!index.data(Qt::UserRole).toString().isEmpty())
            height += option.fontMetrics.height() + 2;
        return QSize(0, height);
    }

    // One past Qt::UserRole, which holds the second line, so the name can be read without
    // splitting the item's text.
    static constexpr int TitleRole = Qt::UserRole + 1;

private:
    static constexpr int padding = 8;
};

} // namespace

BuscarClienteDialog::BuscarClienteDialog(QList<Cliente> clientes, QWidget *parent)
    : QDialog(parent)
    , m_clientes(std::move(clientes))
{
    setObjectName(QStringLiteral("buscarClienteDialog"));
    setWindowTitle(QStringLiteral("Seleccionar cliente"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(500);

    auto *layout = new QVBoxLayout(this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchBox"));
    dialog_rules::notInput(m_search);
    m_search->setPlaceholderText(QStringLiteral("Nombre / RTN / teléfono..."));
    m_search->addAction(material_icons::icon(QStringLiteral("search"), palette().color(QPalette::PlaceholderText), 18),
        QLineEdit::LeadingPosition);
    layout->addWidget(m_search);
    layout->addSpacing(10);

    // The matches and "Sin resultados" share one place 300 high, so "Cerrar"
    // stays where it is whatever the search finds.
    auto *place = new QWidget(this);
    place->setFixedHeight(300);
    auto *placeLayout = new QStackedLayout(place);
    // In this mode the layout does not hide the page that is not current; fill() decides which of
    // the two is shown.
    placeLayout->setStackingMode(QStackedLayout::StackAll);
    m_list = new QListWidget(place);
    m_list->setObjectName(QStringLiteral("clienteList"));
    m_list->setItemDelegate(new ClienteDelegate(m_list));
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    placeLayout->addWidget(m_list);
    m_empty = new QLabel(QStringLiteral("Sin resultados"), place);
    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    placeLayout->addWidget(m_empty);
    layout->addWidget(place);

    auto *cerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    cerrar->setObjectName(QStringLiteral("cerrar"));
    // A QDialog gives Enter to an auto-default button, so without this Enter in the search could
    // close the dialog instead of taking the marked match.
    cerrar->setAutoDefault(false);
    connect(cerrar, &QPushButton::clicked, this, &QDialog::reject);
    key_rules::bindDialog(this, nullptr, cerrar);
    layout->addWidget(cerrar, 0, Qt::AlignRight);

    connect(m_search, &QLineEdit::textChanged, this, &BuscarClienteDialog::fill);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { pickRow(m_list->row(item)); });
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { pickRow(m_list->row(item)); });
    // From the search, Up and Down move the marked match and Enter takes it.
    key_hooks::steerList(m_search, m_list, [this](int row) { pickRow(row); });
    // An empty query matches everyone, so the dialog opens with the full list and its first row
    // marked.
    fill(QString());
    m_search->setFocus();
}

void BuscarClienteDialog::fill(const QString &text)
{
    // Replaced together with the rows below and in the same order, so a row number in the list is
    // also the index into m_matches.
    m_matches = pos_clientes::filter(m_clientes, text);
    m_list->clear();
    for (const Cliente &cliente : std::as_const(m_matches)) {
        const QString second = pos_clientes::subtitle(cliente);
        auto *item
            = new QListWidgetItem(second.isEmpty() ? cliente.nombre : cliente.nombre + QLatin1Char('\n') + second);
        // The delegate paints from these two roles; the item's text holds the same content joined
        // by a line break.
        item->setData(Qt::UserRole, second);
        item->setData(ClienteDelegate::TitleRole, cliente.nombre);
        m_list->addItem(item);
    }
    const bool empty = m_matches.isEmpty();
    // Marking the first match lets Enter take it without pressing Down first.
    if (!empty)
        m_list->setCurrentRow(0);
    m_list->setVisible(!empty);
    m_empty->setVisible(empty);
}

bool BuscarClienteDialog::showsEmptyText() const
{
    // isHidden() reports the label's own state. isVisible() would also be false while the dialog
    // itself is not on screen.
    return !m_empty->isHidden();
}

void BuscarClienteDialog::pickRow(int row)
{
    // Covers the -1 a list gives for no row as well as a row past the end; the dialog then stays
    // open.
    if (row < 0 || row >= m_matches.size())
        return;
    *m_answer = m_matches.at(row);
    accept();
}

QCoro::Task<std::optional<Cliente>> BuscarClienteDialog::choose(QWidget *parent, QList<Cliente> clientes)
{
    auto *dialog = new BuscarClienteDialog(std::move(clientes), parent);
    // Shares the optional with the dialog, so it can still be read after the dialog has deleted
    // itself.
    const std::shared_ptr<std::optional<Cliente>> answer = dialog->m_answer;
    const int result = co_await openAndWait(dialog);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return *answer;
}

QCoro::Task<void> buscarCliente(QWidget *owner, SaleModel *model)
{
    if (!owner || !model)
        co_return;
    // The sale can be closed while the dialog is open; this pointer then turns null and the choice
    // is dropped.
    QPointer<SaleModel> guardedModel(model);
    // The customers are handed over now, so the dialog searches the list as it stood on opening.
    QCoro::Task<void> step = launchGuarded(owner, BuscarClienteDialog::choose(owner, model->clientes()),
        [guardedModel](Outcome<std::optional<Cliente>> outcome) {
            // A failed wait and a dialog closed without a choice both leave the sale's customer
            // unchanged.
            if (!guardedModel || !outcome.ok() || !outcome.get())
                return;
            guardedModel->seleccionarCliente(*outcome.get());
        });
    co_await std::move(step);
}
