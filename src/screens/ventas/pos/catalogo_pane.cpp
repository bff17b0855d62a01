// One long view: the sale-parameters card's many small controls are each a
// few lines of wiring to the SaleModel; split apart they would only scatter it.
#include "screens/ventas/pos/catalogo_pane.h"

#include "core/guarded_launch.h"
#include "screens/ventas/pos/catalogo_grid.h"
#include "screens/ventas/pos/catalogo_state.h"
#include "screens/ventas/pos/pos_keys.h"
#include "services/image_loader.h"
#include "ui/busy_indicator.h"
#include "ui/confirm_dialog.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QTimer>
#include <QToolButton>

namespace {

// The first width that counts as wide: 800 sets the customer buttons in a row, 799 stacks them.
constexpr int kWideWidth = 800;
// Icons in the palette's text colour, read when drawn: they follow the theme.
QIcon icon(const QString &name)
{
    return material_icons::themedIcon(name, QPalette::ButtonText, 18);
}

QIcon icon(const QString &name, const QColor &color, int size = 18)
{
    return material_icons::icon(name, color, size);
}

// A drop-down of records' names whose list opens no wider than the field:
// a long name (a table's may have 255 characters) is shortened there and
// shown whole in its tooltip, instead of stretching the list across the
// window.
class NamesCombo : public QComboBox {
public:
    void showPopup() override
    {
        // The base class opens and places the list first; its geometry can be corrected only
        // afterwards.
        QComboBox::showPopup();
        QWidget *popup = view()->window();
        // When the view has no window of its own, window() is the window the field sits in, and
        // resizing that would resize the screen itself.
        if (popup == window() || popup->width() <= width())
            return;
        QRect bounds = popup->geometry();
        // Moving the left edge of a QRect keeps its right edge and so changes the width; the width
        // is therefore set after it.
        bounds.setLeft(mapToGlobal(QPoint(0, 0)).x());
        bounds.setWidth(width());
        popup->setGeometry(bounds);
    }
};

// An entry of a NamesCombo, its whole name in its tooltip.
void addName(QComboBox *combo, const QString &name, const QVariant &value)
{
    combo->addItem(name, value);
    combo->setItemData(combo->count() - 1, name, Qt::ToolTipRole);
}

// A field with its icon and label above the drop-down.
QWidget *labelledField(const QString &iconName, const QString &label, QComboBox *combo)
{
    // The box has no parent yet and takes over the combo through its layout; the caller must put
    // it into a layout to give it an owner.
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *caption = new QWidget;
    auto *row = new QHBoxLayout(caption);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    if (!iconName.isEmpty()) {
        auto *glyph = new QLabel;
        glyph->setPixmap(icon(iconName, style_roles::color(style_roles::Tone::Muted), 16).pixmap(16, 16));
        row->addWidget(glyph);
    }
    auto *text = new QLabel(label);
    style_roles::apply(text, StyleRole::Muted);
    row->addWidget(text);
    row->addStretch(1);
    layout->addWidget(caption);
    // The width hint comes from a length of 8 characters rather than from the longest entry, so a
    // long name does not push the pane wider.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(8);
    layout->addWidget(combo);
    return box;
}

// Dragging the chips' line sideways with the mouse; a press that turned
// into a drag does not click the chip it started on.
class DragScroll : public QObject {
public:
    // Owned by the scroll area, so the filter lives as long as the area it moves.
    DragScroll(QScrollArea *area)
        : QObject(area)
        , m_area(area)
    {
    }

    // The viewport, the holder and the chips share this one filter, so a drag may begin on a chip
    // as well as between two.
    void watch(QWidget *widget) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton) {
                // Measured in screen coordinates: the chips move under the pointer during a drag,
                // so positions within a widget would shift along with them.
                m_pressX = mouse->globalPosition().x();
                m_startValue = m_area->horizontalScrollBar()->value();
                m_pressed = true;
                m_dragging = false;
            }
            // The press goes on to the chip, since it may still turn out to be a plain click.
            return false;
        }
        case QEvent::MouseMove: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (!m_pressed || !(mouse->buttons() & Qt::LeftButton))
                return false;
            const qreal dx = mouse->globalPosition().x() - m_pressX;
            // Once past the start distance the drag stays on until the release, even if the
            // pointer comes back near where it began.
            if (!m_dragging && std::abs(dx) >= QApplication::startDragDistance())
                m_dragging = true;
            if (m_dragging) {
                // Counted from where the press began, not from the last move: with the bar at 50,
                // a pointer 30 pixels to the left gives 80. The scroll bar itself keeps the value
                // within its range.
                m_area->horizontalScrollBar()->setValue(m_startValue - int(dx));
                return true;
            }
            return false;
        }
        case QEvent::MouseButtonRelease: {
            // Kept aside because the flags must be cleared for the next press whichever way this
            // release goes.
            const bool dragged = m_dragging;
            m_pressed = false;
            m_dragging = false;
            if (dragged) {
                // The chip under the press gets its release without a click.
                if (auto *button = qobject_cast<QAbstractButton *>(
                        QApplication::widgetAt(static_cast<QMouseEvent *>(event)->globalPosition().toPoint())))
                    button->setDown(false);
                // The release may land away from the chip that was pressed. That chip would stay
                // drawn as held down, since its own release is swallowed below.
                for (QAbstractButton *b : m_area->widget()->findChildren<QAbstractButton *>())
                    b->setDown(false);
                return true;
            }
            return false;
        }
        default:
            return false;
        }
    }

private:
    QScrollArea *m_area;
    qreal m_pressX = 0;
    int m_startValue = 0;
    bool m_pressed = false;
    bool m_dragging = false;
};

QIcon spinnerIcon(int step, const QColor &color)
{
    QPixmap pixmap(18, 18);
    // A new pixmap has undefined contents, so it must be cleared before the ring is painted.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    busy_indicator::paintRing(p, pixmap.rect(), step * 30, color);
    return QIcon(pixmap);
}

} // namespace

CatalogoPane::CatalogoPane(SaleModel *model, CatalogoPaneConfig config, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_config(std::move(config))
{
    setObjectName(QStringLiteral("catalogoPane"));
    // Created before the rest, because buildParametros() fills the chips, and that reads the
    // grid's products and sets its filter.
    m_grid = new CatalogoGrid(m_model, m_config.images, m_config.backendOrigin);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(12);

    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("parametrosCard"));
    style_roles::apply(card, StyleRole::Card, QStringLiteral("border-radius: 10px;"));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(12, 4, 12, 4);
    cardLayout->setSpacing(0);

    m_toggle = new QToolButton;
    m_toggle->setObjectName(QStringLiteral("parametrosToggle"));
    m_toggle->setText(QStringLiteral("Parámetros de venta"));
    m_toggle->setIcon(icon(QStringLiteral("settings")));
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle->setCheckable(true);
    m_toggle->setAutoRaise(true);
    m_toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A title, not a pressed button, whether open or closed.
    m_toggle->setStyleSheet(
        QStringLiteral("QToolButton, QToolButton:checked, QToolButton:pressed { font-weight: bold; "
                       "text-align: left; padding: 8px 0; background: transparent; border: none; }"));
    pos_keys::pressOnEnter(m_toggle);
    auto *arrow = new QToolButton;
    arrow->setObjectName(QStringLiteral("parametrosArrow"));
    arrow->setAutoRaise(true);
    // The title is the panel's one Tab stop; the arrow is for the pointer.
    arrow->setFocusPolicy(Qt::NoFocus);
    arrow->setIcon(icon(QStringLiteral("expand_more")));
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(m_toggle, 1);
    header->addWidget(arrow);
    cardLayout->addLayout(header);

    m_parametros = new QWidget;
    m_parametros->setObjectName(QStringLiteral("parametrosContent"));
    auto *content = new QVBoxLayout(m_parametros);
    content->setContentsMargins(0, 4, 0, 12);
    content->setSpacing(0);
    // Creates m_search and the other controls that the connections and refreshes further down use.
    buildParametros(content);
    // On a low window the open card scrolls within part of the height, so
    // the products stay in sight.
    m_parametrosScroll = new QScrollArea;
    m_parametrosScroll->setObjectName(QStringLiteral("parametrosScroll"));
    m_parametrosScroll->setWidgetResizable(true);
    m_parametrosScroll->setFrameShape(QFrame::NoFrame);
    m_parametrosScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_parametrosScroll->setWidget(m_parametros);
    m_parametrosScroll->setFocusPolicy(Qt::NoFocus);
    m_parametrosScroll->viewport()->setAutoFillBackground(false);
    m_parametros->setAutoFillBackground(false);
    cardLayout->addWidget(m_parametrosScroll);
    // Starts closed, in step with the unchecked title; from here on the toggled handler keeps the
    // two together.
    m_parametrosScroll->setVisible(false);

    connect(m_toggle, &QToolButton::toggled, this, [this, arrow](bool open) {
        // Shown before it is measured: fitParametros() leaves at once while the scroll area is
        // hidden.
        m_parametrosScroll->setVisible(open);
        fitParametros();
        arrow->setIcon(icon(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more")));
    });
    // The arrow flips the title's check state instead of opening the card itself, so a click on
    // either runs the same handler.
    connect(arrow, &QToolButton::clicked, m_toggle, &QToolButton::toggle);
    outer->addWidget(card);

    outer->addWidget(m_grid, 1);
    connect(m_grid, &CatalogoGrid::tapped, this, &CatalogoPane::onTap);
    connect(m_grid, &CatalogoGrid::leftAtTop, this, [this] {
        // With the card closed the search field is hidden and cannot take the focus, so the title
        // above the grid gets it.
        if (parametrosAbiertos())
            m_search->setFocus(Qt::BacktabFocusReason);
        else
            m_toggle->setFocus(Qt::BacktabFocusReason);
    });
    // A code scanned, or a name typed, while a card has the focus is a new search.
    connect(m_grid, &CatalogoGrid::typed, this, [this](const QString &text) {
        // The card is opened first so that the search field is visible when it gets the focus.
        // Setting its text replaces the old search and filters the grid through textChanged.
        setParametrosAbiertos(true);
        m_search->setFocus(Qt::OtherFocusReason);
        m_search->setText(text);
    });

    // The pane also works without a model: the handlers below test for it and leave the choice
    // without effect.
    if (m_model) {
        connect(m_model, &SaleModel::changed, this, &CatalogoPane::refreshSelection);
        connect(m_model, &SaleModel::customerChanged, this, &CatalogoPane::refreshSelection);
    }
    // Gives the grid its columns and the parameters the narrow layout until a real window width is
    // passed in.
    setWindowWidth(0);
    refreshSelection();
}

CatalogoPane::~CatalogoPane() = default;

void CatalogoPane::buildParametros(QVBoxLayout *content)
{
    // The editor and the new-sale screen have the same controls; this decides their order here,
    // and tabStops() must follow the same choice.
    const bool editor = m_config.screen == SalePolicy::Screen::Editor;

    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("catalogoSearch"));
    m_search->setPlaceholderText(QStringLiteral("Buscar productos o escanear código..."));
    m_search->addAction(icon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    // textChanged also fires for text set from code and for the clear button, so those filter the
    // grid like typing does.
    connect(m_search, &QLineEdit::textChanged, this, [this] { refilter(); });
    // Lets eventFilter() turn the Down key into a step into the grid.
    m_search->installEventFilter(this);

    m_customerBox = new QWidget;
    m_customerLayout = new QBoxLayout(QBoxLayout::TopToBottom, m_customerBox);
    m_customerLayout->setContentsMargins(0, 0, 0, 0);
    m_customerLayout->setSpacing(8);
    m_buscar = new QPushButton(
        material_icons::themedIcon(QStringLiteral("search"), QPalette::Link, 18), QStringLiteral("Buscar Cliente"));
    m_buscar->setObjectName(QStringLiteral("buscarClienteButton"));
    style_roles::apply(m_buscar, StyleRole::OutlineButton);
    connect(m_buscar, &QPushButton::clicked, this, &CatalogoPane::buscarClienteRequested);
    m_customerLayout->addWidget(m_buscar);
    // Without this permission the button is not created, so arrangeCustomerButtons() tests the
    // pointer before it sets sizes.
    if (m_config.puedeCrearClientes) {
        m_nuevo
            = new QPushButton(material_icons::themedIcon(QStringLiteral("person_add"), QPalette::HighlightedText, 18),
                QStringLiteral("Nuevo Cliente"));
        m_nuevo->setObjectName(QStringLiteral("nuevoClienteButton"));
        style_roles::apply(m_nuevo, StyleRole::PrimaryButton, QStringLiteral("padding: 8px 12px;"));
        connect(m_nuevo, &QPushButton::clicked, this, &CatalogoPane::nuevoClienteRequested);
        m_customerLayout->addWidget(m_nuevo);
    }

    m_seleccionado = new QLabel;
    m_seleccionado->setObjectName(QStringLiteral("seleccionadoLabel"));
    style_roles::apply(m_seleccionado, StyleRole::Caption);
    m_seleccionado->setWordWrap(true);

    m_vendedor = new NamesCombo;
    m_vendedor->setObjectName(QStringLiteral("vendedorField"));
    QWidget *vendedorBox = labelledField(QStringLiteral("badge"), QStringLiteral("Vendedor"), m_vendedor);
    // activated comes from a choice by the user, not from setCurrentIndex(), so refreshSelection()
    // does not send the model's own value back to it.
    connect(m_vendedor, &QComboBox::activated, this, [this](int index) {
        if (!m_model)
            return;
        const QVariant value = m_vendedor->itemData(index);
        // An entry without an id clears the seller of the sale.
        m_model->setVendedorId(value.isValid() ? std::optional<qint64>(value.toLongLong()) : std::nullopt);
    });

    m_combo = new QPushButton;
    m_combo->setObjectName(QStringLiteral("agregarComboButton"));
    style_roles::apply(m_combo, StyleRole::WarningButton, QStringLiteral("padding: 8px 12px;"));
    connect(m_combo, &QPushButton::clicked, this, [this] {
        // A press during loading asks for nothing; setCombosLoading() disables the button as well.
        if (!m_combosLoading)
            emit agregarComboRequested();
    });
    m_spinner = new QTimer(this);
    m_spinner->setInterval(80);
    connect(m_spinner, &QTimer::timeout, this,
        [this] { m_combo->setIcon(spinnerIcon(++m_spinStep, m_combo->palette().color(QPalette::ButtonText))); });

    m_tipo = new QComboBox;
    m_tipo->setObjectName(QStringLiteral("tipoDocumentoField"));
    // The second text is the value the model stores. The two screens list the entries in opposite
    // order, so code must go by this value and not by the index.
    if (editor) {
        m_tipo->addItem(QStringLiteral("Factura con CAI"), QStringLiteral("Factura"));
        m_tipo->addItem(QStringLiteral("Recibo sin CAI"), QStringLiteral("Recibo"));
    } else {
        const QIcon receipt = icon(QStringLiteral("receipt"));
        m_tipo->addItem(receipt, QStringLiteral("Recibo sin CAI"), QStringLiteral("Recibo"));
        m_tipo->addItem(receipt, QStringLiteral("Factura con CAI"), QStringLiteral("Factura"));
    }
    m_tipoBox = labelledField(QString(), QStringLiteral("Tipo de documento"), m_tipo);
    connect(m_tipo, &QComboBox::activated, this, [this](int index) {
        if (!m_model)
            return;
        const QString value = m_tipo->itemData(index).toString();
        m_model->setTipoDocumento(value.isEmpty() ? QStringLiteral("Recibo") : value);
    });

    m_mesa = new NamesCombo;
    m_mesa->setObjectName(QStringLiteral("mesaField"));
    m_mesaBox = labelledField(QStringLiteral("table_restaurant"), QStringLiteral("Mesa (opcional)"), m_mesa);
    connect(m_mesa, &QComboBox::activated, this, [this](int index) {
        if (!m_model)
            return;
        const QVariant value = m_mesa->itemData(index);
        // "Sin mesa" carries no data, so its value is invalid and choosing it clears the table.
        m_model->setMesaId(value.isValid() ? std::optional<qint64>(value.toLongLong()) : std::nullopt);
    });
    // No tables are known yet; this puts in the "Sin mesa" entry so the field is usable before
    // setMesas() runs.
    refreshMesas();

    m_docRow = new QWidget;
    m_docLayout = new QBoxLayout(QBoxLayout::TopToBottom, m_docRow);
    m_docLayout->setContentsMargins(0, 0, 0, 0);
    m_docLayout->setSpacing(12);
    if (editor) {
        m_docLayout->addWidget(m_mesaBox, 1);
        m_docLayout->addWidget(m_tipoBox, 1);
    } else {
        m_docLayout->addWidget(m_tipoBox, 1);
        m_docLayout->addWidget(m_mesaBox, 1);
    }

    auto *categoriasTitle = new QLabel(QStringLiteral("Categorías"));
    style_roles::apply(categoriasTitle, StyleRole::Strong);
    m_chipsArea = new QScrollArea;
    m_chipsArea->setObjectName(QStringLiteral("categoriasChips"));
    // The holder is stretched to the area when the chips are few; when they need more room it
    // grows beyond it and can be dragged.
    m_chipsArea->setWidgetResizable(true);
    m_chipsArea->setFrameShape(QFrame::NoFrame);
    m_chipsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_chipsArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipsArea->viewport()->setAutoFillBackground(false);
    m_chipsArea->setFocusPolicy(Qt::NoFocus);
    auto *chipsHolder = new QWidget;
    chipsHolder->setAutoFillBackground(false);
    m_chipsLayout = new QHBoxLayout(chipsHolder);
    m_chipsLayout->setContentsMargins(0, 0, 0, 6);
    m_chipsLayout->setSpacing(8);
    m_chipsArea->setWidget(chipsHolder);
    m_chipGroup = new QButtonGroup(this);
    // Checking one chip unchecks the previous one, which setCategory() relies on.
    m_chipGroup->setExclusive(true);
    auto *drag = new DragScroll(m_chipsArea);
    drag->watch(m_chipsArea->viewport());
    drag->watch(chipsHolder);
    // Kept so that rebuildChips() can put the same drag filter on the chips it makes later.
    m_chipsDrag = drag;
    QScroller::grabGesture(m_chipsArea->viewport(), QScroller::TouchGesture);
    // Must follow the layout, the group, the drag filter and the search field, as it uses them
    // all.
    rebuildChips();

    // The space is put before a control, not after it, so the first one starts at the top without
    // a gap.
    auto add = [content](QWidget *w, int spaceBefore) {
        if (content->count() > 0)
            content->addSpacing(spaceBefore);
        content->addWidget(w);
    };
    pos_keys::pressOnEnter(m_buscar);
    pos_keys::pressOnEnter(m_nuevo);
    pos_keys::pressOnEnter(m_combo);
    add(m_search, 12);
    add(m_customerBox, 12);
    // This order is also the keyboard's: a control moved here has to move in tabStops() too.
    if (editor) {
        add(m_seleccionado, 6);
        add(vendedorBox, 12);
        add(m_combo, 12);
        add(m_docRow, 12);
    } else {
        add(m_combo, 12);
        add(m_seleccionado, 6);
        add(vendedorBox, 12);
        add(m_docRow, 12);
    }
    add(categoriasTitle, 12);
    add(m_chipsArea, 8);
    // Gives the combo button its first text and icon; it needs m_spinner, which it stops.
    setCombosLoading(false);
}

const QList<Producto> &CatalogoPane::productos() const
{
    return m_grid->gridModel()->productos();
}

void CatalogoPane::setProductos(QList<Producto> productos)
{
    m_grid->setProductos(std::move(productos));
    // The new list is filtered by the search and category already chosen, so loading products does
    // not undo them.
    m_grid->setFilter(m_search->text(), m_categoria);
    // Comes after the grid has the new products, since the chips depend on them. It filters once
    // more, because the chosen category may have lost its chip.
    rebuildChips();
}

void CatalogoPane::setCategorias(QList<Categoria> categorias)
{
    m_categorias = std::move(categorias);
    rebuildChips();
}

void CatalogoPane::setMesas(QList<mesa_pos::Mesa> mesas)
{
    m_mesas = std::move(mesas);
    // Refilling the list loses its current entry, so refreshSelection() must follow to pick the
    // sale's table again.
    refreshMesas();
    refreshSelection();
}

void CatalogoPane::setVendedores(Json vendedores)
{
    // A value that is not an array becomes an empty one, so refreshVendedores() can loop over it
    // without a test.
    m_vendedores = vendedores.is_array() ? std::move(vendedores) : Json::array();
    refreshVendedores();
    refreshSelection();
}

void CatalogoPane::setCombosLoading(bool loading)
{
    m_combosLoading = loading;
    if (loading) {
        m_combo->setText(QStringLiteral("Cargando combos..."));
        m_combo->setIcon(spinnerIcon(0, m_combo->palette().color(QPalette::ButtonText)));
        // Read before the button is disabled, because a widget loses the focus when it is
        // disabled.
        const bool focused = m_combo->hasFocus();
        m_combo->setEnabled(false);
        m_comboLostFocus = focused;
        // Read after the button is disabled, so it is the widget Qt passed the focus to. If
        // another one has it when the load ends, the user has moved on and the focus is left
        // there.
        m_comboFocusMovedTo = focused ? QApplication::focusWidget() : nullptr;
        m_spinner->start();
    } else {
        m_spinner->stop();
        m_combo->setText(QStringLiteral("Agregar combo"));
        m_combo->setIcon(icon(QStringLiteral("fastfood"), m_combo->palette().color(QPalette::ButtonText)));
        m_combo->setEnabled(true);
        // The press that started the load keeps its place in the focus, so
        // that the picker it opens gives the focus back to the button.
        if (m_comboLostFocus && m_combo->isVisible() && QApplication::focusWidget() == m_comboFocusMovedTo.data())
            m_combo->setFocus(Qt::OtherFocusReason);
        m_comboLostFocus = false;
        m_comboFocusMovedTo = nullptr;
    }
}

void CatalogoPane::setWindowWidth(int width)
{
    m_windowWidth = width;
    // Set before the two arrange calls, which read it.
    m_wide = width >= kWideWidth;
    m_grid->setColumns(pos_catalogo::gridColumns(width));
    arrangeCustomerButtons();
    arrangeParametros();
}

QList<Producto> CatalogoPane::shownProducts() const
{
    QList<Producto> out;
    const QList<Producto> &all = m_grid->gridModel()->productos();
    // shown() holds indexes into the full list, in the order of the cards.
    for (int i : m_grid->gridModel()->shown())
        out.append(all[i]);
    return out;
}

void CatalogoPane::setCategory(std::optional<qint64> categoria)
{
    m_categoria = categoria;
    // The chip of the category stays checked, also when it was tapped again.
    for (QAbstractButton *chip : m_chipGroup->buttons()) {
        const QVariant id = chip->property("categoriaId");
        const std::optional<qint64> chipCategoria
            = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
        // Qt refuses to uncheck the checked chip of an exclusive group, so the old one is cleared
        // when the loop checks the new one. setChecked() does not emit clicked, so this does not
        // come back here.
        chip->setChecked(chipCategoria == m_categoria);
    }
    // The Tab stop follows the checked chip, so it is worked out after the loop.
    refreshChipFocus();
    refilter();
}

bool CatalogoPane::parametrosAbiertos() const
{
    return m_toggle->isChecked();
}

void CatalogoPane::setParametrosAbiertos(bool open)
{
    // Goes through the toggled handler, which shows and fits the card; asking for the state it
    // already has does nothing.
    m_toggle->setChecked(open);
}

int CatalogoPane::columns() const
{
    return m_grid->columns();
}

bool CatalogoPane::customerButtonsInRow() const
{
    return m_customerLayout->direction() == QBoxLayout::LeftToRight;
}

QList<QAbstractButton *> CatalogoPane::chips() const
{
    return m_chipGroup->buttons();
}

void CatalogoPane::arrangeCustomerButtons()
{
    // Side by side, the search button takes the spare width and the new-customer button keeps its
    // own; stacked, both fill the line.
    if (m_wide) {
        m_customerLayout->setDirection(QBoxLayout::LeftToRight);
        m_customerLayout->setStretchFactor(m_buscar, 1);
        if (m_nuevo) {
            m_customerLayout->setStretchFactor(m_nuevo, 0);
            m_nuevo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        }
    } else {
        m_customerLayout->setDirection(QBoxLayout::TopToBottom);
        if (m_nuevo)
            m_nuevo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    m_buscar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CatalogoPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The height allowed to the open card depends on the height of the pane, so it is worked out
    // again.
    fitParametros();
}

void CatalogoPane::fitParametros()
{
    // Asks whether the card is open relative to the pane, which holds even while the window itself
    // is not on screen yet.
    if (!m_parametrosScroll->isVisibleTo(this))
        return;
    m_parametros->adjustSize();
    const int content = m_parametros->sizeHint().height();
    // Half the pane, but at least 120: a height of 600 allows 300, while 200 would give 100 and so
    // gets 120. Shorter content takes just its own height.
    const int cap = std::max(120, int(height() * 0.5));
    m_parametrosScroll->setFixedHeight(std::min(content, cap));
}

void CatalogoPane::arrangeParametros()
{
    // The editor puts the table and the document side by side on a wide
    // window; the new-sale screen always one under the other.
    const bool row = m_config.screen == SalePolicy::Screen::Editor && m_wide;
    m_docLayout->setDirection(row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // The direction changes how tall the content is, so the card is fitted again.
    fitParametros();
}

void CatalogoPane::refilter()
{
    m_grid->setFilter(m_search->text(), m_categoria);
}

void CatalogoPane::rebuildChips()
{
    // buttons() returns a list of its own, so chips can be taken out of the group during the loop.
    for (QAbstractButton *chip : m_chipGroup->buttons()) {
        m_chipGroup->removeButton(chip);
        chip->deleteLater();
    }
    // The old chips stay alive until the event loop deletes them, so they are hidden now to keep
    // them from showing beside the new ones. Deleting the item frees the layout's entry, not the
    // chip.
    while (QLayoutItem *item = m_chipsLayout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->hide();
        delete item;
    }
    // Takes the categories that the helper picks for the current products, so it has to run again
    // when either list changes.
    const QList<Categoria> shown = pos_catalogo::categoriasConProductos(m_categorias, productos());
    // A selected category that lost its chip goes back to "Todos".
    if (m_categoria
        && std::none_of(shown.begin(), shown.end(), [this](const Categoria &c) { return c.id == *m_categoria; }))
        m_categoria.reset();

    auto addChip = [this](const QString &text, std::optional<qint64> id) {
        auto *chip = new QPushButton(text);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setObjectName(QStringLiteral("categoriaChip"));
        style_roles::apply(chip, StyleRole::Chip);
        if (id)
            chip->setProperty("categoriaId", *id);
        chip->setChecked(id == m_categoria);
        // This filter handles the mouse and the pane's own handles the keys, so the two do not
        // compete for an event.
        chip->installEventFilter(m_chipsDrag);
        chip->installEventFilter(this);
        pos_keys::pressOnEnter(chip);
        m_chipGroup->addButton(chip);
        m_chipsLayout->addWidget(chip);
        connect(chip, &QPushButton::clicked, this, [this, id] { setCategory(id); });
    };
    addChip(QStringLiteral("Todos"), std::nullopt);
    for (const Categoria &c : shown)
        addChip(c.nombre, c.id);
    // Takes the spare width, so a few chips stay together at the left.
    m_chipsLayout->addStretch(1);
    // New chips start with the focus policy of a button, so the single Tab stop has to be set
    // again.
    refreshChipFocus();
    // The category may have been reset above, and the grid must not keep filtering by it.
    refilter();
    // The previous chips are on their way out, so whoever set the Tab order from tabStops() needs
    // to ask for it again.
    emit tabStopsChanged();
}

void CatalogoPane::refreshVendedores()
{
    // Clearing and filling moves the current entry; the signals of those steps are held back, as
    // they are not choices by the user.
    QSignalBlocker block(m_vendedor);
    m_vendedor->clear();
    for (const Json &v : m_vendedores) {
        if (!v.is_object())
            continue;
        // A missing or null part becomes empty text, so it can be joined like the others.
        auto part = [&v](const char *key) {
            const auto it = v.find(key);
            return it != v.end() && !it->is_null() ? Producto::asString(*it) : QString();
        };
        // The trim drops the joining space when a part is missing: "Ana" without a surname gives
        // "Ana " and then "Ana".
        const QString text = (part("nombre") + QLatin1Char(' ') + part("apellido")).trimmed();
        const auto id = v.find("usuario_id");
        QVariant value;
        // A seller without a whole-number id is still listed, but with no value, so choosing that
        // entry clears the seller.
        if (id != v.end() && id->is_number_integer())
            value = QVariant::fromValue<qint64>(id->get<qint64>());
        addName(m_vendedor, text, value);
    }
}

void CatalogoPane::refreshMesas()
{
    QSignalBlocker block(m_mesa);
    m_mesa->clear();
    // Has to stay the first entry and without data: refreshSelection() uses index 0 for no table
    // and searches from 1.
    m_mesa->addItem(QStringLiteral("Sin mesa"));
    for (const mesa_pos::Mesa &mesa : std::as_const(m_mesas))
        addName(m_mesa, mesa.nombre, QVariant::fromValue<qint64>(mesa.id));
}

void CatalogoPane::refreshSelection()
{
    // Copies the sale's state from the model into the controls, with their signals blocked so that
    // nothing is sent back.
    if (!m_model)
        return;
    m_seleccionado->setText(pos_catalogo::seleccionadoTexto(*m_model));
    {
        QSignalBlocker block(m_vendedor);
        // -1 leaves the field blank, both for a sale without a seller and for a seller who is not
        // in the list.
        int at = -1;
        if (const std::optional<qint64> id = m_model->vendedorId()) {
            for (int i = 0; i < m_vendedor->count(); ++i) {
                const QVariant value = m_vendedor->itemData(i);
                if (value.isValid() && value.toLongLong() == *id) {
                    at = i;
                    break;
                }
            }
        }
        m_vendedor->setCurrentIndex(at);
    }
    {
        QSignalBlocker block(m_tipo);
        // Found by the stored value, as the order of entries differs by screen; an unknown value
        // gives -1 and a blank field.
        m_tipo->setCurrentIndex(m_tipo->findData(m_model->tipoDocumento()));
    }
    {
        QSignalBlocker block(m_mesa);
        // A sale without a table shows "Sin mesa". One whose table is not in the list shows blank
        // instead, so the field does not claim that there is none.
        int at = 0;
        if (const std::optional<qint64> id = m_model->mesaId()) {
            at = -1;
            for (int i = 1; i < m_mesa->count(); ++i) {
                if (m_mesa->itemData(i).toLongLong() == *id) {
                    at = i;
                    break;
                }
            }
        }
        m_mesa->setCurrentIndex(at);
    }
    // Compared relative to the content, so a closed card does not make the field look hidden. The
    // card is fitted again only when the field appears or goes.
    if (m_mesaBox->isVisibleTo(m_parametros) != m_model->esRestaurante()) {
        m_mesaBox->setVisible(m_model->esRestaurante());
        fitParametros();
    }
}

void CatalogoPane::onTap(int productRow)
{
    const QList<Producto> &all = m_grid->gridModel()->productos();
    // The row counts in the full product list, not in the filtered cards, so it is checked against
    // that list.
    if (!m_model || productRow < 0 || productRow >= all.size())
        return;
    // A copy, because the answer to the question below comes later and the list may have been
    // replaced by then.
    const Producto producto = all[productRow];
    // Shared by the direct tap and the confirmed one. The model is tested again, since time passes
    // before an answer.
    auto add = [this](const Producto &p) {
        if (!m_model)
            return;
        // A returned text is the reason the product was refused and goes to the user; no text
        // means there is nothing to report.
        if (const std::optional<QString> refusal = pos_catalogo::addToCart(*m_model, p))
            emit toast(*refusal, true);
    };
    if (!pos_catalogo::yaEnCarrito(*m_model, producto)) {
        add(producto);
        return;
    }
    ConfirmTexts texts;
    texts.title = pos_catalogo::yaEnCarritoTitulo();
    texts.text = pos_catalogo::yaEnCarritoTexto(producto);
    texts.confirmLabel = QStringLiteral("Agregar");
    texts.cancelLabel = QStringLiteral("Cancelar");
    // The question is modal: no second tap reaches the grid while it is open.
    launchLatest(this, m_tapQuestion, confirm(this, texts), [producto, add](Outcome<bool> outcome) {
        // Cancelling and a failed question both leave the cart as it was.
        if (outcome.ok() && outcome.get())
            add(producto);
    });
}

QList<QWidget *> CatalogoPane::tabStops() const
{
    // The parameters' controls are passed over while the card is closed (hidden).
    QList<QWidget *> stops { m_toggle, m_search, m_buscar, m_nuevo };
    // Follows the order in which buildParametros() lays the controls out, so Tab moves down the
    // screen as the eye does.
    if (m_config.screen == SalePolicy::Screen::Editor)
        stops << m_vendedor << m_combo << m_mesa << m_tipo;
    else
        stops << m_combo << m_vendedor << m_tipo << m_mesa;
    // The chips are listed in full, but refreshChipFocus() lets Tab stop at one of them; the
    // arrows reach the others.
    for (QAbstractButton *chip : m_chipGroup->buttons())
        stops << chip;
    stops << m_grid;
    return stops;
}

void CatalogoPane::focusSearch()
{
    // Opened first, so that the field is visible when it is given the focus.
    setParametrosAbiertos(true);
    m_search->setFocus(Qt::ShortcutFocusReason);
    // With the old text selected, the next name typed or code scanned replaces it instead of being
    // added to it.
    m_search->selectAll();
}

void CatalogoPane::refreshChipFocus()
{
    const QList<QAbstractButton *> chips = m_chipGroup->buttons();
    const bool anyChecked = std::any_of(chips.begin(), chips.end(), [](QAbstractButton *c) { return c->isChecked(); });
    for (int i = 0; i < chips.size(); ++i) {
        // Tab stops at the checked chip, or at the first when none is checked. The others still
        // take the focus from a click or from moveAlongChips().
        const bool stop = chips[i]->isChecked() || (!anyChecked && i == 0);
        chips[i]->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

void CatalogoPane::moveAlongChips(int step)
{
    const QList<QAbstractButton *> chips = m_chipGroup->buttons();
    const auto at = std::find(chips.begin(), chips.end(), QApplication::focusWidget());
    // Nothing to move from when the focus is not on a chip.
    if (at == chips.end())
        return;
    const qsizetype to = (at - chips.begin()) + step;
    // The line does not wrap: with 5 chips, a step right from index 4 gives 5 and the focus stays.
    if (to < 0 || to >= chips.size())
        return;
    // Moves the focus without choosing the category; the chip still has to be pressed for that.
    chips[to]->setFocus(Qt::OtherFocusReason);
    // Scrolls the line when the chip lies outside it, leaving 8 pixels beside it.
    m_chipsArea->ensureWidgetVisible(chips[to], 8, 0);
}

bool CatalogoPane::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Arrows on the number pad carry the keypad modifier, so it is ignored; with Shift, Ctrl
        // or Alt the key keeps its usual meaning.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        // With no cards to enter, the key is left to the field.
        if (watched == m_search && plain && key->key() == Qt::Key_Down && !m_grid->gridModel()->shown().isEmpty()) {
            m_grid->enterFromAbove();
            return true;
        }
        // The type is checked before the cast, so the search field and other watched objects drop
        // out here.
        if (plain && qobject_cast<QAbstractButton *>(watched)
            && m_chipGroup->buttons().contains(static_cast<QAbstractButton *>(watched))) {
            if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) {
                moveAlongChips(key->key() == Qt::Key_Left ? -1 : 1);
                // Taken even at the end of the line, where the focus does not move, so that Qt's
                // own arrow handling for buttons does not step in.
                return true;
            }
            if (key->key() == Qt::Key_Down && !m_grid->gridModel()->shown().isEmpty()) {
                m_grid->enterFromAbove();
                return true;
            }
        }
    }
    // Other events go on to the base class and reach the widget as usual.
    return QWidget::eventFilter(watched, event);
}
