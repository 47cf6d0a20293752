/*
 * Collects problems found while reading JSON and turns them into lines that name the place.
 * FieldScope objects grow and shrink the field path as a loader descends, Where renders it, and
 * Fail passes it on to FailAt, which counts, logs and keeps the first line. Parse errors and
 * unsuitable numbers become messages instead of exceptions.
 */
#include "engine/platform/JsonRead.h"

#include "engine/platform/Log.h"

#include <fmt/format.h>

namespace engine {

std::string ReadPlace::Where() const {
    std::string w = file;
    const char* sep = file.empty() ? "" : ": ";
    // Each exchange yields the pending separator and leaves ", " for the next part, so ": "
    // follows only the file name and nothing precedes the first part when there is no file.
    if (!object.empty()) w += std::exchange(sep, ", ") + std::string("object '") + object + "'";
    if (!component.empty()) w += std::exchange(sep, ", ") + std::string("component '") + component + "'";
    if (!field.empty()) w += std::exchange(sep, ", ") + std::string("field '") + field + "'";
    return w;
}

void ReadPlace::Fail(std::string_view message) { FailAt(Where(), message); }

void ReadPlace::FailAt(std::string_view where, std::string_view message) {
    ++errors;
    std::string line(where);
    line += (line.empty() ? "" : ": ") + std::string(message);
    if (log) Log::Error("{}", line);
    // Comes after logging because the move empties the line.
    if (firstProblem.empty()) firstProblem = std::move(line);
}

// Notes the old length before appending, so "states[2]" grows to "states[2].speed" and is later
// cut back to 9 characters.
FieldScope::FieldScope(ReadPlace& at, std::string_view member) : at_(at), size_(at.field.size()) {
    if (!at_.field.empty()) at_.field += '.';
    at_.field += member;
}

FieldScope::FieldScope(ReadPlace& at, std::size_t index) : at_(at), size_(at.field.size()) {
    at_.field += "[" + std::to_string(index) + "]";
}

// Cutting to a length works only if scopes end in reverse order of creation.
FieldScope::~FieldScope() { at_.field.resize(size_); }

namespace json_read {

namespace {
template <class J>
bool Whole(const J& j, long double min, long double max, long double& out, std::string& why) {
    if (!j.is_number()) {
        why = "expected a whole number";
        return false;
    }
    // Every 64-bit integer and every double is exact in a long double, so the range test
    // below is exact too.
    long double v = 0;
    if (j.is_number_unsigned()) v = static_cast<long double>(j.template get<std::uint64_t>());
    else if (j.is_number_integer()) v = static_cast<long double>(j.template get<std::int64_t>());
    else v = static_cast<long double>(j.template get<double>());
    // Also rejects NaN, which never equals itself.
    if (std::floor(v) != v) {
        why = "expected a whole number, not " + j.dump();
        return false;
    }
    if (v < min || v > max) {
        // Two integer types are needed to print both extremes in full: -9223372036854775808 fits
        // only the signed one, 18446744073709551615 only the unsigned.
        auto whole = [](long double x) {
            return x < 0 ? fmt::format("{}", static_cast<long long>(x)) : fmt::format("{}", static_cast<unsigned long long>(x));
        };
        why = j.dump() + " does not fit: expected a whole number from " + whole(min) + " to " + whole(max);
        return false;
    }
    out = v;
    return true;
}
}  // namespace

bool WholeNumber(const Json& j, long double min, long double max, long double& out, std::string& why) {
    return Whole(j, min, max, out, why);
}
bool WholeNumber(const nlohmann::json& j, long double min, long double max, long double& out, std::string& why) {
    return Whole(j, min, max, out, why);
}

std::string Number(double v) { return fmt::format("{}", v); }

}  // namespace json_read

std::optional<Json> ParseJson(std::string_view text, ReadPlace& at) {
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 1, column 3: ..." without the code.
        std::string_view what = e.what();
        // A message without "] " is kept whole.
        if (auto close = what.find("] "); close != std::string_view::npos) what.remove_prefix(close + 2);
        at.Fail("not valid JSON: " + std::string(what));
    }
    return std::nullopt;
}

}  // namespace engine
