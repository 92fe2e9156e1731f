#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/FieldSystem/Enums/BasementPosition.h"
#include "Scripts/FieldSystem/Scriptables/BaseLocation.h"
#include "engine/core/Math.h"
#include "engine/core/ScriptableObject.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::FieldSystem::Scriptables {

// The field's geometry, filled by the field markers when the match scene is created and read by
// the team and turn managers, the fielders and both controllers. Nothing here is stored with the
// asset.
class FieldLayoutScriptable : public engine::ScriptableObject {
public:
    using BasementPosition = Enums::BasementPosition;

    static void Reflect(engine::TypeBuilder<FieldLayoutScriptable>& t);

    // Empties the bases and spots; the bench point survives.
    void OnEnable() override;

    // Replaces the bases. A base named twice is a scene error: false, with `error` naming the
    // base; the list then already holds the new entries but the lookups keep the old dictionary
    // and nothing is logged.
    [[nodiscard]] bool RegisterBases(const std::vector<BaseLocation>& bases, std::string* error = nullptr);
    void RegisterDefensivePositions(const std::vector<engine::Vector3>& positions);
    void RegisterBenchPoint(engine::Vector3 position);

    engine::Vector3 BenchPoint() const { return _benchPoint; }
    // (0, 0, 0) for a base that was never registered.
    engine::Vector3 GetBasePosition(BasementPosition basePosition) const;
    // (0, 0, 0) for an index outside the registered spots, negative ones included.
    engine::Vector3 GetDefensivePosition(std::int32_t index) const;
    BasementPosition GetNextBaseEnum(BasementPosition currentBase) const;

    const std::vector<BaseLocation>& BaseLocations() const { return _baseLocations; }
    std::size_t DefensivePositionCount() const { return _defensivePositions.size(); }

private:
    using Dictionary = std::map<BasementPosition, engine::Vector3>;
    static bool BuildDictionary(const std::vector<BaseLocation>& bases, Dictionary& out, std::string* error);

    std::vector<BaseLocation> _baseLocations;
    std::vector<engine::Vector3> _defensivePositions;
    mutable std::optional<Dictionary> _baseDictionary;  // built on enabling or at the first lookup
    engine::Vector3 _benchPoint{0.f, 0.f, 0.f};
};

}  // namespace Tarrowind::FieldSystem::Scriptables
