// The least a GLES2 program does to show its first frame, as the reference for the
// program's start-up memory (startup_memory_bench): a headless EGL context of the
// program's size and kind (RGBA8, depth 24, stencil 8), one textured program, one quad
// drawn and read back. No engine: EGL and GLES2 alone.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The pbuffer takes this size, and the centre pixel read back at the end is worked out from it:
// (568, 320).
constexpr EGLint kWidth = 1136;
constexpr EGLint kHeight = 640;

// Asked with EGL_NO_DISPLAY, EGL answers with its client extensions, or with null where it has no
// such list, so the pointer is tested before strstr reads it. The surfaceless platform needs no
// window system. If the extension or its entry point is missing, the default display is used
// instead.
EGLDisplay openDisplay() {
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (extensions && std::strstr(extensions, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

// The null length array makes GL read the source up to its terminating zero. The compile status is
// not asked for; the program's one check of its drawing is the pixel main reads back.
GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

}  // namespace

int main() {
    EGLDisplay display = openDisplay();
    // The order matters: a display must be initialized before configs can be chosen on it, and the
    // bound API decides which kind of context eglCreateContext makes.
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_ES_API)) {
        std::fprintf(stderr, "no EGL display\n");
        return 1;
    }
    // Pairs of name and value, closed by EGL_NONE. The sizes are minimums, so the config chosen
    // may have more bits than asked.
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                 EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                 EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // The call can succeed with no match at all, so the count is tested as well as the result.
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1) {
        std::fprintf(stderr, "no EGL config\n");
        return 1;
    }
    const EGLint size[] = {EGL_WIDTH, kWidth, EGL_HEIGHT, kHeight, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, size);
    // Without this attribute EGL would make an OpenGL ES 1 context, which has no shaders.
    const EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, version);
    // The tests run left to right, so the context is made current only once both handles are known
    // to be valid.
    if (surface == EGL_NO_SURFACE || context == EGL_NO_CONTEXT || !eglMakeCurrent(display, surface, surface, context)) {
        std::fprintf(stderr, "no EGL context\n");
        return 1;
    }

    const GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER,
                                    "attribute vec4 a_position; attribute vec2 a_texCoord; varying vec2 v_texCoord;\n"
                                    "void main() { gl_Position = a_position; v_texCoord = a_texCoord; }"));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER,
                                    "precision lowp float; varying vec2 v_texCoord; uniform sampler2D u_texture;\n"
                                    "void main() { gl_FragColor = texture2D(u_texture, v_texCoord); }"));
    // Locations bound by name take effect at the next link, so both calls come before
    // glLinkProgram. The numbers 0 and 1 are the ones the vertex pointers use below.
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_texCoord");
    glLinkProgram(program);
    glUseProgram(program);

    // Every byte is 200, so wherever the quad samples the texture the answer is the same.
    std::vector<unsigned char> texels(64 * 64 * 4, 200);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // The default minifying filter wants mipmaps. With level 0 alone the texture would be
    // incomplete and sample as black, and the final test on 200 would fail.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);

    // Four corners of x, y, u, v in strip order. From -0.5 to 0.5 the quad covers the middle half
    // of each axis, pixels 284 to 852 by 160 to 480, so the centre pixel lies inside it.
    const GLfloat quad[] = {-0.5f, -0.5f, 0, 1, 0.5f, -0.5f, 1, 1, -0.5f, 0.5f, 0, 0, 0.5f, 0.5f, 1, 0};
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    // No buffer is bound, so GL reads straight from this array, which must stay alive until the
    // draw. One vertex is 4 floats, or 16 bytes; the texture coordinates start 2 floats in.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), quad);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), quad + 2);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    unsigned char pixel[4] = {};
    // Reading back makes GL finish the quad first, so the run includes real drawing and not just
    // queued commands.
    glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    eglSwapBuffers(display, surface);

    // A context or surface that is still current is only marked for deletion, so both are released
    // before they are destroyed.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    eglDestroySurface(display, surface);
    eglTerminate(display);
    // Exit code 0 means the texel's red arrived unchanged, 2 that another value was read, and 1
    // above that EGL could not be set up.
    return pixel[0] == 200 ? 0 : 2;
}
