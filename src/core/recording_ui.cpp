#include "recording_ui.h"

namespace zolvent::core {

namespace {
std::optional<QString> next(std::deque<std::optional<QString>>& q) {
    std::optional<QString> v;
    if (!q.empty()) {
        v = std::move(q.front());
        q.pop_front();
    }
    return v;
}
} // namespace

void RecordingUi::message(const QString& text, Icon icon, const QString& title) {
    messages.push_back({text, icon, title});
}

bool RecordingUi::ask(const QString& text, Icon icon, const QString& title, bool defaultYes) {
    questions.push_back({text, icon, title});
    if (answers.empty())
        return defaultYes;
    const bool a = answers.front();
    answers.pop_front();
    return a;
}

std::optional<bool> RecordingUi::askOrCancel(const QString& text, Icon icon, const QString& title,
                                             bool defaultYes) {
    if (choices.empty())
        return ask(text, icon, title, defaultYes);
    questions.push_back({text, icon, title});
    const std::optional<bool> a = choices.front();
    choices.pop_front();
    return a;
}

std::optional<QString> RecordingUi::input(const QString&, const QString&, const QString&) {
    return next(inputs);
}

std::optional<QString> RecordingUi::chooseFile(const QString&, const QString&, const QString&) {
    return next(files);
}

std::optional<QString> RecordingUi::chooseFolder(const QString&, const QString&) {
    return next(folders);
}

QStringList RecordingUi::texts(std::optional<Icon> icon) const {
    QStringList out;
    for (const auto& m : messages) {
        if (!icon || m.icon == *icon)
            out << m.text;
    }
    return out;
}

} // namespace zolvent::core
