/*
 * Holds the field's points at run time and answers lookups by base or by spot index. Registering
 * bases fills a list and a dictionary derived from it; GetBasePosition reads the dictionary and
 * builds it from the list only when there is none. Unknown bases and indexes answer the zero
 * vector, so zero can also mean that nothing was registered.
 */
#include "Scripts/FieldSystem/Scriptables/FieldLayoutScriptable.h"

#include <fmt/format.h>

#include "engine/core/Debug.h"
#include "engine/core/Reflection.h"

namespace Tarrowind::FieldSystem::Scriptables {

void FieldLayoutScriptable::Reflect(engine::TypeBuilder<FieldLayoutScriptable>& t) {
    t.CreateAssetMenu("FieldLayout", "Quorrel/Field/FieldLayout");
}

void FieldLayoutScriptable::OnEnable() {
    _baseLocations.clear();
    _defensivePositions.clear();
    // An empty dictionary still counts as present, so lookups before registration answer zero
    // without a rebuild.
    if (_baseDictionary) _baseDictionary->clear();
    else _baseDictionary.emplace();
}

bool FieldLayoutScriptable::BuildDictionary(const std::vector<BaseLocation>& bases, Dictionary& out, std::string* error) {
    // Filled aside and moved out only when complete, so a duplicate leaves `out` untouched.
    Dictionary built;
    for (const BaseLocation& b : bases) {
        // emplace refuses a key it already holds: with First listed twice, the second entry fails
        // the whole build.
        if (!built.emplace(b.positionEnum, b.worldPosition).second) {
            if (error)
                *error = fmt::format("FieldLayoutSO: la base {} está registrada más de una vez.",
                                     engine::EnumName(b.positionEnum));
            return false;
        }
    }
    out = std::move(built);
    return true;
}

bool FieldLayoutScriptable::RegisterBases(const std::vector<BaseLocation>& bases, std::string* error) {
    _baseLocations = bases;
    Dictionary built;
    if (!BuildDictionary(_baseLocations, built, error)) return false;
    _baseDictionary = std::move(built);
    engine::Debug::Log("FieldLayoutSO: Bases registradas y diccionario creado.");
    return true;
}

void FieldLayoutScriptable::RegisterDefensivePositions(const std::vector<engine::Vector3>& positions) {
    _defensivePositions = positions;
}

void FieldLayoutScriptable::RegisterBenchPoint(engine::Vector3 position) { _benchPoint = position; }

engine::Vector3 FieldLayoutScriptable::GetBasePosition(BasementPosition basePosition) const {
    if (!_baseDictionary) {
        // A list that names a base twice gives no dictionary: every lookup answers zero.
        Dictionary built;
        BuildDictionary(_baseLocations, built, nullptr);
        _baseDictionary = std::move(built);
    }
    const auto it = _baseDictionary->find(basePosition);
    return it == _baseDictionary->end() ? engine::Vector3(0.f) : it->second;
}

engine::Vector3 FieldLayoutScriptable::GetDefensivePosition(std::int32_t index) const {
    // With 9 spots, 0 to 8 pass, while -1 and 9 give zero.
    if (index < 0 || static_cast<std::int64_t>(index) >= static_cast<std::int64_t>(_defensivePositions.size()))
        return engine::Vector3(0.f);
    return _defensivePositions[static_cast<std::size_t>(index)];
}

// First (1) gives Second (2); Third (3) and values outside the enum give Home.
FieldLayoutScriptable::BasementPosition FieldLayoutScriptable::GetNextBaseEnum(BasementPosition currentBase) const {
    const auto v = static_cast<std::int32_t>(currentBase);
    if (v >= 0 && v <= 2) return static_cast<BasementPosition>(v + 1);
    return BasementPosition::Home;
}

ENGINE_REGISTER_TYPE(FieldLayoutScriptable);

}  // namespace Tarrowind::FieldSystem::Scriptables
