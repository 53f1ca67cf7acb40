// Plain records, leniently and strictly, with a record that holds a field of every kind the
// codecs support. What reads must write and read back to the same text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "engine/serialization/JsonRecord.h"
#include "engine/serialization/TestRecords.h"
#include "fuzz/FuzzFolder.h"

namespace {

using engine::serial::FromJson;
using engine::serial::JsonError;
using engine::serial::ReadOptions;
using engine::serial::ToJson;
using engine::serial::UnknownMembers;

// Each input is parsed as several record types, and a record that parses is written, parsed again
// and written once more; the two written texts must be equal. Comparing texts instead of records
// means the types need no equality operator. A JsonError on the input just ends that pass, while
// one on the written text aborts the process, which the fuzzer reports as a crash.
template <class T>
void ReadAndRoundTrip(std::string_view text, bool strict) {
    UnknownMembers unknown;
    ReadOptions options;
    options.strict = strict;
    options.fileName = "fuzz.json";
    options.unknownMembers = &unknown;
    std::optional<T> read;
    try {
        read = FromJson<T>(text, options);
    } catch (const JsonError&) {
        return;
    }
    if (!read) {
        return;
    }
    const std::string written = ToJson(*read);
    std::optional<T> again;
    try {
        // Read with default options, whatever strictness the input was read with.
        again = FromJson<T>(written);
    } catch (const JsonError& error) {
        std::fprintf(stderr, "written text does not read back: %s\n%s\n", error.what(),
                     written.c_str());
        std::abort();
    }
    if (!again || ToJson(*again) != written) {
        std::fprintf(stderr, "written text reads back different:\n%s\n", written.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A rejection returns only from its own pass, so the later ones still run on the same input.
    ReadAndRoundTrip<serial_test::Sample>(text, false);
    ReadAndRoundTrip<serial_test::Sample>(text, true);
    ReadAndRoundTrip<serial_test::Holders>(text, false);
    ReadAndRoundTrip<serial_test::Node>(text, true);
    return 0;
}
