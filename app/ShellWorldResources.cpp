#include "app/ShellWorldResources.h"

#include "render/RenderServices.h"
#include "render/ResourceContext.h"
#include "render/ResourceTables.h"
#include "sound/SoundBank.h"

ResourceContext* ShellWorldResources::context() const { return render_.context(); }

WorldResources& ShellWorldResources::pictures() const {
  if (ResourceContext* c = context()) return *c;
  return none_;
}

bool ShellWorldResources::loadThemeResources(int theme, int character) {
  ResourceContext* c = context();
  // Refused (and logged) by the context: the music goes on.
  if (!c || !themeResources(theme)) return pictures().loadThemeResources(theme, character);
  sounds_.stopMusic();
  const bool loaded = c->loadThemeResources(theme, character);
  sounds_.loadCharacterVoices(character, c->dataPath());
  sounds_.playThemeMusic(theme);
  return loaded;
}

bool ShellWorldResources::unloadThemeResources(int theme) {
  if (context()) sounds_.stopMusic();
  return pictures().unloadThemeResources(theme);
}

void ShellWorldResources::startMenuMusic() {
  if (context()) sounds_.startMenuMusic();
}
