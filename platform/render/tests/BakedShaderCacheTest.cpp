/*
 * Checks the cache that answers QShaderBaker::bake() from files in a folder. The cache is switched
 * through enableBakedShaderCache, not through the baker, so a baker built afterwards is affected
 * without being told. The fixture points it at a fresh temporary folder before each test and turns
 * it off afterwards. The tests bake small shaders, then judge by the files in that folder and by
 * comparing the resulting QShader values.
 */
#include <gtest/gtest.h>

#include <QtShaderTools/private/qshaderbaker_p.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

#include "render/BakedShaderCache.h"

namespace {

using orvane::platform::enableBakedShaderCache;

// Differs from greenFragment only in the order of its digits. Both have the same length, so a key
// built from size alone would mix them up.
const QByteArray redFragment = R"(#version 440
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(1.0, 0.0, 0.0, 1.0); }
)";
const QByteArray greenFragment = R"(#version 440
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(0.0, 1.0, 0.0, 1.0); }
)";

// How a baker is set up before it bakes: by default as Qt Quick 3D sets one up (GLSL 330, the
// standard variant, a source string).
struct Bake {
    QByteArray source = redFragment;
    QShader::Stage stage = QShader::FragmentStage;
    QList<QShaderBaker::GeneratedShader> targets{{QShader::GlslShader, QShaderVersion(330)}};
    QByteArray preamble;
};

// Starts from the defaults each time, so a case differs from the plain bake only in the fields its
// callback writes.
Bake changed(const std::function<void(Bake&)>& change) {
    Bake setup;
    change(setup);
    return setup;
}

// Uses a new baker for each call, so a repeated result cannot come from state left in an earlier
// baker.
QShader bake(const Bake& setup) {
    QShaderBaker baker;
    baker.setGeneratedShaders(setup.targets);
    baker.setGeneratedShaderVariants({QShader::StandardShader});
    if (!setup.preamble.isEmpty()) baker.setPreamble(setup.preamble);
    baker.setSourceString(setup.source, setup.stage);
    return baker.bake();
}

class BakedShaderCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        enableBakedShaderCache(folder());
    }
    // Runs before dir_ is destroyed, so the cache is off by the time its folder is deleted.
    void TearDown() override { enableBakedShaderCache(QString()); }

    [[nodiscard]] QString folder() const { return dir_.filePath(QStringLiteral("cache")); }
    // Sorted by file name, not by age: a newer entry may come first. A folder that does not exist
    // yet gives an empty list.
    [[nodiscard]] QStringList entries() const {
        return QDir(folder()).entryList(QDir::Files, QDir::Name);
    }
    [[nodiscard]] QByteArray entry(const QString& name) const {
        QFile file(QDir(folder()).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A failed ASSERT leaves only this helper; the calling test carries on with the failure
    // recorded.
    void replaceEntry(const QString& name, const QByteArray& bytes) const {
        QFile file(QDir(folder()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QTemporaryDir dir_;
};

TEST_F(BakedShaderCacheTest, ALaterBakeOfTheSameInputsIsReadFromItsEntry) {
    const QShader red = bake(Bake{});
    ASSERT_TRUE(red.isValid());
    ASSERT_EQ(entries().size(), 1);
    const QString redEntry = entries().front();
    EXPECT_EQ(bake(Bake{}), red);

    // The entry, not the baker, answers: with the green shader's entry in the red one's place,
    // baking red gives green.
    const QShader green = bake(changed([](Bake& b) { b.source = greenFragment; }));
    ASSERT_EQ(entries().size(), 2);
    // The green entry may sort before or after the red one, so it is found as the one that is not
    // red.
    const QString greenEntry = entries().front() == redEntry ? entries().back() : entries().front();
    replaceEntry(redEntry, entry(greenEntry));
    EXPECT_EQ(bake(Bake{}), green);
}

TEST_F(BakedShaderCacheTest, EveryInputOfTheBakeKeysItsOwnEntry) {
    const std::vector<std::pair<const char*, Bake>> cases = {
        {"another source", changed([](Bake& b) { b.source = greenFragment; })},
        {"another stage", changed([](Bake& b) {
             b.source = "#version 440\nvoid main() { gl_Position = vec4(0.0); }\n";
             b.stage = QShader::VertexStage;
         })},
        {"other targets", changed([](Bake& b) {
             b.targets = {{QShader::GlslShader, QShaderVersion(120)}};
         })},
        {"another preamble", changed([](Bake& b) { b.preamble = "#define UNUSED 1\n"; })},
    };
    // Baked first so that its entry is already there for a wrongly matched key to find.
    const QShader plain = bake(Bake{});
    for (const auto& [what, setup] : cases) {
        SCOPED_TRACE(what);
        // With the plain entry in place the count goes from 1 to 2 for the first case and reaches
        // 5 after the fourth.
        const auto before = entries().size();
        const QShader cached = bake(setup);
        EXPECT_EQ(entries().size(), before + 1) << "no entry of another bake answers";
        // With the cache off, the same setup goes to the baker itself and gives the reference. It
        // must be on again before the next case, or no entry would be added.
        enableBakedShaderCache(QString());
        EXPECT_EQ(cached, bake(setup)) << "the same shader as Qt's baker gives";
        enableBakedShaderCache(folder());
    }
    EXPECT_EQ(bake(Bake{}), plain);
}

TEST_F(BakedShaderCacheTest, ADamagedEntryIsBakedAnewAndRewritten) {
    const QShader red = bake(Bake{});
    ASSERT_EQ(entries().size(), 1);
    const QString name = entries().front();
    const QByteArray good = entry(name);
    const std::vector<std::pair<const char*, std::function<QByteArray(QByteArray)>>> damages = {
        {"empty", [](const QByteArray&) { return QByteArray(); }},
        {"cut short", [](const QByteArray& b) { return b.left(b.size() / 2); }},
        {"header only", [](const QByteArray& b) { return b.left(54); }},
        {"one byte of the shader changed",
         [](QByteArray b) {
             // Flipping one bit by XOR changes the byte whatever it held, and the length stays the
             // same, so size alone cannot reveal the damage.
             b[b.size() - 9] = static_cast<char>(b[b.size() - 9] ^ 0x20);
             return b;
         }},
        {"another header", [](QByteArray b) { return b.replace(0, 6, "ORVANE"); }},
        {"not an entry at all", [](const QByteArray&) { return QByteArray(4096, '\x7f'); }},
    };
    for (const auto& [what, damage] : damages) {
        SCOPED_TRACE(what);
        // Damage is applied to the good bytes each time, so the cases do not build on each other.
        replaceEntry(name, damage(good));
        EXPECT_EQ(bake(Bake{}), red);
        EXPECT_EQ(entry(name), good) << "the entry is written again";
    }
}

TEST_F(BakedShaderCacheTest, BakesUncachedWhereNoEntryCanBeKept) {
    // A file where the folder should be: nothing can be written, every bake still succeeds.
    QFile blocker(folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Enabled again because SetUp did so before the file stood in the way.
    enableBakedShaderCache(folder());
    EXPECT_TRUE(bake(Bake{}).isValid());
    // The second bake shows that the failed write of the first leaves nothing behind that breaks
    // later ones.
    EXPECT_TRUE(bake(Bake{}).isValid());
    EXPECT_TRUE(QFileInfo(folder()).isFile());

    // Turned off, the cache is not consulted.
    enableBakedShaderCache(QString());
    EXPECT_TRUE(bake(Bake{}).isValid());
}

TEST_F(BakedShaderCacheTest, SourcesFromFilesAreNeverCached) {
    const QString path = dir_.filePath(QStringLiteral("red.frag"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(redFragment);
    // Closing flushes the source to disk before the baker reads it.
    file.close();

    QShaderBaker baker;
    baker.setGeneratedShaders({{QShader::GlslShader, QShaderVersion(330)}});
    baker.setGeneratedShaderVariants({QShader::StandardShader});
    baker.setSourceString(greenFragment, QShader::FragmentStage);
    baker.setSourceFileName(path);  // the file replaces the string
    // Equal to the red shader, so the file was baked and not the green string set before it. A key
    // taken from that leftover string would show up as a second entry.
    EXPECT_EQ(baker.bake(), bake(Bake{}));
    EXPECT_TRUE(entries().size() == 1) << "only the string bake has an entry";
}

}  // namespace
