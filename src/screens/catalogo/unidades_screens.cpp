#include "screens/catalogo/unidades_screens.h"

#include "data/json_cast.h"
#include "screens/catalogo/catalogo_columns.h"
#include "services/unidades_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/detail_card.h"
#include "ui/frames/load_state_stack.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QList<JsonColumn> columnas()
{
    return {
        { QStringLiteral("#"), catalogo_columns::texto("id", QString(), false) },
        { QStringLiteral("Nombre"), catalogo_columns::texto("nombre", QString(), false) },
        { QStringLiteral("Símbolo"), catalogo_columns::texto("simbolo", QString(), false) },
        { QStringLiteral("Acciones"), nullptr },
    };
}

QCoro::Task<Json> leerUnidad(std::shared_ptr<UnidadesService> service, qint64 id)
{
    co_return co_await service->obtenerUnidad(id);
}

} // namespace

UnidadesScreen::UnidadesScreen(
    std::shared_ptr<UnidadesService> service, const AuthService *session, Navigate go, QWidget *parent)
    : CatalogoListScreen(
        unidadesModulo(), columnas(),
        [service](QString busqueda, int page) { return service->listarUnidades(catalogo::pageSize, busqueda, page); },
        [service](qint64 id) { return service->eliminarUnidad(id); }, session, std::move(go), parent)
{
}

CrearUnidadScreen::CrearUnidadScreen(std::shared_ptr<UnidadesService> service, Navigate go, QWidget *parent)
    : CatalogoFormScreen(
        unidadesModulo(), nullptr,
        [service](CatalogoFormState v) { return service->crearUnidad(v.nombreEnviado(), v.segundoEnviado()); },
        std::move(go), parent)
{
}

EditarUnidadScreen::EditarUnidadScreen(
    std::shared_ptr<UnidadesService> service, qint64 id, Navigate go, QWidget *parent)
    : CatalogoFormScreen(
        unidadesModulo(), [service, id] { return service->obtenerUnidad(id); },
        [service, id](
            CatalogoFormState v) { return service->actualizarUnidad(id, v.nombreEnviado(), v.segundoEnviado()); },
        std::move(go), parent)
{
}

VerUnidadScreen::VerUnidadScreen(std::shared_ptr<UnidadesService> service, qint64 id, Navigate go, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_id(id)
{
    const QString listPath = unidadesModulo().listPath;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(QStringLiteral("Detalle de Unidad"), this);
    bar->setBackAction([go, listPath] { go(listPath); });
    layout->addWidget(bar);

    m_stack = new LoadStateStack(this);
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    m_nombre = new QLabel;
    m_nombre->setObjectName(QStringLiteral("unidadNombre"));
    QFont font = m_nombre->font();
    font.setBold(true);
    font.setPointSize(22);
    m_nombre->setFont(font);
    m_nombre->setTextInteractionFlags(Qt::TextSelectableByMouse);
    contentLayout->addWidget(m_nombre);
    m_card = new DetailCard;
    // An empty symbol stays empty; only a missing one reads "-".
    m_card->setMissingText(QString());
    contentLayout->addWidget(m_card);
    auto *volver = new QPushButton(QStringLiteral("Volver"));
    volver->setObjectName(QStringLiteral("volverButton"));
    connect(volver, &QPushButton::clicked, this, [go, listPath] { go(listPath); });
    contentLayout->addWidget(volver, 0, Qt::AlignRight);
    contentLayout->addStretch();
    m_stack->setContent(content);
    m_stack->setRetry([this] { cargar(); });
    layout->addWidget(m_stack, 1);
    cargar();
}

QCoro::Task<void> VerUnidadScreen::cargar()
{
    m_stack->showLoading();
    return m_loader.run(leerUnidad(m_service, m_id), [this](Outcome<Json> outcome) {
        if (!outcome.ok())
            return m_stack->showFailed(QStringLiteral("No se encontró la unidad"));
        const Json &unidad = outcome.get();
        const auto orDash = [](const Json &value) { return value.is_null() ? QStringLiteral("-") : readString(value); };
        m_nombre->setText(readString(valueAt(unidad, "nombre")));
        m_card->clear();
        m_card->addRow(QStringLiteral("ID:"), orDash(valueAt(unidad, "id")));
        m_card->addRow(QStringLiteral("Símbolo:"), orDash(valueAt(unidad, "simbolo")));
        m_stack->showContent();
    });
}
