// The state file record: byte layout, padding, bit-for-bit round trips, and
// reading and writing whole records.
#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "persist/io_error.h"
#include "persist/state_file.h"
#include "persist_test_util.h"

using ptest::BytesOf;
using ptest::X87;

namespace {

// The record layout, written out from the format table (not from the
// constants of the code under test).
struct SlotArray {
    SlotReals SimState::*field;
    std::size_t base;
    const char* name;
};
const SlotArray kSlotArrays[] = {
    {&SimState::PosX, 120, "PosX"},  {&SimState::PosY, 720, "PosY"},  {&SimState::PosZ, 1320, "PosZ"},
    {&SimState::VelX, 1920, "VelX"}, {&SimState::VelY, 2520, "VelY"}, {&SimState::VelZ, 3120, "VelZ"},
};
Ext80 SimState::*const kParams[10] = {&SimState::A1, &SimState::B1, &SimState::A2, &SimState::B2, &SimState::C2,
                                      &SimState::D2, &SimState::A3, &SimState::B3, &SimState::C3, &SimState::D3};
constexpr std::size_t kPresentBase = 3720;
const std::vector<std::pair<std::size_t, std::size_t>> kPadding = {{10, 16}, {116, 120}, {3780, 3784}};

bool IsPadding(std::size_t i) {
    for (auto [from, to] : kPadding)
        if (i >= from && i < to) return true;
    return false;
}

ptest::Bytes10 At(const TaonFileRecord& r, std::size_t offset) {
    ptest::Bytes10 b;
    std::copy_n(r.bytes.begin() + static_cast<std::ptrdiff_t>(offset), 10, b.begin());
    return b;
}

void PutAt(TaonFileRecord& r, std::size_t offset, const Ext80& v) {
    const auto b = BytesOf(v);
    std::copy(b.begin(), b.end(), r.bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

// A state in which every stored field has a value of its own.
SimState DistinctState() {
    SimState s;
    s.TaonCount = 60;
    s.dt = 0.001L;
    for (int i = 0; i < 10; ++i) s.*kParams[i] = -(i + 1) * 1.25L;
    for (int a = 0; a < 6; ++a)
        for (int k = 1; k <= 60; ++k) (s.*kSlotArrays[a].field)[k] = (a + 1) * 1000 + k + 0.5L;
    for (int k = 1; k <= 60; ++k) s.Present[k] = static_cast<std::uint8_t>(k % 3);
    return s;
}

TaonFileRecord RandomRecord(unsigned seed) {
    std::mt19937 rng(seed);
    TaonFileRecord r;
    for (auto& b : r.bytes) b = static_cast<std::uint8_t>(rng());
    return r;
}

std::string AsString(const TaonFileRecord& r) { return std::string(r.bytes.begin(), r.bytes.end()); }

// Every stored field, compared by its ten bytes.
void ExpectSameStoredFields(const SimState& a, const SimState& b) {
    EXPECT_EQ(BytesOf(a.dt), BytesOf(b.dt));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(BytesOf(a.*kParams[i]), BytesOf(b.*kParams[i])) << "parameter " << i;
    for (const auto& arr : kSlotArrays)
        for (int k = 1; k <= 60; ++k)
            EXPECT_EQ(BytesOf((a.*arr.field)[k]), BytesOf((b.*arr.field)[k])) << arr.name << "[" << k << "]";
    for (int k = 1; k <= 60; ++k) EXPECT_EQ(a.Present[k], b.Present[k]) << "Present[" << k << "]";
}

class StateFileTest : public ::testing::Test {
protected:
    ptest::TempDir dir;
};

}  // namespace

TEST(StateRecord, OneIsStoredLittleEndianAsX87) {
    SimState s;
    s.TaonCount = 60;
    s.dt = 1.0L;
    s.A1 = -2.0L;
    TaonFileRecord r;
    PackTaonRecord(s, r);
    EXPECT_EQ(At(r, 0), (ptest::Bytes10{0, 0, 0, 0, 0, 0, 0, 0x80, 0xff, 0x3f}));
    EXPECT_EQ(At(r, 16), (ptest::Bytes10{0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xc0}));
}

// Packing writes every field at its offset, only slots 1..TaonCount, and
// never a padding byte.
TEST(StateRecord, PackWritesEachFieldAtItsOffsetAndNothingElse) {
    for (int count : {60, 20, 0}) {
        SCOPED_TRACE("TaonCount " + std::to_string(count));
        SimState s = DistinctState();
        s.TaonCount = count;
        TaonFileRecord r;
        r.bytes.fill(0xAB);
        PackTaonRecord(s, r);

        TaonFileRecord expected;
        expected.bytes.fill(0xAB);
        PutAt(expected, 0, s.dt);
        for (int i = 0; i < 10; ++i) PutAt(expected, 16 + 10 * static_cast<std::size_t>(i), s.*kParams[i]);
        for (int k = 1; k <= count; ++k) {
            for (const auto& arr : kSlotArrays) PutAt(expected, arr.base + 10 * (k - 1), (s.*arr.field)[k]);
            expected.bytes[kPresentBase + k - 1] = s.Present[k];
        }
        EXPECT_EQ(r.bytes, expected.bytes);
    }
}

// Whatever slot count the state had before (a fresh state has none), the
// record's 60 slots are read; a state made from the record is the same.
TEST(StateRecord, UnpackFillsEveryCopyOfEverySlotAndNothingElse) {
    const TaonFileRecord r = RandomRecord(7);
    for (int countBefore : {60, 0, 20}) {
        SCOPED_TRACE("TaonCount before " + std::to_string(countBefore));
        SimState s = DistinctState();  // stale values everywhere
        s.TaonCount = countBefore;
        s.ShownX.fill(-9);
        s.NewPosY.fill(-9);
        s.NewVelZ.fill(-9);
        s.StepCounter = 77;
        s.StopFlag = 1;
        UnpackTaonRecord(s, r);
        EXPECT_EQ(s.TaonCount, 60);

        EXPECT_EQ(BytesOf(s.dt), At(r, 0));
        for (int i = 0; i < 10; ++i) EXPECT_EQ(BytesOf(s.*kParams[i]), At(r, 16 + 10 * static_cast<std::size_t>(i)));
        for (int k = 1; k <= 60; ++k) {
            SCOPED_TRACE("slot " + std::to_string(k));
            const std::size_t d = 10 * static_cast<std::size_t>(k - 1);
            EXPECT_EQ(s.Present[k], r.bytes[kPresentBase + k - 1]);
            for (const auto* copy : {&s.PosX, &s.ShownX, &s.NewPosX}) EXPECT_EQ(BytesOf((*copy)[k]), At(r, 120 + d));
            for (const auto* copy : {&s.PosY, &s.ShownY, &s.NewPosY}) EXPECT_EQ(BytesOf((*copy)[k]), At(r, 720 + d));
            for (const auto* copy : {&s.PosZ, &s.ShownZ, &s.NewPosZ}) EXPECT_EQ(BytesOf((*copy)[k]), At(r, 1320 + d));
            for (const auto* copy : {&s.VelX, &s.NewVelX}) EXPECT_EQ(BytesOf((*copy)[k]), At(r, 1920 + d));
            for (const auto* copy : {&s.VelY, &s.NewVelY}) EXPECT_EQ(BytesOf((*copy)[k]), At(r, 2520 + d));
            for (const auto* copy : {&s.VelZ, &s.NewVelZ}) EXPECT_EQ(BytesOf((*copy)[k]), At(r, 3120 + d));
        }
        EXPECT_EQ(s.StepCounter, 77);
        EXPECT_EQ(s.StopFlag, 1);

        const SimState fresh = StateFromRecord(r);
        EXPECT_EQ(fresh.TaonCount, 60);
        EXPECT_EQ(fresh.StepCounter, 0);
        EXPECT_EQ(fresh.StopFlag, 1);
        ExpectSameStoredFields(fresh, s);
        for (int k = 1; k <= 60; ++k) {
            EXPECT_EQ(BytesOf(fresh.ShownX[k]), BytesOf(s.ShownX[k])) << k;
            EXPECT_EQ(BytesOf(fresh.NewPosY[k]), BytesOf(s.NewPosY[k])) << k;
            EXPECT_EQ(BytesOf(fresh.NewVelZ[k]), BytesOf(s.NewVelZ[k])) << k;
        }
    }
}

// Values no arithmetic would produce must survive a save and a load as they
// are: NaN payloads, signalling NaNs, infinities, denormals, negative zero and
// the encodings the x87 itself rejects.
TEST_F(StateFileTest, SpecialValuesSurviveWriteAndReadBitForBit) {
    const Ext80 specials[] = {
        X87(0x0000, 0),                      // +0
        X87(0x8000, 0),                      // -0
        X87(0x7fff, 0x8000000000000000ULL),  // +infinity
        X87(0xffff, 0x8000000000000000ULL),  // -infinity
        X87(0x7fff, 0xc000000000001234ULL),  // quiet NaN with payload
        X87(0xffff, 0xc0000000deadbeefULL),  // negative quiet NaN
        X87(0x7fff, 0x8000000000000001ULL),  // signalling NaN
        X87(0x0000, 0x0000000000000001ULL),  // smallest denormal
        X87(0x8000, 0x7fffffffffffffffULL),  // largest negative denormal
        X87(0x0000, 0x8000000000000001ULL),  // pseudo-denormal
        X87(0x1234, 0x0123456789abcdefULL),  // unnormal
        X87(0x7fff, 0x4000000000000001ULL),  // pseudo-NaN
        X87(0x7ffe, 0xffffffffffffffffULL),  // largest finite
        X87(0x0001, 0x8000000000000000ULL),  // smallest normal
    };
    constexpr std::size_t n = std::size(specials);
    std::size_t next = 0;
    auto pick = [&] { return specials[next++ % n]; };

    SimState s;
    s.TaonCount = 60;
    s.dt = pick();
    for (auto p : kParams) s.*p = pick();
    for (const auto& arr : kSlotArrays)
        for (int k = 1; k <= 60; ++k) (s.*arr.field)[k] = pick();
    for (int k = 1; k <= 60; ++k) s.Present[k] = static_cast<std::uint8_t>(k % 4);

    TaonFileRecord out;
    PackTaonRecord(s, out);
    WriteStateFile(dir / "special.mrv1", out);
    TaonFileRecord in;
    ReadStateFile(dir / "special.mrv1", in);
    ExpectSameStoredFields(s, StateFromRecord(in));
}

// The program's own flow through the one record it keeps: a file read and
// written back without a change gives the same file, presence bytes such as
// 2 and the padding bytes of the file read included.
TEST_F(StateFileTest, ReadThenSaveGivesBackTheSameFile) {
    TaonFileRecord original = RandomRecord(11);
    original.bytes[kPresentBase + 6] = 2;  // slot 7
    original.bytes[kPresentBase + 7] = 0;  // slot 8
    ptest::WriteBytes(dir / "in.mrv1", AsString(original));

    TaonFileRecord buffer;
    SimState s;
    ReadStateFile(dir / "in.mrv1", buffer);
    UnpackTaonRecord(s, buffer);
    EXPECT_EQ(s.Present[7], 2);
    EXPECT_EQ(s.Present[8], 0);

    // Wipe the fields, not the padding, so that what is saved can only come
    // from SimState.
    for (std::size_t i = 0; i < kTaonRecordSize; ++i)
        if (!IsPadding(i)) buffer.bytes[i] = 0;
    PackTaonRecord(s, buffer);
    WriteStateFile(dir / "out.mrv1", buffer);
    EXPECT_EQ(ptest::ReadBytes(dir / "out.mrv1"), AsString(original));
}

TEST_F(StateFileTest, PaddingOfTheLastReadIsWrittenWithTheNextSave) {
    TaonFileRecord withPadding;
    PackTaonRecord(DistinctState(), withPadding);
    for (auto [from, to] : kPadding)
        for (auto i = from; i < to; ++i) withPadding.bytes[i] = static_cast<std::uint8_t>(0xC0 + i % 16);
    ptest::WriteBytes(dir / "padded.mrv1", AsString(withPadding));

    TaonFileRecord buffer;
    SimState s;
    ReadStateFile(dir / "padded.mrv1", buffer);
    UnpackTaonRecord(s, buffer);
    s.dt = 0.5L;
    s.PosX[3] = -7;
    PackTaonRecord(s, buffer);
    WriteStateFile(dir / "saved.mrv1", buffer);

    const std::string saved = ptest::ReadBytes(dir / "saved.mrv1");
    ASSERT_EQ(saved.size(), kTaonRecordSize);
    for (auto [from, to] : kPadding)
        EXPECT_EQ(saved.substr(from, to - from), AsString(withPadding).substr(from, to - from)) << "padding at " << from;
    TaonFileRecord savedRecord;
    std::copy(saved.begin(), saved.end(), savedRecord.bytes.begin());
    EXPECT_EQ(At(savedRecord, 0), BytesOf(0.5L));
    EXPECT_EQ(At(savedRecord, 120 + 20), BytesOf(-7.0L));
}

TEST_F(StateFileTest, SaveBeforeAnyReadHasZeroPadding) {
    TaonFileRecord buffer;  // as a program starts with it
    SimState s = DistinctState();
    PackTaonRecord(s, buffer);
    WriteStateFile(dir / "first.mrv1", buffer);
    const std::string saved = ptest::ReadBytes(dir / "first.mrv1");
    ASSERT_EQ(saved.size(), kTaonRecordSize);
    for (auto [from, to] : kPadding) EXPECT_EQ(saved.substr(from, to - from), std::string(to - from, '\0'));
}

TEST_F(StateFileTest, WriteLeavesExactlyOneRecord) {
    const TaonFileRecord r = RandomRecord(3);
    for (std::size_t before : {std::size_t{0}, std::size_t{10}, std::size_t{10000}}) {
        SCOPED_TRACE("existing file of " + std::to_string(before) + " bytes");
        const std::string path = dir / (std::to_string(before) + ".mrv1");
        if (before > 0) ptest::WriteBytes(path, std::string(before, 'x'));
        WriteStateFile(path, r);
        EXPECT_EQ(ptest::ReadBytes(path), AsString(r));
    }
}

TEST_F(StateFileTest, ReadAcceptsARecordOrMore) {
    const TaonFileRecord r = RandomRecord(5);
    for (std::size_t extra : {0, 1, 5000}) {
        SCOPED_TRACE("extra bytes " + std::to_string(extra));
        ptest::WriteBytes(dir / "long.mrv1", AsString(r) + std::string(extra, '\x5a'));
        TaonFileRecord in;
        ReadStateFile(dir / "long.mrv1", in);
        EXPECT_EQ(in.bytes, r.bytes);
    }
}

// A short file fails; the caller, which unpacks only after a successful
// read, keeps its state.
TEST_F(StateFileTest, ShortFileFailsAndTheStateStays) {
    const TaonFileRecord r = RandomRecord(9);
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, kTaonRecordSize - 1}) {
        SCOPED_TRACE("file of " + std::to_string(size) + " bytes");
        ptest::WriteBytes(dir / "short.mrv1", AsString(r).substr(0, size));
        SimState s = DistinctState();
        const SimState before = s;
        TaonFileRecord buffer;
        buffer.bytes.fill(0xEE);
        try {
            ReadStateFile(dir / "short.mrv1", buffer);
            UnpackTaonRecord(s, buffer);
            ADD_FAILURE() << "short file was read";
        } catch (const IoError& e) {
            EXPECT_EQ(e.code, kIoReadBeyondEof);
            EXPECT_STREQ(e.what(), "Read beyond end of file");
        }
        ExpectSameStoredFields(s, before);
        // The bytes read are in the record, the rest is as it was.
        EXPECT_TRUE(std::equal(r.bytes.begin(), r.bytes.begin() + size, buffer.bytes.begin()));
        EXPECT_EQ(buffer.bytes[size], 0xEE);
    }
}

// What cannot be opened fails the existence test silently; a folder, device
// or pipe passes it and is then refused by the read at once, without waiting
// for a writer.
TEST_F(StateFileTest, OpenFailuresCarryTheirTexts) {
    ptest::WriteBytes(dir / "plain", "x");
    std::filesystem::create_directory(dir / "folder.mrv1");
    ASSERT_EQ(mkfifo((dir / "pipe.mrv1").c_str(), 0666), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "zero.mrv1");
    const struct {
        std::string path;
        bool opens;
        const char* text;
    } cases[] = {
        {dir / "missing.mrv1", false, "File not found"},
        {dir / "no-folder/x.mrv1", false, "Path not found"},
        {dir / "no-folder/deeper/x.mrv1", false, "Path not found"},
        {dir / "plain/x.mrv1", false, "Path not found"},
        {dir / "folder.mrv1", true, "Not a regular file"},
        {dir / "pipe.mrv1", true, "Not a regular file"},
        {dir / "zero.mrv1", true, "Not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CanOpenForReading(c.path), c.opens);
        TaonFileRecord r;
        r.bytes.fill(0xEE);
        try {
            ReadStateFile(c.path, r);
            ADD_FAILURE() << "no error";
        } catch (const IoError& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
        EXPECT_EQ(r.bytes[0], 0xEE);  // nothing read
    }

    // A pipe that a writer holds open but writes nothing into.
    const std::string result = ptest::RunInChild([&]() -> std::string {
        const int w = open((dir / "pipe.mrv1").c_str(), O_RDWR);
        try {
            TaonFileRecord in;
            ReadStateFile(dir / "pipe.mrv1", in);
        } catch (const IoError& e) {
            close(w);
            return e.what();
        }
        close(w);
        return "read";
    });
    EXPECT_EQ(result, "Not a regular file");
}

// A read-only state file opens for reading. As root the permission bits would
// not matter, so the reading is done by an unprivileged child then.
TEST_F(StateFileTest, ReadOnlyFileReads) {
    const TaonFileRecord r = RandomRecord(13);
    const std::string path = dir / "ro.mrv1";
    ptest::WriteBytes(path, AsString(r));
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string result = ptest::RunInChild([&]() -> std::string {
        if (!ptest::DropRoot()) return "skip";
        if (!CanOpenForReading(path)) return "cannot open";
        TaonFileRecord in;
        ReadStateFile(path, in);
        return in.bytes == r.bytes ? "same" : "different";
    });
    if (result == "skip") GTEST_SKIP() << "cannot switch to an unprivileged user";
    EXPECT_EQ(result, "same");
}
