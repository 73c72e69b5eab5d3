// What a front end answers when a recorded run would start in a history
// that holds another run from its first step on: drop those snapshots,
// record into another file, or record nothing. Asked with the reason
// (naming the history) and the run's first step.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

enum class ConflictChoice { DropLater, NewFile, Cancel };

struct ConflictAnswer {
    ConflictChoice choice = ConflictChoice::Cancel;
    std::string newPath;  // NewFile: the history to record into instead
};

using AskConflict = std::function<ConflictAnswer(const std::string& why, std::int64_t step)>;
