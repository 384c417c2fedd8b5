// Off-screen pictures: an EGL context without a surface (Mesa's surfaceless platform,
// which falls back to its software renderer without a GPU) drawing into a framebuffer.
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <mutex>

#include "platform/files.h"
#include "platform/gl/renderer.h"
#include "platform/gl/world_renderer.h"
#include "platform/log.h"
#include "platform/ui/rect.h"
#include "platform/world3d.h"

namespace Expo::Platform::Gl {

namespace {

// eglGetError also resets the stored error, so call this once, directly after the failing EGL
// call. Code 0x3001, for example, gives "what (EGL error 0x3001)".
std::string EglError(const char* what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
    return std::string(what) + " (EGL error " + code + ")";
}

}  // namespace

// Owns the EGL context and the GL objects made in it. Its destructor also cleans up when Create
// gives up halfway, so each handle keeps its "none" value until it really exists.
struct OffscreenRenderer::State {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depth = 0;
    int width = 0;
    int height = 0;
    std::unique_ptr<UiRenderer> ui;

    ~State() {
        if (display == EGL_NO_DISPLAY) {
            return;
        }
        if (context != EGL_NO_CONTEXT) {
            // GL delete calls act on the current context, so it is made current before the UI
            // renderer and the framebuffer go, and the context itself is destroyed last.
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
            ui.reset();
            if (framebuffer != 0) {
                glDeleteFramebuffers(1, &framebuffer);
                glDeleteRenderbuffers(1, &colour);
                glDeleteRenderbuffers(1, &depth);
            }
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display, context);
        }
        // No eglTerminate: the display is one per process, shared by every renderer, and
        // terminating it would invalidate the contexts of renderers still alive.
    }

    // Binds the context to the calling thread without any surface; drawing therefore needs a
    // framebuffer object, which Resize binds for Render.
    bool MakeCurrent() {
        return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE;
    }

    // Leaves the thread without a current EGL context after a picture, so that a window's
    // GLX context can be made current on it later.
    struct Release {
        EGLDisplay display;
        ~Release() { eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT); }
    };

    // Needs the context current. On success the framebuffer of the requested size is bound for
    // both drawing and reading, which Draw and ReadFramebuffer in Render rely on.
    Result<void> Resize(int w, int h) {
        // A repeated size keeps the existing storage but still binds, since other drawing may have
        // bound something else in between.
        if (framebuffer != 0 && w == width && h == height) {
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            return {};
        }
        // The names are generated once; a later size change only gives the same renderbuffers new
        // storage.
        if (framebuffer == 0) {
            glGenFramebuffers(1, &framebuffer);
            glGenRenderbuffers(1, &colour);
            glGenRenderbuffers(1, &depth);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            return Failure{"the off-screen framebuffer of " + std::to_string(w) + " x " + std::to_string(h) +
                           " pixels is not usable"};
        }
        width = w;
        height = h;
        return {};
    }
};

// Each step needs the one before it: display, API, configuration, context, then the UI renderer,
// which is created while the context is current. An early return destroys the state, which
// releases whatever was made so far.
Result<std::unique_ptr<OffscreenRenderer>> OffscreenRenderer::Create() {
    auto state = std::make_unique<State>();
    // Asking without a display returns the client extensions, or null where EGL cannot list them.
    // The list has to be checked as well as the function pointer, because eglGetProcAddress may
    // return a pointer for a function that is not supported.
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (extensions == nullptr || std::strstr(extensions, "EGL_MESA_platform_surfaceless") == nullptr ||
        getPlatformDisplay == nullptr) {
        return Failure{
            "off-screen pictures need EGL with Mesa's surfaceless platform (Debian packages libegl1 and "
            "libegl-mesa0, with libgl1-mesa-dri for the software renderer)"};
    }
    state->display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (state->display == EGL_NO_DISPLAY || eglInitialize(state->display, &major, &minor) != EGL_TRUE) {
        // Makes the destructor return at once, as there is no initialised display to work with.
        state->display = EGL_NO_DISPLAY;
        return Failure{
            EglError("EGL found no off-screen display; is Mesa's driver installed (libgl1-mesa-dri)?")};
    }
    // EGL starts out bound to OpenGL ES, so without this call eglCreateContext would not make a
    // desktop context.
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        return Failure{EglError("EGL offers no desktop OpenGL")};
    }
    // The default surface type asks for windows, which a surfaceless display has none of.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_DONT_CARE, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches, hence the separate test of the count.
    if (eglChooseConfig(state->display, configAttributes, &config, 1, &count) != EGL_TRUE || count < 1) {
        return Failure{EglError("EGL has no OpenGL configuration")};
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        3,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    state->context = eglCreateContext(state->display, config, EGL_NO_CONTEXT, contextAttributes);
    if (state->context == EGL_NO_CONTEXT) {
        return Failure{EglError("the driver offers no OpenGL 3.3 core context")};
    }
    if (!state->MakeCurrent()) {
        return Failure{EglError("the off-screen OpenGL context cannot be made current")};
    }
    Result<std::unique_ptr<UiRenderer>> ui = UiRenderer::Create();
    if (!ui) {
        return Failure{ui.Error()};
    }
    state->ui = std::move(*ui);
    // Leaves the thread as Render and Picture do; they make the context current again for each
    // picture.
    eglMakeCurrent(state->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    return std::unique_ptr<OffscreenRenderer>(new OffscreenRenderer(std::move(state)));
}

OffscreenRenderer::OffscreenRenderer(std::unique_ptr<State> state) : m_state(std::move(state)) {}

OffscreenRenderer::~OffscreenRenderer() = default;

Result<Image> OffscreenRenderer::Render(int width, int height, DrawTimes* times) {
    // The product is widened first: 65536 x 65536 is 4294967296, which overflows a 32-bit int and
    // could slip under the limit.
    if (width < 1 || height < 1 || static_cast<long long>(width) * height > kMaxImagePixels) {
        return Failure{"a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels cannot be made"};
    }
    State& s = *m_state;
    if (!s.MakeCurrent()) {
        return Failure{EglError("the off-screen OpenGL context cannot be made current")};
    }
    // Declared after the context became current and destroyed on every way out, after the returned
    // image has been read back.
    const State::Release release{s.display};
    if (Result<void> sized = s.Resize(width, height); !sized) {
        return Failure{sized.Error()};
    }
    s.ui->Draw(width, height, times);
    return ReadFramebuffer(width, height);
}

// Goes straight to the world renderer inside the UI renderer, without Resize or the size check in
// Render.
Result<Image> OffscreenRenderer::Picture(const Camera& camera, int width, int height) {
    if (!m_state->MakeCurrent()) {
        return Failure{EglError("the off-screen OpenGL context cannot be made current")};
    }
    const State::Release release{m_state->display};
    return m_state->ui->world().Picture(camera, width, height);
}

namespace {

// Guards the three variables below and is held while a picture is drawn. It is not recursive, so a
// window picture function must not call SetWindowPictures or CaptureScreen.
std::mutex g_mutex;
std::unique_ptr<OffscreenRenderer> g_renderer;
// Doubles as a "tried and failed" mark: once it holds text, Shared does not attempt creation
// again.
std::string g_failure;
std::function<Result<Image>(const Camera&, int, int)> g_windowPictures;

// The process-wide off-screen renderer, made on first use; null (with g_failure) when it cannot be.
OffscreenRenderer* Shared() {
    // Both callers hold g_mutex, so creation cannot run twice at once.
    if (!g_renderer && g_failure.empty()) {
        Result<std::unique_ptr<OffscreenRenderer>> made = OffscreenRenderer::Create();
        if (made) {
            g_renderer = std::move(*made);
        } else {
            g_failure = made.Error();
        }
    }
    return g_renderer.get();
}

// The render hook for cameras. Window pictures take precedence over the off-screen renderer when
// they are installed. On false the target has not been touched, since LoadImage runs only with a
// finished picture.
bool RenderTarget(Camera& camera, RenderTexture& target) {
    Result<Image> picture = Failure{"no renderer"};
    {
        std::lock_guard lock(g_mutex);
        if (g_windowPictures) {
            picture = g_windowPictures(camera, target.width(), target.height());
        } else if (OffscreenRenderer* renderer = Shared()) {
            picture = renderer->Picture(camera, target.width(), target.height());
        } else {
            // Creation is not retried, so the reason is logged once instead of for every camera
            // and frame. The mutex protects this flag too.
            static bool told = false;
            if (!told) {
                told = true;
                Log::Info("render targets keep their clear colour: " + g_failure);
            }
            return false;
        }
    }
    // Reached with the lock released, so logging and loading the image do not hold up other users
    // of the renderer.
    if (!picture) {
        Log::Warning("a camera could not draw into its target: " + picture.Error());
        return false;
    }
    target.LoadImage(*picture);
    return true;
}

}  // namespace

void InstallRenderHook() {
    Camera::SetRenderHook(RenderTarget);
}

// An empty function sends later camera pictures back to the off-screen renderer. The lock makes
// the change wait for a picture in progress.
void SetWindowPictures(std::function<Result<Image>(const Camera&, int, int)> pictures) {
    std::lock_guard lock(g_mutex);
    g_windowPictures = std::move(pictures);
}

// Uses the off-screen renderer even when window pictures are installed, at the current Screen
// size.
Result<Image> CaptureScreen() {
    std::lock_guard lock(g_mutex);
    if (Shared() == nullptr) {
        return Failure{g_failure};
    }
    return g_renderer->Render(Screen::width(), Screen::height());
}

// Reads whatever framebuffer is bound for reading, so the context must be current and the size
// must fit that framebuffer.
Image ReadFramebuffer(int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    // Rows must be packed without gaps to match the buffer: at width 3 a row has 12 bytes, but an
    // alignment of 8 would pad it to 16 and overrun the image.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // GL rows go bottom to top; pictures go top to bottom.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> swap(row);
    // Swaps rows from the outside in. With height 5, rows 0 and 4 and then 1 and 3 change places,
    // and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = image.rgba.data() + row * y;
        std::uint8_t* b = image.rgba.data() + row * (height - 1 - y);
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
        image.rgba[i] = 255;  // The screen is opaque.
    }
    return image;
}

// Takes the Result itself so that a failed capture passes its message on and no file is touched.
// Encoding finishes before ReplaceFile starts, so an encoding failure also leaves an existing file
// alone.
Result<void> SavePng(const Result<Image>& picture, const std::string& path) {
    if (!picture) {
        return Failure{picture.Error()};
    }
    Result<Bytes> png = EncodePng(*picture);
    if (!png) {
        return Failure{png.Error()};
    }
    return Files::ReplaceFile(path, *png);
}

Result<void> SaveScreenshot(const std::string& path) {
    return SavePng(CaptureScreen(), path);
}

}  // namespace Expo::Platform::Gl
