#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/AssetRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderLibrary.h"
#include "tests/support/EngineFixture.h"

namespace {

TEST(ShaderTest, ReadsPassesByIndexWithTheirStagesAndTheFilesLineNumbers) {
    const char* text =
        "// two passes\n"
        "#pass First\n"
        "#vertex\n"
        "#version 330 core\n"
        "void main() { gl_Position = vec4(0.0); }\n"
        "#fragment\n"
        "#version 330 core\n"
        "out vec4 c; void main() { c = vec4(1.0); }\n"
        "#pass Second\n"
        "#fragment\n"
        "void main() {}\n"
        "#vertex\n"
        "void main() {}\n";
    std::string error;
    auto shader = engine::Shader::Parse(text, "Two.shader", &error);
    ASSERT_TRUE(shader) << error;
    ASSERT_EQ(shader->passCount(), 2);
    EXPECT_EQ(shader->passes()[0].name, "First");
    EXPECT_EQ(shader->passes()[1].name, "Second");
    // The version line stays first and the driver counts lines as the file does.
    EXPECT_EQ(shader->passes()[0].vertexSource,
              "#version 330 core\n#line 5\nvoid main() { gl_Position = vec4(0.0); }\n");
    EXPECT_EQ(shader->passes()[1].fragmentSource, "#line 11\nvoid main() {}\n");
    EXPECT_NE(shader->serial(), engine::Shader::Parse(text, "Two.shader", &error)->serial());
}

TEST(ShaderTest, RefusesFilesThatAreNotShaderFilesNamingFileAndLine) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", "S.shader: line 1: no #pass in the file"},
        {"void main() {}\n", "S.shader: line 1: text outside a #vertex or #fragment stage"},
        {"#vertex\nvoid main() {}\n", "S.shader: line 1: a stage before the first #pass"},
        {"#pass A\n#vertex\nvoid main() {}\n", "S.shader: line 1: a pass needs a #vertex and a #fragment stage"},
        {"#pass A\n#vertex\nx\n#fragment\ny\n#pass B\n#fragment\nz\n",
         "S.shader: line 6: a pass needs a #vertex and a #fragment stage"},
        {"#pass A\n#vertex\nx\n#vertex\ny\n", "S.shader: line 4: the pass has two #vertex stages"},
        {"#pass A\n#vertex\n#fragment\ny\n", "S.shader: line 1: a pass needs a #vertex and a #fragment stage"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::Shader::Parse(c.text, "S.shader", &error)) << c.text;
        EXPECT_EQ(error, c.expected) << c.text;
    }
}

class MaterialAssetTest : public testing_support::EngineTest {
protected:
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("quorrel-material-" + std::to_string(::getpid()));
    void SetUp() override {
        std::filesystem::create_directories(dir / "Data");
        std::filesystem::create_directories(dir / "Shaders");
        engine.Module<engine::ShaderLibrary>().SetDirectory(dir / "Shaders");
        Write("Shaders/Ok.shader", "#pass P\n#vertex\nvoid main() {}\n#fragment\nvoid main() {}\n");
        Write("Shaders/Broken.shader", "#pass P\n#vertex\nvoid main() {}\n");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void Write(const std::string& file, const std::string& text) { std::ofstream(dir / file) << text; }
};

TEST_F(MaterialAssetTest, LoadsItsShaderAndProperties) {
    Write("Data/M.asset.json",
          R"({"type": "Material", "id": "M", "shader": "Ok.shader", "properties": {"_Color": [1, 0.5, 0, 1], "_Width": 2}})");
    std::string error;
    ASSERT_TRUE(engine.assets().LoadDirectory(dir / "Data", &error)) << error;
    auto* m = engine.assets().Get<engine::Material>("M");
    ASSERT_TRUE(m);
    ASSERT_EQ(m->passCount(), 1);
    EXPECT_EQ(m->shader()->file(), "Ok.shader");
    EXPECT_EQ(m->properties().values.at("_Color"), engine::Vector4(1.f, 0.5f, 0.f, 1.f));
    EXPECT_EQ(m->properties().values.at("_Width").x, 2.f);
    EXPECT_EQ(m->GetTexture("_MainTex"), nullptr) << "unbound until set";
}

TEST_F(MaterialAssetTest, ABadShaderOrPropertyFailsTheLoadNamingFileAssetAndField) {
    struct Case {
        const char* json;
        const char* expected;
    } cases[] = {
        {R"({"type": "Material", "id": "M", "shader": "Missing.shader"})", "field 'shader': shader file \""},
        {R"({"type": "Material", "id": "M", "shader": "Broken.shader"})",
         "field 'shader': Broken.shader: line 1: a pass needs a #vertex and a #fragment stage"},
        {R"({"type": "Material", "id": "M", "shader": "../Data/M.asset.json"})", "may not leave the shader folder"},
        {R"({"type": "Material", "id": "M"})", "field 'shader': missing required reference"},
        {R"({"type": "Material", "id": "M", "shader": "Ok.shader", "properties": {"_C": "red"}})",
         "field 'properties': property \"_C\": a number or an array of 2 to 4 numbers"},
    };
    for (const auto& c : cases) {
        Write("Data/M.asset.json", c.json);
        std::string error;
        EXPECT_FALSE(engine.assets().LoadDirectory(dir / "Data", &error)) << c.json;
        EXPECT_NE(error.find("asset 'M'"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(engine.assets().Find("M"), nullptr) << "nothing half-loaded";
    }
}

}  // namespace
