// A plain list, form and detail module written as a description: its
// columns, its fields with their checks, its service calls, its permission
// names, its paths and its texts. The module screens (module_screens.h)
// build the list, the create and edit form and the detail from it, and keep
// the rules every such module shares in one place: one request per press; a
// write told as done, refused in the backend's words or not known, with the
// form keeping what was typed until the backend confirmed; an edit form that
// saves only after its record was read; the latest load or search wins;
// leaving a form with changes asks. src/ui/README.md has the recipe.
#pragma once

#include "data/json.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/paged_list_state.h"
#include "ui/frames/paged_list_view.h"
#include "ui/frames/validators.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <string>

// An entry of a choice filled from the module's lookups: the value it
// stores and the text it shows.
struct ModuleChoice {
    QString value;
    QString label;
};

// One field of the form. Its `key` names it in the record, in the values
// handed to the service calls and in a refusal's "errors".
struct ModuleField {
    enum class Kind {
        Line, // one line of text
        Text, // several lines (`lines` high)
        Check, // a check box with `checkText`
        Choice, // a drop-down of `choices`; none chosen at first
        Custom, // a widget of the module's own (`make`), whose user property is the value
    };
    QString key = {};
    QString label = {};
    Kind kind = Kind::Line;
    // The field's checks on its text (Line and Text), in order; the first
    // message shows under the field and nothing is sent.
    QList<Validator> checks = {};
    int lines = 3;
    QString checkText = {};
    bool checkedAtStart = true;
    QStringList choices = {};
    // The entry of `choices` the create form starts at (none when empty).
    QString startChoice = {};
    // A choice filled from the lookups: the create form takes its first
    // entry when the lookups come and nothing is chosen yet.
    bool firstByDefault = false;
    // A choice whose entries come from the lookups the form reads when it
    // opens (ModuleCalls::lookups) rather than from `choices`.
    std::function<QList<ModuleChoice>(const Json &lookups)> options = {};
    Qt::InputMethodHints hints = Qt::ImhNone;
    bool editOnly = false; // only on the edit form
    // A choice whose stored value none of its entries carries: sent back as
    // it came (true), or counted as nothing chosen (false).
    bool keepsStored = true;
    // Custom: the field's widget for the create (false) or the edit (true)
    // form. Its user property, a text (so that the form can tell a change),
    // is the field's value.
    std::function<QWidget *(bool edit)> make = {};
    // Custom: hands the field's widget the lookups once they came (the
    // entries of its own drop-downs), as `options` does for a choice.
    std::function<void(QWidget *field, const Json &lookups)> fill = {};
    // The field's value in the record being edited: by default the text of
    // `key` (empty when missing or null), for a check box the JSON boolean
    // (true unless it is false), for a choice the text or none, for a custom
    // field the compact JSON text of `key`.
    std::function<QVariant(const Json &record)> read = {};
};

// The values of a form as the service calls take them.
class ModuleValues {
public:
    void set(const QString &key, const QVariant &value) { m_values.insert(key, value); }
    QVariant value(const QString &key) const { return m_values.value(key); }
    bool has(const QString &key) const { return m_values.contains(key); }

    // The text as typed.
    QString raw(const QString &key) const;
    // Trimmed.
    QString text(const QString &key) const;
    // Trimmed, none when blank.
    std::optional<QString> optional(const QString &key) const;
    bool flag(const QString &key) const;
    // A choice's value, none when nothing is chosen or stored.
    std::optional<QString> choice(const QString &key) const;

    bool operator==(const ModuleValues &other) const { return m_values == other.m_values; }

private:
    QVariantMap m_values;
};

// The backend calls, each holding its service by value (the screens may be
// gone before a call ends). `remove` empty: no deletion; `read` is the edit
// form's and the detail's.
struct ModuleCalls {
    std::function<QCoro::Task<Json>(ListRequest request)> list;
    std::function<QCoro::Task<Json>(qint64 id)> read;
    std::function<QCoro::Task<Json>(ModuleValues values)> create;
    std::function<QCoro::Task<Json>(qint64 id, ModuleValues values)> update;
    std::function<QCoro::Task<void>(qint64 id)> remove;
    // The lookups the form's choices are filled from, read when the form
    // opens (the edit form before its record); empty: none.
    std::function<QCoro::Task<Json>()> lookups;
};

// The permission names of the module's commands; an empty name is held by all.
struct ModulePermissions {
    QString ver, crear, editar, eliminar;
    // "<base>.ver", "<base>.crear", "<base>.editar", "<base>.eliminar".
    static ModulePermissions of(const QString &base);
};

struct ModulePaths {
    QString list; // "/categorias"
    QString create; // "/categorias/nuevo"
    QString editPrefix; // "/categorias/editar/", then the id
    QString viewPrefix; // "/unidades/ver/", then the id; empty: no detail
    QString editPath(qint64 id) const { return editPrefix + QString::number(id); }
    QString viewPath(qint64 id) const { return viewPrefix + QString::number(id); }
};

struct ModuleTexts {
    // The list.
    QString listTitle; // "Categorías"
    QString searchHint; // "Buscar categoría..."; empty: no search field
    QString totalNoun; // after "Total: N "
    // When set, the footer's noun instead (empty: "Total: N" alone).
    std::optional<QString> footerNoun = std::nullopt;
    QString emptyText; // the text of an empty page
    // The pager's tooltips.
    QString previousTip = QStringLiteral("Página anterior");
    QString nextTip = QStringLiteral("Página siguiente");
    QString listFailure; // the prefix of a failed load's toast
    QString addText; // the "Nuevo" command's text ("Agregar Categoría")
    // When set, that command's text where the list shows its narrow layout
    // (below 800 pixels): "Nuevo" for "Nuevo Impuesto".
    QString addTextNarrow;
    QString viewText = QStringLiteral("Ver");
    QString editText = QStringLiteral("Editar");
    QString deleteText = QStringLiteral("Eliminar");
    QString confirmTitle = QStringLiteral("Confirmar eliminación");
    QString confirmText; // the deletion's question
    // When set, the question for the record about to be deleted instead.
    std::function<QString(const Json &record)> confirmFor = {};
    QString deleted; // "Categoría eliminada"
    QString deleteFailure = QStringLiteral("Error al eliminar: ");
    // The forms.
    QString createTitle, editTitle;
    QString saveText = QStringLiteral("Guardar"); // the create form's button
    QString updateText = QStringLiteral("Actualizar"); // the edit form's button
    QString leaveText = QStringLiteral("Cancelar"); // the button back to the list
    QString created, updated;
    QString createFailure, updateFailure; // prefixes of a refused write
    // A save whose outcome is unknown: "No llegó la confirmación del servidor
    // y <savedMaybe>: revisa la lista de <totalNoun> antes de intentarlo de
    // nuevo."
    QString savedMaybe = QStringLiteral("los datos pudieron haberse guardado");
    QString loadFailure; // the prefix of a failed read of the record to edit
    QString lookupFailure; // the prefix of a failed read of the create form's lookups
    // The detail.
    QString detailTitle; // "Detalle de Unidad"
    QString notFound; // said in place of a detail that could not be read
    QString detailFailure; // when set, a failed read also toasts this prefix and the failure
};

// A card line worded otherwise than the table's "Header: text" of its column.
struct ModuleCardLine {
    int column = 0;
    QString label = {}; // none when empty
    std::function<QString(const Json &record)> value = {};
};

struct ModuleListLook : ListBars {
    // What the rows are drawn as: a table from 800 pixels on and cards
    // below (Auto); a table at every width (Table); cards at every width
    // (Cards); or, at every width, one card holding a row per record, each
    // with its commands at its end (Rows).
    enum class Body { Auto, Table, Cards, Rows };
    Body body = Body::Auto;
    // The heading row's and the footer's look come from ListBars.
    bool alwaysShowScrollBars = false;
    // Wide, a page without rows shows the table's heading alone rather than
    // the empty text.
    bool tableWhenEmpty = false;
    // A card's commands as labelled buttons, "Ver" and "Eliminar" outlined
    // and "Editar" filled (else as icons), or behind one menu button.
    bool cardButtons = false;
    bool cardActionsMenu = false;
    // The row commands' icons in tones of their own: "Ver" blue, "Editar"
    // green, "Eliminar" red.
    bool actionTones = false;
    // A muted line under a card's title, left out when empty.
    std::function<QString(const Json &record)> cardSubtitle = {};
    // The column whose cell icon stands at the end of a card's title line
    // (none when negative), and, under a divider after a card's lines, a
    // pill-shaped tag and small labelled chips (CardDelegate::setTag, setChips).
    int cardTitleIcon = -1;
    std::function<QString(const Json &record)> cardTag = {};
    std::function<QList<CardDelegate::Chip>(const Json &record)> cardChips = {};
    PagedListView::SearchTrigger search = PagedListView::SearchTrigger::Debounced;
    // How a reply becomes a page (PagedListState::Options::form and paging).
    std::function<Json(const Json &)> form = {};
    bool strictPaging = true;
    // The card's title column and the columns a card leaves out.
    int cardTitle = 0;
    QList<int> cardHidden = {};
    QList<ModuleCardLine> cardLines = {};
    // The table's column widths in order (0 leaves one as it is).
    QList<int> widths = {};
    bool refreshCommand = false; // "Actualizar" beside the search field
    bool commandsAtRight = false; // the commands' row ("Nuevo") at its right end
    // Whether the rows offer "Ver", "Editar" and "Eliminar"; without them the
    // detail and the edit form open only at their own paths.
    bool rowActions = true;
    // Narrow: the search field with a filter-list button, the commands under
    // them or, with the button on, in a "Más opciones" section (FiltersPanel);
    // off: everything in the closed "Filtros" card.
    bool narrowOptions = true;
    // After deleting the only row of a page past the first, the page before
    // it loads (rather than the same, now empty, page).
    bool stepBackWhenEmptied = false;
    // When set, a user without the edit permission still sees "Editar",
    // greyed, with this text as its tooltip (else it is not offered); with
    // `editLockedOnCards` off, the cards leave it out all the same.
    QString editLocked = {};
    bool editLockedOnCards = true;
    // A row whose "id" does not read as a whole number shows its commands
    // greyed (true) or none at all (false); either way none runs.
    bool idlessCommandsGreyed = true;
    // When set, the search field narrows the rows loaded (the whole list, in
    // one reply) with no request: a record stays when this accepts it for
    // the text as typed.
    std::function<bool(const Json &record, const QString &search)> localMatch = {};
};

struct ModuleFormLook {
    bool buttonsCentred = false;
    // The fields in two columns when the form is wider than this (0: never;
    // FormView::setTwoColumnsAbove).
    int twoColumnsAbove = 0;
    // The edit form shows the busy mark in place of the form while it saves.
    bool busyWhileSaving = false;
    // The saved toasts in the success style (true) or the plain one.
    bool createdAsSuccess = true;
    bool updatedAsSuccess = true;
};

struct ModuleDetailRow {
    QString label = {};
    std::function<QString(const Json &record)> value = {};
};

// A text under the card, below its own bold heading.
struct ModuleDetailNote {
    QString title = {};
    std::function<QString(const Json &record)> value = {};
    bool whenEmpty = true; // shown (the heading alone) when the text is empty
};

struct ModuleDetailLook {
    // The heading: large bold text.
    std::function<QString(const Json &record)> heading = {};
    QList<ModuleDetailRow> rows = {};
    bool editCommand = false; // "Editar" in the bar, for a user who may edit
    bool backButton = false; // "Volver" under the card
    std::optional<ModuleDetailNote> note = {};
    // A part of the module's own under the card and the note (an order's
    // lines), made afresh from each record read.
    std::function<QWidget *(const Json &record)> below = {};
};

struct ModuleDescription {
    QString name; // the object name stem of the module's screens ("categorias")
    QList<JsonColumn> columns; // without the actions column: the frame adds it
    QList<ModuleField> fields;
    ModuleCalls calls;
    ModulePermissions permissions;
    ModulePaths paths;
    ModuleTexts texts;
    // Whether the module's screens move by replacing the location (every
    // back and every save goes to the list, which opens afresh) rather than
    // by opening the form or detail over the list, which keeps its state.
    bool replaces = false;
    ModuleListLook list;
    ModuleFormLook form;
    ModuleDetailLook detail;
    // The form's own check once every field passed: a message toasted in
    // place of sending; empty lets the save go.
    std::function<QString(const ModuleValues &values)> check = {};
    // The field that check speaks of, when it speaks of one: its message
    // stands under that field too, and the keyboard goes there.
    QString checkField = {};
};

namespace module_frame {

// A record's "id", when it reads as an integer.
std::optional<qint64> idOf(const Json &record);
// The values of a record for the form (each field's read).
ModuleValues valuesOf(const Json &record, const QList<ModuleField> &fields, bool edit);
// The record a create reply describes: its "data" when that is an object
// with an id, else the reply itself when it has one; none otherwise.
std::optional<Json> createdRecord(const Json &reply);
// The deletion question that names the record: "¿Seguro que deseas
// eliminar", then a blank and the record's `key` in double quotes when that
// is not empty, then "?". For ModuleTexts::confirmFor.
std::function<QString(const Json &record)> questionNaming(std::string key = "nombre");
// The extra value a list is opened with after a create, and the record it carries.
QVariant createdExtra(const Json &record);
std::optional<Json> createdOf(const QVariant &extra);

} // namespace module_frame
