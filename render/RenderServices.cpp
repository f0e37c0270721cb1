/*
 * Picks the resource context: the caller's own first, else the application's.
 */
#include "render/RenderServices.h"

#include "render/Rallyvane.h"

ResourceContext* RenderServices::context() const {
  if (resourceContext) return resourceContext;
  return app ? app->context() : nullptr;
}
