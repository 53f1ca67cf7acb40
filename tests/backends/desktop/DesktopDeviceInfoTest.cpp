/*
 * Checks DesktopDeviceInfo by giving it a folder that imitates the proc, sys, etc and usr trees of
 * a Linux machine and comparing its answers with figures worked out from those files. Nearly every
 * test is a table: each case builds its own FakeMachine, asks it for a device and compares the
 * result under the case's name. The battery and reachability tests also rewrite a file under a
 * living device, to tell answers read at each query from answers that are kept. Screen answers
 * come from the services instead of the files, and the last test runs on the real machine with no
 * root folder given.
 */
#include "backends/desktop/DesktopDeviceInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "engine/Services.h"
#include "platform/RenderBackend.h"
#include "support/TempFolder.h"

namespace {

using platform::NetworkReachability;
using platform::ScreenOrientation;
using platform::desktop::DesktopDeviceInfo;

/// A file under the fixture root: its path relative to the root and its text.
using File = std::pair<std::string, std::string>;

/// A machine laid out in a fresh folder, with the files each case gives.
class FakeMachine {
  public:
    // Writes the files in the order given, so a second entry with the same path would replace the
    // first. With an empty list the folder stays bare, which the cases use for a machine where
    // nothing can be read.
    explicit FakeMachine(const std::vector<File>& files = {}) {
        for (const auto& [path, text] : files) {
            Write(path, text);
        }
    }
    // Replaces the whole file, so a test can call it again to change a figure under a device that
    // already exists. The parent folders are made first because opening an output stream does not
    // create them; folders that are already there are no error.
    void Write(const std::string& path, const std::string& text) {
        const std::filesystem::path file = root_ / path;
        std::filesystem::create_directories(file.parent_path());
        // Binary mode keeps newlines and NUL bytes exactly as given. The stream is a temporary,
        // closed at the end of this statement, so the text is complete on disk when Write returns.
        std::ofstream(file, std::ios::binary) << text;
    }
    // Builds a new device at each call, so an answer kept by an earlier device does not carry
    // over. The device reads below this machine's folder, so the machine has to outlive it; the
    // tests declare the machine first.
    DesktopDeviceInfo Device() const { return DesktopDeviceInfo(services_, root_.Path()); }
    // Not const, so that a case can register a render backend before it asks for the device.
    engine::Services& services() { return services_; }
    const std::filesystem::path& root() const { return root_.Path(); }

  private:
    test::TempFolder root_;
    engine::Services services_;
};

TEST(DesktopDeviceInfoTest, SystemAndGraphicsMemoryComeFromTheKernelFiles) {
    struct Case {
        const char* name;
        std::vector<File> files;
        int systemMb;
        int graphicsMb;
    };
    // The figure is in KiB and the answer in MiB, rounded down: 24680648 / 1024 is 24102.2, so
    // 24102 is expected. MemFree has to be passed over although it has the same form.
    const std::string meminfo = "MemTotal:       24680648 kB\nMemFree:        14941616 kB\n";
    // Without a usable card figure the graphics answer equals the system answer, so most rows
    // repeat the number. Card figures count bytes: 8589934592 / 1048576 = 8192, which beats
    // card0's 2048. The connector and the render node hold a far larger 99999999999, about 95367
    // MiB, so counting either by mistake would show at once. The twenty nines exceed even an
    // unsigned 64-bit integer and must give 0, as a missing file does, not a wrapped number.
    const Case cases[] = {
        {"total of the first line, KiB to MiB", {{"proc/meminfo", meminfo}}, 24102, 24102},
        {"total on a later line",
         {{"proc/meminfo", "MemFree: 10 kB\nMemTotal: 4194304 kB\n"}},
         4096,
         4096},
        {"a total without a unit counts bytes",
         {{"proc/meminfo", "MemTotal: 2147483648\n"}},
         2048,
         2048},
        {"no total line", {{"proc/meminfo", "MemFree: 10 kB\n"}}, 0, 0},
        {"a total that is not a number", {{"proc/meminfo", "MemTotal: lots kB\n"}}, 0, 0},
        {"a total past every range",
         {{"proc/meminfo", "MemTotal: 99999999999999999999 kB\n"}},
         0,
         0},
        {"no file", {}, 0, 0},
        {"the largest card's memory; connectors and unreadable cards are skipped",
         {{"proc/meminfo", meminfo},
          {"sys/class/drm/card0/device/mem_info_vram_total", "2147483648\n"},
          {"sys/class/drm/card1/device/mem_info_vram_total", "8589934592\n"},
          {"sys/class/drm/card0-DP-1/device/mem_info_vram_total", "99999999999\n"},
          {"sys/class/drm/card2/device/mem_info_vram_total", "unknown\n"},
          {"sys/class/drm/renderD128/device/mem_info_vram_total", "99999999999\n"}},
         24102,
         8192},
        {"cards without a memory figure draw from system memory",
         {{"proc/meminfo", meminfo}, {"sys/class/drm/card0/device/vendor", "0x8086\n"}},
         24102,
         24102},
    };
    for (const Case& c : cases) {
        FakeMachine machine(c.files);
        // One device answers both queries, since the graphics figure may fall back on the system
        // one.
        const DesktopDeviceInfo device = machine.Device();
        EXPECT_EQ(device.SystemMemorySizeMb(), c.systemMb) << c.name;
        EXPECT_EQ(device.GraphicsMemorySizeMb(), c.graphicsMb) << c.name;
    }
}

TEST(DesktopDeviceInfoTest, BatteryLevelIsTheSystemBatteriesChargeOrFullOnMains) {
    struct Case {
        const char* name;
        std::vector<File> files;
        // A share from 0 to 1, or -1 when there is a battery but no charge can be read. A machine
        // without a battery counts as full, not as unknown.
        float level;
    };
    // The type file is what marks a supply as a battery or as mains, so each case includes it for
    // every supply that should be recognised.
    const File battery = {"sys/class/power_supply/BAT0/type", "Battery\n"};
    const File mains = {"sys/class/power_supply/AC/type", "Mains\n"};
    // Two batteries are averaged: (57 + 83) / 2 = 70. One that cannot be read is left out of the
    // mean instead of counting as zero, so 40 alone stays 0.40 and does not become 0.20. The mouse
    // is left out by its Device scope; counted, it would pull the result down to (57 + 5) / 2 =
    // 31. A slot with present at 0 is no battery at all, so its capacity of 0 is ignored and the
    // machine reads as full. A charge of 104 is cut to 1.
    const Case cases[] = {
        {"no power supplies at all: mains", {}, 1.0f},
        {"mains only", {mains, {"sys/class/power_supply/AC/online", "1\n"}}, 1.0f},
        {"one battery", {mains, battery, {"sys/class/power_supply/BAT0/capacity", "57\n"}}, 0.57f},
        {"a battery without a charge figure", {battery}, -1.0f},
        {"a charge that is not a number",
         {battery, {"sys/class/power_supply/BAT0/capacity", "full\n"}},
         -1.0f},
        {"a charge a little over full",
         {battery, {"sys/class/power_supply/BAT0/capacity", "104"}},
         1.0f},
        {"two batteries: their mean",
         {battery,
          {"sys/class/power_supply/BAT0/capacity", "57\n"},
          {"sys/class/power_supply/BAT1/type", "Battery\n"},
          {"sys/class/power_supply/BAT1/capacity", "83\n"}},
         0.70f},
        {"one of two batteries unreadable",
         {battery,
          {"sys/class/power_supply/BAT0/capacity", "40\n"},
          {"sys/class/power_supply/BAT1/type", "Battery\n"}},
         0.40f},
        {"an attached mouse's battery is not the machine's",
         {battery,
          {"sys/class/power_supply/BAT0/capacity", "57\n"},
          {"sys/class/power_supply/hid-mouse-battery/type", "Battery\n"},
          {"sys/class/power_supply/hid-mouse-battery/scope", "Device\n"},
          {"sys/class/power_supply/hid-mouse-battery/capacity", "5\n"}},
         0.57f},
        {"an empty battery slot",
         {battery,
          {"sys/class/power_supply/BAT0/present", "0\n"},
          {"sys/class/power_supply/BAT0/capacity", "0\n"}},
         1.0f},
    };
    for (const Case& c : cases) {
        FakeMachine machine(c.files);
        // The float comparison allows for rounding in the last places, as a percentage divided by
        // 100 need not equal the literal bit for bit.
        EXPECT_FLOAT_EQ(machine.Device().BatteryLevel(), c.level) << c.name;
    }
}

TEST(DesktopDeviceInfoTest, BatteryIsReadAfreshAtEachQuery) {
    FakeMachine machine({{"sys/class/power_supply/BAT0/type", "Battery\n"},
                         {"sys/class/power_supply/BAT0/capacity", "21\n"}});
    // The same device answers before and after the change, so a level kept from the first query
    // would show up as 0.21 again.
    const DesktopDeviceInfo device = machine.Device();
    EXPECT_FLOAT_EQ(device.BatteryLevel(), 0.21f);
    machine.Write("sys/class/power_supply/BAT0/capacity", "20\n");
    EXPECT_FLOAT_EQ(device.BatteryLevel(), 0.20f);
}

TEST(DesktopDeviceInfoTest, ReachabilityFollowsTheDefaultRoutesOfInterfacesThatAreUp) {
    const std::string header =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    // The IPv4 table opens with a line of column names, so the rows are always put after the
    // header. An empty set of rows would still leave a well-formed table.
    auto v4 = [&](const std::string& rows) { return File{"proc/net/route", header + rows}; };
    // A default route has a destination and a mask of all zeros. The lowest flag bit says that the
    // route is up: 0003 has it, and 0002 in the table below does not.
    const std::string ethDefault = "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
    // The destination and the mask are not zero, so this row reaches only its own subnet and must
    // not count as a way out.
    const std::string ethSubnet = "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
    const std::string wwanDefault = "wwan0\t00000000\t0100000A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
    const std::string zeros = "00000000000000000000000000000000";
    // The IPv6 table has no header line. A destination of all zeros with prefix length 00 is its
    // default route; the flags come second to last and the interface last, so only these two vary
    // between the cases.
    auto v6 = [&](const std::string& flags, const std::string& iface) {
        return File{"proc/net/ipv6_route", zeros + " 00 " + zeros + " 00 " + zeros +
                                               " 00000400 00000002 00000000 " + flags + " " +
                                               iface + "\n"};
    };
    // The interface state is a separate file. A case that leaves it out checks that an unknown
    // state does not rule the route out.
    auto state = [](const std::string& iface, const std::string& s) {
        return File{"sys/class/net/" + iface + "/operstate", s + "\n"};
    };
    struct Case {
        const char* name;
        std::vector<File> files;
        NetworkReachability expected;
    };
    // Carrier or local network can only be told here by the interface name, as the files hold
    // nothing else that differs in kind. In the case with both, the wwan0 row comes first and the
    // local network still wins, so the answer does not simply follow the first row. The loopback
    // route 00200200 also has an all-zero destination, but its lowest flag bit is clear, so it
    // gives no connection.
    const Case cases[] = {
        {"an IPv4 default route",
         {v4(ethSubnet + ethDefault), state("eth0", "up")},
         NetworkReachability::ReachableViaLocalAreaNetwork},
        {"a subnet route only",
         {v4(ethSubnet), state("eth0", "up")},
         NetworkReachability::NotReachable},
        {"a default route without its up flag",
         {v4("eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n")},
         NetworkReachability::NotReachable},
        {"a default route on an interface that is down",
         {v4(ethDefault), state("eth0", "down")},
         NetworkReachability::NotReachable},
        {"an interface that does not report its state",
         {v4(ethDefault)},
         NetworkReachability::ReachableViaLocalAreaNetwork},
        {"mobile broadband",
         {v4(wwanDefault), state("wwan0", "up")},
         NetworkReachability::ReachableViaCarrierDataNetwork},
        {"mobile broadband and a local network",
         {v4(wwanDefault + ethDefault)},
         NetworkReachability::ReachableViaLocalAreaNetwork},
        {"an IPv6 default route only",
         {v6("00000003", "wlan0")},
         NetworkReachability::ReachableViaLocalAreaNetwork},
        {"the IPv6 reject route on loopback",
         {v6("00200200", "lo")},
         NetworkReachability::NotReachable},
        {"no route tables", {}, NetworkReachability::NotReachable},
    };
    for (const Case& c : cases) {
        FakeMachine machine(c.files);
        EXPECT_EQ(machine.Device().InternetReachability(), c.expected) << c.name;
    }
}

// The connectivity watch asks every frame: an answer is kept for a while instead of reading the
// route tables each time, and a change of the network shows once it is older than that.
TEST(DesktopDeviceInfoTest, ReachabilityIsKeptForItsMaximumAgeThenReadAgain) {
    const std::string route =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
    FakeMachine machine({{"proc/net/route", route}, {"sys/class/net/eth0/operstate", "up\n"}});
    // The last argument is the maximum age of an answer. Both devices watch the same files, so
    // only this age can make them differ: an hour does not run out during the test, while zero
    // seconds allows no reuse.
    const DesktopDeviceInfo kept(machine.services(), machine.root(), std::chrono::hours(1));
    const DesktopDeviceInfo fresh(machine.services(), machine.root(), std::chrono::seconds(0));
    // This first query is needed: it fills the kept answer while the interface is still up.
    // Without it the device would read the tables for the first time after the change and report
    // no connection.
    EXPECT_EQ(kept.InternetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(fresh.InternetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);

    machine.Write("sys/class/net/eth0/operstate", "down\n");
    // The route row is still in place and only the state file has changed, so the device without a
    // usable kept answer has to read that file again as well.
    EXPECT_EQ(kept.InternetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(fresh.InternetReachability(), NetworkReachability::NotReachable);
}

TEST(DesktopDeviceInfoTest, OperatingSystemAndModelNameTheKernelDistributionAndMaker) {
    struct Case {
        const char* name;
        std::vector<File> files;
        const char* os;
        const char* model;
    };
    // The system text is the kernel type, its release, then a slash and PRETTY_NAME, which is
    // preferred to NAME; parts that cannot be read are dropped, down to a bare Linux. Quotes are
    // taken off and a backslash escape is undone, so the space in the second case survives. The
    // maker is put before the product only if the product does not already start with it. The
    // board's model is built with an explicit length of 31, its 30 characters and the closing NUL,
    // because a plain literal would stop before that NUL; the answer must not contain it.
    const Case cases[] = {
        {"kernel, distribution and firmware",
         {{"proc/sys/kernel/ostype", "Linux\n"},
          {"proc/sys/kernel/osrelease", "6.1.0-18-amd64\n"},
          {"etc/os-release",
           "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 "
           "(bookworm)\"\nID=debian\n"},
          {"sys/class/dmi/id/sys_vendor", "LENOVO\n"},
          {"sys/class/dmi/id/product_name", "20XWCTO1WW\n"}},
         "Linux 6.1.0-18-amd64 / Debian GNU/Linux 12 (bookworm)",
         "LENOVO 20XWCTO1WW"},
        {"the second os-release, unquoted; a maker already in the product name",
         {{"proc/sys/kernel/ostype", "Linux\n"},
          {"proc/sys/kernel/osrelease", "6.5.6\n"},
          {"usr/lib/os-release", "PRETTY_NAME=Alpine\\ Edge\n"},
          {"sys/class/dmi/id/sys_vendor", "Dell Inc.\n"},
          {"sys/class/dmi/id/product_name", "Dell Inc. XPS 13\n"}},
         "Linux 6.5.6 / Alpine Edge",
         "Dell Inc. XPS 13"},
        {"a board without firmware tables",
         {{"proc/device-tree/model", std::string("Raspberry Pi 4 Model B Rev 1.4\0", 31)}},
         "Linux",
         "Raspberry Pi 4 Model B Rev 1.4"},
        {"nothing readable", {}, "Linux", "Linux machine"},
    };
    for (const Case& c : cases) {
        FakeMachine machine(c.files);
        const DesktopDeviceInfo device = machine.Device();
        EXPECT_EQ(device.OperatingSystem(), c.os) << c.name;
        EXPECT_EQ(device.DeviceModel(), c.model) << c.name;
    }
}

// A render backend that draws nothing and reports the size it was given, which is enough for the
// screen queries.
class FixedViewport final : public platform::RenderBackend {
  public:
    FixedViewport(int w, int h) : w_(w), h_(h) {}
    void Render(const platform::DrawFrame&) override {}
    int ViewportWidth() const override { return w_; }
    int ViewportHeight() const override { return h_; }

  private:
    int w_;
    int h_;
};

TEST(DesktopDeviceInfoTest, ScreenIsTheWindowsViewportElseAPhoneScreen) {
    struct Case {
        const char* name;
        int viewportWidth;  // negative: no render backend
        int viewportHeight;
        int width;
        int height;
        ScreenOrientation orientation;
    };
    // Without a backend, and also with a viewport of zero size, the screen falls back to 720 by
    // 1280. Landscape needs a width greater than the height, so the square window counts as
    // portrait.
    const Case cases[] = {
        {"no window", -1, -1, 720, 1280, ScreenOrientation::Portrait},
        {"a landscape window", 1280, 720, 1280, 720, ScreenOrientation::LandscapeLeft},
        {"a portrait window", 540, 960, 540, 960, ScreenOrientation::Portrait},
        {"a square window", 800, 800, 800, 800, ScreenOrientation::Portrait},
        {"a minimised window", 0, 0, 720, 1280, ScreenOrientation::Portrait},
    };
    for (const Case& c : cases) {
        FakeMachine machine;
        FixedViewport viewport(c.viewportWidth, c.viewportHeight);
        // Only a negative width leaves the backend unregistered. The minimised window with width 0
        // is registered, so it takes the other way to the fallback size.
        if (c.viewportWidth >= 0) {
            // The services get the address of a local, declared before the device and so destroyed
            // after it.
            machine.services().Set<platform::RenderBackend>(&viewport);
        }
        const DesktopDeviceInfo device = machine.Device();
        EXPECT_EQ(device.ScreenWidth(), c.width) << c.name;
        EXPECT_EQ(device.ScreenHeight(), c.height) << c.name;
        EXPECT_EQ(device.Orientation(), c.orientation) << c.name;
    }
}

TEST(DesktopDeviceInfoTest, ThisMachineAnswersWithItsOwnFiguresAndTheBuildsVersion) {
    engine::Services services;
    // Without a root folder the figures are those of the machine running the test. They cannot be
    // known beforehand, so the checks below look at form and sign only.
    DesktopDeviceInfo device(services);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the text begins with Linux.
    EXPECT_EQ(device.OperatingSystem().rfind("Linux", 0), 0u) << device.OperatingSystem();
    EXPECT_GT(device.SystemMemorySizeMb(), 0);
    EXPECT_GT(device.GraphicsMemorySizeMb(), 0);
    EXPECT_FALSE(device.DeviceModel().empty());
    // The whole version has to match: three numbers joined by dots, with no prefix or suffix.
    EXPECT_TRUE(std::regex_match(device.AppVersion(), std::regex(R"(\d+\.\d+\.\d+)")))
        << device.AppVersion();
    EXPECT_EQ(device.ProductName(), "webgrab");
    // No timeout is reported until one is set; afterwards the device gives back the value that was
    // stored.
    EXPECT_FALSE(device.ScreenSleepTimeout());
    device.SetScreenSleepTimeout(platform::DeviceInfo::kNeverSleep);
    EXPECT_EQ(device.ScreenSleepTimeout(), platform::DeviceInfo::kNeverSleep);
}

}  // namespace
