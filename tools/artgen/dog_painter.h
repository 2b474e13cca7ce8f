#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "tools/artgen/atlas.h"
#include "tools/artgen/paint.h"

namespace artgen {

/// Idle frames per skin: one breathing and blinking loop.
inline constexpr int kDogIdleFrames = 7;
/// Hurt frames per skin: the sting reaction; the last one stays on screen.
inline constexpr int kDogHurtFrames = 3;
/// Side of every dog frame in pixels.
inline constexpr int kDogFrameSize = 192;

enum class EarStyle { Pointy, Floppy, Folded, Fluffy };
enum class TailStyle { Curled, Straight, Pom, Stub };
enum class Markings { None, Urajiro, Mask, HuskyMask, Spots, Beagle, Blaze };
enum class Accessory { Collar, Bandana, Bow };

/// The look of one dog skin.
struct DogSkin {
  std::string name;
  Rgba head;
  Rgba body;
  /// Muzzle, belly and paws.
  Rgba light;
  Rgba ear;
  /// Spots, masks and saddles.
  Rgba patch;
  Rgba innerEar;
  Rgba iris;
  Rgba accessoryColour;
  EarStyle ears = EarStyle::Pointy;
  TailStyle tail = TailStyle::Curled;
  Markings markings = Markings::None;
  Accessory accessory = Accessory::Collar;
};

enum class DogEyes { Open, Closed, Squeeze, Teary };
enum class DogMouth { Smile, Yelp, Wobble };

/// One frame of a dog animation.
struct DogPose {
  /// Breathing phase in [-1, 1]: 1 is a full breath in.
  double breath = 0.0;
  /// Tail swing in degrees.
  double tailAngle = 0.0;
  DogEyes eyes = DogEyes::Open;
  DogMouth mouth = DogMouth::Smile;
  /// Upward offset of the whole dog in pixels.
  double jump = 0.0;
  /// Vertical stretch (> 1) or squash (< 1) about the paws.
  double stretch = 1.0;
  /// Radius of the sting swelling on the head; 0 for none.
  double swelling = 0.0;
  /// 0 none, 1 welling up, 2 flying off, 3 streaming down the cheeks.
  int tears = 0;
  /// Ears pulled up in fright, degrees.
  double earLift = 0.0;
  /// Little shock marks round the swelling.
  bool shock = false;
};

/// Every skin, in shop order.
const std::vector<DogSkin>& DogSkins();
/// The pose of idle frame i in [0, kDogIdleFrames).
DogPose IdlePose(int frame);
/// The pose of hurt frame i in [0, kDogHurtFrames).
DogPose HurtPose(int frame);
/// Draws the dog centred in a kDogFrameSize square.
void PaintDog(cairo_t* cr, const DogSkin& skin, const DogPose& pose);
/// "dog/<skin>/idle_<i>" and "dog/<skin>/hurt_<i>" of one skin: the frames of its own atlas,
/// so a game that shows one skin decodes only that skin.
std::vector<SpriteSpec> DogSprites(const DogSkin& skin);
/// "dog/<skin>/icon" for every skin: its first idle frame, for the shop and the offers.
std::vector<SpriteSpec> DogIconSprites();

}  // namespace artgen
