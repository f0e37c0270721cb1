#pragma once
// What the drawing needs of the program, handed down the frame instead of looked up: the
// application object (which makes and owns the resource context), a context of the
// caller's own where there is no application object (tests, tools), and the world pass's
// state between frames. The shell owns the objects and fills one of these; tests fill
// their own.
class Rallyvane;
class ResourceContext;
struct WorldPassState;

struct RenderServices {
  Rallyvane* app = nullptr;
  ResourceContext* resourceContext = nullptr;
  WorldPassState* worldPass = nullptr;

  // The context drawn from: the caller's own when given, else the application object's;
  // null before start-up has made one.
  ResourceContext* context() const;
  // The pass state; the one who fills the services gives it (never null when drawing).
  WorldPassState& pass() const { return *worldPass; }
};
