#pragma once

#include "ui.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

namespace zolvent::core {

// A Ui that records what it was asked and answers from scripted queues; for tests and
// for running procedures without a user. Unscripted questions take the default button,
// unscripted inputs and choosers are cancelled.
class RecordingUi : public Ui {
public:
    struct Message {
        QString text;
        Icon icon;
        QString title;
    };

    std::vector<Message> messages;
    std::vector<Message> questions;
    QStringList opened;
    std::vector<std::pair<int, int>> progressSteps;
    int eventsProcessed = 0;
    bool busy = false;

    std::deque<bool> answers;
    // Answers to askOrCancel (nullopt: Cancel); when empty, `answers` and then the default.
    std::deque<std::optional<bool>> choices;
    std::deque<std::optional<QString>> inputs;
    std::deque<std::optional<QString>> files;
    std::deque<std::optional<QString>> folders;

    void message(const QString& text, Icon icon, const QString& title) override;
    bool ask(const QString& text, Icon icon, const QString& title, bool defaultYes) override;
    std::optional<bool> askOrCancel(const QString& text, Icon icon, const QString& title,
                                    bool defaultYes) override;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& initial) override;
    std::optional<QString> chooseFile(const QString& title, const QString& filter,
                                      const QString& initial) override;
    std::optional<QString> chooseFolder(const QString& title, const QString& initial) override;
    void setBusy(bool b) override { busy = b; }
    void progress(int value, int maximum) override { progressSteps.emplace_back(value, maximum); }
    void processEvents() override { ++eventsProcessed; }
    void open(const QString& pathOrUrl) override { opened << pathOrUrl; }

    // Texts of the messages with the given icon.
    QStringList texts(std::optional<Icon> icon = std::nullopt) const;
};

} // namespace zolvent::core
