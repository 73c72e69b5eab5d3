// The window's answer when a recorded run would mix two runs in one
// history: drop its snapshots from the run's first step on, record into a
// new file chosen in a dialog, or cancel the recording (the run goes on).
#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "app/run_engine.h"

class DialogSeam;
class QWidget;

// Asks the user; `why` names the history and the conflict.
ConflictAnswer AskRecordingConflict(QWidget* parent, DialogSeam& dialogs, const std::string& why, std::int64_t step,
                                    const QString& dialogFolder);
