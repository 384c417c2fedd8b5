// The UI model drawn through Dear ImGui's draw lists and its OpenGL 3 backend: ImGui
// supplies the font atlas and the batching, the model decides every shape.
#include <GL/gl.h>
#include <imgui.h>

#include <backends/imgui_impl_opengl3.h>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/gl/renderer.h"
#include "platform/gl/rich_text.h"
#include "platform/gl/texture_cache.h"
#include "platform/gl/world_renderer.h"
#include "platform/ui.h"

namespace Expo::Platform::Gl {

namespace {

using UI::ScreenRect;

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";
constexpr float kAtlasFontPixels = 48.f;                // Glyphs are rasterised once at this size and scaled.
constexpr Color kBackground{0.91f, 0.93f, 0.95f, 1.f};  // Behind every canvas, where no 3D view is.

// Clamps and rounds each channel to a byte. The opacity multiplies the colour's own alpha before
// the clamp: 0.8 at an opacity of 0.5 becomes 0.4, stored as 102.
ImU32 ToImColor(Color c, float alpha) {
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha));
}

}  // namespace

// What a renderer keeps between frames, with the drawing code that uses it. The list, scales and
// height are set by Draw, so the drawing methods work only between its NewFrame and Render calls.
// The cached textures are deleted along with this struct, so the GL context must be current then.
struct UiRenderer::State {
    std::unique_ptr<WorldRenderer> world;
    ImGuiContext* context = nullptr;
    ImFont* fonts[4] = {};  // Regular, bold, italic, bold italic.
    TextureCache textures;

    // Set for each frame.
    ImDrawList* list = nullptr;
    float scaleX = 1, scaleY = 1;
    int height = 0;

    ~State() {
        if (context != nullptr) {
            ImGui::SetCurrentContext(context);
            ImGui_ImplOpenGL3_Shutdown();
            ImGui::DestroyContext(context);
        }
    }

    // UI points have y growing upwards from the bottom edge, pixels have it growing downwards from
    // the top. With a height of 540 and a scale of 0.5, y = 1080 lands on 0 and y = 0 on 540.
    ImVec2 ToPixels(UI::Vector2 p) const { return {p.x * scaleX, static_cast<float>(height) - p.y * scaleY}; }

    // Top-left and bottom-right corners in pixels.
    void Corners(const ScreenRect& r, ImVec2& topLeft, ImVec2& bottomRight) const {
        topLeft = ToPixels({r.min.x, r.max.y});
        bottomRight = ToPixels({r.max.x, r.min.y});
    }

    GLuint TextureFor(const std::shared_ptr<Texture2D>& texture) { return textures.Get(texture); }

    void DropUnusedTextures() { textures.EndFrame(); }

    // A graphic on an element that does not take input is drawn faded, as disabled controls are.
    static float DisabledFade(const GameObject& object) {
        const UI::Selectable* s = object.GetComponent<UI::Selectable>();
        return s != nullptr && !s->IsInteractable() ? 0.5f : 1.f;
    }

    void DrawRect(const ScreenRect& r, Color color, float alpha) {
        ImVec2 a, b;
        Corners(r, a, b);
        list->AddRectFilled(a, b, ToImColor(color, alpha));
    }

    void DrawTexture(const ScreenRect& r, GLuint id, Color tint, float alpha, float uMax = 1.f) {
        ImVec2 a, b;
        Corners(r, a, b);
        // The backend reads ImTextureID as the GL texture name. V runs from 0 at the top, so the
        // first uploaded row is shown uppermost, and a uMax below 1 leaves out the right part of
        // the picture.
        list->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(id)), a, b, {0, 0},
                       {uMax, 1}, ToImColor(tint, alpha));
    }

    void DrawImage(const UI::Image& image, ScreenRect r, float alpha) {
        float fill = 1.f;
        if (image.type == UI::ImageType::Filled) {
            fill = image.fillAmount();
            // The same share later limits the texture range, so a plain 200 wide image at 0.25
            // covers 50 and shows its left quarter.
            r.max.x = r.min.x + (r.max.x - r.min.x) * fill;  // Fills from the left.
        }
        const GLuint id = image.sprite ? TextureFor(image.sprite->texture) : 0;
        if (id != 0) {
            if (image.preserveAspect && image.sprite->width() > 0) {
                r = FitAspect(r, image.sprite->width() /
                                     std::max(1.f, static_cast<float>(image.sprite->texture->height())));
            }
            DrawTexture(r, id, image.color, alpha, fill);
        } else {
            DrawRect(r, image.color, alpha);
        }
    }

    // Gives the largest rectangle of that width-to-height ratio that fits in r, around the same
    // centre: 200 x 100 at a ratio of 1 becomes 100 x 100. The ratio must be above zero, as one
    // branch divides by it; the small floor does the same job for a rectangle of no height.
    static ScreenRect FitAspect(ScreenRect r, float aspect) {
        const UI::Vector2 size = r.size();
        const UI::Vector2 centre = (r.min + r.max) * 0.5f;
        UI::Vector2 fitted = size;
        if (size.x / std::max(size.y, 1e-3f) > aspect) {
            fitted.x = size.y * aspect;
        } else {
            fitted.y = size.x / aspect;
        }
        return {centre - fitted * 0.5f, centre + fitted * 0.5f};
    }

    void DrawRawImage(const UI::RawImage& image, const ScreenRect& r, float alpha) {
        // A texture of another kind casts to null, for which the cache returns 0, so it is drawn
        // as a plain coloured rectangle.
        auto picture = std::dynamic_pointer_cast<Texture2D>(image.texture);
        if (const GLuint id = TextureFor(picture); id != 0) {
            DrawTexture(r, id, image.color, alpha);
        } else {
            DrawRect(r, image.color, alpha);
        }
    }

    // The box is a square at the left edge, centred vertically, as high as the row but at most
    // kToggleBoxUnits. DrawText leaves the same width free before the label, so the two
    // calculations must change together.
    void DrawToggleBox(const UI::Toggle& toggle, const ScreenRect& r, float alpha) {
        const float side = std::min(r.size().y, kToggleBoxUnits);
        const float y = (r.min.y + r.max.y) * 0.5f;
        const ScreenRect box{{r.min.x, y - side * 0.5f}, {r.min.x + side, y + side * 0.5f}};
        ImVec2 a, b;
        Corners(box, a, b);
        list->AddRectFilled(a, b, ToImColor(Color::White(), alpha), 4.f);
        list->AddRect(a, b, ToImColor(Color{0.35f, 0.35f, 0.4f, 1}, alpha), 4.f, 0, 2.f);
        if (toggle.isOn()) {
            const float inset = side * 0.22f * scaleY;
            list->AddRectFilled({a.x + inset, a.y + inset}, {b.x - inset, b.y - inset},
                                ToImColor(kAccent, alpha), 2.f);
        }
    }

    // Lays the text out in UI units, then places each piece in pixels. The parent object decides
    // special cases: an input's text or placeholder is padded and left-aligned, a toggle's label
    // starts after its box. That alignment is only the starting one, which a tag in the text can
    // still override.
    void DrawText(const UI::Text& text, ScreenRect r, float alpha, const GameObject& object) {
        TextAlign align = TextAlign::Center;
        const UI::InputField* input = nullptr;
        if (GameObject* parent = object.parent()) {
            if (const auto* field = parent->GetComponent<UI::InputField>();
                field != nullptr &&
                (field->textComponent.get() == &text || field->placeholder.get() == &text)) {
                input = field;
                align = TextAlign::Left;
                r.min.x += kInputPaddingUnits;
                r.max.x -= kInputPaddingUnits;
            }
            if (const auto* toggle = parent->GetComponent<UI::Toggle>();
                toggle != nullptr && toggle->label() == &text) {
                align = TextAlign::Left;
                r.min.x += std::min(r.size().y, kToggleBoxUnits) + kToggleGapUnits;
            }
        }
        const float pixelsPerUnit = scaleY;
        // Pieces are measured at their unscaled size, so lines break at the same words whatever
        // the framebuffer's size. A rectangle no wider than its padding gives a width of zero or
        // less, which turns wrapping off.
        TextLayout layout = LayoutRichText(text.text(), text.fontSize, text.color, align, r.size().x,
                                           [&](const TextStyle& style, std::string_view piece) {
                                               return Font(style)
                                                   ->CalcTextSizeA(style.size, FLT_MAX, 0.f, piece.data(),
                                                                   piece.data() + piece.size())
                                                   .x;
                                           });
        ImVec2 topLeft, bottomRight;
        Corners(r, topLeft, bottomRight);
        const float blockHeight = layout.height * pixelsPerUnit;
        float y = topLeft.y + ((bottomRight.y - topLeft.y) - blockHeight) * 0.5f;
        float caretX = topLeft.x;
        float caretTop = y;
        float caretHeight = text.fontSize * pixelsPerUnit;
        for (const TextLine& line : layout.lines) {
            const float lineWidth = line.width * scaleX;
            float x = topLeft.x;
            if (line.align == TextAlign::Center) {
                x += ((bottomRight.x - topLeft.x) - lineWidth) * 0.5f;
            } else if (line.align == TextAlign::Right) {
                x = bottomRight.x - lineWidth;
            }
            // Despite its name this is the top of the line's largest font box, with half of the
            // line's extra spacing above it.
            const float baselineTop = y + (line.height - line.maxSize) * pixelsPerUnit * 0.5f;
            for (const TextPiece& piece : line.pieces) {
                const float px = piece.style.size * pixelsPerUnit;
                // Smaller pieces move down by the size difference so that all boxes end at the
                // same height: next to size 36, a piece of size 18 starts 18 units lower.
                list->AddText(
                    Font(piece.style), px,
                    {x + piece.x * scaleX, baselineTop + (line.maxSize - piece.style.size) * pixelsPerUnit},
                    ToImColor(piece.style.color, alpha), piece.text.data(),
                    piece.text.data() + piece.text.size());
            }
            caretX = x + lineWidth;
            caretTop = baselineTop;
            caretHeight = line.maxSize * pixelsPerUnit;
            y += line.height * pixelsPerUnit;
        }
        // The caret follows the end of the last line, for the selected field's own text and not
        // its placeholder. It shows in the first half of each second: at 12.3 it is there, at 12.7
        // it is not.
        if (input != nullptr && input->textComponent.get() == &text &&
            UI::EventSystem::currentSelectedGameObject() == &input->gameObject() &&
            std::fmod(Time::unscaledTime(), 1.0) < 0.5) {
            if (layout.lines.empty()) {
                // With no lines y is the middle of the rectangle, so the caret is raised by half
                // its height.
                caretTop = topLeft.y + ((bottomRight.y - topLeft.y) - caretHeight) * 0.5f;
            }
            list->AddRectFilled({caretX + 1, caretTop},
                                {caretX + 1 + std::max(2.f, 3.f * scaleX), caretTop + caretHeight},
                                ToImColor(text.color, alpha));
        }
    }

    ImFont* Font(const TextStyle& style) const {
        // Bold counts 1 and italic 2, which gives 3 for both; the font files in Create are listed
        // in this order.
        return fonts[(style.bold ? 1 : 0) + (style.italic ? 2 : 0)];
    }

    // Draws the enabled components in the order the object lists them, all into the same
    // rectangle. Each is drawn as the first type in the chain that it matches, and other kinds are
    // passed over.
    void DrawObject(GameObject& object, const ScreenRect& r) {
        const float alpha = UI::DrawnOpacity(object) * DisabledFade(object);
        if (alpha <= 0.f) {
            return;
        }
        for (Component* c : object.GetAllComponents()) {
            if (!c->enabled()) {
                continue;
            }
            if (const auto* image = dynamic_cast<const UI::Image*>(c)) {
                DrawImage(*image, r, alpha);
            } else if (const auto* raw = dynamic_cast<const UI::RawImage*>(c)) {
                DrawRawImage(*raw, r, alpha);
            } else if (const auto* text = dynamic_cast<const UI::Text*>(c)) {
                DrawText(*text, r, alpha, object);
            } else if (const auto* toggle = dynamic_cast<const UI::Toggle*>(c)) {
                DrawToggleBox(*toggle, r, alpha);
            }
        }
    }

    // Scroll areas clip what is below them to their viewport.
    void Enter(GameObject& object, const ScreenRect& r) {
        // Drawn before the clip is pushed, so a scroll area's own background is not cut to its
        // viewport. The clip is pushed even if the object itself is fully faded, as Leave will pop
        // it.
        DrawObject(object, r);
        if (const auto* scroll = object.GetComponent<UI::ScrollRect>();
            scroll != nullptr && scroll->enabled()) {
            const ScreenRect view = scroll->viewport ? UI::ScreenRectOf(scroll->viewport->gameObject()) : r;
            ImVec2 a, b;
            Corners(view, a, b);
            // The last argument intersects with the clip already in force, so an inner scroll area
            // cannot draw outside an outer one.
            list->PushClipRect(a, b, true);
        }
    }

    void Leave(GameObject& object) {
        // Must test exactly what Enter tested, or pushes and pops no longer pair up.
        if (const auto* scroll = object.GetComponent<UI::ScrollRect>();
            scroll != nullptr && scroll->enabled()) {
            list->PopClipRect();
        }
    }

    // World-space canvases (the avatars' name plates) as labels over the 3D view at the
    // point they stand at, smaller with distance, hidden behind the camera or far away.
    void DrawNamePlates(int width, int pixelHeight) {
        const Camera* camera = Camera::main();
        // A main camera with a target texture draws into that texture, so there is no view here to
        // label.
        if (camera == nullptr || camera->targetTexture) {
            return;
        }
        const glm::vec3 eye = camera->transform().position();
        for (UI::Canvas* canvas : FindObjectsOfType<UI::Canvas>()) {
            if (canvas->renderMode != UI::RenderMode::WorldSpace || !canvas->enabled()) {
                continue;
            }
            const glm::vec3 at = canvas->transform().position();
            const float distance = glm::length(at - eye);
            glm::vec2 pixel;
            if (distance < 0.3f || distance > kNamePlateRange ||
                glm::dot(at - eye, camera->transform().forward()) <= 0.f ||
                !ProjectToPixels(*camera, at, width, pixelHeight, pixel)) {
                continue;
            }
            std::string label;
            for (UI::Text* text : canvas->gameObject().GetComponentsInChildren<UI::Text>()) {
                if (text->enabled() && !text->text().empty()) {
                    label += label.empty() ? text->text() : "\n" + text->text();
                }
            }
            if (label.empty()) {
                continue;
            }
            // Size falls with distance between fixed limits. At 1080 pixels high, 10 metres gives
            // 23.76, 5 metres would give 47.5 and is held at 40, 30 metres would give 7.9 and is
            // raised to 9.
            const float px = std::clamp(static_cast<float>(pixelHeight) * 0.22f / distance, 9.f, 40.f);
            ImFont* font = fonts[1];
            const ImVec2 size = font->CalcTextSizeA(px, FLT_MAX, 0.f, label.c_str());
            // The label's bottom centre stands on the projected point.
            const ImVec2 topLeft{pixel.x - size.x * 0.5f, pixel.y - size.y};
            const float pad = px * 0.3f;
            list->AddRectFilled({topLeft.x - pad, topLeft.y - pad * 0.5f},
                                {topLeft.x + size.x + pad, topLeft.y + size.y + pad * 0.5f},
                                IM_COL32(20, 24, 32, 170), px * 0.3f);
            list->AddText(font, px, topLeft, IM_COL32(255, 255, 255, 255), label.c_str());
        }
    }

    static constexpr float kNamePlateRange = 30.f;  // Metres beyond which plates are not drawn.
    static constexpr float kToggleBoxUnits = 44.f;
    static constexpr float kToggleGapUnits = 12.f;
    static constexpr float kInputPaddingUnits = 16.f;
    static constexpr Color kAccent{0.18f, 0.5f, 0.93f, 1.f};
};

Result<std::unique_ptr<UiRenderer>> UiRenderer::Create() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version == nullptr) {
        return Failure{"no OpenGL context is current"};
    }
    int major = 0;
    int minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // 4.1 becomes 41 and 3.2 becomes 32, so one comparison is enough.
    if (major * 10 + minor < 33) {
        return Failure{std::string("OpenGL 3.3 is needed, the driver offers ") + version};
    }
    auto state = std::make_unique<State>();
    IMGUI_CHECKVERSION();
    ImGuiContext* previous = ImGui::GetCurrentContext();
    state->context = ImGui::CreateContext();
    ImGui::SetCurrentContext(state->context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    const char* files[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                            "DejaVuSans-BoldOblique.ttf"};
    // Pairs of first and last code points, ended by 0: Latin letters, punctuation, currency signs
    // and arrows. Static because the atlas keeps the pointer and reads it when it is built, after
    // this loop.
    static const ImWchar ranges[] = {0x0020, 0x024F, 0x2000, 0x206F, 0x20A0, 0x20CF, 0x2190, 0x21FF, 0};
    for (int i = 0; i < 4; ++i) {
        const std::string path = std::string(kFontFolder) + files[i];
        std::error_code ec;
        // Tested first so that a missing file is reported as a Failure naming its package, before
        // ImGui tries to open it.
        if (!std::filesystem::is_regular_file(path, ec)) {
            ImGui::SetCurrentContext(previous);
            return Failure{"the font " + path + " is missing (Debian package fonts-dejavu-core)"};
        }
        ImFontConfig config;
        config.OversampleH = 2;
        config.OversampleV = 1;
        state->fonts[i] = io.Fonts->AddFontFromFileTTF(path.c_str(), kAtlasFontPixels, &config, ranges);
        if (state->fonts[i] == nullptr) {
            ImGui::SetCurrentContext(previous);
            return Failure{"the font " + path + " cannot be read"};
        }
    }
    if (!ImGui_ImplOpenGL3_Init("#version 330")) {
        ImGui::SetCurrentContext(previous);
        return Failure{"the OpenGL 3 drawing backend did not start"};
    }
    // A finished renderer makes its context current for drawing only inside Draw, which puts the
    // caller's back in the same way.
    ImGui::SetCurrentContext(previous);
    Result<std::unique_ptr<WorldRenderer>> world = WorldRenderer::Create();
    if (!world) {
        return Failure{world.Error()};
    }
    state->world = std::move(*world);
    return std::unique_ptr<UiRenderer>(new UiRenderer(std::move(state)));
}

UiRenderer::UiRenderer(std::unique_ptr<State> state) : m_state(std::move(state)) {}

UiRenderer::~UiRenderer() = default;

WorldRenderer& UiRenderer::world() {
    return *m_state->world;
}

// Draws the 3D view first and the UI over it, then drops textures that went unused. The ImGui
// context is switched for the UI part only and the caller's is put back. The scales divide by the
// screen's size, so neither side of it may be zero.
void UiRenderer::Draw(int width, int height, DrawTimes* times) {
    State& s = *m_state;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    if (!s.world->DrawMain(width, height)) {
        glViewport(0, 0, width, height);
        glClearColor(kBackground.r, kBackground.g, kBackground.b, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (times != nullptr) {
        // GL calls may return before the work is done; waiting here puts the world's cost in its
        // own figure and not the UI's.
        glFinish();
        times->world = std::chrono::duration<double>(Clock::now() - start).count();
    }
    const Clock::time_point uiStart = Clock::now();
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(s.context);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    // ImGui needs a step above zero; the caret's blinking runs on Time, not on this.
    io.DeltaTime = 1.f / 60.f;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    s.list = ImGui::GetBackgroundDrawList();
    s.height = height;
    s.scaleX = static_cast<float>(width) / static_cast<float>(Screen::width());
    s.scaleY = static_cast<float>(height) / static_cast<float>(Screen::height());
    // Plates go into the list first, so canvases cover them.
    s.DrawNamePlates(width, height);
    for (UI::Canvas* canvas : UI::CanvasesInDrawOrder()) {
        UI::VisitCanvas(
            *canvas, [&](GameObject& object, const ScreenRect& r) { s.Enter(object, r); },
            [&](GameObject& object) { s.Leave(object); });
    }
    ImGui::Render();
    glViewport(0, 0, width, height);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // The draw data holds only texture names, so nothing may be deleted until the backend has
    // drawn it.
    s.DropUnusedTextures();
    s.list = nullptr;
    ImGui::SetCurrentContext(previous);
    if (times != nullptr) {
        glFinish();
        times->ui = std::chrono::duration<double>(Clock::now() - uiStart).count();
    }
}

}  // namespace Expo::Platform::Gl
