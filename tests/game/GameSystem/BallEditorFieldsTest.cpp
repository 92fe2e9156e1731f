// What the scene files of the ball may set: field names in declaration order, their defaults and
// their inspector headers and tooltips.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

namespace {

// One expected row. Leaving out header or tooltip is itself a check: the field must then have an
// empty one. In the tables the header stands at the first field of its group.
struct Field {
    const char* name;
    engine::Json byDefault;  // null for references
    const char* header = "";
    const char* tooltip = "";
};

// Creates an object through the registered factory and compares its fields with the rows one by
// one, so the values are those of a new, untouched object. A failed ASSERT leaves this helper, not
// the calling test.
void ExpectFields(const char* typeName, const std::vector<Field>& expected) {
    SCOPED_TRACE(typeName);
    const engine::TypeInfo* t = engine::TypeRegistry::Instance().Find(typeName);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->create);
    const std::unique_ptr<engine::Object> fresh = t->create();
    // Checked before the loop because the rows index into the registered fields. It also catches a
    // field added to the type without a row here.
    ASSERT_EQ(t->fields.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const engine::FieldInfo& f = t->fields[i];
        // Rows are matched by position, so reordering the declarations fails even when all the
        // names are still there.
        const Field& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(f.name, e.name);
        EXPECT_EQ(f.options.header, e.header);
        EXPECT_EQ(f.options.tooltip, e.tooltip);
        if (f.isReference) {
            // For a reference the expected value is not read; the nullptr in its row just fills
            // the place.
            EXPECT_FALSE(f.isSet(*fresh)) << "unset by default";
        } else if (e.byDefault.is_number_float()) {
            // A float such as 0.145f is not exactly 0.145 once widened to double, hence the
            // tolerance.
            EXPECT_NEAR(f.write(*fresh).get<double>(), e.byDefault.get<double>(), 1e-6);
        } else {
            // Whole numbers, booleans, enum names and arrays are compared as exact JSON. The zero
            // vector can go this way because 0.0 has no rounding error.
            EXPECT_EQ(f.write(*fresh), e.byDefault);
        }
    }
}

// CurrentState and HasBounced are fields like the others, so a scene can store a ball in the
// middle of play. The state is written as its enum name, and the rig's PutInState relies on the
// field name CurrentState.
TEST(BallEditorFields, BallController) {
    ExpectFields("BallController", {
                                       {"ballStateSignal", nullptr, "Signals"},
                                       {"handCamera", nullptr, "Animation Sync"},
                                       {"ballCamera", nullptr},
                                       {"modificationInc", {0.0, 0.0, 0.0}},
                                       {"tossUpwardForce", 8.0, "Toss Settings"},
                                       {"constrainToVertical", true},
                                       {"verticalConstraintForce", 50.0},
                                       {"view", nullptr, "Ball View"},
                                       {"CurrentState", "Waiting"},
                                       {"HasBounced", false},
                                   });
    EXPECT_TRUE(engine::TypeRegistry::Instance().Find("BallController")->FindField("ballStateSignal")->options.required);
}

// The expected gravity curve goes through the same codec as the field, so the row does not depend
// on how a curve is laid out in JSON. The controller tests divide impulses by the default ballMass
// of 0.145, so a new default changes their expected speeds too.
TEST(BallEditorFields, BallView) {
    ExpectFields("BallView", {
                                 {"ballMass", 0.145, "Ball Physics"},
                                 {"ballRadius", 0.037},
                                 {"dragCoefficient", 0.3},
                                 {"magnusCoefficient", 0.15},
                                 {"bounceMultiplier", 0.6},
                                 {"minBounceVelocity", 0.5},
                                 {"maxBounces", 3},
                                 {"gravityCurve", engine::FieldCodec<engine::AnimationCurve>::Write(
                                                      engine::AnimationCurve::Linear(0.f, 1.f, 1.f, 1.f)),
                                  "Realistic Physics"},
                                 {"spinDecay", 0.95},
                                 {"groundFriction", 0.4},
                                 {"airDensity", 1.225},
                                 {"ballTrail", nullptr, "Visual Effects"},
                                 {"bounceEffect", nullptr},
                                 {"audioSource", nullptr},
                                 {"bounceSound", nullptr},
                                 {"hitSound", nullptr},
                             });
}

// Tooltips are compared letter by letter, accents included. Rows with a tooltip but no header pass
// "" to reach the fourth member, and the two literals of the last tooltip join into one string.
TEST(BallEditorFields, ShadowAndTossTrigger) {
    ExpectFields("ShadowBallView",
                 {
                     {"ballView", nullptr, "Referencias"},
                     {"spriteRenderer", nullptr},
                     {"minScale", 1.0, "Configuración de Escala",
                      "La escala mínima que tendrá la sombra (cuando la pelota esté en el suelo o cerca)."},
                     {"maxScale", 2.5, "", "La escala máxima que alcanzará la sombra en su punto más alto."},
                     {"maxHeight", 15.0, "", "La altura a partir de la cual la sombra tendrá su tamaño máximo."},
                     {"closeProximityHeight", 1.5, "",
                      "La altura por debajo de la cual la sombra volverá a su tamaño mínimo. Ideal para cuando un "
                      "jugador va a atraparla."},
                 });
    ExpectFields("TossView", {{"ballStateSignal", nullptr, "Signals"}});
}

}  // namespace
