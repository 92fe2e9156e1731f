// Event channels: delivery order, duplicates, removal by an equal handler, snapshot delivery,
// nested raises, and the creation entries and enum names other tools and logs rely on.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Scripts/CharacterSystem/Controllers/Interfaces/CharacterControllerType.h"
#include "Scripts/CharacterSystem/Scriptables/CharacterSignalScriptable.h"
#include "Scripts/FieldSystem/Enums/BasementPosition.h"
#include "Scripts/FieldSystem/Scriptables/BasementSignalScriptable.h"
#include "Scripts/GameSystem/Enums/BallState.h"
#include "Scripts/GameSystem/Enums/PlayResultType.h"
#include "Scripts/GameSystem/Interfaces/IBall.h"
#include "Scripts/GameSystem/Scriptables/BallStateSignalScriptable.h"
#include "Scripts/GameSystem/Scriptables/PlayResultSignalScriptable.h"
#include "Scripts/GameSystem/Scriptables/RunnerArrivalSignalScriptable.h"
#include "Scripts/InputSystem/Scriptables/TouchSignalScriptable.h"
#include "Scripts/UISystem/Scriptables/ThrowUIStateSignalScriptable.h"
#include "engine/core/Reflection.h"

namespace {

using Tarrowind::CharacterSystem::Controllers::Interfaces::CharacterControllerType;
using Tarrowind::CharacterSystem::Entities::CharacterEntity;
using Tarrowind::CharacterSystem::Scriptables::CharacterSignalScriptable;
using Tarrowind::FieldSystem::Enums::BasementPosition;
using Tarrowind::FieldSystem::Scriptables::BasementSignalScriptable;
using Tarrowind::GameSystem::Enums::BallState;
using Tarrowind::GameSystem::Enums::PlayResultType;
using Tarrowind::GameSystem::Interfaces::IBall;
using Tarrowind::GameSystem::Scriptables::BallStateSignalScriptable;
using Tarrowind::GameSystem::Scriptables::PlayResultSignalScriptable;
using Tarrowind::GameSystem::Scriptables::RunnerArrivalSignalScriptable;
using Tarrowind::InputSystem::Scriptables::TouchSignalScriptable;
using Tarrowind::UISystem::Scriptables::ThrowUIStateSignalScriptable;

// Writes what it hears, prefixed with its tag, into a list shared with other listeners, so one
// comparison checks both who was called and in what order. Handlers keep the listener's address,
// and the listener keeps a pointer to the list, so both must outlive the raises.
struct Listener {
    std::string tag;
    std::vector<std::string>* out;
    void OnSwipe(engine::Vector2 d) { out->push_back(tag + ":swipe " + engine::ToString(d)); }
    // Has the same signature as OnSwipe on purpose: only the method differs, which lets a test
    // show that removal compares the method as well as the receiver.
    void OnSwipeOther(engine::Vector2) { out->push_back(tag + ":other"); }
    void OnBase(BasementPosition b) { out->push_back(tag + ":" + engine::EnumName(b)); }
    void OnArrived(CharacterEntity*, BasementPosition b) { out->push_back(tag + ":arrived " + engine::EnumName(b)); }
};

TEST(ChannelCreationEntries, MatchTheMenu) {
    struct Row {
        const char* type;
        const char* file;
        const char* path;
        // An empty value means that the entry declares no order, which is not the same as
        // declaring order 0.
        std::optional<int> order;
    };
    const Row rows[] = {
        {"ThrowUIStateSignalScriptable", "ThrowUIStateSignal", "Quorrel/Signals/UI/Throw UI State", std::nullopt},
        {"BasementSignalScriptable", "BasementSignal", "Quorrel/Signals/Basement/BasementSignal", 0},
        {"TouchSignalScriptable", "TouchSignal", "Quorrel/Signals/Touch/TouchSignal", 0},
        {"BallStateSignalScriptable", "BallStateSignal", "Quorrel/Signals/Ball/BallStateSignal", 0},
        {"PlayResultSignalScriptable", "PlayResultSignal", "Quorrel/Signals/Play/PlayResultSignal", 0},
        {"RunnerArrivalSignalScriptable", "RunnerArrivalSignal", "Quorrel/Signals/Character/RunnerArrivalSignal", 0},
        {"CharacterSignalScriptable", "CharacterSignal", "Quorrel/Signals/Character/CharacterSignal", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        // The lookup goes by the type's name as a string, so renaming a channel class breaks this
        // row. The assertion after it ends the test at an unregistered type, before the pointer is
        // used.
        const engine::TypeInfo* t = engine::TypeRegistry::Instance().Find(r.type);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->kind, engine::TypeKind::Asset);
        EXPECT_EQ(t->menuFileName, r.file);
        EXPECT_EQ(t->menuPath, r.path);
        EXPECT_EQ(t->menuOrder, r.order);
        EXPECT_TRUE(t->fields.empty()) << "channels store nothing with the asset";
    }
}

// Names and numbers are pinned because they leave the code as text and integers. Inserting a state
// before HeldByCatcher would shift its 6, and a renamed enumerator would alter the text.
TEST(SharedEnums, LogNamesAndNumbering) {
    EXPECT_EQ(engine::EnumName(BallState::Waiting), "Waiting");
    EXPECT_EQ(engine::EnumName(BallState::HeldByCatcher), "HeldByCatcher");
    EXPECT_EQ(static_cast<int>(BallState::HeldByCatcher), 6);
    EXPECT_EQ(engine::EnumName(BasementPosition::Third), "Third");
    EXPECT_EQ(engine::EnumName(PlayResultType::OutAtBase), "OutAtBase");
    EXPECT_EQ(engine::EnumName(CharacterControllerType::CPU), "CPU");
    // A value-initialised enum holds zero, so these two lines fix which enumerator a field gets
    // when nothing has set it.
    EXPECT_EQ(BallState{}, BallState::Waiting);
    EXPECT_EQ(CharacterControllerType{}, CharacterControllerType::Human);
}

TEST(ChannelEvents, OrderDuplicatesAndRemovalByEqualHandler) {
    TouchSignalScriptable touch;
    std::vector<std::string> out;
    Listener a{"a", &out}, b{"b", &out};

    touch.RaiseSwipe({1, 0});  // only the empty handler: nothing happens, nothing fails
    EXPECT_TRUE(out.empty());

    touch.AddOnSwipe(&a, &Listener::OnSwipe);
    touch.AddOnSwipe(&b, &Listener::OnSwipe);
    // Adding an equal handler again does not replace the first one. Both entries stay and each
    // raise calls both, in the order they were added.
    touch.AddOnSwipe(&a, &Listener::OnSwipe);
    touch.RaiseSwipe({0.5f, 0});
    EXPECT_EQ(out, (std::vector<std::string>{"a:swipe (0.50, 0.00)", "b:swipe (0.50, 0.00)", "a:swipe (0.50, 0.00)"}));

    // Same receiver, other operation: removes nothing. A freshly built equal handler removes the last one.
    out.clear();
    touch.RemoveOnSwipe(&a, &Listener::OnSwipeOther);
    // From a, b, a the last equal entry goes and a, b is left. Had the first one been removed, the
    // next raise would give b before a. The handler is built anew here, so equality rests on
    // receiver and method, not on keeping the original object.
    touch.RemoveOnSwipe(TouchSignalScriptable::SwipeHandler::Member(&a, &Listener::OnSwipe));
    touch.RaiseSwipe({0, 1});
    EXPECT_EQ(out, (std::vector<std::string>{"a:swipe (0.00, 1.00)", "b:swipe (0.00, 1.00)"}));

    // Removing what is not there leaves the list alone.
    out.clear();
    Listener c{"c", &out};
    // This receiver was never added, although its method matches entries in the list, so the
    // method alone must not be enough to remove one.
    touch.RemoveOnSwipe(&c, &Listener::OnSwipe);
    touch.RaiseSwipe({0, 0});
    EXPECT_EQ(out.size(), 2u);

    // Events of one channel are separate lists.
    out.clear();
    touch.RaiseClick({3, 4});
    EXPECT_TRUE(out.empty());
}

// A raise works through the list as it stood when the raise began. Handlers may therefore add and
// remove others while being called, and the change shows from the next raise on.
TEST(ChannelEvents, ChangesDuringARaiseApplyToTheNextRaise) {
    BasementSignalScriptable channel;
    std::vector<std::string> out;
    Listener late{"late", &out};
    Listener added{"added", &out};

    struct Changer {
        BasementSignalScriptable* channel;
        Listener* late;
        Listener* added;
        std::vector<std::string>* out;
        void Handle(BasementPosition) {
            out->push_back("changer");
            // The removed listener still hears the current raise, and the one added on the next
            // line does not hear it yet.
            channel->RemoveOnTryThrowBallToBasement(late, &Listener::OnBase);
            channel->AddOnTryThrowBallToBasement(added, &Listener::OnBase);
        }
    } changer{&channel, &late, &added, &out};

    // The changer has to come first, so that its changes are made while the other listener is
    // still waiting for its turn.
    channel.AddOnTryThrowBallToBasement(&changer, &Changer::Handle);
    channel.AddOnTryThrowBallToBasement(&late, &Listener::OnBase);
    channel.RaiseTryThrowBallToBasement(BasementPosition::Second);
    EXPECT_EQ(out, (std::vector<std::string>{"changer", "late:Second"}));

    out.clear();
    // Without this removal the second raise would run the changer again and put its own entry into
    // the output.
    channel.RemoveOnTryThrowBallToBasement(&changer, &Changer::Handle);
    channel.RaiseTryThrowBallToBasement(BasementPosition::Home);
    EXPECT_EQ(out, (std::vector<std::string>{"added:Home"}));
}

// Raising is a plain synchronous call. An event raised inside a handler is delivered in full
// before the remaining handlers of the outer event run, so those later handlers see the nested
// event's effects already in place.
TEST(ChannelEvents, NestedRaiseCompletesBeforeTheOuterGoesOn) {
    BallStateSignalScriptable ball;
    std::vector<std::string> out;
    struct Nester {
        BallStateSignalScriptable* ball;
        std::vector<std::string>* out;
        void OnState(IBall*, BallState s) {
            out->push_back("outer1 " + engine::EnumName(s));
            ball->RaiseFirstBounce({1, 2, 3});
        }
        void OnState2(IBall*, BallState) { out->push_back("outer2"); }
        void OnBounce(engine::Vector3 p) { out->push_back("bounce " + engine::ToString(p)); }
    } n{&ball, &out};
    ball.AddOnBallStateChanged(&n, &Nester::OnState);
    // Two methods of one receiver are two separate handlers; the second marks the point where the
    // outer raise carries on.
    ball.AddOnBallStateChanged(&n, &Nester::OnState2);
    ball.AddOnFirstBounce(&n, &Nester::OnBounce);
    ball.RaiseBallStateChanged(nullptr, BallState::Hovering);
    EXPECT_EQ(out, (std::vector<std::string>{"outer1 Hovering", "bounce (1.00, 2.00, 3.00)", "outer2"}));
}

// An exception from a handler passes straight through the raise to the caller, and handlers
// further down the list are not called. Whoever raises an event must expect this, as the channel
// neither catches it nor goes on.
TEST(ChannelEvents, AFailingHandlerStopsTheRaise) {
    PlayResultSignalScriptable channel;
    std::vector<std::string> out;
    struct L {
        std::vector<std::string>* out;
        void Throws(PlayResultType, CharacterEntity*) { throw std::runtime_error("boom"); }
        void Records(PlayResultType r, CharacterEntity*) { out->push_back(engine::EnumName(r)); }
    } l{&out};
    // The throwing handler is added first on purpose; in the other order the recording one would
    // have run before the exception.
    channel.AddOnPlayConcluded(&l, &L::Throws);
    channel.AddOnPlayConcluded(&l, &L::Records);
    EXPECT_THROW(channel.RaisePlayConcluded(PlayResultType::Safe, nullptr), std::runtime_error);
    EXPECT_TRUE(out.empty());
}

// Covers two kinds of separation: different channel classes that offer an event of the same name,
// and two instances of one class. The second basement channel is never raised, so its listener
// must stay out of the output.
TEST(ChannelEvents, SameNamedEventsOfTwoChannelsNeverMeet) {
    BallStateSignalScriptable ball;
    BasementSignalScriptable basement;
    BasementSignalScriptable otherBasement;
    std::vector<std::string> out;
    Listener onBall{"ball", &out}, onBase{"base", &out}, onOther{"other", &out};
    ball.AddOnTryThrowBallToBasement(&onBall, &Listener::OnBase);
    basement.AddOnTryThrowBallToBasement(&onBase, &Listener::OnBase);
    otherBasement.AddOnTryThrowBallToBasement(&onOther, &Listener::OnBase);

    ball.RaiseTryThrowBallToBasement(BasementPosition::First);
    basement.RaiseTryThrowBallToBasement(BasementPosition::Third);
    EXPECT_EQ(out, (std::vector<std::string>{"ball:First", "base:Third"}));
}

TEST(ChannelEvents, EveryPayloadReachesItsListener) {
    // One handler per remaining event, built as lambdas keyed by a receiver.
    std::vector<std::string> out;
    // Only the address of this variable matters: it stands in as the receiver, and the numbers 1
    // to 6 tell the handlers apart. It is declared before the channels, as is the output list, so
    // both outlive the handlers that refer to them.
    int key = 0;
    ThrowUIStateSignalScriptable throwUi;
    CharacterSignalScriptable character;
    BallStateSignalScriptable ball;
    throwUi.AddOnShowThrowUI(engine::Handler<>::Function(&key, 1, [&] { out.push_back("show"); }));
    throwUi.AddOnHideThrowUI(engine::Handler<>::Function(&key, 2, [&] { out.push_back("hide"); }));
    character.AddOnAssignBasementToCover(CharacterSignalScriptable::AssignBasementToCoverHandler::Function(
        &key, 3, [&](CharacterEntity*, BasementPosition b, engine::Vector3 p) {
            out.push_back("cover " + engine::EnumName(b) + " " + engine::ToString(p));
        }));
    // A null ball is passed on as it is, so a listener has to check for it before use.
    character.AddOnAssignPursuitBall(CharacterSignalScriptable::AssignPursuitBallHandler::Function(
        &key, 4, [&](CharacterEntity*, IBall* b) { out.push_back(b == nullptr ? "pursue none" : "pursue"); }));
    ball.AddOnBallHit(BallStateSignalScriptable::BallHitHandler::Function(
        &key, 5, [&](CharacterEntity*, IBall*, engine::Vector3 v) { out.push_back("hit " + engine::ToString(v)); }));
    ball.AddOnRequestBallReset(BallStateSignalScriptable::RequestBallResetHandler::Function(
        &key, 6, [&](engine::Vector3 p) { out.push_back("reset " + engine::ToString(p)); }));

    throwUi.RaiseShow();
    throwUi.RaiseHide();
    character.RaiseAssignBasementToCover(nullptr, BasementPosition::First, {1, 0, 2});
    character.RaiseAssignPursuitBall(nullptr, nullptr);
    ball.RaiseBallHit(nullptr, nullptr, {0, 5, 10});
    ball.RaiseRequestBallReset({0, 1, 0});
    ball.RaiseBallCaught(nullptr, nullptr);  // no listener: only the empty handler runs
    EXPECT_EQ(out, (std::vector<std::string>{"show", "hide", "cover First (1.00, 0.00, 2.00)", "pursue none",
                                             "hit (0.00, 5.00, 10.00)", "reset (0.00, 1.00, 0.00)"}));
}

// Here the handler list is a public value instead of being hidden behind add and remove methods.
// Plus and minus give a new list, so a listener must assign the result back; dropping it would
// leave the channel unchanged.
TEST(RunnerArrivalChannel, ListenersWriteThePublicListBack) {
    RunnerArrivalSignalScriptable channel;
    std::vector<std::string> out;
    Listener a{"a", &out}, b{"b", &out};
    using H = RunnerArrivalSignalScriptable::RunnerArrivedHandler;

    channel.Raise(nullptr, BasementPosition::First);  // only the empty handler
    // The built-in empty handler is counted too, so a channel without listeners reports 1, not 0.
    EXPECT_EQ(channel.OnRunnerArrived.Count(), 1u);

    channel.OnRunnerArrived = channel.OnRunnerArrived + H::Member(&a, &Listener::OnArrived);
    channel.OnRunnerArrived = channel.OnRunnerArrived + H::Member(&b, &Listener::OnArrived);
    channel.Raise(nullptr, BasementPosition::Second);
    EXPECT_EQ(out, (std::vector<std::string>{"a:arrived Second", "b:arrived Second"}));

    // A listener that leaves (its role is left, the rules are disabled) no longer hears it.
    out.clear();
    // Removal needs only an equal handler, built on the spot from the same receiver and method, so
    // a listener has no need to store the one it added.
    channel.OnRunnerArrived = channel.OnRunnerArrived - H::Member(&a, &Listener::OnArrived);
    channel.OnRunnerArrived = channel.OnRunnerArrived - H::Member(&b, &Listener::OnArrived);
    channel.Raise(nullptr, BasementPosition::Home);
    EXPECT_TRUE(out.empty());
    // Back to 1: taking out the listeners leaves the empty handler in its place, and the channel
    // can still be raised.
    EXPECT_EQ(channel.OnRunnerArrived.Count(), 1u);
}

}  // namespace
