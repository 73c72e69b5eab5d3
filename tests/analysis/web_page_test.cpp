// The web page of a history: the steps it shows, the escaping of every text
// put into it (markup and the JSON data block), the values it holds (exact
// bytes for hover, display floats), its size for a long run, and its write
// through the safe replace. The player itself is tested in a browser
// (tests/python/test_web_page.py).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "analysis/web_page.h"
#include "history/history_switches.h"
#include "persist/io_error.h"
#include "persist/state_file.h"
#include "support/sample_states.h"

namespace {

struct Folder {
    std::filesystem::path dir;
    explicit Folder(const std::string& tag) {
        dir = std::filesystem::temp_directory_path() / ("morvane1-web-" + tag + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~Folder() { std::filesystem::remove_all(dir); }
    std::string operator/(const std::string& name) const { return (dir / name).string(); }
};

// A history of `n` snapshots (steps 0, 10, 20, ...) of the lattice, each
// taon moved a little per snapshot; slot 7 absent from the second on, the
// switches Rovozivu from the third on.
void Record(const std::string& path, int n, int taons = 60) {
    HistoryFile h(path, HistoryFile::Mode::Record);
    SimState s = LatticeState(0.001L);
    for (int k = taons + 1; k <= 60; ++k) s.Present[k] = 0;
    for (int i = 0; i < n; ++i) {
        for (int k = 1; k <= 60; ++k) {
            s.PosX[k] += 0.001L * k;
            s.ShownX[k] = s.PosX[k];
            s.VelZ[k] = static_cast<Ext80>(i) / 3;
        }
        if (i == 1) s.Present[7] = 0;
        StepSwitches sw;
        sw.Rovozivu = i >= 2;
        TaonFileRecord r;
        PackTaonRecord(s, r);
        h.Append(10 * i, r, SwitchesText(sw));
    }
    h.Flush();
}

// The data block of a page, parsed.
nlohmann::json DataOf(const std::string& page) {
    const std::string open = "<script type=\"application/json\" id=\"morvane1-data\">";
    const std::size_t a = page.find(open);
    EXPECT_NE(a, std::string::npos);
    const std::size_t b = page.find("</script>", a);
    return nlohmann::json::parse(page.substr(a + open.size(), b - a - open.size()));
}

std::vector<std::uint8_t> FromBase64(const std::string& s) {
    std::vector<std::uint8_t> out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : s) {
        int v = c >= 'A' && c <= 'Z' ? c - 'A' : c >= 'a' && c <= 'z' ? c - 'a' + 26 : c >= '0' && c <= '9' ? c - '0' + 52
              : c == '+' ? 62 : c == '/' ? 63 : -1;
        if (v < 0) continue;
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(acc >> bits));
        }
    }
    return out;
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(WebPage, StepsByRangeStrideAndLimit) {
    const std::vector<std::int64_t> steps = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    struct Case {
        std::int64_t first, last;
        int every;
        std::size_t limit;
        std::vector<std::int64_t> only, want;
        int stride;
    } cases[] = {
        {0, 90, 1, 100, {}, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}, 1},
        {15, 65, 1, 100, {}, {20, 30, 40, 50, 60}, 1},
        {15, 65, 2, 100, {}, {20, 40, 60}, 1},
        {0, 90, 3, 100, {}, {0, 30, 60, 90}, 1},
        // Over the limit: every s-th, the last kept.
        {0, 90, 1, 4, {}, {0, 30, 60, 90}, 3},
        {0, 90, 1, 3, {}, {0, 40, 80, 90}, 4},
        {0, 90, 1, 100, {90, 10, 55}, {10, 90}, 1},
        {100, 200, 1, 100, {}, {}, 1},
    };
    for (const Case& c : cases) {
        WebPageOptions o;
        o.firstStep = c.first;
        o.lastStep = c.last;
        o.every = c.every;
        o.maxFrames = c.limit;
        o.only = c.only;
        std::size_t inRange = 0;
        int stride = 0;
        EXPECT_EQ(WebPageSteps(steps, o, &inRange, &stride), c.want) << c.first << ".." << c.last << " every " << c.every;
        EXPECT_EQ(stride, c.stride);
    }
}

TEST(WebPage, TextsAreEscapedInMarkupAndData) {
    const struct {
        std::string in, html;
    } cases[] = {
        {"<img src=x onerror=alert(1)>.mrvh", "&lt;img src=x onerror=alert(1)&gt;.mrvh"},
        {"a&b\"c'd", "a&amp;b&quot;c&#39;d"},
        {"caf\xc3\xa9 \xff\x01.mrvh", "caf\xc3\xa9 \xef\xbf\xbd\xef\xbf\xbd.mrvh"},  // not UTF-8, a control byte
        {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},                  // a surrogate
    };
    for (const auto& c : cases) EXPECT_EQ(HtmlEscaped(c.in), c.html);

    Folder f("escape");
    const std::string path = f / "run.mrvh";
    Record(path, 3);
    HistoryFile h(path, HistoryFile::Mode::Read);
    WebPageOptions o;
    // Ends the data block, opens a script, a comment and names placeholders.
    o.title = "</script><script>alert(1)</script><!-- @DATA@ @SCRIPT@ \xe2\x80\xa8<img src=x onerror=alert(1)>";
    const std::string page = BuildWebPage(h, o);
    EXPECT_EQ(Count(page, "</script>"), 2u);  // the data block's and the player's
    EXPECT_EQ(Count(page, "<script"), 2u);
    EXPECT_EQ(Count(page, "<img"), 0u);
    EXPECT_EQ(Count(page, "<!--"), 0u);
    EXPECT_NE(page.find("<h1 id=\"title\">&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    // The data block gives the title back as it was (U+2028 escaped too).
    const nlohmann::json d = DataOf(page);
    EXPECT_EQ(d["title"].get<std::string>(), o.title);
    const std::size_t a = page.find("id=\"morvane1-data\">");
    const std::string block = page.substr(a, page.find("</script>", a) - a);
    EXPECT_EQ(block.find('\xe2'), std::string::npos);
    // Nothing may be fetched: the policy allows no source but the script's hash.
    EXPECT_NE(page.find("default-src 'none'; script-src 'sha256-"), std::string::npos);
}

TEST(WebPage, HoldsExactValuesDisplayPositionsAndTexts) {
    Folder f("values");
    const std::string path = f / "run.mrvh";
    Record(path, 5);
    HistoryFile h(path, HistoryFile::Mode::Read);
    WebPageOptions o;
    o.shownSlots.fill(false);
    for (int k : {1, 7, 21, 60}) o.shownSlots[static_cast<std::size_t>(k)] = true;
    WebPageResult r;
    const nlohmann::json d = DataOf(BuildWebPage(h, o, &r));
    EXPECT_EQ(r.frames, 5u);
    EXPECT_EQ(r.exactEvery, 1u);
    EXPECT_EQ(d["slots"], nlohmann::json({1, 7, 21, 60}));
    EXPECT_EQ(d["slotsText"], "1,7,21,60");
    EXPECT_EQ(d["steps"], nlohmann::json({0, 10, 20, 30, 40}));
    EXPECT_EQ(d["switchTexts"], nlohmann::json({"Zazidovovi", "Rovozivu"}));
    EXPECT_EQ(d["sw"], nlohmann::json({0, 0, 1, 1, 1}));
    EXPECT_EQ(d["times"][3], "0.03");
    EXPECT_EQ(d["timesExact"][3], Decimal21(30 * 0.001L));
    EXPECT_EQ(d["paramSets"][0]["dt"], Decimal21(0.001L));
    // Slot 7 (the second listed) present only in the first snapshot.
    const auto present = FromBase64(d["present"]);
    ASSERT_EQ(present.size(), 5u);
    EXPECT_EQ(present[0], 0x0f);
    EXPECT_EQ(present[1], 0x0d);

    const auto exact = FromBase64(d["exact"]);
    const auto pos = FromBase64(d["pos"]);
    const auto centre = FromBase64(d["centre"]);
    ASSERT_EQ(exact.size(), 5u * 4 * 60);
    ASSERT_EQ(pos.size(), 5u * 4 * 9);
    ASSERT_EQ(centre.size(), 5u * 24);
    const int slots[] = {1, 7, 21, 60};
    for (std::size_t fr = 0; fr < 5; ++fr) {
        const SimState s = StateFromRecord(h.Read(static_cast<std::int64_t>(10 * fr)).record);
        for (std::size_t j = 0; j < 4; ++j) {
            const auto k = static_cast<std::size_t>(slots[j]);
            if (!s.Present[k]) continue;
            const Ext80 want[] = {s.PosX[k], s.PosY[k], s.PosZ[k], s.VelX[k], s.VelY[k], s.VelZ[k]};
            for (std::size_t v = 0; v < 6; ++v) {
                Ext80 got = 0;
                std::memcpy(&got, &exact[((fr * 4 + j) * 6 + v) * 10], 10);
                EXPECT_EQ(got, want[v]) << "frame " << fr << " slot " << k << " value " << v;
            }
            // Drawn within 2^-16 of the distance from the snapshot's centre.
            for (std::size_t axis = 0; axis < 3; ++axis) {
                double c;
                std::memcpy(&c, &centre[(fr * 3 + axis) * 8], 8);
                const std::size_t at = ((fr * 4 + j) * 3 + axis) * 3;
                const std::uint32_t bits = (std::uint32_t{pos[at]} | std::uint32_t{pos[at + 1]} << 8 |
                                            std::uint32_t{pos[at + 2]} << 16) << 8;
                float rel;
                std::memcpy(&rel, &bits, 4);
                const Ext80 x = axis == 0 ? s.ShownX[k] : axis == 1 ? s.ShownY[k] : s.ShownZ[k];
                const Ext80 d0 = std::fabs(x - static_cast<Ext80>(c));
                EXPECT_LE(std::fabs(static_cast<Ext80>(c) + rel - x), d0 / 65536 + 1e-30L) << fr << ' ' << k << ' ' << axis;
            }
        }
    }
}

// A run that blows up: a taon far beyond the float range and one that is
// not a number are kept as not drawable, exact on hover, and the others are
// drawn as precisely as ever (the centre is the median).
TEST(WebPage, ValuesBeyondTheFloatRangeLeaveTheOthersPrecise) {
    Folder f("huge");
    const std::string path = f / "run.mrvh";
    {
        HistoryFile h(path, HistoryFile::Mode::Record);
        SimState s = LatticeState(0.001L);
        SetTaon(s, 5, 1e4000L, 0.5L, -1e300L);
        SetTaon(s, 6, std::numeric_limits<Ext80>::quiet_NaN(), 0, 0);
        TaonFileRecord r;
        PackTaonRecord(s, r);
        h.Append(0, r, "Zazidovovi");
    }
    HistoryFile h(path, HistoryFile::Mode::Read);
    const nlohmann::json d = DataOf(BuildWebPage(h, WebPageOptions()));
    const auto pos = FromBase64(d["pos"]), exact = FromBase64(d["exact"]), centre = FromBase64(d["centre"]);
    auto drawn = [&](std::size_t j, std::size_t axis) {
        double c;
        std::memcpy(&c, &centre[axis * 8], 8);
        const std::size_t at = (j * 3 + axis) * 3;
        const std::uint32_t bits =
            (std::uint32_t{pos[at]} | std::uint32_t{pos[at + 1]} << 8 | std::uint32_t{pos[at + 2]} << 16) << 8;
        float rel;
        std::memcpy(&rel, &bits, 4);
        return c + static_cast<double>(rel);
    };
    EXPECT_TRUE(std::isinf(drawn(4, 0)));
    EXPECT_NEAR(drawn(4, 1), 0.5, 1e-4);
    EXPECT_EQ(drawn(4, 2), -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(drawn(5, 0)));
    const SimState s = StateFromRecord(h.Read(0).record);
    for (std::size_t j : {0u, 20u, 59u})
        EXPECT_NEAR(drawn(j, 0), static_cast<double>(s.PosX[j + 1]), 1e-4) << j;
    Ext80 huge = 0;
    std::memcpy(&huge, &exact[4 * 60], 10);
    EXPECT_EQ(huge, 1e4000L);
}

TEST(WebPage, LongRunStaysNearThreeMegabytesAndLargeOnesAreStrided) {
    Folder f("size");
    const std::string path = f / "long.mrvh";
    Record(path, 3000);
    HistoryFile h(path, HistoryFile::Mode::Read);
    WebPageResult r;
    const std::string page = BuildWebPage(h, WebPageOptions(), &r);
    EXPECT_EQ(r.frames, 3000u);
    EXPECT_EQ(r.stride, 1);
    EXPECT_TRUE(r.message.empty());
    EXPECT_LE(page.size(), 3'100'000u);
    EXPECT_GT(r.exactEvery, 1u);
    const nlohmann::json d = DataOf(page);
    // Exact values for every k-th snapshot and the last.
    EXPECT_EQ(d["exactFrames"].front(), 0);
    EXPECT_EQ(d["exactFrames"].back(), 2999);
    EXPECT_EQ(d["exactFrames"][1], r.exactEvery);

    WebPageOptions few;
    few.maxFrames = 700;
    const std::string strided = BuildWebPage(h, few, &r);
    EXPECT_EQ(r.stride, 5);
    EXPECT_EQ(r.frames, 601u);  // steps 0, 50, ..., 29950 and the last
    EXPECT_NE(r.message.find("every 5."), std::string::npos);
    const nlohmann::json s = DataOf(strided);
    EXPECT_EQ(s["steps"].back(), 29990);
    EXPECT_EQ(s["message"], r.message);
}

TEST(WebPage, WrittenThroughTheSafeReplace) {
    Folder f("write");
    const std::string path = f / "run.mrvh";
    Record(path, 2);
    HistoryFile h(path, HistoryFile::Mode::Read);
    const std::string out = f / "page.html";
    EXPECT_TRUE(WriteWebPage(h, WebPageOptions(), out));
    EXPECT_GT(std::filesystem::file_size(out), 1000u);
    // Cancelled: the old page stays, no temporary is left.
    WebPageOptions o;
    o.title = "other";
    EXPECT_FALSE(WriteWebPage(h, o, out, nullptr, [](std::size_t, std::size_t) { return false; }));
    std::size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(f.dir)) files += e.path().filename().string()[0] == '.';
    EXPECT_EQ(files, 0u);
    // A folder that is not there: refused before the history is read.
    EXPECT_THROW(WriteWebPage(h, o, f / "missing/page.html"), IoError);
    // No snapshot in the range.
    o.firstStep = 1000;
    EXPECT_THROW(WriteWebPage(h, o, out), std::invalid_argument);
}
