#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::GameSystem::Managers {

// Owns the two rosters and everything done to a whole team: the opening, the controllers, the
// defence on its spots, the batting order, the bench, the human's fielder and the change of sides.
class TeamManager : public engine::Component {
public:
    using CharacterEntity = CharacterSystem::Entities::CharacterEntity;
    using TeamSettingScriptable = Scriptables::TeamSettingScriptable;
    using Roster = std::vector<engine::Ref<CharacterEntity>>;

    static void Reflect(engine::TypeBuilder<TeamManager>& t);

    bool IsTeamAAttacking() const { return isTeamAAttacking_; }

    void Initialize(TeamSettingScriptable* teamA, TeamSettingScriptable* teamB);
    void SetupDefendingTeam();
    void ResetDefendingTeamPositions();
    // The fielding roster itself; the list object is exchanged whole at the change of sides, so a
    // holder keeps the team it was given.
    std::shared_ptr<Roster> GetDefenders() const { return _defendingTeam; }
    void SetDefensivePlayerControl(CharacterEntity* humanControlledFielder);
    void SetupNextBatter();
    void ReturnPlayerToBench(CharacterEntity* player);
    engine::Routine SwapTeamsRoutine();

    // The batting roster (null before Initialize).
    std::shared_ptr<Roster> GetAttackers() const { return _attackingTeam; }
    const Roster& TeamAPlayers() const { return teamAPlayers; }
    const Roster& TeamBPlayers() const { return teamBPlayers; }
    FieldSystem::Scriptables::FieldLayoutScriptable* FieldLayout() const { return fieldLayout; }

    // Whether each roster can field every defensive spot and still have a batter with the bases
    // loaded; otherwise false with the reason (the field named) in `error`. Needs the field
    // layout filled.
    bool CheckRosters(std::string* error) const;
    // Figures a roster needs: one per defensive spot, and at least one on every base a runner stays
    // on (Home is not one) plus a batter.
    std::size_t MinimumRosterSize() const;

private:
    void AssignInitialControllers(TeamSettingScriptable* teamA, TeamSettingScriptable* teamB);
    void SendToBench(CharacterEntity* player);

    bool isTeamAAttacking_ = true;
    // System References
    FieldSystem::Scriptables::FieldLayoutScriptable* fieldLayout = nullptr;
    engine::Ref<CharacterSystem::Entities::CharactersInjector> injector;
    // Team Setup
    Roster teamAPlayers;
    Roster teamBPlayers;

    std::shared_ptr<Roster> _attackingTeam;
    std::shared_ptr<Roster> _defendingTeam;
    Roster _playersOnField;
    std::int32_t _batterIndex = -1;
    TeamSettingScriptable* _teamASettingsCache = nullptr;
    TeamSettingScriptable* _teamBSettingsCache = nullptr;
};

}  // namespace Tarrowind::GameSystem::Managers
