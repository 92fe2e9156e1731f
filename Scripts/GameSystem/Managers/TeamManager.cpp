/*
 * Holds the two teams and puts them on the field by handing roles and controllers to their
 * figures. Initialize copies the scene's rosters into an attacking and a defending list;
 * SwapTeamsRoutine later exchanges these and flips the flag that tells which cached settings
 * belong to which side. Batters are taken in turn from the attacking list, passing over figures
 * still recorded as on the field.
 */
#include "Scripts/GameSystem/Managers/TeamManager.h"

#include <algorithm>

#include <fmt/format.h>

#include "Scripts/CharacterSystem/Entities/CharacterEntity.h"
#include "Scripts/CharacterSystem/Entities/CharactersInjector.h"
#include "Scripts/CharacterSystem/Roles/BatterRole.h"
#include "Scripts/CharacterSystem/Roles/FielderRole.h"
#include "Scripts/CharacterSystem/Roles/OnBenchRole.h"
#include "Scripts/FieldSystem/Scriptables/FieldLayoutScriptable.h"
#include "Scripts/GameSystem/Scriptables/TeamSettingScriptable.h"
#include "engine/core/Debug.h"
#include "engine/core/Reflection.h"

namespace Tarrowind::GameSystem::Managers {

using CharacterSystem::Controllers::Interfaces::CharacterControllerType;
using FieldSystem::Enums::BasementPosition;

void TeamManager::Reflect(engine::TypeBuilder<TeamManager>& t) {
    t.Field("fieldLayout", &TeamManager::fieldLayout, {.header = "System References", .required = true});
    t.Field("injector", &TeamManager::injector, {.required = true});
    t.Field("teamAPlayers", &TeamManager::teamAPlayers,
            {.header = "Team Setup",
             .tooltip = "Asigna aquí los personajes del equipo que quieres que sea el Equipo A (atacante inicial).",
             .required = true});
    t.Field("teamBPlayers", &TeamManager::teamBPlayers,
            {.tooltip = "Asigna aquí los personajes del equipo que quieres que sea el Equipo B (defensor inicial).",
             .required = true});
}

// The lists are copies, so later swaps leave teamAPlayers and teamBPlayers as the scene set them.
// Controllers are assigned before the defence is set up because SetupDefendingTeam then overrides
// the fielders' controllers with CPU.
void TeamManager::Initialize(TeamSettingScriptable* teamA, TeamSettingScriptable* teamB) {
    _attackingTeam = std::make_shared<Roster>(teamAPlayers);
    _defendingTeam = std::make_shared<Roster>(teamBPlayers);
    if (CharacterSystem::Entities::CharactersInjector* inj = injector.get()) {
        inj->PrepareCharacters(*_attackingTeam, teamA);
        inj->PrepareCharacters(*_defendingTeam, teamB);
    }
    AssignInitialControllers(teamA, teamB);
    engine::Debug::Log("--- INICIO DEL JUEGO: Posicionando equipo defensor ---");
    SetupDefendingTeam();
    engine::Debug::Log("--- INICIO DEL JUEGO: Enviando equipo atacante a la banca ---");
    // A copy: a figure's role change never touches the roster, but the loop must not care.
    for (const engine::Ref<CharacterEntity>& figure : Roster(*_attackingTeam)) SendToBench(figure.get());
}

// Keeps both settings for later, when a swap or a request for human control needs them. A team
// with null settings keeps the controllers its figures already have.
void TeamManager::AssignInitialControllers(TeamSettingScriptable* teamA, TeamSettingScriptable* teamB) {
    _teamASettingsCache = teamA;
    _teamBSettingsCache = teamB;
    for (const engine::Ref<CharacterEntity>& figure : teamAPlayers)
        if (CharacterEntity* f = figure.get(); f && teamA) f->SetController(teamA->ControllerType);
    for (const engine::Ref<CharacterEntity>& figure : teamBPlayers)
        if (CharacterEntity* f = figure.get(); f && teamB) f->SetController(teamB->ControllerType);
}

void TeamManager::SetupDefendingTeam() {
    if (!_defendingTeam) return;
    // The count is read anew each time round.
    for (std::size_t i = 0; i < _defendingTeam->size(); ++i) {
        // The index is also the defensive spot, so roster order decides who stands where; an empty
        // slot leaves its spot vacant instead of moving the others up.
        CharacterEntity* fielder = (*_defendingTeam)[i].get();
        if (!fielder) continue;
        // Each fielder starts under the computer, whatever the team's setting;
        // SetDefensivePlayerControl can hand one to the player afterwards.
        fielder->SetController(CharacterControllerType::CPU);
        const engine::Vector3 spot =
            fieldLayout ? fieldLayout->GetDefensivePosition(static_cast<std::int32_t>(i)) : engine::Vector3(0.f);
        fielder->SetRole(std::make_unique<CharacterSystem::Roles::FielderRole>(spot));
    }
}

// Besides moving the fielders back, this takes away any human control given during the play.
void TeamManager::ResetDefendingTeamPositions() {
    if (_defendingTeam) SetupDefendingTeam();
}

// Gives the player one fielder and returns the rest to the computer, so control moves from the
// previous fielder in the same pass. If the fielding team belongs to the computer or has no
// settings, controllers stay as they are.
void TeamManager::SetDefensivePlayerControl(CharacterEntity* humanControlledFielder) {
    if (!_defendingTeam) return;
    TeamSettingScriptable* fielding = isTeamAAttacking_ ? _teamBSettingsCache : _teamASettingsCache;
    if (!fielding || fielding->ControllerType == CharacterControllerType::CPU) {
        engine::Debug::Log("<color=orange>Equipo defensor es CPU. No se asignará control humano.</color>");
        return;
    }
    // A null argument gives an empty reference that matches no figure, so the whole defence goes
    // to the computer.
    const engine::Ref<CharacterEntity> chosen(humanControlledFielder);
    engine::Debug::Log(fmt::format("<color=orange>Asignando control humano a {}.</color>",
                                   chosen ? chosen->name() : std::string()));
    for (const engine::Ref<CharacterEntity>& figure : Roster(*_defendingTeam)) {
        CharacterEntity* f = figure.get();
        if (!f) continue;
        f->SetController(chosen && figure == chosen ? CharacterControllerType::Human : CharacterControllerType::CPU);
    }
}

// Walks round the roster from the slot after the last batter and takes the first figure that is
// not on the field. The walk is limited to one full circle, so it ends with an error, and no role
// change, when everyone is on the field or the list is empty.
void TeamManager::SetupNextBatter() {
    const std::size_t count = _attackingTeam ? _attackingTeam->size() : 0;
    CharacterEntity* candidate = nullptr;
    for (std::size_t tries = 0; tries < count; ++tries) {
        // One is added before the cast, so the initial -1 becomes slot 0 and not a huge unsigned
        // number. With 9 figures, slot 8 leads to 9 % 9 = 0.
        _batterIndex = static_cast<std::int32_t>((static_cast<std::size_t>(_batterIndex + 1)) % count);
        const engine::Ref<CharacterEntity>& figure = (*_attackingTeam)[static_cast<std::size_t>(_batterIndex)];
        if (!figure) continue;
        if (std::find(_playersOnField.begin(), _playersOnField.end(), figure) != _playersOnField.end()) continue;
        candidate = figure.get();
        break;
    }
    if (!candidate) {
        engine::Debug::LogError("TEAM MANAGER: ¡No se pudo encontrar un bateador disponible!");
        return;
    }
    // The figure stays listed until ReturnPlayerToBench or a swap removes it, which keeps a runner
    // on base from being called to bat again.
    _playersOnField.emplace_back(candidate);
    engine::Debug::Log(fmt::format("<color=cyan>TEAM MANAGER: Preparando bateador: {}</color>", candidate->name()));
    const engine::Vector3 home = fieldLayout ? fieldLayout->GetBasePosition(BasementPosition::Home) : engine::Vector3(0.f);
    candidate->SetRole(std::make_unique<CharacterSystem::Roles::BatterRole>(home));
}

// Dropping the figure from the on-field list is what lets it bat again. _batterIndex is not
// changed, so the batting order carries on from where it was.
void TeamManager::ReturnPlayerToBench(CharacterEntity* player) {
    if (!player) return;
    const engine::Ref<CharacterEntity> ref(player);
    _playersOnField.erase(std::remove(_playersOnField.begin(), _playersOnField.end(), ref), _playersOnField.end());
    SendToBench(player);
}

// Changes the role only. Callers must update _playersOnField themselves, as ReturnPlayerToBench
// and the swap do.
void TeamManager::SendToBench(CharacterEntity* player) {
    if (!player) return;
    const engine::Vector3 bench = fieldLayout ? fieldLayout->BenchPoint() : engine::Vector3(0.f);
    player->SetRole(std::make_unique<CharacterSystem::Roles::OnBenchRole>(bench));
}

engine::Routine TeamManager::SwapTeamsRoutine() {
    engine::Debug::Log("--- INTERCAMBIO (Paso 1: Intercambiando listas) ---");
    // Exchanging the pointers switches sides without copying a roster. The flag must flip together
    // with them, since it selects the settings for each side.
    std::swap(_attackingTeam, _defendingTeam);
    isTeamAAttacking_ = !isTeamAAttacking_;
    _playersOnField.clear();
    // The new batting side starts from its first slot in each half; the position reached earlier
    // is not remembered.
    _batterIndex = -1;

    engine::Debug::Log("--- INTERCAMBIO (Paso 2: Limpiando el campo y enviando a TODOS a la banca) ---");
    if (_attackingTeam)
        for (const engine::Ref<CharacterEntity>& figure : Roster(*_attackingTeam)) SendToBench(figure.get());
    if (_defendingTeam)
        for (const engine::Ref<CharacterEntity>& figure : Roster(*_defendingTeam)) SendToBench(figure.get());
    // These figures were put under the computer while fielding, so the team's own controller type
    // is given back before they bat.
    TeamSettingScriptable* batting = isTeamAAttacking_ ? _teamASettingsCache : _teamBSettingsCache;
    if (_attackingTeam && batting)
        for (const engine::Ref<CharacterEntity>& figure : Roster(*_attackingTeam))
            if (CharacterEntity* f = figure.get()) f->SetController(batting->ControllerType);

    // Lets a frame pass between the bench role and the fielder role that replaces it on the
    // defenders.
    co_await engine::NextFrame();
    engine::Debug::Log("--- INTERCAMBIO (Paso 3: Posicionando nuevos defensores) ---");
    SetupDefendingTeam();

    engine::Debug::Log("--- INTERCAMBIO (Paso 4: Esperando 2 segundos a que se posicionen...) ---");
    // GameDirector waits for this routine, so the pause also holds back the next batter.
    co_await engine::WaitForSeconds(2.0);
    engine::Debug::Log("--- INTERCAMBIO (Paso 5: Transición completada) ---");
}

// A team must fill every defensive spot, and must also have a batter left when each base other
// than home is occupied. With 9 spots and 3 such bases the result is max(9, 4) = 9; with 2 spots
// it would be 4. Without a layout it is 1.
std::size_t TeamManager::MinimumRosterSize() const {
    const std::size_t spots = fieldLayout ? fieldLayout->DefensivePositionCount() : 0;
    // Home is where the batter stands, not a base a runner stays on.
    std::size_t bases = 0;
    if (fieldLayout)
        for (const auto& base : fieldLayout->BaseLocations())
            if (base.positionEnum != FieldSystem::Enums::BasementPosition::Home) ++bases;
    return std::max(spots, bases + 1);
}

// Stops at the first fault, with team A examined first and empty slots reported ahead of a short
// roster. The error pointer may be null when only the answer is wanted, and it is not written on
// success.
bool TeamManager::CheckRosters(std::string* error) const {
    const std::size_t needed = MinimumRosterSize();
    const struct {
        const char* field;
        const Roster& roster;
    } rosters[] = {{"teamAPlayers", teamAPlayers}, {"teamBPlayers", teamBPlayers}};
    for (const auto& r : rosters) {
        for (std::size_t i = 0; i < r.roster.size(); ++i) {
            if (r.roster[i]) continue;
            // The slot number is zero-based, so an empty third slot reads "field 'teamAPlayers':
            // [2]: no figure".
            if (error) *error = fmt::format("field '{}': [{}]: no figure", r.field, i);
            return false;
        }
        if (r.roster.size() < needed) {
            if (error)
                *error = fmt::format(
                    "field '{}': {} figures, but a team needs at least {} ({} defensive spots; every base taken "
                    "and a batter)",
                    r.field, r.roster.size(), needed, fieldLayout ? fieldLayout->DefensivePositionCount() : 0);
            return false;
        }
    }
    return true;
}

ENGINE_REGISTER_TYPE(TeamManager);

}  // namespace Tarrowind::GameSystem::Managers
