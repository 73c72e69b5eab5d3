// Ext80 and the slot arrays to and from numpy, bit for bit. Only the first
// ten bytes of a long double carry the value; the rest are written as zero.
#include "py_values.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/number_text.h"
#include "py_float_mode.h"

namespace {

constexpr std::size_t kExtBytes = 10;

// Copies the value bytes without passing them through the FPU, so that
// signalling NaNs and the other unusual encodings stay as they are.
void CopyExt(void* dst, const void* src) {
    std::memset(dst, 0, sizeof(Ext80));
    std::memcpy(dst, src, kExtBytes);
}

std::string Describe(const py::array& a) {
    std::string shape = "(";
    for (py::ssize_t d = 0; d < a.ndim(); ++d) shape += (d ? ", " : "") + std::to_string(a.shape(d));
    if (a.ndim() == 1) shape += ",";
    return py::str(a.dtype()).cast<std::string>() + " array of shape " + shape + ")";
}

std::string TypeName(py::handle v) { return py::str(py::type::handle_of(v).attr("__name__")).cast<std::string>(); }

// The value as a C-ordered array of exactly the dtype and shape asked for;
// TypeError for anything but a numpy array of that dtype, ValueError for
// another shape, naming what was given.
py::array Checked(py::handle value, const char* what, const py::dtype& dtype, std::initializer_list<py::ssize_t> shape,
                  const char* expected) {
    const std::string want = std::string(what) + " takes a numpy " + expected;
    if (!py::isinstance<py::array>(value)) throw py::type_error(want + ", got " + TypeName(value));
    py::array a = py::reinterpret_borrow<py::array>(value);
    if (!a.dtype().equal(dtype)) {
        // Into longdouble, what numpy casts safely (exactly): float16 to
        // float64 and every integer; not bool, complex, text or objects.
        const char kind = a.dtype().kind();
        const py::module_ np = py::module_::import("numpy");
        const bool safe = dtype.equal(py::dtype::of<long double>()) && (kind == 'f' || kind == 'i' || kind == 'u') &&
                          np.attr("can_cast")(a.dtype(), dtype, "safe").cast<bool>();
        if (!safe) throw py::type_error(want + " (or one numpy casts to it safely, such as float64), got a " + Describe(a));
        a = py::array(a.attr("astype")(dtype));
    }
    bool ok = a.ndim() == static_cast<py::ssize_t>(shape.size());
    py::ssize_t d = 0;
    for (py::ssize_t n : shape) ok = ok && a.shape(d++) == n;
    if (!ok) throw py::value_error(want + ", got a " + Describe(a));
    // A C-ordered copy when the array is not one already; numpy copies bytes.
    return py::array::ensure(a, py::array::c_style);
}

}  // namespace

py::object LongDouble(Ext80 v) {
    py::array_t<long double> a(std::vector<py::ssize_t>{});
    CopyExt(a.mutable_data(), &v);
    return a[py::tuple()];
}

namespace {

// A Python int rounded to the nearest extended value (ties to even), by
// integer operations and an exact scaling only.
Ext80 IntToExt80(py::handle value, const char* what) {
    const py::int_ n = py::reinterpret_borrow<py::int_>(value);
    const bool negative = PyObject_RichCompareBool(n.ptr(), py::int_(0).ptr(), Py_LT) == 1;
    py::int_ m = negative ? py::int_(-n) : n;
    const long long bits = m.attr("bit_length")().cast<long long>();
    // The largest extended value is just below 2**16384.
    long long shift = bits > 64 ? bits - 64 : 0;
    unsigned long long top;
    if (shift == 0) {
        top = m.cast<unsigned long long>();
    } else {
        const py::int_ one(1);
        const py::int_ sh(shift);
        top = py::int_(m.attr("__rshift__")(sh)).cast<unsigned long long>();
        const py::int_ rest = m.attr("__and__")(one.attr("__lshift__")(sh).attr("__sub__")(one));
        const py::int_ half = one.attr("__lshift__")(py::int_(shift - 1));
        const int cmp = PyObject_RichCompareBool(rest.ptr(), half.ptr(), Py_GT) == 1   ? 1
                        : PyObject_RichCompareBool(rest.ptr(), half.ptr(), Py_EQ) == 1 ? 0
                                                                                        : -1;
        if (cmp > 0 || (cmp == 0 && (top & 1))) {
            if (top == ~0ULL) {
                top = 1ULL << 63;
                ++shift;
            } else {
                ++top;
            }
        }
    }
    if (shift + 64 > 16384) {
        const std::string text = std::string(what) + ": an int of " + std::to_string(bits) +
                                 " bits is beyond the extended range (largest about 1.19E4932)";
        PyErr_SetString(PyExc_OverflowError, text.c_str());
        throw py::error_already_set();
    }
    const Ext80 v = std::ldexp(static_cast<Ext80>(top), static_cast<int>(shift));  // exact scaling
    return negative ? -v : v;
}

}  // namespace

Ext80 ToExt80(py::handle value, const char* what) {
    if (py::isinstance<py::str>(value)) {
        RequireDefaultFloatMode((std::string(what) + " from a text").c_str());
        try {
            return TextToFloat(value.cast<std::string>(), '.');
        } catch (const ConvertError& e) {
            throw py::value_error(std::string(what) + ": " + e.what());
        }
    }
    const std::string want = std::string(what) + " takes a real number (a numpy longdouble, an int, a float or a text)";
    if (PyBool_Check(value.ptr())) throw py::type_error(want + ", got bool");
    if (PyLong_Check(value.ptr()))
        return IntToExt80(value, what);
    const py::module_ np = py::module_::import("numpy");
    py::array a;
    try {
        a = np.attr("asarray")(value);
    } catch (const py::error_already_set&) {
        throw py::type_error(want + ", got " + TypeName(value));
    }
    const char kind = a.dtype().kind();
    if (kind != 'f' && kind != 'i' && kind != 'u') throw py::type_error(want + ", got " + TypeName(value));
    if (a.ndim() != 0) throw py::type_error(want + ", got a " + Describe(a));
    const py::array ld = py::array::ensure(a.attr("astype")(np.attr("longdouble")));
    Ext80 v;
    CopyExt(&v, ld.data());
    return v;
}

py::array SlotRows(const SlotReals& x, const SlotReals& y, const SlotReals& z) {
    py::array_t<long double> a({kMaxTaons, 3});
    auto* out = reinterpret_cast<unsigned char*>(a.mutable_data());
    const SlotReals* cols[3] = {&x, &y, &z};
    for (int k = 1; k <= kMaxTaons; ++k)
        for (int c = 0; c < 3; ++c, out += sizeof(Ext80)) CopyExt(out, &(*cols[c])[k]);
    return a;
}

void ReadSlotRows(py::handle value, const char* what, SlotReals& x, SlotReals& y, SlotReals& z) {
    const py::array a = Checked(value, what, py::dtype::of<long double>(), {kMaxTaons, 3},
                                "longdouble array of shape (60, 3)");
    const auto* in = static_cast<const unsigned char*>(a.data());
    SlotReals* cols[3] = {&x, &y, &z};
    for (int k = 1; k <= kMaxTaons; ++k)
        for (int c = 0; c < 3; ++c, in += sizeof(Ext80)) CopyExt(&(*cols[c])[k], in);
}

py::array SlotFlagArray(const SlotFlags& f) {
    py::array_t<std::uint8_t> a(kMaxTaons);
    std::memcpy(a.mutable_data(), f.data() + 1, kMaxTaons);
    return a;
}

void ReadSlotFlags(py::handle value, const char* what, SlotFlags& f, bool acceptBool) {
    const bool isBool = acceptBool && py::isinstance<py::array>(value) &&
                        py::reinterpret_borrow<py::array>(value).dtype().equal(py::dtype::of<bool>());
    const py::array a = isBool ? Checked(value, what, py::dtype::of<bool>(), {kMaxTaons}, "bool array of shape (60,)")
                               : Checked(value, what, py::dtype::of<std::uint8_t>(), {kMaxTaons},
                                         acceptBool ? "bool or uint8 array of shape (60,)" : "uint8 array of shape (60,)");
    // numpy stores a bool as one byte, 0 or 1.
    std::memcpy(f.data() + 1, a.data(), kMaxTaons);
}

std::string FsPath(py::handle path) {
    const py::module_ os = py::module_::import("os");
    return os.attr("fsencode")(path).cast<std::string>();
}
