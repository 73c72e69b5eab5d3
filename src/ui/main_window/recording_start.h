// The start of a recorded run in the window. A history holds one run: when
// the history holds another run from the run's first step on, the window
// asks whether to drop its snapshots from that step on, record into a new
// file chosen in a dialog, or cancel (nothing is recorded; the run goes on).
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "history/history_recorder.h"

class DialogSeam;
class QWidget;

// Records the run's first state into rec's history, asking as above. Returns
// the recorder to go on with, or nullptr when the user cancelled. Other
// recording failures throw HistoryError.
std::unique_ptr<HistoryRecorder> StartRecordingRun(QWidget* parent, DialogSeam& dialogs,
                                                   std::unique_ptr<HistoryRecorder> rec, std::int64_t step,
                                                   const SimState& s, const StepSwitches& sw, TaonFileRecord& buffer,
                                                   const QString& dialogFolder);
