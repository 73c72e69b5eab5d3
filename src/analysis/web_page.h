// A history's snapshots as one self-contained web page: an HTML file that
// holds the data and the player (no file or network fetched), which draws
// the taons with the program's parallel projection on a 2-D canvas as the
// main view does, plays them, turns, zooms and pans, and shows a taon's
// exact values on hover.
//
// What the page holds, per snapshot shown: the step, the elapsed time
// (step x dt) as the program writes numbers (15 digits) and with 21 digits,
// the switches and the parameters (dt, A1 .. D3, 21 digits, each distinct
// set once), which slots are present, and the positions for drawing only:
// each coordinate as a 24-bit float (a float32 rounded to 16 significant
// bits) relative to the snapshot's centre (the median per axis, a float64),
// 9 bytes per taon (the chosen slots present in some snapshot shown). The exact 80-bit positions and velocities (10 bytes per
// value, shown with 21 digits) are kept for every k-th snapshot shown and
// the last, k the least that keeps them within a budget (all of them for
// small pages). A 3,000-snapshot 60-taon run makes a page of about 3 MB.
// More snapshots than a limit are strided (every s-th) with a message in
// the page and in the result, so no page is too large to open.
//
// Every text from the history or its name reaches the page escaped: as
// HTML text in the markup, and inside the JSON data block with <, > and &
// as \u escapes (so "</script>" cannot end it); the player puts them into
// the page as text only, and the page's content security policy allows
// only its own script (by hash) and no fetch. Written through the safe
// replace (WriteFileReplacing): a failed write leaves the old file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "history/history_file.h"
#include "history/snapshot_csv.h"

enum class WebLabel { None, Step, StepAndTime };

// The camera the page opens with (the main view's angles about x, y and z,
// scale: a model unit is scale/2 pixels, and pan shifts in pixels).
struct WebCamera {
    double teta = 0, psi = 0, phi = 0, scale = 120, shiftX = 0, shiftY = 0;
};

struct WebPageOptions {
    std::int64_t firstStep = std::numeric_limits<std::int64_t>::min();
    std::int64_t lastStep = std::numeric_limits<std::int64_t>::max();
    std::vector<std::int64_t> only;  // when not empty: only these steps (of the range)
    int every = 1;        // every k-th snapshot of the range, from its first
    SlotSelection shownSlots;  // the slots shown (element 0 unused)
    std::string title;    // shown as the page's heading: the history's file name
    WebLabel label = WebLabel::StepAndTime;
    bool trails = false;  // trails switched on when the page opens
    int trailLength = 200;
    std::optional<WebCamera> camera;  // none: fitted to all snapshots shown
    bool compact = false;             // a small player (notebooks): lower view, panel closed
    std::size_t maxFrames = 10000;    // more are strided
    std::size_t exactBudget = 384 * 1024;  // bytes of exact values at most (at least the first and last)

    WebPageOptions() { shownSlots.fill(true); shownSlots[0] = false; }
};

struct WebPageResult {
    std::size_t frames = 0;      // snapshots in the page
    std::size_t inRange = 0;     // snapshots chosen by range and `every`
    int stride = 1;              // every stride-th of those is shown
    std::size_t exactEvery = 1;  // exact values kept for every k-th shown
    std::string message;         // why the page is strided, else empty
    std::size_t bytes = 0;       // the page's size
};

// The page of a history. progress(done, total) is called as snapshots are
// read; it returns false to stop (the result is then empty, `cancelled`
// set). Throws HistoryError for a history that cannot be read and
// std::invalid_argument when no snapshot is chosen.
std::string BuildWebPage(const HistoryFile& history, const WebPageOptions& options, WebPageResult* result = nullptr,
                         const std::function<bool(std::size_t done, std::size_t total)>& progress = nullptr,
                         bool* cancelled = nullptr);

// Builds the page and writes it through the safe replace. Throws as
// BuildWebPage, and IoError for the write. False when cancelled (nothing
// written).
bool WriteWebPage(const HistoryFile& history, const WebPageOptions& options, const std::string& path,
                  WebPageResult* result = nullptr,
                  const std::function<bool(std::size_t done, std::size_t total)>& progress = nullptr);

// Text as HTML text: & < > " ' as character references; bytes that are not
// UTF-8 as U+FFFD; control characters other than tab and newline as U+FFFD.
std::string HtmlEscaped(const std::string& text);

// The steps a page shows: those of `steps` between first and last (and
// among `only` when it is not empty), every
// `every`-th from the first of them, then every stride-th of those when
// more than maxFrames remain (stride the least that leaves maxFrames or
// fewer; the last of them is then kept too, so at most maxFrames + 1).
std::vector<std::int64_t> WebPageSteps(const std::vector<std::int64_t>& steps, const WebPageOptions& o,
                                       std::size_t* inRange, int* stride);
