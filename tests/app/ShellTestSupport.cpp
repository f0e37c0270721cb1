/*
 * Swaps the GL function table xt::gl for recording functions while a FakeGLScope lives, and builds
 * and tears down each ShellFixture test. The free functions write through the single pointer
 * g_record, so only one FakeGLScope may live at a time, and its destructor restores the saved
 * table before nulling that pointer. SetUp points the platform folders at a temporary folder per
 * process and test, sends the game log into log_, installs the GL table and then makes GameData.
 * TearDown undoes these steps in reverse, so GameData goes before the real table returns.
 */
#include "ShellTestSupport.h"

#include <unistd.h>

namespace shelltest {

namespace {

GLRecord* g_record = nullptr;

const GLubyte* APIENTRY fakeGetString(GLenum name) {
  static const char renderer[] = "Test Rasteriser";
  static const char version[] = "2.1 Test";
  // Any name other than GL_RENDERER and GL_VERSION gets an empty string.
  return reinterpret_cast<const GLubyte*>(name == GL_RENDERER ? renderer : name == GL_VERSION ? version : "");
}

// Queued errors come out first, in order; after that endlessError, which is GL_NO_ERROR by
// default, so a drain loop ends.
GLenum APIENTRY fakeGetError() {
  if (!g_record->errors.empty()) {
    const GLenum e = g_record->errors.front();
    g_record->errors.pop_front();
    return e;
  }
  return g_record->endlessError;
}

void APIENTRY fakeViewport(GLint x, GLint y, GLsizei w, GLsizei h) {
  g_record->calls.push_back("glViewport " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) +
                            " " + std::to_string(h));
}
void APIENTRY fakeClear(GLbitfield mask) { g_record->calls.push_back("glClear " + std::to_string(mask)); }
void APIENTRY fakeClearColor(GLfloat, GLfloat, GLfloat, GLfloat) { g_record->calls.push_back("glClearColor"); }
void APIENTRY fakeClearDepth(GLdouble) { g_record->calls.push_back("glClearDepth"); }
void APIENTRY fakeClearStencil(GLint s) { g_record->calls.push_back("glClearStencil " + std::to_string(s)); }

}  // namespace

// The record lives on the heap and is bound by reference; the destructor deletes it.
FakeGLScope::FakeGLScope() : record(*new GLRecord()), saved_(xt::gl) {
  g_record = &record;
  // The table is reset to a value-initialised GLFunctions before the seven entries are set, so
  // every other entry holds whatever GLFunctions{} gives it.
  xt::gl = xt::GLFunctions{};
  xt::gl.glGetString = fakeGetString;
  xt::gl.glGetError = fakeGetError;
  xt::gl.glViewport = fakeViewport;
  xt::gl.glClear = fakeClear;
  xt::gl.glClearColor = fakeClearColor;
  xt::gl.glClearDepth = fakeClearDepth;
  xt::gl.glClearStencil = fakeClearStencil;
}

FakeGLScope::~FakeGLScope() {
  xt::gl = saved_;
  g_record = nullptr;
  delete &record;
}

void ShellFixture::SetUp() {
  // The process id and test name keep runs and tests apart; remove_all clears anything an earlier
  // run left under the same name.
  dir_ = std::filesystem::temp_directory_path() / ("rv_shell_" + std::to_string(::getpid()) + "_" +
                                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  platform::setApplicationSupportDirOverride(dir_.string());
  platform::setDocumentsDirOverride((dir_ / "Documents").string());
  platform::setResourcesDirOverride(RV_RESOURCES_DIR);
  setGameLogSink([this](const std::string& line) { log_.push_back(line); });
  gl_ = std::make_unique<FakeGLScope>();
  gd_ = std::make_unique<GameData>();
  // Draws that do not depend on the C library's generator.
  gd_->setRandomSource([n = 0u]() mutable { return n += 104729u; });
}

void ShellFixture::TearDown() {
  // GameData goes first, while the recording GL table is still in place.
  gd_.reset();
  gl_.reset();
  setGameLogSink(nullptr);
  platform::setApplicationSupportDirOverride("");
  platform::setDocumentsDirOverride("");
  platform::setResourcesDirOverride("");
  std::filesystem::remove_all(dir_);
}

std::unique_ptr<OpenGLRenderer> ShellFixture::startedRenderer() {
  auto r = std::make_unique<OpenGLRenderer>(*gd_, services(), 0);
  r->resizeWithWidth(1440, 900, 0, 0);
  // The two EXPECTs check that the first tick reports not loaded and the second reports loaded.
  EXPECT_FALSE(r->update());
  EXPECT_TRUE(r->update());
  return r;
}

bool ShellFixture::logged(const std::string& text) const {
  for (const auto& line : log_) {
    // A match is a substring anywhere in any collected line.
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace shelltest
