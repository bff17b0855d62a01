/*
 * Turns test text into JSON and back, taking QString through std::string.
 */
#include "support/json_text.h"

Json j(const char *text)
{
    return Json::parse(text);
}

Json j(const std::string &text)
{
    return Json::parse(text);
}

Json j(const QString &text)
{
    return Json::parse(text.toStdString());
}

Json J(const QString &text)
{
    std::string s = text.toStdString();
    // Every apostrophe becomes a quote, so no value can contain one.
    for (char &c : s)
        if (c == '\'')
            c = '"';
    return j(s);
}

QString compact(const Json &value)
{
    return QString::fromStdString(value.dump());
}
