/*
 * Creates an OpenGL ES 3 context on the surfaceless EGL platform and gives it a framebuffer object
 * to draw into, since there is no window surface. Create runs Open, which obtains display,
 * configuration and context in that order and hands the object out only if every step succeeds.
 * Bind must then be called before drawing, to build or reuse the framebuffer. Failures travel as a
 * text in `error` beside a false or null result.
 */
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include "Engine/Platform/OffscreenContext.h"

namespace Engine {

namespace {

class OffscreenContextEgl final : public OffscreenContext {
 public:
  // Also runs on an object whose Open failed part way, so the null handles tell how far it got.
  // The framebuffer goes first, because GL names can be deleted only while a context is current.
  ~OffscreenContextEgl() override {
    if (display == EGL_NO_DISPLAY) return;
    if (context != EGL_NO_CONTEXT) {
      ReleaseFramebuffer();
      eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      eglDestroyContext(display, context);
    }
    // The display stays initialised: terminating it unloads the driver, which leaves its own
    // few allocations behind, and the next context would load it all again.
  }

  bool Open(std::string& error) {
    // The default display needs a window system; the surfaceless platform needs nothing.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // The comma operator stores the reason first and then makes false the returned value; the
    // other failure returns work the same way.
    if (!getPlatformDisplay) return error = "EGL offers no platform displays (eglGetPlatformDisplayEXT)", false;
    display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return error = "EGL has no surfaceless display (is Mesa installed?)", false;
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
      // Marks the display as unusable again, so the destructor returns at once.
      display = EGL_NO_DISPLAY;
      return error = "the surfaceless EGL display does not initialise", false;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return error = "EGL cannot bind OpenGL ES", false;
    // The surface type has to be named: left out, EGL asks for window support by default, which
    // this platform does not provide.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
                                       EGL_RED_SIZE,     8,               EGL_GREEN_SIZE,      8,
                                       EGL_BLUE_SIZE,    8,               EGL_NONE};
    EGLConfig config = nullptr;
    EGLint found = 0;
    // eglChooseConfig succeeds even when nothing matches, so the count has to be checked as well.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &found) || found < 1)
      return error = "EGL offers no OpenGL ES 3 configuration", false;
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) return error = "EGL cannot create an OpenGL ES 3.0 context", false;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
      return error = "EGL cannot make the context current without a surface", false;
    return true;
  }

  bool Bind(int w, int h, std::string& error) override {
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
    // Only an exact match is reused: after 640x480, a request for 320x240 also rebuilds the
    // framebuffer.
    if (framebuffer && (w != width || h != height)) ReleaseFramebuffer();
    if (!framebuffer) {
      glGenFramebuffers(1, &framebuffer);
      glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
      glGenRenderbuffers(1, &colour);
      glBindRenderbuffer(GL_RENDERBUFFER, colour);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
      glGenRenderbuffers(1, &depth);
      glBindRenderbuffer(GL_RENDERBUFFER, depth);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // Sets the names back to 0, so the next Bind starts from scratch instead of binding an
        // incomplete framebuffer. The size is recorded only after this check has passed.
        ReleaseFramebuffer();
        return error = "the offscreen framebuffer of " + std::to_string(w) + "x" + std::to_string(h) +
                       " pixels is not complete",
               false;
      }
      width = w;
      height = h;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    return true;
  }

  std::string Renderer() const override {
    const GLubyte* name = glGetString(GL_RENDERER);
    return name ? reinterpret_cast<const char*>(name) : "unknown";
  }

 private:
  // Zeroed names make a second call do nothing and tell Bind that it has to build again.
  void ReleaseFramebuffer() {
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (colour) glDeleteRenderbuffers(1, &colour);
    if (depth) glDeleteRenderbuffers(1, &depth);
    framebuffer = colour = depth = 0;
  }

  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  GLuint framebuffer = 0;
  GLuint colour = 0;
  GLuint depth = 0;
  int width = 0;
  int height = 0;
};

}  // namespace

std::unique_ptr<OffscreenContext> OffscreenContext::Create(std::string& error) {
  auto context = std::make_unique<OffscreenContextEgl>();
  if (!context->Open(error)) return nullptr;
  return context;
}

}  // namespace Engine
