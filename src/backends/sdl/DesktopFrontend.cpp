#include "backends/sdl/DesktopFrontend.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <cstdio>
#include <cstdlib>

#include "backends/sdl/GlRenderTarget.h"
#include "backends/sdl/GlSceneRenderer.h"
#include "backends/sdl/PointerFeed.h"
#include "backends/sdl/QuietStderr.h"
#include "backends/sdl/SdlAudioOutput.h"
#include "engine/Log.h"

namespace platform::sdl {
namespace {

/// An unset variable and an empty one mean the same here.
const char* EnvValue(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

/// Starts SDL's video on the driver the settings or $SDL_VIDEODRIVER choose, else on the
/// displays the session names (Wayland, then X11), and for a hidden window then offscreen.
/// SDL on its own would go on to its offscreen driver when the displays fail, and a window
/// meant for the player would open where nobody sees it.
/// False, with `error` saying which display could not be opened, when none starts.
bool StartVideo(const FrontendSettings& settings, std::string& error) {
    struct Attempt {
        /// The driver; empty: SDL's choice from $SDL_VIDEODRIVER.
        std::string driver;
        /// What it opens, for the message.
        std::string what;
    };
    std::vector<Attempt> attempts;
    if (settings.offscreen) {
        attempts.push_back({"offscreen", "SDL's offscreen (EGL) driver"});
    } else if (const char* chosen = EnvValue("SDL_VIDEODRIVER")) {
        attempts.push_back({"", std::string("SDL_VIDEODRIVER=") + chosen});
    } else {
        if (const char* wayland = EnvValue("WAYLAND_DISPLAY")) {
            attempts.push_back({"wayland", std::string("the display WAYLAND_DISPLAY=") + wayland});
        }
        if (const char* x11 = EnvValue("DISPLAY")) {
            attempts.push_back({"x11", std::string("the display DISPLAY=") + x11});
        }
        if (settings.hidden) {
            // A window nobody sees may as well be drawn where no display is needed.
            attempts.push_back({"offscreen", "SDL's offscreen (EGL) driver"});
        }
    }
    if (attempts.empty()) {
        error = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
    std::string failures;
    for (const Attempt& attempt : attempts) {
        bool started = false;
        {
            // The display libraries print lines of their own when they cannot connect.
            QuietStderr quiet;
            if (!attempt.driver.empty()) {
                SDL_SetHint(SDL_HINT_VIDEODRIVER, attempt.driver.c_str());
            }
            started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
            // The driver is chosen now; a later window in this process chooses afresh.
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        }
        if (started) {
            return true;
        }
        failures += (failures.empty() ? "" : "; ") + attempt.what + " cannot be opened (" +
                    SDL_GetError() + ")";
        SDL_Quit();
    }
    error = failures;
    return false;
}

/// The usable area of each display (the display without its panels), the primary one first.
std::vector<WindowRect> UsableAreas() {
    std::vector<WindowRect> areas;
    const int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) {
            areas.push_back({r.x, r.y, r.w, r.h});
        }
    }
    return areas;
}

/// The key of an SDL key code; Key::None for the keys the game has no name for.
Key KeyOf(SDL_Keycode code) {
    switch (code) {
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_F1:
            return Key::F1;
        case SDLK_F11:
            return Key::F11;
        case SDLK_F12:
            return Key::F12;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        default:
            // SDL's key codes of letters and digits are their characters.
            return code > 0 && code < 128 ? CharacterKey(static_cast<char>(code)) : Key::None;
    }
}

}  // namespace

struct DesktopFrontend::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool vsync = false;
    int refreshRate = 60;
    bool targetFailed = false;
    /// A hidden window (screenshot runs) never has focus: its focus changes mean nothing.
    bool hidden = false;
    /// In full screen: the window's place and size to go back to.
    std::optional<WindowRect> windowed;
    std::unique_ptr<PointerFeed> pointer;
    // GL objects go before the context: they are declared after it and destroyed first.
    std::unique_ptr<GlRenderTarget> target;
    std::unique_ptr<GlSceneRenderer> scene;
    std::unique_ptr<UiLayer> ui;
    std::unique_ptr<SdlAudioOutput> audio;

    ~Impl() {
        audio.reset();
        ui.reset();
        scene.reset();
        target.reset();
        if (context) {
            SDL_GL_DeleteContext(context);
        }
        if (window) {
            SDL_DestroyWindow(window);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        SDL_Quit();
    }

    glm::ivec2 Drawable() const {
        int w = 0;
        int h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        return {std::max(w, 1), std::max(h, 1)};
    }
    /// The window's place (its frame's top left, as a window is placed) and size.
    WindowRect Place() const {
        WindowRect rect;
        SDL_GetWindowPosition(window, &rect.x, &rect.y);
        SDL_GetWindowSize(window, &rect.width, &rect.height);
        int top = 0;
        int left = 0;
        if (SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) == 0) {
            rect.x -= left;
            rect.y -= top;
        }
        return rect;
    }
    glm::vec2 WindowSize() const {
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return {static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1))};
    }
    void UpdateSizes() const {
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window, &w, &h);
        pointer->SetSizes(glm::vec2(static_cast<float>(w), static_cast<float>(h)),
                          glm::vec2(Drawable()));
    }
};

std::unique_ptr<DesktopFrontend> DesktopFrontend::Open(const FrontendSettings& settings,
                                                       PointerTarget& pointer, std::string& error) {
    // The mouse is the mouse and a touch a touch: no events made up from the other.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (!StartVideo(settings, error)) {
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->hidden = settings.hidden;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    const glm::ivec2 preferred(std::max(settings.width, 1), std::max(settings.height, 1));
    WindowRect place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, preferred.x, preferred.y};
    if (!settings.hidden) {
        // A window larger than the display would open with its top and bottom cut off.
        if (const auto fitted = PlaceWindow(preferred, settings.remembered, UsableAreas())) {
            place = *fitted;
        }
    }
    impl->window = SDL_CreateWindow(settings.title.c_str(), place.x, place.y, place.width,
                                    place.height, flags);
    if (!impl->window) {
        error = std::string("no window: ") + SDL_GetError();
        return nullptr;
    }
    impl->context = SDL_GL_CreateContext(impl->window);
    if (!impl->context) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    if (epoxy_gl_version() < 33) {
        error = "the OpenGL context is older than 3.3";
        return nullptr;
    }
    impl->vsync = settings.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!impl->vsync) {
        SDL_GL_SetSwapInterval(0);
    }
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(impl->window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        impl->refreshRate = mode.refresh_rate;
    }
    impl->target = std::make_unique<GlRenderTarget>();
    impl->scene = GlSceneRenderer::Create(error);
    if (!impl->scene) {
        error = "the scene shaders did not build: " + error;
        return nullptr;
    }
    impl->ui = UiLayer::Create(error);
    if (!impl->ui) {
        return nullptr;
    }
    impl->pointer = std::make_unique<PointerFeed>(pointer);
    impl->UpdateSizes();
    if (settings.audio) {
        impl->audio = SdlAudioOutput::Open();
    }
    int shownWidth = 0;
    int shownHeight = 0;
    SDL_GetWindowSize(impl->window, &shownWidth, &shownHeight);
    engine::Log::Info(std::string("Window: ") + SDL_GetCurrentVideoDriver() + ", " +
                      std::to_string(shownWidth) + "x" + std::to_string(shownHeight) + ", OpenGL " +
                      reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
                      reinterpret_cast<const char*>(glGetString(GL_RENDERER)) +
                      (impl->vsync ? ", vsync" : ", frame cap") + " at " +
                      std::to_string(impl->refreshRate) + " Hz");
    std::unique_ptr<DesktopFrontend> frontend(new DesktopFrontend(std::move(impl)));
    frontend->showStats_ = settings.showStats;
    // Typed text is asked for while the app edits a text (SetTextInput).
    SDL_StopTextInput();
    return frontend;
}

DesktopFrontend::DesktopFrontend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

DesktopFrontend::~DesktopFrontend() = default;

void DesktopFrontend::SetTextInput(bool on) {
    if (on == (SDL_IsTextInputActive() == SDL_TRUE)) {
        return;
    }
    if (on) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

DesktopFrontend::Events DesktopFrontend::PumpEvents() {
    Events events;
    SDL_Event e;
    PointerFeed& feed = *impl_->pointer;
    auto point = [](int x, int y) {
        return glm::vec2(static_cast<float>(x), static_cast<float>(y));
    };
    // While a full-screen ad is up the window's presses go to it: the close button, or nothing.
    const bool adUp = adLayout_.coversGame || ads_.fullScreen.has_value();
    const glm::vec2 toDrawable = glm::vec2(impl_->Drawable()) / impl_->WindowSize();
    auto pressAd = [&](const glm::vec2& windowPoint) {
        if (HitsCloseButton(adLayout_, windowPoint * toDrawable)) {
            events.adClosePressed = true;
        }
    };
    while (SDL_PollEvent(&e)) {
        const bool press = e.type == SDL_FINGERDOWN || e.type == SDL_FINGERMOTION ||
                           (e.type == SDL_MOUSEBUTTONDOWN) || e.type == SDL_MOUSEMOTION;
        if (adUp && press) {
            if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT &&
                e.button.which != SDL_TOUCH_MOUSEID) {
                pressAd(point(e.button.x, e.button.y));
            } else if (e.type == SDL_FINGERDOWN) {
                pressAd(glm::vec2(e.tfinger.x, e.tfinger.y) * impl_->WindowSize());
            }
            continue;
        }
        switch (e.type) {
            case SDL_QUIT:
                events.quit = true;
                break;
            case SDL_KEYDOWN:
                if (!e.key.repeat) {
                    const Key key = KeyOf(e.key.keysym.sym);
                    if (key != Key::None) {
                        events.keys.push_back(key);
                    }
                }
                break;
            case SDL_TEXTINPUT:
                events.text += e.text.text;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (pointerEnabled_ && e.button.button == SDL_BUTTON_LEFT &&
                    e.button.which != SDL_TOUCH_MOUSEID) {
                    feed.MouseButton(e.type == SDL_MOUSEBUTTONDOWN, point(e.button.x, e.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                if (pointerEnabled_ && e.motion.which != SDL_TOUCH_MOUSEID) {
                    feed.MouseMove(point(e.motion.x, e.motion.y));
                }
                break;
            case SDL_FINGERDOWN:
                if (pointerEnabled_) {
                    feed.FingerDown(e.tfinger.fingerId, {e.tfinger.x, e.tfinger.y});
                }
                break;
            case SDL_FINGERMOTION:
                if (pointerEnabled_) {
                    feed.FingerMove(e.tfinger.fingerId, {e.tfinger.x, e.tfinger.y});
                }
                break;
            case SDL_FINGERUP:
                if (pointerEnabled_) {
                    feed.FingerUp(e.tfinger.fingerId, {e.tfinger.x, e.tfinger.y});
                }
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        impl_->UpdateSizes();
                        break;
                    // Minimised or in the background behind another window, the game is paused
                    // as a phone's app is; brought back, it resumes. One report per change.
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        if (impl_->hidden) {
                            break;
                        }
                        [[fallthrough]];
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_RESTORED:
                        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                            e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                            if (!inBackground_) {
                                inBackground_ = true;
                                events.paused = true;
                            }
                        } else if (inBackground_) {
                            inBackground_ = false;
                            events.resumed = true;
                        }
                        break;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
    }
    return events;
}

void DesktopFrontend::FrameDone() {
    if (pointerEnabled_) {
        impl_->pointer->FrameDone();
    }
}

int DesktopFrontend::ViewportWidth() const {
    return impl_->Drawable().x;
}

int DesktopFrontend::ViewportHeight() const {
    return impl_->Drawable().y;
}

UiCanvas DesktopFrontend::UiLayoutCanvas() const {
    const glm::vec2 size(impl_->Drawable());
    const AdOverlayLayout ads = LayOutAds(ads_, size);
    return UiCanvas(size, ads.topBand, ads.bottomBand);
}

void DesktopFrontend::Render(const DrawFrame& frame) {
    const glm::ivec2 size = impl_->Drawable();
    adLayout_ = LayOutAds(ads_, glm::vec2(size));
    if (!impl_->target->Resize(size.x, size.y)) {
        if (!impl_->targetFailed) {
            impl_->targetFailed = true;
            engine::Log::Error("The frame buffer of " + std::to_string(size.x) + "x" +
                               std::to_string(size.y) +
                               " pixels could not be made; nothing is drawn until the window is "
                               "resized");
        }
        return;
    }
    impl_->targetFailed = false;
    impl_->target->Bind();
    impl_->scene->Draw(frame.scene, size.x, size.y);
    stats_.drawCalls = impl_->scene->drawCalls();
    stats_.objects = frame.objects;
    impl_->ui->Draw(frame.ui, glm::vec2(size), frame.deltaSeconds, *impl_->scene, adLayout_,
                    showStats_ ? &stats_ : nullptr);
    impl_->target->BlitToWindow();
}

void DesktopFrontend::SetAdScreen(AdScreen ads) {
    if (ads.fullScreen && !ads_.fullScreen) {
        impl_->pointer->Cancel();
    }
    ads_ = std::move(ads);
}

void DesktopFrontend::ToggleFullScreen() {
    SDL_Window* window = impl_->window;
    if (impl_->windowed) {
        const WindowRect back = *impl_->windowed;
        impl_->windowed.reset();
        SDL_SetWindowFullscreen(window, 0);
        SDL_SetWindowBordered(window, SDL_TRUE);
        SDL_SetWindowSize(window, back.width, back.height);
        SDL_SetWindowPosition(window, back.x, back.y);
        engine::Log::Info("Window: back to " + std::to_string(back.width) + "x" +
                          std::to_string(back.height) + " (F11 for full screen)");
    } else {
        SDL_Rect display{};
        const int index = std::max(SDL_GetWindowDisplayIndex(window), 0);
        if (SDL_GetDisplayBounds(index, &display) != 0) {
            engine::Log::Warning(std::string("Window: no full screen, the display's size is "
                                             "unknown (") +
                                 SDL_GetError() + ")");
            return;
        }
        impl_->windowed = impl_->Place();
        // NOTE: SDL asks the window manager for the full screen and then reports the display's
        // size whether or not one granted it; with no window manager the window would keep
        // its size while the game drew for the display's. Covering the display first makes
        // the report true either way.
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowPosition(window, display.x, display.y);
        SDL_SetWindowSize(window, display.w, display.h);
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        engine::Log::Info("Window: full screen at " + std::to_string(display.w) + "x" +
                          std::to_string(display.h) + " (F11 to go back)");
    }
    impl_->UpdateSizes();
}

bool DesktopFrontend::fullScreen() const {
    return impl_->windowed.has_value();
}

WindowRect DesktopFrontend::windowPlace() const {
    return impl_->windowed ? *impl_->windowed : impl_->Place();
}

void DesktopFrontend::Present() {
    SDL_GL_SwapWindow(impl_->window);
}

std::uint32_t DesktopFrontend::windowId() const {
    return SDL_GetWindowID(impl_->window);
}

void DesktopFrontend::SetWindowSize(int width, int height) {
    SDL_SetWindowSize(impl_->window, std::max(width, 1), std::max(height, 1));
    impl_->UpdateSizes();
}

std::vector<std::uint8_t> DesktopFrontend::ReadPixels() const {
    return impl_->target->ReadRgb();
}

std::vector<std::uint8_t> DesktopFrontend::ScreenshotPng() const {
    const std::vector<std::uint8_t> rgb = ReadPixels();
    const int w = impl_->target->width();
    const int h = impl_->target->height();
    if (rgb.empty()) {
        engine::Log::Error("No frame has been drawn yet, so there is no screenshot");
        return {};
    }
    std::vector<std::uint8_t> png;
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    // GL rows run bottom to top; PNG rows top to bottom.
    stbi_flip_vertically_on_write(1);
    if (stbi_write_png_to_func(append, &png, w, h, 3, rgb.data(), w * 3) == 0) {
        engine::Log::Error("The screenshot of " + std::to_string(w) + "x" + std::to_string(h) +
                           " pixels could not be encoded as a PNG");
        return {};
    }
    return png;
}

bool DesktopFrontend::SaveScreenshot(const std::filesystem::path& file) const {
    const std::vector<std::uint8_t> png = ScreenshotPng();
    if (png.empty()) {
        return false;
    }
    std::FILE* out = std::fopen(file.c_str(), "wb");
    bool ok = out && std::fwrite(png.data(), 1, png.size(), out) == png.size();
    if (out && std::fclose(out) != 0) {
        ok = false;
    }
    if (!ok) {
        engine::Log::Error("The screenshot could not be written to " + file.string() +
                           "; check that its folder exists and is writable");
    }
    return ok;
}

AudioOutput* DesktopFrontend::audio() {
    return impl_->audio.get();
}

int DesktopFrontend::refreshRate() const {
    return impl_->refreshRate;
}

bool DesktopFrontend::vsync() const {
    return impl_->vsync;
}

int DesktopFrontend::drawCalls() const {
    return impl_->scene->drawCalls();
}

std::string DesktopFrontend::videoDriver() const {
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "";
}

}  // namespace platform::sdl
