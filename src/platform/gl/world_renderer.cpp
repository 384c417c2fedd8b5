// Unit primitives in vertex buffers, one small shader, one draw call per mesh part.
#define GL_GLEXT_PROTOTYPES 1
#include "platform/gl/world_renderer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>

#include "platform/gl/renderer.h"
#include "platform/gl/texture_cache.h"
#include "platform/ui/rect.h"

namespace Expo::Platform::Gl {

namespace {

constexpr float kPi = 3.14159265f;

// The attribute locations 0, 1 and 2 must match those that Upload enables. Normals have a matrix
// of their own because uneven scaling would tilt them if they went through the position's matrix.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uMvp;
uniform mat3 uNormal;
out vec3 vNormal;
out vec2 vUv;
void main() {
    gl_Position = uMvp * vec4(aPosition, 1.0);
    vNormal = uNormal * aNormal;
    vUv = aUv;
}
)";

// Textured parts are unlit: the texture is tinted by the colour, and where its alpha is 0 the
// plain colour shows instead of a hole. Other parts get a brightness between 0.62, facing away
// from the light, and 1.0, facing it. The output alpha is 1 in both branches.
const char* kFragmentShader = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform int uTextured;
uniform vec3 uLight;
out vec4 fragment;
void main() {
    if (uTextured == 1) {
        vec4 t = texture(uTexture, vUv);
        fragment = vec4(mix(uColor.rgb, t.rgb * uColor.rgb, t.a), 1.0);
        return;
    }
    float lit = max(dot(normalize(vNormal), uLight), 0.0);
    fragment = vec4(uColor.rgb * (0.62 + 0.38 * lit), 1.0);
}
)";

// Upload describes this layout to GL by member offsets and component counts, so a change to the
// members has to be repeated there and in the shader's inputs.
struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

// Faces wound either way: culling stays off, so the winding does not matter.
void AddQuad(std::vector<Vertex>& v, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
    // Corners are expected as bottom left, bottom right, top right, top left of the picture, with
    // v = 0 at its top. The two triangles share the diagonal from a to c.
    const Vertex va{a, n, {0, 1}}, vb{b, n, {1, 1}}, vc{c, n, {1, 0}}, vd{d, n, {0, 0}};
    v.insert(v.end(), {va, vb, vc, va, vc, vd});
}

// Like the other shapes, it fits a box of side 1 around the origin, so that DrawPart can scale it
// directly by the part's size. Corners are repeated per face, 36 vertices in total, because each
// face needs its own normal for flat shading.
std::vector<Vertex> Cube() {
    std::vector<Vertex> v;
    const float h = 0.5f;
    AddQuad(v, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
    AddQuad(v, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
    AddQuad(v, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0});
    AddQuad(v, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});
    AddQuad(v, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0});
    AddQuad(v, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
    return v;
}

// Seen from the front (+Z, looking towards -Z) the camera's right is -X: the picture's
// left edge lies at +X.
std::vector<Vertex> Quad() {
    std::vector<Vertex> v;
    const float h = 0.5f;
    AddQuad(v, {h, -h, 0}, {-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {0, 0, 1});
    return v;
}

std::vector<Vertex> Sphere() {
    std::vector<Vertex> v;
    constexpr int kRings = 10;
    constexpr int kSegments = 16;
    // Rings run from the top pole (theta 0) to the bottom one (theta pi). The direction from the
    // centre is also the normal, which gives smooth shading. Ring 5, segment 0 is the normal (1,
    // 0, 0) and, at radius 0.5, the position (0.5, 0, 0).
    auto at = [](int ring, int segment) {
        const float theta = kPi * static_cast<float>(ring) / kRings;
        const float phi = 2 * kPi * static_cast<float>(segment) / kSegments;
        const glm::vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
        return Vertex{n * 0.5f, n, {0, 0}};
    };
    for (int r = 0; r < kRings; ++r) {
        for (int s = 0; s < kSegments; ++s) {
            // At the poles two of the four corners coincide, so one triangle of the pair has no
            // area and draws nothing. The grid comes to 10 x 16 x 6 = 960 vertices.
            const Vertex a = at(r, s), b = at(r, s + 1), c = at(r + 1, s + 1), d = at(r + 1, s);
            v.insert(v.end(), {a, b, c, a, c, d});
        }
    }
    return v;
}

std::vector<Vertex> Cylinder() {
    std::vector<Vertex> v;
    constexpr int kSegments = 20;
    for (int s = 0; s < kSegments; ++s) {
        const float p0 = 2 * kPi * static_cast<float>(s) / kSegments;
        const float p1 = 2 * kPi * static_cast<float>(s + 1) / kSegments;
        const glm::vec3 n0{std::cos(p0), 0, std::sin(p0)}, n1{std::cos(p1), 0, std::sin(p1)};
        const glm::vec3 b0 = n0 * 0.5f + glm::vec3(0, -0.5f, 0), b1 = n1 * 0.5f + glm::vec3(0, -0.5f, 0);
        const glm::vec3 t0 = b0 + glm::vec3(0, 1, 0), t1 = b1 + glm::vec3(0, 1, 0);
        // The side uses outward normals that differ at the slice's two edges, so it looks round.
        // The caps below repeat the rim points with straight up or down normals, which keeps the
        // edge sharp. A slice has 6 + 3 + 3 vertices, 240 for the 20 slices.
        v.insert(v.end(),
                 {{b0, n0, {}}, {b1, n1, {}}, {t1, n1, {}}, {b0, n0, {}}, {t1, n1, {}}, {t0, n0, {}}});
        v.insert(v.end(), {{{0, 0.5f, 0}, {0, 1, 0}, {}}, {t0, {0, 1, 0}, {}}, {t1, {0, 1, 0}, {}}});
        v.insert(v.end(), {{{0, -0.5f, 0}, {0, -1, 0}, {}}, {b1, {0, -1, 0}, {}}, {b0, {0, -1, 0}, {}}});
    }
    return v;
}

struct Primitive {
    GLuint array = 0;
    GLuint buffer = 0;
    GLsizei count = 0;
};

// Returns 0 on failure, with the driver's message in log, cut to fit 511 characters; the failed
// shader is already deleted. On success log is untouched and the caller owns the shader.
GLuint Compile(GLenum kind, const char* source, std::string& log) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        char text[512] = {};
        glGetShaderInfoLog(shader, sizeof text, nullptr, text);
        log = text;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

glm::mat4 ViewProjection(const Camera& camera, float aspect) {
    const Transform& t = camera.transform();
    const glm::vec3 eye = t.position();
    const glm::vec3 right = t.right();
    const glm::vec3 up = t.up();
    const glm::vec3 forward = t.forward();
    // Rows: right, up, and back (GL looks down -Z), so the camera's right is the picture's right.
    glm::mat4 view(1.f);
    // glm indexes the column first, so view[i][0] fills the first row. The axes come straight from
    // the transform: glm::lookAt would derive the right axis itself and, for a camera looking
    // along -Z whose right is -X, mirror the picture.
    for (int i = 0; i < 3; ++i) {
        view[i][0] = right[i];
        view[i][1] = up[i];
        view[i][2] = -forward[i];
    }
    // Moves the eye to the origin, measured along the new axes. The last sign is positive because
    // that row is already the negated forward. With the eye at (0, 0, -10) looking along +Z, the
    // world origin lands at z = -10, ten units ahead in GL's terms.
    view[3][0] = -glm::dot(right, eye);
    view[3][1] = -glm::dot(up, eye);
    view[3][2] = glm::dot(forward, eye);
    // The limits keep the projection finite: near stays above zero, far stays beyond near, and the
    // angle keeps clear of 0 and 180 degrees. Near and far both given as 0 become 0.01 and 0.02.
    const float nearPlane = std::max(camera.nearClipPlane, 0.01f);
    const float farPlane = std::max(camera.farClipPlane, nearPlane + 0.01f);
    const glm::mat4 projection = glm::perspective(glm::radians(std::clamp(camera.fieldOfView, 1.f, 179.f)),
                                                  std::max(aspect, 1e-3f), nearPlane, farPlane);
    return projection * view;
}

bool ProjectToPixels(const Camera& camera, glm::vec3 world, int width, int height, glm::vec2& pixel) {
    const glm::vec4 clip =
        ViewProjection(camera, static_cast<float>(width) / static_cast<float>(std::max(height, 1))) *
        glm::vec4(world, 1.f);
    // w is the distance ahead of the camera. At or behind the eye the division would blow up or
    // mirror the point, so the result is false and pixel is left as it was. A point ahead but
    // outside the picture still returns true, with coordinates beyond its edges.
    if (clip.w <= 1e-4f) {
        return false;
    }
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    // Normalised coordinates run from -1 to 1 with y up, pixels from the top left with y down. In
    // an 800 x 600 picture, (0.5, 0.5) becomes (600, 150).
    pixel = {(ndc.x * 0.5f + 0.5f) * static_cast<float>(width),
             (0.5f - ndc.y * 0.5f) * static_cast<float>(height)};
    return true;
}

struct WorldRenderer::State {
    GLuint program = 0;
    // GL ignores writes to location -1, so a uniform that the linker dropped does no harm.
    GLint mvp = -1, normal = -1, color = -1, textured = -1, light = -1, sampler = -1;
    std::map<PrimitiveType, Primitive> primitives;
    TextureCache textures;
    GLuint framebuffer = 0, colour = 0, depth = 0;
    // Size of the storage behind colour and depth; zero means that there is none to reuse.
    int targetWidth = 0, targetHeight = 0;

    // These are GL calls, so the owning context must be current when the renderer is destroyed.
    ~State() {
        if (framebuffer != 0) {
            glDeleteFramebuffers(1, &framebuffer);
            glDeleteRenderbuffers(1, &colour);
            glDeleteRenderbuffers(1, &depth);
        }
        for (auto& [kind, p] : primitives) {
            glDeleteBuffers(1, &p.buffer);
            glDeleteVertexArrays(1, &p.array);
        }
        if (program != 0) {
            glDeleteProgram(program);
        }
    }

    void Upload(PrimitiveType kind, const std::vector<Vertex>& vertices) {
        Primitive p;
        glGenVertexArrays(1, &p.array);
        // The vertex array records the buffer and attribute setup that follows, so DrawPart has to
        // bind nothing but the array.
        glBindVertexArray(p.array);
        glGenBuffers(1, &p.buffer);
        glBindBuffer(GL_ARRAY_BUFFER, p.buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                     vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, uv)));
        // Unbound so that later attribute calls cannot change this shape's recorded setup.
        glBindVertexArray(0);
        p.count = static_cast<GLsizei>(vertices.size());
        primitives[kind] = p;
    }

    GLuint TextureFor(const std::shared_ptr<Texture2D>& texture) { return textures.Get(texture); }

    // Draw calls this after its last part, once the textures of the picture have been requested
    // through TextureFor.
    void DropUnusedTextures() { textures.EndFrame(); }

    void DrawPart(const glm::mat4& viewProjection, const glm::mat4& world, const MeshPart& part,
                  const Renderer& renderer) {
        const auto& slots = renderer.sharedMaterials();
        const Material* material =
            part.materialSlot < slots.size() ? slots[part.materialSlot].get() : nullptr;
        const Color c = material != nullptr ? material->GetColor(part.colorProperty) : Color::White();
        GLuint texture = 0;
        if (part.textured && material != nullptr) {
            texture = TextureFor(std::dynamic_pointer_cast<Texture2D>(material->mainTexture()));
        }
        // Applied to a vertex from right to left: scale, then move to the part's centre, then the
        // object's own transform, so the size does not stretch the centre's offset. With size (2,
        // 1, 1) and centre (3, 0, 0), the cube's x = 0.5 becomes 4 in object space.
        const glm::mat4 model = glm::scale(glm::translate(world, part.center), part.size);
        glUniformMatrix4fv(mvp, 1, GL_FALSE, glm::value_ptr(viewProjection * model));
        // The inverse transpose keeps normals perpendicular to surfaces that were scaled unevenly.
        // It changes their length, which the fragment shader evens out by normalising.
        const glm::mat3 normals = glm::transpose(glm::inverse(glm::mat3(model)));
        glUniformMatrix3fv(normal, 1, GL_FALSE, glm::value_ptr(normals));
        glUniform4f(color, c.r, c.g, c.b, c.a);
        // With 0 the shader skips the sampler, so a texture still bound from an earlier part has
        // no effect.
        glUniform1i(textured, texture != 0 ? 1 : 0);
        if (texture != 0) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, texture);
        }
        // Create uploads the four shapes beforehand. Looking up another one would add an entry
        // with a count of zero and draw nothing.
        const Primitive& p = primitives[part.shape];
        glBindVertexArray(p.array);
        glDrawArrays(GL_TRIANGLES, 0, p.count);
    }
};

// Needs a current GL context. The program belongs to the state as soon as it exists, so a failed
// link releases it with the state.
Result<std::unique_ptr<WorldRenderer>> WorldRenderer::Create() {
    auto state = std::make_unique<State>();
    std::string log;
    const GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, log);
    // Skipped when the vertex shader failed, so log still holds the first error.
    const GLuint fs = vs != 0 ? Compile(GL_FRAGMENT_SHADER, kFragmentShader, log) : 0;
    if (vs == 0 || fs == 0) {
        // GL ignores 0 here, so this covers both the case with no vertex shader and the one where
        // just the fragment shader failed.
        glDeleteShader(vs);
        return Failure{"the 3D view's shaders do not compile: " + log};
    }
    state->program = glCreateProgram();
    glAttachShader(state->program, vs);
    glAttachShader(state->program, fs);
    glLinkProgram(state->program);
    // The linked program no longer needs them; GL frees the shaders once the program they are
    // attached to is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(state->program, GL_LINK_STATUS, &linked);
    if (linked == 0) {
        return Failure{"the 3D view's shaders do not link"};
    }
    State& s = *state;
    // Locations are assigned by linking, so they can be asked for from here on.
    s.mvp = glGetUniformLocation(s.program, "uMvp");
    s.normal = glGetUniformLocation(s.program, "uNormal");
    s.color = glGetUniformLocation(s.program, "uColor");
    s.textured = glGetUniformLocation(s.program, "uTextured");
    s.light = glGetUniformLocation(s.program, "uLight");
    s.sampler = glGetUniformLocation(s.program, "uTexture");
    s.Upload(PrimitiveType::Cube, Cube());
    s.Upload(PrimitiveType::Quad, Quad());
    s.Upload(PrimitiveType::Sphere, Sphere());
    s.Upload(PrimitiveType::Cylinder, Cylinder());
    return std::unique_ptr<WorldRenderer>(new WorldRenderer(std::move(state)));
}

WorldRenderer::WorldRenderer(std::unique_ptr<State> state) : m_state(std::move(state)) {}

WorldRenderer::~WorldRenderer() = default;

// Draws into whichever framebuffer is bound, which lets DrawMain and Picture share it. The caller
// must have made the context current.
void WorldRenderer::Draw(const Camera& camera, int width, int height) {
    State& s = *m_state;
    // The camera's background is the fallback; a skybox material with a colour property takes
    // precedence, as a flat colour.
    Color sky = camera.backgroundColor;
    if (const std::shared_ptr<Material>& skybox = RenderSettings::skybox();
        skybox && skybox->HasProperty(Material::kColor)) {
        sky = skybox->color();
    }
    // State left by earlier drawing is replaced before the clear: an active scissor would limit
    // the clear to its rectangle, and a closed depth mask would leave old depths in place.
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glClearColor(sky.r, sky.g, sky.b, 1.f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(s.program);
    // Points from the surface towards the light, in world space like the transformed normals. Unit
    // length keeps the shader's dot product at 1 or below.
    const glm::vec3 light = glm::normalize(glm::vec3(0.35f, 0.85f, -0.4f));
    glUniform3f(s.light, light.x, light.y, light.z);
    // Texture unit 0 is the one DrawPart binds to.
    glUniform1i(s.sampler, 0);
    const glm::mat4 viewProjection =
        ViewProjection(camera, static_cast<float>(width) / static_cast<float>(std::max(height, 1)));
    // Meshes come in no particular order: blending is off, so the depth test alone decides what is
    // in front.
    for (MeshFilter* mesh : FindObjectsOfType<MeshFilter>()) {
        const Renderer* renderer = mesh->gameObject().GetComponent<Renderer>();
        if (renderer == nullptr || !renderer->enabled() || !mesh->enabled()) {
            continue;
        }
        const glm::mat4 world = mesh->transform().localToWorldMatrix();
        for (const MeshPart& part : mesh->parts) {
            s.DrawPart(viewProjection, world, part, *renderer);
        }
    }
    glBindVertexArray(0);
    glUseProgram(0);
    // Depth testing is switched off again, but blending, culling and scissoring also stay off, so
    // code that draws next has to enable what it needs.
    glDisable(GL_DEPTH_TEST);
    s.DropUnusedTextures();
}

// A main camera with a target texture does not draw to the window. On false nothing was drawn or
// cleared, so the background is left to the caller.
bool WorldRenderer::DrawMain(int width, int height) {
    const Camera* camera = Camera::main();
    if (camera == nullptr || camera->targetTexture) {
        return false;
    }
    Draw(*camera, width, height);
    return true;
}

Result<Image> WorldRenderer::Picture(const Camera& camera, int width, int height) {
    // Widened before multiplying, since the product can exceed an int: 70000 x 70000 is 4.9
    // billion. Zero and negative sizes are refused as well.
    if (width < 1 || height < 1 || static_cast<long long>(width) * height > kMaxImagePixels) {
        return Failure{"a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels cannot be made"};
    }
    State& s = *m_state;
    // Remembered and bound again on both ways out, because a picture may be asked for while
    // another framebuffer is in use.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    // Created with the first picture and kept for later ones, so a renderer that takes no pictures
    // does not pay for them.
    if (s.framebuffer == 0) {
        glGenFramebuffers(1, &s.framebuffer);
        glGenRenderbuffers(1, &s.colour);
        glGenRenderbuffers(1, &s.depth);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    // Storage is replaced when the size changes; repeated pictures of one size, say 256 x 256,
    // reuse it.
    if (width != s.targetWidth || height != s.targetHeight) {
        glBindRenderbuffer(GL_RENDERBUFFER, s.colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, s.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.colour);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.depth);
        s.targetWidth = width;
        s.targetHeight = height;
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // Forgetting the size makes the next call allocate again, even for the same dimensions,
        // instead of reusing storage that did not work.
        s.targetWidth = s.targetHeight = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        return Failure{"the render target's framebuffer of " + std::to_string(width) + " x " +
                       std::to_string(height) + " pixels is not usable"};
    }
    Draw(camera, width, height);
    // Read before the previous framebuffer is bound again, otherwise the pixels would come from
    // that one.
    Image picture = ReadFramebuffer(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return picture;
}

}  // namespace Expo::Platform::Gl
