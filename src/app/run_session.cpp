// The runs of one document: worker, holds by generation, kept states and
// the hand-over of what the worker did.
#include "app/run_session.h"

#include <algorithm>

namespace {

// Drops from the front, the oldest entries, until at most `most` remain; zero empties the deque.
template <class T>
void Cap(std::deque<T>& d, std::size_t most) {
    while (d.size() > most) d.pop_front();
}

}  // namespace

RunSession::~RunSession() {
    // ReleaseAll stops the worker and frees a parked one before the RunThread destructor joins it.
    if (worker_) worker_->ReleaseAll();
    worker_.reset();
}

void RunSession::SetWake(std::function<void()> wake, std::chrono::milliseconds interval) {
    wake_ = std::move(wake);
    interval_ = interval;
}

void RunSession::Start(const SimState& s, const TaonFileRecord& record, const StepSwitches& sw,
                       std::unique_ptr<HistoryRecorder> rec, RunSettings settings,
                       const std::function<void()>& afterStep) {
    // Each Start gets a new generation; the first is 1, so 0 never names a run.
    ++generation_;
    keepPositions_ = settings.keepPositions;
    settings.wakeInterval = interval_;
    settings.keep = [this](std::int32_t step) { return Keeps(step); };
    // With a wake set, the worker runs on its own thread and calls `wake_`; without one, the run
    // happens here and calls `afterStep` after each step.
    const bool threaded = static_cast<bool>(wake_);
    worker_ = std::make_unique<RunThread>(s, record, sw, std::move(rec), settings, threaded ? wake_ : afterStep);
    if (threaded) worker_->Start();
    else worker_->RunHere();
}

void RunSession::Stop() {
    if (worker_) worker_->RequestStop();
}

void RunSession::WaitForEnd() {
    if (!worker_) return;
    // Without this, a worker parked on a hold would never reach its end, and Join would block
    // forever.
    worker_->ReleaseAll();
    worker_->Join();
    // The holds taken on it are over: their releases let nothing go.
    std::fill(holds_.begin(), holds_.end(), std::uint64_t{0});
}

void RunSession::Hold() {
    // The hold is pushed even without a worker (as 0), so that each Release still pops its own
    // hold.
    holds_.push_back(worker_ ? generation_ : 0);
    if (worker_) worker_->Hold();
}

void RunSession::Release(const std::function<void(const WorkerState&)>& giveBack) {
    if (holds_.empty()) return;
    const std::uint64_t held = holds_.back();
    holds_.pop_back();
    // The run it held may have ended while held, and another may run now.
    if (held == 0 || !worker_ || held != generation_) return;
    worker_->Release(giveBack);
}

std::unique_ptr<HistoryRecorder> RunSession::TakeRecorder() {
    return worker_ ? worker_->Engine().TakeRecorder() : nullptr;
}

void RunSession::GiveRecorder(std::unique_ptr<HistoryRecorder> rec) {
    if (worker_) worker_->Engine().Record(std::move(rec));
}

HistoryRecorder* RunSession::Recorder() const { return worker_ ? worker_->Engine().Recorder() : nullptr; }

RunSession::Taken RunSession::Take() {
    Taken t;
    if (!worker_) return t;
    RunFrame f = worker_->Take();
    t.state = f.state;
    t.snapshots = f.snapshots;
    // True if any failure arrived since the previous Take.
    t.recordingFailed = !f.recordingFailures.empty();
    if (f.ended) {
        // The worker has left its loop: joined, and its recorder comes back.
        worker_->Join();
        t.recorder = worker_->Engine().TakeRecorder();
        worker_.reset();
        t.ended = true;
    }
    // A frame with no steps, no end and no failure would tell listeners nothing, so it is not
    // queued.
    if (f.steps == 0 && !f.ended && f.recordingFailures.empty()) return t;
    // Queued after what was not told yet: the positions of the queued
    // frame's last step come between the two.
    RunFrame& q = queued_;
    // Example: if the queued frame ended at step 10 and this one holds steps 11 to 13, step 10's
    // positions go first, then those of 11 and 12, and step 13's state replaces step 10's.
    if (q.state && f.steps > 0 && keepPositions_ > 0) q.between.push_back({q.state->ShownX, q.state->ShownY, q.state->ShownZ});
    for (ShownPositions& p : f.between) q.between.push_back(std::move(p));
    // A negative keepPositions is treated as 0.
    Cap(q.between, static_cast<std::size_t>(std::max(keepPositions_, 0)));
    for (SimState& s : f.kept) q.kept.push_back(std::move(s));
    Cap(q.kept, kMaxKeptStates);
    q.steps += f.steps;
    if (f.state) q.state = std::move(f.state);
    // A frame without steps or an end leaves the queued snapshot count as it was.
    if (f.steps > 0 || f.ended) q.snapshots = f.snapshots;
    for (std::string& why : f.recordingFailures) q.recordingFailures.push_back(std::move(why));
    if (f.ended) q.ended = f.ended;
    queuedAny_ = true;
    return t;
}

void RunSession::Tell(const std::function<void(const RunFrame&)>& tell) {
    // A Take made inside `tell` only queues; the outer loop below hands that frame out next.
    if (inTell_) return;
    struct Telling {
        bool& on;
        explicit Telling(bool& b) : on(b) { on = true; }
        ~Telling() { on = false; }
    } telling(inTell_);
    while (queuedAny_) {
        // The frame is kept in `telling_` so that StepsBetween and KeptStates can read it during
        // `tell`.
        telling_ = std::move(queued_);
        queued_ = RunFrame{};
        queuedAny_ = false;
        tell(telling_);
    }
}

int RunSession::Keep(std::function<bool(std::int32_t)> keep) {
    std::lock_guard<std::mutex> lk(keepM_);
    keepers_.emplace_back(nextKeeper_, std::move(keep));
    // Ids count up from 1 and are never reused.
    return nextKeeper_++;
}

void RunSession::StopKeeping(int id) {
    std::lock_guard<std::mutex> lk(keepM_);
    // An unknown id removes nothing.
    std::erase_if(keepers_, [id](const auto& k) { return k.first == id; });
}

bool RunSession::Keeps(std::int32_t step) {
    std::lock_guard<std::mutex> lk(keepM_);
    // A step is kept when any keeper asks for it.
    return std::any_of(keepers_.begin(), keepers_.end(), [step](const auto& k) { return k.second(step); });
}
