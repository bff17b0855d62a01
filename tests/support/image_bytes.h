// Pictures as the backend serves them, for the tests of image loading.
#pragma once

#include "support/fake_backend.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <string>

// A PNG of one colour.
inline std::string pngBytes(int width, int height, QColor color = Qt::red)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// A reply of these bytes with their content type.
inline FakeBackend::ScriptedReply imageReply(int status, std::string body, std::string type = "image/png")
{
    FakeBackend::ScriptedReply r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = std::move(type);
    return r;
}
