/*
 * Shows one product and lets the user print its shelf labels, transfer its stock and open its
 * related pages. The constructor builds the bar and three stacked pages once, then calls cargar.
 * That runs fetchDetalle, stores the replies in the members and calls mostrar, which rebuilds the
 * content from those members alone and ends with refreshPreview. Preview and printing both go
 * through etiqueta and buildLabels, so they draw from the same product, logo and count field. The
 * rowTexts, stockTexts and ingredienteTexts methods read the built widgets back by the object
 * names mostrar gave them.
 */
#include "screens/productos/ver_producto_screen.h"

#include "core/auth_service.h"
#include "core/print_platform.h"
#include "data/json_cast.h"
#include "screens/productos/producto_form_parts.h"
#include "screens/productos/stock_dialogs.h"
#include "screens/productos/ver_producto_state.h"
#include "services/empresa_service.h"
#include "services/image_loader.h"
#include "services/productos_service.h"
#include "ui/busy_indicator.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/standard_actions.h"
#include "ui/material_icons.h"
#include "ui/network_image.h"
#include "ui/pdf_preview_widget.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace ver_producto;

namespace {

// What one load brings back. The two optionals keep "not obtained" apart from a value, because
// cargar treats them differently: a missing logo clears the old one, while missing branches leave
// the old list in place.
struct Loaded {
    Json reply;
    std::optional<QString> logo; // the company's "logo_ticket"
    std::optional<Json> sucursales; // none when the lookups had none
};

// The product, then the company (its logo only; a failure leaves it out),
// then the branches of the lookups.
QCoro::Task<Loaded> fetchDetalle(
    std::shared_ptr<ProductosService> productos, std::shared_ptr<EmpresaService> empresa, qint64 id)
{
    // The services come in as shared_ptr by value, so the coroutine's own copies keep them alive
    // across the waits even when the screen has gone.
    Loaded loaded;
    // This wait stands outside the try blocks on purpose: without the product there is nothing to
    // show, so its failure ends the whole load and the two lookups below are not asked.
    loaded.reply = co_await productos->obtenerProducto(id);
    if (empresa) {
        try {
            const Json company = co_await empresa->obtenerEmpresa();
            loaded.logo = logoTicket(company);
        } catch (...) {
        }
    }
    try {
        const Json lookups = co_await productos->obtenerTablasForaneas();
        // An answer without a branch array still counts as an answer and gives an empty list. A
        // request that throws leaves the optional unset, and cargar then keeps the branches it
        // had.
        if (valueAt(lookups, "sucursales").is_array())
            loaded.sucursales = valueAt(lookups, "sucursales");
        else
            loaded.sucursales = Json::array();
    } catch (...) {
    }
    co_return loaded;
}

// The document of the labels; the logo is asked of the backend each time
// (a failure leaves it out).
QCoro::Task<QByteArray> buildLabels(etiqueta_producto::Etiqueta etiqueta, std::optional<QString> logoUrl, int count)
{
    // A logo text that does not begin with "http" is not requested at all, and the labels are
    // built without it. The same holds for an image that loads as null.
    if (logoUrl && logoUrl->startsWith(QLatin1String("http"))) {
        const std::optional<QImage> logo = co_await ImageLoader().load(QUrl(*logoUrl));
        if (logo && !logo->isNull())
            etiqueta.logo = *logo;
    }
    co_return etiqueta_producto::build(etiqueta, count).bytes;
}

QCoro::Task<void> printLabels(
    std::shared_ptr<PrintPlatform> platform, QCoro::Task<QByteArray> document, QString jobName)
{
    // The document is awaited before the dialog is asked for. If building it throws, no dialog
    // opens and the error reaches the outcome handler in imprimirEtiqueta.
    const QByteArray pdf = co_await std::move(document);
    co_await platform->showPrintDialog(pdf, jobName);
}

// A task that finishes at once, for the early exits of imprimirEtiqueta: it must return a task
// even when there is nothing to print.
QCoro::Task<void> nothing()
{
    co_return;
}

// Makes a card and hands its column back through `column`. The frame owns that layout, and the
// caller still has to place the frame in m_column, since clearLayout frees only what it finds
// there.
QFrame *card(QWidget *parent, QVBoxLayout **column)
{
    auto *frame = new QFrame(parent);
    style_roles::apply(frame, StyleRole::Card);
    *column = new QVBoxLayout(frame);
    return frame;
}

// One data row. Label and value are escaped because the line is rich text: a value such as "A<B"
// would otherwise be read as markup. The unescaped text is kept in the "plain" property for
// rowTexts. A missing value shows as "-", while an empty string stays empty.
QLabel *kv(const QString &label, const std::optional<QString> &value)
{
    auto *line = new QLabel;
    line->setObjectName(QStringLiteral("fila"));
    line->setTextFormat(Qt::RichText);
    line->setWordWrap(true);
    line->setProperty("plain", label + QStringLiteral(": ") + value.value_or(QStringLiteral("-")));
    line->setText(QStringLiteral("<b>") + label.toHtmlEscaped() + QStringLiteral(": </b>")
        + value.value_or(QStringLiteral("-")).toHtmlEscaped());
    return line;
}

// takeAt gives up ownership, so the widget and its item are both deleted here, at once. The
// widgets inside a nested layout would not be deleted, so m_column must take only widgets and
// stretches directly; rows and inner layouts belong inside a card, which takes its children with
// it.
void clearLayout(QVBoxLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

QPushButton *commandButton(const QString &icon, const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(material_icons::themedIcon(icon), text, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

VerProductoScreen::VerProductoScreen(Deps deps, qint64 id, const QUrlQuery &link, QWidget *parent)
    : QWidget(parent)
    , m_deps(std::move(deps))
    , m_id(id)
    , m_link(link)
{
    setObjectName(QStringLiteral("verProducto"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_bar = new AppBar(QStringLiteral("Detalle de Producto"), this);
    m_bar->setBackAction([this] { m_deps.nav.replace(backUri()); });
    m_bar->backAction()->setToolTip(QStringLiteral("Volver"));
    m_duplicar
        = m_bar->addCommand(QStringLiteral("content_copy"), QStringLiteral("Duplicar"), QStringLiteral("duplicar"));
    connect(m_duplicar, &QAction::triggered, this,
        [this] { m_deps.nav.replace(QStringLiteral("/productos/nuevo?duplicar=") + QString::number(m_id)); });
    m_imprimir = standard_actions::make(StandardCommand::Imprimir, this, {}, QStringLiteral("Imprimir etiqueta"));
    m_bar->addAction(m_imprimir);
    connect(m_imprimir, &QAction::triggered, this, [this] { imprimirEtiqueta(); });
    // Both commands need a product, so they stay hidden until mostrar finds one and shows them.
    m_duplicar->setVisible(false);
    m_imprimir->setVisible(false);
    layout->addWidget(m_bar);

    // The order in which the pages are added is fixed: 0 is waiting, 1 is "not found" and 2 is the
    // product. showing and mostrar use these bare indexes, so a page put in between would have to
    // change them too.
    m_pages = new QStackedWidget(this);
    auto *waiting = new QWidget(m_pages);
    auto *waitingLayout = new QVBoxLayout(waiting);
    waitingLayout->addWidget(new BusyIndicator(QStringLiteral("cargando"), 160, waiting), 0, Qt::AlignCenter);
    m_pages->addWidget(waiting);
    m_vacio = new QLabel(QStringLiteral("No se encontró el producto"), m_pages);
    m_vacio->setObjectName(QStringLiteral("noEncontrado"));
    m_vacio->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(m_vacio);
    auto *scroll = new QScrollArea(m_pages);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    m_content = new QWidget;
    m_column = new QVBoxLayout(m_content);
    scroll->setWidget(m_content);
    m_pages->addWidget(scroll);
    layout->addWidget(m_pages, 1);

    // The count of labels lives with the page, across reloads.
    m_etiquetas = new QLineEdit(QStringLiteral("1"));
    m_etiquetas->setObjectName(QStringLiteral("cantidadEtiquetas"));
    m_etiquetas->setFixedWidth(80);
    // The hint only suggests a digit keyboard to input methods; it does not stop other text from
    // being typed. The limits are applied where the text is read, by etiquetas().
    m_etiquetas->setInputMethodHints(Qt::ImhDigitsOnly);
    cargar();
}

// Names the page in view by its index, in the order the constructor added them. As cargar does not
// go back to page 0, "cargando" is seen only before the first answer.
QString VerProductoScreen::showing() const
{
    if (m_pages->currentIndex() == 0)
        return QStringLiteral("cargando");
    return m_pages->currentIndex() == 1 ? QStringLiteral("vacio") : QStringLiteral("producto");
}

QString VerProductoScreen::backUri() const
{
    return ver_producto::backUri(m_link);
}

void VerProductoScreen::cargar()
{
    // A reload keeps the product shown until the new one is there.
    launchLatest(this, m_load, fetchDetalle(m_deps.productos, m_deps.empresa, m_id), [this](Outcome<Loaded> outcome) {
        // Cleared on success and failure alike. The flag starts as true and cargar does not raise
        // it again, so isLoading speaks of the first load, not of later reloads.
        m_loading = false;
        if (outcome.ok()) {
            try {
                // read throws before any member is touched, so the product, its ingredients and
                // its stocks change together or not at all. Assigning them one by one from the raw
                // reply would lose that.
                Detalle d = read(outcome.get().reply);
                m_producto = std::move(d.producto);
                m_ingredientes = std::move(d.ingredientes);
                m_stocks = std::move(d.stocks);
                const std::optional<QString> &logo = outcome.get().logo;
                // Cleared before the new value is looked at, so a company that no longer has a
                // logo, or could not be read, does not leave the old one on the labels.
                m_logoUrl = std::nullopt;
                if (logo) {
                    if (const std::optional<QUrl> url = ImageLoader().imagenesUrl(*logo))
                        m_logoUrl = url->toString(QUrl::FullyEncoded);
                }
                // Branches are replaced only when the lookups answered. Otherwise the list from an
                // earlier load, or from transferir, stays usable.
                if (outcome.get().sucursales)
                    m_sucursales = *outcome.get().sucursales;
            } catch (...) {
                // A reply that cannot be read shows what was there before.
            }
        }
        // Called after a failure as well. With no product so far it leads to the "not found" page;
        // with one, the last product is drawn again.
        mostrar();
    });
}

void VerProductoScreen::mostrar()
{
    // The count of labels sits inside the card that is about to go: it is
    // taken out first, or it would go with it.
    m_etiquetas->setParent(this);
    clearLayout(m_column);
    // The preview widget was deleted with its card just above. The pointer has to be null before
    // the early return below, because refreshPreview takes a non-null pointer as a live widget.
    m_preview = nullptr;
    m_duplicar->setVisible(m_producto.has_value());
    m_imprimir->setVisible(m_producto.has_value());
    if (!m_producto) {
        m_pages->setCurrentIndex(1);
        return;
    }
    // p refers into m_producto, which a reload overwrites. The button handlers below outlive this
    // call, so they capture `this` and copied strings, and must not capture p.
    const Json &p = *m_producto;
    QVBoxLayout *info = nullptr;
    QFrame *main = card(m_content, &info);
    auto *top = new QHBoxLayout;
    auto *foto = new NetworkImage(ImageLoader(), main);
    foto->setObjectName(QStringLiteral("foto"));
    foto->setFixedBox(QSize(160, 160));
    foto->setCornerRadius(12);
    foto->setFit(NetworkImage::Fit::Cover);
    foto->setStoredName(fotoName(p));
    top->addWidget(foto, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    auto *nombre = new QLabel(readString(valueAt(p, "nombre")), main);
    nombre->setObjectName(QStringLiteral("nombre"));
    nombre->setWordWrap(true);
    QFont big = nombre->font();
    big.setPixelSize(22);
    big.setBold(true);
    nombre->setFont(big);
    texts->addWidget(nombre);
    const QString descripcion = readString(valueAt(p, "descripcion"));
    if (!descripcion.isEmpty()) {
        auto *desc = new QLabel(descripcion, main);
        desc->setObjectName(QStringLiteral("descripcion"));
        desc->setWordWrap(true);
        texts->addWidget(desc);
    }
    // filas gives the rows in display order and kv names each label "fila". rowTexts finds them by
    // that name and relies on the same order.
    for (const Fila &fila : filas(p, m_stocks))
        texts->addWidget(kv(fila.label, fila.value));
    top->addLayout(texts, 1);
    info->addLayout(top);

    // Without a session the right counts as missing. The right alone is not enough either:
    // offersTransfer also refuses a product that keeps no stock, such as a service.
    const bool offered = offersTransfer(
        { .transferir = m_deps.session && m_deps.session->hasPermission(QStringLiteral("transferencias.crear")) }, p);
    if (offered) {
        auto *transfer = commandButton(QStringLiteral("compare_arrows"), QStringLiteral("Transferir a otra sucursal"),
            QStringLiteral("transferir"), main);
        info->addWidget(transfer, 0, Qt::AlignLeft);
        connect(transfer, &QPushButton::clicked, this, [this] { transferir(); });
    }
    auto *links = new QHBoxLayout;
    auto *ventas = commandButton(
        QStringLiteral("receipt_long"), QStringLiteral("Ver ventas"), QStringLiteral("verVentas"), main);
    auto *movimientos = commandButton(
        QStringLiteral("inventory"), QStringLiteral("Ver movimientos"), QStringLiteral("verMovimientos"), main);
    links->addWidget(ventas);
    links->addWidget(movimientos);
    links->addStretch(1);
    info->addLayout(links);
    const QString base = QStringLiteral("/productos/") + QString::number(m_id);
    connect(
        ventas, &QPushButton::clicked, this, [this, base] { m_deps.nav.replace(base + QStringLiteral("/ventas")); });
    connect(movimientos, &QPushButton::clicked, this,
        [this, base] { m_deps.nav.replace(base + QStringLiteral("/movimientos")); });

    // The labels: the count, the print button and the preview.
    auto *caption = new QLabel(QStringLiteral("Cantidad de etiquetas"), main);
    style_roles::apply(caption, StyleRole::Strong);
    info->addWidget(caption);
    auto *labelRow = new QHBoxLayout;
    labelRow->addWidget(m_etiquetas);
    auto *imprimir = commandButton(
        QStringLiteral("print"), QStringLiteral("Imprimir etiqueta"), QStringLiteral("imprimirEtiqueta"), main);
    labelRow->addWidget(imprimir);
    labelRow->addStretch(1);
    info->addLayout(labelRow);
    // The button triggers the bar's action instead of printing by itself, so both entries run the
    // one handler connected in the constructor.
    connect(imprimir, &QPushButton::clicked, m_imprimir, &QAction::trigger);
    m_preview = new PdfPreviewWidget(main);
    m_preview->setObjectName(QStringLiteral("vistaEtiqueta"));
    m_preview->setFixedSize(420, 285);
    info->addWidget(m_preview, 0, Qt::AlignLeft);
    m_column->addWidget(main);

    if (!m_stocks.empty()) {
        QVBoxLayout *stocks = nullptr;
        m_column->addWidget(card(m_content, &stocks));
        // Labels and lines made without a parent get the card as theirs when its layout takes
        // them. That is how clearLayout frees them together with the card.
        auto *title = new QLabel(QStringLiteral("Stock por sucursal"));
        style_roles::apply(title, StyleRole::Heading);
        stocks->addWidget(title);
        for (const StockLinea &linea : stockLineas(m_stocks)) {
            auto *line = new QWidget;
            // stockTexts looks the line and its labels up by these object names. "sucursal" and
            // "existencias" must be on each line, since it uses them without a null test; "minimo"
            // may be missing.
            line->setObjectName(QStringLiteral("stockLinea"));
            auto *row = new QHBoxLayout(line);
            row->setContentsMargins(0, 2, 0, 2);
            auto *icon = new QLabel(line);
            icon->setPixmap(material_icons::themedIcon(QStringLiteral("store")).pixmap(20, 20));
            row->addWidget(icon, 0, Qt::AlignTop);
            auto *names = new QVBoxLayout;
            auto *name = new QLabel(linea.sucursal, line);
            name->setObjectName(QStringLiteral("sucursal"));
            names->addWidget(name);
            if (linea.minimo) {
                auto *minimo = new QLabel(*linea.minimo, line);
                minimo->setObjectName(QStringLiteral("minimo"));
                style_roles::apply(minimo, StyleRole::Muted);
                names->addWidget(minimo);
            }
            row->addLayout(names, 1);
            auto *amount = new QLabel(linea.existencias, line);
            amount->setObjectName(QStringLiteral("existencias"));
            row->addWidget(amount, 0, Qt::AlignTop);
            stocks->addWidget(line);
        }
    }

    // The type must match this text exactly for the recipe card to appear. A composed product with
    // no ingredients still gets the card, with a notice that ingredienteTexts recognises by its
    // wording, so the two strings must stay equal.
    if (readString(valueAt(p, "tipo")) == QLatin1String("Compuesto")) {
        QVBoxLayout *recipe = nullptr;
        m_column->addWidget(card(m_content, &recipe));
        auto *title = new QLabel(QStringLiteral("Ingredientes"));
        style_roles::apply(title, StyleRole::Heading);
        recipe->addWidget(title);
        const QList<Ingrediente> lines = ingredientes(m_ingredientes);
        if (lines.isEmpty())
            recipe->addWidget(new QLabel(QStringLiteral("Sin ingredientes")));
        for (const Ingrediente &ingrediente : lines) {
            auto *line = new QWidget;
            line->setObjectName(QStringLiteral("ingrediente"));
            auto *row = new QHBoxLayout(line);
            row->setContentsMargins(0, 2, 0, 2);
            // The two labels carry no object name: ingredienteTexts joins the labels of a line in
            // the order they were created, as in "Harina | 2 kg". Another label added to the line
            // would show up there too.
            row->addWidget(new QLabel(ingrediente.nombre, line), 1);
            row->addWidget(new QLabel(ingrediente.cantidad, line));
            recipe->addWidget(line);
        }
    }

    auto *volver = new QPushButton(QStringLiteral("Volver"));
    volver->setObjectName(QStringLiteral("volver"));
    connect(volver, &QPushButton::clicked, this, [this] { m_deps.nav.replace(backUri()); });
    m_column->addWidget(volver, 0, Qt::AlignHCenter);
    // The stretch takes the spare height, so the cards stay at the top when the window is taller
    // than the content.
    m_column->addStretch(1);
    m_pages->setCurrentIndex(2);
    // Comes last because it needs the new m_preview and reads the count field.
    refreshPreview();
}

// Copies the label texts out of the product, so a print job does not depend on m_producto
// afterwards. Without a product it reads from an empty object. The brand is taken only from a
// record under "marca"; a brand given as plain text is left out here, though the data rows do show
// it.
etiqueta_producto::Etiqueta VerProductoScreen::etiqueta() const
{
    const Json p = m_producto.value_or(Json::object());
    etiqueta_producto::Etiqueta e;
    e.nombre = readString(valueAt(p, "nombre"));
    e.descripcion = readString(valueAt(p, "descripcion"));
    const Json &marca = valueAt(p, "marca");
    e.marca = marca.is_object() ? readString(valueAt(marca, "nombre")) : QString();
    e.codigo = readString(valueAt(p, "codigo_barra"));
    return e;
}

// A plain function, not a coroutine: etiqueta() and the logo are read during the call, and
// buildLabels takes them by value. The returned task therefore does not touch the screen while it
// waits.
QCoro::Task<QByteArray> VerProductoScreen::buildEtiquetaPdf(int count)
{
    // Everything the document needs is copied before the first wait.
    return buildLabels(etiqueta(), m_logoUrl, count);
}

void VerProductoScreen::refreshPreview()
{
    if (!m_preview)
        return;
    m_preview->showLoading();
    launchLatest(
        this, m_previewLoad, buildEtiquetaPdf(etiquetas(m_etiquetas->text())), [this](Outcome<QByteArray> outcome) {
            // The handler reads the member again instead of capturing the widget, since mostrar
            // may have deleted that widget and made another while the document was being built.
            if (!m_preview)
                return;
            if (outcome.ok())
                m_preview->setPdf(outcome.get());
            else
                m_preview->setError(failure_report::prefixed(QString(), outcome.error()));
        });
}

QCoro::Task<void> VerProductoScreen::imprimirEtiqueta()
{
    if (!m_producto || !m_deps.print)
        return nothing();
    const etiqueta_producto::Etiqueta e = etiqueta();
    // A code Code 128 cannot carry makes no labels at all: said, not printed blank.
    if (const std::optional<QString> why = etiqueta_producto::problem(e)) {
        ToastService::show(this, *why, ToastKind::Error);
        return nothing();
    }
    const QString job = QStringLiteral("etiqueta_") + QString::number(m_id);
    // The count and the logo are read now, before any wait, so editing the field while the
    // document is being built does not change this job. For product 12 the job is named
    // "etiqueta_12".
    return launchGuarded(this,
        printLabels(m_deps.print, buildLabels(e, m_logoUrl, etiquetas(m_etiquetas->text())), job),
        [this](Outcome<void> outcome) {
            if (!outcome.ok())
                failure_report::toastPrefixed(
                    this, QStringLiteral("No se pudo imprimir la etiqueta: "), outcome.error());
        });
}

void VerProductoScreen::transferir()
{
    if (!m_producto)
        return;
    // Reads the members when it is called, not when it is made, so the dialog opened after the
    // lookups gets the list they just stored. Dereferencing m_producto after that wait holds
    // because a reload replaces the product but does not empty it.
    const auto open = [this] {
        TransferStockDialog::show(this, *m_producto, m_deps.productos, m_sucursales, [this] { cargar(); });
    };
    if (!m_sucursales.empty())
        return open();
    // Without the branch list yet, it is asked first; a failure opens the dialog with what there is.
    launchGuarded(this, producto_form::cargarLookups(m_deps.productos), [this, open](Outcome<Json> outcome) {
        // An answer without a branch array is treated like a failure: m_sucursales stays empty,
        // and the dialog still opens.
        if (outcome.ok() && valueAt(outcome.get(), "sucursales").is_array())
            m_sucursales = valueAt(outcome.get(), "sucursales");
        open();
    });
}

// Reads the "plain" property because text() would return the label's markup and escapes.
QStringList VerProductoScreen::rowTexts() const
{
    QStringList texts;
    for (QLabel *label : m_content->findChildren<QLabel *>(QStringLiteral("fila")))
        texts << label->property("plain").toString();
    return texts;
}

QStringList VerProductoScreen::stockTexts() const
{
    QStringList texts;
    for (QWidget *line : m_content->findChildren<QWidget *>(QStringLiteral("stockLinea"))) {
        // Gives lines such as "Centro: 12,50", with the minimum in brackets after the amount when
        // the line has one.
        QString text = line->findChild<QLabel *>(QStringLiteral("sucursal"))->text() + QStringLiteral(": ")
            + line->findChild<QLabel *>(QStringLiteral("existencias"))->text();
        if (auto *minimo = line->findChild<QLabel *>(QStringLiteral("minimo")))
            text += QStringLiteral(" (") + minimo->text() + QLatin1Char(')');
        texts << text;
    }
    return texts;
}

QStringList VerProductoScreen::ingredienteTexts() const
{
    QStringList texts;
    for (QWidget *line : m_content->findChildren<QWidget *>(QStringLiteral("ingrediente"))) {
        QStringList parts;
        for (QLabel *label : line->findChildren<QLabel *>())
            parts << label->text();
        texts << parts.join(QStringLiteral(" | "));
    }
    // Reached with no ingredient lines: either the product has no recipe card, and the list stays
    // empty, or the card holds the notice, which is then returned as the only text.
    if (texts.isEmpty() && m_content->findChild<QLabel *>())
        for (QLabel *label : m_content->findChildren<QLabel *>())
            if (label->text() == QLatin1String("Sin ingredientes"))
                texts << label->text();
    return texts;
}

// Looks only inside the content, so the bar's commands are not found here. Gives null when no
// button has that name, as with "transferir" when the transfer is not offered. The next mostrar
// deletes the button, so the pointer must not be kept.
QPushButton *VerProductoScreen::button(const QString &objectName) const
{
    return m_content->findChild<QPushButton *>(objectName);
}
