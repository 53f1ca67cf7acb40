/*
 * Asks fontconfig for the font that best fits a pattern and gives its path only when the match is
 * TrueType and is a regular file. Owning pointers hold the configuration and both patterns, so
 * each early return frees them and yields an empty string.
 */
#include "backends/sdl/FontFiles.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include <fontconfig/fontconfig.h>

namespace platform::sdl {
namespace {

struct ConfigDeleter {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Config = std::unique_ptr<FcConfig, ConfigDeleter>;
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

const char* Text(const FcChar8* text) {
    return reinterpret_cast<const char*>(text);
}

}  // namespace

std::string FindFontFile(const char* pattern) {
    // A configuration of our own: nothing of fontconfig's global state outlives the call.
    const Config config(FcInitLoadConfigAndFonts());
    const Pattern wanted(FcNameParse(reinterpret_cast<const FcChar8*>(pattern)));
    if (!config || !wanted) {
        return {};
    }
    // FcFontMatch expects a pattern that has been through both substitutions, the configuration's
    // rules first and then defaults for what is still unset.
    FcConfigSubstitute(config.get(), wanted.get(), FcMatchPattern);
    FcDefaultSubstitute(wanted.get());
    FcResult result = FcResultNoMatch;
    const Pattern match(FcFontMatch(config.get(), wanted.get(), &result));
    if (!match || result != FcResultMatch) {
        return {};
    }
    // Both strings will belong to `match`: they must not be freed, and the path has to be copied
    // out before `match` goes.
    FcChar8* file = nullptr;
    FcChar8* format = nullptr;
    // The UI's rasteriser reads TrueType outlines only.
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch ||
        FcPatternGetString(match.get(), FC_FONTFORMAT, 0, &format) != FcResultMatch ||
        std::strcmp(Text(format), "TrueType") != 0) {
        return {};
    }
    // With an error code, a path that cannot be examined counts as no file instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(Text(file), ec) ? std::string(Text(file))
                                                            : std::string();
}

}  // namespace platform::sdl
