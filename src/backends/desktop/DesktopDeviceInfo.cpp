/*
 * Answers queries about the machine from small text files under a root folder, and about the
 * screen from the render backend's viewport. The file queries share a path: Read fetches a whole
 * file or none, Trim, Lines and Fields cut it up, the number parsers refuse anything but a
 * complete number, and the member turns a missing figure into its own fallback. Reachability alone
 * keeps its answer between calls, with the time it was read; const queries rewrite both without a
 * lock, so calls must stay on one thread.
 */
#include "backends/desktop/DesktopDeviceInfo.h"

#include <time.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/Services.h"
#include "platform/RenderBackend.h"

#ifndef WEBGRAB_VERSION
#error "WEBGRAB_VERSION (the project version) is set by the build"
#endif
#ifndef WEBGRAB_PRODUCT_NAME
#error "WEBGRAB_PRODUCT_NAME (the project name) is set by the build"
#endif

namespace platform::desktop {
namespace {

namespace fs = std::filesystem;

// Route flags of the kernel's route tables.
constexpr std::uint32_t kRouteUp = 0x0001;
// A reject route answers packets with an error instead of forwarding them, so a default route with
// this flag is no way out.
constexpr std::uint32_t kRouteReject = 0x0200;

// Returns a view into the caller's text. When that text is a temporary, as with
// Read(...).value_or(""), the result must be copied or compared within the same expression. The
// set's length is given as 7 because a plain literal would end at its NUL.
std::string_view Trim(std::string_view text) {
    // The device tree ends its strings with a NUL: it counts as space here.
    constexpr std::string_view kSpace(" \t\r\n\v\f\0", 7);
    const std::size_t begin = text.find_first_not_of(kSpace);
    if (begin == std::string_view::npos) {
        return {};
    }
    // Some character other than space exists here, so the backward search finds one too. For "
    // ab\n" begin is 1, the last is 2, and the length is 2.
    return text.substr(begin, text.find_last_not_of(kSpace) - begin + 1);
}

/// The whole of `text` as a number in `base`; none for anything else.
std::optional<std::int64_t> ParseNumber(std::string_view text, int base = 10) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
    // Reaching the end matters as much as the error code: "12kB" parses as 12 but stops early and
    // is refused. Leading spaces and a plus sign fail as well, so callers trim first; a value too
    // large for 64 bits gives an error.
    if (ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// Parses in 64 bits so that FFFFFFFF still fits and anything above it is refused rather than cut
// down. The parser accepts a minus sign, hence the test for negative values.
std::optional<std::uint32_t> ParseHex32(std::string_view text) {
    const std::optional<std::int64_t> value = ParseNumber(text, 16);
    if (!value || *value < 0 || *value > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*value);
}

/// Megabytes (MiB) of `bytes`, within the range of an int.
int ToMegabytes(std::int64_t bytes) {
    const std::int64_t mb = bytes / (std::int64_t{1024} * 1024);
    return static_cast<int>(std::clamp<std::int64_t>(mb, 0, std::numeric_limits<int>::max()));
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; in >> field;) {
        fields.push_back(field);
    }
    return fields;
}

/// The value of PRETTY_NAME in an os-release text, its shell quoting removed; empty if none.
std::string PrettyName(const std::string& osRelease) {
    constexpr std::string_view kKey = "PRETTY_NAME=";
    for (const std::string& line : Lines(osRelease)) {
        const std::string_view entry = Trim(line);
        // The key must start the line and include the equals sign, so a commented-out entry does
        // not match.
        if (entry.substr(0, kKey.size()) != kKey) {
            continue;
        }
        std::string_view value = entry.substr(kKey.size());
        // Needs two characters, or a lone quote would count as both the opening and the closing
        // one.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        std::string out;
        for (std::size_t i = 0; i < value.size(); ++i) {
            // A backslash is dropped and the character after it kept as it is, so a\"b becomes
            // a"b. A backslash at the very end has nothing to escape and stays.
            if (value[i] == '\\' && i + 1 < value.size()) {
                ++i;
            }
            out += value[i];
        }
        return out;
    }
    return {};
}

/// MemTotal of a /proc/meminfo text in bytes; none when the line is missing or unreadable.
std::optional<std::int64_t> MemTotalBytes(const std::string& meminfo) {
    for (const std::string& line : Lines(meminfo)) {
        const std::vector<std::string> fields = Fields(line);
        if (fields.size() < 2 || fields[0] != "MemTotal:") {
            continue;
        }
        const std::optional<std::int64_t> value = ParseNumber(fields[1]);
        // The upper limit is tested before the multiplication by 1024 below, so the product cannot
        // overflow. An unreadable figure ends the search instead of trying later lines.
        if (!value || *value < 0 || *value > std::numeric_limits<std::int64_t>::max() / 1024) {
            return std::nullopt;
        }
        // The kernel writes kB (KiB); a line without a unit counts bytes.
        return fields.size() >= 3 && fields[2] == "kB" ? *value * 1024 : *value;
    }
    return std::nullopt;
}

/// The names in `folder`, sorted; none readable gives an empty list.
std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code forms keep a missing or unreadable folder from throwing. An error part way
    // ends the loop, and the names gathered so far are still returned.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool IsCarrierInterface(std::string_view name) {
    for (const std::string_view prefix : {"wwan", "wwp", "rmnet"}) {
        if (name.substr(0, prefix.size()) == prefix) {
            return true;
        }
    }
    return false;
}

/// The interfaces of the default routes in an IPv4 route table (/proc/net/route).
std::vector<std::string> Ipv4DefaultRoutes(const std::string& table) {
    std::vector<std::string> interfaces;
    const std::vector<std::string> lines = Lines(table);
    // The first line names the columns: Iface Destination Gateway Flags RefCnt Use Metric Mask.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = Fields(lines[i]);
        if (f.size() < 8) {
            continue;
        }
        const auto destination = ParseHex32(f[1]);
        const auto flags = ParseHex32(f[3]);
        const auto mask = ParseHex32(f[7]);
        // An optional without a value never equals 0u, so an unreadable field rules the row out.
        // The mask must be zero too: destination 0 with mask 80 (hex) covers only half of the
        // addresses. Flags 0003 pass, 0203 do not.
        if (destination == 0u && mask == 0u && flags && (*flags & kRouteUp) &&
            !(*flags & kRouteReject)) {
            interfaces.push_back(f[0]);
        }
    }
    return interfaces;
}

/// The interfaces of the default routes in an IPv6 route table (/proc/net/ipv6_route): rows of
/// destination, prefix length, source, source prefix length, next hop, metric, use count,
/// reference count, flags and interface.
std::vector<std::string> Ipv6DefaultRoutes(const std::string& table) {
    std::vector<std::string> interfaces;
    for (const std::string& line : Lines(table)) {
        const std::vector<std::string> f = Fields(line);
        if (f.size() < 10) {
            continue;
        }
        // The IPv6 destination has 32 hex digits, too many for ParseHex32, so it is tested as text
        // for being all zeros.
        const bool anyDestination = f[0].find_first_not_of('0') == std::string::npos;
        const auto prefix = ParseHex32(f[1]);
        const auto flags = ParseHex32(f[8]);
        if (anyDestination && prefix == 0u && flags && (*flags & kRouteUp) &&
            !(*flags & kRouteReject)) {
            interfaces.push_back(f[9]);
        }
    }
    return interfaces;
}

/// The monotonic clock at the kernel's tick (a few milliseconds): far cheaper to read than the
/// exact one, which matters to a query made every frame, and exact enough for an age of half
/// a second. The same timeline as std::chrono::steady_clock.
std::chrono::steady_clock::time_point CoarseNow() {
    timespec ts{};
    // The fallback is the exact monotonic clock, so its times can still be compared with earlier
    // coarse ones.
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &ts) != 0) {
        return std::chrono::steady_clock::now();
    }
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec)));
}

}  // namespace

DesktopDeviceInfo::DesktopDeviceInfo(const engine::Services& services, std::filesystem::path root,
                                     std::chrono::steady_clock::duration reachabilityMaxAge)
    : services_(services), root_(std::move(root)), reachabilityMaxAge_(reachabilityMaxAge) {}

std::optional<std::string> DesktopDeviceInfo::Read(const std::filesystem::path& relative) const {
    // The path must not start with a slash: joining an absolute path would replace the root, and a
    // test folder would be bypassed.
    std::ifstream in(root_ / relative, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // Reads up to the end of the stream rather than by size, since files under /proc commonly
    // report a size of 0.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return text;
}

std::string DesktopDeviceInfo::OperatingSystem() const {
    std::string kernel(Trim(Read("proc/sys/kernel/ostype").value_or("")));
    if (kernel.empty()) {
        kernel = "Linux";
    }
    const std::string release(Trim(Read("proc/sys/kernel/osrelease").value_or("")));
    if (!release.empty()) {
        kernel += " " + release;
    }
    std::optional<std::string> osRelease = Read("etc/os-release");
    // The second file is tried only when the first cannot be read. A first file without
    // PRETTY_NAME leaves the distribution out.
    if (!osRelease) {
        osRelease = Read("usr/lib/os-release");
    }
    const std::string distribution = PrettyName(osRelease.value_or(""));
    return distribution.empty() ? kernel : kernel + " / " + distribution;
}

std::string DesktopDeviceInfo::DeviceModel() const {
    const std::string vendor(Trim(Read("sys/class/dmi/id/sys_vendor").value_or("")));
    std::string product(Trim(Read("sys/class/dmi/id/product_name").value_or("")));
    if (!product.empty()) {
        // Some firmware repeats the maker in the product name.
        if (vendor.empty() || product.rfind(vendor, 0) == 0) {
            return product;
        }
        return vendor + " " + product;
    }
    std::string board(Trim(Read("proc/device-tree/model").value_or("")));
    if (!board.empty()) {
        return board;
    }
    return vendor.empty() ? "Linux machine" : vendor;
}

int DesktopDeviceInfo::SystemMemorySizeMb() const {
    const std::optional<std::int64_t> bytes = MemTotalBytes(Read("proc/meminfo").value_or(""));
    return bytes ? ToMegabytes(*bytes) : 0;
}

int DesktopDeviceInfo::GraphicsMemorySizeMb() const {
    std::int64_t largest = -1;
    for (const std::string& name : Entries(root_ / "sys/class/drm")) {
        // Cards are "card0", "card1"; their connectors ("card0-DP-1") have no memory of their own.
        if (name.size() <= 4 || name.rfind("card", 0) != 0 ||
            !ParseNumber(std::string_view(name).substr(4))) {
            continue;
        }
        const std::optional<std::string> text =
            Read(fs::path("sys/class/drm") / name / "device/mem_info_vram_total");
        // A reported 0 counts as no report, so it cannot displace the system memory fallback.
        if (const auto bytes = text ? ParseNumber(Trim(*text)) : std::nullopt;
            bytes && *bytes > 0) {
            largest = std::max(largest, *bytes);
        }
    }
    return largest > 0 ? ToMegabytes(largest) : SystemMemorySizeMb();
}

float DesktopDeviceInfo::BatteryLevel() const {
    const fs::path supplies = "sys/class/power_supply";
    int batteries = 0;
    int readable = 0;
    double sum = 0.0;
    for (const std::string& name : Entries(root_ / supplies)) {
        const fs::path supply = supplies / name;
        // The defaults settle missing files: no scope means the machine's own battery, and no
        // present file means the slot is filled.
        if (Trim(Read(supply / "type").value_or("")) != "Battery" ||
            Trim(Read(supply / "scope").value_or("")) == "Device" ||
            Trim(Read(supply / "present").value_or("1")) == "0") {
            continue;
        }
        // Counted before the charge is read, so that a machine without batteries (1) stays
        // distinct from one whose batteries are all unreadable (-1).
        ++batteries;
        const std::optional<std::string> text = Read(supply / "capacity");
        const std::optional<std::int64_t> percent = text ? ParseNumber(Trim(*text)) : std::nullopt;
        if (!percent || *percent < 0) {
            continue;
        }
        ++readable;
        // Some batteries report a little over 100 when full.
        sum += static_cast<double>(std::min<std::int64_t>(*percent, 100)) / 100.0;
    }
    if (batteries == 0) {
        return 1.0f;
    }
    // Unreadable batteries do not weigh on the mean: charges of 80 and 103 beside an unreadable
    // one give (0.8 + 1.0) / 2 = 0.9.
    return readable == 0 ? -1.0f : static_cast<float>(sum / readable);
}

bool DesktopDeviceInfo::InterfaceIsDown(const std::string& name) const {
    // Virtual interfaces (tunnels, ppp) often report "unknown" while they carry traffic.
    const std::string state(
        Trim(Read(fs::path("sys/class/net") / name / "operstate").value_or("unknown")));
    // Only states known to carry nothing count as down; "unknown", a missing file and any other
    // text let the interface through.
    return state == "down" || state == "lowerlayerdown" || state == "notpresent" ||
           state == "dormant";
}

NetworkReachability DesktopDeviceInfo::InternetReachability() const {
    const auto now = CoarseNow();
    // The first call always reads. With a limit of 500 ms, an answer is reused at 499 ms and
    // replaced at 500; with a limit of zero the age always reaches it, so every call reads.
    if (!reachability_ || now - reachabilityReadAt_ >= reachabilityMaxAge_) {
        reachability_ = ReadReachability();
        reachabilityReadAt_ = now;
    }
    return *reachability_;
}

NetworkReachability DesktopDeviceInfo::ReadReachability() const {
    // An interface with default routes in both tables appears twice, which only repeats its check.
    std::vector<std::string> interfaces = Ipv4DefaultRoutes(Read("proc/net/route").value_or(""));
    for (std::string& name : Ipv6DefaultRoutes(Read("proc/net/ipv6_route").value_or(""))) {
        interfaces.push_back(std::move(name));
    }
    bool carrier = false;
    for (const std::string& name : interfaces) {
        if (name == "lo" || InterfaceIsDown(name)) {
            continue;
        }
        if (!IsCarrierInterface(name)) {
            // One usable interface of another kind decides the answer at once, whatever its place
            // in the list: wwan0 followed by eth0 gives the local network. The carrier answer
            // therefore has to wait for the end of the loop.
            return NetworkReachability::ReachableViaLocalAreaNetwork;
        }
        carrier = true;
    }
    return carrier ? NetworkReachability::ReachableViaCarrierDataNetwork
                   : NetworkReachability::NotReachable;
}

void DesktopDeviceInfo::ScreenSize(int& width, int& height) const {
    if (const auto* backend = services_.Get<RenderBackend>()) {
        width = backend->ViewportWidth();
        height = backend->ViewportHeight();
        // Both sides must be positive. A viewport of 800x0 falls through, and the default replaces
        // both values, so the two never mix.
        if (width > 0 && height > 0) {
            return;
        }
    }
    width = kDefaultScreenWidth;
    height = kDefaultScreenHeight;
}

int DesktopDeviceInfo::ScreenWidth() const {
    int width = 0;
    int height = 0;
    ScreenSize(width, height);
    return width;
}

int DesktopDeviceInfo::ScreenHeight() const {
    int width = 0;
    int height = 0;
    ScreenSize(width, height);
    return height;
}

ScreenOrientation DesktopDeviceInfo::Orientation() const {
    int width = 0;
    int height = 0;
    ScreenSize(width, height);
    // A square screen counts as portrait, and so does the default of 720x1280.
    return height >= width ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
}

std::string DesktopDeviceInfo::AppVersion() const {
    return WEBGRAB_VERSION;
}

std::string DesktopDeviceInfo::ProductName() const {
    return WEBGRAB_PRODUCT_NAME;
}

}  // namespace platform::desktop
