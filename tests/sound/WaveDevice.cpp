// Every sound test process plays into OpenAL Soft's wave-file writer (see SoundTestSupport.h).
#include "tests/sound/SoundTestSupport.h"

namespace {
[[maybe_unused]] ::testing::Environment* const kWaveDevice =
    ::testing::AddGlobalTestEnvironment(new soundtest::WaveDeviceEnvironment);
}  // namespace
