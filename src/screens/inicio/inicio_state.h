// What the home dashboard knows and shows, without a widget: the date range,
// the register and cash flow of the signed-in user, the summary and its
// failure text, and the texts, cards and chart data drawn from them. The
// loads are free coroutines holding only what they were given.
#pragma once

#include "core/user.h"
#include "data/json.h"
#include "models/dashboard_resumen.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class ApiClient;

namespace inicio {

inline const QString tourPromptKey = QStringLiteral("tour_marva_prompt_seen_v1");
inline const QString pendingCajaKey = QStringLiteral("pending_open_caja_id");

// Today in Honduras (UTC-6 all year), whatever the machine's zone.
QDate hondurasToday(const QDateTime &nowUtc);

struct DateRange {
    QDate desde;
    QDate hasta;
};
// The month so far: its first day to today.
DateRange defaultRange(const QDate &today);
// "yyyy-MM-dd"; empty for no date.
QString formatDateParam(const QDate &date);
// "dd/MM/yyyy"; empty for no date.
QString formatDate(const QDate &date);
// "dd/MM/yyyy - dd/MM/yyyy".
QString rangeLabel(const DateRange &range);

enum class WidthClass { Compact, Medium, Wide };
WidthClass widthClass(int windowWidth);

// How many cards stand in a row: the first threshold reached from the top.
int quickActionsPerRow(int width);
int summaryPerRow(int width);

// --- register and cash flow -------------------------------------------------

// Whether the user is the register's responsible (by employee or by user id).
bool usuarioPuedeOperarCaja(const std::optional<User> &user, const Json &caja);

// The register the user works with from a "/cajas" reply: the first one the
// user may operate; an administrator with a single register gets that one.
Json elegirCajaAsignada(const std::optional<User> &user, bool isAdmin, const Json &cajasReply);

struct FlujoChoice {
    Json userFlow; // null when none
    Json shownFlow; // null when none
};
// From the branch's open flows ("data" of the reply): the first is shown,
// the user's is the first of the assigned register or of a register the user
// operates.
FlujoChoice elegirFlujos(const std::optional<User> &user, const Json &caja, const Json &flujosReply);

struct CajaData {
    Json caja; // the assigned register, null when none
    Json userFlow;
    Json shownFlow;
};

// The register, the user's flow and the shown flow; never fails (each
// failing step leaves its items empty and the next steps still run).
QCoro::Task<CajaData> cargarFlujoUsuario(std::shared_ptr<ApiClient> client, std::optional<User> user, bool isAdmin);

// The company's "actividad_economica", trimmed; fails when the request does.
QCoro::Task<QString> cargarActividadEconomica(std::shared_ptr<ApiClient> client);
// The same read from a company record already chosen from its reply; empty
// text when the record is no object or has none.
QString actividadEconomica(const Json &empresa);

// The summary of the range; its failure as the error text.
QCoro::Task<DashboardResumen> cargarResumen(std::shared_ptr<ApiClient> client, DateRange range);
QString dashboardErrorText(const std::exception_ptr &error);

// --- what the cards show ----------------------------------------------------

bool esRestaurante(const QString &actividad);

struct QuickAction {
    QString icon;
    QString title;
    QString subtitle;
    QColor accent;
    QString route; // empty: the full refresh
};
QList<QuickAction> quickActions(
    const std::function<bool(const QString &)> &hasPermission, const QString &actividad, bool isAdmin);
bool canOpenKitchen(const std::function<bool(const QString &)> &hasPermission, const QString &actividad);

struct Metric {
    QString title;
    QString value;
    QString caption;
    QColor accent;
};
// "L. " and the money pattern.
QString moneyText(double amount);
QList<Metric> summaryMetrics(const std::optional<DashboardResumen> &resumen);

struct CajaCard {
    QString usuario;
    QString caja;
    QString responsable;
    QString estado;
    bool abierta = false;
    bool canOpen = false;
    bool canClose = false;
    QString countRoute; // opened on top
    QString closeRoute; // empty when it cannot close
    std::optional<QString> pendingCajaId; // stored before going to open a register
};
CajaCard cajaCard(const std::optional<User> &user, bool isAdmin, const CajaData &data);
// The hero panel's "Caja" card: value and caption.
Metric cajaContext(const CajaData &data);

// --- charts -----------------------------------------------------------------

// "950", "1K", "1.23K", "12.3K", "123K", "2.5M", ...
QString compactFigure(double value);
// Every how many bars a date stands under the bar.
int labelStep(int points, bool compact);
struct BarChartData {
    QList<double> totals;
    QStringList labels; // one per bar, empty where no label stands
    QStringList tooltips; // "dd/MM\nL. 1,234.00"
};
BarChartData ventasChart(const DashboardResumen &resumen, bool compact);

struct RingData {
    bool empty = true;
    QString ingresosShare; // "75%"
    QString egresosShare;
    QString ingresosLegend; // "Ingresos: L. 300.00"
    QString egresosLegend;
};
RingData ringChart(const std::optional<DashboardResumen> &resumen);

// "Síguenos": the four networks' buttons, their tooltips and addresses.
// The addresses are settings (MARVA_SOCIAL_FACEBOOK, MARVA_SOCIAL_LINKEDIN,
// MARVA_SOCIAL_INSTAGRAM, MARVA_SOCIAL_YOUTUBE); without them each button
// opens its network's own front page.
struct SocialLink {
    QString name; // the tooltip
    QString icon; // a Material icon name
    QString url;
};
QList<SocialLink> socialLinks();
inline const QString enlaceNoAbierto = QStringLiteral("No se pudo abrir el enlace.");

struct RankingRow {
    int position = 0;
    QString name;
    QString count; // customers: the sale count; products: the quantity
    QString detail; // "3 ventas" / "2.00 unidades"
    QString amount; // money text
};
QList<RankingRow> topClientes(const std::optional<DashboardResumen> &resumen);
QList<RankingRow> topProductos(const std::optional<DashboardResumen> &resumen);

namespace colors {
    inline const QColor indigo { 0x4B, 0x00, 0x82 };
    inline const QColor green { 0x2E, 0x7D, 0x32 };
    inline const QColor red { 0xC6, 0x28, 0x28 };
    inline const QColor redAccent { 0xFF, 0x52, 0x52 };
    inline const QColor blue { 0x19, 0x76, 0xD2 };
    inline const QColor deepOrange { 0xE6, 0x4A, 0x19 };
    inline const QColor purple { 0x7B, 0x1F, 0xA2 };
    inline const QColor darkCyan { 0x00, 0x83, 0x8F };
    inline const QColor amber { 0xF5, 0x9E, 0x0B };
}

} // namespace inicio
