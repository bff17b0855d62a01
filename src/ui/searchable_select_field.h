// A form field for choosing one value out of a long list by typing part of
// its name: an outlined box showing the chosen option's label (or the hint),
// a search icon at its end and the form's error under it; a click (or Space
// or Enter) opens the searchable list dialog over the options, and the
// option taken there becomes the value. Generic over the value type; every
// current use holds record ids.
//
// The field keeps its value from the moment it is made; update() replaces
// options, texts and callbacks and keeps the value unless the key changed
// (a new key is a new field that starts again from its initial value). It is
// never validated on its own: the enclosing form calls validate().
#pragma once

#include "ui/searchable_list_dialog.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

class FieldErrorLine;
class QLabel;
class QFrame;

template<typename T> struct SearchableSelectOption {
    T value;
    QString label;
    std::optional<QString> extraSearchText; // searched, never shown
};

// The untyped part: the look, the error line and opening the picker.
class SearchableSelectFieldBase : public QWidget {
    Q_OBJECT
public:
    // The text the box shows: the label of the first option carrying the
    // value, else selectedLabel for a value no option carries, else empty.
    QString displayText() const { return m_display; }
    // Whether the box shows its hint (its display text is empty).
    bool showsHint() const { return m_display.isEmpty(); }
    QString labelText() const { return m_label; }
    QString errorText() const { return m_error; }
    // What the form's validation found; empty clears the line.
    void setErrorText(const QString &text);

    // Opens the picker as a click does.
    void openPicker();

signals:
    // The user took an option (also the one already held): the enclosing form
    // hears of it before the field's own callback runs.
    void changed();

protected:
    explicit SearchableSelectFieldBase(QWidget *parent);

    struct Texts {
        QString label;
        QString hint;
        QString emptyText;
        QString searchHint;
    };
    void setTexts(const Texts &texts);
    void setDisplayText(const QString &text);
    // The entries the dialog lists now, marked where they carry the value.
    virtual QList<SearchableListItem> pickerItems() const = 0;
    // The option at this position of the list given to the dialog was taken;
    // called only while the field exists.
    virtual std::function<void(int)> takeOption() = 0;

    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Texts m_texts;
    QString m_label;
    QString m_display;
    QString m_error;
    QFrame *m_box = nullptr;
    QLabel *m_floatingLabel = nullptr;
    QLabel *m_text = nullptr;
    FieldErrorLine *m_errorLine = nullptr;
    bool m_pickerOpen = false;
};

namespace searchable_select_detail {
template<typename T> struct IsOptional : std::false_type {
};
template<typename T> struct IsOptional<std::optional<T>> : std::true_type {
};

// An option may itself carry no value (an optional value type): it is listed
// and marked like any other, but taking it changes nothing.
template<typename T> bool isNone(const T &value)
{
    if constexpr (IsOptional<T>::value)
        return !value.has_value();
    else
        return (void)value, false;
}
}

template<typename T> class SearchableSelectField : public SearchableSelectFieldBase {
public:
    struct Config {
        QString label; // the box's label and the dialog's title; may be empty
        QString hint; // shown while the box has no display text
        QString emptyText; // the dialog's text when no option is listed
        QString searchHint; // the hint of the dialog's search box
        QList<SearchableSelectOption<T>> options; // in display order
        std::function<void(const T &)> onChanged; // after the user took an option
        std::optional<T> initialValue;
        QString key; // identity: a new key starts again from initialValue
        std::optional<QString> selectedLabel; // shown for a value no option carries
        std::function<std::optional<QString>(const std::optional<T> &)> validator;
    };

    explicit SearchableSelectField(Config config, QWidget *parent = nullptr)
        : SearchableSelectFieldBase(parent)
        , m_config(std::move(config))
        , m_value(m_config.initialValue)
    {
        applyConfig();
    }

    // The latest construction's options, texts and callbacks; the value stays
    // unless the key differs from the previous one.
    void update(Config config)
    {
        const bool newField = config.key != m_config.key;
        m_config = std::move(config);
        if (newField) {
            m_value = m_config.initialValue;
            setErrorText(QString());
        }
        applyConfig();
    }

    const std::optional<T> &value() const { return m_value; }

    // Runs the validator (when there is one) and shows its text under the
    // box; true when there is no error.
    bool validate()
    {
        const std::optional<QString> error = m_config.validator ? m_config.validator(m_value) : std::nullopt;
        setErrorText(error.value_or(QString()));
        return !error || error->isEmpty();
    }

    // The form was reset: back to the initial value, no error.
    void reset()
    {
        m_value = m_config.initialValue;
        setErrorText(QString());
        refresh();
    }

protected:
    QList<SearchableListItem> pickerItems() const override
    {
        QList<SearchableListItem> items;
        for (const auto &option : m_config.options)
            items.append({ option.label, option.extraSearchText.value_or(QString()), carries(option.value) });
        return items;
    }

    std::function<void(int)> takeOption() override
    {
        // The options as they were when the dialog opened: an update while
        // it is open cannot shift the positions it answers.
        QList<T> values;
        for (const auto &option : m_config.options)
            values.append(option.value);
        return [this, values](int position) {
            if (position < 0 || position >= values.size())
                return;
            const T picked = values.at(position);
            if (searchable_select_detail::isNone(picked))
                return;
            m_value = picked;
            refresh();
            emit changed();
            if (m_config.onChanged)
                m_config.onChanged(picked);
        };
    }

private:
    bool carries(const T &optionValue) const
    {
        if (m_value)
            return optionValue == *m_value;
        return searchable_select_detail::isNone(optionValue);
    }

    void applyConfig()
    {
        setTexts({ m_config.label, m_config.hint, m_config.emptyText, m_config.searchHint });
        refresh();
    }

    void refresh()
    {
        for (const auto &option : m_config.options) {
            if (carries(option.value)) {
                setDisplayText(option.label);
                return;
            }
        }
        setDisplayText(m_value ? m_config.selectedLabel.value_or(QString()) : QString());
    }

    Config m_config;
    std::optional<T> m_value;
};
