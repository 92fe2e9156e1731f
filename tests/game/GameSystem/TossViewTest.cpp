// The toss trigger: which entries ask for a reset, the forced reset, and the whole toss that falls
// back into the trigger unstruck.
#include <optional>

#include "BallRigFixture.h"
#include "Scripts/GameSystem/Views/TossView.h"
#include "engine/physics/BoxCollider.h"

namespace ball_test {
namespace {

using Tarrowind::GameSystem::Views::TossView;

// Feeds the toss trigger and records the reset positions it asks for through the ball state
// signal. Most tests call OnTriggerEnter or ForceResetBall directly, after putting the ball in a
// chosen state, so no physics is involved. The last test lets physics drive the whole loop: the
// toss leaves the trigger, falls back in, the request goes out and the controller returns the ball
// to waiting.
class TossViewTest : public BallRig {
protected:
    TossView* toss = nullptr;
    std::vector<Vector3> requests;

    void SetUp() override {
        BallRig::SetUp();
        MakeTrigger({0, 1, 0});
    }
    void MakeTrigger(const Vector3& at) {
        auto* go = scene().CreateGameObject("TossSpot");
        go->transform()->SetPosition(at);
        go->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
        go->GetComponent<engine::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
        toss = go->AddComponent<TossView>();
        Set(*toss, "ballStateSignal", signal);
        // The handler passed for removal has an empty callback, so it can match only by owner and
        // number. Removing before adding keeps a repeated MakeTrigger call from recording each
        // request twice.
        signal->RemoveOnRequestBallReset(BallStateSignalScriptable::RequestBallResetHandler::Function(this, 50, {}));
        signal->AddOnRequestBallReset(
            BallStateSignalScriptable::RequestBallResetHandler::Function(this, 50, [this](Vector3 p) { requests.push_back(p); }));
    }
};

TEST_F(TossViewTest, OnlyATossedBallFallingInAsksForAReset) {
    const BallState states[] = {BallState::Waiting, BallState::PreTossed, BallState::Tossed, BallState::Hovering,
                                BallState::Hit,     BallState::InAir,     BallState::HeldByCatcher};
    auto* sphere = ball->GetComponent<engine::SphereCollider>();
    for (BallState s : states) {
        SCOPED_TRACE(Name(s));
        requests.clear();
        PutInState(s);
        // The entry is passed in by hand, so the ball's state is the only thing that differs
        // between rounds.
        toss->OnTriggerEnter(*sphere);
        if (s == BallState::Tossed) {
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(requests[0], Vector3(0, 1, 0)) << "the trigger's own position";
        } else {
            EXPECT_TRUE(requests.empty());
        }
    }
}

TEST_F(TossViewTest, OtherObjectsAndABallBodyWithoutItsControllerAreIgnored) {
    PutInState(BallState::Tossed);
    auto* rock = scene().CreateGameObject("Rock");
    auto* rockCollider = rock->AddComponent<engine::SphereCollider>();
    // The rig's ball is in Tossed, so the silence here comes from the rock having no ball view,
    // not from the state.
    toss->OnTriggerEnter(*rockCollider);
    EXPECT_TRUE(requests.empty());

    // A ball body nobody handed a controller to counts as not tossed.
    auto* loose = scene().CreateGameObject("LooseBall");
    loose->AddComponent<BallView>();
    // Only a BallView was added, so the sphere collider used here has to come with it.
    toss->OnTriggerEnter(*loose->GetComponent<engine::SphereCollider>());
    EXPECT_TRUE(requests.empty());
}

TEST_F(TossViewTest, ForceResetBallAlwaysAsks) {
    for (BallState s : {BallState::PreTossed, BallState::Hit, BallState::Waiting}) {
        SCOPED_TRACE(Name(s));
        requests.clear();
        PutInState(s);
        // None of these states would get a request out of OnTriggerEnter, so the forced path must
        // skip the state check.
        toss->ForceResetBall();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0], Vector3(0, 1, 0));
    }
    // The request in PreTossed was dropped by the ball, the others were not.
    EXPECT_EQ(controller->CurrentState(), BallState::Waiting);
}

TEST_F(TossViewTest, AnUnstruckTossFallsBackIntoTheTriggerAndTheBallWaitsThere) {
    controller->ResetBall({0, 1, 0});
    Set(*controller, "tossUpwardForce", 0.9f);  // about two metres up
    // The ball starts inside the trigger. These steps use up that first entry while the ball is
    // waiting, so the only entry left to count is the fall back in.
    Steps(5);
    ASSERT_TRUE(requests.empty()) << "entries while waiting are ignored";
    log.Clear();
    controller->Toss();
    float highest = 0.f;
    ASSERT_TRUE(engine.StepUntil(
        [&] {
            highest = std::max(highest, ball->transform()->position().y);
            return !requests.empty();
        },
        200, kStep));
    // The 1.96 fits an impulse of 0.9 on a mass of 0.145: about 6.21 m/s upward, and 6.21 squared
    // / (2 * 9.81) is about 1.96 m above the start at 1.
    EXPECT_NEAR(highest, 1.f + 1.96f, 0.1f);
    EXPECT_EQ(controller->CurrentState(), BallState::Waiting);
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_EQ(ball->transform()->position(), Vector3(0, 1, 0));
    const std::vector<std::string> expected = {"Pelota en estado Tossed - Lista para batear", "BallView: ResetView",
                                               "Pelota reseteada"};
    EXPECT_EQ(log.Texts(), expected);
    // Waiting in the trigger again asks for nothing more.
    Steps(20);
    EXPECT_EQ(requests.size(), 1u);
}

}  // namespace
}  // namespace ball_test
