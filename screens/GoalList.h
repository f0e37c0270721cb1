#pragma once
// The goal list: the three goals of the current level for the current checkpoint setting,
// side by side in three columns. Each column has a tilted 3D star above two centred lines
// of text; the star is filled and the text green for a won goal, the star empty and the
// text red for an open one. The pause screen and the level-finished screen draw it by the
// same rule; the level-finished screen's star award draws its columns one by one through
// `drawGoalColumn`, with the state and the star width of the award.
//
// Render thread only.
#include <array>
#include <cstdint>

#include "game/state/GameRecords.h"
#include "screens/OverlayCanvas.h"
#include "screens/OverlayToolkit.h"
#include "screens/UiMetrics.h"

class GameData;
struct PodMeshList;

// ---- 3D models on the overlay ------------------------------------------------------------
// The models the overlay draws mesh by mesh with their own textures (the goal stars; later
// the coins and figures of other screens). The game's are the resource context's, drawn
// through its render queue; the tests record the draws instead.
class OverlayModels {
 public:
  virtual ~OverlayModels() = default;
  // The meshes of a model loaded at start-up, by its file name ("star_silverborder.pod");
  // null when no model of that name is loaded.
  virtual const PodMeshList* model(const char* fileName) = 0;
  // The meshes of a level element kind's model (the editor's palette strip shows them);
  // null for a kind without one.
  virtual const PodMeshList* kindModel(std::int32_t kind) {
    (void)kind;
    return nullptr;
  }
  // The sprite of a mesh's texture name, as the first resource manager finds it (its
  // extension dropped); never null: the empty sprite when there is none.
  virtual const xt::Sprite* meshSprite(const char* textureName) = 0;
  // Queues mesh `mesh` of the model with the sprite as its texture, moved by `model`, at
  // `opacity`.
  virtual void drawMesh(const PodMeshList& list, std::int32_t mesh, const xt::Sprite* sprite, const xt::Mat4& model,
                        float opacity) = 0;
};

// Draws a model's meshes, from the last to the first (or the first to the last), each with
// the sprite of its texture name; outline meshes (a name holding "lee_") are left out.
void drawOverlayModel(OverlayModels& models, const PodMeshList& list, const xt::Mat4& model, float opacity,
                      bool lastFirst = true);

// ---- The goal list -----------------------------------------------------------------------
inline constexpr const char* kGoalWonStarModel = "star_silverborder.pod";
inline constexpr const char* kGoalOpenStarModel = "star_silverborder_empty.pod";
// The widest a goal column's label may be, in screen heights (the columns are 0.26 apart).
inline constexpr float kGoalColumnTextWidth = 0.24f;
inline constexpr OverlayColour kGoalWonColour{136.0f / 255.0f, 221.0f / 255.0f, 15.0f / 255.0f, 1.0f};
inline constexpr OverlayColour kGoalOpenColour{239.0f / 255.0f, 92.0f / 255.0f, 60.0f / 255.0f, 1.0f};

// The screen the list is drawn on: it decides the order of the columns and, on a Retina
// iPad-class screen, the depth of a won star.
enum class GoalListScreen { kPause, kLevelFinished };

// The two lines of a goal's column, upper and lower; an empty line is not drawn.
struct GoalLabels {
  OverlayText upper;
  OverlayText lower;
};

// The labels of a goal type with its value (N = the value truncated to a whole number):
//   1 "BEAT TIME" over the value as a race time (whole milliseconds, "MM:SS.sss")
//   2 "PICK UP" / "ALL COINS"      3 "<N>x" / "BACKFLIP"     4 "<N>x" / "FRONTFLIP"
//   5 "NO CRASH" / "TILL FINISH"   6 "REACH" / "FINISH"      7 no upper line / "WHEELIE"
//   8 "DESTROY ALL" / "PUMPKINS"
// Any other type has no lines. A count that is not a number is 0; one beyond the 32-bit
// range stays at its end.
GoalLabels goalLabels(const GameData& gd, std::int32_t type, float value);

// Whether the list is drawn at all: not for an online level, a test ride from the editor,
// a record with a negative id, or a checkpoint setting outside the record's three rows.
bool goalListShown(const GameData& gd, const level_info& info);

// The goals won in the last race (new_stars, new_star1_id .. new_star3_id), for the order
// of the level-finished screen. A count outside 0 to 3 is brought into it; an id that is
// not a goal index matches no goal.
struct NewStars {
  std::int32_t count = 0;
  std::array<std::int32_t, 3> ids{-1, -1, -1};
  bool contains(std::int32_t goal) const;
};
NewStars newStarsOf(const GameData& gd);

// The goal indexes of the columns, left to right: the won goals before the open ones (with
// `newStars`, the level-finished order: the goals won before this race, then those won in
// it, then the open ones), each group by goal index from 2 down to 0. Every goal appears
// once. `checkpoints` must be 0 to 2.
std::array<std::int32_t, 3> goalColumnOrder(const level_info& info, std::int32_t checkpoints,
                                            const NewStars* newStars = nullptr);

// The centre x of column `column` (0 to 2).
float goalColumnCentre(const UiMetrics& m, std::int32_t column);
// The depth of a star in that state on that screen, by the screen flags.
float goalStarDepth(const GameData& gd, bool won, GoalListScreen screen);
// The star's transform: a uniform scale of uiScale x (1.3 middle, 1.2 outer columns), its
// x axis alone scaled further by `starWidth`, tipped 3 degrees back, turned towards the
// middle about y and z, and moved over its column (the middle star 0.03 x H higher).
xt::Mat4 goalStarTransform(const UiMetrics& m, std::int32_t column, float depth, float starWidth);

// One column: goal `goal` (0 to 2) of the record's row for the current checkpoint setting,
// drawn in column `column` as `won` says (the award may show a goal won in this race as
// open for a while), at opacity `alpha`, its star `starWidth` wide. Its two lines in the
// canvas's current font at the base font size, then the star in render mode 7, back to 8
// after it. A goal index outside 0 to 2 draws nothing.
void drawGoalColumn(const GameData& gd, OverlayCanvas& canvas, OverlayModels& models, const level_info& info,
                    std::int32_t column, std::int32_t goal, bool won, float alpha, GoalListScreen screen,
                    float starWidth = 1.0f);

// The whole list as it stands (each goal won as the record says) at opacity `alpha`: the
// pause screen passes UiMetrics::textAlpha / 255, the level-finished screen its fade-in.
// Nothing when `goalListShown` says so. An alpha that is not a number counts as 0 and one
// outside 0 to 1 is brought into it.
void drawGoalList(const GameData& gd, OverlayCanvas& canvas, const level_info& info, float alpha, GoalListScreen screen,
                  OverlayModels& models);
