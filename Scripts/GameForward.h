#pragma once
// Forward declarations of the game types (and the engine types) that game headers name by
// pointer or reference only, so headers need not include one another.

namespace engine {
class Animator;
class AnimatorController;
class AudioClip;
class AudioSource;
class Button;
class Camera;
class Canvas;
class Collider;
class Engine;
class GameObject;
struct HeadlessOptions;
class Image;
class ParticleEffect;
class PathAgent;
class PhysicsMaterial;
class RectTransform;
class Rigidbody;
class Slider;
class SphereCollider;
class Sprite;
class SpriteRenderer;
class Text;
class Texture2D;
class TrailRenderer;
class Transform;
template <class T>
class TypeBuilder;
class VirtualCamera;
}  // namespace engine
namespace Tarrowind::CharacterSystem::Entities {
class CharacterEntity;
class CharactersInjector;
}  // namespace Tarrowind::CharacterSystem::Entities
namespace Tarrowind::CharacterSystem::Roles {
class BatterRole;
class FielderRole;
}  // namespace Tarrowind::CharacterSystem::Roles
namespace Tarrowind::CharacterSystem::Roles::Interfaces {
class ICharacterRole;
}  // namespace Tarrowind::CharacterSystem::Roles::Interfaces
namespace Tarrowind::CharacterSystem::Scriptables {
class CharacterSignalScriptable;
class CharacterStatsScriptable;
}  // namespace Tarrowind::CharacterSystem::Scriptables
namespace Tarrowind::FieldSystem {
class BasementView;
}  // namespace Tarrowind::FieldSystem
namespace Tarrowind::FieldSystem::Scriptables {
class BasementSignalScriptable;
class FieldLayoutScriptable;
}  // namespace Tarrowind::FieldSystem::Scriptables
namespace Tarrowind::GameSystem::Controllers {
class AimingController;
class BallController;
}  // namespace Tarrowind::GameSystem::Controllers
namespace Tarrowind::GameSystem::Interfaces {
class IBall;
}  // namespace Tarrowind::GameSystem::Interfaces
namespace Tarrowind::GameSystem::Scriptables {
class BallStateSignalScriptable;
class LiveGameStatusScriptable;
class PlayResultSignalScriptable;
class RunnerArrivalSignalScriptable;
class TeamSettingScriptable;
}  // namespace Tarrowind::GameSystem::Scriptables
namespace Tarrowind::GameSystem::Views {
class BallView;
class TossView;
}  // namespace Tarrowind::GameSystem::Views
namespace Tarrowind::InputSystem {
class TouchHandler;
}  // namespace Tarrowind::InputSystem
namespace Tarrowind::InputSystem::Scriptables {
class TouchSignalScriptable;
}  // namespace Tarrowind::InputSystem::Scriptables
namespace Tarrowind::UISystem::Scriptables {
class ThrowUIStateSignalScriptable;
}  // namespace Tarrowind::UISystem::Scriptables
