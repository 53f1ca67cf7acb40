/*
 * Writes small JSON settings files into a temporary folder, loads them through AdsIds and checks
 * the resulting values together with the log. AdsIds holds its values statically, so the fixture
 * clears them around each test. Loading replaces what was there before: absent or unusable members
 * end up empty or at their default, while the good members of the same object are kept. The log
 * expectations pin both the number of lines and that no identifier or key appears in them.
 */
#include "ads/AdsIds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

using ads::AdsIds;

// Identifiers of the right shapes, made up for the tests.
const std::string kSdkKey(86, 'K');
// The ad unit identifiers here are 16 lowercase hexadecimal digits; the same digits in upper case
// draw a warning in the last test.
constexpr const char* kBanner = "0123456789abcdef";
constexpr const char* kInterstitial = "fedcba9876543210";
constexpr const char* kAppOpen = "00112233445566ff";
// Used for two members at once, which must be accepted. It has 13 digits instead of 16, and the
// complete file below still expects no warning about it.
constexpr const char* kShared = "abcdef0123456";
constexpr const char* kTenjinKey = "ATTRIBUTIONKEYFORTHETESTS0000001";

class AdsIdsTest : public ::testing::Test {
  protected:
    // Cleared before and after, because the values are static and would otherwise leak from one
    // test into the next, or into other suites of the same program.
    AdsIdsTest() { AdsIds::Clear(); }
    ~AdsIdsTest() override { AdsIds::Clear(); }

    // Replaces the file's former content, so one test can load several texts in turn. Binary mode
    // writes the bytes as given, and the temporary stream closes at the end of its statement, so
    // the file is complete before it is loaded.
    std::filesystem::path Write(const std::string& text) {
        const std::filesystem::path file = folder / AdsIds::kFileName;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    // The order is the one in which the tests list their expected values: SDK key, banner,
    // interstitial, app open, MREC, rewarded.
    std::vector<std::string> Values() const {
        return {AdsIds::SDKKey(),
                AdsIds::BannerAdUnitId(),
                AdsIds::InterstitialAdUnitId(),
                AdsIds::AppOpenAdUnitId_MAX(),
                AdsIds::MRECBannerAdUnitId(),
                AdsIds::RewardedAdUnitId()};
    }

    /// No log line holds any of `secrets`.
    void ExpectNoneLogged(const std::vector<std::string>& secrets) const {
        // The secrets passed in must not be empty, since an empty string is found in every line.
        for (const std::string& line : log.Texts()) {
            for (const std::string& secret : secrets) {
                EXPECT_EQ(line.find(secret), std::string::npos) << line;
            }
        }
    }

    test::TempFolder folder;
    testing_support::LogCapture log;
};

TEST_F(AdsIdsTest, EveryValueComesFromTheSettingsFileAndNoneIsLogged) {
    Write(R"({"SDKKey": ")" + kSdkKey + R"(", "BannerAdUnitId": ")" + kBanner +
          R"(", "InterstitialAdUnitId": ")" + kInterstitial + R"(", "AppOpenAdUnitId_MAX": ")" +
          kAppOpen + R"(", "MRECBannerAdUnitId": ")" + kShared + R"(", "RewardedAdUnitId": ")" +
          kShared + R"(", "unknown": 1})");
    AdsIds::LoadFromFile(folder / AdsIds::kFileName);
    EXPECT_EQ(Values(), (std::vector<std::string>{kSdkKey, kBanner, kInterstitial, kAppOpen,
                                                  kShared, kShared}));
    // The one line is the warning about the member the file should not hold.
    ASSERT_EQ(log.Texts().size(), 1u);
    EXPECT_EQ(log.Lines()[0].type, engine::LogType::Warning);
    EXPECT_TRUE(log.Contains("unknown member 'unknown'"));
    ExpectNoneLogged({kSdkKey, kBanner, kInterstitial, kAppOpen, kShared});
}

TEST_F(AdsIdsTest, MissingFileSwitchesEveryFormatOffWithOneLine) {
    // Values are set first so that the missing file has something to wipe. The wait of 9.0 must
    // fall back to the default as well.
    AdsIds::Set({kSdkKey, kBanner, kInterstitial, kAppOpen, kShared, kShared, kTenjinKey, 9.0});
    AdsIds::LoadFromFile(folder / AdsIds::kFileName);
    EXPECT_EQ(Values(), std::vector<std::string>(6));
    EXPECT_EQ(AdsIds::TenjinKey(), "");
    EXPECT_EQ(AdsIds::AdStartWaitSeconds(), AdsIds::kDefaultAdStartWaitSeconds);
    ASSERT_EQ(log.Lines().size(), 1u);
    // A missing file is reported, but not as an error.
    EXPECT_NE(log.Lines()[0].type, engine::LogType::Error);
    ExpectNoneLogged({kSdkKey, kBanner, kInterstitial, kAppOpen, kShared, kTenjinKey});
}

TEST_F(AdsIdsTest, AttributionKeyAndAdStartWaitComeFromTheFileAndTheKeyIsNeverLogged) {
    Write(R"({"TenjinKey": ")" + std::string(kTenjinKey) + R"(", "AdStartWaitSeconds": 2.5})");
    AdsIds::LoadFromFile(folder / AdsIds::kFileName);
    EXPECT_EQ(AdsIds::TenjinKey(), kTenjinKey);
    EXPECT_EQ(AdsIds::AdStartWaitSeconds(), 2.5);
    // A file without any ad identifier is valid and loads without a log line.
    EXPECT_TRUE(log.Texts().empty());

    // Absent, the wait is the default; a wait that is no number of seconds in range keeps it.
    struct WaitCase {
        const char* text;
        double wait;
        bool error;
    };
    // Both ends of the range, 0 and 600, are accepted. A negative number, one far too large, a
    // number written as a string and null each keep the default and cost one error line.
    const WaitCase cases[] = {
        {R"({})", AdsIds::kDefaultAdStartWaitSeconds, false},
        {R"({"AdStartWaitSeconds": 0})", 0.0, false},
        {R"({"AdStartWaitSeconds": 600})", AdsIds::kMaxAdStartWaitSeconds, false},
        {R"({"AdStartWaitSeconds": -1})", AdsIds::kDefaultAdStartWaitSeconds, true},
        {R"({"AdStartWaitSeconds": 1e308})", AdsIds::kDefaultAdStartWaitSeconds, true},
        {R"({"AdStartWaitSeconds": "5"})", AdsIds::kDefaultAdStartWaitSeconds, true},
        {R"({"AdStartWaitSeconds": null})", AdsIds::kDefaultAdStartWaitSeconds, true},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Clearing the log makes the error count belong to this case alone.
        log.Clear();
        Write(c.text);
        AdsIds::LoadFromFile(folder / AdsIds::kFileName);
        EXPECT_EQ(AdsIds::AdStartWaitSeconds(), c.wait);
        EXPECT_EQ(log.Errors().size(), c.error ? 1u : 0u);
        if (c.error) {
            EXPECT_NE(log.Errors()[0].find("'AdStartWaitSeconds'"), std::string::npos);
        }
    }
}

TEST_F(AdsIdsTest, AbsentMemberLeavesOnlyItsFormatOff) {
    // One member given and five left out: the absent ones read as empty strings, and their absence
    // is not worth a log line.
    Write(R"({"InterstitialAdUnitId": ")" + std::string(kInterstitial) + R"("})");
    AdsIds::LoadFromFile(folder / AdsIds::kFileName);
    EXPECT_EQ(Values(), (std::vector<std::string>{"", "", kInterstitial, "", "", ""}));
    EXPECT_TRUE(log.Texts().empty());
}

struct BadFile {
    const char* name;
    std::string text;
    std::vector<std::string> values;
};

// Unusable text costs all values, while a single member of the wrong type costs just that member.
// In both situations there is exactly one error, which names the file.
TEST_F(AdsIdsTest, UnreadableFileOrMemberIsReportedWithoutItsValue) {
    // The cases reach from a cut-off object to arrays nested 100000 deep, which a parser recursing
    // without a limit could not survive, and a string of 200000 characters that never ends. In the
    // last case the banner is a number and is dropped, while the rewarded identifier beside it is
    // kept.
    const BadFile cases[] = {
        {"NotJson", R"({"SDKKey": "secret-key-)" + std::string(kBanner) + R"(", )",
         std::vector<std::string>(6)},
        {"NotAnObject", R"(["0123456789abcdef"])", std::vector<std::string>(6)},
        {"Nested100000Deep",
         R"({"SDKKey": ")" + kSdkKey + R"(", "x": )" + std::string(100000, '[') +
             std::string(100000, ']') + "}",
         std::vector<std::string>(6)},
        {"HugeUnterminatedValue", R"({"BannerAdUnitId": "secret-key-)" + std::string(200000, 'Q'),
         std::vector<std::string>(6)},
        {"NumberMember",
         R"({"BannerAdUnitId": 123456789012, "RewardedAdUnitId": ")" + std::string(kShared) +
             R"("})",
         {"", "", "", "", "", kShared}},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        Write(c.text);
        AdsIds::LoadFromFile(folder / AdsIds::kFileName);
        EXPECT_EQ(Values(), c.values);
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find(AdsIds::kFileName), std::string::npos);
        // The bound shows that the message does not grow with the file, even when the offending
        // value has 200000 characters.
        EXPECT_LT(log.Errors()[0].size(), 600u);
        // The prefix secret-key is searched for on its own, so a message quoting merely the start
        // of a value would be caught too.
        ExpectNoneLogged({kBanner, "123456789012", "secret-key", kSdkKey});
    }
}

// The shape check warns but does not reject: upper-case digits and a five-letter key are both
// stored as written.
TEST_F(AdsIdsTest, IdentifierOfAnOddShapeIsKeptWithAWarningNamingOnlyTheMember) {
    Write(R"({"BannerAdUnitId": "0123456789ABCDEF", "SDKKey": "short"})");
    AdsIds::LoadFromFile(folder / AdsIds::kFileName);
    EXPECT_EQ(AdsIds::BannerAdUnitId(), "0123456789ABCDEF");
    EXPECT_EQ(AdsIds::SDKKey(), "short");
    // One warning for each odd member, and neither repeats the value.
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_TRUE(log.Contains("'SDKKey'"));
    EXPECT_TRUE(log.Contains("'BannerAdUnitId'"));
    ExpectNoneLogged({"0123456789ABCDEF", "short"});
}

}  // namespace
