// The stored form of a document snapshot: a byte string written and read
// field by field in one fixed order, Ext80 values as their 10 bytes.
#include "app/undo_snapshot.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

constexpr std::size_t kExtBytes = 10;  // sign, exponent and the 64-bit significand
constexpr std::size_t kVersionBytes = sizeof(std::uint64_t);
// CopyOf compares this many entries of each slot array, slot 0 included.
constexpr std::size_t kSlots = kMaxTaons + 1;

// Int and Raw append a value's bytes as they lie in memory, so the stored form has the host's byte
// order and is meant for Reader on the same machine.
class Writer {
public:
    std::vector<std::uint8_t> out;
    void Raw(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    template <class T>
    void Int(T v) {
        Raw(&v, sizeof v);
    }
    void Flag(bool v) { out.push_back(v ? 1 : 0); }
    // Only the first 10 bytes are written, so padding never reaches the stored form.
    void Ext(Ext80 v) { Raw(&v, kExtBytes); }
    // A 32-bit length and then the bytes, with no terminator.
    void Text(const std::string& s) {
        Int(static_cast<std::uint32_t>(s.size()));
        Raw(s.data(), s.size());
    }
    void Slots(const SlotReals& a) {
        for (Ext80 v : a) Ext(v);
    }
    // A copy that differs from its base in no bit is not written.
    void CopyOf(const SlotReals& copy, const SlotReals& base) {
        bool same = true;
        // Entries are compared bit for bit, not with ==. This way +0 and -0 count as different and
        // a NaN counts as equal to itself, so unpacking gives back every bit.
        for (std::size_t k = 0; k < kSlots && same; ++k) same = std::memcmp(&copy[k], &base[k], kExtBytes) == 0;
        // The flag comes before the values so that Reader knows whether a whole array follows.
        Flag(!same);
        if (!same) Slots(copy);
    }
};

class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& in) : in_(in) {}
    void Raw(void* p, std::size_t n) {
        // The check compares against the bytes that remain instead of adding n to at_, so a huge n
        // cannot wrap around. at_ never passes the size, so the subtraction stays in range.
        if (n > in_.size() - at_) throw std::logic_error("undo snapshot cut short");
        std::memcpy(p, in_.data() + at_, n);
        at_ += n;
    }
    template <class T>
    T Int() {
        T v{};
        Raw(&v, sizeof v);
        return v;
    }
    bool Flag() { return Int<std::uint8_t>() != 0; }
    Ext80 Ext() {
        Ext80 v = 0;  // the padding bytes stay zero
        Raw(&v, kExtBytes);
        return v;
    }
    std::string Text() {
        // The stored length sizes the string; a length larger than what remains throws in Raw.
        std::string s(Int<std::uint32_t>(), '\0');
        Raw(s.data(), s.size());
        return s;
    }
    void Slots(SlotReals& a) {
        for (Ext80& v : a) v = Ext();
    }
    void CopyOf(SlotReals& copy, const SlotReals& base) {
        // An unflagged copy takes its base, so the base must already have been read. This is why
        // positions and velocities come before the copies in both functions.
        if (Flag()) Slots(copy);
        else copy = base;
    }

private:
    const std::vector<std::uint8_t>& in_;
    std::size_t at_ = 0;
};

// The order here must match UnpackSnapshot field for field; a field added to one must be added at
// the same place in the other.
std::vector<std::uint8_t> Bytes(const DocumentSnapshot& s) {
    Writer w;
    w.Int<std::uint64_t>(s.version);  // first: SameState skips it
    const SimState& m = s.sim;
    w.Int<std::int32_t>(m.StepCounter);
    w.Int<std::int32_t>(m.TaonCount);
    const StepSwitches& sw = s.switches;
    for (bool b : {sw.Rovozivu, sw.PeOut, sw.Pes1Out, sw.Pes2Out, sw.Cool, sw.Blockade}) w.Flag(b);
    w.Flag(s.figure.SpiralMode);
    w.Int<std::int32_t>(s.figure.FigureKind);
    w.Flag(s.goOn);
    w.Flag(s.nullOn);
    w.Text(s.currentFileName);
    w.Text(s.shownName);
    for (Ext80 v : {m.dt, m.A1, m.B1, m.A2, m.B2, m.C2, m.D2, m.A3, m.B3, m.C3, m.D3}) w.Ext(v);
    for (const SlotReals* a : {&m.PosX, &m.PosY, &m.PosZ, &m.VelX, &m.VelY, &m.VelZ}) w.Slots(*a);
    w.Raw(m.Present.data(), m.Present.size());
    w.CopyOf(m.NewPosX, m.PosX);
    w.CopyOf(m.NewPosY, m.PosY);
    w.CopyOf(m.NewPosZ, m.PosZ);
    w.CopyOf(m.NewVelX, m.VelX);
    w.CopyOf(m.NewVelY, m.VelY);
    w.CopyOf(m.NewVelZ, m.VelZ);
    // The shown coordinates are compared with the positions, not with the NewPos copies.
    w.CopyOf(m.ShownX, m.PosX);
    w.CopyOf(m.ShownY, m.PosY);
    w.CopyOf(m.ShownZ, m.PosZ);
    return std::move(w.out);
}

}  // namespace

std::size_t PackedSnapshot::Bytes() const {
    // Capacity is counted rather than size, which is why PackSnapshot shrinks the vector. The
    // record is counted whole even when it is shared.
    return sizeof(*this) + bytes.capacity() + (record ? sizeof(TaonFileRecord) : 0);
}

PackedSnapshot PackSnapshot(const DocumentSnapshot& s, const std::shared_ptr<const TaonFileRecord>& share) {
    PackedSnapshot p;
    p.bytes = Bytes(s);
    p.bytes.shrink_to_fit();
    // The shared record is reused only when its bytes are equal; otherwise the snapshot gets its
    // own copy.
    if (share && share->bytes == s.record.bytes) p.record = share;
    else p.record = std::make_shared<const TaonFileRecord>(s.record);
    return p;
}

DocumentSnapshot UnpackSnapshot(const PackedSnapshot& p) {
    DocumentSnapshot s;
    Reader r(p.bytes);
    s.version = r.Int<std::uint64_t>();
    SimState& m = s.sim;
    m.StepCounter = r.Int<std::int32_t>();
    m.TaonCount = r.Int<std::int32_t>();
    StepSwitches& sw = s.switches;
    for (bool* b : {&sw.Rovozivu, &sw.PeOut, &sw.Pes1Out, &sw.Pes2Out, &sw.Cool, &sw.Blockade}) *b = r.Flag();
    s.figure.SpiralMode = r.Flag();
    s.figure.FigureKind = r.Int<std::int32_t>();
    s.goOn = r.Flag();
    s.nullOn = r.Flag();
    s.currentFileName = r.Text();
    s.shownName = r.Text();
    for (Ext80* v : {&m.dt, &m.A1, &m.B1, &m.A2, &m.B2, &m.C2, &m.D2, &m.A3, &m.B3, &m.C3, &m.D3}) *v = r.Ext();
    for (SlotReals* a : {&m.PosX, &m.PosY, &m.PosZ, &m.VelX, &m.VelY, &m.VelZ}) r.Slots(*a);
    r.Raw(m.Present.data(), m.Present.size());
    r.CopyOf(m.NewPosX, m.PosX);
    r.CopyOf(m.NewPosY, m.PosY);
    r.CopyOf(m.NewPosZ, m.PosZ);
    r.CopyOf(m.NewVelX, m.VelX);
    r.CopyOf(m.NewVelY, m.VelY);
    r.CopyOf(m.NewVelZ, m.VelZ);
    r.CopyOf(m.ShownX, m.PosX);
    r.CopyOf(m.ShownY, m.PosY);
    r.CopyOf(m.ShownZ, m.PosZ);
    // Without a stored record, s.record stays default-constructed.
    if (p.record) s.record = *p.record;
    return s;
}

bool SameState(const DocumentSnapshot& a, const DocumentSnapshot& b) {
    // Comparing the records first rejects many pairs before both snapshots are packed.
    if (a.record.bytes != b.record.bytes) return false;
    const std::vector<std::uint8_t> x = Bytes(a), y = Bytes(b);
    // The sizes are checked first so that std::equal never reads past y. Both byte strings start
    // with the 8-byte version, which is skipped.
    return x.size() == y.size() && std::equal(x.begin() + kVersionBytes, x.end(), y.begin() + kVersionBytes);
}
