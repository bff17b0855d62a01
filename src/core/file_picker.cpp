/*
 * Logs each pick, then replays the queued answers in order.
 */
#include "core/file_picker.h"

QCoro::Task<std::optional<PickedFile>> RecordingFilePicker::pickOne(PickSource source, QStringList extensions)
{
    m_requests.append(Request { source, extensions });
    // A source that is not offered leaves the queue untouched.
    if (!offers(source) || m_answers.isEmpty())
        co_return std::nullopt;
    std::optional<PickedFile> answer = m_answers.takeFirst();
    if (answer && answer->bytes.isEmpty())
        co_return std::nullopt;
    co_return answer;
}
