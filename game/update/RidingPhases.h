#pragma once
// The riding tick (game state 5) and its phases, in the order the tick runs them:
//
//   countRaceTicks          HUD messages and bubbles, the race clock counters
//   handleFinishLine        the finish and everything it settles
//   recordReplayFrame       a position frame every replay_step ticks
//   breakUpBikeOnCrash      loose wheels and the ragdoll, once per crash
//   driveMotors             accelerate torque, wheel-joint brakes, braking sounds
//   stepPhysicsWorld        one world step of 1/30 s
//   playImpactSounds        what the contact rules flagged during that step
//   processPickupContacts   coins, pumpkins, nitro and breakables touched
//   updateNitroFlame        the burning nitro
//   updateRemovedElements   props taken out of play
//   explodeAndSpawnDynamicProps  bombs and the props they knock loose
//   updatePlayerMotion      the Player follows the frame; distance driven
//   applyLeanControls       lean impulses and the rider's lean offset
//   poseDriver              the animated rider and its probes
//
// Every phase reads and writes GameData only (and the Box2D objects it holds), and plays
// through the sound it is handed (the cries it last chose are kept in
// GameData::riderVoices); each is a
// free function so a test can run one on its own.
#include <cstdint>

class GameData;
class SoundSink;
struct WorldServices;

// One riding tick: the phases above in order (the game update's state-5 case runs it).
void runRidingTick(GameData& gd, const WorldServices& world);

// False when there is no bike frame: the rest of the tick is skipped.
bool countRaceTicks(GameData& gd);
// False when the finish ended an editor test ride: the world is gone and the rest of the
// tick is skipped.
bool handleFinishLine(GameData& gd, const WorldServices& world);
void recordReplayFrame(GameData& gd);

void breakUpBikeOnCrash(GameData& gd, SoundSink& sound);
void driveMotors(GameData& gd, SoundSink& sound);
void stepPhysicsWorld(GameData& gd);
void playImpactSounds(GameData& gd, SoundSink& sound);

void processPickupContacts(GameData& gd, SoundSink& sound);
void updateNitroFlame(GameData& gd);

void updateRemovedElements(GameData& gd, SoundSink& sound);
void explodeAndSpawnDynamicProps(GameData& gd, SoundSink& sound);

void updatePlayerMotion(GameData& gd);
void applyLeanControls(GameData& gd);
void poseDriver(GameData& gd);
