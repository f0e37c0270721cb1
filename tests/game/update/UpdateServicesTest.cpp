// A tick's context answers the layers it was given, and do-nothing versions of its own for
// the rest.
#include "game/update/UpdateServices.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CountingOpener : platform::UrlOpener {
  bool openUrl(const std::string&) override {
    ++opened;
    return true;
  }
  int opened = 0;
};

TEST(UpdateServices, NullMembersAreAnsweredByTheContextsOwnStandIns) {
  const UpdateServices first;
  const UpdateServices copy = first;
  const UpdateServices other;
  EXPECT_EQ(&first.tickShell(), &copy.tickShell());
  EXPECT_NE(&first.tickShell(), &other.tickShell());
  EXPECT_EQ(&first.levelEditor(), &copy.levelEditor());
  EXPECT_NE(&first.touchHandlers(), &other.touchHandlers());
  float w = 5.0f, h = 5.0f;
  EXPECT_FALSE(first.tickShell().spriteSize("button_restart.tga", w, h));
  EXPECT_EQ(w, 0.0f);
  EXPECT_FALSE(first.opener().openUrl("file:///nowhere"));
}

TEST(UpdateServices, GivenLayersAreAnswered) {
  TickShell shell;
  NullLevelEditorStore editor;
  TouchHandlers touch;
  CountingOpener opener;
  UpdateServices services;
  services.shell = &shell;
  services.editor = &editor;
  services.touch = &touch;
  services.urlOpener = &opener;
  EXPECT_EQ(&services.tickShell(), &shell);
  EXPECT_EQ(&services.levelEditor(), &editor);
  EXPECT_EQ(&services.touchHandlers(), &touch);
  EXPECT_TRUE(services.opener().openUrl("file:///page.html"));
  EXPECT_EQ(opener.opened, 1);
}

}  // namespace
