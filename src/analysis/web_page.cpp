// The one-file web page of a history: the data block (JSON, binary parts
// in base64) put into the player's page, whose files are built in.
#include "analysis/web_page.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/number_text.h"
#include "core/version.h"
#include "core/x87_encoding.h"
#include "history/history_switches.h"
#include "persist/atomic_write.h"
#include "persist/state_file.h"

// The built-in player files as bytes with their sizes, and the script's SHA-256 as hex text that
// ScriptHash turns into bytes.
extern const unsigned char kWebPlayerHtml[], kWebPlayerCss[], kWebPlayerJs[];
extern const std::size_t kWebPlayerHtmlSize, kWebPlayerCssSize, kWebPlayerJsSize;
extern const char kWebPlayerJsSha256[];

namespace {

// A view of an embedded file as text, without copying it.
std::string_view Asset(const unsigned char* p, std::size_t n) { return {reinterpret_cast<const char*>(p), n}; }

// Standard base64 with '+', '/' and '=' padding: each three bytes become four characters. A tail
// of one byte gives two characters and "==", and a tail of two gives three characters and "=".
// Example: the single byte 0x4d gives v = 0x4d0000, indices 19 and 16, so "TQ==".
std::string Base64(const std::uint8_t* p, std::size_t n) {
    static const char k[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((n + 2) / 3 * 4);
    std::size_t i = 0;
    // Only full groups; i + 2 < n stops before a tail of one or two bytes.
    for (; i + 2 < n; i += 3) {
        const std::uint32_t v = (std::uint32_t{p[i]} << 16) | (std::uint32_t{p[i + 1]} << 8) | p[i + 2];
        out += k[v >> 18];
        out += k[(v >> 12) & 63];
        out += k[(v >> 6) & 63];
        out += k[v & 63];
    }
    if (i < n) {
        // Missing bytes count as zero bits, and the padding marks them.
        const std::uint32_t v = (std::uint32_t{p[i]} << 16) | (i + 1 < n ? std::uint32_t{p[i + 1]} << 8 : 0);
        out += k[v >> 18];
        out += k[(v >> 12) & 63];
        out += i + 1 < n ? k[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}
std::string Base64(const std::vector<std::uint8_t>& v) { return Base64(v.data(), v.size()); }

// The script's hash for the content security policy: base64 of the digest.
std::string ScriptHash() {
    std::vector<std::uint8_t> digest;
    // Two hex digits make one byte; the loop stops at the terminating zero, and a lone final digit
    // is ignored.
    for (const char* h = kWebPlayerJsSha256; h[0] && h[1]; h += 2)
        digest.push_back(static_cast<std::uint8_t>(std::stoi(std::string(h, 2), nullptr, 16)));
    return Base64(digest);
}

// The text as valid UTF-8: bytes that are not part of a well-formed
// sequence, and control characters but tab and newline, become U+FFFD.
std::string ValidUtf8(const std::string& s) {
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        std::size_t len = 0;
        std::uint32_t cp = 0;
        // len 0 marks a byte that cannot start a sequence: a continuation byte, 0xc0 or 0xc1
        // (always overlong), or 0xf5 and above.
        if (c < 0x80) len = 1, cp = c;
        else if (c >= 0xc2 && c <= 0xdf) len = 2, cp = c & 0x1f;
        else if (c >= 0xe0 && c <= 0xef) len = 3, cp = c & 0x0f;
        else if (c >= 0xf0 && c <= 0xf4) len = 4, cp = c & 0x07;
        // A sequence cut short by the end of the text fails as a whole.
        bool ok = len > 0 && i + len <= n;
        for (std::size_t k = 1; ok && k < len; ++k) {
            ok = (p[i + k] & 0xc0) == 0x80;
            cp = (cp << 6) | (p[i + k] & 0x3f);
        }
        // Overlong forms, surrogates and values above U+10FFFF.
        if (ok && ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10ffff)) ||
                   (cp >= 0xd800 && cp <= 0xdfff)))
            ok = false;
        // C0 controls other than tab and newline, DEL and the C1 range are refused even when they
        // are well formed.
        if (ok && ((cp < 0x20 && cp != '\t' && cp != '\n') || cp == 0x7f || (cp >= 0x80 && cp < 0xa0))) ok = false;
        // Only the first byte is replaced, and the scan resumes at the next byte. So "\xe2\x82" at
        // the end gives two U+FFFD, because 0x82 alone cannot start a sequence.
        if (!ok) {
            out += "\xef\xbf\xbd";
            ++i;
            continue;
        }
        out.append(s, i, len);
        i += len;
    }
    return out;
}

// JSON for a <script> data block: valid UTF-8, ASCII only, and no <, > or &
// (so neither "</script>" nor "<!--" can occur in it).
std::string ScriptJson(const nlohmann::json& j) {
    const std::string text = j.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '<') out += "\\u003c";
        else if (c == '>') out += "\\u003e";
        else if (c == '&') out += "\\u0026";
        else out += c;
    }
    return out;
}

// A real for drawing: a float32 rounded to its upper three bytes (16
// significant bits), little-endian.
void PutFloat24(std::vector<std::uint8_t>& out, Ext80 v) {
    // Beyond the float range: an infinity, which the page does not draw.
    constexpr Ext80 kMax = std::numeric_limits<float>::max();
    // NaN stays NaN, and values beyond the float range become signed infinities, so the cast only
    // ever sees a value that fits.
    const float f = std::isnan(v)  ? std::numeric_limits<float>::quiet_NaN()
                    : v > kMax     ? std::numeric_limits<float>::infinity()
                    : v < -kMax    ? -std::numeric_limits<float>::infinity()
                                   : static_cast<float>(v);
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    // Adding half of the dropped low byte rounds the magnitude to nearest, with ties away from
    // zero.
    if (!std::isnan(f)) bits += 0x80;  // to nearest; a carry moves into the exponent as it should
    // The low byte is dropped, and the three upper bytes go out least significant first; they hold
    // the sign, the exponent and 15 stored fraction bits.
    out.push_back(static_cast<std::uint8_t>(bits >> 8));
    out.push_back(static_cast<std::uint8_t>(bits >> 16));
    out.push_back(static_cast<std::uint8_t>(bits >> 24));
}

// The eight bytes of d in memory order, which the page reads as a float64.
void PutDouble(std::vector<std::uint8_t>& out, double d) {
    std::uint8_t b[8];
    std::memcpy(b, &d, 8);
    out.insert(out.end(), b, b + 8);
}

// The ten bytes of the value the arithmetic gives v.
void PutExt80(std::vector<std::uint8_t>& out, Ext80 v) {
    // The value goes through ArithmeticValue first, so the bytes are those the arithmetic works
    // with.
    v = ArithmeticValue(v);
    std::uint8_t b[sizeof(Ext80)];
    std::memcpy(b, &v, sizeof v);
    // Only the ten bytes of the 80-bit format are written, whatever sizeof(Ext80) is.
    out.insert(out.end(), b, b + 10);
}

// The median of the values within the double range, 0 when there is none
// (a centre the page can hold).
Ext80 Median(std::vector<Ext80> v) {
    constexpr Ext80 kMax = std::numeric_limits<double>::max();
    // The test !(|x| <= max) also drops NaN, which fails every comparison.
    v.erase(std::remove_if(v.begin(), v.end(), [](Ext80 x) { return !(std::fabs(x) <= kMax); }), v.end());
    if (v.empty()) return 0;
    // For an even count this is the upper of the two middle values, e.g. index 2 of four;
    // nth_element puts that element in place without a full sort.
    auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

// Runs of consecutive slots become ranges, so {1,2,3,5,7,8} gives "1-3,5,7-8". Only ascending
// input forms runs, and BuildWebPage passes the slots in that order.
std::string SlotsText(const std::vector<int>& slots) {
    std::string out;
    for (std::size_t i = 0; i < slots.size();) {
        std::size_t j = i;
        while (j + 1 < slots.size() && slots[j + 1] == slots[j] + 1) ++j;
        if (!out.empty()) out += ',';
        out += std::to_string(slots[i]);
        if (j > i) out += '-' + std::to_string(slots[j]);
        i = j + 1;
    }
    return out;
}

// The page: the template with each @NAME@ replaced by its value, in one
// pass over the template alone (a value is never read for placeholders).
std::string Filled(std::string_view tpl, const std::map<std::string, std::string>& values) {
    std::string out;
    std::size_t from = 0;
    for (;;) {
        // A placeholder needs a pair of '@'. Without a closing one, the rest of the template is
        // copied unchanged.
        const std::size_t at = tpl.find('@', from);
        const std::size_t end = at == std::string_view::npos ? at : tpl.find('@', at + 1);
        if (end == std::string_view::npos) break;
        const auto it = values.find(std::string(tpl.substr(at + 1, end - at - 1)));
        // An unknown name is copied as text up to, but not including, its closing '@', which may
        // open the next placeholder. In "a@b@c@D@" with only D known, "a@b" and "@c" are copied,
        // then D's value.
        if (it == values.end()) {
            out.append(tpl.substr(from, end - from));
            from = end;
            continue;
        }
        out.append(tpl.substr(from, at - from));
        out += it->second;
        // Skips past the closing '@'; the inserted value itself is never scanned.
        from = end + 1;
    }
    out.append(tpl.substr(from));
    return out;
}

}  // namespace

// The text is made valid UTF-8 first. Escaping byte by byte then works because every byte of a
// multi-byte sequence is 0x80 or above and never matches these ASCII characters.
std::string HtmlEscaped(const std::string& text) {
    std::string out;
    for (char c : ValidUtf8(text)) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// A step is chosen when it lies in [firstStep, lastStep] and, if only is non-empty, is listed
// there. Of those, the first and every every-th after it are taken. Steps keep the order the
// history gives.
std::vector<std::int64_t> WebPageSteps(const std::vector<std::int64_t>& steps, const WebPageOptions& o,
                                       std::size_t* inRange, int* stride) {
    std::vector<std::int64_t> chosen, only = o.only;
    std::sort(only.begin(), only.end());
    const std::size_t every = static_cast<std::size_t>(std::max(1, o.every));
    std::size_t k = 0;
    // k counts only the steps that pass the range and list tests, since && stops before k++
    // otherwise.
    for (std::int64_t s : steps)
        if (s >= o.firstStep && s <= o.lastStep && (only.empty() || std::binary_search(only.begin(), only.end(), s)) &&
            k++ % every == 0)
            chosen.push_back(s);
    // inRange is the count before the frame limit is applied.
    if (inRange) *inRange = chosen.size();
    const std::size_t limit = std::max<std::size_t>(1, o.maxFrames);
    int s = 1;
    // Over the limit, the stride is the count divided by the limit, rounded up. Example: 251 steps
    // with a limit of 100 give stride 3 and indices 0, 3, ..., 249 (84 steps). The last step,
    // index 250, is then appended, for 85 frames.
    if (chosen.size() > limit) {
        s = static_cast<int>((chosen.size() + limit - 1) / limit);
        std::vector<std::int64_t> fewer;
        for (std::size_t i = 0; i < chosen.size(); i += static_cast<std::size_t>(s)) fewer.push_back(chosen[i]);
        if (fewer.back() != chosen.back()) fewer.push_back(chosen.back());
        chosen.swap(fewer);
    }
    if (stride) *stride = s;
    return chosen;
}

std::string BuildWebPage(const HistoryFile& history, const WebPageOptions& o, WebPageResult* result,
                         const std::function<bool(std::size_t, std::size_t)>& progress, bool* cancelled) {
    // Reset first, so a caller sees false unless progress stops the build.
    if (cancelled) *cancelled = false;
    WebPageResult r;
    const std::vector<std::int64_t> steps = WebPageSteps(history.Steps(), o, &r.inRange, &r.stride);
    // This check and the slot check come before any snapshot is read.
    if (steps.empty()) throw std::invalid_argument("no snapshot in the chosen steps");
    r.frames = steps.size();

    std::vector<int> wanted;
    // shownSlots is indexed by slot number 1..kMaxTaons, and wanted stays in ascending order.
    for (int k = 1; k <= kMaxTaons; ++k)
        if (o.shownSlots[static_cast<std::size_t>(k)]) wanted.push_back(k);
    if (wanted.empty()) throw std::invalid_argument("no slot chosen");
    const std::size_t nWanted = wanted.size();

    // Per snapshot, every wanted slot; the slots never present go at the end.
    std::vector<std::uint8_t> posAll, centre, presentAll, exactAll;
    // Nine bytes per slot and snapshot: three Float24 coordinates.
    posAll.reserve(steps.size() * nWanted * 9);
    nlohmann::json jsteps = nlohmann::json::array(), times = nlohmann::json::array(),
                   timesExact = nlohmann::json::array(), sw = nlohmann::json::array(), par = nlohmann::json::array(),
                   exactFrames = nlohmann::json::array(), switchTexts = nlohmann::json::array(),
                   paramSets = nlohmann::json::array();
    // Each distinct switch text and parameter set is stored once. sw and par hold, for each frame,
    // the index into switchTexts and paramSets.
    std::map<std::string, int> switchIndex, paramIndex;

    // take appends one frame to every buffer. Frame f's entry for wanted slot j sits at f *
    // nWanted + j in presentAll, at nine times that in posAll and at sixty times that in exactAll.
    // take returns false when progress asks to stop.
    auto take = [&](const HistorySnapshot& snap) {
        const std::size_t f = jsteps.size();
        const SimState s = StateFromRecord(snap.record);
        jsteps.push_back(snap.info.step);
        // The time is computed in Ext80, then written both in short form with '.' and with 21
        // digits.
        const Ext80 t = static_cast<Ext80>(snap.info.step) * s.dt;
        times.push_back(FloatToText(t, '.'));
        timesExact.push_back(Decimal21(t));
        // The written form of the switches (a damaged text is refused).
        const std::string swText = SwitchesText(SwitchesFromText(snap.info.switches));
        // try_emplace assigns the next index only to a text not seen before; a repeated text
        // reuses its index.
        auto [si, newSw] = switchIndex.try_emplace(swText, static_cast<int>(switchTexts.size()));
        if (newSw) switchTexts.push_back(swText);
        sw.push_back(si->second);
        const std::pair<const char*, Ext80> params[] = {{"dt", s.dt}, {"A1", s.A1}, {"B1", s.B1}, {"A2", s.A2},
                                                        {"B2", s.B2}, {"C2", s.C2}, {"D2", s.D2}, {"A3", s.A3},
                                                        {"B3", s.B3}, {"C3", s.C3}, {"D3", s.D3}};
        nlohmann::json ps = nlohmann::json::object();
        std::string key;
        for (const auto& [name, value] : params) {
            ps[name] = Decimal21(value);
            // The key joins the eleven 21-digit texts, so equal parameter sets map to one entry.
            key += Decimal21(value) + ' ';
        }
        auto [pi, newPar] = paramIndex.try_emplace(key, static_cast<int>(paramSets.size()));
        if (newPar) paramSets.push_back(ps);
        par.push_back(pi->second);

        // The centre uses only present slots, so the shown positions of absent slots do not pull
        // it.
        std::vector<Ext80> xs, ys, zs;
        for (int k : wanted) {
            const auto i = static_cast<std::size_t>(k);
            presentAll.push_back(s.Present[i] ? 1 : 0);
            if (!s.Present[i]) continue;
            xs.push_back(s.ShownX[i]);
            ys.push_back(s.ShownY[i]);
            zs.push_back(s.ShownZ[i]);
        }
        // The centre as the page reads it back (a float64); the positions
        // relative to it.
        const double cx = static_cast<double>(Median(xs)), cy = static_cast<double>(Median(ys)),
                     cz = static_cast<double>(Median(zs));
        PutDouble(centre, cx);
        PutDouble(centre, cy);
        PutDouble(centre, cz);
        for (int k : wanted) {
            const auto i = static_cast<std::size_t>(k);
            // Subtracting the double centre, converted back, lets the page add its float64 centre
            // to the offset and get the shown position up to the Float24 rounding. Absent slots
            // still get three coordinates, so every frame has the same size.
            PutFloat24(posAll, s.ShownX[i] - static_cast<Ext80>(cx));
            PutFloat24(posAll, s.ShownY[i] - static_cast<Ext80>(cy));
            PutFloat24(posAll, s.ShownZ[i] - static_cast<Ext80>(cz));
            // Six values of ten bytes make 60 bytes per slot; absent slots get zeros.
            for (Ext80 v : {s.PosX[i], s.PosY[i], s.PosZ[i], s.VelX[i], s.VelY[i], s.VelZ[i]})
                PutExt80(exactAll, s.Present[i] ? v : Ext80(0));
        }
        // A progress callback returning false cancels the build. Without a callback the build runs
        // to the end.
        return !progress || progress(f + 1, steps.size());
    };

    bool stopped = false;
    // Only without stride, every or a step list are the chosen steps exactly all snapshots in
    // their range.
    if (r.stride == 1 && o.every <= 1 && o.only.empty()) {
        // One range read: the chosen steps are every snapshot between the first and the last.
        history.ForEach(steps.front(), steps.back(), [&](const HistorySnapshot& snap) {
            // The callback cannot stop ForEach, so after a cancel the remaining snapshots are
            // passed over without calling take.
            if (!stopped && !take(snap)) stopped = true;
        });
    } else {
        // Otherwise each chosen step is read on its own.
        for (std::int64_t step : steps)
            if (!take(history.Read(step))) {
                stopped = true;
                break;
            }
    }
    if (stopped) {
        if (cancelled) *cancelled = true;
        // A cancelled build returns an empty page and leaves result untouched.
        return {};
    }
    if (jsteps.size() != steps.size())  // the history changed while it was read
        throw HistoryError(HistoryError::Kind::Other, history.Path(), "the snapshots changed while the page was made");

    // The slots present in some snapshot shown (all wanted when none is).
    std::vector<std::size_t> keep;
    // A wanted slot is kept when it is present in at least one chosen frame; the order of wanted
    // is preserved.
    for (std::size_t j = 0; j < nWanted; ++j)
        for (std::size_t f = 0; f < steps.size(); ++f)
            if (presentAll[f * nWanted + j]) {
                keep.push_back(j);
                break;
            }
    if (keep.empty())
        for (std::size_t j = 0; j < nWanted; ++j) keep.push_back(j);
    std::vector<int> slots;
    for (std::size_t j : keep) slots.push_back(wanted[j]);
    const std::size_t nSlots = slots.size(), presentBytes = (nSlots + 7) / 8;
    // exactEvery is the total size of the 60-byte slot records divided by the budget, rounded up,
    // and at least 1. Example: 1000 frames of 10 slots need 600000 bytes, so a budget of 300000
    // gives 2, and exact values come with every second frame.
    r.exactEvery = std::max<std::size_t>(
        1, (steps.size() * nSlots * 60 + o.exactBudget - 1) / std::max<std::size_t>(1, o.exactBudget));
    std::vector<std::uint8_t> pos, present, exact;
    pos.reserve(steps.size() * nSlots * 9);
    for (std::size_t f = 0; f < steps.size(); ++f) {
        std::vector<std::uint8_t> bits(presentBytes, 0);
        // The last frame always carries exact values, whatever exactEvery is.
        const bool keepExact = f % r.exactEvery == 0 || f + 1 == steps.size();
        if (keepExact) exactFrames.push_back(f);
        for (std::size_t n = 0; n < nSlots; ++n) {
            const std::size_t j = keep[n], at = f * nWanted + j;
            // Presence bit n sits in byte n / 8 at bit n % 8, low bit first; 10 slots take 2 bytes
            // per frame.
            if (presentAll[at]) bits[n / 8] = static_cast<std::uint8_t>(bits[n / 8] | (1u << (n % 8)));
            // Copies the kept slot's 9 bytes from posAll, so slots that are never present drop out
            // of pos.
            pos.insert(pos.end(), posAll.begin() + static_cast<std::ptrdiff_t>(at * 9),
                       posAll.begin() + static_cast<std::ptrdiff_t>(at * 9 + 9));
            if (keepExact)
                exact.insert(exact.end(), exactAll.begin() + static_cast<std::ptrdiff_t>(at * 60),
                             exactAll.begin() + static_cast<std::ptrdiff_t>(at * 60 + 60));
        }
        present.insert(present.end(), bits.begin(), bits.end());
    }

    // Without a title, the history's path names the page.
    std::string title = o.title.empty() ? history.Path() : o.title;
    title = ValidUtf8(title);
    // A note is given only when the frame limit thinned the steps.
    if (r.stride > 1)
        r.message = "The chosen range holds " + std::to_string(r.inRange) + " snapshots; this page shows every " +
                    std::to_string(r.stride) + ". of them and the last (" + std::to_string(r.frames) +
                    " snapshots), to stay small enough to open. Export a shorter range for all of them.";

    nlohmann::json data;
    data["format"] = 1;
    data["title"] = title;
    data["created"] = ValidUtf8(history.CreatedAt());
    data["program"] = ValidUtf8(history.MetaValue("program"));
    data["math"] = ValidUtf8(history.MetaValue("math"));
    data["slots"] = slots;
    data["slotsText"] = SlotsText(slots);
    data["steps"] = std::move(jsteps);
    data["times"] = std::move(times);
    data["timesExact"] = std::move(timesExact);
    data["switchTexts"] = std::move(switchTexts);
    data["sw"] = std::move(sw);
    data["paramSets"] = std::move(paramSets);
    data["par"] = std::move(par);
    data["centre"] = Base64(centre);
    data["pos"] = Base64(pos);
    data["present"] = Base64(present);
    data["exact"] = Base64(exact);
    data["exactFrames"] = std::move(exactFrames);
    data["exactEvery"] = r.exactEvery;
    data["exactText"] = r.exactEvery == 1
                            ? std::string("every snapshot shown: positions and velocities with 21 significant digits "
                                          "(the 80-bit values), on hover of a taon")
                            : "every " + std::to_string(r.exactEvery) +
                                  ". snapshot shown and the last: positions and velocities with 21 significant "
                                  "digits (the 80-bit values), on hover of a taon; other snapshots show display values";
    data["displayText"] = "for display only, as 24-bit floats (16 significant bits) relative to each snapshot's "
                          "centre; the time is step \u00d7 dt";
    data["message"] = r.message;
    data["label"] = static_cast<int>(o.label);
    data["trails"] = o.trails;
    // The trail length sent to the page is at least 2.
    data["trailLength"] = std::max(2, o.trailLength);
    if (o.camera) {
        const WebCamera& c = *o.camera;
        data["camera"] = {{"teta", c.teta}, {"psi", c.psi}, {"phi", c.phi},
                          {"scale", c.scale}, {"shiftX", c.shiftX}, {"shiftY", c.shiftY}};
    } else {
        data["camera"] = nullptr;
    }

    // One pass fills the template. Title and version are HTML-escaped, and the data goes through
    // ScriptJson. The policy allows only the script whose hash ScriptHash gives, plus inline
    // styles.
    const std::string page = Filled(
        Asset(kWebPlayerHtml, kWebPlayerHtmlSize),
        {{"CSP", "default-src 'none'; script-src 'sha256-" + ScriptHash() +
                     "'; style-src 'unsafe-inline'; img-src 'none'; base-uri 'none'; form-action 'none'"},
         {"VERSION", HtmlEscaped(kProgramVersion)},
         {"TITLE", HtmlEscaped(title)},
         {"BODYCLASS", o.compact ? "compact" : ""},
         {"DETAILSOPEN", o.compact ? "" : " open"},
         {"STYLE", std::string(Asset(kWebPlayerCss, kWebPlayerCssSize))},
         {"DATA", ScriptJson(data)},
         {"SCRIPT", std::string(Asset(kWebPlayerJs, kWebPlayerJsSize))}});
    // result is written only here, after a complete build.
    r.bytes = page.size();
    if (result) *result = r;
    return page;
}

bool WriteWebPage(const HistoryFile& history, const WebPageOptions& options, const std::string& path,
                  WebPageResult* result, const std::function<bool(std::size_t, std::size_t)>& progress) {
    CheckWritable(path);  // before the history is read
    bool cancelled = false;
    // When progress cancels, nothing is written to path and false is returned.
    const std::string page = BuildWebPage(history, options, result, progress, &cancelled);
    if (cancelled) return false;
    WriteFileReplacing(path, page);
    return true;
}
