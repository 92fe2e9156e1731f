/*
 * Checks the name, message and category each behavior event channel reports at run time, and the
 * argument types it carries at compile time.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "Behaviors/Scripts/CatchEvent.h"
#include "Behaviors/Scripts/SightBallEvent.h"

TEST(BehaviorEventsTest, DeclareTheirNameMessageAndCategory) {
    struct Case {
        const engine::BehaviorEventChannelBase& channel;
        const char *name, *message;
    };
    const CatchEvent caught;
    const SightBallEvent sighted;
    const Case cases[] = {{caught, "CatchEvent", "When agent catch the ball"},
                          {sighted, "SightBallEvent", "[Agent] has spotted [Ball]"}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.channel.Name(), c.name);
        EXPECT_EQ(c.channel.Message(), c.message);
        EXPECT_EQ(c.channel.Category(), "Events");
    }
    // Handlers depend on a channel's argument list: two game objects here, none for CatchEvent.
    // Changing either base stops the build.
    static_assert(std::is_base_of_v<engine::BehaviorEventChannel<engine::GameObject*, engine::GameObject*>, SightBallEvent>);
    static_assert(std::is_base_of_v<engine::BehaviorEventChannel<>, CatchEvent>);
}
