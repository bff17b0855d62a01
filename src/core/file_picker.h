// Picking one file of the user's: the program uses the desktop's file
// dialog (FileDialogPicker in the interface layer); tests use
// RecordingFilePicker, which records each request and answers with the
// files queued for it. A desktop has no camera and no photo gallery to pick
// from: offers() says so, and a pick from either completes with none, so the
// screens leave those choices out.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

enum class PickSource { File, Camera, Gallery };

struct PickedFile {
    QString path; // where it was picked from; its last "/" segment is the file's name
    QByteArray bytes;

    QString name() const { return path.section(QLatin1Char('/'), -1); }
};

class FilePicker {
public:
    virtual ~FilePicker() = default;
    // Whether this platform can pick from the source.
    virtual bool offers(PickSource source) const = 0;
    // One file with one of `extensions` (lower case, without the dot), read
    // whole. None when the user cancels, when the file is empty or when the
    // source is not offered; raises when the chosen file cannot be read.
    virtual QCoro::Task<std::optional<PickedFile>> pickOne(PickSource source, QStringList extensions) = 0;
};

class RecordingFilePicker : public FilePicker {
public:
    struct Request {
        PickSource source;
        QStringList extensions;
    };

    bool offers(PickSource source) const override { return source == PickSource::File || m_offersAll; }
    QCoro::Task<std::optional<PickedFile>> pickOne(PickSource source, QStringList extensions) override;

    // The next answer: a file, or none for a cancelled pick. With nothing queued a pick is cancelled.
    void queue(std::optional<PickedFile> answer) { m_answers.append(std::move(answer)); }
    // Pretend to be a platform with a camera and a gallery.
    void setOffersAllSources(bool all) { m_offersAll = all; }
    const QList<Request> &requests() const { return m_requests; }

private:
    QList<std::optional<PickedFile>> m_answers;
    QList<Request> m_requests;
    bool m_offersAll = false;
};
