/*
 * Tests the GameData store: that instance() yields one object across threads, that a new store
 * starts empty, that each setter writes only its own field under the expected name, and that
 * object fields keep shared ownership. The field and table X-macro lists expand one check per
 * field. isEmpty and sampleValue supply, for each field type, an empty test and a distinct
 * non-empty value.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>
#include <type_traits>
#include <vector>

#include "TestSupport.h"
#include "game/state/GameStates.h"

namespace {

// Lets sampleValue pick out shared_ptr fields at compile time so it can build an aliasing pointer
// for them.
template <typename T>
struct IsSharedPtr : std::false_type {};
template <typename T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

// Arrays recurse, so a nested array counts as empty only when every leaf equals its
// value-initialised T{}; for example an int[3] holding {0, 0, 1} is not empty.
template <typename T>
bool isEmpty(const T& value) {
  if constexpr (std::is_array_v<T>) {
    for (const auto& item : value) {
      if (!isEmpty(item)) return false;
    }
    return true;
  } else {
    return value == T{};
  }
}

// A value that differs from the empty one, for every field type of the store.
template <typename T>
T sampleValue() {
  // One static buffer gives pointer samples a fixed non-null address, so two calls to
  // sampleValue<T>() compare equal.
  static char anchor[16];
  if constexpr (std::is_same_v<T, bool>) {
    return true;
  } else if constexpr (std::is_floating_point_v<T>) {
    return T(1.5);
  } else if constexpr (std::is_integral_v<T>) {
    return T(7);
  } else if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<T>(anchor);
  } else if constexpr (IsSharedPtr<T>::value) {
    // The classes behind these references are defined elsewhere: alias a live object.
    static auto owner = std::make_shared<int>(0);
    // Aliasing constructor: the pointer shares ownership of the int but points at anchor, so no
    // object of the element type has to be built.
    return T(owner, reinterpret_cast<typename T::element_type*>(anchor));
  } else if constexpr (std::is_same_v<T, std::string>) {
    return "text";
  } else if constexpr (std::is_same_v<T, platform::PlistValue>) {
    return platform::PlistValue::integer(3);
  } else if constexpr (std::is_same_v<T, GamePoint>) {
    return GamePoint{1.0f, 2.0f};
  } else {
    // The condition depends on T, so it fails only when some field type reaches this branch, and
    // it fails at compile time.
    static_assert(sizeof(T) == 0, "no sample for this field type");
  }
}

// Eight threads race on the first call; the set of addresses they saw must collapse to one, which
// also matches a later call.
TEST(GameDataStore, InstanceIsOneObjectEvenWhenAskedFromManyThreadsAtOnce) {
  std::vector<GameData*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([&seen, i] { seen[i] = &GameData::instance(); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(std::set<GameData*>(seen.begin(), seen.end()).size(), 1u);
  EXPECT_EQ(seen[0], &GameData::instance());
}

TEST(GameDataStore, FreshStoreIsAllZeroFalseAndEmpty) {
  auto gd = newStore();
// The field list passes accessor fields as (name, setter) and raw fields as (name); each expands
// to one check tagged with the field name.
#define CHECK_ACCESSOR(name, setter) EXPECT_TRUE(isEmpty(gd->name())) << #name;
#define CHECK_RAW(name) EXPECT_TRUE(isEmpty(gd->name)) << #name;
  RV_GAMEDATA_FIELD_LIST(CHECK_ACCESSOR, CHECK_RAW)
#undef CHECK_ACCESSOR
#undef CHECK_RAW
#define CHECK_TABLE(name, count, capacity) EXPECT_EQ(gd->name##_size(), 0) << #name;
  RV_GAMEDATA_TABLE_LIST(CHECK_TABLE)
#undef CHECK_TABLE
}

TEST(GameDataStore, EverySetterStoresIntoItsOwnField) {
  auto gd = newStore();
  int checked = 0;
// decay_t removes the const and reference from the getter's return type, so the sample is made for
// the stored type itself.
#define ROUND_TRIP(name, setter)                          \
  {                                                       \
    using T = std::decay_t<decltype(gd->name())>;         \
    gd->setter(sampleValue<T>());                         \
    EXPECT_TRUE(gd->name() == sampleValue<T>()) << #name; \
    ++checked;                                            \
  }
// Raw fields have no setter, so the round trip skips them.
#define SKIP_RAW(name)
  RV_GAMEDATA_FIELD_LIST(ROUND_TRIP, SKIP_RAW)
#undef ROUND_TRIP
#undef SKIP_RAW
  // The list names every field with accessors.
  EXPECT_EQ(checked, kGameDataAccessorFieldCount);
  // A setter writes only its own field: setting every field left the level table (whose
  // count has no setter) alone.
  EXPECT_EQ(gd->levels_count, 0);
  EXPECT_EQ(gd->levels_size(), 0);
}

TEST(GameDataStore, AccessorNamesFollowTheCapitalisationRule) {
  auto gd = newStore();
  // Setter names capitalise the first letter after "set". A leading underscore stays as written,
  // so _self gets set_self.
  gd->setGame_state(kStateRiding);
  gd->setLe_snap_on(true);
  gd->setLe_2fingers_prev(GamePoint{3.0f, 4.0f});
  gd->setCharacter_menu_fading(2);
  EXPECT_EQ(gd->game_state(), kStateRiding);
  EXPECT_TRUE(gd->le_snap_on());
  EXPECT_EQ(gd->le_2fingers_prev(), (GamePoint{3.0f, 4.0f}));
  EXPECT_EQ(gd->character_menu_fading(), 2);
  gd->set_self(nullptr);
  EXPECT_EQ(gd->_self(), nullptr);
}

// After owner.reset() the store holds the last reference. Assigning the held pointer to itself
// must not free the object. Assigning nullptr releases it, and the weak_ptr then expires.
TEST(GameDataStore, SettingAnObjectFieldToTheObjectItHoldsKeepsItAlive) {
  auto gd = newStore();
  auto owner = std::make_shared<int>(5);
  const std::weak_ptr<int> watch = owner;
  // Points at the int's own storage so that no myElement has to be constructed.
  gd->setLe_base(std::shared_ptr<myElement>(owner, reinterpret_cast<myElement*>(owner.get())));
  owner.reset();
  gd->setLe_base(gd->le_base());
  EXPECT_FALSE(watch.expired());
  gd->setLe_base(nullptr);
  EXPECT_TRUE(watch.expired());
}

}  // namespace
