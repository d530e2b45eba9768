/*
 * Draws batches of coloured, optionally textured vertices through OpenGL 2.0 or OpenGL ES 2.0 and
 * keeps the textures they use. init() must succeed first: until then drawing does nothing and
 * textures are refused. A frame runs from beginFrame(), which clears and sets projection_, through
 * batches that upload their vertices and that projection, to endFrame(). Rendering to a texture
 * wraps such a frame: beginRenderToTexture() pushes the outer state on targets_ and
 * endRenderToTexture() pops it, so targets nest and an empty stack means the screen. The GL
 * context must be current throughout.
 */
#include "engine/render/GLRenderBackend.h"

#ifdef __EMSCRIPTEN__
// WebGL 1 is OpenGL ES 2.0 with its extensions listed in GL_EXTENSIONS.
#include <GLES2/gl2.h>

#include <cstring>
namespace {
bool epoxy_is_desktop_gl() { return false; }
int epoxy_gl_version() { return 20; }
bool epoxy_has_gl_extension(const char* name) {
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return all && std::strstr(all, name) != nullptr;
}
} // namespace
#else
#include <epoxy/gl.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Written for GLSL 1.10 / GLSL ES 1.00 so one source serves both drivers.
const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform mat4 u_projection;
uniform vec2 u_move;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_projection * vec4(a_position + u_move, 0.0, 1.0);
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// ES fragment shaders have no default float precision, so one must be declared; GLSL 1.10 has no
// such statement, hence the GL_ES guard.
const char* kTexturedFragmentShader = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";

const char* kPlainFragmentShader = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

// build() binds these locations before linking and drawMovedBatch() feeds the same numbers, so one
// set of attribute indices fits both programs.
enum Attribute : GLuint { kPosition = 0, kTexCoord = 1, kColor = 2 };

GLuint compileShader(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetShaderInfoLog(shader, sizeof info - 1, nullptr, info);
        logError("GLRenderBackend: shader does not compile: %s", info);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Column-major orthographic projection of (0,0)-(w,h) onto clip space.
void orthographic(float w, float h, float out[16]) {
    std::memset(out, 0, sizeof(float) * 16);
    // x is scaled by 2/w and then shifted by -1 through out[12]: with w = 480, 0 maps to -1, 240
    // to 0 and 480 to 1. y works the same way, so the origin is the bottom left corner.
    out[0] = 2.0f / w;
    out[5] = 2.0f / h;
    out[10] = -1.0f;
    out[12] = -1.0f;
    out[13] = -1.0f;
    out[15] = 1.0f;
}

// A power of two has a single bit set, which n - 1 clears: 64 & 63 is 0, while 48 & 47 is 32. Zero
// and negative sizes are ruled out first.
bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

} // namespace

// A linked program with its uniform locations. A location of -1 means that the program lacks the
// uniform, as with u_texture in the plain one; id ends as 0 unless the link succeeds.
struct GLRenderBackend::Program {
    GLuint id = 0;
    GLint projection = -1;
    GLint texture = -1;
    GLint move = -1;
    Vec2 moveSet;  // the value u_move holds (0, 0 once linked)

    bool build(const char* fragmentSource) {
        GLuint vs = compileShader(GL_VERTEX_SHADER, kVertexShader);
        GLuint fs = compileShader(GL_FRAGMENT_SHADER, fragmentSource);
        if (!vs || !fs) {
            if (vs) glDeleteShader(vs);
            if (fs) glDeleteShader(fs);
            return false;
        }
        id = glCreateProgram();
        glAttachShader(id, vs);
        glAttachShader(id, fs);
        // Position at 0: some desktop drivers only draw when attribute 0 is enabled.
        glBindAttribLocation(id, kPosition, "a_position");
        glBindAttribLocation(id, kTexCoord, "a_texCoord");
        glBindAttribLocation(id, kColor, "a_color");
        glLinkProgram(id);
        // Attached shaders are only marked for deletion here; GL frees them along with the
        // program.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = GL_FALSE;
        glGetProgramiv(id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char info[1024] = {};
            glGetProgramInfoLog(id, sizeof info - 1, nullptr, info);
            logError("GLRenderBackend: shader program does not link: %s", info);
            glDeleteProgram(id);
            id = 0;
            return false;
        }
        projection = glGetUniformLocation(id, "u_projection");
        texture = glGetUniformLocation(id, "u_texture");
        move = glGetUniformLocation(id, "u_move");
        return true;
    }
};

GLRenderBackend::GLRenderBackend() = default;

GLRenderBackend::~GLRenderBackend() { releaseGL(); }

bool GLRenderBackend::init() {
    if (ready_) return true;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    logInfo("GLRenderBackend: %s on %s", version ? version : "?", renderer ? renderer : "?");

    if (epoxy_is_desktop_gl() && epoxy_gl_version() < 20) {
        logError("GLRenderBackend: OpenGL 2.0 or newer is needed, the driver has %d.%d",
            epoxy_gl_version() / 10, epoxy_gl_version() % 10);
        return false;
    }
    textured_ = std::make_unique<Program>();
    plain_ = std::make_unique<Program>();
    if (!textured_->build(kTexturedFragmentShader) || !plain_->build(kPlainFragmentShader)) {
        releaseGL();
        return false;
    }
    glGenBuffers(1, &vertexBuffer_);
    // Framebuffer objects are core in ES 2.0 and in desktop OpenGL 3.0; an older desktop driver
    // needs the extension.
    canRenderToTexture_ = !epoxy_is_desktop_gl() || epoxy_gl_version() >= 30 ||
                          epoxy_has_gl_extension("GL_ARB_framebuffer_object");
    if (!canRenderToTexture_) log("GLRenderBackend: the driver cannot draw into textures; snapshots stay empty");
    GLint driverMax = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &driverMax);
    maxTextureSize_ = driverMax > 0 ? std::min<int>(driverMax, kTextureSizeLimit) : kTextureSizeLimit;
    ready_ = glGetError() == GL_NO_ERROR;
    if (!ready_) {
        logError("GLRenderBackend: set-up failed with a GL error");
        releaseGL();
    }
    return ready_;
}

// Also the clean-up path for a failed init(), so it copes with programs that were never linked.
// Handles are zeroed or dropped, so a second call finds nothing to delete and init() can start
// afresh.
void GLRenderBackend::releaseGL() {
    // Only meaningful while the context lives; the host destroys us first.
    for (Target& target : targets_) {
        if (target.framebuffer) glDeleteFramebuffers(1, &target.framebuffer);
        if (target.texture) glDeleteTextures(1, &target.texture);
    }
    targets_.clear();
    // Target textures come from createTexture() and are listed here too, so a target still open
    // has its name deleted twice; GL ignores names that no longer exist.
    for (auto& [id, size] : textures_) {
        GLuint name = id;
        glDeleteTextures(1, &name);
    }
    textures_.clear();
    if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
    vertexBuffer_ = 0;
    if (textured_ && textured_->id) glDeleteProgram(textured_->id);
    if (plain_ && plain_->id) glDeleteProgram(plain_->id);
    textured_.reset();
    plain_.reset();
    ready_ = false;
}

void GLRenderBackend::applyFrameSetup(const FrameSetup& setup) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DITHER);
    glEnable(GL_BLEND);

    int frameW = static_cast<int>(setup.framePixels.width);
    int frameH = static_cast<int>(setup.framePixels.height);
    // Adding 0.5 before the cast rounds to the nearest pixel: 106.67 becomes 107 instead of 106.
    int vx = static_cast<int>(setup.viewportPixels.origin.x + 0.5f);
    int vy = static_cast<int>(setup.viewportPixels.origin.y + 0.5f);
    int vw = static_cast<int>(setup.viewportPixels.size.width + 0.5f);
    int vh = static_cast<int>(setup.viewportPixels.size.height + 0.5f);

    // The bars outside the design area stay black; the area gets the clear colour.
    glViewport(0, 0, frameW, frameH);
    // glClear() obeys the scissor box but not the viewport, so the box must be off to blacken the
    // whole frame and on to confine the second clear to the design area.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const Color4B& c = setup.clearColor;
    float a = c.a / 255.0f;
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    // The colour is multiplied by its alpha: red 255 at alpha 128 clears to about 0.5 red and 0.5
    // alpha.
    glClearColor(c.r / 255.0f * a, c.g / 255.0f * a, c.b / 255.0f * a, a);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    glViewport(vx, vy, vw, vh);
    // A zero or negative design size becomes 1, since orthographic() divides by it.
    float w = setup.designPoints.width > 0 ? setup.designPoints.width : 1;
    float h = setup.designPoints.height > 0 ? setup.designPoints.height : 1;
    orthographic(w, h, projection_);
}

void GLRenderBackend::beginFrame(const FrameSetup& setup) {
    if (!ready_) return;
    // Only a frame for the screen sets the size that readPixels() uses for texture 0; a frame
    // inside a target must leave it alone.
    if (targets_.empty()) screenFrame_ = setup.framePixels;
    calls_ = 0;
    applyFrameSetup(setup);
}

void GLRenderBackend::drawBatch(TextureId texture, const BlendFunc& blend, Primitive primitive,
                                const Vertex* vertices, std::size_t count) {
    drawMovedBatch(texture, blend, primitive, vertices, count, Vec2());
}

void GLRenderBackend::drawMovedBatch(TextureId texture, const BlendFunc& blend, Primitive primitive,
                                     const Vertex* vertices, std::size_t count, Vec2 move) {
    if (!ready_ || count == 0) return;
    // Texture 0 stands for no texture and picks the plain program; any other must be a name from
    // createTexture() that has not been deleted.
    if (texture && !textures_.count(texture)) {
        if (!warnedUnknownTexture_) log("GLRenderBackend: batch with unknown texture %u skipped", texture);
        warnedUnknownTexture_ = true;
        return;
    }
    Program& program = texture ? *textured_ : *plain_;
    glUseProgram(program.id);
    glUniformMatrix4fv(program.projection, 1, GL_FALSE, projection_);
    // The shader adds the move to each position; unmoved batches add zero,
    // which changes no position.
    if (!(move == program.moveSet)) {
        // A uniform keeps its value between draws and each program has its own, so the comparison
        // is per program: after a move of (5, 0), the next unmoved batch of that program must send
        // (0, 0) again.
        glUniform2f(program.move, move.x, move.y);
        program.moveSet = move;
    }
    if (texture) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glUniform1i(program.texture, 0);
    }
    glBlendFunc(blend.src, blend.dst);

    // The attribute pointers below are byte offsets into the bound buffer, so this bind has to
    // come before them. Each batch replaces the buffer's whole contents.
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(Vertex)), vertices,
                 GL_STREAM_DRAW);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(kColor);
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    if (texture) {
        glEnableVertexAttribArray(kTexCoord);
        glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(Vertex, u)));
    } else {
        // Attribute arrays stay enabled across batches, so a plain batch after a textured one has
        // to switch this one off; the plain fragment shader does not read the coordinate.
        glDisableVertexAttribArray(kTexCoord);
    }
    GLenum mode = primitive == Primitive::TriangleStrip ? GL_TRIANGLE_STRIP : GL_TRIANGLES;
    glDrawArrays(mode, 0, static_cast<GLsizei>(count));
    ++calls_;
}

void GLRenderBackend::endFrame() {
    if (!ready_) return;
    if (targets_.empty()) lastFrameCalls_ = calls_;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) log("GLRenderBackend: GL error 0x%04x in this frame", error);
}

TextureId GLRenderBackend::createTexture(int width, int height, const std::uint8_t* rgba,
                                         const TextureOptions& options) {
    if (!ready_ || width <= 0 || height <= 0) return 0;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width > maxSize || height > maxSize) {
        log("GLRenderBackend: texture %dx%d is larger than the driver's %d", width, height, maxSize);
        return 0;
    }
    if (options.repeat && !epoxy_is_desktop_gl() && (!isPowerOfTwo(width) || !isPowerOfTwo(height)) &&
        !epoxy_has_gl_extension("GL_OES_texture_npot"))
        log("GLRenderBackend: repeating %dx%d texture is not a power of two; this driver may draw it black",
            width, height);

    // Drops errors left by earlier calls, so the check after the upload speaks for this texture
    // alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    GLint filter = options.linearFilter ? GL_LINEAR : GL_NEAREST;
    GLint wrap = options.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    // Only level 0 is uploaded, so the filter must be one without mipmaps; GL's default minifying
    // filter would leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // With rgba null this reserves storage with undefined contents, which is how
    // beginRenderToTexture() gets its texture.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (GLenum error = glGetError(); error != GL_NO_ERROR) {
        log("GLRenderBackend: texture %dx%d upload failed (GL error 0x%04x)", width, height, error);
        glDeleteTextures(1, &name);
        return 0;
    }
    textures_[name] = Size(static_cast<float>(width), static_cast<float>(height));
    return name;
}

void GLRenderBackend::deleteTexture(TextureId texture) {
    auto it = textures_.find(texture);
    if (it == textures_.end()) return;
    GLuint name = texture;
    glDeleteTextures(1, &name);
    textures_.erase(it);
}

// Redirects drawing into a new texture. On false nothing has been pushed, so endRenderToTexture()
// belongs only after true. A beginFrame() is needed next: it clears the undefined contents and
// sets a projection for the target, and until then the outer projection_ remains in use.
bool GLRenderBackend::beginRenderToTexture(int width, int height) {
    if (!ready_ || !canRenderToTexture_ || width <= 0 || height <= 0) return false;
    Target target;
    target.width = width;
    target.height = height;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target.previousFramebuffer);
    glGetIntegerv(GL_VIEWPORT, target.previousViewport);
    std::memcpy(target.previousProjection, projection_, sizeof projection_);
    // beginFrame() resets calls_, so the outer count is saved: 12 batches, a target with 5, then 3
    // more end as 15, not 8.
    target.previousCalls = calls_;

    TextureOptions options;
    options.linearFilter = true;
    TextureId texture = createTexture(width, height, nullptr, options);
    if (!texture) return false;
    target.texture = texture;
    glGenFramebuffers(1, &target.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        log("GLRenderBackend: %dx%d render target is incomplete", width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target.previousFramebuffer));
        glDeleteFramebuffers(1, &target.framebuffer);
        deleteTexture(target.texture);
        return false;
    }
    glViewport(0, 0, width, height);
    targets_.push_back(target);
    return true;
}

TextureId GLRenderBackend::endRenderToTexture() {
    if (targets_.empty()) {
        log("GLRenderBackend: endRenderToTexture without a target");
        return 0;
    }
    Target target = targets_.back();
    targets_.pop_back();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target.previousFramebuffer));
    // Only the framebuffer goes; the texture stays in textures_ and is the caller's to pass to
    // deleteTexture().
    glDeleteFramebuffers(1, &target.framebuffer);
    glViewport(target.previousViewport[0], target.previousViewport[1], target.previousViewport[2],
               target.previousViewport[3]);
    // Restoring the array is enough, because each batch uploads projection_ again.
    std::memcpy(projection_, target.previousProjection, sizeof projection_);
    calls_ = target.previousCalls;
    return target.texture;
}

// Reads the RGBA bytes of a texture, or of the screen for 0, with the bottom row first, as
// glReadPixels() delivers them. width and height may already have been changed when it returns
// false.
bool GLRenderBackend::readPixels(TextureId texture, std::vector<std::uint8_t>& rgba, int& width,
                                 int& height) {
    if (!ready_) return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint scratch = 0;
    if (texture == 0) {
        width = static_cast<int>(screenFrame_.width);
        height = static_cast<int>(screenFrame_.height);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else {
        auto it = textures_.find(texture);
        if (it == textures_.end() || !canRenderToTexture_) return false;
        width = static_cast<int>(it->second.width);
        height = static_cast<int>(it->second.height);
        // GLES cannot read a texture directly; reading through a framebuffer works on both.
        glGenFramebuffers(1, &scratch);
        glBindFramebuffer(GL_FRAMEBUFFER, scratch);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    }
    bool ok = width > 0 && height > 0 &&
              (texture == 0 || glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE);
    if (ok) {
        rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        GLenum error = glGetError();
        if (error != GL_NO_ERROR) log("GLRenderBackend: reading pixels failed (GL error 0x%04x)", error);
        ok = error == GL_NO_ERROR;
    }
    // Runs after a failed read as well, so reading in the middle of a target's frame leaves
    // drawing where it was.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (scratch) glDeleteFramebuffers(1, &scratch);
    return ok;
}

} // namespace engine
