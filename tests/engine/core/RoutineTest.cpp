/*
 * Checks when a suspended routine resumes and what ends it early. Runner's coroutines append to a
 * shared trace, some steps tagged with the frame number, so one vector shows both the order and
 * the frame. A test starts routines on the Runner that SetUp adds to a new object, advances the
 * engine with Frames(n) and compares the trace. StartRoutine runs a coroutine up to its first
 * wait, so handles such as self and victim can be stored after the start, before a later step
 * reads them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "tests/support/EngineFixture.h"

namespace {

using V = std::vector<std::string>;

class Runner : public engine::Component {
public:
    V trace;
    bool flag = false;
    engine::RoutineHandle self;

    engine::Routine Seconds(double s) {
        trace.push_back("begin");
        co_await engine::WaitForSeconds(s);
        trace.push_back("after@" + std::to_string(engine::Time::frameCount()));
    }
    engine::Routine Frames() {
        trace.push_back("f0");
        co_await engine::NextFrame();
        trace.push_back("f1@" + std::to_string(engine::Time::frameCount()));
        co_await engine::WaitForEndOfFrame();
        trace.push_back("eof@" + std::to_string(engine::Time::frameCount()));
    }
    engine::Routine Fixed() {
        co_await engine::WaitForFixedUpdate();
        trace.push_back("fixed@" + std::to_string(engine::Time::frameCount()));
    }
    engine::Routine Until() {
        co_await engine::WaitUntil([this] { return flag; });
        trace.push_back("until");
    }
    engine::Routine Immediate() {
        trace.push_back("done");
        co_return;
    }
    engine::Routine StopsItself() {
        co_await engine::NextFrame();
        trace.push_back("a");
        // The body is still running when its own handle is stopped. The test relies on the next
        // wait not returning, so the last push stays out of the trace.
        StopRoutine(self);
        co_await engine::NextFrame();
        trace.push_back("never");
    }
    // For routines that start and end others from inside the walk that resumes them.
    engine::RoutineHandle victim;
    // Takes name by value: the coroutine suspends before it reads the string, and a reference to
    // the temporary built for the call would dangle by the end of the frame.
    engine::Routine AtEndOfFrame(std::string name) {
        co_await engine::WaitForEndOfFrame();
        trace.push_back(name + "@" + std::to_string(engine::Time::frameCount()));
    }
    engine::Routine StartsAndEnds() {
        co_await engine::WaitForEndOfFrame();
        trace.push_back("starter@" + std::to_string(engine::Time::frameCount()));
        // The first step runs inside this call, so the new routine is already waiting for the end
        // of the frame while the same walk is still going on.
        StartRoutine(AtEndOfFrame("started"));
        StopRoutine(victim);
    }
    engine::Routine EndsInItsCondition() {
        co_await engine::WaitUntil([this] {
            StopRoutine(victim);
            return true;
        });
        trace.push_back("condition@" + std::to_string(engine::Time::frameCount()));
    }
    engine::Routine AwaitOther(engine::RoutineHandle other) {
        co_await engine::WaitForRoutine(other);
        trace.push_back("other ended");
    }
};

class RoutineTest : public testing_support::EngineTest {
protected:
    Runner* r = nullptr;
    void SetUp() override { r = scene().CreateGameObject("R")->AddComponent<Runner>(); }
};

TEST_F(RoutineTest, FirstStepRunsInsideTheStartCall) {
    auto h = r->StartRoutine(r->Seconds(1.0));
    EXPECT_EQ(r->trace, V{"begin"});
    EXPECT_TRUE(engine.IsRoutineRunning(h));
    auto done = r->StartRoutine(r->Immediate());
    EXPECT_TRUE(done.IsValid()) << "a handle also for a routine that already finished";
    EXPECT_FALSE(engine.IsRoutineRunning(done));
    EXPECT_NE(h.id, done.id);
}

TEST_F(RoutineTest, SecondsFollowScaledTimeAndStopWithTimeScaleZero) {
    r->StartRoutine(r->Seconds(0.05));  // 3 frames of 1/60
    Frames(2);
    EXPECT_EQ(r->trace.size(), 1u);
    engine::Time::SetTimeScale(0.f);
    Frames(10);
    EXPECT_EQ(r->trace.size(), 1u) << "game time stopped";
    engine::Time::SetTimeScale(1.f);
    Frames(1);
    ASSERT_EQ(r->trace.size(), 2u);
    // 2 + 10 + 1 = 13: frames are still counted while scaled time stands still.
    EXPECT_EQ(r->trace[1], "after@13");
}

TEST_F(RoutineTest, NextFrameEndOfFrameFixedStepAndCondition) {
    r->StartRoutine(r->Frames());
    r->StartRoutine(r->Fixed());
    r->StartRoutine(r->Until());
    Frames(1);
    // Frame 1 (1/60 s) has no fixed step yet: the accumulator reaches 0.02 in frame 2.
    EXPECT_EQ(r->trace, (V{"f0", "f1@1", "eof@1"}));
    Frames(1);
    EXPECT_EQ(r->trace.back(), "fixed@2");
    r->flag = true;
    Frames(1);
    EXPECT_EQ(r->trace.back(), "until");
}

TEST_F(RoutineTest, StopByHandleStaleHandlesAndSelfStop) {
    // 0.01 s is less than one frame of 1/60 s, so without the stop the first frame would add a
    // second entry.
    auto h = r->StartRoutine(r->Seconds(0.01));
    r->StopRoutine(h);
    r->StopRoutine(h);  // stale: nothing
    r->StopRoutine(engine::RoutineHandle{987654});
    Frames(3);
    EXPECT_EQ(r->trace, V{"begin"});

    r->trace.clear();
    r->self = r->StartRoutine(r->StopsItself());
    Frames(3);
    EXPECT_EQ(r->trace, V{"a"});
    EXPECT_FALSE(engine.IsRoutineRunning(r->self));
}

TEST_F(RoutineTest, RoutinesDieWithTheirOwner) {
    auto h1 = r->StartRoutine(r->Seconds(0.01));
    r->gameObject()->SetActive(false);
    EXPECT_FALSE(engine.IsRoutineRunning(h1)) << "deactivation stops the owner's routines";
    r->gameObject()->SetActive(true);
    auto h2 = r->StartRoutine(r->Seconds(0.01));
    engine::Object::Destroy(r->gameObject());
    Frames(3);
    EXPECT_FALSE(engine.IsRoutineRunning(h2));
    EXPECT_EQ(engine.RunningRoutineCount(), 0u);
}

// A routine started from a resumed one waits for the next walk of its kind; one ended from a
// resumed routine or from a condition is not resumed after it.
TEST_F(RoutineTest, RoutinesStartedOrEndedDuringAWalk) {
    r->StartRoutine(r->StartsAndEnds());
    // The starter has only reached its first wait, so victim is set in time. Frame 1 resumes the
    // starter, which ends the victim, then "after"; the newly started routine follows in frame 2.
    r->victim = r->StartRoutine(r->AtEndOfFrame("victim"));
    r->StartRoutine(r->AtEndOfFrame("after"));
    Frames(2);
    EXPECT_EQ(r->trace, (V{"starter@1", "after@1", "started@2"}));

    r->trace.clear();
    r->StartRoutine(r->EndsInItsCondition());
    r->victim = r->StartRoutine(r->Until());
    r->flag = true;
    Frames(1);
    // Two frames ran above, so this is frame 3. flag is already true, so the victim would have
    // added "until" here had the condition not stopped it.
    EXPECT_EQ(r->trace, V{"condition@3"});
    EXPECT_EQ(engine.RunningRoutineCount(), 0u);
}

TEST_F(RoutineTest, WaitForAnotherRoutine) {
    // 0.03 s lies between one frame (0.0167) and two (0.0333), so the first frame leaves the trace
    // at "begin" and the waiter follows within the next two.
    auto other = r->StartRoutine(r->Seconds(0.03));
    r->StartRoutine(r->AwaitOther(other));
    Frames(1);
    EXPECT_EQ(r->trace.back(), "begin");
    Frames(2);
    EXPECT_EQ(r->trace.back(), "other ended");
}

}  // namespace
