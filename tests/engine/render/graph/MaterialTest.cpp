/*
 * Checks how shader text is cut into passes and how material assets use the result. Shader::Parse
 * turns a text into named passes or reports file, line and pass. A material names its shader
 * relative to the shader library's folder, so a parse error comes back through the asset load with
 * the asset and field in front of it. The material tests write small files into a temporary
 * folder, and the library must point there before the assets are loaded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/AssetRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderLibrary.h"
#include "tests/support/EngineFixture.h"

namespace {

TEST(ShaderTest, AFileWithoutPassLinesIsOnePassAndPassLinesSplitTheRest) {
    const char* one =
        "#version 330 core\n"
        "#ifdef VERTEX\nvoid main() {}\n#endif\n"
        "#ifdef FRAGMENT\nvoid main() {}\n#endif\n";
    std::string error;
    auto single = engine::Shader::Parse(one, "Dir/Flat.glsl", &error);
    ASSERT_TRUE(single) << error;
    ASSERT_EQ(single->passCount(), 1);
    // Without a pass line the name is taken from the file name, less its folder and extension:
    // Dir/Flat.glsl gives Flat.
    EXPECT_EQ(single->passes()[0].name, "Flat");
    // The version line is 18 characters long with its line break, so one + 18 is all that follows
    // it. The inserted line directive gives that text its old number, 2.
    EXPECT_EQ(single->passes()[0].source, std::string("#version 330 core\n#line 2\n") + (one + 18));

    const char* two =
        "// two passes\n"
        "#pass First\n"
        "#version 330 core\n"
        "#ifdef VERTEX\n#endif\n#ifdef FRAGMENT\n#endif\n"
        "#pass Second\n"
        "// the second\n"
        "#version 330 core\n"
        "#ifdef FRAGMENT\n#endif\n#ifdef VERTEX\n#endif\n";
    auto shader = engine::Shader::Parse(two, "Two.glsl", &error);
    ASSERT_TRUE(shader) << error;
    ASSERT_EQ(shader->passCount(), 2);
    EXPECT_EQ(shader->passes()[0].name, "First");
    EXPECT_EQ(shader->passes()[1].name, "Second");
    // The version line stays first and the driver counts lines as the file does.
    EXPECT_EQ(shader->passes()[1].source,
              "#version 330 core\n#line 11\n#ifdef FRAGMENT\n#endif\n#ifdef VERTEX\n#endif\n");
    // Parsing the same text twice gives two serials, so a serial stands for one parsed object and
    // not for its content.
    EXPECT_NE(shader->serial(), engine::Shader::Parse(two, "Two.glsl", &error)->serial());
}

TEST(ShaderTest, RefusesFilesThatAreNotShaderFilesNamingFileAndLine) {
    // The whole message is compared. Its line is where the pass begins: 1 in a file without pass
    // lines, 5 for pass B, whose marker is the fifth line. Pass A is complete there, so one bad
    // pass refuses the whole file. The empty text lacks both the version line and the stages, and
    // it is the stages that are reported.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", "S.glsl: line 1: pass \"S\" needs an #ifdef VERTEX and an #ifdef FRAGMENT stage"},
        {"#version 330 core\n#ifdef VERTEX\n#endif\n",
         "S.glsl: line 1: pass \"S\" needs an #ifdef VERTEX and an #ifdef FRAGMENT stage"},
        {"#ifdef VERTEX\n#endif\n#ifdef FRAGMENT\n#endif\n", "S.glsl: line 1: pass \"S\" must start with its #version line"},
        {"void f();\n#pass A\n#version 330 core\n#ifdef VERTEX\n#ifdef FRAGMENT\n", "S.glsl: line 1: text before the first #pass"},
        {"#pass A\n#version 330 core\n#ifdef VERTEX\n#ifdef FRAGMENT\n#pass B\n#version 330 core\n#ifdef VERTEX\n",
         "S.glsl: line 5: pass \"B\" needs an #ifdef VERTEX and an #ifdef FRAGMENT stage"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::Shader::Parse(c.text, "S.glsl", &error)) << c.text;
        EXPECT_EQ(error, c.expected) << c.text;
    }
}

class MaterialAssetTest : public testing_support::EngineTest {
protected:
    // The process id keeps test processes that run at the same time out of each other's files.
    // Tests within one process share the name, which is why TearDown removes the folder.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("quorrel-material-" + std::to_string(::getpid()));
    void SetUp() override {
        std::filesystem::create_directories(dir / "Data");
        std::filesystem::create_directories(dir / "Shaders");
        engine.Module<engine::ShaderLibrary>().SetDirectory(dir / "Shaders");
        Write("Shaders/Ok.glsl", "#version 330 core\n#ifdef VERTEX\n#endif\n#ifdef FRAGMENT\n#endif\n");
        // Has no fragment stage, so a material that names it fails in the parser and not at
        // finding the file.
        Write("Shaders/Broken.glsl", "#version 330 core\n#ifdef VERTEX\n#endif\n");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The temporary stream is closed at the end of the statement, so the text is on disk before a
    // load reads it. An existing file is replaced.
    void Write(const std::string& file, const std::string& text) { std::ofstream(dir / file) << text; }
};

TEST_F(MaterialAssetTest, LoadsItsShaderAndProperties) {
    Write("Data/M.asset.json",
          R"({"type": "Material", "id": "M", "shader": "Ok.glsl", "properties": {"_Color": [1, 0.5, 0, 1], "_Width": 2}})");
    std::string error;
    ASSERT_TRUE(engine.assets().LoadDirectory(dir / "Data", &error)) << error;
    auto* m = engine.assets().Get<engine::Material>("M");
    ASSERT_TRUE(m);
    ASSERT_EQ(m->passCount(), 1);
    EXPECT_EQ(m->shader()->file(), "Ok.glsl");
    EXPECT_EQ(m->properties().values.at("_Color"), engine::Vector4(1.f, 0.5f, 0.f, 1.f));
    // A single number goes into x of the vector, while an array fills the components in order.
    EXPECT_EQ(m->properties().values.at("_Width").x, 2.f);
    EXPECT_EQ(m->GetTexture("_MainTex"), nullptr) << "unbound until set";
}

TEST_F(MaterialAssetTest, ABadShaderOrPropertyFailsTheLoadNamingFileAssetAndField) {
    struct Case {
        const char* json;
        const char* expected;
    } cases[] = {
        {R"({"type": "Material", "id": "M", "shader": "Missing.glsl"})", "field 'shader': shader file \""},
        {R"({"type": "Material", "id": "M", "shader": "Broken.glsl"})",
         "field 'shader': Broken.glsl: line 1: pass \"Broken\" needs an #ifdef VERTEX"},
        {R"({"type": "Material", "id": "M", "shader": "../Data/M.asset.json"})", "may not leave the shader folder"},
        {R"({"type": "Material", "id": "M"})", "field 'shader': missing required reference"},
        {R"({"type": "Material", "id": "M", "shader": "Ok.glsl", "properties": {"_C": "red"}})",
         "field 'properties': property \"_C\": a number or an array of 2 to 4 numbers"},
    };
    // Each row overwrites the same file and reuses the id M in the same registry, so a failed load
    // must leave nothing behind that the next one could trip over.
    for (const auto& c : cases) {
        Write("Data/M.asset.json", c.json);
        std::string error;
        EXPECT_FALSE(engine.assets().LoadDirectory(dir / "Data", &error)) << c.json;
        EXPECT_NE(error.find("asset 'M'"), std::string::npos) << error;
        // For Broken.glsl this text includes the parser's own message, which shows that it is
        // passed on and not replaced by a general one.
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(engine.assets().Find("M"), nullptr) << "nothing half-loaded";
    }
}

}  // namespace
