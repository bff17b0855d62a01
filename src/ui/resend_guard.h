// The question before a write is sent again after one whose outcome is
// unknown (write_outcome): the first may have been carried out, so the next
// press of the same command asks before sending a second one. A value of
// the form or dialog that owns the command; its question holds copies only.
#pragma once

#include "data/write_outcome.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>

class QWidget;

class ResendGuard {
public:
    explicit ResendGuard(write_outcome::Words words = write_outcome::savedWords);

    void setWords(write_outcome::Words words) { m_words = std::move(words); }
    const write_outcome::Words &words() const { return m_words; }

    // How the last write ended: an unknown outcome arms the guard, a
    // success or a refusal disarms it.
    void note(const std::exception_ptr &failure);
    bool armed() const { return *m_armed; }

    // True at once when not armed; otherwise asks on `parent` ("¿Enviar de
    // nuevo?" with the unknown outcome's sentence) and answers true, disarmed,
    // only when the user chose to send again.
    QCoro::Task<bool> mayResend(QWidget *parent) const;

private:
    write_outcome::Words m_words;
    std::shared_ptr<bool> m_armed = std::make_shared<bool>(false);
};
